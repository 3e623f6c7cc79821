// The mouse over a sea battle shown in the town view: the right button steers the selected ships
// (the course is posted on the press and while it is held, the release only ends the order
// lines), a left click on open water lets the selection go and sends nobody, and leaving the
// place lets go of a held button. A battle also lets the pictures of the streets' figures go
// and the town brings them back, and its ships carry their info boxes. Dummy video driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "2DLib/DoubleClick.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "seabattle/BattleTestSupport.h"
#include "sidemenus/SideMenu_Ship.h"
#include "support/ShownTown.h"
#include "townview/Creature.h"
#include "townview/CreatureAnimation.h"
#include "townview/CreatureArray.h"
#include "townview/IsoShip.h"
#include "townview/LightningView.h"

namespace {

class ShownBattleInputTest : public ShownTownTest {
protected:
    void SetUp() override {
        SetUpShownWorld();
        g_FrameClock.frameTime = g_FrameClock.frameTotal = 100000;
        ASSERT_NO_FATAL_FAILURE(OpenView(600));
        view->CDrawable::SetVisible(true);
        g_BattleTable.Reset();
        g_FleetManager.Reset(0, 0);
        g_Session.localMerchantIndex = 0;
        const uint16_t own = MakeBattleShip(0, 1, 500, 500), enemy = MakeBattleShip(1, 2, 520, 500);
        battle = StartLoneBattle(own, enemy);
        ASSERT_NE(battle, nullptr);
        battle->SetPlayerControl(0, 0);
        ASSERT_EQ(g_BattleTable.shownBattle, battle->slot);
        view->EnterOpenSeaBattle(battle->areaWidth, battle->areaHeight);
        ASSERT_TRUE(view->IsSeaBattleShown());
        // The own ship chosen, as the ship menu would have it.
        battle->selection.assign(1, battle->GetActor(battle->SideHead(0)));
        battle->selectionCount = 1;
        g_Session.outgoing.count = 0;
    }
    void TearDown() override {
        g_BattleTable.Reset();
        g_FleetManager.Reset(0, 0);
        g_Session.outgoing.count = 0;
        ShownTownTest::TearDown();
    }

    // The courses posted since the last look, as battle points.
    std::vector<POINT> Courses() {
        std::vector<POINT> out;
        for (uint32_t i = 0; i < g_Session.outgoing.count; ++i) {
            const GameCommand& c = g_Session.outgoing.commands[i];
            if (c.type == CMD_BATTLE_COURSE)
                out.push_back(POINT{static_cast<int32_t>(c.GetByte(6) | c.GetByte(7) << 8),
                                    static_cast<int32_t>(c.GetByte(8) | c.GetByte(9) << 8)});
        }
        g_Session.outgoing.count = 0;
        return out;
    }
    // A screen point of the view and the battle point it names.
    POINT At(int32_t x, int32_t y) const { return POINT{view->GetX() + x, view->GetY() + y}; }
    POINT BattlePoint(POINT p) const {
        return POINT{view->GetSceneOriginX() + p.x - view->GetX(),
                     (view->GetSceneOriginY() + p.y - view->GetY()) * 34 / 22};
    }
    void Press(POINT p, int32_t code) {
        g_MousePos = g_LastPressPos = p;
        if (code == kMouseLeftDown) NoteButtonPress(g_FrameClock.frameTime += 1000);
        view->OnMouseEvent(p, code);
    }

    CSeaBattle* battle = nullptr;
};

// A lone own ship is chosen at once, on its deck page; several are listed together for the
// player to choose from.
TEST_F(ShownBattleInputTest, TheOwnShipsAreOfferedWhenTheBattleComesIntoView) {
    CSideMenu_Ship menu;
    g_pSideMenuShip = &menu;
    struct Unset {
        ~Unset() { g_pSideMenuShip = nullptr; }
    } unset;
    const struct {
        uint32_t own;
        uint8_t kind;
    } cases[] = {{1, kSelectBattleSingle}, {3, kSelectGroup}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        menu.SetSelection(ShipSelection{});
        g_BattleTable.Reset();
        g_FleetManager.Reset(0, 0);
        std::vector<uint16_t> ships;
        for (uint32_t i = 0; i < c.own; ++i)
            ships.push_back(MakeBattleShip(0, 1, static_cast<int16_t>(500 + 10 * i), 500));
        if (c.own > 1) MakeBattleConvoy(ships, 0);
        const uint16_t enemy = MakeBattleShip(1, 2, 560, 500);
        battle = StartLoneBattle(ships[0], enemy);
        ASSERT_NE(battle, nullptr);
        battle->SetPlayerControl(0, 0);
        // Entered afresh (from the chart: no place shown before).
        view->ClearScene();
        view->EnterOpenSeaBattle(battle->areaWidth, battle->areaHeight);
        const uint16_t* shown = nullptr;
        uint8_t kind = 0;
        ASSERT_EQ(menu.GetSelection(&shown, &kind, false), static_cast<int32_t>(c.own));
        EXPECT_EQ(kind, c.kind);
        std::vector<uint16_t> offered(shown, shown + c.own), expected;
        for (uint16_t n = battle->SideHead(0); n != SCENE_NONE; n = battle->nextSlot[n])
            expected.push_back(static_cast<uint16_t>(battle->GetActor(n)->motion.shipIndex));
        std::sort(offered.begin(), offered.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(offered, expected);
    }
}

TEST_F(ShownBattleInputTest, TheRightButtonSteersTheShipsAndTheLeftOneOnWaterSendsNobody) {
    // Pressed: the ships make for the pointer at once.
    const POINT a = At(100, 200);
    Press(a, kMouseRightDown);
    EXPECT_TRUE(view->IsSteeringBattle());
    std::vector<POINT> sent = Courses();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].x, BattlePoint(a).x);
    EXPECT_EQ(sent[0].y, BattlePoint(a).y);
    EXPECT_EQ(battle->resendSailOrder, 1);
    // Held: each frame sends them to where the pointer is now.
    g_MousePos = At(300, 150);
    view->Update();
    sent = Courses();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].x, BattlePoint(At(300, 150)).x);
    // Released: the order lines end there, nothing more is posted and the order is not repeated.
    battle->selection.assign(1, battle->GetActor(battle->SideHead(0)));
    view->OnMouseEvent(At(310, 160), kMouseRightUp);
    EXPECT_FALSE(view->IsSteeringBattle());
    EXPECT_TRUE(Courses().empty());
    EXPECT_EQ(battle->resendSailOrder, 0);
    EXPECT_EQ(battle->targetPoint[255].x, BattlePoint(At(310, 160)).x);
    // A left click on open water sends nobody.
    Press(At(200, 300), kMouseLeftDown);
    view->OnMouseEvent(At(200, 300), kMouseLeftUp);
    EXPECT_TRUE(Courses().empty());
    // A held button is let go when the place is left.
    Press(a, kMouseRightDown);
    ASSERT_TRUE(view->IsSteeringBattle());
    view->LeaveLocation();
    EXPECT_FALSE(view->IsSteeringBattle());
}

} // namespace

namespace {

// The pixels of a texture as it draws them now (decoding it when it is not).
std::vector<uint32_t> TexturePixels(uint32_t texture) {
    RynLockInfo info{};
    if (!ryn_LockTexture(static_cast<int32_t>(texture), &info)) return {};
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < info.height; ++y)
        out.insert(out.end(), info.pixels + y * (info.pitch / 4),
                   info.pixels + y * (info.pitch / 4) + info.width);
    ryn_UnlockTexture(static_cast<int32_t>(texture));
    return out;
}

} // namespace

TEST_F(ShownBattleInputTest, ABattleLetsTheStreetsPicturesGoAndTheTownBringsThemBackAsTheyWere) {
    view->EnterTown(0, true, false, true, false);
    ASSERT_TRUE(view->IsTownShown());
    // A citizen's set and a ship's, with their pictures as the town draws them.
    uint32_t citizen = 0, ship = 0;
    for (CMultiCreature* t : view->Creatures().templates) {
        if (t->GetType() == 0 && !citizen) citizen = t->GetTexture();
        if (t->GetType() == 13 && !ship) ship = t->GetTexture();
    }
    ASSERT_NE(citizen, 0u);
    ASSERT_NE(ship, 0u);
    const std::vector<uint32_t> looks = TexturePixels(citizen);
    ASSERT_FALSE(looks.empty());

    for (bool openSea : {true, false}) {
        SCOPED_TRACE(openSea ? "open sea" : "before the town");
        // Leaving the battle for the town stopped showing it.
        g_BattleTable.shownBattle = battle->slot;
        if (openSea)
            view->EnterOpenSeaBattle(battle->areaWidth, battle->areaHeight);
        else
            view->EnterTownSeaBattle(0);
        ASSERT_TRUE(view->IsSeaBattleShown());
        EXPECT_TRUE(IsCreatureTextureReleased(citizen));
        EXPECT_FALSE(IsCreatureTextureReleased(ship));

        view->EnterTown(0, true, false, true, false);
        EXPECT_FALSE(IsCreatureTextureReleased(citizen));
        // The sets kept their handle: the figures draw the same picture again.
        for (CMultiCreature* t : view->Creatures().templates)
            if (t->GetType() == 0) {
                EXPECT_EQ(t->GetTexture(), citizen);
                break;
            }
        EXPECT_EQ(TexturePixels(citizen), looks);
    }
}

// A ship in the shown battle knows its actor and draws its box below the label line: crew and
// condition on a light ground, the condition in red once it is below 40 percent.
TEST_F(ShownBattleInputTest, TheBattlesShipsShowTheirInfoBoxesWithTheConditionRedWhenLow) {
    CShipActor* a = battle->GetActor(battle->SideHead(0));
    ASSERT_NE(a, nullptr);
    a->UpdateFigure();
    auto* figure = dynamic_cast<CIsoShip*>(FigureOfHandle(view->Creatures(), a->figure, 13));
    ASSERT_NE(figure, nullptr);
    EXPECT_NE(figure->battleActor, nullptr);
    int32_t c, r;
    view->ScreenToTile(figure->IntX(), figure->IntY(), c, r);
    view->CenterOnTile(c, r);
    // The view's label font, as the game loads it.
    ASSERT_TRUE(g_Fonts[1].Load("./scripts/fonts.ini", 1));
    struct Seen {
        int32_t red = 0, light = 0;
    };
    auto drawn = [&] {
        ryn_SetRenderDest(RYN_BACK_BUFFER);
        ryn_SetClipRect(0, 0, 800, 600);
        ryn_ClearBuffer(RYN_CLEAR_COLOUR, 0xFF000000, 1.0f);
        // The box alone: no state or selection marker over it.
        figure->stateMarker = 0;
        figure->selection = 0;
        figure->DrawMarkers();
        Seen seen;
        const int32_t x = figure->IntX() + view->FigureOffsetX();
        const int32_t top =
            figure->IntY() - CIsoShip::s_labelHeight[figure->setIndex / 20 % 4] + view->FigureOffsetY();
        RynLockInfo info{};
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info) || !info.pixels) return seen;
        for (int32_t row = std::max(top, 0); row < std::min(top + 40, 600); ++row)
            for (int32_t col = std::max(x - 200, 0); col < std::min(x + 200, 800); ++col) {
                const uint32_t p = info.pixels[size_t(row) * (info.pitch / 4) + size_t(col)];
                const uint32_t red = p >> 16 & 0xFF, green = p >> 8 & 0xFF, blue = p & 0xFF;
                if (red > green + 40 && red > blue + 40) ++seen.red;
                if (red > 60 && green > 60 && blue > 60) ++seen.light;
            }
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return seen;
    };
    CShip* ship = g_FleetManager.GetShip(figure->ship);
    ASSERT_NE(ship, nullptr);
    const Seen sound = drawn();
    EXPECT_GT(sound.light, 200) << "a light box";
    ship->condition = ship->maxCondition * 3 / 10;
    const Seen low = drawn();
    EXPECT_GT(low.red, sound.red + 10) << "the condition in red";
    // Out of the battle it has no box.
    figure->battleActor = nullptr;
    EXPECT_LT(drawn().light, 10);
    g_Fonts[1].Free();
}
