/*
 * Reads, writes and generates the town layout of a new game, and answers queries about its
 * positions. A world comes either from Load, which parses a packed file into a fresh object and
 * replaces this one only once everything checked out, or from InitStandard, which deals production
 * items out at random from fixed budgets. Save writes the field order that Load expects, so the
 * two must change together. The per-slot arrays are indexed by position but names by town record,
 * and townRecord links the two.
 */
#include "commands/MapDefinition.h"

#include <cstring>
#include <vector>

#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/SaveGame.h"

namespace {
// Budgets of production items per town kind: {A, B} for items 0..20.
struct Budget {
    uint8_t a, b;
};
// Rows are items, columns town kinds; a count says how many towns of that kind may receive the
// item in productionA or productionB. Rows 0 to 2 and 16 are all zero, so those items are never
// dealt out.
constexpr Budget kBudgets[MAP_ITEMS][MAP_TOWN_KINDS] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, // 0
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, // 1
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, // 2
    {{4, 0}, {6, 0}, {5, 0}, {3, 0}, {3, 0}}, // 3
    {{0, 0}, {1, 1}, {0, 0}, {0, 1}, {2, 1}}, // 4
    {{2, 2}, {3, 0}, {0, 2}, {0, 0}, {0, 0}}, // 5
    {{0, 0}, {0, 0}, {3, 2}, {0, 3}, {0, 0}}, // 6
    {{3, 0}, {0, 0}, {2, 0}, {0, 0}, {0, 0}}, // 7
    {{0, 0}, {0, 0}, {0, 2}, {2, 0}, {0, 1}}, // 8
    {{0, 0}, {0, 0}, {2, 3}, {3, 0}, {0, 3}}, // 9
    {{1, 0}, {3, 3}, {0, 1}, {0, 3}, {1, 0}}, // 10
    {{0, 2}, {3, 3}, {0, 3}, {0, 1}, {3, 0}}, // 11
    {{4, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}}, // 12
    {{3, 0}, {0, 0}, {3, 0}, {1, 0}, {0, 0}}, // 13
    {{0, 1}, {3, 3}, {0, 0}, {0, 0}, {0, 0}}, // 14
    {{1, 1}, {1, 4}, {0, 0}, {2, 0}, {0, 1}}, // 15
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, // 16
    {{0, 0}, {0, 0}, {2, 3}, {1, 1}, {1, 0}}, // 17
    {{1, 1}, {0, 1}, {2, 4}, {0, 1}, {0, 1}}, // 18
    {{0, 0}, {3, 2}, {0, 0}, {0, 1}, {1, 2}}, // 19
    {{1, 2}, {0, 0}, {1, 2}, {2, 1}, {1, 2}}, // 20
};
constexpr uint32_t kFirstItem = 3;
constexpr uint32_t kRetryItem = 4;
// Longest town name a map may carry; the town-name buffers of the game hold 48 bytes.
constexpr size_t kMaxNameLength = 47;
constexpr size_t kMaxMapImage = 1 << 20;

// Only the 0xE0 slots, 0 to 8 and 16 to 18, carry MAP_FLAG_SELECTABLE (0x40); 0xA0 and 0x20 lack
// that bit.
uint8_t StandardFlags(uint32_t slot) {
    if (slot <= 8 || (slot >= 16 && slot <= 18)) return 0xE0;
    if (slot == 9 || slot == 12 || slot == 14 || slot == 15) return 0xA0;
    return 0x20;
}

const std::string kNoName;
} // namespace

std::string CMapDefinition::GetPath(const char* name) {
    return std::string("maps\\") + (name ? name : "") + ".gmf";
}

bool CMapDefinition::Load(const char* name) {
    std::vector<uint8_t> image;
    if (!name || !ReadPackedFile(GetPath(name), kMaxMapImage, image, nullptr)) return false;
    ByteReader in(image.data(), image.size());
    const uint32_t n = in.Read<uint32_t>();
    if (!in.Ok() || n > MAP_SLOTS) return false;
    // An optional block may follow the count: the mark, a 16-bit length and that many bytes, all
    // passed over. Without the mark nothing is consumed, and the two bytes are read again as
    // ordinary data.
    if (in.Remaining() >= 2 && (in.Current()[0] | in.Current()[1] << 8) == MAP_EXTENSION_MARK) {
        in.Skip(2);
        in.Skip(in.Read<uint16_t>());
    }
    CMapDefinition fresh;
    fresh.count = n;
    for (uint32_t i = 0; i < n; ++i)
        in.Get(fresh.productionA[i]);
    for (uint32_t i = 0; i < n; ++i)
        in.Get(fresh.productionB[i]);
    in.GetBytes(fresh.flags, n);
    in.GetBytes(fresh.townRecord, n);
    in.GetBytes(fresh.group, n);
    for (uint32_t i = 0; i < n; ++i)
        if (fresh.townRecord[i] >= MAP_SLOTS) in.Fail(); // names are looked up by record
    // All 40 names are stored whatever the count is, each ended by a zero byte; a missing
    // terminator or a name of 48 bytes or more refuses the file.
    for (std::string& text : fresh.names) {
        const size_t left = in.Remaining();
        const uint8_t* p = in.Current();
        const void* end = left ? std::memchr(p, 0, left) : nullptr;
        if (!end) return false;
        const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - p);
        if (length > kMaxNameLength) return false;
        text.assign(reinterpret_cast<const char*>(p), length);
        in.Skip(length + 1);
    }
    if (!in.Ok()) return false;
    *this = std::move(fresh);
    return true;
}

bool CMapDefinition::Save(const char* name) const {
    if (!name || !*name) return false;
    const uint32_t n = count > MAP_SLOTS ? MAP_SLOTS : count;
    ByteWriter out;
    out.Put(n);
    for (uint32_t i = 0; i < n; ++i)
        out.Put(productionA[i]);
    for (uint32_t i = 0; i < n; ++i)
        out.Put(productionB[i]);
    out.PutBytes(flags, n);
    out.PutBytes(townRecord, n);
    out.PutBytes(group, n);
    for (const std::string& text : names) {
        // Cut to the length Load accepts, so a longer name is shortened instead of making the file
        // unreadable.
        out.PutBytes(text.c_str(), strnlen(text.c_str(), kMaxNameLength));
        out.Put(uint8_t{0});
    }
    return WritePackedFile(GetPath(name), out.Data());
}

void CMapDefinition::InitStandard(uint32_t n, const uint8_t* kinds) {
    if (n > MAP_STANDARD_MAX) n = MAP_STANDARD_MAX;
    count = n;
    for (uint32_t i = 0; i < MAP_SLOTS; ++i) {
        productionA[i] = productionB[i] = 0;
        flags[i] = StandardFlags(i);
        townRecord[i] = static_cast<uint8_t>(i);
        group[i] = static_cast<uint8_t>(i % 20);
        names[i].clear();
    }
    // Bit 16 stands for item 19. It is set after the clearing loop and before the dealing, so slot
    // 16 is passed over for item 19 and uses up none of its budget.
    productionA[16] |= 1u << 16;
    if (n == 0) return;

    Budget budgets[MAP_ITEMS][MAP_TOWN_KINDS];
    std::memcpy(budgets, kBudgets, sizeof budgets);
    // One bit for each town still taking items, so n = 3 gives binary 111; the cap at 31 keeps the
    // shift within the word.
    uint32_t unfinished = (1u << n) - 1;
    uint32_t d = static_cast<uint32_t>(crt::rand()) % n;
    while (unfinished) {
        const uint32_t g = static_cast<uint32_t>(crt::rand()) % MAP_ITEMS;
        if (unfinished & (1u << d)) {
            const uint32_t kind = kinds ? kinds[townRecord[d]] % MAP_TOWN_KINDS : 0;
            // Gives the town the first item from `from` upwards that it lacks and its kind has
            // budget for, A before B. For kind 0, item 15 has {1, 1}: the first taker gets bit 12
            // in productionA, the second in productionB, and a third looks further up.
            auto take = [&](uint32_t from) {
                for (uint32_t item = from < kFirstItem ? kFirstItem : from; item < MAP_ITEMS; ++item) {
                    const uint32_t bit = 1u << (item - kFirstItem);
                    if ((productionA[d] | productionB[d]) & bit) continue;
                    Budget& b = budgets[item][kind];
                    if (b.a > 0) {
                        --b.a;
                        productionA[d] |= bit;
                        return true;
                    }
                    if (b.b > 0) {
                        --b.b;
                        productionB[d] |= bit;
                        return true;
                    }
                }
                return false;
            };
            // A town is finished when neither search finds anything. Each visit to an unfinished
            // town spends a budget unit or clears its bit, so the loop ends.
            if (!take(g) && !take(kRetryItem)) unfinished &= ~(1u << d);
        }
        d = d == 0 ? n - 1 : d - 1;
    }
}

const std::string& CMapDefinition::GetTownName(uint32_t position) const {
    const uint32_t slot = position < count && position < MAP_SLOTS ? position : 0;
    const uint8_t record = townRecord[slot];
    return record < MAP_SLOTS ? names[record] : kNoName;
}

uint32_t CMapDefinition::NextSelectableTown(uint32_t position) const {
    const uint32_t n = count > MAP_SLOTS ? MAP_SLOTS : count;
    for (uint32_t step = 1; step <= n; ++step) {
        const uint32_t p = (position + step) % n;
        if (flags[p] & MAP_FLAG_SELECTABLE) return p;
    }
    return position;
}

uint32_t CMapDefinition::PrevSelectableTown(uint32_t position) const {
    const uint32_t n = count > MAP_SLOTS ? MAP_SLOTS : count;
    for (uint32_t step = 1; step <= n; ++step) {
        // Adding 2n first keeps the unsigned subtraction from wrapping: with n = 5 and position 0,
        // step 1 gives 9 % 5 = 4.
        const uint32_t p = (position % n + n * 2 - step) % n;
        if (flags[p] & MAP_FLAG_SELECTABLE) return p;
    }
    return position;
}
