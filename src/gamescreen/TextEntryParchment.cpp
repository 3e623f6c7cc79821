/*
 * Keeps a window and an edit box of the same place and size on one screen. Open picks the active
 * screen, places both along the lower edge of the town view and gives the box the focus; Close
 * undoes this on the screen it remembered. m_screen is null while closed, and the code copes with
 * having no screen at all.
 */
#include "gamescreen/TextEntryParchment.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "townview/LightningView.h"

namespace {
constexpr int32_t kEntryDepth = 100;
} // namespace

CTextEntryParchment::~CTextEntryParchment() {
    // Detaches the window and its box, so the screen does not keep pointers to destroyed objects.
    if (IsOpen()) Close();
}

bool CTextEntryParchment::Load(const char* file, int32_t number) {
    m_edit.Load(file, number);
    m_edit.SetUserData(&m_entry);
    m_edit.SetFont(0);
    // The base set comes first, and the punctuation is then added to it.
    m_edit.SetAllowedChars(kSaveNameChars);
    m_edit.AddAllowedChars(kChatPunctuation);
    SetVisible(false);
    return true;
}

void CTextEntryParchment::Open() {
    // Set before Place, which invalidates this screen. The FindChild tests keep a second Open from
    // adding the same child twice.
    m_screen = g_ScreenList.GetActiveScreen();
    if (m_screen && m_screen->FindChild(this) < 0) m_screen->AddChild(this);
    int32_t vy = 0, vw = 0, vh = 0;
    if (g_pLightningView) {
        vy = g_pLightningView->GetY();
        vw = g_pLightningView->GetWidth();
        vh = g_pLightningView->GetHeight();
    }
    // The line ends where the view ends: a view at y 40 and 500 high puts it at 522, with its
    // lower edge at 540.
    Place(Point3{0, vy + vh - kTextEntryHeight, kEntryDepth}, vw);
    m_edit.SetHAlign(1);
    CParchmentBase::Open();
    if (m_screen) {
        if (m_screen->FindChild(&m_edit) < 0) m_screen->AddChild(&m_edit);
        m_screen->SetFocusChild(&m_edit);
    } else {
        m_edit.SetFocus();
    }
    m_edit.SetVisible(true);
    // Each opening starts with an empty line; Close itself does not clear the text.
    m_edit.SetText("");
    SetVisible(true);
}

void CTextEntryParchment::Place(const Point3& pos, int32_t width) {
    CDrawable::SetPosition(pos);
    CDrawable::SetSize(width, kTextEntryHeight, 0);
    m_edit.CDrawable::SetPosition(pos);
    m_edit.SetSize(width, kTextEntryHeight, 0);
    // The text limit follows the width, so it has to be set again with every placement.
    m_edit.maxWidth = width;
    if (m_screen) m_screen->Invalidate();
}

void CTextEntryParchment::Close() {
    CParchmentBase::Close();
    m_edit.KillFocus();
    // Uses the screen stored by Open, as a different one may be active by now.
    if (m_screen) {
        m_screen->RemoveChild(this);
        m_screen->RemoveChild(&m_edit);
    }
    m_screen = nullptr;
    SetVisible(false);
}
