// A battle before a town shown to the player who attacks it: taking command enters the town
// view with its shore, a click on a tower makes it the target, damaged towers smoke and burn,
// and none of it changes what the battle decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "2DLib/FrameClock.h"
#include "BattleTestSupport.h"
#include "commands/GameCommand.h"
#include "commands/handlers/MilitaryCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEvents.h"
#include "fleet/PirateNest.h"
#include "seabattle/TownBattle.h"
#include "support/TempDir.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"

namespace {

// Takes the place of the game's view once passed to SetViewNotify. It logs what a battle asks to
// be shown, and its menu field plays the part of the player's ship selection.
class TownViewRecorder : public CViewNotify {
public:
    void EnterTownSeaBattle(uint8_t location) override { entered.push_back(location); }
    // Handles start at 1, because next is raised before use, so 0 stays free to mean "no figure",
    // as it does in towerFire.
    uint32_t SpawnBattleFigure(int32_t x, int32_t y, uint8_t type, uint32_t parameter,
                               uint8_t direction) override {
        const uint32_t h = ++next;
        spawned.push_back({h, x, y, type, parameter, direction});
        alive[h] = true;
        return h;
    }
    void ReleaseBattleFigure(uint32_t figure) override {
        released.push_back(figure);
        alive.erase(figure);
    }
    // A figure stays at frame 0 until it is released and then reports -1, so no effect runs out by
    // itself and a fire lasts until the battle releases it.
    int32_t EffectFrame(uint32_t figure) const override { return alive.count(figure) ? 0 : -1; }
    uint32_t ShipMenuSelection(std::vector<uint16_t>& ships) override {
        ships = menu;
        return stamp;
    }

    struct Spawn {
        uint32_t handle;
        int32_t x, y;
        uint8_t type;
        uint32_t parameter;
        uint8_t direction;
    };
    // Spawns of a single-shot kind (the low byte of the parameter).
    std::vector<Spawn> OfKind(uint32_t kind) const {
        std::vector<Spawn> out;
        // The low byte of the parameter holds the kind and the byte above it a variant: 0x1B0 is
        // kind 176 with variant 1.
        for (const Spawn& s : spawned)
            if (s.type == 18 && (s.parameter & 0xFF) == kind) out.push_back(s);
        return out;
    }

    std::vector<uint8_t> entered;
    std::vector<Spawn> spawned;
    std::vector<uint32_t> released;
    // Presence of the handle is what counts, not the value: releasing a figure erases its entry.
    std::map<uint32_t, bool> alive;
    std::vector<uint16_t> menu;
    uint32_t stamp = 1;
    uint32_t next = 0;
};

class TownBattleViewTest : public ::testing::Test {
protected:
    // The shown/unshown comparison also calls this by hand, once on top of gtest's own call, so it
    // must leave the same starting world when it is run repeatedly.
    void SetUp() override {
        SetUpBattleWorld();
        g_MessageQueue.Reset();
        g_World.tick = 256 * 100;
        // No town keeps a hired ship, so the one PlayerAttack assigns to town 0 is the only one
        // there.
        for (uint32_t t = 0; t < g_World.townCount; ++t) {
            g_World.towns[t].hiredShip = 0xFFFF;
            g_World.towns[t].treasury = 50000;
        }
        g_Session.outgoing.count = 0;
        // With a manual clock, smoke times depend on the test's own steps and not on how fast the
        // machine runs.
        g_FrameClock.SetManualTime(1000);
    }
    // View, outgoing commands and clock are shared by the whole process; what one test left in
    // them would reach the next.
    void TearDown() override {
        SetViewNotify(nullptr);
        TearDownBattleWorld();
        g_Session.outgoing.count = 0;
        g_FrameClock.ResetAll();
    }

    static void Tower(uint8_t town, uint8_t kind, uint8_t x, uint8_t y) {
        CTown& t = g_World.towns[town];
        const uint16_t e = t.AllocBuildingEntry();
        // The new entry takes the old list head as its link before defencesHead moves to it. In
        // the other order it would link to itself and the earlier defences would be lost.
        t.buildings[e] = BuildingEntry{x, y, 255, kind, t.defencesHead, 0, 3};
        t.defencesHead = e;
    }
    // The local player's armed ship attacks town 0, guarded by a tower and a computer's
    // outrigger; he has not yet chosen to steer.
    static CShownSeaBattle* PlayerAttack() {
        const uint16_t a = MakeBattleShip(0, 3, 200, 300, 12, 4, 60);
        const uint16_t d = MakeBattleShip(1, 1, 200, 300);
        g_World.towns[0].hiredShip = d;
        Tower(0, '0', 60, 110);
        // Ship, hired defender and tower are in place before the battle is made. The battle is
        // fetched by slot again after SetUp, so the caller gets whatever the table then holds,
        // possibly null, and not an older pointer.
        const uint8_t slot = g_BattleTable.CreateShownBattle();
        auto* b = static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(slot));
        if (b) b->SetUp(a, 0);
        return static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(slot));
    }
    // Command 150 as every machine executes it.
    static void Steer(const CSeaBattle& b, uint16_t merchant, uint8_t handOver) {
        // Runs the handler directly instead of posting the command. A handOver of 0 means the
        // merchant steers himself, which clears computerControlled for his side.
        GameCommand c = command_detail::Make(CMD_BATTLE_COMMAND, b.slot, merchant, handOver);
        ExecuteBattlePlayerControl(c);
    }
    // Empties the queue as it copies it. Called without using the result, it drops earlier
    // commands so that the next call returns just what was sent in between.
    static std::vector<GameCommand> TakeSent() {
        std::vector<GameCommand> out(g_Session.outgoing.commands,
                                     g_Session.outgoing.commands + g_Session.outgoing.count);
        g_Session.outgoing.count = 0;
        return out;
    }

    // gtest builds a new fixture for each test, so each has its own directory; a repeated SetUp
    // within a test keeps the same one.
    TempDir dir;
};

} // namespace

TEST_F(TownBattleViewTest, SteeringTheAttackEntersTheTownViewOnThisMachineOnly) {
    TownViewRecorder view;
    SetViewNotify(&view);
    CShownSeaBattle* b = PlayerAttack();
    ASSERT_NE(b, nullptr);
    // A running countdown means side 0 has not chosen yet; taking command sets it to 0.
    ASSERT_EQ(b->decisionCountdown[0], 250);
    EXPECT_TRUE(view.entered.empty());
    // Another merchant's choice shows nothing here.
    Steer(*b, 1, 0);
    EXPECT_TRUE(view.entered.empty());
    Steer(*b, 0, 0);
    EXPECT_EQ(b->computerControlled[0], 0);
    EXPECT_EQ(b->decisionCountdown[0], 0);
    EXPECT_EQ(g_BattleTable.shownBattle, b->slot);
    ASSERT_EQ(view.entered.size(), 1u);
    EXPECT_EQ(view.entered[0], 0);
    // Taking command again from the ship list enters the view once more and posts command 150.
    TakeSent();
    b->TakeCommand();
    EXPECT_EQ(view.entered.size(), 2u);
    const std::vector<GameCommand> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, static_cast<uint32_t>(CMD_BATTLE_COMMAND));
    // The third parameter is handOver, in the order Steer passes them: 0 takes command, it does
    // not give it away.
    EXPECT_EQ(sent[0].params[2], 0u);
}

TEST_F(TownBattleViewTest, AClickOnATowerMakesItTheSelectedShipsTarget) {
    TownViewRecorder view;
    SetViewNotify(&view);
    CShownSeaBattle* b = PlayerAttack();
    ASSERT_NE(b, nullptr);
    Steer(*b, 0, 0);
    const CShipActor* own = b->GetActor(b->firstActor);
    ASSERT_NE(own, nullptr);
    // UpdateShownFrame turns the view's menu into the battle's selection, so the menu must be
    // filled and a frame run before the click, or there would be no ship to order.
    view.menu = {static_cast<uint16_t>(own->motion.shipIndex)};
    b->UpdateShownFrame();
    ASSERT_EQ(b->selection.size(), 1u);
    TakeSent();
    // A cell without a tower does nothing; the tower's cell posts command 147 with its code.
    b->ClickTowerCell(61 + b->originCol, 110 + b->originRow);
    EXPECT_TRUE(TakeSent().empty());
    // Clicks are given in cells of the whole map, so the plot's origin is added to the tower's own
    // cell. With an origin of 2, 4 the tower at 60, 110 is clicked at 62, 114.
    b->ClickTowerCell(60 + b->originCol, 110 + b->originRow);
    std::vector<GameCommand> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, static_cast<uint32_t>(CMD_BATTLE_ATTACK));
    EXPECT_EQ(sent[0].GetU16(6), TowerTarget(0));
    // The click's outcome is the posted command; executing it is what gives the ship her target.
    ExecuteBattleAttackTarget(sent[0]);
    EXPECT_EQ(b->GetActor(b->firstActor)->target, TowerTarget(0));
}

TEST_F(TownBattleViewTest, DamagedTowersSmokeAndBurnByTheirHitPoints) {
    TownViewRecorder view;
    SetViewNotify(&view);
    CShownSeaBattle* b = PlayerAttack();
    ASSERT_NE(b, nullptr);
    Steer(*b, 0, 0);
    struct Case {
        int32_t hitPoints;
        bool smoke;
        int32_t fireVariant; // 0: none
    };
    // Each pair sits on both sides of a limit, as parts of the full 196000: smoke below two thirds
    // (130666.67), fire below one third (65333.33), the second fire variant below one sixth
    // (32666.67).
    const Case cases[] = {
        {196000, false, 0}, {130667, false, 0}, {130666, true, 0}, {65334, true, 0},
        {65333, true, 1},   {32667, true, 1},   {32666, true, 2},  {1, true, 2},
    };
    uint32_t now = 5000;
    for (const Case& c : cases) {
        view.spawned.clear();
        // The last case's fire is put out first. A tower that still burns gets no second fire, so
        // the count for this case would otherwise be 0.
        for (uint32_t& f : b->towerFire) {
            if (f) view.ReleaseBattleFigure(f);
            f = 0;
        }
        // A next time of 0 makes a puff due at once, whatever the previous case had scheduled.
        b->nextSmokeTime[0] = 0;
        b->towerHitPoints[0] = c.hitPoints;
        now += 10000;
        g_FrameClock.SetManualTime(now);
        b->UpdateTowerEffects();
        EXPECT_EQ(view.OfKind(36).size(), c.smoke ? 1u : 0u) << c.hitPoints;
        const auto fire = view.OfKind(176);
        EXPECT_EQ(fire.size(), c.fireVariant ? 1u : 0u) << c.hitPoints;
        if (!fire.empty()) {
            EXPECT_EQ((fire[0].parameter >> 8) & 0xFF, static_cast<uint32_t>(c.fireVariant)) << c.hitPoints;
            // Figure positions are fixed point with 16 fraction bits, while towerX is in whole
            // units.
            EXPECT_EQ(fire[0].x >> 16, b->towerX[0]);
        }
        if (c.smoke) {
            // The next puff comes sooner the weaker the tower.
            EXPECT_EQ(b->nextSmokeTime[0],
                      now + 200 + static_cast<uint32_t>(int64_t{c.hitPoints} * 1200 / 196000));
        }
    }
    // A burning tower keeps its one fire; a fallen one loses it at the next frame.
    const size_t before = view.OfKind(176).size();
    // The last case left the tower at 1 hit point with its fire burning, so a further update must
    // not spawn another.
    b->UpdateTowerEffects();
    EXPECT_EQ(view.OfKind(176).size(), before);
    const uint32_t fire = b->towerFire[0];
    ASSERT_NE(fire, 0u);
    // Far more than the full 196000, so one blow fells the tower whatever it had left.
    b->DamageTower(0, 1000000);
    b->UpdateTowerEffects();
    EXPECT_EQ(b->towerFire[0], 0u);
    EXPECT_EQ(view.released.back(), fire);
}

TEST_F(TownBattleViewTest, TheSameBattleShownAndUnshownDecidesAlike) {
    // The shown run gives its orders through the view; the unseen run executes the same
    // commands at the same steps without any view.
    std::map<int, std::vector<GameCommand>> orders;
    // The shown run has to come first: it fills orders, and the unseen run replays them from there
    // at the same index.
    auto run = [&](bool shown) {
        SetUp();
        TownViewRecorder view;
        if (shown) SetViewNotify(&view);
        CShownSeaBattle* b = PlayerAttack();
        std::vector<std::vector<uint8_t>> states;
        if (!b) return states;
        const uint8_t slot = static_cast<uint8_t>(b->slot);
        Steer(*b, 0, 0);
        b->towerHitPoints[0] = 60000; // smoking and burning from the start
        // Should the battle end early, the loop stops and fewer states are stored, so runs of
        // different length also compare unequal.
        for (int i = 0; i < 60 && g_BattleTable.GetBattle(slot); ++i) {
            if (shown) {
                // The clock gains 40 for each of the 32 battle steps run below.
                g_FrameClock.AdvanceManualTime(40 * 32);
                if (i == 2) {
                    view.menu = {static_cast<uint16_t>(b->GetActor(b->firstActor)->motion.shipIndex)};
                    b->UpdateShownFrame();
                    b->ClickTowerCell(60 + b->originCol, 110 + b->originRow);
                }
                b->UpdateShownFrame();
                // Attack orders are kept and not executed here; both runs then execute them in the
                // shared loop below, at the same point before the steps.
                std::vector<GameCommand> sent = TakeSent();
                for (GameCommand& c : sent)
                    if (c.type == CMD_BATTLE_ATTACK) orders[i].push_back(c);
            }
            // Both runs enter the steps with an empty queue, so commands posted by the shown frame
            // cannot make them differ.
            g_Session.outgoing.count = 0;
            for (GameCommand c : orders[i])
                ExecuteBattleAttackTarget(c);
            g_BattleTable.RunSteps(32);
            // The whole battle table is saved after every 32 steps, so a difference shows even if
            // the runs would end alike.
            states.push_back(SaveBattleTable());
        }
        // Guards the comparison: at 60000 hit points the tower must have smoked and burned, or the
        // shown run would have exercised none of the effects.
        if (shown) {
            EXPECT_FALSE(view.OfKind(36).empty());
            EXPECT_FALSE(view.OfKind(176).empty());
        }
        // The recorder is local to this run, so it is detached before it goes out of scope.
        SetViewNotify(nullptr);
        return states;
    };
    const auto seen = run(true);
    ASSERT_FALSE(orders.empty());
    TearDown();
    const auto unseen = run(false);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen, unseen);
}

TEST_F(TownBattleViewTest, TheBattleTakesTheOriginOfTheTownsBattleMap) {
    // A map of 4 x 6 tiles whose plot map starts at column 2, row 4.
    auto map = [](int32_t cols, int32_t rows, int32_t oc, int32_t orow) {
        // The length is given because the second byte is zero; without it the string would end
        // after the first.
        std::string bytes("\x01\x00", 2);
        // Writes 32 bits with the lowest byte first: 4 becomes 04 00 00 00.
        auto put = [&](int32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        put(cols);
        put(rows);
        // Eight bytes per tile, 192 for 4 x 6. The origin comes after them, so the reader must get
        // past the tiles to find it.
        bytes.append(static_cast<size_t>(cols) * rows * 8, '\0');
        put(1);
        put(1);
        put(oc);
        put(orow);
        return bytes;
    };
    const uint32_t number = townbattle::BattleMapNumber(0);
    // The low seven bits of the region with the top bit set: region 5 gives 133, read from
    // iso/towns/133.twn.
    EXPECT_EQ(number, (g_World.towns[0].region & 0x7Fu) | 0x80u);
    const std::string name = "iso/towns/" + std::to_string(number) + ".twn";
    struct Case {
        std::string file;
        int32_t col, row;
    };
    const std::string good = map(4, 6, 2, 4);
    // Columns run from 0 to 3, so 4 is the first one outside. A bad origin is dropped as a whole:
    // its row 1 would fit but becomes 0 too. The cut file lacks just the four bytes of the row.
    const Case cases[] = {
        {good, 2, 4},
        {map(4, 6, 4, 1), 0, 0},                 // outside the map
        {good.substr(0, good.size() - 4), 0, 0}, // cut short
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        TempDir::Write(name, c.file);
        // Starting from -1 shows that both results are written even when the file cannot be used.
        int32_t col = -1, row = -1;
        townbattle::ReadTownMapOrigin(number, col, row);
        EXPECT_EQ(col, c.col) << c.file.size();
        EXPECT_EQ(row, c.row) << c.file.size();
    }
    // The loop left an empty file behind, and the battle has taken its origin by the time
    // PlayerAttack returns, so the good map is written first.
    TempDir::Write(name, good);
    CShownSeaBattle* b = PlayerAttack();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->originCol, 2);
    EXPECT_EQ(b->originRow, 4);
    int32_t x, y;
    b->CellPosition(60, 110, x, y);
    EXPECT_EQ(b->towerX[0], x);
    // Rows are 17 apart, counted with the origin: 114 * 17 - 34 = 1904.
    EXPECT_EQ(y, (110 + 4) * 17 - 34);
}

TEST_F(TownBattleViewTest, AShipStoppingAtTheNestOfTheTaskAttacksIt) {
    CFleetManager& fm = g_FleetManager;
    fm.townAttacks[1] = std::make_unique<CPirateNest>();
    CPirateNest& nest = *fm.townAttacks[1];
    nest.Setup(7, 1, 0);
    ASSERT_LT(nest.site, TOWN_SLOTS);
    // The ship starts at 600, 405, five units short of this point: near the nest, but not yet at
    // it.
    townMapInfoTable[nest.site].approachX = 600;
    townMapInfoTable[nest.site].approachY = 400;
    uint16_t slot = EVENT_NONE;
    // The slot is kept so that the event can be fetched anew after each dispatch, which changes
    // its due time.
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ELDERMANNAUFGABE, &slot);
    ASSERT_NE(e, nullptr);
    e->SetU8(12, 3);
    e->SetU8(13, 0);
    e->SetU8(15, 1);
    e->SetU32(8, g_World.tick + 100000);
    e->SetU8(16, 1);
    e->SetU8(17, nest.site);
    e->SetU8(18, 1);
    e->SetU16(20, 0xFFFF);
    const uint16_t ship = MakeBattleShip(0, 2, 600, 405, 12, 4, 60);
    CMerchant& m = *g_World.GetMerchant(0);
    // Makes this ship the whole of merchant 0's ship list.
    m.firstShip = ship;
    fm.ships[ship].nextOfOwner = SHIP_NONE;
    // Near the nest: no fight yet, and the next look comes at once.
    g_EventQueue.Dispatch(g_World.tick);
    e = g_EventQueue.GetEvent(slot);
    // Nests are numbered down from 254 by their place in townAttacks: place 1 is 253, and place 0,
    // used in the next test, is 254.
    EXPECT_EQ(g_BattleTable.FindTownBattle(253, 0), BATTLE_NONE);
    EXPECT_EQ(e->due, g_World.tick + 1);
    // Stopped at the nest's position: the battle before the nest begins, this ship leading.
    fm.ships[ship].posY = 400 << 16;
    // The world moves on to the event's new due time so that the second dispatch handles it.
    g_World.tick = e->due;
    g_EventQueue.Dispatch(g_World.tick);
    e = g_EventQueue.GetEvent(slot);
    const uint8_t found = g_BattleTable.FindTownBattle(253, 0);
    ASSERT_NE(found, BATTLE_NONE);
    auto* b = static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(found));
    ASSERT_TRUE(b->IsTownBattle());
    EXPECT_TRUE(b->IsNest());
    EXPECT_EQ(b->sideOwner[0], 0);
    EXPECT_EQ(fm.ships[ship].state, SHIP_ATTACKING);
    // This field began as 0xFFFF and now names the ship that leads the attack.
    EXPECT_EQ(e->U16(20), ship);
    // Once the battle runs, the event looks again after 64 ticks instead of at the next one.
    EXPECT_EQ(e->due, g_World.tick + 64);
    EXPECT_NE(nest.plotMap, nullptr);
}

TEST_F(TownBattleViewTest, AShipOrderedAgainstANestsTowerSailsIntoRangeAndFires) {
    // The shipped plans, every nest kind's own.
    std::filesystem::create_directory_symlink(std::string(KORVADINE_DATA_DIR) + "/iso", "iso");
    CFleetManager& fm = g_FleetManager;
    for (uint8_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(testing::Message() << "nest kind " << int(kind));
        g_BattleTable.Reset();
        g_Session.outgoing.count = 0;
        fm.townAttacks[0] = std::make_unique<CPirateNest>();
        CPirateNest& nest = *fm.townAttacks[0];
        nest.Setup(4711, 1, 0);
        // Replaces the kind Setup left, before Start runs, so that all four kinds get their turn.
        nest.kind = kind;
        // No ships at home: only the nest's tower defends it.
        auto sinkMoored = [&] {
            // The successor is read before the ship is deleted, and her link is cut first so she
            // takes no others along. The guard ends the walk after 64 ships even if the list were
            // circular.
            for (uint16_t i = nest.firstMoored, guard = 0; i < fm.GetShipCount() && guard++ < 64;) {
                const uint16_t next = fm.ships[i].next;
                fm.ships[i].next = SHIP_NONE;
                fm.DeleteShip(i);
                i = next;
            }
            nest.firstMoored = SHIP_NONE;
        };
        sinkMoored();
        nest.Start();
        // Repeated because Start may moor ships again; the check of shipCount[1] below relies on
        // none being left.
        sinkMoored();
        ASSERT_NE(nest.plotMap, nullptr);
        const uint16_t ship = MakeBattleShip(0, 2, 600, 400, 12, 4, 60);
        // Sturdy enough to outlast the tower's fire on the way in.
        fm.ships[ship].maxCondition = fm.ships[ship].condition = 4000000;
        const uint8_t slot = g_BattleTable.CreateShownBattle();
        auto* b = static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(slot));
        ASSERT_NE(b, nullptr);
        b->SetUp(ship, 254);
        b = static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(slot));
        ASSERT_NE(b, nullptr);
        ASSERT_GT(b->towerHitPoints[0], 0);
        ASSERT_EQ(b->shipCount[1], 0);
        // "Steer manually": the fleets take their places; the ship is selected and a click on the
        // tower makes it her target.
        Steer(*b, 0, 0);
        CShipActor* own = b->GetActor(b->firstActor);
        ASSERT_NE(own, nullptr);
        // The view is there for the selection and the click alone; it is detached again before the
        // ship sails.
        TownViewRecorder view;
        SetViewNotify(&view);
        view.menu = {static_cast<uint16_t>(own->motion.shipIndex)};
        b->UpdateShownFrame();
        TakeSent();
        // towerCol and towerRow are already cells of the whole map, so no origin is added here.
        b->ClickTowerCell(b->towerCol[0], b->towerRow[0]);
        std::vector<GameCommand> sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        ExecuteBattleAttackTarget(sent[0]);
        ASSERT_EQ(own->target, TowerTarget(0));
        SetViewNotify(nullptr);
        const int32_t hp = b->towerHitPoints[0];
        int64_t nearest = INT64_MAX;
        // Ends at the first hit on the tower, when the ship is out of the battle, or after 6000
        // steps.
        for (int32_t i = 0; i < 6000 && b->towerHitPoints[0] == hp && !own->IsOut(); ++i) {
            b->RunSteps(1);
            // Distances are compared as squares in 64 bits, which avoids both a root and an
            // overflow.
            const int64_t dx = b->towerX[0] - own->motion.IntX(), dy = b->towerY[0] - own->motion.IntY();
            nearest = std::min(nearest, dx * dx + dy * dy);
        }
        // The range is a circle of radius 480: offsets of 300 and 370 give 226900, within the
        // limit of 230400.
        EXPECT_LE(nearest, int64_t{480} * 480) << "the ship never came within her firing range";
        EXPECT_LT(b->towerHitPoints[0], hp) << "the ship never hit the tower";
        g_BattleTable.Reset();
    }
}
