#pragma once
// The time-ordered queue of scheduled game events.
#include <cstdint>

class CEventQueue {
public:
    void Reset() {}
    // Runs every event due at or before the tick, in time order.
    void Dispatch(uint32_t tick);
};

extern CEventQueue g_EventQueue;
