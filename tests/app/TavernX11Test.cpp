// The real program in a real window: a game prepared through the core library, where eight
// computer traders keep a trading office in the player's home town and the tavern's burglar
// waits for the player, is loaded from the main menu. The tavern's burglar lists the
// competitors in a list that scrolls; the wheel brings the last of them into view, he is chosen
// and the burglary ordered. The save made afterwards holds the burglary of that competitor's
// office, paid with the price the list named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/ScheduledEvent.h"
#include "fleet/FleetManager.h"
#include "support/BuildingWalk.h"
#include "support/PreparedWorld.h"
#include "support/TownViewBuildings.h"
#include "world/Tavern.h"
#include "world/Town.h"

namespace {

using namespace program_test;

// More competitors than the list shows at once (six rows).
constexpr size_t kCompetitors = 8;
constexpr size_t kListRows = 6;
constexpr int32_t kRichEnough = 500000;
// The tavern's side menu rows are clicked left of their captions.
constexpr int32_t kTavernRowX = 656;
// The competitor list of the burglar's page: its top (the screen's middle + 60) and a point
// inside its rows; the page's confirm button ("Distribute order").
constexpr int32_t kListTop = kScreenTop + (kScreenBottom - kScreenTop) / 2 + 60;
constexpr int32_t kListX = (kScreenLeft + kScreenRight) / 2;
constexpr int32_t kConfirmX = 259, kConfirmY = 515;
// The list's scroll bar, at the screen's right edge less 13 pixels.
constexpr int32_t kBarRight = kScreenRight - 13, kBarLeft = kBarRight - 14;

// The other merchants with a trading office in the town, as the burglar names them: by family
// name, then by first name.
std::vector<uint32_t> Competitors(uint32_t player, uint8_t town) {
    std::vector<uint32_t> out;
    g_Session.localMerchantIndex = player;
    if (uint16_t* list = g_World.ListKontorOwnersInTown(town)) {
        for (uint16_t i = 0; i < list[0]; ++i)
            out.push_back(list[1 + i]);
        delete[] list;
    }
    auto text = [](const char* t) { return std::string(t ? t : ""); };
    std::stable_sort(out.begin(), out.end(), [&](uint32_t a, uint32_t b) {
        const CMerchant& ma = g_World.merchants[a];
        const CMerchant& mb = g_World.merchants[b];
        if (text(ma.familyNameText) != text(mb.familyNameText))
            return text(ma.familyNameText) < text(mb.familyNameText);
        return text(ma.firstNameText) < text(mb.firstNameText);
    });
    return out;
}

// The burglaries the save holds: employer, town and victim of each.
struct Burglary {
    uint32_t employer, town, victim;
    bool operator==(const Burglary&) const = default;
};
std::vector<Burglary> Burglaries() {
    std::vector<Burglary> out;
    const CEventQueue& q = g_EventQueue;
    for (uint16_t s = q.GetHead(), steps = 0; s < q.GetCapacity() && steps < q.GetCapacity(); ++steps) {
        const ScheduledEvent* e = q.GetEvent(s);
        if (e->type == EREIGNIS_EINBRECHER) out.push_back({e->U8(10), e->U8(11), e->U8(12)});
        s = e->next;
    }
    return out;
}

class TavernX11 : public BuildingWalkTest {
protected:
    TavernX11() : BuildingWalkTest("tavern.log", "TAVERN_GRABS") {}

    // A new game at the hand-over: computer traders open trading offices in the player's home
    // town until eight compete with him there, the tavern's burglar is bound to him, and he
    // has the money for any price. Saved as "Kneipe".
    void MakeSave() {
        PreparedWorld world;
        ASSERT_NO_FATAL_FAILURE(world.Start());
        const uint32_t p = world.player;
        CMerchant& me = g_World.merchants[p];
        const uint8_t home = me.homeTown;
        for (uint32_t m = kFirstPlayerMerchant; m < g_World.merchantCount; ++m) {
            if (Competitors(p, home).size() >= kCompetitors) break;
            const uint16_t kind = g_World.merchants[m].aiKind;
            if (m == p || kind == 0 || (kind & 0x8000) != 0) continue;
            g_World.GetOrCreateKontor(m, home, true);
        }
        ASSERT_GE(Competitors(p, home).size(), kCompetitors) << "too few traders for trading offices";
        g_World.towns[home].burglar = static_cast<uint8_t>(p);
        me.cash = kRichEnough;
        ASSERT_NO_FATAL_FAILURE(world.Save("Kneipe"));
    }
};

TEST_F(TavernX11, TheBurglarIsSentToTheLastCompetitorOfTheScrolledList) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ASSERT_NO_FATAL_FAILURE(MakeSave());
    SavedGame saved;
    ASSERT_EQ(ReadSave("Kneipe", saved), "");
    const uint32_t p = saved.player;
    const uint8_t home = g_World.merchants[p].homeTown;
    const std::vector<uint32_t> competitors = Competitors(p, home);
    ASSERT_GT(competitors.size(), kListRows);
    const uint32_t last = competitors.back();
    const uint16_t price = TavernBurglaryPrice(g_World.merchants[last].companyValue);
    const int32_t spentBefore = g_World.merchants[p].totalMiscExpenses;
    ASSERT_TRUE(Burglaries().empty()) << "a burglary was ordered before";
    // The burglar's row is the last of the menu but for the pirate's and a side-room letter's.
    const bool pirate = g_World.towns[home].FindPirateForPlayer() < g_FleetManager.pirateCapacity;
    const CMerchant& me = g_World.merchants[p];
    ASSERT_GE(g_MessageQueue.FindTavernMission(me.letterListHead, home), g_MessageQueue.GetCapacity())
        << "a side-room letter stands in the tavern";
    std::vector<std::pair<int32_t, int32_t>> at;
    ASSERT_EQ(FindBuildings(static_cast<uint16_t>(p), {kTavernType}, at), "");

    // The world stands still while the player talks: nobody comes or goes in the tavern.
    std::vector<int32_t> rows;
    ASSERT_NO_FATAL_FAILURE(LoadPausedIntoMenu(at[0], "tavern", rows));
    const size_t after = pirate ? 2 : 1;
    ASSERT_GE(rows.size(), after) << "no rows in the tavern's menu";
    const int32_t burglarRow = rows[rows.size() - after];
    ASSERT_NO_FATAL_FAILURE(
        Press(kTavernRowX, burglarRow, "the burglar", kScreenLeft, kScreenTop, kScreenRight, kScreenBottom));
    Pause(1000);

    // The list shows six rows; the wheel over it brings the last competitor into the last one.
    const int32_t row = FontLineHeight(1);
    ASSERT_GT(row, 0) << "no line height of the text font";
    const int32_t listBottom = kListTop + static_cast<int32_t>(kListRows) * row;
    ASSERT_TRUE(WheelDownUntilChanged(kListX, kListTop + row, static_cast<int32_t>(competitors.size()),
                                      kScreenLeft, kListTop, kScreenRight, listBottom))
        << "the competitor list did not scroll";
    // Chosen, he is named with the price below the list.
    ASSERT_NO_FATAL_FAILURE(Press(kListX, listBottom - row / 2, "the last competitor", kScreenLeft,
                                  listBottom, kScreenRight, kScreenBottom));
    Picture listed, result;
    ASSERT_TRUE(Grab(listed));
    ASSERT_NO_FATAL_FAILURE(Press(kConfirmX, kConfirmY, "\"Distribute order\"", kScreenLeft, kScreenTop,
                                  kScreenRight, kScreenBottom));
    Pause(1000);
    // The result page has no list: the bar beside it is gone with it.
    ASSERT_TRUE(Grab(result));
    EXPECT_GT(result.PercentDifferentIn(listed, kBarLeft, kListTop, kBarRight, listBottom), 20)
        << "the competitor list's scroll bar stays on the result page";
    ASSERT_NO_FATAL_FAILURE(Press(kCloseX, kCloseY, "the close cross"));
    ASSERT_NO_FATAL_FAILURE(SaveAs("Einbruch"));
    program.Kill();

    ASSERT_EQ(ReadSave("Einbruch", saved), "");
    const std::vector<Burglary> ordered = Burglaries();
    ASSERT_EQ(ordered.size(), 1u) << "no burglary ordered";
    EXPECT_EQ(ordered[0], (Burglary{p, home, last}))
        << "the burglary goes to merchant " << ordered[0].victim << ", the last competitor is " << last;
    EXPECT_EQ(g_World.merchants[p].totalMiscExpenses - spentBefore, price);
}

} // namespace
