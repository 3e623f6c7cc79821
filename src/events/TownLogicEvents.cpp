/*
 * A list of eight slots is worked off town by town, leaving out League members, and each town
 * picked is examined for a demand, a grievance or a threat. What is found becomes a separate
 * action event, and the host may also send a diet reason with a speaker. The action event is a
 * small state machine on its kind byte: kinds 0 and 1 hold for a time and may turn into 4, and
 * kind 2 turns into 3 once a ship is near. The good marked for kind 0 and the value held for kind
 * 1 are undone when that kind ends.
 */
#include "events/TownLogicEvents.h"

#include <algorithm>

#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueue.h"
#include "events/EventSupport.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "fleet/Ship.h"
#include "world/MerchantShips.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"

using namespace events;

namespace {

constexpr uint32_t kUnrest = 0x600;
constexpr uint32_t kValueHeld = 0x02000000;
constexpr uint8_t kNoGood = 255;
constexpr uint8_t kStruck = 255;
constexpr uint32_t kLastLogicDay = 304;
constexpr uint8_t kWantedGoods[7] = {1, 5, 7, 9, 12, 14, 18};
constexpr int32_t kPlunderReward = 4000;
constexpr uint32_t kServiceRange = 64;

int32_t ClassMood(const CTown& t, uint32_t i) {
    return t.satisfaction[i];
}
int32_t FurtherMood(const CTown& t, uint32_t i) {
    return t.satisfactionTarget[i];
}

// True when the town makes more than a twentieth of what all towns and kontors produce, and its
// potential exceeds a twentieth of all that is wanted. With 1000 produced overall, 50 is too
// little and 51 enough.
bool WantsGood(uint32_t town, uint8_t good) {
    CWorld& w = g_World;
    const CTown& t = w.towns[town];
    if (t.potential[good] <= 0) return false;
    int64_t produced = 0, wanted = 0;
    for (uint32_t i = 0; i < w.townCount; ++i) {
        const CTown& o = w.towns[i];
        produced += o.goods.produced[good];
        wanted += static_cast<int64_t>(o.goods.demand[good]) + o.consumedToday[good];
        ForEachKontorIn(o.kontorChainHead, [&](const CKontor& k) {
            produced += k.goods.produced[good];
            wanted += k.goods.demand[good];
        });
    }
    return 20 * static_cast<int64_t>(t.goods.produced[good]) > produced &&
           20 * static_cast<int64_t>(t.potential[good]) > wanted;
}

// Looks for a business of high base value in which the town has over 150 workers and more than a
// twentieth of all: 160 workers qualify while the total stays below 3200.
bool HoldsBackTrade(uint32_t town) {
    CWorld& w = g_World;
    const CTown& t = w.towns[town];
    for (uint32_t b = 4; b < kTownBusinessCount; ++b) {
        if (t.slots[b].baseValue <= 950) continue;
        const int64_t own = t.slots[b].workers;
        int64_t all = 0;
        for (uint32_t i = 0; i < w.townCount; ++i)
            all += w.towns[i].slots[b].workers;
        if (own > 150 && all < 20 * own) return true;
    }
    return false;
}

// The speaker of the diet reason: the Lord Mayor of the first League town from a random one on
// who is no human merchant; false when there is none.
bool FindSpeaker(uint8_t out[5]) {
    CWorld& w = g_World;
    // townCount must not be 0 here; HandleTownLogic calls this only after it found a valid town.
    const uint32_t start = HostRand() % w.townCount;
    for (uint32_t k = 0; k < w.townCount; ++k) {
        const uint32_t t = (start + k) % w.townCount;
        const CTown& town = w.towns[t];
        if (!(town.flags & TOWN_HANSEATIC)) continue;
        const CMerchant* mayor = MerchantAt(town.lordMayor);
        if (mayor && IsHuman(*mayor)) continue;
        out[2] = static_cast<uint8_t>(t);
        if (!mayor) {
            // A mayor who is no merchant is a council seat counted down from 255: 255 is seat 0,
            // 252 is seat 3.
            const uint32_t seat = (255u - town.lordMayor) & 3;
            out[0] = town.councilFirstNames[seat];
            out[1] = town.councilFamilyNames[seat];
            out[3] = town.councilRanks[seat];
            out[4] = town.councilStages[seat];
        } else {
            out[0] = mayor->firstName;
            out[1] = mayor->familyName;
            out[3] = mayor->GetRank();
            out[4] = mayor->GetHomeTownRank();
        }
        return true;
    }
    return false;
}

bool HasUnrest(const CTown& t) {
    return (t.flags & kUnrest) != 0;
}

// The end of kinds 0 and 1: against the kontors next when the town is in unrest but its
// further moods hold.
uint32_t EndOrTurnAgainstKontors(ScheduledEvent& e, const CTown& t) {
    if (!HasUnrest(t)) return 0;
    for (uint32_t i = 0; i < 3; ++i)
        if (FurtherMood(t, i) < -9) return 0;
    // The same event goes on as kind 4, which plunders the kontors.
    e.SetU8(kActionKind, 4);
    e.due += 5;
    return 1;
}

// The first ship of a human merchant (from the last) lying off the town at sea.
uint16_t ShipNear(uint32_t town, int32_t onlyMerchant) {
    CWorld& w = g_World;
    const uint8_t letter = w.townLetters[town];
    if (letter >= TOWN_SLOTS) return SHIP_NONE;
    const int64_t tx = townMapInfoTable[letter].symbolX, ty = townMapInfoTable[letter].symbolY;
    // The distance is compared squared, so a factor of 64 means eight times the hunting radius.
    const int64_t range = kServiceRange * static_cast<int64_t>(g_FleetManager.huntRangeSq);
    uint16_t found = SHIP_NONE;
    for (uint32_t m = w.merchantCount; m-- > 0 && found == SHIP_NONE;) {
        if (!IsHuman(w.merchants[m]) || (onlyMerchant >= 0 && m != static_cast<uint32_t>(onlyMerchant)))
            continue;
        ForEachShipOf(w.merchants[m], [&](uint16_t s, const CShip& ship) {
            // The callback returns nothing that could stop the walk, so the test on found keeps
            // the first match from being replaced.
            if (found != SHIP_NONE || ship.state != SHIP_AT_SEA) return;
            const int64_t dx = ship.MapX() - tx, dy = (ship.posY >> 16) - ty;
            if (dx * dx + dy * dy < range) found = s;
        });
    }
    return found;
}

// Empties the kontors of human owners into the town's store and writes only to owners who lost
// something. A negative stock adds nothing to the town but is still reset to 0. The event lives on
// while more than one request was left: 2 becomes 1 and stays, 1 ends it.
uint32_t Plunder(ScheduledEvent& e, CTown& t) {
    CWorld& w = g_World;
    e.SetU32(kActionEarliestEnd, 0);
    ForEachKontorIn(t.kontorChainHead, [&](CKontor& k) {
        CMerchant* owner = MerchantAt(k.owner);
        if (!owner || !IsHuman(*owner)) return;
        bool moved = false;
        for (uint32_t g = 0; g < kGoodCount; ++g) {
            if (k.goods.stock[g] > 0) moved = true;
            t.goods.stock[g] += std::max(k.goods.stock[g], 0);
            k.goods.stock[g] = 0;
        }
        for (uint32_t i = 0; i < kShipWeaponCount; ++i) {
            if (k.goods.shipWeapons[i] > 0) moved = true;
            t.goods.shipWeapons[i] += std::max(k.goods.shipWeapons[i], 0);
            k.goods.shipWeapons[i] = 0;
        }
        if (!moved) return;
        PlayerMessage l;
        l.type = BRIEFSINN_PLUENDERUNG;
        l.subject = owner->homeTown;
        l.SetU16(8, t.index);
        g_MessageQueue.Post(k.owner, l);
    });
    const uint8_t requests = e.U8(kActionRequests);
    e.SetU8(kActionRequests, requests ? static_cast<uint8_t>(requests - 1) : 0);
    e.SetU32(kActionLatestEnd, std::min(e.U32(kActionLatestEnd), w.tick + TICKS_PER_WEEK));
    return requests > 1 ? 1 : 0;
}

int64_t NestFleetStrength(const CPirateNest& nest) {
    int64_t sum = 0;
    ForEachShipOfMerchant(nest.firstShip, [&](uint16_t, const CShip& ship) {
        sum += ship.weaponStrength;
        return true;
    });
    return sum;
}

} // namespace

// Later tests override earlier ones: a wanted good (0) beats held-back trade (1), which beats the
// mood results 4 and 2; -1 means no action. The call also writes the town's markedGood, so it is
// not a mere query.
int32_t ChooseTownAction(uint32_t town, uint8_t& subject) {
    CTown& t = g_World.towns[town];
    int32_t kind = -1;
    subject = 0;
    // All six moods must be low, the further ones by growing margins, so a single class at -20
    // prevents kind 4.
    if (ClassMood(t, 0) < -20 && ClassMood(t, 1) < -20 && ClassMood(t, 2) < -20 && FurtherMood(t, 0) < -20 &&
        FurtherMood(t, 1) < -22 && FurtherMood(t, 2) < -24)
        kind = 4;
    else if (ClassMood(t, 0) > 10 && ClassMood(t, 1) > 20 && ClassMood(t, 2) > 20) {
        // A content town asks for help against the strongest threat: the lowest attack slot
        // whose ships together carry more than 500 of fighting strength.
        for (uint32_t slot = 0; slot < PIRATE_NEST_SLOTS; ++slot) {
            const CPirateNest* nest = g_FleetManager.townAttacks[slot].get();
            if (!nest || NestFleetStrength(*nest) <= 500) continue;
            kind = 2;
            subject = static_cast<uint8_t>(slot);
            break;
        }
    }
    if (HoldsBackTrade(town)) {
        kind = 1;
        t.markedGood = 0;
    }
    for (uint8_t good : kWantedGoods) {
        if (!WantsGood(town, good)) continue;
        kind = 0;
        subject = good;
        t.markedGood = good;
        break;
    }
    return kind;
}

// Bytes 8 to 15 hold the towns and bytes 16 to 23 a state for each, whose bits also set delays,
// patience and requests.
uint32_t HandleTownLogic(CEventQueue& queue, uint16_t slot) {
    CWorld& w = g_World;
    ScheduledEvent* e = queue.GetEvent(slot);
    if (w.dayOfYear < kTownLogicFirstDay) {
        e->due = (static_cast<uint32_t>(w.year) * DAYS_PER_YEAR + kTownLogicFirstDay) * TICKS_PER_DAY;
        return 1;
    }
    int32_t found = -1;
    uint32_t empty = 0;
    for (uint32_t i = 0; i < 8 && found < 0; ++i) {
        const uint8_t t = e->U8(8 + i);
        if (t >= w.townCount) {
            // A struck slot with state 0 is what an action leaves behind; once two of them are
            // passed, no further town is taken from this list.
            if (e->U8(16 + i) == 0) ++empty;
            continue;
        }
        if (w.towns[t].flags & TOWN_HANSEATIC)
            e->SetU8(8 + i, kStruck);
        else if (empty <= 1)
            found = static_cast<int32_t>(i);
        else
            break;
    }
    if (w.dayOfYear >= kLastLogicDay || found < 0) {
        // The random words for the next list are drawn by the host alone and travel in the
        // command; this event then ends.
        if (IsHost()) {
            const uint32_t a = HostRand(), b = HostRand(), c = HostRand(), d = HostRand();
            Send(command_detail::Make(CMD_SCHEDULE_TOWN_LOGIC, a, b, c, d));
        }
        return 0;
    }
    const uint32_t i = static_cast<uint32_t>(found);
    const uint8_t town = e->U8(8 + i);
    const uint8_t state = e->U8(16 + i);
    const uint8_t lastState = e->U8(23);
    uint8_t subject = 0;
    const int32_t kind = ChooseTownAction(town, subject);
    if (kind >= 0) {
        queue.SetDispatching(false);
        ScheduledEvent* a = queue.Schedule(w.tick + 256 + state, EREIGNIS_AKTIONDERSTADT);
        queue.SetDispatching(true);
        if (a) {
            CTown& t = w.towns[town];
            a->SetU8(kActionKind, static_cast<uint8_t>(kind));
            a->SetU8(kActionTown, town);
            a->SetU32(kActionEarliestEnd, a->due + 5376);
            a->SetU32(kActionLatestEnd, a->due + 17152);
            // Kind 1 saves the town's coreWord here so that HandleTownAction can put it back at
            // the end.
            a->SetU16(kActionSaved, kind == 1 ? t.coreWord : 0xFFFF);
            if (kind == 1) t.flags |= kValueHeld;
            // Patience runs from 5 to 15: state 29 gives 3 + 5 + 5 = 13.
            a->SetU8(kActionPatience, static_cast<uint8_t>(((state / 8) & 3) + (state & 7) + 5));
            a->SetU8(kActionMerchant, 255);
            a->SetU8(kActionPoints, 0);
            a->SetU8(kActionRequests, static_cast<uint8_t>((lastState & 7) + 2));
        }
        // Scheduling may have moved the records, so the pointer is fetched again before use.
        e = queue.GetEvent(slot);
        if (IsHost()) {
            uint8_t speaker[5] = {};
            const uint32_t start = w.tick + (5 + (HostRand() & 7)) * TICKS_PER_DAY;
            const uint8_t measure = static_cast<uint8_t>(2 + (HostRand() & 3));
            // Without a speaker no diet reason is sent, though the action itself goes ahead.
            if (FindSpeaker(speaker)) {
                const uint8_t reason[4] = {town, static_cast<uint8_t>(kind), subject,
                                           static_cast<uint8_t>(kind == 2 ? 255 : 0)};
                const uint8_t details[6] = {measure,    speaker[0], speaker[1],
                                            speaker[2], speaker[3], speaker[4]};
                Send(MakeDietReasonCommand(start, reason, details));
            }
        }
        // An action also uses up the next two slots and their time: slot 2 strikes 3 and 4 and
        // adds 15360 ticks. Slot 7 is never struck this way.
        if (i < 6) {
            e->SetU8(8 + i + 1, kStruck);
            e->due += 7680;
        }
        if (i < 5) {
            e->SetU8(8 + i + 2, kStruck);
            e->due += 7680;
        }
    }
    e->SetU8(8 + i, kStruck);
    e->due += ((state & 7) + 20) * TICKS_PER_DAY + state;
    // State 0 marks the slot for the count of empty ones in the search above.
    if (kind >= 0) e->SetU8(16 + i, 0);
    return 1;
}

uint32_t HandleTownAction(CEventQueue& queue, uint16_t slot) {
    CWorld& w = g_World;
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint8_t town = e->U8(kActionTown);
    if (town >= w.townCount) return 0;
    CTown& t = w.towns[town];
    const int32_t mood = ClassMood(t, 0) + ClassMood(t, 1) + ClassMood(t, 2);
    if (HasUnrest(t) && e->U8(kActionPatience) > 0)
        e->SetU8(kActionPatience, static_cast<uint8_t>(e->U8(kActionPatience) - 1));
    const uint32_t now = w.tick;
    // Until the earliest end the action holds whatever the mood. After that it also needs a mood
    // sum above -30 and patience left, and the latest end stops it in any case.
    const bool active = now < e->U32(kActionEarliestEnd) ||
                        (now < e->U32(kActionLatestEnd) && mood > -30 && e->U8(kActionPatience) > 0);
    switch (e->U8(kActionKind)) {
    case 0:
        if (active) {
            e->due += 768;
            return 1;
        }
        t.markedGood = kNoGood;
        return EndOrTurnAgainstKontors(*e, t);
    case 1:
        if (active) {
            e->due += 768;
            return 1;
        }
        // The value must go back before the event can turn into kind 4, which does not restore it.
        t.coreWord = e->U16(kActionSaved);
        t.flags &= ~kValueHeld;
        return EndOrTurnAgainstKontors(*e, t);
    case 2: {
        if (!active) return 0;
        e->due += 128;
        const uint16_t ship = ShipNear(town, -1);
        if (ship == SHIP_NONE) return 1;
        const CShip& s = g_FleetManager.ships[ship];
        // The action is now tied to this ship's owner; the ship's name index waits in kActionSaved
        // for the letter.
        e->SetU8(kActionKind, 3);
        e->SetU8(kActionMerchant, s.owner);
        e->SetU16(kActionSaved, s.nameIndex);
        const uint8_t requests = e->U8(kActionRequests);
        e->SetU8(kActionRequests, requests ? static_cast<uint8_t>(requests - 1) : 0);
        e->due += 512;
        return requests > 1 ? 1 : 0;
    }
    case 3: {
        e->due += 297;
        CMerchant* m = MerchantAt(e->U8(kActionMerchant));
        if (!m) return 0;
        // kActionSaved doubles as a marker: the letter goes out while it holds a name, and 0xFFFF
        // afterwards keeps it from being sent twice.
        if (e->U16(kActionSaved) != 0xFFFF) {
            PlayerMessage l;
            l.type = BRIEFSINN_PIRATENJAGD;
            l.subject = m->homeTown;
            l.SetU16(8, town);
            l.SetU16(10, e->U16(kActionSaved));
            l.SetU16(12, m->firstName);
            l.SetU16(14, m->familyName);
            g_MessageQueue.Post(e->U8(kActionMerchant), l);
            e = queue.GetEvent(slot);
            e->SetU16(kActionSaved, 0xFFFF);
            e->SetU8(kActionPoints, m->politicalPoints);
        }
        // The reward needs four points more than at the start: begun at 10, it is paid at 14. The
        // end times play no part in this kind.
        if (m->politicalPoints < e->U8(kActionPoints) + 4) return 1;
        PlayerMessage l;
        l.type = BRIEFSINN_PIRATENJAGDEX;
        l.subject = m->homeTown;
        l.SetU16(8, town);
        l.SetU16(10, kPlunderReward);
        l.SetU16(12, m->firstName);
        l.SetU16(14, m->familyName);
        m->cash += kPlunderReward;
        m->totalMiscIncome += kPlunderReward;
        g_MessageQueue.Post(e->U8(kActionMerchant), l);
        return 0;
    }
    case 4:
        return Plunder(*e, t);
    default:
        return 0;
    }
}
