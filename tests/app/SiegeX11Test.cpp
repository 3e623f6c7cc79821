// The real program in a real window: a game saved through the core library with the prince's
// army marching on the player's home town is loaded from the main menu; the town view shows the
// besieged town and its army without fault for a while, and a save made in the program days
// later holds the siege gone on. Two more saves find the siege further on: in the final battle
// the army's soldiers stream into the town at its rally point, and in the siege the gun beside
// the attacked gate fires at the army's engines. Where the program shows those places a view of
// our own, laid out as the hub lays its view, tells; a display of the walk's own keeps its
// screen in a file, read many times a second.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "commands/GameSettings.h"
#include "commands/SaveGame.h"
#include "commands/handlers/MilitaryCommands.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "support/OwnDisplay.h"
#include "support/PreparedWorld.h"
#include "support/ProgramSaves.h"
#include "support/TownViewBuildings.h"
#include "townview/SiegeScene.h"
#include "townview/TownMap.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

using namespace program_test;

// The town map's window in the 800 x 600 hub, in the frame beside the top of the column.
constexpr int32_t kTownMapX = 552, kTownMapY = 44, kTownMapW = 240, kTownMapH = 160;

// A place of the besieged town the walk looks at: where to press the town map to bring it into
// the middle of the view, and where the view then shows it (window pixels).
struct SiegePlace {
    int32_t pressX = -1, pressY = -1;
    int32_t x = -1, y = -1;
};

enum class Looked { RallyPoint, Gun };

// The save loaded into the core library and its siege entered by a view of our own; the place
// found there; what went wrong, or empty. The core is reset after.
std::string FindSiegePlace(const char* save, uint16_t player, uint8_t town, Looked what, uint32_t gunEntry,
                           SiegePlace& out) {
    ClockSpeeds speeds;
    if (!LoadSaveGame(save, 0, GAMEKIND_SINGLE, speeds)) return "the core library cannot read the save";
    const std::string why =
        WithEnteredTownView(player, kWidth, kHeight, [&](CLightningView& view, std::string& w) {
            CSiegeScene& scene = view.Siege();
            const CFuerst* a = scene.Army();
            if (!a) {
                w = "the view shows no siege";
                return;
            }
            int32_t c = -1, r = -1;
            const CTown& t = g_World.towns[town];
            if (what == Looked::RallyPoint) {
                if (!scene.ViewCell(a->rallyCol, a->rallyRow, c, r)) w = "no rally point";
            } else if (gunEntry < t.buildingCount) {
                c = t.buildings[gunEntry].x + view.GetOriginCol(),
                r = t.buildings[gunEntry].y + view.GetOriginRow();
            }
            if (c < 0) {
                if (w.empty()) w = "no gun";
                return;
            }
            // The town map as the hub lays it out; a press there scrolls the view as it does in
            // the program.
            CTownMap map;
            g_pTownMap = &map;
            map.SetSize(kTownMapW, kTownMapH, 0);
            map.SetPosition(kTownMapX, kTownMapY, 0);
            map.Rebuild();
            map.MapPixel(c, r, out.pressX, out.pressY);
            map.OnMouseEvent(POINT{out.pressX, out.pressY}, 1);
            g_pTownMap = nullptr;
            int32_t x, y;
            view.TileToScreen(c, r, x, y);
            // A gun stands 11 pixels over its cell.
            out.x = x + view.FigureOffsetX(),
            out.y = y + view.FigureOffsetY() - (what == Looked::Gun ? 11 : 0);
        });
    ResetCore();
    return why;
}

// Points of a box round a window pixel that show something of a colour now and did not in the
// first picture.
using ColourTest = std::function<bool(uint32_t)>;
int32_t NewlyShown(const Picture& first, const Picture& now, int32_t left, int32_t top, int32_t cx,
                   int32_t cy, int32_t half, const ColourTest& colour) {
    int32_t n = 0;
    for (int32_t y = cy - half; y <= cy + half; ++y)
        for (int32_t x = cx - half; x <= cx + half; ++x) {
            const int32_t px = left + x, py = top + y;
            if (x < kHubViewLeft || x >= kHubViewRight || y < kHubViewTop || y >= kHubViewBottom || px < 0 ||
                py < 0 || px >= now.width || py >= now.height || px >= first.width || py >= first.height)
                continue;
            n += colour(now.At(px, py)) && !colour(first.At(px, py));
        }
    return n;
}

// The red of the prince's soldiers' coats, lit or in shade.
bool ArmyRed(uint32_t p) {
    const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r >= 130 && g <= 60 && b <= 60 && r >= 3 * g;
}
// The pale yellow core of a gun's muzzle flash.
bool FlashYellow(uint32_t p) {
    const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r >= 235 && g >= 200 && b >= 90 && b <= 200;
}

class SiegeX11 : public SavingProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Linked); }
    void TearDown() override {
        program.Kill();
        ResetCore();
        ShowLogIfFailed("siege.log");
        KeepGrabs("SIEGE_GRABS");
    }

    // A new single-player game run to the day the player takes over; then the prince's army
    // sets out against his home town, and `arrange` moves the siege on. Saved as `name`; the
    // army's march timer is kept.
    void MakeSiegeSave(uint8_t& town, uint32_t& marchTimer, const char* name = "Belagerung",
                       const std::function<void(CFuerst&, CTown&)>& arrange = {}) {
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start());
        player = static_cast<uint16_t>(world.player);
        town = g_World.merchants[world.player].homeTown;
        ASSERT_LT(town, g_World.townCount);
        ASSERT_TRUE(g_World.princeRelations);
        // The town's wall has a gate on each of its three roads; the army attacks the one on
        // the main road, whose rally point lies beside it.
        CTown& t = g_World.towns[town];
        uint32_t gates = 0;
        for (uint32_t i = t.defencesHead, n = 0; i < t.buildingCount && n < t.buildingCount;
             i = t.buildings[i].next, ++n)
            gates += t.buildings[i].type == 55 || t.buildings[i].type == 56;
        ASSERT_EQ(gates, 3u);
        MakePrinceSiegeCommand(town, 0, 0, true).Execute();
        RunTicks(4);
        CFuerst* s = g_World.princeRelations[town].GetSiege();
        ASSERT_NE(s, nullptr) << "no army set out";
        ASSERT_TRUE(s->IsActive());
        bool main = false;
        for (uint8_t g = 0; g < 3 && !main; ++g)
            if (s->gates[g] < t.buildingCount && t.buildings[s->gates[g]].type == 55)
                s->chosenGate = g, main = true;
        ASSERT_TRUE(main) << "the army knows the main road's gate";
        s->ComputeGatePositions();
        if (arrange) {
            ASSERT_NO_FATAL_FAILURE(arrange(*s, t));
        }
        marchTimer = s->marchTimer;
        ASSERT_NO_FATAL_FAILURE(world.Save(name));
    }

    // Loads the save in the program and brings a place of its siege into the middle of the view
    // with a press on the town map; `first` is the display's picture then.
    void LoadAndLookAt(const char* save, Looked what, uint32_t gunEntry, SiegePlace& at, Picture& first) {
        Picture loaded;
        ASSERT_NO_FATAL_FAILURE(LoadFirstSave("siege.log", loaded));
        int32_t w = 0, h = 0;
        ASSERT_TRUE(WindowGeometry(left, top, w, h));
        ASSERT_EQ(FindSiegePlace(save, player, town, what, gunEntry, at), "");
        ASSERT_GE(at.x, kHubViewLeft + 60) << "the place lies in the view after the press";
        ASSERT_LT(at.x, kHubViewRight - 60);
        ASSERT_GE(at.y, kHubViewTop + 60);
        ASSERT_LT(at.y, kHubViewBottom - 60);
        ClickAt(at.pressX, at.pressY);
        Pause(1500);
        ASSERT_TRUE(ReadScreenFile("screen", first)) << "the X server kept no screen";
    }

    // Loads the save, brings the place into the view and reads the display's screen file every
    // `everyMs` for `ms`: `look` is told how many points of the box of `half` pixels round the
    // place show the colour that did not at first.
    void WatchPlace(const char* save, Looked what, uint32_t gunEntry, int32_t ms, int32_t everyMs,
                    int32_t half, const ColourTest& colour, const std::function<void(int32_t)>& look) {
        SiegePlace at;
        Picture first;
        ASSERT_NO_FATAL_FAILURE(LoadAndLookAt(save, what, gunEntry, at, first));
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            ASSERT_FALSE(program.Poll()) << "the program ended: " << program.Describe();
            Picture p;
            if (ReadScreenFile("screen", p)) look(NewlyShown(first, p, left, top, at.x, at.y, half, colour));
            Pause(everyMs);
        }
    }

    uint16_t player = 0;
    uint8_t town = 255;
    int32_t left = 0, top = 0;
};

TEST_F(SiegeX11, TheBesiegedHomeTownIsShownAndTheSiegeGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    uint8_t town = 255;
    uint32_t marchTimer = 0;
    ASSERT_NO_FATAL_FAILURE(MakeSiegeSave(town, marchTimer));
    ASSERT_TRUE(FindFile("Belagerung.kvd"));

    Picture loaded, later;
    ASSERT_NO_FATAL_FAILURE(LoadFirstSave("siege.log", loaded));
    // The home town with the army before it runs on for a while.
    for (int32_t i = 0; i < 8; ++i) {
        Pause(1500);
        ASSERT_FALSE(program.Poll()) << "the program ended: " << program.Describe();
    }
    ASSERT_TRUE(Grab(later));
    EXPECT_GT(later.PercentDifferentIn(loaded, 0, 40, 510, 600), 0) << "the town view stood still";
    ASSERT_NO_FATAL_FAILURE(SaveAs("Spaeter"));
    program.Kill();
    ResetCore();
    ClockSpeeds speeds;
    ASSERT_TRUE(LoadSaveGame("Spaeter", 0, GAMEKIND_SINGLE, speeds))
        << "the core library cannot read the save";
    ASSERT_TRUE(g_World.princeRelations);
    const CFuerst* s = g_World.princeRelations[town].GetSiege();
    // The army marched on, or the siege already came to its end.
    if (s) {
        EXPECT_LT(s->marchTimer, marchTimer) << "the army did not march on";
    }
}

TEST_F(SiegeX11, InTheFinalBattleTheArmyStreamsInAtTheRallyPoint) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    OwnDisplay desktop(1920, 1200, "screen");
    if (!desktop.Ok()) GTEST_SKIP() << "no display of our own";
    uint32_t marchTimer = 0;
    // The gate broken, the army gathering at its rally point a few ticks before it pours into
    // the town: the view shows none of its soldiers at first, then one a second.
    ASSERT_NO_FATAL_FAILURE(MakeSiegeSave(town, marchTimer, "Endkampf", [](CFuerst& s, CTown&) {
        s.marchTimer = 0;
        s.gateHealth = 0;
        s.gateOpen = 1;
        s.decided = 1;
        s.attackDuration = 600;
        s.attackTimer = 300 + 4;
        s.attackers[SIEGE_SWORDSMEN] = UnitValue(10);
        s.attackers[SIEGE_ARCHERS] = UnitValue(4);
    }));
    // The soldiers come in one after another: the box round the rally point shows their red
    // again and again.
    int32_t seen = 0, most = 0, looks = 0;
    ASSERT_NO_FATAL_FAILURE(
        WatchPlace("Endkampf", Looked::RallyPoint, UINT32_MAX, 12000, 200, 40, ArmyRed, [&](int32_t red) {
            seen += red >= 6;
            most = std::max(most, red);
            ++looks;
        }));
    EXPECT_GE(seen, looks / 4) << "the army's red was seen at the rally point in " << seen << " of " << looks
                               << " looks, at most " << most << " points";
}

TEST_F(SiegeX11, TheGunBesideTheAttackedGateFiresAtTheArmysEngines) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    OwnDisplay desktop(1920, 1200, "screen");
    if (!desktop.Ok()) GTEST_SKIP() << "no display of our own";
    uint32_t marchTimer = 0;
    uint32_t gun = UINT32_MAX;
    // The march is over and the army's engines stand before the gate, where a bombard on the
    // wall beside it reaches them. The army's two swordsmen are the gun's last choice: an engine
    // in reach comes first.
    ASSERT_NO_FATAL_FAILURE(MakeSiegeSave(town, marchTimer, "Geschuetz", [&](CFuerst& s, CTown& t) {
        s.marchTimer = 0;
        s.gateOpen = 0;
        s.gateHealth = s.ramHealth = 65536;
        s.attackers[SIEGE_SWORDSMEN] = UnitValue(2);
        s.attackers[SIEGE_ARCHERS] = s.attackers[SIEGE_CROSSBOWMEN] = s.attackers[SIEGE_MUSKETEERS] = 0;
        s.attackers[SIEGE_ENGINES] = UnitValue(3);
        ASSERT_LT(s.gates[s.chosenGate], t.buildingCount);
        const BuildingEntry& gate = t.buildings[s.gates[s.chosenGate]];
        for (uint32_t i = t.defencesHead, n = 0;
             i < t.buildingCount && n < t.buildingCount && gun == UINT32_MAX; i = t.buildings[i].next, ++n) {
            BuildingEntry& b = t.buildings[i];
            const int32_t dx = 2 * (gate.x - b.x), dy = gate.y - b.y - 2;
            if (b.type == 54 && dx * dx + dy * dy < 73) {
                b.type = 50;
                b.work = 0;
                gun = i;
            }
        }
        ASSERT_NE(gun, UINT32_MAX) << "no wall piece beside the attacked gate";
        s.defenders[SIEGE_ENGINES] = UnitValue(1);
        s.CollectGateDefences();
        s.targetDefence = 0;
        ASSERT_EQ(s.GateDefences().size(), 1u);
    }));
    // A shot every five seconds: the muzzle flashes beside the gun.
    int32_t flashes = 0, flashing = 0, most = 0;
    ASSERT_NO_FATAL_FAILURE(
        WatchPlace("Geschuetz", Looked::Gun, gun, 16000, 40, 60, FlashYellow, [&](int32_t n) {
            most = std::max(most, n);
            const bool now = n >= 3;
            flashes += now && !flashing;
            flashing = now;
        }));
    EXPECT_GE(flashes, 2) << "the gun's muzzle flashed " << flashes << " times, at most " << most
                          << " points";
}

} // namespace
