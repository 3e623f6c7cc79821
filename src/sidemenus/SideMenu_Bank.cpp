/*
 * Feeds the bank screen to the shared building menu, reorders its button column and plays the idle
 * animations.
 */
#include "sidemenus/SideMenu_Bank.h"

#include "app/AnimationPopup.h"
#include "buildings/BankParchment.h"

CBuildingScreen* CSideMenu_Bank::Screen() const {
    return g_pBankParchment;
}

void CSideMenu_Bank::PlaceGrantedRow() {
    // This rotates the rows as they stand: at y 100, 130 and 160, button 5 goes to 100, 3 to 130
    // and 4 to 160. Running it twice on one layout would rotate them again.
    if (m_buttons.size() < 6) return;
    // "Granted loans" stands below "Grant loan", before the share pages.
    const int32_t y3 = m_buttons[3].GetY(), y4 = m_buttons[4].GetY(), y5 = m_buttons[5].GetY();
    const int32_t x = m_buttons[3].GetX();
    m_buttons[5].SetPosition(x, y3, 100);
    m_buttons[3].SetPosition(x, y4, 100);
    m_buttons[4].SetPosition(x, y5, 100);
}

void CSideMenu_Bank::Open() {
    const bool wasLaidOut = m_laidOut;
    CBuildingSideMenu::Open();
    if (!wasLaidOut) PlaceGrantedRow();
}

void CSideMenu_Bank::Relayout() {
    CBuildingSideMenu::Relayout();
    PlaceGrantedRow();
}

void CSideMenu_Bank::IdleAnims() {
    CAnimationPopup* p = g_pAnimationPopup;
    if (!p) return;
    // Neither animation starts while the other is running.
    if (!p->IsRunning(1) && IdleChance(0.99f)) p->PlayOnce(0);
    if (!p->IsRunning(0) && IdleChance(0.99f)) p->PlayOnce(1);
}
