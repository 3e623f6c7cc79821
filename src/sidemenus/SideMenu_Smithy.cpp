/*
 * Runs a two-button building menu whose buttons are switched on by the local merchant's rights in
 * the viewed town. Show picks the town unless the menu is rolling out, and ApplyRules sets both
 * buttons from the two static checks. RenderToScrollTexture applies the rules before the base
 * call, so the rolling picture already has the right states; OnOpened applies them again after it.
 */
#include "sidemenus/SideMenu_Smithy.h"

#include "buildings/SmithyParchment.h"
#include "commands/CommandSenders.h"
#include "commands/Session.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/World.h"

CSideMenu_Smithy::CSideMenu_Smithy()
    : CBuildingSideMenu({"Ship's weapons", "Hand weapons"}, 4, false, "Weapons smith") {}

CBuildingScreen* CSideMenu_Smithy::Screen() const {
    return g_pSmithyParchment;
}

// Rows stand one and a half button heights apart: a height of 21 gives 21 + 10 = 31.
int32_t CSideMenu_Smithy::RowStep() const {
    const int32_t h = m_buttons.empty() ? 0 : m_buttons[0].GetHeight();
    return h + h / 2;
}

bool CSideMenu_Smithy::MayBuyShipWeapons(uint8_t town) {
    return town < g_World.townCount && g_World.GetOrCreateKontor(g_Session.localMerchantIndex, town, false);
}

bool CSideMenu_Smithy::MayBuyHandWeapons(uint8_t town) {
    if (town >= g_World.townCount) return false;
    const uint16_t local = g_Session.localMerchantIndex;
    return TownLordMayorMerchant(town) == static_cast<int32_t>(local) ||
           (g_World.alderman == local && MayBuyShipWeapons(town));
}

void CSideMenu_Smithy::ApplyRules() {
    m_buttons[0].Enable(MayBuyShipWeapons(m_town));
    m_buttons[1].Enable(MayBuyHandWeapons(m_town));
}

void CSideMenu_Smithy::Show(uint32_t parameter) {
    if (m_menuState != kMenuScrollingOut) m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
    CBuildingSideMenu::Show(parameter);
}

void CSideMenu_Smithy::OnOpened() {
    CBuildingSideMenu::OnOpened();
    ApplyRules();
}

void CSideMenu_Smithy::RenderToScrollTexture() {
    ApplyRules();
    CBuildingSideMenu::RenderToScrollTexture();
}
