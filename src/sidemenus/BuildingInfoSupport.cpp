/*
 * Answers what stands on a town cell and puts it into words for an information menu. FindEntryAt
 * searches the town's chains for an entry. Its index suits ConstructionStateOf and MayDemolish,
 * which both accept -1 for no entry, and the state from the first is what DrawConstructionLines
 * turns into text. Merchants, kontors and auctions are read from the globals g_World and
 * g_EventQueue, and nothing here changes them.
 */
#include "sidemenus/BuildingInfoSupport.h"

#include <algorithm>
#include <cstdio>

#include "buildings/ScreenDrawing.h"
#include "events/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// The position in the table is the building kind, so a name inserted in the middle would rename
// all kinds after it. Kinds may share a name: 21 to 23 all read "Merchant's House", so a name
// cannot be turned back into a kind.
const char* const kKindNames[57] = {"Armoury",
                                    "Repair Dock",
                                    "Road",
                                    "Weaponsmith",
                                    "Hunting Lodge",
                                    "Fisherman's house",
                                    "Brewery",
                                    "Workshop",
                                    "Apiary",
                                    "Grain farm",
                                    "Cattle farm",
                                    "Sawmill",
                                    "Weaving mill",
                                    "Saltworks",
                                    "Iron smelter",
                                    "Sheep farm",
                                    "Vineyard",
                                    "Pottery",
                                    "Brickworks",
                                    "Pitchmaker",
                                    "Hemp farm",
                                    "Merchant's House",
                                    "Merchant's House",
                                    "Merchant's House",
                                    "Gabled House",
                                    "Gabled House",
                                    "Gabled House",
                                    "Half-timbered House",
                                    "Half-timbered House",
                                    "Half-timbered House",
                                    "Warehouse",
                                    "Church",
                                    "Town Hall",
                                    "Armoury",
                                    "Guild Hall",
                                    "Market Hall",
                                    "Tavern",
                                    "Lender's House",
                                    "Public Bath",
                                    "Overland Trade Office",
                                    "Well",
                                    "Hospital",
                                    "Mint",
                                    "School",
                                    "Chapel",
                                    "Monument",
                                    "Shipyard",
                                    "Mine",
                                    "Port Bombard",
                                    "Harbour Cannon",
                                    "Gate Bombard",
                                    "Gate Cannon",
                                    "Pitch shoot",
                                    "Pitch shoot",
                                    "Town wall",
                                    "Town gate",
                                    "Town gate"};
// Tested alone with a mask in MayDemolish, so the other bits of a plot map cell do not affect the
// answer.
constexpr uint8_t kInsideWallBit = 0x80;
} // namespace

const char* BuildingKindName(uint32_t kind) {
    // The kind is unsigned, so a negative number passed in becomes a huge one and also gets the
    // empty name. The limit must follow the size of the table.
    return kind < 57 ? kKindNames[kind] : "";
}

const char* OwnerTitle(const CMerchant& m) {
    return m.GetCareerTitle();
}

void FormatOwnerLine(char* out, uint32_t size, uint32_t owner, const char* prefix) {
    if (!out || size == 0) return;
    // Emptied before the owner is checked, so an owner number without a merchant leaves a valid
    // empty string and not the buffer's old contents.
    out[0] = '\0';
    if (owner >= g_World.merchantCount || !g_World.merchants) return;
    const CMerchant& m = g_World.merchants[owner];
    // snprintf cuts the line at the buffer size and still ends it with a zero. A null name prints
    // as nothing, but the spaces around it stay.
    std::snprintf(out, size, "%s%s %s %s", prefix, OwnerTitle(m), m.firstNameText ? m.firstNameText : "",
                  m.familyNameText ? m.familyNameText : "");
}

// The first chain that holds the cell wins, and that chain also settles the owner and the
// unfinished flag. The walk fills the hit only on a match, so a failed walk leaves nothing behind
// for the next one.
EntryAt FindEntryAt(const CTown& town, int32_t x, int32_t y) {
    EntryAt hit;
    const uint32_t n = town.buildingCount;
    auto walk = [&](uint32_t head) {
        uint32_t steps = 0;
        // A chain ends at the first index outside the buildings. The step count stops a chain that
        // loops back on itself: with 10 buildings at most 10 entries are looked at.
        for (uint32_t e = head; e < n && e < town.buildings.size() && steps < n; ++steps) {
            const BuildingEntry& b = town.buildings[e];
            if (b.x == x && b.y == y) {
                hit.index = static_cast<int32_t>(e);
                hit.owner = b.owner;
                hit.type = b.type;
                hit.unfinished = b.work != 0;
                return true;
            }
            e = b.next;
        }
        return false;
    };
    const CWorld& w = g_World;
    uint32_t steps = 0;
    // The same two guards as in the walk: an index at or above the capacity ends the chain, and
    // the step count ends a loop.
    for (uint32_t k = town.kontorChainHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        const CKontor& kontor = w.kontors[k];
        // The houses are walked only when no business matched. The owner is then taken from the
        // kontor that holds the chain, replacing the one noted in the entry.
        if (walk(kontor.firstBusiness) || walk(kontor.firstHouse)) {
            hit.owner = static_cast<uint8_t>(kontor.owner);
            return hit;
        }
        k = kontor.nextInTown;
    }
    // An entry waiting in the queue counts as unfinished even when its work value is 0; it keeps
    // the owner from the entry itself.
    if (walk(town.constructionQueueHead)) {
        hit.unfinished = true;
        return hit;
    }
    if (walk(town.townBuildingsHead)) {
        // 255 is also the owner of an empty result, so a caller tells a town building from no
        // building by the index, not by the owner.
        hit.owner = 255;
        return hit;
    }
    return EntryAt{};
}

int32_t ConstructionStateOf(const CTown& town, int32_t index) {
    if (index < 0) return 0;
    const int32_t s = town.IsBuildingWorking(static_cast<uint32_t>(index));
    // The special value becomes -1000, just below the range of queue places, and
    // DrawConstructionLines then adds no second line.
    return s == 0x10000000 ? -1000 : s;
}

// Two separate refusals: the siege test looks only at the cell, the auction test only at the
// entry. Without a siege the cell is not looked at.
bool MayDemolish(const CTown& town, int32_t x, int32_t y, int32_t index) {
    if (town.flags & TOWN_BESIEGED_LAND) {
        // The grid test has to come first, because the cell index is used on the array directly. A
        // cell off the grid counts as outside the wall.
        const bool inside =
            town.plotMap.IsInGrid(x, y) &&
            (town.plotMap.cells[static_cast<size_t>(town.plotMap.CellIndex(x, y))] & kInsideWallBit);
        if (!inside) return false;
    }
    // With no entry there is nothing to look up, and the answer is yes. Otherwise -1 from the
    // search means that no auction offers the building.
    return index < 0 || g_EventQueue.FindHouseAuction(town.index, static_cast<uint32_t>(index)) == -1;
}

// The sign picks the first text, the exact value the second. State 3 gives "still under
// construction" and 3 days remaining; state -4 gives "not yet started" and position 4 in the
// order.
int32_t DrawConstructionLines(int32_t state, bool /*ownerFirst*/, int32_t left, int32_t top, int32_t width) {
    int32_t y =
        ScreenBlock(state >= 0 ? "\\c\\f1This building is still under construction"
                               : "\\c\\f1_Building has not yet started as there are no builders free.",
                    left, top, width);
    char text[128];
    // At -1000 and below none of the branches writes, and the empty text makes the second block
    // drop out.
    text[0] = '\0';
    if (state >= 2)
        std::snprintf(text, sizeof text, "\\c\\f1_Remaining building time: %i days", state);
    else if (state == 1)
        std::snprintf(text, sizeof text, "\\c\\f1_Remaining building time: %i day", state);
    else if (state == 0)
        std::snprintf(text, sizeof text, "%s", "\\c\\f1_The building will still be completed today.");
    else if (state == -1)
        std::snprintf(text, sizeof text, "%s", "\\c\\f1_Building will start soon.");
    else if (state > -1000)
        std::snprintf(text, sizeof text,
                      "\\c\\f1_This building is in position %i. in the order for completion.", -state);
    if (text[0]) y = ScreenBlock(text, left, y + 20, width);
    return y;
}
