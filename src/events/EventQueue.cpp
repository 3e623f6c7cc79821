/*
 * Keeps scheduled events in one growing slot array, threaded through next into two lists: active
 * events sorted by due tick, and free slots. Schedule moves a slot from the free list to the
 * active one; Dispatch runs the handlers of due events, then sorts each event in again or frees
 * it. Mission words and war fleet lists live in handle tables beside the array, so freeing, saving
 * and loading must treat event and block together. Slot numbers stay fixed, but growth moves the
 * array, so event pointers must not be held across a Schedule.
 */
#include "events/EventQueue.h"

#include <algorithm>
#include <new>
#include <vector>

#include "commands/ByteStream.h"
#include "events/EventHandlers.h"
#include "events/SessionLink.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {

// A Dispatch runs at most this many events; the rest run on the next tick. Only a handler
// that keeps scheduling work for the current tick could reach it.
constexpr uint32_t DISPATCH_RUN_LIMIT = 1u << 20;
// Lord Mayor elections at or beyond this tick (12000 years) come from a broken save.
constexpr uint32_t MAYOR_ELECTION_TICK_LIMIT = 1121280000u;
// Last byte of a saved fleet entry, telling Load whether another entry follows. It takes the place
// of a count, and Load refuses other values.
constexpr uint8_t FLEET_ENTRY_MORE = 127;
constexpr uint8_t FLEET_ENTRY_LAST = 0;

// Save and GetSaveSize both rely on this test, so the announced size and the written words agree.
bool OwnsWordArray(const ScheduledEvent& e) {
    return e.type == EREIGNIS_MISSION && e.U16(MISSION_WORD_COUNT) != 0;
}
// Below this state the list word is not treated as a handle. A true result does not promise a
// list: the handle may still be 0.
bool MayOwnFleetList(const ScheduledEvent& e) {
    return e.type == EREIGNIS_KRIEGSFLOTTE && e.U8(WAR_FLEET_STATE) >= WAR_FLEET_STATE_WITH_LIST;
}

// Writes 4 + 2 + 2 bytes and then the parameters, the 24 bytes per slot that GetSaveSize counts.
// GetEventRecord must read the same fields in the same order.
void PutEvent(ByteWriter& out, const ScheduledEvent& e) {
    out.Put(e.due);
    out.Put(e.next);
    out.Put(e.type);
    out.PutBytes(e.params, sizeof e.params);
}

ScheduledEvent GetEventRecord(ByteReader& in) {
    ScheduledEvent e;
    in.Get(e.due);
    in.Get(e.next);
    in.Get(e.type);
    in.GetBytes(e.params, sizeof e.params);
    return e;
}

} // namespace

// Returns null when no slot is free and the array cannot grow. A caller that needs the event later
// should keep the slot number, since a later growth leaves the pointer dangling.
ScheduledEvent* CEventQueue::Schedule(uint32_t due, uint16_t type, uint16_t* slotOut) {
    if (m_freeHead >= m_capacity && !Grow()) return nullptr;
    uint16_t slot = m_freeHead;
    ScheduledEvent& e = m_slots[slot];
    // The free link has to be taken before the next line resets the record and wipes it.
    m_freeHead = e.next;
    e = ScheduledEvent{};
    e.due = due;
    e.type = type;
    InsertSorted(slot);
    if (slotOut) *slotOut = slot;
    return &m_slots[slot];
}

bool CEventQueue::Grow() {
    if (m_capacity >= EVENT_CAPACITY_MAX) return false;
    const uint16_t newCapacity = static_cast<uint16_t>(m_capacity + EVENT_GROWTH);
    std::unique_ptr<ScheduledEvent[]> grown(new (std::nothrow) ScheduledEvent[newCapacity]);
    // Nothing has been changed up to here, so a failed allocation leaves the queue as it was.
    if (!grown) return false;
    for (uint16_t i = 0; i < m_capacity; ++i)
        grown[i] = m_slots[i];
    // The new slots are chained in order, and the last link equals the new capacity, which ends
    // the free list. Once they are used up, m_freeHead reaches the capacity and Schedule grows the
    // array again.
    for (uint32_t i = m_capacity; i < newCapacity; ++i) {
        grown[i] = ScheduledEvent{};
        grown[i].next = static_cast<uint16_t>(i + 1);
    }
    // Schedule grows the array when the free list is empty, so the first new slot can simply
    // become its head.
    m_freeHead = m_capacity;
    m_capacity = newCapacity;
    m_slots = std::move(grown);
    return true;
}

// With events due at 10, 20, 20 and 30, a new one due at 20 goes in just before 30. The slot must
// not be in the list already.
void CEventQueue::InsertSorted(uint16_t slot) {
    ScheduledEvent& e = m_slots[slot];
    if (m_head >= m_capacity || e.due < m_slots[m_head].due) {
        // The end is stored as EVENT_NONE, not as whatever index lay out of range: a link equal to
        // the old capacity would name a real slot after Grow.
        e.next = m_head < m_capacity ? m_head : EVENT_NONE;
        m_head = slot;
        return;
    }
    // Behind every event due at the same tick: events of one tick run in scheduling order.
    uint16_t prev = m_head;
    uint32_t steps = 0;
    while (steps++ < m_capacity) {
        uint16_t n = m_slots[prev].next;
        if (n >= m_capacity || m_slots[n].due > e.due) break;
        prev = n;
    }
    uint16_t after = m_slots[prev].next;
    e.next = after < m_capacity ? after : EVENT_NONE;
    m_slots[prev].next = slot;
}

// Searches from the head because the links run one way, and returns false when the slot is not in
// the active list. The slot's own next is left as it was, so the caller must then insert or free
// the slot, or it belongs to neither list.
bool CEventQueue::Unlink(uint16_t slot) {
    if (slot >= m_capacity || m_head >= m_capacity) return false;
    if (m_head == slot) {
        m_head = m_slots[slot].next < m_capacity ? m_slots[slot].next : EVENT_NONE;
        return true;
    }
    uint16_t prev = m_head;
    for (uint32_t steps = 0; steps < m_capacity; ++steps) {
        uint16_t n = m_slots[prev].next;
        if (n >= m_capacity) return false;
        if (n == slot) {
            m_slots[prev].next = m_slots[slot].next < m_capacity ? m_slots[slot].next : EVENT_NONE;
            return true;
        }
        prev = n;
    }
    return false;
}

// Files the head again after its due tick has changed; it lands behind other events of the same
// tick.
void CEventQueue::SortHead() {
    if (m_head >= m_capacity) return;
    uint16_t h = m_head;
    Unlink(h);
    InsertSorted(h);
}

// Must run while type and state still tell which table the handle belongs to. Zeroing the handle
// keeps a later call from releasing the same block again.
void CEventQueue::ReleaseBlocks(ScheduledEvent& e) {
    if (e.type == EREIGNIS_MISSION) {
        m_missionWords.Release(e.U32(MISSION_WORDS));
        e.SetU32(MISSION_WORDS, 0);
    } else if (MayOwnFleetList(e)) {
        // A war fleet's list goes with its event, so a freed fleet leaks nothing.
        m_warFleets.Release(e.U32(WAR_FLEET_LIST));
        e.SetU32(WAR_FLEET_LIST, 0);
    }
}

// The slot must be unlinked first. Its next becomes a free-list link here, so an active list still
// running through the slot would carry on into the free slots.
void CEventQueue::FreeSlot(uint16_t slot) {
    ScheduledEvent& e = m_slots[slot];
    ReleaseBlocks(e);
    e.type = EVENT_FREE;
    e.next = m_freeHead;
    m_freeHead = slot;
}

void CEventQueue::Dispatch(uint32_t tick) {
    Dispatch(tick, GetEventHandlerTable());
}

void CEventQueue::Dispatch(uint32_t tick, const EventHandlerEntry* handlers) {
    if (m_head >= m_capacity || !handlers) return;
    m_dispatching = 1;
    uint32_t runs = 0;
    // The head has the earliest due tick, so the loop can end at the first event that lies beyond
    // tick.
    while (m_head < m_capacity && m_slots[m_head].due <= tick && runs++ < DISPATCH_RUN_LIMIT) {
        const uint16_t slot = m_head;
        const uint16_t type = m_slots[slot].type;
        const EventHandlerEntry* entry = type < EVENT_TYPE_COUNT ? &handlers[type] : nullptr;
        // A type outside the table has no handler. Its event is dropped, as it would otherwise
        // stay at the head and hold up those behind it.
        if (!entry) {
            Unlink(slot);
            FreeSlot(slot);
            continue;
        }
        // Such a handler runs with the dispatching flag lowered; it is raised again before the
        // loop goes on.
        if (entry->outsideDispatch) m_dispatching = 0;
        const uint32_t result = entry->handler(*this, slot);
        if (entry->outsideDispatch) m_dispatching = 1;

        // The handler may have grown the array and scheduled events before its own, so the
        // event is found again by its slot rather than taken to be the head.
        ScheduledEvent& e = m_slots[slot];
        bool keep = false;
        switch (entry->after) {
        case AfterHandler::Result:
            keep = result != 0;
            break;
        case AfterHandler::Kept:
            keep = true;
            break;
        case AfterHandler::Period:
            // The period is added to the old due tick, not to the current one, so a late Dispatch
            // catches up without drifting: due 100 with period 256 at tick 700 runs for 100, 356
            // and 612, then waits for 868.
            e.due += entry->period;
            keep = true;
            break;
        case AfterHandler::PeriodFromParam:
            // Read after the handler has run, so the handler can set its own next interval in this
            // word.
            e.due += e.U32(12);
            keep = true;
            break;
        case AfterHandler::Freed:
            keep = false;
            break;
        case AfterHandler::Hotseat:
            keep = result != 0 && SessionIsHotseat();
            break;
        }
        if (!Unlink(slot)) continue; // the handler took its own event out
        if (keep) {
            // A kept event still due runs again in this Dispatch (a handler moving to its next
            // phase at once); the run limit ends a handler that never moves on.
            InsertSorted(slot);
        } else {
            FreeSlot(slot);
        }
    }
    m_dispatching = 0;
}

size_t CEventQueue::CountActive() const {
    size_t n = 0;
    for (uint16_t s = m_head; s < m_capacity && n < m_capacity; s = m_slots[s].next)
        ++n;
    return n;
}

void CEventQueue::RemoveEventsOfType(uint16_t type) {
    uint16_t s = m_head;
    for (uint32_t steps = 0; s < m_capacity && steps < m_capacity; ++steps) {
        // Saved first, because FreeSlot overwrites next with a free-list link and the walk would
        // go astray.
        uint16_t next = m_slots[s].next;
        if (m_slots[s].type == type) {
            Unlink(s);
            FreeSlot(s);
        }
        s = next;
    }
}

uint32_t CEventQueue::RemoveMission(uint16_t missionNumber) {
    uint16_t s = m_head;
    for (uint32_t steps = 0; s < m_capacity && steps < m_capacity; ++steps) {
        const ScheduledEvent& e = m_slots[s];
        if (e.type == EREIGNIS_MISSION && e.U16(MISSION_NUMBER) == missionNumber) {
            Unlink(s);
            FreeSlot(s);
            // Leaving at once matters: the slot's next now belongs to the free list. At most one
            // event is removed per call, the first match in due order.
            return 1;
        }
        s = e.next;
    }
    return 0;
}

void CEventQueue::TouchHotseatPlayer(uint32_t player) {
    uint16_t s = m_head;
    for (uint32_t steps = 0; s < m_capacity && steps < m_capacity; ++steps) {
        ScheduledEvent& e = m_slots[s];
        if (e.type == EREIGNIS_HOTSEATSPIELER && e.U32(12) == player) {
            // Only a parameter changes, not the due tick, so the event keeps its place in the
            // list.
            e.SetU32(8, g_World.tick);
            return;
        }
        s = e.next;
    }
}

void CEventQueue::Clear() {
    m_slots.reset();
    m_missionWords.Clear();
    m_warFleets.Clear();
    m_dispatching = 0;
    m_head = EVENT_NONE;
    // Free head and capacity both 0 read as an exhausted free list, so the next Schedule allocates
    // the array.
    m_freeHead = 0;
    m_capacity = 0;
}

// Each pointer from Schedule is used before the next call, which may move the array. Where
// Schedule fails, the parameters are skipped and the remaining events are still tried.
void CEventQueue::Reset(uint32_t start, uint32_t seed) {
    Clear();
    // The order settles ties between equal due ticks.
    Schedule((start + (seed & 0xFFFF) + 23040) & ~0xFFu, EREIGNIS_AELDERMANNWAHL);
    if (ScheduledEvent* e = Schedule(start + 3, EREIGNIS_PFEFFER)) e->SetU8(16, 255);
    Schedule(start + 5, EREIGNIS_CONTROL);
    Schedule(start + 289, EREIGNIS_WERFTQUALITAET);
    Schedule(start + 10, EREIGNIS_KREDITUPDATER);
    if (ScheduledEvent* e = Schedule(start + 12, EREIGNIS_KAPITAENUPDATE)) {
        e->SetU32(8, seed & 15);
        e->SetU32(12, seed >> 1);
    }
    Schedule(start + 20, EREIGNIS_WETTERKONTROLLE);
    if (ScheduledEvent* e = Schedule(start + 128, EREIGNIS_WERBER)) {
        e->SetF32(8, static_cast<float>(static_cast<double>(seed >> 2) / 1987.0));
        e->SetU32(12, ((start + seed) * 1987u) & 0xFFFF);
    }
    // This is the last tick of the following day: a start of 1000 gives 1023 + 256 = 1279.
    Schedule((start | 255) + 256, EREIGNIS_NEUESEELEUTE);
    if (ScheduledEvent* e = Schedule(start + 23040, EREIGNIS_STADTANGEBOTE)) {
        e->SetU32(8, (start & 1023) % 40);
        e->SetU32(12, seed % 52 + 1);
    }
    Schedule(start + 69120, EREIGNIS_NEUES_KONTOR);
    // This event and the next are due at start itself, so they sort ahead of those scheduled
    // above, and this one runs first.
    Schedule(start, EREIGNIS_NEUES_SCHIFF);
    if (ScheduledEvent* e = Schedule(start, EREIGNIS_NEUES_GEWERBE)) e->SetU32(12, 23808);
}

bool CEventQueue::SetMissionWords(uint16_t slot, const uint32_t* words, uint16_t count) {
    ScheduledEvent* e = GetEvent(slot);
    if (!e || e->type != EREIGNIS_MISSION) return false;
    uint32_t handle = 0;
    if (count) {
        // The new words are stored before the old ones are released, so a failed Add leaves the
        // event unchanged. A count of 0 skips this and just drops the old words.
        handle = m_missionWords.Add(words, count);
        if (!handle) return false;
    }
    m_missionWords.Release(e->U32(MISSION_WORDS));
    e->SetU32(MISSION_WORDS, handle);
    e->SetU16(MISSION_WORD_COUNT, count);
    return true;
}

uint32_t* CEventQueue::GetMissionWords(uint16_t slot) {
    ScheduledEvent* e = GetEvent(slot);
    if (!e || e->type != EREIGNIS_MISSION) return nullptr;
    std::vector<uint32_t>* words = m_missionWords.Get(e->U32(MISSION_WORDS));
    // The stored array must cover the event's word count, so a caller may index up to that count
    // without a further check.
    if (!words || words->size() < e->U16(MISSION_WORD_COUNT) || words->empty()) return nullptr;
    return words->data();
}

std::vector<WarFleetEntry>* CEventQueue::GetWarFleet(uint16_t slot) {
    ScheduledEvent* e = GetEvent(slot);
    if (!e || !MayOwnFleetList(*e)) return nullptr;
    return m_warFleets.Get(e->U32(WAR_FLEET_LIST));
}

// An empty list is refused, so a fleet never gets a handle to nothing through this call. The new
// list is added first; if that fails, the old one stays in place.
bool CEventQueue::SetWarFleet(uint16_t slot, const std::vector<WarFleetEntry>& entries) {
    ScheduledEvent* e = GetEvent(slot);
    if (!e || e->type != EREIGNIS_KRIEGSFLOTTE || entries.empty()) return false;
    uint32_t handle = m_warFleets.Add(entries.data(), entries.size());
    if (!handle) return false;
    // This test has to come before the state is raised below. Afterwards it would pass for a fleet
    // whose word never held a handle, and that word would be released.
    if (MayOwnFleetList(*e)) m_warFleets.Release(e->U32(WAR_FLEET_LIST));
    // Taking the larger value lifts an early state to the one that allows a list and never sets a
    // later state back.
    e->SetU8(WAR_FLEET_STATE, std::max<uint8_t>(e->U8(WAR_FLEET_STATE), WAR_FLEET_STATE_WITH_LIST));
    e->SetU32(WAR_FLEET_LIST, handle);
    return true;
}

bool CEventQueue::AddWarFleetEntry(uint16_t slot, const WarFleetEntry& entry, bool atFront) {
    if (std::vector<WarFleetEntry>* list = GetWarFleet(slot)) {
        try {
            list->insert(atFront ? list->begin() : list->end(), entry);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    // The fleet sails with no list until its first ship is sunk or seized.
    const ScheduledEvent* e = GetEvent(slot);
    // A fleet in too early a state is refused here, because SetWarFleet would otherwise push its
    // state forward.
    if (!e || !MayOwnFleetList(*e)) return false;
    return SetWarFleet(slot, {entry});
}

void CEventQueue::ReleaseWarFleet(uint16_t slot) {
    ScheduledEvent* e = GetEvent(slot);
    if (!e || !MayOwnFleetList(*e)) return;
    m_warFleets.Release(e->U32(WAR_FLEET_LIST));
    // The state stays as it is, so the fleet still counts as a possible list owner; the zero
    // handle says it has none.
    e->SetU32(WAR_FLEET_LIST, 0);
}

// Saved pointer words carry no meaning on another machine, so they are written as fixed
// values: the mission words as 0, a war fleet's list word as 1 when a list follows, else 0.
size_t CEventQueue::GetSaveSize() const {
    // Six bytes hold the two list heads and the capacity. Two slots, one of them a mission with 3
    // words, take 6 + 48 + 12 = 66 bytes; a fleet list adds 5 per entry.
    size_t size = 6 + 24 * static_cast<size_t>(m_capacity);
    for (uint16_t i = 0; i < m_capacity; ++i) {
        const ScheduledEvent& e = m_slots[i];
        if (OwnsWordArray(e))
            size += 4 * static_cast<size_t>(e.U16(MISSION_WORD_COUNT));
        else if (MayOwnFleetList(e))
            if (const auto* list = m_warFleets.Get(e.U32(WAR_FLEET_LIST))) size += 5 * list->size();
    }
    return size;
}

void CEventQueue::Save(ByteWriter& out) const {
    out.Put(m_head);
    out.Put(m_freeHead);
    out.Put(m_capacity);
    for (uint16_t i = 0; i < m_capacity; ++i) {
        // A copy is edited, so the live event keeps its handles.
        ScheduledEvent e = m_slots[i];
        if (e.type == EREIGNIS_MISSION) {
            e.SetU32(MISSION_TEXT_REF, 0);
            e.SetU32(MISSION_WORDS, 0);
        } else if (MayOwnFleetList(e)) {
            const auto* list = m_warFleets.Get(e.U32(WAR_FLEET_LIST));
            e.SetU32(WAR_FLEET_LIST, list && !list->empty() ? 1 : 0);
        }
        PutEvent(out, e);
    }
    for (uint16_t i = 0; i < m_capacity; ++i) {
        const ScheduledEvent& e = m_slots[i];
        if (OwnsWordArray(e)) {
            const auto* words = m_missionWords.Get(e.U32(MISSION_WORDS));
            // Writes exactly the announced number of words, with 0 for those the table lacks,
            // because Load reads by the count in the event.
            for (uint16_t w = 0; w < e.U16(MISSION_WORD_COUNT); ++w)
                out.Put<uint32_t>(words && w < words->size() ? (*words)[w] : 0);
        } else if (MayOwnFleetList(e)) {
            const auto* list = m_warFleets.Get(e.U32(WAR_FLEET_LIST));
            if (!list) continue;
            for (size_t k = 0; k < list->size(); ++k) {
                const WarFleetEntry& f = (*list)[k];
                // The name index goes out high byte first: -2 becomes 0xFFFE and is written as FF,
                // then FE.
                const uint16_t name = static_cast<uint16_t>(f.nameIndex);
                out.Put(f.outcome);
                out.Put(f.merchant);
                out.Put(static_cast<uint8_t>(name >> 8));
                out.Put(static_cast<uint8_t>(name & 0xFF));
                out.Put(k + 1 < list->size() ? FLEET_ENTRY_MORE : FLEET_ENTRY_LAST);
            }
        }
    }
}

// Builds everything in local variables and replaces the queue only at the end, so a refused save
// leaves the running events as they were.
bool CEventQueue::Load(ByteReader& in) {
    const uint16_t head = in.Read<uint16_t>();
    const uint16_t freeHead = in.Read<uint16_t>();
    const uint16_t capacity = in.Read<uint16_t>();
    // The capacity is checked against the bytes left before memory is allocated, so a damaged
    // header cannot ask for more slots than the data could fill.
    if (!in.Ok() || capacity > EVENT_CAPACITY_MAX || 24 * static_cast<size_t>(capacity) > in.Remaining()) {
        in.Fail();
        return false;
    }
    std::unique_ptr<ScheduledEvent[]> slots;
    if (capacity) {
        slots.reset(new (std::nothrow) ScheduledEvent[capacity]);
        if (!slots) {
            in.Fail();
            return false;
        }
    }
    for (uint16_t i = 0; i < capacity; ++i)
        slots[i] = GetEventRecord(in);
    if (!in.Ok()) return false;

    // Neither list may loop or share a slot; the free list holds only free slots.
    std::vector<uint8_t> seen(capacity, 0);
    // Links 2, 5, 2 meet slot 2 already marked and fail. An index beyond the capacity is a normal
    // end.
    for (uint16_t s = head; s < capacity; s = slots[s].next) {
        if (seen[s]) {
            in.Fail();
            return false;
        }
        seen[s] = 1;
    }
    for (uint16_t s = freeHead; s < capacity; s = slots[s].next) {
        if (seen[s] || slots[s].type != EVENT_FREE) {
            in.Fail();
            return false;
        }
        seen[s] = 2;
    }

    HandleTable<uint32_t> missionWords;
    HandleTable<WarFleetEntry> warFleets;
    // The blocks carry no slot numbers. They are matched to events by going through the slots in
    // the order Save used, with the same tests, so a change there must be made here too.
    for (uint16_t i = 0; i < capacity; ++i) {
        ScheduledEvent& e = slots[i];
        if (e.type == EREIGNIS_MISSION) {
            // The mission text is bound again by the mission catalogue.
            e.SetU32(MISSION_TEXT_REF, 0);
            e.SetU32(MISSION_WORDS, 0);
            const uint16_t count = e.U16(MISSION_WORD_COUNT);
            if (!count) continue;
            if (4 * static_cast<size_t>(count) > in.Remaining()) {
                in.Fail();
                return false;
            }
            std::vector<uint32_t> words(count);
            for (uint16_t w = 0; w < count; ++w)
                words[w] = in.Read<uint32_t>();
            uint32_t handle = missionWords.Add(std::move(words));
            if (!handle) {
                in.Fail();
                return false;
            }
            e.SetU32(MISSION_WORDS, handle);
        } else if (MayOwnFleetList(e)) {
            // The saved word is a flag and not a handle: 0 means no entries follow for this fleet.
            if (e.U32(WAR_FLEET_LIST) == 0) continue;
            std::vector<WarFleetEntry> list;
            for (;;) {
                if (in.Remaining() < 5) {
                    in.Fail();
                    return false;
                }
                WarFleetEntry f;
                f.outcome = in.Read<uint8_t>();
                f.merchant = in.Read<uint8_t>();
                const uint8_t high = in.Read<uint8_t>();
                const uint8_t low = in.Read<uint8_t>();
                // Rebuilds the signed index from its two bytes: FF and FE give 0xFFFE, which is -2
                // again.
                f.nameIndex = static_cast<int16_t>((high << 8) | low);
                const uint8_t more = in.Read<uint8_t>();
                if (more != FLEET_ENTRY_MORE && more != FLEET_ENTRY_LAST) {
                    in.Fail();
                    return false;
                }
                list.push_back(f);
                if (more == FLEET_ENTRY_LAST) break;
            }
            uint32_t handle = warFleets.Add(std::move(list));
            if (!handle) {
                in.Fail();
                return false;
            }
            e.SetU32(WAR_FLEET_LIST, handle);
        }
    }
    if (!in.Ok()) return false;

    // All checks have passed. Clear releases the old blocks before the loaded array and tables
    // move in, and the elections can be repaired only once the list is in place.
    Clear();
    m_slots = std::move(slots);
    m_head = head < capacity ? head : EVENT_NONE;
    m_freeHead = freeHead;
    m_capacity = capacity;
    m_missionWords.Swap(missionWords);
    m_warFleets.Swap(warFleets);
    RepairMayorElections();
    // The guild screen's auction view shows the loaded game's auctions from now on.
    ViewNotify().AuctionViewReset();
    return true;
}

void CEventQueue::RepairMayorElections() {
    // The slots are collected first, because moving events while following their links would upset
    // the walk.
    std::vector<uint16_t> broken;
    for (uint16_t s = m_head; s < m_capacity && broken.size() < m_capacity; s = m_slots[s].next)
        if (m_slots[s].type == EREIGNIS_BM_WAHL && m_slots[s].due >= MAYOR_ELECTION_TICK_LIMIT)
            broken.push_back(s);
    for (uint16_t s : broken) {
        Unlink(s);
        ScheduledEvent& e = m_slots[s];
        const uint32_t day = e.U16(8) % DAYS_PER_YEAR;
        e.SetU16(8, static_cast<uint16_t>(day));
        // Read after Unlink, so the event under repair does not serve as its own reference. With
        // no other event left, the current tick is used.
        const uint64_t reference = m_head < m_capacity ? m_slots[m_head].due : g_World.tick;
        const uint64_t year = reference / TICKS_PER_YEAR;
        // The due tick falls 250 ticks into the chosen day of the reference year, and a year later
        // if that is already past. With reference 100000 and day 10, year 1 gives (365 + 10) * 256
        // + 250 = 96250, so 93440 is added to make 189690.
        uint64_t due = (year * DAYS_PER_YEAR + day) * TICKS_PER_DAY + 250;
        while (due <= reference)
            due += TICKS_PER_YEAR;
        e.due = due > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(due);
        // The day and month kept in the event are derived from the new due tick, so they must be
        // set after it.
        const GameDate date = GetDateFromTick(e.due);
        e.SetU8(15, date.day);
        e.SetU8(16, date.month);
        InsertSorted(s);
    }
}

// ---- Loans, elections and building auctions ----

namespace {
constexpr size_t kLoanSum = 8;
constexpr size_t kLoanLender = 16;
constexpr size_t kLoanBorrower = 17;
constexpr size_t kLoanNotice = 18;
constexpr size_t kElectionTown = 14;
constexpr size_t kAuctionItems = 8;
constexpr size_t kAuctionDelay = 14;
constexpr size_t kAuctionState = 20;
constexpr size_t kAuctionTown = 21;
// The top bit of an auction item is a price flag and the rest is the building entry. An empty
// item, 0xFFFF, must be tested before masking, since it would turn into entry 0x7FFF.
constexpr uint16_t kFlaggedItem = 0x8000;

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

// Balance is money lent minus money owed, while debt counts the owed part alone: 5000 lent and
// 3000 borrowed give 2000 and 3000. Sums run in 64 bits and are clamped at the end, so many large
// loans cannot wrap.
void CEventQueue::SumLoansOfMerchant(uint32_t merchant, int32_t& balance, int32_t& debt) const {
    int64_t sumBalance = 0, sumDebt = 0;
    size_t steps = 0;
    for (uint32_t i = m_head; i < m_capacity && steps < m_capacity; ++steps) {
        const ScheduledEvent& e = m_slots[i];
        // Advancing before the type test lets continue move on to the next event.
        i = e.next;
        if (e.type != EREIGNIS_KREDITE) continue;
        const int64_t amount = e.U32(kLoanSum);
        if (e.U8(kLoanBorrower) == merchant) {
            sumDebt += amount;
            sumBalance -= amount;
        }
        if (e.U8(kLoanLender) == merchant) sumBalance += amount;
    }
    balance = Clamp32(sumBalance);
    debt = Clamp32(sumDebt);
}

// The loans stay scheduled; just the merchant's byte is replaced by 255. Going through the array
// directly is enough, as free slots no longer have the loan type.
void CEventQueue::ClearTraderFromLoans(uint32_t merchant) {
    for (uint32_t i = 0; i < m_capacity; ++i) {
        ScheduledEvent& e = m_slots[i];
        if (e.type != EREIGNIS_KREDITE) continue;
        if (e.U8(kLoanLender) == merchant) {
            e.SetU8(kLoanLender, 255);
        } else if (e.U8(kLoanBorrower) == merchant) {
            e.SetU8(kLoanBorrower, 255);
            e.SetU8(kLoanNotice, 255);
        }
    }
}

// The list is in due order, so this is the town's earliest election. The pointer is good until the
// array grows or is cleared.
const ScheduledEvent* CEventQueue::FindMayorElection(uint32_t town) const {
    size_t steps = 0;
    for (uint32_t i = m_head; i < m_capacity && steps < m_capacity; ++steps) {
        const ScheduledEvent& e = m_slots[i];
        if (e.type == EREIGNIS_BM_WAHL && e.U8(kElectionTown) == town) return &e;
        i = e.next;
    }
    return nullptr;
}

bool CEventQueue::HasHouseAtAuction(uint32_t merchant) const {
    const CWorld& w = g_World;
    size_t steps = 0;
    for (uint32_t i = m_head; i < m_capacity && steps < m_capacity; ++steps) {
        const ScheduledEvent& e = m_slots[i];
        i = e.next;
        // The town byte is checked before it indexes the town table.
        if (e.type != EREIGNIS_HAUS_VERSTEIGERUNG || e.U8(kAuctionTown) >= w.townCount) continue;
        const CTown& t = w.towns[e.U8(kAuctionTown)];
        for (size_t k = 0; k < 3; ++k) {
            const uint16_t item = e.U16(kAuctionItems + 2 * k);
            if (item == 0xFFFF) continue;
            const BuildingEntry* b = t.GetBuildingEntry(item & ~kFlaggedItem);
            if (b && b->owner == merchant) return true;
        }
    }
    return false;
}

// Returns the price, or -1 when the entry is in no auction of the town; tickOut is then left
// untouched.
int32_t CEventQueue::FindHouseAuction(uint32_t town, uint32_t entry, uint32_t* tickOut) const {
    size_t steps = 0;
    for (uint32_t i = m_head; i < m_capacity && steps < m_capacity; ++steps) {
        const ScheduledEvent& e = m_slots[i];
        i = e.next;
        if (e.type != EREIGNIS_HAUS_VERSTEIGERUNG || e.U8(kAuctionTown) != town) continue;
        for (size_t k = 0; k < 3; ++k) {
            const uint16_t item = e.U16(kAuctionItems + 2 * k);
            if (item == 0xFFFF || (item & ~kFlaggedItem) != entry) continue;
            if (tickOut) {
                uint32_t tick = e.due;
                // For due 1000 and delay 512, state 1 gives 1768, state 2 gives 1256 and other
                // states give 1000.
                if (e.U8(kAuctionState) == 1) tick += e.U16(kAuctionDelay) + 256u;
                if (e.U8(kAuctionState) == 2) tick += 256u;
                *tickOut = tick;
            }
            return GetHouseAuctionPrice(town, entry, (item & kFlaggedItem) != 0);
        }
    }
    return -1;
}

// A building worth 12345 gives 7407 when flagged, 4938 when not, and 2469 when not flagged in a
// town besieged by land. Cut down to full hundreds these are 7400, 4900 and 2400, so a price below
// 100 becomes 0. An unknown town or entry gives -1.
int32_t GetHouseAuctionPrice(uint32_t town, uint32_t entry, bool flagged) {
    const CTown* t = g_World.GetTown(town);
    if (!t || !t->GetBuildingEntry(entry)) return -1;
    // Held in 64 bits so that multiplying by 6 cannot overflow.
    const int64_t v = t->GetBuildingValue(entry);
    int64_t price;
    if (flagged) {
        price = (6 * v + 5) / 10;
    } else {
        price = (4 * v + 5) / 10;
        if (t->flags & TOWN_BESIEGED_LAND) price /= 2;
    }
    return Clamp32(price / 100 * 100);
}
