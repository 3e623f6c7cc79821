#pragma once
// The messages side menu: the player's letters by category, and the chronicle. One object for
// the whole run; its layout is loaded per game and released at the end of each game. It owns
// the letter settings parchment, opened from one of its buttons.
#include <cstdint>
#include <memory>
#include <string>

#include "2DLib/QuorlenButton.h"
#include "sidemenus/SideMenuBase.h"

class CLetterSettingsParchment;

inline constexpr int32_t kInfosButtons = 5;

class CSideMenu_Infos : public CMenuBase {
public:
    CSideMenu_Infos();
    ~CSideMenu_Infos() override;

    bool Load(const char* file, int32_t number) override { return LoadLayout(file, number); }
    // Section "SIDEMENU_INFOS": the buttons, the fonts and the letter settings parchment.
    bool LoadLayout(const char* file, int32_t number);
    // Opens the menu on the letters (the first unread one when there is one).
    void OpenAtUnread();
    // Opens the menu on the chronicle of public news.
    void ShowChronicle();
    void ReleaseControls();

    bool IsChronicleShown() const { return m_chronicle; }
    CLetterSettingsParchment* GetLetterSettings() const { return m_letterSettings.get(); }
    CQuorlenButton& GetButton(int32_t i) { return m_buttons[i]; }
    uint16_t GetDateFont() const { return m_dateFont; }
    uint16_t GetTitleFont() const { return m_titleFont; }

private:
    CQuorlenButton m_buttons[kInfosButtons];
    std::unique_ptr<CLetterSettingsParchment> m_letterSettings;
    uint16_t m_dateFont = 1;
    uint16_t m_titleFont = 0;
    int32_t m_scrollbarId = 0;
    bool m_chronicle = false;
};

// Built with the hub at start-up and kept until the hub goes.
extern CSideMenu_Infos* g_pSideMenuInfos;
