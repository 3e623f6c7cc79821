#pragma once
// Where a building of the player's home town stands on the program's screen right after a new
// game entered the town: found in a scene built from the game's save by the real-window tests.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "gamescreen/WindowNotices.h"
#include "support/ProgramProcess.h"
#include "townview/IsoBuildings.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace program_test {

// Where the hub lays its view out, exactly: 520 x 564 below the 36-pixel top bar.
inline constexpr int32_t kHubViewLeft = 0, kHubViewTop = 36, kHubViewRight = 520, kHubViewBottom = 600;

// The town view's building type codes the tests click.
inline constexpr uint8_t kMarketHallType = 0, kTavernType = 2, kChurchType = 4, kBankType = 5, kGuildType = 7;

// A view of our own over the game the core library holds, laid out where the hub of a
// `screenWidth` x `screenHeight` screen puts its view, with every detail and the local merchant
// `player`: `use` gets it once its scene is loaded, with the right and bottom edges of its area,
// enters the place it wants and picks in it. What went wrong, or empty.
template <typename Use>
inline std::string WithHeadlessView(uint16_t player, int32_t screenWidth, int32_t screenHeight, Use use) {
    // The hub's view: left of its 280-pixel column, below the top bar.
    const int32_t viewRight = screenWidth - (kWidth - kHubViewRight), viewBottom = screenHeight;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return "no dummy video";
    std::string why;
    ResetScreenSystem();
    ResetDisplaySize();
    if (!LoadGraphicsLibrary((kGameDir + "/rynblit.dll").c_str())) why = "no graphics module";
    const RynDisplayMode mode{screenWidth, screenHeight, 32};
    if (why.empty() && (!ryn_InitHardware() || !ryn_InitScreen(nullptr, 0, "", &mode))) why = "no screen";
    if (why.empty()) {
        SetAppliedModeSize(screenWidth, screenHeight);
        // The archive opens only while the graphics library counts as started.
        g_DisplaySettings.started = 1;
        OpenSingleArchive((kGameDir + "/q9arch0_eng.cpr").c_str());
        g_Session.localMerchantIndex = player;
        CWindowNotices notices;
        SetViewNotify(&notices);
        {
            CLightningView view;
            g_pLightningView = &view;
            view.SetPosition(kHubViewLeft, kHubViewTop, 0);
            view.SetSize(viewRight - kHubViewLeft, viewBottom - kHubViewTop, 0);
            const uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 1};
            if (!view.LoadScene()) why = "the scene did not load";
            view.ApplyOptions(details);
            if (why.empty()) why = use(view, viewRight, viewBottom);
            g_pLightningView = nullptr;
        }
        ReleaseIsoTextures();
        ClearClassLooks();
        SetViewNotify(nullptr);
        CloseArchives();
        g_DisplaySettings.started = 0;
    }
    ResetScreenSystem();
    ResetDisplaySize();
    UnloadGraphicsLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return why;
}

// The town of the loaded save entered by the view of WithHeadlessView: `look` is called with it
// and may note what went wrong in `why`. What went wrong, or empty.
inline std::string WithEnteredTownView(uint16_t player, int32_t screenWidth, int32_t screenHeight,
                                       const std::function<void(CLightningView&, std::string&)>& look) {
    return WithHeadlessView(player, screenWidth, screenHeight, [&](CLightningView& view, int32_t, int32_t) {
        std::string why;
        view.EnterTown(g_World.merchants[player].homeTown, true, false, true, true);
        look(view, why);
        view.Siege().Leave(true);
        return why;
    });
}

// The pixels a building covers on the screen: left, top, right, bottom (all inside).
struct ScreenBox {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

// The buildings of the view's layer 1 whose type codes `types` lists, picked pixel by pixel: for
// each the building's pixel nearest the middle of all its pixels, so that a passer-by's figure is
// unlikely to stand in front of it, and, when `boxes` is given, the box of all its pixels. What
// went wrong, or empty.
inline std::string PickBuildings(const CLightningView& view, int32_t viewRight, int32_t viewBottom,
                                 const std::vector<uint8_t>& types,
                                 std::vector<std::pair<int32_t, int32_t>>& points,
                                 std::vector<ScreenBox>* boxes = nullptr) {
    std::string why;
    points.assign(types.size(), {0, 0});
    if (boxes) boxes->assign(types.size(), ScreenBox{});
    std::vector<std::vector<std::pair<int32_t, int32_t>>> found(types.size());
    for (int32_t py = kHubViewTop; py < viewBottom; ++py)
        for (int32_t px = kHubViewLeft; px < viewRight; ++px) {
            int32_t c, r;
            if (view.PickBuilding(px, py, c, r) != 1) continue;
            const IsoCell* cell = view.Cell(1, c, r);
            const CIsoObject* o = cell ? view.GetObject(cell->let) : nullptr;
            if (!o) continue;
            for (size_t i = 0; i < types.size(); ++i)
                if (o->GetTypeCode() == types[i]) found[i].emplace_back(px, py);
        }
    for (size_t i = 0; i < types.size(); ++i) {
        const auto& at = found[i];
        if (at.empty()) {
            if (why.empty())
                why = "no building of type " + std::to_string(types[i]) + " in the view at entry";
            continue;
        }
        int64_t sx = 0, sy = 0;
        for (const auto& [px, py] : at)
            sx += px, sy += py;
        const int64_t n = static_cast<int64_t>(at.size());
        if (boxes) {
            ScreenBox& box = (*boxes)[i];
            box = {at[0].first, at[0].second, at[0].first, at[0].second};
            for (const auto& [px, py] : at) {
                box.left = std::min(box.left, px), box.right = std::max(box.right, px);
                box.top = std::min(box.top, py), box.bottom = std::max(box.bottom, py);
            }
        }
        int64_t best = -1;
        for (const auto& [px, py] : at) {
            const int64_t d = (px - sx / n) * (px - sx / n) + (py - sy / n) * (py - sy / n);
            if (best < 0 || d < best) best = d, points[i] = {px, py};
        }
    }
    return why;
}

// The town of the loaded save is entered by a view of our own, laid out where the hub puts its
// view, and the buildings `types` lists are picked in it (PickBuildings); what went wrong, or
// empty. `points` gets one point each.
inline std::string FindBuildings(uint16_t player, const std::vector<uint8_t>& types,
                                 std::vector<std::pair<int32_t, int32_t>>& points,
                                 int32_t screenWidth = kWidth, int32_t screenHeight = kHeight) {
    const int32_t viewRight = screenWidth - (kWidth - kHubViewRight), viewBottom = screenHeight;
    points.assign(types.size(), {0, 0});
    return WithEnteredTownView(player, screenWidth, screenHeight,
                               [&](CLightningView& view, std::string& why) {
                                   why = PickBuildings(view, viewRight, viewBottom, types, points);
                               });
}

} // namespace program_test
