#pragma once
// The eight detail settings of the level of difficulty: trade, reputation, needs of the
// citizens, sea battle, pirates, prince, starting capital and number of ships. Works on a copy
// of the new-game screen's details and writes them back only on OK. In the campaign variant
// the last two rows are fixed. One instance for the whole run, loaded by the main menu.
#include <cstdint>

#include "2DLib/2DAnimation.h"
#include "2DLib/ImageButton.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/Screen.h"
#include "app/NewGameSettings.h"

inline constexpr int32_t kGameSettingsScreenId = 4;

class CGameSettingsScreen : public CScreen {
public:
    CGameSettingsScreen();
    ~CGameSettingsScreen() override;

    bool Load(const char* file, int32_t number) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // The per-frame step.
    int32_t GetModalResult() override;

    // Before every modal run: copies the new-game screen's details and sets the arrows.
    void Setup(bool campaign);

    // The value text of a row (rows 6 and 7 count from "high").
    static const char* GetValueText(int32_t row, int32_t value);

    const int32_t* GetDetails() const { return m_details; }
    bool IsCampaign() const { return m_campaign; }
    // Row r: left arrow 2r, right arrow 2r + 1.
    CQuorlenButton& GetArrow(int32_t index) { return m_arrows[index]; }
    CImageButton& GetOkButton() { return m_ok; }
    CImageButton& GetCancelButton() { return m_cancel; }

private:
    void HandleArrow(int32_t index);

    C2DAnimation m_background;
    CQuorlenButton m_arrows[2 * kDetailCount];
    CImageButton m_ok;
    CImageButton m_cancel;
    int32_t m_details[kDetailCount] = {};
    bool m_campaign = false;
};

extern CGameSettingsScreen* g_pGameSettingsScreen;
