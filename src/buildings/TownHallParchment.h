#pragma once
// The town hall: notices, outrigger, town and Hanseatic information, the council chamber, the
// cellar's dish of the day, the town's coffers and the Alderman's office, one page each.
#include <cstdint>
#include <string>

#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/TextEntry.h"
#include "buildings/BuildingScreen.h"

inline constexpr int32_t kTownHallPages = 8;
inline constexpr int32_t kCofferRows = 8;
inline constexpr int32_t kCofferStep = 10000;
inline constexpr int32_t kCofferLimit = 200000;

// Coffers sub-modes.
enum CofferMode : uint16_t {
    kCoffersThisMonth = 0,
    kCoffersDonate = 1,
    kCoffersTake = 2,
    kCoffersLastMonth = 3
};

class CTownHallParchment : public CBuildingScreen {
public:
    CTownHallParchment();
    ~CTownHallParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Close() override;
    void ShowPage(int32_t page) override;
    void Update() override;
    void ReleaseControls();
    // Redraws the screen while it shows (a League task of the local player was completed).
    void InvalidateIfShown();

    // The cellar's dish of the day for a town.
    static uint32_t DishOfTheDay(uint32_t town, uint32_t tick);
    static const char* DishTitle(uint32_t dish);
    static const char* DishText(uint32_t dish);
    // The eight account rows of the coffers from a month's categories.
    static void CofferRows(const int32_t categories[], int32_t rows[kCofferRows]);
    // The picture strip's height of a page; council towns and the town's head differ on page 2.
    static uint16_t StripHeight(int32_t page, bool councilTown, bool head);
    // The town's head as the town info page names him.
    static std::string HeadSentence(uint8_t town);
    static std::string AldermanSentence();

    uint16_t GetSubMode() const { return m_subMode; }
    uint8_t GetChoice() const { return m_choice; }
    uint32_t GetLastRedraw() const { return m_lastRedraw; }
    CNumericEditBox& GetAmountBox() { return m_amount; }
    CQuorlenButton& GetConfirm() { return m_confirm; }
    CQuorlenButton& GetOk() { return m_ok; }
    CQuorlenButton& GetYes() { return m_yes; }
    CQuorlenButton& GetNo() { return m_no; }
    CQuorlenButton& GetCoffersButton(int32_t i) { return m_coffers[i < 0 ? 0 : i > 2 ? 2 : i]; }
    CQuorlenButton& GetAmountStep(int32_t i) { return i == 0 ? m_amountMinus : m_amountPlus; }
    const int32_t* GetCofferValues() const { return m_cofferValues; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    void Redraw();
    void HideAll();
    void HandleTownInfo();
    void HandleCoffers();
    void HandleChamber();
    void DrawNotices(int32_t x, int32_t y);
    void DrawOutrigger(int32_t x, int32_t y);
    void DrawTownInfo(int32_t x, int32_t y);
    void DrawHanseInfo(int32_t x, int32_t y);
    void DrawChamber(int32_t x, int32_t y);
    void DrawCellar(int32_t x, int32_t y);
    void DrawCoffers(int32_t dest, int32_t x, int32_t y);
    void DrawAldermansOffice(int32_t x, int32_t y);
    bool IsLocalMayor() const;
    bool IsBesieged() const;

    CQuorlenButton m_confirm, m_yes, m_no, m_ok, m_amountMinus, m_amountPlus;
    CQuorlenButton m_coffers[3];
    CNumericEditBox m_amount;
    // The check buttons keep their checked flags in their entries.
    CTextEntry m_yesState, m_noState;
    uint8_t m_choice = 0;
    uint16_t m_subMode = 0;
    uint32_t m_lastRedraw = 0;
    int32_t m_cofferValues[kCofferRows] = {};
    uint8_t m_voted = 0;
};

extern CTownHallParchment* g_pTownHallParchment;
