// A whole world left to run on its own: a new single-player game on the standard map with the
// goal "score after the years", the computer merchants' and the host's commands executed step by
// step as the lockstep would, its sea battles advancing on the game's time, for a number of years
// (LIVING_WORLD_YEARS; ten by default, three under the address sanitizer). A scripted player holds
// a feast, sends a traveller, accepts a delivery order, sends a wagon and hires a burglar once a
// year, and takes on the Alderman's tasks against the pirates (a war ship for the hunts, a
// squadron for the nests). Prints what the world did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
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
#include "commands/handlers/ConvoyCommands.h"
#include "commands/handlers/OfficeCommands.h"
#include "commands/handlers/SetupCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "commands/handlers/TavernCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "support/BattleClock.h"
#include "support/PirateHunter.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "fleet/Ship.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/ViewNotify.h"
#include "world/NameLists.h"
#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/Tavern.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultYears = 3;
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
    // Events seen to run (moved on or ended) between two looks, by type, and of those the
    // ones that ended (their slot freed or given to another event).
    std::map<uint32_t, uint32_t> events;
    std::map<uint32_t, uint32_t> ended;
    // Events whose due tick had passed and that were left as they were, by type.
    std::map<uint32_t, uint32_t> stuck;
    // The verdict of the end condition: -1 none yet, else the winner (the merchant count: no one).
    int32_t winner = -1;
    bool won = false;
    std::map<uint32_t, uint32_t> commands;
    std::map<uint32_t, uint32_t> letters;
    // Petitions and extension requests posted, by town and issue.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> petitions;
    // Council meetings on a petition's issue that came to their vote, by town and issue.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> decided;
    // Defences the council ordered (command 34 for types 48..53), and workers taken on, by town.
    std::map<uint32_t, uint32_t> defenceOrders;
    std::map<uint32_t, uint32_t> hired;
    // Every year end's image reads back and writes out as the same bytes.
    bool roundTrips = true;
    // Pirate hunts the Alderman set that were won, war-fleet reports that name a ship of the
    // reader's, and towers of a town attack that burnt down.
    PirateWarTally pirateWar;
    uint32_t fleetReportsNamingShips = 0;
};

// The war-fleet reports in the human merchants' letters that name one of the reader's ships,
// each once (by letter slot and date).
void NoteFleetReports(std::set<std::pair<uint32_t, uint32_t>>& seen) {
    const CMessageQueue& q = g_MessageQueue;
    for (uint32_t m = 0; m < g_World.merchantCount; ++m) {
        if (g_World.merchants[m].aiKind != 0) continue;
        uint32_t steps = 0;
        for (uint32_t l = g_World.merchants[m].letterListHead;
             l < q.GetCapacity() && steps++ < q.GetCapacity(); l = q.GetMessage(l)->next) {
            const PlayerMessage& letter = *q.GetMessage(l);
            if (letter.type != BRIEFSINN_MISSION_AMTLICH) continue;
            uint32_t length = 0;
            const uint8_t* text = q.GetLetterText(l, &length);
            if (!text) continue;
            const std::string body(reinterpret_cast<const char*>(text), length);
            if (body.find("The Hanseatic League Council") == std::string::npos) continue;
            if (body.find("Your ship ") == std::string::npos &&
                body.find("The following ships of yours") == std::string::npos &&
                body.find("was seized by crew in your service") == std::string::npos)
                continue;
            seen.insert({l, (uint32_t{letter.year} << 16) | (uint32_t{letter.month} << 8) | letter.day});
        }
    }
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

// The game's end as the window would hear of it.
class EndNotices : public CViewNotify {
public:
    void GameEnded(bool w, uint32_t who) override {
        if (winner >= 0) return;
        won = w;
        winner = static_cast<int32_t>(who);
    }
    bool won = false;
    int32_t winner = -1;
};

uint32_t PlayerMerchant() {
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        if (g_World.merchants[m].aiKind == 0) return m;
    return g_World.merchantCount;
}

// The player's doings of a year, as his screens would post them: a feast in his home town, a
// traveller on his ship, a delivery order there and a wagon on the overland road.
void PostPlayerYear(uint32_t player) {
    CWorld& w = g_World;
    if (player >= w.merchantCount) return;
    CMerchant& me = w.merchants[player];
    const uint8_t home = static_cast<uint8_t>(me.homeTown);
    // A player's fortune would pay for it; the script keeps him solvent.
    me.cash = std::max<int32_t>(me.cash, 500000);
    g_Session.SendCommand(MakeTownFeastCommand(player, w.tick + 3 * TICKS_PER_DAY, home, 0));
    for (uint16_t s = me.firstShip; s < g_FleetManager.GetShipCount();
         s = g_FleetManager.ships[s].nextOfOwner) {
        const CShip& ship = g_FleetManager.ships[s];
        if (ship.currentTown != home) continue;
        const uint8_t to = static_cast<uint8_t>((home + 1) % w.townCount);
        g_Session.SendCommand(MakeSendTravellerCommand(s, 300, w.tick + 20 * TICKS_PER_DAY, home, to));
        break;
    }
    GameCommand order = command_detail::Make(CMD_ACCEPT_DELIVERY_ORDER, 0, w.tick + 60 * TICKS_PER_DAY);
    order.SetByte(4, home);
    order.SetByte(5, GOOD_BEER);
    order.SetU16(14, 5);
    order.SetByte(18, static_cast<uint8_t>(player));
    g_Session.SendCommand(order);
    // The wagon leaves from a kontor of his at one end of the overland road, stocked for it.
    const uint16_t a = FindTownByLetter(12), b = FindTownByLetter(14);
    CKontor* depot = a != 0xFFFF ? w.GetOrCreateKontor(player, a, true) : nullptr;
    if (depot)
        depot->goods.stock[GOOD_BEER] = std::max(depot->goods.stock[GOOD_BEER], 4 * GetSaleUnit(GOOD_BEER));
    if (depot && b != 0xFFFF)
        g_Session.SendCommand(MakeOverlandTripCommand(static_cast<uint8_t>(a), static_cast<uint8_t>(b),
                                                      static_cast<uint8_t>(player), 1, 4, 0, 0, GOOD_BEER,
                                                      0));
}

// A burglar shows himself only in a tavern of a town with three kontors or more, which the
// computer merchants rarely reach in these years: the script has him sit in the tavern of a
// town where a rival open to burglary keeps a kontor, and the player hires him there.
void PostPlayerBurglar(uint32_t player) {
    CWorld& w = g_World;
    for (uint32_t t = 0; t < w.townCount; ++t)
        for (uint32_t m = 0; m < w.merchantCount; ++m) {
            if (m == player || (w.merchants[m].aiKind & 4) || !w.GetOrCreateKontor(m, t, false)) continue;
            w.towns[t].burglar = TAVERN_FREE;
            g_Session.SendCommand(MakeHireBurglarCommand(200000, 5, static_cast<uint16_t>(t),
                                                         static_cast<uint16_t>(player),
                                                         static_cast<uint16_t>(m), 0));
            return;
        }
}

// The Alderman's tasks against the pirates, as a player takes them on. A merchant earns the
// Alderman's trust as a Lord Mayor of good repute, which these years do not bring the player: the
// script grants it, and his yearly visit to the town hall brings the League's task offers up to
// date. He keeps a war ship for the hunt, which the script gives him as the shipyard and the
// weapons dealer would.
void PostPlayerTrust(uint32_t player, uint16_t& hunter) {
    CWorld& w = g_World;
    if (player >= w.merchantCount) return;
    CMerchant& me = w.merchants[player];
    if (!me.aldermanEligible) me.aldermanEligible = 1;
    w.AssignAldermanTask(); // as the town hall does when it opens
    FitOutHunter(player, hunter);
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

    // Takes the world to tick `end` one tick at a time, as the lockstep does: the sea battles take
    // each tick's steps, and what was posted runs before the next tick.
    static void AdvanceTo(uint32_t end, RunResult& r) {
        while (g_World.tick < end) {
            const uint32_t tick = g_World.tick;
            g_World.AdvanceToTick(tick + 1, 0);
            GameCommand steps = MakeBattleAdvanceCommand(BattleStepsAfterTick(tick));
            steps.Execute();
            RunPosted(r);
        }
    }

    RunResult RunWorld(uint32_t years) {
        Clear();
        g_Session.Host(1, false, "", false);
        EndNotices notices;
        SetViewNotify(&notices);
        RunResult r;
        GameSettings settings;
        settings.startYear = 1300;
        settings.priceLevel = 1;
        // Pirates of the first level: their nests stand with a tower (none at level 0).
        settings.pirateLevel = 1;
        // The score decides after the run's years.
        settings.goalKind = 4;
        settings.goalValue = static_cast<uint8_t>(std::min<uint32_t>(years, 10) - 1);
        srand(4322);
        crt::srand(4322);
        std::vector<GameCommand> setUp;
        BuildSetUpCommands(map, settings, false, setUp);
        for (GameCommand& c : setUp)
            if (c.type <= CMD_LAST_GAME_COMMAND) c.Execute();
        GameCommand player = MakeCreatePlayerMerchantCommand(0, 1, 0, 0, 1, 1, 100, 777, 0);
        player.Execute();
        RunPosted(r);
        const uint32_t me = PlayerMerchant();
        std::set<std::pair<uint32_t, uint32_t>> fleetReports;
        uint16_t hunter = SHIP_NONE;
        Squadron squadron;
        const uint32_t startYear = g_World.year;
        // On past the last year to the deadline, a few days after the game's start day, for
        // the verdict.
        const uint32_t verdict = g_World.startTick + years * TICKS_PER_YEAR + 4 * TICKS_PER_DAY;
        for (uint32_t y = 1; y <= years + 1; ++y) {
            const uint32_t yearEnd =
                y <= years ? (startYear + y) * TICKS_PER_YEAR : std::max(verdict, g_World.tick);
            bool playerDone = false;
            while (g_World.tick < yearEnd) {
                if (!playerDone && y <= years && g_World.dayOfYear >= 100) {
                    PostPlayerYear(me);
                    PostPlayerBurglar(me);
                    PostPlayerTrust(me, hunter);
                    FitOutSquadron(me, squadron);
                    RunPosted(r);
                    playerDone = true;
                }
                PostPlayerHunt(me, hunter, squadron);
                RunPosted(r);
                const std::map<uint16_t, EventState> before = ActiveEvents();
                const std::map<uint16_t, std::pair<uint8_t, uint8_t>> meetingsBefore = CouncilMeetings();
                const std::vector<int64_t> workersBefore = WorkersByTown();
                AdvanceTo(std::min(g_World.tick + TICKS_PER_DAY / 4, yearEnd), r);
                const std::map<uint16_t, EventState> after = ActiveEvents();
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
                NoteFleetReports(fleetReports);
                for (const auto& [slot, event] : before) {
                    if (event.due > g_World.tick) continue;
                    const auto it = after.find(slot);
                    if (it == after.end() || it->second.type != event.type) {
                        ++r.events[event.type];
                        ++r.ended[event.type];
                        r.pirateWar.NoteEnded(event);
                    } else if (it->second != event) {
                        ++r.events[event.type];
                    } else if (event.due < g_World.tick) {
                        ++r.stuck[event.type];
                    }
                }
                RunPosted(r);
            }
            if (y > years) break;
            ByteWriter out;
            WriteGameState(out, ClockSpeeds{});
            r.yearImages.push_back(out.Data());
            // The whole game loads back and saves to the same bytes.
            ClockSpeeds speeds{};
            const std::vector<uint8_t> image = out.Data();
            ByteWriter again;
            if (!ReadGameState(image.data(), image.size(), false, speeds)) {
                r.roundTrips = false;
            } else {
                WriteGameState(again, speeds);
                if (again.Data() != image) r.roundTrips = false;
            }
        }
        for (const PostedMessage& p : g_MessageQueue.posted)
            ++r.letters[p.letter.type];
        r.fleetReportsNamingShips = static_cast<uint32_t>(fleetReports.size());
        r.winner = notices.winner;
        r.won = notices.won;
        SetViewNotify(nullptr);
        return r;
    }

    std::filesystem::path previous;
    bool dataLoaded = false;
    CMapDefinition map;
};

uint32_t Count(const std::map<uint32_t, uint32_t>& m, uint32_t key) {
    const auto it = m.find(key);
    return it == m.end() ? 0 : it->second;
}

TEST_F(LivingWorldTest, TheWorldLivesOnItsOwnAndAlikeOnEveryRun) {
    ASSERT_TRUE(dataLoaded);
    const uint32_t years = Years();
    const RunResult first = RunWorld(years);
    std::printf("after %u years\n  event    runs  ended\n", years);
    for (const auto& [type, n] : first.events)
        std::printf("  %7u  %5u  %5u\n", type, n, Count(first.ended, type));
    std::printf("  command  count\n");
    for (const auto& [type, n] : first.commands)
        std::printf("  %7u  %u\n", type, n);
    std::printf("  letter   count\n");
    for (const auto& [type, n] : first.letters)
        std::printf("  %7u  %u\n", type, n);
    PrintTowns(first);

    // What a player would read of these years.
    struct Line {
        const char* what;
        uint32_t n;
    };
    const Line lines[] = {
        {"Lord Mayors elected", Count(first.letters, BRIEFSINN_MEISTERWAHL_CHRONIK)},
        {"Aldermen elected", Count(first.letters, BRIEFSINN_ELDERWAHL_CHRONIK)},
        {"loans collected", Count(first.ended, EREIGNIS_KREDITE)},
        {"fires", Count(first.letters, BRIEFSINN_FEUER)},
        {"plagues", Count(first.letters, BRIEFSINN_PEST)},
        {"weddings", Count(first.ended, EREIGNIS_SPIELERHEIRAT)},
        {"storms", Count(first.commands, CMD_PLACE_WEATHER)},
        {"feasts", Count(first.ended, EREIGNIS_STADTFEST)},
        {"travellers", Count(first.ended, EREIGNIS_REISENDER)},
        {"delivery orders", Count(first.ended, EREIGNIS_LIEFERUNG)},
        {"wagon trips", Count(first.ended, EREIGNIS_GEBURTSTAG)},
        {"burglaries", Count(first.ended, EREIGNIS_EINBRECHER)},
        {"Alderman tasks taken", Count(first.commands, CMD_ALDERMAN_TASK)},
        {"pirate hunts won", first.pirateWar.huntsWon},
        {"war-fleet reports naming ships", first.fleetReportsNamingShips},
        {"attack towers burnt", first.pirateWar.attackTowersBurnt},
    };
    std::printf("  the world in %u years\n", years);
    for (const Line& l : lines)
        std::printf("  %-22s %u\n", l.what, l.n);
    if (first.winner < 0)
        std::printf("  the game has not ended\n");
    else if (first.winner >= static_cast<int32_t>(g_World.merchantCount))
        std::printf("  the game ended without a winner\n");
    else
        std::printf("  the game ended; winner merchant %d%s\n", first.winner,
                    first.won ? " (the player)" : "");
    for (const auto& [type, n] : first.stuck)
        std::printf("  left unchanged when due: type %u, %u times\n", type, n);

    EXPECT_TRUE(first.roundTrips);
    EXPECT_TRUE(first.stuck.empty());
    // The computer merchants and the control step act: commands flow without any player.
    EXPECT_GT(first.commands.size(), 3u);
    EXPECT_GT(first.letters.size(), 1u);
    EXPECT_GT(first.letters.count(BRIEFSINN_MEISTERWAHL_CHRONIK), 0u);
    EXPECT_GT(Count(first.commands, CMD_PLACE_WEATHER), 0u);
    // Loans fall due, merchants marry, and what the player set going ran its course. (Fires
    // and plagues are a matter of chance: printed, not required. So are the war-fleet reports
    // naming ships: the computer Alderman's diets never name a war fleet.)
    for (uint32_t type : {EREIGNIS_KREDITE, EREIGNIS_SPIELERHEIRAT, EREIGNIS_STADTFEST, EREIGNIS_REISENDER,
                          EREIGNIS_LIEFERUNG, EREIGNIS_GEBURTSTAG, EREIGNIS_EINBRECHER})
        EXPECT_GT(Count(first.ended, type), 0u) << "event type " << type;
    for (uint32_t type : {EREIGNIS_BM_WAHL, EREIGNIS_CONTROL, EREIGNIS_HANDLER, EREIGNIS_KAPITAENUPDATE,
                          EREIGNIS_AELDERMANNWAHL, EREIGNIS_STADTLOGIK, EREIGNIS_NEUES_KONTOR,
                          EREIGNIS_NEUES_SCHIFF, EREIGNIS_NEUES_GEWERBE, EREIGNIS_PFEFFER,
                          EREIGNIS_WETTERKONTROLLE, EREIGNIS_STADTFEST, EREIGNIS_GEBURTSTAG})
        EXPECT_GT(first.events.count(type), 0u) << "event type " << type;
    // The player took on the Alderman's tasks against the pirates.
    EXPECT_GT(Count(first.commands, CMD_ALDERMAN_TASK), 0u);
    EXPECT_GT(Count(first.commands, CMD_ATTACK_SHIP), 0u);
    // His boarders take the hunted pirate, which fulfils the task (the shorter sanitizer run may
    // end before a hunt comes to boarding); in the ten years his squadron also shoots a nest's
    // tower down, and it burns.
    if (years >= 10) {
        EXPECT_GT(first.pirateWar.huntsWon, 0u);
        EXPECT_GT(first.pirateWar.attackTowersBurnt, 0u);
    }
    // The score decided at the deadline: a winner, and one who is a merchant.
    EXPECT_GE(first.winner, 0) << "the end condition gave no verdict";
    EXPECT_LT(first.winner, static_cast<int32_t>(g_World.merchantCount));

    const RunResult second = RunWorld(years);
    ASSERT_EQ(second.yearImages.size(), first.yearImages.size());
    for (size_t y = 0; y < first.yearImages.size(); ++y)
        EXPECT_EQ(second.yearImages[y], first.yearImages[y]) << "year " << y + 1;
}

} // namespace
