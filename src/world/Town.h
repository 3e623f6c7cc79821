#pragma once
// One town: goods, citizens, council and accounts, buildings, shipyard, tavern, the town's own
// businesses and a few counters. The world's town array owns the records; everything else
// addresses a town by its index.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/GoodsBlock.h"
#include "world/PlotMap.h"
#include "world/ProductionOrder.h"
#include "world/TownBusiness.h"
#include "world/TownChurch.h"
#include "world/ViewNotify.h"

class ByteReader;
class ByteWriter;
struct CShip;
struct ShipQuote;
struct UpgradeQuote;
struct SurplusOffer;
struct ScheduledEvent;
struct TavernTalk;
struct BuildingInfo;
class CKontor;

constexpr uint32_t kTownBusinessCount = 21;
constexpr uint32_t kAccountCategories = 11;
constexpr uint8_t kSaveMarker = 127;

enum CitizenClass : uint8_t { CLASS_RICH = 0, CLASS_WEALTHY = 1, CLASS_POOR = 2, CLASS_BEGGARS = 3 };

// Town state flags (`flags`).
enum TownFlag : uint32_t {
    TOWN_RIVER = 0x1,
    TOWN_WINTER = 0x2,
    TOWN_BESIEGED = 0x8,
    TOWN_BESIEGED_LAND = 0x10,
    TOWN_HANSEATIC = 0x40,
    TOWN_FAMINE = 0x1000,
    TOWN_BAD_HARVEST = 0x2000,
    TOWN_GOOD_HARVEST = 0x4000,
    TOWN_FIRE = 0x8000,
    TOWN_SHORTAGE_MASK = 0x7E0000, // bits 17..22: the shortage report
    TOWN_NEWCOMERS = 0x800000,     // bit 23
};

// Unique-building bits (`buildingFlags`).
enum TownBuildingFlag : uint32_t {
    TB_MARKET_HALL = 0x1,
    TB_TOWN_HALL = 0x2,
    TB_WEAPONSMITH = 0x4,
    TB_ARMOURY = 0x8,
    TB_WALL_STAGE_DONE = 0x10,
    TB_TAVERN = 0x20,
    TB_REPAIR_DOCK = 0x40,
    TB_REPAIR_DOCK_DONE = 0x80,
    TB_MARKET_OPEN = 0x100,
    TB_CHURCH = 0x200,
    TB_MINT = 0x400,
    TB_LENDER = 0x800,
    TB_SCHOOL = 0x1000,
    TB_GUILD_HALL = 0x2000,
    TB_BATH = 0x4000,
    TB_SHIPYARD = 0x10000,
    TB_SHIPYARD_DONE = 0x20000,
};

// One building that stands, is planned or is being built in the town (8 bytes).
struct BuildingEntry {
    uint8_t x;
    uint8_t y;
    uint8_t owner;
    uint8_t type;
    uint16_t next;
    uint8_t work;
    uint8_t variant;
};
static_assert(sizeof(BuildingEntry) == 8);

// What a building order costs a merchant in a town, and whether it may be given. Material
// arrays are in trade units in the order bricks, timber, iron goods, hemp.
struct ConstructionQuote {
    int32_t need[4]{};
    int32_t have[4]{};
    int32_t missing[4]{};
    int32_t materialCost{};
    int32_t totalCost{};
    int32_t days{};
    uint16_t type{};     // input
    uint16_t merchant{}; // input
    uint8_t canPay{};
    uint8_t materialsOk{};
    uint8_t allowed{};
    uint8_t status{}; // refusal code, 0 none
};

// A bank loan offer or a citizen's loan request (6 bytes).
struct LoanEntry {
    uint8_t standing;
    uint8_t firstName;
    uint8_t familyName;
    uint8_t term; // weeks
    uint16_t amount;
};
static_assert(sizeof(LoanEntry) == 6);

// A loan as the bank shows it and the loan commands take it (16 bytes).
struct LoanRecord {
    uint32_t repayment; // at most 65000
    uint8_t rate;       // tenths of a per cent a week
    uint8_t standing;   // the borrower's career stage, or the citizen's standing
    uint8_t firstName;
    uint8_t familyName;
    uint16_t amount;
    uint8_t term;     // weeks
    uint8_t risk;     // 0 none
    uint8_t lender;   // merchant, 255 the bank
    uint8_t borrower; // merchant, 255 a citizen
    uint8_t town;
    uint8_t kind; // low four bits 2, high four bits the slot (0..2 the bank's, 3..5 citizens')
    bool operator==(const LoanRecord&) const = default;
};
static_assert(sizeof(LoanRecord) == 16);

inline constexpr int32_t kLoanRefusedBadPayer = -1;
inline constexpr int32_t kLoanRefusedDebts = -2;
inline constexpr uint32_t kLoanRepaymentMax = 65000;

// Rate and repayment of a loan from its amount, term and the interest level in the low four
// bits of its kind; the risk is left alone.
void ComputeLoanTerms(LoanRecord& record);
// The risk mark a citizen's loan may carry, from two draws of the caller's generator: 0, or
// 51..128 when the repayment lies well beyond what the citizen's standing pays.
uint8_t DrawLoanRisk(const LoanRecord& record, int32_t draw1, int32_t draw2);
// Fills rate, repayment and risk of a citizen's loan request (the risk is a local draw).
void ComputeLoanOffer(LoanRecord& record);

// The four best candidates of a Lord Mayor election, slot 0 the best. An id is a merchant
// index, or 252..255 for council member (~id) & 3.
struct MayorCandidateList {
    uint8_t ids[4];
    uint8_t ranks[4];
    uint8_t stages[4];
    uint8_t firstNames[4];
    uint8_t familyNames[4];
};
static_assert(sizeof(MayorCandidateList) == 20);

// The four best candidates for Alderman of the League; id 255 for a Lord Mayor who is a council
// member.
struct AldermanCandidateList {
    uint8_t towns[4];
    uint8_t ranks[4];
    uint8_t stages[4];
    uint8_t firstNames[4];
    uint8_t familyNames[4];
    uint8_t ids[4];
};
static_assert(sizeof(AldermanCandidateList) == 24);

// Longest text of an election letter, its NUL included.
constexpr size_t ELECTION_LETTER_MAX = 2048;

class CTown {
public:
    CTown();
    ~CTown();
    CTown(const CTown&) = default;
    CTown& operator=(const CTown&) = default;
    CTown(CTown&&) noexcept = default;
    CTown& operator=(CTown&&) noexcept = default;

    // ---- Record, save and load (Town.cpp) ----
    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // False on a short or corrupt record; the town is then unchanged. On success the town's
    // letter and region are mirrored into the world.
    bool Load(ByteReader& in, uint32_t version);
    // Whole pieces of ship weapon 0..5, or the hand weapons for any other item.
    int32_t GetSmithyStock(uint32_t item) const;

    // ---- Core block, consumption, thresholds (TownCore.cpp) ----
    void ResetCore();
    static uint32_t GetCoreSaveSize() { return 1748; }
    void SaveCore(ByteWriter& out) const;
    bool LoadCore(ByteReader& in, uint32_t version);
    void UpdateAverageTrade();
    void ConsumeDaily();
    void SnapshotStock();
    void ComputeThresholds(bool flag);
    // Every good's four thresholds positive and rising.
    bool ThresholdsSound() const;
    // A loaded record keeps its thresholds when they are sound.
    void KeepOrRecomputeThresholds();
    void DecayStocks();
    bool NeedsMoreChapels() const;
    bool NeedsMoreHospitals() const;
    void RecountPopulation();

    // ---- Council block (TownCouncil.cpp) ----
    void ResetCouncil();
    void ResetCouncilRanks();
    static uint32_t GetCouncilSaveSize() { return 136; }
    void SaveCouncil(ByteWriter& out) const;
    bool LoadCouncil(ByteReader& in, uint32_t version);
    bool IsLordMayorMerchant() const;
    bool IsLordMayorHuman() const;
    // Council set-up and elections (TownElection.cpp).
    void SetUpCouncil(bool withTreasury, uint32_t a, uint32_t b);
    void ListMayorCandidates(MayorCandidateList& out) const;
    void HoldMayorElection();
    void GetNextElectionDate(uint8_t& dayOut, uint8_t& monthOut, uint16_t& yearOut) const;
    int16_t GetMayorReputation(uint8_t id) const;
    uint8_t GetMayorRank(uint8_t id) const;
    // Drawn on the deciding machine; 0x80000000 for a bad merchant or member.
    uint32_t GetCouncillorVotePrice(uint32_t merchant, uint32_t member) const;
    // Whether a price carried by a command is one GetCouncillorVotePrice can give now.
    bool IsValidCouncillorVotePrice(uint32_t merchant, uint32_t member, int32_t price) const;
    // The least GetCouncillorVotePrice can give now; 0x7FFFFFFF for a bad merchant or member.
    int32_t GetLowestCouncillorVotePrice(uint32_t merchant, uint32_t member) const;
    // The purchase of a vote, run by its command: false (nothing changed) for a price out of
    // range or a merchant who cannot pay it.
    bool BuyCouncillorVote(uint32_t merchant, uint32_t member, int32_t price);
    // The text of the Lord Mayor election letter (at most ELECTION_LETTER_MAX - 1 characters).
    std::string FormatMayorElectionLetter(const MayorCandidateList& list, const uint32_t votes[4],
                                          uint32_t winner) const;

    // ---- Account book (TownAccounts.cpp) ----
    void BookAmount(int32_t amount, uint32_t category);
    void CloseMonth();
    void SetTaxRate(uint32_t rate);
    uint8_t GetTaxRate() const { return static_cast<uint8_t>(taxRate & 0xFF); }
    void ClampTreasury();

    // ---- Buildings block (TownBuildings.cpp) ----
    void InitBuildingPart();
    uint32_t GetBuildingsSaveSize() const;
    void SaveBuildings(ByteWriter& out) const;
    bool LoadBuildings(ByteReader& in, uint32_t version);
    BuildingEntry* GetBuildingEntry(uint32_t index);
    const BuildingEntry* GetBuildingEntry(uint32_t index) const;
    // A free entry (the array grows by 128 when none is left); 0xFFFF when memory runs out.
    uint16_t AllocBuildingEntry();
    // The value of entry i for house auctions: cost and materials at base prices; 0 for no entry.
    int32_t GetBuildingValue(uint32_t index) const;
    // Days until a queued building is finished, or minus its place among the waiting ones;
    // 0 when it has no work left, 0x10000000 when it is no queued entry.
    int32_t IsBuildingWorking(uint32_t index) const;
    // What the building side menu shows of the building on cell (x, y); false when none.
    bool GetBuildingInfo(BuildingInfo& info, uint32_t x, uint32_t y) const;

    // ---- Construction orders (TownConstruction.cpp) ----
    // The merchant's kontor here, or null when none stands and none can be built.
    CKontor* BuildKontorFor(uint32_t merchant);
    // 1 when the building was placed, 0 when refused.
    int32_t PlaceBuilding(uint32_t builder, uint32_t x, uint32_t y, uint32_t type, uint32_t orientation);
    void BuildDefenceAt(uint32_t x, uint32_t y, uint32_t payer);
    void FundConstructionMaterials(uint32_t x, uint32_t y, uint32_t merchant);
    bool PlaceBuildingOnFreePlot(uint32_t kind);
    void StartQueuedConstruction(uint32_t a, uint32_t c);
    void PayConstruction(uint32_t b);
    // Puts a single unlinked entry back on the free list with its fields cleared.
    void ReleaseBuildingEntry(uint32_t index);
    // A finished building changes hands (TownHandOver.cpp): the old owner is paid `payout`, the
    // new one pays `price`, and the entry moves to the new owner's chain in his kontor here,
    // which is made when missing.
    void HandOverBuilding(uint32_t entry, uint32_t newOwner, int32_t price, int32_t payout);
    // True when the building may be ordered; fills the quote (type and merchant set by the caller).
    bool QuoteConstruction(ConstructionQuote& quote) const;
    // The town's own planning: 1 ordered or placed, 55 no plot found, 0 refused. commit 0 posts
    // the order as a command instead of placing it.
    int32_t PlanConstruction(uint32_t type, uint32_t commit);
    void EnqueueConstruction(uint16_t entry);
    // The builders' daily work on the queue.
    void AdvanceConstruction(int32_t work);
    // Finishes the whole queue at once, without letters (the start of a game).
    void FinishAllConstructions();
    bool HasSameTypeNeighbour(uint32_t x, uint32_t y, uint32_t type, uint32_t owner) const;
    // Road works paid by the merchant: the new paved-road count, 0 when refused.
    int32_t OrderRoadWorks(uint32_t builder);
    // Turns the finished gate at (x, y) into a gate with pitch shoot.
    void AddGatePitchShoot(uint32_t x, uint32_t y, uint32_t payer);

    // ---- The town wall (TownWall.cpp) ----
    // The build cursor's quote of wall stage (quote.type - 54); the shared map is left unchanged.
    void PlanTownWall(ConstructionQuote& quote) const;
    // Shows the wall pieces planned but not yet ordered over the town, when it is shown.
    void ShowWallPlanMarkers() const;
    SiteMarker WallSiteMarker(const BuildingEntry& e) const;
    // Plans wall stage 0..3 into the wall plan; false when a plan exists or the stage is used.
    bool PlanWallStage(uint32_t stage);
    // Orders the next planned gate (gatePiece) or wall piece, paid by the town with materials
    // from the merchant's kontor; completes the stage when the plan runs empty.
    void OrderNextWallPiece(uint32_t merchant, bool gatePiece);
    // A finished wall piece or gate joins the defences at once (the town's set-up).
    void AddWallPiece(uint32_t x, uint32_t y, uint8_t variant);
    void AddGatePiece(const WallPiece& piece);
    // Builds the first wall stage of the plan at once and marks the stage used.
    void BuildInitialWall();

    // ---- Building entries and the square's set-up (TownBuildingSetup.cpp) ----
    // Frees the whole chain starting at entry a, giving each footprint back to the ground.
    void FreeBuildingEntry(uint32_t a);
    // Frees entry a when nothing links to it; returns a.
    uint32_t ValidateBuildingEntry(uint32_t a);
    void GetNthSpecialBuildingPos(uint32_t& x, uint32_t& y, int32_t n) const;
    // Element 0 the count k, then the production entries of the kontors outside the wall.
    std::vector<uint16_t> ListBuildingsOutsideWall() const;
    void RecountDefences(uint32_t head);
    void RecountAllDefences();
    // Empties the building part and loads the square plan `mapNumber`.
    void SetUpBuildings(uint32_t mapNumber);

    // ---- The town scene (TownScene.cpp) ----
    // Hands every site, building, kontor and paved road to the view, when it shows this town;
    // `merchant` is the viewing player.
    void PlaceSceneObjects(uint32_t merchant) const;
    // Hands one chain's entries to the view; the index that ended the walk.
    uint32_t ShowBuildingChain(uint32_t head, bool underFire) const;
    // The market's stall sites, once the town has any building.
    void ShowStallSites() const;
    // The merchant's kontor building here, when the view shows this town: the viewing player's
    // own with its look by his home stage and, while it is built, its progress; another
    // merchant's as the rival's kontor.
    void ShowKontorOf(uint32_t merchant) const;
    // The town index of the town's overland trade partner, 255 when none.
    uint32_t GetOverlandPartner() const;
    // A mask (x + y × width) of the defences the build menu's code points out: 0..49 and 51 the
    // footprints of type code - 1, 50 the wall pieces beside gates, 52 and 53 the finished gates.
    std::vector<uint8_t> BuildTypeOverlayMask(uint32_t code);

    // ---- Tavern and shipyard blocks (TownTavern.cpp, TownShipyard.cpp) ----
    void ResetTavern();
    static uint32_t GetTavernSaveSize() { return 20; }
    void SaveTavern(ByteWriter& out) const;
    bool LoadTavern(ByteReader& in, uint32_t version);
    void ResetShipyard();
    static uint32_t GetShipyardSaveSize() { return 26; }
    void SaveShipyard(ByteWriter& out) const;
    bool LoadShipyard(ByteReader& in, uint32_t version);
    uint32_t GetShipyardLevel() const;
    // Shipyard work (Shipyard.cpp).
    uint16_t GetRepairDockWorkers() const;
    // Hull points a day: 100 per repair dock worker, at least 600.
    int32_t GetRepairCapacity() const;
    bool CanBuildShipType(uint32_t type) const;
    int32_t InitShipSize(CShip& ship, uint32_t type) const;
    bool QuoteNewShip(ShipQuote& info, uint32_t type, uint32_t merchant) const;
    // force = 1 skips the cash test; it runs alike on every machine, so the transport must
    // refuse it from a client.
    bool OrderShip(uint32_t merchant, uint32_t type, uint32_t force);
    int32_t GetShipValue(const CShip& ship) const;
    int32_t GetRepairCost(const CShip& ship) const;
    int32_t GetConvoyRepairCost(uint16_t ship) const;
    int32_t GetRepairDays(uint16_t ship, bool exact) const;
    bool StartShipRepair(uint16_t ship);
    uint32_t GetRepairFinishTick(uint16_t ship);
    void AddToRepairChain(uint16_t ship);
    void CancelYardJob(uint32_t merchant, uint16_t ship);
    bool GetUpgradeCost(UpgradeQuote& info, uint16_t ship, uint32_t steps) const;
    // The talk the local player can buy in the tavern (TavernRumours.cpp).
    void ComposeTavernRumour(TavernTalk& out) const;
    // Tavern people (TownTavern.cpp).
    void TavernDailyUpdate();
    bool IsBurglarAvailable() const;
    bool BindBurglar(uint32_t merchant);
    bool IsTavernPersonFreeForPlayer() const;
    bool IsWeaponsDealerAvailable() const;
    void GetWeaponsBuyPrice(uint32_t weapon, int32_t& n) const;
    void GetWeaponsSalePrice(uint32_t weapon, int32_t& n) const;
    void GetWeaponsDealerOffer(uint32_t kind, int32_t stock[4], int32_t buying[4], int32_t selling[4],
                               const int32_t amounts[4]) const;
    void TakeWeapons(uint32_t weapon, int32_t& n);
    bool HasTraderWithSurplus() const;
    bool FindSurplusGood(SurplusOffer& out) const;
    bool HasDeliveryOrderForPlayer() const;
    void GetDeliveryOrderForPlayer(ScheduledEvent& out, uint16_t& slot) const;
    uint16_t FindPirateForPlayer() const;
    uint16_t FindCaptainFor(uint32_t merchant) const;
    uint16_t AddNewCaptain(uint8_t active);
    bool RemoveCaptain(uint16_t record);
    void AddCaptain(uint16_t& record);

    // ---- Founding and set-up (TownSetup.cpp) ----
    void SetUpTown(bool initial, uint32_t businesses, uint32_t secondary);
    void SetUpShipyardAndBuildings(bool initial);
    void ResetForFounding();
    void SetUpShipyard(uint32_t yearValue);
    // Hands the whole record to `target` and leaves this one fresh.
    void MoveTo(CTown& target);
    void SetUpInitialPopulation();
    void SetUpInitialBuildings();

    // ---- Town guard (TownGuard.cpp) ----
    void FormGuardUnit(uint32_t type);
    uint8_t GetExpansionStage() const;
    void DisbandGuardUnit(uint32_t type);

    // ---- Town services (TownServices.cpp) ----
    // The traders' guild's entry fee for the merchant; 0 for no merchant.
    int32_t GetGuildFee(uint32_t merchant) const;
    // The bank's offers to the local player (0..3), -1 when he may not borrow this week, -2 with
    // too little credit. `changed` is set when an output record differs from what it held.
    int32_t GetLoanLimitForPlayer(LoanRecord out[3], bool& changed) const;
    // The same for any merchant: what command 41 checks a bank loan against.
    int32_t ListBankOffers(uint32_t merchant, LoanRecord out[3], bool& changed) const;
    // The citizens' loan requests with the local player as lender (0..3), risks drawn.
    int32_t ListLoanRequests(LoanRecord out[3], bool& changed) const;
    // The requests lent by the merchant at the interest level, terms only: a risk drawn
    // earlier for the same request stays.
    int32_t ListLoanRequests(uint32_t lender, uint32_t level, LoanRecord out[3], bool& changed) const;
    // A guard unit lost in a siege, and one regained after it.
    void LoseGuardUnit(uint32_t type);
    void AddGuardUnit(uint32_t type);
    // The good 0..19 the town's own businesses lack most, 31 when none.
    uint32_t FindScarcestGood() const;

    // ---- Own businesses and production orders (TownBusiness.cpp, ProductionOrder.cpp) ----
    int32_t GetSmithyPrice(uint32_t item) const;
    void AddProductionOrder(uint8_t business);
    void PushProductionOrder(const ProductionOrder& order);

    // ---- Daily update and citizens (TownDaily.cpp) ----
    void DailyUpdate(uint32_t dayOfYearValue);
    uint32_t ComputeShortageReport() const;
    void UpdateSatisfaction();
    void MigrateClasses();
    void UpdateBeggars();
    void HireWorkers();
    void EnsurePoorForJobs();
    uint32_t ReduceWorkers(uint32_t n);

    // ---- The town's own affairs (TownPlanning.cpp) ----
    // The citizens' petition of the day and the building programme's step; the deciding
    // machine posts what they decide as game commands.
    void RaisePetitions();
    void RunBuildingProgramme();
    // Asks the council to extend the wall when the town has no room left for houses.
    void RequestExtensionMeeting();
    void PlanHouse(uint8_t type);
    void RunPublicBuildingStep();
    void RunDefenceStep();
    // The council's orders for the defences.
    void OrderBombardUpgrade();
    bool OrderGateBombardAt(int32_t x, int32_t y);
    void OrderPitchShoot();
    void PlanGateDefences();
    // The cell for the next well; false on a grid too small to search.
    bool FindNextWellSite(uint32_t& x, uint32_t& y) const;
    // The town sinks a mine of its own when its iron smelters' demand outgrows its mines.
    void PlaceMine(uint32_t demand);
    // The church goes back to the builders to be rebuilt larger.
    void QueueChurchExtension();

    // ---- Houses and tenants (TownHousing.cpp) ----
    // Recounts the dwelling places of the town's and the kontors' houses and moves the citizens
    // without a dwelling into free places, cheap rents first.
    void UpdateHousing();
    // Sets the stage of every house of the chain by how full its class is.
    void UpdateHouseStages(uint16_t occupants[3], uint32_t head);

    // 1. Goods block.
    GoodsBlock goods{};

    // 2. Core block.
    uint8_t index{};
    uint8_t letter{};
    uint8_t region{};
    uint8_t famineDays{};
    uint16_t coreWord{};
    uint16_t tradeTax{};
    uint32_t flags{};
    int32_t whaling{};
    uint32_t lastFeastTick{};
    int32_t population{};
    int32_t classes[4]{};
    int32_t classesYesterday[4]{};
    uint16_t housing[4]{};
    int16_t satisfaction[4]{};
    int16_t satisfactionTarget[4]{};
    int32_t consumedToday[kGoodCount]{};
    int32_t incomingAll[kGoodCount]{};
    int32_t stockBeforeTrade[kGoodCount]{};
    int32_t averageTrade[kGoodCount]{};
    int32_t potential[kGoodCount]{};
    int32_t thresholds[kGoodCount][4]{};
    int32_t incoming[kGoodCount]{};
    uint32_t weaponsmithProduct{};

    // 3. Council and accounts block.
    uint8_t councilFirstNames[4]{};
    uint8_t councilFamilyNames[4]{};
    uint8_t boughtVotes[4]{};
    uint8_t councilRanks[4]{};
    uint8_t councilStages[4]{};
    uint8_t spareFamilyNamesA[4]{};
    uint8_t spareFamilyNamesB[4]{};
    uint8_t markedGood{};
    uint8_t lordMayor{};
    uint8_t councilByte{};
    uint8_t reelections{};
    int32_t incomeSum84{};
    uint32_t taxRate{}; // low byte the rate; above it the day stamp of the last extra-tax booking
    int32_t setupStamp{};
    int32_t treasury{};
    int32_t thisMonth[kAccountCategories]{};
    int32_t lastMonth[kAccountCategories]{};

    // 4. Buildings block.
    std::vector<BuildingEntry> buildings;
    uint16_t freeBuildingHead{};
    uint16_t constructionQueueHead{};
    uint16_t townBuildingsHead{};
    uint16_t wallPlanHead{};
    uint16_t defencesHead{};
    uint16_t damagedDefencesHead{};
    uint32_t buildingFlags{};
    uint8_t chapelCount{};
    uint8_t chapelsBuilt{};
    uint8_t hospitalCount{};
    uint8_t hospitalsBuilt{};
    int8_t houseOrientationBalance{};
    uint8_t weaponsmithFlags{};
    uint16_t buildingCount{};
    uint16_t houseOccupants[3]{};
    uint16_t houseCapacity[3]{};
    uint16_t kontorChainHead{};
    uint16_t defenceStrength{};
    uint8_t cannonCount{};
    uint8_t wellCount{};
    uint8_t spareCount{};
    uint8_t spareByte{};
    uint16_t productionInside{};
    uint16_t productionTotal{};
    uint16_t pavedRoads{};
    uint16_t roadCells{};
    TownChurch church{};
    CPlotMap plotMap;

    // 5. Shipyard block.
    uint32_t experience{};
    int32_t periodWork{};
    float skill{};
    uint16_t constructionChain{};
    uint16_t repairChain{};
    uint16_t parkedConvoys{};
    int8_t buildLevel[4]{};
    uint8_t sizeBonus[4]{};

    // 6. Tavern block.
    uint8_t traveller{};
    uint8_t tavernByteA{};
    uint16_t captainHead{};
    uint16_t deliveryOrders[2]{};
    uint8_t tavernByteB{};
    uint8_t unrest{};
    uint16_t tavernWordC{};
    uint32_t personStamp{};
    uint8_t burglar{};
    uint8_t weaponsDealer{};
    uint8_t surplusTrader{};
    uint8_t tavernPerson{};

    // 7. The town's own businesses, one per type in type order.
    TownBusiness slots[kTownBusinessCount]{};

    // 8. Tail block.
    int32_t hiredShipWage{};
    uint16_t hiredShip{};
    uint16_t arrivals{};
    uint8_t guardUnits[4]{};
    uint8_t formedGuardUnits[4]{};
    uint16_t guardLimit{};
    uint16_t auctionEvent{};
    int16_t beggarDeltas[8]{};
    std::vector<ProductionOrder> orders; // the production-order list, head first
    int32_t frostLevel{};
    uint8_t iceState{};
    uint8_t iceStateNext{};
    int32_t iceTicks{};
    uint8_t eventMarks{};
    LoanEntry bankOffers[3]{};
    LoanEntry loanRequests[3]{};
    uint32_t lastAccusationTick{}; // not saved
    // When the tavern last raised an accusation over the burglar, the second person and the
    // captains (not saved).
    uint32_t tavernAccusationStamps[3]{};

    // The tail block alone (the last part of the record).
    bool LoadTail(ByteReader& in, uint32_t version);
    void SaveTail(ByteWriter& out) const;
};

// The League's elections (TownElection.cpp).
void ListAldermanCandidates(AldermanCandidateList& out);
// Writes the conference letters once the votes are counted and the Alderman is set.
void HoldAldermanElection(const uint8_t candidates[4], const uint32_t votes[4], uint8_t conferenceTown,
                          uint8_t seatTown);
std::string FormatAldermanElectionLetter(const uint8_t candidates[4], const uint32_t votes[4],
                                         uint8_t conferenceTown, uint8_t seatTown);
uint8_t GetAldermanRank();
