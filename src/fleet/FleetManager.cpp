/*
 * Keeps the fleet's arrays of ships, convoys and pirate persons through reset, save, load and
 * growth, and hands out person records, ship names and places in the x-ordered list. Records refer
 * to one another by 16-bit index, and an index at or past the array's capacity means none, which
 * is how chains and free lists end. Ships hold their routes through a common handle table, so they
 * must release them before their array is dropped or replaced. Load builds everything in temporary
 * arrays and swaps them in only when all has been read, so a failed load leaves the current fleet
 * in place.
 */
#include "fleet/FleetManager.h"

#include <cstring>

#include "commands/ByteStream.h"
#include "fleet/SeaRoute.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
constexpr uint16_t kNameStepMod = 512;
constexpr uint16_t kNameStepHigh = 285;
constexpr uint16_t kNameStepLow = 15;
constexpr uint16_t kNameStepRaise = 150;
constexpr uint32_t kVersionNestMarkers = 99;
constexpr uint32_t kShortShipSize = 5;

void PutCell(ByteWriter& out, const WeatherCell& c) {
    out.Put(c.ship);
    out.Put(c.lifetime);
    out.Put(c.x);
    out.Put(c.y);
    out.Put(c.kind);
    // The countdown is the navigation map's: every machine's saved game carries 0.
    out.Put(static_cast<uint16_t>(0));
}
void GetCell(ByteReader& in, WeatherCell& c) {
    in.Get(c.ship);
    in.Get(c.lifetime);
    in.Get(c.x);
    in.Get(c.y);
    in.Get(c.kind);
    in.Skip(2);
    c.fade = 0;
}
} // namespace

// ---- Route table ----

uint32_t CShipRouteTable::Add(SeaRoute* route) {
    // Handles are the slot number plus one, so 0 can mean no route: the first route of an empty
    // table gets slot 0 and handle 1.
    if (!route) return 0;
    if (!m_free.empty()) {
        const uint32_t slot = m_free.back();
        m_free.pop_back();
        m_slots[slot] = route;
        return slot + 1;
    }
    m_slots.push_back(route);
    return static_cast<uint32_t>(m_slots.size());
}

void CShipRouteTable::Release(uint32_t handle, bool owned) {
    // An emptied slot is refused, so a second release cannot enter it in the free list twice. The
    // holder must still forget the handle, since Add may give the slot to another route.
    if (handle == 0 || handle > m_slots.size() || !m_slots[handle - 1]) return;
    if (owned) delete m_slots[handle - 1];
    m_slots[handle - 1] = nullptr;
    m_free.push_back(handle - 1);
}

size_t CShipRouteTable::LiveCount() const {
    size_t n = 0;
    for (const SeaRoute* r : m_slots)
        n += r != nullptr;
    return n;
}

void CShipRouteTable::Clear() {
    // Owned routes are deleted by their ships first; what is left here is shared.
    m_slots.clear();
    // The free numbers must go with the slots: one left over would make Add write past the end of
    // the emptied table.
    m_free.clear();
}

// ---- Life cycle ----

CFleetManager::CFleetManager() {
    for (WeatherCell& c : weatherCells) {
        c.Reset();
        c.x = c.y = 0;
    }
}

CFleetManager::~CFleetManager() {
    FreeAllRoutes();
}

void CFleetManager::FreeAllRoutes() {
    for (uint16_t i = 0; i < shipCapacity; ++i)
        ships[i].FreeRouteQuietly();
    routes.Clear();
}

void CFleetManager::Reset(uint16_t cursor, uint16_t seed) {
    for (auto& nest : townAttacks)
        nest.reset();
    legacyAttackCount = 0;
    pirates.reset();
    pirateCapacity = 0;
    // With a capacity of 0, a head of 0 is out of range and means an empty free list.
    freePirateHead = 0;
    // Needs ships and shipCapacity, so it runs before both are dropped.
    FreeAllRoutes();
    ships.reset();
    shipCapacity = 0;
    freeShipHead = 0;
    convoys.reset();
    convoyCapacity = 0;
    freeConvoyHead = 0;
    shipNameCursor = cursor;
    heldShipHead = portShipsHead = seaShipsHead = activeConvoysHead = 0xFFFF;
    // Brings any seed to a step from 15 to 285, so never to 0. Seed 800 gives 288, then 3, then
    // 153.
    uint16_t s = seed % kNameStepMod;
    if (s > kNameStepHigh) s = static_cast<uint16_t>(s - kNameStepHigh);
    if (s < kNameStepLow) s = static_cast<uint16_t>(s + kNameStepRaise);
    shipNameStep = s;
    // A new game keeps nothing of the last one's storms, their centres included: a machine that
    // played before would otherwise save other bytes than one that did not.
    for (WeatherCell& c : weatherCells)
        c = WeatherCell{};
    localShipsInPort = localShipsAtSea = localConvoysInPort = localConvoysAtSea = 0;
    // A new game plays with the middle ranges until its session sets them; a loaded game
    // reads them from its save.
    SetRanges(2);
}

void CFleetManager::SetRanges(uint8_t level) {
    // The hunt and sight ranges are squares, ready to compare with squared distances: 60 and 70
    // here, 140 and 150 for level 3, 100 and 110 for any other level. sightBox is not squared and
    // equals the hunt distance.
    if (level == 1) {
        huntRangeSq = 3600, sightRangeSq = 4900, sightBox = 60;
    } else if (level == 3) {
        huntRangeSq = 19600, sightRangeSq = 22500, sightBox = 140;
    } else {
        huntRangeSq = 10000, sightRangeSq = 12100, sightBox = 100;
    }
}

void CFleetManager::ClearChangeFlags() {
    for (uint16_t i = 0; i < shipCapacity; ++i)
        ships[i].changeMarks = 0;
    for (uint16_t i = 0; i < convoyCapacity; ++i)
        convoys[i].changeMarks = 0;
}

uint16_t CFleetManager::GetShipOwner(uint16_t ship) const {
    if (ship >= shipCapacity || ships[ship].state >= SHIP_SHORT_FORM) return 0xFFFF;
    return ships[ship].owner;
}

// ---- Save block ----

size_t CFleetManager::GetSaveSize() const {
    // Must agree with what Save writes, byte for byte. PIRATE_NEST_SLOTS stands for the one marker
    // byte that each slot takes, used or not.
    size_t size = FLEET_HEADER_SIZE + PIRATE_NEST_SLOTS + size_t{PERSON_SAVE_SIZE} * pirateCapacity +
                  size_t{CONVOY_SAVE_SIZE} * convoyCapacity + WEATHER_CELL_COUNT * WEATHER_CELL_SAVE_SIZE;
    for (uint16_t i = 0; i < shipCapacity; ++i)
        size += ships[i].GetSaveSize();
    for (const auto& nest : townAttacks)
        if (nest) size += nest->GetSaveSize();
    return size;
}

void CFleetManager::Save(ByteWriter& out) {
    out.Put(static_cast<uint16_t>(FLEET_SAVE_VERSION));
    out.Put(freePirateHead);
    out.Put(freeShipHead);
    out.Put(freeConvoyHead);
    out.Put(portShipsHead);
    out.Put(seaShipsHead);
    out.Put(activeConvoysHead);
    out.Put(shipNameCursor);
    out.Put(shipNameStep);
    out.Put(pirateCapacity);
    out.Put(shipCapacity);
    out.Put(convoyCapacity);
    out.Put(heldShipHead);
    out.Put(huntRangeSq);
    out.Put(sightRangeSq);
    out.Put(sightBox);
    out.Put(legacyAttackCount);
    for (uint16_t i = 0; i < pirateCapacity; ++i)
        pirates[i].Save(out);
    for (uint16_t i = 0; i < shipCapacity; ++i)
        ships[i].Save(out);
    for (uint16_t i = 0; i < convoyCapacity; ++i)
        convoys[i].Save(out);
    for (const WeatherCell& c : weatherCells)
        PutCell(out, c);
    for (const auto& nest : townAttacks) {
        out.Put(static_cast<uint8_t>(nest ? NEST_PRESENT : 0));
        if (nest) nest->Save(out);
    }
}

bool CFleetManager::Load(ByteReader& in) {
    struct Header {
        uint16_t version, freePirate, freeShip, freeConvoy, port, sea, activeConvoys, cursor, step;
        uint16_t pirates, ships, convoys, held, hunt, sight, box, legacy;
    } h{};
    // This table sets the reading order of the header words and must match the Put calls at the
    // head of Save.
    uint16_t* words[] = {&h.version,       &h.freePirate, &h.freeShip, &h.freeConvoy, &h.port,  &h.sea,
                         &h.activeConvoys, &h.cursor,     &h.step,     &h.pirates,    &h.ships, &h.convoys,
                         &h.held,          &h.hunt,       &h.sight,    &h.box,        &h.legacy};
    for (uint16_t* w : words)
        in.Get(*w);
    if (!in.Ok() || h.version > FLEET_SAVE_VERSION) return false;
    const uint32_t version = h.version;

    // Every record takes at least its short size: counts beyond what the data can hold are
    // refused before anything is allocated.
    const size_t personSize = version < PERSON_VERSION_SHORT ? PERSON_SAVE_SIZE_OLD : PERSON_SAVE_SIZE;
    const size_t convoySize = version < 115 ? CONVOY_SAVE_SIZE_OLD : CONVOY_SAVE_SIZE;
    const size_t least = personSize * h.pirates + kShortShipSize * h.ships + convoySize * h.convoys +
                         WEATHER_CELL_COUNT * WEATHER_CELL_SAVE_SIZE;
    if (in.Remaining() < least) return false;

    std::unique_ptr<PersonRecord[]> newPirates(h.pirates ? new PersonRecord[h.pirates]() : nullptr);
    std::unique_ptr<CShip[]> newShips(h.ships ? new CShip[h.ships]() : nullptr);
    std::unique_ptr<CConvoy[]> newConvoys(h.convoys ? new CConvoy[h.convoys]() : nullptr);
    std::unique_ptr<CPirateNest> newNests[PIRATE_NEST_SLOTS];
    WeatherCell newCells[WEATHER_CELL_COUNT];

    bool ok = true;
    for (uint16_t i = 0; ok && i < h.pirates; ++i)
        ok = newPirates[i].Load(in, version);
    // Counts the ship whose load failed too: its route, if it made one, goes as well.
    uint16_t shipsRead = 0;
    // If the third ship fails, the loop ends with shipsRead at 3, so the clean-up covers ships 0
    // to 2.
    for (; ok && shipsRead < h.ships; ++shipsRead)
        ok = newShips[shipsRead].Load(in, version);
    for (uint16_t i = 0; ok && i < h.convoys; ++i)
        ok = newConvoys[i].Load(in, version);
    for (uint32_t i = 0; ok && i < WEATHER_CELL_COUNT; ++i)
        GetCell(in, newCells[i]);
    ok = ok && in.Ok();
    for (uint32_t slot = 0; ok && slot < PIRATE_NEST_SLOTS; ++slot) {
        bool present;
        // From version 99 on each slot has its own marker. Older saves fill the slots from the
        // front, so a legacy count of 2 means slots 0 and 1.
        if (version >= kVersionNestMarkers)
            present = in.Read<uint8_t>() != 0;
        else
            present = slot < h.legacy;
        if (!in.Ok()) ok = false;
        if (ok && present) {
            newNests[slot] = std::make_unique<CPirateNest>();
            ok = newNests[slot]->Load(in, version);
        }
    }
    if (!ok || !in.Ok()) {
        // The staged records' routes were entered in the table: take them out again.
        for (uint16_t i = 0; i < shipsRead; ++i)
            newShips[i].FreeRouteQuietly();
        in.Fail();
        return false;
    }

    // The old ships give up their routes while their array and capacity still stand. FreeAllRoutes
    // would not do here: it also clears the table, which may already hold routes of the new ships.
    for (uint16_t i = 0; i < shipCapacity; ++i)
        ships[i].FreeRouteQuietly();
    pirates = std::move(newPirates);
    ships = std::move(newShips);
    convoys = std::move(newConvoys);
    for (uint32_t i = 0; i < PIRATE_NEST_SLOTS; ++i)
        townAttacks[i] = std::move(newNests[i]);
    std::memcpy(weatherCells, newCells, sizeof weatherCells);
    freePirateHead = h.freePirate;
    freeShipHead = h.freeShip;
    freeConvoyHead = h.freeConvoy;
    portShipsHead = h.port;
    seaShipsHead = h.sea;
    activeConvoysHead = h.activeConvoys;
    shipNameCursor = h.cursor;
    shipNameStep = h.step;
    pirateCapacity = h.pirates;
    shipCapacity = h.ships;
    ViewNotify().ShipCapacityChanged(shipCapacity);
    convoyCapacity = h.convoys;
    heldShipHead = h.held;
    huntRangeSq = h.hunt;
    sightRangeSq = h.sight;
    sightBox = h.box;
    legacyAttackCount = h.legacy;

    // The ship counts are found by walking the owner chains, so the merchants must already hold
    // the firstShip that belongs to this fleet.
    for (int32_t m = static_cast<int32_t>(g_World.merchantCount) - 1; m >= 0; --m) {
        CMerchant* merchant = g_World.GetMerchant(static_cast<uint32_t>(m));
        if (!merchant) continue;
        int32_t n = 0;
        for (uint16_t s = merchant->firstShip; s < shipCapacity && n <= shipCapacity;
             s = ships[s].nextOfOwner)
            ++n;
        merchant->shipCount = n;
    }
    for (uint16_t i = 0; i < shipCapacity; ++i) {
        CShip& s = ships[i];
        if (s.state != SHIP_AT_SEA) continue;
        // Runs after all ships are in place, since a sighting can name a ship with a higher index.
        // Only ships at sea and pirates may stay listed.
        for (uint16_t& o : s.sighted)
            if (o >= shipCapacity || (ships[o].state != SHIP_AT_SEA && ships[o].state != SHIP_PIRATE))
                o = SHIP_NONE;
    }
    return true;
}

void CFleetManager::ReplanAllShipRoutes() {
    for (int32_t i = static_cast<int32_t>(shipCapacity) - 1; i >= 0; --i)
        ships[i].ReplanAfterLoad(static_cast<uint16_t>(i));
}

// ---- Persons ----

uint16_t CFleetManager::CreatePirate(uint8_t active) {
    if (freePirateHead >= pirateCapacity) {
        // Keeps the capacity at 0xFFFE or less, so 0xFFFF can never be a real index.
        if (pirateCapacity > 0xFFFF - FLEET_GROWTH - 1) return 0xFFFF; // the index space is full
        const uint16_t newCapacity = static_cast<uint16_t>(pirateCapacity + FLEET_GROWTH);
        std::unique_ptr<PersonRecord[]> grown(new PersonRecord[newCapacity]);
        // Raw filling and copying require PersonRecord to stay plain data without owning members.
        std::memset(static_cast<void*>(grown.get()), 0xFF, sizeof(PersonRecord) * newCapacity);
        if (pirateCapacity)
            std::memcpy(static_cast<void*>(grown.get()), pirates.get(),
                        sizeof(PersonRecord) * pirateCapacity);
        // The last new record links to newCapacity, which is out of range and so ends the free
        // list.
        for (uint16_t i = pirateCapacity; i < newCapacity; ++i)
            grown[i].next = static_cast<uint16_t>(i + 1);
        freePirateHead = pirateCapacity;
        pirateCapacity = newCapacity;
        pirates = std::move(grown);
    }
    const uint16_t index = freePirateHead;
    PersonRecord& p = pirates[index];
    freePirateHead = p.next;
    p.next = 0xFFFF;
    p.Init(index, active == 0);
    return index;
}

void CFleetManager::ReleasePirate(uint16_t& index) {
    if (index >= pirateCapacity) return;
    uint32_t guard = 0;
    // A record that is already free must not be linked again, as that would turn the free list
    // into a circle; the caller's index is just set to none.
    for (uint16_t f = freePirateHead; f < pirateCapacity && guard++ <= pirateCapacity; f = pirates[f].next)
        if (f == index) {
            index = 0xFFFF;
            return;
        }
    const uint16_t freed = index;
    // The caller's index moves on to the record that followed, so a chain can be released from its
    // head by repeated calls. The link is read before the free list overwrites it.
    index = pirates[freed].next;
    pirates[freed].next = freePirateHead;
    freePirateHead = freed;
}

// ---- Ship names ----

uint16_t CFleetManager::NextShipNameIndex() {
    const uint16_t names = g_NameLists.shipCount;
    // Without names any index is as good as another; the loop below would never end.
    if (names == 0) return 0;
    do {
        // Positions at or past the number of names are passed over. Cursor and step are both
        // saved, so a loaded game goes on with the same sequence of names.
        shipNameCursor = static_cast<uint16_t>((shipNameCursor + shipNameStep) % FLEET_SHIP_NAME_SLOTS);
    } while (shipNameCursor >= names);
    return shipNameCursor;
}

void CFleetManager::AssignShipName(CShip& ship) {
    const uint16_t index = NextShipNameIndex();
    ship.nameIndex = index;
    // strncpy adds no terminator when the text fills its limit, so the zero fill supplies it. It
    // also leaves the name empty when the list has no text for the index.
    std::memset(ship.name, 0, sizeof ship.name);
    if (const char* text = g_NameLists.GetShipName(index)) std::strncpy(ship.name, text, SHIP_NAME_SIZE - 1);
    ship.SetFlags(SHIPCHG_NAME);
}

// ---- The x-ordered list ----

bool CFleetManager::IsXLinked(uint16_t ship) const {
    return ship < shipCapacity && (ships[ship].xPrev < shipCapacity || ships[ship].xNext < shipCapacity);
}

void CFleetManager::ClearShipLinks(uint16_t ship) {
    if (ship >= shipCapacity) return;
    CShip& s = ships[ship];
    // Each neighbour is changed only if it points back at this ship, so stale links cannot tear a
    // list the ship has left.
    if (s.xPrev < shipCapacity && ships[s.xPrev].xNext == ship) ships[s.xPrev].xNext = s.xNext;
    if (s.xNext < shipCapacity && ships[s.xNext].xPrev == ship) ships[s.xNext].xPrev = s.xPrev;
    s.xPrev = s.xNext = SHIP_NONE;
}

void CFleetManager::InsertShipByX(uint16_t ship, uint16_t after) {
    if (ship >= shipCapacity) return;
    CShip& s = ships[ship];
    // A ship whose neighbours point back at it keeps its links and is only resorted; any other is
    // first hung behind after, or behind the sea list's head if after is no valid index.
    const bool consistent = IsXLinked(ship) && (s.xPrev >= shipCapacity || ships[s.xPrev].xNext == ship) &&
                            (s.xNext >= shipCapacity || ships[s.xNext].xPrev == ship);
    if (!consistent) {
        s.xPrev = s.xNext = SHIP_NONE;
        if (after >= shipCapacity) after = seaShipsHead;
        // With no other ship to stand behind, the ship stays without links. IsXLinked therefore
        // answers false for a ship that is alone.
        if (after >= shipCapacity || after == ship) return;
        CShip& a = ships[after];
        s.xPrev = after;
        // The follower is taken over before a.xNext is overwritten. The place behind after need
        // not fit the ship's x, as the resort below moves it.
        s.xNext = a.xNext;
        if (a.xNext < shipCapacity) ships[a.xNext].xPrev = ship;
        a.xNext = ship;
    }
    // Sort into place; among equal x the ship moved last stands first.
    ResortShip(ship);
}
