#pragma once
// What the menus of buildings without a screen (businesses, warehouses, houses) share: the
// names of the building kinds, the owner line, the building's entry at its anchor cell and
// its construction lines.
#include <cstdint>

class CTown;
class CMerchant;
struct BuildingEntry;

// The anchor cell a menu is shown with, packed into its Show parameter.
struct AnchorCell {
    int32_t x = -1;
    int32_t y = -1;
    static AnchorCell FromParameter(uint32_t parameter) {
        return AnchorCell{static_cast<int16_t>(parameter & 0xFFFF), static_cast<int16_t>(parameter >> 16)};
    }
    bool operator==(const AnchorCell&) const = default;
};

// "Armoury" .. "Town gate" by building kind; "" out of range.
const char* BuildingKindName(uint32_t kind);
// The career title of a merchant in his home town.
const char* OwnerTitle(const CMerchant& m);
// "\f1\c<title> <first> <family>" for another merchant, "" for none.
void FormatOwnerLine(char* out, uint32_t size, uint32_t owner, const char* prefix);

struct EntryAt {
    int32_t index = -1; // -1 none
    uint8_t owner = 255;
    uint8_t type = 0;
    bool unfinished = false;
};
// The entry at the cell: the merchants' chains in the town, then the construction queue,
// then the town's own buildings.
EntryAt FindEntryAt(const CTown& town, int32_t x, int32_t y);
// 0 finished; above 0 the days left; -1 starts soon; -2..-999 minus the place in the order;
// -1000 nothing to tell.
int32_t ConstructionStateOf(const CTown& town, int32_t index);
// Demolishing is refused on a besieged town's cells outside the wall and while the building
// is offered at a house auction.
bool MayDemolish(const CTown& town, int32_t x, int32_t y, int32_t index);
// The construction texts of a menu; answers the y below them.
int32_t DrawConstructionLines(int32_t state, bool ownerFirst, int32_t left, int32_t top, int32_t width);
