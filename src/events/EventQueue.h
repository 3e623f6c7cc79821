#pragma once
// The time-ordered queue of scheduled game events. Slots live in one array addressed by 16-bit
// index and form two lists through their next fields: the active list in due-tick order and
// the free list. Part of the game state: every machine holds the same queue.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "events/HandleTable.h"
#include "events/ScheduledEvent.h"

class ByteWriter;
class ByteReader;
struct EventHandlerEntry;

constexpr uint16_t EVENT_GROWTH = 128;
// The largest slot count: 0xFFFF must stay free to end the active list.
constexpr uint16_t EVENT_CAPACITY_MAX = 0xFF80;

class CEventQueue {
public:
    CEventQueue() = default;
    ~CEventQueue() { Clear(); }
    CEventQueue(const CEventQueue&) = delete;
    CEventQueue& operator=(const CEventQueue&) = delete;

    // Takes a slot, links it in time order (behind every event due at the same tick) and
    // returns it with the given type and zero parameters; null when no slot can be had. The
    // address is valid only until the next Schedule: keep the slot index to find it later.
    ScheduledEvent* Schedule(uint32_t due, uint16_t type = EVENT_FREE, uint16_t* slotOut = nullptr);
    // Moves the head event to its place after its due tick changed.
    void SortHead();
    // Runs every event due at or before the tick through the game's handlers.
    void Dispatch(uint32_t tick);
    // The same through a given table of EVENT_TYPE_COUNT handlers.
    void Dispatch(uint32_t tick, const EventHandlerEntry* handlers);

    ScheduledEvent* GetEvent(uint32_t slot) { return slot < m_capacity ? &m_slots[slot] : nullptr; }
    const ScheduledEvent* GetEvent(uint32_t slot) const {
        return slot < m_capacity ? &m_slots[slot] : nullptr;
    }
    uint16_t GetHead() const { return m_head; }
    uint16_t GetFreeHead() const { return m_freeHead; }
    uint16_t GetCapacity() const { return m_capacity; }
    bool IsDispatching() const { return m_dispatching != 0; }
    void SetDispatching(bool on) { m_dispatching = on ? 1 : 0; }
    // Active events in list order, at most capacity of them.
    size_t CountActive() const;

    void RemoveEventsOfType(uint16_t type);
    // Removes the first mission event with that number; 1 when one was removed.
    uint32_t RemoveMission(uint16_t missionNumber);
    // Stamps the current tick into the hotseat-player event of that player.
    void TouchHotseatPlayer(uint32_t player);

    // A new game: empties the queue and schedules the periodic events.
    void Reset(uint32_t start, uint32_t seed);
    // Releases every slot and owned block.
    void Clear();

    // The owned blocks of mission events (word arrays) and war fleets (ship lists).
    // SetMissionWords replaces the event's array (count 0: none); false when memory runs out.
    bool SetMissionWords(uint16_t slot, const uint32_t* words, uint16_t count);
    uint32_t* GetMissionWords(uint16_t slot);
    std::vector<WarFleetEntry>* GetWarFleet(uint16_t slot);
    // Gives a type-52 event a fleet list (replacing one it had); false when memory runs out.
    bool SetWarFleet(uint16_t slot, const std::vector<WarFleetEntry>& entries);
    void ReleaseWarFleet(uint16_t slot);
    // Records a lent ship's outcome on a war fleet under way (type 52, from its assembly on),
    // giving the event its list with the first entry; first entries go to the front. False when
    // the slot holds no such fleet or memory runs out.
    bool AddWarFleetEntry(uint16_t slot, const WarFleetEntry& entry, bool atFront = false);
    size_t CountOwnedBlocks() const { return m_missionWords.Count() + m_warFleets.Count(); }

    // Loans (type 1): the merchant's net balance (lent less borrowed) and his debt, each sum
    // held to the 32-bit range.
    void SumLoansOfMerchant(uint32_t merchant, int32_t& balance, int32_t& debt) const;
    // A replaced trader leaves the loans: as lender, else as borrower (with his notice byte).
    void ClearTraderFromLoans(uint32_t merchant);
    // The town's Lord Mayor election (type 2), or null.
    const ScheduledEvent* FindMayorElection(uint32_t town) const;
    // Building auctions (type 54).
    bool HasHouseAtAuction(uint32_t merchant) const;
    // The start price of the building's auction and the tick it begins; -1 when it is at none.
    int32_t FindHouseAuction(uint32_t town, uint32_t entry, uint32_t* tickOut = nullptr) const;
    // Ship (type 10) and building (type 54) auctions of the guilds (EventQueueAuctions.cpp).
    // Each puts one item up for auction: into an auction of its town that is about to start, else
    // into a new one on a day no other auction holds. False (nothing changed) when the item may
    // not be offered.
    bool AuctionShip(uint32_t ship);
    bool AuctionHouse(uint32_t town, uint32_t entry);
    // The start price of the ship's auction and the tick it begins; -1 when it is at none.
    int32_t FindShipAuction(uint32_t ship, uint32_t* tickOut = nullptr) const;
    // A building that burnt or fell leaves its auction; an auction left empty is freed.
    void RemoveHouseFromAuction(uint32_t town, uint32_t entry);

    size_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // False on a truncated or inconsistent block; the queue is then unchanged.
    bool Load(ByteReader& in);

private:
    bool Grow();
    // Unlinks a slot from the active list; false when it is not in it.
    bool Unlink(uint16_t slot);
    // Links a slot into the active list behind every event due at or before its due tick.
    void InsertSorted(uint16_t slot);
    void FreeSlot(uint16_t slot);
    void ReleaseBlocks(ScheduledEvent& e);
    void RepairMayorElections();

    std::unique_ptr<ScheduledEvent[]> m_slots;
    uint32_t m_dispatching = 0;
    uint16_t m_head = EVENT_NONE;
    uint16_t m_freeHead = 0;
    uint16_t m_capacity = 0;
    HandleTable<uint32_t> m_missionWords;
    HandleTable<WarFleetEntry> m_warFleets;
};

// The start price of a building at auction: 60 % of its value for a building on the flagged
// ground, else 40 % (half of it in a besieged town), in whole hundreds; -1 for no building.
int32_t GetHouseAuctionPrice(uint32_t town, uint32_t entry, bool flagged);
// The start price of a ship at auction, by its type, size, level and hull, in whole hundreds;
// -1 for no ship.
int32_t GetShipAuctionPrice(uint32_t ship);

extern CEventQueue g_EventQueue;
