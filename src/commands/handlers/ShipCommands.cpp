// Orders to single ships. Every handler tests all it needs first and only then changes the
// game, so that a refused order (a stale index from a slow screen, a hostile peer) leaves the
// same state on every machine.
#include "commands/handlers/ShipCommands.h"

#include <algorithm>
#include <cstring>

#include "commands/handlers/HandlerSupport.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/WorldEvents.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "fleet/SeaRoute.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using handlers::Fleet;
using handlers::ForEachConvoyMember;
using handlers::LiveShipAt;
using handlers::MerchantAt;
using handlers::TownAt;

namespace {
// Length of the harbour passage in steps. A ship's way in and its way out are complements: turning
// round at step n puts it at step 64 - n of the other direction.
constexpr uint16_t kHarbourSteps = 64;
constexpr int32_t kStandingMax = 32767;
constexpr uint8_t kPoliticalPointsMax = 250;
// Keeps the prize inside 16 bits, because the letter to the commissioner carries it through
// SetU16.
constexpr int32_t kPrizeMax = 60000;
constexpr uint32_t kAccusationDelay = 768;
constexpr uint8_t kAccusationPiracy = 4;
constexpr uint16_t kExpeditionNone = 0xFFFF;
// Expedition indexes below this value still hold a refundable stake. kExpeditionNone lies far
// above it, so a convoy without an expedition passes the refund test untouched.
constexpr uint16_t kExpeditionPaidStages = 3;
constexpr uint16_t kCourseStartCapacity = 64;
// A course is a flat array of words. Word 0 holds its capacity, word 1 the number of words in use
// including this header, words 2 and 3 the start position filled in when the course is run, and
// the x, y pairs follow from word 4.
constexpr uint16_t kCourseHeader = 4;
// Picked by two bits of the captain's record index for each skill, so the limits of a captain
// follow from his record alone and need no stored field.
constexpr uint8_t kSkillCaps[4] = {250, 200, 250, 150};
// Morale taken off when one person leaves a ship, before it is divided by the crew plus one. The
// same person therefore costs a small crew more than a large one.
constexpr int32_t kExperiencePerSailor = 2560;
constexpr uint8_t kWarFleetSeized = 1;
constexpr uint8_t kWarFleetSeizedByCrew = 3;
// Byte offsets in the scheduled event of a war fleet: the two name bytes of the pirate it hunts,
// and the byte that records his capture.
constexpr size_t kHuntedFirstName = 12;
constexpr size_t kHuntedFamilyName = 13;
constexpr size_t kHuntOutcome = 14;

// A null merchant counts as not human, so callers may pass the result of MerchantAt unchecked.
bool IsHuman(const CMerchant* m) {
    return m && m->aiKind == 0;
}

PersonRecord* CaptainOf(const CShip& s) {
    return Fleet().GetPerson(s.captain);
}

// Both maxima are valid coordinates.
bool OnMap(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x <= SHIP_MAP_MAX_X && y <= SHIP_MAP_MAX_Y;
}

// The sum is formed in 32 bits and only then limited: 32740 + 65 gives 32805 and is stored as
// 32767, where a plain 16-bit sum would turn negative. There is no lower limit, so the function
// suits positive additions.
int16_t SaturatingAdd(int16_t v, int32_t add) {
    return static_cast<int16_t>(std::min<int32_t>(v + add, kStandingMax));
}

// The town's population and its beggars change together when sailors sign on or off.
void MoveBeggars(CTown& town, int32_t change) {
    town.classes[CLASS_BEGGARS] += change;
    town.population += change;
}

// Unlinks `index` from a chain linked through the ships' `next`; false when it is not there.
bool UnlinkFromShipChain(uint16_t& head, uint16_t index) {
    CFleetManager& fm = Fleet();
    // The walk holds the address of the link rather than of the ship, so removing the head and
    // removing a later ship are the same assignment. An index at or above shipCapacity ends the
    // chain, and the guard ends the walk if damaged links form a ring.
    uint16_t* link = &head;
    uint32_t guard = 0;
    while (*link < fm.shipCapacity && guard++ <= fm.shipCapacity) {
        if (*link == index) {
            *link = fm.ships[index].next;
            fm.ships[index].next = SHIP_NONE;
            return true;
        }
        link = &fm.ships[*link].next;
    }
    return false;
}

bool ShipChainContains(uint16_t head, uint16_t index) {
    CFleetManager& fm = Fleet();
    // The guard bounds the walk by the number of ships, so a ring in the chain gives false instead
    // of an endless loop. The two chain tests below work the same way over their own links.
    uint32_t guard = 0;
    for (uint16_t i = head; i < fm.shipCapacity && guard++ <= fm.shipCapacity; i = fm.ships[i].next)
        if (i == index) return true;
    return false;
}

bool OwnerChainContains(uint16_t head, uint16_t index) {
    CFleetManager& fm = Fleet();
    uint32_t guard = 0;
    for (uint16_t i = head; i < fm.shipCapacity && guard++ <= fm.shipCapacity; i = fm.ships[i].nextOfOwner)
        if (i == index) return true;
    return false;
}

bool ConvoyChainContains(uint16_t head, uint16_t convoy) {
    CFleetManager& fm = Fleet();
    uint32_t guard = 0;
    for (uint16_t i = head; i < fm.convoyCapacity && guard++ <= fm.convoyCapacity; i = fm.convoys[i].next)
        if (i == convoy) return true;
    return false;
}

uint16_t HarbourStep(const CShip& s) {
    // The limit keeps 64 minus the step from going below zero, which would wrap once it is stored
    // in the unsigned counters.
    return std::min<uint16_t>(s.stateCounter, kHarbourSteps);
}

bool IsAnchorOf(uint32_t town, int32_t x, int32_t y) {
    int16_t ax, ay;
    GetTownAnchor(town, ax, ay);
    return ax == x && ay == y;
}

// The letter subject of a captain's letters: where the ship lies, else the owner's home town.
uint8_t LetterTown(const CShip& s, const CMerchant& owner) {
    return s.currentTown < g_World.GetTownCount() ? s.currentTown : owner.homeTown;
}

// ---- The sail order ----

struct SailTarget {
    // Meaningful as a town number only when isTown is set; SailShip copies any number from the
    // order here.
    uint32_t town;
    int32_t x;
    int32_t y;
    // Set when the town number is below the town count. Otherwise x and y are the target, and
    // MaySail requires them to lie on the map.
    bool isTown;
};

// Whether the target is the town a leaving ship left, or the town an entering one enters.
bool IsTurnBackTarget(const CShip& s, const SailTarget& t) {
    // A town is compared by number and a sea point by position, so a click on the anchor point of
    // the town just left also counts as turning back.
    return t.isTown ? t.town == s.lastTown : IsAnchorOf(s.lastTown, t.x, t.y);
}
bool IsSameEntryTarget(const CShip& s, const SailTarget& t) {
    return t.isTown ? t.town == s.destinationTown : IsAnchorOf(s.lastTown, t.x, t.y);
}

// The checks of the sail order, on the state before any change.
bool MaySail(uint16_t index, const CShip& s, const SailTarget& t) {
    CFleetManager& fm = Fleet();
    if (!t.isTown && !OnMap(t.x, t.y)) return false;
    switch (s.state) {
    case SHIP_PARKED: {
        // A parked ship must really be in the chain its state implies: its convoy among the town's
        // parked convoys, or the ship itself in the repair chain. RunSailOrder unlinks it from
        // there, and a mismatch found that late would already have changed the ship.
        if (const CConvoy* c = fm.GetConvoy(s.convoy)) {
            const CTown* town = TownAt(c->town);
            if (!town || !ConvoyChainContains(town->parkedConvoys, s.convoy)) return false;
        } else {
            const CTown* town = TownAt(s.currentTown);
            if (!town || !ShipChainContains(town->repairChain, index)) return false;
        }
        if (t.isTown && t.town == s.currentTown) return false;
        return s.CanSail();
    }
    case SHIP_HARBOUR_OUT:
        // Called home to its own harbour it only turns in, which needs no fitness to sail.
        return (t.isTown && t.town == s.currentTown) || s.CanSail();
    case SHIP_IDLE:
    case SHIP_WAITING:
        if (t.isTown && t.town == s.currentTown) return false;
        return s.CanSail();
    case SHIP_LEAVING:
        return s.CanSail();
    case SHIP_ENTERING:
        // An order to go where the ship is already entering would change nothing, so it is refused
        // here. Another target reverses the passage and needs a ship fit to sail.
        return !IsSameEntryTarget(s, t) && s.CanSail();
    case SHIP_AT_SEA:
    case SHIP_AT_SEA_B:
        return true;
    default:
        return false;
    }
}

// Turns a ship in the harbour passage back into the town it is leaving.
void TurnBack(CShip& s) {
    // The way back is as long as the way already made. A ship 20 steps out is set to step 44 of
    // entering and arrives at tick - 44 + 64, which is 20 ticks from now.
    const uint16_t step = static_cast<uint16_t>(kHarbourSteps - HarbourStep(s));
    s.changeMarks |= SHIPCHG_STATE;
    s.state = SHIP_ENTERING;
    s.stateCounter = step;
    s.destinationTown = s.lastTown;
    s.arrivalTick = g_World.tick - step + kHarbourSteps;
    s.ClearRoute(s.GetIndex());
}

bool RunSailOrder(uint16_t index, const SailTarget& t) {
    // The result is true only when a route was planned. An order that just turns the ship back
    // into port is carried out and still returns false, and ExecuteShipWaypoints relies on this to
    // leave such a ship without a course. MaySail must have accepted the order before.
    CFleetManager& fm = Fleet();
    CShip& s = fm.ships[index];
    // Any sailing order ends a running pursuit.
    s.pursuitTarget = SHIP_NONE;

    // Out of the shipyard queue first: the convoy, or the ship alone, goes back among the active.
    if (s.state == SHIP_PARKED) {
        if (CConvoy* c = fm.GetConvoy(s.convoy)) {
            CTown* town = TownAt(c->town);
            if (!town || !Fleet().RemoveConvoyFromChain(town->parkedConvoys, s.convoy)) return false;
            fm.ActivateConvoy(s.convoy, SHIP_IDLE);
        } else {
            CTown* town = TownAt(s.currentTown);
            // The ship must leave the repair chain before it joins the port list below, because
            // both lists are linked through the same `next` field.
            if (!town || !UnlinkFromShipChain(town->repairChain, index)) return false;
            s.stateCounter = 0;
            s.state = SHIP_IDLE;
            s.changeMarks |= SHIPCHG_STATE;
            s.next = fm.portShipsHead;
            fm.portShipsHead = index;
        }
    }

    if (s.state == SHIP_HARBOUR_OUT) {
        CTown* town = TownAt(s.currentTown);
        // Called back to its own harbour, the ship goes straight to entering and no route is
        // planned.
        if (t.isTown && t.town == s.currentTown) {
            s.state = SHIP_ENTERING;
            if (town) town->hiredShip = SHIP_NONE;
            return false;
        }
        if (town && town->hiredShip == index) town->hiredShip = SHIP_NONE;
        s.state = SHIP_LEAVING;
    }

    s.routeFlags &= static_cast<uint8_t>(~3u);
    s.SetFlags(SHIPCHG_STOPPED);

    const uint16_t st = s.state;
    if (!(st <= SHIP_ENTERING || st == SHIP_AT_SEA || st == SHIP_AT_SEA_B)) return false;

    // Kept for the expedition refund further down, which concerns the convoy the ship belonged to
    // when the order came, even if the ship leaves it in the next lines.
    CConvoy* started = fm.GetConvoy(s.convoy);
    if (started) {
        // An order to the leader moves the whole convoy. An order to another member takes that
        // ship out, after which the convoy's speed is worked out again without it.
        if (started->leader == index) {
            started->stateCounter = 0;
        } else {
            fm.RemoveShipFromConvoy(index);
            started->RecalcSpeed();
            // A ship that sets out alone without a captain cannot go on as a privateer.
            if (!CaptainOf(s)) {
                s.changeMarks |= SHIPCHG_ENTERING;
                s.privateer = 0;
            }
        }
    }

    if (s.state < SHIP_TO_SHIPYARD && !s.CanSail()) return false;

    // Looked up again, because a member that was not the leader has just been taken out of its
    // convoy. From here on the convoy fields are changed only if the ship still has one.
    CConvoy* inConvoy = fm.GetConvoy(s.convoy);
    switch (s.state) {
    case SHIP_LEAVING:
        if (IsTurnBackTarget(s, t)) {
            if (inConvoy) {
                // The convoy's values are set before the members are turned, because TurnBack
                // overwrites the step of this ship too. At step 20 the convoy gets 44; computed
                // after the loop it would get 64 - 44 = 20 and differ from its ships.
                inConvoy->state = SHIP_ENTERING;
                inConvoy->stateCounter = static_cast<uint16_t>(kHarbourSteps - HarbourStep(s));
                inConvoy->toTown = s.lastTown;
                ForEachConvoyMember(*inConvoy, [](CShip& m) { TurnBack(m); });
            } else {
                TurnBack(s);
            }
            return false;
        }
        break;
    case SHIP_ENTERING:
        if (IsSameEntryTarget(s, t)) return false;
        s.state = SHIP_LEAVING;
        s.changeMarks |= SHIPCHG_STATE | SHIPCHG_ROUTE;
        // The passage is reversed at the point reached. A ship 50 steps into the harbour starts
        // leaving at step 14 and so has the same 50 steps to go back out.
        s.stateCounter = static_cast<uint16_t>(kHarbourSteps - HarbourStep(s));
        s.lastTown = s.currentTown;
        if (inConvoy) {
            inConvoy->changeMarks |= SHIPCHG_STATE | SHIPCHG_ROUTE;
            inConvoy->town = s.currentTown;
            inConvoy->state = SHIP_LEAVING;
            // Copied from the ship after its own counter was reversed, so convoy and leader stay
            // at the same step.
            inConvoy->stateCounter = s.stateCounter;
        }
        break;
    case SHIP_IDLE:
    case SHIP_WAITING:
        if (t.isTown && t.town == s.currentTown) return false;
        s.changeMarks |= SHIPCHG_STATE;
        // The town being left is remembered as lastTown. Both the turn-back test and TurnBack
        // itself read it while the ship is still in the passage.
        s.lastTown = s.currentTown;
        s.stateCounter = 0;
        s.state = SHIP_LEAVING;
        break;
    default:
        break;
    }

    // A new order cancels an expedition not yet under way and pays its money back.
    if (started && started->expeditionIndex < kExpeditionPaidStages) {
        if (CMerchant* owner = MerchantAt(s.owner)) owner->cash += started->expeditionStake;
        // Stake and index are cleared together with the refund, so a second order to the same
        // convoy finds no expedition and pays nothing again.
        started->expeditionStake = 0;
        started->expeditionIndex = kExpeditionNone;
    }

    const uint8_t town = t.isTown ? static_cast<uint8_t>(t.town) : TOWN_NONE;
    s.PlanRoute(town, static_cast<int16_t>(t.x), static_cast<int16_t>(t.y), index);
    // A sea point leaves the earlier trade town in place.
    if (t.isTown) s.tradeTown = town;
    s.currentSpeed = 1;

    if (CConvoy* c = fm.GetConvoy(s.convoy)) {
        c->expeditionIndex = kExpeditionNone;
        // A sea point leaves the convoy without a target town, whatever the word's low byte says.
        c->toTown = town;
        if (s.state == SHIP_IDLE) s.state = SHIP_WAITING;
        c->RecalcSpeed();
    }
    return true;
}

// ---- Capture ----

// Takes the ship out of its convoy (or the fleet list it lies in); a war fleet that loses it
// records the seizure.
void TakeOutOfConvoy(uint16_t b, uint8_t oldOwner) {
    CFleetManager& fm = Fleet();
    CShip& B = fm.ships[b];
    const uint16_t ci = B.convoy;
    CConvoy* c = fm.GetConvoy(ci);
    if (!c) {
        fm.DetachShip(b);
        fm.UnlinkFromPortList(b);
        return;
    }
    // The pointer c stays in use after the ship's own convoy field is cleared, since the seizure
    // still has to be recorded under the event of the convoy that lost the ship.
    UnlinkFromShipChain(c->firstShip, b);
    B.convoy = SHIP_NONE;
    B.changeMarks |= SHIPCHG_CONVOY;
    if (c->IsActiveWarFleet(ci))
        g_EventQueue.AddWarFleetEntry(
            c->eventId, WarFleetEntry{kWarFleetSeized, oldOwner, static_cast<int16_t>(B.nameIndex)});
    if (c->leader == b) {
        c->UpdateMembers();
        c->RecalcSpeed();
    }
}

// Releases every captain record the ship carries; the last one's name bytes come back.
void ReleaseCaptains(uint16_t b, CMerchant* notify, uint8_t winner, uint8_t& lastFirst, uint8_t& lastFamily) {
    CFleetManager& fm = Fleet();
    CShip& B = fm.ships[b];
    uint32_t guard = 0;
    // A ship can carry several captains chained behind the one in command. The guard bounds the
    // number of rounds by the number of records, should the chain not come to an end.
    while (B.captain < fm.pirateCapacity && guard++ <= fm.pirateCapacity) {
        const PersonRecord& p = fm.pirates[B.captain];
        // Names are read before the record is released. Without any captain the two outputs keep
        // the caller's values, so a caller must know separately whether there was one.
        lastFirst = p.firstName;
        lastFamily = p.familyName;
        // Letters are asked for when a merchant takes a pirate ship. They go to the winner, one
        // for each captain released, with his home town as the subject.
        if (notify) {
            PlayerMessage letter;
            letter.type = BRIEFSINN_PIRATENKILL;
            letter.subject = notify->homeTown;
            letter.SetU8(8, p.firstName);
            letter.SetU8(9, p.familyName);
            letter.SetU16(10, B.captain);
            letter.SetU16(12, b);
            g_MessageQueue.Post(winner, letter);
        }
        fm.ReleasePirate(B.captain);
    }
    B.captain = SHIP_NONE;
}

void SplitCrews(CShip& A, CShip& B) {
    const int32_t minA = g_ShipMinCrew[A.type & 3];
    const int32_t minB = g_ShipMinCrew[B.type & 3];
    // The joint crew is split in proportion to the minimum crews of the two ship types, but the
    // prize gets no more than its minimum and at least one man. With 40 men and minimums of 10 for
    // A and 15 for B, the share is 40 * 15 / 25 = 24, cut to 15, and A keeps 25. Raising the total
    // to 2 means that two emptied ships still come out of a fight with somebody aboard.
    const int32_t total = std::max<int32_t>(A.crew + B.crew, 2);
    int32_t share = total * minB / (minA + minB);
    if (share == 0) share = 1;
    if (share > minB) share = minB;
    B.crew = static_cast<uint16_t>(share);
    A.crew = static_cast<uint16_t>(std::min<int32_t>(total - share, 0xFFFF));
}

int32_t PrizeValue(const CShip& B) {
    // Hull and cargo are valued together, the hull by the rules of town 0, so the prize does not
    // depend on where the capture happens.
    const CTown* town0 = TownAt(0);
    double v = town0 ? town0->GetShipValue(B) : 0;
    for (uint32_t g = 0; g < SHIP_GOODS; ++g)
        v += static_cast<int64_t>(static_cast<float>(B.cargo[g]) * GetBasePrice(g));
    // The prize is 65 percent of the value, rounded down, then limited: a value of 20000 gives
    // 13000, and from 92308 upwards the result stays at 60000.
    const int64_t prize = static_cast<int64_t>(v) * 65 / 100;
    return static_cast<int32_t>(std::min<int64_t>(prize, kPrizeMax));
}

void CaptureByMerchant(uint16_t a, uint16_t b, uint8_t oldOwner) {
    CFleetManager& fm = Fleet();
    CShip& A = fm.ships[a];
    CShip& B = fm.ships[b];
    const uint8_t w = A.owner;
    CMerchant& W = *MerchantAt(w);
    const bool fromMerchant = MerchantAt(oldOwner) != nullptr;
    // Read before ReleaseCaptains empties the ship. Both the change of standing and the test for
    // the hunted pirate below need to know whether a captain was aboard.
    const bool hadCaptain = CaptainOf(B) != nullptr;

    // The prize goes to the front of the winner's owner chain. Its old link is overwritten, so the
    // ship must already be out of the former owner's list, which ExecuteCaptureShip sees to.
    B.nextOfOwner = W.firstShip;
    W.firstShip = b;
    W.activeShips = static_cast<uint16_t>(W.activeShips + 1);
    ++W.shipCount;
    if (fromMerchant)
        W.standingAdjust = SaturatingAdd(W.standingAdjust, 65);
    else
        W.DecreaseStanding(hadCaptain);
    // The sum is formed as a 32-bit number before the limit applies, so the byte cannot wrap to
    // zero.
    W.politicalPoints = static_cast<uint8_t>(std::min<uint32_t>(W.politicalPoints + 1u, kPoliticalPointsMax));
    B.state = SHIP_ATTACKING;
    uint8_t lastFirst = 0, lastFamily = 0;
    ReleaseCaptains(b, fromMerchant ? nullptr : &W, w, lastFirst, lastFamily);
    B.posX = A.posX;
    B.posY = A.posY;
    B.ClearRoute(b);

    const CConvoy* ca = fm.GetConvoy(A.convoy);
    if (ca && ca->IsActiveWarFleet(A.convoy)) {
        g_EventQueue.AddWarFleetEntry(
            ca->eventId, WarFleetEntry{kWarFleetSeizedByCrew, w, static_cast<int16_t>(B.nameIndex)});
        // The hunt counts as successful when both name bytes of the last captain released match
        // those in the fleet's event. The hadCaptain test matters because the names start at 0 and
        // could otherwise match a pirate whose name numbers are 0.
        ScheduledEvent* e = g_EventQueue.GetEvent(ca->eventId);
        if (e && hadCaptain && lastFirst == e->U8(kHuntedFirstName) && lastFamily == e->U8(kHuntedFamilyName))
            e->SetU8(kHuntOutcome, 1);
    }
    // The prize heads where the captor's convoy is going. Without a convoy, or in an unescorted
    // one that has no target town, it goes to the winner's home town instead.
    if (ca) {
        B.destinationTown = ca->toTown;
        if (ca->toTown >= g_World.GetTownCount() && (ca->kind & CONVOY_KIND_UNESCORTED))
            B.destinationTown = W.homeTown;
    } else {
        B.destinationTown = W.homeTown;
    }
}

void CaptureByPirates(GameCommand& cmd, uint16_t a, uint16_t b, uint8_t oldOwner) {
    CFleetManager& fm = Fleet();
    CShip& A = fm.ships[a];
    CShip& B = fm.ships[b];
    const CConvoy* ca = fm.GetConvoy(A.convoy);
    const CShip* leader = ca ? LiveShipAt(ca->leader) : nullptr;
    const PersonRecord* leaderCaptain = leader ? CaptainOf(*leader) : nullptr;
    // On a pirate ship formerOwner names the merchant who commissioned it. The leader's field
    // decides, whichever ship of the convoy made the capture.
    CMerchant* C = leader ? MerchantAt(leader->formerOwner) : nullptr;
    // The leader must have a captain for the share to be paid, because the letter names him as the
    // payer.
    if (C && leaderCaptain) {
        // The merchant who commissioned the pirates takes his share of the prize.
        const int32_t prize = PrizeValue(B);
        C->cash += prize;
        C->totalMiscIncome += prize;
        C->standingAdjust = SaturatingAdd(C->standingAdjust, 65);
        if (prize > 0) {
            PlayerMessage letter;
            letter.type = BRIEFSINN_PIRAT_ZAHLT_ANTEIL;
            letter.subject = C->homeTown;
            letter.SetU8(8, leaderCaptain->firstName);
            letter.SetU8(9, leaderCaptain->familyName);
            if (const CMerchant* old = MerchantAt(oldOwner)) {
                letter.SetU8(10, old->firstName);
                letter.SetU8(11, old->familyName);
            } else {
                // When the old owner is no merchant, two name numbers from 0 to 63 are taken from
                // the ship indexes in the command; index 130 gives 2. The command is the same on
                // every machine, so the letters agree without a random draw.
                letter.SetU8(10, static_cast<uint8_t>(cmd.params[0] & 0x3F));
                letter.SetU8(11, static_cast<uint8_t>(cmd.params[1] & 0x3F));
            }
            letter.SetU16(12, static_cast<uint16_t>(prize));
            // Ship name and type share one word, the type in the two lowest bits: name 25 with
            // type 2 is sent as 102.
            letter.SetU16(14, static_cast<uint16_t>(B.nameIndex * 4 + (B.type & 3)));
            g_MessageQueue.Post(leader->formerOwner, letter);
        }
    }
    // The prize is inserted directly behind its captor in the owner chain, so A, C becomes A, B,
    // C. This works without knowing where the head of that chain is kept.
    B.nextOfOwner = A.nextOfOwner;
    A.nextOfOwner = b;
    uint8_t lastFirst = 0, lastFamily = 0;
    ReleaseCaptains(b, nullptr, MERCHANT_NONE, lastFirst, lastFamily);
    // The prize lets the captor's nest grow.
    if (A.owner >= g_World.merchantCount && A.attackSlot < PIRATE_NEST_SLOTS && fm.townAttacks[A.attackSlot])
        fm.townAttacks[A.attackSlot]->Grow();
    B.state = SHIP_PIRATE;
}
} // namespace

// ---- Command 0 ----

bool SailShip(uint32_t ship, uint32_t town, int32_t x, int32_t y) {
    CShip* s = LiveShipAt(ship);
    if (!s) return false;
    // Any town number outside the town list makes this an order to the sea point x, y.
    const SailTarget t{town, x, y, town < g_World.GetTownCount()};
    const uint16_t index = static_cast<uint16_t>(ship);
    if (!MaySail(index, *s, t)) return false;
    return RunSailOrder(index, t);
}

void ExecuteSailShip(GameCommand& command) {
    SailShip(command.params[0], command.params[1], static_cast<int32_t>(command.params[2]),
             static_cast<int32_t>(command.params[3]));
}

// ---- Repair, crew and captains ----

void ExecuteShipRepair(GameCommand& command) {
    CShip* s = LiveShipAt(command.params[0]);
    // The comparison relies on the order of the ship states: SHIP_TO_SHIPYARD and those after it
    // are refused, here and in the other port orders below.
    if (!s || s->state >= SHIP_TO_SHIPYARD || !MerchantAt(s->owner)) return;
    CTown* town = TownAt(s->currentTown);
    if (!town) return;
    town->StartShipRepair(static_cast<uint16_t>(command.params[0]));
}

void ExecuteHireSailors(GameCommand& command) {
    CShip* s = LiveShipAt(command.params[0]);
    if (!s) return;
    CTown* town = TownAt(s->currentTown);
    if (!town) return;
    // The count comes as a full 32-bit number and is compared in 64 bits, so a huge request is cut
    // to what the ship and the owner's supply allow instead of turning negative.
    int64_t n = std::min<int64_t>(command.params[1], s->HireableSailors());
    CMerchant* owner = MerchantAt(s->owner);
    if (owner) n = std::min<int64_t>(n, owner->GetSailorsAvailable(s->currentTown));
    if (n <= 0) return;

    if (owner) owner->TakeSailors(s->currentTown, static_cast<uint32_t>(n));
    // A ship without a crew gets a fresh upper byte of morale, 4 with a captain and 3 without,
    // while the lower byte stays: 0x0120 becomes 0x0420 or 0x0320. A ship already manned keeps its
    // morale.
    if (s->crew == 0) {
        const int32_t crewState = CaptainOf(*s) ? 4 : 3;
        s->morale = static_cast<int16_t>((s->morale & 0xFF) | (crewState << 8));
        s->changeMarks |= SHIPCHG_MORALE;
        s->crew = static_cast<uint16_t>(n);
    } else {
        s->crew = static_cast<uint16_t>(std::min<int64_t>(s->crew + n, 0xFFFF));
    }
    s->SetFlags(SHIPCHG_CREW);
    // The beggars cannot be driven below zero. Hiring 12 sailors in a town with 8 beggars takes 8
    // from the beggars and from the population, and the ship still gets its 12.
    const int32_t beggars = town->classes[CLASS_BEGGARS];
    MoveBeggars(*town, -static_cast<int32_t>(std::min<int64_t>(n, std::max(beggars, 0))));
    s->RecalcLoad();
}

void ExecuteDismissSailors(GameCommand& command) {
    CShip* s = LiveShipAt(command.params[0]);
    if (!s || s->crew == 0 || s->state >= SHIP_TO_SHIPYARD) return;
    CTown* town = TownAt(s->currentTown);
    const uint32_t count = command.params[1];
    if (!town || count == 0) return;
    if (count > s->crew) {
        // The town receives only the men really aboard, and it must do so before the crew is set
        // to zero.
        MoveBeggars(*town, s->crew);
        s->crew = 0;
        s->morale = 0;
    } else {
        const int32_t old = s->crew;
        s->crew = static_cast<uint16_t>(old - static_cast<int32_t>(count));
        MoveBeggars(*town, static_cast<int32_t>(count));
        // The loss grows with the share of the crew that leaves: dismissing 5 of 20 costs 5 * 2560
        // / 21 = 609 points. The product is formed in 64 bits, and morale stops at zero.
        const int64_t loss = int64_t{count} * kExperiencePerSailor / (old + 1);
        s->morale = static_cast<int16_t>(std::max<int64_t>(s->morale - loss, 0));
    }
    s->RecalcLoad();
    s->SetFlags(SHIPCHG_CREW | SHIPCHG_MORALE);
}

void ExecuteHireCaptain(GameCommand& command) {
    CFleetManager& fm = Fleet();
    const uint32_t record = command.params[0];
    CShip* s = LiveShipAt(command.params[1]);
    CTown* town = TownAt(command.params[2]);
    // The captain comes from the tavern of the town the ship lies in.
    if (!s || !town || record >= fm.pirateCapacity || s->currentTown != command.params[2]) return;
    // The captain is hired only if the tavern really gives him up, so an order that comes second
    // for the same captain does not put him on two ships.
    if (town->RemoveCaptain(static_cast<uint16_t>(record))) {
        // The new captain goes to the head of the ship's chain and so takes command; those already
        // aboard follow behind him.
        fm.pirates[record].next = s->captain;
        s->captain = static_cast<uint16_t>(record);
        if (MerchantAt(s->owner)) {
            PlayerMessage letter;
            letter.type = BRIEFSINN_KAPITAEN;
            letter.subject = static_cast<uint8_t>(command.params[2]);
            letter.SetU16(8, static_cast<uint16_t>(record));
            letter.SetU16(10, static_cast<uint16_t>(command.params[1]));
            letter.SetU16(12, 0xFFFF);
            g_MessageQueue.Post(s->owner, letter);
        }
    }
    s->SetFlags(SHIPCHG_CREW);
}

void ExecuteDismissCaptain(GameCommand& command) {
    CFleetManager& fm = Fleet();
    CShip* s = LiveShipAt(command.params[0]);
    if (!s || !CaptainOf(*s) || s->state >= SHIP_TO_SHIPYARD) return;
    CTown* town = TownAt(s->currentTown);
    if (!town) return;
    town->AddCaptain(s->captain);
    // The captain counts as one person of the crew plus himself: with 19 sailors morale falls by
    // 2560 / 20 = 128, and with no sailors by the full 2560.
    const int32_t loss = kExperiencePerSailor / (s->crew + 1);
    s->morale = static_cast<int16_t>(std::max<int32_t>(s->morale - loss, 0));
    s->SetFlags(SHIPCHG_CREW | SHIPCHG_MORALE);
    // A convoy cannot go on under a leader without a captain, so it is dissolved. Losing the
    // captain of another member leaves it intact.
    if (const CConvoy* c = fm.GetConvoy(s->convoy))
        if (c->leader == command.params[0]) fm.DissolveConvoy(s->convoy);
}

void ExecuteRemoveShip(GameCommand& command) {
    CShip* s = LiveShipAt(command.params[0]);
    // The order names the owner as well, so a stale index that now belongs to somebody else's ship
    // deletes nothing.
    if (!s || s->owner != command.params[1]) return;
    Fleet().DeleteShip(static_cast<uint16_t>(command.params[0]));
}

void ExecuteUpgradeShip(GameCommand& command) {
    // The option travels as a byte; anything wider is not an option.
    if (!LiveShipAt(command.params[0]) || command.params[1] == 0 || command.params[1] > 0xFF) return;
    Fleet().UpgradeShip(static_cast<uint16_t>(command.params[0]), static_cast<uint8_t>(command.params[1]));
}

// ---- Waypoint course ----

void ExecuteShipWaypoints(GameCommand& command) {
    CFleetManager& fm = Fleet();
    const uint16_t index = static_cast<uint16_t>(command.params[0]);
    CShip* s = LiveShipAt(command.params[0]);
    if (!s) return;
    CMerchant* owner = MerchantAt(s->owner);
    if (!owner) return;
    // The course arrives one point per command and is collected in the owner's buffer, not the
    // ship's. A number from 0 up stores that point, -1 sends the ship along the points collected,
    // and other negative numbers do nothing.
    const int32_t n = static_cast<int32_t>(command.params[1]);
    const uint16_t x = static_cast<uint16_t>(command.params[2]);
    const uint16_t y = static_cast<uint16_t>(command.params[3]);
    std::vector<uint16_t>& course = owner->course;

    if (n >= 0) {
        if (!OnMap(x, y)) return;
        // Point 0 starts a new course: the used count goes back to the header and the old points
        // are overwritten as new ones arrive.
        if (n == 0) {
            if (course.empty()) {
                course.assign(kCourseStartCapacity, 0);
                course[0] = kCourseStartCapacity;
            }
            course[1] = kCourseHeader;
        } else {
            // Point n belongs at word 2n + 4, so point 3 belongs at word 10. If fewer words are in
            // use, a point in between is missing and the whole course is dropped; if more are in
            // use, the point is replaced in place; if exactly 10 are in use, it is appended.
            const uint32_t at = 2u * static_cast<uint32_t>(n) + kCourseHeader;
            const uint32_t used = course.empty() ? 0 : course[1];
            if (used < at) {
                course.clear();
                return;
            }
            if (used > at) {
                course[at] = x;
                course[at + 1] = y;
                return;
            }
        }
        uint32_t used = course[1];
        // The buffer doubles when no room for a pair is left. The first 64 words hold 30 points,
        // and the 31st enlarges it to 128 and records that in word 0.
        if (course.size() - used < 2) {
            const size_t grown = course.size() * 2;
            if (grown > SHIP_COURSE_MAX_ENTRIES) {
                course.clear(); // as a failed allocation: the course is dropped
                return;
            }
            course.resize(grown, 0);
            course[0] = static_cast<uint16_t>(grown);
        }
        course[used] = x;
        course[used + 1] = y;
        course[1] = static_cast<uint16_t>(used + 2);
        return;
    }
    if (n != -1) return;

    // Run the course.
    if (s->state > SHIP_AT_SEA_B || s->state == SHIP_BUILDING || s->condition <= 0) return;
    if (s->state < SHIP_TO_SHIPYARD && !s->CanSail()) return;
    // At least one complete point must be stored, and the used count must lie within the buffer,
    // because the loops below index by it.
    if (course.size() < kCourseHeader || course[1] < kCourseHeader + 2 || course[1] > course.size()) return;
    uint32_t used = course[1];

    // Without a town on the course the sail order is given for the ship's own position. It serves
    // to get the ship under way, and the route it plans is replaced below by the one through the
    // course's points.
    SailTarget t{TOWN_NONE, s->MapX(), s->MapY(), false};
    bool found = false;
    // The first point that lies in a town other than the ship's current one ends the voyage, and
    // later points are cut off. With 12 words in use and such a town at word 6, the used count
    // becomes 8.
    for (uint32_t k = kCourseHeader; k + 1 < used; k += 2) {
        const int32_t town =
            TownAtPoint(static_cast<int16_t>(course[k]), static_cast<int16_t>(course[k + 1]));
        if (town >= 0 && static_cast<uint32_t>(town) < g_World.GetTownCount() &&
            static_cast<uint32_t>(town) != s->currentTown) {
            t = SailTarget{static_cast<uint32_t>(town), course[k], course[k + 1], true};
            used = k + 2;
            found = true;
            break;
        }
    }
    if (!found && (s->state == SHIP_LEAVING || s->state == SHIP_ENTERING)) {
        // In the harbour passage the ship's own position is its town's anchor, which the sail
        // order reads as "back into port"; such a ship sails for the course's last point.
        t.x = course[used - 2];
        t.y = course[used - 1];
    }
    if (!MaySail(index, *s, t)) return;
    // Written only after the order passed its checks, so a refused run leaves the collected course
    // at full length.
    course[1] = static_cast<uint16_t>(used);
    if (!RunSailOrder(index, t)) return;

    // The route just planned by RunSailOrder is dropped. The ship's present position goes into
    // words 2 and 3 of the header, so start and points form one unbroken list from word 2.
    s->ClearRoute(index);
    course[2] = static_cast<uint16_t>(s->MapX());
    course[3] = static_cast<uint16_t>(s->MapY());
    std::vector<RoutePoint> points;
    for (uint32_t k = 2; k + 1 < used; k += 2) {
        const RoutePoint p{static_cast<int16_t>(course[k]), static_cast<int16_t>(course[k + 1])};
        // Equal neighbours are merged, for instance when the first point is where the ship already
        // lies, so the route search gets no leg of zero length.
        if (!points.empty() && points.back().x == p.x && points.back().y == p.y) continue;
        points.push_back(p);
    }
    SeaRoute* route = nullptr;
    uint8_t owned = 0;
    if (g_SeaNavigation && points.size() >= 2)
        owned = g_SeaNavigation->FindRoute(points.data(), static_cast<int32_t>(points.size()), route);
    if (route) {
        s->route = fm.routes.Add(route);
        s->ownsRoute = owned;
    }
    // Recomputed because the arrival set with the earlier route does not fit the way through the
    // points.
    s->arrivalTick = g_World.tick + s->TravelTime(s->GetRoute());
}

// ---- Flags, attacks, transfers ----

void ExecutePirateMode(GameCommand& command) {
    CFleetManager& fm = Fleet();
    CShip* s = LiveShipAt(command.params[0]);
    if (!s) return;
    const bool pirate = command.params[1] != 0;
    if (CConvoy* c = fm.GetConvoy(s->convoy)) {
        // Turning pirate requires a private convoy of the same owner that is at sea. Turning back
        // to peaceful sailing has no such conditions, and either way the members of the convoy
        // change together.
        if (pirate && !(c->owner == s->owner && c->state == SHIP_AT_SEA && (c->kind & CONVOY_KIND_PRIVATE)))
            return;
        c->changeMarks |= SHIPCHG_ENTERING;
        ForEachConvoyMember(*c, [pirate](CShip& m) {
            m.privateer = pirate ? 1 : 0;
            m.changeMarks |= SHIPCHG_ENTERING;
        });
        return;
    }
    // A ship without a convoy can change its mode in either direction only at sea.
    if (s->state != SHIP_AT_SEA) return;
    if (pirate) {
        s->changeMarks |= SHIPCHG_ENTERING | SHIPCHG_STOPPED;
        s->privateer = 1;
        s->routeFlags = 0;
    } else {
        s->changeMarks |= SHIPCHG_ENTERING;
        s->privateer = 0;
    }
}

void ExecuteAttackShip(GameCommand& command) {
    CShip* s = LiveShipAt(command.params[0]);
    CShip* t = LiveShipAt(command.params[1]);
    if (!s || !t || s == t) return;
    if (s->state != SHIP_AT_SEA && s->state != SHIP_AT_SEA_B) return;
    // A privateer may pursue any ship at sea, pirates included. Other ships may pursue pirates, or
    // a privateer while it is in the state SHIP_AT_SEA.
    const bool allowed =
        s->privateer ? (t->state == SHIP_AT_SEA || t->state == SHIP_AT_SEA_B || t->state == SHIP_PIRATE)
                     : (t->state == SHIP_PIRATE || (t->privateer && t->state == SHIP_AT_SEA));
    if (!allowed) return;
    const int64_t dx = s->MapX() - t->MapX();
    const int64_t dy = s->MapY() - t->MapY();
    // Squared distances are compared, which needs no root, and the 64-bit differences keep the
    // squares from overflowing. A target exactly at the limit is still in range.
    if (dx * dx + dy * dy > Fleet().huntRangeSq) return;
    s->pursuitTarget = static_cast<uint16_t>(command.params[1]);
}

void ExecuteSwapCaptains(GameCommand& command) {
    CShip* a = LiveShipAt(command.params[0]);
    CShip* b = LiveShipAt(command.params[1]);
    if (!a || !b || a == b || a->owner != b->owner) return;
    // The field holds the head of a chain of records, so captains carried behind the one in
    // command change ships with him. A ship without a captain may take part, and the order then
    // simply moves the other's captain.
    std::swap(a->captain, b->captain);
    a->SetFlags(SHIPCHG_CREW);
    b->SetFlags(SHIPCHG_CREW);
}

void ExecuteMoveSailors(GameCommand& command) {
    CShip* a = LiveShipAt(command.params[0]);
    CShip* b = LiveShipAt(command.params[1]);
    if (!a || !b || a == b || a->owner != b->owner) return;
    // The request is cut to the men the giving ship has and to what the receiving ship can still
    // take, so the sum of both crews stays the same.
    const int64_t n = std::min<int64_t>({int64_t{command.params[2]}, a->crew, b->HireableSailors()});
    if (n <= 0) return;
    a->crew = static_cast<uint16_t>(a->crew - n);
    b->crew = static_cast<uint16_t>(b->crew + n);
    a->SetFlags(SHIPCHG_CREW);
    b->SetFlags(SHIPCHG_CREW);
    a->RecalcLoad();
    b->RecalcLoad();
}

void ExecuteMoveSmallArms(GameCommand& command) {
    CShip* a = LiveShipAt(command.params[0]);
    CShip* b = LiveShipAt(command.params[1]);
    if (!a || !b || a == b || a->owner != b->owner) return;
    int64_t n = std::min<int64_t>(command.params[2], a->armedSailors);
    // Each weapon takes ten units of room; an overloaded ship takes none.
    const int64_t room = std::max<int32_t>(b->RecalcLoad(), 0);
    // With room for 45 units and a request for 8 weapons, 80 units do not fit and 45 / 10 = 4 are
    // moved.
    if (room < n * 10) n = room / 10;
    if (n <= 0) return;
    a->armedSailors = static_cast<uint16_t>(a->armedSailors - n);
    b->armedSailors = static_cast<uint16_t>(std::min<int64_t>(b->armedSailors + n, 0xFFFF));
    // The crew page's weapons count (0x10) and the load.
    a->SetFlags(0x10 | SHIPCHG_CARGO);
    b->SetFlags(0x10 | SHIPCHG_CARGO);
    a->RecalcLoad();
    b->RecalcLoad();
}

// ---- Captains' careers ----

void ExecuteCaptainExperience(GameCommand& command) {
    CShip* s = LiveShipAt(command.params[0]);
    if (!s) return;
    PersonRecord* p = CaptainOf(*s);
    if (!p) return;
    const uint16_t record = s->captain;
    auto raise = [](uint8_t& skill, uint32_t add, uint8_t cap) {
        skill = static_cast<uint8_t>(std::min<uint32_t>(skill + add, cap));
    };
    // Record 27 is 011011 in binary: its lowest two bits give 3 and a limit of 150 for skillA, the
    // next two give 2 and 250 for skillB, and the next give 1 and 200 for skillC.
    raise(p->skillA, command.GetByte(8), kSkillCaps[record & 3]);
    raise(p->skillB, command.GetByte(12), kSkillCaps[(record >> 2) & 3]);
    raise(p->skillC, command.GetByte(12), kSkillCaps[(record >> 4) & 3]);
    const uint16_t before = p->wage;
    const uint16_t after = p->ComputeWage();
    CMerchant* owner = MerchantAt(s->owner);
    // A letter goes out only when the added skill raises the wage, and only to a human owner,
    // since the letter announces the new wage.
    if (after > before && IsHuman(owner)) {
        PlayerMessage letter;
        letter.type = BRIEFSINN_KAPITAENAUFSTIEG;
        letter.subject = LetterTown(*s, *owner);
        letter.SetU16(8, p->firstName);
        letter.SetU16(10, p->familyName);
        letter.SetU16(12, s->nameIndex);
        letter.SetU16(14, after);
        g_MessageQueue.Post(s->owner, letter);
    }
}

void ExecuteCaptainNotice(GameCommand& command) {
    CFleetManager& fm = Fleet();
    const uint32_t record = command.params[1];
    CShip* s = LiveShipAt(command.params[0]);
    // Only the captain in command of the ship can give notice on it.
    if (!s || record >= fm.pirateCapacity || s->captain != record) return;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 1, EREIGNIS_KAPITAEN_ABSCHIED);
    // Without a free event nothing has been changed yet, so the captain is not marked as leaving
    // when no departure would follow.
    if (!e) return;
    e->SetU32(8, command.params[0]);
    e->SetU32(12, record);
    PersonRecord& p = fm.pirates[record];
    p.activity = 1;
    CMerchant* owner = MerchantAt(s->owner);
    if (IsHuman(owner)) {
        PlayerMessage letter;
        letter.type = BRIEFSINN_KAPITAEN_ALTER;
        letter.subject = LetterTown(*s, *owner);
        letter.SetU16(8, p.firstName);
        letter.SetU16(10, p.familyName);
        letter.SetU16(12, s->nameIndex);
        letter.SetU8(14, owner->familyName);
        letter.SetU8(15, owner->firstName);
        g_MessageQueue.Post(s->owner, letter);
    }
}

// ---- Names ----

void ExecuteShipName(GameCommand& command) {
    CShip* s = LiveShipAt(command.params[3]);
    if (!s) return;
    // One byte longer than a piece and filled with zeros, so a piece that uses its full length is
    // still terminated for the string functions below.
    char piece[SHIP_NAME_PIECE + 1] = {};
    for (uint32_t k = 0; k < SHIP_NAME_PIECE; ++k) {
        piece[k] = static_cast<char>(command.GetByte(4 + k));
        if (piece[k] == '\0') break;
    }
    if (command.type == CMD_NAME_SHIP) {
        // The first piece replaces the name, both in the name list and in the ship's own buffer;
        // commands of the other type then append to it.
        uint16_t index = s->nameIndex;
        g_NameLists.FindOrAddShipName(piece, index);
        s->nameIndex = index;
        std::memset(s->name, 0, sizeof s->name);
        std::memcpy(s->name, piece, std::strlen(piece));
    } else {
        // Appending in place works only for a name the list lets grow. Otherwise the whole text,
        // the current name plus the piece, is looked up or added as a new entry and the ship is
        // moved to it.
        if (!g_NameLists.AppendToAddedShipName(piece, s->nameIndex)) {
            const char* current = g_NameLists.GetShipName(s->nameIndex);
            std::string whole = current ? current : "";
            whole += piece;
            uint16_t index = s->nameIndex;
            g_NameLists.FindOrAddShipName(whole.c_str(), index);
            s->nameIndex = index;
        }
        // The ship's own copy is limited separately. A name that has reached its longest text
        // takes no more bytes and is merely terminated again at the same place.
        const size_t have = strnlen(s->name, SHIP_NAME_SIZE - 1);
        const size_t add =
            std::min(std::strlen(piece), SHIP_NAME_MAX_TEXT > have ? SHIP_NAME_MAX_TEXT - have : 0);
        std::memcpy(s->name + have, piece, add);
        s->name[have + add] = '\0';
    }
    s->SetFlags(SHIPCHG_NAME);
}

// ---- Command 145 ----

void ExecuteCaptureShip(GameCommand& command) {
    CFleetManager& fm = Fleet();
    const uint16_t a = static_cast<uint16_t>(command.params[0]);
    const uint16_t b = static_cast<uint16_t>(command.params[1]);
    CShip* A = LiveShipAt(command.params[0]);
    CShip* B = LiveShipAt(command.params[1]);
    if (!A || !B || a == b) return;
    fm.ClearShipLinks(b);

    const bool differentOwners = A->owner != B->owner;
    if (differentOwners) {
        const uint8_t oldOwner = B->owner;
        CMerchant* O = MerchantAt(oldOwner);
        // Checked before any owner data changes, because taking the ship out of a chain that does
        // not hold it would leave the owner's counters out of step with his ships.
        if (O && !OwnerChainContains(O->firstShip, b)) {
            // The ship is not where its owner's chain says: it is written off.
            B->condition = 0;
            return;
        }
        CMerchant* winner = MerchantAt(A->owner);
        // Besides the accusation this clears the commission, so a captured ship no longer pays a
        // share to its former backer. There is no accusation when the backer himself or other
        // pirates take the ship.
        if (CMerchant* M = MerchantAt(B->formerOwner)) {
            // Whoever commissioned a pirate ship that a merchant takes stands accused of piracy.
            if (!O && winner && A->owner != B->formerOwner)
                if (ScheduledEvent* e =
                        g_EventQueue.Schedule(g_World.tick + kAccusationDelay, EREIGNIS_ANKLAGE)) {
                    e->SetU8(8, B->formerOwner);
                    e->SetU8(9, M->homeTown);
                    e->SetU8(10, A->owner);
                    e->SetU8(11, M->homeTown);
                    e->SetU32(12, g_World.tick);
                    e->SetU8(16, kAccusationPiracy);
                    e->SetU8(17, 0);
                    e->SetU16(22, B->nameIndex);
                }
            B->formerOwner = MERCHANT_NONE;
        }
        // A hunted pirate taken by the merchant the Alderman sent after him fulfils the task.
        if (B->state == SHIP_PIRATE) CheckAldermanTaskConvoy(b, A->owner);
        ViewNotify().ShipRemoved(b);
        B->changeMarks |= SHIPCHG_OWNER;
        if (O) {
            B->ClearRoute(b);
            Fleet().RemoveFromOwnerList(O->firstShip, b);
            // The counters are unsigned, so the tests keep a count already at zero from wrapping
            // to its maximum.
            if (O->activeShips > 0) --O->activeShips;
            if (O->shipCount > 0) --O->shipCount;
            if (O->politicalPoints > 0) --O->politicalPoints;
        } else {
            for (auto& nest : fm.townAttacks)
                if (nest) nest->RemoveFromFleet(b);
        }
        // Must come before the capture functions and the linking below, because the ship's `next`
        // field is about to be reused for the captor's convoy or the list of ships at sea.
        TakeOutOfConvoy(b, oldOwner);
        if (winner)
            CaptureByMerchant(a, b, oldOwner);
        else
            CaptureByPirates(command, a, b, oldOwner);

        // The owner changes only after both sides are settled. Until then the helpers get the old
        // owner as a separate argument, and the captor's data supplies the new one.
        B->owner = A->owner;
        B->privateer = A->privateer;
        B->changeMarks |= SHIPCHG_ENTERING | SHIPCHG_OWNER | SHIPCHG_STATE;
        if (CConvoy* ca = fm.GetConvoy(A->convoy)) {
            // The prize joins at the front of the captor's convoy, with the captor's own `next`
            // link left as it was. The convoy's leader does not change here.
            B->next = ca->firstShip;
            ca->firstShip = b;
            B->convoy = A->convoy;
        } else {
            // A captor sailing alone keeps its prize in the list of ships at sea.
            B->next = fm.seaShipsHead;
            fm.seaShipsHead = b;
        }
        B->routeFlags = 0;
    }
    // Also done when both ships have the same owner; in that case dividing the crews and the
    // cleared ship links are the only effects of the command.
    SplitCrews(*A, *B);
    if (differentOwners) B->pursuitTarget = SHIP_NONE;
}
