#pragma once
// Every name the game shows for towns, persons and ships. Records store indices; the lists
// hand out the texts. The loaded lists stay for the whole run; the names players add (new
// characters, new ship names) belong to the game state and travel with the save.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ByteWriter;
class ByteReader;

constexpr uint32_t NAME_TOWN_SLOTS = 40;
constexpr uint32_t NAME_ADDED_SLOTS = 20;
constexpr uint32_t NAME_SLOT_BYTES = 24;
constexpr uint32_t NAME_TOWN_BUFFER = 48;
// A first-name index is a byte whose bit 7 selects the female list, so a list with its 20
// added slots must stay below 128 entries; a family-name index is a plain byte.
constexpr uint16_t NAME_MAX_FIRST_NAMES = 108;
constexpr uint16_t NAME_MAX_FAMILY_TOTAL = 236;
// Ship-name indices from 0x7FFC up stand for unnamed ships of a type.
constexpr uint16_t NAME_MAX_SHIP_NAMES = 4000;
constexpr uint16_t NAME_MAX_ADDED_SHIPS = 2048;
// Offsets are 16-bit, so no pool may pass this size.
constexpr uint32_t NAME_MAX_POOL = 0xFFFF;
// Longest ship name a player may give; longer texts are cut.
constexpr uint32_t NAME_MAX_SHIP_NAME = 47;

enum NameList : uint32_t { NAMELIST_MALE = 0, NAMELIST_FEMALE = 1, NAMELIST_FAMILY = 2 };

class CNameLists {
public:
    CNameLists();
    ~CNameLists();
    CNameLists(const CNameLists&) = delete;
    CNameLists& operator=(const CNameLists&) = delete;

    // Back to the empty state of program start (the files are read again by LoadAll).
    void Reset();
    void LoadAll();

    const char* GetFirstName(uint8_t index) const;
    const char* GetFamilyName(uint8_t index) const;
    const char* GetShipName(uint16_t index) const;

    void AddPersonName(uint8_t& first, uint8_t& family, uint8_t slot, bool male);
    void AppendToPersonName(uint32_t list, uint8_t index, const char* chunk);
    void FindOrAddShipName(const char* text, uint16_t& index);
    bool AppendToAddedShipName(const char* text, uint16_t index);
    // `text` must hold at least 48 bytes.
    void ResolveShipName(uint16_t& index, char* text, uint8_t type, bool converting);

    void SetTownName(uint8_t slot, const char* text);
    void BindTownSlot(uint8_t town, uint8_t slot);
    uint8_t FindTownNameSlot(uint8_t n) const;

    size_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // False on a truncated or malformed block; the lists are then unchanged.
    bool Load(ByteReader& in);

    // The name, second and third text of each town index; what the screens show.
    const char* townNameOf[NAME_TOWN_SLOTS] = {};
    const char* townSecondTextOf[NAME_TOWN_SLOTS] = {};
    const char* townThirdTextOf[NAME_TOWN_SLOTS] = {};

    // Pools of NUL-separated names; empty until loaded.
    std::vector<char> townPool;
    const char* townNames[NAME_TOWN_SLOTS] = {};
    std::unique_ptr<std::array<char, NAME_TOWN_BUFFER>> renamedTowns[NAME_TOWN_SLOTS];
    std::vector<char> malePool, femalePool, familyPool, shipPool;
    std::vector<char> addedShipPool;
    std::vector<uint16_t> maleOffsets, femaleOffsets, familyOffsets;
    std::vector<uint16_t> shipOffsets;
    std::vector<uint16_t> addedShipOffsets;
    uint16_t maleCount = 0;
    uint16_t femaleCount = 0;
    uint16_t familyCount = 0;
    uint16_t familyTotal = 0;
    uint16_t shipCount = 0;
    uint16_t shipTotal = 0;
    uint16_t addedShipCapacity = 0;
    uint32_t addedShipPoolSize = 0;
    uint8_t lastShipNameAdded = 0;

    // Line n (0..119) of the town-name file; null when missing.
    const char* GetTownLine(uint32_t n) const;

private:
    bool LoadTownNames();
    void BindTownTables();
    const char* AddedShipName(uint32_t k) const;
    bool AddShipName(const char* text);

    std::vector<uint32_t> townLineOffsets;
};

// Makes a name received from elsewhere safe to show: a backslash would start a markup code of
// the text block and control bytes would break lines, so both are replaced.
void SanitiseName(char* text, size_t size);

extern CNameLists g_NameLists;
