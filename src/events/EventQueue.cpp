#include "events/EventQueue.h"

CEventQueue g_EventQueue;

// No event types are scheduled yet, so nothing ever falls due.
void CEventQueue::Dispatch(uint32_t) {}
