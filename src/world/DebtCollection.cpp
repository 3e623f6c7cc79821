// Debts collected from a merchant's cash and goods, and the replacement of a bankrupt
// computer trader by a new one in the same record.
#include <algorithm>
#include <vector>

#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MerchantShips.h"
#include "world/NameLists.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr uint8_t kLetterDebt = 19;
constexpr uint8_t kInterruptionDebt = 21;

// What a seizure took, as the letter names it.
enum class Seized : uint8_t { Cash = 0, KontorGoods = 1, ShipGoods = 2 };

// The letter's words: the ship's name, what was seized, whether the debt is paid, then the
// amount collected.
void PostDebtLetter(uint16_t merchant, uint32_t town, int32_t collected, bool paidInFull, Seized what,
                    uint16_t shipName = 0xFFFF) {
    PlayerMessage letter;
    letter.type = kLetterDebt;
    letter.subject = static_cast<uint8_t>(town);
    letter.SetU16(8, shipName);
    letter.SetU8(10, static_cast<uint8_t>(what));
    letter.SetU8(11, paidInFull ? 1 : 0);
    letter.SetU32(12, static_cast<uint32_t>(collected));
    g_MessageQueue.Post(merchant, letter);
}
} // namespace

// Takes what is owed in a fixed order: cash, then goods in the merchant's Kontor, then the cargo
// of one ship lying in the town. A seizure of goods ends the call even if it does not cover the
// debt, so a rest may remain. That rest is written back to debt for the caller to read. A debt of
// zero or less, or a town out of range, changes nothing.
void CMerchant::CollectDebt(int32_t& debt, uint16_t merchantIndex, uint32_t town) {
    CWorld& w = g_World;
    if (debt <= 0 || town >= w.townCount) return;
    int32_t collected = 0;
    bool paidFromCash = false;
    if (cash > 0) {
        if (cash >= debt) {
            cash -= debt;
            collected = debt;
            debt = 0;
            PostDebtLetter(merchantIndex, town, collected, true, Seized::Cash);
            return;
        }
        // Here the cash is less than the debt. With a debt of 1,000 and cash of 300, 700 stays
        // owed and collected becomes 300. That 300 is carried into the totals below, so a letter
        // about seized goods names cash and goods in one sum.
        debt -= cash;
        collected = cash;
        cash = 0;
        paidFromCash = true;
    }

    CTown& t = w.towns[town];
    const bool human = aiKind == 0;
    if (CKontor* k = w.GetOrCreateKontor(merchantIndex, town, false)) {
        bool impounded = false;
        int64_t total = collected;
        int64_t owed = debt;
        // Goods are taken from the highest number down, each with its whole stock even when a part
        // would be enough. The loop can therefore end with owed below zero, and that surplus is
        // settled after it.
        for (int32_t g = kGoodCount - 1; g >= 0 && owed > 0; --g) {
            int32_t stock = k->goods.stock[g];
            if (stock <= 0) continue;
            int32_t value = g_priceTable.GetSaleRevenue(static_cast<uint32_t>(g), t, stock);
            t.goods.stock[g] += stock;
            k->goods.stock[g] = 0;
            total += value;
            owed -= value;
            impounded = true;
        }
        if (impounded) {
            bool paid = false;
            // In the same example, goods fetching 900 leave owed at -200 and total at 1,200.
            // Subtracting the negative owed adds 200 to the cash, and adding it to total brings
            // the reported amount back to the original debt of 1,000.
            if (owed <= 0) {
                // What the goods fetched beyond the debt goes back to the merchant.
                cash = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(cash) - owed, INT32_MAX));
                total += owed;
                owed = 0;
                paid = true;
            }
            debt = static_cast<int32_t>(owed);
            collected = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
            if (human) {
                PostDebtLetter(merchantIndex, town, collected, paid, Seized::KontorGoods);
                g_Session.RequestInterruption(merchantIndex, 0, 0, static_cast<uint16_t>(town),
                                              kInterruptionDebt, 0);
            }
            return;
        }
    }
    // Then the first ship lying in the town that has something to give; no ship is stripped of
    // goods worth 65,000 or more.
    bool fromShip = false;
    ForEachShipOfMerchant(firstShip, [&](uint16_t, CShip& ship) {
        if (ship.currentTown != town || ship.state >= 12) return true;
        int64_t total = collected;
        int64_t owed = debt;
        bool impounded = false;
        for (int32_t g = kGoodCount - 1; g >= 0 && owed > 0; --g) {
            int32_t cargo = ship.cargo[g];
            if (cargo <= 0) continue;
            int32_t value = g_priceTable.GetSaleRevenue(static_cast<uint32_t>(g), t, cargo);
            // The total starts with the cash taken above, which therefore counts towards the
            // limit: after 60,000 in cash, a good worth 5,000 stays aboard. The loop goes on,
            // because a cheaper good further down may still fit.
            if (total + value >= 65000) continue;
            t.goods.stock[g] += cargo;
            ship.cargo[g] = 0;
            total += value;
            owed -= value;
            impounded = true;
        }
        if (!impounded) return true;
        bool paid = false;
        if (owed <= 0) {
            cash = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(cash) - owed, INT32_MAX));
            total += owed;
            owed = 0;
            paid = true;
        }
        debt = static_cast<int32_t>(owed);
        collected = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
        PostDebtLetter(merchantIndex, town, collected, paid, Seized::ShipGoods, ship.nameIndex);
        ship.changeMarks |= 4;
        ship.RecalcLoad();
        fromShip = true;
        return false;
    });
    if (fromShip) return;
    // Reached when neither Kontor nor ship gave any goods. Cash that covered a part of the debt
    // has not been reported yet, since the letters above would have included it.
    if (human && paidFromCash) {
        PostDebtLetter(merchantIndex, town, collected, false, Seized::Cash);
        g_Session.RequestInterruption(merchantIndex, 0, 0, static_cast<uint16_t>(town), kInterruptionDebt, 0);
    }
}

// Clears the statistics and loans tied to the old trader, resets the record, then draws new names
// and opens a fresh statistics node. The record keeps its index, so anything that refers to the
// merchant by number now means the newcomer. A human player, with aiKind 0, is left untouched.
void CMerchant::ReplaceBankruptTrader() {
    if (aiKind == 0) return;
    CWorld& w = g_World;
    const uint16_t i = w.GetMerchantIndex(this);
    if (i >= w.merchantCount) return;
    g_StatHistory.RemoveNode(i);
    g_EventQueue.ClearTraderFromLoans(i);

    aiTargetCapacity = 800000;
    aiValueA = 0;
    aiValueB = 0;
    plunderTotal = 0;
    tradeBanMask = 0;
    aiBoldness = static_cast<uint8_t>(w.tick & 0xFF);
    // The product wraps at 256: tick 300 gives a boldness of 44, and 7 times 44 is 308, which is
    // stored as 52.
    aiCaution = static_cast<uint8_t>(7u * aiBoldness);
    for (uint32_t g = 0; g < MERCHANT_GOODS; ++g)
        tradePriceA[g][0] = tradePriceA[g][1] = tradePriceB[g][0] = tradePriceB[g][1] = 0;
    SetupCareer();
    reputationFactor = 2.0f;
    exploration.Clear();
    cash = 1000000;
    InitPerson(w.tick, static_cast<uint16_t>(w.tick % 4), i, false, true);
    letterOption9 = 0;
    std::fill(std::begin(letterOptions), std::end(letterOptions), uint8_t{5});
    g_MessageQueue.ExpireMessages(i);

    const uint16_t firstNames = g_NameLists.maleCount;
    const uint16_t familyNames = g_NameLists.familyCount;
    firstName = firstNames ? static_cast<uint8_t>(w.dayOfYear % firstNames) : 0;
    familyName = 0;
    if (familyNames) {
        std::vector<bool> used(familyNames, false);
        // The old name of this record is not marked, so the newcomer may draw it again. Names
        // outside the list are passed over, because they would index beyond the end of used.
        for (uint32_t m = 0; m < w.merchantCount; ++m)
            if (m != i && w.merchants[m].familyName < familyNames) used[w.merchants[m].familyName] = true;
        // The head of the fleet's port list varies the start from game to game.
        const uint32_t start =
            (static_cast<uint32_t>(g_FleetManager.portShipsHead) + w.dayOfYear) % familyNames;
        uint32_t pick = start;
        // One round at most: when every name is taken the start name is used again.
        for (uint32_t step = 0; step < familyNames; ++step) {
            uint32_t candidate = (start + step) % familyNames;
            if (!used[candidate]) {
                pick = candidate;
                break;
            }
        }
        familyName = static_cast<uint8_t>(pick);
    }
    firstNameText = g_NameLists.GetFirstName(firstName);
    familyNameText = g_NameLists.GetFamilyName(familyName);

    g_StatHistory.GetOrAddNode(i);
    // The newcomer does not inherit the office of lord mayor: if his home town still names this
    // index, the entry is set to 255.
    if (homeTown < w.townCount && w.towns[homeTown].lordMayor == i) w.towns[homeTown].lordMayor = 255;
}
