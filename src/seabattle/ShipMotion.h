#pragma once
// The movement record of a ship actor: position, heading, speed, goal and blocked headings,
// with the ship's physics of one battle step (wind, sails, tacking, turning).
#include <cstdint>

class ByteWriter;
class ByteReader;

constexpr uint32_t SHIP_MOTION_SAVE_SIZE = 29;

struct CShipMotion {
    uint32_t shipIndex = 0;
    int32_t x = 0;          // 16.16
    int32_t y = 0;          // 16.16
    uint16_t heading = 128; // 8.8: the high byte is the angle byte
    int32_t stepX = 0;
    int32_t stepY = 0;
    int32_t speed = 0;
    int16_t goalX = -1;
    int16_t goalY = 0;
    int16_t orderedHeading = -1;
    uint8_t sails = 4;
    uint8_t blocked[256] = {};
    uint8_t openSeaMap = 1;

    uint8_t HeadingByte() const { return static_cast<uint8_t>(heading >> 8); }
    int32_t IntX() const { return x >> 16; }
    int32_t IntY() const { return y >> 16; }

    void Init(int16_t px, int16_t py, uint8_t headingByte);
    static uint8_t AngleTo(int32_t dx, int32_t dy);
    // One battle step; steer 1 lets it tack and set the sails. `fast` is the battle's fast mode,
    // in which one step stands for sixteen.
    void Step(uint8_t windDirection, uint8_t windStrength, uint8_t steer, bool fast);
    void TurnTo(uint8_t target, bool fast);

    static uint32_t GetSaveSize() { return SHIP_MOTION_SAVE_SIZE; }
    void Save(ByteWriter& out) const;
    void Load(ByteReader& in);
};
