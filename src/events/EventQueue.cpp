#include "events/EventQueue.h"

// No event types are scheduled yet, so nothing ever falls due.
void CEventQueue::Dispatch(uint32_t) {}
