#pragma once
// The handler of every event type and what the dispatcher does with the event afterwards.
// All 58 slots stand in one table (EventHandlers.cpp); a type whose work is not written yet
// has a handler that does nothing.
#include <cstdint>

class CEventQueue;

enum class AfterHandler : uint8_t {
    Result,          // a non-zero return keeps the event (its handler set the new due tick)
    Kept,            // kept whatever the handler returned
    Period,          // due tick raised by the period
    PeriodFromParam, // due tick raised by the u32 at +12
    Freed,           // freed whatever the handler returned
    Hotseat,         // kept on non-zero only in a hotseat game, else freed
};

// Runs the event in the slot; the event is addressed by its slot because the handler may
// grow the slot array.
using EventHandler = uint32_t (*)(CEventQueue& queue, uint16_t slot);

struct EventHandlerEntry {
    EventHandler handler;
    AfterHandler after;
    uint32_t period;
    // Type 4 runs merchant code that may itself look at the dispatch flag.
    bool outsideDispatch;
};

// The game's table: one entry per type, EVENT_TYPE_COUNT of them.
const EventHandlerEntry* GetEventHandlerTable();
