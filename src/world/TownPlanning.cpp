// A town that no human rules runs its own affairs: the citizens' petitions to the council, the
// town's building programme, the council's orders for the defences, and the sites the town
// looks for (wells, mines) with the church's return to the builders. Every decision of the
// deciding machine travels as a game command, so every peer applies the same result.
#include <algorithm>
#include <cstdint>

#include "Rand.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "commands/handlers/ConstructionCommands.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PlotGeometry.h"
#include "world/Town.h"
#include "world/TownConstructionSupport.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace construction;

namespace {
// A petition is aimed 14 days ahead, inside this 30-day window, so the meeting it brings about
// normally stops RaisePetitions from asking again until it has passed.
constexpr uint32_t kMeetingLead = 30 * TICKS_PER_DAY;
constexpr uint32_t kPetitionDelay = 14 * TICKS_PER_DAY;
constexpr uint32_t kExtensionDelay = 7 * TICKS_PER_DAY;
constexpr uint8_t kIssueWall = 1;
constexpr uint8_t kIssueGuard = 2;
constexpr uint8_t kIssueTaxes = 3;
constexpr uint8_t kNoIssue = 0;
constexpr uint8_t kRepairDockType = 1;
constexpr uint8_t kWeaponsmithType = 3;
constexpr uint8_t kChurchType = 31;
constexpr uint8_t kTownHallType = 32;
constexpr uint8_t kArmouryType = 33;
constexpr uint8_t kMarketHallType = 35;
constexpr uint8_t kTavernType = 36;
constexpr uint8_t kWellType = 40;
constexpr uint8_t kMineType = 47;
constexpr uint8_t kPortBombardType = 48;
constexpr uint8_t kHarbourCannonType = 49;
constexpr uint8_t kGateBombardType = 50;
constexpr uint8_t kGateCannonType = 51;
// The two gate directions. Subtracting 3 from either gives 52 or 53, the types OrderPitchShoot
// asks for, so these numbers must keep that distance.
constexpr uint8_t kGateUpRight = 55;
constexpr uint8_t kGateUpLeft = 56;
constexpr uint8_t kMerchantHouseType = 21;
constexpr uint8_t kGabledHouseType = 24;
constexpr uint8_t kHalfTimberedType = 27;
// A bit in the town's flags, not a count: PlaceMine sets it when the search finds no cell, and
// from then on returns before searching.
constexpr uint32_t kNoMineSite = 0x1000000;
constexpr uint8_t kMineSceneKind = 95;
constexpr uint8_t kMineCell = 11;
constexpr uint8_t kChurchWork = 250;
constexpr uint8_t kMineWork = 50;
constexpr uint32_t kWallOrdersPerDay = 12;

// Walks the town's scheduled council meetings; f returns true to stop.
template <class F> bool AnyCouncilMeeting(uint32_t town, F&& f) {
    const CEventQueue& q = g_EventQueue;
    // The step count ends the walk after one queue's worth of events, even if the links formed a
    // loop.
    uint32_t guard = 0;
    for (uint16_t s = q.GetHead(); s != EVENT_NONE && guard++ < q.GetCapacity();) {
        const ScheduledEvent* e = q.GetEvent(s);
        if (!e) break;
        // Byte 12 of a council event holds the town and byte 13 the issue; RequestExtensionMeeting
        // reads the latter.
        if (e->type == EREIGNIS_STADTRATSSITZUNG && e->U8(12) == town && f(*e)) return true;
        s = e->next;
    }
    return false;
}

bool InChain(const CTown& t, uint32_t head, uint8_t type) {
    bool found = false;
    // The callback returns true to go on, so the walk stops at the first match and found keeps
    // that result. An empty chain leaves it false.
    ForEachInChain(t, head, [&](uint16_t, const BuildingEntry& b) {
        found = b.type == type;
        return !found;
    });
    return found;
}

// The builder of an order the council gives: the Lord Mayor when he is a merchant, else the
// town itself.
uint8_t CouncilBuilder(const CTown& t) {
    return t.IsLordMayorMerchant() ? t.lordMayor : TOWN_BUILDER;
}

// Finds a free meeting day from the wished delay onwards and sends the matter as a command; the
// town itself is not changed here.
void PostCouncilMatter(const CTown& t, uint32_t delay, uint8_t issue, uint8_t value, uint8_t flag) {
    const uint32_t due = FindFreeMeetingDay(g_EventQueue, g_World.tick + delay, t.index);
    g_Session.SendCommand(MakeCouncilMatterCommand(due, 0, t.index, issue, value, flag, 255));
}

// Orders materials for a building of the type, r/32 of what it needs.
void OrderMaterials(const CTown& t, uint32_t type, int32_t r) {
    // The division drops the remainder: r = 32 gives 200, 24 gives 150 and 37 gives 231. Bricks
    // and timber are scaled by a further 10, iron goods are not.
    const int32_t f = r * 200 / 32;
    const BuildingTypeInfo& info = kBuildingTypes[type];
    g_Session.SendCommand(MakeAddBuildingMaterialsCommand(t.index, false, info.material[MAT_BRICKS] * f * 10,
                                                          info.material[MAT_TIMBER] * f * 10,
                                                          info.material[MAT_IRON_GOODS] * f));
}

bool HumanHasHomeTown(uint32_t town) {
    const CWorld& w = g_World;
    for (uint32_t i = 0; i < w.merchantCount; ++i)
        if (w.merchants[i].aiKind == 0 && w.merchants[i].homeTown == town) return true;
    return false;
}

// One coordinate of the well search's start, kept within the grid.
int32_t WellCoordinate(int32_t c, int32_t o, int32_t n) {
    // The result must stay between 2 and n - 2. With n = 100, c = 50 and o = 25 give 75 directly.
    // For c = 20 and o = -25 the sum is too low, so o & 255 = 231, which modulo 96 is 39, and the
    // result is 41. For c = 90 and o = 25 it is too high: 165 modulo 96 is 69, giving 71. The mask
    // makes a negative offset positive before the modulo, and n must be at least 5 or the divisor
    // is not positive.
    if (c + o < 2) return ((o & 255) % (n - 4)) + 2;
    if (c + o + 2 > n) return (((c + 3 * o) & 255) % (n - 4)) + 2;
    return c + o;
}
} // namespace

// ---- Petitions ----

void CTown::RaisePetitions() {
    const uint32_t tick = g_World.tick;
    if (static_cast<int64_t>(tick) < setupStamp) return;
    // A meeting about any matter within the lead time blocks a petition, so the council is not
    // asked for two things at once.
    if (AnyCouncilMeeting(index, [&](const ScheduledEvent& e) { return e.due - tick < kMeetingLead; }))
        return;

    // The three causes compete by urgency. A later one must be strictly more urgent than the one
    // held, so on a tie the earlier check wins: guard, then wall, then taxes.
    uint8_t issue = kNoIssue;
    uint32_t urgency = 0;
    if (population > 0) {
        // Unit type 0 is left out of the sum. With a limit of 20, 15 units and 4000 citizens, g is
        // 10000 / 4000 = 2 and the urgency 2; a guard exactly at its limit gives g = 0 and the
        // highest urgency, 4.
        const uint32_t units = guardUnits[1] + guardUnits[2] + guardUnits[3];
        // Unsigned on purpose: a guard above its limit asks for nothing.
        const uint32_t g = (guardLimit * 2000u - units * 2000u) / static_cast<uint32_t>(population);
        if (g < 4) {
            issue = kIssueGuard;
            urgency = 4 - g;
        }
    }
    // A head at or beyond buildingCount means an empty chain, so this asks for a wall only while
    // no piece is planned. The threshold differs by town: index 7 needs more than 17 units of
    // production outside.
    if (wallPlanHead >= buildingCount && productionTotal > 0 &&
        static_cast<int32_t>(productionTotal) - productionInside > static_cast<int32_t>(index % 5) + 15) {
        // Quarters of the production that lie inside, rounded down: 30 of 60 gives 2 and an
        // urgency of 2, while everything inside gives 4 and no petition.
        const int32_t inside = productionInside * 4 / static_cast<int32_t>(productionTotal);
        if (inside < 4 && static_cast<uint32_t>(4 - inside) > urgency) {
            issue = kIssueWall;
            urgency = static_cast<uint32_t>(4 - inside);
        }
    }
    const uint32_t rate = GetTaxRate();
    // The urgency grows with the square of the rate: 10 gives 5 and no petition, 11 gives 6 and an
    // urgency of 1, 12 gives 7 and an urgency of 2. As the last check it need not store its
    // urgency.
    const uint32_t t = rate * rate / 20;
    if (t > 5 && t - 5 > urgency) issue = kIssueTaxes;
    if (issue == kNoIssue) return;
    PostCouncilMatter(*this, kPetitionDelay, issue, issue == kIssueTaxes ? 10 : 0, 0);
}

void CTown::RequestExtensionMeeting() {
    // A further wall is worth a meeting only when no wall piece is still planned and the start of
    // stage 2 lies inside the grid.
    if (g_World.startedWithDate || wallPlanHead < buildingCount || !plotMap.IsWallStageStartInside(2)) return;
    // Unlike in RaisePetitions, a wall meeting at any future date counts here, while meetings on
    // other issues do not block the request.
    if (AnyCouncilMeeting(index, [](const ScheduledEvent& e) { return e.U8(13) == kIssueWall; })) return;
    PostCouncilMatter(*this, kExtensionDelay, kIssueWall, 0, 1);
}

// ---- The building programme ----

void CTown::PlanHouse(uint8_t type) {
    // Result 55 from PlanConstruction is the one answer that leads to a request for a larger wall;
    // any other result is dropped, and the house is tried again on a later turn.
    if (PlanConstruction(type, 0) == 55) RequestExtensionMeeting();
}

void CTown::RunBuildingProgramme() {
    const CWorld& w = g_World;
    const bool hanseatic = (flags & TOWN_HANSEATIC) != 0;
    // The jobs are spread over an eight-day cycle, one kind a day, so one call does one job at
    // most. Remainder 2 has no job and ends in the default case.
    switch (w.dayOfYear % 8) {
    case 0: {
        if (wallPlanHead >= buildingCount) return;
        uint8_t builder = TOWN_BUILDER;
        if (IsLordMayorMerchant()) {
            builder = lordMayor;
        } else {
            // Without a merchant as Lord Mayor, the first kontor owner in the chain with bit 4 of
            // aiKind set builds the wall; if none is found, the town stays the builder.
            uint32_t steps = 0;
            for (uint32_t k = kontorChainHead; k < w.kontorCapacity && steps++ < w.kontorCapacity;
                 k = w.kontors[k].nextInTown) {
                const uint32_t owner = w.kontors[k].owner;
                if (owner < w.merchantCount && (w.merchants[owner].aiKind & 4)) {
                    builder = static_cast<uint8_t>(owner);
                    break;
                }
            }
        }
        // The command names no piece, so twelve equal commands ask for the next piece twelve
        // times. Anything else at the head of the plan, such as a gate, gets a single order with
        // the last argument true. The head is read once, before the commands are sent.
        const bool wallPiece = buildings[wallPlanHead].type == kWallPieceType;
        const GameCommand c = MakeNextWallPieceCommand(builder, index, !wallPiece);
        for (uint32_t i = 0; i < (wallPiece ? kWallOrdersPerDay : 1); ++i)
            g_Session.SendCommand(c);
        return;
    }
    case 1: {
        // Outside the Hanseatic towns some vacancy is wanted: 97 rich citizens call for 100
        // places. A merchant house already in the queue holds back another until it has left the
        // queue.
        const int32_t need = hanseatic ? classes[CLASS_RICH] : classes[CLASS_RICH] * 100 / 97;
        if (housing[CLASS_RICH] < need && !InChain(*this, constructionQueueHead, kMerchantHouseType))
            PlanHouse(kMerchantHouseType);
        return;
    }
    case 3: {
        // The same rule with a reserve in both kinds of town: 960 wealthy citizens need 969 places
        // in a Hanseatic town and 1000 elsewhere.
        const int32_t need = classes[CLASS_WEALTHY] * 100 / (hanseatic ? 99 : 96);
        if (housing[CLASS_WEALTHY] < need && !InChain(*this, constructionQueueHead, kGabledHouseType))
            PlanHouse(kGabledHouseType);
        return;
    }
    case 4:
        RunPublicBuildingStep();
        return;
    case 5: {
        // The poor get the largest reserve: 950 of them need 969 places in a Hanseatic town and
        // 1000 elsewhere.
        const int32_t need = classes[CLASS_POOR] * 100 / (hanseatic ? 98 : 95);
        if (housing[CLASS_POOR] < need && !InChain(*this, constructionQueueHead, kHalfTimberedType))
            PlanHouse(kHalfTimberedType);
        return;
    }
    case 6: {
        // One well serves 500 citizens. With a population of 1200, two wells cover 1000 and a
        // third is ordered; three cover 1500 and the step ends. Widening to 64 bits keeps the
        // product from overflowing.
        if (hanseatic || static_cast<int64_t>(wellCount) * 500 >= population) return;
        uint32_t x = 0, y = 0;
        if (!FindNextWellSite(x, y)) return;
        g_Session.SendCommand(MakeConstructCommand(false, CouncilBuilder(*this), index,
                                                   static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                                   kWellType, 0));
        return;
    }
    case 7:
        RunDefenceStep();
        return;
    default:
        return;
    }
}

void CTown::RunPublicBuildingStep() {
    // The church comes last in the order below, so once it stands there is nothing left to choose.
    if (buildingFlags & TB_CHURCH) return;
    uint8_t type = 0;
    if (!(buildingFlags & TB_MARKET_HALL))
        type = kMarketHallType;
    else if (!(buildingFlags & TB_TOWN_HALL))
        type = kTownHallType;
    else if (!(buildingFlags & TB_WEAPONSMITH))
        type = kWeaponsmithType;
    else if (!(buildingFlags & TB_ARMOURY))
        type = kArmouryType;
    else if (buildingFlags & TB_WALL_STAGE_DONE)
        type = !(buildingFlags & TB_TAVERN)        ? kTavernType
               : !(buildingFlags & TB_REPAIR_DOCK) ? kRepairDockType
                                                   : kChurchType;
    // Type stays 0 only when the four buildings before the wall stand but no stage is done;
    // tavern, repair dock and church wait for that stage.
    if (type == 0) {
        // No wall stage is complete: plan the first one, or gather materials for its gates.
        if (plotMap.IsWallStageStartInside(0)) {
            g_Session.SendCommand(MakePlanWallStageCommand(0, index));
            return;
        }
        // r lies between 37 and 68, so OrderMaterials works with factors from 231 to 425.
        OrderMaterials(*this, kGateUpRight, static_cast<int32_t>(crt::rand() % 32) + 37);
        return;
    }
    // Materials are ordered only after a successful plan. Here r lies between 24 and 39, giving
    // factors from 150 to 243.
    if (PlanConstruction(type, 0) != 0) return;
    OrderMaterials(*this, type, static_cast<int32_t>(crt::rand() % 16) + 24);
}

void CTown::RunDefenceStep() {
    const CWorld& w = g_World;
    // This step runs on day 7 of each eight-day cycle, and each cycle serves the towns whose index
    // has the same low four bits. Town 3 gets its turn on days 31, 159 and 287; towns 3 and 19
    // share them.
    if (((w.dayOfYear >> 3) & 15) != (index & 15u)) return;
    // The number of poor citizens serves as a changing pick among seven cases, and a negative
    // count is treated as 0. Cases 0 and 1 share one action, as do 3 and 4, which makes those
    // twice as likely.
    uint32_t k = static_cast<uint32_t>(std::max(classes[CLASS_POOR], 0)) % 7;
    // A Hanseatic town that is home to a human player drops the pick and keeps to its gate
    // defences.
    if ((flags & TOWN_HANSEATIC) && HumanHasHomeTown(index)) k = 0;
    const bool besieged = (flags & TOWN_BESIEGED_LAND) != 0;
    switch (k) {
    case 0:
    case 1:
        if (!besieged && !InChain(*this, constructionQueueHead, kGateBombardType)) PlanGateDefences();
        return;
    case 2:
        if (!besieged && InChain(*this, defencesHead, kGateBombardType)) PlanGateDefences();
        return;
    case 3:
    case 4:
        if (!InChain(*this, constructionQueueHead, kPortBombardType)) PlanConstruction(kPortBombardType, 0);
        return;
    case 5:
        if (!InChain(*this, defencesHead, kHarbourCannonType)) OrderBombardUpgrade();
        return;
    default: {
        bool gate = false;
        ForEachInChain(*this, defencesHead, [&](uint16_t, const BuildingEntry& b) {
            gate = b.type >= kGateUpRight && b.type <= kGateUpLeft;
            return !gate;
        });
        if (gate) OrderPitchShoot();
        return;
    }
    }
}

// ---- The council's orders for the defences ----

void CTown::OrderBombardUpgrade() {
    ForEachInChain(*this, defencesHead, [&](uint16_t, const BuildingEntry& b) {
        if (b.type != kPortBombardType) return true;
        g_Session.SendCommand(
            MakeConstructCommand(false, CouncilBuilder(*this), index, b.x, b.y, kGateCannonType, 0));
        return false;
    });
}

bool CTown::OrderGateBombardAt(int32_t x, int32_t y) {
    // Callers add offsets to a gate's position, so the result can fall below 0 or above 255,
    // outside what the command's coordinates can hold.
    if (x < 0 || y < 0 || x > 255 || y > 255) return false;
    bool posted = false;
    // An order goes out only where a wall piece stands exactly on the wanted cell; the return
    // value tells the caller whether to try its next choice.
    ForEachInChain(*this, defencesHead, [&](uint16_t, const BuildingEntry& b) {
        if (b.type != kWallPieceType || b.x != x || b.y != y) return true;
        g_Session.SendCommand(
            MakeConstructCommand(false, CouncilBuilder(*this), index, b.x, b.y, kGateBombardType, 0));
        posted = true;
        return false;
    });
    return posted;
}

void CTown::OrderPitchShoot() {
    ForEachInChain(*this, defencesHead, [&](uint16_t, const BuildingEntry& b) {
        // Takes the first finished gate in the chain. Type 55 becomes an order for 52 and 56 one
        // for 53, with the gate's variant passed on.
        if (b.work != 0 || (b.type != kGateUpRight && b.type != kGateUpLeft)) return true;
        g_Session.SendCommand(MakeConstructCommand(false, CouncilBuilder(*this), index, b.x, b.y,
                                                   static_cast<uint8_t>(b.type - 3), b.variant));
        return false;
    });
}

void CTown::PlanGateDefences() {
    // The owner byte of a defence piece is compared as a stage mark here. The starting limit is
    // 255, 254 or 253, depending on which stage still starts inside the grid.
    uint8_t m = plotMap.IsWallStageStartInside(1) ? 255 : plotMap.IsWallStageStartInside(2) ? 254 : 253;
    bool posted = false;
    // The newest stage's gates first get a bombard beyond their far end...
    ForEachInChain(*this, defencesHead, [&](uint16_t, const BuildingEntry& b) {
        if (b.owner > m) return true;
        // The limit drops to each lower mark met on the way, whatever the piece's type, and the
        // two later walks use the value this one leaves behind.
        m = b.owner;
        // For a gate going up-right at (40, 60) the far cell is (43, 54) and the near one, tried
        // in the second walk, (39, 62). A gate going up-left mirrors the x offsets.
        // BuildTypeOverlayMask uses the same offsets, so both places must change together.
        if (b.type == kGateUpRight) posted = OrderGateBombardAt(b.x + 3, b.y - 6);
        if (b.type == kGateUpLeft) posted = OrderGateBombardAt(b.x - 3, b.y - 6);
        return !posted;
    });
    if (posted) return;
    // ...then one before them...
    ForEachInChain(*this, defencesHead, [&](uint16_t, const BuildingEntry& b) {
        if (b.owner > m) return true;
        if (b.type == kGateUpRight) posted = OrderGateBombardAt(b.x - 1, b.y + 2);
        if (b.type == kGateUpLeft) posted = OrderGateBombardAt(b.x + 1, b.y + 2);
        return !posted;
    });
    if (posted) return;
    // ...and then a gate bombard becomes a gate cannon.
    ForEachInChain(*this, defencesHead, [&](uint16_t, const BuildingEntry& b) {
        if (b.type != kGateBombardType || b.owner > m) return true;
        g_Session.SendCommand(
            MakeConstructCommand(false, CouncilBuilder(*this), index, b.x, b.y, kGateCannonType, 0));
        return false;
    });
}

// ---- Sites ----

bool CTown::FindNextWellSite(uint32_t& x, uint32_t& y) const {
    const int32_t w = plotMap.width, h = plotMap.height;
    // The search wraps within four cells of the border: a smaller grid has no room for a well.
    if (w < 5 || h < 5) return false;
    // The number of wells picks the direction and ring. Counts 0 and 2 both give k = 1, count 1
    // gives 0, and from there on k is one less than the count.
    const int32_t k = wellCount == 0 ? 1 : wellCount - 1;
    int32_t dx, dy;
    // The low three bits of k choose one of eight directions: 0 and 1 run along y, 2 and 3 along
    // x, and 4 to 7 along the diagonals.
    if (k & 4) {
        dx = 1 - 2 * (k & 1);
        dy = 1 - (k & 2);
    } else if (k & 2) {
        dx = 1 - 2 * (k & 1);
        dy = 0;
    } else {
        dx = 0;
        dy = 1 - 2 * (k & 1);
    }
    // Eight directions share a distance before it grows by 8: k from 0 to 7 uses 25, 8 to 15 uses
    // 33. Ten wells give k = 9, so the search starts 33 cells from the market square towards lower
    // y.
    const int32_t d = 25 + 8 * (k / 8);
    x = static_cast<uint32_t>(WellCoordinate(plotMap.marketSquare.x, dx * d, w));
    y = static_cast<uint32_t>(WellCoordinate(plotMap.marketSquare.y, dy * d, h));
    plotMap.FindLandingCell(x, y);
    return true;
}

void CTown::PlaceMine(uint32_t demand) {
    if (flags & kNoMineSite) return;
    int64_t n = 0;
    // Counts the mines in the chain of town buildings; one still in another chain, such as the
    // construction queue, does not count.
    ForEachInChain(*this, townBuildingsHead, [&](uint16_t, const BuildingEntry& b) {
        n += b.type == kMineType;
        return true;
    });
    // The first mine needs no minimum demand. After that, one mine covers a demand of 30, two
    // cover 60, three 180 and four 240, because (n + 1) / 2 is rounded down.
    if (n > 0 && n * ((n + 1) / 2) * 30 >= demand) return;
    // At least 20000 timber and 2000 iron goods must be in stock; this method tests the amounts
    // but takes nothing.
    if (goods.stock[GOOD_TIMBER] <= 19999 || goods.stock[GOOD_IRON_GOODS] <= 1999) return;
    uint32_t x = 0, y = 0, variant = 0;
    plotMap.FindMineSite(x, y, variant);
    if (!plotMap.IsInGrid(static_cast<int32_t>(x), static_cast<int32_t>(y))) {
        flags |= kNoMineSite;
        return;
    }
    // Entry indexes have 16 bits. With no free entry to reuse, growth stops once the table holds
    // more than 65407 entries.
    if (freeBuildingHead >= buildingCount && buildingCount > 0xFFFF - 128) return;
    const uint16_t e = AllocBuildingEntry();
    if (e >= buildingCount) return;
    buildings[e] = BuildingEntry{
        static_cast<uint8_t>(x),      static_cast<uint8_t>(y), kTownOwner, kMineType, kNoEntry, kMineWork,
        static_cast<uint8_t>(variant)};
    EnqueueConstruction(e);
    // The footprint is marked as soon as the mine is queued, not when it is finished. Only the
    // anchor cell was checked against the grid, so each of the four cells is tested again before
    // it is written.
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            const PlotCell p = PlotStep(static_cast<int32_t>(x), static_cast<int32_t>(y), c, r);
            if (plotMap.IsInGrid(p.x, p.y))
                plotMap.cells[static_cast<size_t>(plotMap.CellIndex(p.x, p.y))] = kMineCell;
        }
    plotMap.changed = 1;
    if (IsShown(*this)) {
        ShowPlaced(*this, buildings[e], kMineSceneKind, static_cast<int32_t>(variant));
        ShowProgress(*this, buildings[e], 0, 100);
    }
}

void CTown::QueueChurchExtension() {
    // Holding a pointer to the link rather than to the entry lets the church be cut out the same
    // way whether it is first or later in the chain.
    uint16_t* link = &townBuildingsHead;
    uint32_t steps = 0;
    while (*link < buildingCount && steps++ < buildingCount && buildings[*link].type != kChurchType)
        link = &buildings[*link].next;
    // Without a church among the town's buildings nothing has been changed yet, and the method
    // ends.
    if (*link >= buildingCount) return;
    const uint16_t entry = *link;
    BuildingEntry& e = buildings[entry];
    *link = e.next;
    e.work = kChurchWork;
    e.owner = kTownOwner;
    // An entry has a single next field and can belong to one chain only, so it is detached fully
    // before the queue is searched.
    e.next = kNoEntry;
    // The builders finish the first run of three defence pieces before they turn to the church.
    uint16_t* at = &constructionQueueHead;
    uint32_t run = 0;
    steps = 0;
    for (uint16_t* l = &constructionQueueHead; *l < buildingCount && steps++ < buildingCount;
         l = &buildings[*l].next) {
        // Types above 47 count as defence pieces, and any other type starts the count again. In a
        // queue of house, wall, wall, wall, tavern the church goes between the third wall and the
        // tavern.
        run = buildings[*l].type > kMineType ? run + 1 : 0;
        at = &buildings[*l].next;
        if (run == 3) break;
    }
    // With no run of three the church goes to the end of the queue; in an empty queue it becomes
    // the head.
    if (run < 3) {
        at = &constructionQueueHead;
        steps = 0;
        while (*at < buildingCount && steps++ < buildingCount)
            at = &buildings[*at].next;
    }
    // The church must take over the rest of the queue before the link is turned to it, or the
    // entries behind would be lost.
    e.next = *at;
    *at = entry;
    if (IsShown(*this)) {
        ShowPlaced(*this, e, SceneKind(*this, e), church.level);
        ShowProgress(*this, e, 0, kChurchWork);
    }
}
