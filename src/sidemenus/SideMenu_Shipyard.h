#pragma once
// The shipyard's side menu: the six pages of the shipyard screen and the yard's state, free or
// busy with a named ship until a date.
#include <algorithm>
#include <string>

#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Shipyard : public CBuildingSideMenu {
public:
    CSideMenu_Shipyard();

    void Show(uint32_t parameter) override;
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;

    // Whether the yard of the town builds ships; where it does not, the contract pages are absent.
    static bool BuildsShips(uint8_t town);
    uint8_t GetTown() const { return m_town; }
    uint32_t GetFreeTick() const { return m_freeTick; }
    int32_t GetShipInYard() const { return m_shipInYard; }
    const std::string& GetFreeText() const { return m_freeText; }
    const std::string& GetCompletionText() const { return m_completionText; }

protected:
    CBuildingScreen* Screen() const override;
    int32_t SetNumber() const override { return 2; }
    bool TakesPart(int32_t button) const override;
    bool HasEnablingRules() const override { return true; }
    // The yard's panel stands between the headline and the first button.
    // The buttons start below the yard's lines (the last at top + 98), whatever the fonts.
    int32_t FirstRowY(int32_t top) const override {
        return std::max<int32_t>(top + 6 * m_headlineHeight, top + 98 + FontHeight(1) + 6);
    }
    int32_t RowStep() const override { return QuarterRowStep() - 2; }
    void YieldPopupTo(int32_t button) override;
    void StartOpeningAnims() override;
    void ShowPageOf(int32_t button) override;
    void OnOpened() override;

private:
    void RefreshYard();
    void EnableButtons();

    uint8_t m_town = 0;
    uint32_t m_freeTick = 0;
    uint32_t m_completionTick = 0;
    int32_t m_shipInYard = -1;
    std::string m_freeText, m_completionText;
};

extern CSideMenu_Shipyard* g_pSideMenu_Shipyard;
