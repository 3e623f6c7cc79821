/*
 * Keeps the page buttons and a construction notice in step with the local merchant's office in the
 * shown town. Show takes the town from the town view and reads the building days left. Update
 * reads them again while the menu rolls in or stands open, and sets the buttons anew when building
 * starts or ends. Draw adds the notice on top of the base menu while building goes on.
 */
#include "sidemenus/SideMenu_Kontor.h"

#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "app/AnimationPopup.h"
#include "buildings/KontorParchment.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "townview/LightningView.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

CBuildingScreen* CSideMenu_Kontor::Screen() const {
    return g_pKontorParchment;
}

int32_t CSideMenu_Kontor::RowStep() const {
    return QuarterRowStep();
}

bool CSideMenu_Kontor::HasOffice() const {
    return g_World.GetOrCreateKontor(g_Session.localMerchantIndex, m_town, false) != nullptr;
}

void CSideMenu_Kontor::ReadOffice() {
    const CKontor* k = g_World.GetOrCreateKontor(g_Session.localMerchantIndex, m_town, false);
    // A missing office gives 0 days, the same as a finished one, so callers ask HasOffice as well
    // to tell the two apart.
    m_remainingDays = k ? static_cast<uint8_t>(k->constructionDaysLeft & 0xFF) : 0;
}

void CSideMenu_Kontor::Show(uint32_t parameter) {
    CBuildingSideMenu::Show(parameter);
    // Without a town view the town of the last call stays. ReadOffice has to follow, as it looks
    // the office up by m_town.
    if (g_pLightningView) m_town = g_pLightningView->GetTownIndex();
    ReadOffice();
    m_underConstruction = m_remainingDays > 0;
}

void CSideMenu_Kontor::SetButtonStates(bool uncheck) {
    if (!m_underConstruction && HasOffice()) {
        const bool hanseatic =
            m_town < g_World.townCount && (g_World.towns[m_town].flags & TOWN_HANSEATIC) != 0;
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            m_buttons[i].SetVisible(true);
            // Index 6 is "Move", the last caption in the constructor's list.
            m_buttons[i].Enable(i != 6 || hanseatic);
        }
    }
    if (uncheck)
        for (CQuorlenButton& b : m_buttons)
            b.SetChecked(false);
}

void CSideMenu_Kontor::OnOpened() {
    Invalidate();
    SetButtonStates(false);
}

void CSideMenu_Kontor::Update() {
    if (m_menuState == kMenuOpen || m_menuState == kMenuScrollingIn) {
        // The old count is kept so that the menu is redrawn when the number of days in the notice
        // changes, not on each update.
        const uint8_t before = m_remainingDays;
        ReadOffice();
        if (before != m_remainingDays) Invalidate();
        const bool building = m_remainingDays > 0;
        if (building != m_underConstruction) {
            m_underConstruction = building;
            SetButtonStates(true);
        }
        // An office gone while shown keeps no page buttons.
        if (!HasOffice())
            for (CQuorlenButton& b : m_buttons)
                b.SetVisible(false);
    }
    CBuildingSideMenu::Update();
}

void CSideMenu_Kontor::IdleAnims() {
    CAnimationPopup* p = g_pAnimationPopup;
    if (!p) return;
    if (!p->IsRunning(1) && IdleChance(0.99f)) p->PlayOnce(0);
    if (!p->IsRunning(0) && IdleChance(0.99f)) p->PlayOnce(1);
}

void CSideMenu_Kontor::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t z) {
    CBuildingSideMenu::Draw(dest, ox, oy, z);
    if (m_menuState != kMenuOpen || !IsVisible() || !m_underConstruction) return;
    const int32_t left = m_pos.x + ox, top = m_pos.y + oy;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    // ScreenBlock's result serves as the y from which the second text is placed, 20 pixels further
    // down.
    const int32_t below =
        ScreenBlock("\\c\\f1This building is still under construction", left + 40, top + 80, m_size.x - 80);
    char text[96];
    std::snprintf(text, sizeof text,
                  m_remainingDays == 1 ? "\\c\\f1_Remaining building time: %i day"
                                       : "\\c\\f1_Remaining building time: %i days",
                  m_remainingDays);
    ScreenBlock(text, left + 40, below + 20, m_size.x - 80);
    ryn_SetRenderDest(previousDest);
}
