/*
 * Keeps taverns supplied with captains and pirates, and moves captains from ships to taverns or
 * out of service. Each handler reads its parameters from the event's 32-bit fields at offsets 8 to
 * 20, then either moves the due time on and returns 1 to run again, or returns 0 when it is done.
 * Farewell and poaching both find the ship through ShipOfCaptain and ask WaitForShip whether he
 * can leave yet. A poaching that succeeds rewrites its own event into the tavern stay, which
 * HandleCaptainFreed then takes up in the same slot.
 */
#include "events/CaptainEvents.h"

#include <algorithm>

#include "events/EventQueue.h"
#include "events/EventSupport.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/Convoy.h"
#include "fleet/PersonRecord.h"
#include "world/Town.h"

using namespace events;

namespace {

constexpr uint32_t kTownsMarked = 40;
constexpr uint32_t kTavernStay = 3584;

bool HasCaptainFor(const CTown& t) {
    // The finder's result is a record index, and one at or beyond the capacity means nobody was
    // found. merchantCount is passed as an index that no merchant has.
    return t.FindCaptainFor(g_World.merchantCount) < g_FleetManager.pirateCapacity;
}
bool HasPirate(const CTown& t) {
    return t.FindPirateForPlayer() < g_FleetManager.pirateCapacity;
}

// The ship that carries the captain: the event's own, or else the first found from the last
// merchant; SHIP_NONE when none does.
uint16_t ShipOfCaptain(ScheduledEvent& e, uint16_t record) {
    // The stored ship is trusted only while it still carries this captain. Otherwise the ship
    // found by the search is written back, so the next run starts from it.
    CFleetManager& fm = g_FleetManager;
    const uint32_t ship = e.U32(8);
    if (ship < fm.shipCapacity && fm.ships[ship].captain == record) return static_cast<uint16_t>(ship);
    uint16_t found = SHIP_NONE;
    for (uint32_t m = g_World.merchantCount; m-- > 0 && found == SHIP_NONE;)
        ForEachShipOf(g_World.merchants[m], [&](uint16_t s, const CShip& sh) {
            if (found == SHIP_NONE && sh.captain == record) found = s;
        });
    if (found != SHIP_NONE) e.SetU32(8, found);
    return found;
}

bool LeadsConvoy(const CShip& ship, uint16_t index) {
    const CConvoy* c = g_FleetManager.GetConvoy(ship.convoy);
    return c && c->leader == index;
}

void ReleaseCaptain(CShip& ship) {
    // The index is copied first because the ship's field is cleared before the record is given
    // back.
    uint16_t record = ship.captain;
    ship.captain = SHIP_NONE;
    g_FleetManager.ReleasePirate(record);
}

// Keep means try again after the delay, Release that he can go now. ReleaseYard is the same, but
// the caller must also set the ship's state to 0. Drop ends the event and leaves him aboard.
enum class Wait { Keep, Release, ReleaseYard, Drop };

// What the ship's state allows for a captain who leaves it; `delay` is set for Keep.
Wait WaitForShip(const CShip& ship, uint16_t index, uint32_t& delay) {
    switch (ship.state) {
    case 0:
    case 1:
        return Wait::Release;
    case 2:
    case 9:
    case 15:
    case 16:
    case 19:
    case 20:
        delay = 64;
        return Wait::Keep;
    case 3:
        // Waits until the counter would reach 65: at 40 the delay is 25. From 65 on it is 1, so
        // the event still moves forward.
        delay = ship.stateCounter < 65 ? 65u - ship.stateCounter : 1u;
        return Wait::Keep;
    case 4:
    case 5:
    case 6:
        if (LeadsConvoy(ship, index)) {
            delay = 32;
            return Wait::Keep;
        }
        return Wait::Release;
    case 7:
    case 12:
    case 13:
    case 14:
        return Wait::Release;
    case 8:
        return Wait::ReleaseYard;
    default:
        return Wait::Drop;
    }
}

// The letter of a poaching: captain, ship and a merchant's two name bytes.
PlayerMessage PoachingLetter(uint8_t type, const CShip& ship, const PersonRecord& p, const CMerchant& named) {
    PlayerMessage l;
    l.type = type;
    // A ship whose current town is no valid index is reported under its last town.
    l.subject = ship.currentTown < g_World.townCount ? ship.currentTown : ship.lastTown;
    PoachingAnswerLetter payload;
    payload.captainFirst = p.firstName;
    payload.captainFamily = p.familyName;
    payload.ship = ship.nameIndex;
    payload.merchantFirst = named.firstName;
    payload.merchantFamily = named.familyName;
    payload.WriteTo(l);
    return l;
}

} // namespace

// The skill sum counts in full steps of 50: a sum of 340 at ship level 2 gives 6 * 500 + 2000 +
// 3000 = 8000, and 349 gives the same.
int32_t CaptainDemand(uint32_t skillSum, uint32_t shipLevel) {
    return static_cast<int32_t>(skillSum / 50 * 500 + 1000 * shipLevel + 3000);
}

uint32_t HandleCaptainUpdate(CEventQueue& queue, uint16_t slot) {
    CWorld& w = g_World;
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t t = std::min<uint32_t>(w.townCount, kTownsMarked);
    uint32_t captains = 0, pirates = 0;
    bool hasCaptain[kTownsMarked], hasPirate[kTownsMarked];
    // Indices past the last town are marked as supplied, so the searches below, which run over 0
    // to 36 whatever the town count, never settle on them.
    for (uint32_t i = 0; i < kTownsMarked; ++i) {
        hasCaptain[i] = i >= t || HasCaptainFor(w.towns[i]);
        hasPirate[i] = i >= t || HasPirate(w.towns[i]);
        if (i < t) {
            captains += hasCaptain[i];
            pirates += hasPirate[i];
        }
    }
    if (pirates < 3 && t > 0) {
        // The step changes from run to run and lies between 1 and 23. As 37 is prime, any such
        // step visits all 37 positions within the 40 tries.
        uint32_t step = (e->U32(20) + 3) % 23 + 1;
        uint32_t cursor = e->U32(16);
        for (uint32_t tries = 0; tries < 40; ++tries) {
            cursor = (cursor + step) % 37;
            if (!hasPirate[cursor]) break;
        }
        e->SetU32(20, step);
        e->SetU32(16, cursor);
        if (cursor < t && !hasPirate[cursor]) w.towns[cursor].AddNewCaptain(1);
        e = queue.GetEvent(slot);
    }
    if (captains >= 8) {
        e->due += TICKS_PER_WEEK;
        return 1;
    }
    int32_t captained[2], ships[2];
    g_FleetManager.CountFleetTotals(captained, ships);
    // With 9 and 10 ships and 3 + 1 captained, the need is 5 + 2 - 4 = 3. Four captains in the
    // taverns are then enough, while three still bring another. With one or none waiting, the
    // search goes ahead whatever the need.
    const int32_t need = (ships[0] + 1) / 2 + ships[1] / 5 - captained[0] - captained[1];
    if (static_cast<int32_t>(captains) > need && captains > 1) {
        e->due += 1024;
        return 1;
    }
    if (t > 0) {
        uint32_t cursor = e->U32(8) % t;
        uint32_t step = (e->U32(12) + 3) % 29;
        // A step of 0 would test the same town 40 times.
        if (step == 0) step = 3;
        if (step == 20) step = 2;
        for (uint32_t tries = 0; tries < 40; ++tries) {
            cursor = (cursor + step) % 37;
            if (!hasCaptain[cursor]) break;
        }
        e->SetU32(8, cursor);
        e->SetU32(12, step);
        if (cursor < t && !hasCaptain[cursor]) w.towns[cursor].AddNewCaptain(0);
        e = queue.GetEvent(slot);
    }
    e->due += 512;
    return 1;
}

uint32_t HandleCaptainFarewell(CEventQueue& queue, uint16_t slot) {
    CFleetManager& fm = g_FleetManager;
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t record = e->U32(12);
    if (record >= fm.pirateCapacity) return 0;
    const uint16_t index = ShipOfCaptain(*e, static_cast<uint16_t>(record));
    if (index == SHIP_NONE) return 0;
    CShip& ship = fm.ships[index];
    uint32_t delay = 0;
    switch (WaitForShip(ship, index, delay)) {
    case Wait::Keep:
        e->due += delay;
        return 1;
    case Wait::Release:
        // A leader in state 0 or 1 has his convoy dissolved before he goes; in states 4 to 6
        // WaitForShip holds him back instead.
        if (ship.state <= 1 && LeadsConvoy(ship, index)) fm.DissolveConvoy(ship.convoy);
        ReleaseCaptain(fm.ships[index]);
        return 0;
    case Wait::ReleaseYard:
        ReleaseCaptain(ship);
        ship.state = 0;
        return 0;
    case Wait::Drop:
        return 0;
    }
    return 0;
}

uint32_t HandleCaptainPoaching(CEventQueue& queue, uint16_t slot) {
    CFleetManager& fm = g_FleetManager;
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t record = e->U32(12);
    CMerchant* poacher = MerchantAt(e->U32(20));
    if (!poacher || record >= fm.pirateCapacity) return 0;
    const uint16_t index = ShipOfCaptain(*e, static_cast<uint16_t>(record));
    if (index == SHIP_NONE) return 0;
    CShip& ship = fm.ships[index];
    PersonRecord& p = fm.pirates[record];
    const int32_t offer = static_cast<int32_t>(std::min<uint32_t>(e->U32(16), INT32_MAX));
    const int32_t demand = CaptainDemand(static_cast<uint32_t>(p.skillA) + p.skillB + p.skillC, ship.level);
    const CMerchant* owner = MerchantAt(ship.owner);
    const uint32_t poacherIndex = e->U32(20);
    // The rebate follows from the ship and record indices, not from chance, so a repeated run
    // decides alike. It reaches at most (2 + 3) * 500 = 2500, which lets a demand of 8000 be met
    // with 5500. Above level 3 no offer succeeds.
    if (ship.level > 3 || offer < demand - static_cast<int32_t>(((index & 2) + (record & 3)) * 500)) {
        g_MessageQueue.Post(static_cast<int32_t>(poacherIndex),
                            PoachingLetter(BRIEFSINN_KAPITAEN_KEININERESSE, ship, p, *poacher));
        return 0;
    }
    if (poacher->cash < offer) {
        g_MessageQueue.Post(static_cast<int32_t>(poacherIndex),
                            PoachingLetter(BRIEFSINN_KAPITAEN_ZUBILLIG, ship, p, *poacher));
        return 0;
    }
    uint32_t delay = 0;
    const Wait wait = WaitForShip(ship, index, delay);
    // Nothing has been paid or changed so far, so the next run can repeat every check, including
    // the poacher's cash.
    if (wait == Wait::Keep) {
        e->due += delay;
        return 1;
    }
    if (wait == Wait::Drop) return 0;
    poacher->cash -= offer;
    poacher->totalMiscExpenses += offer;
    const uint8_t town = ship.currentTown < g_World.townCount ? ship.currentTown : ship.lastTown;
    p.merchant = static_cast<uint8_t>(poacherIndex);
    // Both letters are composed before the ship's state and captain are changed, and posted
    // afterwards.
    const PlayerMessage toPoacher = PoachingLetter(BRIEFSINN_KAPITAEN_BEWERBUNG, ship, p, *poacher);
    const PlayerMessage toOwner =
        owner ? PoachingLetter(BRIEFSINN_KAPITAEN_KUENDIGUNG, ship, p, *owner) : PlayerMessage{};
    if (wait == Wait::ReleaseYard) ship.state = 0;
    if (town < g_World.townCount) {
        g_World.towns[town].AddCaptain(ship.captain);
        ship.captain = SHIP_NONE;
    }
    g_MessageQueue.Post(static_cast<int32_t>(poacherIndex), toPoacher);
    if (owner) g_MessageQueue.Post(ship.owner, toOwner);
    e = queue.GetEvent(slot);
    // From here the fields mean what HandleCaptainFreed expects: town at 8, record at 12, and a 1
    // at 16 so that he is not released when the first stay ends.
    e->type = EREIGNIS_KAPITAEN_FREIGEBEN;
    e->SetU32(8, town);
    e->SetU32(12, record);
    e->SetU32(16, 1);
    e->SetU32(20, 0);
    e->due += kTavernStay;
    return 1;
}

uint32_t HandleCaptainFreed(CEventQueue& queue, uint16_t slot) {
    CFleetManager& fm = g_FleetManager;
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t townIndex = e->U32(8);
    uint16_t record = static_cast<uint16_t>(e->U32(12));
    if (e->U32(12) >= fm.pirateCapacity || townIndex >= g_World.townCount) return 0;
    CTown& town = g_World.towns[townIndex];
    // Failure means he is no longer in this tavern, and the event ends.
    if (!town.RemoveCaptain(record)) return 0;
    // With 0 his record is given back after one stay. Otherwise he returns to the tavern tied to
    // no merchant, and as the field stays set, this repeats every 3584 ticks until he is gone.
    if (e->U32(16) == 0) {
        fm.ReleasePirate(record);
        return 0;
    }
    fm.pirates[record].merchant = 255;
    town.AddCaptain(record);
    queue.GetEvent(slot)->due += kTavernStay;
    return 1;
}
