// The mission script interpreter on hand-assembled scripts, and one hostile script per bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEventNotices.h"
#include "commands/Session.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/PersonRecord.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"
#include "world/Goods.h"
#include "world/MissionCatalogue.h"
#include "world/NameLists.h"
#include "world/Town.h"

namespace {

// A script under construction: instructions in order, texts after them.
class Assembler {
public:
    explicit Assembler(uint16_t registers) : m_registers(registers) {}
    Assembler& Op(std::vector<uint8_t> bytes) {
        m_ops.push_back(std::move(bytes));
        return *this;
    }
    static std::vector<uint8_t> U32(uint8_t op, uint8_t r, uint32_t v) {
        return {op, r, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }
    // Adds a text after the instructions; returns its offset once built.
    size_t AddText(const std::string& s) {
        m_texts.push_back(s);
        return m_texts.size() - 1;
    }
    std::vector<uint8_t> Build(std::vector<uint32_t>* textOffsets = nullptr) const {
        std::vector<uint8_t> out = {0, 0, uint8_t(m_registers), uint8_t(m_registers >> 8)};
        size_t at = 4 + 4 * m_ops.size();
        std::vector<uint32_t> offsets;
        for (const auto& op : m_ops) {
            offsets.push_back(static_cast<uint32_t>(at));
            at += op.size();
        }
        for (uint32_t o : offsets)
            for (int b = 0; b < 4; ++b)
                out.push_back(uint8_t(o >> (8 * b)));
        for (const auto& op : m_ops)
            out.insert(out.end(), op.begin(), op.end());
        for (const std::string& t : m_texts) {
            if (textOffsets) textOffsets->push_back(static_cast<uint32_t>(out.size()));
            out.insert(out.end(), t.begin(), t.end());
        }
        return out;
    }

private:
    uint16_t m_registers;
    std::vector<std::vector<uint8_t>> m_ops;
    std::vector<std::string> m_texts;
};

class MissionInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_World.merchants[2].aiKind = 1;
        g_MessageQueue.Reset();
        g_MissionCatalogue.Clear();
        g_World.tick = 5 * TICKS_PER_YEAR;
        SetViewNotify(&notices);
    }
    void TearDown() override {
        SetViewNotify(nullptr);
        g_MissionCatalogue.Clear();
        g_MessageQueue.Reset();
        TearDownMerchantWorld();
    }
    // Starts the script as a mission event due now with registers from the script's header.
    uint16_t Start(const std::vector<uint8_t>& script, uint16_t registers) {
        MissionEntry entry;
        entry.text = script;
        entry.loaded = true;
        entry.number = 7;
        entry.uses = 1;
        g_MissionCatalogue.entries.push_back(entry);
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_MISSION, &slot);
        e->SetU32(MISSION_TEXT_REF, static_cast<uint32_t>(g_MissionCatalogue.entries.size()));
        e->SetU16(MISSION_NUMBER, 7);
        std::vector<uint32_t> words(registers, 0);
        g_EventQueue.SetMissionWords(slot, words.data(), registers);
        return slot;
    }
    static int32_t R(uint16_t slot, uint32_t i) {
        return static_cast<int32_t>(g_EventQueue.GetMissionWords(slot)[i]);
    }
    static bool Live(uint16_t slot) { return g_EventQueue.GetEvent(slot)->type == EREIGNIS_MISSION; }
    void Run() { g_EventQueue.Dispatch(g_World.tick); }
    static uint16_t MakeScriptShip() {
        const uint16_t ship = MakePortShip(0, 1);
        g_FleetManager.ships[ship].capacity = 5000;
        g_FleetManager.ships[ship].RecalcLoad();
        return ship;
    }

    TempDir dir;
    RecordingWorldNotices notices;
};

TEST_F(MissionInterpreterTest, ArithmeticJumpsAndAWait) {
    // r0 = 6; r1 = 7; r2 = r0 * r1; if r2 == 42 goto 5 else 4; [4] end; [5] wait r3 ticks, then 6;
    // [6] stop.
    Assembler a(4);
    a.Op(Assembler::U32(10, 0, 6))
        .Op(Assembler::U32(10, 1, 7))
        .Op({13, 0, 1, 2})
        .Op({25, 2, 7, 5, 0, 4, 0}) // compares r2 with r7: out of range, so build a proper one below
        ;
    (void)a;
    Assembler b(8);
    b.Op(Assembler::U32(10, 0, 6))      // 0
        .Op(Assembler::U32(10, 1, 7))   // 1
        .Op({13, 0, 1, 2})              // 2: r2 = 42
        .Op(Assembler::U32(10, 3, 42))  // 3
        .Op({25, 2, 3, 6, 0, 5, 0})     // 4: r2 == r3 ? 6 : 5
        .Op({252})                      // 5
        .Op(Assembler::U32(10, 4, 100)) // 6
        .Op({253, 4, 8, 0})             // 7: wait r4 ticks, then 8
        .Op({255});                     // 8
    const uint16_t slot = Start(b.Build(), 8);
    Run();
    ASSERT_TRUE(Live(slot));
    EXPECT_EQ(R(slot, 2), 42);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->due, g_World.tick + 100);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U16(MISSION_NEXT_COMMAND), 8);
    g_World.tick += 100;
    Run();
    EXPECT_FALSE(Live(slot));
    EXPECT_EQ(g_EventQueue.CountOwnedBlocks(), 0u) << "registers freed";
}

TEST_F(MissionInterpreterTest, WaitUntilADateLessThanADayAheadEndsTheMission) {
    for (auto [ahead, lives] : {std::pair{200u, false}, std::pair{300u, true}}) {
        g_EventQueue.Clear();
        Assembler s(2);
        s.Op(Assembler::U32(10, 0, g_World.tick + ahead)).Op({0, 0}).Op({255});
        const uint16_t slot = Start(s.Build(), 2);
        Run();
        EXPECT_EQ(Live(slot), lives) << ahead;
        if (lives) {
            EXPECT_EQ(g_EventQueue.GetEvent(slot)->due, g_World.tick + ahead);
        }
    }
}

TEST_F(MissionInterpreterTest, DivisionByZeroGivesZeroAndRegisterIndirection) {
    Assembler s(6);
    s.Op(Assembler::U32(10, 0, 10))
        .Op({14, 0, 1, 2})            // r2 = 10 / r1(0) = 0
        .Op(Assembler::U32(10, 3, 0)) // r3 = 0: names register 0
        .Op({88, 3, 4})               // r4 = register r3 = 10
        .Op(Assembler::U32(10, 5, 99))
        .Op({88, 5, 1})               // register 99 does not exist: r1 = -1
        .Op(Assembler::U32(10, 3, 1)) // tomorrow: a start again today would run at once
        .Op({254, 3});                // start again in r3 (1) days
    const uint16_t slot = Start(s.Build(), 6);
    Run();
    ASSERT_TRUE(Live(slot));
    EXPECT_EQ(R(slot, 2), 0);
    EXPECT_EQ(R(slot, 4), 10);
    EXPECT_EQ(R(slot, 1), -1);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->U16(MISSION_NEXT_COMMAND), 0);
}

TEST_F(MissionInterpreterTest, HostileScriptsEndCleanly) {
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> ops;
    };
    const std::vector<Case> cases = {
        {"register beyond the count", {{10, 9, 1, 0, 0, 0}, {255}}},
        {"jump beyond the instructions", {{29, 50, 0}, {255}}},
        {"wait jumping nowhere", {{253, 0, 9, 0}}},
        {"operand past the end of the script", {{10, 0}}},
        {"endless loop", {{29, 0, 0}}},
        {"unknown operation", {{200, 0, 0}}},
        {"letter text outside the script", {{247, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}}},
    };
    for (const Case& c : cases) {
        g_EventQueue.Clear();
        Assembler s(2);
        for (const auto& op : c.ops)
            s.Op(op);
        const uint16_t slot = Start(s.Build(), 2);
        Run();
        EXPECT_FALSE(Live(slot)) << c.what;
        EXPECT_EQ(g_EventQueue.CountOwnedBlocks(), 0u) << c.what;
    }
    // A script too short for its own table.
    g_EventQueue.Clear();
    const uint16_t slot = Start({0, 0, 2, 0, 200, 0, 0, 0}, 2);
    Run();
    EXPECT_FALSE(Live(slot));
}

TEST_F(MissionInterpreterTest, ALetterWithAnswersGoesToEveryHumanWithItsOwnAnswerRegister) {
    Assembler s(24);
    s.Op(Assembler::U32(10, 0, 1))                       // 0: r0 subject, town 1
        .Op(Assembler::U32(10, 2, 0xFFFFFFFFu))          // 1: r2 recipients, every human
        .Op(Assembler::U32(10, 21, g_World.tick + 5000)) // 2: r21 validity
        .Op(Assembler::U32(10, 20, 1000))                // 3: r20 the wait afterwards
        .Op({247, 1, 0, 12, 21, 2, 3, 0, 0, 0, 0, 0})    // 4: kind 1, answers in r12.., 3 answers
        .Op({253, 20, 6, 0})                             // 5
        .Op({255});                                      // 6
    // %K names the guild of the town in r23, %t the town.
    s.AddText(std::string("Title") + '\0' + "Dear %n" + char(22) + ", 100%% sure %y! %K" + char(23) + " of %t" +
              char(23) + '\0' + "Yes" + '\0' + "No" + '\0' + "Maybe" + '\0');
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> script = s.Build(&offsets);
    const uint32_t at = script[4 + 16] | script[4 + 17] << 8;
    for (int b = 0; b < 4; ++b)
        script[at + 8 + b] = uint8_t(offsets[0] >> (8 * b));
    const uint16_t slot = Start(script, 24);
    g_EventQueue.GetMissionWords(slot)[22] = 0; // %n names merchant 0
    g_EventQueue.GetMissionWords(slot)[23] = 1;
    const char* const town = g_NameLists.townNameOf[1];
    const char* const guild = g_NameLists.townSecondTextOf[1];
    g_NameLists.townNameOf[1] = "Hamburg";
    g_NameLists.townSecondTextOf[1] = "Company of the England Travellers";
    Run();
    g_NameLists.townNameOf[1] = town;
    g_NameLists.townSecondTextOf[1] = guild;
    ASSERT_TRUE(Live(slot));
    std::vector<PostedMessage> letters;
    for (const PostedMessage& p : g_MessageQueue.posted)
        if (p.letter.type == BRIEFSINN_MISSION_AMTLICH) letters.push_back(p);
    ASSERT_EQ(letters.size(), 2u) << "two human merchants";
    EXPECT_EQ(letters[0].recipient, 0);
    EXPECT_EQ(letters[1].recipient, 1);
    for (uint32_t i = 12; i < 20; ++i)
        EXPECT_EQ(R(slot, i), 3) << "every answer register waits for its answer";
    EXPECT_EQ(R(slot, 2), 0);
    EXPECT_EQ(R(slot, 3), 1);
    EXPECT_EQ(R(slot, 4), -1);
    // Each copy names its own answer register.
    const PlayerMessage* first = nullptr;
    const PlayerMessage* second = nullptr;
    for (uint32_t m : {0u, 1u}) {
        const uint16_t head = g_World.merchants[m].letterListHead;
        ASSERT_LT(head, g_MessageQueue.GetCapacity());
        (m == 0 ? first : second) = g_MessageQueue.GetMessage(head);
    }
    const uint8_t* h0 = g_MessageQueue.GetMissionHeader(g_World.merchants[0].letterListHead);
    const uint8_t* h1 = g_MessageQueue.GetMissionHeader(g_World.merchants[1].letterListHead);
    ASSERT_TRUE(h0 && h1 && first && second);
    EXPECT_EQ(h1[10], h0[10] + 1);
    uint32_t length = 0;
    const uint8_t* text = g_MessageQueue.GetLetterText(g_World.merchants[0].letterListHead, &length);
    ASSERT_NE(text, nullptr);
    const std::string body(reinterpret_cast<const char*>(text) + 6);
    EXPECT_EQ(body, "Dear ManAa, 100% sure ! Company of the England Travellers of Hamburg")
        << "escapes expand; an unknown one gives nothing";
}

// A letter that asks for attention stops the clock for its reader: after the copies to every
// human went out, for the first of them, whose merchant the recipient register then names.
TEST_F(MissionInterpreterTest, ANotifyingLetterInterruptsForTheMerchantItNames) {
    struct Case {
        uint32_t recipient;
        uint8_t answers;
        uint16_t interrupted;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, 2, 0}, // every human, with answers: the first copy's reader
        {1, 0, 1},           // one merchant
    };
    for (const Case& c : cases) {
        g_Session.Reset();
        g_Session.hotseatClock = 1;
        Assembler s(24);
        s.Op(Assembler::U32(10, 0, 1))                            // 0: r0 subject, town 1
            .Op(Assembler::U32(10, 2, c.recipient))               // 1: r2 the recipients
            .Op(Assembler::U32(10, 21, g_World.tick + 5000))      // 2: r21 validity
            .Op({247, 2, 0, 12, 21, 2, c.answers, 1, 0, 0, 0, 0}) // 3: kind 2, notify
            .Op({255});                                           // 4
        s.AddText(std::string("Title") + '\0' + "Body" + '\0' + "Yes" + '\0' + "No" + '\0');
        std::vector<uint32_t> offsets;
        std::vector<uint8_t> script = s.Build(&offsets);
        const uint32_t at = script[4 + 12] | script[4 + 13] << 8;
        for (int b = 0; b < 4; ++b)
            script[at + 8 + b] = uint8_t(offsets[0] >> (8 * b));
        Start(script, 24);
        Run();
        const InterruptionSlot& slot = g_Session.interruptions[0];
        EXPECT_EQ(slot.merchant, c.interrupted) << "recipient " << static_cast<int32_t>(c.recipient);
        EXPECT_EQ(slot.kind, 18);
        EXPECT_EQ(slot.placeY, 1) << "the subject town";
    }
    g_Session.Reset();
}

TEST_F(MissionInterpreterTest, OperationsOnTownsShipsAndTheCooldownTable) {
    g_World.towns[1].goods.stock[0] = 3000; // one and a half loads
    const uint16_t ship = MakeScriptShip();
    Assembler s(24);
    s.Op(Assembler::U32(10, 0, 1))              // 0: r0 town 1
        .Op(Assembler::U32(10, 1, 0))           // 1: r1 good 0
        .Op(Assembler::U32(10, 2, 0xFFFFFFFBu)) // 2: r2 = -5 loads
        .Op({76, 0, 1, 2, 3})                   // 3: r3 = loads moved
        .Op(Assembler::U32(10, 4, ship))        // 4: r4 the ship
        .Op(Assembler::U32(10, 5, 1000))        // 5: r5 = 1000 loads
        .Op({244, 4, 1, 5})                     // 6: as much as fits
        .Op(Assembler::U32(10, 8, 2))           // 7: cooldown size 2
        .Op(Assembler::U32(10, 9, 77))          // 8: key 77
        .Op(Assembler::U32(10, 10, 1000))       // 9: interval
        .Op({60, 12, 8, 9, 10, 11})             // 10: r11 = 1 (a slot is taken)
        .Op({60, 12, 8, 9, 10, 6})              // 11: r6 = 0 (still running)
        .Op(Assembler::U32(10, 20, 5000))       // 12
        .Op({253, 20, 14, 0})                   // 13
        .Op({255});                             // 14
    const uint16_t slot = Start(s.Build(), 24);
    Run();
    ASSERT_TRUE(Live(slot));
    EXPECT_EQ(R(slot, 3), 1) << "a loss beyond the stock empties it";
    EXPECT_EQ(g_World.towns[1].goods.stock[0], 0);
    const CShip& sh = g_FleetManager.ships[ship];
    EXPECT_LE(sh.load, sh.capacity);
    EXPECT_EQ(sh.cargo[0] % 2000, 0);
    EXPECT_GT(sh.cargo[0], 0);
    EXPECT_EQ(R(slot, 11), 1);
    EXPECT_EQ(R(slot, 6), 0);
    EXPECT_EQ(R(slot, 12), static_cast<int32_t>(g_World.tick));
    EXPECT_EQ(R(slot, 14), 77);
}

TEST_F(MissionInterpreterTest, APlagueIsStartedByCommandOnTheHostOnly) {
    for (uint32_t player : {1u, 0u}) {
        g_EventQueue.Clear();
        g_Session.outgoing.Init();
        g_Session.localPlayerId = static_cast<int32_t>(player);
        Assembler s(4);
        s.Op(Assembler::U32(10, 0, 2))
            .Op({236, 0})
            .Op(Assembler::U32(10, 1, 100))
            .Op({253, 1, 4, 0})
            .Op({255});
        Start(s.Build(), 4);
        Run();
        EXPECT_EQ(g_Session.outgoing.count, player == 0 ? 1u : 0u);
    }
    const GameCommand c = g_Session.outgoing.commands[0];
    EXPECT_EQ(c.type, uint32_t(CMD_START_PLAGUE));
    EXPECT_EQ(c.GetByte(4 + 14), 2);
    // The starting day rides where the command reads it, one to four days ahead.
    EXPECT_GE(c.GetU16(16), g_World.dayOfYear + 1);
    EXPECT_LE(c.GetU16(16), g_World.dayOfYear + 4);
    EXPECT_EQ(c.GetU16(12), 0) << "nobody killed yet";
    g_Session.outgoing.Init();
}

TEST_F(MissionInterpreterTest, ShipsAreChosenByRoomStrengthAndTheConvoyRule) {
    const uint16_t small = MakeScriptShip();
    const uint16_t big = MakePortShip(0, 1);
    g_FleetManager.ships[big].capacity = 40000;
    for (uint16_t s : {small, big}) {
        g_FleetManager.ships[s].nextOfOwner = g_World.merchants[0].firstShip;
        g_World.merchants[0].firstShip = s;
        g_FleetManager.ships[s].state = 0;
        g_FleetManager.ships[s].RecalcLoad();
    }
    g_FleetManager.ships[big].weaponStrength = 10;
    g_FleetManager.ships[small].weaponStrength = 300;
    Assembler s(16);
    s.Op(Assembler::U32(10, 0, 0))      // r0 merchant 0
        .Op(Assembler::U32(10, 1, 1))   // r1 town 1
        .Op({43, 0, 1, 2, 3})           // r2 most room, r3 room in loads / 2000
        .Op({85, 0, 1, 4})              // r4 strongest
        .Op(Assembler::U32(10, 5, 50))  // more than 50 barrels of room
        .Op({116, 0, 1, 5, 6, 7})       // r6 the last fitting ship
        .Op(Assembler::U32(10, 8, 9))   // merchant 9: none
        .Op({85, 8, 1, 9})              // r9 = -1
        .Op(Assembler::U32(10, 15, 50)) // wait
        .Op({253, 15, 10, 0})
        .Op({255});
    const uint16_t slot = Start(s.Build(), 16);
    Run();
    ASSERT_TRUE(Live(slot));
    EXPECT_EQ(R(slot, 2), big);
    EXPECT_EQ(R(slot, 3), (g_FleetManager.ships[big].capacity - g_FleetManager.ships[big].load) / 2000);
    EXPECT_EQ(R(slot, 4), small);
    EXPECT_EQ(R(slot, 6), big) << "only the big ship has more than 10000 units free";
    EXPECT_EQ(R(slot, 9), -1);
}

TEST_F(MissionInterpreterTest, APirateHuntAsksWhetherThePirateStillSails) {
    // A pirate ship under a named captain, and the key a script holds of him.
    const uint16_t pirate = MakePortShip(255, 1);
    const uint16_t record = g_FleetManager.ships[pirate].captain;
    PersonRecord& p = *g_FleetManager.GetPerson(record);
    p.firstName = 12;
    p.familyName = 34;
    const uint32_t key = record | (12u << 24) | (34u << 16);
    struct Case {
        const char* what;
        uint8_t state;
        uint32_t key;
        bool captureLetter;
        int32_t expected;
    };
    const Case cases[] = {
        {"he still sails", SHIP_PIRATE, key, false, 0},
        {"his ship is no pirate any more", 0, key, false, 1},
        {"the record names someone else", SHIP_PIRATE, key ^ (1u << 24), false, 1},
        {"the merchant took him", SHIP_PIRATE, key, true, 2},
    };
    for (const Case& c : cases) {
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        g_FleetManager.ships[pirate].state = c.state;
        if (c.captureLetter) {
            PlayerMessage kill;
            kill.type = BRIEFSINN_PIRATENKILL;
            kill.SetU16(8, static_cast<uint16_t>(12 * 256 + 34));
            kill.SetU16(10, record);
            g_MessageQueue.Post(0, kill);
        }
        Assembler s(8);
        s.Op(Assembler::U32(10, 0, 0))
            .Op(Assembler::U32(10, 1, c.key))
            .Op({44, 0, 1, 2})
            .Op(Assembler::U32(10, 7, 50))
            .Op({253, 7, 5, 0})
            .Op({255});
        const uint16_t slot = Start(s.Build(), 8);
        Run();
        ASSERT_TRUE(Live(slot)) << c.what;
        EXPECT_EQ(R(slot, 2), c.expected) << c.what;
    }
}

TEST_F(MissionInterpreterTest, StrongShipsHeldShipsAndATownsWeek) {
    const uint16_t weak = MakeScriptShip();
    const uint16_t strong = MakePortShip(0, 1);
    for (uint16_t sh : {weak, strong}) {
        g_FleetManager.ships[sh].nextOfOwner = g_World.merchants[0].firstShip;
        g_World.merchants[0].firstShip = sh;
    }
    // Merchant 1 owns the fleet's weakest ship: the reference lies between.
    const uint16_t other = MakePortShip(1, 1);
    g_World.merchants[1].firstShip = other;
    g_FleetManager.ships[other].weaponStrength = 20;
    g_FleetManager.ships[weak].weaponStrength = 40;
    g_FleetManager.ships[strong].weaponStrength = 400;
    g_World.towns[1].consumedToday[GOOD_BEER] = 200;
    g_World.towns[1].goods.demand[GOOD_BEER] = 400;
    Assembler s(16);
    s.Op(Assembler::U32(10, 0, 0))      // r0 merchant 0
        .Op({16, 0, 1})                 // r1 his ship above the reference
        .Op(Assembler::U32(10, 2, 1))   // r2 merchant 1
        .Op({16, 2, 3})                 // r3 none above: his strongest
        .Op(Assembler::U32(10, 4, 9))   // r4 no merchant
        .Op({16, 4, 5})                 // r5 = -1
        .Op(Assembler::U32(10, 6, weak))
        .Op(Assembler::U32(10, 7, 1))
        .Op({58, 6, 7})                 // hold the weak ship twice
        .Op({58, 6, 7})
        .Op(Assembler::U32(10, 7, 0))
        .Op({58, 6, 7})                 // and let it go once
        .Op(Assembler::U32(10, 8, 1))   // r8 town 1
        .Op(Assembler::U32(10, 9, GOOD_BEER))
        .Op({82, 8, 9, 10})             // r10 the town's week of beer, in barrels
        .Op(Assembler::U32(10, 11, 0xFFFFFFF6u))
        .Op({230, 8, 11})               // every mood of town 1 = -10
        .Op(Assembler::U32(10, 15, 50))
        .Op({253, 15, 19, 0})
        .Op({255});
    const uint16_t slot = Start(s.Build(), 16);
    Run();
    ASSERT_TRUE(Live(slot));
    EXPECT_EQ(R(slot, 1), strong);
    EXPECT_EQ(R(slot, 3), other);
    EXPECT_EQ(R(slot, 5), -1);
    EXPECT_EQ(g_FleetManager.ships[weak].holdBack, 1);
    EXPECT_EQ(R(slot, 10), 600 * 7 / GetSaleUnit(GOOD_BEER));
    for (int16_t mood : g_World.towns[1].satisfaction)
        EXPECT_EQ(mood, -10);
}

} // namespace

namespace {

// The town named by a line of the town-name file: of two towns with that name the later one,
// as the name lists answer it; a name no town carries gives -1.
TEST_F(MissionInterpreterTest, TheTownOfANameIsTheLaterOfTwoNamesakes) {
    uint32_t line = 0;
    while (line < 40 && !(g_NameLists.GetTownLine(line) && g_NameLists.townNameOf[1] &&
                          std::strcmp(g_NameLists.GetTownLine(line), g_NameLists.townNameOf[1]) == 0))
        ++line;
    ASSERT_LT(line, 40u);
    uint32_t unused = 0;
    while (unused < 40) {
        bool carried = false;
        for (uint32_t t = 0; t < g_World.townCount; ++t)
            carried |= g_NameLists.GetTownLine(unused) && g_NameLists.townNameOf[t] &&
                       std::strcmp(g_NameLists.GetTownLine(unused), g_NameLists.townNameOf[t]) == 0;
        if (!carried && g_NameLists.GetTownLine(unused)) break;
        ++unused;
    }
    ASSERT_LT(unused, 40u);
    const char* renamed = g_NameLists.townNameOf[3];
    g_NameLists.townNameOf[3] = g_NameLists.townNameOf[1]; // town 3 took town 1's name
    struct Case {
        uint32_t line;
        int32_t town;
    };
    for (const Case c : {Case{line, 3}, Case{unused, -1}}) {
        g_EventQueue.Clear();
        Assembler a(4);
        // The run waits after the query, so that its registers can be read.
        a.Op(Assembler::U32(10, 1, c.line))
            .Op({101, 1, 2})
            .Op(Assembler::U32(10, 3, 100000))
            .Op({253, 3, 4, 0})
            .Op({255});
        const uint16_t slot = Start(a.Build(), 4);
        Run();
        ASSERT_TRUE(Live(slot));
        EXPECT_EQ(R(slot, 2), c.town) << c.line;
    }
    g_NameLists.townNameOf[3] = renamed;
}

} // namespace
