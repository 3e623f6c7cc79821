/*
 * Offers overland trade from the barn, or tells the player why there is none. The route state
 * drives it all: 0 shows the button, while other states hide it and let Draw print the text from
 * StateText. Show asks for the state when the menu is called up, and Update asks again while it is
 * open, so a siege or a finished barn changes the menu on the spot. The button also needs an
 * office of the local merchant in the town.
 */
#include "sidemenus/SideMenu_LandTrade.h"

#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "buildings/LandTradeParchment.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "townview/LightningView.h"
#include "world/NameLists.h"
#include "world/World.h"

CSideMenu_LandTrade::CSideMenu_LandTrade() : CBuildingSideMenu({"Land trade"}, 4, true, "Barn") {}

CBuildingScreen* CSideMenu_LandTrade::Screen() const {
    return g_pLandTradeParchment;
}

void CSideMenu_LandTrade::StateText(char* out, size_t size, uint32_t state, uint32_t partner) {
    // A partner outside the tables or without a name gives "", so the formats with %s below get a
    // valid string.
    const char* name =
        partner < g_World.townCount && partner < NAME_TOWN_SLOTS && g_NameLists.townNameOf[partner]
            ? g_NameLists.townNameOf[partner]
            : "";
    switch (state) {
    case 1:
        std::snprintf(out, size, "%s", "\\c\\f1_The barn is still under construction.");
        break;
    case 2:
        std::snprintf(out, size, "\\c\\f1_The partner town's barn in %s is still under construction.", name);
        break;
    case 3:
        std::snprintf(
            out, size, "%s",
            "\\c\\f1_At present no overland trade is possible as this town is currently under siege.");
        break;
    case 4:
        std::snprintf(
            out, size,
            "\\c\\f1_At present no overland trade is possible with the town of %s as it is currently "
            "under siege.",
            name);
        break;
    case 5:
        // A town without a partner has no overland route at all.
        std::snprintf(out, size, "%s", "\\c\\f1_This town has no overland route.");
        break;
    default:
        // With a size of 0 there is no room even for the terminator.
        if (size) out[0] = 0;
        break;
    }
}

void CSideMenu_LandTrade::Show(uint32_t parameter) {
    m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
    // The partner of the town shown before is dropped before the new town's route is asked for.
    // Both come ahead of the base class's Show because TakesPart answers from m_routeState.
    m_partner = 255;
    m_routeState = g_World.FindOverlandRouteState(m_town, m_partner);
    CBuildingSideMenu::Show(parameter);
    m_buttons[0].Enable(g_World.GetOrCreateKontor(g_Session.localMerchantIndex, m_town, false) != nullptr);
}

void CSideMenu_LandTrade::OnOpened() {
    CBuildingSideMenu::OnOpened();
    m_buttons[0].Enable(g_World.GetOrCreateKontor(g_Session.localMerchantIndex, m_town, false) != nullptr);
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CSideMenu_LandTrade::Update() {
    // Asked on each update, so an office gained or lost while the menu is shown enables or
    // disables the button.
    m_buttons[0].Enable(g_World.GetOrCreateKontor(g_Session.localMerchantIndex, m_town, false) != nullptr);
    CBuildingSideMenu::Update();
    if (m_menuState != kMenuOpen) return;
    const uint32_t state = g_World.FindOverlandRouteState(m_town, m_partner);
    if (state != m_routeState) {
        g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
        m_routeState = state;
        // An open parchment is sent to kNoPage on a change in either direction, also from one
        // hindrance to another, such as from state 1 to 3.
        if (g_pLandTradeParchment && g_pLandTradeParchment->IsOpen())
            g_pLandTradeParchment->ShowPage(kNoPage);
    }
    m_buttons[0].SetVisible(m_routeState == 0);
}

void CSideMenu_LandTrade::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t z) {
    CBuildingSideMenu::Draw(dest, ox, oy, z);
    if (!IsVisible() || m_menuState != kMenuOpen || m_routeState == 0) return;
    char text[256];
    StateText(text, sizeof text, m_routeState, m_partner);
    const int32_t previousDest = ryn_SetRenderDest(dest);
    ScreenBlock(text, m_pos.x + ox + 30, m_pos.y + oy + 100, m_size.x - 60);
    ryn_SetRenderDest(previousDest);
}
