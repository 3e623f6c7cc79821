#pragma once
// The game command: the only way the game state changes. Every machine executes the same
// commands in the same order. Helpers below build each command type the world posts.
#include <cstdint>
#include <cstring>

struct GameCommand {
    uint32_t type = 0xFFFFFFFFu;
    uint32_t params[4] = {};

    // Byte i of the 20-byte record (0..3 are the type).
    uint8_t GetByte(uint32_t i) const {
        uint8_t raw[20];
        std::memcpy(raw, &type, 4);
        std::memcpy(raw + 4, params, 16);
        return i < 20 ? raw[i] : 0;
    }
};
static_assert(sizeof(GameCommand) == 20);

constexpr uint32_t CMD_SHIP_GROUP_LIST = 191;

// Command 191: part of a ship-group list. Byte 4 the merchant (bit 7: the first part, which
// replaces the list), byte 5 the row (bit 7: the list's flag), bytes 6..19 seven ship entries.
inline GameCommand MakeShipGroupListCommand(uint8_t merchantByte, uint8_t rowByte,
                                            const uint16_t entries[7]) {
    GameCommand c;
    c.type = CMD_SHIP_GROUP_LIST;
    uint8_t raw[16];
    raw[0] = merchantByte;
    raw[1] = rowByte;
    for (int i = 0; i < 7; ++i) {
        raw[2 + 2 * i] = static_cast<uint8_t>(entries[i] & 0xFF);
        raw[3 + 2 * i] = static_cast<uint8_t>(entries[i] >> 8);
    }
    for (int p = 0; p < 4; ++p)
        c.params[p] = static_cast<uint32_t>(raw[4 * p]) | (static_cast<uint32_t>(raw[4 * p + 1]) << 8) |
                      (static_cast<uint32_t>(raw[4 * p + 2]) << 16) |
                      (static_cast<uint32_t>(raw[4 * p + 3]) << 24);
    return c;
}
