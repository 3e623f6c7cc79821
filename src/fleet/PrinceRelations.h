#pragma once
// A town's relations with the territorial prince: goodwill, wanted goods, agreements and
// loans, and the siege army while a siege lasts. One record per town, owned by the world.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fleet/Siege.h"

class ByteWriter;
class ByteReader;

constexpr uint16_t GOODWILL_MAX = 0x4FFF;

// Bytes of a goods loan node.
enum GoodsLoanByte : uint8_t {
    LOAN_TIMBER = 0,
    LOAN_GRAIN = 1,
    LOAN_IRON_GOODS = 2,
    LOAN_PITCH = 3,
    LOAN_BEER = 4,
    LOAN_MERCHANT = 5,
    LOAN_BESIEGED_TOWN = 6,
    LOAN_AGREED = 7,
    LOAN_DELIVERED = 8,
    LOAN_TOWN_FREED = 9,
    LOAN_DUE_TICK = 12,
};
// Bytes of a delivery agreement node.
enum DeliveryAgreementByte : uint8_t {
    AGREEMENT_GOOD = 0,
    AGREEMENT_REMAINING = 1,
    AGREEMENT_DELIVERED = 2,
    AGREEMENT_MERCHANT = 3,
    AGREEMENT_AMOUNT = 4,
    AGREEMENT_PRICE = 6,
};

class CPrinceRelations {
public:
    void Clear();
    void DailyUpdate();
    // One tick of the town's siege; nothing while the town is not besieged.
    void TickSiege();

    // ---- Goodwill ----
    // A present from the town's treasury. A present of exactly 1 insults the prince.
    void AddGoodwill(uint32_t amount);
    // Goods handed to the prince, counted in the good's trade units.
    void AddGoodwillForGoods(uint32_t good, uint32_t units);
    // Raises the countdown, stopping at its top; nothing once it is above the top.
    void RaiseGoodwill(uint32_t amount);
    // The prince's mood, 0 (furious) to 4 (content), by steps of 4096 of the countdown.
    uint8_t GetMood() const { return goodwill > 0x3FFF ? 4 : static_cast<uint8_t>(goodwill >> 12); }

    // ---- The siege ----
    // Lays the prince's army before the town; false when a siege exists, the market is not
    // open or the town has fewer than three fortifications.
    bool StartSiege(uint8_t composition, uint8_t bonus, bool princePresent);
    // Whether the prince's army lies before the town.
    bool IsUnderSiege() const { return siege && siege->IsActive(); }
    // The army before the town, also while it withdraws; nullptr without one.
    const CFuerst* GetSiege() const { return siege.get(); }
    CFuerst* GetSiege() { return siege.get(); }
    // The town's answers to a siege: paying the ransom (an amount above 0), the troops'
    // sortie, opening the gate. Each needs a besieging army and does nothing without one.
    void BuyFreedom(int32_t amount);
    void OrderAttack();
    void Surrender();
    // Pitch the town burns against the siege per tick, in 1/256 units.
    uint32_t SiegePitchUse() const;
    // The prince's mood once the siege is over; `paid` when the town bought its freedom or
    // was plundered with the prince at the army's head.
    void AfterSiege(bool paid);
    // A human merchant moved his home to (arrived) or away from the town.
    void CountMerchantsAtTown(bool arrived);
    // The start of play: the prince's mood by whether a human merchant lives in the town.
    void ResetForNewGame();
    // The saved siege finds its gates and guns again once the world's towns are in place.
    void AfterWorldLoaded();

    // ---- Plunder (PrinceRelationsPlunder.cpp) ----
    // The town's treasury and the goods of its human merchants' kontors and of the town itself
    // are plundered into the convoy's ships (convoy 0xFFFF: the prince's army, 20000 units of
    // room). False, money 0, while the last plunder is no more than 14 days old, and false
    // when nothing at all was had. `kontors` counts the kontors visited.
    bool PlunderTown(uint32_t& money, uint16_t& kontors, uint16_t convoy);

    // ---- The prince's trade (PrinceTrade.cpp) ----
    // Takes up to `units` trade units of the good from the merchant's kontor in the town, then
    // from his ships lying there outside automatic routes, and pays him; answers the units taken.
    uint32_t SellGoods(uint8_t merchant, uint8_t good, uint32_t units, uint32_t price);
    // The index of the merchant's agreement: the existing one unchanged, else a new one; -1
    // when the record has no room (the saved count is one byte).
    int32_t AddDeliveryAgreement(uint8_t good, uint8_t merchant, uint16_t amount, uint16_t price,
                                 bool skipFirst);
    int32_t FindDeliveryAgreement(uint8_t merchant) const;
    // Adds the request in due-tick order and writes to the merchant; false when the record has
    // no room.
    bool AddGoodsLoan(uint8_t merchant, uint8_t beer, uint8_t ironGoods, uint8_t timber, uint8_t pitch,
                      uint8_t grain, uint8_t besiegedTown, uint32_t dueTick);
    bool GrantGoodsLoan(uint8_t merchant, uint8_t besiegedTown);
    // True when the merchant's kontor held all five goods and they were handed over.
    bool DeliverLoanGoods(uint8_t merchant, uint8_t besiegedTown, uint32_t repaymentTick);
    int32_t FindGoodsLoan(uint8_t merchant, uint8_t besiegedTown) const;
    // The merchant's first loan agreed and not yet delivered; -1 when none.
    int32_t FindOpenGoodsLoan(uint8_t merchant) const;
    // The merchant's next agreed loan after the index `after` (from the first when below 0);
    // -1 when none.
    int32_t NextGoodsLoan(uint8_t merchant, int32_t after) const;
    // The good the prince offers a delivery agreement for this month: among the wanted goods
    // of the top level; 255 when none.
    uint8_t PickOfferSlot() const;
    size_t GoodsLoanCount() const { return goodsLoans.size() / LOAN_SIZE; }
    size_t DeliveryAgreementCount() const { return deliveryAgreements.size() / AGREEMENT_SIZE; }
    uint8_t* GoodsLoan(size_t i) { return goodsLoans.data() + i * LOAN_SIZE; }
    const uint8_t* GoodsLoan(size_t i) const { return goodsLoans.data() + i * LOAN_SIZE; }
    uint8_t* DeliveryAgreement(size_t i) { return deliveryAgreements.data() + i * AGREEMENT_SIZE; }
    // The loan's worth at the base prices, truncated.
    static uint32_t GoodsLoanValue(const uint8_t* loan);

    // The prince's daily dealings (PrinceTrade.cpp).
    // Day 1 of a month: the goods he wants are chosen anew from the world's stocks and needs.
    void RenewWantedGoods();
    // Days of the year divisible by 7: he buys the town's surplus of the goods he wants.
    void BuyTownSurplus();
    // Days 8 and 22: every agreement delivers from its merchant's kontor, or costs goodwill.
    void ServeDeliveryAgreements();
    // Every day: loans whose tick has passed are repaid, or cost goodwill, and removed.
    void SettleGoodsLoans();
    // Lowers the countdown, stopping at 1.
    void LowerGoodwill(uint16_t amount);

    static constexpr size_t AGREEMENT_SIZE = 8;
    static constexpr size_t LOAN_SIZE = 16;
    static constexpr size_t MAX_NODES = 255;

    size_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // False on a truncated or malformed record; the record is then unchanged.
    bool Load(ByteReader& in, uint32_t version);

    uint32_t lastPlunderTick = 0;
    uint8_t town = 255;
    uint8_t wantedGoods[4] = {255, 255, 255, 255};
    uint8_t wantedLevels[4] = {};
    uint16_t goodwill = 0x3FFF;
    uint8_t siegeDecision = 2;
    uint8_t purchaseWait = 0;
    std::unique_ptr<CFuerst> siege;
    // Delivery agreements and goods loans in their saved form, 8 and 16 bytes a node.
    std::vector<uint8_t> deliveryAgreements;
    std::vector<uint8_t> goodsLoans;
};
