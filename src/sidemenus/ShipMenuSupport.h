#pragma once
// What the files of the ship side menu share: its measures, the look-ups of ships, convoys and the
// shown battle, and the placing and showing of its buttons.
#include <cstdint>
#include <cstring>
#include <string>

#include "2DLib/QuorlenButton.h"
#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "fleet/FleetManager.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/ParchmentDrawing.h"
#include "seabattle/BattleTable.h"
#include "sidemenus/SideMenu_Ship.h"

namespace ship_menu {

// The foreign ship's picture rocks one step this often.
inline constexpr uint32_t kWobbleMs = 150;
// A public convoy waits this many days for other merchants' ships.
inline constexpr uint32_t kPublicConvoyDays = 5;
inline constexpr int32_t kMargin = 8;
inline constexpr int32_t kTabHeight = 26;
inline constexpr int32_t kFireFromRight = 84;
// Route rows: a button's height and a pixel between them.
inline constexpr int32_t kRoutePitch = 25;
inline constexpr int32_t kButtonDepth = 60;
// Why the route tab is greyed.
inline constexpr int32_t kTipRouteNeedsCaptain = 20300;
inline constexpr int32_t kTipRouteInConvoy = 20301;
// Towns closed to cogs and hulks.
inline constexpr uint32_t kTownNoLargeShipsFlag = 0x01;

inline const char* const kTabCaptions[SHIPTAB_COUNT] = {"Goods",   "Crew",   "Deck", "Convoy",
                                                        "Disband", "Convoy", "Route"};

inline CShip* ShipAt(uint16_t index) {
    return IsLiveShip(index) ? g_FleetManager.GetShip(index) : nullptr;
}

inline CSeaBattle* ShownBattle() {
    return g_BattleTable.GetBattle(g_BattleTable.shownBattle);
}

inline CConvoy* ConvoyAt(uint16_t index) {
    return IsLiveConvoy(index) ? g_FleetManager.GetConvoy(index) : nullptr;
}

inline uint16_t Local() {
    return g_Session.localMerchantIndex;
}

inline bool IsOwnShip(const CShip* s) {
    return s && s->owner == Local();
}

inline bool HasCaptain(const CShip& s) {
    return g_FleetManager.GetPerson(s.captain) != nullptr;
}

inline bool Gone(const CShip* s) {
    return !s || s->state == SHIP_BOUGHT || s->state == SHIP_OFFERED || s->state == SHIP_EXPEDITION;
}

inline CScreen* HubScreen() {
    return ParchmentHubScreen();
}

inline std::string ShipName(const CShip& s) {
    return std::string(s.name, strnlen(s.name, SHIP_NAME_SIZE));
}

// The question texts take the markup character as a command: a typed name shows it literally.
inline std::string EscapeMarkup(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

inline void Place(CQuorlenButton& b, int32_t x, int32_t y) {
    b.CDrawable::SetPosition(Point3{x, y, kButtonDepth});
}

inline void ShowButton(CQuorlenButton& b, bool show) {
    if (b.IsVisible() != show) {
        b.SetVisible(show);
        b.Invalidate();
    }
}

inline void EnableButton(CQuorlenButton& b, bool enable) {
    if (b.IsEnabled() != enable) b.Enable(enable);
}

// The narrowest standard button whose face holds the caption.
inline int32_t TemplateForWidth(int32_t width) {
    for (int32_t t = 0; t < 4; ++t)
        if (g_DialogButtons[t].GetWidth() >= width + 12) return t;
    return 4;
}

inline void MakeButton(CQuorlenButton& b, int32_t templ, const char* caption) {
    g_DialogButtons[templ].CopyTo(b);
    b.SetText(caption);
    b.SetVisible(false);
}

} // namespace ship_menu
