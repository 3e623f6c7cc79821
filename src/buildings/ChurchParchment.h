#pragma once
// The town's church: food for the poor, gifts of money, and the extension of the church.
#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "buildings/BuildingScreen.h"

inline constexpr int32_t kChurchFoodRows = 5;

// Pages: 0 prayer, 1 food, 2 gift, 3 extension, 4 thanks for food, 5 thanks for the extension.
class CChurchParchment : public CBuildingScreen {
public:
    CChurchParchment();
    ~CChurchParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void ShowPage(int32_t page) override;
    void Update() override;
    void ReleaseControls();

    // The goods of the rows, in the order shown: grain, meat, fish, beer, wine.
    static uint32_t RowGood(int32_t row);
    // Whole barrels or loads of the good in the merchant's kontor and his ships lying in the town.
    static int32_t AvailableOf(uint32_t merchant, uint32_t town, uint32_t good);
    // The generosity of a gift of the value to a town whose poor have the satisfaction.
    static int32_t Generosity(int32_t giftValue, int32_t poorSatisfaction, int32_t population);
    // 0..3 by the extension gift and the church's level.
    static uint8_t ThanksLevel(uint32_t amount, uint32_t churchLevel, uint32_t leagueLevel);

    CQuorlenButton& GetConfirmButton() { return m_confirm; }
    CQuorlenButton& GetMoreButton(int32_t row) { return m_more[row % kChurchFoodRows]; }
    CQuorlenButton& GetLessButton(int32_t row) { return m_less[row % kChurchFoodRows]; }
    CQuorlenButton& GetStepButton(int32_t i) { return i == 0 ? m_minus : m_plus; }
    CNumericEditBox& GetMoneyBox() { return m_money; }
    int32_t GetDonation(int32_t row) const { return m_donation[row % kChurchFoodRows]; }
    int32_t GetAvailable(int32_t row) const { return m_available[row % kChurchFoodRows]; }
    int32_t GetGiftValue() const { return m_gift; }
    int32_t GetExtensionState() const { return m_extensionState; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    void Redraw();
    void HandleFood();
    bool HandleMoney();
    void ShowFoodRows(bool show);
    void ShowMoney(bool show);
    int32_t RowY(int32_t row) const;
    // The pastor's idle and speaking films: kinds 6 and 7, with the altar (fund level 5) 8 and 9.
    int32_t IdleKind() const { return m_fundLevel >= 5 ? 8 : 6; }
    void RunPastorFilm();

    CQuorlenButton m_confirm, m_minus, m_plus;
    CQuorlenButton m_more[kChurchFoodRows], m_less[kChurchFoodRows];
    CNumericEditBox m_money;
    int32_t m_available[kChurchFoodRows] = {};
    int32_t m_donation[kChurchFoodRows] = {};
    int32_t m_gift = 0;
    int32_t m_remembered[2] = {};
    uint8_t m_thanks = 0;
    int32_t m_extensionState = 0;
    int32_t m_fundLevel = 0;
    uint8_t m_pastorSpeaks = 0;

public:
    bool IsPastorSpeaking() const { return m_pastorSpeaks != 0; }
};

extern CChurchParchment* g_pChurchParchment;
