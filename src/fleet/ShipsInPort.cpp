// Ships in port: docking, the letter about a lost ship, and the trade cycle of the computer
// merchants' ships between their home base and a chosen trade town.
#include "fleet/ShipsInPort.h"

#include <algorithm>

#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"

// Runs the port side of a ship's life, from docking to leaving alone or in a convoy. For computer
// merchants, ComputerShipInPort is called again and again: one pass unloads, picks the next towns
// and waits, and a later pass in the same town loads and sets the ship to leave. The passes share
// lastTown, tradeTown and destinationTown, which tell them how far the trip has come. Towns and
// purchases are ranked by the price gap times the weight of the good, and trades move stock
// between cargo, kontors and towns while booking cash and tradeBalance.
const uint8_t g_TradeWeights[SHIP_GOODS] = {16, 9, 9,  9, 16, 9, 9, 9, 9, 9, 9, 11,
                                            11, 9, 11, 8, 8,  9, 9, 8, 0, 0, 0, 0};

// Used both when ChooseTradeTown scores a town and when BuyCargoFor loads, so a town is not chosen
// for lots too small to be bought.
int32_t MinTransferAmount(uint32_t good) {
    return IsBarrelGood(good) ? kMinTransferBarrel : kMinTransferLoad;
}

namespace {
constexpr uint32_t kTownRiver = 0x1;
constexpr uint32_t kTownBlockaded = 0x200;
constexpr uint32_t kTownBoycott = 0x400;
constexpr uint32_t kTownPirateAttack = 0x800;
constexpr uint32_t kTownFrozen = 0x4000000;
constexpr uint32_t kMarketOpen = 0x100;
constexpr uint8_t kRouteActive = 0x1;
constexpr uint8_t kRouteSellAndArm = 0x10;
constexpr uint8_t kRouteLayUp = 0x20;
constexpr uint16_t kLayUpTicks = 128;
constexpr uint8_t kAskShipDocked = 5;
constexpr uint32_t kMaskTowns = 32; // a trade-town mask has one bit per town
constexpr uint32_t kWaitingConvoysLimit = 10;

CMerchant* MerchantOf(uint8_t owner) {
    return g_World.GetMerchant(owner);
}

CTown* TownOf(uint32_t town) {
    return town < g_World.GetTownCount() ? g_World.GetTown(town) : nullptr;
}

// May yield null, so callers test the result or hand it to Shortfall, which counts a missing
// kontor as wanting nothing.
CKontor* KontorOf(uint8_t owner, uint32_t town) {
    return g_World.GetOrCreateKontor(owner, town, false);
}

// What the kontor still wants of the good; 0 or less when it has enough.
int32_t Shortfall(const CKontor* k, uint32_t g) {
    return k ? k->stockLimit[g] - k->goods.stock[g] : 0;
}

// Rounds down to full units, so 25 with a unit of 10 gives 20. The unit must not be 0.
int32_t WholeUnits(int32_t amount, int32_t unit) {
    return amount - amount % unit;
}
} // namespace

// The town pays for n units of the good: the ship books the revenue, the owner is paid a sixth
// more (the computer merchants' trade bonus), the town's stock grows.
static void SellToTown(CShip& s, uint32_t g, int32_t n) {
    CTown* town = TownOf(s.currentTown);
    if (!town || n <= 0) return;
    const int32_t revenue = g_priceTable.GetSaleRevenue(g, s.currentTown, n);
    s.tradeBalance += revenue;
    if (CMerchant* m = MerchantOf(s.owner)) {
        // The owner receives 6/5 of the revenue while tradeBalance gets the plain sum: a sale of
        // 1000 adds 1200 to cash and 1000 to the balance. The 64-bit product keeps large sales
        // from overflowing.
        m->cash = static_cast<int32_t>(m->cash + int64_t{revenue} * 6 / 5);
        m->RecordSale(s.currentTown, g, revenue, n, false);
    }
    town->goods.stock[g] += n;
    // Nothing here checks n against the cargo; callers must pass no more than the ship carries.
    s.cargo[g] -= n;
}

void CShip::ReturnFromTownService() {
    if (state != SHIP_HARBOUR_OUT) return;
    SetFlags(0xA0);
    state = SHIP_ENTERING;
    currentSpeed = static_cast<int32_t>(Speed() / 2);
    stateCounter = 32;
}

void CShip::ArriveInPort() {
    changeMarks |= SHIPCHG_STATE;
    state = SHIP_IDLE;
    currentSpeed = 0;
    departureTick = g_World.tick;
    if (CTown* here = TownOf(currentTown)) here->arrivals = static_cast<uint16_t>(here->arrivals + 1);
    if (CTown* dest = TownOf(destinationTown)) {
        for (uint32_t g = 0; g < SHIP_GOODS; ++g) {
            // Takes the cargo off what the destination town was expecting. incoming is held at 0
            // or above, while incomingAll may go negative.
            dest->incomingAll[g] -= cargo[g];
            dest->incoming[g] = std::max(0, dest->incoming[g] - cargo[g]);
        }
    }
    const CMerchant* m = MerchantOf(owner);
    // Only a ship outside any convoy and without an active trade route asks its owner what to do;
    // a convoy index at or above convoyCapacity means no convoy.
    if (m && m->aiKind == 0 && !(routeFlags & kRouteActive) && convoy >= g_FleetManager.convoyCapacity)
        g_Session.RequestInterruption(owner, 0, 0, currentTown, kAskShipDocked, GetIndex());
    stateCounter = 0;
}

void CShip::PostLossLetter() {
    const CMerchant* m = MerchantOf(owner);
    if (!m || m->aiKind != 0) return;
    const PersonRecord* cap = g_FleetManager.GetPerson(captain);
    const uint32_t first = cap ? cap->firstName : 0;
    // Packs position, type and names into 16-bit words, and the reader of the letter must unpack
    // them the same way. The first name is split: its low five bits go to the top of the second
    // word, the next two to the top of the third. For 37 that is 5 * 2048 = 10240 and 32 * 512 =
    // 16384.
    const uint16_t words[3] = {
        static_cast<uint16_t>(MapX() * 4 + type % 4),
        static_cast<uint16_t>((MapY() & 0x7FF) + first * 2048),
        static_cast<uint16_t>((nameIndex & 0x3FFF) + (first & 0xFFE0) * 512),
    };
    PlayerMessage letter;
    letter.type = BRIEFSINN_SCHIFFSINKT;
    letter.subject = m->homeTown;
    for (uint32_t i = 0; i < 3; ++i) {
        letter.payload[2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
        letter.payload[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    // 255 stands for a ship without a captain.
    letter.payload[6] = cap ? cap->familyName : 255;
    letter.payload[7] = static_cast<uint8_t>(crew & 0xFF);
    g_MessageQueue.Post(owner, letter);
}

// link is the list entry that names this ship. True means it no longer does, because the ship has
// moved into a convoy; false means the ship is still in the port list with state SHIP_LEAVING.
bool CShip::JoinWaitingConvoyOrLaunch(uint16_t& link) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t self = GetIndex();
    uint32_t passed = 0;
    uint32_t guard = 0;
    // The guard ends the walk even if the chain of convoys should loop.
    for (uint16_t c = fm.activeConvoysHead; c < fm.convoyCapacity && guard++ <= fm.convoyCapacity;
         c = fm.convoys[c].next) {
        CConvoy& cv = fm.convoys[c];
        if (cv.state != SHIP_WAITING || (cv.kind & 0x2)) continue;
        if (cv.town == currentTown && cv.toTown == destinationTown) {
            // The order matters: the ship is first unhooked from the port list through its own
            // next, and only then is next reused to put it at the head of the convoy.
            link = next;
            next = cv.firstShip;
            cv.firstShip = self;
            changeMarks |= SHIPCHG_STATE | SHIPCHG_CONVOY;
            convoy = c;
            state = SHIP_WAITING;
            cv.changeMarks |= 0x4002;
            ClearRoute(self);
            return true;
        }
        ++passed;
    }
    if (passed > kWaitingConvoysLimit) {
        state = SHIP_LEAVING; // too many to look through now: try again later
        return false;
    }
    state = SHIP_IDLE;
    // A one-ship convoy waiting five days for company; a ship that cannot lead one stays in the
    // port list, which the link still names.
    fm.LaunchShip(self, false, 5, destinationTown);
    if (link != self) return true;
    CShip& s = fm.ships[self];
    s.state = SHIP_LEAVING;
    return false;
}

void CShip::ComputerShipInPort(uint16_t shipIndex) {
    (void)shipIndex;
    // A laid-up ship gives up its crew and waits; the trading steps below are not reached.
    if (routeFlags & kRouteLayUp) {
        state = SHIP_WAITING;
        stateCounter = kLayUpTicks;
        crew = 0;
        return;
    }
    if (routeFlags & kRouteSellAndArm) {
        SellAll();
        if (CTown* t = TownOf(currentTown)) EquipFromTown(t->goods);
    }
    FillCrew();
    // lastTown equals currentTown only after an earlier pass has unloaded here, so this is the
    // loading pass. When the destination is still the current town, the ship falls through and
    // chooses again.
    if (currentTown == lastTown && destinationTown != currentTown) {
        // Mid-trip: load for the trade town, and for the next stop when room is left.
        if (CanSail()) {
            BuyCargoFor(tradeTown);
            // RecalcLoad gives the free room. With a capacity of 400, room of 100 or less sends
            // the ship straight to the trade town; 101 or more leaves the stopover in place and
            // loads for it too.
            if (RecalcLoad() <= (capacity >> 2))
                destinationTown = tradeTown;
            else
                BuyCargoFor(destinationTown);
            state = SHIP_LEAVING;
        } else {
            ManageCrew();
        }
        return;
    }

    const uint32_t mask = GetTradeTownMask();
    enum { SELL_ALL, SELL_NEEDS, SELL_UNRESERVED } sale;
    // Reaching the trade town ends a leg: at the base a new trade town is chosen, elsewhere the
    // ship turns back to the base. Anywhere else the ship is on its way and sells only part of its
    // cargo.
    if (currentTown == tradeTown) {
        if (currentTown == baseTown)
            ChooseTradeTown(mask);
        else
            tradeTown = destinationTown = baseTown;
        sale = SELL_ALL;
    } else {
        destinationTown = tradeTown;
        sale = tradeTown == baseTown ? SELL_NEEDS : SELL_UNRESERVED;
    }
    // Has to come before the sale, because SellTowardsNeeds and SellUnreserved read
    // destinationTown when they hold cargo back.
    if (currentTown != baseTown) ChooseStopover(mask);
    if (sale == SELL_ALL)
        SellAll();
    else if (sale == SELL_NEEDS)
        SellTowardsNeeds();
    else
        SellUnreserved();

    const CMerchant* m = MerchantOf(owner);
    const int64_t caution = m ? m->aiCaution : 0;
    if (lastTown != currentTown) {
        lastTown = currentTown;
        // Checked once per arrival, since lastTown is updated just above. A higher aiCaution
        // lowers the limit: with 128 and a maxCondition of 1000 it is 384 * 1000 >> 9 = 750.
        if (condition < static_cast<int32_t>(((512 - caution) * maxCondition) >> 9)) {
            state = SHIP_TO_SHIPYARD;
            stateCounter = 0;
            // With the destination set to the current town, the next pass skips loading and picks
            // the destination afresh.
            destinationTown = lastTown = currentTown;
        }
    }
    if (state != SHIP_TO_SHIPYARD) {
        state = SHIP_WAITING;
        stateCounter = static_cast<uint16_t>(caution + 64);
    }
}

// Sells and loads in one call, without the waiting pass of ComputerShipInPort, and takes the
// destination as the trade town.
void CShip::TradeInPort() {
    tradeTown = destinationTown;
    if (tradeTown == baseTown)
        SellTowardsNeeds();
    else
        SellUnreserved();
    BuyCargoFor(tradeTown);
}

bool CShip::IsAloneAtSea() const {
    CFleetManager& fm = g_FleetManager;
    const bool outsideHarbours = TownAtPoint(MapX(), MapY()) < 0;
    if (convoy >= fm.convoyCapacity)
        return sighted[0] == SHIP_NONE && sighted[1] == SHIP_NONE && state == SHIP_AT_SEA && outsideHarbours;
    // In a convoy the leader's sightings and the convoy's state decide, not the ship's own. The
    // convoy must also belong to the ship's owner and have kind bit 0x2.
    const CConvoy& c = fm.convoys[convoy];
    const CShip* leader = fm.GetShip(c.leader);
    return leader && leader->sighted[0] == SHIP_NONE && leader->sighted[1] == SHIP_NONE && c.owner == owner &&
           c.state == SHIP_AT_SEA && (c.kind & 0x2) && outsideHarbours;
}

uint32_t CShip::GetTradeTownMask() const {
    const uint32_t closed =
        kTownBlockaded | kTownBoycott | kTownPirateAttack | kTownFrozen | ((type & 3) >= 2 ? kTownRiver : 0);
    uint32_t mask = 0;
    // Towns from index 32 on have no bit, and shifting a 32-bit value that far is undefined, so
    // both the loop and the removal of the current town stay below 32.
    const uint32_t n = std::min(g_World.GetTownCount(), kMaskTowns);
    for (uint32_t i = 0; i < n; ++i) {
        const CTown* t = g_World.GetTown(i);
        if (!(t->flags & closed) && (t->buildingFlags & kMarketOpen)) mask |= 1u << i;
    }
    if (currentTown < kMaskTowns) mask &= ~(1u << currentTown);
    return mask;
}

// Adds up, for each open town, the weighted price gaps of the goods worth carrying between it and
// the base, in either direction. TravelDaysTo measures from the current town, so the ship must be
// at its base. On equal scores the lower index wins; if nothing scores above 0, the current town
// is kept and a later pass tries again.
void CShip::ChooseTradeTown(uint32_t mask) {
    const uint32_t n = std::min(g_World.GetTownCount(), kMaskTowns);
    float best = 0.0f;
    uint8_t winner = currentTown;
    const CTown* base = TownOf(baseTown);
    // A side without a surplus of a good carries none of it: those transfers are known to be 0
    // and are not worked out for every town.
    bool baseSurplus[SHIP_GOODS];
    for (uint32_t g = 0; g < SHIP_GOODS; ++g)
        baseSurplus[g] = base && CPriceTable::HasTransferSurplus(*base, g);
    for (uint32_t i = 0; base && i < n; ++i) {
        if (!(mask & (1u << i)) || i == baseTown) continue;
        const CTown& other = *g_World.GetTown(i);
        const int32_t days = TravelDaysTo(static_cast<uint8_t>(i));
        float score = 0.0f;
        for (uint32_t g = 0; g < SHIP_GOODS; ++g) {
            float gap = 0.0f;
            int32_t amount =
                baseSurplus[g] ? g_priceTable.GetProfitableTransferAmount(*base, other, g, days, gap) : 0;
            // The way back is tried only when the good is not worth carrying from the base, so
            // each good counts in one direction at most.
            if (amount <= 0 && CPriceTable::HasTransferSurplus(other, g))
                amount = g_priceTable.GetProfitableTransferAmount(other, *base, g, days, gap);
            if (amount > 0 && amount >= MinTransferAmount(g))
                score += static_cast<float>(g_TradeWeights[g]) * gap;
        }
        if (score > best) {
            best = score;
            winner = static_cast<uint8_t>(i);
        }
    }
    tradeTown = destinationTown = winner;
}

void CShip::ChooseStopover(uint32_t mask) {
    if (currentTown == tradeTown) return;
    const int32_t direct = g_World.GetTownDistance(currentTown, tradeTown);
    // A stopover may lengthen the trip by less than a fifth: for a direct distance of 100, a
    // detour of 119 is allowed and 120 is not.
    const int32_t limit = direct + direct / 5;
    const uint32_t n = std::min(g_World.GetTownCount(), kMaskTowns);
    int32_t best = -1;
    for (uint32_t i = 0; i < n; ++i) {
        if (!(mask & (1u << i))) continue;
        const int32_t detour =
            g_World.GetTownDistance(currentTown, i) + g_World.GetTownDistance(i, tradeTown);
        if (detour >= limit) continue;
        // A scattered but repeatable pick that draws no random number: condition 300 and
        // population 1500 give 1800 & 0xFF = 8. The highest value wins, the later town on a tie.
        // If no town qualifies, the caller's destination stands.
        const int32_t v = (condition + g_World.GetTown(i)->population) & 0xFF;
        if (v >= best) {
            best = v;
            destinationTown = static_cast<uint8_t>(i);
        }
    }
}

// Tops up the kontor in baseTown first, in whole units, then sells what is left to the town the
// ship is in.
void CShip::SellAll() {
    if (CKontor* k = KontorOf(owner, baseTown)) {
        for (uint32_t g = 0; g < SHIP_GOODS; ++g) {
            if (cargo[g] <= 0) {
                cargo[g] = 0;
                continue;
            }
            const int32_t wanted = WholeUnits(Shortfall(k, g), ShipGoodUnit(g));
            if (wanted > 0) {
                const int32_t n = std::min(wanted, cargo[g]);
                cargo[g] -= n;
                k->goods.stock[g] += n;
            }
        }
    }
    for (uint32_t g = 0; g < SHIP_GOODS; ++g)
        if (cargo[g] > 0) SellToTown(*this, g, cargo[g]);
    changeMarks |= SHIPCHG_CARGO;
}

void CShip::SellTowardsNeeds() {
    const CTown* base = TownOf(baseTown);
    CTown* here = TownOf(currentTown);
    CKontor* kB = KontorOf(owner, baseTown);
    CKontor* kC = KontorOf(owner, currentTown);
    // Left null when the next stop is the base, whose kontor is already provided for, so its
    // shortfall is not held back twice.
    CKontor* kD = destinationTown != baseTown ? KontorOf(owner, destinationTown) : nullptr;
    for (uint32_t g = 0; g < SHIP_GOODS; ++g) {
        if (cargo[g] <= 0) continue;
        // t is the part of the cargo that may be given away here. With 100 aboard, a base town
        // short of 20 and a base kontor short of 30 leave 50; a local kontor taking 10 leaves 40,
        // and a next stop short of 15 leaves 25. The town then buys at most up to its own
        // threshold.
        int32_t t = cargo[g];
        if (base && base->goods.stock[g] < base->thresholds[g][1])
            t -= base->thresholds[g][1] - base->goods.stock[g];
        if (Shortfall(kB, g) > 0) t -= Shortfall(kB, g);
        if (kC && t > 0) {
            const int32_t w = WholeUnits(Shortfall(kC, g), ShipGoodUnit(g));
            if (w > 0) {
                const int32_t n = std::min(w, t);
                cargo[g] -= n;
                t -= n;
                kC->goods.stock[g] += n;
            }
        }
        if (Shortfall(kD, g) > 0) t -= Shortfall(kD, g);
        if (here && here->goods.stock[g] < here->thresholds[g][1]) {
            t = std::min(t, here->thresholds[g][1] - here->goods.stock[g]);
            if (t > 0) SellToTown(*this, g, WholeUnits(t, kBarrelUnits));
        }
    }
    changeMarks |= SHIPCHG_CARGO;
}

void CShip::SellUnreserved() {
    // A working copy of the cargo, less what the trade town's kontor lacks. It can go negative, as
    // with 50 aboard and 60 wanted; such goods are then skipped. Cargo itself changes only with a
    // real transfer.
    int32_t r[SHIP_GOODS];
    std::copy(cargo, cargo + SHIP_GOODS, r);
    CKontor* kT = KontorOf(owner, tradeTown);
    for (uint32_t g = 0; g < SHIP_GOODS; ++g)
        if (Shortfall(kT, g) > 0) r[g] -= Shortfall(kT, g);
    if (CKontor* kC = KontorOf(owner, currentTown)) {
        for (uint32_t g = 0; g < SHIP_GOODS; ++g) {
            if (r[g] <= 0 || Shortfall(kC, g) <= 0) continue;
            const int32_t n = std::min(WholeUnits(Shortfall(kC, g), GetSaleUnit(g)), r[g]);
            if (n <= 0) continue;
            r[g] -= n;
            cargo[g] -= n;
            kC->goods.stock[g] += n;
        }
    }
    if (tradeTown != destinationTown)
        for (uint32_t g = 0; g < SHIP_GOODS; ++g)
            if (Shortfall(kT, g) > 0) r[g] -= Shortfall(kT, g);
    for (uint32_t g = 0; g < SHIP_GOODS; ++g)
        if (r[g] > 0) SellToTown(*this, g, std::min(WholeUnits(r[g], ShipGoodUnit(g)), cargo[g]));
    changeMarks |= SHIPCHG_CARGO;
}

// Loads greedily, best weighted price gap first, until the room is used up or no good pays.
// Amounts and scores are worked out once, before buying, and do not follow the falling stock.
void CShip::BuyCargoFor(uint8_t town) {
    CTown* here = TownOf(currentTown);
    if (!here || !TownOf(town)) return;
    const int32_t days = TravelDaysTo(town);
    int32_t amount[SHIP_GOODS];
    float score[SHIP_GOODS];
    for (uint32_t g = 0; g < SHIP_GOODS; ++g) {
        float gap = 0.0f;
        amount[g] = g_priceTable.GetProfitableTransferAmount(currentTown, town, g, days, gap);
        if (amount[g] <= 0 || amount[g] < MinTransferAmount(g)) {
            amount[g] = 0;
            score[g] = 0.0f;
        } else {
            score[g] = static_cast<float>(g_TradeWeights[g]) * gap;
        }
    }
    CMerchant* m = MerchantOf(owner);
    int32_t room = RecalcLoad();
    // Each round settles one good for good, so the loop ends after at most one round per good.
    for (uint32_t round = 0; room > 0 && round < SHIP_GOODS; ++round) {
        uint32_t g = 0;
        for (uint32_t k = 1; k < SHIP_GOODS; ++k)
            if (score[k] > score[g]) g = k;
        // A settled or unprofitable good has amount 0, so meeting one as the best means that
        // nothing worth buying is left.
        if (amount[g] <= 0) break;
        const int32_t n = WholeUnits(std::min({amount[g], room, here->goods.stock[g]}), ShipGoodUnit(g));
        amount[g] = 0;
        score[g] = 0.0f;
        if (n <= 0) continue;
        cargo[g] += n;
        here->goods.stock[g] -= n;
        const int32_t cost = GetPurchasePrice(g, currentTown, n);
        if (m) {
            // The owner pays 5/6 of the price while tradeBalance bears all of it: a cost of 600
            // takes 500 from cash.
            m->cash = static_cast<int32_t>(m->cash - int64_t{cost} * 5 / 6);
            m->RecordPurchase(currentTown, g, cost, n, false);
        }
        tradeBalance -= cost;
        room -= n;
    }
    changeMarks |= SHIPCHG_CARGO;
}

// Called when the ship cannot sail and handles one cause per call: poor condition comes before low
// morale, and crew numbers come last.
void CShip::ManageCrew() {
    if (condition < (maxCondition >> 2)) {
        state = SHIP_TO_SHIPYARD;
        stateCounter = 0;
        return;
    }
    if (morale < 256) {
        const CMerchant* m = MerchantOf(owner);
        state = SHIP_WAITING;
        stateCounter = static_cast<uint16_t>(3 * (m ? m->aiCaution : 0));
        return;
    }
    CTown* town = TownOf(currentTown);
    const int32_t minimum = g_ShipMinCrew[type & 3];
    CConvoy* c = g_FleetManager.GetConvoy(convoy);
    if (crew < minimum) {
        if (!town) return;
        int32_t d = minimum - crew;
        // The last beggar stays in town.
        if (town->classes[3] <= d) d = std::max(0, town->classes[3] - 1);
        // Population and classes[3] move by the same amount here and when men are put ashore, so
        // the total keeps matching its classes.
        town->population -= d;
        town->classes[3] -= d;
        crew = static_cast<uint16_t>(crew + d);
        changeMarks |= SHIPCHG_CREW;
        if (c) c->changeMarks |= SHIPCHG_CREW;
    } else if (!(routeFlags & kRouteSellAndArm) && crew > minimum) {
        const int32_t excess = crew - minimum;
        if (town) {
            town->population += excess;
            town->classes[3] += excess;
        }
        crew = static_cast<uint16_t>(minimum);
        changeMarks |= SHIPCHG_CREW;
    }
}

void CShip::FillCrew() {
    CTown* dest = TownOf(destinationTown);
    if (!dest) return;
    const uint16_t minimum = g_ShipMinCrew[type & 3];
    if (!(routeFlags & kRouteSellAndArm)) {
        // Without the sell-and-arm flag the crew is simply set to the minimum, and no town loses
        // people.
        crew = minimum;
    } else {
        int32_t a = HireableSailors();
        if (a > 0) {
            if (dest->classes[3] - 1 < a) a = std::max(0, dest->classes[3] - 1);
            dest->population -= a;
            dest->classes[3] -= a;
            crew = static_cast<uint16_t>(crew + a);
        }
        // Lifts the crew to the minimum even when too few could be hired: 3 aboard and 4 hired
        // with a minimum of 12 still gives 12.
        crew = std::max(crew, minimum);
    }
    changeMarks |= SHIPCHG_CREW;
}
