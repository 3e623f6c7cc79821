#pragma once
// Letters and news of all merchants.
#include <cstdint>
#include <vector>

struct PlayerMessage {
    uint8_t day = 0;
    uint8_t month = 0x80; // bit 0x80 = unread
    uint16_t year = 0xFFFF;
    uint8_t type = 255;
    uint8_t subject = 255;
    uint16_t next = 0xFFFF;
    uint8_t payload[8] = {};
};
static_assert(sizeof(PlayerMessage) == 16);

constexpr int32_t MESSAGE_TO_ALL = -1;
constexpr int32_t MESSAGE_TO_NEWS = -2;
constexpr int32_t MESSAGE_TO_KONTOR_OWNERS = -3;
constexpr uint8_t MESSAGE_TYPE_LAST = 133;

struct PostedMessage {
    int32_t recipient;
    PlayerMessage letter;
};

class CMessageQueue {
public:
    void Reset() { posted.clear(); }
    // Posts a copy of the letter dated today; types above 133 are dropped.
    void Post(int32_t recipient, const PlayerMessage& letter);

    // Letters in the order they were posted.
    std::vector<PostedMessage> posted;
};

extern CMessageQueue g_MessageQueue;
