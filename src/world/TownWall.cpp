// The town wall: planning an expansion stage from its traced path, ordering its pieces one by
// one, completing the stage (the inner wall comes down, the kontor owners contribute), and the
// first stage that a town has from its set-up.
#include <algorithm>
#include <vector>

#include "events/EventQueue.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/ScheduledEvent.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PlotGeometry.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TownConstructionSupport.h"
#include "world/World.h"

using namespace construction;

namespace {
constexpr uint8_t kGateUpRightType = 55;
constexpr uint8_t kGateUpLeftType = 56;
constexpr uint8_t kFirstWallDefence = 50;
constexpr uint8_t kWallSceneKind = 46;
constexpr uint8_t kGateSceneKind = 47;
constexpr uint32_t kConstructionExpense = 6;
constexpr uint32_t kContributionIncome = 2;
constexpr uint32_t kContributionDelay = 5120; // 20 days
constexpr uint8_t kLenderTown = 255;
// Counted in the same unit as a contribution's sum, which is a hundredth of the money that gets
// booked.
constexpr int32_t kContributionPerPoint = 500;

// Later stages get lower markers: stage 0 gives 255 and stage 3 gives 252. Planned pieces carry
// the marker in their owner field, so a greater owner means an older stage.
uint8_t StageMarker(uint32_t stage) {
    return static_cast<uint8_t>(255 - stage);
}

// Whether n entries can be had without the entry count passing 16 bits.
bool CanAllocateEntries(const CTown& t, uint32_t n) {
    // The walk over the free chain stops once n entries are found. Only the shortfall needs
    // growth, in steps of 128: with 1000 entries, 3 of them free and n = 10, the 7 missing ones
    // take one step, and 1128 still fits in 16 bits.
    uint32_t free = 0;
    ForEachInChain(t, t.freeBuildingHead, [&](uint16_t, const BuildingEntry&) { return ++free < n; });
    if (free >= n) return true;
    const uint32_t growth = 128;
    return t.buildingCount + growth * ((n - free + growth - 1) / growth) <= 0xFFFF;
}

// The ground of a new piece: a gate (or a gate with pitch shoot) takes two more 2 x 2 blocks
// along its line and refits the ground on its outer side.
void MarkPieceGround(CPlotMap& map, uint32_t x, uint32_t y, uint32_t type) {
    // A type 53 piece at (40, 30) marks blocks at (39, 28), (38, 26) and (40, 30); type 52 mirrors
    // this to the right. A plain wall piece marks just the block at its anchor.
    if (type != kWallPieceType) {
        if (type == kGateUpLeftType || type == 53) {
            map.MarkWallPieceCells(x - 1, y - 2);
            map.MarkWallPieceCells(x - 2, y - 4);
        } else {
            map.MarkWallPieceCells(x + 1, y - 2);
            map.MarkWallPieceCells(x + 2, y - 4);
        }
        // Types 52 and 53 are fitted as the gates 55 and 56 that they belong to.
        map.SetGateFitBits(x, y, type == 52 ? kGateUpRightType : type == 53 ? kGateUpLeftType : type);
    }
    map.MarkWallPieceCells(x, y);
}

// Takes every piece of an older stage (marker above `marker`) out of a chain, gives its ground
// back and frees it; the freed anchors are collected for the fit-bit upkeep.
void RemoveOlderPieces(CTown& t, uint16_t& head, uint8_t marker, std::vector<PlotCell>& freed) {
    // Holds the address of the link leading to the current entry, so the head and inner entries
    // are unlinked the same way. After a removal it already leads to the next entry and must not
    // be advanced.
    uint16_t* link = &head;
    uint32_t steps = 0;
    while (*link < t.buildingCount && steps++ < t.buildingCount) {
        const uint16_t i = *link;
        BuildingEntry& e = t.buildings[i];
        // Keeps whatever lies outside types 50 to 56, and pieces of the given stage or a later
        // one. With marker 253 (stage 2), a piece with owner 254 goes and one with 253 stays.
        if (e.type < kFirstWallDefence || e.type > kGateUpLeftType || e.owner <= marker) {
            link = &e.next;
            continue;
        }
        *link = e.next;
        // The ground and the anchor are read from the entry, so both are dealt with before the
        // entry is freed.
        t.plotMap.ReleasePlot(e.x, e.y, e.type, e.variant);
        freed.push_back(PlotCell{e.x, e.y});
        t.ReleaseBuildingEntry(i);
    }
}

bool HasDefenceAt(const CTown& t, uint8_t x, uint8_t y, uint8_t type) {
    bool found = false;
    ForEachInChain(t, t.defencesHead, [&](uint16_t, const BuildingEntry& b) {
        found = b.x == x && b.y == y && b.type == type;
        return !found;
    });
    return found;
}

// Every kontor owner of a town whose Lord Mayor is a council member pays for the new wall by
// the value of his buildings there, at most 500 per defence point, within 20 days.
void AskContributions(CTown& t) {
    CWorld& w = g_World;
    if (t.IsLordMayorMerchant()) return;
    // The complement of the two lowest bits picks the council seat: a lordMayor ending in binary
    // 01 gives member 2.
    const uint32_t member = (~static_cast<uint32_t>(t.lordMayor)) & 3;
    // With 20 defence points the cap is 10000, which is 1000000 in booked money.
    const int32_t cap = kContributionPerPoint * static_cast<int32_t>(t.defenceStrength);
    uint32_t steps = 0;
    for (uint32_t k = t.kontorChainHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        const CKontor& kontor = w.kontors[k];
        // Advanced before the checks below, so that a continue cannot keep the loop on the same
        // kontor.
        k = kontor.nextInTown;
        const uint32_t owner = kontor.owner;
        if (owner >= w.merchantCount) continue;
        int32_t sum = 0;
        auto add = [&](uint16_t, const BuildingEntry& b) {
            // The division drops the remainder building by building: 250 and 199 add 2 + 1 = 3,
            // not 4.
            if (b.type < kBuildingTypeCount) sum += kBuildingTypes[b.type].money / 100;
            return true;
        };
        ForEachInChain(t, kontor.firstBusiness, add);
        ForEachInChain(t, kontor.firstHouse, add);
        sum = std::min(sum, cap);
        if (sum <= 0) continue;
        CMerchant& m = w.merchants[owner];
        const int32_t amount = sum * 100;
        // Only owners with aiKind 0 get a letter; the event and the bookings below apply to the
        // other owners too.
        if (m.aiKind == 0) {
            PlayerMessage letter;
            letter.type = BRIEFSINN_STADTMAUER_ZAHLEN;
            letter.subject = t.index;
            const WallContributionLetter share{m.familyName, m.firstName, t.councilFamilyNames[member],
                                               t.councilFirstNames[member], static_cast<uint16_t>(sum)};
            share.WriteTo(letter);
            g_MessageQueue.Post(static_cast<int32_t>(owner), letter);
        }
        if (ScheduledEvent* e = g_EventQueue.Schedule(w.tick + kContributionDelay, EREIGNIS_KREDITE)) {
            e->SetU32(8, static_cast<uint32_t>(amount));
            // Rounds down to a multiple of 256 ticks, the start of the current day: tick 1000
            // becomes 768.
            e->SetU32(12, w.tick & ~0xFFu);
            e->SetU8(16, kLenderTown);
            e->SetU8(17, static_cast<uint8_t>(owner));
            e->SetU8(20, t.index);
        }
        m.totalMiscExpenses += amount;
        t.BookAmount(amount, kContributionIncome);
    }
}

// The last piece of a stage is under way: the older wall comes down and the new one counts.
void CompleteWallStage(CTown& t, uint8_t marker) {
    // Collects the anchors from both chains, because older pieces may be standing already or still
    // be queued for construction.
    std::vector<PlotCell> freed;
    RemoveOlderPieces(t, t.defencesHead, marker, freed);
    RemoveOlderPieces(t, t.constructionQueueHead, marker, freed);
    t.buildingFlags |= TB_WALL_STAGE_DONE;
    t.plotMap.MarkInsideWall();
    t.RecountAllDefences();

    // A queued pitch shoot whose gate came down has nothing left to stand on.
    uint16_t* link = &t.constructionQueueHead;
    uint32_t steps = 0;
    while (*link < t.buildingCount && steps++ < t.buildingCount) {
        const uint16_t i = *link;
        BuildingEntry& e = t.buildings[i];
        // A shoot's type plus 3 is the type of its gate (52 to 55, 53 to 56), and both share one
        // anchor. The test has to follow the removals above, or it would still find gates that are
        // coming down.
        if ((e.type == 52 || e.type == 53) && !HasDefenceAt(t, e.x, e.y, static_cast<uint8_t>(e.type + 3))) {
            *link = e.next;
            t.ReleaseBuildingEntry(i);
            continue;
        }
        link = &e.next;
    }

    AskContributions(t);

    CPlotMap& map = t.plotMap;
    for (const PlotCell& c : freed)
        map.SetFitBitsAround(c.x, c.y, 0);
    // Steps in from the far edge in strides of 18: a map of width 100 refreshes at 88, 70, 52, 34
    // and 16.
    for (int32_t x = map.width - 12; x > 12; x -= 18)
        map.RefreshLargeFitBits(x);
}
} // namespace

void CTown::PlanTownWall(ConstructionQuote& q) const {
    // The cursor only looks: the trace runs on a copy, since it may mark cells of the map.
    CPlotMap copy = plotMap;
    WallPieceList list;
    // On entry q.type is kWallPieceType plus the stage number. It is reset to plain kWallPieceType
    // further down, so the stage must be read before that.
    copy.TraceWallStage(static_cast<uint32_t>(q.type) - kWallPieceType, list);
    const int32_t n = static_cast<int32_t>(list.count);
    // Needs grow with the number of pieces: 40 pieces take 475, 46, 46 and 6 of the four
    // materials.
    const int32_t need[kConstructionMaterials] = {10 * n + 75, n + 6, n + 6, 6};
    q.materialCost = 0;
    for (uint32_t m = 0; m < kConstructionMaterials; ++m) {
        q.need[m] = need[m];
        q.have[m] = 0;
        q.missing[m] = need[m];
        q.materialCost += static_cast<int32_t>(GetUnitPrice(*this, kMaterialGoods[m]) *
                                               static_cast<float>(need[m] * kMaterialUnits[m]));
    }
    q.totalCost = 200 * n + q.materialCost + 1200;
    // Integer division, so 40 pieces give 1150 / 30 = 38 days.
    q.days = (25 * n + 150) / 30;
    q.type = kWallPieceType;
    q.merchant = lordMayor;
    // Set without looking at cash or stock; the whole need is listed as missing above.
    q.canPay = q.materialsOk = q.allowed = 1;
    q.status = 0;
    if (!IsShown(*this)) return;
    std::vector<SiteMarker> markers;
    for (uint32_t i = 0; i < list.count; ++i) {
        const WallPiece& p = list.pieces[i];
        // A temporary entry that joins no chain; it exists only so that the marker can be derived
        // from it.
        markers.push_back(WallSiteMarker(BuildingEntry{p.x, p.y, 255, p.kind, 0xFFFF, 0, p.variant}));
    }
    ViewNotify().ShownSiteMarkers(markers);
}

SiteMarker CTown::WallSiteMarker(const BuildingEntry& e) const {
    return SiteMarker{e.x, e.y, SceneKind(*this, e), SceneValue(*this, e)};
}

void CTown::ShowWallPlanMarkers() const {
    if (!IsShown(*this)) return;
    std::vector<SiteMarker> markers;
    ForEachInChain(*this, wallPlanHead, [&](uint16_t, const BuildingEntry& e) {
        if (e.type < kBuildingTypeCount) markers.push_back(WallSiteMarker(e));
        return true;
    });
    ViewNotify().ShownSiteMarkers(markers);
}

bool CTown::PlanWallStage(uint32_t stage) {
    // A wallPlanHead below buildingCount means that an earlier plan still has pieces to order, so
    // at most one stage is planned at a time.
    if (stage > 3 || wallPlanHead < buildingCount || !plotMap.IsWallStageStartInside(stage)) return false;
    WallPieceList list;
    plotMap.TraceWallStage(stage, list);
    // Room for the whole stage is checked before the first entry is taken, so a stage is never
    // planned in part.
    if (!CanAllocateEntries(*this, list.count)) return false;
    for (uint32_t i = 0; i < list.count; ++i) {
        const WallPiece& p = list.pieces[i];
        const uint16_t e = AllocBuildingEntry();
        buildings[e] = BuildingEntry{
            p.x, p.y, StageMarker(stage), p.kind, wallPlanHead, kBuildingTypes[p.kind].work, p.variant};
        // Each piece goes to the front, so the chain runs opposite to the trace and the last
        // traced piece comes first.
        wallPlanHead = e;
        plotMap.OccupyPlot(p.x, p.y, false, p.kind, 0);
    }
    plotMap.wallStageStart[stage] = PlotSite{255, 255};
    return true;
}

// Moves one piece from the plan to the construction queue, settles its materials and cost, and
// completes the stage when the plan runs empty. Until the quote succeeds, the plan is left
// unchanged.
void CTown::OrderNextWallPiece(uint32_t merchant, bool gatePiece) {
    CWorld& w = g_World;
    if ((flags & TOWN_BESIEGED_LAND) || merchant >= w.merchantCount) return;
    CKontor* kontor = w.GetOrCreateKontor(merchant, index, false);
    if (!kontor) return;
    uint16_t* link = &wallPlanHead;
    uint32_t steps = 0;
    // Skips pieces of the unwanted sort: with gatePiece true it passes over plain wall pieces,
    // with false over everything else.
    while (*link < buildingCount && steps++ < buildingCount &&
           (buildings[*link].type == kWallPieceType) == gatePiece)
        link = &buildings[*link].next;
    if (*link >= buildingCount) return;
    const uint16_t i = *link;
    ConstructionQuote q;
    q.type = buildings[i].type;
    q.merchant = static_cast<uint16_t>(merchant);
    if (!QuoteConstruction(q)) return;

    *link = buildings[i].next;
    EnqueueConstruction(i);

    CMerchant& m = w.merchants[merchant];
    for (uint32_t k = 0; k < kConstructionMaterials; ++k) {
        const uint32_t good = kMaterialGoods[k];
        const int32_t need = q.need[k] * kMaterialUnits[k];
        int32_t rest = need;
        kontor->WithdrawMaterial(good, rest);
        // WithdrawMaterial leaves in rest what the kontor could not supply. With a need of 10 and
        // a rest of 4, the merchant is credited for 6.
        const int32_t given = BaseValue(good, need - rest);
        m.cash += given;
        m.totalSales += given;
    }
    BookAmount(q.totalCost, kConstructionExpense);
    for (uint32_t k = 0; k < kConstructionMaterials; ++k) {
        int32_t& stock = goods.stock[kMaterialGoods[k]];
        // The missing part comes out of the town's stock, which stops at zero: 8 missing from a
        // stock of 5 leaves 0.
        stock = std::max(stock - q.missing[k] * kMaterialUnits[k], 0);
    }

    const BuildingEntry& e = buildings[i];
    MarkPieceGround(plotMap, e.x, e.y, e.type);
    if (IsShown(*this)) {
        ShowPlaced(*this, e, SceneKind(*this, e), SceneValue(*this, e));
        ShowProgress(*this, e, 0, e.work);
    }
    // The owner field still tells which stage this was, and CompleteWallStage uses it to separate
    // old pieces from new.
    if (wallPlanHead >= buildingCount) CompleteWallStage(*this, e.owner);
}

void CTown::AddWallPiece(uint32_t x, uint32_t y, uint8_t variant) {
    // Coordinates are stored in single bytes, so larger ones are refused rather than wrapped.
    if (x > 255 || y > 255 || !CanAllocateEntries(*this, 1)) return;
    const uint16_t e = AllocBuildingEntry();
    buildings[e] = BuildingEntry{
        static_cast<uint8_t>(x), static_cast<uint8_t>(y), kTownOwner, kWallPieceType, kNoEntry, 0, variant};
    PushOnChain(*this, defencesHead, e);
    // A plain wall piece is worth one defence point; AddGatePiece adds three.
    defenceStrength = static_cast<uint16_t>(defenceStrength + 1);
    if (IsShown(*this)) ShowPlaced(*this, buildings[e], kWallSceneKind, variant);
}

void CTown::AddGatePiece(const WallPiece& piece) {
    if (piece.kind != kGateUpRightType && piece.kind != kGateUpLeftType) return;
    if (!CanAllocateEntries(*this, 1)) return;
    const uint16_t e = AllocBuildingEntry();
    buildings[e] = BuildingEntry{piece.x, piece.y, kTownOwner, piece.kind, kNoEntry, 0, piece.variant};
    PushOnChain(*this, defencesHead, e);
    defenceStrength = static_cast<uint16_t>(defenceStrength + 3);
    // The variant sits in the upper 16 bits above a lower half of all ones: variant 2 gives
    // 196607.
    if (IsShown(*this)) ShowPlaced(*this, buildings[e], kGateSceneKind, piece.variant * 65536 + 65535);
}

// Puts stage 0 straight into the defences chain with no work left, passing by the plan, the queue
// and the costs. Each piece has its ground marked before its entry is added.
void CTown::BuildInitialWall() {
    if (!plotMap.IsWallStageStartInside(0)) return;
    WallPieceList list;
    plotMap.TraceWallStage(0, list);
    for (uint32_t i = 0; i < list.count; ++i) {
        const WallPiece& p = list.pieces[i];
        MarkPieceGround(plotMap, p.x, p.y, p.kind);
        if (p.kind == kWallPieceType)
            AddWallPiece(p.x, p.y, p.variant);
        else
            AddGatePiece(p);
    }
    plotMap.wallStageStart[0] = PlotSite{255, 255};
}
