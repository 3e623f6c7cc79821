// The computer traders' periodic decisions. What changes the shared state is either computed
// alike on every machine (stock limits) or decided on the host and sent as a command.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Rand.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "commands/handlers/ConstructionCommands.h"
#include "commands/handlers/LoanCommands.h"
#include "events/EventQueue.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MerchantShips.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// Below this AIMoneyStep acts at every step; below kBankruptCash the trader is replaced unless he
// has a house to auction.
constexpr int32_t kLowCash = 5000;
constexpr int32_t kBankruptCash = -50000;
// Must not exceed 65535, because the loan command is given the principal as a 16-bit number.
constexpr int32_t kEmergencyLoan = 50000;
constexpr uint8_t kLoanWeeks = 12;
// The loan command's slot byte: no request slot of the bank, the lender's level 0.
constexpr uint8_t kNoRequestSlot = 15;
constexpr uint8_t kBankLender = 255;
// First building type of each house class. A class spans three types, so 21 to 23, 24 to 26 and 27
// to 29.
constexpr uint8_t kHouseTypeFirst[3] = {21, 24, 27};

// Player 0 is the host. Decisions that become commands are taken there alone, or every machine
// would send its own copy.
bool IsHost() {
    return g_Session.localPlayerId == 0;
}

// Walks the merchant's kontors, at most once round the array.
template <class F> void ForEachKontor(const CMerchant& m, F f) {
    CWorld& w = g_World;
    uint32_t steps = 0;
    for (uint16_t k = m.kontorHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        CKontor& kontor = w.kontors[k];
        // The successor is read before the callback runs, so the callback may change the kontor
        // without breaking the walk.
        k = kontor.nextOfMerchant;
        f(kontor);
    }
}

bool HasKontorIn(const CMerchant& m, uint32_t town) {
    bool found = false;
    ForEachKontor(m, [&](const CKontor& k) { found = found || k.town == town; });
    return found;
}

} // namespace

// The whole step is planned before anything is sent, so no command goes out while the plan is
// still reading the world. Returns the delay AIPlanStep worked out.
uint32_t CMerchant::AIPeriodicStep(uint16_t merchantIndex, AIStepCounters& counters) {
    std::vector<GameCommand> out;
    uint32_t delay = AIPlanStep(merchantIndex, counters, out);
    for (const GameCommand& c : out)
        g_Session.SendCommand(c);
    return delay;
}

// Falls into two halves. Stock limits, ships, counters and the money step run on every machine;
// building and residence follow the host check. Work that changes shared state without a command
// belongs in the first half and must give the same result everywhere.
uint32_t CMerchant::AIPlanStep(uint16_t merchantIndex, AIStepCounters& counters,
                               std::vector<GameCommand>& out) {
    // The counter rises before the test and restarts at 0, so this happens at every fourth call;
    // the ships below follow at every 31st.
    if (++counters.stock > 3) {
        counters.stock = 0;
        AISetStockLimits();
    }
    if (++counters.ships > 30) {
        counters.ships = 0;
        if (IsRestrictedTrader())
            AIUpgradeShip();
        else
            AIAssignShips();
    }
    // Caution lengthens the pause between steps: a value of 40 gives 296.
    const uint32_t delay = 256u + aiCaution;
    // Called on every machine, since one of its branches changes cash directly; it checks for the
    // host itself.
    if (cash < kLowCash) AIMoneyStep(merchantIndex, out);
    // The build byte is part of the event every machine holds, so every machine counts it.
    const bool build = ++counters.build != 0;
    if (build) counters.build = 0;
    // Restricted traders stop here on the host as well: they neither build nor seek residence.
    if (IsRestrictedTrader() || !IsHost()) return delay;
    if (build) AIBuildStep(merchantIndex, out);
    AIResidentStep(merchantIndex, out);
    return delay;
}

// Sets for each good the stock that covers the kontor's demand for a number of days. It uses no
// random numbers, so equal worlds give equal limits without a command.
void CMerchant::AISetStockLimits() {
    CWorld& w = g_World;
    ForEachKontor(*this, [&](CKontor& k) {
        if (k.town >= w.townCount) return;
        const uint32_t flags = w.towns[k.town].flags;
        // The first mask wins when bits of both are set, so the longest cover of 35 days has
        // priority.
        const int32_t days = (flags & 0xE00) ? 35 : ((flags & 0x4000018) ? 28 : 14);
        for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
            int32_t demand = k.goods.demand[g];
            // Without demand the limit has to be cleared, or an older one would stay in force.
            if (demand <= 0) {
                k.stockLimit[g] = 0;
                continue;
            }
            const int32_t unit = g_goods[g].unitKind == UNIT_LOAD ? 2000 : 200;
            int64_t want = static_cast<int64_t>(demand) * days;
            // Rounds down to whole units and then always adds one. A demand of 150 over 14 days is
            // 2100, which in units of 2000 becomes 4000.
            want = want / unit * unit + unit;
            // The cap is the largest multiple of the unit that fits 32 bits, so even a capped
            // limit remains a whole number of units.
            k.stockLimit[g] = static_cast<int32_t>(std::min<int64_t>(want, INT32_MAX / unit * unit));
        }
        k.tradeFlags |= KONTOR_TRADE_COMPUTER;
    });
}

// Called with cash below kLowCash. Depending on how the game started and how deep the debt is, it
// tops up the cash, lends a bridging sum, replaces the trader, or lends enough to bring him back
// to 10000.
void CMerchant::AIMoneyStep(uint16_t merchantIndex, std::vector<GameCommand>& out) {
    CWorld& w = g_World;
    // A game started at a later date tops the traders up; every machine does it alike, so the
    // cash stays the same everywhere.
    if (w.startedWithDate) {
        cash += 15000;
        return;
    }
    if (!IsHost()) return;
    const uint8_t i = static_cast<uint8_t>(merchantIndex);
    if (cash < kBankruptCash) {
        // The auction step runs first and may add an offer to the plan. Only if it finds nothing
        // does an auction already running decide. Either way the loan carries him until the sale,
        // and its repayment equals the sum lent.
        if (AIAuctionStep(merchantIndex, out) || g_EventQueue.HasHouseAtAuction(i))
            out.push_back(MakeLoanCommand(kEmergencyLoan, 0, nullptr, static_cast<uint16_t>(kEmergencyLoan),
                                          kLoanWeeks, 0, kBankLender, i, homeTown, kNoRequestSlot, 0));
        else
            out.push_back(MakeReplaceBankruptCommand(i));
        return;
    }
    const int32_t r = crt::rand();
    // The deeper the debt, the likelier a sale: at -15000 about every second draw succeeds, from
    // -30000 on every draw does, and with cash at zero or above none does. The loan below follows
    // in any case.
    if (r % 30000 < -cash) AIAuctionStep(merchantIndex, out);
    // Fills the cash up to 10000: 2000 in hand borrows 8000. The deepest debt that gets here,
    // -50000, borrows 60000, which still fits the 16 bits of the command.
    const int32_t principal = 10000 - cash;
    // The bank's rescue loan to a computer trader repays seven eighths of the sum lent.
    const int32_t repayment = RescueLoanRepayment(principal);
    out.push_back(MakeLoanCommand(repayment, 0, nullptr, static_cast<uint16_t>(principal), kLoanWeeks, 0,
                                  kBankLender, i, homeTown, kNoRequestSlot, 0));
}

// Searches the trader's businesses and houses in all towns where he is resident and offers the one
// with the smallest share of used places. Returns true only if an offer was added to the plan.
bool CMerchant::AIAuctionStep(uint16_t merchantIndex, std::vector<GameCommand>& out) {
    CWorld& w = g_World;
    static const int64_t kPlacesPerHouse[3] = {80, 140, 280};
    bool found = false;
    int64_t bestUsed = 0, bestPlaces = 0;
    int32_t bestPrice = 0;
    uint32_t bestTown = 0, bestX = 0, bestY = 0;
    ForEachKontor(*this, [&](const CKontor& k) {
        if (k.town >= w.townCount || !IsResidentIn(k.town)) return;
        const CTown& t = w.towns[k.town];
        auto consider = [&](uint32_t e, const BuildingEntry& b) {
            // A building already up for auction must not be offered a second time.
            if (g_EventQueue.FindHouseAuction(k.town, e) >= 0) return;
            int64_t used = 0, places = 0;
            // Houses are types 21 to 29, three per class, so type 25 belongs to class 1.
            if (b.type >= kHouseTypeFirst[0] && b.type < kHouseTypeFirst[2] + 3) {
                const uint32_t c = (b.type - kHouseTypeFirst[0]) / 3u;
                used = k.tenants[c];
                places = kPlacesPerHouse[c];
            } else {
                uint32_t steps = 0;
                // Looks for the production slot of the same business type. If there is none, used
                // and places stay 0, both products in the comparison below become 0, and price
                // alone decides against the best so far.
                for (uint32_t s = k.productionHead;
                     s < w.productionSlotCapacity && steps < w.productionSlotCapacity; ++steps) {
                    const ProductionSlot& slot = w.productionSlots[s];
                    if (slot.business == b.type) {
                        used = slot.workers;
                        places = slot.places;
                        break;
                    }
                    s = slot.next;
                }
            }
            bool flagged = false;
            if (b.x < t.plotMap.width && b.y < t.plotMap.height) {
                // The map is stored column by column: with a height of 100, plot 3, 7 is cell 307.
                // The bounds are tested first because the building's coordinates are not taken on
                // trust.
                const size_t cell = static_cast<size_t>(b.x) * static_cast<size_t>(t.plotMap.height) + b.y;
                flagged = cell < t.plotMap.cells.size() && (t.plotMap.cells[cell] & 0x80) != 0;
            }
            const int32_t price = GetHouseAuctionPrice(k.town, e, flagged);
            // The least used building goes first; on equal use the cheaper one.
            const int64_t lhs = used * bestPlaces, rhs = bestUsed * places;
            // Compares the two shares by cross-multiplying, which needs no division and copes with
            // zero places. 20 of 80 against a best of 70 of 140 gives 2800 < 5600, so the new
            // building takes over.
            if (found && !(lhs < rhs || (lhs == rhs && price < bestPrice))) return;
            found = true;
            bestUsed = used;
            bestPlaces = places;
            bestPrice = price;
            // The offer command names the building by town and plot, so these are kept rather than
            // its index.
            bestTown = k.town;
            bestX = b.x;
            bestY = b.y;
        };
        // Businesses are walked before houses, and as a full tie does not replace the best, a
        // business wins it within one kontor.
        for (uint32_t head : {k.firstBusiness, k.firstHouse}) {
            uint32_t steps = 0;
            for (uint32_t e = head; e < t.buildings.size() && steps < t.buildings.size(); ++steps) {
                const BuildingEntry& b = t.buildings[e];
                consider(e, b);
                e = b.next;
            }
        }
    });
    // A building without a positive price is not worth an offer, even if it is the only one.
    if (!found || bestPrice <= 0) return false;
    out.push_back(MakeHouseAuctionOfferCommand(bestTown, merchantIndex, bestX, bestY));
    return true;
}

// Looks for the town with the trader's highest reputation among those where he has a kontor but no
// residence, and joins one guild per step at most.
void CMerchant::AIResidentStep(uint16_t merchantIndex, std::vector<GameCommand>& out) {
    CWorld& w = g_World;
    if (!IsHost() || (aiKind & 4) || w.startedWithDate) return;
    // A town has to exceed this start value. The reputation is cut to a whole number first, so 1.9
    // is too little and 2.0 is enough.
    int32_t best = 1;
    uint32_t bestTown = 255;
    ForEachKontor(*this, [&](const CKontor& k) {
        if (k.town >= w.townCount || IsResidentIn(k.town)) return;
        int32_t r = GetTownReputationClamped(k.town);
        if (r > best) {
            best = r;
            bestTown = k.town;
        }
    });
    if (bestTown == 255) return;
    const int32_t fee = w.towns[bestTown].GetGuildFee(merchantIndex);
    // The fee may take no more than a quarter of the cash: a fee of 1000 needs 4000. The command
    // is given half the fee, here 500.
    if (cash / 4 >= fee)
        out.push_back(MakeJoinGuildCommand(merchantIndex, bestTown, static_cast<uint32_t>(fee / 2)));
}

// Scores each house class in each kontor town by citizens per hundred places and keeps the
// highest. The two output arguments are written only when a class passes, so the caller must check
// the result first.
bool CMerchant::AIChooseHouse(uint8_t& town, uint8_t& houseClass) const {
    CWorld& w = g_World;
    if ((aiKind & 4) || w.startedWithDate) return false;
    // A class has to score at least 99: 990 citizens for 1000 places qualify, 980 do not.
    int64_t bestScore = 98;
    bool found = false;
    ForEachKontor(*this, [&](const CKontor& k) {
        if (k.town >= w.townCount) return;
        const CTown& t = w.towns[k.town];
        for (uint8_t c = 0; c < 3; ++c) {
            bool building = false;
            uint32_t steps = 0;
            // A house of the class still under construction leaves the score at 0, so the town
            // gets no second one of that class until the first has left the queue.
            for (uint16_t e = t.constructionQueueHead; e < t.buildings.size() && steps < t.buildings.size();
                 ++steps) {
                const BuildingEntry& b = t.buildings[e];
                if (b.type >= kHouseTypeFirst[c] && b.type < kHouseTypeFirst[c] + 3) building = true;
                e = b.next;
            }
            int64_t score = 0;
            if (!building) {
                score = 100LL * t.classes[c];
                // A supply of 10 places or fewer is not divided by. This avoids a division by zero
                // and gives such towns a very high score: 500 citizens without housing reach
                // 50000.
                if (t.housing[c] > 10) score /= t.housing[c];
            }
            if (score > bestScore) {
                bestScore = score;
                town = k.town;
                houseClass = c;
                found = true;
            }
        }
    });
    return found;
}

void CMerchant::AIBuildStep(uint16_t merchantIndex, std::vector<GameCommand>& out) {
    CWorld& w = g_World;
    uint8_t town = 255, houseClass = 0;
    if (!AIChooseHouse(town, houseClass) || town >= w.townCount) return;
    const CTown& t = w.towns[town];
    const uint8_t type = kHouseTypeFirst[houseClass];
    auto ofClass = [&](const BuildingEntry& b) { return b.type >= type && b.type < type + 3; };
    // Beside the trader's own house of the class, else the town's, else at the market square.
    int32_t sx = -1, sy = -1;
    // Stops at the first house of the class and does nothing once a place is set. The order of the
    // calls below therefore is the order of preference.
    auto search = [&](uint32_t head) {
        uint32_t steps = 0;
        for (uint32_t e = head; sx < 0 && e < t.buildingCount && steps++ < t.buildingCount;
             e = t.buildings[e].next)
            if (ofClass(t.buildings[e])) sx = t.buildings[e].x, sy = t.buildings[e].y;
    };
    if (const CKontor* k = w.GetOrCreateKontor(merchantIndex, town, false)) search(k->firstHouse);
    search(t.townBuildingsHead);
    if (sx < 0) sx = t.plotMap.marketSquare.x, sy = t.plotMap.marketSquare.y;
    const uint8_t orientation = t.houseOrientationBalance > 0 ? 224 : 32;
    uint32_t x = static_cast<uint32_t>(sx), y = static_cast<uint32_t>(sy);
    // The coordinates go in as the place to search from and are used afterwards as the building
    // plot. Without a plot no command is planned, and a later step tries again.
    if (!t.plotMap.FindPlot(x, y, type, orientation, (t.flags & TOWN_BESIEGED_LAND) ? 1 : 0)) return;
    out.push_back(MakeConstructCommand(false, static_cast<uint8_t>(merchantIndex), town,
                                       static_cast<uint8_t>(x), static_cast<uint8_t>(y), type, orientation));
}

// Ties the trader's growth in reputation to the players: he gains faster while he lags behind them
// and slower once he leads.
void CMerchant::AIBalanceReputationFactor() {
    CWorld& w = g_World;
    int32_t reference = 0;
    // With several players the strongest of them is the measure; otherwise it is the merchant of
    // this machine.
    if (g_Session.flags & (SESSION_NETWORKED | SESSION_HOTSEAT)) {
        bool any = false;
        for (uint32_t i = 0; i < w.merchantCount; ++i) {
            const CMerchant& m = w.merchants[i];
            if (m.aiKind != 0) continue;
            int32_t r = m.GetTotalReputation();
            // The first player found sets the reference even if his total is negative; comparing
            // with the initial 0 would lose that.
            if (!any || r > reference) reference = r;
            any = true;
        }
    } else if (g_Session.localMerchantIndex < w.merchantCount) {
        reference = w.merchants[g_Session.localMerchantIndex].GetTotalReputation();
    }
    const int32_t own = GetTotalReputation();
    // The league level shifts both bounds: level 2 allows factors from 0.8 to 1.3 instead of 0.7
    // to 1.2.
    const float level = 0.05f * static_cast<float>(w.leagueLevel);
    const float high = 1.2f + level;
    const float low = 0.7f + level;
    // At half the reference or less the trader gets the upper bound at once, as with 50 against
    // 100. Two totals of 0 also end here.
    if (reference / 2 >= own) {
        reputationFactor = high;
        return;
    }
    // A total of 1 or less is not divided by. Otherwise 100 against an own 200 gives 0.5, which
    // the clamp raises to the lower bound.
    float ratio =
        own <= 1 ? static_cast<float>(reference) : static_cast<float>(reference) / static_cast<float>(own);
    reputationFactor = std::clamp(ratio, low, high);
}

// Bids the ship's value times a factor in 1024ths that falls as the fleet nears and passes its
// target capacity. A result of 0 from the checks at the top means he does not bid.
int32_t CMerchant::AIGetShipBid(int32_t shipValue, uint8_t shipType, uint32_t town) const {
    CWorld& w = g_World;
    if (aiKind == 0 || IsRestrictedTrader() || town >= w.townCount || aiTargetCapacity <= 0) return 0;
    if ((shipType & 2) && (w.towns[town].flags & TOWN_RIVER)) return 0;
    if (town != homeTown && !HasKontorIn(*this, town)) return 0;
    int64_t factor;
    const int64_t target = aiTargetCapacity;
    const int64_t capacity = fleetCapacity;
    // Without any capacity there is no ratio to form, so a fixed 1200, about 1.17 times the value,
    // applies.
    if (capacity <= 0)
        factor = 1200;
    else if (capacity < target)
        factor = std::min<int64_t>(1250, aiBoldness * 2 * target / capacity + 800);
    else
        factor = (500 - static_cast<int64_t>(aiCaution)) * target / capacity + aiBoldness + 400;
    int64_t bid = (factor * shipValue) >> 10;
    return static_cast<int32_t>(std::clamp<int64_t>(bid, INT32_MIN, INT32_MAX));
}

// Derives a sum from the price and the trader's cash, then scales it by how well used such
// buildings are in the town. Returns 0 when he does not want the building.
uint32_t CMerchant::AIGetBuildingBid(uint32_t entry, uint32_t town, uint32_t excludedOwner,
                                     int32_t price) const {
    CWorld& w = g_World;
    if (aiKind == 0 || IsRestrictedTrader() || town >= w.townCount || price <= 0) return 0;
    const CTown& t = w.towns[town];
    const BuildingEntry* e = t.GetBuildingEntry(entry);
    if (!e || e->work != 0 || e->owner == excludedOwner) return 0;
    if (town != homeTown && !HasKontorIn(*this, town)) return 0;

    int64_t p = price;
    // A trader with twenty times the price in cash offers 8/3 of it, so 8000 for 3000. Others
    // start from double the price and add a third of the logarithm of cash over that sum: price
    // 1000 with 16000 in cash gives 2000 + 1386 = 3386.
    if (cash < 20 * p) {
        p *= 2;
        if (cash > 0)
            p += std::llround(static_cast<double>(p) * std::log(static_cast<double>(cash) / p) * 0.33333333);
    } else {
        p = 8 * p / 3;
    }
    // With very little cash the logarithm is negative enough to bring the sum to zero or below.
    if (p <= 0) return 0;

    int64_t numerator = 0, denominator = 0;
    const uint8_t type = e->type;
    if (type >= 4 && type <= 20) {
        // A business only pays where the town itself produces its good well.
        // Business types are the production building types.
        const uint32_t business = type;
        const bool fishery = g_businessProduct[type] == GOOD_FISH;
        const bool productive = fishery
                                    ? t.whaling >= 1000
                                    : business < kTownBusinessCount && t.slots[business].baseValue >= 1000;
        if (!productive) return 0;
        bool anyKontor = false;
        uint32_t steps = 0;
        for (uint16_t k = t.kontorChainHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
            const CKontor& kontor = w.kontors[k];
            k = kontor.nextInTown;
            // Only the kontors of computer traders are measured, with all their production in the
            // town and not just the type on offer.
            if (kontor.owner >= w.merchantCount || w.merchants[kontor.owner].aiKind == 0) continue;
            anyKontor = true;
            uint32_t slotSteps = 0;
            for (uint16_t s = kontor.productionHead;
                 s < w.productionSlotCapacity && slotSteps < w.productionSlotCapacity; ++slotSteps) {
                const ProductionSlot& slot = w.productionSlots[s];
                numerator += slot.workers;
                denominator += slot.places;
                s = slot.next;
            }
        }
        // No computer trader has a kontor here, so there is no use to measure and the sum stands
        // unscaled.
        if (!anyKontor) return static_cast<uint32_t>(std::min<int64_t>(p, UINT32_MAX));
    } else if (type >= 21 && type <= 29) {
        static const int32_t kPlaces[3] = {80, 140, 280};
        const uint32_t c = static_cast<uint32_t>(type - 21) / 3;
        numerator = t.classes[c];
        denominator = t.housing[c];
        uint32_t steps = 0;
        for (uint16_t q = t.constructionQueueHead; q < t.buildings.size() && steps < t.buildings.size();
             ++steps) {
            const BuildingEntry& b = t.buildings[q];
            // Houses still being built count as supply already, which lowers the bid before they
            // are finished.
            if (b.type >= 21 + 3 * c && b.type < 24 + 3 * c) denominator += kPlaces[c];
            q = b.next;
        }
    } else {
        return 0;
    }
    // Need above supply raises the bid, need below lowers it: 4000 with 900 citizens for 1000
    // places becomes 3600. Without any places the sum is taken as it is.
    int64_t bid = denominator != 0 ? p * numerator / denominator : p;
    return static_cast<uint32_t>(std::clamp<int64_t>(bid, 0, UINT32_MAX));
}

// Marks and upgrades at most one ship per call, until a quarter of the fleet carries the mark.
void CMerchant::AIUpgradeShip() {
    uint32_t ships = 0, upgraded = 0;
    ForEachShipOfMerchant(firstShip, [&](uint16_t, CShip& ship) {
        ++ships;
        upgraded += (ship.routeFlags & 0x10) != 0;
        return true;
    });
    // The quarter is rounded down: 12 ships allow 3, and with fewer than four ships nothing is
    // upgraded.
    if (upgraded >= ships / 4) return;
    ForEachShipOfMerchant(firstShip, [&](uint16_t, CShip& ship) {
        if (!(ship.type & 3) || (ship.routeFlags & 0x10)) return true;
        ship.routeFlags |= 0x10;
        // A ship already at level 2 is marked without gaining anything, so it still uses up part
        // of the quarter.
        if (ship.level < 2) ++ship.level;
        return false;
    });
}

// Spreads the ships over base towns by quota, in two passes over the same chain. Bases are written
// directly without a command, so the outcome must depend on nothing but the shared world and the
// order of the chain.
void CMerchant::AIAssignShips() {
    CWorld& w = g_World;
    const uint32_t towns = std::min<uint32_t>(w.townCount, MAX_TOWNS);
    if (towns == 0) return;
    int32_t quota[MAX_TOWNS] = {};
    ForEachKontor(*this, [&](const CKontor& k) {
        if (k.town < towns) quota[k.town] = 2;
    });
    // Set after the kontor loop, so the home town keeps 4 even when he has a kontor there.
    if (homeTown < towns) quota[homeTown] = 4;
    auto river = [&](uint32_t t) { return (w.towns[t].flags & TOWN_RIVER) != 0; };
    // The home town first, then any town with more room, searched from the last one down.
    auto reassign = [&](CShip& ship, bool avoidRivers) {
        uint32_t best = homeTown < towns ? homeTown : 0;
        // A river town cannot be the starting choice for the ships that must avoid it, so town 0
        // takes its place.
        if (avoidRivers && river(best)) best = 0;
        for (int32_t t = static_cast<int32_t>(towns) - 1; t >= 0; --t)
            if (quota[t] > quota[best] && !(avoidRivers && river(static_cast<uint32_t>(t))))
                best = static_cast<uint32_t>(t);
        ship.baseTown = static_cast<uint8_t>(best);
        // May go below zero. Once every quota is used up, each further ship lowers its town again,
        // and the surplus spreads out instead of piling up in one place.
        --quota[best];
    };
    ForEachShipOfMerchant(firstShip, [&](uint16_t, CShip& ship) {
        // These types wait for the second pass, since they may also use river towns. A base
        // outside the towns is set to 0 here.
        if ((ship.type & 7) <= 1) {
            if (ship.baseTown >= towns) ship.baseTown = 0;
            return true;
        }
        // A ship keeps its base as long as there is room, so repeated calls move few ships.
        if (ship.baseTown < towns && quota[ship.baseTown] > 0 && !river(ship.baseTown)) {
            --quota[ship.baseTown];
            return true;
        }
        ship.baseTown = 255;
        reassign(ship, true);
        return true;
    });
    // Runs last because the first pass, with fewer towns to choose from, has to take its share of
    // the quotas before these ships use up the rest.
    ForEachShipOfMerchant(firstShip, [&](uint16_t, CShip& ship) {
        if ((ship.type & 7) > 1) return true;
        if (ship.baseTown < towns && quota[ship.baseTown] > 0) {
            --quota[ship.baseTown];
            return true;
        }
        reassign(ship, false);
        return true;
    });
}
