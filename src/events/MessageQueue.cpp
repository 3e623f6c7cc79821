#include "events/MessageQueue.h"

#include "world/World.h"

void CMessageQueue::Post(int32_t recipient, const PlayerMessage& letter) {
    if (letter.type > MESSAGE_TYPE_LAST) return;
    PlayerMessage copy = letter;
    GameDate date = GetDateFromTick(g_World.tick);
    copy.day = date.day;
    copy.month = static_cast<uint8_t>(date.month | 0x80);
    copy.year = date.year;
    posted.push_back({recipient, copy});
}
