// The set-up, lobby and state-check commands. They run on every machine in the same order, so
// everything they draw comes from their parameters; the one exception, command 169, draws from
// the run-time generator only to fill a command 167 that goes through the queue.
#include "commands/handlers/SetupCommands.h"
#include "commands/LobbyRoster.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "world/ViewNotify.h"
#include "Rand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "seabattle/BattleTable.h"
#include "world/ExplorationMask.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MissionCatalogue.h"
#include "world/NameLists.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TownSetup.h"
#include "world/World.h"

const int32_t g_StartCapital[SETUP_START_CAPITALS] = {30000, 10000, 1000, 0};

namespace {
constexpr uint16_t kAiKindRestricted = 0x4;
// A player's merchant the computer plays until a player takes him over.
constexpr uint16_t kAiKindTakenOver = 0x8001;
constexpr uint16_t kComputerStepWord = 0x8300;
constexpr uint16_t kHanseStepWord = 0xF448;
constexpr uint32_t kComputerStepDelay = 2560;
constexpr uint32_t kHanseStepDelay = 2565;
constexpr uint32_t kPlayerStepDelay = 23040; // 90 days
constexpr uint8_t kTypeTwoAutoTradeBit = 0x10;
constexpr int32_t kSmallShipCapacityCut = 20000;
constexpr uint32_t kLightWeapons = 4;

uint16_t U16At(const GameCommand& c, uint32_t offset) {
    return c.GetU16(offset);
}

// The name lists' added slot that holds a player merchant's own names. The players' merchants
// are made one after another, so each of them (at most eight) keeps a slot of his own: with
// every index past the slots taken as the first slot, the second player's names overwrote the
// first's.
uint8_t AddedNameSlot(uint32_t merchant) {
    return static_cast<uint8_t>(merchant % NAME_ADDED_SLOTS);
}

bool IsMerchant(uint32_t index) {
    return index < g_World.merchantCount;
}

// The last ship of the merchant's chain gets the new one in front, as every creator does.
void LinkToOwner(CMerchant& m, uint16_t merchantIndex, uint16_t shipIndex, CShip& ship) {
    ship.owner = static_cast<uint8_t>(merchantIndex);
    ship.nextOfOwner = m.firstShip;
    m.firstShip = shipIndex;
}

// A ship of the type in `town`, sized by the shipyard of `yardTown`, for the merchant; null
// when the fleet has no room.
CShip* CreateMerchantShip(uint16_t merchantIndex, uint8_t town, uint8_t yardTown, uint32_t type) {
    CMerchant* m = g_World.GetMerchant(merchantIndex);
    CTown* yard = g_World.GetTown(yardTown);
    if (!m || !yard) return nullptr;
    uint16_t index = SHIP_NONE;
    CShip* ship = g_FleetManager.CreateShip(index, town, SHIPKIND_IN_PORT);
    if (!ship) return nullptr;
    ship->PlaceInTown(town);
    yard->InitShipSize(*ship, type);
    ship->ApplyWeaponSlotLayout();
    LinkToOwner(*m, merchantIndex, index, *ship);
    ship->condition = ship->maxCondition;
    ship->baseTown = yardTown;
    g_FleetManager.AssignShipName(*ship);
    ship->crew = g_ShipMinCrew[ship->type & 3];
    ship->RecalcLoad();
    return ship;
}

void UpdateNameTexts(CMerchant& m) {
    m.firstNameText = g_NameLists.GetFirstName(m.firstName);
    m.familyNameText = g_NameLists.GetFamilyName(m.familyName);
}

bool FamilyNameTaken(uint8_t name, uint32_t except) {
    for (uint32_t i = 0; i < g_World.merchantCount; ++i)
        if (i != except && g_World.merchants[i].familyName == name) return true;
    return false;
}

// Moves the family name past names other merchants already carry, downwards (wrapping from 0
// to the last name) or upwards; stays when every name is taken.
uint8_t FreeFamilyName(uint32_t start, uint32_t merchant, bool downwards) {
    const uint32_t count = g_NameLists.familyCount;
    if (count == 0) return 0;
    uint32_t name = start % count;
    for (uint32_t tries = 0; tries < count && FamilyNameTaken(static_cast<uint8_t>(name), merchant); ++tries)
        name = downwards ? (name + count - 1) % count : (name + 1) % count;
    return static_cast<uint8_t>(name);
}

// The periodic step of a computer merchant.
void ScheduleMerchantStep(uint32_t due, uint16_t k, uint16_t wordB) {
    ScheduledEvent* e = g_EventQueue.Schedule(due, EREIGNIS_HANDLER);
    if (!e) return;
    e->SetU16(8, k);
    e->SetU16(10, kComputerStepWord);
    e->SetU16(12, wordB);
    e->SetU8(14, static_cast<uint8_t>(k % 8));
    e->SetU8(15, static_cast<uint8_t>((k + 7) % 16));
    e->SetU8(16, static_cast<uint8_t>(k % 4));
    e->SetU8(17, static_cast<uint8_t>(k % 16));
}

// One computer merchant in town T (commands 177 and 178); s1 and s2 run on across towns.
void CreateComputerMerchant(uint32_t town, const uint16_t w[4], uint32_t& s1, uint32_t& s2, int32_t cash,
                            uint32_t largeShips) {
    CTown* t = g_World.GetTown(town);
    if (!t || g_World.townCount == 0) return;
    const uint16_t kind = (t->flags & TOWN_HANSEATIC) ? 5 : 7;
    const uint16_t k = g_World.AddMerchant(static_cast<uint8_t>(town), kind, static_cast<uint8_t>(s1),
                                           static_cast<uint8_t>(s2));
    if (k == INDEX_NONE) return;
    s1 += w[s2 % 4];
    s2 += w[s1 % 4];

    ScheduleMerchantStep(g_World.tick + k + kComputerStepDelay, k, kComputerStepWord);

    CMerchant& m = g_World.merchants[k];
    m.InitPerson(w[3], w[2], static_cast<uint16_t>(town), false, true);
    const uint32_t firstCount = g_NameLists.maleCount;
    m.firstName = firstCount ? static_cast<uint8_t>((k + w[k % 4] + w[0]) % firstCount) : 0;
    m.familyName = FreeFamilyName(k + w[k % 4] + w[1], k, true);
    UpdateNameTexts(m);

    g_World.GetOrCreateKontor(k, town, true);
    g_World.merchants[k].cash = cash;

    const uint32_t n = g_World.townCount;
    uint32_t at = s1 % n;
    for (uint32_t i = 0; i < SETUP_COMPUTER_SHIPS; ++i) {
        if (i > 0) at = (at + (s2 & 0xFFFF)) % n;
        const uint32_t type = (i < largeShips && !(t->flags & TOWN_RIVER)) ? 2 : 0;
        CShip* ship = CreateMerchantShip(k, static_cast<uint8_t>(at), static_cast<uint8_t>(town), type);
        if (ship && ship->type == 2) ship->routeFlags |= kTypeTwoAutoTradeBit;
    }
    g_World.merchants[k].UpdateDaily(k);
}

void Post(const GameCommand& c) {
    g_Session.SendCommand(c);
}

bool IsHost() {
    return g_Session.localPlayerId == 0;
}
} // namespace

// ---- Builders ----

GameCommand MakeResetGameCommand(uint32_t startTick, uint16_t fleetA, uint16_t fleetB, uint16_t eventSeed,
                                 uint16_t spare, uint8_t priceLevel) {
    return command_detail::Make(CMD_RESET_GAME, startTick, fleetA | (static_cast<uint32_t>(fleetB) << 16),
                                eventSeed | (static_cast<uint32_t>(spare) << 16), priceLevel);
}

GameCommand MakeStateCheckCommand(uint32_t mode, uint32_t sendDetails) {
    return command_detail::Make(CMD_STATE_CHECK, mode, sendDetails);
}

GameCommand MakeCreateOwnMerchantsCommand(uint8_t capitalIndex, uint8_t ships, uint8_t difficulty,
                                          uint8_t level) {
    return command_detail::Make(CMD_CREATE_OWN_MERCHANTS, capitalIndex, ships, difficulty, level);
}

GameCommand MakeCreatePlayerMerchantCommand(uint32_t player, uint8_t difficulty, uint8_t homeTown,
                                            uint8_t capitalIndex, uint8_t ships, uint8_t sex, uint16_t day,
                                            uint16_t value, uint8_t level) {
    GameCommand c = command_detail::Make(CMD_CREATE_PLAYER_MERCHANT, player);
    c.SetByte(8, difficulty);
    c.SetByte(9, homeTown);
    c.SetByte(10, capitalIndex);
    c.SetByte(11, ships);
    c.SetByte(12, sex);
    // The birthday's day of year goes whole into the high half of word D: a byte would lose
    // the days above 255. Byte 13 stays 0.
    c.SetU16(14, value);
    c.SetByte(16, level);
    c.SetU16(18, day);
    return c;
}

GameCommand MakeNamePieceCommand(uint32_t type, uint16_t merchant, uint16_t offset, const char* chars12) {
    GameCommand c = command_detail::Make(type);
    c.SetU16(4, merchant);
    c.SetU16(6, offset);
    c.SetChars(8, 12, chars12);
    return c;
}

// ---- New game ----

void ResetWorldRecords(uint32_t startTick) {
    g_World.Reset(startTick);
    // The players' town knowledge and the trading centres of a game played before would carry
    // over into the next one.
    g_World.knowledge.Clear();
    g_World.knowledge.Reset();
    for (TradingCentre& c : g_World.tradingCentres)
        c = TradingCentre{};
}

void ExecuteResetGame(GameCommand& command) {
    uint32_t start = command.params[0];
    if (start < SETUP_EARLIEST_START_TICK) start = SETUP_EARLIEST_START_TICK + (start & 0xFF);
    g_MessageQueue.Clear();
    g_RouteStore.Free();
    g_StatHistory.Clear();
    // The battles and recent sightings of a game played before would run on in this one,
    // fought by the new game's convoys of the same numbers.
    g_BattleTable.Reset();
    g_FleetManager.Reset(U16At(command, 8), U16At(command, 10));
    ResetWorldRecords(start);
    g_EventQueue.Reset(start, U16At(command, 12));
    g_priceTable.SetLevel(command.GetByte(16));
    // A game played before on this machine must leave nothing behind that the others lack:
    // the shared exploration, renamed towns and the missions of that game.
    g_SharedExploration.Clear();
    g_NameLists.LoadAll();
    g_MissionCatalogue.Clear();
}

void ExecuteAddTown(GameCommand& command) {
    TownFoundingRecord r;
    r.flags = command.params[0];
    r.businesses = command.params[1];
    r.secondary = command.params[2];
    r.letter = command.GetByte(16);
    r.region = command.GetByte(17);
    r.index = command.GetByte(18);
    r.initial = command.GetByte(19);
    g_World.AddTown(r);
}

void ExecuteTownNamePiece(GameCommand& command) {
    const uint8_t slot = command.GetByte(17);
    const uint8_t length = command.GetByte(18);
    uint8_t offset = command.GetByte(19);
    if (slot >= SETUP_TOWN_NAME_SLOTS || length > SETUP_TOWN_NAME_LAST || offset > 39) return;
    std::array<char, NAME_TOWN_BUFFER> name{};
    const char* current = g_NameLists.townNames[slot];
    if (current) std::strncpy(name.data(), current, SETUP_TOWN_NAME_LAST);
    for (uint32_t k = 0; k < 13 && offset < SETUP_TOWN_NAME_LAST; ++k) {
        const char ch = static_cast<char>(command.GetByte(4 + k));
        name[offset++] = ch;
        command.SetByte(19, offset);
        if (ch == '\0') break;
    }
    // The old name's tail must not survive behind a new name whose length is a whole number
    // of pieces.
    name[length] = '\0';
    name[SETUP_TOWN_NAME_LAST] = '\0';
    SanitiseName(name.data(), name.size());
    g_NameLists.SetTownName(slot, name.data());
}

void ExecuteEndCondition(GameCommand& command) {
    const uint8_t level = command.GetByte(8);
    CFleetManager& fm = g_FleetManager;
    if (level == 1) {
        fm.huntRangeSq = 3600, fm.sightRangeSq = 4900, fm.sightBox = 60;
    } else if (level == 3) {
        fm.huntRangeSq = 19600, fm.sightRangeSq = 22500, fm.sightBox = 140;
    } else {
        fm.huntRangeSq = 10000, fm.sightRangeSq = 12100, fm.sightBox = 100;
    }
    g_World.RebuildDistances();
    g_MessageQueue.Clear();
    if (ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + TICKS_PER_DAY, EREIGNIS_ENDBEDINGUNG)) {
        e->SetU16(8, U16At(command, 4));
        e->SetU16(10, U16At(command, 6));
    }
}

void ExecuteProductionOrder(GameCommand& command) {
    const uint32_t town = command.params[0];
    CTown* t = g_World.GetTown(town);
    if (!t) return;
    ProductionOrder o;
    o.Init();
    o.Set(U16At(command, 12), static_cast<uint8_t>(town), command.GetByte(8));
    t->PushProductionOrder(o);
}

void ExecutePopulateMerchants(GameCommand& command) {
    if (g_World.merchantCount != 0 || g_World.townCount == 0) return;
    const uint16_t w[4] = {U16At(command, 12), U16At(command, 14), U16At(command, 16), U16At(command, 18)};
    uint32_t s1 = static_cast<uint32_t>(w[2]) * w[0];
    uint32_t s2 = static_cast<uint32_t>(w[3]) * w[1];
    const int32_t cash = static_cast<int32_t>(command.params[1]);
    const uint32_t large = U16At(command, 6);
    for (uint32_t t = 0; t < g_World.townCount; ++t)
        CreateComputerMerchant(t, w, s1, s2, cash, large);

    if (CSeaNavigation* nav = LoadSeaNavigation(); nav && nav->loaded) nav->BuildTownRoutes();
    g_World.RebuildDistances();
    g_World.FindOverlandRouteTowns();
}

void ExecuteMerchantInTown(GameCommand& command) {
    const uint32_t town = command.params[0];
    if (town >= g_World.townCount) return;
    for (uint32_t k = 0; k < g_World.kontorCapacity; ++k) {
        const CKontor& kontor = g_World.kontors[k];
        if (kontor.owner < g_World.merchantCount && kontor.town == town) return;
    }
    const uint16_t w[4] = {U16At(command, 12), U16At(command, 14), U16At(command, 16), U16At(command, 18)};
    uint32_t s1 = command.params[2];
    uint32_t s2 = command.params[3];
    CreateComputerMerchant(town, w, s1, s2, static_cast<int32_t>(command.params[1]), U16At(command, 6));
}

void ExecuteCreateMerchants(GameCommand& command) {
    const uint32_t count = std::min<uint32_t>(U16At(command, 4), SETUP_MAX_HANSE_MERCHANTS);
    const uint32_t ships = std::min<uint32_t>(U16At(command, 6), SETUP_COMPUTER_SHIPS);
    const int32_t cash = static_cast<int32_t>(command.params[1]);
    const uint16_t c = U16At(command, 12), b = U16At(command, 14), d = U16At(command, 16),
                   e = U16At(command, 18);
    const uint32_t n = g_World.townCount;
    if (count == 0 || n == 0) return;
    bool anyHanse = false;
    for (uint32_t t = 0; t < n; ++t)
        anyHanse |= (g_World.towns[t].flags & TOWN_HANSEATIC) != 0;
    if (!anyHanse) return;

    const float x = static_cast<float>(c + 1) / static_cast<float>(d + 1);
    const float y = x / 7.0f;
    uint32_t xb, yb;
    std::memcpy(&xb, &x, sizeof xb);
    std::memcpy(&yb, &y, sizeof yb);
    uint32_t running = 0;
    uint32_t town = 0;
    for (uint32_t i = 0; i < count; ++i, town = (town + 1) % n) {
        for (uint32_t guard = 0; guard < n && !(g_World.towns[town].flags & TOWN_HANSEATIC); ++guard)
            town = (town + 1) % n;
        const uint16_t k = g_World.AddMerchant(static_cast<uint8_t>(town), 1, static_cast<uint8_t>(xb),
                                               static_cast<uint8_t>(yb));
        if (k == INDEX_NONE) return;
        ScheduleMerchantStep(g_World.tick + i + kHanseStepDelay, k, kHanseStepWord);
        CMerchant& m = g_World.merchants[k];
        const uint32_t firstCount = g_NameLists.maleCount;
        m.familyName = FreeFamilyName((i + c + running) % 64, k, false);
        m.firstName = firstCount ? static_cast<uint8_t>(((i + b + running) % 64) % firstCount) : 0;
        UpdateNameTexts(m);
        running += e;
        g_World.GetOrCreateKontor(k, town, true);
        m.companyValue = SETUP_HANSE_MERCHANT_VALUE;
        m.cash = cash;
        for (uint32_t s = 0; s < ships; ++s)
            CreateMerchantShip(k, static_cast<uint8_t>(town), static_cast<uint8_t>(town), 0);
        g_World.merchants[k].UpdateDaily(k);
        g_StatHistory.GetOrAddNode(k);
    }
}

void ExecutePersonName(GameCommand& command) {
    const uint32_t merchant = command.params[0];
    if (!IsMerchant(merchant)) return;
    CMerchant& m = g_World.merchants[merchant];
    if (m.aiKind & kAiKindRestricted) return;
    g_NameLists.AddPersonName(m.firstName, m.familyName, AddedNameSlot(merchant), m.male != 0);
    UpdateNameTexts(m);
}

void ExecuteNamePiece(GameCommand& command) {
    const uint16_t merchant = U16At(command, 4);
    if (!IsMerchant(merchant)) return;
    CMerchant& m = g_World.merchants[merchant];
    char piece[13] = {};
    for (uint32_t k = 0; k < 12; ++k)
        piece[k] = static_cast<char>(command.GetByte(8 + k));
    SanitiseName(piece, sizeof piece);
    if (command.type == CMD_FIRST_NAME_PIECE)
        g_NameLists.AppendToPersonName((m.male & 1) ? NAMELIST_MALE : NAMELIST_FEMALE, m.firstName, piece);
    else
        g_NameLists.AppendToPersonName(NAMELIST_FAMILY, m.familyName, piece);
    UpdateNameTexts(m);
}

void ExecutePrepareMerchants(GameCommand&) {
    // The number of strong rivals grows with the game's difficulty.
    g_World.ResetMerchantsForMission(static_cast<uint32_t>(g_GameSettings.difficulty) + 1);
    g_MissionCatalogue.Clear();
    g_MissionCatalogue.Build(true);
}

// ---- The players' merchants ----

void ExecuteCreateOwnMerchants(GameCommand& command) {
    const uint8_t capital = command.GetByte(4);
    const uint8_t ships = command.GetByte(8);
    const uint8_t difficulty = command.GetByte(12);
    const uint8_t level = command.GetByte(16);
    if (g_Session.localPlayerId < 0) return;
    // The player's own lobby entry gives home town and gender; without one (a game started
    // from the new-game screen) the local choices stand in the settings.
    uint8_t home = g_GameSettings.homeTown;
    uint8_t sex = static_cast<uint8_t>(g_GameSettings.sexAndStage >> 7);
    const int32_t own = g_LobbyRoster.GetLocalId();
    if (g_Session.IsNetworked() && own >= 0 && own < static_cast<int32_t>(LOBBY_SLOTS)) {
        const LobbySlot& slot = g_LobbyRoster.GetSlot(static_cast<uint32_t>(own));
        if (slot.filled && slot.homeTown < LOBBY_NO_TOWN) {
            home = slot.homeTown;
            sex = slot.gender;
        }
    }
    const uint16_t day = static_cast<uint16_t>(crt::rand() % 365);
    // Two draws in a fixed order: the high fifteen bits, then the lowest one.
    const int32_t high = crt::rand();
    const uint16_t value = static_cast<uint16_t>(high * 2 + (crt::rand() & 1));
    Post(MakeCreatePlayerMerchantCommand(static_cast<uint32_t>(g_Session.localPlayerId), difficulty, home,
                                         capital, ships, sex, day, value, level));
}

namespace {
// The host's start of play once every player has his merchant.
void PostGameStart() {
    Post(command_detail::Make(CMD_PREPARE_MERCHANTS));
    Post(MakeStartRunningMessage());
    const uint32_t speed = std::min<uint32_t>(g_GameSettings.gameSpeed, SPEED_STEP_COUNT - 1);
    Post(MakeTimeFlowMessage(g_SpeedMsPerTick[speed], 0xFFFFFFFFu, 0, 0xFFFFFFFFu));
}
} // namespace

constexpr int32_t kPlayerCrewState = 5;

void ExecuteCreatePlayerMerchant(GameCommand& command) {
    const uint32_t player = command.params[0];
    const uint8_t difficulty = command.GetByte(8);
    uint32_t home = command.GetByte(9);
    const uint8_t capital = command.GetByte(10);
    const uint32_t ships = command.GetByte(11);
    const uint8_t sex = command.GetByte(12);
    const uint16_t day = U16At(command, 18);
    const uint16_t value = U16At(command, 14);
    const uint8_t level = command.GetByte(16);
    const uint32_t n = g_World.townCount;
    if (n == 0 || player >= SETUP_PLAYER_SLOTS || capital >= SETUP_START_CAPITALS ||
        ships > SETUP_MAX_PLAYER_SHIPS)
        return;
    if (home >= n) home %= n;
    const uint16_t k = g_World.AddMerchant(static_cast<uint8_t>(home), 0, static_cast<uint8_t>(value),
                                           static_cast<uint8_t>(value + day));
    if (k == INDEX_NONE) return;
    CMerchant& m = g_World.merchants[k];
    m.cash = g_StartCapital[capital];
    m.aiKind = 0;
    m.bathHouseValue = 0;
    m.InitPerson(day, 21, k, true, sex > 0);
    m.SetReputationFactorByLevel(level);

    if (ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + kPlayerStepDelay, EREIGNIS_HANDLER))
        e->SetU16(8, k);

    g_NameLists.AddPersonName(m.firstName, m.familyName, AddedNameSlot(k), m.male != 0);
    UpdateNameTexts(m);
    if (static_cast<int32_t>(player) == g_Session.localPlayerId) g_Session.localMerchantIndex = k;
    g_Session.SetPlayerMerchant(player, k);

    g_World.GetOrCreateKontor(k, home, true);
    for (uint32_t i = 0; i < ships; ++i) {
        const bool last = i + 1 == ships;
        const bool small = difficulty == 0 && last;
        CShip* ship =
            CreateMerchantShip(k, static_cast<uint8_t>(home), static_cast<uint8_t>(home), small ? 1 : 0);
        if (!ship) break;
        // The player's first crews come aboard rested (crew state 5), ready to sail at once.
        ship->morale = static_cast<int16_t>((ship->morale & 0xFF) | (kPlayerCrewState << 8));
        if (small) {
            ship->level = 2;
            ship->capacity = std::max<int32_t>(ship->capacity - kSmallShipCapacityCut, 0);
            uint32_t placed = 0;
            for (uint32_t s = 0; s < SHIP_WEAPON_SLOTS && placed < kLightWeapons; ++s) {
                if (ship->weaponSlots[s] != SLOT_EMPTY) continue;
                ship->weaponSlots[s] = 0;
                ++placed;
            }
            ship->RecalcLoad();
        }
    }
    g_World.merchants[k].UpdateDaily(k);
    g_StatHistory.GetOrAddNode(k);

    // The host starts the game once every player's merchant exists.
    if (IsHost()) {
        uint32_t humans = 0;
        for (uint32_t i = 0; i < g_World.merchantCount; ++i)
            humans += g_World.merchants[i].aiKind == 0;
        const bool hotseat = (g_Session.flags & SESSION_HOTSEAT) != 0;
        // A single-player game begins at once: its merchants are prepared as in the others,
        // which ends the world's waiting for play to begin.
        if (!hotseat && !g_Session.IsNetworked()) Post(command_detail::Make(CMD_PREPARE_MERCHANTS));
        if (hotseat)
            PostGameStart();
        else if (g_Session.IsNetworked() && humans > g_Session.CountConnected()) {
            g_Session.EndPlayerMerchantWait();
            PostGameStart();
        }
    }
}

void StartNetworkGameWhenReady() {
    if (!IsHost() || !g_Session.IsNetworked() || !g_Session.IsAwaitingPlayerMerchants()) return;
    uint32_t humans = 0;
    for (uint32_t i = 0; i < g_World.merchantCount; ++i)
        humans += g_World.merchants[i].aiKind == 0;
    if (humans <= g_Session.CountConnected()) return;
    g_Session.EndPlayerMerchantWait();
    PostGameStart();
}

void ExecuteTakeOverMerchant(GameCommand& command) {
    const uint32_t slot = command.params[0];
    const uint32_t merchant = command.params[1];
    if (!IsMerchant(merchant) || slot >= SETUP_PLAYER_SLOTS) return;
    // A merchant that another player's slot already plays is not taken a second time: the
    // first command in the stream wins on every machine alike.
    for (uint32_t i = 0; i < LOBBY_SLOTS; ++i)
        if (i != slot && g_LobbyRoster.GetSlot(i).merchant == static_cast<int32_t>(merchant)) return;
    // The merchant the slot played before is free again: the computer plays him on until
    // someone takes him.
    const int32_t previous = g_LobbyRoster.GetSlot(slot).merchant;
    if (previous >= 0 && static_cast<uint32_t>(previous) != merchant &&
        IsMerchant(static_cast<uint32_t>(previous)))
        g_World.merchants[previous].aiKind = kAiKindTakenOver;
    CMerchant& m = g_World.merchants[merchant];
    m.aiKind = 0;
    g_Session.SetPlayerMerchant(slot, static_cast<int32_t>(merchant));
    if (g_Session.localPlayerId >= 0 && static_cast<uint32_t>(g_Session.localPlayerId) == slot) {
        g_Session.localMerchantIndex = static_cast<uint16_t>(merchant);
        // The chart marks the towns of this machine's merchant's kontors.
        ViewNotify().KontorTownsChanged();
    }

    // The lobby row shows the merchant the slot plays, and the player who chose him sees his
    // details in his own panel.
    g_LobbyRoster.GetSlot(slot).merchant = static_cast<int32_t>(merchant);
    g_LobbyRoster.FillSlotFromMerchant(slot, static_cast<int32_t>(merchant));
    ViewNotify().LobbySlotChanged(slot);
    ViewNotify().LobbyMerchantTaken(slot);
    ViewNotify().LobbyRosterChanged();
}

// ---- State check ----

uint32_t ComputeMerchantChecksum() {
    uint32_t sum = 0;
    for (uint32_t i = g_World.merchantCount; i-- > 0;) {
        const CMerchant& m = g_World.merchants[i];
        sum += static_cast<uint32_t>(m.cash) + static_cast<uint32_t>(m.companyValue) +
               (static_cast<uint32_t>(m.tradePoints) + 100u);
        sum &= (1u << 30) - 1;
    }
    return sum;
}

namespace {
uint32_t SumListHeads() {
    const CFleetManager& fm = g_FleetManager;
    return static_cast<uint32_t>(g_EventQueue.GetHead()) + static_cast<uint32_t>(g_EventQueue.CountActive()) +
           fm.portShipsHead + fm.seaShipsHead + fm.activeConvoysHead + fm.heldShipHead + fm.shipCapacity +
           fm.convoyCapacity;
}

uint32_t ShipPositionSum(const CShip& s) {
    return static_cast<uint32_t>(s.posX) + static_cast<uint32_t>(s.posY);
}
} // namespace

void ComputeSyncCheckWords(uint32_t out[4]) {
    uint32_t a = 0;
    for (uint32_t t = 0; t < g_World.townCount; ++t)
        for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
            a += static_cast<uint32_t>(g_World.towns[t].goods.stock[g]) & ((1u << 22) - 1);

    CFleetManager& fm = g_FleetManager;
    uint32_t weather = 0;
    for (const WeatherCell& w : fm.weatherCells)
        if (!w.IsFree(fm.shipCapacity))
            weather += static_cast<uint16_t>(w.x) + static_cast<uint32_t>(static_cast<uint16_t>(w.y));
    const uint32_t b = ((weather % 65536u) << 16) + (g_World.tick % 65536u);

    uint32_t c = 0, d = 0;
    for (uint16_t i = 0; i < fm.shipCapacity; ++i) {
        const CShip& s = fm.ships[i];
        if (s.state == SHIP_FREE) continue;
        if (s.owner < g_World.merchantCount) c += ShipPositionSum(s);
        for (int32_t v : s.cargo)
            d += static_cast<uint32_t>(v);
    }
    for (const auto& attack : fm.townAttacks) {
        if (!attack) continue;
        uint32_t guard = 0;
        for (uint16_t i = attack->firstShip; i < fm.shipCapacity && guard++ < fm.shipCapacity;
             i = fm.ships[i].nextOfOwner)
            c += ShipPositionSum(fm.ships[i]);
    }
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

void ExecuteStateCheck(GameCommand& command) {
    const uint32_t mode = command.params[0];
    const bool client = g_Session.localPlayerId > 0;
    CFleetManager& fm = g_FleetManager;
    switch (mode) {
    case 1:
        if (!client) return;
        for (uint16_t i = 0; i < fm.shipCapacity; ++i) {
            const CShip& s = fm.ships[i];
            GameCommand c =
                command_detail::Make(CMD_CHECK_VALUES_185, 0, static_cast<uint32_t>(s.posX),
                                     static_cast<uint32_t>(s.posY), static_cast<uint32_t>(s.condition));
            c.SetU16(4, i);
            c.SetU16(6, s.routeIndex);
            Post(c);
        }
        return;
    case 2:
        if (!client) return;
        for (uint32_t t = 0; t < g_World.townCount; ++t) {
            const CTown& town = g_World.towns[t];
            uint32_t citizens = 0, demand = 0, stock = 0, used = 0;
            for (int32_t v : town.classes)
                citizens += static_cast<uint32_t>(v);
            for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
                demand += static_cast<uint32_t>(town.goods.demand[g]);
                stock += static_cast<uint32_t>(town.goods.stock[g]);
                used += static_cast<uint32_t>(town.consumedToday[g]);
            }
            GameCommand c = command_detail::Make(CMD_CHECK_VALUES_186, 0, demand, stock, used);
            c.SetByte(4, static_cast<uint8_t>(t));
            c.SetByte(5, static_cast<uint8_t>(((town.flags >> 17) & 63) + ((town.flags >> 24) & 63)));
            c.SetU16(6, static_cast<uint16_t>(citizens));
            Post(c);
        }
        return;
    case 3:
        Post(command_detail::Make(CMD_CHECK_VALUES_188,
                                  g_EventQueue.GetHead() |
                                      (static_cast<uint32_t>(g_EventQueue.CountActive()) << 16),
                                  fm.portShipsHead | (static_cast<uint32_t>(fm.seaShipsHead) << 16),
                                  fm.activeConvoysHead | (static_cast<uint32_t>(fm.heldShipHead) << 16),
                                  fm.shipCapacity | (static_cast<uint32_t>(fm.convoyCapacity) << 16)));
        return;
    case 4:
        for (uint32_t i = 0; i < g_World.merchantCount; ++i) {
            const CMerchant& m = g_World.merchants[i];
            Post(command_detail::Make(CMD_CHECK_VALUES_190, static_cast<uint32_t>(m.cash),
                                      static_cast<uint32_t>(m.companyValue),
                                      static_cast<uint32_t>(m.fleetCapacity), i));
        }
        return;
    case 5:
        return;
    default:
        break;
    }
    if (command.params[1] == 1) {
        uint32_t population = 0;
        for (uint32_t t = 0; t < g_World.townCount; ++t)
            population += static_cast<uint32_t>(g_World.towns[t].population);
        Post(command_detail::Make(CMD_CHECK_VALUES_187, g_World.tick, ComputeMerchantChecksum(), population,
                                  SumListHeads()));
    }
    // The host tells a check's reports apart by their tick only, and a second check on the same
    // tick may see other words (commands ran between the two): every machine reports only the
    // first, so no two checks meet under one stamp.
    if (g_Session.syncReportedAtTickHeld && g_Session.syncReportedAtTick == g_World.tick) return;
    g_Session.syncReportedAtTick = g_World.tick;
    g_Session.syncReportedAtTickHeld = 1;
    uint32_t words[4];
    ComputeSyncCheckWords(words);
    Post(MakeSyncCheckMessage(words[0], words[1], words[2], words[3]));
}

void ExecuteSyncFailure(GameCommand&) {
    ViewNotify().GameOutOfStep();
}

void ExecuteShipGroupList(GameCommand& command) {
    const uint8_t merchantByte = command.GetByte(4);
    const uint8_t groupByte = command.GetByte(5);
    const uint32_t merchant = merchantByte & 0x7F;
    if (!IsMerchant(merchant) || merchant == g_Session.localMerchantIndex) return;
    uint16_t ships[7];
    uint16_t n = 0;
    while (n < 7) {
        const uint16_t s = command.GetU16(6 + 2 * n);
        if (s >= g_FleetManager.shipCapacity) break;
        ships[n++] = s;
    }
    CMerchant& m = g_World.merchants[merchant];
    if (merchantByte & 0x80)
        m.SetShipGroupList(groupByte & 0x7F, n, ships, (groupByte & 0x80) != 0, false);
    else
        m.SetShipGroupListNoCommand(groupByte, n, ships, false);
}
