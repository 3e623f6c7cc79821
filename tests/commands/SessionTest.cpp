/*
 * Posts commands to the global session, feeds it invented millisecond times through DriveClock and
 * RunLockstep, and checks which commands wait in the outgoing chain and what became of the world.
 * DriveClock turns elapsed time into posted clock or save commands; the world's tick moves when
 * RunLockstep executes them. Session, world, battle table and event queue are globals shared by
 * the tests, so a test sets the fields it depends on before it drives the clock, and empties the
 * outgoing chain where earlier posts would be counted again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "2DLib/FrameClock.h"
#include "commands/NewGameSetup.h"
#include "commands/SessionTestSupport.h"
#include "events/EventQueue.h"
#include "seabattle/BattleTable.h"
#include "support/TempDir.h"

namespace {

// Gives the tests three towns, three human merchants and a session hosted for one player. Saves
// made by a test land under m_dir, which is why an empty directory there proves that nothing was
// saved.
class SessionTest : public ::testing::Test {
protected:
    // The interval is set after BuildSessionWorld because that call resets the session. The later
    // expectations of 15u * 60000u ms rest on option 4 chosen here.
    void SetUp() override {
        BuildSessionWorld();
        g_Session.SetAutosaveInterval(4); // 15 minutes, without reading scripts.ini
        // The battle clock posts its own steps; these tests look at the game clock alone.
        g_BattleTable.Reset();
        // Must follow Reset, so that the battle clock is held back whatever Reset leaves in the
        // field; otherwise its steps could add commands to the exact counts the tests expect. A
        // test that wants the battle clock sets the field to 1 itself.
        g_BattleTable.readyForSteps = 0;
    }
    void TearDown() override {
        g_Session.Reset();
        g_BattleTable.Reset();
    }
    TempDir m_dir;
};

// One DriveClock call serves both clocks. The 2000 ms since lastClockTime are worth 8 ticks at 234
// ms, which gives the first command, and the battle step is due as well, which gives the second.
// The order matters because commands are executed in the order in which they were posted.
TEST_F(SessionTest, ClockDriverRunsTheBattleClockAfterTheGameClock) {
    ClearOutgoing();
    g_Session.clockRunning = 1;
    g_Session.clockPending = 0;
    g_Session.timeMode = TIME_FLOW_NORMAL;
    g_Session.normalMsPerTick = 234;
    g_Session.lastClockTime = 50000;
    g_BattleTable.readyForSteps = 1;
    // The battle clock measures against the frame clock and not against the time handed to
    // DriveClock, so its last step has to be placed relative to g_FrameClock.Now().
    g_BattleTable.lastStepTime = g_FrameClock.Now() - 80;
    g_Session.DriveClock(52000);
    const std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, uint32_t(MSG_CLOCK));
    EXPECT_EQ(posted[1].type, uint32_t(CMD_BATTLE_ADVANCE));
    // The battle clock waits for its steps to be executed before it posts again.
    EXPECT_EQ(g_BattleTable.readyForSteps, 0);
}

// One row of the tick calculation: elapsed divided by the mode's ms per tick gives the ticks, up
// to the mode's cap, and the remainder is kept. The caps are 8 ticks in normal mode, 256 in fast
// mode and 1 in battle mode, where a tick takes 3375 ms.
struct ClockCase {
    uint32_t mode;
    uint32_t normalMs;
    uint32_t fastMs;
    uint32_t elapsed;
    uint32_t ticks;
    uint32_t kept; // ms carried over to the next step
};

// The remainder comes from the uncapped division. For 10000 ms at 234 ms that is 42 ticks and 172
// ms over: 8 ticks are posted, 34 are dropped and the 172 ms stay. In battle mode 10130 ms are 3
// ticks and 5 ms, of which 1 tick is posted and the 5 ms stay.
TEST_F(SessionTest, ClockDriverTurnsElapsedTimeIntoCappedTicks) {
    const ClockCase cases[] = {
        {TIME_FLOW_NORMAL, 234, 25, 2000, 8, 128},  // 60 s a day
        {TIME_FLOW_NORMAL, 234, 25, 10000, 8, 172}, // time beyond 8 ticks is lost
        {TIME_FLOW_NORMAL, 234, 25, 233, 0, 233},   // not yet a tick
        {TIME_FLOW_NORMAL, 78, 25, 400, 5, 10},     // 20 s a day
        {TIME_FLOW_FAST, 234, 25, 10000, 256, 0},   // one day at most
        {TIME_FLOW_FAST, 234, 25, 1010, 40, 10},    // fast
        {TIME_FLOW_BATTLE, 234, 25, 3375 * 3 + 5, 1, 5},
        {TIME_FLOW_BATTLE, 234, 25, 3374, 0, 3374},
        {TIME_FLOW_NORMAL, 0, 25, 5, 5, 0}, // a zero speed from a message is one ms a tick
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " elapsed " << c.elapsed);
        ClearOutgoing();
        g_Session.clockRunning = 1;
        // The row before may have left this mark set by its own post, and a set mark would keep
        // the driver from posting anything for this row.
        g_Session.clockPending = 0;
        g_Session.timeMode = c.mode;
        g_Session.normalMsPerTick = c.normalMs;
        g_Session.fastMsPerTick = c.fastMs;
        g_Session.lastClockTime = 50000;
        const uint32_t now = 50000 + c.elapsed;
        g_Session.DriveClock(now);
        std::vector<GameCommand> posted = Outgoing();
        if (c.ticks == 0) {
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(g_Session.clockPending, 0u);
        } else {
            ASSERT_EQ(posted.size(), 1u);
            // The message carries absolute ticks, from the present one to the target. Since
            // g_World.tick is read after DriveClock, this also relies on posting alone not having
            // moved the world.
            EXPECT_EQ(posted[0], MakeClockMessage(g_World.tick, g_World.tick + c.ticks, 0));
            EXPECT_EQ(g_Session.clockPending, 1u);
        }
        // The driver keeps the remainder by setting lastClockTime back from now. In the second row
        // now is 60000 and 172 ms are kept, so lastClockTime becomes 59828.
        EXPECT_EQ(now - g_Session.lastClockTime, c.kept);
    }
}

// clockPending is set when a clock message is posted and cleared when it is executed. Without it
// the second drive would post another message from the same start tick, since the world has not
// moved in between.
TEST_F(SessionTest, PendingClockCommandBlocksTheNextOne) {
    g_Session.clockRunning = 1;
    g_Session.DriveClock(2000);
    g_Session.DriveClock(9000);
    EXPECT_EQ(Outgoing().size(), 1u);
    // Executing it clears the mark and the driver carries on from the remainder.
    g_Session.RunLockstep(9000);
    EXPECT_EQ(g_Session.clockPending, 0u);
    // The start tick of BuildSessionWorld plus 8, which is also the cap of a single post at normal
    // speed.
    EXPECT_EQ(g_World.tick, 1300u * 93440u + 40u * 256u + 8u);
}

// The session starts with its clock stopped, so even 100 seconds post nothing. In the second half
// now lies 4000 ms before lastClockTime; as an unsigned difference that would be 4294963296 ms, so
// the driver takes the new time as its base and posts nothing.
TEST_F(SessionTest, StoppedClockAndClockWithTimeGoingBackPostNothing) {
    g_Session.DriveClock(100000);
    EXPECT_TRUE(Outgoing().empty());
    g_Session.clockRunning = 1;
    g_Session.lastClockTime = 5000;
    g_Session.DriveClock(1000);
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_EQ(g_Session.lastClockTime, 1000u);
}

// With 51 commands already waiting the driver holds its own back. The mark has to stay 0 too: it
// is cleared by executing a clock message, so a mark without a message would have nothing to clear
// it and the clock would stand still.
TEST_F(SessionTest, FullOutgoingBlockSuppressesTheClock) {
    g_Session.clockRunning = 1;
    for (int i = 0; i < 51; ++i)
        g_Session.SendCommand(MakeClockOffMessage());
    g_Session.DriveClock(2000);
    EXPECT_EQ(Outgoing().size(), 51u);
    EXPECT_EQ(g_Session.clockPending, 0u);
}

// An automatic save needs three things at once: its time has come, the session carries
// SESSION_RUNNING and the mode is not battle. Each of the first two drives lacks one of them
// although the save has been due since 1000.
TEST_F(SessionTest, AutosaveOnlyWhileRunningAndNotInBattle) {
    g_Session.clockRunning = 1;
    g_Session.nextAutosaveTime = 1000;
    g_Session.timeMode = TIME_FLOW_NORMAL;
    // A single elapsed millisecond is short of a tick, so no clock message can appear among the
    // posts and an empty chain means that no save was posted.
    g_Session.lastClockTime = 1999;
    g_Session.DriveClock(2000);
    EXPECT_TRUE(Outgoing().empty()); // not running yet

    g_Session.flags |= SESSION_RUNNING;
    g_Session.timeMode = TIME_FLOW_BATTLE;
    g_Session.lastClockTime = 1999;
    g_Session.DriveClock(2000);
    EXPECT_TRUE(Outgoing().empty());

    g_Session.timeMode = TIME_FLOW_NORMAL;
    g_Session.lastClockTime = 1999;
    g_Session.DriveClock(2000);
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], MakeSaveMessage(-1, "AUTO"));
    // The next due time is moved on when the save is posted, counted from the drive's time: 2000 +
    // 900000 = 902000. A further drive before then finds nothing due.
    EXPECT_EQ(g_Session.nextAutosaveTime, 2000u + 15u * 60000u);
}

// In hotseat the step does not depend on elapsed time: a drive at 1 ms posts a whole day of 256
// ticks with 1 as the message's last parameter. The second drive adds nothing because the first
// message is still pending.
TEST_F(SessionTest, HotseatClockPostsOneDayAtATime) {
    g_Session.SendCommand(MakeStartHotseatMessage());
    g_Session.RunLockstep(0);
    EXPECT_EQ(g_Session.hotseatClock, 1u);
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_FAST);
    EXPECT_EQ(g_Session.flags & (SESSION_HOTSEAT | SESSION_RUNNING), SESSION_HOTSEAT | SESSION_RUNNING);
    EXPECT_EQ(g_Session.localMerchantIndex, 2); // the highest human merchant
    // Every player was active just now: no turn comes up within the day.
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        g_EventQueue.TouchHotseatPlayer(m);
    // Taken after the start command has run and before the clock is driven, as the expected
    // message is built from this tick.
    const uint32_t start = g_World.tick;
    g_Session.DriveClock(1);
    g_Session.DriveClock(2);
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], MakeClockMessage(start, start + 256, 1));
    g_Session.RunLockstep(3);
    EXPECT_EQ(g_World.tick, start + 256);
}

// A speed step with the speed before and after it, in ms per tick, so smaller is faster. The saved
// value is the speed that resuming returns to.
struct SpeedCase {
    uint32_t normal;
    uint32_t saved;
    uint32_t step;
    uint32_t expectNormal;
    uint32_t expectSaved;
};

// Steps move between neighbouring speeds, such as 117, 234 and 351, and stay put at the ends 78
// and 3515. Stopping means 3515 ms a tick. On the way there the speed being left is saved: 468
// with 300 saved becomes 3515 with 468 saved. Going faster from 3515 leads to 468, whatever was
// saved, and makes that the saved speed as well.
TEST_F(SessionTest, SpeedSteps) {
    const SpeedCase cases[] = {
        {234, 234, SPEED_FASTER, 117, 117},  {78, 78, SPEED_FASTER, 78, 78},
        {3515, 234, SPEED_FASTER, 468, 468}, {234, 234, SPEED_SLOWER, 351, 351},
        {117, 117, SPEED_SLOWER, 234, 234},  {78, 78, SPEED_SLOWER, 117, 117},
        {468, 300, SPEED_SLOWER, 3515, 468}, {3515, 468, SPEED_SLOWER, 3515, 468},
        {351, 351, SPEED_STOP, 3515, 351},   {3515, 117, SPEED_RESUME, 117, 117},
        {234, 234, SPEED_TOGGLE, 3515, 234}, {3515, 234, SPEED_TOGGLE, 234, 234},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal << " step " << c.step);
        g_Session.normalMsPerTick = c.normal;
        g_Session.savedNormalMsPerTick = c.saved;
        g_Session.SendCommand(MakeSpeedStepMessage(c.step));
        g_Session.RunLockstep(0);
        EXPECT_EQ(g_Session.normalMsPerTick, c.expectNormal);
        EXPECT_EQ(g_Session.savedNormalMsPerTick, c.expectSaved);
    }
    // Slower at 468 stops; resume returns to 468.
    g_Session.normalMsPerTick = g_Session.savedNormalMsPerTick = 468;
    g_Session.SendCommand(MakeSpeedStepMessage(SPEED_SLOWER));
    g_Session.SendCommand(MakeSpeedStepMessage(SPEED_RESUME));
    g_Session.RunLockstep(0);
    EXPECT_EQ(g_Session.normalMsPerTick, 468u);
    // A hotseat game ignores speed steps.
    g_Session.flags = SESSION_HOTSEAT;
    // A stop would set 3515 if it were obeyed, so the unchanged 468 shows that the message had no
    // effect.
    g_Session.SendCommand(MakeSpeedStepMessage(SPEED_STOP));
    g_Session.RunLockstep(0);
    EXPECT_EQ(g_Session.normalMsPerTick, 468u);
}

// The message carries the normal speed, the fast speed, the mode and whether autosaves are
// allowed. Executing the first one also starts the clock and makes the time of that lockstep, 777,
// the base for elapsed time, so the time before it does not count.
TEST_F(SessionTest, TimeFlowMessage) {
    g_Session.localPlayerId = 1; // a client: no clock driver of its own between the messages
    g_Session.SendCommand(MakeTimeFlowMessage(117, 40, TIME_FLOW_FAST, 0));
    g_Session.RunLockstep(777);
    EXPECT_EQ(g_Session.clockRunning, 1u);
    EXPECT_EQ(g_Session.normalMsPerTick, 117u);
    EXPECT_EQ(g_Session.savedNormalMsPerTick, 117u);
    EXPECT_EQ(g_Session.fastMsPerTick, 40u);
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_FAST);
    EXPECT_EQ(g_Session.lastClockTime, 777u);
    EXPECT_EQ(g_Session.autosaveAllowed, 0u);
    // A slow value keeps the last fast one as the value to resume; KEEP leaves the rest.
    g_Session.SendCommand(MakeTimeFlowMessage(3515, TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_KEEP));
    g_Session.RunLockstep(900);
    EXPECT_EQ(g_Session.normalMsPerTick, 3515u);
    EXPECT_EQ(g_Session.savedNormalMsPerTick, 117u);
    EXPECT_EQ(g_Session.fastMsPerTick, 40u);
    // The second message ran at 900 but leaves the base at 777. The milliseconds since then still
    // count towards the next tick.
    EXPECT_EQ(g_Session.lastClockTime, 777u);
    // In a hotseat game it stops the clock and ignores the values.
    g_Session.flags = SESSION_HOTSEAT;
    g_Session.SendCommand(MakeTimeFlowMessage(78, 1, 1, 1));
    g_Session.RunLockstep(1000);
    EXPECT_EQ(g_Session.clockRunning, 0u);
    EXPECT_EQ(g_Session.timeMode, TIME_FLOW_NORMAL);
    EXPECT_EQ(g_Session.normalMsPerTick, 3515u);
}

// The host keeps the first report of a check in syncReference and compares later reports with the
// same stamp against it. A later stamp replaces the reference, an earlier one is ignored. A
// difference posts a save and a failure notice, after which that check is not compared again.
TEST_F(SessionTest, SyncCheckComparesTheReportsOfOneCheckAndReportsAMismatchOnce) {
    g_Session.flags |= SESSION_RUNNING;
    // Sends one report, executes it and returns the replies it caused. The replies are cleared so
    // that the next RunLockstep does not execute the save and the notice, and so that each result
    // holds the replies to one report.
    auto report = [](uint32_t a, uint32_t stamp, uint32_t c) {
        g_Session.SendCommand(MakeSyncCheckMessage(a, stamp, c, 4));
        g_Session.RunLockstep(0);
        std::vector<GameCommand> posted = Outgoing();
        ClearOutgoing();
        return posted;
    };
    // The first report of all is the reference, whatever its stamp.
    EXPECT_TRUE(report(1, 0xA000, 3).empty());
    EXPECT_EQ(g_Session.syncReference.params[0], 1u);
    EXPECT_TRUE(report(1, 0xA000, 3).empty()); // the same check, the same words
    EXPECT_TRUE(report(9, 0x9F00, 3).empty()); // an earlier check: ignored
    std::vector<GameCommand> posted = report(1, 0xA000, 5);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], MakeSaveMessage(-1, "NETZWERK"));
    EXPECT_EQ(posted[1], MakeSyncFailureCommand());
    EXPECT_TRUE(report(1, 0xA000, 7).empty()); // the check is not compared again
    // The next check is compared with its own first report, not with the words of the last.
    EXPECT_TRUE(report(2, 0xA100, 0).empty());
    EXPECT_TRUE(report(2, 0xA100, 0).empty());

    // Not running: the notice without the save.
    g_Session.flags &= ~SESSION_RUNNING;
    // Stamp 0xA100 still has the report with 2 as its reference and no mismatch reported yet, so
    // the 3 is a fresh difference.
    posted = report(3, 0xA100, 0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, CMD_SYNC_FAILURE);
    g_Session.flags |= SESSION_RUNNING;

    // Across the wrap of the stamp's 16 bits: the check after it is the later one, equal
    // reports stay equal and a report apart is found.
    EXPECT_TRUE(report(4, 0xFF00, 1).empty());
    EXPECT_TRUE(report(4, 0xFF00, 1).empty());
    // 0x10000 lies 0x100 beyond 0xFF00 although its low 16 bits are 0. Comparing those bits by
    // size alone would take it for an earlier check and ignore it.
    EXPECT_TRUE(report(5, 0x10000, 1).empty());
    EXPECT_EQ(g_Session.syncReference.params[0], 5u);
    EXPECT_TRUE(report(5, 0x10000, 1).empty());
    EXPECT_TRUE(report(4, 0xFF00, 9).empty()); // the check before the wrap is the earlier one
    EXPECT_EQ(report(5, 0x10000, 2).size(), 2u);
    // Two wraps on, the checks are still told apart.
    EXPECT_TRUE(report(6, 0x20100, 1).empty());
    EXPECT_TRUE(report(6, 0x20100, 1).empty());
    EXPECT_EQ(report(7, 0x20100, 1).size(), 2u);

    // Only the host checks.
    g_Session.localPlayerId = 2;
    // Emptied first, so that a report stored by mistake would show up as 5 in params[0].
    g_Session.syncReference = GameCommand{};
    report(5, 6, 7);
    EXPECT_EQ(g_Session.syncReference.params[0], 0u);
}

// 300 ticks of 234 ms make 70200 ms, fed in steps of 20 ms that do not divide 234. The first tick
// is complete at 240 ms with 6 ms over; if such remainders were dropped, the world would end short
// of 300 ticks.
TEST_F(SessionTest, SinglePlayerWorldAdvancesOnlyThroughClockCommands) {
    const uint32_t start = g_World.tick;
    g_Session.RunLockstep(0);
    EXPECT_EQ(g_World.tick, start); // the clock is off until a time-flow message
    g_Session.SendCommand(MakeTimeFlowMessage(234, TIME_FLOW_KEEP, TIME_FLOW_NORMAL, TIME_FLOW_KEEP));
    g_Session.RunLockstep(0);
    // 20 ms frames for 300 ticks of 234 ms.
    for (uint32_t t = 20; t <= 234 * 300; t += 20)
        g_Session.RunLockstep(t);
    EXPECT_EQ(g_World.tick, start + 300);
    // A day has 256 ticks and a year 365 days, so the day follows directly from the tick.
    EXPECT_EQ(g_World.dayOfYear, (start + 300) / 256 % 365);

    g_Session.SendCommand(MakeClockOffMessage());
    g_Session.RunLockstep(80000);
    const uint32_t stopped = g_World.tick;
    for (uint32_t t = 80000; t <= 90000; t += 20)
        g_Session.RunLockstep(t);
    EXPECT_EQ(g_World.tick, stopped);
}

// Executing a clock message is not bound to the driver's caps of 8 or 256 ticks but has a limit of
// its own, a year of 365 * 256 = 93440 ticks. Of the 100000 ticks asked for, the last 6560 are
// dropped.
TEST_F(SessionTest, ClockCommandRunsTheSetUpsLeadDaysButAtMostAYear) {
    const uint32_t start = g_World.tick;
    // The longest lead a new game plays before the hand-over (a start in 1400) runs whole.
    const uint32_t lead = GetSetUpHandOverTick(1400) - GetSetUpStartTick(1400);
    g_Session.SendCommand(MakeClockMessage(start, start + lead, 0));
    g_Session.RunLockstep(0);
    EXPECT_EQ(g_World.tick, start + lead);
    const uint32_t later = g_World.tick;
    g_Session.SendCommand(MakeClockMessage(later, later + 100000, 0));
    g_Session.RunLockstep(0);
    EXPECT_EQ(g_World.tick, later + DAYS_PER_YEAR * TICKS_PER_DAY);
    const uint32_t now = g_World.tick;
    // A target behind the present tick is a difference of 4294967291 when taken as unsigned. It
    // must run nothing, not a whole year.
    g_Session.SendCommand(MakeClockMessage(now, now - 5, 0));
    g_Session.RunLockstep(0);
    EXPECT_EQ(g_World.tick, now);
}

// Checks that the world's course depends on the command stream alone. Both sessions work on the
// one global world, so it is rebuilt between the runs and the comparison is made on its saved
// bytes.
TEST_F(SessionTest, TwoSessionsFedTheSameStreamReachTheSameWorld) {
    std::vector<GameCommand> stream;
    uint32_t tick = g_World.tick;
    for (uint32_t i = 0; i < 40; ++i) {
        // Yields between 1 and 256 ticks, in mixed lengths: 1 for i = 0, 38 for i = 1, 4 for i =
        // 7. The sum collected in tick is where the world has to end.
        const uint32_t ticks = 1 + (i * 37) % 256;
        stream.push_back(MakeClockMessage(tick, tick + ticks, 0));
        tick += ticks;
        if (i % 7 == 3) stream.push_back(MakeSpeedStepMessage(i % 3));
        if (i % 11 == 5) stream.push_back(MakeTimeFlowMessage(TIME_FLOW_KEEP, 30, TIME_FLOW_KEEP, 0));
    }
    // Feeds three commands per frame, and frames are 20 ms apart. Returns the world's bytes once
    // the stream is used up and its last frame has run.
    auto run = [&stream](CSession& session) {
        session.flags = SESSION_SINGLE;
        session.localPlayerId = 1; // executes the stream only; no clock of its own
        size_t i = 0;
        for (uint32_t frame = 0; i < stream.size(); ++frame) {
            for (uint32_t k = 0; k < 3 && i < stream.size(); ++k)
                session.SendCommand(stream[i++]);
            session.RunLockstep(frame * 20);
        }
        return WorldBytes();
    };
    const std::vector<uint8_t> before = WorldBytes();
    const std::vector<uint8_t> first = run(g_Session);
    EXPECT_EQ(g_World.tick, tick);
    // Guards against an empty success: two runs that both did nothing would be equal as well.
    EXPECT_NE(first, before);

    BuildSessionWorld();
    {
        // Makes sure the rebuilt world equals the first one byte for byte. Otherwise a difference
        // at the end might come from the start and not from the run.
        std::vector<uint8_t> again = WorldBytes();
        size_t at = 0;
        while (at < again.size() && at < before.size() && again[at] == before[at])
            ++at;
        ASSERT_EQ(again.size(), before.size());
        ASSERT_EQ(at, before.size()) << "first difference at " << at;
    }
    CSession other;
    const std::vector<uint8_t> second = run(other);
    EXPECT_EQ(first, second);
}

// The name becomes part of a path, so an empty name, separators, dots that climb a directory and
// control characters must be refused when the command is executed, before a file is created.
TEST_F(SessionTest, SaveCommandChecksTheName) {
    for (const char* bad : {"", "../evil", "a/b", "x\\y", "..", "tab\there"}) {
        g_Session.SendCommand(MakeSaveMessage(0, bad));
        g_Session.RunLockstep(0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path()));
    // A valid name is saved by every machine; the next autosave is due an interval later.
    g_Session.SendCommand(MakeSaveMessage(0, "GOODNAME"));
    g_Session.RunLockstep(1000);
    EXPECT_EQ(g_Session.nextAutosaveTime, 1000u + 15u * 60000u);
    bool found = false;
    // Searches below subdirectories too and compares just the beginning of the file name, so
    // neither the folder nor the extension matters here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.Path()))
        found = found || entry.path().filename().string().find("GOODNAME") == 0;
    EXPECT_TRUE(found);
}

// With autosaves disallowed the AUTO save writes no file, and the next attempt is due 60000 ms
// after the lockstep time, 5000 + 60000, not a full interval later.
TEST_F(SessionTest, SkippedAutosaveIsRetriedAfterAMinute) {
    g_Session.autosaveAllowed = 0;
    g_Session.SendCommand(MakeSaveMessage(-1, "AUTO"));
    g_Session.RunLockstep(5000);
    EXPECT_EQ(g_Session.nextAutosaveTime, 65000u);
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path()));
}

// Each post carries its thread's number and a running index. The threads may interleave freely,
// but for each thread the indices must come out as 0, 1, 2 and so on; a lost, doubled or torn
// command breaks that row or the total of 4000.
TEST_F(SessionTest, PostsFromTwoThreadsAreEachKeptWholeAndInOrder) {
    auto post = [](uint32_t thread) {
        for (uint32_t i = 0; i < 2000; ++i)
            g_Session.SendCommand(MakeClockMessage(thread, i, 0));
    };
    std::thread a(post, 1);
    std::thread b(post, 2);
    a.join();
    b.join();
    std::vector<GameCommand> posted = Outgoing();
    ASSERT_EQ(posted.size(), 4000u);
    uint32_t next[3] = {};
    for (const GameCommand& c : posted) {
        // Has to be an ASSERT: the value is used as an index into next right afterwards.
        ASSERT_TRUE(c.params[0] == 1 || c.params[0] == 2);
        EXPECT_EQ(c.params[1], next[c.params[0]]++);
    }
}

// The limit is 12 characters, so the name of 12 letters passes and the one of 13 fails. Blanks are
// allowed inside a name; a null pointer, two dots in a row, a colon and a control character are
// not.
TEST(SessionNameTest, ValidSaveNames) {
    EXPECT_TRUE(IsValidSaveName("AUTO"));
    EXPECT_TRUE(IsValidSaveName("ABCDEFGHIJKL"));
    EXPECT_TRUE(IsValidSaveName("my game 1"));
    EXPECT_FALSE(IsValidSaveName("ABCDEFGHIJKLM"));
    EXPECT_FALSE(IsValidSaveName(nullptr));
    EXPECT_FALSE(IsValidSaveName("a..b"));
    EXPECT_FALSE(IsValidSaveName("C:x"));
    EXPECT_FALSE(IsValidSaveName("bell\x07"));
}

// Option 0 gives 604800000 ms, which is seven days. Options 1 to 5 give 3, 5, 10, 15 and 30
// minutes, and 6 gives 30 as well. An interval of 0 counts as not set yet and makes the getter
// look for a configured value.
TEST_F(SessionTest, AutosaveIntervalOptionsAndScriptsIni) {
    const uint32_t expected[] = {604800000u, 180000u, 300000u, 600000u, 900000u, 1800000u, 1800000u};
    for (uint32_t option = 0; option < 7; ++option) {
        g_Session.SetAutosaveInterval(option);
        EXPECT_EQ(g_Session.GetAutosaveInterval(), expected[option]);
    }
    g_Session.autosaveInterval = 0;
    EXPECT_EQ(g_Session.GetAutosaveInterval(), 15u * 60000u); // no scripts.ini: the default
}

// Starting also releases the game state image, whose 100 bytes stand in for a state held until
// then.
TEST_F(SessionTest, StartRunningSetsTheFlagAndTheFirstAutosave) {
    g_Session.gameStateImage.assign(100, 1);
    g_Session.SendCommand(MakeStartRunningMessage());
    g_Session.RunLockstep(3000);
    EXPECT_TRUE(g_Session.flags & SESSION_RUNNING);
    EXPECT_EQ(g_Session.nextAutosaveTime, 3000u + 15u * 60000u);
    EXPECT_TRUE(g_Session.gameStateImage.empty());
}

// A network game starts with 198, a hotseat game with 193: either way the running game's first
// automatic save is posted by the clock an interval later.
TEST_F(SessionTest, TheStartOfAHotseatOrNetworkGameDuesTheFirstAutosaveAnIntervalLater) {
    // The flag is cleared and the due time set to the largest value before each start, so that
    // both results must come from the start command itself.
    for (const GameCommand& start : {MakeStartRunningMessage(), MakeStartHotseatMessage()}) {
        g_Session.flags = 0;
        g_Session.nextAutosaveTime = 0xFFFFFFFFu;
        ClearOutgoing();
        g_Session.SendCommand(start);
        g_Session.RunLockstep(3000);
        EXPECT_TRUE(g_Session.flags & SESSION_RUNNING) << start.type;
        EXPECT_EQ(g_Session.nextAutosaveTime, 3000u + 15u * 60000u) << start.type;
        g_Session.clockRunning = 1;
        g_Session.clockPending = 0;
        // The hotseat start leaves the hotseat clock on and the mode fast. Both are set back so
        // that the two kinds of start are driven along the same path.
        g_Session.hotseatClock = 0;
        g_Session.timeMode = TIME_FLOW_NORMAL;
        ClearOutgoing();
        // One millisecond after the save is due at 903000. The long gap also yields clock ticks,
        // so the save is searched for among the posts and no exact count is expected.
        g_Session.DriveClock(3001 + 15u * 60000u);
        const std::vector<GameCommand> posted = Outgoing();
        EXPECT_NE(std::find(posted.begin(), posted.end(), MakeSaveMessage(-1, "AUTO")), posted.end())
            << start.type;
    }
}

// Every field is given a value other than its reset state first, so that a field left out of the
// reset would be noticed. The command still waiting must be dropped too, or it would run in the
// next game.
TEST_F(SessionTest, ResetGameStateClearsTheSessionPart) {
    g_Session.clockRunning = 1;
    g_Session.clockPending = 1;
    g_Session.hotseatClock = 1;
    g_Session.localMerchantIndex = 1;
    g_Session.interruptions[3].merchant = 2;
    g_Session.chatLines[2] = "half a line";
    g_Session.syncReference.params[1] = 77;
    g_Session.syncReferenceHeld = 1;
    g_Session.syncMismatchReported = 1;
    g_Session.SendCommand(MakeClockOffMessage());
    g_Session.ResetGameState();
    EXPECT_EQ(g_Session.clockRunning, 0u);
    EXPECT_EQ(g_Session.clockPending, 0u);
    EXPECT_EQ(g_Session.hotseatClock, 0u);
    EXPECT_EQ(g_Session.localMerchantIndex, SESSION_MERCHANT_NONE);
    EXPECT_EQ(g_Session.interruptions[3].merchant, SESSION_MERCHANT_NONE);
    EXPECT_TRUE(g_Session.chatLines[2].empty());
    EXPECT_EQ(g_Session.syncReference.params[1], 0u);
    EXPECT_EQ(g_Session.syncReferenceHeld, 0u);
    EXPECT_EQ(g_Session.syncMismatchReported, 0u);
    EXPECT_EQ(g_Session.normalMsPerTick, 468u);
    EXPECT_EQ(g_Session.savedNormalMsPerTick, 468u);
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_EQ(g_Session.flags, 0u);
    EXPECT_EQ(g_Session.localPlayerId, PLAYER_NONE);
}

} // namespace
