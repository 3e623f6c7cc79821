#pragma once
// What the side menus of the buildings share: a column of check buttons below the building's
// headline, copies of one of the hub's standard buttons. The buttons belong to the active
// screen while the menu shows; each has its state entry as user data, where a check button
// keeps its checked flag.
#include <cstdint>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "2DLib/TextEntry.h"
#include "sidemenus/SideMenuBase.h"

inline constexpr uint8_t kNoActiveButton = 255;

class CBuildingSideMenu : public CMenuBase {
public:
    // `captions`: one per button, in index order; `templateButton`: the standard button the
    // buttons copy (4 for page buttons, 0 for the small "-" and "+"); `headline`: the first
    // row depends on the headline font's height.
    CBuildingSideMenu(std::vector<const char*> captions, int32_t templateButton, bool headline);
    ~CBuildingSideMenu() override;

    bool Load(const char* file, int32_t number) override;

    // The next Open lays the buttons out anew.
    bool InvalidateLayout();
    void ReleaseButtons();
    void ReleaseControls();

    int32_t GetButtonCount() const { return static_cast<int32_t>(m_buttons.size()); }
    CQuorlenButton& GetButton(int32_t i) { return m_buttons[static_cast<size_t>(i)]; }
    uint16_t GetHeadlineHeight() const { return m_headlineHeight; }
    uint8_t GetActiveButton() const { return m_activeButton; }
    bool IsLaidOut() const { return m_laidOut; }

protected:
    std::vector<const char*> m_captions;
    int32_t m_template;
    bool m_usesHeadline;
    std::vector<CQuorlenButton> m_buttons;
    std::vector<CTextEntry> m_states;
    uint16_t m_headlineHeight = 0;
    uint8_t m_activeButton = kNoActiveButton;
    bool m_laidOut = false;
    bool m_popupOwned = false;
};
