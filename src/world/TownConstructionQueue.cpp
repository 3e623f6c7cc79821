// The town's construction queue: the order of the queue, the builders' daily work, the
// completion of a building into its owner's chain, and the defences the town pays for.
#include <algorithm>

#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "world/ViewNotify.h"
#include "world/PlotYards.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TownConstructionSupport.h"
#include "world/World.h"

using namespace construction;

namespace {
constexpr uint8_t kRepairDockType = 1;
constexpr uint8_t kShipyardType = 46;
constexpr uint8_t kPortBombardSite = 28;
constexpr uint32_t kTownFlagNoPortBombards = 0x800;
constexpr uint32_t kConstructionExpense = 6;
// The most work one entry can get in a day, whatever the town has to spend. The quote's number of
// days rests on the same 5.
constexpr int32_t kStepPerEntry = 5;

// Monument figure of the town, by the town's letter code.
constexpr uint8_t kMonumentVariants[40] = {19, 19, 8,  15, 15, 14, 14, 16, 7, 16, 7,  3, 3, 10,
                                           0,  6,  12, 12, 13, 13, 10, 11, 4, 11, 6,  8, 2, 5,
                                           1,  0,  5,  17, 17, 1,  2,  4,  9, 18, 18, 9};

bool IsOutsideWall(const CTown& t, const BuildingEntry& e) {
    return !t.plotMap.IsInsideWall(e.x, e.y);
}

// A finished entry that no chain keeps goes back to the free list with every field 255.
void FreeFinished(CTown& t, uint16_t i) {
    // The entry must be off every chain by now, because its next link becomes part of the free
    // list.
    BuildingEntry& e = t.buildings[i];
    e = BuildingEntry{255, 255, 255, 255, t.freeBuildingHead, 255, 255};
    t.freeBuildingHead = i;
}

// Every gate at the pitch shoot's cell becomes the gate with pitch shoot of its orientation.
void ConvertGatesAt(CTown& t, uint8_t x, uint8_t y) {
    // Type 55 becomes 52 and 56 becomes 53, with no work left. The walk goes on after a match, so
    // all gates at the cell are changed. The order's own entry is freed by Complete afterwards.
    ForEachInChain(t, t.defencesHead, [&](uint16_t, BuildingEntry& b) {
        if (b.x == x && b.y == y && (b.type == 55 || b.type == 56)) {
            b.type = static_cast<uint8_t>(b.type - 3);
            b.work = 0;
        }
        return true;
    });
}

// The building of a merchant joins its kontor's chain; a merchant without a kontor here (a Lord
// Mayor may build without one) keeps it among the town's buildings under his name.
void JoinKontorChain(CTown& t, uint16_t i, uint8_t owner, bool house) {
    CKontor* k = g_World.GetOrCreateKontor(owner, t.index, false);
    if (!k) {
        PushOnChain(t, t.townBuildingsHead, i);
        return;
    }
    // Houses and businesses hang on separate chains of the kontor. The recount comes after the
    // push, so that it finds the new building.
    PushOnChain(t, house ? k->firstHouse : k->firstBusiness, i);
    k->RecountBuildings();
}

// Finishes entry i, already taken off the queue. `atOnce` is the start of a game: no letters,
// no population, no repair-dock staff, no defence points, no shipyard flag for a merchant.
void Complete(CTown& t, uint16_t i, bool atOnce) {
    BuildingEntry& e = t.buildings[i];
    // Type and owner are copied first, because FreeFinished overwrites the entry with 255 while
    // the letter below still needs both.
    const uint8_t type = e.type;
    const uint8_t owner = e.owner;
    if (owner < g_World.merchantCount) {
        if (type == 0 || type == 2 || type >= kBuildingTypeCount) {
            FreeFinished(t, i);
        } else if (type == kRepairDockType || type == kShipyardType) {
            if (!atOnce || type == kRepairDockType) t.buildingFlags |= TB_REPAIR_DOCK_DONE;
            if (!atOnce) {
                // The four new inhabitants are added to the population and to the poor alike, so
                // that the total and its classes stay in step.
                t.slots[BUSINESS_REPAIR_DOCK].workers = 1;
                t.population += 4;
                t.classes[CLASS_POOR] += 4;
            }
            FreeFinished(t, i);
        } else if ((type >= 4 && type <= 20) || type == kWarehouseType) {
            JoinKontorChain(t, i, owner, false);
        } else if (type >= kFirstHouseType && type <= kLastHouseType) {
            JoinKontorChain(t, i, owner, true);
        } else if (type >= 39 && type <= 44) {
            PushOnChain(t, t.townBuildingsHead, i);
        } else if (type >= kFirstDefenceType && type <= 51) {
            // Defences pass to the town whoever ordered them. The letter still goes to the
            // builder, whose number was saved above.
            e.owner = kTownOwner;
            PushOnChain(t, t.defencesHead, i);
        } else if (type == 52 || type == 53) {
            ConvertGatesAt(t, e.x, e.y);
            FreeFinished(t, i);
        } else if (type >= kWallPieceType) {
            if (!atOnce)
                t.defenceStrength =
                    static_cast<uint16_t>(t.defenceStrength + (type == kWallPieceType ? 1 : 3));
            e.owner = kTownOwner;
            PushOnChain(t, t.defencesHead, i);
        } else {
            e.owner = kTownOwner;
            PushOnChain(t, t.townBuildingsHead, i);
        }
        if (!atOnce) {
            PlayerMessage letter;
            letter.type = BRIEFSINN_NEUESHAUS;
            letter.subject = t.index;
            letter.SetU16(8, type);
            letter.SetU16(10, i);
            g_MessageQueue.Post(owner, letter);
        }
        return;
    }
    if (type == kRepairDockType) {
        t.buildingFlags |= TB_REPAIR_DOCK_DONE;
        FreeFinished(t, i);
    } else if (type == kShipyardType) {
        t.buildingFlags |= TB_SHIPYARD_DONE;
        FreeFinished(t, i);
    } else if (type == 3 || (type >= 31 && type <= 45) || type == 47 ||
               (type >= kFirstHouseType && type <= kLastHouseType)) {
        PushOnChain(t, t.townBuildingsHead, i);
        // A new town house gives its dwelling places at once.
        if (!atOnce && type >= kFirstHouseType && type <= kLastHouseType) t.UpdateHousing();
    } else if ((type >= kFirstDefenceType && type <= 51) || (type >= kWallPieceType && type <= 56)) {
        PushOnChain(t, t.defencesHead, i);
    } else if (type == 52 || type == 53) {
        ConvertGatesAt(t, e.x, e.y);
        FreeFinished(t, i);
    } else {
        // Whatever has no chain of its own ends here, among them finished road works, and its
        // entry can be used again.
        FreeFinished(t, i);
    }
}
} // namespace

namespace construction {

bool TownHoldsMaterials(const CTown& town, uint32_t type) {
    if (type >= kBuildingTypeCount) return false;
    // Each material is compared in stock pieces, and a single shortage is enough to refuse.
    for (uint32_t m = 0; m < kConstructionMaterials; ++m)
        if (town.goods.stock[kMaterialGoods[m]] < kBuildingTypes[type].material[m] * kMaterialUnits[m])
            return false;
    return true;
}

int32_t ShipMaterial(uint32_t merchant, uint32_t town, uint32_t good) {
    int32_t n = 0;
    // A negative cargo counts as nothing, so it cannot eat into what another ship carries.
    ForEachShipOfMerchantInTown(merchant, town, [&](const CShip& s) { n += std::max(s.cargo[good], 0); });
    return n;
}

void TakeShipMaterial(uint32_t merchant, uint32_t town, uint32_t good, int32_t& need) {
    // need shrinks ship by ship, and what is left at the end is the shortage. With a need of 30
    // and ships holding 20 and 25, the first gives 20, the second 10, and need ends at 0. Ships
    // that give nothing are left unmarked.
    ForEachShipOfMerchantInTown(merchant, town, [&](CShip& s) {
        const int32_t taken = std::min(need, std::max(s.cargo[good], 0));
        if (taken <= 0) return;
        s.cargo[good] -= taken;
        need -= taken;
        s.changeMarks |= 4;
        s.RecalcLoad();
    });
}

int32_t BaseValue(uint32_t good, int32_t n) {
    // The product is cut toward zero, so fractions of a coin are dropped.
    return static_cast<int32_t>(static_cast<float>(n) * GetBasePrice(good));
}

void PayDefenceMaterials(CTown& town, uint32_t type, uint32_t payer, int32_t money) {
    CWorld& w = g_World;
    CKontor* kontor = payer < w.merchantCount ? w.GetOrCreateKontor(payer, town.index, false) : nullptr;
    // The town bears the whole cost. If 10 pieces are needed and the payer's kontor gives 6, he is
    // credited with their base value as a sale, the other 4 come from the town's stock at purchase
    // price, and both sums are booked with the money. A payer without a kontor here gives nothing.
    int32_t cost = money;
    for (uint32_t m = 0; m < kConstructionMaterials; ++m) {
        const uint32_t good = kMaterialGoods[m];
        const int32_t need = kBuildingTypes[type].material[m] * kMaterialUnits[m];
        int32_t rest = need;
        if (kontor) {
            kontor->WithdrawMaterial(good, rest);
            const int32_t given = BaseValue(good, need - rest);
            CMerchant& merchant = w.merchants[payer];
            merchant.cash += given;
            merchant.totalSales += given;
            cost += given;
        }
        if (rest > 0) cost += GetPurchasePrice(good, town, rest);
        // The stock falls after the price was asked, so the price is that of the stock before this
        // withdrawal.
        town.goods.stock[good] = std::max(town.goods.stock[good] - rest, 0);
    }
    town.BookAmount(cost, kConstructionExpense);
}

bool IsShown(const CTown& town) {
    return ViewNotify().ShownTown() == town.index;
}

uint32_t SceneKind(const CTown& town, const BuildingEntry& e) {
    if (e.type >= kBuildingTypeCount) return 0;
    // A monument that belongs to no merchant has a kind of its own. SceneValue makes the same
    // distinction, so the two must be changed together.
    if (e.type == kMonumentType && e.owner >= g_World.merchantCount) return 10;
    (void)town;
    return kBuildingTypes[e.type].sceneKind;
}

int32_t SceneValue(const CTown& town, const BuildingEntry& e) {
    const uint32_t t = e.type;
    switch (t) {
    case 4:
    case 8:
    case 9:
    case 10:
    case 15:
    case 16:
    case 20:
        // The variant is read as signed, so 255 is passed on as -1.
        return static_cast<int8_t>(e.variant);
    case 31:
        return town.church.level;
    case 32:
        // Each limit belongs to the higher stage: 2499 inhabitants give 0, 2500 give 1 and 10000
        // give 3.
        return town.population < 2500 ? 0 : town.population < 5000 ? 1 : town.population < 10000 ? 2 : 3;
    case 49:
    case 51:
        return 1;
    case 1:
    case 46:
        return YardSceneValue(town, 0);
    case kMonumentType:
        if (e.owner < g_World.merchantCount) return e.variant;
        return kMonumentVariants[town.letter % 40];
    case 30:
    case 47:
    case kWallPieceType:
        return e.variant;
    case 55:
    case 56:
        // The variant goes into the upper 16 bits and a fixed number into the lower: variant 2
        // gives 131072 + 255 = 131327.
        return e.variant * 65536 + 255;
    case 52:
    case 53:
        return e.variant * 65536 + 511;
    default:
        if (t >= kFirstHouseType && t <= kLastHouseType) {
            // The place within its group of three is the stage of a house: offset 4 gives stage 1.
            // While work remains, the stage is left at 0.
            const int32_t stage = static_cast<int32_t>(t - kFirstHouseType) % 3;
            return e.work ? e.variant * 65536 : e.variant * 65536 + stage;
        }
        return 0;
    }
}

int32_t YardSceneValue(const CTown& town, int32_t low) {
    // A plain yard's value is its low byte alone, as it always was.
    const uint32_t turn = YardOrientation(town.plotMap) == kYardTurned ? kYardTurned : 0;
    // The turn sits above bit 15 and low is cut to one byte, so a large or negative low cannot
    // spill into the turn.
    return static_cast<int32_t>(turn << 16 | (static_cast<uint32_t>(low) & 0xFF));
}

void ShowPlaced(const CTown& town, const BuildingEntry& e, uint32_t kind, int32_t value) {
    if (IsShown(town)) ViewNotify().ShownBuildingPlaced(e.x, e.y, kind, value, e.owner);
}

void ShowProgress(const CTown& town, const BuildingEntry& e, int32_t done, int32_t total) {
    if (IsShown(town)) ViewNotify().ShownBuildingProgress(e.x, e.y, done, total);
}

} // namespace construction

void CTown::EnqueueConstruction(uint16_t entry) {
    if (entry >= buildingCount) return;
    BuildingEntry& e = buildings[entry];
    e.next = kNoEntry;
    // link points at the place that holds the next index, either the head or some entry's next. An
    // empty queue and a filled one can then be extended by the same write.
    uint16_t* link = &constructionQueueHead;
    if (e.type < kFirstDefenceType) {
        // Ordinary buildings wait behind the first wall piece that another wall piece follows.
        uint16_t after = kNoEntry;
        // Ordinary buildings slip in between wall pieces. From A, W1, W2, W3 a new B gives A, W1,
        // B, W2, W3. The next one, C, finds W2 before W3 and lands behind W2, so a long wall does
        // not hold up everything else.
        ForEachInChain(*this, constructionQueueHead, [&](uint16_t i, BuildingEntry& b) {
            if (b.type == kWallPieceType && b.next < buildingCount &&
                buildings[b.next].type == kWallPieceType) {
                after = i;
                return false;
            }
            return true;
        });
        if (after != kNoEntry) {
            e.next = buildings[after].next;
            buildings[after].next = entry;
            return;
        }
    }
    // The step count ends the walk even if the chain should run in a circle.
    uint32_t steps = 0;
    while (*link < buildingCount && steps++ < buildingCount)
        link = &buildings[*link].next;
    *link = entry;
}

void CTown::AdvanceConstruction(int32_t w) {
    const bool besieged = (flags & TOWN_BESIEGED_LAND) != 0;
    const bool holdBombards = (flags & kTownFlagNoPortBombards) != 0;
    const bool shown = IsShown(*this);
    // link and e point into the entries themselves, so nothing called in this loop may make the
    // array grow or move.
    uint16_t* link = &constructionQueueHead;
    uint32_t steps = 0;
    // The day's work goes down the queue in order. With 12 points and entries needing 20, 3 and
    // 10, the first gets 5, the second is finished with 3, and the third gets the last 4.
    while (w > 0 && *link < buildingCount && steps++ < buildingCount) {
        const uint16_t i = *link;
        BuildingEntry& e = buildings[i];
        // A held entry keeps its place and uses up no work, so the builders go on to the ones
        // behind it.
        if ((besieged && IsOutsideWall(*this, e)) || (holdBombards && e.type == kFirstDefenceType)) {
            link = &e.next;
            continue;
        }
        const int32_t typeWork = e.type < kBuildingTypeCount ? kBuildingTypes[e.type].work : e.work;
        // More than 5 points left, or more than the day still has, means the entry cannot be
        // finished today. It gets its share and stays in the queue.
        if (e.work > kStepPerEntry || e.work > w) {
            const int32_t step = std::min(w, kStepPerEntry);
            e.work = static_cast<uint8_t>(e.work - step);
            w -= step;
            if (shown && e.type != 40) ShowProgress(*this, e, typeWork - e.work, typeWork);
            link = &e.next;
            continue;
        }
        w -= e.work;
        // The entry leaves the queue before Complete, which reuses its next link for another chain
        // or the free list. link stays where it is and now leads to the successor.
        e.work = 0;
        *link = e.next;
        e.next = kNoEntry;
        if (shown && e.type != 40) ShowProgress(*this, e, 100, 100);
        Complete(*this, i, false);
    }
}

void CTown::FinishAllConstructions() {
    uint32_t steps = 0;
    while (constructionQueueHead < buildingCount && steps++ < buildingCount) {
        const uint16_t i = constructionQueueHead;
        BuildingEntry& e = buildings[i];
        // The head moves on before Complete changes the entry's next link. Unlike the daily work,
        // this ignores sieges and held defences, so the whole queue is emptied.
        constructionQueueHead = e.next;
        e.next = kNoEntry;
        e.work = 0;
        Complete(*this, i, true);
    }
}

// ---- Defences ----

void CTown::BuildDefenceAt(uint32_t x, uint32_t y, uint32_t payer) {
    if (x > 255 || y > 255) return;
    const bool besieged = (flags & TOWN_BESIEGED_LAND) != 0;
    const bool onMap = static_cast<int32_t>(x) < plotMap.width && static_cast<int32_t>(y) < plotMap.height;
    const size_t cell = static_cast<size_t>(x) * static_cast<size_t>(plotMap.height) + y;
    uint16_t entry = kNoEntry;
    uint8_t newType = 0;
    // Only the low six bits are compared, so a cell value of 92 (64 + 28) matches too. Such a cell
    // gets a new entry; elsewhere a defence piece already standing there is upgraded.
    if (onMap && cell < plotMap.cells.size() && (plotMap.cells[cell] & 0x3F) == kPortBombardSite) {
        // With no free entry the array has to grow by 128, and the count must stay within 16 bits.
        if (freeBuildingHead >= buildingCount && buildingCount > 0xFFFF - 128) return;
        entry = AllocBuildingEntry();
        buildings[entry] = BuildingEntry{
            static_cast<uint8_t>(x), static_cast<uint8_t>(y), kTownOwner, kFirstDefenceType, kNoEntry, 0, 0};
        newType = kFirstDefenceType;
        EnqueueConstruction(entry);
        plotMap.MarkBuiltCells(x, y);
    } else {
        uint16_t* link = &defencesHead;
        uint32_t steps = 0;
        while (*link < buildingCount && steps++ < buildingCount) {
            const BuildingEntry& b = buildings[*link];
            // These three types can still be upgraded: 48 becomes 49, 50 becomes 51, and a wall
            // piece becomes 50. If none stands at the place, the call ends without any cost.
            if (b.x == x && b.y == y && (b.type == 48 || b.type == 50 || b.type == kWallPieceType)) break;
            link = &buildings[*link].next;
        }
        if (*link >= buildingCount) return;
        BuildingEntry& b = buildings[*link];
        // Under siege nobody works on the wall itself.
        if (besieged && b.type != 48) return;
        // The piece is taken off the defence chain before it is linked again, as its one next link
        // can serve a single chain.
        entry = *link;
        *link = b.next;
        b.next = kNoEntry;
        // A wall piece goes back to the builders as type 50 and returns to the defences through
        // Complete. The other two change type at once and stay among the defences.
        if (b.type == kWallPieceType) {
            b.type = 50;
            EnqueueConstruction(entry);
        } else {
            b.type = static_cast<uint8_t>(b.type + 1);
            PushOnChain(*this, defencesHead, entry);
        }
        newType = b.type;
        plotMap.changed = 1;
    }
    // Payment comes after the last early return, so a refused order costs nothing. The price is
    // that of the new type, which is known only now.
    PayDefenceMaterials(*this, newType, payer, kBuildingTypes[newType].money);
    BuildingEntry& e = buildings[entry];
    e.work = kBuildingTypes[newType].work;
    ++cannonCount;
    if (IsShown(*this)) {
        const bool queued = newType == 48 || newType == 50;
        // The value is 0 for a piece still in the queue and 1 for one that stands already.
        ShowPlaced(*this, e, 41, queued ? 0 : 1);
        if (queued)
            ShowProgress(*this, e, kBuildingTypes[newType].work - e.work, kBuildingTypes[newType].work);
    }
}

void CTown::AddGatePitchShoot(uint32_t x, uint32_t y, uint32_t payer) {
    uint16_t found = kNoEntry;
    ForEachInChain(*this, defencesHead, [&](uint16_t i, BuildingEntry& b) {
        // Only a finished gate takes a pitch shoot.
        if (b.x == x && b.y == y && b.work == 0 && (b.type == 55 || b.type == 56)) {
            found = i;
            return false;
        }
        return true;
    });
    if (found == kNoEntry) return;
    // Both gate orientations are charged as type 52. Without a finished gate at the place the
    // method has already returned, and nothing is paid.
    PayDefenceMaterials(*this, 52, payer, kBuildingTypes[52].money);
    BuildingEntry& e = buildings[found];
    // Type 55 becomes 52 and 56 becomes 53 right away, without passing through the queue. The 511
    // shown next is the number SceneValue gives for these two types.
    e.type = static_cast<uint8_t>(e.type - 3);
    ShowPlaced(*this, e, 47, e.variant * 65536 + 511);
    plotMap.changed = 1;
}

void CTown::FundConstructionMaterials(uint32_t x, uint32_t y, uint32_t merchant) {
    AddGatePitchShoot(x, y, merchant);
}
