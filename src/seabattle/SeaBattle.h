#pragma once
// One encounter at sea between two parties (a convoy or a lone ship each): a ship scene whose
// actors are the ships of both sides, stepped in 40-ms steps by command 148 on every machine,
// decided by its steps and settled with the fleet when it is deleted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "seabattle/ShipScene.h"

class ByteWriter;
class ByteReader;
class CProjectile;
struct CShip;

// From this save version a battle's record ends with its running state (the decision times,
// the step counters, the side summaries, each actor's sails, delays and blocked headings, each
// shot's arc), and the battle table's block with the tick of the last pirates' boast, so that a
// loaded battle goes on as the saved one. Older records start these members afresh.
constexpr uint32_t SAVE_VERSION_RUNNING_BATTLES = 138;
constexpr uint32_t BATTLE_RUNNING_STATE_SIZE = 57;
// The save version of the battle record's current layout.
constexpr uint32_t BATTLE_SAVE_VERSION = SAVE_VERSION_RUNNING_BATTLES;
constexpr uint8_t BATTLE_MAX_PARTICIPANTS = 255;
constexpr uint16_t BATTLE_OWNER_PIRATES = 255;
constexpr uint16_t BATTLE_OWNER_EVENT = 254;
constexpr int32_t BATTLE_AREA_W = 8704; // battle units
constexpr int32_t BATTLE_AREA_H = 7684;
constexpr int32_t BATTLE_CENTRE_X = 4352;
constexpr int32_t BATTLE_CENTRE_Y = 3842;
// Half the town view's tile width. Obstacle boxes are game state, so they are always built
// with this value and never with what one machine's view reports.
constexpr int32_t BATTLE_HALF_TILE = 17;

// Collision object kinds of a battle.
enum BattleCollKind : uint8_t {
    COLL_HULL = 0,
    COLL_SHOT = 1,
    COLL_DAMAGING = 2,
    COLL_SLOWING = 3,
    COLL_DAMAGING_MARGIN = 4,
    COLL_SLOWING_MARGIN = 5,
    COLL_RANGE = 6,
    COLL_TOWN_AREA = 7,
    COLL_TOWER = 8,
};

// Actor flags.
enum ActorFlag : uint8_t {
    ACTOR_FLEEING = 0x01,
    ACTOR_GONE = 0x02,
    ACTOR_SINKING = 0x04,
    ACTOR_GRAPPLED = 0x08,
    ACTOR_KEEP_DISTANCE = 0x10,
    ACTOR_SURRENDERED = 0x20,
    ACTOR_PLUNDERED = 0x40,
    ACTOR_CAPTURE = 0x80,
};

// What the parchment needs to show a battle text; kept with the battle so that the box can be
// opened later when another one is open now.
struct BattleTextBox {
    std::string text;
    uint8_t style = 1;
    std::vector<std::string> buttons;
    uint8_t sealMerchant = 255;
    uint8_t sealColour[2] = {};
    uint8_t decoration = 255;
    float proportion = 0.70710677f;
    uint8_t flags = 0;
    uint16_t width = 0;
};

struct ObstacleEntry {
    uint16_t column = 0xFFFF; // 0xFFFF: empty
    uint16_t row = 0;
    uint16_t a = 0;
    uint16_t b = 0;
};

struct BattlePoint {
    int32_t x = 0;
    int32_t y = 0;
};

// After ship A plundered ship B for `value`: the share of the merchant who commissioned A's
// convoy, and the growth of A's nest after a rich plunder.
void SharePlunder(uint16_t shipA, uint16_t shipB, float value);

// One side's ships summed up for the captains' decisions.
struct BattleSideTotals {
    uint32_t fire = 0, strength = 0, count = 0;
    uint16_t crew = 0, boarding = 0;
    int64_t sx = 0, sy = 0;
    void Add(const CShipActor& actor, const CShip& ship);
};

class CSeaBattle : public CShipScene {
public:
    explicit CSeaBattle(uint8_t slot);
    ~CSeaBattle() override;

    // ---- Virtual operations ----
    void onCollision(uint16_t objA, uint16_t objB) override;
    virtual uint32_t GetSaveSize() const;
    virtual void Save(ByteWriter& out) const;
    // False when the record is short or its counts do not fit; the battle is then only fit
    // to be thrown away (its destructor settles nothing).
    virtual bool Load(ByteReader& in, uint32_t version);
    // The running state at the end of the record; the load bounds every value to what a
    // running battle can hold.
    void SaveRunningState(ByteWriter& out) const;
    bool LoadRunningState(ByteReader& in);
    virtual void RunSteps(uint16_t n);
    virtual void Show(bool show);
    virtual void Finish(uint8_t winner);
    // Once per frame of the town view while this battle is shown: order lines, the selection
    // taken from the ship side menu, the figures and the battle keys.
    virtual void UpdateShownFrame();
    // The local player takes command of this battle and the town view shows it.
    virtual void TakeCommand();
    virtual bool IsTownBattle() const { return false; }
    // This machine's town view enters the battle's sea (the open sea here).
    virtual void EnterView();
    virtual void PlaceFormation();

    // ---- Set-up (SeaBattle.cpp) ----
    // Returns false when the battle ended at once; it has then deleted itself.
    bool Start(uint16_t ship1, uint16_t ship2, uint8_t sideOneDefault, uint8_t unarmedSideOne);
    bool IsHumanParticipant(uint8_t participant) const;
    CShipActor* FindActorOfCreature(uint32_t figure) const;
    // Command 150: the merchant takes command of his side (0) or hands it to the computer (1).
    void SetPlayerControl(uint16_t merchant, uint8_t handOver);

    // ---- Stepping (SeaBattleStep.cpp) ----
    void OneStep(bool& ended);
    void ComputeSideSummaries();

    // ---- Contact and boarding (SeaBattleContact.cpp) ----
    uint32_t NextRandom();
    uint16_t AllocShotSlot();
    bool Ram(uint16_t a, uint16_t b);
    void Engage(uint16_t a, uint16_t b);
    bool HullIntersection(uint16_t a, uint16_t b, int32_t& x, int32_t& y) const;
    bool HullCrossing(uint16_t ship, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t& x, int32_t& y,
                      uint8_t& edge) const;
    uint8_t ShotHitCode(uint16_t shot, uint16_t actor) const;
    bool InsideCircle(uint16_t obj, uint16_t actor) const;
    void MarkBlocked(uint16_t obj, uint16_t actor, int32_t margin, int32_t reach, uint8_t weight);
    void Boarding(uint16_t boarder, uint16_t boarded);
    // The five hull vertices of an actor in battle units.
    void HullOutline(uint16_t actor, int32_t vx[5], int32_t vy[5]) const;

    // ---- Scenery (SeaBattleScenery.cpp) ----
    void GenerateObstacles();
    void PlaceObstaclesInView();
    bool ObstacleHit(uint16_t object, uint16_t actor, uint8_t* normal, bool* gotNormal = nullptr);
    void AdvanceWind();
    void SetWind(uint8_t direction, uint8_t strength) {
        windDirection = direction;
        windStrength = strength;
    }
    void CreateOverlaySprites();
    void DrawOverlaySprites();
    // Drops the clouds (their figures belong to the view, which is cleared with them).
    void ReleaseOverlaySprites();
    // The clouds' drift for the present wind, as the view's velocity pair.
    void CloudVelocity(int32_t& vx, int32_t& vy) const;
    void AddObstacleObjects(const ObstacleEntry& e, uint16_t index, bool damaging);

    // ---- End (SeaBattleEnd.cpp) ----
    void RaiseCaptureChance(uint16_t q);
    void UpdateCaptureChance(uint16_t n);
    void RaiseCaptureLevel(uint8_t level);
    uint16_t CaptureChance() const { return captureWord & 0x3FF; }
    uint8_t CaptureLevel() const { return static_cast<uint8_t>(captureWord >> 10); }
    // Whether the participant may strike its sails: only the attacked side, while it has taken
    // few hits and the attacker still has a ship in the fight.
    bool CanSurrender(uint8_t participant) const;

    // ---- Player orders (SeaBattleOrders.cpp) ----
    // The player leaves the shown battle; the computer takes his side over.
    void LeaveShownView();
    void AttackShipOfCreature(uint32_t figure);
    // x, y in battle units; `post` sends the course, else only the order lines change.
    void SendShipsTo(int32_t x, int32_t y, bool post);
    // The end of every battle step: a following sail order is posted again.
    void ResendSailOrder();
    void OrderOwnShipsMode(uint8_t plunder, uint8_t capture);
    void OrderOwnShipsSails(uint8_t sails);
    void OrderOwnShipsStop();
    void OrderOwnShipsFlag(uint8_t on);
    // Fires every selected own ship (grappled ones too).
    void OrderOwnShipsFire();
    // The state word of the game screen's battle buttons.
    uint16_t GetButtonStates() const;
    std::string GetPirateName() const;
    // Rebuilds `selection` from the ship side menu when its list changed.
    void RefreshSelection();
    // Whether the participant of the actor belongs to this machine's player.
    bool IsLocalActor(const CShipActor& a) const;

    bool IsShown() const;
    bool IsComputer(uint8_t side) const { return computerControlled[side] != 0; }
    uint8_t SideOf(const CShipActor& a) const;
    // Walks one side's actor list.
    uint16_t SideHead(uint8_t side) const { return side ? firstActorSide1 : firstActor; }
    // The texts of the local player's last box, for the screens and the tests.
    const std::string& InfoText() const { return infoText; }
    // Deletes the battle through its slot in the battle table, settling it.
    void DestroySelf();

    // ---- Fields ----
    uint8_t over = 0;
    uint8_t computerControlled[BATTLE_MAX_PARTICIPANTS] = {};
    uint16_t decisionCountdown[BATTLE_MAX_PARTICIPANTS] = {};
    uint16_t sideOwner[BATTLE_MAX_PARTICIPANTS] = {};
    uint8_t participantCount = 0;
    uint8_t participantSide[BATTLE_MAX_PARTICIPANTS] = {};
    uint16_t shipCount[2] = {};
    uint16_t firstActorSide1 = SCENE_NONE;
    uint16_t convoy[2] = {};
    uint16_t slot = 0;
    std::vector<uint32_t> projectileUsed;
    std::vector<std::unique_ptr<CProjectile>> projectiles;
    std::vector<CShipActor*> selection;
    uint16_t selectionCount = 0;
    uint32_t overlaySprites[224] = {};
    uint8_t windDirection = 0;
    uint8_t windStrength = 5;
    ObstacleEntry slowingObstacles[64];
    ObstacleEntry damagingObstacles[64];
    std::vector<uint16_t> hullObject;
    std::vector<uint16_t> rangeObject;
    int32_t areaWidth = 8704;
    int32_t areaHeight = 4972;
    uint32_t firstShip[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    uint8_t secondTick = 0;
    uint32_t sideFirePower[2] = {};
    uint16_t sideMaxCrew[2] = {};
    uint16_t sideMaxBoarding[2] = {};
    uint32_t sideMaxStrength[2] = {};
    uint32_t sideMaxSpeed[2] = {};
    uint8_t sideCourage[2] = {1, 1};
    // Signed: a ship about to leave across the top or left edge stands at a negative place.
    int32_t sideCentreX[2] = {BATTLE_CENTRE_X, BATTLE_CENTRE_X};
    int32_t sideCentreY[2] = {BATTLE_CENTRE_Y, BATTLE_CENTRE_Y};
    uint8_t lastEventKind = 255;
    uint16_t lastEventActor = 0xFFFF;
    uint8_t fastMode = 0;
    uint8_t sideZeroFleeing = 0;
    uint8_t hitCount[2] = {};
    uint8_t pirateSides = 0;
    int32_t centreX = 0;
    int32_t centreY = 0;
    uint32_t random = 0;
    BattlePoint targetPoint[256];
    uint8_t resendSailOrder = 0;
    uint32_t selectionStamp = 0;
    uint8_t sideOneComplete = 0;
    uint8_t infoBoxPending = 0;
    uint8_t infoBoxOpen = 0;
    BattleTextBox infoBox;
    uint16_t followUpShip = 0xFFFF;
    uint8_t winnerSide = 0;
    uint8_t fastCarry = 0;
    std::string infoText;
    uint8_t pirateFirstName = 255;
    uint8_t pirateFamilyName = 255;
    uint8_t markerPending = 0;
    uint16_t captureWord = 0x800;
    // Set when a load failed (the record is incomplete) or the table is emptied for another
    // game: nothing of the battle may be settled.
    bool loadFailed = false;

protected:
    // The actor a load makes for a saved ship, and which saved targets it accepts: a battle at
    // a town has actors of its own kind whose targets may name its towers.
    virtual std::unique_ptr<CShipActor> NewActor(uint32_t ship, uint16_t slot, uint8_t side);
    virtual bool ValidActorTarget(uint16_t target, uint32_t actorCount) const {
        return target == SCENE_NONE || target < actorCount;
    }
    void ComposeAnnouncement(uint16_t ship1, uint16_t ship2, uint8_t localSide);
    void OpenBox();
    // While a participant still has to decide whether to steer, no step is taken: the decision
    // times run down by at most 5 of the n steps; true while some decision is open.
    bool CountDownDecisions(uint32_t n);
    // The participant the local merchant leads, or -1.
    int32_t LocalParticipant() const;
    // Once the local player has closed his decision box, his answer (steer or leave it to the
    // captains) goes out as a command; nothing shared changes here. True when it went out.
    bool SendDecisionAnswer(int32_t mine);
    // A box the player has since closed is given up.
    void ForgetClosedBox();
    // After the battle: its end box opens once it may, and the battle is gone when its last n
    // steps have run out; true then.
    bool RunOutEnd(uint32_t n);
    // Whether every side is left to the computer; a local player who takes part but does not
    // watch this battle leaves his side to the captains by a command.
    bool AllSidesComputer();
    // The wind at the battle's place: a random direction, a strength raised by the storms and
    // lowered by the calms nearby.
    void RaiseWind();
    // A side's totals kept for the step, its centre where it has no ship at (emptyX, emptyY).
    void StoreSideTotals(uint8_t s, const BattleSideTotals& t, int32_t emptyX, int32_t emptyY);
    void Settle();
    // Whether a ship of this machine's player (or, in a network game, of any human player)
    // takes part: the battle then has a marker on the chart.
    bool ConcernsThisMachine() const;
    void BuildSide(uint8_t s, uint16_t first, uint16_t count, uint16_t ship, bool fromConvoy,
                   uint8_t unarmedSideOne, uint8_t sideOneDefault);
    void SortSide(uint16_t first, uint16_t count);
    std::string OwnerPhrase(uint8_t otherSide) const;
};

// Names of a merchant for the battle texts (empty for no merchant).
std::string MerchantFirstName(uint16_t merchant);
std::string MerchantFamilyName(uint16_t merchant);
// Whether the text parchment is visible on this machine. Nothing draws battle boxes yet.
bool BattleTextBoxVisible();
// The result of the last closed text parchment (10 + button, 0 without one).
uint8_t BattleTextBoxResult();
