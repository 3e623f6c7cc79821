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

    // One game tick of every ship, convoy, nest and weather cell; the state machines come
    // with the fleet tick's own work.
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

    // ---- The x-ordered list of ships at sea ----
    void InsertShipByX(uint16_t ship, uint16_t after);
    void ClearShipLinks(uint16_t ship);
    bool IsXLinked(uint16_t ship) const;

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
