// The new-game set-up: the command sequence built from the settings and the world map.
#include "commands/NewGameSetup.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "Rand.h"
#include "commands/GameSettings.h"
#include "commands/MapDefinition.h"
#include "commands/Session.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/SetupCommands.h"
#include "events/EventQueue.h"
#include "events/ScheduledEvent.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/ExplorationMask.h"
#include "world/Merchant.h"
#include "world/MissionCatalogue.h"
#include "world/NameLists.h"
#include "world/PriceTable.h"
#include "world/TownSetup.h"
#include "world/World.h"

// AddExpeditionGoals picks an entry as first index plus offset, so the entries of a level must
// stay next to each other, and its scan stops at the level 6 entry. Level 2, for instance, takes
// indexes 10 to 14.
const ExpeditionGoalEntry g_ExpeditionGoalTable[SETUP_EXPEDITION_ENTRIES + 1] = {
    {0, 1}, {0, 0}, {0, 1}, {0, 0}, {0, 0}, // level 0
    {1, 1}, {1, 1}, {1, 0}, {1, 0}, {1, 0}, // level 1
    {2, 1}, {2, 0}, {2, 0}, {2, 1}, {2, 0}, // level 2
    {3, 0}, {3, 1}, {3, 0}, {3, 1}, {3, 0}, // level 3
    {4, 0}, {4, 1}, {4, 0}, {4, 0}, {4, 1}, // level 4
    {5, 0}, {5, 1}, {5, 0}, {5, 1}, {5, 0}, // level 5
    {6, 0},                                 // end
};

namespace {
constexpr uint32_t kTownNamePiece = 13;
// The level goals use numbers 0 to 11, two for each of six levels, so the extra ones go on from
// 12.
constexpr uint32_t kExtraGoalFirst = 12;
constexpr uint32_t kExtraGoalCount = 3;
constexpr uint32_t kExtraGoalBase = 30;
constexpr uint32_t kExtraGoalRange = 20;
constexpr int32_t kPopulateCash = 750000;
constexpr int32_t kHanseCash = 10000;
constexpr uint8_t kSetUpSizeLevel = 2;

uint32_t Rand16() {
    return static_cast<uint32_t>(crt::rand()) & 0xFFFF;
}
// Two rand() values as the low and high half of a word, the low half drawn first.
uint32_t RandPair() {
    const uint32_t low = Rand16();
    return low | (Rand16() << 16);
}

GameCommand Make(uint32_t type, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    return command_detail::Make(type, a, b, c, d);
}

// The goal bytes shared by both goal kinds: entry, second value, two different thirds.
GameCommand MakeGoal(uint8_t entry, uint8_t b1, uint8_t b2, uint8_t b3, uint32_t goal) {
    GameCommand c = Make(CMD_EXPEDITION_GOAL);
    c.SetByte(4, entry);
    c.SetByte(5, b1);
    c.SetByte(6, b2);
    c.SetByte(7, b3);
    c.params[3] = goal;
    return c;
}

GameCommand MakeLevelGoal(uint32_t entry, uint32_t goal) {
    const uint8_t b1 = static_cast<uint8_t>(crt::rand() & 1);
    const uint8_t b2 = static_cast<uint8_t>(crt::rand() % 3);
    uint8_t b3 = static_cast<uint8_t>(crt::rand() % 3);
    // Turns an equal pair into a different one without another draw: two zeros give 0 and 2, two
    // ones give 1 and 0.
    if (b3 == b2) b3 = b2 == 0 ? 2 : static_cast<uint8_t>(b2 - 1);
    return MakeGoal(static_cast<uint8_t>(entry), b1, b2, b3, goal);
}

// Sends only names that are set and differ from the name list's line, cut into 13-character
// pieces. Unless SETUP_TOWN_NAME_LAST is shorter, a name of 20 characters gives 13 at offset 0 and
// 7 at offset 13, each piece carrying the full length. k indexes map.names, so it is a town
// record, not a map position.
void AddTownNamePieces(const CMapDefinition& map, std::vector<GameCommand>& out) {
    for (uint32_t k = 0; k < MAP_SLOTS; ++k) {
        const std::string& name = map.names[k];
        if (name.empty()) continue;
        const char* standard = g_NameLists.GetTownLine(k);
        if (standard && name == standard) continue;
        const uint32_t length = std::min<uint32_t>(static_cast<uint32_t>(name.size()), SETUP_TOWN_NAME_LAST);
        for (uint32_t at = 0; at < length; at += kTownNamePiece) {
            GameCommand c = Make(CMD_TOWN_NAME);
            const std::string piece = name.substr(at, std::min(kTownNamePiece, length - at));
            c.SetChars(4, kTownNamePiece, piece.c_str());
            c.SetByte(17, static_cast<uint8_t>(k));
            c.SetByte(18, static_cast<uint8_t>(length));
            c.SetByte(19, static_cast<uint8_t>(at));
            out.push_back(c);
        }
    }
}

// Makes two goals for each level and then three extra ones. For level 2, first is 10 and m is 5,
// so a draw of 7 picks entry 12 for goal 4; goal 5 then takes another entry of the same level.
void AddExpeditionGoals(std::vector<GameCommand>& out) {
    for (uint32_t level = 0; level < SETUP_EXPEDITION_LEVELS; ++level) {
        uint32_t first = 0, m = 0;
        for (uint32_t e = 0; g_ExpeditionGoalTable[e].level < SETUP_EXPEDITION_LEVELS; ++e) {
            if (g_ExpeditionGoalTable[e].level != level) continue;
            if (m == 0) first = e;
            ++m;
        }
        if (m == 0) continue;
        const uint32_t a = first + static_cast<uint32_t>(crt::rand()) % m;
        out.push_back(MakeLevelGoal(a, 2 * level));
        uint32_t b = a;
        // With a single entry no different one exists and redrawing would never end; that entry
        // then serves both goals.
        if (m > 1)
            while (b == a)
                b = first + static_cast<uint32_t>(crt::rand()) % m;
        out.push_back(MakeLevelGoal(b, 2 * level + 1));
    }
    uint8_t used[kExtraGoalCount] = {};
    for (uint32_t i = 0; i < kExtraGoalCount; ++i) {
        uint32_t v = kExtraGoalBase + static_cast<uint32_t>(crt::rand()) % kExtraGoalRange;
        // A value already used moves up by one and wraps from 49 to 30, so the three extra goals
        // differ. Only the first i places are compared, since the rest of `used` is not filled
        // yet.
        for (uint32_t guard = 0; guard < kExtraGoalRange && std::count(used, used + i, v) > 0; ++guard)
            v = v + 1 >= kExtraGoalBase + kExtraGoalRange ? kExtraGoalBase : v + 1;
        used[i] = static_cast<uint8_t>(v);
        out.push_back(MakeGoal(used[i], 2, 0, 1, kExtraGoalFirst + i));
    }
}

bool IsSessionMessage(const GameCommand& c) {
    return c.type > CMD_LAST_GAME_COMMAND;
}
} // namespace

uint32_t GetSetUpStartTick(uint32_t startYear) {
    const uint32_t y = std::max(startYear, SETUP_EARLIEST_YEAR);
    return (DAYS_PER_YEAR * y + 59) * TICKS_PER_DAY;
}

uint32_t GetSetUpHandOverTick(uint32_t startYear) {
    // Each full five years after 1300 add a week to the lead time: 1312 gives 12 / 5 = 2 weeks.
    // The comparison also keeps the unsigned subtraction from wrapping for earlier years.
    const uint32_t k = startYear > 1300 ? (startYear - 1300) / 5 : 0;
    return GetSetUpStartTick(startYear) + SETUP_LEAD_DAYS_TICKS + TICKS_PER_WEEK * k;
}

// Appends to `out` without executing anything. The values depend on the order of the draws, so
// adding, removing or moving one changes all those drawn after it for the same seed.
void BuildSetUpCommands(const CMapDefinition& map, const GameSettings& settings, bool network,
                        std::vector<GameCommand>& out) {
    const uint32_t start = GetSetUpStartTick(settings.startYear);

    // 1. Reset.
    {
        // Drawn into named values first, because C++ leaves the order in which function arguments
        // are evaluated open; the later steps do the same.
        const uint32_t b = RandPair();
        const uint32_t c = RandPair();
        out.push_back(Make(CMD_RESET_GAME, start, b, c, settings.priceLevel));
    }
    // 2. The towns, from the last slot to the first.
    for (uint32_t i = std::min<uint32_t>(map.count, MAP_SLOTS); i-- > 0;) {
        // Each town uses one draw, taken from the highest slot down. The last parameter of its
        // command packs four fields, letter lowest and initial highest.
        const TownFoundingRecord r = MakeFoundingRecord(map, i, static_cast<uint32_t>(crt::rand()));
        out.push_back(Make(CMD_ADD_TOWN, r.flags, r.businesses, r.secondary,
                           r.letter | (static_cast<uint32_t>(r.region) << 8) |
                               (static_cast<uint32_t>(r.index) << 16) |
                               (static_cast<uint32_t>(r.initial) << 24)));
    }
    // 3. Town names that differ from the standard ones.
    AddTownNamePieces(map, out);
    // 4. A computer merchant in every town.
    {
        const uint32_t c = RandPair();
        const uint32_t d = RandPair();
        out.push_back(Make(CMD_POPULATE_MERCHANTS, static_cast<uint32_t>(settings.detail8) << 16,
                           static_cast<uint32_t>(kPopulateCash), c, d));
    }
    // 5. End condition.
    out.push_back(Make(CMD_END_CONDITION,
                       settings.goalKind | (static_cast<uint32_t>(settings.goalValue) << 16),
                       kSetUpSizeLevel));
    // 6. The town logic.
    {
        const uint32_t a = static_cast<uint32_t>(crt::rand());
        const uint32_t b = static_cast<uint32_t>(crt::rand());
        const uint32_t c = static_cast<uint32_t>(crt::rand());
        const uint32_t d = static_cast<uint32_t>(crt::rand());
        out.push_back(Make(CMD_SCHEDULE_TOWN_LOGIC, a, b, c, d));
    }
    // 7, 8. Expedition goals.
    AddExpeditionGoals(out);
    // 9. Town attacks.
    const uint32_t attacks = std::min<uint32_t>(2u * settings.pirateLevel + 1u, SETUP_MAX_TOWN_ATTACKS);
    // Pirate levels 0, 1 and 2 give 1, 3 and 5 attacks, and 5 is the cap for higher ones. Slots go
    // out highest first, so level 1 sends 2, 1, 0.
    for (uint32_t i = attacks; i-- > 0;) {
        const uint32_t c = Rand16();
        const uint32_t d = static_cast<uint32_t>(crt::rand());
        out.push_back(Make(CMD_TOWN_ATTACK, i, settings.pirateLevel, c, d));
    }
    // 10. Computer merchants in the Hanseatic towns.
    {
        const uint32_t c = RandPair();
        const uint32_t d = RandPair();
        // A detail8 of 0 gives 3, and 3 or more gives 0; the inner minimum keeps the subtraction
        // from wrapping.
        const uint32_t ships = static_cast<uint32_t>(3 - std::min<uint32_t>(settings.detail8, 3));
        out.push_back(Make(CMD_CREATE_MERCHANTS, settings.fixed11 | (ships << 16),
                           static_cast<uint32_t>(kHanseCash), c, d));
    }
    // 11. The world runs on its own until the players take over.
    out.push_back(MakeClockMessage(start, GetSetUpHandOverTick(settings.startYear), 0));
    // 12. A first state check.
    if (network) out.push_back(Make(CMD_STATE_CHECK));
}

// The whole list is built before the first command runs, so draws made while a command executes
// cannot shift the values in later ones.
void SetUpWorldFromMap(const CMapDefinition& map, const GameSettings& settings) {
    const bool network = g_Session.IsNetworked();
    std::vector<GameCommand> commands;
    BuildSetUpCommands(map, settings, network, commands);
    for (GameCommand& c : commands) {
        if (network || IsSessionMessage(c))
            g_Session.SendCommand(c);
        else
            c.Execute();
    }
}

bool StartNetworkGame(const CMapDefinition* map, const GameSettings& settings, uint32_t seedMs) {
    if (g_Session.localPlayerId != 0 || !map) return false;
    g_Session.requestListening = 0;
    crt::srand(seedMs);
    SetUpWorldFromMap(*map, settings);
    if (g_Session.IsNetworked()) {
        const uint8_t ships = static_cast<uint8_t>(3 - std::min<uint32_t>(settings.detail8, 3));
        g_Session.AwaitPlayerMerchants();
        g_Session.SendCommand(MakeCreateOwnMerchantsCommand(settings.detail7, ships, settings.difficulty, 0));
    }
    return true;
}

// Hosting comes before StartNetworkGame, which insists on player id 0. The player's commands are
// posted after the set-up and before the lockstep step, so they follow the world's own commands.
bool StartLocalGame(const CMapDefinition* map, const GameSettings& settings, uint32_t seedMs, uint32_t nowMs,
                    const std::function<void()>& postPlayer) {
    LoadSeaNavigation();
    g_Session.Host(1, false, "ZOLVAR", false);
    if (!StartNetworkGame(map, settings, seedMs)) return false;
    if (postPlayer) postPlayer();
    g_Session.RunLockstep(nowMs);
    return true;
}

namespace {
constexpr size_t kNamePieceChars = 12;
// A name longer than this is cut before it is sent: positions travel in 16 bits.
constexpr size_t kMaxSentName = 255;
} // namespace

// Pieces are closed at i = 11, 22, 33 and so on. A name of 25 characters gives characters 0 to 11,
// 12 to 22 and 23 to 24, with start values 0, 12 and 23. A null or empty name still gives one
// empty piece.
void BuildNamePieces(uint32_t type, uint16_t merchant, const char* name, std::vector<GameCommand>& out) {
    const size_t length = name ? strnlen(name, kMaxSentName) : 0;
    char piece[kNamePieceChars] = {};
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        piece[i - start] = name[i];
        // 0 is a multiple of 11 too, and without the first test the first character would be sent
        // alone. A name that ends just at a closing index, such as one of 12 characters, is
        // followed by an empty piece that carries the zero byte.
        if (i != 0 && i % 11 == 0) {
            out.push_back(MakeNamePieceCommand(type, merchant, static_cast<uint16_t>(start), piece));
            std::memset(piece, 0, sizeof piece);
            start = i + 1;
        }
    }
    // The piece is zeroed past its characters, so the zero byte is already there.
    out.push_back(MakeNamePieceCommand(type, merchant, static_cast<uint16_t>(start), piece));
}

void StartHotseatEvents() {
    // Events from an earlier call go first, so calling again leaves no merchant with two.
    g_EventQueue.RemoveEventsOfType(EREIGNIS_HOTSEATSPIELER);
    for (uint32_t i = 0; i < g_World.merchantCount; ++i) {
        if (g_World.merchants[i].aiKind != 0) continue;
        // Merchant i gets tick + i, so no two of these events share a tick: merchants 0 and 2 at
        // tick 1000 get 1000 and 1002.
        if (ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + i, EREIGNIS_HOTSEATSPIELER))
            e->SetU32(12, i);
    }
}

void ApplyNewGameSettings(const GameSettings* settings) {
    if (!settings || g_Session.IsNetworked()) return;
    g_priceTable.SetLevel(settings->priceLevel);
    const uint16_t local = g_Session.localMerchantIndex;
    if (local < g_World.merchantCount)
        g_World.merchants[local].SetReputationFactorByLevel(settings->reputationLevel);
    // The town-attack slots follow the pirate level: the first 2 x level + 1 hold an attack of
    // that level, the others that exist wind up.
    const uint32_t level = settings->pirateLevel;
    const uint32_t attacks = std::min<uint32_t>(2u * level + 1u, SETUP_MAX_TOWN_ATTACKS);
    // A nest beyond the count is only marked finished, one within it stays and changes level, and
    // just the empty slots draw random values for a new attack.
    for (uint32_t i = 0; i < PIRATE_NEST_SLOTS; ++i) {
        std::unique_ptr<CPirateNest>& nest = g_FleetManager.townAttacks[i];
        if (i >= attacks) {
            if (nest) nest->finished = 1;
        } else if (nest) {
            // Only the two low bits take the level: 0x16 with level 1 becomes 0x15, the upper bits
            // staying as they were.
            nest->strengthClass = static_cast<uint8_t>((nest->strengthClass & ~3u) | (level & 3u));
        } else {
            const uint32_t seed = static_cast<uint32_t>(crt::rand());
            const uint32_t bits = static_cast<uint32_t>(crt::rand());
            GameCommand c = MakeTownAttackCommand(i, level, seed, bits);
            c.Execute();
        }
    }
}

void AfterGameLoaded() {
    g_SharedExploration.MergeFromMerchants();
    // The catalogue has to be built before the loop below, which asks it for the text handles.
    g_MissionCatalogue.Build(false);
    // A saved mission event keeps only its mission's number: each gets the catalogue's one
    // text again, or ends at its next run when the game no longer includes that mission.
    const uint16_t capacity = g_EventQueue.GetCapacity();
    for (uint16_t slot = 0; slot < capacity; ++slot) {
        ScheduledEvent* e = g_EventQueue.GetEvent(slot);
        if (!e || e->type != EREIGNIS_MISSION || e->U32(MISSION_TEXT_REF) != 0) continue;
        uint32_t handle = 0;
        // The stored 16 bits are read as signed, so 0xFFFF asks for mission -1. When the lookup
        // fails, the reference stays 0.
        if (g_MissionCatalogue.GetMission(static_cast<int16_t>(e->U16(MISSION_NUMBER)), &handle))
            e->SetU32(MISSION_TEXT_REF, handle);
    }
}

void AfterGameLeft() {
    g_MissionCatalogue.Clear();
}
