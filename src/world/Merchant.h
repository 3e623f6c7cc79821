#pragma once
// One merchant, a human player or a computer trader: money, person, career per town,
// ledger, computer traits and the player's ship-group lists.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/ExplorationMask.h"

// 140: the plunder total has its own field; older saves kept it where the load sum belongs.
constexpr uint32_t SAVE_VERSION_PLUNDER_TOTAL = 140;

class ByteWriter;
class ByteReader;
struct GameCommand;

constexpr uint32_t MERCHANT_TOWNS = 40;
constexpr uint32_t MERCHANT_GOODS = 24;
constexpr uint32_t SHIP_GROUP_LISTS = 11;
constexpr uint32_t SHIP_GROUP_LISTS_SAVED = 10;
constexpr uint16_t SHIP_GROUP_COUNT_MASK = 0x7FFF;
constexpr uint16_t SHIP_GROUP_FLAG = 0x8000;

struct ReputationParts {
    float base = 0.0f;
    float decaying = 0.0f;
    float trade = 0.0f;
};

class CMerchant {
public:
    CMerchant();

    // Career part of a new or replaced merchant.
    void SetupCareer();
    void InitPerson(uint32_t daySeed, uint16_t age, uint16_t index, bool exactAge, bool isMale);
    // The first name follows the merchant's sex (bit 7 set for a woman's name) and its text is
    // cached; likewise the family name's text.
    void UpdateFirstName();
    void UpdateFamilyName();
    // The spouse's first name, of the other sex than the merchant's; "" without a spouse. Screens
    // call it while drawing, so it only reads.
    const char* GetFirstNameText() const;
    // The name-list index of that name: the stored one with bit 7 set for a woman's name.
    uint8_t GetSpouseFirstNameIndex() const;

    uint8_t GetHomeTownRank() const;
    // A resident of the town: a member of its guild, with a say in its elections.
    bool IsResidentIn(uint32_t town) const { return town < 32 && (residenceMask & (1u << town)) != 0; }
    uint8_t GetRank() const;
    // The words letters and news address the merchant with: the adjective of his rank and the
    // title of his career stage in his home town.
    const char* GetRankAdjective() const;
    const char* GetCareerTitle() const;

    // Ship-group lists.
    void SetShipGroupList(uint32_t row, uint16_t count, const uint16_t* entries, bool flag, bool send);
    void SetShipGroupListNoCommand(uint32_t row, uint16_t count, const uint16_t* entries, bool send);
    uint16_t GetShipGroupList(uint32_t row, const uint16_t** outEntries, bool* outFlag) const;
    void PruneShipGroupLists();

    uint32_t GetTownMask() const;

    // The town site of the running attack that a ship of his reached on the task of attacking
    // it (`knownNestByte`, set and cleared by that task and the attack); 255 when there is none.
    uint8_t GetAttackTown() const { return knownNestByte < 40 ? knownNestByte : 255; }
    // Plunder and loot taken in battles at towns and nests, all told.
    int32_t GetPlunderTotal() const { return plunderTotal; }
    // Adds plunder or loot to his cash and to the total, both saturating.
    void TakePlunder(int32_t amount);
    // Reliability for delivery orders: the signed word `standingAdjust`.
    int16_t GetReliability() const { return standingAdjust; }
    // The underworld's regard: the signed high byte of `standingAdjust`, which the deals with
    // pirates, burglars and weapons dealers raise and every day wears down.
    int8_t GetUnderworld() const { return static_cast<int8_t>(static_cast<uint16_t>(standingAdjust) >> 8); }
    // The spouse, set by the wedding: born in `spouseTown` at `familyNotBefore`, face
    // `personByteC` of the faces list, regarded 0 to 3 (`spouseBonus`, also the daily reputation).
    bool IsMarried(uint32_t townCount) const { return spouseTown < townCount; }
    int32_t GetSpouseBirthTick() const { return familyNotBefore; }
    uint8_t GetSpouseFace() const { return personByteC; }
    uint8_t GetSpouseRegard() const { return spouseBonus; }
    void SetReliability(int16_t value) { standingAdjust = value; }

    // Sailors for hire.
    uint8_t GetSailorsAvailable(uint32_t town) const;
    void TakeSailors(uint32_t town, uint32_t n);
    void UpdateSailorsAvailable();

    // Daily update (run by the clock on the merchant's tick).
    void UpdateDaily(uint16_t merchantIndex);
    // Bookings of trade with a town.
    void RecordSale(uint32_t town, uint32_t good, int32_t amount, int32_t units, bool byKontor);
    void RecordPurchase(uint32_t town, uint32_t good, int32_t amount, int32_t units, bool byKontor);

    // ---- Career (MerchantCareer.cpp) ----
    void UpdateTownStanding(uint32_t town);
    // The home stage folded for the house picture: 0..3 stay, 4 gives 3, 5 and above 4.
    uint8_t GetHomeTownStanding() const;
    int32_t GetTotalReputation() const;
    int16_t GetTownReputationClamped(uint32_t town) const;
    void SetReputationFactorByLevel(uint32_t level);
    bool IsElectionCandidate();
    int32_t SetElectionCandidate(int32_t value);
    void BecomeResident(uint16_t merchantIndex, uint32_t town, int32_t fee);
    // Ships fit to sail from the town, in fives.
    uint16_t CountUsableShips(uint32_t town, bool onlyReady) const;
    // Decided on one machine; issues the child-birth command. True when it did.
    bool UpdateFamilyEvent(uint16_t merchantIndex);

    // ---- Reputation (Reputation.cpp) ----
    void AddReputation(uint32_t town, float amount);
    void AddTradeReputation(float amount, uint32_t town);
    void AddDonationReputation(uint32_t town, float amount);
    void AddChurchDonationReputation(uint32_t town, float amount);
    void AdjustReputationByAmount(uint32_t town, float amount);
    void PayForReputation(uint32_t town, uint32_t level, int32_t money);
    void LoseReputationPoint(uint32_t town);
    void LoseReputationTwo(uint32_t town);
    void LoseReputationForDeed(uint32_t town, uint32_t offence);
    void LoseReputationForAccounts(uint32_t town, int32_t amount);
    void LoseReputationForAttack(uint32_t town);
    void GainReputationInHanseTowns();
    void LoseReputationInHanseTowns();
    void DecreaseStanding(bool withGain);
    void ChangeReputationEverywhere(uint32_t units, bool won);
    void GainVictoryReputation();
    void LoseReputationInLeagueTowns();
    void GainBuildingReputation(uint32_t town);
    void GainWellReputation(uint32_t town);
    void GainPublicBuildingReputation(uint32_t town, bool full);
    void GainDiscoveryReputation();

    // ---- Exploration (ExplorationMask.cpp) ----
    // Residents mark the shared mask too; true when the point lies in the near waters.
    bool MarkExploredArea(int32_t x, int32_t y, bool closely);
    void MarkExploredPoint(uint32_t centre);
    // What the merchant has explored: his own points, with the shared ones when resident
    // somewhere (the guild screen draws it).
    ExplorationMask GetExplorationView() const;

    // ---- Computer traders (MerchantDecisions.cpp) ----
    // The counters a trader's periodic event carries between steps.
    struct AIStepCounters {
        uint8_t stock = 0;
        uint8_t ships = 0;
        uint8_t build = 0;
    };
    // One periodic step, run by the trader's event on every machine; the decisions taken on
    // the host go out as commands. Returns the delay in ticks until the next step.
    uint32_t AIPeriodicStep(uint16_t merchantIndex, AIStepCounters& counters);
    // The same step with the host's commands collected instead of sent.
    uint32_t AIPlanStep(uint16_t merchantIndex, AIStepCounters& counters, std::vector<GameCommand>& out);
    void AIBalanceReputationFactor();
    // The bid for a ship of the given value in the town offered at a guild auction.
    int32_t AIGetShipBid(int32_t shipValue, uint8_t shipType, uint32_t town) const;
    // The bid for building entry `entry` of the town whose auction start price is `price`.
    uint32_t AIGetBuildingBid(uint32_t entry, uint32_t town, uint32_t excludedOwner, int32_t price) const;
    void AISetStockLimits();
    void AIMoneyStep(uint16_t merchantIndex, std::vector<GameCommand>& out);
    bool AIAuctionStep(uint16_t merchantIndex, std::vector<GameCommand>& out);
    void AIResidentStep(uint16_t merchantIndex, std::vector<GameCommand>& out);
    // The house class (0..2) most wanted in one of the trader's kontor towns; false when none.
    bool AIChooseHouse(uint8_t& town, uint8_t& houseClass) const;
    // Builds a house of the most wanted class on a plot beside the trader's own houses of it.
    void AIBuildStep(uint16_t merchantIndex, std::vector<GameCommand>& out);
    // Every 31st step: restricted traders refit a ship, the others spread theirs over towns.
    void AIUpgradeShip();
    void AIAssignShips();
    bool IsRestrictedTrader() const { return (aiKind & 6) != 0; }

    // ---- Debts and replacement (DebtCollection.cpp) ----
    void CollectDebt(int32_t& debt, uint16_t merchantIndex, uint32_t town);
    void ReplaceBankruptTrader();

    static constexpr size_t SAVE_SIZE_FIXED = 1552;
    size_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // False on a truncated or inconsistent record; the merchant is then unchanged.
    bool Load(ByteReader& in, uint32_t version);

    // Person part.
    int32_t cash = 0;
    int32_t bathHouseValue = 0;
    uint16_t aiKind = 0;
    uint16_t letterListHead = 0xFFFF;
    uint16_t kontorHead = 0xFFFF;
    uint16_t firstShip = 0xFFFF;
    int32_t birthTick = 0;
    uint16_t tradePoints = 0;
    int16_t standingAdjust = 0;
    uint8_t birthTown = 255;
    uint8_t homeTown = 255;
    uint8_t male = 1;
    uint8_t politicalPoints = 0;
    uint8_t firstName = 0;
    uint8_t familyName = 0;
    uint8_t weeklyCounter = 0;
    uint8_t sailorDraw = 15;
    int8_t battleScore = 0;
    uint8_t personByteA = 0;
    int16_t esteem = 1;
    uint8_t foreignPromotions = 0;
    uint8_t weeklyFlag = 0;
    uint8_t letterOption9 = 63;
    uint8_t personByteB = 255;
    int32_t familyNotBefore = -1;
    int32_t lastChildTick = -1;
    uint8_t spouseFirstName = 255;
    uint8_t spouseTown = 255;
    uint8_t spouseBonus = 0;
    uint8_t personByteC = 0;
    uint16_t firstChild = 0xFFFF;
    uint8_t childCount = 0;
    uint8_t aldermanEligible = 0;
    uint8_t letterOptions[8] = {};
    int32_t townProduction[MERCHANT_TOWNS] = {};
    uint8_t knownNestByte = 255; // the attack town (GetAttackTown)
    uint8_t knownNestSite = 255;
    uint16_t personWordD = 0xFFFF;
    // Bit 0: holds an office of the League. Only the debug window sets it and nothing reads it
    // back, so the record's fixed save layout leaves it out.
    uint8_t officeFlags = 0;
    // Cached texts of the name lists; not saved.
    const char* familyNameText = nullptr;
    const char* firstNameText = nullptr;
    std::vector<uint8_t> extraBlock;
    uint8_t sailorsAvailable[MERCHANT_TOWNS] = {};

    // Career part.
    int32_t electionCandidate = 1;
    ReputationParts reputationParts[MERCHANT_TOWNS];
    float reputation[MERCHANT_TOWNS] = {};
    uint8_t careerStage[MERCHANT_TOWNS] = {};
    float reputationYesterday[MERCHANT_TOWNS] = {};
    float reputationFactor = 1.0f;
    uint32_t residenceMask = 0;
    int32_t companyValue = 0;
    int32_t fleetCapacity = 0;
    int32_t fleetCrew = 0;
    uint16_t activeShips = 0;
    uint16_t fleetCondition = 1000;
    int32_t shipCount = 0;
    // The ledger: 22 counters saved in this order.
    int32_t weeklyWages = 0;
    int32_t totalWages = 0;
    int32_t weeklyRentIncome = 0;
    int32_t totalRentIncome = 0;
    int32_t weeklyShipCosts = 0;
    int32_t totalShipCosts = 0;
    int32_t loanDebt = 0;
    int32_t totalSales = 0;
    int32_t totalPurchases = 0;
    int32_t totalKontorCosts = 0;
    int32_t weeklyKontorCosts = 0;
    int32_t totalRepairs = 0;
    int32_t totalKontorSales = 0;
    int32_t totalKontorPurchases = 0;
    int32_t totalMiscIncome = 0;
    int32_t totalMiscExpenses = 0;
    int32_t totalConstructionCosts = 0;
    int32_t totalShipyardCosts = 0;
    int32_t totalPaymentsReceived = 0;
    int32_t totalStorageCosts = 0;
    int32_t weeklyStorageCosts = 0;
    int32_t weeklyHouseCosts = 0;

    // Trading part.
    ExplorationMask exploration;
    int32_t aiTargetCapacity = 0;
    int32_t aiValueA = 0; // the bits of a float: the fleet's load sum
    // Plunder and loot taken, all told (saved at the world's end since SAVE_VERSION_PLUNDER_TOTAL).
    int32_t plunderTotal = 0;
    uint16_t aiValueB = 0;
    uint8_t aiBoldness = 0;
    uint8_t aiCaution = 0;
    int16_t tradePriceA[MERCHANT_GOODS][2] = {};
    int16_t tradePriceB[MERCHANT_GOODS][2] = {};
    int32_t tradeBanMask = 0;
    uint16_t shipGroupCount[SHIP_GROUP_LISTS] = {};
    std::vector<uint16_t> shipGroupEntries[SHIP_GROUP_LISTS];
    // The waypoint course being built by command 11: entry 0 the capacity, entry 1 the entries in
    // use, 2 and 3 the start point, then x, y pairs; empty when the merchant has none. Not saved.
    std::vector<uint16_t> course;
};

// The career title of a stage, by sex; the last title above the highest stage.
const char* CareerTitleOf(bool male, uint32_t stage);
