/*
 * Stores each town's flag word by day and tracks how old each player's news of each town is, so
 * that a view can be rebuilt from the day the news dates from. DailyUpdate writes today's flags,
 * ages the news, resets it where the player has a kontor and lets Spread carry it to other towns.
 * RefreshPlayerKnowledge does the last two steps for one town between daily updates. The players
 * and ages arrays belong together: 255 marks a free slot, and a used one owns an age array.
 * GetSaveSize drops stale slots, so it has to run before Save for the size to match the bytes
 * written.
 */
#include "world/TownKnowledge.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "commands/ByteStream.h"
#include "commands/Session.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

void CTownKnowledge::Clear() {
    for (uint32_t s = 0; s < KNOWLEDGE_SLOTS; ++s) {
        ages[s].reset();
        players[s] = 255;
    }
}

void CTownKnowledge::Reset() {
    for (uint32_t t = 0; t < KNOWLEDGE_TOWNS; ++t) {
        // Bits 18 to 22 are all set, so the five-bit number that DailyUpdate reads there starts at
        // 31. Every day gets the same word, which leaves no empty history to look up.
        uint32_t value = t < g_World.townCount ? (g_World.towns[t].flags | 0x7C0000u) : 0u;
        for (uint32_t d = 0; d < KNOWLEDGE_DAYS; ++d)
            ring[t][d] = value;
    }
}

size_t CTownKnowledge::GetSaveSize() {
    size_t size = sizeof ring + sizeof players;
    for (uint32_t s = 0; s < KNOWLEDGE_SLOTS; ++s) {
        if (players[s] == 255) continue;
        if (players[s] >= g_World.merchantCount) {
            ages[s].reset();
            players[s] = 255;
            continue;
        }
        if (!ages[s]) {
            players[s] = 255;
            continue;
        }
        size += KNOWLEDGE_TOWNS;
    }
    return size;
}

void CTownKnowledge::Save(ByteWriter& out) const {
    for (const auto& row : ring)
        for (uint32_t v : row)
            out.Put(v);
    out.PutBytes(players, sizeof players);
    for (uint32_t s = 0; s < KNOWLEDGE_SLOTS; ++s) {
        if (players[s] == 255) continue;
        // A used slot without an array still writes a full row, because Load expects one for each
        // player other than 255.
        if (ages[s])
            out.PutBytes(ages[s].get(), KNOWLEDGE_TOWNS);
        else
            for (uint32_t t = 0; t < KNOWLEDGE_TOWNS; ++t)
                out.Put(KNOWLEDGE_AGE_UNKNOWN);
    }
}

// Everything is read into locals and committed only after the last check, so a short block or a
// failed allocation leaves the present state intact.
bool CTownKnowledge::Load(ByteReader& in) {
    uint32_t newRing[KNOWLEDGE_TOWNS][KNOWLEDGE_DAYS];
    uint8_t newPlayers[KNOWLEDGE_SLOTS];
    std::unique_ptr<uint8_t[]> newAges[KNOWLEDGE_SLOTS];
    for (auto& row : newRing)
        for (uint32_t& v : row)
            in.Get(v);
    in.GetBytes(newPlayers, sizeof newPlayers);
    for (uint32_t s = 0; s < KNOWLEDGE_SLOTS && in.Ok(); ++s) {
        if (newPlayers[s] == 255) continue;
        newAges[s].reset(new (std::nothrow) uint8_t[KNOWLEDGE_TOWNS]);
        if (!newAges[s]) return false;
        in.GetBytes(newAges[s].get(), KNOWLEDGE_TOWNS);
    }
    if (!in.Ok()) return false;
    std::memcpy(ring, newRing, sizeof ring);
    std::memcpy(players, newPlayers, sizeof players);
    for (uint32_t s = 0; s < KNOWLEDGE_SLOTS; ++s)
        ages[s] = std::move(newAges[s]);
    return true;
}

uint32_t CTownKnowledge::GetStoredFlags(uint32_t town, uint32_t daySlot) const {
    return town < KNOWLEDGE_TOWNS ? ring[town][daySlot % KNOWLEDGE_DAYS] : 0;
}

uint8_t CTownKnowledge::GetAge(uint32_t slot, uint32_t town) const {
    if (slot >= KNOWLEDGE_SLOTS || town >= KNOWLEDGE_TOWNS || players[slot] == 255 || !ages[slot])
        return KNOWLEDGE_AGE_UNKNOWN;
    return ages[slot][town];
}

// Towns with age 0 are the sources; the others get the smaller of their own age and the
// distance-based one. Distance 40 gives age 3. The result is at least 1, so no new source arises
// during the loop and the town order doesn't matter.
void CTownKnowledge::Spread(uint8_t* age) {
    uint32_t n = std::min<uint32_t>(g_World.townCount, KNOWLEDGE_TOWNS);
    for (uint32_t i = 0; i < n; ++i) {
        if (age[i] == 0) {
            for (uint32_t j = 0; j < n; ++j) {
                uint32_t reach = g_World.GetTownDistance(i, j) / 16u + 1u;
                if (reach < age[j]) age[j] = static_cast<uint8_t>(reach);
            }
        } else if (age[i] > KNOWLEDGE_AGE_UNKNOWN) {
            // The cap of 15 keeps the age within the 16 days of the ring.
            age[i] = KNOWLEDGE_AGE_UNKNOWN;
        }
    }
}

void CTownKnowledge::DailyUpdate(uint32_t tick) {
    CWorld& w = g_World;
    // A day is 256 ticks: tick 5120 is day 20 and overwrites ring slot 4.
    uint32_t d = (tick / 256) % KNOWLEDGE_DAYS;
    uint32_t n = std::min<uint32_t>(w.townCount, KNOWLEDGE_TOWNS);
    for (uint32_t t = 0; t < n; ++t) {
        uint32_t flags = w.towns[t].flags;
        // Changes only the remembered copy; the town's own flags keep bit 17.
        if (((flags >> 18) & 0x1F) >= 24) flags &= ~(1u << 17);
        ring[t][d] = flags;
    }
    for (uint32_t s = 0; s < KNOWLEDGE_SLOTS; ++s) {
        if (players[s] >= w.merchantCount) continue;
        const CMerchant& m = w.merchants[players[s]];
        // A merchant whose aiKind is no longer 0 gives up the slot, which the loop at the end can
        // then hand out again.
        if (m.aiKind != 0 || !ages[s]) {
            ages[s].reset();
            players[s] = 255;
            continue;
        }
        uint8_t* age = ages[s].get();
        // Ageing comes before the reset below, so towns with a kontor end the day at 0 and can act
        // as sources in Spread.
        for (uint32_t t = 0; t < KNOWLEDGE_TOWNS; ++t)
            if (age[t] < 255) ++age[t];
        uint32_t steps = 0;
        for (uint16_t k = m.kontorHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
            const CKontor& kontor = w.kontors[k];
            if (kontor.town < KNOWLEDGE_TOWNS) age[kontor.town] = 0;
            k = kontor.nextOfMerchant;
        }
        Spread(age);
    }
    // Index 255 is left out because it would read as a free slot. A newly assigned player starts
    // with unknown news everywhere, and his kontors count from the next daily update.
    for (uint32_t i = 0; i < w.merchantCount && i < 255; ++i) {
        if (w.merchants[i].aiKind != 0) continue;
        bool hasSlot = false;
        for (uint8_t p : players)
            hasSlot = hasSlot || p == i;
        if (hasSlot) continue;
        for (uint32_t s = 0; s < KNOWLEDGE_SLOTS; ++s) {
            if (players[s] != 255) continue;
            ages[s].reset(new (std::nothrow) uint8_t[KNOWLEDGE_TOWNS]);
            if (!ages[s]) break;
            std::memset(ages[s].get(), KNOWLEDGE_AGE_UNKNOWN, KNOWLEDGE_TOWNS);
            players[s] = static_cast<uint8_t>(i);
            break;
        }
    }
}

void CTownKnowledge::RefreshPlayerKnowledge(uint32_t town, uint32_t merchant) {
    if (town >= g_World.townCount || town >= KNOWLEDGE_TOWNS) return;
    for (uint32_t s = 0; s < KNOWLEDGE_SLOTS; ++s) {
        if (players[s] != merchant || !ages[s]) continue;
        ages[s][town] = 0;
        Spread(ages[s].get());
    }
}

uint32_t CTownKnowledge::FindLocalSlot() const {
    const uint32_t local = g_Session.localMerchantIndex;
    // The test for 255 keeps a local index of 255 from matching a free slot.
    for (uint32_t s = 0; s < KNOWLEDGE_SLOTS; ++s)
        if (players[s] != 255 && players[s] == local && ages[s]) return s;
    return KNOWLEDGE_SLOTS;
}

uint32_t CTownKnowledge::GetKnownTownFlags(uint32_t town) const {
    if (town >= g_World.townCount || town >= KNOWLEDGE_TOWNS) return 0;
    // The shortage bits are forced on, so the AND below takes them from the ring alone. Any other
    // flag shows only if it is set both today and on the remembered day.
    const uint32_t today = g_World.towns[town].flags | TOWN_SHORTAGE_MASK;
    const uint32_t day = (g_World.tick / 256) % KNOWLEDGE_DAYS;
    const uint32_t s = FindLocalSlot();
    // Without news the oldest day of the ring is what the player remembers.
    uint32_t slot = (day + 1) % KNOWLEDGE_DAYS;
    // On day slot 3, news of age 5 reads slot 14. Age 15 lands on day + 1, the same oldest slot as
    // without news.
    if (s < KNOWLEDGE_SLOTS) slot = (day + KNOWLEDGE_DAYS - ages[s][town] % KNOWLEDGE_DAYS) % KNOWLEDGE_DAYS;
    return today & ring[town][slot];
}

uint8_t CTownKnowledge::GetInfoAge(uint32_t town) const {
    const uint32_t s = FindLocalSlot();
    if (s >= KNOWLEDGE_SLOTS || town >= KNOWLEDGE_TOWNS) return KNOWLEDGE_AGE_UNKNOWN;
    return ages[s][town];
}
