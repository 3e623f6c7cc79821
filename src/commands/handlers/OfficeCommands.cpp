// The political commands. Each one checks every index and amount before it changes anything,
// so that a command refused on one machine is refused on all of them.
#include "commands/handlers/OfficeCommands.h"

#include <algorithm>
#include <cmath>

#include "commands/handlers/HandlerSupport.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetManager.h"
#include "fleet/PrinceRelations.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

using handlers::EventOfType;
using handlers::MerchantAt;
using handlers::TownAt;

namespace {
// The strength of a ship with the lightest gun: the outrigger terms count from it.
constexpr int32_t kFirstOutriggerWeapon = 9;
// Three flag bits, and one of them is enough: a town with none of the three has its council
// matters settled on the spot in ExecuteCouncilMatter.
constexpr uint32_t kTownHasCouncil = 0xE0;
constexpr uint8_t kMayorStateVacant = 6;
// Length of boughtVotes that the loops below walk, and the bound for a seat number taken from a
// command.
constexpr uint8_t kSeatCount = 4;
// Booking categories of the town's account: a payment into the treasury, a withdrawal.
constexpr uint32_t kBookPaidIn = 3;
constexpr uint32_t kBookDrawn = 9;
// What the tavern informer asks at most: 100 for each of the eight career stages.
constexpr int32_t kInformerPriceMax = 800;
// Larger offence numbers in a command are cut down to this one rather than refused.
constexpr uint8_t kOffenceKindMax = 7;

// Vote tallies live in single bytes, so they stop at the top instead of wrapping: 254 + 3 becomes
// 255, not 1.
uint8_t Clamp8(uint32_t v) {
    return static_cast<uint8_t>(std::min<uint32_t>(v, 255));
}
// A day is 256 ticks and the low byte is the time of day, so clearing it gives midnight: tick 1000
// becomes 768.
uint32_t DayStart(uint32_t tick) {
    return tick & ~0xFFu;
}
bool DueToday(const ScheduledEvent& e, uint32_t now) {
    return DayStart(e.due) == DayStart(now);
}
// A town number outside the table counts as stage 0, which fails the stage checks of the callers
// instead of reading past the array.
uint8_t CareerStageIn(const CMerchant& m, uint32_t town) {
    return town < MERCHANT_TOWNS ? m.careerStage[town] : 0;
}
// Council seats of all towns that the merchant's bribes hold.
uint32_t CountSeatsHeld(uint32_t merchant) {
    uint32_t seats = 0;
    for (uint32_t t = 0; t < g_World.townCount; ++t)
        for (uint8_t k = 0; k < kSeatCount; ++k)
            if (g_World.towns[t].boughtVotes[k] == merchant) ++seats;
    return seats;
}
// Seats in one town only. ExecuteAcceptBribe uses it for the limit of two seats per town and
// ExecuteCouncilVote for the weight of bought votes.
uint32_t CountSeatsHeldIn(const CTown& town, uint32_t merchant) {
    uint32_t seats = 0;
    for (uint8_t k = 0; k < kSeatCount; ++k)
        if (town.boughtVotes[k] == merchant) ++seats;
    return seats;
}

// Ships lying in the town: in port and not leaving.
bool LiesIn(const CShip& s, uint32_t town) {
    // The comparison depends on the order of the ship states: those below SHIP_TO_SHIPYARD count
    // as lying in port, except SHIP_LEAVING. A new state put in below that value would count too.
    return s.currentTown == town && s.state < SHIP_TO_SHIPYARD && s.state != SHIP_LEAVING;
}

// The material of an overland-road task by its index, or by a good number above 3.
uint32_t MaterialIndex(uint8_t material) {
    // Values 0 to 3 are taken as indices before any good is looked at, so a good with such a
    // number cannot be named by its good number here. A good that is not listed falls to index 3.
    if (material <= 3) return material;
    switch (material) {
    case GOOD_TIMBER:
        return 0;
    case GOOD_BRICKS:
        return 1;
    case GOOD_IRON_GOODS:
        return 2;
    default:
        return 3;
    }
}
// The order must match MaterialIndex. The same index also picks the count byte and the two high
// bits in the task event, so reordering would mix up deliveries already counted.
constexpr uint8_t kMaterialGoods[4] = {GOOD_TIMBER, GOOD_BRICKS, GOOD_IRON_GOODS, GOOD_HEMP};
constexpr uint32_t kDeliveredMax = 1023; // the count is ten bits wide
} // namespace

// The bit is the merchant's place among the human merchants, not his number: if merchants 0 and 3
// are human, merchant 3 gets bit value 2. Voter masks are one byte, so a ninth human gets 0, which
// the voting commands treat as no right to vote.
uint8_t GetHumanVoterBit(uint32_t merchant) {
    const CMerchant* m = MerchantAt(merchant);
    if (!m || m->aiKind != 0) return 0;
    uint32_t before = 0;
    for (uint32_t i = 0; i < merchant; ++i)
        if (g_World.merchants[i].aiKind == 0) ++before;
    return before < 8 ? static_cast<uint8_t>(1u << before) : 0;
}

// Returns the first election or diet in the queue that falls on the current day. The caller must
// look at the event's type, as the two keep their tallies in different bytes.
uint16_t FindTodaysVote(const CEventQueue& queue) {
    const uint32_t now = g_World.tick;
    uint32_t guard = 0;
    // The guard limits the walk to as many steps as the queue has slots, so a chain that runs in a
    // circle cannot hang the game.
    for (uint16_t s = queue.GetHead(); s != EVENT_NONE && guard++ < queue.GetCapacity();) {
        const ScheduledEvent* e = queue.GetEvent(s);
        if (!e) break;
        // Stopping here relies on the queue being linked in order of due tick; nothing behind a
        // later day can be due today.
        if (DayStart(e->due) > DayStart(now)) break;
        if ((e->type == EREIGNIS_AELDERMANNWAHL || e->type == EREIGNIS_HANSETAG) && DueToday(*e, now))
            return s;
        s = e->next;
    }
    return EVENT_NONE;
}

// Finds the town's first meeting due no later than today. mayVote is set false at the start, so it
// is also valid when no meeting is found.
uint16_t FindCouncilMeetingToday(const CEventQueue& queue, uint32_t town, uint32_t merchant, bool& mayVote) {
    mayVote = false;
    const uint32_t now = g_World.tick;
    uint32_t guard = 0;
    for (uint16_t s = queue.GetHead(); s != EVENT_NONE && guard++ < queue.GetCapacity();) {
        const ScheduledEvent* e = queue.GetEvent(s);
        if (!e) break;
        if (DayStart(e->due) > DayStart(now)) break;
        if (e->type == EREIGNIS_STADTRATSSITZUNG && e->U8(12) == town) {
            const uint8_t bit = GetHumanVoterBit(merchant);
            // Byte 19 of a meeting holds one bit per human merchant who may still vote;
            // ExecuteCouncilVote clears it once he has.
            mayVote = bit != 0 && (e->U8(19) & bit) != 0;
            return s;
        }
        s = e->next;
    }
    return EVENT_NONE;
}

// Gives the start of the first day, from the wanted one on, that the walk finds clear of an
// alderman election, a diet seated in this town or another meeting of this town. It only proposes
// a day; the caller schedules the event.
uint32_t FindFreeMeetingDay(const CEventQueue& queue, uint32_t tick, uint32_t town) {
    uint32_t proposal = DayStart(tick);
    uint32_t guard = 0;
    for (uint16_t s = queue.GetHead(); s != EVENT_NONE && guard++ < queue.GetCapacity();) {
        const ScheduledEvent* e = queue.GetEvent(s);
        if (!e) break;
        const bool blocking = e->type == EREIGNIS_AELDERMANNWAHL ||
                              (e->type == EREIGNIS_HANSETAG && e->U8(8) == town) ||
                              (e->type == EREIGNIS_STADTRATSSITZUNG && e->U8(12) == town);
        if (blocking) {
            // The first test keeps the unsigned subtraction from wrapping for events before the
            // proposal. A clash moves the proposal two days past the start of the blocking day:
            // with proposal 768 and an election due at 900 it becomes 768 plus two days. Later
            // events are then tested against the new day.
            if (e->due >= proposal && e->due - proposal < TICKS_PER_DAY)
                proposal = DayStart(e->due) + 2 * TICKS_PER_DAY;
        } else if (e->due > proposal + TICKS_PER_DAY) {
            break;
        }
        s = e->next;
    }
    return proposal;
}

// A merchant holds one open task at a time, so the first match is enough. ExecuteTakeAldermanTask
// depends on this to refuse a second one. The walk has no end by date, since a task may be due at
// any time ahead.
uint16_t FindAldermanTaskOfMerchant(const CEventQueue& queue, uint32_t merchant) {
    // An untaken task carries a holder number outside the merchant range, so such a number must
    // not be searched for: it would match a task nobody holds.
    if (merchant >= g_World.merchantCount) return EVENT_NONE;
    uint32_t guard = 0;
    for (uint16_t s = queue.GetHead(); s != EVENT_NONE && guard++ < queue.GetCapacity();) {
        const ScheduledEvent* e = queue.GetEvent(s);
        if (!e) break;
        if (e->type == EREIGNIS_ELDERMANNAUFGABE && e->U8(TASK_HOLDER) == merchant &&
            e->U8(TASK_KIND) < TASK_STATE_CLOSED)
            return s;
        s = e->next;
    }
    return EVENT_NONE;
}

// 55: A merchant, B town, C fee.
void ExecuteJoinGuild(GameCommand& c) {
    CMerchant* m = MerchantAt(c.params[0]);
    const int32_t fee = static_cast<int32_t>(c.params[2]);
    // Money travels as an unsigned word; read as signed, a huge value turns negative and is
    // refused here.
    if (!m || fee < 0) return;
    // A player pays what the guild asks of him; computer merchants keep their own bargain.
    const CTown* town = TownAt(c.params[1]);
    // The asked fee is a lower bound only: a player may pay more but not less, and he needs a
    // valid town for the fee to be known.
    if (m->aiKind == 0 && (!town || fee < town->GetGuildFee(c.params[0]))) return;
    m->BecomeResident(static_cast<uint16_t>(c.params[0]), c.params[1], fee);
}

// 57: A merchant, B tick of the visit.
void ExecuteBathHouseVisit(GameCommand& c) {
    CMerchant* m = MerchantAt(c.params[0]);
    if (!m) return;
    m->bathHouseValue = static_cast<int32_t>(c.params[1]);
}

// 59: u16 at 4 the task slot, u16 at 6 units, byte 8 town, byte 9 merchant, byte 10 material.
void ExecuteAldermanDelivery(GameCommand& c) {
    const uint16_t slot = c.GetU16(4);
    const uint32_t wanted = c.GetU16(6);
    const uint8_t town = c.GetByte(8);
    const uint8_t merchant = c.GetByte(9);
    // The slot was chosen when the command was sent, so its event type is checked again at the
    // moment of execution.
    ScheduledEvent* e = EventOfType(slot, EREIGNIS_ELDERMANNAUFGABE);
    CMerchant* m = MerchantAt(merchant);
    if (!e || !m || !TownAt(town) || wanted == 0) return;
    // Only the holder of an overland route task may deliver, and the next check allows only the
    // two towns at the ends of the route.
    if (e->U8(TASK_KIND) != TASK_OVERLAND_ROUTE || e->U8(TASK_HOLDER) != merchant) return;
    if (e->U8(16) != town && e->U8(17) != town) return;
    if (e->U8(18) == 0) return;

    const uint32_t index = MaterialIndex(c.GetByte(10));
    const uint8_t good = kMaterialGoods[index];
    // Stocks and cargo are kept in finer units than the delivery, so the amounts below are divided
    // by this unit and only whole units are taken.
    const int32_t unit = GetSaleUnit(good);
    // The ten-bit count is split: the low eight bits in byte 20 + index, the top two in byte 19 at
    // bit 2 * index. For bricks (index 1) a count of 600 is 88 in byte 21 and the value 2 in bits
    // 2 and 3 of byte 19.
    const uint32_t countBefore = e->U8(20 + index) | (((e->U8(19) >> (2 * index)) & 3u) << 8);
    // Only what still fits the count is taken: with 1000 units delivered and 50 wanted, 23 are
    // accepted. The subtraction cannot go below zero because the count has ten bits.
    uint32_t rest = std::min<uint32_t>(wanted, kDeliveredMax - countBefore);
    uint32_t delivered = 0;

    // The merchant's trading office in the town gives first; his ships make up only the rest.
    if (CKontor* k = g_World.GetOrCreateKontor(merchant, town, false)) {
        // A stock at or below zero counts as nothing, since a negative value turned unsigned would
        // look like a huge supply.
        const uint32_t have =
            k->goods.stock[good] > 0 ? static_cast<uint32_t>(k->goods.stock[good] / unit) : 0;
        const uint32_t n = std::min(rest, have);
        k->goods.stock[good] -= static_cast<int32_t>(n) * unit;
        rest -= n;
        delivered += n;
    }
    uint32_t guard = 0;
    // Follows the merchant's chain of ships until the order is filled or the chain ends with a
    // number beyond the last ship.
    for (uint16_t i = m->firstShip; rest > 0 && i < g_FleetManager.GetShipCount() && guard++ < 0xFFFF;) {
        CShip& s = *g_FleetManager.GetShip(i);
        // Ships with route flag bit 0 set are passed over and keep their cargo.
        if (LiesIn(s, town) && (s.routeFlags & 1) == 0 && s.cargo[good] > 0) {
            const uint32_t n = std::min(rest, static_cast<uint32_t>(s.cargo[good] / unit));
            if (n > 0) {
                s.cargo[good] -= static_cast<int32_t>(n) * unit;
                // The load is derived from the cargo, so it has to be worked out again after goods
                // are taken, and the change flag set with it.
                s.RecalcLoad();
                s.SetFlags(SHIPCHG_CARGO);
                rest -= n;
                delivered += n;
            }
        }
        i = s.nextOfOwner;
    }

    const uint32_t count = countBefore + delivered;
    e->SetU8(20 + index, static_cast<uint8_t>(count & 0xFF));
    // Only this material's two bits are replaced; the other three materials keep theirs in the
    // same byte.
    const uint8_t high =
        static_cast<uint8_t>((e->U8(19) & ~(3u << (2 * index))) | (((count >> 8) & 3u) << (2 * index)));
    e->SetU8(19, high);
}

// 62: A merchant, B new home town, C cost.
void ExecuteMoveHomeTown(GameCommand& c) {
    const uint32_t merchant = c.params[0];
    const uint32_t newTown = c.params[1];
    const int32_t cost = static_cast<int32_t>(c.params[2]);
    CMerchant* m = MerchantAt(merchant);
    CTown* to = TownAt(newTown);
    // The new home must be a Hanseatic town other than the present one. Merchants with bit 4 in
    // aiKind cannot move.
    if (!m || !to || newTown == m->homeTown || (m->aiKind & 4) != 0 || (to->flags & TOWN_HANSEATIC) == 0)
        return;
    if (cost < 0 || cost > m->cash) return;

    const uint32_t oldTown = m->homeTown;
    // The letter is put together before the home town changes, because it names the old town and
    // the career stage held there.
    PlayerMessage letter;
    letter.type = BRIEFSINN_WOHNORTWECHSEL;
    letter.subject = static_cast<uint8_t>(newTown);
    letter.SetU16(8, static_cast<uint16_t>(merchant));
    letter.SetU16(10, static_cast<uint16_t>(oldTown));
    // Rank and stage share one word, the stage in the low three bits: rank 3 with stage 5 gives
    // 29.
    letter.SetU16(12, static_cast<uint16_t>((m->GetRank() * 8u + CareerStageIn(*m, oldTown)) & 0x7FF));
    g_MessageQueue.Post(MESSAGE_TO_NEWS, letter);

    m->homeTown = static_cast<uint8_t>(newTown);
    if (CTown* from = TownAt(oldTown)) {
        // A mayor who moves away gives up his office in the old town, and only in a town with a
        // council. The office must be empty before his standing there is worked out again.
        if (from->lordMayor == merchant && (from->flags & kTownHasCouncil) != 0) {
            from->lordMayor = BYTE_NONE;
            from->councilByte = kMayorStateVacant;
            m->UpdateTownStanding(oldTown);
        }
    }
    m->cash -= cost;
    m->totalMiscExpenses += cost;
    // The count of resident merchants moves along with him, so both towns have to be changed
    // together. The table may be absent, in which case nothing is counted.
    if (g_World.princeRelations) {
        if (oldTown < g_World.townCount) g_World.princeRelations[oldTown].CountMerchantsAtTown(false);
        if (newTown < g_World.townCount) g_World.princeRelations[newTown].CountMerchantsAtTown(true);
    }
    // The alderman's seat follows his household only if it stood in the town he leaves.
    if (g_World.alderman == merchant && g_World.aldermanSeatTown == oldTown)
        g_World.aldermanSeatTown = static_cast<uint8_t>(newTown);
}

// 63: A merchant, B choice.
void ExecuteCastVote(GameCommand& c) {
    const uint32_t merchant = c.params[0];
    const uint32_t choice = c.params[1];
    CMerchant* m = MerchantAt(merchant);
    if (!m) return;
    // For elections and diets the stage in the home town counts; a council vote uses the stage in
    // the meeting's own town instead.
    const uint8_t stage = CareerStageIn(*m, m->homeTown);
    if (stage < 4) return;
    const uint16_t slot = FindTodaysVote(g_EventQueue);
    ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    const uint8_t bit = GetHumanVoterBit(merchant);
    if (!e || bit == 0) return;
    // Stages 4 and 5 give one vote, stage 6 two and stage 7 or more three.
    const uint32_t weight = stage >= 7 ? 3 : stage == 6 ? 2 : 1;
    const uint32_t seats = CountSeatsHeld(merchant);

    if (e->type == EREIGNIS_AELDERMANNWAHL) {
        // A cleared bit means the merchant has voted already or was not admitted, so sending the
        // command twice counts once.
        if ((e->U8(20) & bit) == 0) return;
        // The right to vote is used up before the choice is looked at, so a choice of 4 or more
        // counts as an abstention and cannot be followed by a real vote.
        e->SetU8(20, static_cast<uint8_t>(e->U8(20) & ~bit));
        // This byte is the divisor in the next step; zero is raised to one and stays so in the
        // event.
        if (e->U8(22) == 0) e->SetU8(22, 1);
        // Bought seats count by the ratio of bytes 21 and 22, rounded down: 5 seats at 3 to 2 give
        // 7.
        const uint32_t bonus = seats * e->U8(21) / e->U8(22);
        if (choice < 4) {
            const uint32_t counted = e->U8(12 + choice);
            const uint32_t pending = e->U8(16 + choice);
            // The bonus may fill only what the candidate's two tallies leave below 255, measured
            // before the weight of this vote is added. With 200 counted and 50 pending, a bonus of
            // 10 adds 5.
            const uint32_t room = counted + pending < 255 ? 255 - (counted + pending) : 0;
            e->SetU8(12 + choice, Clamp8(counted + weight));
            e->SetU8(16 + choice, Clamp8(pending + std::min(bonus, room)));
        }
    } else {
        // The diet keeps its voter mask in byte 22, where the election keeps its divisor.
        if ((e->U8(22) & bit) == 0) return;
        e->SetU8(22, static_cast<uint8_t>(e->U8(22) & ~bit));
        // Choices 0 and 1 have personal votes in bytes 18 and 19 and bought seats in 16 and 17.
        // Anything else goes to bytes 20 and 21, the latter stopping at 250.
        if (choice <= 1) {
            e->SetU8(18 + choice, Clamp8(e->U8(18 + choice) + weight));
            e->SetU8(16 + choice, Clamp8(e->U8(16 + choice) + seats));
        } else {
            e->SetU8(20, Clamp8(e->U8(20) + weight));
            e->SetU8(21, static_cast<uint8_t>(std::min<uint32_t>(e->U8(21) + seats, 250)));
        }
    }
}

// 66: A seat, B merchant, C bribe, D town.
void ExecuteAcceptBribe(GameCommand& c) {
    const uint32_t seat = c.params[0];
    const uint32_t merchant = c.params[1];
    const int32_t bribe = static_cast<int32_t>(c.params[2]);
    CMerchant* m = MerchantAt(merchant);
    CTown* t = TownAt(c.params[3]);
    if (!m || !t || seat >= kSeatCount) return;
    // Any offer from the least the councillor can ask now up to the money the merchant has.
    if (bribe <= 0 || bribe < t->GetLowestCouncillorVotePrice(merchant, seat) || bribe > m->cash) return;
    // The money is spent and the reputation gained even when the seat does not change hands. A
    // merchant who already holds two seats in this town gets no third.
    m->cash -= bribe;
    m->totalMiscExpenses += bribe;
    m->AddDonationReputation(c.params[3], static_cast<float>(bribe));
    if (CountSeatsHeldIn(*t, merchant) < 2) t->boughtVotes[seat] = static_cast<uint8_t>(merchant);
}

// 67: A seat, B merchant, D town. The seat stays as it was: the councillor merely said no.
void ExecuteRefuseBribe(GameCommand& c) {
    CMerchant* m = MerchantAt(c.params[1]);
    if (!m || !TownAt(c.params[3])) return;
    m->LoseReputationTwo(c.params[3]);
}

// 68: A town, B ship, C service value (weekly wage).
void ExecuteShipToTownService(GameCommand& c) {
    CTown* t = TownAt(c.params[0]);
    const int32_t wage = static_cast<int32_t>(c.params[2]);
    if (!t || wage < 0) return;
    CFleetManager& fm = g_FleetManager;
    // The ship in service is released before the new one is checked, so a town has at most one. A
    // ship number out of range therefore just ends the present service.
    if (CShip* old = t->hiredShip < fm.GetShipCount() ? fm.GetShip(t->hiredShip) : nullptr)
        old->ReturnFromTownService();
    t->hiredShip = SHIP_NONE;
    // The whole 32-bit number is compared before it is narrowed; otherwise 65536 would pass as
    // ship 0.
    CShip* s = c.params[1] < fm.GetShipCount() ? fm.GetShip(static_cast<uint16_t>(c.params[1])) : nullptr;
    // The ship must lie in this very town with nothing to do, and the next check turns away ships
    // that belong to a convoy.
    if (!s || s->currentTown != c.params[0] || (s->state != SHIP_IDLE && s->state != SHIP_WAITING)) return;
    if (fm.GetConvoy(s->convoy)) return;
    s->SetFlags(0xA0);
    s->state = SHIP_HARBOUR_OUT;
    // It leaves harbour at half its speed, with the state counter started afresh.
    s->currentSpeed = static_cast<int32_t>(s->Speed() / 2);
    s->stateCounter = 0;
    // The town pays no more than it offers, whatever the sender wrote.
    t->hiredShipWage =
        std::min<int32_t>(wage, ComputeOutriggerTerms(AverageArmedStrength(), t->population).weeklyPay);
    t->hiredShip = static_cast<uint16_t>(c.params[1]);
}

// Averages over the ships in the merchants' chains whose weapon strength is above zero; unarmed
// ships would pull the figure down. The result is rounded down and is 0 if nobody is armed.
int32_t AverageArmedStrength() {
    int64_t sum = 0;
    int64_t count = 0;
    CFleetManager& fm = g_FleetManager;
    for (uint32_t m = 0; m < g_World.merchantCount; ++m) {
        uint32_t guard = 0;
        for (uint16_t s = g_World.merchants[m].firstShip;
             s < fm.GetShipCount() && guard++ < fm.GetShipCount(); s = fm.ships[s].nextOfOwner) {
            if (fm.ships[s].weaponStrength <= 0) continue;
            sum += fm.ships[s].weaponStrength;
            ++count;
        }
    }
    return count ? static_cast<int32_t>(sum / count) : 0;
}

// Example: average strength 109 and population 2000. The root of 100 * 5.6 is 23.66, so required
// is 25; weekly pay is 20 + 250 + 100 = 370; threshold is 529 / 5.6 rounded down, 94, plus 10,
// giving 104. The threshold turns the formula for required round, so a change to one needs the
// same change in the other.
OutriggerTerms ComputeOutriggerTerms(int32_t averageStrength, int32_t population) {
    OutriggerTerms t;
    // Raising the average to at least 9 keeps the root's argument from going negative. Weak
    // averages then end at the minimum of 20 required.
    const int32_t v = std::max(averageStrength, kFirstOutriggerWeapon);
    t.required = std::max(
        static_cast<int32_t>(static_cast<int16_t>(std::sqrt((v - kFirstOutriggerWeapon) * 5.6) + 2)), 20);
    t.weeklyPay = static_cast<uint16_t>(population / 100 + 10 * t.required + 100);
    const double s2 = static_cast<double>(t.required - 2);
    t.threshold = static_cast<int32_t>(s2 * s2 / 5.6) + kFirstOutriggerWeapon + 1;
    return t;
}

// 69: A merchant, B option.
void ExecuteElectionCandidate(GameCommand& c) {
    if (CMerchant* m = MerchantAt(c.params[0])) m->SetElectionCandidate(static_cast<int32_t>(c.params[1]));
}

// 70: A merchant, B town, D override.
void ExecuteInstallMayor(GameCommand& c) {
    const uint32_t merchant = c.params[0];
    CMerchant* m = MerchantAt(merchant);
    CTown* t = TownAt(c.params[1]);
    // A mayor who is a merchant cannot be replaced by this command; a number outside the merchant
    // range means the office is open.
    if (!m || !t || t->lordMayor < g_World.merchantCount) return;
    // The stage is read in the merchant's home town, whichever town is named. The override value
    // in D skips that test but not the one for a sitting mayor.
    if (CareerStageIn(*m, m->homeTown) >= 5 || c.params[3] == MAYOR_OVERRIDE_VALUE)
        t->lordMayor = static_cast<uint8_t>(merchant);
}

// 71: A merchant, B town, C pay in (non-zero) or draw, D amount.
void ExecuteTownTreasury(GameCommand& c) {
    const uint32_t merchant = c.params[0];
    CMerchant* m = MerchantAt(merchant);
    CTown* t = TownAt(c.params[1]);
    int32_t amount = static_cast<int32_t>(c.params[3]);
    if (!m || !t || amount < 0) return;
    if (c.params[2] != 0) {
        // Any merchant may pay in, up to the cash he has; only withdrawals depend on office.
        if (amount > m->cash) return;
        t->BookAmount(amount, kBookPaidIn);
        m->cash -= amount;
        m->totalMiscExpenses += amount;
        return;
    }
    // Only the town's Lord Mayor may take money out of its treasury.
    if (t->lordMayor != merchant) return;
    // A besieged town's coffers stay shut.
    if (t->flags & (TOWN_BESIEGED | TOWN_BESIEGED_LAND)) return;
    // A withdrawal is cut to what the treasury holds: asking 5000 of 3000 gives 3000, and an empty
    // or indebted treasury gives 0. The category passed to BookAmount marks the direction, as the
    // amount is positive both ways.
    amount = t->treasury > 0 ? std::min(amount, t->treasury) : 0;
    t->BookAmount(amount, kBookDrawn);
    m->cash += amount;
    m->totalMiscIncome += amount;
}

// 72: A tick, B value, byte 12 town, byte 13 kind, bytes 14..16 details.
void ExecuteCouncilMatter(GameCommand& c) {
    const uint8_t town = c.GetByte(12);
    const uint8_t kind = c.GetByte(13);
    CTown* t = TownAt(town);
    if (!t || kind >= 32) return;
    // Without a council there is no meeting: a special tax (kind 0) is scheduled for the next
    // tick, a tax rate (kind 3) takes effect at once, and other kinds are dropped.
    if ((t->flags & kTownHasCouncil) == 0) {
        if (kind == 0) {
            if (ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + 1, EREIGNIS_BESONDERESTEUER)) {
                e->SetU32(8, c.params[1]);
                e->SetU8(12, town);
            }
        } else if (kind == 3) {
            t->SetTaxRate(c.GetByte(14));
        }
        return;
    }
    // The wanted tick is only a starting point; the meeting lands on the first day found free.
    const uint32_t due = FindFreeMeetingDay(g_EventQueue, c.params[0], town);
    if (ScheduledEvent* e = g_EventQueue.Schedule(due, EREIGNIS_STADTRATSSITZUNG)) {
        // Bytes 14 to 19 are not filled here: they are the vote tallies and the voter mask that
        // ExecuteCouncilVote works on.
        e->SetU32(8, c.params[1]);
        e->SetU8(12, town);
        e->SetU8(13, kind);
        e->SetU8(20, c.GetByte(14));
        e->SetU8(21, c.GetByte(15));
        e->SetU8(22, c.GetByte(16));
    }
}

// 73: A merchant, B town, C vote (0 yes, 1 no, other abstain).
void ExecuteCouncilVote(GameCommand& c) {
    const uint32_t merchant = c.params[0];
    CMerchant* m = MerchantAt(merchant);
    CTown* t = TownAt(c.params[1]);
    if (!m || !t) return;
    bool mayVote = false;
    const uint16_t slot = FindCouncilMeetingToday(g_EventQueue, c.params[1], merchant, mayVote);
    ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    if (!e || !mayVote) return;
    const uint8_t stage = CareerStageIn(*m, c.params[1]);
    // Two votes begin at stage 5 here, not at 6 as in ExecuteCastVote, and there is no lowest
    // stage.
    const uint32_t weight = stage >= 7 ? 3 : stage >= 5 ? 2 : 1;
    // Everything from 2 upward is one abstention, which also keeps the index within the two tables
    // below.
    const uint32_t vote = std::min<uint32_t>(c.params[2], 2);
    static const uint8_t kTally[3] = {16, 17, 18};
    // Bought seats have bytes of their own for yes and no but share byte 18 for abstentions. At
    // stage 5 with two seats, a yes adds 2 to byte 16 and 2 to byte 14; an abstention adds 4 to
    // byte 18.
    static const uint8_t kSeatTally[3] = {14, 15, 18};
    e->SetU8(kTally[vote], Clamp8(e->U8(kTally[vote]) + weight));
    // Clearing the bit makes FindCouncilMeetingToday report no right to vote from now on, so a
    // repeated command has no effect.
    e->SetU8(19, static_cast<uint8_t>(e->U8(19) & ~GetHumanVoterBit(merchant)));
    const uint32_t seats = CountSeatsHeldIn(*t, merchant);
    e->SetU8(kSeatTally[vote], Clamp8(e->U8(kSeatTally[vote]) + seats));
}

// 74: A tick, B reason slot, C topic (6 cancels).
void ExecuteCallDiet(GameCommand& c) {
    const uint32_t reasonSlot = c.params[1];
    const uint32_t topic = c.params[2];
    ScheduledEvent* reason = EventOfType(reasonSlot, EREIGNIS_HANSETAGGRUND);
    // A reason already taken up (its word cleared) cannot call a second diet.
    if (!reason || reason->U32(8) == 0 || topic > 6) return;
    CWorld& w = g_World;
    if (topic == 6) {
        // Dropping the reason costs a human alderman reputation in the Hanse towns, unless byte 12
        // is 6 or byte 19 is 5 or 6.
        if (reason->U8(12) != 6 && reason->U8(19) != 5 && reason->U8(19) != 6 &&
            w.alderman < w.merchantCount && w.merchants[w.alderman].aiKind == 0)
            w.merchants[w.alderman].LoseReputationInHanseTowns();
        reason->SetU32(8, 0);
        return;
    }
    // The details are copied out before the diet is scheduled, because the pointer to the reason
    // may no longer hold afterwards.
    const uint8_t bytes[5] = {reason->U8(18), reason->U8(19), reason->U8(12), reason->U8(20), reason->U8(21)};
    // The diet is never called at short notice: an earlier tick is raised to a week from now, then
    // set back to the start of that day.
    const uint32_t due = DayStart(std::max(c.params[0], w.tick + TICKS_PER_WEEK));
    ScheduledEvent* diet = g_EventQueue.Schedule(due, EREIGNIS_HANSETAG);
    // If no event could be scheduled, the reason is left open and can be used for another try.
    if (!diet) return;
    diet->SetU8(8, w.aldermanSeatTown);
    for (uint32_t i = 0; i < 5; ++i)
        diet->SetU8(9 + i, bytes[i]);
    diet->SetU8(14, static_cast<uint8_t>(topic));
    // Scheduling may have moved the slots: look the reason up again.
    g_EventQueue.GetEvent(reasonSlot)->SetU32(8, 0);

    PlayerMessage letter;
    letter.type = BRIEFSINN_HANSETAG_ANKUENDIGUNG;
    letter.subject = w.aldermanSeatTown;
    const GameDate date = GetDateFromTick(due);
    letter.SetU8(8, date.day);
    letter.SetU8(9, date.month);
    letter.SetU8(10, bytes[0]);
    // Two values share the byte, the topic in the upper half: detail 3 with topic 2 gives 35. They
    // can be told apart only while the detail stays below 16.
    letter.SetU8(11, static_cast<uint8_t>(bytes[1] + 16 * topic));
    if (bytes[1] == 0) letter.SetU8(12, bytes[2]);
    if (w.alderman < w.merchantCount) {
        const CMerchant& a = w.merchants[w.alderman];
        letter.SetU8(13, a.GetRank());
        letter.SetU8(14, a.firstName);
        letter.SetU8(15, a.familyName);
    } else if (const CTown* seat = TownAt(w.aldermanSeatTown)) {
        // When no merchant is alderman, the number counts down from 255 to pick a councillor of
        // the seat town: 255 is member 0, 254 member 1 and 252 member 3.
        const uint32_t member = (255u - w.alderman) % 4;
        letter.SetU8(13, seat->councilRanks[member]);
        letter.SetU8(14, seat->councilFirstNames[member]);
        letter.SetU8(15, seat->councilFamilyNames[member]);
    }
    g_MessageQueue.Post(MESSAGE_TO_ALL, letter);
}

// 75: A merchant, B task slot.
void ExecuteTakeAldermanTask(GameCommand& c) {
    const uint32_t merchant = c.params[0];
    CMerchant* m = MerchantAt(merchant);
    ScheduledEvent* e = EventOfType(c.params[1], EREIGNIS_ELDERMANNAUFGABE);
    if (!m || !e || m->aldermanEligible == 0) return;
    // A holder within the merchant range means the task is taken; kinds from TASK_STATE_CLOSED on
    // are no longer on offer.
    if (e->U8(TASK_HOLDER) < g_World.merchantCount || e->U8(TASK_KIND) >= TASK_STATE_CLOSED) return;
    if (FindAldermanTaskOfMerchant(g_EventQueue, merchant) != EVENT_NONE) return;
    e->SetU8(TASK_HOLDER, static_cast<uint8_t>(merchant));
    // The task's first activation runs when its event next comes due.
}

// 76: A merchant, B tavern town, C price, D town whose region is learnt.
void ExecuteBuyRegionKnowledge(GameCommand& c) {
    const uint32_t merchant = c.params[0];
    CMerchant* m = MerchantAt(merchant);
    const int32_t price = static_cast<int32_t>(c.params[2]);
    // The upper limit applies to the price in the command, so a sender cannot book a larger
    // expense under this heading; a price of 0 is accepted.
    if (!m || price < 0 || price > kInformerPriceMax || price > m->cash) return;
    m->cash -= price;
    m->totalMiscExpenses += price;
    if (const CTown* about = TownAt(c.params[3])) {
        // The fallbacks 255 here and 254 in the loop differ on purpose: with one shared value, a
        // town off the map would match all other towns off the map.
        const uint8_t region = about->letter < TOWN_SLOTS ? townMapInfoTable[about->letter].region : 255;
        for (uint32_t i = 0; i < g_World.townCount; ++i) {
            const CTown& t = g_World.towns[i];
            const uint8_t r = t.letter < TOWN_SLOTS ? townMapInfoTable[t.letter].region : 254;
            if (r == region) g_World.knowledge.RefreshPlayerKnowledge(i, merchant);
        }
    }
    if (CTown* tavern = TownAt(c.params[1])) tavern->traveller = 255;
}

// 128: A accusation slot, u16 at 8 value a, u16 at 12 value b.
void ExecuteAccusationValues(GameCommand& c) {
    ScheduledEvent* e = EventOfType(c.params[0], EREIGNIS_ANKLAGE);
    if (!e) return;
    // Adds to the accusation the two values in bytes 18 to 21, which ExecuteAccuse leaves alone.
    e->SetU16(18, c.GetU16(8));
    e->SetU16(20, c.GetU16(12));
}

// 129: A accused, byte 8 offence, C delay, byte 16 town of the deed.
void ExecuteAccuse(GameCommand& c) {
    const CMerchant* m = MerchantAt(c.params[0]);
    if (!m) return;
    const uint32_t now = g_World.tick;
    // Due one and a half days after the start of the day reached by the delay: at tick 1000 with a
    // delay of 512, 1512 goes back to 1280 and the case is due at 1664.
    const uint32_t due = DayStart(now + c.params[2]) + 384;
    ScheduledEvent* e = g_EventQueue.Schedule(due, EREIGNIS_ANKLAGE);
    if (!e) return;
    e->SetU8(8, static_cast<uint8_t>(c.params[0]));
    e->SetU8(9, c.GetByte(16));
    e->SetU8(10, 0);
    e->SetU8(11, m->homeTown);
    // The home town is noted at the time of the accusation; a later move does not change the
    // event.
    e->SetU32(12, now);
    e->SetU8(16, std::min(c.GetByte(8), kOffenceKindMax));
    e->SetU8(17, 0);
}

// 132: A tick, bytes 8..11 and 12..17 the reason's details.
void ExecuteDietReason(GameCommand& c) {
    const uint32_t now = g_World.tick;
    // A reason comes up one day from now at the earliest, even if the command names a tick already
    // past.
    ScheduledEvent* e =
        g_EventQueue.Schedule(std::max(c.params[0], now + TICKS_PER_DAY), EREIGNIS_HANSETAGGRUND);
    if (!e) return;
    // The word doubles as the mark of an open reason: ExecuteCallDiet refuses a reason where it is
    // zero and clears it when the reason is settled.
    e->SetU32(8, now);
    for (uint32_t i = 0; i < 6; ++i)
        e->SetU8(12 + i, c.GetByte(12 + i));
    // The tick takes up bytes 8 to 11 of the event, so the command's bytes 8 to 11 move to 18 to
    // 21. ExecuteCallDiet reads them there.
    for (uint32_t i = 0; i < 4; ++i)
        e->SetU8(18 + i, c.GetByte(8 + i));
}

// ---- Builders ----
using command_detail::Make;

GameCommand MakeBathHouseVisitCommand(uint32_t merchant, uint32_t tick) {
    return Make(CMD_BATH_HOUSE_VISIT, merchant, tick);
}
// The parameter words A to D start at offsets 4, 8, 12 and 16, so slot and units share A while
// town, merchant and material lie in B.
GameCommand MakeAldermanDeliveryCommand(uint16_t taskSlot, uint16_t units, uint8_t town, uint8_t merchant,
                                        uint8_t material) {
    GameCommand c = Make(CMD_ALDERMAN_DELIVERY);
    c.SetU16(4, taskSlot);
    c.SetU16(6, units);
    c.SetByte(8, town);
    c.SetByte(9, merchant);
    c.SetByte(10, material);
    return c;
}
GameCommand MakeMoveHomeTownCommand(uint32_t merchant, uint32_t town, int32_t cost) {
    return Make(CMD_MOVE_HOME_TOWN, merchant, town, static_cast<uint32_t>(cost));
}
GameCommand MakeCastVoteCommand(uint32_t merchant, uint32_t choice) {
    return Make(CMD_CAST_VOTE, merchant, choice);
}
GameCommand MakeAcceptBribeCommand(uint32_t seat, uint32_t merchant, int32_t bribe, uint32_t town) {
    return Make(CMD_ACCEPT_BRIBE, seat, merchant, static_cast<uint32_t>(bribe), town);
}
// C, where the accepting command carries the bribe, stays 0 so that the town is in D for both
// answers.
GameCommand MakeRefuseBribeCommand(uint32_t seat, uint32_t merchant, uint32_t town) {
    return Make(CMD_REFUSE_BRIBE, seat, merchant, 0, town);
}
GameCommand MakeShipToTownServiceCommand(uint32_t town, uint32_t ship, uint32_t serviceValue) {
    return Make(CMD_SHIP_TO_TOWN_SERVICE, town, ship, serviceValue);
}
GameCommand MakeElectionCandidateCommand(uint32_t merchant, uint32_t option) {
    return Make(CMD_ELECTION_CANDIDATE, merchant, option);
}
// Passing MAYOR_OVERRIDE_VALUE as the last argument lets the handler skip the career check; C is
// left 0.
GameCommand MakeInstallMayorCommand(uint32_t merchant, uint32_t town, uint32_t overrideValue) {
    return Make(CMD_INSTALL_MAYOR, merchant, town, 0, overrideValue);
}
GameCommand MakeTownTreasuryCommand(uint32_t merchant, uint32_t town, bool payIn, int32_t amount) {
    return Make(CMD_TOWN_TREASURY, merchant, town, payIn ? 1 : 0, static_cast<uint32_t>(amount));
}
// The first four bytes fill word C and b16 is the lowest byte of D; the handler copies the last
// three to bytes 20 to 22 of the meeting.
GameCommand MakeCouncilMatterCommand(uint32_t tick, uint32_t value, uint8_t town, uint8_t kind, uint8_t b14,
                                     uint8_t b15, uint8_t b16) {
    GameCommand c = Make(CMD_COUNCIL_MATTER, tick, value);
    c.SetByte(12, town);
    c.SetByte(13, kind);
    c.SetByte(14, b14);
    c.SetByte(15, b15);
    c.SetByte(16, b16);
    return c;
}
GameCommand MakeCouncilVoteCommand(uint32_t merchant, uint32_t town, uint32_t vote) {
    return Make(CMD_COUNCIL_VOTE, merchant, town, vote);
}
// The slot must still hold an open reason when the command is carried out; otherwise the handler
// drops it.
GameCommand MakeCallDietCommand(uint32_t tick, uint32_t reasonSlot, uint32_t topic) {
    return Make(CMD_CALL_DIET, tick, reasonSlot, topic);
}
GameCommand MakeTakeAldermanTaskCommand(uint32_t merchant, uint32_t taskSlot) {
    return Make(CMD_ALDERMAN_TASK, merchant, taskSlot);
}
GameCommand MakeBuyRegionKnowledgeCommand(uint32_t merchant, uint32_t tavernTown, int32_t price,
                                          uint32_t town) {
    return Make(CMD_BUY_REGION_KNOWLEDGE, merchant, tavernTown, static_cast<uint32_t>(price), town);
}
// Both values go in as whole words and are read back as the low halves at offsets 8 and 12.
GameCommand MakeAccusationValuesCommand(uint32_t slot, uint16_t a, uint16_t b) {
    return Make(CMD_ACCUSATION_VALUES, slot, a, b);
}
GameCommand MakeAccuseCommand(uint32_t accused, uint8_t offence, uint32_t delay, uint8_t town) {
    return Make(CMD_ACCUSE, accused, offence, delay, town);
}
// The four bytes fill word B, the six fill C and run on into the first half of D. Both arrays must
// have their full length, as they are read without a count.
GameCommand MakeDietReasonCommand(uint32_t tick, const uint8_t bytes8to11[4], const uint8_t bytes12to17[6]) {
    GameCommand c = Make(CMD_DIET_REASON, tick);
    for (uint32_t i = 0; i < 4; ++i)
        c.SetByte(8 + i, bytes8to11[i]);
    for (uint32_t i = 0; i < 6; ++i)
        c.SetByte(12 + i, bytes12to17[i]);
    return c;
}
