/*
 * Runs a column of check buttons as a choice of one, together with the building screen, picture
 * and music that may belong to it. Load prepares the buttons, Open hangs them into the active
 * screen, OnOpened shows them, and Update turns a checked button into the active one and its page.
 * Close hides them and OnClosed takes them off the screens again. While the menu scrolls, the
 * buttons are hidden and a picture of them in the scroll texture stands in. Derived menus steer
 * the course through the virtual hooks.
 */
#include "sidemenus/BuildingSideMenu.h"

#include <algorithm>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "Rand.h"
#include "app/AnimationPopup.h"
#include "app/SoundSystem.h"
#include "buildings/BuildingScreen.h"

bool IdleChance(float threshold) {
    const float r = static_cast<float>(crt::rand()) / 32768.0f;
    // The comparison is strict: with a threshold of 0.75 a rand of 24576 gives exactly 0.75 and
    // fails, 24577 passes. A threshold of 0 fails only on a rand of 0.
    return r > threshold;
}

int32_t FontHeight(int32_t font) {
    const CRynFont* f = GetFont(font);
    return f ? f->GetHeight() : 0;
}

void DrawMenuHeadline(int32_t dest, const char* text, int32_t centreX, int32_t top) {
    const CRynFont* f = GetFont(kHeadlineFont);
    if (!f || !text) return;
    // The colour is a global setting of the renderer, so the old one is kept and put back at the
    // end. The ink copy is drawn second to lie over the light one.
    const uint32_t previous = ryn_SetConstantColor(kHeadlineLight);
    f->DrawText(dest, centreX + 1, top + 11, text, RYN_TEXT_CENTRE);
    ryn_SetConstantColor(kHeadlineInk);
    f->DrawText(dest, centreX, top + 10, text, RYN_TEXT_CENTRE);
    ryn_SetConstantColor(previous);
}

namespace {
CScreen* ActiveScreen() {
    return g_ScreenList.GetActiveScreen();
}
} // namespace

// Captions and title are kept as pointers, so their texts must outlive the menu. Buttons and
// states get their final size here: screens and user data hold pointers to the elements, which a
// later resize would leave dangling. The sizes are read from the member, as the parameter has been
// moved from, so m_captions must stay declared before both.
CBuildingSideMenu::CBuildingSideMenu(std::vector<const char*> captions, int32_t templateButton, bool headline,
                                     const char* title)
    : m_captions(std::move(captions)), m_template(templateButton), m_usesHeadline(headline),
      m_title(title ? title : ""), m_buttons(m_captions.size()), m_states(m_captions.size()) {}

// The screens hold plain pointers to the buttons, which must be gone before the vector frees them.
CBuildingSideMenu::~CBuildingSideMenu() {
    ReleaseControls();
}

bool CBuildingSideMenu::Load(const char* file, int32_t /*number*/) {
    if (!m_buttons.empty()) {
        // The ini file is read for the first button only; the others are copies, and what differs
        // between them is set in the loop below.
        m_buttons[0].Load("./scripts/buttons.ini", m_template);
        for (size_t i = 1; i < m_buttons.size(); ++i)
            m_buttons[0].CopyTo(m_buttons[i]);
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CQuorlenButton& b = m_buttons[i];
        b.SetTextColors(0xFF000000, b.GetHighlightColor(), b.GetDisabledColor());
        m_states[i].Clear();
        // Each button needs a state entry of its own, since the checked flag lives there; with a
        // shared one, checking one button would check them all.
        b.SetUserData(&m_states[i]);
        b.SetType(kButtonCheck);
        b.SetText(m_captions[i]);
        b.SetVisible(false);
    }
    if (m_usesHeadline && file) {
        // This font only sets the height the first row is measured from; the headline itself is
        // drawn in kHeadlineFont. Without a headline the height stays 0 and the rows begin at the
        // menu's top.
        const int32_t font = g_IniCache.GetInt("SIDEMENU_STATISTIK", "HeadlFont", 2, file);
        m_headlineHeight = static_cast<uint16_t>(FontHeight(font));
    }
    m_activeButton = kNoActiveButton;
    return true;
}

int32_t CBuildingSideMenu::FirstRowY(int32_t top) const {
    // Two and a half headline heights, rounded down: a height of 21 puts the first row 52 below
    // the top.
    return top + (5 * m_headlineHeight) / 2;
}

int32_t CBuildingSideMenu::RowStep() const {
    const int32_t h = m_buttons.empty() ? 0 : m_buttons[0].GetHeight();
    return h + h / 2;
}

// Example: menu height 300, buttons 40 high, headline 20, wanted first row 60, step 60, 5 rows.
// The bottom limit is 290 but the rows would end at 340. The first row moves up to 50, the end to
// 330, and the step shrinks to (290 - 50 - 40) / 4 = 50, which ends exactly at 290.
CBuildingSideMenu::RowPlan CBuildingSideMenu::FitRows(int32_t wantedFirst, int32_t wantedStep,
                                                      int32_t rows) const {
    RowPlan plan{wantedFirst, wantedStep};
    if (rows <= 0 || m_buttons.empty()) return plan;
    const int32_t h = m_buttons[0].GetHeight();
    // A little room under the last row, as the menus that fit have.
    const int32_t bottom = GetHeight() - h / 4;
    // Captures the plan by reference, so each call measures it with the changes made so far.
    const auto end = [&] { return plan.first + (rows - 1) * plan.step + h; };
    if (end() <= bottom) return plan;
    const int32_t highest = std::min(wantedFirst, (5 * m_headlineHeight) / 2);
    plan.first = std::max(highest, bottom - (rows - 1) * plan.step - h);
    // A single row has no step to shrink, and the test also keeps the division from dividing by
    // zero.
    if (end() > bottom && rows > 1) plan.step = std::max(h, (bottom - plan.first - h) / (rows - 1));
    return plan;
}

// With attach the buttons are also hung into the active screen, hidden and reset for a fresh
// opening; without it only their positions change.
void CBuildingSideMenu::LayoutButtons(int32_t left, int32_t top, bool attach, bool every) {
    if (m_buttons.empty()) return;
    const int32_t x = left + (GetWidth() - m_buttons[0].GetWidth()) / 2;
    int32_t y = FirstRowY(top);
    const int32_t step = RowStep();
    CScreen* screen = ActiveScreen();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CQuorlenButton& b = m_buttons[i];
        if (attach) {
            // A button already hanging in the screen must not be added a second time.
            if (screen && screen->FindChild(&b) < 0) screen->AddChild(&b);
            b.SetVisible(false);
            if (!HasEnablingRules()) b.Enable(false);
        }
        // A button that is left out does not move y on, so the next one closes the gap. It has
        // still been attached above and can be shown later.
        if (!every && !TakesPart(static_cast<int32_t>(i))) continue;
        b.SetPosition(x, y, 100);
        if (attach) m_states[i].Clear();
        y += step;
    }
}

void CBuildingSideMenu::EnableWithReason(size_t i, bool enabled, int32_t reason) {
    if (i >= m_buttons.size()) return;
    CQuorlenButton& b = m_buttons[i];
    if (b.IsEnabled() != enabled) b.Enable(enabled);
    const int32_t tip = enabled ? -1 : reason;
    // The changed flag is raised only when the tooltip id really differs, so a menu may call this
    // on every update.
    if (b.GetTooltipId(0) == tip) return;
    b.SetTooltipId(0, tip);
    b.SetTooltipChanged(true);
}

void CBuildingSideMenu::Open() {
    m_activeButton = kNoActiveButton;
    // The full layout is done once; later openings keep the positions and only hang the buttons in
    // again, as OnClosed has removed them.
    if (!m_laidOut) {
        LayoutButtons(m_pos.x, m_pos.y, true);
        m_laidOut = true;
    } else {
        // The buttons belong to the screen shown now.
        CScreen* screen = ActiveScreen();
        for (CQuorlenButton& b : m_buttons)
            if (screen && screen->FindChild(&b) < 0) screen->AddChild(&b);
    }
    CMenuBase::Open();
    OpenInterior();
}

void CBuildingSideMenu::OpenInterior(bool reopen) {
    CBuildingScreen* screen = Screen();
    if (!screen) return;
    // The other parchments are closed before the menu's own picture and screen come up.
    CParchmentBase::CloseAll(false);
    if (CAnimationPopup* popup = g_pAnimationPopup; popup && SetNumber() >= 0) {
        popup->OpenCentered();
        popup->SelectSet(SetNumber());
        if (!reopen || AnimatesOnReopen()) StartOpeningAnims();
        // Remembered so that the first choice in Update makes the picture give way to the page.
        m_popupOwned = true;
    }
    // Music already in interior mode is left running, so a reopened screen does not start it anew.
    if (g_pSoundSystem && !g_pSoundSystem->IsInteriorMode() && SetNumber() >= 0)
        g_pSoundSystem->SetInteriorMode(true, static_cast<int16_t>(SetNumber()));
    screen->Open();
}

void CBuildingSideMenu::OnOpened() {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CQuorlenButton& b = m_buttons[i];
        if (!TakesPart(static_cast<int32_t>(i))) {
            b.SetVisible(false);
            continue;
        }
        b.SetVisible(true);
        b.SetChecked(false);
        // The counterpart to LayoutButtons and RenderToScrollTexture, which leave the buttons of
        // menus without rules disabled until the menu is fully open.
        if (!HasEnablingRules()) b.Enable(true);
    }
}

void CBuildingSideMenu::ShowPageOf(int32_t button) {
    if (CBuildingScreen* screen = Screen()) screen->ShowPage(button);
}

void CBuildingSideMenu::YieldPopupTo(int32_t /*button*/) {
    if (g_pAnimationPopup) g_pAnimationPopup->MarkClosed();
    m_popupOwned = false;
}

void CBuildingSideMenu::Update() {
    UpdateScroll();
    CBuildingScreen* screen = Screen();
    const bool showing = m_menuState == kMenuOpen || m_menuState == kMenuScrollingIn;
    // A screen that was shut while the menu is still showing is opened again here, before the
    // automatic closing below looks at it.
    if (screen && showing && !screen->IsOpen()) OpenInterior(true);
    if (m_menuState == kMenuOpen && CanChoose()) {
        const uint8_t before = m_activeButton;
        // Looks for a checked button other than the active one. With 1 active and 3 newly checked,
        // button 1 is passed over, then all checks are cleared and 3 becomes active. With none
        // active the value 255 matches no index, so the first checked button counts.
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            if (!m_buttons[i].IsChecked()) continue;
            if (m_popupOwned) YieldPopupTo(static_cast<int32_t>(i));
            if (i != m_activeButton) {
                for (CQuorlenButton& b : m_buttons)
                    b.SetChecked(false);
                m_activeButton = static_cast<uint8_t>(i);
                break;
            }
        }
        // Checks the active button again, which also undoes a click that unchecked it: a choice
        // can be changed but not taken back. The page is shown only when the choice changed.
        if (m_activeButton != kNoActiveButton && m_activeButton < m_buttons.size())
            m_buttons[m_activeButton].SetChecked(true);
        if (m_activeButton != before && m_activeButton != kNoActiveButton) ShowPageOf(m_activeButton);
    }
    // The screen was opened again above if need be, so this applies when it did not stay open.
    if (screen && AutoCloses() && m_menuState == kMenuOpen && !screen->IsOpen()) {
        CMenuBase::Request(nullptr, 0);
        return;
    }
    if (m_menuState == kMenuOpen) IdleAnims();
}

void CBuildingSideMenu::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t z) {
    if (!IsVisible()) return;
    const int32_t left = m_pos.x + ox, top = m_pos.y + oy;
    // While rendering into the scroll texture the test against the visible region is left out.
    if (!m_rendering && !ryn_IsRectInClippingRegion_4i(left, top, left + m_size.x, top + m_size.y)) return;
    CMenuBase::Draw(dest, ox, oy, z);
    if (m_menuState != kMenuOpen) return;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    DrawMenuHeadline(dest, Headline(), left + m_size.x / 2, top);
    ryn_SetRenderDest(previousDest);
}

void CBuildingSideMenu::RenderToScrollTexture() {
    const uint32_t texture = g_MenuBase.scrollTexture;
    if (!texture) return;
    CMenuBase::RenderToScrollTexture();
    const int32_t previousMode = ryn_Get2dClippingMode();
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    const int32_t previousDest = ryn_SetRenderDest(static_cast<int32_t>(texture));
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CQuorlenButton& b = m_buttons[i];
        if (!TakesPart(static_cast<int32_t>(i))) {
            b.SetVisible(false);
            continue;
        }
        // Buttons are drawn in their enabled look whatever their state. Afterwards menus with
        // rules get their own state back, and the others stay disabled until OnOpened.
        const bool enabled = b.IsEnabled();
        b.Enable(true);
        b.SetVisible(true);
        // Shifted by the menu's position, so that its top left corner falls on the texture's
        // origin.
        b.Draw(static_cast<int32_t>(texture), -m_pos.x, -m_pos.y, 0);
        b.Enable(HasEnablingRules() ? enabled : false);
        b.SetVisible(false);
    }
    ryn_SetRenderDest(previousDest);
    ryn_Set2dClippingMode(previousMode);
}

void CBuildingSideMenu::Close() {
    CMenuBase::Close();
    for (CQuorlenButton& b : m_buttons) {
        b.Enable(false);
        b.SetVisible(false);
        b.SetChecked(false);
    }
    // A menu without a building screen leaves the picture alone, as OpenInterior never opened it
    // for that menu.
    if (Screen() && g_pAnimationPopup) g_pAnimationPopup->Close();
    m_activeButton = kNoActiveButton;
    if (CBuildingScreen* screen = Screen(); screen && screen->IsOpen()) screen->Close();
}

void CBuildingSideMenu::OnClosed() {
    // The active screen may have changed since the buttons were hung in, so they are removed from
    // it and from the main screen.
    for (CQuorlenButton& b : m_buttons)
        for (CScreen* screen : {ActiveScreen(), g_Parchments.services.mainScreen})
            if (screen) screen->RemoveChild(&b);
    if (Screen() && g_pSoundSystem && g_pSoundSystem->IsInteriorMode())
        g_pSoundSystem->SetInteriorMode(false, 0);
    CMenuBase::OnClosed();
}

void CBuildingSideMenu::Relayout() {
    const Point3 origin = GetOrigin();
    // Without attach, checks, visibility and the active button stay as they are, so this can run
    // while the menu is open.
    LayoutButtons(origin.x, origin.y, false);
}

bool CBuildingSideMenu::InvalidateLayout() {
    m_laidOut = false;
    return true;
}

void CBuildingSideMenu::ReleaseButtons() {
    for (CQuorlenButton& b : m_buttons)
        b.SetChecked(false);
    // With no active button, the next one checked counts as a new choice and shows its page, even
    // if it is the same as before.
    m_activeButton = kNoActiveButton;
}

void CBuildingSideMenu::ReleaseControls() {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        for (CScreen* screen : {ActiveScreen(), g_Parchments.services.mainScreen})
            if (screen) screen->RemoveChild(&m_buttons[i]);
        // Reset only after the button has left the screens. The cleared layout flag makes the next
        // Open attach and place everything again.
        m_buttons[i].Init();
        m_states[i].Clear();
    }
    m_laidOut = false;
    m_activeButton = kNoActiveButton;
    m_popupOwned = false;
}
