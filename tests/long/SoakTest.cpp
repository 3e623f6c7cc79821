// Ten years of the standard game, its sea battles advancing on the game's time, on two machines
// in separate processes: the host plays a scripted merchant (buying, sailing, selling, building,
// and taking on the Alderman's tasks against the pirates with a war ship and a squadron) and
// feeds each quarter day's commands to the other machine, as the lockstep would; both compare
// their games at every month end. A third process loads the host's saves at several month ends,
// each into a fresh world, and plays on with the same commands.
// The years come from KORVADINE_SOAK_YEARS (default ten).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/SaveCompare.h"
#include "commands/StandardGame.h"
#include "commands/handlers/ConstructionCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "support/BattleClock.h"
#include "support/PirateHunter.h"
#include "world/BuildingTypes.h"
#include "world/Goods.h"
#include "world/PriceTable.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSeed = 4715;
// Pirates of the first level: their nests stand with a tower (none at level 0).
constexpr uint8_t kPirateLevel = 1;
// The machines exchange a block of commands every quarter day: the hunter closes in on a pirate
// and attacks him within the day.
constexpr uint32_t kBlocksPerDay = 4;
constexpr uint32_t kBlockTicks = TICKS_PER_DAY / kBlocksPerDay;
// The month ends (counted from the hand-over) at which the host keeps a save for the resumed
// machine, and how long that machine plays on from each.
constexpr uint32_t kResumeMonths[] = {2, 37, 98};
constexpr uint32_t kResumeSpan = 24;

uint32_t Years() {
    const char* v = std::getenv("KORVADINE_SOAK_YEARS");
    const long years = v ? std::strtol(v, nullptr, 10) : 0;
    return years > 0 ? static_cast<uint32_t>(years) : 10;
}

// One line per month end: the day, the whole image's hash, then each section's.
std::string MonthLine(uint32_t day) {
    std::ostringstream line;
    line << day << ' ' << Digest(Image());
    for (const std::vector<uint8_t>& s : Sections())
        line << ' ' << Digest(s);
    return line.str();
}

// The scripted merchant: his first ship carries the good his home town holds most of to one of
// the three towns nearest home in turn, sells it there and comes back; every ninety days he
// orders a business at home when one can be had.
class ScriptedMerchant {
public:
    size_t buys = 0, sells = 0, builds = 0;
    // His trading ship: the first he had (the war ships come later).
    uint16_t trader = SHIP_NONE;

    void Decide(uint32_t day, std::vector<GameCommand>& out) {
        const uint16_t me = g_Session.localMerchantIndex;
        if (me >= g_World.merchantCount) return;
        CMerchant& merchant = g_World.merchants[me];
        const uint8_t home = merchant.homeTown;
        if (home >= g_World.townCount) return;
        // Until his first business stands he looks every fortnight: the town may lack a
        // material for a while.
        if (day % (builds ? 90 : 15) == 0) OrderBusiness(me, home, out);
        const uint16_t s = trader;
        if (s >= g_FleetManager.shipCapacity || g_FleetManager.ships[s].owner != me) return;
        const CShip& ship = g_FleetManager.ships[s];
        if (ship.state != SHIP_IDLE || ship.currentTown >= g_World.townCount) return;
        const uint8_t at = ship.currentTown;
        bool laden = false;
        for (uint16_t g = 0; g < kGoodCount; ++g)
            laden |= ship.cargo[g] > 0;
        if (at != home) {
            for (uint16_t g = 0; g < kGoodCount; ++g)
                if (ship.cargo[g] > 0) {
                    out.push_back(MakeShipSellCommand(ship.cargo[g], g, s, at));
                    ++sells;
                }
            out.push_back(MakeSailShipCommand(s, home));
            return;
        }
        if (!laden) {
            const CTown& town = g_World.towns[home];
            uint16_t good = 0;
            for (uint16_t g = 0; g < 20; ++g)
                if (GetSaleUnit(g) == kLoadUnits && town.goods.stock[g] > town.goods.stock[good]) good = g;
            const int32_t amount =
                std::min(5 * kLoadUnits, town.goods.stock[good] / 2 / kLoadUnits * kLoadUnits);
            if (amount <= 0 || GetPurchasePrice(good, town, amount) > merchant.cash / 2) return;
            out.push_back(MakeShipBuyCommand(amount, good, s, home));
            ++buys;
        }
        out.push_back(MakeSailShipCommand(s, NextDestination(home)));
    }

private:
    uint8_t NextDestination(uint8_t home) {
        std::vector<uint8_t> towns;
        for (uint8_t t = 0; t < g_World.townCount; ++t)
            if (t != home) towns.push_back(t);
        std::sort(towns.begin(), towns.end(), [&](uint8_t a, uint8_t b) {
            const uint8_t da = g_World.GetTownDistance(home, a), db = g_World.GetTownDistance(home, b);
            return da != db ? da < db : a < b;
        });
        const uint8_t to = towns[m_voyage % std::min<size_t>(3, towns.size())];
        ++m_voyage;
        return to;
    }

    void OrderBusiness(uint16_t me, uint8_t home, std::vector<GameCommand>& out) {
        CTown& town = g_World.towns[home];
        // A trading office first: businesses go up beside one.
        const bool office = g_World.GetOrCreateKontor(me, home, false) != nullptr;
        for (uint32_t t = office ? 4 : 0; t <= (office ? 20u : 0u); ++t) {
            if (t == 5) continue;
            ConstructionQuote quote;
            quote.type = static_cast<uint16_t>(t);
            quote.merchant = me;
            uint32_t x = 255, y = 255;
            if (!town.QuoteConstruction(quote) || quote.totalCost > g_World.merchants[me].cash ||
                !town.plotMap.FindPlot(x, y, t, 0, 0))
                continue;
            out.push_back(MakeConstructCommand(false, static_cast<uint8_t>(me), home, static_cast<uint8_t>(x),
                                               static_cast<uint8_t>(y), static_cast<uint8_t>(t), 0));
            ++builds;
            return;
        }
    }

    uint32_t m_voyage = 0;
};

// A day's block of commands on the wire: the count, then the fixed-size records.
bool WriteBlock(std::ostream& out, const std::vector<GameCommand>& block) {
    const uint32_t n = static_cast<uint32_t>(block.size());
    out.write(reinterpret_cast<const char*>(&n), sizeof n);
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n * sizeof(GameCommand)));
    out.flush();
    return bool(out);
}

bool ReadBlock(std::istream& in, std::vector<GameCommand>& block) {
    uint32_t n = 0;
    if (!in.read(reinterpret_cast<char*>(&n), sizeof n) || n > 1u << 20) return false;
    block.assign(n, GameCommand{});
    return bool(in.read(reinterpret_cast<char*>(block.data()), std::streamsize(n * sizeof(GameCommand))));
}

// What the computer merchants posted during the day, taken out of the outgoing block.
std::vector<GameCommand> TakePosted() {
    std::vector<GameCommand> posted;
    for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
        for (uint32_t i = 0; i < b->count; ++i)
            if (b->commands[i].type <= CMD_LAST_GAME_COMMAND) posted.push_back(b->commands[i]);
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    return posted;
}

void RunBlock(std::vector<GameCommand>& block) {
    for (GameCommand& c : block)
        c.Execute();
}

bool MonthEnded() {
    return GetDateFromTick(g_World.tick).day == 1;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- The machines: one process each, started by the test below ----

// The player's war ships, granted on every machine alike.
struct WarShips {
    uint16_t hunter = SHIP_NONE;
    Squadron squadron;
};

// What the script grants the player every year, on every machine at the same point of the day
// (only the commands the host posts reach the game): a player's fortune would pay his war
// ships' crews, and he fits out a new war ship or squadron for one lost.
void GrantYear(WarShips& war) {
    if (g_World.dayOfYear != 100) return;
    const uint16_t me = g_Session.localMerchantIndex;
    CMerchant& merchant = g_World.merchants[me];
    merchant.cash = std::max<int32_t>(merchant.cash, 500000);
    FitOutHunter(me, war.hunter);
    FitOutSquadron(me, war.squadron);
}

// The war ships beside a save, for the machine that resumes from it.
void WriteWarShips(const fs::path& path, const WarShips& war) {
    std::ofstream out(path);
    out << war.hunter << ' ' << war.squadron.leader << ' ' << war.squadron.escorts.size();
    for (uint16_t e : war.squadron.escorts)
        out << ' ' << e;
    out << '\n';
}

bool ReadWarShips(const fs::path& path, WarShips& war) {
    std::ifstream in(path);
    size_t n = 0;
    if (!(in >> war.hunter >> war.squadron.leader >> n) || n > kSquadronEscorts) return false;
    war.squadron.escorts.assign(n, SHIP_NONE);
    for (uint16_t& e : war.squadron.escorts)
        if (!(in >> e)) return false;
    return true;
}

int PlayHost(const fs::path& dir, uint32_t days, uint16_t trader, WarShips war) {
    signal(SIGPIPE, SIG_IGN);
    std::ofstream wire(dir / "wire", std::ios::binary);
    std::ofstream log(dir / "blocks", std::ios::binary);
    std::ofstream months(dir / "host.months");
    ScriptedMerchant player;
    player.trader = trader;
    PirateWarTally tally;
    const uint16_t me = g_Session.localMerchantIndex;
    uint32_t month = 0;
    for (uint32_t day = 0; day < days; ++day) {
        for (uint32_t quarter = 0; quarter < kBlocksPerDay; ++quarter) {
            const std::map<uint16_t, EventState> before = ActiveEvents();
            AdvanceWithBattleClock(g_World.tick + kBlockTicks);
            tally.NoteRun(before, ActiveEvents(), g_World.tick);
            if (quarter == 0) GrantYear(war);
            // His yearly visit to the town hall brings the League's task offers up to date.
            if (quarter == 0 && g_World.dayOfYear == 100) g_World.AssignAldermanTask();
            PostPlayerHunt(me, war.hunter, war.squadron);
            std::vector<GameCommand> block = TakePosted();
            if (quarter + 1 == kBlocksPerDay) player.Decide(day, block);
            if (!WriteBlock(wire, block) || !WriteBlock(log, block)) return 2;
            RunBlock(block);
        }
        if (!MonthEnded()) continue;
        ++month;
        months << MonthLine(day) << '\n';
        for (uint32_t m : kResumeMonths)
            if (m == month) {
                WriteFile(dir / ("save-" + std::to_string(day)), Image());
                WriteWarShips(dir / ("war-" + std::to_string(day)), war);
            }
    }
    std::ofstream(dir / "script") << player.buys << ' ' << player.sells << ' ' << player.builds << ' '
                                  << tally.huntsWon << ' ' << tally.attackTowersBurnt << '\n';
    return months ? 0 : 2;
}

// A day of the other machines: the host's blocks, one every quarter day.
bool FollowDay(std::ifstream& blocks, WarShips& war) {
    std::vector<GameCommand> block;
    for (uint32_t quarter = 0; quarter < kBlocksPerDay; ++quarter) {
        AdvanceWithBattleClock(g_World.tick + kBlockTicks);
        if (quarter == 0) GrantYear(war);
        // This machine's computer merchants are the host's: only the host's block runs here.
        TakePosted();
        if (!ReadBlock(blocks, block)) return false;
        RunBlock(block);
    }
    return true;
}

int PlayFollower(const fs::path& dir, uint32_t days, WarShips war) {
    std::ifstream wire(dir / "wire", std::ios::binary);
    std::ofstream months(dir / "follower.months");
    for (uint32_t day = 0; day < days; ++day) {
        if (!FollowDay(wire, war)) return 2;
        if (MonthEnded()) months << MonthLine(day) << '\n';
    }
    return months ? 0 : 2;
}

int PlayResumed(const fs::path& dir, uint32_t days) {
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("save-", 0) != 0) continue;
        const uint32_t from = static_cast<uint32_t>(std::stoul(name.substr(5)));
        WarShips war;
        if (!ReloadIntoFreshWorld(ReadFile(e.path())) ||
            !ReadWarShips(dir / ("war-" + std::to_string(from)), war))
            return 3;
        std::ifstream log(dir / "blocks", std::ios::binary);
        std::ofstream months(dir / ("resumed-" + std::to_string(from) + ".months"));
        std::vector<GameCommand> block;
        for (uint32_t n = 0; n < (from + 1) * kBlocksPerDay; ++n)
            if (!ReadBlock(log, block)) return 2;
        uint32_t played = 0;
        for (uint32_t day = from + 1; day < days && played < kResumeSpan; ++day) {
            if (!FollowDay(log, war)) return 2;
            if (!MonthEnded()) continue;
            ++played;
            months << MonthLine(day) << '\n';
        }
    }
    return 0;
}

std::map<uint32_t, std::vector<std::string>> ReadMonths(const fs::path& path) {
    std::map<uint32_t, std::vector<std::string>> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        uint32_t day = 0;
        words >> day;
        std::vector<std::string> hashes;
        for (std::string h; words >> h;)
            hashes.push_back(h);
        out[day] = hashes;
    }
    return out;
}

// Where two machines' month lines part: the whole image equal, else the first section that differs.
std::string Compare(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a == b) return {};
    for (size_t i = 1; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return i - 1 < std::size(g_SaveSections) ? g_SaveSections[i - 1].name : "a section";
    return "the header";
}

pid_t Start(const fs::path& dir, const char* role) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string("KORVADINE_SOAK_ROLE=") + role);
    env.push_back("KORVADINE_SOAK_DIR=" + dir.string());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=SoakMachine.DISABLED_Play",
                disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), disabled.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// The body of every machine process; does nothing when the test runner starts it.
TEST(SoakMachine, DISABLED_Play) {
    const char* role = std::getenv("KORVADINE_SOAK_ROLE");
    const char* dir = std::getenv("KORVADINE_SOAK_DIR");
    if (!role || !dir) GTEST_SKIP();
    ScopedWorkingFolder folder(KORVADINE_DATA_DIR);
    ASSERT_TRUE(folder.ok);
    CMapDefinition map;
    ASSERT_TRUE(LoadStandardGameData(map));
    ASSERT_TRUE(StartStandardGame(map, kSeed, kPirateLevel));
    // The player earns the Alderman's trust as a Lord Mayor of good repute, which these years do
    // not bring him, and fits out his war ships as the shipyard and the weapons dealer would: the
    // script grants both on every machine alike before the first day.
    const uint16_t me = g_Session.localMerchantIndex;
    ASSERT_LT(me, g_World.merchantCount);
    const uint16_t trader = g_World.merchants[me].firstShip;
    g_World.merchants[me].aldermanEligible = 1;
    WarShips war;
    FitOutHunter(me, war.hunter);
    FitOutSquadron(me, war.squadron);
    ExecutePostedCommands();
    const uint32_t days = Years() * DAYS_PER_YEAR;
    int result = 1;
    if (std::string(role) == "host") result = PlayHost(dir, days, trader, war);
    if (std::string(role) == "follower") result = PlayFollower(dir, days, war);
    if (std::string(role) == "resumed") result = PlayResumed(dir, days);
    ReleaseStandardGame();
    EXPECT_EQ(result, 0) << role;
}

TEST(Soak, TwoMachinesAndResumedGamesPlayTheYearsAlike) {
    char pattern[] = "/tmp/korvadine-soak-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    ASSERT_EQ(mkfifo((dir / "wire").c_str(), 0600), 0);

    const pid_t host = Start(dir, "host");
    const pid_t follower = Start(dir, "follower");
    ASSERT_EQ(Wait(host), 0) << "the host machine failed";
    ASSERT_EQ(Wait(follower), 0) << "the second machine failed";
    ASSERT_EQ(Wait(Start(dir, "resumed")), 0) << "the resumed machine failed";

    const auto hosted = ReadMonths(dir / "host.months");
    const auto followed = ReadMonths(dir / "follower.months");
    ASSERT_EQ(hosted.size(), Years() * 12);
    ASSERT_EQ(followed.size(), hosted.size());
    for (const auto& [day, hashes] : hosted) {
        const std::string where = Compare(hashes, followed.at(day));
        ASSERT_TRUE(where.empty()) << "the machines part at the month end of day " << day << ": " << where;
    }
    size_t resumes = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("resumed-", 0) != 0) continue;
        ++resumes;
        const auto resumed = ReadMonths(e.path());
        EXPECT_FALSE(resumed.empty()) << name;
        for (const auto& [day, hashes] : resumed) {
            const std::string where = Compare(hashes, hosted.at(day));
            ASSERT_TRUE(where.empty())
                << name << " parts from the host at the month end of day " << day << ": " << where;
        }
    }
    size_t saves = 0;
    for (uint32_t m : kResumeMonths)
        saves += m <= Years() * 12;
    EXPECT_EQ(resumes, saves);

    // What the scripted merchant posted, so that a soak that traded nothing cannot pass unseen: a
    // sale abroad needs a purchase at home and a voyage that arrived.
    std::ifstream counts(dir / "script");
    size_t buys = 0, sells = 0, builds = 0, huntsWon = 0, towersBurnt = 0;
    counts >> buys >> sells >> builds >> huntsWon >> towersBurnt;
    std::printf("buys %zu, sells %zu, builds %zu, pirate hunts won %zu, attack towers burnt %zu\n", buys,
                sells, builds, huntsWon, towersBurnt);
    EXPECT_GT(buys, 10u);
    EXPECT_GT(sells, 10u);
    EXPECT_GT(builds, 0u);
    // His boarders take a hunted pirate, which fulfils the task, and his squadron shoots a nest's
    // tower down, which burns: both alike on every machine.
    if (Years() >= 10) {
        EXPECT_GT(huntsWon, 0u);
        EXPECT_GT(towersBurnt, 0u);
    }
    fs::remove_all(dir);
}

} // namespace
