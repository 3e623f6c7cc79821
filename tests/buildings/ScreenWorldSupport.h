#pragma once
// The world the building screens' tests start from.
#include <filesystem>
#include <memory>

#include "2DLib/FrameClock.h"
#include "app/AnimationPopup.h"
#include "commands/Session.h"
#include "commands/SessionTestSupport.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "sidemenus/SideMenuBase.h"
#include "world/World.h"

// Links the screens' data files into the working folder and starts an empty session, letters,
// fleet and a world of three towns in the year 1320; with `events` the event queue's periodic
// events too. False when the towns cannot be made.
inline bool SetUpScreenWorld(bool events) {
    namespace fs = std::filesystem;
    const fs::path data = KORVADINE_DATA_DIR;
    for (const char* file : {"BuildingParchment.ini", "animation.ini", "texts.ini"})
        fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
    g_Session.Reset();
    g_MessageQueue.Reset();
    g_FleetManager.Reset();
    g_World.Reset(1320u * 93440u);
    if (events) g_EventQueue.Reset(g_World.tick, 1);
    return g_World.CreateTowns(3);
}

// Forgets what the screens posted and empties the fleet, events, world, letters and session.
inline void TearDownScreenWorld() {
    ClearOutgoing();
    g_FleetManager.Reset();
    g_EventQueue.Reset(0, 1);
    g_World.Reset(0);
    g_MessageQueue.Reset();
    g_Session.Reset();
}

// The side menus' area at (600, 40), rolling in 300 ms, the frame clock at 700000 ms, and the
// interior picture the building menus open, loaded and made the hub's; null when it cannot load.
inline std::unique_ptr<CAnimationPopup> SetUpMenusAndPicture() {
    ResetMenuBase();
    g_MenuBase.scrollMs = 300;
    CMenuBase::SetBasePosition(600, 40, 200);
    g_FrameClock.frameTime = 700000;
    auto popup = std::make_unique<CAnimationPopup>();
    if (!popup->Load("./scripts/animation.ini", 0)) return nullptr;
    popup->SetSize(kPopupWidth, kPopupHeight, 0);
    g_pAnimationPopup = popup.get();
    return popup;
}
