#pragma once
// The fixed-size record of one ship. The fleet manager owns the array and addresses ships by
// 16-bit index; the record itself holds no pointer: its route is a handle into the fleet
// manager's route table, so the layout is the same on every machine.
#include <cstddef>
#include <cstdint>

class ByteWriter;
class ByteReader;
struct SeaRoute;
struct GoodsBlock;

constexpr uint32_t SHIP_GOODS = 24;
constexpr uint32_t SHIP_WEAPON_SLOTS = 24;
constexpr uint32_t SHIP_NAME_SIZE = 32;
constexpr uint16_t SHIP_NONE = 0xFFFF;
constexpr uint8_t TOWN_NONE = 255;
constexpr uint8_t MERCHANT_NONE = 255;

// Ship states of the fleet's state machine.
enum ShipState : uint16_t {
    SHIP_IDLE = 0,
    SHIP_WAITING = 1,
    SHIP_LEAVING = 2,
    SHIP_ENTERING = 3,
    SHIP_TO_SHIPYARD = 4,
    SHIP_ANCHORING = 5,
    SHIP_PARKED = 6,
    SHIP_REPAIR = 7,
    SHIP_HARBOUR_OUT = 8,
    SHIP_HARBOUR_OUT_MISSION = 9,
    SHIP_MISSION_TIMED = 10,
    SHIP_CONVOY_WAITING = 11,
    SHIP_BOUGHT = 12,
    SHIP_OFFERED = 13,
    SHIP_BUILDING = 14,
    SHIP_AT_SEA = 15,
    SHIP_AT_SEA_B = 16,
    SHIP_LOST = 17,
    SHIP_PIRATE = 18,
    SHIP_EXPEDITION = 19,
    SHIP_ATTACKING = 20,
    SHIP_WEATHER = 21,
    SHIP_MISSION_AT_SEA = 22,
    SHIP_SHORT_FORM = 23, // this state and above: no ship in the record
    SHIP_FREE = 255,
};

// Change marks for the screens.
enum ShipChange : uint16_t {
    SHIPCHG_NAME = 0x0001,
    SHIPCHG_CREW = 0x0002,
    SHIPCHG_CARGO = 0x0004,
    SHIPCHG_ROUTE = 0x0008,
    SHIPCHG_STATE = 0x0020,
    SHIPCHG_CONVOY = 0x0040,
    SHIPCHG_SPEED = 0x0080,
    SHIPCHG_CONDITION = 0x0100,
    SHIPCHG_MORALE = 0x0200,
    SHIPCHG_OWNER = 0x0400,
    SHIPCHG_STOPPED = 0x0800,
    SHIPCHG_ENTERING = 0x1000,
    SHIPCHG_POSITION = 0x2000,
    SHIPCHG_ALL = 0xFFFF,
};

// Weapon slot values besides the weapon kinds 0..5.
constexpr uint8_t SLOT_LARGE_HALF = 6;
constexpr uint8_t SLOT_ABSENT = 7;
constexpr uint8_t SLOT_EMPTY = 255;

// Tables by ship type (0 snaikka, 1 crayer, 2 cog, 3 hulk).
extern const uint8_t g_ShipMinCrew[4];
extern const uint8_t g_ShipCrewAllowance[4];
extern const uint8_t g_ShipCrewPerLevel[4];
extern const uint16_t g_ShipBaseSpeed[4];
extern const uint16_t g_ShipSlotLayout[4][3];
struct ShipWeaponInfo {
    uint16_t weight;
    uint8_t strength;
    uint8_t large;
};
extern const ShipWeaponInfo g_ShipWeapons[6];

// The internal units a ship's cargo of the good is counted in: a load, a barrel, or ten for
// the hand weapons.
int32_t ShipGoodUnit(uint32_t good);

// Route length by the octile measure, in map units.
uint32_t RouteLength(const SeaRoute* route);
// Days a base-speed-520 ship needs at a quarter of its speed (the world's distance table).
int32_t RouteTravelDays(const SeaRoute* route);
// The town whose harbour holds the map point, or -1.
int32_t TownAtPoint(int16_t x, int16_t y);

struct CShip {
    uint8_t owner;
    uint8_t heading;
    uint16_t detourIndex;
    // Kept beside the links and the position: every tick's pass over the ships reads these
    // together, and the state on a line of its own cost each ship a second cache miss.
    uint16_t state;
    uint16_t next;
    uint16_t convoy;
    uint16_t xPrev;
    uint16_t xNext;
    uint8_t type;
    uint8_t level;
    int32_t capacity;
    int32_t maxCondition;
    int32_t condition;
    int32_t posX; // 16.16
    int32_t posY;
    uint32_t route; // handle in the fleet manager's route table; 0 = none
    int32_t velocity[2];
    int32_t currentSpeed;
    uint16_t routeIndex;
    uint8_t ownsRoute;
    uint8_t lastTown;
    uint8_t destinationTown;
    uint8_t currentTown;
    uint16_t pursuitTarget;
    uint16_t changeMarks; // screen-side marks: never part of what the machines compare
    int16_t morale;
    uint16_t crew;
    uint16_t captain;
    uint32_t departureTick;
    uint32_t arrivalTick;
    uint32_t builtTick;
    uint16_t sighted[2];
    int32_t cargo[SHIP_GOODS];
    float avgPrice[SHIP_GOODS];
    int32_t cargoValue;
    int32_t load;
    int32_t fixedLoad;
    int32_t weaponStrength;
    int32_t tradeBalance;
    int32_t ownerStat;
    float loadRatioSum;
    uint16_t voyageCount;
    uint16_t routeStop;
    uint16_t nextOfOwner;
    uint8_t routeFlags;
    uint8_t holdBack;
    uint16_t stateCounter;
    uint8_t baseTown;
    uint8_t tradeTown;
    uint8_t weaponSlots[SHIP_WEAPON_SLOTS];
    uint16_t armedSailors;
    uint8_t extraLoadUnits;
    uint8_t ticker;
    uint8_t attackSlot;
    uint8_t targetTown;
    uint16_t reserved;
    uint8_t privateer;
    uint8_t formerOwner;
    uint16_t nameIndex;
    char name[SHIP_NAME_SIZE];

    // ---- Record (Ship.cpp) ----
    void Init();
    void PlaceInTown(uint8_t town);
    void SetFlags(uint16_t bits);
    uint16_t GetIndex() const;
    int32_t DailyWageBill() const;
    uint8_t GetAttackSlot() const;
    void SetAttackSlot(uint8_t slot);
    void SetTargetTown(uint8_t town);
    int16_t MapX() const { return static_cast<int16_t>(posX >> 16); }
    int16_t MapY() const { return static_cast<int16_t>(posY >> 16); }
    SeaRoute* GetRoute() const;
    bool HasRoute() const { return route != 0; }

    size_t GetSaveSize() const;
    void Save(ByteWriter& out);
    // Reads one record of the version. A stored route becomes a new entry of the fleet's
    // route table; false on a short input, after which the caller drops that entry again.
    bool Load(ByteReader& in, uint32_t version);
    void ReplanAfterLoad(uint16_t index);

    // ---- Cargo, crew and weapons (ShipCargo.cpp) ----
    int32_t RecalcLoad();
    // load, fixedLoad and weaponStrength from the cargo and weapons as they are, without cutting
    // the cargo to whole units; the room left, as RecalcLoad.
    int32_t RecountLoad();
    uint32_t FreeCargoSpace(uint32_t divisor) const;
    void AddCargoForCost(uint8_t good, int32_t amount, int32_t cost);
    void AddCargoAtUnitPrice(uint8_t good, int32_t amount, float price);
    void GetAveragePrices(int32_t out[SHIP_GOODS]) const;
    uint32_t MaxCrew() const;
    int32_t HireableSailors();
    bool AddExtraLoadUnits(uint8_t n);
    void RemoveExtraLoadUnits(uint8_t n);
    void ApplyWeaponSlotLayout();
    void ArmToStrength(uint32_t target, uint8_t kind);
    void Extend(uint8_t levels);
    bool CanSail() const;
    bool CanLeadConvoy() const;
    // At sea in its own right (or its private convoy under way), meeting nobody, at no town.
    bool CanChangePirateFlag() const;
    void EquipFromTown(GoodsBlock& goods);
    void MarkConvoyCargo();
    void ClearCargoMarks();

    // ---- Movement, speed and timing (ShipMovement.cpp) ----
    uint32_t Speed() const;
    uint32_t TravelTime(const SeaRoute* r) const;
    int32_t TravelDaysTo(uint8_t town) const;
    void PlanRoute(uint8_t town, int16_t x, int16_t y, uint16_t shipIndex);
    void SetOut();
    bool SailTick(uint16_t shipIndex);
    void SetCourse(int32_t speed, int16_t x, int16_t y);
    void ClearRoute(uint16_t shipIndex);
    void ResetRoute(uint16_t shipIndex);
    void ResetToTownAnchor();
    void CopyRouteFrom(const CShip& other);
    void SailToNearestTown(uint16_t shipIndex, uint8_t town);

    // ---- Automatic trade route (AutoRoute.cpp) ----
    // A ship in port on its route: trades at its stop here, or leaves for the stop's town.
    void RunAutoRouteInPort(uint16_t index);

    // ---- In port: docking and the computer merchants' trading ships (ShipsInPort.cpp) ----
    void ArriveInPort();
    // A ship waiting outside its town in the town's service sails back in (its service ended).
    void ReturnFromTownService();
    void PostLossLetter();
    // `link` is the port list's word that names the ship; true when the ship left the list.
    bool JoinWaitingConvoyOrLaunch(uint16_t& link);
    void ComputerShipInPort(uint16_t shipIndex);
    void TradeInPort();
    bool IsAloneAtSea() const;
    uint32_t GetTradeTownMask() const;
    void ChooseTradeTown(uint32_t mask);
    void ChooseStopover(uint32_t mask);
    void SellAll();
    void SellTowardsNeeds();
    void SellUnreserved();
    void BuyCargoFor(uint8_t town);
    void ManageCrew();
    void FillCrew();

    // Drops the route handle without telling anyone (a record being thrown away).
    void FreeRouteQuietly();
};
static_assert(sizeof(CShip) == 384);
