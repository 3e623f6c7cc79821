/*
 * Checks the trade window from the click to the goods moved. A test stocks a town, ship, convoy or
 * kontor, opens the window for a pair of sides and drives its buttons and keys; the window then
 * posts a command to the session, and goods and money move once the lockstep runs it. Update is
 * the turning point: it reads keys and held buttons, refreshes the figures and closes the window
 * if the ship has left. The last part repeats one purchase in a real window, with a pointer moved
 * by a second thread.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "support/FleetBuilders.h"
#include "ParchmentTestSupport.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetTestSupport.h"
#include "gamescreen/TradeParchment.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "2DLib/RenderWindow.h"
#include "support/CaptionContrast.h"
#include "support/X11Driver.h"

namespace {

constexpr uint8_t kTown = 1;
constexpr uint16_t kMe = 0;
// High enough that money does not limit the purchases in the click table, so stock, room and trade
// units alone decide the amounts there.
constexpr int32_t kCash = 50000000;

class TradeParchmentTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        // The base fixture links the scripts shared by the parchments; this window's own script
        // has to be added before Load reads it.
        fs::create_symlink(fs::path(KORVADINE_DATA_DIR) / "scripts" / "tradeparchment.ini",
                           "scripts/tradeparchment.ini");
        SetUpFleetWorld(4, 3);
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        g_Session.Reset();
        g_Session.localMerchantIndex = kMe;
        for (uint32_t t = 0; t < g_World.townCount; ++t) {
            CTown& town = g_World.towns[t];
            // Without this flag the market's buttons are disabled for anyone but the town's Lord
            // Mayor.
            town.buildingFlags |= TB_MARKET_OPEN;
            for (uint32_t g = 0; g < 24; ++g)
                town.goods.stock[g] = 0;
            town.ComputeThresholds(false);
        }
        for (uint32_t m = 0; m < g_World.merchantCount; ++m)
            g_World.merchants[m].cash = kCash;
        parchment = std::make_unique<CTradeParchment>();
        ASSERT_TRUE(parchment->Load("./scripts/tradeparchment.ini", 0));
        // One row for each good, so a GOOD_ value serves directly as row number in the market and
        // kontor tests.
        ASSERT_EQ(parchment->GetChart().GetRowCount(), 24);
    }
    void TearDown() override {
        // The window goes first, before the session it posts to is reset and before the base class
        // takes the hub off the screen list.
        parchment.reset();
        g_FleetManager.Reset(0, 0);
        g_Session.Reset();
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        ParchmentTest::TearDown();
    }

    // An empty, unarmed ship of the merchant lying in the town.
    static uint16_t Ship(uint8_t owner, int32_t capacity, uint8_t town = kTown) {
        uint16_t i;
        CShip& s = *g_FleetManager.CreateShip(i, town, SHIPKIND_IN_PORT);
        s.owner = owner;
        s.type = 1;
        s.capacity = capacity;
        s.crew = 0;
        s.armedSailors = 0;
        s.state = SHIP_IDLE;
        s.lastTown = s.destinationTown = s.currentTown = town;
        // Zero would mean a weapon of kind 0 in each slot, as the catapult case below uses it, so
        // empty slots need their own value.
        std::memset(s.weaponSlots, SLOT_EMPTY, sizeof s.weaponSlots);
        std::memset(s.cargo, 0, sizeof s.cargo);
        // The load is worked out from what the ship holds, so this call has to follow the writes
        // above. Tests that change the cargo where free room matters call it again.
        s.RecalcLoad();
        return i;
    }
    static CShip& S(uint16_t i) { return g_FleetManager.ships[i]; }
    // Fetches the merchant's kontor in kTown, creating it if there is none, and sets its capacity.
    // The capacity is given in lasts of 2000 units: 3 lasts read back from the window as 6000.
    static CKontor& Kontor(uint32_t merchant, uint16_t lasts = 100) {
        CKontor& k = *g_World.GetOrCreateKontor(merchant, kTown, true);
        k.storageCapacity = lasts;
        return k;
    }
    static uint16_t Convoy(const std::vector<uint16_t>& ships) { return MakePortConvoy(ships, kTown); }

    static std::vector<GameCommand> Posted() {
        // Copies the queue under its lock, so the caller can look at the commands without holding
        // it.
        std::lock_guard<std::mutex> lock(g_Session.outgoingLock);
        return std::vector<GameCommand>(g_Session.outgoing.commands,
                                        g_Session.outgoing.commands + g_Session.outgoing.count);
    }
    // Holds the button down for one frame of the window, then lets go.
    void Click(CQuorlenButton& b) {
        const POINT pt{b.GetX() + 3, b.GetY() + 3};
        b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(pt, kMouseLeftDown);
        // The window acts on a button while it is held, so its Update has to run between press and
        // release. One Update per click also keeps it at one command, as a held button repeats.
        parchment->Update();
        b.ButtonUp(-2);
        b.OnMouseEvent(pt, kMouseLeftUp);
        b.MouseLeave(0);
    }
    // A check button is ticked when it is let go.
    void Tick(CQuorlenButton& b) {
        const POINT pt{b.GetX() + 3, b.GetY() + 3};
        b.MouseEnter(0);
        b.ButtonDown(1);
        b.OnMouseEvent(pt, kMouseLeftDown);
        b.ButtonUp(-2);
        b.OnMouseEvent(pt, kMouseLeftUp);
        b.MouseLeave(0);
        // Unlike in Click, the window looks after the release, when the tick has already changed.
        parchment->Update();
    }
    void SelectStep(int32_t step) {
        // The keys '1' to '4' choose the steps 0 to 3. Step 0 trades one unit, step 1 five and
        // step 3 the maximum.
        g_KeyTable['1' + step] = 3;
        parchment->Update();
        ASSERT_EQ(parchment->GetStep(), step);
    }

    std::unique_ptr<CTradeParchment> parchment;
};

// One click, one command: the amount limited by the giving side, the room of the taking side
// and whole trade units; nothing at all when the amount comes out as 0.
TEST_F(TradeParchmentTest, EachClickPostsItsCommand) {
    struct Case {
        const char* what;
        // Builds the world of the case and hands back the kind of trade and the index to open the
        // window with. The ship's or convoy's index exists only after this has run.
        std::function<void(int32_t& kind, int32_t& a)> setUp;
        int32_t step;
        int32_t row;
        int32_t column;
        bool posts;
        uint32_t type;
        // Takes the index that setUp produced, because the expected parameters contain it. It
        // stays null where no command is expected.
        std::function<std::array<uint32_t, 4>(int32_t a)> params;
    };
    // Packs two 16-bit values into one parameter: merchant 0 and town 1 give 0x00010000.
    const auto halves = [](uint32_t low, uint32_t high) { return low | (high << 16); };
    const Case cases[] = {
        {"max grain into 13 free barrels: one load",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeMarketShip;
             // The hold takes 2600 units and grain goes by loads of 2000. One load fits and 600
             // units stay free, however much the town has.
             a = Ship(kMe, 13 * 200);
             g_World.towns[kTown].goods.stock[GOOD_GRAIN] = 40 * 2000;
         },
         3, GOOD_GRAIN, 2, true, CMD_SHIP_BUY,
         [&](int32_t a) {
             return std::array<uint32_t, 4>{2000, halves(GOOD_GRAIN, a), halves(kMe, kTown), 0};
         }},
        {"sell 5 beer with 3 aboard",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeMarketShip;
             a = Ship(kMe, 4000);
             // Three barrels of 200 units. Step 1 asks for five, so the ship's own stock sets the
             // amount to 600.
             S(a).cargo[GOOD_BEER] = 600;
             S(a).RecalcLoad();
         },
         1, GOOD_BEER, 3, true, CMD_SHIP_SELL,
         [&](int32_t a) {
             return std::array<uint32_t, 4>{600, halves(GOOD_BEER, a), halves(kMe, kTown), 0};
         }},
        {"selling with nothing aboard",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeMarketShip;
             a = Ship(kMe, 4000);
         },
         3, GOOD_BEER, 3, false, 0, nullptr},
        {"50 barrels from the kontor into 7 free",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeShipKontor;
             // The hold has 1400 units free against 16000 in the kontor, so the taking side sets
             // the limit.
             a = Ship(kMe, 7 * 200);
             Kontor(kMe).goods.stock[GOOD_SALT] = 80 * 200;
         },
         2, GOOD_SALT, 2, true, CMD_SHIP_KONTOR_GOODS,
         [&](int32_t a) {
             // The ship stands in the low half here and the good in the high half, the reverse of
             // the market commands. Bit 16 of the third parameter is set for goods going into the
             // ship; the case that unloads grain has it clear.
             return std::array<uint32_t, 4>{1400, halves(a, GOOD_SALT), kMe | (1u << 16), 0};
         }},
        {"a load good into less than a load of room",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeShipKontor;
             // 1800 units free are nine barrels but less than one load of 2000. The amount comes
             // out as 0 and the click posts nothing.
             a = Ship(kMe, 9 * 200);
             Kontor(kMe).goods.stock[GOOD_GRAIN] = 5 * 2000;
         },
         0, GOOD_GRAIN, 2, false, 0, nullptr},
        {"three loads out of the ship",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeShipKontor;
             a = Ship(kMe, 20000);
             // 7500 units aboard are three whole loads; the odd 1500 stay in the ship.
             S(a).cargo[GOOD_GRAIN] = 3 * 2000 + 1500;
             S(a).RecalcLoad();
             Kontor(kMe);
         },
         3, GOOD_GRAIN, 3, true, CMD_SHIP_KONTOR_GOODS,
         [&](int32_t a) {
             return std::array<uint32_t, 4>{6000, halves(a, GOOD_GRAIN), kMe, 0};
         }},
        {"max cutlasses from the kontor",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeShipArmament;
             a = Ship(kMe, 20000);
             // Cutlasses are kept as a count of their own and not in the stock array, so they
             // travel by the weapons command.
             Kontor(kMe).goods.handWeapons = 12;
         },
         3, 4, 2, true, CMD_SHIP_KONTOR_WEAPONS,
         [&](int32_t a) {
             // 0xFFFFFFFF takes the place of the ship weapon's kind, and the last parameter counts
             // pieces. The town stands plain because the cutlasses go to the ship.
             return std::array<uint32_t, 4>{0xFFFFFFFFu, kTown, uint32_t(a), 12};
         }},
        {"one small catapult to the kontor",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeShipArmament;
             a = Ship(kMe, 20000);
             // Two weapons of kind 0 are aboard and step 0 moves one of them, so the count posted
             // is 1.
             S(a).weaponSlots[0] = 0;
             S(a).weaponSlots[1] = 0;
             S(a).RecalcLoad();
             Kontor(kMe);
         },
         0, 5, 3, true, CMD_SHIP_KONTOR_WEAPONS,
         [&](int32_t a) {
             // The top bit of the town parameter gives the direction: set means from the ship to
             // the kontor.
             return std::array<uint32_t, 4>{0, kTown | 0x80000000u, uint32_t(a), 1};
         }},
        {"swords by tens, limited by the hold",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeShipArmament;
             // Swords are goods counted in tens between ship and kontor. Five tens would be 50,
             // but the hold has room for 30, which is still a whole number of tens.
             a = Ship(kMe, 30);
             Kontor(kMe).goods.stock[GOOD_SWORD] = 350;
         },
         1, 0, 2, true, CMD_SHIP_KONTOR_GOODS,
         [&](int32_t a) {
             return std::array<uint32_t, 4>{30, halves(a, GOOD_SWORD), kMe | (1u << 16), 0};
         }},
        {"a load for the kontor has no room limit",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeMarketKontor;
             a = 1;
             // A capacity of 0 lasts would rule out any load if room counted. The purchase goes
             // through, so a kontor is not limited as a hold is.
             Kontor(1, 0);
             g_World.towns[kTown].goods.stock[GOOD_GRAIN] = 4 * 2000;
         },
         0, GOOD_GRAIN, 2, true, CMD_KONTOR_BUY,
         [&](int32_t) {
             return std::array<uint32_t, 4>{2000, halves(GOOD_GRAIN, 1), halves(kMe, kTown), 0};
         }},
        {"convoy unloads its loads",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeConvoyKontor;
             const uint16_t lead = Ship(kMe, 10000);
             const uint16_t other = Ship(kMe, 10000);
             S(lead).cargo[GOOD_GRAIN] = 2000;
             S(other).cargo[GOOD_GRAIN] = 4000;
             S(lead).RecalcLoad();
             S(other).RecalcLoad();
             // The convoy is one side: 2000 and 4000 units in two ships make 6000 in a single
             // command, which names the convoy and not its ships.
             a = Convoy({lead, other});
             Kontor(kMe);
         },
         3, GOOD_GRAIN, 3, true, CMD_CONVOY_KONTOR_GOODS,
         [&](int32_t a) {
             return std::array<uint32_t, 4>{6000, halves(a, GOOD_GRAIN), kMe, 0};
         }},
        {"convoy buys only into its owner's ships",
         [](int32_t& kind, int32_t& a) {
             kind = kTradeMarketConvoy;
             const uint16_t lead = Ship(kMe, 2000);
             const uint16_t mine = Ship(kMe, 2000);
             // The third ship belongs to another merchant. Its 100000 units of room must not
             // count, which leaves 2000 + 2000, or twenty barrels, although the market holds a
             // hundred.
             const uint16_t foreign = Ship(2, 100000);
             a = Convoy({lead, mine, foreign});
             g_World.towns[kTown].goods.stock[GOOD_BEER] = 100 * 200;
         },
         2, GOOD_BEER, 2, true, CMD_CONVOY_BUY,
         [&](int32_t a) {
             return std::array<uint32_t, 4>{4000, halves(GOOD_BEER, a), halves(kMe, kTown), 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t kind = -1, a = -1;
        c.setUp(kind, a);
        parchment->Open(kind, a, kTown);
        ASSERT_TRUE(parchment->IsShowing());
        parchment->Update();
        SelectStep(c.step);
        // Emptied just before the click, so whatever is queued afterwards comes from it.
        g_Session.outgoing.count = 0;
        CQuorlenButton* b = parchment->GetRowButton(c.column, c.row);
        ASSERT_NE(b, nullptr);
        // The button is enabled even in the cases that post nothing: it is the amount of 0 that
        // stops the command, not the button.
        ASSERT_TRUE(b->IsEnabled());
        Click(*b);
        const std::vector<GameCommand> posted = Posted();
        if (!c.posts) {
            EXPECT_TRUE(posted.empty());
        } else {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].type, c.type);
            const std::array<uint32_t, 4> p = c.params(a);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(posted[0].params[i], p[i]) << "param " << i + 1;
        }
        parchment->Close();
        g_Session.outgoing.count = 0;
        // The cases share one world, so ships, kontor goods and market stock are cleared between
        // them. Passing false looks a kontor up without creating one, and merchants without a
        // kontor are skipped.
        g_FleetManager.Reset(0, 0);
        for (uint32_t m = 0; m < g_World.merchantCount; ++m)
            if (CKontor* k = g_World.GetOrCreateKontor(m, kTown, false)) k->goods.Clear();
        std::memset(g_World.towns[kTown].goods.stock, 0, sizeof g_World.towns[kTown].goods.stock);
    }
}

TEST_F(TradeParchmentTest, BuyingThroughTheButtonMovesGoodsAndTheSidesFollow) {
    const uint16_t ship = Ship(kMe, 20 * 200);
    CTown& town = g_World.towns[kTown];
    town.goods.stock[GOOD_BEER] = 30 * 200;
    town.ComputeThresholds(false);
    parchment->Open(kTradeMarketShip, ship, kTown);
    parchment->Update();
    EXPECT_EQ(parchment->GetLeftAmount(GOOD_BEER), 30);
    EXPECT_EQ(parchment->GetRightAmount(GOOD_BEER), 0);
    // The title shows used and total hold in barrels: 4000 units are 20.
    EXPECT_EQ(parchment->GetRightTitle(), std::string("0/20 ") + S(ship).name);
    const int32_t unit = parchment->GetBuyPrice(GOOD_BEER);
    EXPECT_GT(unit, 0);
    // In a market trade the button's caption is the unit price itself.
    EXPECT_EQ(parchment->GetRowButton(2, GOOD_BEER)->GetTextPtr(), CString(std::to_string(unit).c_str()));
    SelectStep(1);

    // Worked out before the click, because the purchase lowers the town's stock and the price
    // depends on the town.
    const int32_t price = GetPurchasePrice(GOOD_BEER, town, 5 * 200);
    Click(*parchment->GetRowButton(2, GOOD_BEER));
    // Nothing moves before the lockstep runs the command.
    EXPECT_EQ(S(ship).cargo[GOOD_BEER], 0);
    g_Session.RunLockstep(1000);
    EXPECT_EQ(S(ship).cargo[GOOD_BEER], 1000);
    EXPECT_EQ(g_World.merchants[kMe].cash, kCash - price);
    // The window shows the new amounts after its next Update; the lockstep alone moves just the
    // goods.
    parchment->Update();
    EXPECT_EQ(parchment->GetLeftAmount(GOOD_BEER), 25);
    EXPECT_EQ(parchment->GetRightAmount(GOOD_BEER), 5);
    EXPECT_EQ(parchment->GetRightAmount(kTradeUsedHold), 5);
    EXPECT_EQ(parchment->GetRightTitle(), std::string("5/20 ") + S(ship).name);
    EXPECT_GT(parchment->GetAveragePrice(GOOD_BEER), 0);
}

// The market's weapons are traded as its other barrel goods: the town's stock as it holds it,
// a click buys whole barrels of them, and the ship's side counts them in tens.
TEST_F(TradeParchmentTest, TheMarketsWeaponsAreBoughtAndSoldLikeBarrels) {
    const uint16_t ship = Ship(kMe, 20 * 200);
    CTown& town = g_World.towns[kTown];
    town.goods.stock[GOOD_SWORD] = 300;
    town.ComputeThresholds(false);
    parchment->Open(kTradeMarketShip, ship, kTown);
    parchment->Update();
    // The market side shows the stock of 300 undivided, while the ship's side below shows 200
    // swords as 20.
    EXPECT_EQ(parchment->GetLeftAmount(GOOD_SWORD), 300);
    EXPECT_TRUE(parchment->GetRowButton(2, GOOD_SWORD)->IsEnabled());

    // Step 0 still means one barrel of 200 on the market, so the price is asked for 200 swords and
    // not for ten.
    const int32_t price = GetPurchasePrice(GOOD_SWORD, town, 200);
    ASSERT_GT(price, 0);
    Click(*parchment->GetRowButton(2, GOOD_SWORD));
    g_Session.RunLockstep(1000);
    EXPECT_EQ(S(ship).cargo[GOOD_SWORD], 200);
    EXPECT_EQ(town.goods.stock[GOOD_SWORD], 100);
    EXPECT_EQ(g_World.merchants[kMe].cash, kCash - price);
    parchment->Update();
    EXPECT_EQ(parchment->GetLeftAmount(GOOD_SWORD), 100);
    EXPECT_EQ(parchment->GetRightAmount(GOOD_SWORD), 20);

    // What the ship holds goes back in tens.
    const int32_t revenue = g_priceTable.GetSaleRevenue(GOOD_SWORD, town, 200);
    // The step is unchanged, so one click sells a barrel's worth again. That empties the ship and
    // brings the town back to 300.
    Click(*parchment->GetRowButton(3, GOOD_SWORD));
    g_Session.RunLockstep(1000);
    EXPECT_EQ(S(ship).cargo[GOOD_SWORD], 0);
    EXPECT_EQ(town.goods.stock[GOOD_SWORD], 300);
    EXPECT_EQ(g_World.merchants[kMe].cash, kCash - price + revenue);
}

TEST_F(TradeParchmentTest, AmountsAreWholeTradeUnits) {
    const uint16_t ship = Ship(kMe, 40000);
    S(ship).cargo[GOOD_GRAIN] = 3999;
    S(ship).cargo[GOOD_BEER] = 3999;
    CKontor& k = Kontor(kMe, 3);
    k.goods.stock[GOOD_HONEY] = 1;
    parchment->Open(kTradeShipKontor, ship, kTown);
    parchment->Update();
    // Amounts round down to the unit of the good: 3999 units are one load of grain but 19 barrels
    // of beer.
    EXPECT_EQ(parchment->GetLeftAmount(GOOD_GRAIN), 1);
    EXPECT_EQ(parchment->GetLeftAmount(GOOD_BEER), 19);
    // The used hold rounds the other way: a single unit of honey already occupies one barrel.
    EXPECT_EQ(parchment->GetRightAmount(kTradeUsedHold), 1);
    EXPECT_EQ(parchment->GetLeftCapacity(), 40000);
    EXPECT_EQ(parchment->GetRightCapacity(), 3 * 2000);
    // Three lasts are 6000 units, or 30 barrels.
    EXPECT_EQ(parchment->GetRightTitle(), "1/30 Office");
    // Between ship and kontor nothing is paid, so the buttons carry arrows where a market trade
    // shows prices.
    EXPECT_EQ(parchment->GetRowButton(2, 0)->GetTextPtr(), CString("<"));
    EXPECT_EQ(parchment->GetRowButton(3, 0)->GetTextPtr(), CString(">"));
}

TEST_F(TradeParchmentTest, KeyAndButtonChooseTheStepAndTheChoiceNeverEmpties) {
    const uint16_t ship = Ship(kMe, 4000);
    parchment->Open(kTradeMarketShip, ship, kTown);
    parchment->Update();
    EXPECT_EQ(parchment->GetStep(), 0);
    g_KeyTable['4'] = 3;
    parchment->Update();
    EXPECT_EQ(parchment->GetStep(), 3);
    // Update uses the key up; left in the table, it would choose the step again on the next frame.
    EXPECT_EQ(g_KeyTable['4'], 0);
    EXPECT_TRUE(parchment->GetQuantityButton(3).IsChecked());
    EXPECT_FALSE(parchment->GetQuantityButton(0).IsChecked());
    Tick(parchment->GetQuantityButton(1));
    EXPECT_EQ(parchment->GetStep(), 1);
    EXPECT_FALSE(parchment->GetQuantityButton(3).IsChecked());
    // Clicking the chosen step again unticks it for a moment; it stays chosen.
    Tick(parchment->GetQuantityButton(1));
    EXPECT_EQ(parchment->GetStep(), 1);
    EXPECT_TRUE(parchment->GetQuantityButton(1).IsChecked());
    // Reopening for other sides keeps the step; a fresh open starts at "1".
    parchment->Open(kTradeMarketShip, ship, kTown);
    EXPECT_EQ(parchment->GetStep(), 1);
    parchment->Close();
    // Close is what makes this a fresh opening. The Open before it ran on a window still showing
    // and kept the step.
    parchment->Open(kTradeMarketShip, ship, kTown);
    EXPECT_EQ(parchment->GetStep(), 0);
}

TEST_F(TradeParchmentTest, BarredTownClosesTheMarketButNotTheKontor) {
    const uint16_t ship = Ship(kMe, 4000);
    Kontor(kMe).goods.stock[GOOD_BEER] = 2000;
    g_World.towns[kTown].goods.stock[GOOD_BEER] = 2000;
    // The mask has one bit per town, so town 1 is the value 2.
    g_World.merchants[kMe].tradeBanMask = 1 << kTown;
    parchment->Open(kTradeMarketShip, ship, kTown);
    parchment->Update();
    EXPECT_FALSE(parchment->GetRowButton(2, GOOD_BEER)->IsEnabled());
    // The events are delivered to the disabled button as well, which shows that it posts nothing
    // even when clicked.
    Click(*parchment->GetRowButton(2, GOOD_BEER));
    EXPECT_TRUE(Posted().empty());
    // The window goes from market to kontor without being closed. The ban still stands, so it is
    // the kind of trade that frees the button.
    parchment->Open(kTradeShipKontor, ship, kTown);
    parchment->Update();
    ASSERT_TRUE(parchment->GetRowButton(2, GOOD_BEER)->IsEnabled());
    Click(*parchment->GetRowButton(2, GOOD_BEER));
    EXPECT_EQ(Posted().size(), 1u);
    // A closed market opens for its Lord Mayor only.
    g_World.merchants[kMe].tradeBanMask = 0;
    g_World.towns[kTown].buildingFlags &= ~static_cast<uint32_t>(TB_MARKET_OPEN);
    // Merchant 2 is not the local one, so the closed market stays shut for the player.
    g_World.towns[kTown].lordMayor = 2;
    parchment->Open(kTradeMarketShip, ship, kTown);
    parchment->Update();
    EXPECT_FALSE(parchment->GetRowButton(2, GOOD_BEER)->IsEnabled());
    g_World.towns[kTown].lordMayor = kMe;
    // The window was not reopened: Update alone notices the new Lord Mayor and frees the button.
    parchment->Update();
    EXPECT_TRUE(parchment->GetRowButton(2, GOOD_BEER)->IsEnabled());
}

TEST_F(TradeParchmentTest, AShipThatLeavesClosesTheWindowAndCannotBeOpened) {
    const uint16_t ship = Ship(kMe, 4000);
    // A ship on its way to the shipyard is refused at the opening already.
    S(ship).state = SHIP_TO_SHIPYARD;
    parchment->Open(kTradeMarketShip, ship, kTown);
    EXPECT_FALSE(parchment->IsShowing());
    S(ship).state = SHIP_IDLE;
    parchment->Open(kTradeMarketShip, ship, kTown);
    ASSERT_TRUE(parchment->IsShowing());
    EXPECT_GE(hub.FindChild(parchment->GetRowButton(2, 0)), 0);
    S(ship).state = SHIP_TO_SHIPYARD;
    // The same state met while the window is open closes it on the next Update, with no call to
    // Close.
    parchment->Update();
    EXPECT_FALSE(parchment->IsShowing());
    // The row buttons are children of the hub in their own right, so closing has to take them off
    // besides the window itself.
    EXPECT_LT(hub.FindChild(parchment->GetRowButton(2, 0)), 0);
    EXPECT_LT(hub.FindChild(parchment.get()), 0);
    EXPECT_FALSE(CParchmentBase::IsAnyOpen());
}

// The town view below the hub's top bar and left of the side menu, at the smallest and the largest
// display: the window, its table, its step and close buttons and its shadow stand on it (over
// the side menu where the view is too narrow), and the rows' buttons stay in their rows.
TEST_F(TradeParchmentTest, TheWindowAndItsButtonsLieInsideTheViewAtEverySize) {
    const uint16_t ship = Ship(kMe, 20 * 200);
    struct Size {
        int32_t w, h;
    };
    // Taken before the first opening, because opening in a short view can lower the rows.
    const int32_t loadedRow = parchment->GetChart().GetRowHeight();
    for (const Size s : {Size{800, 600}, Size{1024, 768}, Size{1920, 1200}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // The hub's top bar is 36 high.
        view.CDrawable::SetPosition(Point3{0, 36, 0});
        // What is left beside a side menu of 280 and below the top bar: 520 x 564 on the smallest
        // display, which is narrower than the window.
        view.SetSize(s.w - 280, s.h - 36, 0);
        parchment->Open(kTradeMarketShip, ship, kTown);
        ASSERT_TRUE(parchment->IsShowing());
        const int32_t x = parchment->GetX(), y = parchment->GetY();
        const int32_t right = x + parchment->GetWidth(), bottom = y + parchment->GetHeight();
        EXPECT_GE(x, view.GetX());
        EXPECT_GE(y, view.GetY());
        // Where the view is narrower than the window, it reaches over the side menu.
        EXPECT_LE(right, std::max(view.GetX() + view.GetWidth(), view.GetX() + 600));
        // Reaching over the side menu is allowed, leaving the display is not.
        EXPECT_LE(right, s.w);
        EXPECT_LE(bottom, view.GetY() + view.GetHeight());
        // Measures a control against the window's edges in screen coordinates; the message gives
        // its offset from the window's corner.
        const auto inside = [&](const CDrawable& d, const char* what) {
            EXPECT_TRUE(d.GetX() >= x && d.GetY() >= y && d.GetX() + d.GetWidth() <= right &&
                        d.GetY() + d.GetHeight() <= bottom)
                << what << " at " << d.GetX() - x << "," << d.GetY() - y;
        };
        for (int32_t i = 0; i < kTradeSteps; ++i)
            inside(parchment->GetQuantityButton(i), "step");
        inside(parchment->GetCloseButton(), "close");
        const CChart& chart = parchment->GetChart();
        // The table must end above the step buttons, or its last rows would share clicks with
        // them.
        EXPECT_LE(chart.GetBounds().bottom, parchment->GetQuantityButton(0).GetY());
        EXPECT_GE(chart.GetRowHeight(), kTradeMinRowHeight);
        // Only a view too short for the whole window lowers the rows.
        EXPECT_EQ(chart.GetRowHeight() == loadedRow, s.h > 600);
        for (int32_t c = 2; c <= 3; ++c)
            for (int32_t r = 0; r < 24; ++r) {
                const CQuorlenButton& b = *parchment->GetRowButton(c, r);
                inside(b, "row button");
                RECT cell{};
                ASSERT_TRUE(chart.GetCellRect(static_cast<uint32_t>(c), static_cast<uint32_t>(r), cell));
                // The row's button takes a click on the middle of its own row.
                const int32_t middle = (cell.top + cell.bottom) / 2;
                EXPECT_TRUE(middle >= b.GetY() && middle < b.GetY() + b.GetHeight()) << c << " " << r;
                // The buttons of neighbouring rows may overlap. The next one must still begin
                // below this row's middle, or it could take the click; the last row has no
                // neighbour.
                if (r + 1 < 24) {
                    EXPECT_LT(middle, parchment->GetRowButton(c, r + 1)->GetY()) << c << " " << r;
                }
            }
        parchment->Update();
        parchment->Draw(0);
        // Closed after each size, so the next Open lays the window out anew for the new view.
        parchment->Close();
    }
}

// The hovered row is written in a colour that reads on the parchment, as the other rows' black
// does, and its buy and sell buttons take that colour on every face.
TEST_F(TradeParchmentTest, TheHoveredRowReadsOnTheParchmentAndOnItsButtons) {
    const uint16_t ship = Ship(kMe, 20 * 200);
    parchment->Open(kTradeMarketShip, ship, kTown);
    parchment->Update();
    const CChart& chart = parchment->GetChart();
    RECT cell{};
    ASSERT_TRUE(chart.GetCellRect(2, GOOD_BEER, cell));
    // A point just inside the row's Buy cell; the next Update turns it into the hovered row.
    g_MousePos = POINT{cell.left + 2, cell.top + 2};
    parchment->Update();
    ASSERT_EQ(parchment->GetHoverRow(), GOOD_BEER);

    ryn_SetRenderDest(RYN_BACK_BUFFER);
    // Wider and higher than the display, so the clipping cuts nothing off the window that is read
    // back below.
    ryn_SetClipRect(0, 0, 4000, 4000);
    ryn_Set2dClippingMode(RYN_CLIP_RECT);
    parchment->Draw(RYN_BACK_BUFFER);
    // The empty ship's amount cell of a row is bare parchment.
    const auto face = [&](int32_t row) {
        RECT r{};
        EXPECT_TRUE(chart.GetCellRect(4, static_cast<uint32_t>(row), r));
        return MeanBackBufferColour(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    // How many pixels of the row's name cell are written in the colour (the glyphs' edges blend
    // into the parchment: near the colour counts).
    const auto written = [&](int32_t row, uint32_t colour) {
        RECT r{};
        EXPECT_TRUE(chart.GetCellRect(0, static_cast<uint32_t>(row), r));
        RynLockInfo info{};
        // A failed lock counts as no pixels, so the checks for written text fail instead of
        // passing unseen.
        if (!ryn_LockTexture(RYN_BACK_BUFFER, &info)) return 0;
        int32_t n = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                // The pitch is in bytes and a pixel takes four, hence the division.
                const uint32_t p = info.pixels[size_t(y) * (info.pitch / 4) + size_t(x)];
                // The largest difference over the three colour channels decides. With a channel of
                // 100 wanted, 124 still counts and 125 does not, however well the other two match.
                int32_t far = 0;
                for (int32_t shift : {0, 8, 16})
                    far = std::max(far, std::abs(int32_t(p >> shift & 255) - int32_t(colour >> shift & 255)));
                n += far <= 24;
            }
        ryn_UnlockTexture(RYN_BACK_BUFFER);
        return n;
    };
    const uint32_t normal = parchment->GetQuantityButton(0).GetTextColor();
    const uint32_t highlight = parchment->GetQuantityButton(0).GetHighlightColor();
    // With equal colours the counts below could not tell the hovered row from a normal one.
    ASSERT_NE(normal, highlight);
    EXPECT_GT(written(GOOD_BEER, highlight), 0);
    EXPECT_GT(written(GOOD_GRAIN, normal), 0);
    // Finding the text is not enough: each colour must also stand out from the parchment measured
    // in its own row.
    EXPECT_GE(Contrast(highlight, face(GOOD_BEER)), kReadableContrast);
    EXPECT_GE(Contrast(normal, face(GOOD_GRAIN)), kReadableContrast);
    for (int32_t c = 2; c <= 3; ++c)
        ExpectCaptionReadsInEveryState(*parchment->GetRowButton(c, GOOD_BEER));
}

TEST_F(TradeParchmentTest, PreviewShowsWhatFitsAndMarksWhatDoesNot) {
    const uint16_t ship = Ship(kMe, 20 * 200);
    CTown& town = g_World.towns[kTown];
    town.goods.stock[GOOD_BEER] = 100 * 200;
    parchment->Open(kTradeMarketShip, ship, kTown);
    parchment->Update();
    RECT cell{};
    ASSERT_TRUE(parchment->GetChart().GetCellRect(2, GOOD_BEER, cell));
    g_MousePos = POINT{cell.left + 2, cell.top + 2};
    SelectStep(2);
    EXPECT_EQ(parchment->GetHoverRow(), GOOD_BEER);
    // The price is for twenty barrels, exactly what the empty hold takes, so nothing is marked as
    // lacking room.
    EXPECT_EQ(parchment->GetPreview(), std::to_string(GetPurchasePrice(GOOD_BEER, town, 20 * 200)));
    EXPECT_EQ(parchment->GetNoSpace(), kNoSpaceNone);
    SelectStep(1);
    // Seventeen of twenty barrels are taken. Step 1 asks for five and three fit, so the ship's
    // side is marked, while the price shown stays that of five.
    S(ship).cargo[GOOD_SALT] = 17 * 200;
    S(ship).RecalcLoad();
    // The cargo was written directly, so the change has to be flagged by hand before Update.
    S(ship).SetFlags(SHIPCHG_CARGO);
    parchment->Update();
    EXPECT_EQ(parchment->GetNoSpace(), kNoSpaceRight);
    EXPECT_EQ(parchment->GetPreview(), std::to_string(GetPurchasePrice(GOOD_BEER, town, 5 * 200)));
    g_World.merchants[kMe].cash = 1;
    // The pointer leaves the row for one frame and comes back, so the hover begins anew with a
    // cash of 1.
    g_MousePos = POINT{0, 0};
    parchment->Update();
    g_MousePos = POINT{cell.left + 2, cell.top + 2};
    parchment->Update();
    EXPECT_TRUE(parchment->IsUnaffordable());
}

} // namespace

namespace {

// The hub of the real-window test: one lockstep step per frame, ends once the window's trade
// moved goods (or after a time limit).
class LockstepHub : public CScreen {
public:
    // Called once a frame, so posted commands are run here. Returning -1 keeps the frame loop
    // going, 0 ends it after the trade and -3 after the deadline.
    int32_t GetModalResult() override {
        g_Session.RunLockstep(g_FrameClock.frameTime);
        if (done && *done) return 0;
        if (SDL_GetTicks() > deadline) return -3;
        return -1;
    }
    // Borrowed from the test, which must keep the flag alive as long as the hub is on the screen
    // list. Null means that only the deadline ends the loop.
    const std::atomic<bool>* done = nullptr;
    uint32_t deadline = 0;
};

} // namespace

// Stands outside the fixture, as it needs a real display and the hardware renderer where the
// fixture uses a dummy driver. It therefore sets up and resets the shared screen, parchment and
// session state itself.
TEST(TradeParchmentX11, BuysBeerThroughARealClick) {
    TempDir dir;
    X11Driver x11;
    // A machine without a usable X11 display skips the test and reports why.
    if (!x11.Ok()) GTEST_SKIP() << x11.Why();
    ResetScreenSystem();
    ResetDisplaySize();
    ResetParchments();
    ResetDialogStyle();
    g_IniCache.Clear();
    g_FrameClock.ResetAll();
    g_FrameClock.Reset();
    std::memset(g_KeyTable, 0, sizeof g_KeyTable);
    namespace fs = std::filesystem;
    const fs::path data = KORVADINE_DATA_DIR;
    fs::create_directories("scripts");
    for (const char* folder : {"fonts", "gfx"})
        fs::create_directory_symlink(data / folder, folder);
    for (const char* file :
         {"default.ini", "fonts.ini", "parchment.ini", "buttons.ini", "tradeparchment.ini"})
        fs::create_symlink(data / "scripts" / file, fs::path("scripts") / file);

    // Merchant 0 lives in town 0 and has a ship lying there.
    SetUpFleetWorld(3, 2);
    g_Session.Reset();
    g_Session.localMerchantIndex = 0;
    ASSERT_EQ(g_World.merchants[0].homeTown, 0);
    CTown& town = g_World.towns[0];
    town.buildingFlags |= TB_MARKET_OPEN;
    town.goods.stock[GOOD_BEER] = 40 * 200;
    town.ComputeThresholds(false);
    g_World.merchants[0].cash = 1000000;
    uint16_t ship = 0;
    CShip& s = *g_FleetManager.CreateShip(ship, 0, SHIPKIND_IN_PORT);
    s.owner = 0;
    s.type = 1;
    s.capacity = 10000;
    s.crew = 0;
    s.armedSailors = 0;
    s.state = SHIP_IDLE;
    s.lastTown = s.destinationTown = s.currentTown = 0;
    std::memset(s.weaponSlots, SLOT_EMPTY, sizeof s.weaponSlots);
    std::memset(s.cargo, 0, sizeof s.cargo);
    s.RecalcLoad();

    // Results are kept outside the window's block and checked after the clean-up, so a wrong
    // figure cannot leave the library or the screens behind. The -1 marks a value that was not
    // reached.
    int32_t boughtFass = -1;
    int32_t shownFass = -1;
    int32_t cash = -1;
    int32_t market = -1;
    {
        CRenderWindow window;
        DisplaySettings settings;
        ASSERT_TRUE(window.CreateMainWindow(settings, 1024, 768, "korvadine trade test"));
        // The renderer library has to be loaded before the first ryn_ call, and hardware and
        // screen have to be set up before fonts and textures are loaded.
        ASSERT_NE(LoadGraphicsLibrary(kRendererModule), nullptr);
        ASSERT_NE(ryn_InitHardware(), 0);
        const RynDisplayMode mode{1024, 768, 32};
        ASSERT_NE(ryn_InitScreen(settings.window, 0, "", &mode), 0u);
        SetAppliedModeSize(1024, 768);
        g_FrameState.redrawClippers[0] = ryn_GetRectClipper();
        g_ScreenList.Set3DMode(false);
        for (int32_t i = 0; i < kFontCount; ++i)
            ASSERT_TRUE(g_Fonts[i].Load("./scripts/fonts.ini", i));
        ASSERT_TRUE(CParchmentBase::LoadTextures());
        for (int32_t i = 0; i < 6; ++i)
            ASSERT_TRUE(g_DialogButtons[i].Load("./scripts/buttons.ini", i));
        CDialogBG::LoadStyle("./scripts/parchment.ini", 0);
        CLightningView view;
        view.CDrawable::SetPosition(Point3{0, 0, 0});
        view.SetSize(1024, 768, 0);
        g_pLightningView = &view;

        // Shared by the frame loop, the hub and the clicking thread, hence atomic.
        std::atomic<bool> done{false};
        LockstepHub hub;
        hub.SetSize(1024, 768, 0);
        hub.done = &done;
        // Thirty seconds from here; after that the hub ends the loop even without a trade.
        hub.deadline = SDL_GetTicks() + 30000;
        g_ScreenList.PushScreen(&hub, 50);
        g_Parchments.services.mainScreen = &hub;
        {
            CTradeParchment trade;
            ASSERT_TRUE(trade.Load("./scripts/tradeparchment.ini", 0));
            trade.Open(kTradeMarketShip, ship, 0);
            ASSERT_TRUE(trade.IsShowing());
            CQuorlenButton& buy = *trade.GetRowButton(2, GOOD_BEER);
            // The middle of the button, in window coordinates. The view starts at 0,0 and fills
            // the window, so no offset is needed.
            const int32_t x = buy.GetX() + buy.GetWidth() / 2;
            const int32_t y = buy.GetY() + buy.GetHeight() / 2;
            // Finds the window by its title, so this text and the one given to CreateMainWindow
            // must stay the same.
            const std::string find = "xdotool search --sync --name 'korvadine trade test' ";
            // Two moves, so that the window sees the pointer arrive even when it already rests on the
            // spot from a click that came before the window listened.
            const std::string click = "mousemove --window %1 " + std::to_string(x - 3) + " " +
                                      std::to_string(y) + " sleep 0.15 mousemove --window %1 " +
                                      std::to_string(x) + " " + std::to_string(y) +
                                      " sleep 0.3 mousedown 1 sleep 0.2 mouseup 1 >/dev/null 2>&1";
            // The command strings are copied into the thread and the flag is taken by reference,
            // which holds because the thread is joined before the flag's block ends.
            std::thread clicker([find, click, &done] {
                // A click can come before the window is mapped or listens: click again until
                // the trade shows in the ship's hold. A repeating button reports while it is
                // held, so it is held for a moment as a hand would.
                for (int32_t attempt = 0; attempt < 20 && !done; ++attempt) {
                    (void)std::system((find + click).c_str());
                    // Waits up to two seconds for the purchase before clicking again, and looks at
                    // the flag every 100 ms so that it stops early.
                    for (int32_t i = 0; i < 20 && !done; ++i)
                        SDL_Delay(100);
                }
            });
            int32_t result = -1;
            do {
                result = g_ScreenList.Frame();
                // The lockstep ran inside Frame, so a purchase shows here in the same frame. The
                // flag then stops the clicker at once and makes the hub end the loop on the next
                // frame.
                if (g_FleetManager.ships[ship].cargo[GOOD_BEER] > 0) done = true;
            } while (result == -1);
            // After a timeout the flag is still clear, and join would wait until the thread had
            // used up its remaining attempts.
            done = true;
            clicker.join();
            // One more frame: the window reads the sides the command changed.
            trade.Update();
            boughtFass = g_FleetManager.ships[ship].cargo[GOOD_BEER] / 200;
            shownFass = trade.GetRightAmount(GOOD_BEER);
            cash = g_World.merchants[0].cash;
            market = trade.GetLeftAmount(GOOD_BEER);
            trade.Close();
        }
        g_ScreenList.RemoveScreen(&hub);
        g_pLightningView = nullptr;
        // Buttons, fonts and textures are given up while the renderer is still loaded; unloading
        // it has to come last.
        for (CQuorlenButton& b : g_DialogButtons)
            b.Init();
        for (CRynFont& f : g_Fonts)
            f.Free();
        g_TextureList.FreeAll();
        UnloadGraphicsLibrary();
    }
    // The number of barrels is left open, because a button held down repeats and may buy more than
    // one. The other figures are compared with whatever was bought.
    EXPECT_GT(boughtFass, 0);
    EXPECT_EQ(shownFass, boughtFass);
    EXPECT_EQ(market, 40 - boughtFass);
    EXPECT_LT(cash, 1000000);
    g_FleetManager.Reset(0, 0);
    g_Session.Reset();
    ResetParchments();
    ResetDialogStyle();
    ResetScreenSystem();
    ResetDisplaySize();
    g_IniCache.Clear();
}

namespace {

// Every Buy and Sell button says what its figure is, or why its good cannot be traded at the
// chosen lot; the headings say what the columns hold.
TEST_F(TradeParchmentTest, TheButtonsAndHeadingsSayWhatTheirFiguresAreAndWhyAGoodCannotBeTraded) {
    const uint16_t ship = Ship(kMe, 200 * 200);
    CTown& town = g_World.towns[kTown];
    town.goods.stock[GOOD_BEER] = 40 * 200;
    // Swords are in stock, so their Buy tip has to speak of the missing unit price and not of
    // missing goods.
    town.goods.stock[GOOD_SWORD] = 300;
    town.ComputeThresholds(false);
    // Three whole sale units of wool give the Max tip something to sell, while grain stays at none
    // for the opposite wording.
    S(ship).cargo[GOOD_WOOL] = 3 * static_cast<int32_t>(GetSaleUnit(GOOD_WOOL));
    S(ship).RecalcLoad();
    parchment->Open(kTradeMarketShip, ship, kTown);
    parchment->Update();
    struct Case {
        int32_t step;
        int32_t column;
        int32_t good;
        const char* says;
    };
    const Case cases[] = {
        {0, kTradeBuyColumn, GOOD_GRAIN, "Not in stock"},
        {1, kTradeBuyColumn, GOOD_BEER, "Buy 5 barrels: "},
        {1, kTradeBuyColumn, GOOD_BEER, "per barrel on average"},
        {0, kTradeSellColumn, GOOD_GRAIN, "Nothing to sell: the ship carries no"},
        {kTradeStepMax, kTradeSellColumn, GOOD_GRAIN, "Max sells all you have"},
        {kTradeStepMax, kTradeSellColumn, GOOD_WOOL, "Sell all you have of it (Max): "},
        {0, kTradeBuyColumn, GOOD_SWORD, "Weapons show no price per unit here"},
        {0, kTradeSellColumn, GOOD_SWORD, "Nothing to sell"},
    };
    for (const Case& c : cases) {
        SelectStep(c.step);
        CString tip;
        parchment->GetRowButton(c.column, c.good)->GetTooltipText(tip);
        // A part of the tip is enough, so prices in the text do not have to be known here. Beer
        // appears twice to check two parts of the same tip.
        EXPECT_NE(std::string(tip.GetString()).find(c.says), std::string::npos)
            << "good " << c.good << " column " << c.column << ": " << tip.GetString();
    }
    // The figures' price is the button's own caption.
    SelectStep(1);
    CString beer;
    parchment->GetRowButton(kTradeBuyColumn, GOOD_BEER)->GetTooltipText(beer);
    // The tip must quote the very price that the caption shows, at the same step.
    EXPECT_NE(std::string(beer.GetString()).find(std::to_string(parchment->GetBuyPrice(GOOD_BEER))),
              std::string::npos)
        << beer.GetString();

    const struct {
        int32_t column;
        const char* says;
    } headings[] = {{kTradeBuyColumn, "Buy: the average price per unit of the chosen lot"},
                    {kTradeSellColumn, "Sell: the average price per unit of the chosen lot"},
                    {5, "@-price: the average price paid per unit"}};
    for (const auto& h : headings) {
        Point3 o{};
        // Two pixels in from the column's origin is a point on its heading, where AreaTip is asked
        // directly without moving the pointer.
        ASSERT_TRUE(parchment->GetChart().GetColumnOrigin(static_cast<uint32_t>(h.column), o));
        EXPECT_NE(parchment->AreaTip(o.x + 2, o.y + 2).find(h.says), std::string::npos) << h.column;
    }

    // A market that is not open says so on every button.
    town.buildingFlags &= ~TB_MARKET_OPEN;
    // The window stays open over the closed market; the tips change with the next Update.
    parchment->Update();
    CString shut;
    parchment->GetRowButton(kTradeBuyColumn, GOOD_BEER)->GetTooltipText(shut);
    EXPECT_NE(std::string(shut.GetString()).find("not open"), std::string::npos) << shut.GetString();
    parchment->Close();
}

} // namespace
