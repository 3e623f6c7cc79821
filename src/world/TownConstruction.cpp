// Construction orders on a town's square: the quote a merchant sees, the placing of a building
// with its costs, the town's own planning, kontors and road works.
#include <algorithm>

#include "Rand.h"
#include "commands/Session.h"
#include "commands/handlers/ConstructionCommands.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TownConstructionSupport.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace construction;

namespace {
// Type 2 has its own path: PlaceBuilding refuses it, and OrderRoadWorks makes its entry at the
// market square instead.
constexpr uint8_t kRoadWorksType = 2;
constexpr uint8_t kOverlandOfficeType = 39;
// Cell value for buildings that stand on a prepared site. PlaceBuilding writes it to the one cell
// at x, y, while buildings on an ordinary plot are marked through OccupyPlot.
constexpr uint8_t kSiteBuilt = 139;
constexpr uint8_t kWellBuilt = 146;
// Entries are reckoned to grow in blocks of this size, so CanAllocate rounds a shortage up to
// whole blocks before it tests the 16-bit limit.
constexpr uint32_t kEntryGrowth = 128;

// The reason QuoteConstruction gives for a refusal. It accepts a quote only when the status is
// still STATUS_NONE at the end, and a later check may replace an earlier reason.
enum Status : uint8_t {
    STATUS_NONE = 0,
    STATUS_UNIQUE = 1,
    STATUS_EXPAND = 2,
    STATUS_ENOUGH = 3,
    STATUS_TREASURY = 4,
    STATUS_PAVED = 5,
    STATUS_WELLS = 6,
};

// Whether `n` more entries can be had without the entry count passing 16 bits.
bool CanAllocate(const CTown& t, uint32_t n) {
    // The walk along the free list stops as soon as n entries are found, so a long list is not
    // counted to its end.
    uint32_t free = 0;
    ForEachInChain(t, t.freeBuildingHead, [&](uint16_t, const BuildingEntry&) { return ++free < n; });
    // Example: with n = 2 and one free entry, one is short, (1 + 127) / 128 gives one block, and
    // buildingCount + 128 must still fit in 16 bits.
    return free >= n ||
           t.buildingCount + kEntryGrowth * ((n - free + kEntryGrowth - 1) / kEntryGrowth) <= 0xFFFF;
}

// The index the next allocated entry gets.
uint16_t NextEntryIndex(const CTown& t) {
    // The head of the free list goes first, otherwise the entry is appended at the end.
    // PlaceBuilding needs this index for a farm's variant before it has allocated the entry, so
    // this must agree with the choice AllocBuildingEntry makes.
    return t.freeBuildingHead < t.buildingCount ? t.freeBuildingHead : t.buildingCount;
}

// True while the start of wall stage 1 lies inside, or that of stage 2 does and a wall plan is
// pending. The quote uses it to hold back hospitals and chapels.
bool IsStillToExpand(const CTown& t) {
    return t.plotMap.IsWallStageStartInside(1) ||
           (t.plotMap.IsWallStageStartInside(2) && t.wallPlanHead < t.buildingCount);
}

// Type 5 lies between the two ranges and does not count as production, so it gets no siege check
// and does not enter the production counters.
bool IsProductionType(uint32_t type) {
    return type == 4 || (type >= 6 && type <= 20);
}
// Cells are stored column after column: with a height of 100, the cell x = 2, y = 5 is number 205.
// Coordinates off the map are ignored.
void SetCell(CPlotMap& map, uint32_t x, uint32_t y, uint8_t value) {
    if (static_cast<int32_t>(x) >= map.width || static_cast<int32_t>(y) >= map.height) return;
    const size_t cell = static_cast<size_t>(x) * static_cast<size_t>(map.height) + y;
    if (cell < map.cells.size()) map.cells[cell] = value;
    map.changed = 1;
}

bool IsInsideWall(const CPlotMap& map, uint32_t x, uint32_t y) {
    return map.IsInsideWall(x, y);
}

// A one-step random offset of the town's local planning, -16..15.
int32_t RandomOffset() {
    // PlanConstruction draws this only when commit is 0, where the chosen place is sent on in a
    // command. The committing path takes its offset from the date instead and leaves the random
    // sequence alone.
    return static_cast<int32_t>(crt::rand() % 32) - 16;
}

// A turned house lowers the balance and a plain one raises it. PlanConstruction picks turned while
// the balance is above zero, so the two kinds stay about even. The clamp stops the int8 from
// wrapping: 127 + 1 stays 127.
int8_t Balanced(int8_t balance, uint32_t orientation) {
    const int32_t v = balance + (orientation == kOrientationTurned ? -1 : 1);
    return static_cast<int8_t>(std::clamp(v, -128, 127));
}
} // namespace

// ---- The quote ----

bool CTown::QuoteConstruction(ConstructionQuote& q) const {
    CWorld& w = g_World;
    // An unknown merchant or type is refused before any field of q is written, so after such a
    // refusal the caller must not read the quote.
    if (q.merchant >= w.merchantCount || q.type >= kBuildingTypeCount) return false;
    const uint32_t type = q.type;
    q.status = STATUS_NONE;
    q.materialCost = 0;
    // Need, have and missing are counted in whole display units. Multiply by kMaterialUnits before
    // comparing them with a stock or a cargo.
    for (uint32_t m = 0; m < kConstructionMaterials; ++m) {
        q.need[m] = MaterialNeed(*this, type, m);
        q.have[m] = 0;
    }
    // Materials of the merchant's ships lying here, then of its kontor.
    ForEachShipOfMerchantInTown(q.merchant, index, [&](const CShip& ship) {
        // Each ship is rounded down by itself. If a unit were 10 pieces, two ships with 9 pieces
        // each would add nothing here.
        for (uint32_t m = 0; m < kConstructionMaterials; ++m)
            q.have[m] += ship.cargo[kMaterialGoods[m]] / kMaterialUnits[m];
    });
    // With false the call only looks the kontor up. A quote must not found one, and BuildKontorFor
    // passes true when it wants that.
    const CKontor* kontor = w.GetOrCreateKontor(q.merchant, index, false);
    if (kontor) {
        q.allowed = 1;
        for (uint32_t m = 0; m < kConstructionMaterials; ++m)
            q.have[m] += std::max(kontor->goods.stock[kMaterialGoods[m]], 0) / kMaterialUnits[m];
    } else {
        // Without a kontor in the town a merchant may order just type 0, the kontor itself, unless
        // he is the lord mayor.
        q.allowed = (type == 0 || q.merchant == lordMayor) ? 1 : 0;
    }
    for (uint32_t m = 0; m < kConstructionMaterials; ++m)
        q.missing[m] = std::max(q.need[m] - q.have[m], 0);
    // Defences are paid by the town, so material the merchant supplies is a cost too, at base
    // value. PayDefenceMaterials later credits the merchant with such a sum for what his kontor
    // gives.
    if (type >= kFirstDefenceType) {
        for (uint32_t m = 0; m < kConstructionMaterials; ++m)
            if (q.have[m] > 0)
                q.materialCost +=
                    BaseValue(kMaterialGoods[m], std::min(q.need[m], q.have[m]) * kMaterialUnits[m]);
    }
    q.materialsOk = 1;
    for (uint32_t m = 0; m < kConstructionMaterials; ++m) {
        if (q.missing[m] <= 0) continue;
        const uint32_t good = kMaterialGoods[m];
        const int32_t units = q.missing[m] * kMaterialUnits[m];
        // The price is taken for the full shortage before missing may be cut below. If 7 units are
        // missing and the town holds 4, the cost covers 7, missing drops to 4 and materialsOk
        // becomes 0.
        q.materialCost += GetPurchasePrice(good, *this, units);
        if (goods.stock[good] < units) {
            q.materialsOk = 0;
            q.missing[m] = std::max(goods.stock[good], 0) / kMaterialUnits[m];
        }
    }
    q.totalCost = BuildingMoney(*this, type) + q.materialCost;
    // Ordinary buildings are measured against the merchant's cash. For defences the treasury
    // counts, and a shortage there shows as a status, not through canPay.
    if (type < kFirstDefenceType) {
        q.canPay = w.merchants[q.merchant].cash >= q.totalCost ? 1 : 0;
    } else {
        q.canPay = 1;
        if (treasury < q.totalCost) q.status = STATUS_TREASURY;
    }
    // An entry gets at most 5 points of work a day, so the days are rounded up: 11 points give (11
    // + 4) / 5 = 3 days. Waiting behind other orders is not included.
    q.days = (kBuildingTypes[type].work + 4) / 5;

    auto unique = [&](uint32_t bit) {
        if (buildingFlags & bit) q.status = STATUS_UNIQUE;
    };
    const bool expand = IsStillToExpand(*this);
    switch (type) {
    case 0:
        if (kontor) q.status = STATUS_UNIQUE;
        break;
    case 1:
        unique(TB_REPAIR_DOCK);
        break;
    case 2:
        if (pavedRoads >= roadCells) q.status = STATUS_PAVED;
        break;
    case 3:
        unique(TB_WEAPONSMITH);
        break;
    case 31:
        unique(TB_CHURCH);
        break;
    case 32:
        unique(TB_TOWN_HALL);
        break;
    case 33:
        unique(TB_ARMOURY);
        break;
    case 34:
        unique(TB_GUILD_HALL);
        break;
    case 35:
        unique(TB_MARKET_HALL);
        break;
    case 36:
        unique(TB_TAVERN);
        break;
    case 37:
        unique(TB_LENDER);
        break;
    case 38:
        unique(TB_BATH);
        break;
    case 40:
        // Each well already there asks for 500 inhabitants before the next: with 3 wells the town
        // needs 1500. PlaceBuilding repeats this test, and both must stay alike.
        if (population < static_cast<int32_t>(wellCount) * 500) q.status = STATUS_WELLS;
        break;
    case 41:
        // The first hospital needs no minimum population. With one standing, population / 10000
        // must reach 1, so the second needs 10000 inhabitants.
        if (expand || population / 10000 < hospitalCount) q.status = STATUS_ENOUGH;
        break;
    case 42:
        unique(TB_MINT);
        break;
    case 43:
        unique(TB_SCHOOL);
        break;
    case 44:
        // Adding 5000 rounds to the nearest ten thousand: the first chapel is due at 5000
        // inhabitants, the second at 15000.
        if (expand || chapelCount >= (population + 5000) / 10000) q.status = STATUS_ENOUGH;
        break;
    default:
        break;
    }
    // Both cases above set STATUS_ENOUGH when the town has still to expand. This replaces it with
    // the more exact reason, so it must come after the switch.
    if ((type == 41 || type == 44) && (q.status == STATUS_NONE || q.status == STATUS_ENOUGH) && expand)
        q.status = STATUS_EXPAND;
    // The quote stays filled in when the answer is false, so the caller can still read the costs,
    // the shortages and the status.
    return q.canPay && q.materialsOk && q.allowed && q.status == STATUS_NONE;
}

// ---- Placing ----

bool CTown::HasSameTypeNeighbour(uint32_t x, uint32_t y, uint32_t type, uint32_t owner) const {
    int32_t cx[20], cy[20];
    FarmNeighbourCells(static_cast<int32_t>(x), static_cast<int32_t>(y), cx, cy);
    auto matches = [&](const BuildingEntry& b) {
        if (b.type != type || b.owner != owner) return false;
        for (int i = 0; i < 20; ++i)
            if (b.x == cx[i] && b.y == cy[i]) return true;
        return false;
    };
    // Finished farms of a merchant hang on his kontor's business chain and unfinished ones on the
    // construction queue, so both are searched. An owner who is no merchant has no kontor, and for
    // him only the queue counts.
    bool found = false;
    CWorld& w = g_World;
    if (owner < w.merchantCount) {
        if (const CKontor* k = w.GetOrCreateKontor(owner, index, false))
            ForEachInChain(*this, k->firstBusiness, [&](uint16_t, const BuildingEntry& b) {
                found = matches(b);
                return !found;
            });
    }
    if (!found)
        ForEachInChain(*this, constructionQueueHead, [&](uint16_t, const BuildingEntry& b) {
            found = matches(b);
            return !found;
        });
    return found;
}

// Returns 1 when the building is ordered and 0 when it is refused. Every refusal comes before the
// first change to flags, map or stock, so no step has to be undone. After that the order is: mark
// the map, queue the entry, settle cash and material.
int32_t CTown::PlaceBuilding(uint32_t builder, uint32_t x, uint32_t y, uint32_t type, uint32_t orientation) {
    CWorld& w = g_World;
    // Coordinates are kept as bytes in the entry, hence the limit of 255. Defences go through
    // BuildDefenceAt instead.
    if (type >= kFirstDefenceType || x > 255 || y > 255) return 0;
    const uint8_t orient = static_cast<uint8_t>(orientation);
    if (!plotMap.CanPlaceType(x, y, type, orient)) return 0;
    const bool byMerchant = builder < w.merchantCount;
    const uint8_t owner = byMerchant ? static_cast<uint8_t>(builder) : kTownOwner;
    CKontor* kontor = byMerchant ? w.GetOrCreateKontor(builder, index, false) : nullptr;
    // The town builds from its own stock and must hold all the material, except for the overland
    // office. A merchant's shortage is bought further down and checked against his cash.
    if (!byMerchant && type != kOverlandOfficeType && !TownHoldsMaterials(*this, type)) return 0;

    // The conditions of the type, all before the first change.
    const bool besieged = (flags & TOWN_BESIEGED_LAND) != 0;
    const bool inside = IsInsideWall(plotMap, x, y);
    // The mask selects the bits of buildingFlags to look at, and the value says how they must
    // stand. For type 1, mask 0x50 with value 0x10 means that 0x10 must be set and 0x40 clear.
    // Types that leave both at 0 pass the test.
    uint32_t requiredMask = 0, requiredValue = 0, setFlag = 0;
    switch (type) {
    // These two have their own ways in, BuildKontorFor and OrderRoadWorks.
    case 0:
    case kRoadWorksType:
        return 0;
    case 1:
        requiredMask = 0x50, requiredValue = 0x10, setFlag = TB_REPAIR_DOCK;
        break;
    case 3:
        requiredMask = 0x06, requiredValue = 0x02, setFlag = TB_WEAPONSMITH;
        break;
    case 31:
        requiredMask = 0x27F, requiredValue = 0x7F, setFlag = TB_CHURCH;
        break;
    case 32:
        requiredMask = 0x03, requiredValue = 0x01, setFlag = TB_TOWN_HALL;
        break;
    case 33:
        requiredMask = 0x0C, requiredValue = 0x04, setFlag = TB_ARMOURY;
        break;
    case 34:
        requiredMask = 0x2010, requiredValue = 0x10, setFlag = TB_GUILD_HALL;
        break;
    case 35:
        requiredMask = 0x01, requiredValue = 0, setFlag = TB_MARKET_HALL;
        break;
    case 36:
        requiredMask = 0x30, requiredValue = 0x10, setFlag = TB_TAVERN;
        break;
    case 37:
        requiredMask = 0x810, requiredValue = 0x10, setFlag = TB_LENDER;
        break;
    case 38:
        requiredMask = 0x4010, requiredValue = 0x10, setFlag = TB_BATH;
        break;
    case 40:
        if (population < static_cast<int32_t>(wellCount) * 500) return 0;
        break;
    case 42:
        requiredMask = 0x600, requiredValue = 0x200, setFlag = TB_MINT;
        break;
    case 43:
        requiredMask = 0x1200, requiredValue = 0x200, setFlag = TB_SCHOOL;
        break;
    case 46:
        requiredMask = 0x10080, requiredValue = 0x80, setFlag = TB_SHIPYARD;
        break;
    default:
        // Under siege a workshop or farm outside the wall is refused. AdvanceConstruction would
        // also do no work there.
        if (IsProductionType(type) && besieged && !inside) return 0;
        break;
    }
    if ((buildingFlags & requiredMask) != requiredValue) return 0;
    const bool withMonument = type == 35;
    // The market hall brings a monument entry with it, so room for both is needed before anything
    // is changed.
    if (!CanAllocate(*this, withMonument ? 2 : 1)) return 0;

    // What the merchant still has to buy after giving its own materials, and the whole price.
    int32_t stillNeeded[kConstructionMaterials];
    int32_t cost = BuildingMoney(*this, type);
    for (uint32_t m = 0; m < kConstructionMaterials; ++m) {
        const uint32_t good = kMaterialGoods[m];
        // From here amounts are in stock pieces, not display units, so they can be set directly
        // against stocks and cargo.
        const int32_t need = MaterialNeed(*this, type, m) * kMaterialUnits[m];
        // The town takes the whole need from its own stock, and nothing is booked against its
        // treasury here.
        if (!byMerchant) {
            stillNeeded[m] = need;
            continue;
        }
        int32_t own = 0;
        if (kontor) {
            own = std::max(kontor->goods.stock[good], 0);
            ForEachShipOfMerchantInTown(
                builder, index, [&](const CShip& s) { own += std::max(s.cargo[good], 0); }, true);
        } else {
            own = ShipMaterial(builder, index, good);
        }
        stillNeeded[m] = std::max(need - own, 0);
        if (stillNeeded[m] > 0) cost += GetPurchasePrice(good, *this, stillNeeded[m]);
    }
    // An order the merchant cannot pay is refused whole.
    if (byMerchant && w.merchants[builder].cash < cost) return 0;

    const bool shown = IsShown(*this);
    uint8_t variant = orient;
    uint8_t entryType = static_cast<uint8_t>(type);
    // The flag is set with the order, not on completion, so a second order is already refused
    // while the first is being built.
    buildingFlags |= setFlag;
    switch (type) {
    case 1:
    case 3:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case kOverlandOfficeType:
    case 46:
        SetCell(plotMap, x, y, kSiteBuilt);
        break;
    case 40:
        // Counted when ordered, so wells still in the queue already raise the population asked for
        // by the next one.
        ++wellCount;
        SetCell(plotMap, x, y, kWellBuilt);
        break;
    case kFisheryType:
        plotMap.OccupyPlot(x, y, shown, type, orient);
        break;
    case 41:
    case 44:
        if (type == 41)
            ++hospitalCount;
        else
            ++chapelCount;
        // A chapel takes the same kind of plot as a hospital, so both are marked as type 41. Type
        // 47 likewise uses the plot of type 43.
        plotMap.OccupyPlot(x, y, shown, 41, orient);
        break;
    case kMonumentType:
        variant = letter;
        plotMap.OccupyPlot(x, y, shown, type, orient);
        break;
    case 47:
        plotMap.OccupyPlot(x, y, shown, 43, orient);
        break;
    default:
        if (IsProductionType(type)) {
            if (inside) ++productionInside;
            ++productionTotal;
            // A farm beside one of the same type and owner gets the low seven bits of its coming
            // entry index, a lone farm 255. For index 300 that is 44. This must run before
            // AllocBuildingEntry, which may move the index on.
            if (IsFarmType(type))
                variant = HasSameTypeNeighbour(x, y, type, owner) ? (NextEntryIndex(*this) & 0x7F) : 255;
        } else if (type >= kFirstHouseType && type <= kLastHouseType) {
            // House types come in groups of three, and a new house starts as the first of its
            // group: offset 5 becomes 5 / 3 * 3 = 3.
            entryType = static_cast<uint8_t>(kFirstHouseType + (type - kFirstHouseType) / 3 * 3);
        }
        plotMap.OccupyPlot(x, y, shown, entryType, orient);
        break;
    }
    // The armoury brings the first wall stage into the plan.
    if (type == 33) PlanWallStage(0);
    if (withMonument) {
        // The market hall opens the market: its stalls appear on the square.
        if (shown) ShowStallSites();
        // The monument has no work to do, so it goes straight to the town's chain and skips the
        // queue. The slot for it was counted in CanAllocate above.
        const uint16_t e = AllocBuildingEntry();
        buildings[e] = BuildingEntry{
            plotMap.marketSquare.x, plotMap.marketSquare.y, kTownOwner, kMonumentType, kNoEntry, 0, 0};
        PushOnChain(*this, townBuildingsHead, e);
        if (shown)
            ShowPlaced(*this, buildings[e], SceneKind(*this, buildings[e]), SceneValue(*this, buildings[e]));
    }
    if (type == 34 && byMerchant)
        w.merchants[builder].BecomeResident(static_cast<uint16_t>(builder), index, 0);

    // Only the index is kept across the allocation, since getting an entry may grow the array.
    const uint16_t e = AllocBuildingEntry();
    buildings[e] = BuildingEntry{static_cast<uint8_t>(x),
                                 static_cast<uint8_t>(y),
                                 owner,
                                 entryType,
                                 kNoEntry,
                                 kBuildingTypes[type].work,
                                 variant};
    EnqueueConstruction(e);
    if (shown) {
        // A yard's site shows it turned as the town's water lies.
        const int32_t value = type == 1 || type == 46 ? YardSceneValue(*this, 0) : variant;
        ShowPlaced(*this, buildings[e], kBuildingTypes[entryType].sceneKind, value);
        ShowProgress(*this, buildings[e], 0, 100);
    }

    const bool isHouse = entryType >= kFirstHouseType && entryType <= kLastHouseType;
    if (byMerchant) {
        CMerchant& m = w.merchants[builder];
        int32_t paid = BuildingMoney(*this, type);
        for (uint32_t i = 0; i < kConstructionMaterials; ++i) {
            const uint32_t good = kMaterialGoods[i];
            // need goes in by reference and comes back as what could not be taken. The rest is
            // bought from the town, and stillNeeded is set anew from it for the stock change at
            // the end.
            int32_t need = MaterialNeed(*this, type, i) * kMaterialUnits[i];
            if (kontor)
                kontor->WithdrawMaterial(good, need);
            else
                TakeShipMaterial(builder, index, good, need);
            stillNeeded[i] = std::max(need, 0);
            if (stillNeeded[i] > 0) paid += GetPurchasePrice(good, *this, stillNeeded[i]);
        }
        m.cash -= paid;
        m.totalConstructionCosts += paid;
        if (isHouse || type == kWarehouseType)
            houseOrientationBalance = Balanced(houseOrientationBalance, orient);
        if (type == kWarehouseType && kontor) kontor->RecountBuildings();
        if (type == 40) m.GainWellReputation(index);
        if (type == 41 || type == 44) m.GainPublicBuildingReputation(index, true);
        if (type == 42 || type == 43) m.GainBuildingReputation(index);
        // These public buildings pass to the town while still queued, so Complete treats them as
        // the town's and sends no letter. Types 40 to 44 keep the builder as owner. It must follow
        // the steps above that need the builder.
        if ((type >= 31 && type <= 39) || (type >= 45 && type <= 47)) buildings[e].owner = kTownOwner;
    } else if (isHouse) {
        houseOrientationBalance = Balanced(houseOrientationBalance, orient);
    }
    // The stock falls only after all prices were asked, so the goods bought for one material do
    // not shift the price of another within the order. It is kept from going below zero.
    for (uint32_t i = 0; i < kConstructionMaterials; ++i) {
        int32_t& stock = goods.stock[kMaterialGoods[i]];
        stock = std::max(stock - stillNeeded[i], 0);
    }
    return 1;
}

// ---- The town's own planning ----

int32_t CTown::PlanConstruction(uint32_t type, uint32_t commit) {
    // First finds a start for the search, then a plot. The answer is 0 for a type the town does
    // not plan or lacks material for, 55 when neither orientation finds a plot, and 1 otherwise.
    const CWorld& w = g_World;
    const PlotSite market = plotMap.marketSquare;
    int32_t sx = market.x, sy = market.y;
    switch (type) {
    case 1:
        sx = plotMap.repairDockSite.x, sy = plotMap.repairDockSite.y;
        break;
    case 3:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case kMonumentType:
        break;
    case 38:
        sx = plotMap.bathSearchStart.x, sy = plotMap.bathSearchStart.y;
        break;
    case 46:
        sx = plotMap.shipyardSite.x, sy = plotMap.shipyardSite.y;
        break;
    case kFirstDefenceType:
        if (commit == 0) {
            sx += RandomOffset();
            sy += RandomOffset();
        } else {
            // The date gives an offset of -4..3 without touching the random sequence: day 10 gives
            // 3 - 2 = 1, month 5 gives 3 - 5 = -2.
            sx += 3 - static_cast<int32_t>(w.dayOfYear & 7);
            sy += 3 - static_cast<int32_t>(w.month & 7);
        }
        break;
    default:
        if (type < kFirstHouseType || type > kLastHouseType) return 0;
        {
            // Houses go up beside the houses already standing.
            int32_t k = w.dayOfYear & 7;
            ForEachInChain(*this, townBuildingsHead, [&](uint16_t, const BuildingEntry& b) {
                if (b.type < kFirstHouseType || b.type > kLastHouseType) return true;
                sx = b.x, sy = b.y;
                if (b.type == type) {
                    if (k == 0) return false;
                    k -= 2;
                } else {
                    k -= 1;
                }
                return true;
            });
            // With no house standing yet, the start is still the market square, and a random step
            // spreads the first ones.
            if (commit == 0 && sx == market.x) {
                sx += RandomOffset();
                sy += RandomOffset();
            }
        }
        break;
    }
    if (!TownHoldsMaterials(*this, type)) return 0;

    // A start off the map (negative included) makes the search begin at the market square.
    const uint32_t startX = static_cast<uint32_t>(sx), startY = static_cast<uint32_t>(sy);
    uint8_t orient = houseOrientationBalance > 0 ? kOrientationTurned : kOrientationPlain;
    const uint32_t insideOnly = (flags & TOWN_BESIEGED_LAND) ? 1 : 0;
    uint32_t x = startX, y = startY;
    // FindPlot takes the start in x and y and leaves the plot it found there, so both are set back
    // before the second try with the other orientation.
    if (!plotMap.FindPlot(x, y, type, orient, insideOnly)) {
        orient = orient == kOrientationTurned ? kOrientationPlain : kOrientationTurned;
        x = startX, y = startY;
        if (!plotMap.FindPlot(x, y, type, orient, insideOnly)) return 55;
    }
    if (commit == 0) {
        // Nothing in the town changes on this path; the building is left to the command. The 1
        // means that the order was sent.
        g_Session.SendCommand(MakeConstructCommand(false, TOWN_BUILDER, index, static_cast<uint8_t>(x),
                                                   static_cast<uint8_t>(y), static_cast<uint8_t>(type),
                                                   orient));
        return 1;
    }
    if (type < kFirstDefenceType)
        PlaceBuilding(kTownOwner, x, y, type, orient);
    else
        BuildDefenceAt(x, y, kTownOwner);
    return 1;
}

// ---- Kontors and road works ----

CKontor* CTown::BuildKontorFor(uint32_t merchant) {
    CWorld& w = g_World;
    if (merchant >= w.merchantCount) return nullptr;
    // A merchant who already trades here gets his kontor back without paying anything.
    if (CKontor* k = w.GetOrCreateKontor(merchant, index, false)) return k;
    ConstructionQuote q;
    q.type = 0;
    q.merchant = static_cast<uint16_t>(merchant);
    // The quote must come before the kontor is created: once it exists, type 0 is answered with
    // STATUS_UNIQUE.
    if (!QuoteConstruction(q)) return nullptr;
    CKontor* k = w.GetOrCreateKontor(merchant, index, true);
    if (!k) return nullptr;
    for (uint32_t m = 0; m < kConstructionMaterials; ++m) {
        const uint32_t good = kMaterialGoods[m];
        goods.stock[good] = std::max(goods.stock[good] - q.missing[m] * kMaterialUnits[m], 0);
        // An accepted quote has the full shortage in missing. With a need of 5 and 3 on the ships,
        // the town gives 2 and the ships 3. There was no kontor when the quote was made, so the
        // merchant's share can come from ships alone.
        int32_t own = (q.need[m] - q.missing[m]) * kMaterialUnits[m];
        TakeShipMaterial(merchant, index, good, own);
    }
    CMerchant& m = w.merchants[merchant];
    m.cash -= q.totalCost;
    m.totalConstructionCosts += q.totalCost;
    return k;
}

int32_t CTown::OrderRoadWorks(uint32_t builder) {
    CWorld& w = g_World;
    if (builder >= w.merchantCount) return 0;
    CKontor* kontor = w.GetOrCreateKontor(builder, index, false);
    ConstructionQuote q;
    q.type = kRoadWorksType;
    q.merchant = static_cast<uint16_t>(builder);
    // A kontor is required here even of a lord mayor, whom the quote would let through without
    // one.
    if (!kontor || !QuoteConstruction(q) || !CanAllocate(*this, 1)) return 0;
    CMerchant& m = w.merchants[builder];
    m.GainPublicBuildingReputation(index, false);
    m.cash -= q.totalCost;
    m.totalConstructionCosts += q.totalCost;
    for (uint32_t i = 0; i < kConstructionMaterials; ++i) {
        const uint32_t good = kMaterialGoods[i];
        int32_t own = (q.need[i] - q.missing[i]) * kMaterialUnits[i];
        kontor->WithdrawMaterial(good, own);
        goods.stock[good] = std::max(goods.stock[good] - q.missing[i] * kMaterialUnits[i], 0);
    }
    const uint16_t e = AllocBuildingEntry();
    // The entry just keeps the builders busy. It belongs to the town, so Complete frees it at the
    // end without a letter.
    buildings[e] = BuildingEntry{plotMap.marketSquare.x,
                                 plotMap.marketSquare.y,
                                 kTownOwner,
                                 kRoadWorksType,
                                 kNoEntry,
                                 kBuildingTypes[kRoadWorksType].work,
                                 255};
    EnqueueConstruction(e);
    // The roads count as paved from the order on, not from the end of the work.
    pavedRoads = static_cast<uint16_t>(pavedRoads + plotMap.PaveRoads(IsShown(*this)));
    // Keeps roadCells at least as high as pavedRoads, the two numbers the quote compares to tell
    // whether anything is left to pave.
    if (roadCells < pavedRoads) roadCells = pavedRoads;
    return pavedRoads;
}

void CTown::PayConstruction(uint32_t merchant) {
    OrderRoadWorks(merchant);
}

// Wall pieces have no plot of their own: ordering one of the wall types plans that stage.
bool CTown::PlaceBuildingOnFreePlot(uint32_t kind) {
    return PlanWallStage(kind);
}

// The next piece of the planned wall stage; c non-zero asks for a gate.
void CTown::StartQueuedConstruction(uint32_t a, uint32_t c) {
    OrderNextWallPiece(a, c != 0);
}

void CTown::ReleaseBuildingEntry(uint32_t i) {
    // The entry must already be off its chain: its next link is reused for the free list below,
    // and a chain still pointing here would run on into free entries.
    if (i >= buildingCount) return;
    BuildingEntry& e = buildings[i];
    // Road works hold no building of their own.
    if (e.type < kBuildingTypeCount && e.type != 2 && construction::IsShown(*this))
        ViewNotify().ShownBuildingRemoved(e.x, e.y);
    e.x = e.y = e.owner = e.type = 255;
    e.work = 0;
    e.variant = 0;
    e.next = freeBuildingHead;
    freeBuildingHead = static_cast<uint16_t>(i);
}
