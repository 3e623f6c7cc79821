#pragma once
// One pirates' nest: its site, its buildings, its fleet and its hoard, its save form, and its
// life: set-up, growth, raids, the attack by the players and its end.
#include <cstdint>
#include <memory>
#include <vector>

#include "world/PlotMap.h"

class CShip;

class ByteWriter;
class ByteReader;

constexpr uint32_t PIRATE_NEST_SLOTS = 5;

struct NestUnit {
    uint8_t x;
    uint8_t y;
    uint8_t unused;
    uint8_t kind;
    uint16_t next;
    uint8_t damage;
    uint8_t orientation;
};
static_assert(sizeof(NestUnit) == 8);

class CPirateNest {
public:
    CPirateNest() { Init(); }
    void Init();

    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // False on a short or corrupt record; the nest is then unchanged.
    bool Load(ByteReader& in, uint32_t version);

    // The nest's fleet chains through the ships' owner link.
    void AppendToFleet(uint16_t ship);
    void RemoveFromFleet(uint16_t ship);

    // The fleet tick's daily step of the nest in the slot (PiratesAtSea.cpp).
    void DailyUpdate(uint32_t slot);
    // The raiding convoy has come home: its ships lie at the nest and its plunder goes to the
    // hoard (PiratesAtSea.cpp).
    void RaidReturned(uint16_t convoy);
    // The site of a new nest: the town slot at position seed modulo the free slots, counted
    // in index order over the slots no river town, town or nest takes; 0 when none is free.
    static uint8_t PickSite(uint32_t seed);
    // The first site from `from` upwards that no town and no nest takes, wrapping to site 0
    // once; TOWN_SLOTS or more when none is free.
    static uint32_t NextFreeSite(uint32_t from);

    // ---- Life of the nest (PirateNestLife.cpp) ----
    // A new nest: a site picked from the seed, the strength class, its buildings and its first
    // ships; `bits` chooses the plan kind and the ship types.
    void Setup(uint32_t seed, uint8_t strength, uint32_t bits);
    // Frees plan, buildings, the raiding convoy and the moored ships; the nest's other ships
    // are left without condition; merchants who knew the site forget it.
    void Clear();
    // Sends the first full moored ship with an active captain out raiding, with up to
    // `shipCount` ships in all; nothing while a raid is at sea or no ship is ready.
    void LaunchRaid(uint16_t shipCount, uint16_t budget);
    // Number of the nest's plan.
    uint8_t GetPlanNumber() const { return static_cast<uint8_t>(254 - (kind & 3)); }
    // Appends a building entry to the used chain; its index, or 0xFFFF when none can be had.
    uint16_t AddUnit(uint8_t unitKind, uint8_t orientation);
    // A new ship for the nest at the head of both chains; SHIP_NONE when none can be had.
    uint16_t BuildShip(uint8_t type, bool withCaptain, uint32_t armingValue);

    // ---- Growth, attack and end (PirateNestGrowth.cpp) ----
    // A hut more when the hoard allows one and the fleet is at home.
    void AddHut();
    // One step of growth while the fleet is at home: hoard, huts, perhaps a ship or a tower.
    void Grow();
    // The players attack: the plan is laid out with the buildings and the fleet sails out.
    void Start();
    // For an alderman's task against the nest at `taskSite`: ships up to the pirate level.
    void ReinforceForTask(uint16_t taskSite);
    // After the harbour battle at the nest: survivors moor, and a nest without ships or towers
    // ends (a new one is ordered elsewhere).
    void AfterHarbourBattle();
    // A tower at (x, y) is hit; true while it stands. `location` is the view's place number.
    bool HitTower(uint32_t location, uint8_t x, uint8_t y);
    // What an intact tower is worth to the battle and the building screens.
    uint32_t UnitValue(uint16_t entry) const;
    // True while the raid is at sea or the nest is being wound up.
    bool HasFleetOut() const;
    // The name indices of the first fleet captain still active; false and the fallback letters
    // when none is.
    bool GetPirateCaptainNames(uint8_t& first, uint8_t& family) const;
    // The site's region for the view, and every intact building placed into the shown view.
    void PlaceInView(uint8_t& region) const;

    std::unique_ptr<CPlotMap> plotMap;
    std::vector<NestUnit> units;
    uint16_t unitFreeHead = 0;
    uint16_t firstShip = 0xFFFF;
    uint8_t site = 255;
    uint8_t kind = 255;
    uint16_t convoy = 0xFFFF;
    uint16_t firstMoored = 0xFFFF;
    uint8_t strengthClass = 255;
    uint8_t finished = 0;
    uint16_t hoard = 0;
};

// Unit kinds of a nest's buildings.
constexpr uint8_t NEST_UNIT_TREASURE = '$';
constexpr uint8_t NEST_UNIT_TOWER = '0';
constexpr uint8_t NEST_UNIT_STRONG_TOWER = '1';
constexpr uint8_t NEST_UNIT_HUT = 27;

// Strips and re-arms a pirate ship for the budget (0xFFFFFFFF: the merchants' average ship
// strength) and mans it by the game's level; the budget comes back as armed for.
void OutfitPirateShip(uint16_t ship, uint32_t& budget);

// A ship that goes back to its nest's moorings (off the map) stops and drops its route: it sails
// nowhere from there, and a loaded game must find it moored as the running one has it.
void StopMoored(CShip& ship, uint16_t index);

// Whether the pirate ship attacks the target in its first sighting link now; a pirate whose
// target is no longer worth it loses the target (PiratesAtSea.cpp).
bool PirateChaseDecision(uint16_t ship);
