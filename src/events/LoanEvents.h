#pragma once
// Money and goods on the event queue: the pepper shipment to the south-west (type 0) and loans
// between a lender and a borrower (type 1), which give notice and then collect.
#include <cstdint>

class CEventQueue;

uint32_t HandlePepperShipment(CEventQueue& queue, uint16_t slot);
uint32_t HandleLoan(CEventQueue& queue, uint16_t slot);

// Parameter offsets of a loan as this handler reads them.
constexpr uint32_t kLoanAmount = 8;
constexpr uint32_t kLoanDue = 12; // the repayment tick; low byte 0: a citizen's debt is repaid
constexpr uint32_t kLoanLender = 16;
constexpr uint32_t kLoanBorrower = 17;
constexpr uint32_t kLoanNotice = 18;
constexpr uint32_t kLoanCollecting = 19;
constexpr uint32_t kLoanTown = 20;
// The pause between a loan's notice, its collections and a shipment's next one.
constexpr uint32_t kLoanPause = 2560;
