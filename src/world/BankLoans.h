#pragma once
// What a town's bank offers one merchant: the loans it would give him out of the town's three
// bank offers. Kept apart from CTown so that the bank screen can ask without changing the town.
#include <cstdint>

class CTown;
class CMerchant;

// A loan as the bank screen shows it and command 41 carries it: sixteen bytes, in this order.
struct BankLoan {
    uint32_t repayment = 0; // what the borrower pays back at the end of the term
    uint8_t interest = 0;   // weekly, in tenths of a per cent
    uint8_t title = 0;      // the borrower's career rank
    uint8_t firstName = 0;  // name list indices
    uint8_t familyName = 0;
    uint16_t amount = 0;     // the sum lent
    uint8_t weeks = 0;       // the term
    uint8_t defaultMark = 0; // 0, or 51..128 for a citizen's loan that will not be repaid normally
    uint8_t lender = 255;    // a merchant, 255 the town's bank
    uint8_t borrower = 255;  // a merchant, 255 a citizen
    uint8_t town = 255;
    uint8_t origin = 0; // the town's loan slot times 16, plus the interest level
    bool operator==(const BankLoan&) const = default;
};
static_assert(sizeof(BankLoan) == 16);

inline constexpr int32_t kLoanRefusedBadPayer = -1;
inline constexpr int32_t kLoanRefusedDebts = -2;
inline constexpr uint32_t kLoanRepaymentMax = 65000;

// The bank's offers to the merchant in the town: the count written (0..3), or -1 for a
// merchant marked as a bad payer, -2 when half his company value less his debts is below
// 2000. `changed` is set when a written record differs from what `out` held.
int32_t ListBankOffers(const CTown& town, uint32_t townIndex, uint32_t merchant, BankLoan out[3],
                       bool& changed);

// The weekly interest and the repayment of a citizen's request at the lender's interest level
// (the origin's low four bits); the default mark is left alone.
void ComputeLoanTerms(BankLoan& record);
// The citizens' requests in the town's bank, lent by the merchant at the interest level, with
// their terms: the count written (0..3).
int32_t ListLoanRequests(const CTown& town, uint32_t townIndex, uint32_t merchant, uint32_t level,
                         BankLoan out[3], bool& changed);
// The default mark a citizen's loan may carry, from two draws of the caller's own generator:
// 0, or 51..128 when the repayment lies well beyond what the citizen's standing pays.
uint8_t DrawDefaultMark(const BankLoan& record, int32_t draw1, int32_t draw2);

// The guild's entry fee for the merchant: 20000 in his home town, 30000 elsewhere, less 3000
// per point of reputation there (at most 15000), plus 50 per 500 of company value (at most 60000).
int32_t ComputeGuildFee(uint32_t townIndex, uint32_t merchant);
// Whether the merchant is a member of the town's guild.
bool IsGuildMember(uint32_t townIndex, uint32_t merchant);
