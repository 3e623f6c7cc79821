/*
 * Supplies the market hall's parchment and its animations: number 1 on opening, the others by
 * chance while idle.
 */
#include "sidemenus/SideMenu_MarketHall.h"

#include "app/AnimationPopup.h"
#include "buildings/MarketHallParchment.h"

CBuildingScreen* CSideMenu_MarketHall::Screen() const {
    return g_pMarketHallParchment;
}

void CSideMenu_MarketHall::StartOpeningAnims() {
    if (g_pAnimationPopup) g_pAnimationPopup->StartAnim(1);
}

void CSideMenu_MarketHall::IdleAnims() {
    CAnimationPopup* p = g_pAnimationPopup;
    if (!p) return;
    if (IdleChance(0.99f)) p->PlayOnce(0);
    // Animations 2 and 3 each wait until the other has stopped.
    if (!p->IsRunning(2) && IdleChance(0.99f)) p->PlayOnce(3);
    if (!p->IsRunning(3) && IdleChance(0.99f)) p->PlayOnce(2);
}
