// A whole world left to run on its own: a new single-player game on the standard map, the
// computer merchants' and the host's commands executed step by step as the lockstep would, for
// a number of years (LIVING_WORLD_YEARS; ten by default, two under the address sanitizer).
// Prints what the world did.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "2DLib/IniCache.h"
#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/CommandBlock.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "commands/handlers/SetupCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/NameLists.h"
#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultYears = 2;
#else
constexpr int kDefaultYears = 10;
#endif

uint32_t Years() {
    const char* v = std::getenv("LIVING_WORLD_YEARS");
    const int n = v ? std::atoi(v) : kDefaultYears;
    return static_cast<uint32_t>(n > 0 && n < 100 ? n : kDefaultYears);
}

struct RunResult {
    std::vector<std::vector<uint8_t>> yearImages;
    // Events seen to run (moved on or ended) between two looks, by type.
    std::map<uint32_t, uint32_t> events;
    std::map<uint32_t, uint32_t> commands;
    std::map<uint32_t, uint32_t> letters;
    // Petitions and extension requests posted, by town and issue.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> petitions;
    // Council meetings on a petition's issue that came to their vote, by town and issue.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> decided;
    // Defences the council ordered (command 34 for types 48..53), and workers taken on, by town.
    std::map<uint32_t, uint32_t> defenceOrders;
    std::map<uint32_t, uint32_t> hired;
    bool roundTrips = true;
    // Every year end's image reads back and writes out as the same bytes.
    bool imagesRoundTrip = true;
};

std::vector<uint8_t> EventBytes() {
    ByteWriter out;
    g_EventQueue.Save(out);
    return out.Data();
}
std::vector<uint8_t> LetterBytes() {
    ByteWriter out;
    g_MessageQueue.Save(out);
    return out.Data();
}

// Every active event by slot: its due tick and type.
std::map<uint16_t, std::pair<uint32_t, uint16_t>> ActiveEvents() {
    std::map<uint16_t, std::pair<uint32_t, uint16_t>> out;
    const CEventQueue& q = g_EventQueue;
    for (uint16_t s = q.GetHead(); s < q.GetCapacity() && out.size() < q.GetCapacity();
         s = q.GetEvent(s)->next)
        out[s] = {q.GetEvent(s)->due, q.GetEvent(s)->type};
    return out;
}

// The council meetings under way by slot: their town and issue.
std::map<uint16_t, std::pair<uint8_t, uint8_t>> CouncilMeetings() {
    std::map<uint16_t, std::pair<uint8_t, uint8_t>> out;
    const CEventQueue& q = g_EventQueue;
    for (uint16_t s = q.GetHead(); s < q.GetCapacity() && out.size() < q.GetCapacity();
         s = q.GetEvent(s)->next)
        if (q.GetEvent(s)->type == EREIGNIS_STADTRATSSITZUNG)
            out[s] = {q.GetEvent(s)->U8(12), q.GetEvent(s)->U8(13)};
    return out;
}

// The workers of every town's own businesses and of the production slots in it.
std::vector<int64_t> WorkersByTown() {
    const CWorld& w = g_World;
    std::vector<int64_t> out(w.townCount, 0);
    for (uint32_t i = 0; i < w.townCount; ++i)
        for (const TownBusiness& b : w.towns[i].slots)
            out[i] += b.workers;
    for (uint32_t s = 0; s < w.productionSlotCapacity; ++s)
        if (w.productionSlots[s].town < w.townCount)
            out[w.productionSlots[s].town] += w.productionSlots[s].workers;
    return out;
}

// Dwelling places of the finished houses of a chain, by class, and the number of such houses.
void CountHouses(const CTown& t, uint32_t head, uint32_t places[3], uint32_t houses[3]) {
    for (uint32_t e = head, steps = 0; e < t.buildingCount && steps < t.buildingCount;
         e = t.buildings[e].next, ++steps) {
        const BuildingEntry& b = t.buildings[e];
        if (b.type < 21 || b.type > 29) continue;
        const uint32_t c = (b.type - 21u) / 3u;
        places[c] += c == 0 ? 80 : c == 1 ? 140 : 280;
        ++houses[c];
    }
}

uint32_t CountType(const CTown& t, uint32_t head, uint8_t low, uint8_t high) {
    uint32_t n = 0;
    for (uint32_t e = head, steps = 0; e < t.buildingCount && steps < t.buildingCount;
         e = t.buildings[e].next, ++steps)
        n += t.buildings[e].type >= low && t.buildings[e].type <= high;
    return n;
}

// What every town made of itself: citizens, houses by class and owner against the dwelling
// places, petitions, public buildings and defences.
void PrintTowns(const RunResult& r) {
    const CWorld& w = g_World;
    std::printf("  town  citizens r/w/p/b          housing r/w/p     town houses  merchants' houses"
                "  petitions wall/guard/tax  buildings  defences wall/gate/bomb/cann  wells mines church\n");
    uint32_t traderHouses = 0, petitionsRaised = 0, meetings = 0, defenceOrders = 0, hired = 0, wells = 0;
    for (uint32_t i = 0; i < w.townCount; ++i) {
        const CTown& t = w.towns[i];
        uint32_t townPlaces[3] = {}, townHouses[3] = {}, merchantPlaces[3] = {}, merchantHouses[3] = {};
        CountHouses(t, t.townBuildingsHead, townPlaces, townHouses);
        for (uint32_t k = t.kontorChainHead, steps = 0; k < w.kontorCapacity && steps < w.kontorCapacity;
             k = w.kontors[k].nextInTown, ++steps)
            CountHouses(t, w.kontors[k].firstHouse, merchantPlaces, merchantHouses);
        auto petitions = [&](uint32_t issue) {
            const auto it = r.petitions.find({i, issue});
            return it == r.petitions.end() ? 0u : it->second;
        };
        std::printf("  %4u  %5d %4d %4d %5d %4d  %5u/%5u/%5u  %3u/%3u/%3u  %3u/%3u/%3u  %3u/%3u/%3u"
                    "                     %06x  %4u/%3u/%3u/%3u  %3u %3u %u\n",
                    i, t.population, t.classes[0], t.classes[1], t.classes[2], t.classes[3], t.housing[0],
                    t.housing[1], t.housing[2], townHouses[0], townHouses[1], townHouses[2],
                    merchantHouses[0], merchantHouses[1], merchantHouses[2], petitions(1), petitions(2),
                    petitions(3), t.buildingFlags, CountType(t, t.defencesHead, 54, 54),
                    CountType(t, t.defencesHead, 52, 56) - CountType(t, t.defencesHead, 54, 54),
                    CountType(t, t.defencesHead, 48, 48) + CountType(t, t.defencesHead, 50, 50),
                    CountType(t, t.defencesHead, 49, 49) + CountType(t, t.defencesHead, 51, 51), t.wellCount,
                    CountType(t, t.townBuildingsHead, 47, 47), t.church.level);
        // The day's recount left the dwelling places of every house standing.
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_EQ(t.housing[c], townPlaces[c] + merchantPlaces[c]) << "town " << i << " class " << c;
        // Who lives in the houses, and never more than they hold.
        uint32_t housed[3] = {t.houseOccupants[0], t.houseOccupants[1], t.houseOccupants[2]};
        for (uint32_t k = t.kontorChainHead, steps = 0; k < w.kontorCapacity && steps < w.kontorCapacity;
             k = w.kontors[k].nextInTown, ++steps)
            for (uint32_t c = 0; c < 3; ++c)
                housed[c] += w.kontors[k].tenants[c];
        auto decided = [&](uint32_t issue) {
            const auto it = r.decided.find({i, issue});
            return it == r.decided.end() ? 0u : it->second;
        };
        const uint32_t orders = r.defenceOrders.count(i) ? r.defenceOrders.at(i) : 0;
        const uint32_t taken = r.hired.count(i) ? r.hired.at(i) : 0;
        std::printf(
            "        housed %4u/%4u/%4u  meetings decided %u/%u/%u  defence orders %u  workers taken on %u\n",
            housed[0], housed[1], housed[2], decided(1), decided(2), decided(3), orders, taken);
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_LE(housed[c], t.housing[c]) << "town " << i << " class " << c;
        // The rich and the wealthy are no longer held at a handful: they live in houses.
        EXPECT_GT(housed[0], 11u) << "town " << i;
        EXPECT_GT(housed[1], 11u) << "town " << i;
        traderHouses += merchantHouses[0] + merchantHouses[1] + merchantHouses[2];
        petitionsRaised += petitions(1) + petitions(2) + petitions(3);
        meetings += decided(1) + decided(2) + decided(3);
        defenceOrders += orders;
        hired += taken;
        wells += t.wellCount;
    }
    // Towns petition their councils, which decide; the council orders defences and wells; the
    // computer traders build houses and the towns take on workers.
    EXPECT_GT(petitionsRaised, 0u);
    EXPECT_GT(meetings, 0u);
    EXPECT_GT(defenceOrders, 0u);
    EXPECT_GT(wells, 0u);
    EXPECT_GT(traderHouses, 0u);
    EXPECT_GT(hired, 0u);
}

class LivingWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(KORVADINE_DATA_DIR);
        Clear();
        g_NameLists.LoadAll();
        dataLoaded = CreateSeaNavigation()->Load() && LoadTownMapInfoTable() && map.Load("Standard24");
    }
    void TearDown() override {
        Clear();
        ResetSeaNavigation();
        ResetTownMapInfoTable();
        g_NameLists.Reset();
        g_IniCache.Clear();
        std::filesystem::current_path(previous);
    }
    static void Clear() {
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        g_RouteStore.Free();
        g_EventQueue.Clear();
        g_FleetManager.Reset();
        g_Session.Reset();
        g_MessageQueue.Reset();
        g_World.Reset(0);
        g_StatHistory.Clear();
        g_GameSettings.Reset();
        g_IniCache.Clear();
    }

    // Executes what was posted, as the lockstep does on the next step.
    static void RunPosted(RunResult& r) {
        for (uint32_t round = 0; round < 16; ++round) {
            std::vector<GameCommand> posted;
            for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
                for (uint32_t i = 0; i < b->count; ++i)
                    posted.push_back(b->commands[i]);
            g_Session.outgoing.FreeChain();
            g_Session.outgoing.Init();
            if (posted.empty()) return;
            for (GameCommand& c : posted) {
                if (c.type > CMD_LAST_GAME_COMMAND) continue;
                ++r.commands[c.type];
                if (c.type == CMD_COUNCIL_MATTER) ++r.petitions[{c.GetByte(12), c.GetByte(13)}];
                if (c.type == CMD_CONSTRUCT_BY_TYPE && c.GetByte(8) >= 48 && c.GetByte(8) <= 53)
                    ++r.defenceOrders[c.GetByte(5)];
                c.Execute();
            }
        }
    }

    RunResult RunWorld(uint32_t years) {
        Clear();
        g_Session.Host(1, false, "", false);
        RunResult r;
        GameSettings settings;
        settings.startYear = 1300;
        settings.priceLevel = 1;
        srand(4321);
        crt::srand(4321);
        std::vector<GameCommand> setUp;
        BuildSetUpCommands(map, settings, false, setUp);
        for (GameCommand& c : setUp)
            if (c.type <= CMD_LAST_GAME_COMMAND) c.Execute();
        GameCommand player = MakeCreatePlayerMerchantCommand(0, 1, 0, 0, 1, 1, 100, 777, 0);
        player.Execute();
        RunPosted(r);
        const uint32_t startYear = g_World.year;
        for (uint32_t y = 1; y <= years; ++y) {
            const uint32_t yearEnd = (startYear + y) * TICKS_PER_YEAR;
            while (g_World.tick < yearEnd) {
                const std::map<uint16_t, std::pair<uint32_t, uint16_t>> before = ActiveEvents();
                const std::map<uint16_t, std::pair<uint8_t, uint8_t>> meetingsBefore = CouncilMeetings();
                const std::vector<int64_t> workersBefore = WorkersByTown();
                g_World.AdvanceToTick(std::min(g_World.tick + TICKS_PER_DAY / 4, yearEnd), 0);
                const std::map<uint16_t, std::pair<uint32_t, uint16_t>> after = ActiveEvents();
                const std::map<uint16_t, std::pair<uint8_t, uint8_t>> meetingsAfter = CouncilMeetings();
                for (const auto& [slot, meeting] : meetingsBefore) {
                    const auto it = meetingsAfter.find(slot);
                    if (meeting.second >= 1 && meeting.second <= 3 &&
                        (it == meetingsAfter.end() || it->second != meeting))
                        ++r.decided[{meeting.first, meeting.second}];
                }
                const std::vector<int64_t> workersAfter = WorkersByTown();
                for (size_t t = 0; t < workersAfter.size() && t < workersBefore.size(); ++t)
                    if (workersAfter[t] > workersBefore[t])
                        r.hired[static_cast<uint32_t>(t)] +=
                            static_cast<uint32_t>(workersAfter[t] - workersBefore[t]);
                for (const auto& [slot, event] : before) {
                    const auto it = after.find(slot);
                    if (event.first <= g_World.tick && (it == after.end() || it->second != event))
                        ++r.events[event.second];
                }
                RunPosted(r);
            }
            ByteWriter out;
            WriteGameState(out, ClockSpeeds{});
            r.yearImages.push_back(out.Data());
            // The events and letters load back to the same bytes.
            const std::vector<uint8_t> events = EventBytes(), letters = LetterBytes();
            ClockSpeeds speeds{};
            const std::vector<uint8_t> image = out.Data();
            if (!ReadGameState(image.data(), image.size(), false, speeds) || EventBytes() != events ||
                LetterBytes() != letters)
                r.roundTrips = false;
            ByteWriter again;
            WriteGameState(again, speeds);
            if (again.Data() != image) r.imagesRoundTrip = false;
        }
        for (const PostedMessage& p : g_MessageQueue.posted)
            ++r.letters[p.letter.type];
        return r;
    }

    std::filesystem::path previous;
    bool dataLoaded = false;
    CMapDefinition map;
};

TEST_F(LivingWorldTest, TheWorldLivesOnItsOwnAndAlikeOnEveryRun) {
    ASSERT_TRUE(dataLoaded);
    const uint32_t years = Years();
    const RunResult first = RunWorld(years);
    std::printf("after %u years\n  event    runs\n", years);
    for (const auto& [type, n] : first.events)
        std::printf("  %7u  %u\n", type, n);
    std::printf("  command  count\n");
    for (const auto& [type, n] : first.commands)
        std::printf("  %7u  %u\n", type, n);
    std::printf("  letter   count\n");
    for (const auto& [type, n] : first.letters)
        std::printf("  %7u  %u\n", type, n);
    PrintTowns(first);
    EXPECT_TRUE(first.roundTrips);
    EXPECT_TRUE(first.imagesRoundTrip);
    // The computer merchants and the control step act: commands flow without any player.
    EXPECT_GT(first.commands.size(), 3u);
    EXPECT_GT(first.letters.size(), 1u);
    // The towns elect their Lord Mayors; the computer merchants and the control step run.
    EXPECT_GT(first.letters.count(BRIEFSINN_MEISTERWAHL_CHRONIK), 0u);
    for (uint32_t type : {EREIGNIS_BM_WAHL, EREIGNIS_CONTROL, EREIGNIS_HANDLER, EREIGNIS_KAPITAENUPDATE,
                          EREIGNIS_AELDERMANNWAHL, EREIGNIS_STADTLOGIK, EREIGNIS_NEUES_KONTOR,
                          EREIGNIS_NEUES_SCHIFF, EREIGNIS_NEUES_GEWERBE, EREIGNIS_PFEFFER})
        EXPECT_GT(first.events.count(type), 0u) << "event type " << type;

    const RunResult second = RunWorld(years);
    ASSERT_EQ(second.yearImages.size(), first.yearImages.size());
    for (size_t y = 0; y < first.yearImages.size(); ++y)
        EXPECT_EQ(second.yearImages[y], first.yearImages[y]) << "year " << y + 1;
}

} // namespace
