#include "sidemenus/BuildingSideMenu.h"

#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"

CBuildingSideMenu::CBuildingSideMenu(std::vector<const char*> captions, int32_t templateButton, bool headline)
    : m_captions(std::move(captions)), m_template(templateButton), m_usesHeadline(headline),
      m_buttons(m_captions.size()), m_states(m_captions.size()) {}

CBuildingSideMenu::~CBuildingSideMenu() {
    ReleaseControls();
}

bool CBuildingSideMenu::Load(const char* file, int32_t /*number*/) {
    if (!m_buttons.empty()) {
        m_buttons[0].Load("./scripts/buttons.ini", m_template);
        for (size_t i = 1; i < m_buttons.size(); ++i)
            m_buttons[0].CopyTo(m_buttons[i]);
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CQuorlenButton& b = m_buttons[i];
        b.SetTextColors(0xFF000000, b.GetHighlightColor(), b.GetDisabledColor());
        m_states[i].Clear();
        b.SetUserData(&m_states[i]);
        b.SetType(kButtonCheck);
        b.SetText(m_captions[i]);
    }
    if (m_usesHeadline && file) {
        const int32_t font = g_IniCache.GetInt("SIDEMENU_STATISTIK", "HeadlFont", 2, file);
        const CRynFont* f = GetFont(font);
        m_headlineHeight = static_cast<uint16_t>(f ? f->GetHeight() : 0);
    }
    m_activeButton = kNoActiveButton;
    return true;
}

bool CBuildingSideMenu::InvalidateLayout() {
    m_laidOut = false;
    return true;
}

void CBuildingSideMenu::ReleaseButtons() {
    for (CQuorlenButton& b : m_buttons)
        b.SetChecked(false);
    m_activeButton = kNoActiveButton;
}

void CBuildingSideMenu::ReleaseControls() {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
            if (screen) screen->RemoveChild(&m_buttons[i]);
        m_buttons[i].Init();
        m_states[i].Clear();
    }
    m_laidOut = false;
    m_activeButton = kNoActiveButton;
    m_popupOwned = false;
}
