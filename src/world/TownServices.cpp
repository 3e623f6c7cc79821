// Small services of the town: the guild's fee, the bank's offers and the citizens' loan
// requests as the bank shows them, guard units lost and regained in a siege, and the scarcest
// good of the town.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Rand.h"
#include "commands/Session.h"
#include "world/Merchant.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// Bank and citizen share the number 255; the field tells them apart, as one fills lender and the
// other borrower.
constexpr uint8_t kBank = 255;
constexpr uint8_t kCitizen = 255;
constexpr uint32_t kLoanKind = 2;
// Lies outside the range 0 to 19 that FindScarcestGood searches, so it cannot be mistaken for a
// good.
constexpr uint32_t kNoGood = 31;

bool InUse(const LoanEntry& e) {
    return e.term != 0 && e.amount != 0;
}

// amount × (1 + rate / 1000) to the power of the term, multiplied out week by week.
float Compound(uint32_t amount, uint32_t rate, uint32_t term) {
    // The rate is in thousandths per week: 1000 at rate 20 over 2 weeks becomes about 1040.4. A
    // term of 0 returns the amount unchanged.
    const float f = 1.0f + static_cast<float>(rate) * 0.001f;
    float v = static_cast<float>(amount);
    for (uint32_t i = 0; i < term; ++i)
        v *= f;
    return v;
}

// Takes n people from the poor, then the wealthy, then the rich, each class keeping one.
void TakeFromClasses(CTown& t, int32_t n) {
    for (int c : {CLASS_POOR, CLASS_WEALTHY, CLASS_RICH}) {
        // With n = 20 and 8 poor, 7 are taken and 13 remain for the next class. A class of 1 or 0
        // gives nobody, and whatever the rich cannot supply is left untaken.
        const int32_t k = std::clamp(t.classes[c] - 1, 0, n);
        t.classes[c] -= k;
        n -= k;
    }
}
} // namespace

int32_t CTown::GetGuildFee(uint32_t merchant) const {
    const CMerchant* m = g_World.GetMerchant(merchant);
    if (!m) return 0;
    // In the home town, a reputation of 3 and a company value of 123456 give 20000 - 9000 + 12300
    // = 23300. The discount is full from a reputation of 5 and the value part from 600000, so the
    // fee lies between 5000 and 90000.
    const int32_t base = m->homeTown == index ? 20000 : 30000;
    // Only a good name earns a discount: the hated pay the full fee.
    const int32_t r = std::max<int32_t>(m->GetTownReputationClamped(index), 0);
    const int32_t discount = static_cast<int32_t>(std::min<int64_t>(3000LL * r, 15000));
    const int32_t value = m->companyValue > 0 ? std::min((m->companyValue / 500) * 50, 60000) : 0;
    return base - discount + value;
}

int32_t CTown::GetLoanLimitForPlayer(LoanRecord out[3], bool& changed) const {
    // Despite its name this yields the number of offers written to out, or one of the refusal
    // codes.
    return ListBankOffers(g_Session.localMerchantIndex, out, changed);
}

int32_t CTown::ListBankOffers(uint32_t merchant, LoanRecord out[3], bool& changed) const {
    const CMerchant* m = g_World.GetMerchant(merchant);
    if (!m) return 0;
    if (m->weeklyCounter != 0) return kLoanRefusedBadPayer;
    // Signed: a negative credit is too little credit, not a great deal of it.
    const int64_t credit = static_cast<int64_t>(m->companyValue) / 2 - m->loanDebt;
    if (credit < 2000) return kLoanRefusedDebts;
    const int32_t f = std::clamp<int32_t>(m->GetTownReputationClamped(index), 0, 30);
    int32_t n = 0;
    for (uint32_t slot = 0; slot < 3; ++slot) {
        const LoanEntry& offer = bankOffers[slot];
        if (!InUse(offer)) continue;
        const int64_t value = std::clamp<int64_t>(m->companyValue / 500, INT32_MIN, 2000);
        // The offer grows with the company and is rounded down to a multiple of 50: a company
        // value of 123456 adds 246, so an offer of 1010 becomes 1250.
        const int64_t amount = (value + offer.amount) / 50 * 50;
        // The first offer beyond the credit ends the list instead of being skipped, so later slots
        // are not looked at.
        if (credit < amount || amount <= 0) break;
        const float root = std::sqrt(static_cast<float>(offer.term) * static_cast<float>(amount));
        // For 9 weeks and an amount of 2500 the root is 150, giving 20 + 15 = 35; a reputation of
        // 15 takes off 5 and leaves 30. Larger and longer loans are cheaper.
        const int32_t rate = static_cast<int32_t>(3000.0f / root + 15.0f - static_cast<float>(f) / 3.0f);
        const float repayment =
            Compound(static_cast<uint32_t>(amount), static_cast<uint32_t>(std::max(rate, 0)), offer.term);
        if (repayment > static_cast<float>(kLoanRepaymentMax)) break;
        LoanRecord r{};
        r.repayment = static_cast<uint32_t>(repayment);
        r.rate = static_cast<uint8_t>(std::clamp(rate, 0, 255));
        r.standing = m->GetHomeTownRank();
        r.firstName = m->firstName;
        r.familyName = m->familyName;
        r.amount = static_cast<uint16_t>(amount);
        r.term = offer.term;
        r.risk = 0;
        r.lender = kBank;
        r.borrower = static_cast<uint8_t>(merchant);
        r.town = index;
        // The slot goes into the upper four bits, so the entry can still be found when unused
        // slots leave out packed: slot 2 gives 34.
        r.kind = static_cast<uint8_t>(16 * slot + kLoanKind);
        // The flag is only ever raised, so the caller must clear it first. The comparison also
        // reads what out held before, so out must come in initialised.
        if (std::memcmp(&out[n], &r, sizeof r) != 0) changed = true;
        out[n++] = r;
    }
    return n;
}

int32_t CTown::ListLoanRequests(LoanRecord out[3], bool& changed) const {
    // The inner listing works on a copy, which leaves the caller's earlier records in place for
    // the comparison after the offer has been computed.
    LoanRecord drawn[3];
    std::memcpy(drawn, out, sizeof drawn);
    const int32_t n = ListLoanRequests(g_Session.localMerchantIndex, kLoanKind, drawn, changed);
    for (int32_t i = 0; i < n; ++i) {
        drawn[i].risk = 0;
        ComputeLoanOffer(drawn[i]);
        if (std::memcmp(&out[i], &drawn[i], sizeof drawn[i]) != 0) changed = true;
        out[i] = drawn[i];
    }
    return n;
}

int32_t CTown::ListLoanRequests(uint32_t lender, uint32_t level, LoanRecord out[3], bool& changed) const {
    int32_t n = 0;
    for (uint32_t slot = 0; slot < 3; ++slot) {
        const LoanEntry& request = loanRequests[slot];
        if (!InUse(request)) continue;
        LoanRecord r{};
        r.lender = static_cast<uint8_t>(lender);
        r.borrower = kCitizen;
        r.town = index;
        // Requests use slots 3 to 5, which keeps them apart from the bank's offers at 0 to 2. Slot
        // 1 at level 2 gives 16 * 4 + 2 = 66.
        r.kind = static_cast<uint8_t>(16 * (slot + 3) + std::min<uint32_t>(level, 4));
        r.amount = request.amount;
        r.term = request.term;
        r.standing = request.standing;
        r.firstName = request.firstName;
        r.familyName = request.familyName;
        ComputeLoanTerms(r);
        // The risk was drawn when the request was picked; it stays while the request does.
        const LoanRecord& before = out[n];
        if (before.kind == r.kind && before.amount == r.amount && before.term == r.term &&
            before.firstName == r.firstName)
            r.risk = before.risk;
        if (std::memcmp(&out[n], &r, sizeof r) != 0) changed = true;
        out[n++] = r;
    }
    return n;
}

void ComputeLoanTerms(LoanRecord& r) {
    if (r.term == 0 || r.amount == 0) return;
    const float inverse = 1.0f / (static_cast<float>(r.term) * static_cast<float>(r.amount));
    // The low four bits of kind are the level and raise the rate: for 9 weeks, an amount of 2500
    // and level 4 it is 12 * (2 + 1.2) = 38.4, stored as 38.
    const float rate = static_cast<float>((r.kind % 16) + 8) * (300.0f * std::sqrt(inverse) + 1.2f);
    r.rate = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(rate), 0, 255));
    const float repayment = Compound(r.amount, r.rate, r.term);
    // A repayment beyond the limit is capped here, whereas ListBankOffers drops such an offer.
    r.repayment = repayment > static_cast<float>(kLoanRepaymentMax) || repayment < static_cast<float>(r.amount)
                      ? kLoanRepaymentMax
                      : static_cast<uint32_t>(repayment);
}

// The chance in 1024 of a risk mark, or -1 when the citizen's standing covers the repayment
// and nothing is drawn.
static int64_t RiskChance(const LoanRecord& r) {
    const int64_t safe = static_cast<int64_t>(r.standing) * 5000 + 5000;
    if (r.borrower != kCitizen || r.repayment <= safe) return -1;
    // With standing 2 and a repayment of 20000, above the safe 15000, the result is 6250 / 1250 *
    // 75 = 375. The smallest chance is 75, and from 14 steps on it is 1050, which every draw falls
    // below.
    return (static_cast<int64_t>(r.repayment) - r.standing * 5000LL - 3750) / 1250 * 75;
}

uint8_t DrawLoanRisk(const LoanRecord& r, int32_t draw1, int32_t draw2) {
    // The draws come from the caller, so equal draws give an equal mark: 0 for none, else 51 to
    // 128.
    const int64_t chance = RiskChance(r);
    if (chance < 0 || (draw1 & 1023) >= chance) return 0;
    return static_cast<uint8_t>((draw2 & 255) % 78 + 51);
}

void ComputeLoanOffer(LoanRecord& r) {
    if (r.term == 0 || r.amount == 0) return;
    // The terms must come first, because RiskChance reads the repayment they set. The second
    // random number is drawn only when the first one hits.
    ComputeLoanTerms(r);
    r.risk = 0;
    const int64_t chance = RiskChance(r);
    // The offer is shown to one player only; the accepted one travels in a command.
    if (chance >= 0 && (crt::rand() & 1023) < chance) r.risk = static_cast<uint8_t>((crt::rand() & 255) % 78 + 51);
}

void CTown::LoseGuardUnit(uint32_t type) {
    // The type is tested before it is used as an index, and a count of 0 would wrap when lowered.
    if (type >= 4 || guardUnits[type] == 0) return;
    --guardUnits[type];
    uint16_t& armoury = slots[BUSINESS_ARMOURY].workers;
    armoury = static_cast<uint16_t>(std::max(armoury - 5, 0));
    // Of the 20 people behind a unit, 15 turn up as beggars, so the town loses 5 in all when the
    // other classes can supply the full 20.
    classes[CLASS_BEGGARS] += 15;
    TakeFromClasses(*this, 20);
    RecountPopulation();
}

void CTown::AddGuardUnit(uint32_t type) {
    if (type >= 4) return;
    // All 20 join the poor, whichever classes gave people up in LoseGuardUnit. With fewer than 15
    // beggars the town gains more than 5: 10 beggars become 0, a gain of 10.
    classes[CLASS_POOR] += 20;
    classes[CLASS_BEGGARS] = classes[CLASS_BEGGARS] <= 14 ? 0 : classes[CLASS_BEGGARS] - 15;
    RecountPopulation();
    // The count stops at 255 instead of wrapping to 0.
    guardUnits[type] = static_cast<uint8_t>(std::min(guardUnits[type] + 1, 255));
    uint16_t& armoury = slots[BUSINESS_ARMOURY].workers;
    armoury = static_cast<uint16_t>(std::min(armoury + 5, 0xFFFF));
}

uint32_t CTown::FindScarcestGood() const {
    uint32_t best = kNoGood;
    // A ratio of 400 or more is not considered; below that the smallest wins, and on a tie the
    // lower index stays.
    float lowest = 400.0f;
    for (uint32_t g = 0; g < 20; ++g) {
        if (g == GOOD_SPICES || slots[g].workers == 0) continue;
        // Stock at or above the second threshold is not scarce, and a first threshold of 0 must be
        // left out before the division.
        if (goods.stock[g] >= thresholds[g][1] || thresholds[g][0] == 0) continue;
        // Scarcity is relative: 100 in stock against a threshold of 400 gives 0.25 and beats 300
        // against 600, which gives 0.5.
        const float ratio = static_cast<float>(goods.stock[g]) / static_cast<float>(thresholds[g][0]);
        if (ratio < lowest) {
            lowest = ratio;
            best = g;
        }
    }
    return best;
}
