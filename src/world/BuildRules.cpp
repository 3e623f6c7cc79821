/*
 * Decides what a merchant may build in a town and on which cells. MakeViewer condenses his
 * position there, GetTabStates and FillBuildList turn it and the town's flags into tabs and type
 * lists, and IsTypeOffered joins the two. TestPlacement judges a single cell from the plot map and
 * the chain of finished defences. IsPlacedOrderValid puts a complete order through all of this in
 * turn: code to type, type offered, cell allowed, orientation possible, and the town's own quote
 * last.
 */
#include "world/BuildRules.h"

#include <algorithm>

#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownConstructionSupport.h"
#include "world/World.h"

namespace buildrules {

using construction::ForEachInChain;

// The position is the building type, so entries must not be reordered. Several types share one
// code, for instance 41 for types 48 to 51, which is why the way back needs TypeForPlacedCode and
// the cell.
const uint8_t kBuildingCodes[kBuildTypeCount] = {
    44, 27, 11, 8,   93,  87,  88,  91,  89,  83, 86, 100, 90, 94, 96, 85, 92, 99, 98, 97,
    84, 81, 81, 81,  80,  80,  80,  42,  42,  42, 102, 4,  3,  11, 7,  0,  2,  5,  9,  51,
    82, 101, 103, 104, 105, 55, 1,  95,  41,  41, 41,  41, 47, 47, 46, 47, 47};

namespace {

constexpr uint32_t kEstablishedFlags = 0x20 | 0x40 | 0x80;
constexpr uint32_t kSiegeFlag = 0x10;
// This bit and the next belong to the town's buildingFlags, the two masks above to its flags; the
// equal value 0x10 means different things in the two words.
constexpr uint32_t kDevelopedRoads = 0x10;
constexpr uint32_t kMarketOpen = 0x100;
constexpr int32_t kRawMaterials[] = {5, 8, 9, 10, 11, 14, 15, 16, 20};
constexpr int32_t kFinishing[] = {4, 6, 7, 12, 13, 17, 18, 19};

void Add(BuildList& list, int32_t type) {
    // Types beyond the list's length are dropped silently.
    if (list.count < kListLength) list.codes[list.count++] = type;
}

uint8_t CellByte(const CTown& town, int32_t x, int32_t y) {
    const CPlotMap& map = town.plotMap;
    // Off the grid the answer is 0, which a real cell can hold too, so callers check the grid
    // themselves where it matters.
    if (!map.IsInGrid(x, y)) return 0;
    return map.cells[static_cast<size_t>(map.CellIndex(x, y))];
}

// Type 5 is listed among the raw materials but left out here, because TestPlacement ties it to a
// plot code of its own instead of free ground.
bool IsProduction(int32_t type) {
    return type == 4 || (type >= 6 && type <= 20);
}

bool At(const BuildingEntry& b, int32_t x, int32_t y) {
    return b.x == x && b.y == y;
}

// The house kind's first stage, and the first pitch-shoot orientation: the types a list names.
uint32_t ListedType(uint32_t type) {
    // Houses come in groups of three stages: type 25 gives 21 + 4 / 3 * 3 = 24, the entry the list
    // carries.
    if (type >= 21 && type <= 29) return 21 + (type - 21) / 3 * 3;
    if (type == 53) return 52;
    return type;
}

} // namespace

bool IsEstablished(const CTown& town) {
    return (town.flags & kEstablishedFlags) != 0;
}

bool IsBesieged(const CTown& town) {
    return (town.flags & kSiegeFlag) != 0;
}

BuildViewer MakeViewer(const CTown& town, uint32_t merchant) {
    BuildViewer v;
    v.merchant = merchant;
    CWorld& w = g_World;
    // An unknown merchant gets the default viewer.
    if (merchant >= w.merchantCount || !w.merchants) return v;
    v.kontor = w.GetOrCreateKontor(merchant, town.index, false) != nullptr;
    v.lordMayor = town.lordMayor == merchant;
    // Towns past the array's bound keep the default career stage.
    if (town.index < MERCHANT_TOWNS) v.careerStage = w.merchants[merchant].careerStage[town.index];
    return v;
}

void GetTabStates(const CTown& town, const BuildViewer& v, bool on[kTabs]) {
    const uint32_t bits = town.buildingFlags;
    std::fill(on, on + kTabs, false);
    if (IsEstablished(town)) {
        on[0] = true;
        on[1] = v.lordMayor || v.kontor;
        // This compares the whole number, so any flag from 0x8 upwards opens the tab: 0x7 keeps it
        // shut, 0x10 opens it.
        on[2] = v.lordMayor && bits >= 8;
        on[3] = on[4] = v.kontor;
    } else if (v.lordMayor) {
        on[1] = true;
        on[2] = (bits & 0x8) != 0;
        on[0] = v.kontor || bits != 0;
        on[3] = on[4] = v.kontor;
    } else if (bits & kMarketOpen) {
        on[0] = true;
        on[1] = on[3] = on[4] = v.kontor;
    }
}

// The returned list may carry another tab than the one asked for, so callers must read list.tab.
// Numbers out of range are clamped to the nearest tab.
BuildList FillBuildList(const CTown& town, const BuildViewer& v, int32_t tab) {
    BuildList list;
    tab = std::clamp(tab, 0, kTabs - 1);
    if (tab == 2 && !v.lordMayor) {
        // The military tab is the Lord Mayor's; anybody else sees the raw materials.
        tab = 3;
        list.tabDisabled = true;
    }
    list.tab = tab;
    const uint32_t bits = town.buildingFlags;
    switch (tab) {
    case 0:
        if (!IsEstablished(town) && !(v.lordMayor && bits != 0)) {
            list.tabDisabled = true;
        } else if (v.kontor) {
            // A viewer with a kontor gets the warehouse and the first stage of each house kind.
            // One without is offered only type 0, the kontor itself, and needs a career stage or
            // the Lord Mayor's office for it.
            for (int32_t t : {30, 27, 24, 21})
                Add(list, t);
        } else if (v.careerStage != 0 || v.lordMayor) {
            Add(list, 0);
        } else {
            list.tabDisabled = true;
            list.reputationNotice = true;
        }
        break;
    case 1:
        if (bits & kDevelopedRoads) {
            Add(list, 2);
            Add(list, 40);
        }
        if (v.lordMayor) {
            // The first four buildings come strictly one after another: with bits at 0x3 only type
            // 3 is offered. Once 0x10 is set, types 36 and 1 may be built in either order, and
            // type 31 waits until all seven low bits are present.
            if (!(bits & 0x1))
                Add(list, 35);
            else if (!(bits & 0x2))
                Add(list, 32);
            else if (!(bits & 0x4))
                Add(list, 3);
            else if (!(bits & 0x8))
                Add(list, 33);
            else if (bits & 0x10) {
                if (!(bits & 0x20)) Add(list, 36);
                if (!(bits & 0x40)) Add(list, 1);
                if ((bits & 0x7F) == 0x7F && !(bits & 0x200)) Add(list, 31);
            }
        }
        // These are open to whoever sees the tab, not just the Lord Mayor. Types 42 and 43 vanish
        // once their bit is set, while 41 and 44 can be built again and again.
        if (bits & 0x200) {
            if (!(bits & 0x400)) Add(list, 42);
            if (!(bits & 0x1000)) Add(list, 43);
            Add(list, 41);
            Add(list, 44);
        }
        break;
    case 2: {
        if (bits & kDevelopedRoads) {
            // Types 48 and 49 share the port's limit of three, 50 and 51 the gates' limit of six.
            // Types 49 and 51 take the place of a standing 48 or 50 and so need one to exist: two
            // of type 48 and one of 49 fill the port, yet 49 is still offered.
            int32_t portGuns = 0, gateGuns = 0;
            bool portBombard = false, gateBombard = false, gate = false;
            auto count = [&](uint16_t, const BuildingEntry& b) {
                if (b.type == 48 || b.type == 49) ++portGuns;
                if (b.type == 50 || b.type == 51) ++gateGuns;
                portBombard |= b.type == 48;
                gateBombard |= b.type == 50;
                gate |= b.type == 55 || b.type == 56;
                return true;
            };
            ForEachInChain(town, town.defencesHead, count);
            // Defences still being built count as well.
            ForEachInChain(town, town.constructionQueueHead, [&](uint16_t i, const BuildingEntry& b) {
                return b.type >= 48 && b.type <= 56 ? count(i, b) : true;
            });
            if (portGuns < 3) Add(list, 48);
            if (portBombard) Add(list, 49);
            if (gateGuns < 6) Add(list, 50);
            if (gateBombard) Add(list, 51);
            if (gate) Add(list, 52);
        }
        // A head index at or beyond the building count marks an empty chain, so the wall is
        // offered only while pieces of it are planned.
        if (town.wallPlanHead < town.buildingCount) Add(list, 54);
        break;
    }
    default: {
        const auto* first = tab == 3 ? std::begin(kRawMaterials) : std::begin(kFinishing);
        const auto* last = tab == 3 ? std::end(kRawMaterials) : std::end(kFinishing);
        // The type number is also the slot index in the town, and a business appears only when its
        // base rate there exceeds the threshold.
        for (const int32_t* t = first; t != last; ++t)
            if (town.slots[*t].baseValue > kOfferedRate) Add(list, *t);
        break;
    }
    }
    return list;
}

bool IsTypeOffered(const CTown& town, const BuildViewer& v, uint32_t type) {
    bool on[kTabs];
    GetTabStates(town, v, on);
    const int32_t wanted = static_cast<int32_t>(ListedType(type));
    for (int32_t tab = 0; tab < kTabs; ++tab) {
        if (!on[tab]) continue;
        const BuildList list = FillBuildList(town, v, tab);
        // A list that fell back to another tab is ignored here; its types count only under their
        // own tab's state.
        if (list.tab != tab) continue;
        for (int32_t i = 0; i < list.count; ++i)
            if (list.codes[i] == wanted) return true;
    }
    return false;
}

Placement TestPlacement(const CTown& town, int32_t type, int32_t x, int32_t y) {
    Placement p;
    p.type = type;
    const CPlotMap& map = town.plotMap;
    const uint8_t cell = CellByte(town, x, y);
    // Clamping turns x = -5 into column 0, a real cell, so each CanPlace call below is guarded by
    // offGrid.
    const uint32_t ux = static_cast<uint32_t>(std::max(x, 0)), uy = static_cast<uint32_t>(std::max(y, 0));
    const bool offGrid = !map.IsInGrid(x, y);
    const bool outsideInSiege = IsBesieged(town) && cell < 0x80;
    // The low six bits hold the plot code; the two upper bits are masked off because they vary
    // independently of it.
    auto plotCode = [&](uint8_t code) { return !offGrid && (cell & 0x3F) == code; };
    auto site = [&](const PlotSite& s) { return !offGrid && s.x == x && s.y == y; };
    switch (type) {
    case 0:
        p.allowed = site(map.kontorSite);
        return p;
    case 1:
        p.allowed = site(map.repairDockSite);
        return p;
    case 46:
        p.allowed = site(map.shipyardSite);
        return p;
    case 3:
        p.allowed = plotCode(0x1D);
        return p;
    case 5:
        p.allowed = plotCode(0x0E);
        return p;
    case 31:
        p.allowed = plotCode(0x19);
        return p;
    case 32:
        p.allowed = plotCode(0x1B);
        return p;
    case 33:
        p.allowed = plotCode(0x14);
        return p;
    case 34:
        p.allowed = plotCode(0x1A);
        return p;
    case 35:
        p.allowed = plotCode(0x16);
        return p;
    case 36:
        p.allowed = plotCode(0x17);
        return p;
    case 37:
        p.allowed = plotCode(0x15);
        return p;
    case 39:
        p.allowed = plotCode(0x18);
        return p;
    case 47:
        p.allowed = plotCode(0x0F);
        return p;
    case 48:
        p.allowed = plotCode(0x1C);
        return p;
    case 38:
    case 41:
    case 42:
    case 43:
    case 44:
        p.allowed = !offGrid && map.CanPlace(static_cast<uint32_t>(type), ux, uy, 1) == 1;
        return p;
    case 49:
    case 51: {
        const uint8_t base = type == 49 ? 48 : 50;
        // The walk must stop at the first match, since each further entry would overwrite the
        // result.
        ForEachInChain(town, town.defencesHead, [&](uint16_t, const BuildingEntry& b) {
            p.allowed = b.type == base && At(b, x, y);
            return !p.allowed;
        });
        return p;
    }
    case 50: {
        // A gun stands at one of two fixed spots beside a gate, mirrored for the other gate
        // direction. For type 52 at (40, 30) they are (39, 32) and (43, 24); for type 53 they are
        // (41, 32) and (37, 24).
        bool beside = false, taken = false;
        // The whole chain is walked: a gate bombard anywhere on the cell refuses it.
        ForEachInChain(town, town.defencesHead, [&](uint16_t, const BuildingEntry& b) {
            if (b.type == 50 && At(b, x, y)) taken = true;
            if (b.type == 52 || b.type == 55)
                beside |= (x == b.x - 1 && y == b.y + 2) || (x == b.x + 3 && y == b.y - 6);
            else if (b.type == 53 || b.type == 56)
                beside |= (x == b.x + 1 && y == b.y + 2) || (x == b.x - 3 && y == b.y - 6);
            return true;
        });
        p.allowed = beside && !taken;
        return p;
    }
    case 52:
    case 53: {
        // Only a finished gate, one with no work left, can take a pitch-shoot, and its direction
        // dictates the type: 55 takes 52, 56 takes 53. Asking for the other one is still allowed
        // but returns the matching type for the preview; IsPlacedOrderValid refuses an order whose
        // type was exchanged this way.
        ForEachInChain(town, town.defencesHead, [&](uint16_t, const BuildingEntry& b) {
            if (b.work != 0 || (b.type != 55 && b.type != 56) || !At(b, x, y)) return true;
            p.allowed = true;
            p.variant = b.variant;
            const int32_t matching = b.type == 56 ? 53 : 52;
            if (matching != type) {
                p.type = matching;
                p.preview = true;
                p.code = 47;
                p.key = static_cast<int32_t>(static_cast<uint32_t>(b.variant) << 16);
            }
            return false;
        });
        return p;
    }
    default:
        break;
    }
    if (IsProduction(type)) {
        p.allowed = !offGrid && !outsideInSiege && map.CanPlace(static_cast<uint32_t>(type), ux, uy, 0) != 0;
        return p;
    }
    if (type >= 21 && type <= 30) {
        // The answer is a pair of bits, 1 for the plain and 2 for the turned orientation. When
        // both fit (3), the town's orientation balance decides; off the grid it is 0, which
        // refuses the cell.
        const uint32_t r = offGrid ? 0 : map.CanPlace(static_cast<uint32_t>(type), ux, uy, 1);
        const bool turned = r == 2 || (r == 3 && town.houseOrientationBalance > 0);
        p.variant = turned ? kVariantTurned : kVariantPlain;
        p.preview = true;
        if (type == 30) {
            p.code = 102;
            p.key = p.variant;
        } else {
            p.code = kBuildingCodes[type];
            p.key = static_cast<int32_t>(static_cast<uint32_t>(p.variant) << 16);
        }
        p.allowed = r != 0;
        return p;
    }
    // Roads, wells and the monument are never placed by hand; the wall has no single cell.
    return p;
}

// Returns null when the building may stand there. For a business in a besieged town the wall is
// checked first, so that reason is given even if the ground is also unsuitable.
const char* PlacementRefusal(const CTown& town, int32_t type, int32_t x, int32_t y) {
    if (TestPlacement(town, type, x, y).allowed) return nullptr;
    if (type >= 21 && type <= 30)
        return "Houses and warehouses stand inside the town wall, on free ground with room for the whole "
               "building.";
    if (IsProduction(type)) {
        if (IsBesieged(town) && !town.plotMap.IsInsideWall(static_cast<uint32_t>(std::max(x, 0)),
                                                           static_cast<uint32_t>(std::max(y, 0))))
            return "While the town is besieged, businesses are built inside the wall only.";
        return "A business needs free ground for the whole building, clear of roads, walls and other "
               "buildings.";
    }
    return "The building cannot stand here.";
}

std::vector<uint8_t> BuildSiteMask(CTown& town, int32_t type) {
    if (type < 0 || type >= kBuildTypeCount) return {};
    CPlotMap& map = town.plotMap;
    if (type == 0) return map.BuildKontorSiteMask();
    if (type >= 21 && type <= 30) return map.BuildHousePlotMask();
    if (type >= construction::kWallPieceType) {
        // The wall's construction sites: the pieces and gates still planned.
        const int32_t width = std::max(map.width, 0), height = std::max(map.height, 0);
        std::vector<uint8_t> mask(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        ForEachInChain(town, town.wallPlanHead, [&](uint16_t, const BuildingEntry& b) {
            // The mask is stored row by row, one byte per cell: with a width of 100, cell (7, 2)
            // is entry 207. Pieces outside the map are skipped to stay within the vector.
            if (b.x < width && b.y < height) mask[b.x + static_cast<size_t>(b.y) * static_cast<size_t>(width)] = 1;
            return true;
        });
        return mask;
    }
    if (type > 48) return town.BuildTypeOverlayMask(static_cast<uint32_t>(type));
    // A siege tightens the mask for every type that gets here except 5, which TestPlacement also
    // exempts from the wall rule.
    const uint32_t strict = IsBesieged(town) && type != 5 ? 1 : 0;
    return map.BuildPlacementMask(static_cast<uint32_t>(type), strict);
}

// Where types share a code, the highest wins: 42 gives 29, though the build list names 27.
// IsTypeOffered folds the stages together, so such an order still passes. Codes 41 and 47 are
// settled by what stands on the cell.
int32_t TypeForPlacedCode(const CTown& town, uint8_t code, uint32_t x, uint32_t y) {
    if (code == kBuildingCodes[0]) return 0;
    const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    if (code == 41) {
        // Guns: what the cell holds decides which one the order means.
        if ((CellByte(town, ix, iy) & 0x3F) == 0x1C && town.plotMap.IsInGrid(ix, iy)) return 48;
        int32_t found = -1;
        // A standing gun is replaced by the next type, 48 by 49 and 50 by 51, and a wall piece
        // receives a 50. Other entries on the cell are passed over.
        ForEachInChain(town, town.defencesHead, [&](uint16_t, const BuildingEntry& b) {
            if (!At(b, ix, iy)) return true;
            if (b.type == 48) found = 49;
            else if (b.type == 50) found = 51;
            else if (b.type == construction::kWallPieceType) found = 50;
            return found < 0;
        });
        return found;
    }
    if (code == 47) {
        int32_t found = -1;
        ForEachInChain(town, town.defencesHead, [&](uint16_t, const BuildingEntry& b) {
            if (At(b, ix, iy) && b.work == 0 && (b.type == 55 || b.type == 56)) found = b.type == 56 ? 53 : 52;
            return found < 0;
        });
        return found;
    }
    // As the command reads a code: the highest ordinary type that has it.
    for (int32_t t = 47; t >= 0; --t)
        if (kBuildingCodes[t] == code) return t;
    // The search starts at 47, so the wall's code 46 also ends here and cannot be ordered for a
    // single cell.
    return -1;
}

bool IsPlacedOrderValid(const CTown& town, uint32_t merchant, uint8_t code, uint32_t x, uint32_t y,
                        uint8_t variant) {
    CWorld& w = g_World;
    if (merchant >= w.merchantCount || !w.merchants || x > 255 || y > 255) return false;
    const int32_t type = TypeForPlacedCode(town, code, x, y);
    if (type < 0) return false;
    const BuildViewer viewer = MakeViewer(town, merchant);
    if (!IsTypeOffered(town, viewer, static_cast<uint32_t>(type))) return false;
    const Placement p = TestPlacement(town, type, static_cast<int32_t>(x), static_cast<int32_t>(y));
    if (!p.allowed || p.type != type) return false;
    if (type >= 21 && type <= 30) {
        // TestPlacement reports only its preferred orientation, so the ordered one is checked
        // against the bits itself: 3 accepts both variants, 2 only the turned one.
        const uint32_t r = town.plotMap.CanPlace(static_cast<uint32_t>(type), x, y, 1);
        const bool fits = (variant == kVariantPlain && (r & 1)) || (variant == kVariantTurned && (r & 2));
        if (!fits) return false;
    }
    // The quote comes last, and only its verdict is used; the figures in it are discarded.
    ConstructionQuote quote;
    quote.type = static_cast<uint16_t>(type);
    quote.merchant = static_cast<uint16_t>(merchant);
    return town.QuoteConstruction(quote);
}

} // namespace buildrules
