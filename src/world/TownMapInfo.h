#pragma once
// Fixed map data of the 40 town slots: where the maps draw each town, where ships lie in it,
// its harbour box, river situation, overland partner, region, sea side and music. Read from
// the town data file when the name lists are loaded; nothing writes it afterwards.
#include <cstdint>
#include <string>

constexpr uint32_t TOWN_SLOTS = 40;
// Side of the square harbour box whose corner is the town symbol position.
constexpr int32_t HARBOUR_BOX_SIZE = 22;

struct TownMapInfo {
    int32_t symbolX = 0; // corner of the harbour box, too
    int32_t symbolY = 0;
    int32_t nameX = 0;
    int32_t nameY = 0;
    int32_t eventSymbolX = 0;
    int32_t eventSymbolY = 0;
    int32_t landedShipX = 0;
    int32_t landedShipY = 0;
    int32_t approachX = 0; // the anchor: where a ship lies in the town
    int32_t approachY = 0;
    std::string musicName;
    uint16_t riverSituation = 0;
    uint8_t overlandTo = 255;
    uint8_t onRiver = 0;
    uint8_t region = 0;
    uint8_t seaSide = 0;
    uint8_t musicVolume = 45;
    char nameAlign = 0;

    // Reads section "Stadt<slot>" of the town data file over this record; true when both
    // string keys were present. Integer keys that are missing take their defaults.
    bool Load(uint32_t slot);
    // Strictly inside the harbour box (the anchor itself is not tested here).
    bool HarbourBoxHolds(int32_t x, int32_t y) const {
        return symbolX < x && x < symbolX + HARBOUR_BOX_SIZE && symbolY < y && y < symbolY + HARBOUR_BOX_SIZE;
    }
};

extern const char* const TOWN_DATA_FILE;

// Indexed by town slot; lives for the whole program.
extern TownMapInfo townMapInfoTable[TOWN_SLOTS];

// Loads every slot; true when every slot had both string keys.
bool LoadTownMapInfoTable();
// Back to the records as built at program start.
void ResetTownMapInfoTable();
