// Ten years of the standard game, its sea battles advancing on the game's time, on two machines
// in separate processes: the host plays a scripted merchant (buying, sailing, selling, building)
// and feeds each day's commands to the other machine, as the lockstep would; both compare their
// games at every month end. A third process loads the host's saves at several month ends, each
// into a fresh world, and plays on with the same commands.
// The years come from KORVADINE_SOAK_YEARS (default ten).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "world/BuildingTypes.h"
#include "world/Goods.h"
#include "world/PriceTable.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSeed = 4711;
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

    void Decide(uint32_t day, std::vector<GameCommand>& out) {
        const uint16_t me = g_Session.localMerchantIndex;
        if (me >= g_World.merchantCount) return;
        CMerchant& merchant = g_World.merchants[me];
        const uint8_t home = merchant.homeTown;
        if (home >= g_World.townCount) return;
        // Until his first business stands he looks every fortnight: the town may lack a
        // material for a while.
        if (day % (builds ? 90 : 15) == 0) OrderBusiness(me, home, out);
        const uint16_t s = merchant.firstShip;
        if (s >= g_FleetManager.shipCapacity) return;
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

int PlayHost(const fs::path& dir, uint32_t days) {
    signal(SIGPIPE, SIG_IGN);
    std::ofstream wire(dir / "wire", std::ios::binary);
    std::ofstream log(dir / "blocks", std::ios::binary);
    std::ofstream months(dir / "host.months");
    ScriptedMerchant player;
    uint32_t month = 0;
    for (uint32_t day = 0; day < days; ++day) {
        AdvanceWithBattleClock(g_World.tick + TICKS_PER_DAY);
        std::vector<GameCommand> block = TakePosted();
        player.Decide(day, block);
        if (!WriteBlock(wire, block) || !WriteBlock(log, block)) return 2;
        RunBlock(block);
        if (!MonthEnded()) continue;
        ++month;
        months << MonthLine(day) << '\n';
        for (uint32_t m : kResumeMonths)
            if (m == month) WriteFile(dir / ("save-" + std::to_string(day)), Image());
    }
    std::ofstream(dir / "script") << player.buys << ' ' << player.sells << ' ' << player.builds << '\n';
    return months ? 0 : 2;
}

int PlayFollower(const fs::path& dir, uint32_t days) {
    std::ifstream wire(dir / "wire", std::ios::binary);
    std::ofstream months(dir / "follower.months");
    std::vector<GameCommand> block;
    for (uint32_t day = 0; day < days; ++day) {
        AdvanceWithBattleClock(g_World.tick + TICKS_PER_DAY);
        // This machine's computer merchants are the host's: only the host's block runs here.
        TakePosted();
        if (!ReadBlock(wire, block)) return 2;
        RunBlock(block);
        if (MonthEnded()) months << MonthLine(day) << '\n';
    }
    return months ? 0 : 2;
}

int PlayResumed(const fs::path& dir, uint32_t days) {
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("save-", 0) != 0) continue;
        const uint32_t from = static_cast<uint32_t>(std::stoul(name.substr(5)));
        if (!ReloadIntoFreshWorld(ReadFile(e.path()))) return 3;
        std::ifstream log(dir / "blocks", std::ios::binary);
        std::ofstream months(dir / ("resumed-" + std::to_string(from) + ".months"));
        std::vector<GameCommand> block;
        for (uint32_t day = 0; day <= from; ++day)
            if (!ReadBlock(log, block)) return 2;
        uint32_t played = 0;
        for (uint32_t day = from + 1; day < days && played < kResumeSpan; ++day) {
            AdvanceWithBattleClock(g_World.tick + TICKS_PER_DAY);
            TakePosted();
            if (!ReadBlock(log, block)) return 2;
            RunBlock(block);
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
    ASSERT_TRUE(StartStandardGame(map, kSeed));
    const uint32_t days = Years() * DAYS_PER_YEAR;
    int result = 1;
    if (std::string(role) == "host") result = PlayHost(dir, days);
    if (std::string(role) == "follower") result = PlayFollower(dir, days);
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
    size_t buys = 0, sells = 0, builds = 0;
    counts >> buys >> sells >> builds;
    EXPECT_GT(buys, 10u);
    EXPECT_GT(sells, 10u);
    EXPECT_GT(builds, 0u);
    fs::remove_all(dir);
}

} // namespace
