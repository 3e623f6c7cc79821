// The per-tick driver of everything that sails: the ships lying in port, the single ships at
// sea and the active convoys, each worked by a switch over its state, then the pirates' nests'
// day and the weather. Every peer runs the same steps in the same order, so the order of the
// lists and of the steps is part of the game.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "commands/Session.h"
#include "fleet/AutoRoute.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaRoute.h"
#include "fleet/Ship.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShownSeaBattle.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
constexpr uint32_t kTownBlockaded = 0x200;
constexpr uint32_t kTownBoycott = 0x400;
constexpr uint32_t kTownFrozen = 0x4000000;
constexpr uint16_t kHarbourTicks = 64;
constexpr uint16_t kHarbourSceneTicks = 32;
constexpr uint16_t kDayTicks = 256;
constexpr int16_t kMoraleRested = 1792;
constexpr uint16_t kComputerConvoyWait = 512;
constexpr uint32_t kNestDayTick = 111;
constexpr uint16_t kConvoyAllOneOwner = 0x2;
constexpr uint16_t kConvoyNoLeader = 0x10;
constexpr uint16_t kConvoySightingChanged = 0x40;
constexpr uint16_t kConvoyHarbourAttack = 0x12;
constexpr uint8_t kRouteActive = 0x1;
constexpr uint8_t kRouteSuspended = 0x2;
constexpr uint8_t kAskShipLost = 22;
constexpr uint8_t kAskRouteStopped = 34;
constexpr uint8_t kAskConvoyArrived = 3;
// A step that keeps a record in place and asks for it again is bounded, so that a neighbour's
// step which does not move the record on cannot hang the tick.
constexpr uint32_t kMaxRepeats = 4;

CFleetManager& Fleet() {
    return g_FleetManager;
}

CMerchant* MerchantOf(uint8_t owner) {
    return g_World.GetMerchant(owner);
}

bool IsComputer(uint8_t owner) {
    const CMerchant* m = MerchantOf(owner);
    return m && m->aiKind != 0;
}

bool IsHuman(uint8_t owner) {
    const CMerchant* m = MerchantOf(owner);
    return m && m->aiKind == 0;
}

CTown* TownOf(uint32_t town) {
    return town < g_World.GetTownCount() ? g_World.GetTown(town) : nullptr;
}

uint32_t TownFlags(uint32_t town) {
    const CTown* t = TownOf(town);
    return t ? t->flags : 0;
}

void CountLocal(int16_t& counter, uint8_t owner) {
    if (owner == g_Session.localMerchantIndex) ++counter;
}

// ---- Harbour battles ----

// The town battle of the slot, or null when the slot holds none.
CShownSeaBattle* ShownBattle(uint8_t slot) {
    CSeaBattle* battle = g_BattleTable.GetBattle(slot);
    return battle && battle->IsTownBattle() ? static_cast<CShownSeaBattle*>(battle) : nullptr;
}

// A harbour battle for `ship` at `town`: the running battle there to join, or a new slot.
// False when no battle can take the ship now; nothing has changed then and the caller keeps
// the ship (or convoy) where it is, to try again on a later tick.
struct HarbourBattle {
    CShownSeaBattle* battle = nullptr;
    bool join = false;
};
bool FindHarbourBattle(uint8_t town, uint8_t owner, HarbourBattle& out) {
    const uint8_t found = g_BattleTable.FindTownBattle(town, owner);
    if (found != BATTLE_NONE) {
        out.battle = ShownBattle(found);
        out.join = true;
        return out.battle != nullptr;
    }
    const uint8_t slot = g_BattleTable.CreateShownBattle();
    if (slot == BATTLE_NONE) return false;
    out.battle = ShownBattle(slot);
    out.join = false;
    return out.battle != nullptr;
}
void StartHarbourBattle(const HarbourBattle& hb, uint16_t ship, uint8_t town) {
    if (hb.join)
        hb.battle->AddReinforcement(ship);
    else
        hb.battle->SetUp(ship, town);
}

// ---- Walking a list ----

enum class Step {
    Next,  // go on with the record's own link
    Out,   // the record left the list: the same link now names the following record
    Again, // the record stays where it is and is handled again at once in its new state
};

// The link word that names the current record: a list head or the link of a record. Kept as
// an index rather than a pointer, since a step may grow the record array.
struct ShipLink {
    uint16_t* head;
    uint16_t after = SHIP_NONE;
    uint16_t& Get() const { return after == SHIP_NONE ? *head : Fleet().ships[after].next; }
};
struct ConvoyLink {
    uint16_t* head;
    uint16_t after = CONVOY_NONE;
    uint16_t& Get() const { return after == CONVOY_NONE ? *head : Fleet().convoys[after].next; }
};

// Rest in port: morale recovers once the ship has been back more than a day.
void Rest(CShip& s, uint32_t tick) {
    if (uint64_t{tick} <= uint64_t{s.departureTick} + kDayTicks) return;
    s.morale = static_cast<int16_t>(s.morale + 1);
    if (s.morale >= kMoraleRested)
        s.morale = kMoraleRested;
    else if ((s.morale & 0xFF) == 0)
        s.changeMarks |= SHIPCHG_MORALE;
}

uint16_t HalfSpeed(const CShip& s) {
    return static_cast<uint16_t>(s.Speed() / 2);
}

// ---- Port pass ----

// Into the town's repair chain. Without a shipyard to take it the ship keeps waiting in the
// port list rather than dropping out of every list.
Step SendToShipyard(uint16_t i, const ShipLink& link) {
    CFleetManager& fm = Fleet();
    CShip& s = fm.ships[i];
    CTown* town = TownOf(s.currentTown);
    if (!town) return Step::Next;
    link.Get() = s.next;
    s.stateCounter = 0;
    s.next = SHIP_NONE;
    s.state = SHIP_PARKED;
    if (s.routeFlags == kRouteActive) s.routeFlags = kRouteSuspended; // no trading while repaired
    s.changeMarks |= SHIPCHG_STATE;
    town->AddToRepairChain(i);
    return Step::Out;
}

Step PortStep(uint16_t i, const ShipLink& link, uint32_t tick, uint32_t b) {
    CFleetManager& fm = Fleet();
    CShip& s = fm.ships[i];
    switch (s.state) {
    case SHIP_MISSION_TIMED:
        s.state = SHIP_IDLE;
        [[fallthrough]];
    case SHIP_IDLE:
        CountLocal(fm.localShipsInPort, s.owner);
        Rest(s, tick);
        if (IsComputer(s.owner)) {
            s.ComputerShipInPort(i);
            if (fm.ships[i].state == SHIP_LEAVING && fm.ships[i].JoinWaitingConvoyOrLaunch(link.Get()))
                return Step::Out;
        } else if (IsHuman(s.owner)) {
            if (s.routeFlags & kRouteActive) {
                s.RunAutoRouteInPort(i);
            } else if (s.currentTown != s.lastTown) {
                g_World.knowledge.RefreshPlayerKnowledge(s.currentTown, s.owner);
                s.lastTown = s.currentTown;
            } else if (b == 0) {
                g_World.knowledge.RefreshPlayerKnowledge(s.currentTown, s.owner);
            }
        }
        return Step::Next;
    case SHIP_WAITING:
        CountLocal(fm.localShipsInPort, s.owner);
        Rest(s, tick);
        if (s.stateCounter > 0) {
            --s.stateCounter;
        } else {
            s.changeMarks |= SHIPCHG_STATE;
            s.state = SHIP_IDLE;
        }
        return Step::Next;
    case SHIP_LEAVING: {
        CountLocal(fm.localShipsInPort, s.owner);
        if (s.stateCounter >= kHarbourTicks) {
            fm.ShipPutToSea(s, i);
            CShip& put = fm.ships[i];
            link.Get() = put.next;
            put.next = fm.seaShipsHead;
            fm.seaShipsHead = i;
            return Step::Out;
        }
        const uint16_t before = s.stateCounter++;
        if (before == 0) {
            if (TownFlags(s.currentTown) & (kTownBlockaded | kTownFrozen)) {
                // The harbour is closed: wait a day and try again.
                s.changeMarks |= SHIPCHG_STATE;
                s.state = SHIP_WAITING;
                s.stateCounter = kDayTicks;
                s.ClearRoute(i);
            } else {
                ViewNotify().ShipSailsOut(i, 0);
                s.changeMarks |= SHIPCHG_SPEED;
                s.currentSpeed = HalfSpeed(s);
            }
        }
        return Step::Next;
    }
    case SHIP_ENTERING:
        CountLocal(fm.localShipsInPort, s.owner);
        if (s.stateCounter >= kHarbourTicks) {
            s.ArriveInPort();
        } else if (s.stateCounter++ == 0) {
            s.currentSpeed = HalfSpeed(s);
            s.changeMarks |= SHIPCHG_ENTERING;
            s.privateer = 0;
            ViewNotify().ShipSailsIn(i);
        }
        return Step::Next;
    case SHIP_TO_SHIPYARD:
        CountLocal(fm.localShipsInPort, s.owner);
        return SendToShipyard(i, link);
    case SHIP_ANCHORING:
        ViewNotify().ShipAnchored(i);
        s.changeMarks |= SHIPCHG_STATE;
        s.stateCounter = 0;
        s.state = SHIP_IDLE;
        return Step::Next;
    case SHIP_HARBOUR_OUT:
    case SHIP_HARBOUR_OUT_MISSION:
        if (s.stateCounter < kHarbourSceneTicks) {
            if (s.stateCounter++ == 0) {
                ViewNotify().ShipSailsOut(i, 0);
                s.changeMarks |= SHIPCHG_SPEED;
                s.currentSpeed = HalfSpeed(s);
            }
            if (s.stateCounter == kHarbourSceneTicks) {
                s.changeMarks |= SHIPCHG_SPEED;
                s.currentSpeed = 0;
            }
        }
        return Step::Next;
    case SHIP_BOUGHT:
        return Step::Next;
    case SHIP_LOST:
        link.Get() = s.next;
        s.next = SHIP_NONE;
        s.convoy = SHIP_NONE;
        if (IsHuman(s.owner)) {
            // The wreck stays listed with its owner, at its town's anchor.
            ViewNotify().ShipRouteDropped(i);
            s.ResetToTownAnchor();
            s.sighted[0] = s.sighted[1] = SHIP_NONE;
            s.condition = 0;
            s.crew = 0;
        } else {
            fm.DeleteShip(i);
        }
        return Step::Out;
    default:
        fm.DeleteShip(i);
        return Step::Out;
    }
}

// ---- Sea pass ----

// The single ship's part of a harbour battle; false when no battle can be had now.
bool PrivateerAttacksHarbour(uint16_t i, const ShipLink& link) {
    CFleetManager& fm = Fleet();
    CShip& s = fm.ships[i];
    const uint8_t town = s.currentTown;
    HarbourBattle hb;
    if (!FindHarbourBattle(town, s.owner, hb)) return false;
    s.ClearRoute(i);
    fm.ClearShipLinks(i);
    link.Get() = s.next;
    s.next = SHIP_NONE;
    uint16_t outside = CONVOY_NONE;
    fm.CreateConvoy(outside, i);
    CShip& a = fm.ships[i];
    g_World.knowledge.RefreshPlayerKnowledge(town, a.owner);
    fm.ClearShipLinks(i);
    if (CConvoy* c = fm.GetConvoy(a.convoy)) c->kind = kConvoyHarbourAttack;
    StartHarbourBattle(hb, i, town);
    return true;
}

Step SeaStep(uint16_t i, const ShipLink& link, uint32_t tick) {
    CFleetManager& fm = Fleet();
    CShip& s = fm.ships[i];
    switch (s.state) {
    case SHIP_AT_SEA: {
        CountLocal(fm.localShipsAtSea, s.owner);
        if (tick % 32 == 0) {
            s.morale = static_cast<int16_t>(s.morale - 1);
            if ((s.morale & 0xFF) == 0xFF) {
                s.changeMarks |= SHIPCHG_MORALE;
                if (static_cast<int8_t>(static_cast<uint16_t>(s.morale) >> 8) <= -2)
                    s.morale = static_cast<int16_t>(s.morale | static_cast<int16_t>(0xFF00));
            }
        }
        if (s.SailTick(i)) {
            CShip& u = fm.ships[i];
            if (u.pursuitTarget < fm.shipCapacity && fm.ApproachTarget(i)) return Step::Out;
            fm.ResortShip(i);
            return Step::Next;
        }
        CShip& e = fm.ships[i];
        if (e.condition <= 0) {
            // Sunk.
            e.ClearRoute(i);
            fm.ClearShipLinks(i);
            link.Get() = e.next;
            e.next = SHIP_NONE;
            e.changeMarks |= SHIPCHG_STATE;
            e.state = SHIP_LOST;
            e.condition = 0;
            ViewNotify().SeaViewChanged();
            if (MerchantOf(e.owner)) {
                e.sighted[0] = e.sighted[1] = SHIP_NONE;
                e.PostLossLetter();
                if (IsHuman(e.owner))
                    g_Session.RequestInterruption(e.owner, 0, static_cast<uint16_t>(e.MapX()),
                                                  static_cast<uint16_t>(e.MapY()), kAskShipLost, e.nameIndex);
                else
                    fm.DeleteShip(i);
            }
            return Step::Out;
        }
        const uint32_t flags = TownFlags(e.currentTown);
        const bool closed = (flags & (kTownBlockaded | kTownFrozen)) ||
                            ((flags & kTownBoycott) && MerchantOf(e.owner) && (e.routeFlags & kRouteActive));
        if (closed) {
            e.ClearRoute(i);
            if (e.privateer && !(flags & kTownFrozen)) {
                fm.ClearShipLinks(i);
                link.Get() = e.next;
                e.next = SHIP_NONE;
                if (!fm.JoinBlockadeBattle(i)) {
                    CShip& back = fm.ships[i];
                    fm.InsertShipByX(i, fm.seaShipsHead);
                    back.next = fm.seaShipsHead;
                    fm.seaShipsHead = i;
                    back.currentTown = TOWN_NONE;
                    // Back at the head of the list being walked: handled again at once.
                    if (link.Get() == i) return Step::Again;
                }
                return Step::Out;
            }
            e.lastTown = e.currentTown;
            e.currentTown = TOWN_NONE;
            e.state = SHIP_AT_SEA;
            if (IsComputer(e.owner)) {
                e.SailToNearestTown(i, TOWN_NONE);
            } else if (IsHuman(e.owner) && e.routeFlags != 0) {
                g_RouteStore.SendShipToNextStop(e, i);
            }
            return Step::Again;
        }
        if (e.privateer && e.state == SHIP_ATTACKING) {
            // Kept at sea before the harbour until a battle can take it.
            if (!PrivateerAttacksHarbour(i, link)) return Step::Next;
            return Step::Out;
        }
        e.ClearRoute(i);
        fm.ClearShipLinks(i);
        link.Get() = e.next;
        e.changeMarks |= SHIPCHG_STATE;
        e.state = SHIP_ENTERING;
        e.stateCounter = 0;
        e.next = fm.portShipsHead;
        fm.portShipsHead = i;
        return Step::Out;
    }
    case SHIP_ATTACKING:
        // A privateer before a harbour under attack that found no battle slot: try again.
        if (!s.privateer || !TownOf(s.currentTown)) {
            s.state = SHIP_AT_SEA;
            s.currentTown = TOWN_NONE;
            return Step::Next;
        }
        if (!PrivateerAttacksHarbour(i, link)) return Step::Next;
        return Step::Out;
    case SHIP_LOST:
        link.Get() = s.next;
        s.next = SHIP_NONE;
        fm.ClearShipLinks(i);
        s.sighted[0] = s.sighted[1] = SHIP_NONE;
        if (!IsHuman(s.owner)) fm.DeleteShip(i);
        return Step::Out;
    case SHIP_PIRATE: {
        if (s.condition <= 0) {
            link.Get() = s.next;
            s.next = SHIP_NONE;
            fm.ClearShipLinks(i);
            fm.DeleteShip(i);
            return Step::Out;
        }
        link.Get() = s.next;
        s.next = SHIP_NONE;
        if (!fm.CreateConvoy(fm.activeConvoysHead, i)) {
            CShip& back = fm.ships[i];
            back.next = link.Get();
            link.Get() = i;
            return Step::Next;
        }
        return Step::Out;
    }
    case SHIP_MISSION_TIMED:
    case SHIP_CONVOY_WAITING:
    case SHIP_MISSION_AT_SEA:
        s.changeMarks |= SHIPCHG_CONDITION;
        s.state = SHIP_LOST;
        s.condition = 0;
        return Step::Again;
    default:
        fm.DeleteShip(i);
        return Step::Out;
    }
}

// ---- Convoy pass ----

template <class F> void ForEachMember(const CConvoy& c, F f) {
    CFleetManager& fm = Fleet();
    uint32_t guard = 0;
    for (uint16_t m = c.firstShip; m < fm.shipCapacity && guard++ <= fm.shipCapacity;) {
        const uint16_t next = fm.ships[m].next;
        f(m, fm.ships[m]);
        m = next;
    }
}

// The convoy's part of a harbour battle; false when no battle can be had now.
bool ConvoyAttacksHarbour(uint16_t c, const ConvoyLink& link) {
    CFleetManager& fm = Fleet();
    CConvoy& cv = fm.convoys[c];
    const uint16_t leader = cv.leader;
    if (leader >= fm.shipCapacity) return false;
    CShip& L = fm.ships[leader];
    HarbourBattle hb;
    if (!FindHarbourBattle(L.currentTown, L.owner, hb)) return false;
    link.Get() = cv.next;
    cv.next = CONVOY_NONE;
    StartHarbourBattle(hb, leader, cv.fromTown);
    return true;
}

Step ConvoyInPort(uint16_t c, uint32_t tick) {
    CFleetManager& fm = Fleet();
    CConvoy& cv = fm.convoys[c];
    CShip& L = fm.ships[cv.leader];
    const uint16_t leader = cv.leader;
    CountLocal(fm.localConvoysInPort, L.owner);
    if (cv.kind & kConvoyNoLeader) {
        fm.DissolveConvoy(c);
        return Step::Out;
    }
    if (IsComputer(L.owner)) {
        L.ComputerShipInPort(leader);
        CShip& l = fm.ships[leader];
        l.stateCounter = std::max(l.stateCounter, kComputerConvoyWait);
    } else if (IsHuman(L.owner) && (L.routeFlags & kRouteActive)) {
        if (L.routeStop < g_RouteStore.stopCount && L.CanLeadConvoy() && L.CanSail()) {
            cv.RunRouteStop();
        } else {
            CShip& l = fm.ships[leader];
            l.changeMarks |= SHIPCHG_STOPPED;
            l.routeFlags &= static_cast<uint8_t>(~(kRouteActive | kRouteSuspended));
            g_Session.RequestInterruption(l.owner, 0, 0, l.currentTown, kAskRouteStopped, leader);
        }
    }
    CConvoy& cw = fm.convoys[c];
    CShip& l = fm.ships[leader];
    if (l.currentTown != l.destinationTown) {
        l.lastTown = l.currentTown;
        l.state = SHIP_WAITING;
        ForEachMember(cw, [&](uint16_t m, CShip& s) {
            CountLocal(fm.localShipsInPort, s.owner);
            if (IsComputer(s.owner)) {
                s.destinationTown = cw.toTown;
                if (s.destinationTown == s.currentTown)
                    fm.RemoveShipFromConvoy(m);
                else
                    s.TradeInPort();
            } else if (IsHuman(s.owner)) {
                g_World.knowledge.RefreshPlayerKnowledge(s.currentTown, s.owner);
            }
        });
        fm.convoys[c].RecalcSpeed();
    } else {
        ForEachMember(cw, [&](uint16_t, CShip& s) { Rest(s, tick); });
    }
    return Step::Next;
}

Step ConvoyDeparting(uint16_t c) {
    CFleetManager& fm = Fleet();
    CConvoy& cv = fm.convoys[c];
    CountLocal(fm.localConvoysInPort, fm.ships[cv.leader].owner);
    cv.stateCounter = 0;
    ForEachMember(cv, [&](uint16_t, CShip& s) {
        s.changeMarks |= SHIPCHG_STATE;
        s.state = SHIP_WAITING;
        if (s.stateCounter > 0) --s.stateCounter;
        cv.stateCounter = std::max(cv.stateCounter, s.stateCounter);
        s.morale = static_cast<int16_t>(s.morale + 1);
        if (s.morale >= kMoraleRested)
            s.morale = kMoraleRested;
        else if ((s.morale & 0xFF) == 0)
            s.changeMarks |= SHIPCHG_MORALE;
    });
    if (cv.stateCounter == 0) {
        cv.fromTown = static_cast<uint8_t>(cv.town);
        cv.state = cv.toTown != cv.town ? SHIP_LEAVING : SHIP_IDLE;
        ForEachMember(cv, [&](uint16_t, CShip& s) { s.state = cv.state; });
    }
    return Step::Next;
}

Step ConvoyLeaving(uint16_t c) {
    CFleetManager& fm = Fleet();
    CConvoy& cv = fm.convoys[c];
    const uint16_t leader = cv.leader;
    CountLocal(fm.localConvoysInPort, cv.owner);
    if (cv.stateCounter == 0) {
        // Leaving starts the harbour count at 1; a convoy that cannot leave has taken its
        // new state already.
        if (cv.Depart()) ViewNotify().ShipSailsOut(leader, 0);
        fm.convoys[c].SetHarbourSpeed();
        fm.convoys[c].changeMarks = SHIPCHG_STATE;
        return Step::Next;
    }
    if (cv.stateCounter < kHarbourTicks) {
        ++cv.stateCounter;
        if (leader < fm.shipCapacity) fm.ships[leader].stateCounter = cv.stateCounter;
        return Step::Next;
    }
    cv.state = SHIP_AT_SEA;
    cv.stateCounter = 0;
    cv.town = TOWN_NONE;
    cv.changeMarks = 0xFFFFFFFFu;
    fm.InsertShipByX(leader, fm.seaShipsHead);
    cv.kind |= kConvoyAllOneOwner;
    ForEachMember(cv, [&](uint16_t, CShip& s) {
        s.RecalcLoad();
        s.changeMarks |= SHIPCHG_STATE | SHIPCHG_ROUTE;
        s.state = SHIP_AT_SEA;
        s.currentTown = TOWN_NONE;
        if (s.owner != cv.owner) cv.kind &= static_cast<uint16_t>(~kConvoyAllOneOwner);
    });
    if (cv.kind & kConvoyAllOneOwner) cv.ConsiderExpedition();
    return Step::Next;
}

Step ConvoyEntering(uint16_t c) {
    CFleetManager& fm = Fleet();
    CConvoy& cv = fm.convoys[c];
    const uint16_t leader = cv.leader;
    CountLocal(fm.localConvoysInPort, cv.owner);
    if (cv.stateCounter < kHarbourTicks) {
        if (cv.stateCounter++ == 0) {
            ViewNotify().ShipSailsIn(leader);
            ForEachMember(cv, [](uint16_t, CShip& s) {
                s.changeMarks |= SHIPCHG_ENTERING;
                s.privateer = 0;
            });
        }
        fm.ships[leader].stateCounter = cv.stateCounter;
        return Step::Next;
    }
    cv.state = SHIP_IDLE;
    ForEachMember(cv, [](uint16_t, CShip& s) { s.ArriveInPort(); });
    if (CMerchant* m = MerchantOf(cv.owner)) {
        if (cv.expeditionStake > 0) m->cash += cv.expeditionStake;
        if (m->aiKind == 0 && !(fm.ships[leader].routeFlags & kRouteActive))
            g_Session.RequestInterruption(cv.owner, 0, 0, cv.town, kAskConvoyArrived, leader);
    }
    cv.expeditionStake = 0;
    fm.ships[leader].stateCounter = 0;
    cv.stateCounter = 0;
    const bool together = cv.UpdateMembers();
    CConvoy& after = fm.convoys[c];
    if (together && (after.kind & kConvoyAllOneOwner) && !(after.kind & kConvoyNoLeader)) return Step::Next;
    fm.DissolveConvoy(c);
    return Step::Out;
}

Step ConvoyParks(uint16_t c, const ConvoyLink& link) {
    CFleetManager& fm = Fleet();
    CConvoy& cv = fm.convoys[c];
    CTown* town = TownOf(cv.town);
    if (!town) {
        cv.state = SHIP_AT_SEA;
        return Step::Next;
    }
    cv.state = SHIP_PARKED;
    ForEachMember(cv, [](uint16_t, CShip& s) {
        s.changeMarks |= SHIPCHG_STATE;
        s.state = SHIP_PARKED;
    });
    link.Get() = cv.next;
    cv.next = town->parkedConvoys;
    town->parkedConvoys = c;
    return Step::Out;
}

Step ConvoyAtSea(uint16_t c, const ConvoyLink& link, uint32_t tick) {
    CFleetManager& fm = Fleet();
    CConvoy& cv = fm.convoys[c];
    CountLocal(fm.localConvoysAtSea, cv.owner);
    const bool underWay = cv.SailStep(tick % 32 == 0);
    CConvoy& now = fm.convoys[c];
    const uint16_t leader = now.leader;
    if (leader >= fm.shipCapacity) return Step::Next;
    CShip& L = fm.ships[leader];
    if (underWay) {
        if (L.convoy != c) {
            now.UpdateMembers();
            return Step::Again;
        }
        if (L.pursuitTarget < fm.shipCapacity) {
            if (fm.ApproachTarget(leader)) return Step::Out;
            CShip& l = fm.ships[leader];
            const CShip* target = fm.GetShip(l.pursuitTarget);
            if (!l.HasRoute() || !target || target->state == SHIP_FREE) l.velocity[0] = l.velocity[1] = 0;
        }
        fm.ResortShip(leader);
        return Step::Next;
    }
    if (now.state == SHIP_ATTACKING) {
        fm.ClearShipLinks(leader);
        if (fm.JoinBlockadeBattle(leader)) {
            link.Get() = now.next;
            now.next = CONVOY_NONE;
            return Step::Out;
        }
        g_World.knowledge.RefreshPlayerKnowledge(now.town, now.owner);
        if (ConvoyAttacksHarbour(c, link)) return Step::Out;
        // No battle slot: the convoy waits before the harbour, still seen at sea, and tries again.
        fm.InsertShipByX(leader, fm.seaShipsHead);
        return Step::Next;
    }
    ForEachMember(now, [&](uint16_t m, CShip&) {
        if (m == leader || fm.IsXLinked(m)) fm.ClearShipLinks(m);
    });
    return Step::Next;
}

Step PirateConvoy(uint16_t c, const ConvoyLink& link, uint32_t b) {
    CFleetManager& fm = Fleet();
    CConvoy& cv = fm.convoys[c];
    const uint16_t leader = cv.leader;
    if (!fm.IsXLinked(leader)) fm.InsertShipByX(leader, SHIP_NONE);
    if (cv.stateCounter > 0) --cv.stateCounter;
    fm.ships[leader].stateCounter = cv.stateCounter;

    bool attack = false;
    if (cv.kind & kConvoySightingChanged) {
        cv.kind &= static_cast<uint16_t>(~kConvoySightingChanged);
        const CShip* seen = fm.GetShip(fm.ships[leader].sighted[0]);
        attack =
            seen && MerchantOf(seen->owner) && (seen->state == SHIP_AT_SEA || seen->state == SHIP_AT_SEA_B);
    } else if (b % 4 == 0 && fm.FindPirateTarget(leader)) {
        attack = PirateChaseDecision(leader);
    }
    if (attack) {
        const CShip* seen = fm.GetShip(fm.ships[leader].sighted[0]);
        if (seen && seen->state == SHIP_AT_SEA) {
            // Out of the list before the battle rearranges it; back in place when no battle
            // could be had, so that the pirates sail on rather than vanish.
            link.Get() = cv.next;
            cv.next = CONVOY_NONE;
            if (fm.PirateAttack(c)) return Step::Out;
            CConvoy& back = fm.convoys[c];
            back.next = link.Get();
            link.Get() = c;
        }
    }
    if (!fm.ships[leader].HasRoute() && fm.MovePirate(link.Get())) return Step::Out;
    CConvoy& now = fm.convoys[c];
    if (now.SailStep(true)) {
        if (now.leader < fm.shipCapacity) fm.ResortShip(now.leader);
        return Step::Next;
    }
    if (now.leader >= fm.shipCapacity) {
        link.Get() = now.next;
        now.next = CONVOY_NONE;
        fm.FreeConvoy(c);
        return Step::Out;
    }
    // The pirates attack the town's harbour; without a battle slot they stay before it.
    CShip& L = fm.ships[now.leader];
    HarbourBattle hb;
    if (!FindHarbourBattle(static_cast<uint8_t>(now.town), L.owner, hb)) return Step::Next;
    link.Get() = now.next;
    now.next = CONVOY_NONE;
    fm.ClearShipLinks(now.leader);
    now.fromTown = static_cast<uint8_t>(now.town);
    StartHarbourBattle(hb, now.leader, static_cast<uint8_t>(now.town));
    return Step::Out;
}

// A leader in state 11 (a war fleet waiting) or in a state above 22 makes the convoy's
// recount cut the member chain at the leader: the leader and the members behind it still
// name the convoy but hang in no list. They are put back at the end of the chain, so that the
// convoy is worked or broken up with all its ships rather than losing some of them. Returns
// the first ship put back (the old leader), SHIP_NONE when nothing was cut off.
uint16_t RejoinCutMembers(uint16_t c) {
    CFleetManager& fm = Fleet();
    CConvoy& cv = fm.convoys[c];
    std::vector<uint8_t> inChain(fm.shipCapacity, 0);
    uint16_t* end = &cv.firstShip;
    uint32_t guard = 0;
    while (*end < fm.shipCapacity && guard++ <= fm.shipCapacity && !inChain[*end]) {
        inChain[*end] = 1;
        end = &fm.ships[*end].next;
    }
    if (*end < fm.shipCapacity) return SHIP_NONE; // a looping chain is not ours to mend here
    // The cut-off ships, and which of them another cut-off ship names: the one nobody names
    // heads the cut part.
    std::vector<uint8_t> cut(fm.shipCapacity, 0), named(fm.shipCapacity, 0);
    bool any = false;
    for (uint16_t i = 0; i < fm.shipCapacity; ++i) {
        const CShip& s = fm.ships[i];
        if (s.convoy != c || s.state == SHIP_FREE || inChain[i]) continue;
        cut[i] = 1;
        any = true;
    }
    if (!any) return SHIP_NONE;
    for (uint16_t i = 0; i < fm.shipCapacity; ++i)
        if (cut[i] && fm.ships[i].next < fm.shipCapacity && cut[fm.ships[i].next])
            named[fm.ships[i].next] = 1;
    uint16_t head = SHIP_NONE;
    for (uint16_t i = 0; i < fm.shipCapacity && head == SHIP_NONE; ++i)
        if (cut[i] && !named[i]) head = i;
    if (head == SHIP_NONE) return SHIP_NONE;
    // Follow the cut part's own links, then append any stray member one by one.
    *end = head;
    guard = 0;
    uint16_t last = head;
    cut[head] = 0;
    while (fm.ships[last].next < fm.shipCapacity && cut[fm.ships[last].next] && guard++ <= fm.shipCapacity) {
        last = fm.ships[last].next;
        cut[last] = 0;
    }
    for (uint16_t i = 0; i < fm.shipCapacity; ++i) {
        if (!cut[i]) continue;
        fm.ships[last].next = i;
        last = i;
    }
    fm.ships[last].next = SHIP_NONE;
    return head;
}

Step ConvoyStep(uint16_t c, const ConvoyLink& link, uint32_t tick, uint32_t b) {
    CFleetManager& fm = Fleet();
    CConvoy& cv = fm.convoys[c];
    uint16_t cutLeader = SHIP_NONE;
    if (cv.leader >= fm.shipCapacity) cutLeader = RejoinCutMembers(c);
    if (cv.firstShip >= fm.shipCapacity) {
        link.Get() = cv.next;
        cv.next = CONVOY_NONE;
        fm.FreeConvoy(c);
        return Step::Out;
    }
    if (cv.leader >= fm.shipCapacity) {
        // A war fleet waiting for its orders keeps its leader and waits on.
        if (cutLeader != SHIP_NONE && fm.ships[cutLeader].state == SHIP_CONVOY_WAITING) {
            cv.leader = cutLeader;
            cv.state = SHIP_CONVOY_WAITING;
            return Step::Next;
        }
        fm.DissolveConvoy(c);
        return Step::Out;
    }
    switch (cv.state) {
    case SHIP_IDLE:
        return ConvoyInPort(c, tick);
    case SHIP_WAITING:
        return ConvoyDeparting(c);
    case SHIP_LEAVING:
        return ConvoyLeaving(c);
    case SHIP_ENTERING:
        return ConvoyEntering(c);
    case SHIP_TO_SHIPYARD:
        return ConvoyParks(c, link);
    case SHIP_HARBOUR_OUT_MISSION:
        cv.WaitStep();
        return Step::Next;
    case SHIP_MISSION_TIMED:
        if (cv.stateCounter > 0) --cv.stateCounter;
        return Step::Next;
    case SHIP_CONVOY_WAITING:
    case SHIP_EXPEDITION:
        return Step::Next;
    case SHIP_AT_SEA:
    case SHIP_MISSION_AT_SEA:
        return ConvoyAtSea(c, link, tick);
    case SHIP_ATTACKING: {
        // Before a harbour under attack, waiting for a battle slot.
        const uint16_t leader = cv.leader;
        if (!ConvoyAttacksHarbour(c, link)) return Step::Next;
        fm.ClearShipLinks(leader);
        return Step::Out;
    }
    case SHIP_PIRATE:
        return PirateConvoy(c, link, b);
    default: {
        // Every member leaves, first member first; one that cannot leave goes down with the
        // convoy's record.
        uint32_t guard = 0;
        while (fm.convoys[c].firstShip < fm.shipCapacity && guard++ <= fm.shipCapacity) {
            const uint16_t first = fm.convoys[c].firstShip;
            fm.RemoveShipFromConvoy(first);
            if (fm.convoys[c].firstShip == first) break;
        }
        fm.FreeConvoy(c);
        return Step::Out;
    }
    }
}
} // namespace

void CFleetManager::Tick(uint32_t tick) {
    const uint32_t b = tick % 256;
    localShipsInPort = localShipsAtSea = localConvoysInPort = localConvoysAtSea = 0;

    if (b == kNestDayTick)
        for (uint32_t slot = 0; slot < PIRATE_NEST_SLOTS; ++slot)
            if (townAttacks[slot]) townAttacks[slot]->DailyUpdate(slot);

    // Port pass.
    {
        ShipLink link{&portShipsHead};
        uint32_t steps = 0, repeats = 0;
        while (link.Get() < shipCapacity && steps++ < 4u * shipCapacity + 16) {
            const uint16_t i = link.Get();
            const Step st = PortStep(i, link, tick, b);
            if (st == Step::Again && ++repeats <= kMaxRepeats) continue;
            if (st != Step::Out || link.Get() == i) link.after = i;
            repeats = 0;
        }
    }
    // Sea pass.
    {
        ShipLink link{&seaShipsHead};
        uint32_t steps = 0, repeats = 0;
        while (link.Get() < shipCapacity && steps++ < 4u * shipCapacity + 16) {
            const uint16_t i = link.Get();
            const Step st = SeaStep(i, link, tick);
            if (st == Step::Again && ++repeats <= kMaxRepeats) continue;
            if (st != Step::Out || link.Get() == i) link.after = i;
            repeats = 0;
        }
    }
    // Convoy pass.
    {
        ConvoyLink link{&activeConvoysHead};
        uint32_t steps = 0, repeats = 0;
        while (link.Get() < convoyCapacity && steps++ < 4u * convoyCapacity + 16) {
            const uint16_t c = link.Get();
            const Step st = ConvoyStep(c, link, tick, b);
            if (st == Step::Again && ++repeats <= kMaxRepeats) continue;
            if (st != Step::Out || link.Get() == c) link.after = c;
            repeats = 0;
        }
    }

    if (b % 8 == 0) UpdateWeather();
}
