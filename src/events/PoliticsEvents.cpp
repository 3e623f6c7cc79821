/*
 * Alderman elections and diets run over many ticks, with the low byte of the event's due tick as
 * the phase that picks opening, counting or decision. The opening splits the votes between humans,
 * seats held by merchants and the computer, and stores them in the event's own bytes. Later ticks
 * move votes from outstanding to counted, and what is left is added before the result is applied.
 * The mayor election has no phases and only gives itself a new date. A handler returns 1 to keep
 * its event and 0 to end it.
 */
#include "events/PoliticsEvents.h"

#include <algorithm>

#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "events/EventSupport.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "world/Town.h"
#include "world/ViewNotify.h"

using namespace events;

namespace {

constexpr uint32_t kElectionTick = 250;
constexpr uint32_t kVoteDialog = 13;
constexpr uint32_t kAldermanDialog = 17;
constexpr uint32_t kVideoNewAlderman = 37;
constexpr uint32_t kVideoOtherAlderman = 6;
constexpr uint32_t kVideoDiet = 30;
constexpr uint32_t kAllVotes = 38;
// A candidate byte with this bit names a merchant, without it a town: 0x83 is merchant 3, 0x03 is
// town 3.
constexpr uint8_t kMerchantCandidate = 0x80;
constexpr uint32_t kExpenseFines = 10;
constexpr uint32_t kIncomeFines = 4;

uint32_t SeatsHeldByMerchants() {
    CWorld& w = g_World;
    uint32_t n = 0;
    for (uint32_t t = 0; t < w.townCount; ++t)
        for (uint8_t seat : w.towns[t].boughtVotes)
            n += seat < w.merchantCount;
    return n;
}

// The merchant a candidate byte names, or -1 for a town (or no candidate, 255).
int32_t CandidateMerchant(uint8_t c) {
    // 255 also has the merchant bit set, so it is sorted out first; otherwise it could read as
    // merchant 127.
    if (c == 255 || !(c & kMerchantCandidate)) return -1;
    const uint32_t m = c & 0x7Fu;
    return m < g_World.merchantCount ? static_cast<int32_t>(m) : -1;
}

uint8_t Clamp8(int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

// The Alderman's town: his home town when he is a merchant, else the seat.
uint8_t AldermanTown() {
    CWorld& w = g_World;
    if (const CMerchant* m = MerchantAt(w.alderman))
        if (m->homeTown < w.townCount) return m->homeTown;
    return w.aldermanSeatTown;
}

// Asks every human who may vote for his vote; returns the sum of their weights and sets bits.
uint32_t CallHumanVoters(uint32_t& bits, uint8_t town) {
    // The mask is indexed by the human's ordinal, not by his merchant index, and stays within 16
    // bits. Weights are reserved at once, before any dialog is answered: ranks 5 and 6 give 1 + 2
    // = 3.
    CWorld& w = g_World;
    uint32_t votes = 0;
    for (uint32_t i = 0; i < w.merchantCount; ++i) {
        const CMerchant& m = w.merchants[i];
        const int32_t ordinal = HumanOrdinal(i);
        const uint32_t weight = VoteWeight(m.GetHomeTownRank());
        if (ordinal < 0 || ordinal >= 16 || weight == 0) continue;
        bits |= 1u << ordinal;
        votes += weight;
        g_Session.RequestInterruption(static_cast<uint16_t>(i), 0, 0, town, kVoteDialog, town);
    }
    return votes;
}

// ---- Alderman election ----

void StartAldermanElection(ScheduledEvent& e) {
    CWorld& w = g_World;
    e.SetU8(23, w.aldermanSeatTown);
    AldermanCandidateList list{};
    ListAldermanCandidates(list);
    uint8_t candidates[4];
    for (uint32_t k = 0; k < 4; ++k) {
        candidates[k] = list.ids[k] < w.merchantCount && list.ids[k] < kMerchantCandidate
                            ? static_cast<uint8_t>(list.ids[k] | kMerchantCandidate)
                            : list.towns[k];
        e.SetU8(8 + k, candidates[k]);
        e.SetU8(12 + k, 0);
        e.SetU8(16 + k, 0);
    }
    const uint32_t seats = SeatsHeldByMerchants();
    e.SetU8(22, Clamp8(seats));
    uint32_t bits = 0;
    const uint32_t humans = CallHumanVoters(bits, e.U8(23));
    e.SetU8(20, static_cast<uint8_t>(bits));
    // With 5 seats and human weight 3, u is 8 and the computer hands out 30. From 38 on it gets
    // nothing, and byte 21 is cut to fit the pool: 36 seats and weight 4 give 34.
    const int64_t u = static_cast<int64_t>(e.U8(22)) + humans;
    int64_t computer = 0;
    if (u < kAllVotes) {
        computer = kAllVotes - u;
        e.SetU8(21, e.U8(22));
    } else {
        e.SetU8(21, Clamp8(e.U8(22) - u + kAllVotes));
    }

    // Town candidates ruled by their council weigh by their population within their band.
    int64_t hi = 64, smallest = INT64_MAX;
    bool anyTown = false;
    for (uint8_t c : candidates) {
        if (CandidateMerchant(c) >= 0 || c >= w.townCount || w.towns[c].lordMayor < w.merchantCount) continue;
        anyTown = true;
        hi = std::max<int64_t>(hi, w.towns[c].population);
        smallest = std::min<int64_t>(smallest, w.towns[c].population);
    }
    // A population of lo weighs nothing and one of hi weighs 200. Towns of 2000 and 4000 get lo
    // 1000 and weights 66 and 200; a lone town of 3000 gets lo 1499 and weight 200.
    int64_t lo = 0;
    if (anyTown) {
        if (smallest >= hi - 1)
            lo = hi / 2 - 1;
        else
            lo = smallest < 32 ? 16 : smallest / 2;
    }
    int64_t weights[4] = {};
    int64_t sum = 0;
    for (uint32_t k = 0; k < 4; ++k) {
        const uint8_t c = candidates[k];
        if (const int32_t m = CandidateMerchant(c); m >= 0) {
            weights[k] = std::max<int32_t>(w.merchants[m].GetTotalReputation(), 0);
        } else if (c < w.townCount) {
            const CTown& t = w.towns[c];
            weights[k] =
                t.lordMayor < w.merchantCount
                    ? 50
                    : std::max<int64_t>((t.population - lo) * 200 / std::max<int64_t>(hi - lo, 1), 0);
        }
        sum += weights[k];
    }
    // Shares are rounded down, so some votes may go to nobody: weights 200, 66, 50 and 0 with 30
    // votes give 18, 6, 4 and 0.
    for (uint32_t k = 0; k < 4; ++k)
        e.SetU8(16 + k, Clamp8(sum > 0 ? weights[k] * computer / sum : 0));
}

void DecideAldermanElection(ScheduledEvent& e) {
    CWorld& w = g_World;
    uint8_t candidates[4];
    uint32_t votes[4];
    for (uint32_t k = 0; k < 4; ++k) {
        candidates[k] = e.U8(8 + k);
        votes[k] = static_cast<uint32_t>(e.U8(12 + k)) + e.U8(16 + k);
        e.SetU8(12 + k, Clamp8(votes[k]));
        e.SetU8(16 + k, 0);
    }
    for (uint32_t t = 0; t < w.townCount; ++t)
        std::fill(std::begin(w.towns[t].boughtVotes), std::end(w.towns[t].boughtVotes), 255);
    // Only a strictly higher count takes the lead, so a tie goes to the lowest slot: 5, 7, 7, 2
    // elects slot 1.
    uint32_t winner = 0;
    for (uint32_t k = 1; k < 4; ++k)
        if (votes[k] > votes[winner]) winner = k;

    const uint8_t oldAlderman = w.alderman;
    const uint8_t oldTown = e.U8(23);
    uint8_t newAlderman = oldAlderman;
    uint8_t newTown = oldTown;
    const uint8_t c = candidates[winner];
    if (const int32_t m = CandidateMerchant(c); m >= 0) {
        newAlderman = static_cast<uint8_t>(m);
        newTown = w.merchants[m].homeTown;
    } else if (c < w.townCount) {
        newTown = c;
        if (w.towns[c].lordMayor < w.merchantCount) newAlderman = w.towns[c].lordMayor;
    }
    if (newTown >= w.townCount) newTown = oldTown;

    if (const CMerchant* m = MerchantAt(newAlderman); m && IsHuman(*m) && newAlderman != oldAlderman) {
        g_Session.RequestInterruption(newAlderman, 0, 0, oldTown, kAldermanDialog, oldTown);
        if (newAlderman == g_Session.localMerchantIndex) {
            ViewNotify().EventVideo(kVideoNewAlderman, newAlderman, 0);
            WriteLastWon(newAlderman);
        } else {
            ViewNotify().EventVideo(kVideoOtherAlderman, newAlderman, 0);
        }
    }
    if (CMerchant* old = MerchantAt(oldAlderman))
        for (uint32_t t = 0; t < w.townCount; ++t)
            old->UpdateTownStanding(t);
    w.alderman = newAlderman;
    w.aldermanSeatTown = newTown;
    if (CMerchant* now = MerchantAt(newAlderman)) now->UpdateTownStanding(0);
    for (uint32_t t = 0; t < w.townCount; ++t)
        w.towns[t].ResetCouncilRanks();
    HoldAldermanElection(candidates, votes, oldTown, newTown);
    // Clearing the low byte puts the event back at phase 0, so its next call opens a new election.
    e.due = (e.due + TICKS_PER_YEAR) & ~0xFFu;
    e.SetU8(23, newTown);
}

// ---- Hanseatic diet ----

bool StartDiet(ScheduledEvent& e) {
    CWorld& w = g_World;
    const uint8_t town = e.U8(9);
    if (town < w.townCount && (w.towns[town].flags & TOWN_HANSEATIC)) return false;
    uint32_t bits = 0;
    const uint32_t humans = CallHumanVoters(bits, AldermanTown());
    e.SetU16(22, static_cast<uint16_t>(bits));
    if (bits) ViewNotify().EventVideo(kVideoDiet, AldermanTown(), 0);
    e.SetU8(15, Clamp8(SeatsHeldByMerchants()));
    // The computer keeps at least 10 votes: n of 20 leaves it 18, n of 35 still 10.
    const int64_t n = static_cast<int64_t>(humans) + e.U8(15);
    const int64_t computer = n < 28 ? kAllVotes - n : 10;
    int64_t stock = 0;
    for (uint32_t t = 0; t < w.townCount; ++t)
        stock += std::max<int32_t>(w.towns[t].goods.stock[0], 0);
    // The weight is the share of computer votes cast against, in sixteenths. With byte 11 at 3,
    // topic 2 and a stock remainder of 1 it is 6 - 4 + 7 + 1 = 10, so of 30 votes 18 go against
    // and 12 for.
    const int64_t weight = std::clamp<int64_t>(2 * e.U8(11) - 2 * e.U8(14) + 7 + stock % 5, 0, 16);
    const int64_t against = weight * computer / 16;
    e.SetU8(17, Clamp8(against));
    e.SetU8(16, Clamp8(computer - against));
    for (uint32_t o = 18; o <= 21; ++o)
        e.SetU8(o, 0);
    return true;
}

// Even phases count a vote for, odd ones a vote against. One passes when the stock of the town in
// the low four phase bits, masked with 232 - phase, is below the votes outstanding. At phase 200
// the mask is 32: a stock of 100 gives 32 and holds back 12 votes, while 15 gives 0 and lets one
// through.
void CountDietVote(ScheduledEvent& e, uint32_t phase) {
    CWorld& w = g_World;
    const uint32_t side = phase & 1;
    const uint32_t t = phase & 15;
    const uint32_t stock = t < w.townCount ? static_cast<uint32_t>(w.towns[t].goods.stock[0]) : 0;
    if ((stock & (232 - phase)) < e.U8(16 + side)) {
        e.SetU8(16 + side, static_cast<uint8_t>(e.U8(16 + side) - 1));
        e.SetU8(18 + side, Clamp8(e.U8(18 + side) + 1));
    }
    if (e.U8(21)) {
        e.SetU8(21, static_cast<uint8_t>(e.U8(21) - 1));
        e.SetU8(20, Clamp8(e.U8(20) + 1));
    }
}

// Returns whether the event lives on as the decided action.
bool DecideDiet(ScheduledEvent& e) {
    CWorld& w = g_World;
    // Town and topic are read first because turning the event into an action overwrites both
    // bytes.
    const uint8_t town = e.U8(9);
    const uint8_t topic = e.U8(14);
    PlayerMessage letter;
    letter.type = kDietResultLetter;
    letter.subject = e.U8(8);
    letter.SetU16(8, town);
    letter.SetU16(10, static_cast<uint16_t>(topic * 256 + e.U8(10)));
    letter.SetU16(12, e.U8(18));
    letter.SetU16(14, e.U8(19));
    g_MessageQueue.Post(-1, letter);
    if (e.U8(18) <= e.U8(19)) return false;
    // Topics 0 to 2 turn this same event into the decided measure. Byte 21 at 0 lies below
    // WAR_FLEET_STATE_WITH_LIST, so the 255s at offset 8 do not count as an owned list.
    if (topic <= 2) {
        static constexpr uint16_t kAction[3] = {EREIGNIS_KRIEGSFLOTTE, EREIGNIS_BLOCKADE, EREIGNIS_BOYKOTT};
        e.type = kAction[topic];
        for (uint32_t o = 8; o <= 15; ++o)
            e.SetU8(o, 255);
        e.SetU32(16, 0);
        e.SetU8(20, topic == 0 ? AldermanTown() : town);
        e.SetU8(21, 0);
        e.SetU16(22, 0xFFFF);
        e.due += TICKS_PER_DAY;
        return true;
    }
    if (town >= w.townCount) return false;
    CTown& fined = w.towns[town];
    const int32_t fine = DietFine(topic, fined.treasury);
    if (fine <= 0) return false;
    fined.BookAmount(fine, kExpenseFines);
    int32_t rest = fine;
    int32_t n = static_cast<int32_t>(w.townCount) - 1;
    // Each share is rounded from the rest and the towns still to come, so the shares add up to the
    // fine exactly: 100 over three towns gives 33, 34 and 33.
    for (uint32_t t = 0; t < w.townCount && n > 0; ++t) {
        if (t == town) continue;
        const int32_t share = (rest + n / 2) / n;
        w.towns[t].BookAmount(share, kIncomeFines);
        rest -= share;
        --n;
    }
    return false;
}

} // namespace

uint32_t VoteWeight(uint8_t rank) {
    if (rank < 4) return 0;
    if (rank <= 5) return 1;
    return rank == 6 ? 2 : 3;
}

// A negative treasury gives 0, which DecideDiet takes as no fine. Topic 4 with 150000 gives
// 120000.
int32_t DietFine(uint32_t topic, int32_t treasury) {
    static constexpr int32_t kFines[3] = {160000, 120000, 80000};
    if (topic < 3 || topic > 5) return 0;
    return std::clamp(treasury, 0, kFines[topic - 3]);
}

uint32_t HandleMayorElection(CEventQueue& queue, uint16_t slot) {
    CWorld& w = g_World;
    ScheduledEvent* e = queue.GetEvent(slot);
    uint32_t day = e->U16(8);
    // A day beyond 364 counts as not yet set; it is taken from the due tick and kept.
    if (day > 364) {
        day = (e->due / TICKS_PER_DAY) % DAYS_PER_YEAR;
        e->SetU16(8, static_cast<uint16_t>(day));
    }
    const uint8_t town = e->U8(14);
    uint32_t year = w.year;
    if (w.dayOfYear == day && town < w.townCount) {
        queue.SetDispatching(false);
        w.towns[town].HoldMayorElection();
        queue.SetDispatching(true);
        // The record is fetched again in case the election changed the queue and moved it.
        e = queue.GetEvent(slot);
    }
    // Day 100 handled on day 100 or later moves to next year; handled on day 40 it stays in this
    // one.
    if (w.dayOfYear >= day) ++year;
    e->due = (year * DAYS_PER_YEAR + day) * TICKS_PER_DAY + kElectionTick;
    const GameDate next = GetDateFromTick(e->due);
    e->SetU8(15, next.day);
    e->SetU8(16, next.month);
    return 1;
}

uint32_t HandleAldermanElection(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t phase = e->due & 0xFF;
    if (phase == 0) {
        StartAldermanElection(*e);
        e = queue.GetEvent(slot);
        e->due += 10;
        return 1;
    }
    if (phase >= 252) {
        DecideAldermanElection(*e);
        return 1;
    }
    // The candidates take turns every four ticks. Before phase 192 only a slot with the most votes
    // outstanding may count one, so with 18, 6, 4 and 0 slot 0 moves alone until it is down to 6.
    const uint32_t k = phase & 3;
    bool counts = true;
    if (phase < 192)
        for (uint32_t j = 0; j < 4; ++j)
            counts = counts && e->U8(16 + j) <= e->U8(16 + k);
    if (counts && e->U8(16 + k) > 0) {
        e->SetU8(16 + k, static_cast<uint8_t>(e->U8(16 + k) - 1));
        e->SetU8(12 + k, Clamp8(e->U8(12 + k) + 1));
    }
    e->due += 1;
    return 1;
}

// Phase 0 opens, 10 to 231 count, 232 adds every vote still outstanding and the next tick decides,
// so the full tally stands for one tick first.
uint32_t HandleHanseDiet(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t phase = e->due & 0xFF;
    if (phase == 0) {
        if (!StartDiet(*e)) return 0;
        queue.GetEvent(slot)->due += 10;
        return 1;
    }
    if (phase < 232) {
        CountDietVote(*e, phase);
        e->due += 1;
        return 1;
    }
    if (phase == 232) {
        e->SetU8(18, Clamp8(e->U8(18) + e->U8(16)));
        e->SetU8(19, Clamp8(e->U8(19) + e->U8(17)));
        e->SetU8(20, Clamp8(e->U8(20) + e->U8(21)));
        e->SetU8(16, 0);
        e->SetU8(17, 0);
        e->SetU8(21, 0);
        e->due += 1;
        return 1;
    }
    return DecideDiet(*e) ? 1 : 0;
}
