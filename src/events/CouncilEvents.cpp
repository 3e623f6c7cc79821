// A town's politics and public works between the players' decisions: the council meeting, the
// extra tax, the grievances the Alderman must bring before a diet, the growth of a founded town,
// the monument to a re-elected Lord Mayor and the walls of a settlement without council.
#include <algorithm>
#include <cmath>

#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/SessionLink.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "fleet/FleetManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace world_events;

namespace {

// A town with any of these flag bits gets no automatic wall extension.
constexpr uint32_t kCouncilBits = 0xE0;
constexpr uint32_t kPopulationTwice = 0x10;
constexpr uint32_t kGrown = 0x100;
constexpr uint8_t kMeetingInterruption = 32;
constexpr uint8_t kDisobeyedInterruption = 33;
constexpr uint32_t kExtraTaxCategory = 2;
constexpr uint8_t kMonumentType = 45;
constexpr uint8_t kWallType = 54;
constexpr uint8_t kLenderHouseType = 37;
constexpr uint8_t kNoMerchant = 255;
constexpr uint32_t kNoAttackCode = 25;

// A day has 256 ticks, so clearing the low byte gives its first tick: 1000 becomes 768.
uint32_t DayStart(uint32_t tick) {
    return tick & ~0xFFu;
}

// Building chains end at any index outside the building list, so a head at or past buildingCount
// means there is no entry.
bool ChainEmpty(const CTown& t, uint16_t head) {
    return head >= t.buildingCount;
}

// The first two extension positions of the plot map that are still open, in order.
bool ExtensionOpen(const CTown& t, uint32_t position) {
    return t.plotMap.IsWallStageStartInside(position);
}

// Offices not held by a merchant store a number counted down from 255: 255 is council seat 0, 254
// seat 1, 252 seat 3, and 251 seat 0 again.
void CouncilMember(const CTown& t, uint32_t value, uint8_t& first, uint8_t& family, uint8_t& rank,
                   uint8_t& stage) {
    const uint32_t k = (255 - value) % 4;
    first = t.councilFirstNames[k];
    family = t.councilFamilyNames[k];
    rank = t.councilRanks[k];
    stage = t.councilStages[k];
}

// Books a loan without a merchant as lender (255). Scheduling may move the slots of the queue, so
// callers must not go on using an event pointer they fetched before.
void ScheduleLoan(uint32_t due, int64_t amount, uint32_t borrower, uint32_t town) {
    if (ScheduledEvent* loan = g_EventQueue.Schedule(due, EREIGNIS_KREDITE)) {
        loan->SetU32(8, static_cast<uint32_t>(amount));
        loan->SetU32(12, DayStart(g_World.tick));
        loan->SetU8(16, kNoMerchant);
        loan->SetU8(17, static_cast<uint8_t>(borrower));
        loan->SetU8(20, static_cast<uint8_t>(town));
    }
}

} // namespace

// ---- Council meeting (type 46) ----

uint32_t HandleCouncilMeetingEvent(CEventQueue& queue, uint16_t slot) {
    // One event serves a whole day by moving its own due tick. The call at tick 0 forecasts the
    // votes, later calls cast them one at a time, and the last call of the day counts them,
    // carries out the decision and returns 0. Bytes 14 and 15 hold the votes still to be cast for
    // and against, 16 and 17 those already cast.
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t town = e->U8(12);
    CTown* t = TownAt(town);
    if (!t) return 0;
    const uint32_t now = g_World.tick;
    const uint32_t timeOfDay = now % 256;
    const uint8_t topic = e->U8(13);
    if (timeOfDay == 0) {
        e->SetU8(16, 0);
        e->SetU8(17, 0);
        e->SetU8(18, 0);
        // Despite its name this is the pool of votes still to be split both ways. Bought votes and
        // those of human councillors are taken out of it: 22 with two bought and one human of
        // stage 5 leaves 18.
        int32_t against = 22;
        for (uint8_t seat : t->boughtVotes)
            if (seat < g_World.merchantCount) --against;
        uint8_t humans = 0;
        uint32_t n = 0;
        for (uint32_t i = 0; i < g_World.merchantCount; ++i) {
            const CMerchant& m = g_World.merchants[i];
            if (m.aiKind != 0) continue;
            const uint8_t stage = town < MERCHANT_TOWNS ? m.careerStage[town] : 0;
            if (stage >= 4) {
                g_Session.RequestInterruption(static_cast<uint16_t>(i), 0, 0, static_cast<uint16_t>(town),
                                              kMeetingInterruption, static_cast<uint16_t>(town));
                against -= stage == 4 ? 1 : stage == 5 ? 2 : 3;
                // The bit is the merchant's position among the human merchants, not the merchant
                // index; there is room for the first eight.
                if (n < 8) humans = static_cast<uint8_t>(humans | (1u << n));
            }
            ++n;
        }
        // Fetched anew after the interruption requests, before the forecast is written.
        e = queue.GetEvent(slot);
        const int32_t f = std::max(against, 4);
        int64_t votesFor;
        switch (topic) {
        case 0: {
            int64_t sum = e->U32(8);
            // The upper bits of taxRate are read as a tick. For 84 days after it, incomeSum84
            // counts on top of the sum asked for and lowers the approval.
            if (now < (t->taxRate >> 8) + 21504) sum += t->incomeSum84;
            const int64_t root =
                static_cast<int64_t>(std::sqrt(static_cast<double>(std::max(t->population, 0))) * 100);
            // Percentage in favour. 10000 inhabitants give a root of 10000; a sum of 40000 then
            // gives 90 - 30000 / 1500 = 70, which is 12 of 18 votes.
            const int64_t x = std::clamp<int64_t>(90 - (sum - root) / 1500, 10, 90);
            votesFor = f * x / 100;
            break;
        }
        case 1:
            // The cases are tested in order of weight: a set byte 21 wins nine tenths, a wall plan
            // still under way leaves at most one vote, production outside the wall brings four
            // fifths. Otherwise the share equals the built-up percentage of the plot map.
            if (e->U8(21))
                votesFor = f * 9 / 10;
            else if (!ChainEmpty(*t, t->wallPlanHead))
                votesFor = f >> 4;
            else if (t->productionInside < t->productionTotal)
                votesFor = f * 4 / 5;
            else
                votesFor = (100 - static_cast<int64_t>(t->plotMap.GetFreePercent())) * f / 100;
            break;
        case 2: {
            const int64_t people = (t->flags & kPopulationTwice) ? 2 * int64_t{t->population} : t->population;
            // Votes in 1024ths, an even split when there are 203 people per guard of the limit.
            // 4000 people and a limit of 20 give 452, so 7 of 18 votes. The ends are held at a
            // tenth and nine tenths.
            const int64_t v = people + 512 - 203 * int64_t{t->guardLimit};
            votesFor = v < 100 ? f / 10 : v > 920 ? f * 9 / 10 : (f * v) >> 10;
            break;
        }
        case 3: {
            const int64_t r = e->U8(20);
            const int64_t c = t->GetTaxRate();
            // Lower rates than the present one are welcome. A rise loses votes with both its size
            // and its height: from 10 to 12 gives 48 * 13 * 10 = 6240 ten-thousandths, 11 of 18
            // votes.
            votesFor = r < c ? f * 9 / 10 : f * ((c - r + 50) * (25 - r) * 10) / 10000;
            break;
        }
        default:
            return 0;
        }
        // The tax formula turns negative for rates a little above 25, and the votes are stored as
        // unsigned bytes.
        votesFor = std::clamp<int64_t>(votesFor, 0, f);
        e->SetU8(14, static_cast<uint8_t>(votesFor));
        e->SetU8(15, static_cast<uint8_t>(f - votesFor));
        e->SetU8(19, humans);
        e->due += 4;
    } else {
        // Read as signed, so that a count below zero is treated as used up.
        int8_t pendingFor = static_cast<int8_t>(e->U8(14));
        int8_t pendingAgainst = static_cast<int8_t>(e->U8(15));
        // Picks the side of the next vote; the side with more weight goes first, pending votes
        // counting three times. With 11 for and 7 against, six votes for are cast before the two
        // sides alternate.
        bool castFor;
        if (pendingAgainst <= 0)
            castFor = pendingFor > 0;
        else if (pendingFor <= 0)
            castFor = false;
        else
            castFor = 3 * pendingFor + e->U8(16) > 3 * pendingAgainst + e->U8(17);
        if (castFor && pendingFor > 0) {
            e->SetU8(14, static_cast<uint8_t>(pendingFor - 1));
            e->SetU8(16, static_cast<uint8_t>(e->U8(16) + 1));
        } else if (!castFor && pendingAgainst > 0) {
            e->SetU8(15, static_cast<uint8_t>(pendingAgainst - 1));
            e->SetU8(17, static_cast<uint8_t>(e->U8(17) + 1));
        }
        // From tick 220 on the event comes back on each tick, so the closing call falls right at
        // the end of the day.
        e->due += timeOfDay < 220 ? 4 : 1;
    }
    // As long as the next call lies later on the same day the meeting goes on.
    if ((e->due % 256) > timeOfDay && DayStart(e->due) == DayStart(now)) return 1;

    // The day is over: the votes are counted.
    const uint32_t mayor = t->lordMayor;
    const uint32_t proposer = e->U8(22);
    if (mayor < g_World.merchantCount || proposer < g_World.merchantCount) {
        PlayerMessage letter = Letter(BRIEFSINN_RATSSITZUNG, static_cast<uint8_t>(town));
        // For a tax vote the letter needs both rates: the present one in the high byte, the
        // proposed one in the low byte. Other topics carry the event's first parameter.
        if (topic == 3)
            letter.SetU16(8, static_cast<uint16_t>(t->GetTaxRate() * 256 + e->U8(20)));
        else
            letter.SetU32(8, e->U32(8));
        letter.SetU16(12, static_cast<uint16_t>(e->U8(16) * 256 + e->U8(17)));
        letter.SetU16(14, topic);
        if (mayor < g_World.merchantCount) g_MessageQueue.Post(static_cast<int32_t>(mayor), letter);
        // A Lord Mayor who made the proposal himself gets one letter, not two.
        if (proposer < g_World.merchantCount && proposer != mayor)
            g_MessageQueue.Post(static_cast<int32_t>(proposer), letter);
    }
    e = queue.GetEvent(slot);
    // A tie rejects the proposal.
    if (e->U8(16) > e->U8(17)) {
        switch (topic) {
        case 0: {
            const uint32_t sum = e->U32(8);
            // Copied before Schedule is called, since that may move the slot `e` points to.
            const uint32_t due = e->due;
            const bool dispatching = queue.IsDispatching();
            // The queue is taken out of its dispatching state for this one call, and the former
            // state is restored afterwards.
            queue.SetDispatching(false);
            if (ScheduledEvent* tax = queue.Schedule(due + 256, EREIGNIS_BESONDERESTEUER)) {
                tax->SetU32(8, sum);
                tax->SetU8(12, static_cast<uint8_t>(town));
            }
            queue.SetDispatching(dispatching);
            break;
        }
        case 1:
            // The first stage comes before the second. If neither is open any more, the accepted
            // proposal has no effect.
            if (ExtensionOpen(*t, 1))
                t->PlanWallStage(1);
            else if (ExtensionOpen(*t, 2))
                t->PlanWallStage(2);
            break;
        case 2:
            if (t->guardLimit < 0x8000) t->guardLimit = static_cast<uint16_t>(t->guardLimit + 10);
            break;
        case 3:
            t->SetTaxRate(e->U8(20));
            break;
        }
    }
    return 0;
}

// ---- Extra tax (type 49) ----

uint32_t HandleExtraTaxEvent(CEventQueue& queue, uint16_t slot) {
    const ScheduledEvent* e = queue.GetEvent(slot);
    // Town and sum are copied out here and the event is not touched again, because loans and the
    // diet reason are scheduled further down.
    const uint32_t town = e->U8(12);
    const int64_t sum = e->U32(8);
    CTown* t = TownAt(town);
    if (!t) return 0;
    int64_t n = 0;
    int64_t weight = 0;
    uint32_t steps = 0;
    for (uint16_t k = t->kontorChainHead; k < g_World.kontorCapacity && steps++ < g_World.kontorCapacity;
         k = g_World.kontors[k].nextInTown) {
        ++n;
        // The added 1 gives a kontor without buildings or houses a share too and keeps the weight
        // above zero for the division below.
        weight += g_World.kontors[k].buildingCount + g_World.kontors[k].houseCount + 1;
    }
    // Without a kontor there is nobody to pay: nothing is booked, and the divisions by `n` are not
    // reached.
    if (n == 0) return 0;
    t->BookAmount(static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)), kExtraTaxCategory);
    // Half the tax is split by property and half evenly per kontor. For a sum of 10000 and two
    // kontors of weight 1 and 3, the shares are 1250 + 2500 = 3750 and 3750 + 2500 = 6250.
    const int64_t half = sum / 2;
    bool grievance = false;
    steps = 0;
    for (uint16_t k = t->kontorChainHead; k < g_World.kontorCapacity && steps++ < g_World.kontorCapacity;
         k = g_World.kontors[k].nextInTown) {
        const CKontor& kontor = g_World.kontors[k];
        CMerchant* o = MerchantAt(kontor.owner);
        // A kontor without a merchant as owner still counted in `n` and `weight`, so its share is
        // not passed on to the others.
        if (!o) continue;
        const int64_t share =
            (int64_t{kontor.buildingCount} + kontor.houseCount + 1) * half / weight + half / n;
        o->totalMiscExpenses =
            static_cast<int32_t>(std::min<int64_t>(o->totalMiscExpenses + share, INT32_MAX));
        bool borrowed = false;
        if (o->cash > share) {
            o->cash = static_cast<int32_t>(o->cash - share);
        } else {
            int64_t rest = share;
            if (o->cash > 0) {
                rest -= o->cash;
                o->cash = 0;
            }
            // What cash does not cover is borrowed in parts of at most 250000, due in a week:
            // 600000 becomes loans of 250000, 250000 and 100000. Cash equal to the share needs no
            // loan.
            while (rest > 0) {
                const int64_t part = std::min<int64_t>(rest, 250000);
                ScheduleLoan(g_World.tick + TICKS_PER_WEEK, part, kontor.owner, town);
                rest -= part;
                borrowed = true;
            }
        }
        PlayerMessage letter = Letter(BRIEFSINN_SONDERSTEUER, static_cast<uint8_t>(town));
        // The top bit tells the reader of the letter that a loan was taken; the lower bits are the
        // share.
        letter.SetU32(8, static_cast<uint32_t>(share) | (borrowed ? 0x80000000u : 0u));
        letter.SetU32(12, static_cast<uint32_t>(sum));
        g_MessageQueue.Post(kontor.owner, letter);
        // A grievance needs an owner from elsewhere who is not the Lord Mayor here, in a town
        // already marked as grown. League towns are excluded below.
        if (o->homeTown != town && t->lordMayor != kontor.owner && (t->buildingFlags & kGrown))
            grievance = true;
    }
    if (!grievance || (t->flags & TOWN_HANSEATIC)) return 0;
    ScheduledEvent* reason = g_EventQueue.Schedule(g_World.tick + 256, EREIGNIS_HANSETAGGRUND);
    if (!reason) return 0;
    reason->SetU32(8, g_World.tick);
    const int64_t q = sum / 50000;
    // The measure gets milder numbers for larger sums: 120000 gives 5 - 2 = 3, and from 250000 on
    // it is 1. It stays within 1 to 5.
    reason->SetU8(12, static_cast<uint8_t>(q < 5 ? 5 - q : 1));
    reason->SetU8(18, static_cast<uint8_t>(town));
    reason->SetU8(19, 1);
    reason->SetU8(20, 255);
    reason->SetU8(21, 0);
    // The first League town without a human Lord Mayor provides the speaker, either the merchant
    // in office or a council member.
    for (uint32_t i = 0; i < g_World.townCount; ++i) {
        const CTown& league = g_World.towns[i];
        if (!(league.flags & TOWN_HANSEATIC) || IsHuman(league.lordMayor)) continue;
        if (const CMerchant* m = MerchantAt(league.lordMayor)) {
            reason->SetU8(13, m->firstName);
            reason->SetU8(14, m->familyName);
            reason->SetU8(15, static_cast<uint8_t>(i));
            reason->SetU8(16, m->GetRank());
            reason->SetU8(17, m->homeTown < MERCHANT_TOWNS ? m->careerStage[m->homeTown] : 0);
        } else {
            uint8_t first, family, rank, stage;
            CouncilMember(league, league.lordMayor, first, family, rank, stage);
            reason->SetU8(13, first);
            reason->SetU8(14, family);
            reason->SetU8(15, static_cast<uint8_t>(i));
            reason->SetU8(16, rank);
            reason->SetU8(17, stage);
        }
        break;
    }
    return 0;
}

// ---- Diet reason (type 48) ----

uint32_t HandleDietReasonEvent(CEventQueue& queue, uint16_t slot) {
    // Works in stages told apart by how far the due tick has moved past the reason's tick. A human
    // Alderman gets a first notice, a reminder after 10 days and a loss of reputation after about
    // 21. With any other Alderman the diet is called here.
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t reasonTick = e->U32(8);
    if (reasonTick == 0) return 0;
    const uint32_t alderman = g_World.alderman;
    const uint8_t seat = g_World.aldermanSeatTown;
    const uint8_t kind = e->U8(19);
    const uint8_t measure = e->U8(12);
    // These reasons are for information: they bring neither a reminder nor a penalty.
    const bool onlyReported = measure == 6 || kind == 5 || kind == 6;
    // Reads the event through the captured pointer at the time of the call, so `e` must be current
    // and byte 20 must have its final value by then.
    auto baseLetter = [&](uint16_t stage) {
        PlayerMessage letter = Letter(BRIEFSINN_HAUSVERSTEIGERT, seat);
        letter.SetU8(8, e->U8(18));
        letter.SetU8(9, kind);
        letter.SetU16(14, stage);
        if (kind == 0) letter.SetU8(10, e->U8(20));
        if (kind == 2) {
            // The attack's pirate is named by his family-name code.
            const uint32_t attack = e->U8(20);
            // The slot number is checked before use. An empty slot or a number out of range leaves
            // the family-name code 25 in the letter.
            const CPirateNest* nest =
                attack < PIRATE_NEST_SLOTS ? g_FleetManager.townAttacks[attack].get() : nullptr;
            uint8_t first = 0, family = kNoAttackCode;
            if (nest) nest->GetPirateCaptainNames(first, family);
            letter.SetU8(10, family);
        }
        return letter;
    };
    if (IsHuman(alderman)) {
        CMerchant& a = g_World.merchants[alderman];
        if (e->due < reasonTick + 2560) {
            e->due = reasonTick + 2560;
            if (kind == 2) {
                // The reason names a slot; an emptied one gives way to the first attack there is.
                uint8_t attack = static_cast<uint8_t>(e->U8(20) % 5);
                if (!g_FleetManager.townAttacks[attack])
                    for (uint8_t i = 0; i < PIRATE_NEST_SLOTS; ++i)
                        if (g_FleetManager.townAttacks[i]) {
                            attack = i;
                            break;
                        }
                // Stored before baseLetter is called, because the letter takes its pirate from
                // this byte.
                e->SetU8(20, attack);
            }
            PlayerMessage letter = baseLetter(0);
            if (kind == 5 || kind == 6 || kind == 7) {
                letter.SetU8(10, e->U8(20));
                letter.SetU8(11, e->U8(21));
                letter.SetU8(12, a.firstName);
                letter.SetU8(13, a.familyName);
            }
            // The letter goes to the Alderman alone here. The other kinds are announced to
            // everyone and interrupt him as well.
            if (kind == 5 || kind == 6) {
                g_MessageQueue.Post(static_cast<int32_t>(alderman), letter);
                return 1;
            }
            g_MessageQueue.Post(MESSAGE_TO_ALL, letter);
            g_Session.RequestInterruption(static_cast<uint16_t>(alderman), 0, 0, seat, kDisobeyedInterruption,
                                          e->U8(18));
            return 1;
        }
        if (e->due < reasonTick + 5120) {
            if (!onlyReported) {
                PlayerMessage letter = Letter(BRIEFSINN_HAUSVERSTEIGERT, seat);
                letter.SetU16(14, 1);
                g_MessageQueue.Post(static_cast<int32_t>(alderman), letter);
            }
            e = queue.GetEvent(slot);
            // Rounding down takes off at most 255 ticks, so the new due tick is at least 5121 past
            // the reason and the next call gets beyond the 5120 test above.
            e->due = DayStart(reasonTick + 5376);
            return 1;
        }
        if (onlyReported) return 0;
        PlayerMessage letter = Letter(BRIEFSINN_HAUSVERSTEIGERT, seat);
        letter.SetU16(14, 2);
        g_MessageQueue.Post(static_cast<int32_t>(alderman), letter);
        a.LoseReputationInHanseTowns();
        return 0;
    }
    if (kind >= 5) return 0;
    // The first call announces the reason to everyone and waits until a day after it; the second
    // goes on to call the diet.
    if (e->due < reasonTick + 256) {
        g_MessageQueue.Post(MESSAGE_TO_ALL, baseLetter(0));
        e = queue.GetEvent(slot);
        e->due = reasonTick + 256;
        return 1;
    }
    // A computer Alderman (or a council member) calls the diet himself.
    const uint32_t d = FindFreeMeetingDay(queue, g_World.tick + 2560, seat);
    // The parameters are copied because Schedule may move the event's slot, and both the diet and
    // the letter below need them.
    const uint8_t bytes[5] = {e->U8(18), kind, measure, e->U8(20), e->U8(21)};
    const bool dispatching = queue.IsDispatching();
    queue.SetDispatching(false);
    if (ScheduledEvent* diet = queue.Schedule(d, EREIGNIS_HANSETAG)) {
        diet->SetU8(8, seat);
        // Measure 0 concerns no single town, so 255 takes the place of the town number, here and
        // in the letter.
        diet->SetU8(9, measure == 0 ? 255 : bytes[0]);
        diet->SetU8(10, bytes[1]);
        diet->SetU8(11, bytes[2]);
        diet->SetU8(12, bytes[3]);
        diet->SetU8(13, bytes[4]);
        diet->SetU8(14, bytes[2]);
    }
    queue.SetDispatching(dispatching);
    const GameDate date = GetDateFromTick(d);
    PlayerMessage letter = Letter(BRIEFSINN_HANSETAG_ANKUENDIGUNG, seat);
    letter.SetU8(8, date.day);
    letter.SetU8(9, date.month);
    letter.SetU8(10, measure == 0 ? 255 : bytes[0]);
    // Measure in the high half of the byte, kind in the low half: measure 3 with kind 1 gives 49.
    letter.SetU8(11, static_cast<uint8_t>(measure * 16 + kind));
    if (kind == 0) letter.SetU8(12, bytes[3]);
    if (const CMerchant* a = MerchantAt(alderman)) {
        letter.SetU8(13, a->GetRank());
        letter.SetU8(14, a->firstName);
        letter.SetU8(15, a->familyName);
    } else if (const CTown* s = TownAt(seat)) {
        uint8_t first, family, rank, stage;
        CouncilMember(*s, alderman, first, family, rank, stage);
        letter.SetU8(13, rank);
        letter.SetU8(14, first);
        letter.SetU8(15, family);
    }
    g_MessageQueue.Post(MESSAGE_TO_ALL, letter);
    return 0;
}

// ---- Lender control (type 47) ----

uint32_t HandleLenderControlEvent(CEventQueue& queue, uint16_t slot) {
    // Guides a town through three goals, kept as bits in the parameter at 16: a merchant as Lord
    // Mayor (1), growth (0x100) and a lender (0x800). A goal is looked at only when the one before
    // it is reached. The event stays in the queue for good, as each path past the town check moves
    // the due tick on and returns 1.
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t town = e->U32(12);
    CTown* t = TownAt(town);
    if (!t) return 0;
    const uint32_t now = g_World.tick;
    uint32_t bits = e->U32(16);
    if (!(bits & 1)) {
        if (!(t->buildingFlags & TB_MARKET_HALL)) {
            e->due += 5376;
        } else if (t->lordMayor < g_World.merchantCount) {
            // A computer Lord Mayor is given a kontor in the town; a human one is not. This can
            // shift the queue, so the event is fetched again afterwards.
            if (!IsHuman(t->lordMayor)) g_World.GetOrCreateKontor(t->lordMayor, town, true);
            e = queue.GetEvent(slot);
            e->SetU32(16, bits | 1);
            e->SetU32(20, now);
            e->due += 256;
        } else {
            // One machine chooses and sends the command, so the appointment is not made once per
            // player.
            if (SessionLocalPlayerId() == 0) {
                uint32_t chosen = g_World.merchantCount;
                uint8_t best = 0;
                // Looks for the computer merchant with the highest career stage at home who is not
                // yet a Lord Mayor. Going down the list with a strict comparison, a tie goes to
                // the higher index, and stage 0 is not enough.
                for (uint32_t i = g_World.merchantCount; i-- > 0;) {
                    const CMerchant& m = g_World.merchants[i];
                    if (m.aiKind == 0 || m.homeTown >= MERCHANT_TOWNS) continue;
                    bool mayor = false;
                    for (uint32_t k = 0; k < g_World.townCount; ++k)
                        mayor |= g_World.towns[k].lordMayor == i;
                    if (mayor) continue;
                    if (m.careerStage[m.homeTown] > best) {
                        best = m.careerStage[m.homeTown];
                        chosen = i;
                    }
                }
                if (chosen < g_World.merchantCount)
                    g_Session.SendCommand(MakeInstallMayorCommand(chosen, town, MAYOR_OVERRIDE_VALUE));
            }
            e->due += 3584;
        }
        return 1;
    }
    if ((bits & 0x80) && t->slots[1].workers == 0) {
        // The class count and the total population must rise by the same number, or they would no
        // longer agree.
        t->slots[1].workers = 1;
        t->classes[CLASS_POOR] += 4;
        t->population += 4;
    }
    if (!(bits & 0x100)) {
        if (t->buildingFlags & kGrown) {
            e->SetU32(16, bits | 0x100);
            e->due += 256;
        } else if (t->population < 500) {
            e->due += 7168;
        } else if (t->population < 1000) {
            // The wait shrinks as the town nears 1000 inhabitants: 17535 ticks at 500, just 70 at
            // 999.
            e->due += static_cast<uint32_t>(35035 - 35 * t->population);
        } else {
            const uint8_t stage = t->GetExpansionStage();
            if (stage == 1 || stage == 2) {
                t->buildingFlags |= kGrown;
                e->due += 5;
            } else if (stage >= 3) {
                e->due += 7168;
            } else {
                bool wallWork = false;
                uint32_t steps = 0;
                // Wall pieces without a merchant as owner that are still being built hold the
                // growth mark back, and the test is repeated two weeks later.
                for (uint32_t i = t->constructionQueueHead;
                     i < t->buildingCount && steps++ < t->buildingCount; i = t->buildings[i].next)
                    wallWork |= t->buildings[i].type >= kWallType && t->buildings[i].owner == kNoMerchant;
                if (wallWork) {
                    e->due += 3584;
                } else {
                    t->buildingFlags |= kGrown;
                    e->due += 7168;
                }
            }
        }
        return 1;
    }
    if (!(bits & 0x800)) {
        if (t->buildingFlags & TB_LENDER) {
            e->SetU32(16, bits | 0x800);
            e->SetU32(20, now);
            e->due += 256;
        } else if (3 * int64_t{t->classes[CLASS_POOR]} + t->classes[CLASS_WEALTHY] > 1500) {
            if (SessionLocalPlayerId() == 0) t->PlanConstruction(kLenderHouseType, 0);
            e = queue.GetEvent(slot);
            e->due += TICKS_PER_WEEK;
        } else {
            e->due += 7168;
        }
        return 1;
    }
    // With all goals reached the event returns every 21 days, which keeps the worker test above
    // running.
    e->due += 5376;
    return 1;
}

// ---- Monument decision (type 56) ----

uint32_t HandleMonumentEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t town = e->U8(8);
    const uint32_t merchant = e->U8(9);
    CTown* t = TownAt(town);
    CMerchant* m = MerchantAt(merchant);
    // The monument is for the Lord Mayor in office; if another holds the post by now, the decision
    // lapses.
    if (!t || !m || t->lordMayor != merchant) return 0;
    uint32_t steps = 0;
    // A later decision for the same merchant replaces this one. Only the part of the chain behind
    // this event is searched.
    for (uint16_t s = e->next; s < queue.GetCapacity() && steps++ < queue.GetCapacity();
         s = queue.GetEvent(s)->next)
        if (queue.GetEvent(s)->type == EREIGNIS_DENKMAL_ENTSCHEIDUNG && queue.GetEvent(s)->U8(9) == merchant)
            return 0;
    uint16_t monument = 0xFFFF;
    steps = 0;
    for (uint32_t i = t->townBuildingsHead; i < t->buildingCount && steps++ < t->buildingCount;
         i = t->buildings[i].next)
        if (t->buildings[i].type == kMonumentType) {
            if (t->buildings[i].owner >= g_World.merchantCount) monument = static_cast<uint16_t>(i);
            break;
        }
    if (monument == 0xFFFF) return 0;
    const bool wallWork = !ChainEmpty(*t, t->wallPlanHead);
    // The monument waits while the first extension is open, or the second is open with a wall plan
    // under way. It is put off by 62 days and by up to almost 62 more, taken from the first ship
    // at sea instead of a random roll: a detourIndex of 512 adds 31 days.
    if (ExtensionOpen(*t, 1) || (ExtensionOpen(*t, 2) && wallWork)) {
        e->due += 15872;
        if (const CShip* ship = g_FleetManager.GetShip(g_FleetManager.seaShipsHead))
            e->due += ((ship->detourIndex & 1023u) * 7936u) >> 9;
        return 1;
    }
    BuildingEntry& b = t->buildings[monument];
    b.owner = static_cast<uint8_t>(merchant);
    // Three variants for ranks up to 7 and three others above, so the result lies between 0 and 5.
    b.variant = static_cast<uint8_t>((merchant + g_World.tick + town) % 3 + (m->GetRank() > 7 ? 3 : 0));
    if (ViewNotify().ShownTown() == town) ViewNotify().ShownBuildingPlaced(b.x, b.y, 55, b.variant, b.owner);
    PlayerMessage letter = Letter(BRIEFSINN_DENKMAL, static_cast<uint8_t>(town));
    letter.SetU16(8, m->GetRank());
    letter.SetU16(10, m->firstName);
    letter.SetU16(12, m->familyName);
    g_MessageQueue.Post(MESSAGE_TO_NEWS, letter);
    g_MessageQueue.Post(MESSAGE_TO_ALL, letter);
    return 0;
}

// ---- Automatic wall extension (type 57) ----

uint32_t HandleWallExtensionEvent(CEventQueue& queue, uint16_t slot) {
    // Extends the wall by one stage at a time and waits while earlier work is unfinished. The
    // event ends when the town gains a council bit, reaches stage 2 or has no open extension left.
    ScheduledEvent* e = queue.GetEvent(slot);
    CTown* t = TownAt(e->U8(8));
    if (!t || (t->flags & kCouncilBits)) return 0;
    if (!ChainEmpty(*t, t->wallPlanHead)) {
        // Waits one day for each piece still in the plan: 12 pieces put the next look 12 days off.
        uint32_t steps = 0;
        for (uint32_t i = t->wallPlanHead; i < t->buildingCount && steps++ < t->buildingCount;
             i = t->buildings[i].next)
            e->due += 256;
        return 1;
    }
    const uint8_t stage = t->GetExpansionStage();
    if (stage == 255) {
        e->due += 7936;
        return 1;
    }
    if (stage >= 2) return 0;
    uint32_t remaining = 0;
    uint32_t steps = 0;
    for (uint32_t i = t->constructionQueueHead; i < t->buildingCount && steps++ < t->buildingCount;
         i = t->buildings[i].next)
        if (t->buildings[i].type == kWallType) remaining += t->buildings[i].work;
    if (remaining > 0) {
        // Four ticks per unit of wall work left, rounded down to the start of a day. With due at
        // 1000 and 5 units left, 1020 becomes 768, which is already past, so the line below moves
        // it to 1024.
        e->due = DayStart(e->due + 4 * remaining);
        if (e->due <= g_World.tick) e->due += 256;
        return 1;
    }
    if (ExtensionOpen(*t, 1))
        t->PlanWallStage(1);
    else if (ExtensionOpen(*t, 2))
        t->PlanWallStage(2);
    else
        return 0;
    // Planning a stage may shift the queue, hence the new fetch before the due tick is moved by 31
    // days.
    e = queue.GetEvent(slot);
    e->due += 7936;
    return 1;
}
