#pragma once
// The fleet singleton: the ship, convoy and person records with their free lists, the lists
// the fleet tick walks, the five pirates' nest slots, the sixteen weather cells and the table
// of the ships' routes. Writes and reads the fleet section of the save game.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fleet/Convoy.h"
#include "fleet/PersonRecord.h"
#include "fleet/PirateNest.h"
#include "fleet/Ship.h"
#include "fleet/WeatherCell.h"

class ByteWriter;
class ByteReader;
struct SeaRoute;

constexpr uint32_t FLEET_SAVE_VERSION = 133;
constexpr uint32_t FLEET_HEADER_SIZE = 34;
constexpr uint16_t FLEET_GROWTH = 64;
constexpr uint32_t FLEET_SHIP_NAME_SLOTS = 307; // prime, so every step visits every name
constexpr uint8_t NEST_PRESENT = 127;

// Ship kinds of CreateShip.
enum ShipCreateKind : uint16_t {
    SHIPKIND_NEW_BUILD = 0,
    SHIPKIND_IN_PORT = 1,
    SHIPKIND_SECOND_HAND = 2,
    SHIPKIND_OWNERLESS = 3,
    SHIPKIND_WEATHER = 4,
};

// The routes ships sail, by handle (slot + 1). A slot only points: whether the ship owns the
// polyline is the ship's `ownsRoute`.
class CShipRouteTable {
public:
    uint32_t Add(SeaRoute* route);
    SeaRoute* Get(uint32_t handle) const {
        return handle && handle <= m_slots.size() ? m_slots[handle - 1] : nullptr;
    }
    // Empties the slot and deletes the route when `owned`.
    void Release(uint32_t handle, bool owned);
    size_t LiveCount() const;
    void Clear();

private:
    std::vector<SeaRoute*> m_slots;
    std::vector<uint32_t> m_free;
};

class CFleetManager {
public:
    CFleetManager();
    ~CFleetManager();
    CFleetManager(const CFleetManager&) = delete;
    CFleetManager& operator=(const CFleetManager&) = delete;

    // ---- Life cycle and persistence (FleetManager.cpp) ----
    void Reset(uint16_t cursor = 0, uint16_t seed = 0);
    size_t GetSaveSize() const;
    void Save(ByteWriter& out);
    // False on a short or inconsistent block; the fleet is then unchanged. The block carries
    // its own format version, which the records are read with.
    bool Load(ByteReader& in);
    void ReplanAllShipRoutes();
    void ClearChangeFlags();
    // Sets the three ranges of the encounter logic from a level byte.
    void SetRanges(uint8_t level);

    // One game tick of every ship, convoy, nest and weather cell (FleetTick.cpp).
    void Tick(uint32_t tick);

    // Accessors the world uses.
    uint16_t GetShipCount() const { return shipCapacity; }
    CShip* GetShip(uint16_t index) { return index < shipCapacity ? &ships[index] : nullptr; }
    // The owning merchant byte of a live ship (255 for none); 0xFFFF for an index that names
    // no ship record or a free one.
    uint16_t GetShipOwner(uint16_t ship) const;
    PersonRecord* GetPerson(uint16_t index) { return index < pirateCapacity ? &pirates[index] : nullptr; }
    const PersonRecord* GetPerson(uint16_t index) const {
        return index < pirateCapacity ? &pirates[index] : nullptr;
    }
    CConvoy* GetConvoy(uint16_t index) { return index < convoyCapacity ? &convoys[index] : nullptr; }

    // ---- Persons ----
    uint16_t CreatePirate(uint8_t active);
    void ReleasePirate(uint16_t& index);

    // ---- Ship names ----
    uint16_t NextShipNameIndex();
    void AssignShipName(CShip& ship);

    // ---- Ship creation, deletion, change of owner (FleetManagerShips.cpp) ----
    CShip* CreateShip(uint16_t& index, uint8_t town, uint16_t kind);
    void DeleteShip(uint16_t index);
    void ChangeShipOwner(uint16_t ship, uint8_t newOwner, int32_t gain, int32_t cost, uint8_t town);
    uint16_t SpawnShip(uint16_t& typeWord, int32_t strength, uint8_t town, uint8_t merchant);
    void ShipPutToSea(CShip& ship, uint16_t index);
    void ReleaseShipAtSea(uint16_t index);
    bool DetachShip(uint16_t index);
    void UnlinkFromPortList(uint16_t index);
    void RelinkRouteStop(uint16_t oldStop, uint16_t newStop);
    void HoldShip(uint16_t index);
    void ReleaseHeldShip(uint16_t index);

    // ---- Shipyard work on ships (ShipyardWork.cpp) ----
    void BuildProgress(uint8_t town, int32_t work);
    void RepairProgress(uint8_t town, int32_t work);
    void UpgradeShip(uint16_t ship, uint8_t levels);
    void LeaveRepairChain(uint16_t ship);

    // ---- Fleet lists and totals (FleetLists.cpp) ----
    // The merchant's ships in the town that a service is offered to: element 0 the count,
    // then the ship indices in the merchant's chain order. Null when the merchant index names
    // no merchant or memory runs out.
    std::unique_ptr<uint16_t[]> ListShipsOfMerchantInTown(uint8_t merchant, uint8_t town, uint32_t mode,
                                                          int32_t value);
    // The strength the missions measure a merchant's ship against: the mean, over the merchants
    // owning ships, of each one's strongest weapon strength; 0 when nobody owns a ship.
    int32_t GetReferenceStrength() const;
    // Recounts every town's goods under way from the ships and convoys at sea.
    void SumCargoBoundForTowns();
    void SumShipChain(uint16_t first, int32_t& captained, int32_t& loadPercent, int32_t& conditionPercent,
                      int32_t& crew) const;
    int32_t CountAttackingShips() const;
    // Index 0 the human merchants, 1 the computer merchants.
    void CountFleetTotals(int32_t captained[2], int32_t shipsOut[2]) const;
    // Sets the four local counters for the merchant.
    void CountMerchantFleet(uint8_t merchant);
    int32_t CountPortShipsInTown(uint8_t town) const;

    // ---- The x-ordered list of ships at sea ----
    void InsertShipByX(uint16_t ship, uint16_t after);
    void ClearShipLinks(uint16_t ship);
    bool IsXLinked(uint16_t ship) const;

    // ---- Encounters at sea and battle results (Encounters.cpp) ----
    void ResortShip(uint16_t ship);
    static bool IsInShelter(int16_t x, int16_t y);
    bool IsWithinSight(uint16_t a, uint16_t b) const;
    void ClearSightingOf(uint16_t ship);
    void AfterTimeStep();
    void UpdateSighting(uint16_t ship, bool notify);
    bool ApproachTarget(uint16_t ship);
    // True when the battle started: with no free battle slot both sides stay as they were.
    bool EngageConvoys(uint16_t attacker, uint16_t target);
    bool JoinBlockadeBattle(uint16_t ship);
    bool PirateAttack(uint16_t pirateConvoy);
    uint16_t JoinHarbourBattle(uint8_t town);
    void ApplyBattleResult(uint16_t convoy, bool defeated, uint8_t opponent);
    void UpdateConvoyEventAfterBattle(uint16_t convoy, bool blockadeBeaten);
    void ScheduleConvoyEvent(uint16_t convoy, uint8_t x, uint16_t y, uint8_t k);

    // ---- Pirates at sea and weather cells (PiratesAtSea.cpp) ----
    // One pirate ship at sea near the ship (or at the default cruising point for SHIP_NONE),
    // sailing alone in a new convoy and belonging to the first nest; SHIP_NONE when no ship
    // record can be had.
    uint16_t SpawnPirate(uint16_t nearShip, uint16_t variant);
    // Whether the pirate leader has a target in its first sighting link, kept or newly found.
    bool FindPirateTarget(uint16_t leader);
    // The pirate convoy named by `link` chooses where to sail; true when it went home and left
    // the active list through that link.
    bool MovePirate(uint16_t& link);
    void AddWeatherCell(int32_t kind, int32_t lifetime, int32_t x, int32_t y);
    // Every weather cell's eighth-tick step: storms damage and hold back ships, cells age.
    void UpdateWeather();
    // The ship plans a detour around the storm centre.
    void AvoidStorm(CShip& ship, uint16_t index, int16_t x, int16_t y);

    // ---- Convoy formation and dissolution (ConvoyFormation.cpp) ----
    // A new convoy led by the ship, pushed onto the list at `head`; null when no record can be
    // had. The ship must already be out of whatever list its `next` link chains it into.
    CConvoy* CreateConvoy(uint16_t& head, uint16_t ship);
    // Grows the convoy array by 32 when the free list is empty; false when it cannot.
    bool GrowConvoys();
    void LaunchShip(uint16_t ship, bool stay, uint16_t waitDays, uint8_t town);
    void AddShipToConvoyOf(uint16_t member, uint16_t joiner);
    void RemoveShipFromConvoy(uint16_t ship);
    void DissolveConvoy(uint16_t convoy);
    void FreeConvoy(uint16_t convoy);
    bool UnlinkConvoy(uint16_t convoy);
    // Unlinks a ship from a chain through the owner link, or a convoy from a chain through its
    // `next`, clearing the removed record's link; true when it was there.
    bool RemoveFromOwnerList(uint16_t& head, uint16_t ship);
    bool RemoveConvoyFromChain(uint16_t& head, uint16_t convoy);
    void ActivateConvoy(uint16_t convoy, uint16_t state);
    void ReactivateConvoy(uint16_t convoy);
    void SetConvoyMotion(uint32_t arrivalTick, int32_t speed, uint16_t convoy, uint8_t heading);
    int32_t ConvoyFreeSpaceOfPlayer(uint16_t convoy, uint32_t divisor) const;
    // Element 0 the count n, then the n active convoys other merchants may join.
    std::unique_ptr<uint16_t[]> ListPlayerConvoys() const;
    uint32_t CountConvoyShips(uint16_t convoy) const;
    uint16_t SpawnEventConvoy(uint8_t town, uint16_t eventId, uint8_t twoShips, uint8_t timed);
    void NudgeConvoy(uint16_t convoy, uint8_t townSlot);

    // The route table every ship's route handle points into.
    CShipRouteTable routes;

    // Fields, in the order of the record.
    std::unique_ptr<PersonRecord[]> pirates;
    std::unique_ptr<CShip[]> ships;
    std::unique_ptr<CConvoy[]> convoys;
    std::unique_ptr<CPirateNest> townAttacks[PIRATE_NEST_SLOTS];
    WeatherCell weatherCells[WEATHER_CELL_COUNT];
    uint16_t freePirateHead = 0;
    uint16_t freeShipHead = 0;
    uint16_t freeConvoyHead = 0;
    uint16_t heldShipHead = 0xFFFF;
    uint16_t portShipsHead = 0xFFFF;
    uint16_t seaShipsHead = 0xFFFF;
    uint16_t activeConvoysHead = 0xFFFF;
    uint16_t shipNameCursor = 0;
    uint16_t shipNameStep = 150;
    uint16_t pirateCapacity = 0;
    uint16_t shipCapacity = 0;
    uint16_t convoyCapacity = 0;
    uint16_t legacyAttackCount = 0;
    uint16_t huntRangeSq = 10000;
    uint16_t sightRangeSq = 12100;
    uint16_t sightBox = 100;
    int16_t localShipsInPort = 0;
    int16_t localShipsAtSea = 0;
    int16_t localConvoysInPort = 0;
    int16_t localConvoysAtSea = 0;

private:
    void FreeAllRoutes();
    // Unlinks the ship from a list whose head is `head`; true when it was there.
    bool RemoveFromList(uint16_t& head, uint16_t index);
    void SendSailOrder(uint16_t ship, uint8_t town);
};

// A town's anchor: where a ship lies in it. The map point (0, 0) for an index that names no town.
void GetTownAnchor(uint32_t town, int16_t& x, int16_t& y);

extern CFleetManager g_FleetManager;
