#include "fleet/Convoy.h"

#include <cstring>

#include "commands/ByteStream.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"

uint16_t RenumberOldState(uint16_t state, uint32_t version) {
    if (version < 112 && state > 9 && state < 255) ++state;
    if (version < 113 && state > 10 && state < 255) ++state;
    return state;
}

void CConvoy::Init(uint16_t ship, uint16_t kindBits) {
    firstShip = ship;
    leader = ship;
    kind = kindBits;
    RecalcSpeed();
    expeditionStake = 0;
    std::memset(expeditionData, 0xFF, sizeof expeditionData);
    std::memset(expeditionState, 0xFF, sizeof expeditionState);
    expeditionIndex = 0xFFFF;
    eventId = 0xFFFF;
    changeMarks |= 0x4401;
}

void CConvoy::Save(ByteWriter& out) const {
    out.Put(owner);
    out.Put(shipTypes);
    out.Put(eventId);
    out.Put(capacity);
    out.Put(next);
    out.Put(firstShip);
    out.Put(slowestSpeed);
    out.Put(leader);
    out.Put(state);
    out.Put(kind);
    out.Put(stateCounter);
    out.Put(changeMarks);
    out.Put(town);
    out.Put(fromTown);
    out.Put(toTown);
    out.Put(expeditionStake);
    out.PutBytes(expeditionData, sizeof expeditionData);
    out.PutBytes(expeditionState, sizeof expeditionState);
    out.Put(expeditionIndex);
}

bool CConvoy::Load(ByteReader& in, uint32_t version) {
    in.Get(owner);
    in.Get(shipTypes);
    in.Get(eventId);
    in.Get(capacity);
    in.Get(next);
    in.Get(firstShip);
    in.Get(slowestSpeed);
    in.Get(leader);
    state = RenumberOldState(in.Read<uint16_t>(), version);
    in.Get(kind);
    in.Get(stateCounter);
    in.Get(changeMarks);
    in.Get(town);
    in.Get(fromTown);
    in.Get(toTown);
    if (version < 115) {
        in.Get(eventId);
        in.Skip(6);
        in.Get(expeditionStake);
        std::memset(expeditionData, 0xFF, sizeof expeditionData);
        std::memset(expeditionState, 0xFF, sizeof expeditionState);
        expeditionIndex = 0xFFFF;
    } else {
        in.Get(expeditionStake);
        in.GetBytes(expeditionData, sizeof expeditionData);
        in.GetBytes(expeditionState, sizeof expeditionState);
        in.Get(expeditionIndex);
    }
    return in.Ok();
}

uint32_t CConvoy::CountShips() const {
    uint32_t n = 0;
    // The walk is bounded by the ship count, so a damaged chain cannot loop for ever.
    for (uint16_t s = firstShip; s < g_FleetManager.shipCapacity && n <= g_FleetManager.shipCapacity;
         s = g_FleetManager.ships[s].next)
        ++n;
    return n;
}

void CConvoy::RecalcSpeed() {
    shipTypes = 0;
    capacity = 0;
    slowestSpeed = 0xFFFFFFFFu;
    CFleetManager& fm = g_FleetManager;
    const uint16_t count = fm.shipCapacity;
    if (firstShip >= count) {
        leader = 0xFFFF;
        return;
    }
    bool found = false;
    uint16_t* link = &firstShip;
    uint32_t guard = 0;
    while (*link < count && guard++ <= count) {
        CShip& s = fm.ships[*link];
        shipTypes |= s.type;
        const uint32_t speed = s.Speed();
        if (speed < slowestSpeed) slowestSpeed = speed;
        if (*link == leader) {
            changeMarks |= 0x20;
            const uint16_t st = s.state;
            if (st <= 6 || st == 15 || st == 18 || st == 19 || st == 20 || st == 9 || st == 10 || st == 22) {
                state = st;
                found = true;
            } else if (st == 16) {
                state = 15;
                s.state = 15;
                s.changeMarks |= 0x20;
                found = true;
            } else if (st == 7 || st == 8 || st == 12 || st == 13 || st == 14) {
                state = 0;
                leader = 0xFFFF;
            } else if (st == 17) {
                state = 15;
                leader = 0xFFFF;
            } else if (st == 21) {
                *link = s.next;
                continue;
            } else {
                *link = 0xFFFF; // 11 and above 22: the chain ends here
                break;
            }
            if (found) {
                owner = s.owner;
                town = s.currentTown;
                fromTown = s.lastTown;
                toTown = s.destinationTown;
                stateCounter = s.stateCounter;
            }
        }
        link = &s.next;
    }
    if (!found) {
        leader = 0xFFFF;
        return;
    }
    guard = 0;
    for (uint16_t i = firstShip; i < count && guard++ <= count; i = fm.ships[i].next) {
        CShip& s = fm.ships[i];
        if (s.owner == owner)
            capacity += s.capacity;
        else
            kind &= static_cast<uint16_t>(~2u);
        if (s.currentTown != town) {
            s.currentTown = static_cast<uint8_t>(town);
            s.changeMarks |= 0x8;
        }
        if (state == 1) {
            if (s.stateCounter > stateCounter) stateCounter = s.stateCounter;
        } else {
            s.stateCounter = stateCounter;
        }
        s.lastTown = fromTown;
        s.destinationTown = toTown;
        s.state = state;
    }
}
