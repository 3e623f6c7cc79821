#pragma once
// The town gate: the local player's dealings with the prince's emissary (presents, goods the
// prince buys, six-delivery contracts, goods loans, materials of an overland route) and, while
// the town is besieged, the answers to the besiegers (attack, surrender, ransom). Every action is
// a command; the page bridges the time until it runs with an outcome of its own.
#include <cstdint>

#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/QuorlenTextBox.h"
#include "2DLib/TextEntry.h"
#include "buildings/BuildingScreen.h"
#include "fleet/SiegeFacts.h"

class CPrinceRelations;

inline constexpr int32_t kGatePages = 8;
inline constexpr uint32_t kGateStepMax = 0xFFFFFFFFu;

// Outcome bits of the last action of a page.
enum GateOutcome : uint8_t {
    GATE_RECORDED = 1,
    GATE_ACCEPTED = 2,
    GATE_NOT_YET = 4,
    GATE_DECIDED = 8,
    GATE_SURRENDERED = 16,
};

class CTownGateParchment : public CBuildingScreen {
public:
    CTownGateParchment();
    ~CTownGateParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Close() override;
    void Update() override;
    void ShowPage(int32_t page) override;
    void ReleaseControls();

    // One frame's input step of the page shown, with the town's siege as it stands.
    void HandlePageWith(const SiegeFacts& siege);

    // A date moved to the next delivery day: the 7th, the 21st, or the 7th of the next month.
    static void NextDeliveryDay(uint8_t& day, uint8_t& month);
    // Whole trade units of the good in the merchant's office in the town and on his ships lying
    // there outside automatic routes, each divided on its own.
    static uint32_t Holdings(uint32_t merchant, uint32_t town, uint32_t good);
    // The repayment tick of a loan delivered now with the random part `draw`: 42 to 69 days
    // ahead, at the start of the day.
    static uint32_t RepaymentTick(uint32_t now, uint32_t draw);
    // What the gate sees of the town: the Lord Mayor's dealings and the citizens' access.
    static bool IsMayorHere(uint32_t town);
    static bool HasAccess(uint32_t town);

    bool IsOutcomePending() const { return m_outcomePending; }
    uint8_t GetOutcome() const { return m_outcome; }
    uint8_t GetMemo() const { return m_memo; }
    uint8_t GetOfferGood() const { return m_offerGood; }
    uint32_t GetOfferPrice() const { return m_offerPrice; }
    uint8_t GetDeliveryDay() const { return m_deliveryDay; }
    uint8_t GetDeliveryMonth() const { return m_deliveryMonth; }
    uint8_t GetRowCount() const { return m_rowCount; }
    uint16_t GetRowGood(int32_t i) const { return m_rowGoods[i & 3]; }
    uint16_t GetRowValue(int32_t i) const { return m_rowValues[i & 3]; }
    uint32_t GetRowStock(int32_t i) const { return m_rowStock[i & 3]; }
    uint32_t GetStep() const { return m_step; }
    const SiegeFacts& GetSiege() const { return m_siege; }
    CQuorlenButton& GetActionButton() { return m_action; }
    CQuorlenButton& GetMinusButton() { return m_minus; }
    CQuorlenButton& GetPlusButton() { return m_plus; }
    CQuorlenButton& GetRowButton(int32_t i) { return m_rowButtons[i & 3]; }
    CQuorlenButton& GetArrowButton(int32_t i) { return m_arrows[i & 3]; }
    CQuorlenButton& GetStepButton(int32_t i) { return m_steps[i & 3]; }
    CNumericEditBox& GetAmountBox() { return m_amount; }
    CQuorlenTextBox& GetRowBox(int32_t i) { return m_rowBoxes[i & 3]; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    const CPrinceRelations* Relations() const;
    void Redraw();
    void HideControls();
    void BuildGoodsForSale();
    void ChooseStep();
    void UpdateInterior();
    // The amount box's limit and bounded value; true when the amount buttons may act.
    int32_t BoundAmount(int32_t limit);
    void HandlePresent();
    void HandleSale();
    void HandleContract();
    void HandleLoan();
    void HandleMaterials();
    // The answer button to a siege shows while it is undecided and nothing is recorded; true when
    // the mayor clicked it (it is then hidden and the side menu's buttons released).
    bool TakeSiegeAnswerClick();
    void HandleAttack();
    void HandleSurrender();
    void HandleRansom();
    void DrawPresents(int32_t x, int32_t y, int32_t w);
    void DrawSale(int32_t x, int32_t y, int32_t w);
    void DrawContract(int32_t x, int32_t y, int32_t w);
    void DrawLoan(int32_t x, int32_t y, int32_t w);
    void DrawMaterials(int32_t x, int32_t y, int32_t w);
    void DrawSiege(int32_t x, int32_t y, int32_t w);

    bool m_outcomePending = false;
    CQuorlenButton m_action, m_minus, m_plus;
    CQuorlenButton m_rowButtons[4], m_arrows[4], m_steps[4];
    CTextEntry m_stepEntries[4];
    CNumericEditBox m_amount;
    CQuorlenTextBox m_rowBoxes[4];
    uint16_t m_rowGoods[4] = {};
    uint16_t m_rowValues[4] = {};
    uint8_t m_rowCount = 0;
    uint32_t m_rowStock[4] = {};
    uint8_t m_offerGood = 255;
    uint8_t m_deliveryMonth = 0;
    uint8_t m_deliveryDay = 0;
    uint16_t m_signedAmount = 0;
    uint32_t m_offerPrice = 0;
    uint8_t m_outcome = 0;
    uint8_t m_memo = 0;
    uint32_t m_idleDue = 0;
    uint32_t m_step = 1;
    uint16_t m_taskSlot = 0xFFFF;
    SiegeFacts m_siege{};
};

extern CTownGateParchment* g_pTownGateParchment;
