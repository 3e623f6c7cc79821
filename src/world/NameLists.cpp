/*
 * Holds the game's name texts: town lines, first and family names with writable slots behind each
 * list, and ship names with a growing list of added ones. Each list is one pool of NUL-terminated
 * strings plus a table of offsets, and people and ships refer to names by index. LoadAll has to
 * fill the pools first; names then arrive whole or in chunks through the Add and Append methods,
 * and Save and Load carry only the added ones. Load also reads the town letters and merchants in
 * g_World, so these must be in place by then.
 */
#include "world/NameLists.h"

#include <algorithm>
#include <cstring>

#include "2DLib/CurrentArchive.h"
#include "2DLib/IniCache.h"
#include "Archiver.h"
#include "commands/ByteStream.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {
constexpr const char* kTownFile = "scripts/NamenStaedte_eng.txt";
constexpr const char* kCountFile = "scripts/Namen_eng.ini";
constexpr const char* kCountSection = "PERSONENNAMEN";
constexpr const char* kShipTypeNames[4] = {"snaikka", "crayer", "cog", "hulk"};
// The town file holds three blocks of one line per town slot: names, second texts, third texts.
constexpr uint32_t kTownLines = 3 * NAME_TOWN_SLOTS;
constexpr size_t kPersonSlotsBytes = NAME_ADDED_SLOTS * NAME_SLOT_BYTES;

// A whole data file, read from the opened archives (or plain files while none is open).
class MappedFile {
public:
    explicit MappedFile(const char* name) {
        // The container is kept because the destructor has to release the mapping from the same
        // one, even if the current archive has changed by then.
        container = GetCurrentArchive();
        mapping = arc_CreateMemMapped(container, name, &data, &size);
        if (!mapping) {
            data = nullptr;
            size = 0;
        }
    }
    ~MappedFile() {
        if (mapping) arc_ReleaseMemMapped(container, mapping);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    bool Ok() const { return mapping != 0; }
    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(data); }

    uint32_t container = 0;
    uint32_t mapping = 0;
    const void* data = nullptr;
    uint32_t size = 0;
};

bool IsNameByte(uint8_t c) {
    // The byte is unsigned, so accented letters above 127 belong to a name, while digits, hyphens
    // and apostrophes end it.
    return c == ' ' || c == '.' || c >= 'A';
}

// Reads up to `count` names into the pool; offsets[i] is the start of name i. Missing names
// keep offset 0. The pool never passes `maxPool` bytes, so every offset fits in 16 bits.
void ReadNameFile(const char* file, uint16_t count, std::vector<char>& pool, std::vector<uint16_t>& offsets,
                  size_t maxPool) {
    pool.clear();
    MappedFile f(file);
    if (!f.Ok() || f.size == 0) {
        // A single NUL gives the offsets, all still 0, an empty string to point at.
        pool.push_back('\0');
        return;
    }
    const uint8_t* p = f.Bytes();
    uint32_t pos = 0;
    while (pos < f.size && p[pos] < 'A')
        ++pos;
    for (uint16_t n = 0; n < count && pos < f.size; ++n) {
        uint32_t start = pos;
        while (pos < f.size && IsNameByte(p[pos]))
            ++pos;
        size_t length = pos - start;
        if (pool.size() + length + 1 > maxPool) break;
        // For "Jan" and "Piet" on two lines the offsets are 0 and 4, and the pool ends up with 9
        // bytes.
        offsets[n] = static_cast<uint16_t>(pool.size());
        pool.insert(pool.end(), p + start, p + pos);
        pool.push_back('\0');
        // Once a name has ended, blanks and full stops separate too.
        while (pos < f.size && p[pos] < 'A')
            ++pos;
    }
    if (pool.empty()) pool.push_back('\0');
}

uint16_t ClampCount(int32_t value, uint16_t max) {
    return static_cast<uint16_t>(std::clamp<int32_t>(value, 0, max));
}

void LoadPersonList(const char* file, uint16_t count, std::vector<char>& pool,
                    std::vector<uint16_t>& offsets) {
    // One offset per loaded name, one per added slot and one for the end of the last slot. The
    // file gets a smaller pool limit so that the zeroed slots behind it still fit.
    offsets.assign(count + NAME_ADDED_SLOTS + 1, 0);
    ReadNameFile(file, count, pool, offsets, NAME_MAX_POOL - kPersonSlotsBytes);
    uint16_t base = static_cast<uint16_t>(pool.size());
    offsets[count] = base;
    for (uint32_t i = 1; i <= NAME_ADDED_SLOTS; ++i)
        offsets[count + i] = static_cast<uint16_t>(base + NAME_SLOT_BYTES * i);
    pool.resize(pool.size() + kPersonSlotsBytes, '\0');
}

const char* PersonName(const std::vector<char>& pool, const std::vector<uint16_t>& offsets, uint32_t count,
                       uint32_t index) {
    if (pool.empty() || offsets.empty()) return "";
    // An index past the added slots falls back to the first name. Callers get a string in every
    // case, not null.
    if (index > count + NAME_ADDED_SLOTS - 1) index = 0;
    if (index >= offsets.size() || offsets[index] >= pool.size()) return "";
    return pool.data() + offsets[index];
}

// A template so that a const pool yields a const pointer and a writable pool a writable one. The
// result is null for a slot number out of range and for a list not yet loaded, whose offsets are
// empty.
template <class Pool>
auto PersonSlot(Pool& pool, const std::vector<uint16_t>& offsets, uint32_t count, uint32_t slot)
    -> decltype(pool.data()) {
    if (slot >= NAME_ADDED_SLOTS || count + slot >= offsets.size()) return nullptr;
    size_t start = offsets[count + slot];
    if (start + NAME_SLOT_BYTES > pool.size()) return nullptr;
    return pool.data() + start;
}

// Copies up to `max` characters of a received text, stopping at its end.
size_t BoundedLength(const char* text, size_t max) {
    // Gives max when no NUL comes earlier and never reads text[max], so a chunk without a
    // terminator can be measured.
    size_t n = 0;
    while (n < max && text[n])
        ++n;
    return n;
}
} // namespace

void SanitiseName(char* text, size_t size) {
    for (size_t i = 0; i < size && text[i]; ++i) {
        // As a signed char an accented letter would be negative and turn into a blank. Replacing
        // byte for byte keeps the length, so pool offsets stay right.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\')
            text[i] = '/';
        else if (c < 32)
            text[i] = ' ';
    }
}

CNameLists::CNameLists() = default;
CNameLists::~CNameLists() = default;

void CNameLists::Reset() {
    for (uint32_t i = 0; i < NAME_TOWN_SLOTS; ++i) {
        townNameOf[i] = townSecondTextOf[i] = townThirdTextOf[i] = nullptr;
        townNames[i] = nullptr;
        renamedTowns[i].reset();
    }
    townPool.clear();
    townLineOffsets.clear();
    for (std::vector<char>* pool : {&malePool, &femalePool, &familyPool, &shipPool, &addedShipPool})
        pool->clear();
    for (std::vector<uint16_t>* table :
         {&maleOffsets, &femaleOffsets, &familyOffsets, &shipOffsets, &addedShipOffsets})
        table->clear();
    maleCount = femaleCount = familyCount = familyTotal = shipCount = shipTotal = 0;
    addedShipCapacity = 0;
    addedShipPoolSize = 0;
    lastShipNameAdded = 0;
}

const char* CNameLists::GetTownLine(uint32_t n) const {
    if (n >= townLineOffsets.size()) return nullptr;
    return townPool.data() + townLineOffsets[n];
}

// Any byte below 32 ends a line and empty lines are skipped, so only lines with text count towards
// a position. Offsets are stored instead of pointers because the pool may move while it grows.
// Town pointers bound earlier go stale here, so BindTownTables has to follow a successful load.
bool CNameLists::LoadTownNames() {
    MappedFile f(kTownFile);
    if (!f.Ok()) return false;
    townPool.clear();
    townLineOffsets.clear();
    const uint8_t* p = f.Bytes();
    uint32_t pos = 0;
    while (pos < f.size) {
        while (pos < f.size && p[pos] < 32)
            ++pos;
        if (pos >= f.size) break;
        uint32_t start = pos;
        while (pos < f.size && p[pos] >= 32)
            ++pos;
        if (townLineOffsets.size() < kTownLines) {
            townLineOffsets.push_back(static_cast<uint32_t>(townPool.size()));
            townPool.insert(townPool.end(), p + start, p + pos);
            townPool.push_back('\0');
        }
    }
    // A short file ends with empty lines rather than with pointers into nothing.
    if (townLineOffsets.size() < kTownLines) {
        uint32_t empty = static_cast<uint32_t>(townPool.size());
        townPool.push_back('\0');
        townLineOffsets.resize(kTownLines, empty);
    }
    return true;
}

// Binds each town to the slot of its own number and drops the renamed buffers. Towns that use
// another slot have to be bound again afterwards with BindTownSlot.
void CNameLists::BindTownTables() {
    for (uint32_t i = 0; i < NAME_TOWN_SLOTS; ++i) {
        renamedTowns[i].reset();
        townNames[i] = GetTownLine(i);
        townNameOf[i] = townNames[i];
        townSecondTextOf[i] = GetTownLine(NAME_TOWN_SLOTS + i);
        townThirdTextOf[i] = GetTownLine(2 * NAME_TOWN_SLOTS + i);
    }
}

// A pool with contents is not read again, so a second call only restores the town names and
// forgets the added ships. Ship indices from shipCount upwards then give type names until names
// are added or loaded again.
void CNameLists::LoadAll() {
    if (townPool.empty()) {
        if (LoadTownNames()) BindTownTables();
        LoadTownMapInfoTable();
    } else {
        // Renamed towns get their names from the file back.
        BindTownTables();
    }

    if (malePool.empty()) {
        maleCount = ClampCount(g_IniCache.GetInt(kCountSection, "Maennernamen", 80, kCountFile),
                               NAME_MAX_FIRST_NAMES);
        LoadPersonList("scripts/NamenMaenner.txt", maleCount, malePool, maleOffsets);
    }
    if (femalePool.empty()) {
        femaleCount =
            ClampCount(g_IniCache.GetInt(kCountSection, "Frauennamen", 80, kCountFile), NAME_MAX_FIRST_NAMES);
        LoadPersonList("scripts/NamenFrauen.txt", femaleCount, femalePool, femaleOffsets);
    }
    if (familyPool.empty()) {
        familyCount = ClampCount(g_IniCache.GetInt(kCountSection, "Familiennamen", 80, kCountFile),
                                 NAME_MAX_FAMILY_TOTAL);
        // Pirate names follow the family names in the same file and index range: with the default
        // counts 80 and 6, familyTotal is 86 and the first added slot has index 86. The clamp
        // keeps the sum within NAME_MAX_FAMILY_TOTAL.
        uint16_t pirates = ClampCount(g_IniCache.GetInt(kCountSection, "Piratennamen", 6, kCountFile),
                                      static_cast<uint16_t>(NAME_MAX_FAMILY_TOTAL - familyCount));
        familyTotal = static_cast<uint16_t>(familyCount + pirates);
        LoadPersonList("scripts/NamenFamilien.txt", familyTotal, familyPool, familyOffsets);
    }
    if (shipPool.empty()) {
        shipCount = ClampCount(g_IniCache.GetInt(kCountSection, "Schiffsnamen", 300, kCountFile),
                               NAME_MAX_SHIP_NAMES);
        shipOffsets.assign(shipCount + 1u, 0);
        ReadNameFile("scripts/NamenSchiffe_eng.txt", shipCount, shipPool, shipOffsets, NAME_MAX_POOL);
        shipOffsets[shipCount] = static_cast<uint16_t>(std::min<size_t>(shipPool.size(), NAME_MAX_POOL));
    }
    shipTotal = shipCount;
    addedShipPool.clear();
    addedShipOffsets.clear();
    addedShipCapacity = 0;
    addedShipPoolSize = 0;
    lastShipNameAdded = 0;
}

const char* CNameLists::GetFirstName(uint8_t index) const {
    // Bit 7 selects the female list: 0x83 is female name 3, 0x03 male name 3.
    if (index & 0x80) return PersonName(femalePool, femaleOffsets, femaleCount, index & 0x7Fu);
    return PersonName(malePool, maleOffsets, maleCount, index);
}

const char* CNameLists::GetFamilyName(uint8_t index) const {
    return PersonName(familyPool, familyOffsets, familyTotal, index);
}

const char* CNameLists::AddedShipName(uint32_t k) const {
    if (k >= addedShipOffsets.size() || addedShipOffsets[k] >= addedShipPool.size()) return "";
    return addedShipPool.data() + addedShipOffsets[k];
}

const char* CNameLists::GetShipName(uint16_t index) const {
    if (index < shipCount) {
        if (index >= shipOffsets.size() || shipOffsets[index] >= shipPool.size()) return "";
        return shipPool.data() + shipOffsets[index];
    }
    if (index < shipTotal) return AddedShipName(index - shipCount);
    // Unnamed ships carry 0x7FFF minus their type: 0x7FFD becomes 0x8002, whose low two bits are
    // 2, hence "cog".
    return kShipTypeNames[static_cast<uint16_t>(-1 - static_cast<int32_t>(index)) & 3];
}

// Hands out the indices of one slot in a first-name list and in the family list, and empties both
// texts so that AppendToPersonName can build them up in chunks. Nothing tracks which slots are
// taken: the caller picks the number, and using it again wipes the family name stored there.
void CNameLists::AddPersonName(uint8_t& first, uint8_t& family, uint8_t slot, bool male) {
    if (slot >= NAME_ADDED_SLOTS) slot = 0;
    if (male) {
        first = static_cast<uint8_t>(maleCount + slot);
        if (char* s = PersonSlot(malePool, maleOffsets, maleCount, slot)) std::memset(s, 0, NAME_SLOT_BYTES);
    } else {
        first = static_cast<uint8_t>((femaleCount + slot) | 0x80);
        if (char* s = PersonSlot(femalePool, femaleOffsets, femaleCount, slot))
            std::memset(s, 0, NAME_SLOT_BYTES);
    }
    family = static_cast<uint8_t>(familyTotal + slot);
    if (char* s = PersonSlot(familyPool, familyOffsets, familyTotal, slot))
        std::memset(s, 0, NAME_SLOT_BYTES);
}

void CNameLists::AppendToPersonName(uint32_t list, uint8_t index, const char* chunk) {
    if (!chunk) return;
    std::vector<char>* pool;
    const std::vector<uint16_t>* offsets;
    uint32_t count;
    switch (list) {
    case NAMELIST_MALE:
        pool = &malePool, offsets = &maleOffsets, count = maleCount;
        break;
    case NAMELIST_FEMALE:
        index &= 0x7F;
        pool = &femalePool, offsets = &femaleOffsets, count = femaleCount;
        break;
    case NAMELIST_FAMILY:
        pool = &familyPool, offsets = &familyOffsets, count = familyTotal;
        break;
    default:
        return;
    }
    // Only the added slots have room to grow; a loaded name is packed against the next one.
    if (index < count || index > count + NAME_ADDED_SLOTS - 1) return;
    char* name = PersonSlot(*pool, *offsets, count, index - count);
    if (!name) return;
    const size_t room = NAME_SLOT_BYTES - 1;
    // have is at most room, so the subtraction cannot go below zero. A call takes at most 12
    // characters, and what exceeds the slot is cut off.
    size_t have = BoundedLength(name, room);
    size_t add = std::min(BoundedLength(chunk, 12), room - have);
    std::memcpy(name + have, chunk, add);
    name[have + add] = '\0';
    SanitiseName(name + have, add);
}

// Appends at the end of the last added name and records the next start in entry k + 1: after
// "Anna" as the first name, entry 1 is 5. Duplicates are not looked for. The text must be neither
// null nor part of addedShipPool, which can move while it grows. On failure shipTotal stays as it
// was.
bool CNameLists::AddShipName(const char* text) {
    uint32_t k = static_cast<uint32_t>(shipTotal - shipCount);
    size_t length = BoundedLength(text, NAME_MAX_SHIP_NAME);
    if (k >= NAME_MAX_ADDED_SHIPS) return false;
    if (addedShipOffsets.empty()) {
        addedShipOffsets.assign(32, 0);
        addedShipCapacity = 32;
    }
    // Entry k + 1 is written below, so the table needs one place more than there are names.
    if (k + 1 >= addedShipCapacity) {
        addedShipCapacity = static_cast<uint16_t>(addedShipCapacity + 32);
        addedShipOffsets.resize(addedShipCapacity, 0);
    }
    uint32_t start = addedShipOffsets[k];
    if (start + length + 1 > NAME_MAX_POOL) return false;
    while (start + NAME_SLOT_BYTES >= addedShipPoolSize || start + length + 1 > addedShipPoolSize) {
        addedShipPoolSize += 256;
        addedShipPool.resize(addedShipPoolSize, '\0');
    }
    std::memcpy(addedShipPool.data() + start, text, length);
    addedShipPool[start + length] = '\0';
    SanitiseName(addedShipPool.data() + start, length);
    addedShipOffsets[k + 1] = static_cast<uint16_t>(start + length + 1);
    ++shipTotal;
    return true;
}

void CNameLists::FindOrAddShipName(const char* text, uint16_t& index) {
    if (!text) text = "";
    // Added names are stored cleaned, so the search needs a cleaned copy too; otherwise a name
    // with a backslash would be added anew each time. The copy also lies outside the pool that
    // AddShipName may move.
    char name[NAME_MAX_SHIP_NAME + 1];
    size_t length = BoundedLength(text, NAME_MAX_SHIP_NAME);
    std::memcpy(name, text, length);
    name[length] = '\0';
    SanitiseName(name, length);
    for (uint16_t i = 0; i < shipTotal; ++i) {
        if (std::strcmp(GetShipName(i), name) == 0) {
            index = i;
            lastShipNameAdded = 0;
            return;
        }
    }
    if (!AddShipName(name)) {
        // The list is full: the ship stays unnamed (a type name), which every peer agrees on.
        index = 0x7FFF;
        lastShipNameAdded = 0;
        return;
    }
    index = static_cast<uint16_t>(shipTotal - 1);
    // Lets AppendToAddedShipName extend this name. A name that was merely found may already belong
    // to other ships, so the flag is cleared for it.
    lastShipNameAdded = 1;
}

bool CNameLists::AppendToAddedShipName(const char* text, uint16_t index) {
    // Only the newest added name can grow, because no other name lies behind it in the pool.
    if (!text || shipTotal == shipCount || index != shipTotal - 1 || lastShipNameAdded != 1) return false;
    uint32_t k = index - shipCount;
    uint32_t start = addedShipOffsets[k];
    size_t have = std::strlen(addedShipPool.data() + start);
    size_t add = BoundedLength(text, 12);
    if (have + add > NAME_MAX_SHIP_NAME) add = NAME_MAX_SHIP_NAME - have;
    if (start + have + add + 1 > NAME_MAX_POOL) return false;
    while (start + have + add + 1 > addedShipPoolSize) {
        addedShipPoolSize += 256;
        addedShipPool.resize(addedShipPoolSize, '\0');
    }
    char* name = addedShipPool.data() + start;
    std::memcpy(name + have, text, add);
    name[have + add] = '\0';
    SanitiseName(name + have, add);
    // The end moves with the text, so the next added name starts behind the longer one.
    addedShipOffsets[k + 1] = static_cast<uint16_t>(start + have + add + 1);
    return true;
}

// Makes index and text agree; text must be a writable buffer of NAME_TOWN_BUFFER bytes. Without
// conversion, an index that already names the text is kept; otherwise the text is searched in the
// list and, if shorter than 32 characters, added. When that fails the ship becomes unnamed and
// text receives its type name.
void CNameLists::ResolveShipName(uint16_t& index, char* text, uint8_t type, bool converting) {
    const uint16_t unnamed = static_cast<uint16_t>(0x7FFF - type);
    text[NAME_TOWN_BUFFER - 1] = '\0';
    if (converting && index >= shipCount) {
        struct Conversion {
            uint16_t index;
            const char* name;
            uint16_t to;
        };
        // Names that the old added-name slots held and the list now carries.
        static const Conversion kConversions[] = {
            {300, "Adler der See", 2},   {300, "Altes Fass", 9},  {300, "Willeharm", 292},
            {300, "Morgengru\xDF", 163}, {301, "Sturmwind", 263}, {301, "Windgurke", 293},
            {301, "Nepumuk", 2},         {302, "Klabauter", 136}, {302, "Seepott", 225},
            {303, "Susanna", 264},
        };
        // A listed pair of old index and text moves to a fixed index, as 302 with "Klabauter" does
        // to 136. Other old added names are given up and the ship becomes unnamed.
        uint16_t to = unnamed;
        for (const Conversion& c : kConversions)
            if (c.index == index && std::strcmp(c.name, text) == 0) to = c.to;
        index = to;
        std::strncpy(text, GetShipName(index), NAME_TOWN_BUFFER - 1);
        return;
    }
    if (std::strcmp(GetShipName(index), text) == 0) {
        // Many indices past the list give the same type name, since only two bits count; this
        // settles on the one form for the ship's type.
        if (index >= shipTotal) index = unnamed;
        return;
    }
    for (uint16_t i = 0; i < shipTotal; ++i) {
        if (std::strcmp(GetShipName(i), text) == 0) {
            index = i;
            return;
        }
    }
    if (std::strlen(text) < 32) {
        FindOrAddShipName(text, index);
        // After a full list index is 0x7FFF, the form for type 0, so the lines below put in the
        // ship's own type.
        if (index < shipTotal) return;
    }
    index = unnamed;
    std::strncpy(text, GetShipName(index), NAME_TOWN_BUFFER - 1);
}

void CNameLists::SetTownName(uint8_t slot, const char* text) {
    if (slot >= NAME_TOWN_SLOTS || !text) return;
    // The buffer is allocated once and reused, so towns that point to it stay valid when the slot
    // is renamed again.
    if (!renamedTowns[slot]) renamedTowns[slot] = std::make_unique<std::array<char, NAME_TOWN_BUFFER>>();
    char* buffer = renamedTowns[slot]->data();
    size_t length = BoundedLength(text, NAME_TOWN_BUFFER - 1);
    std::memcpy(buffer, text, length);
    std::memset(buffer + length, 0, NAME_TOWN_BUFFER - length);
    SanitiseName(buffer, length);
    townNames[slot] = buffer;
    for (uint32_t t = 0; t < NAME_TOWN_SLOTS; ++t) {
        if (g_World.townLetters[t] == slot) {
            townNameOf[t] = buffer;
            townSecondTextOf[t] = GetTownLine(NAME_TOWN_SLOTS + slot);
        }
    }
}

void CNameLists::BindTownSlot(uint8_t town, uint8_t slot) {
    if (town >= NAME_TOWN_SLOTS) return;
    // An unknown slot falls back to the town's own number. The third text stays with the town and
    // does not follow the slot.
    if (slot >= NAME_TOWN_SLOTS) slot = town;
    townNameOf[town] = townNames[slot];
    townSecondTextOf[town] = GetTownLine(NAME_TOWN_SLOTS + slot);
}

uint8_t CNameLists::FindTownNameSlot(uint8_t n) const {
    const char* line = GetTownLine(n);
    if (n >= NAME_TOWN_SLOTS || !line) return 255;
    // The file line is compared with the names the towns show now, so a town under a new name no
    // longer matches. With equal names the highest town index wins, and 255 means none.
    for (int32_t t = NAME_TOWN_SLOTS - 1; t >= 0; --t) {
        const char* name = townNameOf[t];
        if (name && std::strcmp(name, line) == 0) return static_cast<uint8_t>(t);
    }
    return 255;
}

size_t CNameLists::GetSaveSize() const {
    // The sum has to mirror Save: a slot costs its text plus the NUL written even when it is
    // empty, and the added ships count up to the end offset of the last name.
    size_t size = 87;
    const std::vector<char>* pools[3] = {&malePool, &femalePool, &familyPool};
    const std::vector<uint16_t>* tables[3] = {&maleOffsets, &femaleOffsets, &familyOffsets};
    const uint32_t counts[3] = {maleCount, femaleCount, familyTotal};
    for (int l = 0; l < 3; ++l)
        for (uint32_t s = 0; s < NAME_ADDED_SLOTS; ++s) {
            const char* slot = PersonSlot(*pools[l], *tables[l], counts[l], s);
            size += (slot ? BoundedLength(slot, NAME_SLOT_BYTES - 1) : 0) + 1;
        }
    if (!addedShipPool.empty()) size += addedShipOffsets[shipTotal - shipCount];
    return size;
}

void CNameLists::Save(ByteWriter& out) const {
    for (uint32_t i = 0; i < NAME_TOWN_SLOTS; ++i) {
        // Town names are not stored: each slot gets a fixed 'A' and a NUL, and Load checks only
        // that the second byte is zero.
        out.Put(static_cast<uint8_t>('A'));
        out.Put(static_cast<uint8_t>(0));
    }
    const std::vector<char>* pools[3] = {&malePool, &femalePool, &familyPool};
    const std::vector<uint16_t>* tables[3] = {&maleOffsets, &femaleOffsets, &familyOffsets};
    const uint32_t counts[3] = {maleCount, femaleCount, familyTotal};
    for (int l = 0; l < 3; ++l) {
        for (uint32_t s = 0; s < NAME_ADDED_SLOTS; ++s) {
            const char* slot = PersonSlot(*pools[l], *tables[l], counts[l], s);
            size_t length = slot ? BoundedLength(slot, NAME_SLOT_BYTES - 1) : 0;
            if (length) out.PutBytes(slot, length);
            out.Put(static_cast<uint8_t>(0));
        }
        out.Put(static_cast<uint8_t>('#'));
    }
    uint16_t n = static_cast<uint16_t>(shipTotal - shipCount);
    // The start of the next name is also the number of pool bytes in use, NULs included.
    uint16_t used = addedShipPool.empty() ? 0 : addedShipOffsets[n];
    out.Put(n);
    out.Put(used);
    if (!addedShipPool.empty()) out.PutBytes(addedShipPool.data(), used);
}

bool CNameLists::Load(ByteReader& in) {
    // Everything is read and checked first, so that a bad block changes nothing.
    for (uint32_t i = 0; i < NAME_TOWN_SLOTS; ++i) {
        uint8_t a = 0, z = 1;
        in.Get(a);
        in.Get(z);
        if (!in.Ok() || z != 0) return false;
    }
    char names[3][NAME_ADDED_SLOTS][NAME_SLOT_BYTES] = {};
    for (auto& list : names) {
        for (auto& slot : list) {
            size_t length = 0;
            uint8_t c = 0;
            while (in.Get(c) && c != 0) {
                // Excess characters are read and dropped, so that the reader still ends up behind
                // the NUL.
                if (length < NAME_SLOT_BYTES - 1) slot[length++] = static_cast<char>(c);
            }
            if (!in.Ok()) return false;
            SanitiseName(slot, length);
        }
        uint8_t mark = 0;
        if (!in.Get(mark) || mark != '#') return false;
    }
    uint16_t n = 0, used = 0;
    in.Get(n);
    in.Get(used);
    // Each name takes at least its NUL, so a block with fewer bytes than names is refused.
    if (!in.Ok() || n > NAME_MAX_ADDED_SHIPS || used < n || in.Remaining() < used) return false;
    std::vector<char> pool;
    if (used > 0 || n > 0) {
        uint32_t poolSize = ((static_cast<uint32_t>(used) + 511) & 0xFF00) + 256;
        pool.assign(poolSize, '\0');
        in.GetBytes(pool.data(), used);
        // Every name of the pool is cleaned, not only the first.
        for (size_t i = 0; i < used; i += std::strlen(pool.data() + i) + 1)
            SanitiseName(pool.data() + i, used - i);
    }
    if (!in.Ok()) return false;

    std::vector<char>* pools[3] = {&malePool, &femalePool, &familyPool};
    const std::vector<uint16_t>* tables[3] = {&maleOffsets, &femaleOffsets, &familyOffsets};
    const uint32_t counts[3] = {maleCount, femaleCount, familyTotal};
    // The texts are copied into the slots in place, so pointers to them stay valid. A list that
    // LoadAll has not filled offers no slot, and its names are dropped.
    for (int l = 0; l < 3; ++l)
        for (uint32_t s = 0; s < NAME_ADDED_SLOTS; ++s)
            if (char* slot = PersonSlot(*pools[l], *tables[l], counts[l], s))
                std::memcpy(slot, names[l][s], NAME_SLOT_BYTES);

    for (uint32_t t = 0; t < NAME_TOWN_SLOTS; ++t) {
        uint8_t letter = g_World.townLetters[t];
        BindTownSlot(static_cast<uint8_t>(t), letter < NAME_TOWN_SLOTS ? letter : static_cast<uint8_t>(t));
    }
    // Merchants keep pointers to their names, so these are looked up anew from the stored indices.
    if (g_World.merchants) {
        for (uint32_t m = 0; m < g_World.merchantCapacity; ++m) {
            CMerchant& merchant = g_World.merchants[m];
            merchant.firstNameText = GetFirstName(merchant.firstName);
            merchant.familyNameText = GetFamilyName(merchant.familyName);
        }
    }

    addedShipPool = std::move(pool);
    addedShipPoolSize = static_cast<uint32_t>(addedShipPool.size());
    addedShipCapacity = static_cast<uint16_t>(n + 32);
    addedShipOffsets.assign(addedShipCapacity, 0);
    // Offsets are rebuilt from the stored bytes only; a name missing its NUL ends at the
    // stored length, where the pool's zeroed tail ends it.
    uint32_t pos = 0;
    // Name 0 starts at 0, so the scan begins with name 1: "Anna" and "Berta" take 11 bytes, which
    // gives offset 5 for name 1 and 11 as the end at entry 2.
    for (uint16_t k = 1; k < n; ++k) {
        while (pos < used && addedShipPool[pos] != '\0')
            ++pos;
        if (pos < used) ++pos;
        addedShipOffsets[k] = static_cast<uint16_t>(pos);
    }
    if (n > 0) addedShipOffsets[n] = used;
    shipTotal = static_cast<uint16_t>(shipCount + n);
    // A chunk that arrives after loading must not extend a loaded name.
    lastShipNameAdded = 0;
    return true;
}
