/*
 * Turns a town's loan slots into finished loan records for one merchant, as borrower in
 * ListBankOffers and as lender in ListLoanRequests. Both pack their records to the front of the
 * caller's array and compare each with what stood there, so the array must be kept between calls
 * for the change flag to mean anything. The record's origin, not its position, tells which slot it
 * came from. DrawDefaultMark works on the repayment, so the terms must be computed first. The
 * guild functions at the end only read the merchant's data.
 */
#include "world/BankLoans.h"

#include <algorithm>
#include <cmath>

#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

int32_t ListBankOffers(const CTown& town, uint32_t townIndex, uint32_t merchant, BankLoan out[3],
                       bool& changed) {
    if (merchant >= g_World.merchantCount || !g_World.merchants) return 0;
    const CMerchant& m = g_World.merchants[merchant];
    if (m.weeklyCounter != 0) return kLoanRefusedBadPayer;
    // Debts above half the company value leave a negative margin, which is no credit either.
    const int64_t credit = static_cast<int64_t>(m.companyValue / 2) - m.loanDebt;
    // A company value of 10000 with 3500 of debt leaves 5000 - 3500 = 1500 and is refused.
    if (credit < 2000) return kLoanRefusedDebts;
    const int32_t standing = std::clamp<int32_t>(m.GetTownReputationClamped(townIndex), 0, 30);
    const int32_t valueTerm = std::min(std::max(m.companyValue, 0) / 500, 2000);
    int32_t count = 0;
    for (uint32_t slot = 0; slot < 3; ++slot) {
        const LoanEntry& e = town.bankOffers[slot];
        if (e.amount == 0 || e.term == 0) continue;
        // The sum grows with the company value and is cut to a multiple of 50: a value of 123456
        // adds 246 to an entry of 1000, and 1246 becomes 1200.
        const int32_t amount = (valueTerm + e.amount) / 50 * 50;
        // An offer beyond the credit ends the list, whereas an empty slot is merely skipped.
        if (credit < amount || amount <= 0) break;
        const float root = std::sqrt(static_cast<float>(e.term) * static_cast<float>(amount));
        // Larger and longer loans are cheaper per week. For 2500 over 4 weeks the root is 100, so
        // a standing of 20 gives 30 + 15 - 6 = 39, or 3.9 per cent; compounded, 2913 is due.
        const int32_t rate = std::max(0, static_cast<int32_t>(3000.0f / root + 15.0f - standing / 3));
        float repayment = static_cast<float>(amount);
        for (uint32_t w = 0; w < e.term; ++w)
            repayment *= 1.0f + static_cast<float>(rate) * 0.001f;
        if (repayment > static_cast<float>(kLoanRepaymentMax)) break;
        BankLoan r;
        r.repayment = static_cast<uint32_t>(repayment);
        r.interest = static_cast<uint8_t>(std::min(rate, 255));
        r.title = m.GetHomeTownRank();
        r.firstName = m.firstName;
        r.familyName = m.familyName;
        r.amount = static_cast<uint16_t>(std::min(amount, 65535));
        r.weeks = e.term;
        r.defaultMark = 0;
        r.lender = 255;
        r.borrower = static_cast<uint8_t>(merchant);
        r.town = static_cast<uint8_t>(townIndex);
        // Bank offers use slots 0 to 2 in the high bits and citizens' requests 3 to 5, so the
        // origins never collide.
        r.origin = static_cast<uint8_t>(slot * 16 + 2);
        if (!(out[count] == r)) changed = true;
        out[count++] = r;
    }
    return count;
}

// Amount, weeks and origin must be filled in beforehand. An empty amount or term would divide by
// zero below, so it gets no interest.
void ComputeLoanTerms(BankLoan& r) {
    if (r.amount == 0 || r.weeks == 0) {
        r.interest = 0;
        r.repayment = r.amount;
        return;
    }
    const float level = static_cast<float>((r.origin & 0x0F) + 8);
    const float inverse = 1.0f / (static_cast<float>(r.weeks) * static_cast<float>(r.amount));
    // At level 4, 3600 over 4 weeks gives 12 * (300 / 120 + 1.2) = 44.4, stored as 44; level 0
    // gives 29.
    const int32_t rate = static_cast<int32_t>(level * (300.0f * std::sqrt(inverse) + 1.2f));
    r.interest = static_cast<uint8_t>(std::clamp(rate, 0, 255));
    float repayment = static_cast<float>(r.amount);
    for (uint32_t w = 0; w < r.weeks; ++w)
        repayment *= 1.0f + static_cast<float>(r.interest) * 0.001f;
    if (repayment > static_cast<float>(kLoanRepaymentMax) || repayment < static_cast<float>(r.amount))
        r.repayment = kLoanRepaymentMax;
    else
        r.repayment = static_cast<uint32_t>(repayment);
}

int32_t ListLoanRequests(const CTown& town, uint32_t townIndex, uint32_t merchant, uint32_t level,
                         BankLoan out[3], bool& changed) {
    int32_t count = 0;
    for (uint32_t slot = 0; slot < 3; ++slot) {
        const LoanEntry& e = town.loanRequests[slot];
        if (e.amount == 0 || e.term == 0) continue;
        BankLoan r;
        r.title = e.standing;
        r.firstName = e.firstName;
        r.familyName = e.familyName;
        r.amount = e.amount;
        r.weeks = e.term;
        r.lender = static_cast<uint8_t>(merchant);
        r.borrower = 255;
        r.town = static_cast<uint8_t>(townIndex);
        r.origin = static_cast<uint8_t>((slot + 3) * 16 + std::min<uint32_t>(level, 4));
        ComputeLoanTerms(r);
        // The mark was drawn when the request was first shown; keep it while the request stays.
        if (out[count].origin == r.origin && out[count].amount == r.amount && out[count].weeks == r.weeks &&
            out[count].firstName == r.firstName)
            r.defaultMark = out[count].defaultMark;
        // The comparison comes after the old mark is carried over, otherwise a marked request
        // would count as changed on each call.
        if (!(out[count] == r)) changed = true;
        out[count++] = r;
    }
    return count;
}

uint8_t DrawDefaultMark(const BankLoan& r, int32_t draw1, int32_t draw2) {
    if (r.borrower != 255) return 0;
    const int64_t safe = static_cast<int64_t>(r.title) * 5000 + 5000;
    if (static_cast<int64_t>(r.repayment) <= safe) return 0;
    // The chance is out of 1024 and climbs by 75 per 1250. A title of 1 is safe up to 10000; a
    // repayment of 12000 gives 3250 / 1250 = 2 steps, hence 150.
    const int64_t chance = (static_cast<int64_t>(r.repayment) - r.title * 5000 - 3750) / 1250 * 75;
    if ((draw1 & 1023) >= chance) return 0;
    return static_cast<uint8_t>((draw2 & 255) % 78 + 51);
}

int32_t ComputeGuildFee(uint32_t townIndex, uint32_t merchant) {
    if (merchant >= g_World.merchantCount || !g_World.merchants) return 10000;
    const CMerchant& m = g_World.merchants[merchant];
    const int32_t base = m.homeTown == townIndex ? 20000 : 30000;
    const int32_t r = m.GetTownReputationClamped(townIndex);
    const int32_t discount = static_cast<int32_t>(std::min<int64_t>(3000LL * std::abs(r), 15000));
    const int32_t valueTerm = m.companyValue > 0 ? std::min((m.companyValue / 500) * 50, 60000) : 0;
    // In the home town, a reputation of 3 and a company value of 100000 make 20000 - 9000 + 10000
    // = 21000.
    return base - discount + valueTerm;
}

bool IsGuildMember(uint32_t townIndex, uint32_t merchant) {
    // The mask has one bit per town, and a shift by 32 or more would be undefined.
    if (merchant >= g_World.merchantCount || !g_World.merchants || townIndex >= 32) return false;
    return (g_World.merchants[merchant].residenceMask & (1u << townIndex)) != 0;
}
