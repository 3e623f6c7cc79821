#pragma once
// The screen tests of the town view: a world of two merchants whose first town is a Hanseatic
// town standing with its first buildings, the game's own looks from the built data archive, and
// the town view laid out below a 40-pixel bar as the hub lays it. Dummy video driver, the real
// graphics module.
#include <gtest/gtest.h>

#include <cstdint>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/ScreenTestSupport.h"
#include "app/SoundSystem.h"
#include "fleet/FleetManager.h"
#include "gamescreen/WindowNotices.h"
#include "townview/CreatureArray.h"
#include "townview/IsoBuildings.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "world/MerchantWorldSupport.h"
#include "world/Town.h"
#include "world/ViewNotify.h"

// A cog of merchant 0 lying whole in the first town, in no convoy and with no change marks: the
// record a ship figure of the harbour shows. None when the fleet has no room.
inline CShip* ShipForTheHarbour(uint16_t& index) {
    CShip* record = g_FleetManager.CreateShip(index, 0, 2);
    if (!record) return nullptr;
    record->maxCondition = record->condition = 1000;
    record->state = 2;
    record->owner = 0;
    record->convoy = 0xFFFF;
    record->changeMarks = 0;
    return record;
}

class ShownTownTest : public ScreenSystemTest {
protected:
    void TearDown() override {
        CloseView();
        ResetSoundSystem();
        TearDownShownWorld();
    }

    // The world and the archive; with `buildTown` its first town gets its buildings. What the
    // world tells a view goes to `notices`.
    void SetUpShownWorld(bool buildTown = true) {
        ScreenSystemTest::SetUp();
        SetUpMerchantWorld(2);
        // The archive opens only while the graphics library counts as started.
        g_DisplaySettings.started = 1;
        OpenSingleArchive(KORVADINE_GAME_DIR "/q9arch0_eng.cpr");
        if (buildTown) {
            CTown& town = g_World.towns[0];
            town.region = 0;
            town.flags |= TOWN_HANSEATIC;
            town.SetUpBuildings(0);
            town.SetUpInitialBuildings();
        }
        SetViewNotify(&notices);
    }

    // The view `width` pixels wide below the bar, its scene loaded and, with `allDetails`, every
    // detail of the options on. Showing it and entering a town are the test's.
    void OpenView(int32_t width, bool allDetails = true) {
        view = new CLightningView();
        g_pLightningView = view;
        view->SetPosition(0, 40, 0);
        view->SetSize(width, 560, 0);
        ASSERT_TRUE(view->LoadScene());
        if (allDetails) {
            const uint8_t details[kViewDetailFlags] = {1, 1, 1, 1, 1, 1, 1};
            view->ApplyOptions(details);
        }
    }

    // The world, the view 600 pixels wide and the first town entered with its townsfolk, on a
    // fixed generator and frame clock; `heard`: with a sound system (silent on the dummy
    // driver), into which the view loads its sound lists.
    void ShowFirstTown(bool heard = false) {
        SetUpShownWorld();
        ViewRandom().Seed(7);
        g_FrameClock.frameTime = 100000;
        if (heard) {
            // The sound slots end by the total clock.
            g_FrameClock.frameTotal = 100000;
            g_pSoundSystem = new CSoundSystem();
            g_pSoundSystem->Startup();
        }
        ASSERT_NO_FATAL_FAILURE(OpenView(600));
        view->CDrawable::SetVisible(true);
        view->EnterTown(0, true, false, true, false);
    }

    // How many figures of a creature type the view's array holds.
    size_t CountOfType(uint8_t type) {
        size_t n = 0;
        CCreatureArray& a = view->Creatures();
        for (uint32_t i = 1; i <= a.used; ++i)
            if (CCreature* c = a.Get(static_cast<uint16_t>(i)); c && c->GetType() == type) ++n;
        return n;
    }

    void CloseView() {
        g_pLightningView = nullptr;
        delete view;
        view = nullptr;
    }

    // What SetUpShownWorld opened, closed again; the view must be closed first.
    void TearDownShownWorld() {
        ReleaseIsoTextures();
        ClearClassLooks();
        SetViewNotify(nullptr);
        CloseArchives();
        g_DisplaySettings.started = 0;
        ScreenSystemTest::TearDown();
    }

    CWindowNotices notices;
    CLightningView* view = nullptr;
};
