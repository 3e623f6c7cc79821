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
