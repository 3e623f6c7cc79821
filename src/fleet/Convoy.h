#pragma once
// The record of one convoy: ships sailing together under one leader. The fleet manager owns
// the array; the members chain through their ships' list link.
#include <cstdint>

class ByteWriter;
class ByteReader;

constexpr uint32_t CONVOY_SAVE_SIZE = 58;
constexpr uint32_t CONVOY_SAVE_SIZE_OLD = 44; // format versions below 115
constexpr uint16_t CONVOY_NONE = 0xFFFF;

struct CConvoy {
    uint8_t owner;
    uint8_t shipTypes;
    uint16_t eventId;
    int32_t capacity;
    uint16_t next;
    uint16_t firstShip;
    uint32_t slowestSpeed;
    uint16_t leader;
    uint16_t state;
    uint16_t kind;
    uint16_t stateCounter;
    uint32_t changeMarks;
    uint16_t town;
    uint8_t fromTown;
    uint8_t toTown;
    int32_t expeditionStake;
    uint8_t expeditionData[16];
    uint8_t expeditionState[4];
    uint16_t expeditionIndex;

    void Init(uint16_t firstShip, uint16_t kind);
    static uint32_t GetSaveSize() { return CONVOY_SAVE_SIZE; }
    void Save(ByteWriter& out) const;
    bool Load(ByteReader& in, uint32_t version);
    uint32_t CountShips() const;
    // Recomputes the derived values from the members and mirrors the leader's state.
    void RecalcSpeed();
};
static_assert(sizeof(CConvoy) == 60);

// Two states were inserted into the numbering, at 10 in version 112 and at 11 in version 113;
// older saves are renumbered on loading. Shared by ships and convoys.
uint16_t RenumberOldState(uint16_t state, uint32_t version);
