/*
 * Writes mission scripts and ini files into a temporary folder and checks which of them the
 * catalogue lists, loads and schedules. Script and its helpers assemble the bytes, WriteIni names
 * the files, Build or StartExtra reads them, and MissionEvents shows what reached the global event
 * queue. Catalogue, queue, ini cache and game settings are shared state, so the fixture clears
 * them before and after each test. The clock is set to a fixed tick, which makes due times
 * predictable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2DLib/CurrentArchive.h"
#include "2DLib/IniCache.h"
#include "commands/GameSettings.h"
#include "events/EventQueue.h"
#include "support/TempDir.h"
#include "world/MissionCatalogue.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Lowest byte first, whatever the machine's own order: 1000 becomes E8 03 00 00.
void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Six bytes in all: the command code 10, the variable's index and a 32-bit value.
Bytes SetVar(uint8_t var, uint32_t value) {
    Bytes b{10, var};
    PutU32(b, value);
    return b;
}

// A mission script: the header with V, the offset table, then the commands.
std::string Script(uint16_t variables, const std::vector<Bytes>& commands) {
    Bytes b{0, 0, static_cast<uint8_t>(variables & 0xFF), static_cast<uint8_t>(variables >> 8)};
    // Offsets count from the start of the file, so the first command lies behind the 4-byte header
    // and one 4-byte entry per command. With two commands it starts at 12, and after a six-byte
    // SetVar the second starts at 18.
    uint32_t at = 4 + 4 * static_cast<uint32_t>(commands.size());
    for (const Bytes& c : commands) {
        PutU32(b, at);
        at += static_cast<uint32_t>(c.size());
    }
    for (const Bytes& c : commands)
        b.insert(b.end(), c.begin(), c.end());
    return std::string(b.begin(), b.end());
}

// Mission events in queue order.
std::vector<uint16_t> MissionEvents() {
    // The limit of 1000 ends the walk even if damaged links form a ring, so the test fails instead
    // of hanging.
    std::vector<uint16_t> out;
    for (uint16_t s = g_EventQueue.GetHead(); s != EVENT_NONE && out.size() < 1000;
         s = g_EventQueue.GetEvent(s)->next)
        if (g_EventQueue.GetEvent(s)->type == EREIGNIS_MISSION) out.push_back(s);
    return out;
}

class MissionCatalogueTest : public testing::Test {
protected:
    void SetUp() override {
        SetCurrentArchiveHandle(0);
        ResetWorldSingletons(1000000);
        g_EventQueue.Clear();
        g_IniCache.Clear();
        g_GameSettings.Reset();
        // Single player reads the [Einzelspiel] section, which most tests here write; those for
        // another kind of game set it themselves.
        g_GameSettings.gameKind = GAMEKIND_SINGLE;
        g_MissionCatalogue.Clear();
    }
    void TearDown() override {
        g_MissionCatalogue.Clear();
        g_EventQueue.Clear();
        g_IniCache.Clear();
        g_GameSettings.Reset();
    }
    void WriteIni(const std::string& text) {
        TempDir::Write("scripts/missions_eng.ini", text);
        // Without this, a second ini written in the same test could be answered from the text
        // cached for the first.
        g_IniCache.Clear();
    }
    // As a member it is created before SetUp and removed after TearDown, so the folder exists for
    // the whole test.
    TempDir dir;
};

TEST_F(MissionCatalogueTest, AMissionOfTwoGroupsIsOneEntryScheduledTwice) {
    const uint32_t now = g_World.tick;
    WriteIni("[Einzelspiel]\nIncludeGroup=  A B\n[GroupA]\nInclude=5 7 8\n[GroupB]\nInclude=5\n"
             "[Missions]\n5=m5.bin\n7=m7.bin\n8=m8.bin\n");
    // The delayed start goes on at its jump target, here past the command after it.
    TempDir::Write("missions_addon/m5.bin",
                   Script(3, {SetVar(0, 1000), SetVar(2, 7), {253, 0, 4, 0}, {99}, {98}}));
    // Starts less than a day ahead: missed. Exactly a day ahead: kept.
    TempDir::Write("missions_addon/m7.bin", Script(1, {SetVar(0, now + 255), {0, 0}}));
    // The start command's second byte names the variable that holds the tick, here variable 1. A
    // day is 256 ticks.
    TempDir::Write("missions_addon/m8.bin", Script(2, {SetVar(1, now + 256), {0, 1}}));

    g_MissionCatalogue.Build(true);
    // Four includes give three entries, because 5 stands in both groups. The repeat is counted in
    // uses.
    ASSERT_EQ(g_MissionCatalogue.GetCount(), 3);
    const MissionEntry* m5 = g_MissionCatalogue.GetEntry(0);
    const MissionEntry* m7 = g_MissionCatalogue.GetEntry(1);
    const MissionEntry* m8 = g_MissionCatalogue.GetEntry(2);
    EXPECT_EQ(m5->number, 5);
    EXPECT_EQ(m5->uses, 2);
    EXPECT_TRUE(m5->loaded);
    EXPECT_EQ(m7->number, 7);
    // A missed mission stays listed, but gives up its use and its text.
    EXPECT_EQ(m7->uses, 0);
    EXPECT_FALSE(m7->loaded);
    EXPECT_TRUE(m7->text.empty());
    EXPECT_EQ(m8->uses, 1);

    const std::vector<uint16_t> events = MissionEvents();
    ASSERT_EQ(events.size(), 3u);
    uint32_t* words[2] = {};
    // The queue is ordered by due time, so mission 8 at 256 ticks comes before the two runs of
    // mission 5 at 1,000.
    EXPECT_EQ(g_EventQueue.GetEvent(events[0])->due, now + 256);
    EXPECT_EQ(g_EventQueue.GetEvent(events[0])->U16(MISSION_NUMBER), 8);
    for (int i = 0; i < 2; ++i) {
        const ScheduledEvent& e = *g_EventQueue.GetEvent(events[1 + i]);
        EXPECT_EQ(e.due, now + 1000);
        EXPECT_EQ(e.U16(MISSION_NUMBER), 5);
        EXPECT_EQ(e.U16(MISSION_WORD_COUNT), 3);
        // The delayed start is command 2 and its jump target is 4, so command 3 is passed over.
        EXPECT_EQ(e.U16(MISSION_NEXT_COMMAND), 4);
        EXPECT_EQ(g_MissionCatalogue.GetTextByHandle(e.U32(MISSION_TEXT_REF)), &m5->text);
        words[i] = g_EventQueue.GetMissionWords(events[1 + i]);
        ASSERT_NE(words[i], nullptr);
        EXPECT_EQ(words[i][0], 1000u);
        // Variable 1 is not set by the script and must read as 0.
        EXPECT_EQ(words[i][1], 0u);
        EXPECT_EQ(words[i][2], 7u);
    }
    // Both runs share one text but need their own variables, or one run would overwrite the
    // other's state.
    EXPECT_NE(words[0], words[1]);
    // The at-tick mission's next command follows its start command.
    EXPECT_EQ(g_EventQueue.GetEvent(events[0])->U16(MISSION_NEXT_COMMAND), 2);
}

// A mission started beside the game's own (a tutorial chapter's): it joins the catalogue, runs
// from its own text and leaves the game's missions as they were; one without a file, or whose
// start is missed, schedules nothing.
TEST_F(MissionCatalogueTest, AnExtraMissionRunsBesideTheGamesOwn) {
    const uint32_t now = g_World.tick;
    // Missions 9 and 10 have files but belong to no group, so Build leaves them out and StartExtra
    // has to add them.
    WriteIni("[Einzelspiel]\nIncludeGroup=A\n[GroupA]\nInclude=5\n[Missions]\n5=m5.bin\n9=m9.bin\n"
             "10=m10.bin\n");
    TempDir::Write("missions_addon/m5.bin", Script(1, {SetVar(0, 40), {253, 0, 2, 0}, {255}}));
    // A delay of 16 ticks is accepted although it is far less than a day; the one-day rule applies
    // to starts at a fixed tick, as in mission 10. Being shorter than mission 5's delay of 40, it
    // also puts mission 9 first in the queue.
    TempDir::Write("missions_addon/m9.bin", Script(2, {SetVar(1, 16), {253, 1, 2, 0}, {255}}));
    TempDir::Write("missions_addon/m10.bin", Script(1, {SetVar(0, now + 100), {0, 0}}));
    g_MissionCatalogue.Build(true);
    ASSERT_EQ(MissionEvents().size(), 1u);

    EXPECT_TRUE(g_MissionCatalogue.StartExtra(9));
    ASSERT_EQ(g_MissionCatalogue.GetCount(), 2);
    const MissionEntry* m9 = g_MissionCatalogue.GetEntry(1);
    EXPECT_EQ(m9->number, 9);
    EXPECT_EQ(m9->uses, 1);
    const std::vector<uint16_t> events = MissionEvents();
    ASSERT_EQ(events.size(), 2u);
    const ScheduledEvent& e = *g_EventQueue.GetEvent(events[0]);
    EXPECT_EQ(e.due, now + 16);
    EXPECT_EQ(e.U16(MISSION_NUMBER), 9);
    EXPECT_EQ(e.U16(MISSION_WORD_COUNT), 2);
    EXPECT_EQ(g_MissionCatalogue.GetTextByHandle(e.U32(MISSION_TEXT_REF)), &m9->text);
    EXPECT_EQ(g_EventQueue.GetEvent(events[1])->U16(MISSION_NUMBER), 5);
    // Starting mission 9 must not touch the count of the mission already running.
    EXPECT_EQ(g_MissionCatalogue.GetEntry(0)->uses, 1);

    EXPECT_FALSE(g_MissionCatalogue.StartExtra(11)) << "no file named";
    EXPECT_FALSE(g_MissionCatalogue.StartExtra(10)) << "its start lies less than a day ahead";
    EXPECT_EQ(MissionEvents().size(), 2u);
}

TEST_F(MissionCatalogueTest, BuildingWithoutSchedulingOnlyListsTheNumbers) {
    // The group is named twice and 3 is included twice, yet each number is listed once. Mission 4
    // has no file name.
    WriteIni("[Hotseat]\nIncludeGroup=A A\n[GroupA]\nInclude=3 3 4\n[Missions]\n3=m3.bin\n");
    TempDir::Write("missions_addon/m3.bin", Script(1, {SetVar(0, 10), {253, 0}}));
    g_GameSettings.gameKind = GAMEKIND_HOTSEAT;
    g_MissionCatalogue.Build(false);
    ASSERT_EQ(g_MissionCatalogue.GetCount(), 2);
    EXPECT_EQ(g_MissionCatalogue.GetEntry(0)->uses, 0);
    EXPECT_FALSE(g_MissionCatalogue.GetEntry(0)->loaded);
    EXPECT_TRUE(MissionEvents().empty());

    // Loaded events bind the shared text one use at a time.
    uint32_t handle = 0;
    // Each successful call loads the text if needed and counts one use, with or without a handle
    // asked for. Two calls therefore return the same text and leave uses at 2.
    const std::vector<uint8_t>* text = g_MissionCatalogue.GetMission(3, &handle);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(g_MissionCatalogue.GetMission(3), text);
    EXPECT_EQ(g_MissionCatalogue.GetEntry(0)->uses, 2);
    EXPECT_EQ(g_MissionCatalogue.GetTextByHandle(handle), text);
    EXPECT_EQ(g_MissionCatalogue.GetMission(4), nullptr); // no file named
    EXPECT_EQ(g_MissionCatalogue.GetMission(6), nullptr); // not included
    // Handle 0 stands for no text, and 99 was never given out; both yield null.
    EXPECT_EQ(g_MissionCatalogue.GetTextByHandle(0), nullptr);
    EXPECT_EQ(g_MissionCatalogue.GetTextByHandle(99), nullptr);
}

TEST_F(MissionCatalogueTest, TheKindOfGameChoosesTheSection) {
    // There is no [Missions] section, since listing the numbers needs no file names.
    WriteIni("[Hotseat]\nIncludeGroup=H\n[Einzelspiel]\nIncludeGroup=S\n[Multiplay]\nIncludeGroup=M\n"
             "[Kampagne2]\nIncludeGroup=C\n[GroupH]\nInclude=1\n[GroupS]\nInclude=2\n[GroupM]\nInclude=3\n"
             "[GroupC]\nInclude=4\n");
    struct Case {
        uint8_t kind;
        uint8_t campaign;
        int16_t number; // -1: empty
    };
    // Kinds 1 and 2 share [Multiplay]. Kinds 4 and 5 build the section name from the campaign
    // number, so campaign 2 finds [Kampagne2] while campaign 1 has no section and comes out empty,
    // as does the unknown kind 6.
    const Case cases[] = {{0, 0, 1}, {3, 0, 2}, {1, 0, 3},  {2, 0, 3},
                          {4, 2, 4}, {5, 2, 4}, {5, 1, -1}, {6, 0, -1}};
    for (const Case& c : cases) {
        g_GameSettings.gameKind = c.kind;
        g_GameSettings.byte20 = c.campaign;
        g_MissionCatalogue.Build(false);
        // The case before left an entry behind, so a count of 0 also shows that Build starts from
        // an empty list.
        if (c.number < 0) {
            EXPECT_EQ(g_MissionCatalogue.GetCount(), 0) << int(c.kind);
        } else {
            ASSERT_EQ(g_MissionCatalogue.GetCount(), 1) << int(c.kind);
            EXPECT_EQ(g_MissionCatalogue.GetEntry(0)->number, c.number);
        }
    }
}

TEST_F(MissionCatalogueTest, MalformedMissionFilesScheduleNothing) {
    std::string shortOffset = Script(1, {SetVar(0, 10), {253, 0}});
    // Byte 8 is the low byte of the second table entry. It changes the offset from 18 to 240 in a
    // file of 20 bytes.
    shortOffset[8] = static_cast<char>(0xF0); // second command far beyond the file
    // Each file has one defect, in its header, its variables, its start command or its offsets.
    // The first string is given its length because a plain literal would end at the first zero
    // byte.
    const std::string files[] = {
        std::string("\x00\x00\x01", 3),            // no header
        Script(1, {SetVar(5, 10), {253, 0}}),      // variable beyond V
        Script(1, {SetVar(0, 10), {253, 3}}),      // delay variable beyond V
        Script(0, {{0, 0}}),                       // no variables at all
        Script(2, {SetVar(0, 10), SetVar(1, 20)}), // no start command
        Script(1, {SetVar(0, 10), {77, 0}}),       // not a start command
        Script(1, {SetVar(0, 10), {253}}),         // start command cut off
        Script(1, {SetVar(0, 10), {253, 0, 2}}),   // jump target cut off
        Script(1, {Bytes{10, 0, 1}}),              // set-variable cut off
        shortOffset,
    };
    int n = 0;
    for (const std::string& content : files) {
        // Adds the index of the file in the list to a failure message.
        SCOPED_TRACE(n++);
        g_EventQueue.Clear();
        WriteIni("[Einzelspiel]\nIncludeGroup=A\n[GroupA]\nInclude=9\n[Missions]\n9=bad.bin\n");
        TempDir::Write("missions_addon/bad.bin", content);
        g_MissionCatalogue.Build(true);
        EXPECT_TRUE(MissionEvents().empty());
        // A script that cannot be scheduled is still listed.
        ASSERT_EQ(g_MissionCatalogue.GetCount(), 1);
    }
    // An empty file is no mission: its use goes.
    TempDir::Write("missions_addon/bad.bin", "");
    // Just the file has changed; the ini from the last pass still names it.
    g_MissionCatalogue.Build(true);
    EXPECT_EQ(g_MissionCatalogue.GetEntry(0)->uses, 0);
    EXPECT_FALSE(g_MissionCatalogue.GetEntry(0)->loaded);
}

TEST_F(MissionCatalogueTest, MissionFilesStayInsideTheirFolder) {
    struct Case {
        const char* name;
        bool safe;
    };
    // Two dots are refused as a whole path part, with either slash, even where the path would end
    // in the folder itself, as in sub/.. does. In ..m1.bin they are merely part of a name.
    // Absolute paths, drive letters and an empty name are refused too.
    const Case cases[] = {{"m1.bin", true},       {"sub/m1.bin", true},   {"sub\\m1.bin", true},
                          {"..m1.bin", true},     {"../m1.bin", false},   {"..\\m1.bin", false},
                          {"sub/../../x", false}, {"/etc/passwd", false}, {"\\x", false},
                          {"c:\\x.bin", false},   {"sub/..", false},      {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeMissionFileName(c.name), c.safe) << c.name;

    // This script is well formed and really exists one level above the mission folder, so its path
    // is the sole reason for it not to load.
    TempDir::Write("secret.bin", Script(1, {SetVar(0, 10), {253, 0, 1, 0}}));
    TempDir::Write("missions_addon/sub/ok.bin", Script(1, {SetVar(0, 10), {253, 0, 1, 0}}));
    WriteIni(
        "[Einzelspiel]\nIncludeGroup=A\n[GroupA]\nInclude=1 2\n[Missions]\n1=../secret.bin\n2=sub/ok.bin\n");
    g_MissionCatalogue.Build(true);
    ASSERT_EQ(g_MissionCatalogue.GetCount(), 2);
    EXPECT_FALSE(g_MissionCatalogue.GetEntry(0)->loaded);
    EXPECT_EQ(g_MissionCatalogue.GetEntry(0)->uses, 0);
    EXPECT_TRUE(g_MissionCatalogue.GetEntry(1)->loaded);
    // The one event belongs to mission 2; the refused mission 1 keeps its entry but schedules
    // nothing.
    EXPECT_EQ(MissionEvents().size(), 1u);
}
} // namespace
