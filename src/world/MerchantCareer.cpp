// Career stages per town, the social rank's neighbours, total reputation, residence and the
// family event.
#include <algorithm>
#include <cstring>

#include "Rand.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/Kontor.h"
#include "world/ExplorationMask.h"
#include "world/Merchant.h"
#include "world/MerchantLetters.h"
#include "world/MerchantShips.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// One row per stage the merchant can leave by merit, indexed by the stage he holds now. All three
// conditions must hold: leaving stage 2 takes residence in the town, a reputation of 20 and a
// company value of 300000.
struct StageStep {
    bool needsResidence;
    float reputation;
    int32_t companyValue;
};
// Stages 0..4 and what reaching the next one takes.
constexpr StageStep kStageSteps[5] = {
    {false, 7.0f, 100000}, {false, 12.0f, 200000}, {true, 20.0f, 300000},
    {true, 40.0f, 500000}, {true, 60.0f, 900000},
};
// Stages 6 and 7 come from holding an office, not from kStageSteps. Its last row leads from 4 to
// 5, so 5 is the highest stage reached by merit.
constexpr uint8_t kStageMayor = 6;
constexpr uint8_t kStageAlderman = 7;
constexpr uint8_t kLetterNoPromotionA = 94;
constexpr uint8_t kLetterNoPromotionB = 95;
constexpr uint8_t kLetterForeignPromotion = 130;
constexpr uint8_t kLetterAldermanEligible = 109;
constexpr uint8_t kLetterResident = 12;
constexpr int32_t kChildSpacing = 71424; // 279 days

// Whether the merchant already holds the second no-promotion letter for this stage.
bool HasNoPromotionLetter(uint16_t merchant, uint8_t stage) {
    const CWorld& w = g_World;
    if (merchant >= w.merchantCount || !w.merchants) return false;
    return g_MessageQueue.FindNoPromotionLetter(w.merchants[merchant].letterListHead, stage);
}

} // namespace

// Folds the home town rank into five steps: 0 to 3 stay, 4 counts as 3, and 5 or more counts as 4.
uint8_t CMerchant::GetHomeTownStanding() const {
    uint8_t stage = GetHomeTownRank();
    if (stage <= 3) return stage;
    return stage == 4 ? 3 : 4;
}

int32_t CMerchant::GetTotalReputation() const {
    const CWorld& w = g_World;
    const ReputationParts& first = reputationParts[0];
    // What town 0's reputation holds beyond its three stored parts, such as the company-wide gain
    // UpdateDaily gives to every town, counts twice.
    float r = 2.0f * (reputation[0] - first.base - first.decaying - first.trade);
    uint32_t towns = std::min<uint32_t>(w.townCount, MERCHANT_TOWNS);
    for (uint32_t t = 0; t < towns; ++t) {
        const ReputationParts& p = reputationParts[t];
        r += p.trade;
        // The trade part counts for every town, but base and decaying only where one of these two
        // flag bits is set.
        if (w.towns && (w.towns[t].flags & 0xC0)) r += p.base + p.decaying;
    }
    // The fraction is cut off, so 119.9 becomes 119 and misses the 120 that UpdateTownStanding
    // asks for.
    return static_cast<int32_t>(r);
}

int16_t CMerchant::GetTownReputationClamped(uint32_t town) const {
    if (town >= MERCHANT_TOWNS || town >= g_World.townCount) return 0;
    // Caps before the conversion, because a float beyond the 16-bit range has no defined result
    // there.
    if (reputation[town] > 32758.0f) return 32767;
    return static_cast<int16_t>(reputation[town]);
}

// Applies to players only; a computer trader gets his factor from AIBalanceReputationFactor. The
// remainder keeps the index inside the table, so level 4 picks 1.0.
void CMerchant::SetReputationFactorByLevel(uint32_t level) {
    if (aiKind != 0) return;
    static const float kFactors[3] = {1.3f, 1.0f, 0.7f};
    reputationFactor = kFactors[level % 3];
}

// Not a plain query: for a computer trader the answer is derived from bit 4 of aiKind and stored
// again on every call, replacing what SetElectionCandidate left there.
bool CMerchant::IsElectionCandidate() {
    if (aiKind == 0) return electionCandidate != 0;
    electionCandidate = (aiKind & 4) ? 0 : 1;
    return electionCandidate != 0;
}

int32_t CMerchant::SetElectionCandidate(int32_t value) {
    if (aiKind != 0) {
        electionCandidate = 1;
        return 0;
    }
    electionCandidate = value;
    return value;
}

void CMerchant::BecomeResident(uint16_t merchantIndex, uint32_t town, int32_t fee) {
    CWorld& w = g_World;
    // The 32 matches the bits of residenceMask, which the shift below must not exceed. All
    // refusals come before the first change, so a refused call costs nothing.
    if (town >= w.townCount || town >= 32 || cash < fee) return;
    if (IsResidentIn(town) || w.startedWithDate != 0) return;
    residenceMask |= 1u << town;
    totalMiscExpenses += fee;
    cash -= fee;
    g_MessageQueue.Post(MESSAGE_TO_NEWS, MakeWordLetter(kLetterResident, static_cast<uint8_t>(town),
                                                        {static_cast<uint16_t>(merchantIndex), GetRank(),
                                                         GetHomeTownRank(), 0}));
    g_SharedExploration.Merge(exploration);
    // Goes into the part that UpdateDaily shrinks by one percent a day: a factor of 1.3 is worth
    // 1.287 after the next update.
    reputationParts[town].decaying += reputationFactor;
}

// Checks the offices first, then the loss of an office, and only then merit. Merit moves the town
// up by at most one stage per call, however far the merchant exceeds the requirements.
void CMerchant::UpdateTownStanding(uint32_t town) {
    CWorld& w = g_World;
    if (town >= w.townCount || town >= MERCHANT_TOWNS || !w.towns) return;
    // The merchant is judged by the owner of his first kontor; without one, as himself.
    uint16_t self = w.GetMerchantIndex(this);
    uint16_t c = self;
    if (kontorHead < w.kontorCapacity && w.kontors) c = w.kontors[kontorHead].owner;
    const bool human = aiKind == 0;

    if (c == w.alderman) {
        // The office sets every town at once. After it is lost, each town drops back only when
        // this method next visits it.
        std::fill(std::begin(careerStage), std::end(careerStage), kStageAlderman);
        return;
    }
    CTown& t = w.towns[town];
    if (c == t.lordMayor) {
        careerStage[town] = kStageMayor;
        // The flag latches, so the task is assigned and the letter posted once, not on each later
        // visit while he is mayor.
        if (!aldermanEligible && GetTotalReputation() >= 120) {
            aldermanEligible = 1;
            // The task is drawn once, on the host, and travels as commands.
            if (g_Session.localPlayerId == 0) w.AssignAldermanTask();
            if (human) {
                uint8_t seat = w.aldermanSeatTown;
                uint8_t kind = 0, first = 0, family = 0;
                if (w.alderman >= w.merchantCount && seat < w.townCount) {
                    // An alderman value beyond the merchants stands for a council member of the
                    // seat town, and its inverted low bits choose which: 0xFFFF gives member 0,
                    // 0xFFFE member 1.
                    uint32_t member = (~w.alderman) & 3u;
                    kind = 4;
                    first = w.towns[seat].councilFirstNames[member];
                    family = w.towns[seat].councilFamilyNames[member];
                }
                g_MessageQueue.Post(
                    c, MakeMerchantLetter(kLetterAldermanEligible, seat,
                                          {kind, first, family, GetRank(), firstName, familyName}));
            }
        }
        return;
    }

    uint8_t stage = careerStage[town];
    if (stage == kStageMayor) {
        careerStage[town] = 5;
        return;
    }
    if (stage == kStageAlderman) {
        // Stage 2 is the highest that can be reached without residence, so a non-resident falls
        // back to it.
        careerStage[town] = IsResidentIn(town) ? 5 : 2;
        return;
    }
    // Stage 5 has no row in kStageSteps, and indexing with it would read past the table.
    if (stage >= 5) return;
    const StageStep& step = kStageSteps[stage];
    if (step.needsResidence && !IsResidentIn(town)) return;
    // Reputation is tested before wealth, so that falling through to the letters below means
    // wealth alone is lacking. At stage 1, a reputation of 15 passes the 12, while a value of
    // 150000 misses the 200000.
    if (reputation[town] < step.reputation) return;
    const uint8_t next = static_cast<uint8_t>(stage + 1);
    if (companyValue >= step.companyValue) {
        careerStage[town] = next;
        // Only the first step up, from 0 to 1, in a town other than the home town counts as a
        // foreign promotion.
        if (human && next == 1 && town != homeTown) {
            ++foreignPromotions;
            PlayerMessage letter =
                MakeMerchantLetter(kLetterForeignPromotion, static_cast<uint8_t>(town), {});
            ForeignPromotionLetter{GetRank(), GetHomeTownRank(), firstName, familyName}.WriteTo(letter);
            g_MessageQueue.Post(c, letter);
        }
        return;
    }
    // Respected enough but not rich enough: the home town tells him so, once per stage.
    if (human && town == homeTown && !HasNoPromotionLetter(c, next)) {
        for (uint8_t type : {kLetterNoPromotionA, kLetterNoPromotionB}) {
            PlayerMessage letter;
            letter.type = type;
            letter.subject = homeTown;
            letter.SetU16(8, c);
            letter.SetU16(10, next); // the stage the queue looks for
            letter.SetU8(12, firstName);
            letter.SetU8(13, familyName);
            g_MessageQueue.Post(c, letter);
        }
    }
}

// Decides on the host alone and changes no family data itself; the birth travels as a command.
// Returns true only when that command was sent.
bool CMerchant::UpdateFamilyEvent(uint16_t merchantIndex) {
    CWorld& w = g_World;
    if (g_Session.localPlayerId != 0) return false;
    if (spouseTown >= w.townCount) return false;
    const int64_t tick = w.tick;
    // The signed 64-bit subtraction may go below zero early in a game: at tick 50000 it gives
    // -21424, which is less than a lastChildTick of 0, so no child comes yet.
    if (tick <= familyNotBefore || tick - kChildSpacing < lastChildTick) return false;
    // The limit lies between 2 and 4 and follows from the length of the first name: seven letters
    // give 7 % 3 + 2 = 3.
    const uint32_t maxChildren =
        static_cast<uint32_t>(std::strlen(g_NameLists.GetFirstName(firstName)) % 3) + 2;
    if (childCount >= maxChildren) return false;
    const uint16_t males = g_NameLists.maleCount;
    const uint16_t females = g_NameLists.femaleCount;
    if (males == 0 || females == 0) return false;
    // The names of the children he has are taken; a child born within the spacing stops it.
    bool taken[256] = {};
    const CFleetManager& fm = g_FleetManager;
    uint32_t guard = 0;
    for (uint16_t c = firstChild; c < fm.pirateCapacity && guard++ <= fm.pirateCapacity;
         c = fm.pirates[c].next) {
        if (tick - kChildSpacing < static_cast<int64_t>(fm.pirates[c].birthTick)) return false;
        taken[fm.pirates[c].firstName] = true;
    }
    // Bit 0x80 of a name selects the female list and the low seven bits the entry, so 0x85 is
    // female name 5. Without that bit the value indexes the male list.
    auto available = [&](uint32_t k) {
        return !taken[k & 0xFF] && ((k & 0x80) ? (k & 0x7F) < females : k < males);
    };
    uint32_t name = static_cast<uint32_t>(crt::rand()) & 0xFF;
    // Steps on from the random start until a name is free. The 512 tries end the search when none
    // is left, and the check after the loop then gives up.
    for (uint32_t guard = 0; !available(name) && guard < 512; ++guard) {
        if (name & 0x80)
            name = 128 + ((name & 0x7F) % females) + 1;
        else
            name = (name + 1) % males;
    }
    if (!available(name)) return false;
    // Drawn here and sent along, so every machine receives the same four numbers, each from 0 to
    // 127.
    uint8_t values[4];
    for (uint8_t& v : values)
        v = static_cast<uint8_t>(crt::rand() % 128);
    GameCommand c =
        MakeChildBirthCommand(static_cast<uint8_t>(merchantIndex), static_cast<uint8_t>(name), values);
    g_Session.SendCommand(c);
    return true;
}

// Returns a fifth of the ships that pass the tests, rounded down: 14 ships give 2, and 4 give 0.
uint16_t CMerchant::CountUsableShips(uint32_t town, bool onlyReady) const {
    const CWorld& w = g_World;
    // An unknown town counts as having no river, so no ship is excluded for its type there.
    const bool river = town < w.townCount && w.towns && (w.towns[town].flags & TOWN_RIVER);
    uint32_t count = 0;
    ForEachShipOfMerchant(firstShip, [&](uint16_t, CShip& ship) {
        const bool sailing = ship.state < 4 || ship.state == 15 || ship.state == 16;
        if (ship.condition > 0 && sailing && !(river && (ship.type & 2)) &&
            (!onlyReady || ship.CanLeadConvoy()))
            ++count;
        return true;
    });
    return static_cast<uint16_t>(count / 5);
}
