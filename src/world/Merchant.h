#pragma once
// One merchant, a human player or a computer trader: money, person, career per town,
// ledger, computer traits and the player's ship-group lists.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/ExplorationMask.h"

class ByteWriter;
class ByteReader;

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

    uint8_t GetHomeTownRank() const;
    uint8_t GetRank() const;

    // Ship-group lists.
    void SetShipGroupList(uint32_t row, uint16_t count, const uint16_t* entries, bool flag, bool send);
    void SetShipGroupListNoCommand(uint32_t row, uint16_t count, const uint16_t* entries, bool send);
    uint16_t GetShipGroupList(uint32_t row, const uint16_t** outEntries, bool* outFlag) const;
    void PruneShipGroupLists();

    uint32_t GetTownMask() const;

    // Sailors for hire.
    uint8_t GetSailorsAvailable(uint32_t town) const;
    void TakeSailors(uint32_t town, uint32_t n);
    void UpdateSailorsAvailable();

    // Daily update (run by the clock on the merchant's tick).
    void UpdateDaily(uint16_t merchantIndex);
    // Bookings of trade with a town.
    void RecordSale(uint32_t town, uint32_t good, int32_t amount, int32_t units, bool byKontor);
    void RecordPurchase(uint32_t town, uint32_t good, int32_t amount, int32_t units, bool byKontor);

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
    uint8_t knownNestByte = 255;
    uint8_t knownNestSite = 255;
    uint16_t personWordD = 0xFFFF;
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
    int32_t aiValueA = 0;
    uint16_t aiValueB = 0;
    uint8_t aiBoldness = 0;
    uint8_t aiCaution = 0;
    int16_t tradePriceA[MERCHANT_GOODS][2] = {};
    int16_t tradePriceB[MERCHANT_GOODS][2] = {};
    int32_t tradeBanMask = 0;
    uint16_t shipGroupCount[SHIP_GROUP_LISTS] = {};
    std::vector<uint16_t> shipGroupEntries[SHIP_GROUP_LISTS];
};
