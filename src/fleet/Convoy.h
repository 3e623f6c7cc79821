#pragma once
// The record of one convoy: ships sailing together under one leader. The fleet manager owns
// the array; the members chain through their ships' list link.
#include <cstdint>

class ByteWriter;
class ByteReader;

constexpr uint32_t CONVOY_SAVE_SIZE = 58;
constexpr uint32_t CONVOY_SAVE_SIZE_OLD = 44; // format versions below 115
constexpr uint16_t CONVOY_NONE = 0xFFFF;
constexpr uint16_t CONVOY_GROWTH = 32;

// Kind bits given at creation.
enum ConvoyKind : uint16_t {
    CONVOY_KIND_STAY = 0x01,
    CONVOY_KIND_PRIVATE = 0x02,    // only the owner's ships join; broken up without fees
    CONVOY_KIND_SMALL_ONLY = 0x04, // no cogs or hulks may join
    CONVOY_KIND_UNLISTED = 0x08,   // not offered to other merchants
    CONVOY_KIND_UNESCORTED = 0x10, // no member is fit to lead
    CONVOY_KIND_MISSION = 0x80,    // a League mission fleet
};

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
    // Reads one record in the layout of the fleet block's version; false on a short input,
    // which leaves the record unchanged.
    bool Load(ByteReader& in, uint32_t version);
    uint32_t CountShips() const;

    // Whether the convoy serves a live war-fleet event whose target word is `value`.
    bool IsEventTarget(uint16_t value) const;
    // The same, once the war fleet has set out (phase 7 and later).
    bool IsActiveWarFleet(uint16_t value) const;
    // Whether the ship may join this gathering mission fleet.
    bool MayJoinMission(uint16_t ship) const;

    // Recomputes the derived values from the members and mirrors the leader's state.
    void RecalcSpeed();
    // Chooses the leader again; true when the convoy has a usable one.
    bool UpdateMembers();
    // Leaving the harbour, every member sails at half the slowest speed.
    void SetHarbourSpeed();

    // ---- The voyage (ConvoyVoyage.cpp) ----
    // The convoy leaves the town it lies in; true when it has left.
    bool Depart();
    // One tick of sailing; true while it sails on without an event for the caller to handle.
    bool SailStep(bool countDown);
    void StartExpedition();
    // The expedition that started at startTick comes back.
    void ReturnExpedition(uint32_t startTick);
    // The convoy lies in a town on an automatic route and works its leader's stop.
    void RunRouteStop();
    // One tick at anchor outside the harbour.
    void WaitStep();
    // A computer merchant's convoy may set out on an expedition (decided on the host only).
    void ConsiderExpedition();
};
static_assert(sizeof(CConvoy) == 60);

// Two states were inserted into the numbering, at 10 in version 112 and at 11 in version 113;
// older saves are renumbered on loading. Shared by ships and convoys.
uint16_t RenumberOldState(uint16_t state, uint32_t version);
