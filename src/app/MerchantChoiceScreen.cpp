#include "app/MerchantChoiceScreen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/CreditsScreen.h"
#include "app/MessageBoxScreen.h"
#include "commands/LobbyRoster.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {
constexpr int32_t kPictureAnim = 4;
constexpr int32_t kButtonSection = 4;
constexpr int32_t kFont = 2;
constexpr int32_t kTextLeft = 145;
constexpr int32_t kTextRight = 635;
constexpr int32_t kTextTop = 180;
constexpr int32_t kListHeight = 250;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kSelected = 0xFFD34000u;
constexpr uint32_t kHover = 0xFFF16800u;
constexpr uint32_t kTaken = 0xFF404040u;
constexpr uint32_t kPlayers = 0xFFB0B0FFu;
constexpr uint16_t kPlayerMark = 0x8001;

void Text(int32_t dest, int32_t x, int32_t y, const std::string& text, int32_t mode, uint32_t colour) {
    const CRynFont* f = GetFont(kFont);
    if (!f) return;
    const uint32_t previous = ryn_SetConstantColor(colour);
    f->DrawText(dest, x, y, text.c_str(), mode);
    ryn_SetConstantColor(previous);
}

// A merchant a player ran in the saved game.
bool IsPlayersMerchant(int32_t merchant) {
    const CMerchant* m = merchant >= 0 ? g_World.GetMerchant(static_cast<uint32_t>(merchant)) : nullptr;
    return m && (m->aiKind == kPlayerMark || m->aiKind == 0);
}

uint32_t CountShips(uint32_t merchant) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < g_FleetManager.shipCapacity; ++i) {
        const CShip& s = g_FleetManager.ships[i];
        if (s.state != SHIP_FREE && s.owner == merchant) ++n;
    }
    return n;
}
} // namespace

CMerchantChoiceScreen::~CMerchantChoiceScreen() {
    g_ScreenList.RemoveScreen(this);
}

bool CMerchantChoiceScreen::Load(const char* file, int32_t number) {
    RemoveChild(&m_picture);
    RemoveChild(&m_ok);
    RemoveChild(&m_cancel);
    const bool ok = CScreen::Load(file, number);
    m_picture.Load(m_iniFile, kPictureAnim);
    m_picture.SetPosition(0, 0, 0);
    AddChild(&m_picture);
    m_ok.Load(m_iniFile, kButtonSection);
    m_ok.SetTextColors(kButtonTextNormal, kButtonTextHover, kButtonTextDisabled);
    m_ok.CopyTo(m_cancel);
    m_ok.SetText("OK");
    m_cancel.SetText("Cancel");
    m_ok.SetPosition(800 - m_ok.GetWidth() - 50, 600 - 50 - m_ok.GetHeight() / 2, 0);
    m_cancel.SetPosition(50, 600 - 50 - m_cancel.GetHeight() / 2, 0);
    AddChild(&m_ok);
    AddChild(&m_cancel);
    return ok;
}

int32_t CMerchantChoiceScreen::RowHeight() const {
    const CRynFont* f = GetFont(kFont);
    return f && f->GetHeight() > 0 ? f->GetHeight() + 2 : 16;
}

int32_t CMerchantChoiceScreen::VisibleRows() const {
    return kListHeight / RowHeight();
}

bool CMerchantChoiceScreen::Selectable(int32_t row) const {
    return row >= 0 && row < m_entries && g_LobbyRoster.IsMerchantSelectable(row);
}

void CMerchantChoiceScreen::Open(int32_t selection) {
    m_entries = static_cast<int32_t>(g_LobbyRoster.GetFreeMerchantCount());
    m_selection = selection >= 0 && selection < m_entries ? selection : -1;
    m_hover = m_lastClicked = -1;
    m_first = 0;
    m_doubleClick = false;
    m_clicks.Reset();
    Invalidate();
}

int32_t CMerchantChoiceScreen::RowAt(int32_t x, int32_t y) const {
    const int32_t rows = std::min(m_entries - m_first, VisibleRows());
    if (x <= kTextLeft || x >= kTextRight || y <= kTextTop || y >= kTextTop + rows * RowHeight()) return -1;
    return (y - kTextTop) / RowHeight() + m_first;
}

void CMerchantChoiceScreen::Update() {
    CScreen::Update();
    if (m_selection >= 0) return;
    // Preselect the first merchant a player ran in the save that nobody else plays.
    for (int32_t i = 0; i < m_entries; ++i) {
        if (!Selectable(i) || !IsPlayersMerchant(g_LobbyRoster.GetFreeMerchant(i))) continue;
        m_selection = i;
        m_first = std::clamp(i, 0, std::max(0, m_entries - VisibleRows()));
        Invalidate();
        break;
    }
}

void CMerchantChoiceScreen::OnMouseEvent(POINT pt, int32_t code) {
    CScreen::OnMouseEvent(pt, code);
    const uint32_t now = static_cast<uint32_t>(g_FrameClock.frameTotal);
    const int32_t row = RowAt(pt.x - m_pos.x, pt.y - m_pos.y);
    // Both clicks of a double click must land on the same row.
    m_doubleClick = code == -2 && m_clicks.Press(row, now);
    if (!Selectable(row)) {
        m_doubleClick = false;
        if (m_hover != -1) Invalidate();
        m_hover = -1;
        return;
    }
    if (row != m_hover) Invalidate();
    m_hover = row;
    if (row != m_lastClicked && code != -2) m_doubleClick = false;
    if (code == -2) {
        if (row != m_lastClicked) m_doubleClick = false;
        m_lastClicked = row;
        m_selection = row;
        m_ok.Enable(true);
        Invalidate();
    }
}

int32_t CMerchantChoiceScreen::GetModalResult() {
    g_Session.RunLockstep(static_cast<uint32_t>(g_FrameClock.frameTotal));
    if (g_Session.flags == 0) return -2;
    if (ConsumeKeyPress(VK_ESCAPE)) return -2;
    m_ok.Enable(m_selection >= 0);
    if ((m_ok.WasClicked() || m_doubleClick) && m_selection >= 0 && Selectable(m_selection)) {
        m_doubleClick = false;
        return -3;
    }
    if (m_cancel.WasClicked()) return -2;
    return -1;
}

void CMerchantChoiceScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    CScreen::Draw(dest, x, y, z);
    if (!IsVisible()) return;
    const int32_t ox = x + m_pos.x, oy = y + m_pos.y;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previous = ryn_SetConstantColor(0xC0000000u);
    ryn_FillSolidRect(ox + kTextLeft - 10, oy + kTextTop - 30, kTextRight - kTextLeft + 40, kListHeight + 40);
    ryn_SetConstantColor(previous);
    ryn_SetRenderDest(previousDest);
    DrawShadowedText(dest, 5,
                     ox + 400 - (GetFont(5) ? GetFont(5)->GetTextWidth("Choose your merchant") / 2 : 0),
                     oy + 40, "Choose your merchant");
    const int32_t head = oy + kTextTop - 25;
    Text(dest, ox + kTextLeft + 100, head, "Name", RYN_TEXT_CENTRE, kWhite);
    Text(dest, ox + kTextLeft + 300, head, "Town", RYN_TEXT_CENTRE, kWhite);
    Text(dest, ox + kTextLeft + 360, head, "Ships", RYN_TEXT_CENTRE, kWhite);
    Text(dest, ox + kTextLeft + 430, head, "Wealth", RYN_TEXT_CENTRE, kWhite);
    const int32_t rows = VisibleRows();
    for (int32_t r = m_first; r < m_entries && r < m_first + rows; ++r) {
        const int32_t merchant = g_LobbyRoster.GetFreeMerchant(r);
        const CMerchant* m = merchant >= 0 ? g_World.GetMerchant(static_cast<uint32_t>(merchant)) : nullptr;
        if (!m) continue;
        const uint32_t colour = r == m_selection              ? kSelected
                                : r == m_hover                ? kHover
                                : !Selectable(r)              ? kTaken
                                : IsPlayersMerchant(merchant) ? kPlayers
                                                              : kWhite;
        const int32_t rowY = oy + kTextTop + (r - m_first) * RowHeight();
        const char* first = g_NameLists.GetFirstName(m->firstName);
        const std::string name = std::string(first && *first ? std::string(1, first[0]) + ". " : "") +
                                 g_NameLists.GetFamilyName(m->familyName);
        Text(dest, ox + kTextLeft, rowY, name, RYN_TEXT_LEFT, colour);
        const char* town = m->homeTown < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[m->homeTown] : nullptr;
        Text(dest, ox + kTextLeft + 270, rowY, town ? town : "???", RYN_TEXT_LEFT, colour);
        Text(dest, ox + kTextLeft + 360, rowY, std::to_string(CountShips(static_cast<uint32_t>(merchant))),
             RYN_TEXT_CENTRE, colour);
        Text(dest, ox + kTextLeft + 430, rowY, std::to_string(m->companyValue), RYN_TEXT_CENTRE, colour);
    }
    if (m_entries == 0)
        Text(dest, ox + 390, oy + kTextTop + 40, "(no merchants to choose)", RYN_TEXT_CENTRE, kWhite);
}
