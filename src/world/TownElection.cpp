// The council's set-up, the Lord Mayor election, the vote trade and the League's conference.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "world/ViewNotify.h"
#include "Rand.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "world/Merchant.h"
#include "world/MerchantLetters.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// Council members standing as candidates: member 0..3 and the reputation they count with.
constexpr int16_t kMemberReputation[4] = {59, 65, 70, 80};
constexpr uint8_t kLetterElection = 71;
constexpr uint8_t kChronicleMayor = 85;
constexpr uint8_t kChronicleAlderman = 87;
constexpr uint8_t kInterruptionMayor = 24;
// Limits the renaming for one whole council, not for each member, so that set-up ends even when
// the name lists are too short to avoid a clash.
constexpr uint32_t kSetUpClashSteps = 100000;
constexpr uint32_t kClashFirstNames = 80;

// Candidate and office bytes share one number space: 252 to 255 are council members, lower values
// are merchant indices.
bool IsMemberId(uint8_t id) {
    return id >= 252;
}
uint8_t MemberOf(uint8_t id) {
    // Inverts MemberId: 255 gives member 0 and 252 gives member 3. For a merchant index the result
    // has no meaning, so test with IsMemberId first.
    return static_cast<uint8_t>((~id) & 3u);
}
uint8_t MemberId(uint32_t member) {
    return static_cast<uint8_t>(255 - member);
}

CMerchant* MerchantOf(uint32_t index) {
    CWorld& w = g_World;
    // Null covers both an index out of range and a world without merchants; the callers use it to
    // tell a merchant from a council member or an empty entry.
    return index < w.merchantCount && w.merchants ? &w.merchants[index] : nullptr;
}

const char* TownName(uint32_t town) {
    const char* name = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    return name ? name : "";
}

// A name safe inside marked-up text; names typed by players are cleaned when they arrive,
// and this keeps the letter sound whatever the lists hold.
std::string Clean(const char* name) {
    std::string s = name ? name : "";
    SanitiseName(s.data(), s.size());
    return s;
}

// Appends printf-style text, never letting the whole pass the letter's limit.
template <class... Args> void AppendBounded(std::string& out, const char* format, Args... args) {
    if (out.size() >= ELECTION_LETTER_MAX - 1) return;
    char piece[ELECTION_LETTER_MAX];
    int n = std::snprintf(piece, sizeof piece, format, args...);
    if (n <= 0) return;
    size_t room = ELECTION_LETTER_MAX - 1 - out.size();
    // snprintf reports the length it wanted, which can exceed the buffer. The append is therefore
    // cut to what the piece really holds and to the room left in the letter.
    out.append(piece, std::min<size_t>(static_cast<size_t>(n), std::min(room, sizeof piece - 1)));
}

void AppendText(std::string& out, const std::string& text) {
    // The text goes in as an argument, not as the format, so a percent sign in a name is printed
    // as it is.
    AppendBounded(out, "%s", text.c_str());
}

// Draws n distinct indices below `count` from `a`, avoiding those already in `used`.
void DrawDistinct(uint32_t& a, uint32_t b, uint32_t count, uint8_t* out, std::vector<uint8_t>& used) {
    // Four draws are made, and a is left advanced so that the next call continues the sequence.
    // With a = 10, b = 5, count = 8 and nothing used, the results are 2, 7, 5 and 4. An empty list
    // counts as one name and gives index 0.
    if (count == 0) count = 1;
    for (uint32_t i = 0; i < 4; ++i) {
        a %= count;
        // Bounded: with fewer names than draws a name is used twice.
        for (uint32_t step = 0; step < count && std::find(used.begin(), used.end(), a) != used.end(); ++step)
            a = (a + 1) % count;
        out[i] = static_cast<uint8_t>(a);
        // The caller keeps this list, so passing it on to another draw avoids these names there
        // too.
        used.push_back(static_cast<uint8_t>(a));
        a += b + i;
    }
}

void PostLetterText(int32_t target, uint8_t subject, const std::string& text) {
    PlayerMessage letter;
    letter.type = kLetterElection;
    letter.subject = subject;
    LetterBlocks blocks;
    blocks.text.assign(text.begin(), text.end());
    // The text block ends with a zero byte of its own, since assigning the characters doesn't copy
    // the string's terminator.
    blocks.text.push_back(0);
    g_MessageQueue.Post(target, letter, &blocks);
}
} // namespace

void CTown::SetUpCouncil(bool withTreasury, uint32_t a, uint32_t b) {
    CWorld& w = g_World;
    // Taken before the first draw, because DrawDistinct changes a.
    setupStamp = static_cast<int32_t>(w.tick + (a % 16384));
    reelections = 0;

    const uint32_t firstCount = g_NameLists.maleCount;
    const uint32_t familyCount = g_NameLists.familyCount;
    std::vector<uint8_t> used;
    DrawDistinct(a, b, firstCount, councilFirstNames, used);
    // First and family names index different lists, so the indices already used for one must not
    // block the other.
    used.clear();
    DrawDistinct(a, b, familyCount, councilFamilyNames, used);

    // No two towns may share a councillor of the same name: bump first and family name in turn.
    const uint32_t firstWrap = std::max<uint32_t>(1, std::min(firstCount, kClashFirstNames));
    const uint32_t familyWrap = std::max<uint32_t>(1, familyCount);
    uint32_t steps = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        bool bumpFirst = true;
        bool clash = true;
        // After each bump all other towns are compared again, since the new pair may clash with a
        // town that was already passed.
        while (clash && steps < kSetUpClashSteps) {
            clash = false;
            for (int32_t o = static_cast<int32_t>(w.townCount) - 1; o >= 0 && !clash; --o) {
                const CTown& other = w.towns[o];
                if (&other == this) continue;
                for (uint32_t j = 0; j < 4; ++j)
                    if (other.councilFirstNames[j] == councilFirstNames[i] &&
                        other.councilFamilyNames[j] == councilFamilyNames[i])
                        clash = true;
            }
            if (!clash) break;
            ++steps;
            if (bumpFirst)
                councilFirstNames[i] = static_cast<uint8_t>((councilFirstNames[i] + 1u) % firstWrap);
            else
                councilFamilyNames[i] = static_cast<uint8_t>((councilFamilyNames[i] + 1u) % familyWrap);
            bumpFirst = !bumpFirst;
        }
    }

    // 255 marks a vote without a buyer; the price and election code treat any value not below
    // merchantCount that way.
    std::memset(boughtVotes, 255, 4);
    static const uint8_t kRanks[4] = {3, 2, 2, 2};
    std::memcpy(councilRanks, kRanks, 4);
    // Seeded only after the clash loop, which may have changed the family names. Both spare sets
    // then avoid the final councillors, and the second also avoids the first as far as the list is
    // long enough.
    used.assign(councilFamilyNames, councilFamilyNames + 4);
    DrawDistinct(a, b, familyCount, spareFamilyNamesA, used);
    DrawDistinct(a, b, familyCount, spareFamilyNamesB, used);
    // Every member starts at stage 5; the Lord Mayor's mark comes with the first election.
    std::memset(councilStages, 5, 4);
    incomeSum84 = 0;
    taxRate = 10;
    treasury = withTreasury ? 250000 : 0;
    std::fill(std::begin(thisMonth), std::end(thisMonth), 0);
    std::fill(std::begin(lastMonth), std::end(lastMonth), 0);
}

int16_t CTown::GetMayorReputation(uint8_t id) const {
    // Council members count with a fixed value from the table, while a merchant's weight follows
    // his reputation in this town. An id that names nobody gives 0.
    if (IsMemberId(id)) return kMemberReputation[MemberOf(id)];
    const CMerchant* m = MerchantOf(id);
    return m ? m->GetTownReputationClamped(index) : 0;
}

uint8_t CTown::GetMayorRank(uint8_t id) const {
    if (IsMemberId(id)) return councilRanks[MemberOf(id)];
    const CMerchant* m = MerchantOf(id);
    return m ? m->GetRank() : 0;
}

void CTown::ListMayorCandidates(MayorCandidateList& out) const {
    CWorld& w = g_World;
    uint8_t ids[4];
    int32_t values[4];
    for (uint32_t s = 0; s < 4; ++s) {
        // The list starts sorted, with members 3 to 0 at 80, 70, 65 and 59. The insertion below
        // relies on this descending order.
        ids[s] = MemberId(3 - s);
        values[s] = kMemberReputation[3 - s];
    }
    // Capped so that a merchant index can't be mistaken for a council member's id.
    const uint32_t merchants = std::min<uint32_t>(w.merchantCount, 252);
    for (int32_t i = static_cast<int32_t>(merchants) - 1; i >= 0; --i) {
        CMerchant& m = w.merchants[i];
        if (!m.IsElectionCandidate() || !m.IsResidentIn(index)) continue;
        if (m.homeTown != index || m.careerStage[index] <= 4) continue;
        int32_t r = m.GetTownReputationClamped(index);
        uint32_t s = 0;
        // Equal values stay ahead of the newcomer, so a council member beats a merchant with the
        // same reputation, and of two equal merchants the higher index leads. A merchant with 70
        // lands in slot 2, moves 65 to slot 3 and drops 59.
        while (s < 4 && values[s] >= r)
            ++s;
        if (s == 4) continue;
        for (uint32_t k = 3; k > s; --k) {
            ids[k] = ids[k - 1];
            values[k] = values[k - 1];
        }
        ids[s] = static_cast<uint8_t>(i);
        values[s] = r;
    }
    for (uint32_t s = 0; s < 4; ++s) {
        out.ids[s] = ids[s];
        if (IsMemberId(ids[s])) {
            uint32_t member = MemberOf(ids[s]);
            out.ranks[s] = councilRanks[member];
            out.stages[s] = councilStages[member];
            out.firstNames[s] = councilFirstNames[member];
            out.familyNames[s] = councilFamilyNames[member];
        } else {
            const CMerchant& m = w.merchants[ids[s]];
            out.ranks[s] = m.GetRank();
            out.stages[s] = m.GetHomeTownRank();
            out.firstNames[s] = m.firstName;
            out.familyNames[s] = m.familyName;
        }
    }
}

std::string CTown::FormatMayorElectionLetter(const MayorCandidateList& list, const uint32_t votes[4],
                                             uint32_t winner) const {
    std::string text;
    AppendText(text, "\\cLord Mayor's election in " + Clean(TownName(index)) +
                         "\n\\l\nThe votes cast are divided as follows among the councillors standing for "
                         "election:\n\n");
    for (uint32_t s = 0; s < 4; ++s)
        AppendBounded(text, "\\l%s %s:\n\\c%u votes\n",
                      Clean(g_NameLists.GetFirstName(list.firstNames[s])).c_str(),
                      Clean(g_NameLists.GetFamilyName(list.familyNames[s])).c_str(), votes[s]);
    // Keeps the index inside the four list entries whatever the caller passes.
    winner &= 3;
    AppendText(text, "\\l\nTherefore, " + Clean(g_NameLists.GetFirstName(list.firstNames[winner])) + " " +
                         Clean(g_NameLists.GetFamilyName(list.familyNames[winner])) +
                         " has been elected as Lord Mayor.");
    return text;
}

// Runs a whole election: lists the candidates, shares out the votes, changes the office and
// announces the result. The order matters, because bought votes are cleared while they are counted
// and the former Lord Mayor must be noted before he is overwritten.
void CTown::HoldMayorElection() {
    CWorld& w = g_World;
    MayorCandidateList list;
    ListMayorCandidates(list);

    int32_t weights[4];
    bool anyMerchant = false;
    for (uint32_t s = 0; s < 4; ++s) {
        weights[s] = GetMayorReputation(list.ids[s]);
        anyMerchant = anyMerchant || !IsMemberId(list.ids[s]);
    }
    // With council members alone, the one at 80 is raised to 111 while the others reach at most 70
    // + 31 = 101. He therefore wins at any tick, and only the vote counts vary.
    if (!anyMerchant)
        for (uint32_t s = 0; s < 4; ++s)
            weights[s] +=
                weights[s] == 80 ? 31 : static_cast<int32_t>((((s + 7) * (w.tick >> 8)) % 67) & 0x1F);

    uint32_t votes[4] = {};
    int32_t pool = 120;
    for (uint8_t& bought : boughtVotes) {
        // A bought vote is worth 3 of the 120 and is used up only if its buyer made the list;
        // otherwise it stays booked to him and goes into the common pool this time.
        if (bought >= w.merchantCount) continue;
        for (uint32_t s = 0; s < 4; ++s) {
            if (list.ids[s] == bought) {
                votes[s] += 3;
                bought = 255;
                pool -= 3;
                break;
            }
        }
    }
    int64_t sum = 0;
    for (int32_t wgt : weights)
        sum += std::max(wgt, 0);
    // Shares are rounded down, so the total can fall below 120. With weights 100, 80, 70 and 65
    // and one vote bought by the first, the pool is 117 and the result 37 + 3 = 40, 29, 26 and 24,
    // or 119 in all. If the weights sum to 0, only bought votes count.
    for (uint32_t s = 0; s < 4 && sum > 0; ++s)
        votes[s] += static_cast<uint32_t>(static_cast<int64_t>(pool) * std::max(weights[s], 0) / sum);

    uint32_t winner = 0;
    // On a tie the lower slot wins, which is the candidate listed with the higher or equal
    // reputation.
    for (uint32_t s = 1; s < 4; ++s)
        if (votes[s] > votes[winner]) winner = s;
    const uint8_t winnerId = list.ids[winner];
    uint32_t allVotes = votes[0] + votes[1] + votes[2] + votes[3];

    if (winnerId != lordMayor) {
        reelections = 0;
    } else {
        if (reelections < 250) ++reelections;
        // Happens at a merchant's first re-election in a row, not at later ones, because the
        // counter passes 1 just once until another winner resets it.
        if (reelections == 1 && !IsMemberId(winnerId)) {
            // A larger share of votes brings the event forward. With 40 of 119 votes the deduction
            // is 40 * 23808 / 120 = 7936, so it is due 39680 ticks from now. The added 1 also
            // keeps the divisor above zero.
            uint32_t due = w.tick + 47616 - (votes[winner] * 23808) / (allVotes + 1);
            if (ScheduledEvent* e = g_EventQueue.Schedule(due, EREIGNIS_DENKMAL_ENTSCHEIDUNG)) {
                e->SetU8(8, index);
                e->SetU8(9, winnerId);
            }
        }
    }

    const uint8_t former = lordMayor;
    // Set before either merchant's standing is updated, so both updates run with the new Lord
    // Mayor in office.
    lordMayor = winnerId;
    if (CMerchant* m = IsMemberId(former) ? nullptr : MerchantOf(former)) m->UpdateTownStanding(index);
    // Every town's council ranks are reset, not just those of the town that voted.
    for (uint32_t t = 0; t < w.townCount; ++t)
        w.towns[t].ResetCouncilRanks();

    if (CMerchant* m = IsMemberId(winnerId) ? nullptr : MerchantOf(winnerId)) {
        m->UpdateTownStanding(index);
        // The new Lord Mayor is asked to look, and the player at this machine sees the film.
        if (m->aiKind == 0) g_Session.RequestInterruption(winnerId, 0, 0, index, kInterruptionMayor, 0);
        if (m->aiKind == 0 && winnerId == g_Session.localMerchantIndex) ViewNotify().EventVideo(5, winnerId, 0);
    }

    // Skips only the letters and the chronicle entry; the office, the standings and any scheduled
    // event are already settled.
    if (w.startedWithDate) return;
    const std::string text = FormatMayorElectionLetter(list, votes, winner);
    for (uint32_t i = 0; i < w.merchantCount; ++i) {
        const CMerchant& m = w.merchants[i];
        // The letter goes to merchants with aiKind 0 whose home town is this one; the news entry
        // below is posted once, independent of them.
        if (m.aiKind == 0 && m.homeTown == index) PostLetterText(static_cast<int32_t>(i), index, text);
    }
    g_MessageQueue.Post(MESSAGE_TO_NEWS,
                        MakeWordLetter(kChronicleMayor, index,
                                       {list.firstNames[winner], list.familyNames[winner],
                                        static_cast<uint16_t>(std::min<uint32_t>(votes[winner], 0xFFFF)),
                                        static_cast<uint16_t>(std::min<uint32_t>(allVotes, 0xFFFF))}));
}

void CTown::GetNextElectionDate(uint8_t& dayOut, uint8_t& monthOut, uint16_t& yearOut) const {
    const CWorld& w = g_World;
    const ScheduledEvent* e = g_EventQueue.FindMayorElection(index);
    if (!e) {
        // Without a scheduled election the date falls back to 31 December of the current year.
        dayOut = 31;
        monthOut = 12;
        yearOut = w.year;
        return;
    }
    dayOut = e->U8(15);
    monthOut = e->U8(16);
    // An election whose day of the year has passed falls in the next year.
    yearOut = static_cast<uint16_t>(w.year + (e->U16(8) < w.dayOfYear ? 1 : 0));
}

uint32_t CTown::GetCouncillorVotePrice(uint32_t merchant, uint32_t member) const {
    const CMerchant* m = MerchantOf(merchant);
    // This refusal value is negative when read as int32_t, so IsValidCouncillorVotePrice rejects
    // it.
    if (!m || member > 3) return 0x80000000u;
    static const uint32_t kStageFactor[8] = {0, 1, 2, 3, 5, 7, 10, 15};
    uint32_t d = kStageFactor[std::min<uint8_t>(m->GetHomeTownRank(), 7)];
    // Each call rolls again, so the caller must keep the quoted price. At home town rank 4 the
    // factor is 5, giving 18000 to 23000 in steps of 500, and twice that if the vote already has a
    // buyer.
    uint32_t price = static_cast<uint32_t>(crt::rand() % 11) * 500 + d * 2000 + 8000;
    if (boughtVotes[member] < g_World.merchantCount) price *= 2;
    return price;
}

// Gives the quote with the lowest roll and uses up no random number. An invalid merchant or member
// yields a value far above any real price. The factor table must match those of the other two
// price methods.
int32_t CTown::GetLowestCouncillorVotePrice(uint32_t merchant, uint32_t member) const {
    const CMerchant* m = MerchantOf(merchant);
    if (!m || member > 3) return 0x7FFFFFFF;
    static const int32_t kStageFactor[8] = {0, 1, 2, 3, 5, 7, 10, 15};
    const int32_t d = kStageFactor[std::min<uint8_t>(m->GetHomeTownRank(), 7)];
    return (d * 2000 + 8000) * (boughtVotes[member] < g_World.merchantCount ? 2 : 1);
}

// Accepts any of the eleven prices the quote could have rolled, since the roll itself isn't
// stored. The check uses the present state: if someone buys the vote after a quote of 18000, the
// lowest valid price at the same rank becomes 36000, so the old quote is refused.
bool CTown::IsValidCouncillorVotePrice(uint32_t merchant, uint32_t member, int32_t price) const {
    const CMerchant* m = MerchantOf(merchant);
    if (!m || member > 3 || price <= 0) return false;
    static const int32_t kStageFactor[8] = {0, 1, 2, 3, 5, 7, 10, 15};
    int32_t d = kStageFactor[std::min<uint8_t>(m->GetHomeTownRank(), 7)];
    int32_t scale = boughtVotes[member] < g_World.merchantCount ? 2 : 1;
    for (int32_t k = 0; k <= 10; ++k)
        if (price == (k * 500 + d * 2000 + 8000) * scale) return true;
    return false;
}

bool CTown::BuyCouncillorVote(uint32_t merchant, uint32_t member, int32_t price) {
    if (!IsValidCouncillorVotePrice(merchant, member, price)) return false;
    // Not null here, because the price check above already failed for an unknown merchant; it also
    // guarantees a member from 0 to 3.
    CMerchant* m = MerchantOf(merchant);
    if (m->cash < price) return false;
    m->cash -= price;
    // Replaces an earlier buyer, who gets nothing back. From now on the vote costs double for
    // everyone, including this merchant.
    boughtVotes[member] = static_cast<uint8_t>(merchant);
    return true;
}

void ListAldermanCandidates(AldermanCandidateList& out) {
    CWorld& w = g_World;
    struct Slot {
        uint8_t id = 255;
        uint8_t town = 255;
        int32_t score = 0;
        uint32_t tie = 0;
    } slots[4];
    const uint8_t seat = w.aldermanSeatTown;
    const bool merchantAlderman = w.alderman < w.merchantCount;
    if (seat < w.townCount) {
        slots[0].town = seat;
        // The huge tie value keeps a council-member Alderman ahead of the other Lord Mayors, who
        // also score 200 and are ranked among themselves by population.
        slots[0].tie = 0xFFFFFF;
        if (merchantAlderman) {
            slots[0].id = w.alderman;
            slots[0].score = w.merchants[w.alderman].GetTotalReputation();
        } else {
            slots[0].id = 255;
            slots[0].score = 200;
        }
    }
    // Inserts before the first slot that the caller's test ranks lower and drops the last one. The
    // incumbent in slot 0 has no protection and can be pushed down or out by higher scores.
    auto insert = [&](const Slot& entry, auto above) {
        uint32_t s = 0;
        while (s < 4 && !above(slots[s]))
            ++s;
        if (s == 4) return;
        for (uint32_t k = 3; k > s; --k)
            slots[k] = slots[k - 1];
        slots[s] = entry;
    };
    for (uint32_t t = 0; t < w.townCount; ++t) {
        const CTown& town = w.towns[t];
        // The seat's entry is already in slot 0, and towns governed by a merchant are left out
        // because merchants stand in their own right in the next loop.
        if (t == seat || !(town.flags & TOWN_HANSEATIC) || !IsMemberId(town.lordMayor)) continue;
        uint32_t population = static_cast<uint32_t>(std::max(town.population, 0));
        insert(Slot{255, static_cast<uint8_t>(t), 200, population},
               [&](const Slot& s) { return s.score < 200 || (s.score == 200 && s.tie < population); });
    }
    for (uint32_t i = 0; i < w.merchantCount && i < 255; ++i) {
        const CMerchant& m = w.merchants[i];
        if (merchantAlderman && i == w.alderman) continue;
        if (m.homeTown >= w.townCount || !(w.towns[m.homeTown].flags & TOWN_HANSEATIC)) continue;
        if (m.aldermanEligible <= 3) continue;
        int32_t score = m.GetTotalReputation();
        insert(Slot{static_cast<uint8_t>(i), m.homeTown, score, 0},
               [&](const Slot& s) { return s.score < score; });
    }
    for (uint32_t s = 0; s < 4; ++s) {
        const Slot& slot = slots[s];
        out.towns[s] = slot.town;
        out.ids[s] = slot.id;
        out.ranks[s] = out.stages[s] = out.firstNames[s] = out.familyNames[s] = 0;
        // The id decides first. Council-member entries carry 255 and are resolved through their
        // town, while an unfilled slot has town 255 as well and keeps the zeros set above.
        if (slot.id < w.merchantCount) {
            const CMerchant& m = w.merchants[slot.id];
            out.ranks[s] = m.GetRank();
            out.stages[s] = m.GetHomeTownRank();
            out.firstNames[s] = m.firstName;
            out.familyNames[s] = m.familyName;
        } else if (slot.town < w.townCount) {
            const CTown& town = w.towns[slot.town];
            const bool isSeat = slot.town == seat;
            // In the seat town the Alderman may be a different councillor from the Lord Mayor, so
            // his own id picks the name there.
            uint32_t member = MemberOf(isSeat && !merchantAlderman ? w.alderman : town.lordMayor);
            out.ranks[s] = town.councilRanks[member];
            out.stages[s] = isSeat ? 7 : 6;
            out.firstNames[s] = town.councilFirstNames[member];
            out.familyNames[s] = town.councilFamilyNames[member];
        }
    }
}

uint8_t GetAldermanRank() {
    CWorld& w = g_World;
    if (w.alderman < w.merchantCount) return w.merchants[w.alderman].GetRank();
    if (w.aldermanSeatTown >= w.townCount) return 0;
    // A council-member Alderman has no record of his own; his rank comes from the council of the
    // seat town, and without a valid seat the rank is 0.
    return w.towns[w.aldermanSeatTown].councilRanks[MemberOf(w.alderman)];
}

namespace {
// The names and town of a conference candidate byte: bit 7 a merchant (of his home town),
// otherwise a town whose council-member Lord Mayor stands. False for a byte naming nothing.
bool DescribeConferenceCandidate(uint8_t c, std::string& first, std::string& family, uint32_t& town) {
    CWorld& w = g_World;
    // This encoding differs from the ids in AldermanCandidateList: 0x83 means merchant 3, while
    // 0x05 means town 5. Only seven bits remain for the merchant, so the highest index is 127.
    if (c & 0x80) {
        const CMerchant* m = MerchantOf(c & 0x7Fu);
        if (!m) return false;
        first = Clean(g_NameLists.GetFirstName(m->firstName));
        family = Clean(g_NameLists.GetFamilyName(m->familyName));
        town = m->homeTown;
        return true;
    }
    if (c >= w.townCount) return false;
    const CTown& t = w.towns[c];
    uint32_t member = MemberOf(t.lordMayor);
    first = Clean(g_NameLists.GetFirstName(t.councilFirstNames[member]));
    family = Clean(g_NameLists.GetFamilyName(t.councilFamilyNames[member]));
    town = c;
    return true;
}

// The Alderman's names, town, sex, rank and stage.
struct AldermanInfo {
    std::string first, family;
    uint8_t town = 255, male = 1, rank = 0, stage = 7, firstIndex = 0, familyIndex = 0;
};

// Reads the Alderman now in office, as a merchant if the id names one and otherwise as a
// councillor of the seat town. The councillor case keeps the defaults male = 1 and stage = 7; if
// the seat is invalid too, name index 0 is used.
AldermanInfo DescribeAlderman(uint8_t seat) {
    CWorld& w = g_World;
    AldermanInfo info;
    if (const CMerchant* m = MerchantOf(w.alderman)) {
        info.firstIndex = m->firstName;
        info.familyIndex = m->familyName;
        info.town = m->homeTown;
        info.male = m->male;
        info.rank = m->GetRank();
        info.stage = m->GetHomeTownRank();
    } else if (seat < w.townCount) {
        const CTown& t = w.towns[seat];
        uint32_t member = MemberOf(w.alderman);
        info.firstIndex = t.councilFirstNames[member];
        info.familyIndex = t.councilFamilyNames[member];
        info.town = seat;
        info.rank = t.councilRanks[member];
    }
    info.first = Clean(g_NameLists.GetFirstName(info.firstIndex));
    info.family = Clean(g_NameLists.GetFamilyName(info.familyIndex));
    return info;
}
} // namespace

std::string FormatAldermanElectionLetter(const uint8_t candidates[4], const uint32_t votes[4],
                                         uint8_t conferenceTown, uint8_t seatTown) {
    std::string text;
    AppendText(text,
               "\\cHanseatic conference in " + Clean(TownName(conferenceTown)) +
                   "\n\\l\nThe Lord Mayors standing for election got the following number of votes:\n\n");
    for (uint32_t s = 0; s < 4; ++s) {
        std::string first, family;
        uint32_t town = 255;
        // A byte that names nobody loses its line in the letter, and its votes aren't shown
        // either.
        if (!DescribeConferenceCandidate(candidates[s], first, family, town)) continue;
        AppendBounded(text, "\\l%s %s from %s:\n\\c%u votes\n", first.c_str(), family.c_str(),
                      Clean(TownName(town)).c_str(), votes[s]);
    }
    // The winner named here is the Alderman in office, not the highest entry in votes, so the
    // office must be updated before this letter is written.
    AldermanInfo alderman = DescribeAlderman(seatTown);
    AppendText(text, "\\l\nTherefore " + alderman.first + " " + alderman.family + " has been elected.");
    return text;
}

// Announces a result and changes no office: the letter goes to all and a chronicle entry to the
// news. Both describe the Alderman from the world's current state, so the caller must have set
// him, and seatTown must match him if he is a council member.
void HoldAldermanElection(const uint8_t candidates[4], const uint32_t votes[4], uint8_t conferenceTown,
                          uint8_t seatTown) {
    PostLetterText(MESSAGE_TO_ALL, conferenceTown,
                   FormatAldermanElectionLetter(candidates, votes, conferenceTown, seatTown));
    AldermanInfo a = DescribeAlderman(seatTown);
    g_MessageQueue.Post(MESSAGE_TO_NEWS,
                        MakeMerchantLetter(kChronicleAlderman, conferenceTown,
                                           {a.town, a.male, a.rank, a.firstIndex, a.familyIndex, a.stage}));
}
