/*
 * Runs a menu of four group buttons over seven chart rows and passes the chosen chart to an
 * embedded parchment. LoadLayout must come first, since Open only adds the loaded controls to the
 * active screen. Open starts with group 2, OnOpened fills its rows and slows a single-player game,
 * and Update turns clicks into a new group or chart. Close shuts the parchment and gives back the
 * speed. The check mark of a row and its m_rowSelected flag work as a pair: checked but not yet
 * selected means a fresh choice.
 */
#include "sidemenus/SideMenu_Statistik.h"

#include <algorithm>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "commands/GameSettings.h"
#include "app/OptionsScreen.h"
#include "commands/Session.h"
#include "commands/Transport.h"

// Entry g is the first chart of group g and entry g + 1 its end, so the seventh number only closes
// the last group. Group 2 covers charts 11 to 15, five rows. A group may not have more than
// kStatRows charts.
const uint8_t g_StatGroupStart[7] = {0, 6, 11, 16, 19, 22, 28};
const char* const g_StatGroupTitles[6] = {"town data",   "town comparison", "company overview",
                                          "competition", "Debug A",         "Debug B"};

namespace {
constexpr const char* kSection = "SIDEMENU_STATISTIK";
constexpr int32_t kTitleFont = 3;
// 900 seconds a day: the tick length of the slowest speed.
constexpr uint32_t kSlowestMsPerTick = 900 * 1000 / 256;

bool SinglePlayer() {
    return (g_Session.flags & SESSION_SINGLE) != 0;
}
} // namespace

bool CSideMenu_Statistik::LoadLayout(const char* file, int32_t /*number*/) {
    if (!file) return true;
    char buttons[260] = {}, parchment[260] = {};
    g_IniCache.GetString(kSection, "BtnFile", "./scripts/default.ini", buttons, sizeof buttons, file);
    g_IniCache.GetString(kSection, "PrmFile", "./scripts/default.ini", parchment, sizeof parchment, file);
    const int32_t first = g_IniCache.GetInt(kSection, "firstButtonID", 0, file);
    m_parchmentId = g_IniCache.GetInt(kSection, "ParchmentID", 0, file);
    const std::string buttonFile = ini2d::Unquote(buttons);
    for (int32_t i = 0; i < kStatGroupButtons; ++i)
        m_groupButtons[i].Load(buttonFile.c_str(), first + i);
    m_parchment.Load(ini2d::Unquote(parchment).c_str(), m_parchmentId);
    m_rows[0].Load("./scripts/buttons.ini", 4);
    for (int32_t i = 1; i < kStatRows; ++i)
        m_rows[0].CopyTo(m_rows[i]);
    for (int32_t i = 0; i < kStatRows; ++i) {
        m_rows[i].SetTextColors(0xFF000000, 0xFF0020CC, m_rows[i].GetDisabledColor());
        m_rowStates[i].Clear();
        // The row keeps a pointer into m_rowStates, so both arrays must live equally long.
        m_rows[i].SetUserData(&m_rowStates[i]);
        m_rows[i].SetType(kButtonCheck);
    }
    // The title height must be known before LayoutButtons, which leaves two and a half times that
    // height between buttons and rows. Without the font it is 0 and the rows begin directly under
    // the buttons.
    const CRynFont* font = GetFont(kTitleFont);
    m_titleFontHeight = static_cast<uint16_t>(font ? font->GetHeight() : 0);
    m_group = kStatInitialGroup;
    m_controlsAdded = false;
    LayoutButtons();
    return true;
}

void CSideMenu_Statistik::LayoutButtons() {
    const Point3 origin = GetOrigin();
    const int32_t area =
        g_MenuBase.areaWidth > 0 ? g_MenuBase.areaWidth - 2 * g_MenuBase.rowOrigin.x : GetWidth();
    int32_t sum = 0;
    for (const CQuorlenButton& b : m_groupButtons)
        sum += b.GetWidth();
    // Four buttons leave five gaps: an area of 500 with buttons totalling 400 gives 20 each.
    // Buttons wider than the area get a gap of 0 and stand edge to edge.
    const int32_t gap = std::max(0, area - sum) / 5;
    int32_t x = origin.x;
    // From left to right stand groups 2, 3, 0 and 1, which puts the initial group first. The index
    // still names the group.
    for (int32_t i : {2, 3, 0, 1}) {
        x += gap;
        m_groupButtons[i].SetPosition(x, origin.y, m_groupButtons[i].GetZ());
        x += m_groupButtons[i].GetWidth();
    }
    // The rows stand below the buttons and the group's title.
    const int32_t buttonsBottom = origin.y + m_groupButtons[0].GetHeight();
    for (int32_t i = 0; i < kStatRows; ++i) {
        CQuorlenButton& r = m_rows[i];
        const int32_t rx = GetX() + (GetWidth() - r.GetWidth()) / 2;
        const int32_t ry = buttonsBottom + (5 * m_titleFontHeight) / 2 + i * (3 * r.GetHeight() / 2);
        r.SetPosition(rx, ry, r.GetZ());
    }
}

void CSideMenu_Statistik::Activate() {
    if (CMenuBase::GetCurrent() != this || m_menuState == kMenuScrollingOut || m_menuState == kMenuClosed)
        Request(this, 0);
}

void CSideMenu_Statistik::Deactivate() {
    if (CMenuBase::GetCurrent() == this && m_menuState != kMenuClosed) Request(nullptr, 0);
}

// Fills the first rows with the group's charts and blanks the rest. Check mark and m_rowSelected
// are set together, so Update does not take a mark set here for a click. No row is marked while
// the parchment's chart belongs to another group.
void CSideMenu_Statistik::ShowGroupRows(uint16_t group) {
    const uint32_t count = static_cast<uint32_t>(g_StatGroupStart[group + 1] - g_StatGroupStart[group]);
    for (uint32_t k = 0; k < kStatRows; ++k) {
        CQuorlenButton& r = m_rows[k];
        const bool used = k < count;
        const uint32_t chart = g_StatGroupStart[group] + k;
        const char* text = used ? g_StatChartCatalogue[chart].row : " ";
        r.SetText(text);
        r.SetCheckText(text);
        r.Enable(used);
        r.SetVisible(used);
        const bool current = used && chart == m_parchment.GetChart();
        r.SetChecked(current);
        m_rowSelected[k] = current;
    }
}

void CSideMenu_Statistik::Open() {
    m_savedSpeed = -1;
    m_group = kStatInitialGroup;
    for (bool& s : m_rowSelected)
        s = false;
    m_rowSelected[0] = true;
    CScreen* screen = g_ScreenList.GetActiveScreen();
    LayoutButtons();
    if (!m_controlsAdded && screen) {
        for (CQuorlenButton& b : m_groupButtons) {
            screen->AddChild(&b);
            b.SetVisible(true);
            b.Enable(true);
        }
        // The rows join hidden and disabled; OnOpened shows them through ShowGroupRows.
        for (int32_t i = 0; i < kStatRows; ++i) {
            CQuorlenButton& r = m_rows[i];
            screen->AddChild(&r);
            r.SetVisible(false);
            r.Enable(false);
            m_rowStates[i].Clear();
            r.SetText(g_StatChartCatalogue[g_StatGroupStart[kStatInitialGroup] + i].row);
            r.SetCheckText(g_StatChartCatalogue[g_StatGroupStart[kStatInitialGroup] + i].row);
        }
        m_controlsAdded = true;
    }
    CMenuBase::Open();
    CParchmentBase::CloseAll(false);
    m_parchment.Open();
}

void CSideMenu_Statistik::OnOpened() {
    ShowGroupRows(m_group);
    if (SinglePlayer()) {
        // The speed is kept before it is changed, for Close to restore; -1 stands for nothing
        // saved.
        m_savedSpeed = static_cast<int32_t>(g_GameSettings.gameSpeed);
        if (g_pOptionsScreen) g_pOptionsScreen->SetGameSpeed(kStatSlowestSpeed);
    }
    Invalidate();
}

void CSideMenu_Statistik::Update() {
    UpdateScroll();
    bool groupChanged = false;
    for (int32_t i = 0; i < kStatGroupButtons; ++i)
        if (m_groupButtons[i].WasClicked()) {
            m_group = static_cast<uint16_t>(i);
            ShowGroupRows(m_group);
            groupChanged = true;
            break;
        }
    // Looks for a row that is checked but not selected. With row 1 selected and row 3 clicked, row
    // 1 is passed over, row 3 becomes the sole choice, and in group 2 the parchment gets chart 11
    // + 3 = 14.
    bool selected = false, anyChecked = false;
    for (int32_t k = 0; k < kStatRows; ++k) {
        CQuorlenButton& r = m_rows[k];
        if (!r.IsChecked()) continue;
        anyChecked = true;
        if (!r.IsVisible()) {
            r.SetChecked(false);
            m_rowSelected[k] = false;
            continue;
        }
        if (m_rowSelected[k]) continue;
        for (int32_t j = 0; j < kStatRows; ++j) {
            m_rowSelected[j] = j == k;
            if (j != k) m_rows[j].SetChecked(false);
        }
        m_parchment.SelectChart(static_cast<uint16_t>(g_StatGroupStart[m_group] + k));
        selected = true;
        break;
    }
    // Unchecking the selected row leaves no mark at all. It is put back here, so a choice can be
    // replaced but not undone.
    if (!selected && !anyChecked && m_menuState == kMenuOpen) {
        bool found = false;
        for (int32_t k = 0; k < kStatRows; ++k) {
            if (m_rowSelected[k] && !found) {
                m_rows[k].SetChecked(true);
                found = true;
            } else {
                m_rowSelected[k] = false;
            }
        }
        // With no row selected, the mark follows the parchment if its chart lies in this group:
        // chart 13 in group 2 marks row 2.
        const int32_t chart = m_parchment.GetChart();
        if (!found && chart >= g_StatGroupStart[m_group] && chart < g_StatGroupStart[m_group + 1]) {
            const int32_t k = chart - g_StatGroupStart[m_group];
            m_rows[k].SetChecked(true);
            m_rowSelected[k] = true;
        }
    }
    if (groupChanged) Invalidate();
}

void CSideMenu_Statistik::Close() {
    // Read before the base call, which may change the state. A Close that comes while the menu is
    // already rolling out leaves the speed alone.
    const bool wasScrollingOut = m_menuState == kMenuScrollingOut;
    CMenuBase::Close();
    m_parchment.Shut();
    for (CQuorlenButton& r : m_rows) {
        r.Enable(false);
        r.SetVisible(false);
    }
    // The speed comes back unless the player chose another one meanwhile.
    if (SinglePlayer() && !wasScrollingOut && m_savedSpeed != -1 &&
        g_Session.normalMsPerTick == kSlowestMsPerTick && g_pOptionsScreen)
        g_pOptionsScreen->SetGameSpeed(m_savedSpeed);
    m_savedSpeed = -1;
}

void CSideMenu_Statistik::OnClosed() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    if (m_controlsAdded && CMenuBase::GetRequested() != this && screen) {
        for (CQuorlenButton& b : m_groupButtons)
            screen->RemoveChild(&b);
        m_controlsAdded = false;
    }
    if (screen)
        for (CQuorlenButton& r : m_rows)
            screen->RemoveChild(&r);
    if (!m_controlsAdded) {
        // The rows come back with the group buttons.
    }
    CMenuBase::OnClosed();
}

void CSideMenu_Statistik::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t oz) {
    CMenuBase::Draw(dest, ox, oy, oz);
    if (!IsVisible() || m_menuState != kMenuOpen) return;
    const CRynFont* font = GetFont(kTitleFont);
    if (!font || m_group > 5) return;
    const int32_t centre = ox + GetX() + GetWidth() / 2;
    const int32_t top = oy + GetOrigin().y + m_groupButtons[0].GetHeight() + 4;
    // The light copy lies one pixel right of and below the black one, which sets the title off
    // from the ground. The previous constant colour is put back afterwards, so later drawing is
    // not tinted.
    const uint32_t previous = ryn_SetConstantColor(0xFFEFD7C0u);
    font->DrawText(dest, centre + 1, top + 1, g_StatGroupTitles[m_group], RYN_TEXT_CENTRE);
    ryn_SetConstantColor(0xFF000000u);
    font->DrawText(dest, centre, top, g_StatGroupTitles[m_group], RYN_TEXT_CENTRE);
    ryn_SetConstantColor(previous);
}

// Resets the menu at once, without rolling it out: state and offsets are set directly, and the
// saved speed is dropped, not restored. The controls leave both screens before Init resets them.
void CSideMenu_Statistik::ReleaseControls() {
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        for (CQuorlenButton& b : m_groupButtons)
            screen->RemoveChild(&b);
        for (CQuorlenButton& b : m_rows)
            screen->RemoveChild(&b);
    }
    for (CQuorlenButton& b : m_groupButtons)
        b.Init();
    for (int32_t i = 0; i < kStatRows; ++i) {
        m_rows[i].Init();
        m_rowStates[i].Clear();
    }
    m_parchment.ReleaseControls();
    m_controlsAdded = false;
    m_menuState = kMenuClosed;
    m_offset = m_previousOffset = 0;
    m_savedSpeed = -1;
}

bool CSideMenu_Statistik::IsPointerOnControls() const {
    if (!m_controlsAdded) return false;
    for (const CQuorlenButton& b : m_groupButtons)
        if (b.IsVisible() && b.IsMouseOver()) return true;
    for (const CQuorlenButton& b : m_rows)
        if (b.IsVisible() && b.IsMouseOver()) return true;
    return false;
}
