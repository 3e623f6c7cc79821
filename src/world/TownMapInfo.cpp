/*
 * Fills the town map table from the ini file, one section per town slot. LoadTownMapInfoTable runs
 * Load for every slot, and ResetTownMapInfoTable puts all entries back to their defaults. Only the
 * two text values decide whether an entry counts as complete, since missing numbers quietly take
 * the default passed to ReadInt.
 */
#include "world/TownMapInfo.h"

#include <cstdio>
#include <vector>

#include "2DLib/IniCache.h"

const char* const TOWN_DATA_FILE = "./scripts/StadtDaten.ini";

namespace {
constexpr uint32_t kStringBuffer = 4096;

int32_t ReadInt(const char* section, const char* key, int32_t def) {
    return g_IniCache.GetInt(section, key, def, TOWN_DATA_FILE);
}
} // namespace

bool TownMapInfo::Load(uint32_t slot) {
    char section[32];
    // Slot 3 reads section Stadt3; numbering starts at 0.
    std::snprintf(section, sizeof section, "Stadt%u", slot);

    symbolX = ReadInt(section, "StadtSymbolXPos", 0);
    symbolY = ReadInt(section, "StadtSymbolYPos", 0);
    nameX = ReadInt(section, "NamenXPos", 0);
    nameY = ReadInt(section, "NamenYPos", 0);
    eventSymbolX = ReadInt(section, "EreignisSymbolXPos", 0);
    eventSymbolY = ReadInt(section, "EreignisSymbolYPos", 0);
    landedShipX = ReadInt(section, "SchiffAufLandXPos", 0);
    landedShipY = ReadInt(section, "SchiffAufLandYPos", 0);
    approachX = ReadInt(section, "AnfahrtXPos", 0);
    approachY = ReadInt(section, "AnfahrtYPos", 0);
    riverSituation = static_cast<uint16_t>(ReadInt(section, "SituationDerStadtAmFluss", 0));
    overlandTo = static_cast<uint8_t>(ReadInt(section, "LandwegNach", 255));
    // Any value other than exactly 1 counts as not on the river.
    onRiver = ReadInt(section, "AmFluss", 0) == 1 ? 1 : 0;
    region = static_cast<uint8_t>(ReadInt(section, "Region", 0));
    seaSide = static_cast<uint8_t>(ReadInt(section, "AusrichtungDesMeeres", 0));

    bool complete = true;
    std::vector<char> buffer(kStringBuffer);
    // A missing text leaves the field as it was, so a second Load without a reset keeps the old
    // value.
    if (g_IniCache.GetValue(section, "NameLinksOderRechtsBuendig", buffer.data(), kStringBuffer,
                            TOWN_DATA_FILE))
        nameAlign = buffer[0];
    else
        complete = false;
    if (g_IniCache.GetValue(section, "NameDerStadtMusik", buffer.data(), kStringBuffer, TOWN_DATA_FILE))
        musicName.assign(buffer.data());
    else
        complete = false;
    musicVolume = static_cast<uint8_t>(ReadInt(section, "LautstaerkeDerMusik", 45));
    return complete;
}

bool LoadTownMapInfoTable() {
    bool complete = true;
    // A failed slot doesn't stop the loop; the later ones are still loaded.
    for (uint32_t slot = 0; slot < TOWN_SLOTS; ++slot)
        if (!townMapInfoTable[slot].Load(slot)) complete = false;
    return complete;
}

void ResetTownMapInfoTable() {
    for (TownMapInfo& info : townMapInfoTable)
        info = TownMapInfo{};
}
