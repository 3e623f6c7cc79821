// The shipyard's daily work on ships: building the first hull of the construction chain,
// repairing every ship and parked convoy, and extending a ship in port.
#include "world/ViewNotify.h"
#include "fleet/ShipyardWork.h"

#include <algorithm>

#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

CTown* TownAt(uint32_t town) {
    return town < g_World.GetTownCount() ? g_World.GetTown(town) : nullptr;
}

CMerchant* MerchantAt(uint32_t index) {
    return g_World.GetMerchant(index);
}

bool IsHumanMerchant(uint32_t index) {
    const CMerchant* m = MerchantAt(index);
    return m && m->aiKind == 0;
}

// The sum is formed in 64 bits and clamped, so a long period of heavy work stops at the 32-bit
// limit instead of wrapping round.
void AddWork(CTown& town, int64_t work) {
    town.periodWork = static_cast<int32_t>(std::clamp<int64_t>(town.periodWork + work, INT32_MIN, INT32_MAX));
}

void RaiseMorale(CShip& s) {
    // From 1792 up the value is just held at the top and no change is flagged. Below it a day adds
    // 256: 1400 becomes 1656, while 1700 stops at 1792.
    if (s.morale > YARD_MORALE_TOP - 1) {
        s.morale = YARD_MORALE_TOP;
    } else {
        // The crew's morale never goes past its top, whatever it was.
        s.morale = static_cast<int16_t>(std::min<int32_t>(s.morale + YARD_MORALE_STEP, YARD_MORALE_TOP));
        s.SetFlags(SHIPCHG_CONDITION | SHIPCHG_MORALE);
    }
}

void ResumeRoute(CShip& s) {
    if (s.routeFlags & 2) s.routeFlags = static_cast<uint8_t>((s.routeFlags & ~2u) | 1u);
}

// Takes whole units of up to `owed` from one store; what is short stays owed.
void TakeOwed(int32_t& store, int32_t unit, int32_t& owed) {
    if (owed <= 0) return;
    // `owed` counts units, `store` the smaller amounts. With unit 10, owed 3 and store 25, the 30
    // needed are not there, so two units go, owed drops to 1 and 5 stay in the store. The 64-bit
    // product keeps the test from overflowing.
    if (store >= static_cast<int64_t>(owed) * unit) {
        store -= owed * unit;
        owed = 0;
        return;
    }
    // A negative store would raise the debt, since dividing it gives a negative count.
    if (store <= 0) return;
    owed -= store / unit;
    store %= unit;
}

} // namespace

// Works on the head of the construction chain alone. Work beyond maxCondition is dropped, not
// passed on: the next hull becomes the head and gets its first work at the next call.
void CFleetManager::BuildProgress(uint8_t town, int32_t work) {
    CTown* t = TownAt(town);
    if (!t || t->constructionChain >= shipCapacity) return;
    const uint16_t index = t->constructionChain;
    CShip& s = ships[index];
    s.SetFlags(SHIPCHG_CONDITION);
    s.condition += work;
    AddWork(*t, work);
    if (s.condition < s.maxCondition) return;

    s.builtTick = std::min<uint32_t>(g_World.tick, 0x7FFFFFFF);
    s.SetFlags(SHIPCHG_STATE);
    s.condition = s.maxCondition;
    s.state = SHIP_ANCHORING;
    s.stateCounter = 0;
    if (MerchantAt(s.owner)) {
        PlayerMessage letter;
        letter.type = BRIEFSINN_NEUESSCHIFF;
        letter.subject = town;
        letter.SetU16(8, index);
        letter.SetU8(10, static_cast<uint8_t>(s.type & 3));
        g_MessageQueue.Post(s.owner, letter);
    }
    // The yard chain and the port list share the ship's `next`, so the chain head must move on
    // before `next` is overwritten, or the hulls queued behind it would be lost.
    t->constructionChain = s.next;
    s.next = portShipsHead;
    portShipsHead = index;
    if (CMerchant* m = MerchantAt(s.owner)) {
        m->activeShips = static_cast<uint16_t>(m->activeShips + 1);
        if (m->aiKind == 0) g_Session.RequestInterruption(s.owner, 0, 0, town, YARD_ASK_NEW_SHIP, index);
        // The owner at this machine watches the launch; its end asks for the ship's name.
        if (s.owner == g_Session.localMerchantIndex) ViewNotify().EventVideo(10u + (s.type & 3u), town, index);
    }
}

void CFleetManager::RepairProgress(uint8_t town, int32_t work) {
    CTown* t = TownAt(town);
    if (!t) return;

    // `link` addresses the field holding the current index, be it the chain head or the previous
    // ship's `next`, so a ship is cut out without tracking its predecessor. After a cut it already
    // names the following ship. The guard ends the walk should the chain run in a circle.
    uint16_t* link = &t->repairChain;
    uint32_t guard = 0;
    while (*link < shipCapacity && guard++ <= shipCapacity) {
        const uint16_t index = *link;
        CShip& s = ships[index];
        const int32_t old = s.condition;
        s.SetFlags(SHIPCHG_CONDITION);
        s.condition += work;
        RaiseMorale(s);
        if (s.condition < s.maxCondition) {
            AddWork(*t, work);
            if (s.routeFlags != 1) {
                link = &s.next;
                continue;
            }
            // A ship on a running route only takes one day's work and sails on.
        } else {
            // Just the missing part counts as work done: from 950 of 1000, a day's work of 200
            // adds 50.
            AddWork(*t, static_cast<int64_t>(s.maxCondition) - old);
            s.condition = s.maxCondition;
            // The state still tells why the ship lay here, so the question is chosen before the
            // state changes to anchoring below. Ships sent by UpgradeShip are in SHIP_REPAIR and
            // report as extended.
            if (IsHumanMerchant(s.owner) && !(s.routeFlags & 3))
                g_Session.RequestInterruption(s.owner, 0, 0, town,
                                              s.state == SHIP_PARKED ? YARD_ASK_REPAIRED : YARD_ASK_EXTENDED,
                                              index);
            ResumeRoute(s);
        }
        *link = s.next;
        s.state = SHIP_ANCHORING;
        s.stateCounter = 0;
        s.next = portShipsHead;
        portShipsHead = index;
    }

    uint16_t* clink = &t->parkedConvoys;
    guard = 0;
    while (*clink < convoyCapacity && guard++ <= convoyCapacity) {
        const uint16_t ci = *clink;
        CConvoy& c = convoys[ci];
        c.state = SHIP_PARKED;
        bool unfinished = false;
        uint32_t mguard = 0;
        for (uint16_t i = c.firstShip; i < shipCapacity && mguard++ <= shipCapacity; i = ships[i].next) {
            CShip& s = ships[i];
            s.SetFlags(SHIPCHG_CONDITION);
            s.state = SHIP_PARKED;
            const int32_t old = s.condition;
            s.condition += work;
            if (s.condition < s.maxCondition) {
                AddWork(*t, work);
                unfinished = true;
            } else {
                AddWork(*t, static_cast<int64_t>(s.maxCondition) - old);
                s.condition = s.maxCondition;
            }
        }
        CShip* leader = GetShip(c.leader);
        const uint8_t leaderFlags = leader ? leader->routeFlags : 0;
        // The leader's flags speak for the whole convoy. With the value 1 it leaves after one
        // day's work, finished or not; otherwise a single unfinished ship holds back all the
        // others.
        if (unfinished && leaderFlags != 1) {
            clink = &c.next;
            continue;
        }
        *clink = c.next;
        c.next = activeConvoysHead;
        activeConvoysHead = ci;
        c.state = SHIP_IDLE;
        if (leader) ResumeRoute(*leader);
        mguard = 0;
        for (uint16_t i = c.firstShip; i < shipCapacity && mguard++ <= shipCapacity; i = ships[i].next) {
            CShip& s = ships[i];
            s.condition = s.maxCondition;
            s.SetFlags(SHIPCHG_CONDITION);
            s.state = SHIP_IDLE;
        }
        // The flags are read again after ResumeRoute, so a convoy whose leader has just gone from
        // 2 to 1 raises no question.
        if (leader && IsHumanMerchant(c.owner) && leader->routeFlags != 1)
            g_Session.RequestInterruption(c.owner, 0, 0, town, YARD_ASK_REPAIRED, c.leader);
    }
}

// The tests, with the removal from the port list as the last of them, come before the first change
// to money or goods, so a refused order charges nothing.
void CFleetManager::UpgradeShip(uint16_t ship, uint8_t levels) {
    CShip* s = GetShip(ship);
    if (!s || s->state == SHIP_FREE || levels == 0 || s->state > SHIP_WAITING) return;
    CTown* t = TownAt(s->currentTown);
    if (!t) return;
    UpgradeQuote q;
    if (!t->GetUpgradeCost(q, ship, levels)) return;
    CMerchant* m = MerchantAt(s->owner);
    if (!m) return;
    if (!RemoveFromList(portShipsHead, ship)) return;

    s->next = t->repairChain;
    t->repairChain = ship;
    s->SetFlags(SHIPCHG_STATE);
    s->state = SHIP_REPAIR;

    m->cash -= q.price;
    m->totalShipyardCosts += q.price;
    for (uint32_t i = 0; i < YARD_UPGRADE_MATERIALS; ++i) {
        const uint32_t good = g_YardUpgradeGoods[i];
        const int32_t unit = GetSaleUnit(good);
        t->goods.stock[good] = std::max(t->goods.stock[good] - q.toBuy[i] * unit, 0);
    }

    // What the town could not give comes from the owner's kontor, then his ships in port.
    int32_t owed[YARD_UPGRADE_MATERIALS];
    std::copy(q.fromOwner, q.fromOwner + YARD_UPGRADE_MATERIALS, owed);
    if (CKontor* k = g_World.GetOrCreateKontor(s->owner, t->index, false))
        for (uint32_t i = 0; i < YARD_UPGRADE_MATERIALS; ++i)
            TakeOwed(k->goods.stock[g_YardUpgradeGoods[i]], GetSaleUnit(g_YardUpgradeGoods[i]), owed[i]);
    uint32_t guard = 0;
    for (uint16_t i = m->firstShip; i < shipCapacity && guard++ <= shipCapacity; i = ships[i].nextOfOwner) {
        CShip& o = ships[i];
        // The ship being extended is by now in SHIP_REPAIR in this same town, so its own hold can
        // supply material too, unless bit 1 of its route flags is set.
        if (o.currentTown != t->index || (o.state > SHIP_ENTERING && o.state != SHIP_REPAIR) ||
            (o.routeFlags & 1))
            continue;
        bool took = false;
        for (uint32_t g = 0; g < YARD_UPGRADE_MATERIALS; ++g) {
            const int32_t before = owed[g];
            TakeOwed(o.cargo[g_YardUpgradeGoods[g]], GetSaleUnit(g_YardUpgradeGoods[g]), owed[g]);
            took = took || owed[g] != before;
        }
        if (took) o.RecalcLoad();
    }

    // Extend must run first: the reputation gained is the gap it leaves between condition and
    // maximum, the same gap RepairProgress then works off.
    s->Extend(q.steps);
    m->AddReputation(t->index, static_cast<float>(s->maxCondition - s->condition));
}

// Ends a repair early, at whatever condition the ship has reached, and returns it to the port
// list. A ship that is not in its town's repair chain is left as it is.
void CFleetManager::LeaveRepairChain(uint16_t ship) {
    CShip* s = GetShip(ship);
    if (!s) return;
    CTown* t = TownAt(s->currentTown);
    if (!t || !RemoveFromList(t->repairChain, ship)) return;
    s->next = portShipsHead;
    portShipsHead = ship;
    s->state = SHIP_ANCHORING;
    s->stateCounter = 0;
    if (!(s->routeFlags & 1) && IsHumanMerchant(s->owner))
        g_Session.RequestInterruption(s->owner, 0, 0, s->currentTown, YARD_ASK_REPAIRED, ship);
}
