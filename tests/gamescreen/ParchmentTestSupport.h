#pragma once
// Shared set-up of the parchment tests: the widget test world (graphics module on the dummy
// driver, fonts, data set linked into a temporary folder) plus the parchment, button and
// side-menu scripts, a hub screen on the stack and a town view to centre on.
#include <gtest/gtest.h>

#include <filesystem>

#include "2DLib/ParchmentBase.h"
#include "2DLib/WidgetTestSupport.h"
#include "gamescreen/DialogBackground.h"
#include "gamescreen/GameScreen.h"
#include "townview/LightningView.h"

class ParchmentTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        const fs::path data = KORVADINE_DATA_DIR;
        for (const char* file : {"parchment.ini", "buttons.ini", "sidemenu.ini"})
            fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);
        ResetParchments();
        ResetDialogStyle();
        g_ScreenList.PushScreen(&hub, 50);
        g_Parchments.services.mainScreen = &hub;
        view.CDrawable::SetPosition(Point3{10, 20, 0});
        view.SetSize(800, 600, 0);
        g_pLightningView = &view;
        // The start-up's list: the interface sheet the scroll bars draw their track from.
        ASSERT_TRUE(g_TextureList.Load("./scripts/default.ini", 15000));
        ASSERT_TRUE(CParchmentBase::LoadTextures());
        for (int32_t i = 0; i < 6; ++i)
            ASSERT_TRUE(g_DialogButtons[i].Load("./scripts/buttons.ini", i)) << i;
        CDialogBG::LoadStyle("./scripts/parchment.ini", 0);
    }
    void TearDown() override {
        g_pLightningView = nullptr;
        for (CQuorlenButton& b : g_DialogButtons)
            b.Init();
        ResetParchments();
        ResetDialogStyle();
        g_ScreenList.RemoveScreen(&hub);
        WidgetTest::TearDown();
    }

    // A left click on the button as the mouse gives it.
    static void Click(CQuorlenButton& b) {
        if (!b.IsMouseOver()) b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(POINT{2, 2}, kMouseLeftDown);
        b.ButtonUp(-2);
        b.OnMouseEvent(POINT{2, 2}, kMouseLeftUp);
    }

    TestScreen hub;
    CLightningView view;
};
