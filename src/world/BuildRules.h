#pragma once
// What a merchant may build in a town and where: the build menu's tabs and lists, the cells a
// chosen building may take, and the check the construction command applies to a placed order,
// which must agree with what the menu offered.
#include <cstdint>
#include <vector>

class CTown;

namespace buildrules {

inline constexpr int32_t kTabs = 5;
inline constexpr int32_t kListLength = 8;
inline constexpr int32_t kBuildTypeCount = 57;
inline constexpr uint8_t kVariantPlain = 0x20;
inline constexpr uint8_t kVariantTurned = 0xE0;
// The base production rate a business type needs in a town to be offered there.
inline constexpr uint32_t kOfferedRate = 400;

// The view object code of each building type 0..56.
extern const uint8_t kBuildingCodes[kBuildTypeCount];

// Who looks at which town: the merchant's kontor, his office and his standing there.
struct BuildViewer {
    uint32_t merchant = 0;
    bool kontor = false;
    bool lordMayor = false;
    uint8_t careerStage = 0;
};
BuildViewer MakeViewer(const CTown& town, uint32_t merchant);

// A town with any of the flags 0x20, 0x40, 0x80.
bool IsEstablished(const CTown& town);
bool IsBesieged(const CTown& town);

// Which tabs the merchant may use in the town.
void GetTabStates(const CTown& town, const BuildViewer& viewer, bool enabled[kTabs]);

struct BuildList {
    int32_t codes[kListLength] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t tab = 0;            // the tab whose list this is (the military tab may give way to 3)
    bool reputationNotice = false;
    bool tabDisabled = false;   // the list's conditions shut the tab
    int32_t count = 0;
};
BuildList FillBuildList(const CTown& town, const BuildViewer& viewer, int32_t tab);

// Whether some enabled tab lists the type for the merchant; the three stages of a house kind,
// and both pitch-shoot orientations, count as one.
bool IsTypeOffered(const CTown& town, const BuildViewer& viewer, uint32_t type);

// The answer of the placement test at one cell.
struct Placement {
    bool allowed = false;
    int32_t type = -1;       // the chosen type, switched between 52 and 53 by the gate under it
    bool preview = false;    // the view's preview object changes to (code, key)
    uint32_t code = 0;
    int32_t key = 0;
    uint8_t variant = 0;     // the variant that fits there (houses, warehouse, pitch shoot)
};
Placement TestPlacement(const CTown& town, int32_t type, int32_t x, int32_t y);

// Why the type may not stand on the cell, for the player; null where it may.
const char* PlacementRefusal(const CTown& town, int32_t type, int32_t x, int32_t y);

// The cells the chosen type may take, one byte per cell (x + y * width); empty when none.
std::vector<uint8_t> BuildSiteMask(CTown& town, int32_t type);

// The type the construction command carries out for a building code at (x, y), as the
// command does it: -1 when the code names nothing that can be placed there.
int32_t TypeForPlacedCode(const CTown& town, uint8_t code, uint32_t x, uint32_t y);

// A placed order from a player (command 33): offered to him, allowed on the cell in the
// variant it carries, and possible by the town's plan.
bool IsPlacedOrderValid(const CTown& town, uint32_t merchant, uint8_t code, uint32_t x, uint32_t y,
                        uint8_t variant);

} // namespace buildrules
