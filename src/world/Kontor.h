#pragma once
// A merchant's trading office in one town: its stock, staff, automatic trade settings and
// weekly accounts. Records live in the world's kontor array, addressed by 16-bit index.
#include <cstddef>
#include <cstdint>

#include "world/GoodsBlock.h"

class ByteWriter;
class ByteReader;
class CTown;
class CMerchant;

// What the building side menu shows of one building of a town.
struct BuildingInfo {
    uint16_t workers;
    uint16_t maxWorkers;
    uint8_t productivity;  // 0..100, the staffing setting
    uint8_t production;    // per cent; 0 = stopped
    uint8_t products[2];   // 255 = none
    int32_t produced[2];   // tenths of display units a week
    int32_t consumed[2];   // tenths of display units a week
    uint8_t inputs[2];     // 255 = none
    uint8_t inputShort[2]; // 1 when the input runs short
    int32_t weeklyCost;
    uint16_t kindCount; // buildings of this kind of the same owner
    uint8_t kind;       // building type; 27 when nothing was found
    uint8_t owner;      // merchant; 255 the town
    // 0 finished; above 0 the remaining days; -1 starts soon; -2..-999 minus the place in the
    // order of completion.
    int32_t constructionState;

    void Clear();
};

constexpr uint16_t KONTOR_TRADE_BY_SETTINGS = 1;
constexpr uint16_t KONTOR_TRADE_FOR_PRODUCTION = 2;
constexpr uint16_t KONTOR_TRADE_COMPUTER = 16;
constexpr uint16_t KONTOR_STORAGE_BASE = 50;
constexpr uint16_t KONTOR_STORAGE_PER_WAREHOUSE = 200;
constexpr uint16_t KONTOR_BUILD_DAYS = 40;

class CKontor {
public:
    CKontor() { Reset(false); }

    void Reset(bool underConstruction);

    static constexpr size_t SAVE_SIZE_USED = 1100;
    static constexpr size_t SAVE_SIZE_FREE = 6;
    size_t GetSaveSize() const { return owner == 0xFFFF ? SAVE_SIZE_FREE : SAVE_SIZE_USED; }
    void Save(ByteWriter& out) const;
    // False on a truncated record; the kontor is then unchanged.
    bool Load(ByteReader& in, uint32_t version);

    // Stock with average prices.
    void AddStock(uint32_t good, int32_t n, float pricePerUnit);
    void AddStockAveraging(uint32_t good, int32_t n, int32_t totalCost);
    void GetAveragePrices(int32_t out[kGoodCount]) const;
    int32_t GetSellableStock(uint32_t good) const;
    int32_t GetAssignedPersonValue() const;
    void GetWeeklyProductionUnits(float out[kTradeGoodCount]) const;
    int32_t GetCompanyValueShare(uint8_t homeTown) const;
    int32_t ConsumeWorkersFood(uint16_t workers);
    void LoseStoredGoods();
    // Gives material for a construction in the town: the owner's ships lying there first, then
    // the kontor's stock; `need` keeps what is still missing.
    void WithdrawMaterial(uint32_t good, int32_t& need);

    // Buildings of the kontor's owner in its town. RecountBuildings runs after every building
    // placed, finished, demolished or handed over.
    void RecountBuildings();
    // The cell of the n-th house of a house type, or of a business of the type that has free
    // ground beside it (for the figures that walk there); false when there is none.
    bool FindBuilding(int32_t& x, int32_t& y, uint32_t n, uint32_t type) const;
    // Fills the info for the owner's business on cell (x, y); false when it has none there.
    bool GetBuildingInfo(BuildingInfo& info, uint32_t x, uint32_t y) const;

    // Daily run and accounts.
    uint16_t RecountProduction();
    void RunDaily();
    void PayDailyCosts();
    void CloseWeek();

    GoodsBlock goods;
    int32_t createdTick;
    uint16_t owner;
    uint8_t town;
    uint8_t guards;
    uint16_t nextOfMerchant;
    uint16_t nextInTown;
    uint16_t productionHead;
    uint16_t firstBusiness;
    uint16_t firstHouse;
    uint16_t buildingCount;
    uint16_t houseCount;
    uint16_t tradeFlags;
    uint16_t housePlaces[3];
    uint16_t tenants[3];
    uint8_t rentLevel[4];
    int32_t extraStoredUnits;
    uint16_t storageCapacity;
    uint16_t capacityUnderConstruction;
    uint16_t constructionDaysLeft;
    uint16_t administrator;
    int32_t tradeSetting[kGoodCount];
    int32_t stockLimit[kGoodCount];
    uint32_t sellMask;
    float averagePrice[kGoodCount];
    int32_t weekRentIncome, lastWeekRentIncome;
    int32_t weekTradeBalance, lastWeekTradeBalance;
    int32_t weekGuardCosts, lastWeekGuardCosts;
    int32_t weekAdministratorCosts, lastWeekAdministratorCosts;
    int32_t weekRunningCosts, lastWeekRunningCosts;
    int32_t weekOther, lastWeekOther;
    uint16_t staffCount;
    uint16_t deliveryCapacity;

private:
    void TradeBySettings(CTown& t, CMerchant& m);
    void PurchaseForProduction(CTown& t, CMerchant& m);
    void ComputerTrade(CTown& t, CMerchant& m);
};
static_assert(sizeof(CKontor) == 1100);
