#pragma once
// The bank: loans taken and paid off, loans granted to the town's citizens.
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "buildings/BuildingScreen.h"
#include "gamescreen/ScrolledList.h"
#include "events/EventQueries.h"
#include "events/ScheduledEvent.h"
#include "world/Town.h"

// Pages: 0 take out, 1 pay off, 2 grant, 3 buy shares, 4 sell shares, 5 granted loans,
// 6 loan received, 7 loan paid, 8 shares bought, 9 interest choice, 10 loan granted.
class CBankParchment : public CBuildingScreen {
public:
    CBankParchment();
    ~CBankParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Close() override;
    void ShowPage(int32_t page) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void ReleaseControls();

    // The row under a point on the current page, -1 for none.
    int32_t RowAt(POINT pt) const;
    // Whether the local player may pay off a loan of the town here: he has a kontor or a ship
    // lying there, or the loan was taken in the town he is in.
    static bool IsPayableHere(uint32_t merchant, uint32_t loanTown, uint32_t here);
    static const char* LevelName(uint32_t level);
    // The first quarter day (1 April, 1 July, 1 October, 1 January) after the tick.
    static uint32_t NextDividendTick(uint32_t tick);
    const std::vector<ShareEntry>& GetShares() const { return m_shares; }
    CScrollList& GetDebtList() { return m_debtList; }
    CScrollList& GetShareList() { return m_shareList; }
    CScrollList& GetGrantedList() { return m_grantedList; }

    CQuorlenButton& GetConfirmButton() { return m_confirm; }
    CQuorlenButton& GetMinusButton() { return m_minus; }
    CQuorlenButton& GetPlusButton() { return m_plus; }
    int32_t GetOfferCount() const { return m_offerCount; }
    const LoanRecord& GetOffer(int32_t i) const { return m_offers[i & 3]; }
    int32_t GetLoanCount() const { return m_loanCount; }
    int32_t GetSelectedRow() const { return m_selected; }
    void SelectRow(int32_t row) { m_selected = row; }
    int32_t GetHoveredRow() const { return m_hovered; }
    int32_t GetPaidSum() const { return m_paidSum; }
    uint8_t GetInterestLevel() const { return m_level; }
    bool HasCash() const { return m_cashFlag != 0; }
    bool IsResident() const { return m_resident != 0; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    void Redraw();
    void ComputeOffers(bool& changed);
    void TakeLoans();
    void TakeGrantedLoans();
    void ReleaseMenu();
    void HandleTakeOut();
    void HandlePayOff();
    void HandleRequests();
    void HandleInterest();
    void HandleGranted();
    void DrawOffers(int32_t left, int32_t top, int32_t width);
    void DrawDebts(int32_t left, int32_t top, int32_t bottom);
    // A list's heading of two lines in font 0 from (left, top), ending above the list.
    void DrawHeading(int32_t left, int32_t top, const char* first, const char* second) const;
    void DrawRequests(int32_t left, int32_t top, int32_t width);
    void DrawTerms(const LoanRecord& r, int32_t left, int32_t top);
    void DrawGranted(int32_t left, int32_t top, int32_t width, int32_t bottom);
    void DrawShares(int32_t left, int32_t top, int32_t width);
    void TakeShares();
    void HandleShares();
    void SetStrip(bool full);
    int32_t ListTop() const;
    // Every list starts at its top with one row per entry; the bar shows while they overflow.
    void FillList(CScrollList& list, int32_t entries);
    // Answers whether the list scrolled this frame (and redraws then).
    bool FollowList(CScrollList& list);

    CQuorlenButton m_confirm, m_minus, m_plus;
    LoanRecord m_offers[4]{};
    int32_t m_offerCount = 0;
    std::vector<ScheduledEvent> m_loans;
    int32_t m_loanCount = 0;
    CScrollList m_debtList, m_shareList, m_grantedList;
    int32_t m_hovered = -1;
    int32_t m_selected = -1;
    uint8_t m_level = 2;
    uint8_t m_cashFlag = 0;
    uint8_t m_resident = 0;
    int32_t m_paidSum = 0;
    uint8_t m_paidTown = 0;
    std::vector<ShareEntry> m_shares;
    ShareEntry m_bought{};
    uint32_t m_dividendTick = 0;
    int32_t m_dest = 0;
};

extern CBankParchment* g_pBankParchment;
