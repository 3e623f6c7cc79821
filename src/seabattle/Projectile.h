#pragma once
// One shot in flight in a sea battle: a straight track at a fixed speed toward its aim point,
// a small box in the battle's collision world, damage when it crosses a hull.
#include <cstdint>

class ByteWriter;
class ByteReader;
class CSeaBattle;

constexpr uint32_t PROJECTILE_SAVE_SIZE = 31;
// The shot's part of its battle's running state (SAVE_VERSION_RUNNING_BATTLES on).
constexpr uint32_t PROJECTILE_RUNNING_STATE_SIZE = 5;

class CProjectile {
public:
    CProjectile(uint16_t slot, int16_t targetX, int16_t targetY, int16_t startX, int16_t startY,
                int32_t power, uint8_t kind, CSeaBattle* battle, uint8_t figureVariant, uint16_t shooter,
                uint16_t launchHeight);
    ~CProjectile();
    CProjectile(const CProjectile&) = delete;
    CProjectile& operator=(const CProjectile&) = delete;

    static uint32_t GetSaveSize() { return PROJECTILE_SAVE_SIZE; }
    void Save(ByteWriter& out) const;
    void Load(ByteReader& in, uint32_t version, CSeaBattle* battle, uint16_t slot);
    void SaveRunningState(ByteWriter& out) const;
    void LoadRunningState(ByteReader& in);
    // One battle step; deletes the projectile (through the battle's table) when it arrives.
    void Step();
    // The shot strikes a battle actor; always deletes the projectile.
    void Hit(uint16_t actor, uint8_t hitCode);
    // Once per frame of the shown battle: the ball in flight.
    void UpdateFigure();

    int16_t targetX = 0;
    int16_t targetY = 0;
    int32_t posX = 0;
    int32_t posY = 0;
    int32_t velX = 0;
    int32_t velY = 0;
    int32_t power = 0;
    uint8_t kind = 1;
    int32_t flightLength = 0;
    uint32_t figure = 0; // the view's handle, 0 none
    uint16_t shooter = 0xFFFF;
    CSeaBattle* battle = nullptr;
    uint16_t slot = 0;
    uint16_t collisionObject = 0xFFFF;
    uint8_t direction = 0;
    int16_t arcHeight = 0;
    uint16_t launchHeight = 8;

private:
    void MoveBox();
    // Where the drawn ball meets the water, off the simulated track.
    void GroundOffset(int32_t& ox, int32_t& oy) const;
};
