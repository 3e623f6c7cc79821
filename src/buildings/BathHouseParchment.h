#pragma once
// The town's bath house: a bath (the visit is stamped in the merchant record) and talks with
// the town's councillors, who may be offered a bribe.
#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "buildings/BuildingScreen.h"

inline constexpr int32_t kBathSoundList = 7000;

class CBathHouseParchment : public CBuildingScreen {
public:
    CBathHouseParchment();
    ~CBathHouseParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Close() override;
    void ShowPage(int32_t page) override;
    void Update() override;
    void ReleaseControls();

    // The councillor's answer to an offer against his asking price: 0 takes it, 1 takes it
    // gladly (at least half again his price), 2 refuses it.
    static uint8_t BribeAnswer(uint32_t asking, int32_t offer);
    // The entrance text for the time since the last bath.
    static const char* BathText(uint32_t tick, int32_t lastBath);

    CNumericEditBox& GetBribeBox() { return m_bribe; }
    CQuorlenButton& GetBribeButton() { return m_confirm; }
    CQuorlenButton& GetStepButton(int32_t i) { return i == 0 ? m_minus : m_plus; }
    uint8_t GetAnswer() const { return m_answer; }
    uint8_t GetCouncillor() const { return m_councillor; }
    bool HasTalked(int32_t c) const { return m_talked[c & 3] != 0; }
    bool IsVisitPending() const { return m_visitPending != 0; }
    bool AreBribeControlsShown() const { return m_coinShown != 0; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    void Redraw();
    void StampVisit();

    CQuorlenButton m_confirm, m_minus, m_plus;
    CNumericEditBox m_bribe;
    uint8_t m_councillor = 0;
    uint8_t m_answer = 0;
    uint8_t m_talked[4] = {};
    uint8_t m_coinShown = 0;
    uint8_t m_onAnswer = 0;
    uint8_t m_visitPending = 0;
    int32_t m_lastBath = 0;
    int32_t m_visitTick = 0;
};

extern CBathHouseParchment* g_pBathHouseParchment;
