#pragma once
// What the real-window walks of a sea battle look for and press: the battle's box and its
// "Steer manually", the sea of the battle view, the hub's battle row; and where a tower of a
// battle before a town or nest stands on the screen of a loaded game whose battle its player
// steers.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fleet/Ship.h"
#include "seabattle/BattleTable.h"
#include "seabattle/TownBattle.h"
#include "support/ProgramProcess.h"
#include "support/TownViewBuildings.h"
#include "townview/TownMap.h"

namespace program_test {

inline constexpr int32_t kSteerX = 241, kSteerY = 389;             // the battle box's one button
inline constexpr int32_t kResultCloseX = 383, kResultCloseY = 373; // the result box's close button
// The hub's battle row: "Select all" first, then board, plunder, flee and strike sails.
inline constexpr int32_t kSelectAllX = 567, kSelectAllY = 227;
inline constexpr int32_t kBattleButtonsX0 = 590, kBattleButtonsY0 = 212, kBattleButtonsX1 = 750,
                         kBattleButtonsY1 = 244;

// A walk's ship armed to the teeth: a gun of kind 2 in every slot and forty armed sailors.
inline void ArmForBattle(CShip& s) {
    for (uint32_t i = 0; i < SHIP_WEAPON_SLOTS; ++i)
        s.weaponSlots[i] = 2;
    s.crew = std::max<uint16_t>(s.crew, 40);
    s.armedSailors = 40;
    s.RecalcLoad();
    s.weaponStrength = std::max(s.weaponStrength, 480);
}

// The share of the rectangle's sampled pixels whose colour `is` accepts, in percent.
template <typename Colour>
int32_t PercentOf(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Colour is) {
    int32_t n = 0, hits = 0;
    for (int32_t y = y0; y < y1 && y < p.height; y += 2)
        for (int32_t x = x0; x < x1 && x < p.width; x += 2) {
            const uint32_t c = p.pixels[size_t(y) * p.width + x];
            ++n;
            hits += is((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF) ? 1 : 0;
        }
    return n ? hits * 100 / n : 0;
}

// Sea: blue and green well above red.
inline int32_t PercentSea(const Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return PercentOf(p, x0, y0, x1, y1,
                     [](int32_t r, int32_t g, int32_t b) { return b > r + 30 && g > r + 20; });
}

// The battle's box: light parchment, red well above blue, over most of its middle.
inline bool BattleBoxShown(const Picture& p) {
    return PercentOf(p, 90, 200, 430, 430, [](int32_t r, int32_t g, int32_t b) {
               return r > 200 && g > 180 && b > 140 && r > b + 20;
           }) > 80;
}

// The hub's small map of the shown town at 800 x 600, where the sea map also lies.
inline constexpr int32_t kHubMapLeft = 552, kHubMapTop = 44, kHubMapWidth = 240, kHubMapHeight = 160;

// Where the player finds the first standing tower of the town battle in `slot` on the 800 x 600
// screen of a loaded game whose battle he steers: the battle is shown in a view of our own with
// the hub's small map beside it, as the program's load shows them (the core library holds the
// game as the program loads it). `mapPoint` is the small map's pixel `rowsBelow` view rows below
// the tower, which scrolls the view there; `point` is then the tower's pixel nearest the middle
// of its picture, `box` all of its picture. What went wrong, or empty. The battle is left shown
// in no view.
inline std::string FindBattleTower(uint16_t player, uint8_t slot, std::pair<int32_t, int32_t>& mapPoint,
                                   std::pair<int32_t, int32_t>& point, ScreenBox& box,
                                   int32_t rowsBelow = 0) {
    return WithHeadlessView(
        player, kWidth, kHeight,
        [&](CLightningView& view, int32_t viewRight, int32_t viewBottom) -> std::string {
            auto* battle = dynamic_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(slot));
            if (!battle) return "no battle before a town";
            CTownMap map;
            map.SetSize(kHubMapWidth, kHubMapHeight, 0);
            map.SetPosition(kHubMapLeft, kHubMapTop, 0);
            g_pTownMap = &map;
            g_BattleTable.ShowPlayerBattle(static_cast<uint8_t>(player));
            std::string why;
            if (g_BattleTable.shownBattle != slot) why = "the battle was not shown";
            uint8_t tower = TOWN_TOWERS;
            for (uint8_t t = 0; t < TOWN_TOWERS && tower == TOWN_TOWERS; ++t)
                if (battle->towerHitPoints[t] > 0) tower = t;
            if (why.empty() && tower == TOWN_TOWERS) why = "the battle has no tower";
            if (why.empty()) {
                // A nest counts its cells from the view's corner, a town from its battle map's origin.
                const int32_t c =
                    battle->towerCol[tower] + (battle->IsNest() ? view.GetOriginCol() : battle->originCol);
                const int32_t r =
                    battle->towerRow[tower] + (battle->IsNest() ? view.GetOriginRow() : battle->originRow);
                map.MapPixel(c, r + rowsBelow, mapPoint.first, mapPoint.second);
                map.OnMouseEvent(POINT{mapPoint.first, mapPoint.second}, 1);
                map.OnMouseEvent(POINT{mapPoint.first, mapPoint.second}, -2);
                std::vector<std::pair<int32_t, int32_t>> points;
                std::vector<ScreenBox> boxes;
                // Towers stand as harbour guns.
                why =
                    PickBuildings(view, viewRight, viewBottom, {uint8_t{CDefenceGun::kType}}, points, &boxes);
                if (why.empty()) point = points[0], box = boxes[0];
            }
            g_BattleTable.LeaveShownBattle();
            g_pTownMap = nullptr;
            return why;
        });
}

} // namespace program_test
