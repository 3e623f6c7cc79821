// Handing the town to the view when the player enters it: sites, every building chain, the
// kontors and the paved roads. Telling the view changes nothing of the town.
#include <algorithm>

#include "commands/Session.h"
#include "world/Kontor.h"
#include "world/LeagueAffairs.h"
#include "world/PlotGeometry.h"
#include "world/TownConstructionSupport.h"
#include "world/ViewNotify.h"

using namespace construction;

namespace {
// Both the full length of the progress bar and the cap for the days left: 10 days left show 30 of
// 40, and 50 days left show 0 instead of a negative value.
constexpr int32_t kKontorBuildDays = 40;

// The viewing player's kontor: its look follows his folded standing at home, and a kontor still
// being built shows how far its work is.
void ShowOwnKontor(const CTown& town, uint32_t merchant, const CKontor& kontor) {
    CViewNotify& view = ViewNotify();
    const CMerchant& m = g_World.merchants[merchant];
    const PlotSite& site = town.plotMap.kontorSite;
    // Kind 44 marks the viewing player's own kontor, while other merchants' kontors appear as kind
    // 45 on a separate site.
    view.ShownBuildingPlaced(site.x, site.y, 44, m.GetHomeTownStanding(), merchant);
    if (kontor.constructionDaysLeft > 0)
        view.ShownBuildingProgress(site.x, site.y,
                                   kKontorBuildDays -
                                       std::min<int32_t>(kontor.constructionDaysLeft, kKontorBuildDays),
                                   kKontorBuildDays);
}
} // namespace

namespace {

constexpr uint8_t kPavedInsideRoad = 129;

// Site lists end at the first pair outside the map.
template <size_t N, class F> void ForEachSite(const CTown& t, const PlotSite (&sites)[N], F&& f) {
    for (size_t i = 0; i < N; ++i) {
        // Only x is tested, so the pair that ends a list needs an x of at least the map width. A
        // full array simply ends at N.
        if (sites[i].x >= t.plotMap.width) return;
        // The position is passed along because decorVariant is read with the same index as
        // decorSites.
        f(i, sites[i]);
    }
}

} // namespace

uint32_t CTown::ShowBuildingChain(uint32_t head, bool underFire) const {
    // The result is the last entry visited, or the head itself when the chain is empty.
    uint32_t last = head;
    ForEachInChain(*this, head, [&](uint16_t i, const BuildingEntry& e) {
        last = i;
        // An unknown type is stepped over before SceneKind and the type table are used, since it
        // would index past the table's end; the walk still goes on to the next entry.
        if (e.type >= kBuildingTypeCount) return true;
        CViewNotify& view = ViewNotify();
        view.ShownBuildingPlaced(e.x, e.y, SceneKind(*this, e), SceneValue(*this, e), e.owner);
        // Wells stand at once; other unfinished work shows its progress.
        if (e.work != 0 && e.type != 40) {
            // The work field counts down to 0, so a building with 100 in the table and 30 left
            // shows 70 of 100. For pieces under fire the field is passed on unchanged against a
            // full value of 50.
            const int32_t full = kBuildingTypes[e.type].work;
            if (underFire)
                view.ShownBuildingProgress(e.x, e.y, e.work, 50);
            else
                view.ShownBuildingProgress(e.x, e.y, full - e.work, full);
        }
        return true;
    });
    return last;
}

void CTown::PlaceSceneObjects(uint32_t merchant) const {
    CViewNotify& view = ViewNotify();
    // The view holds one town at a time, so a call for any other town must not place anything.
    if (view.ShownTown() != index) return;
    ForEachSite(*this, plotMap.siteMarkers,
                [&](size_t, const PlotSite& s) { view.ShownBuildingPlaced(s.x, s.y, 21, 0, 255); });
    // The stall sites appear as soon as any building flag is set, the same condition
    // ShowStallSites uses.
    if (buildingFlags != 0)
        ForEachSite(*this, plotMap.stallSites,
                    [&](size_t, const PlotSite& s) { view.ShownBuildingPlaced(s.x, s.y, 22, 0, 255); });
    if (buildingFlags & 0x100)
        ForEachSite(*this, plotMap.decorSites, [&](size_t i, const PlotSite& s) {
            view.ShownBuildingPlaced(s.x, s.y, 6, plotMap.decorVariant[i], 255);
        });
    ShowBuildingChain(constructionQueueHead, false);
    ShowBuildingChain(townBuildingsHead, false);
    ShowBuildingChain(defencesHead, false);
    // All other merchants' kontors share one site, so the loop merely notes that there is one and
    // a single marker is placed afterwards.
    bool rival = false;
    const CWorld& w = g_World;
    uint32_t steps = 0;
    for (uint32_t k = kontorChainHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        const CKontor& kontor = w.kontors[k];
        // The bound on merchant comes before ShowOwnKontor, which indexes the merchant table with
        // it; an owner number outside the table can equal the argument as well.
        if (kontor.owner == merchant && merchant < w.merchantCount) {
            // An owner with bit 4 of aiKind set gets no kontor marker, though his businesses and
            // houses are still shown by the two calls below.
            ShowOwnKontor(*this, merchant, kontor);
        } else if (kontor.owner < w.merchantCount && !(w.merchants[kontor.owner].aiKind & 4)) {
            rival = true;
        }
        ShowBuildingChain(kontor.firstBusiness, false);
        ShowBuildingChain(kontor.firstHouse, false);
        k = kontor.nextInTown;
    }
    if (rival) view.ShownBuildingPlaced(plotMap.otherKontorSite.x, plotMap.otherKontorSite.y, 45, 0, 255);
    // The shipyard is shown only in a town that also has the repair dock. The dock's value takes a
    // fifth of skill up to 25, so a skill of 100 gives 20.
    if (buildingFlags & 0x80) {
        view.ShownBuildingPlaced(
            plotMap.repairDockSite.x, plotMap.repairDockSite.y, 27,
            construction::YardSceneValue(*this, std::min(static_cast<int32_t>(0.2f * skill), 25)), 255);
        if (buildingFlags & 0x20000)
            view.ShownBuildingPlaced(plotMap.shipyardSite.x, plotMap.shipyardSite.y, 1,
                                     construction::YardSceneValue(*this, 0), 255);
    }
    // These pieces hang in a chain of their own, so the walk over defencesHead has not shown them;
    // true selects the under-fire scale of ShowBuildingChain.
    ShowBuildingChain(damagedDefencesHead, true);
    // Roads are kept as cell values, not as buildings, so the whole grid is searched for them. The
    // value passed along comes from the position: the cell (4, 2) gives 5 * 3 - 1 = 14.
    for (int32_t x = plotMap.width - 1; x >= 0; --x)
        for (int32_t y = plotMap.height - 1; y >= 0; --y)
            if (plotMap.cells[static_cast<size_t>(plotMap.CellIndex(x, y))] == kPavedInsideRoad)
                view.ShownBuildingPlaced(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 23,
                                         (x + 1) * (y + 1) - 1, 255);
    // Sent last, after every object of the town has been handed over.
    view.ShownTownChanged();
}

namespace {
// Marks the 2 x 2 footprint of a defence piece anchored at (x, y) in a width-wide mask.
void MarkFootprint(std::vector<uint8_t>& mask, const CPlotMap& map, int32_t x, int32_t y) {
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            // PlotStep can lead off the map at its edges, so each cell is tested on its own and a
            // piece at the border marks just the part inside. Marking a cell twice does no harm.
            const PlotCell p = PlotStep(x, y, c, r);
            if (p.x >= 0 && p.y >= 0 && p.x < map.width && p.y < map.height)
                mask[static_cast<size_t>(p.x) + static_cast<size_t>(p.y) * static_cast<size_t>(map.width)] =
                    1;
        }
}
} // namespace

void CTown::ShowKontorOf(uint32_t merchant) const {
    const CWorld& w = g_World;
    // Merchants with bit 4 of aiKind set have no marker, in line with PlaceSceneObjects. The bound
    // is tested first because the table is indexed right after it.
    if (!IsShown(*this) || merchant >= w.merchantCount || (w.merchants[merchant].aiKind & 4)) return;
    uint32_t steps = 0;
    for (uint32_t k = kontorChainHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        const CKontor& kontor = w.kontors[k];
        // The first kontor of the merchant settles it and the walk ends; a merchant without one in
        // this town leaves the view as it is.
        if (kontor.owner == merchant) {
            // The local player sees his own kontor with its look and progress; everyone else's is
            // the shared marker.
            if (merchant == g_Session.localMerchantIndex)
                ShowOwnKontor(*this, merchant, kontor);
            else
                ViewNotify().ShownBuildingPlaced(plotMap.otherKontorSite.x, plotMap.otherKontorSite.y, 45, 0,
                                                 255);
            return;
        }
        k = kontor.nextInTown;
    }
}

void CTown::ShowStallSites() const {
    if (buildingFlags == 0 || !IsShown(*this)) return;
    CViewNotify& view = ViewNotify();
    ForEachSite(*this, plotMap.stallSites,
                [&](size_t, const PlotSite& s) { view.ShownBuildingPlaced(s.x, s.y, 22, 0, 255); });
}

uint32_t CTown::GetOverlandPartner() const {
    // The route is open once the overland offices stand; bit 0x8000 of the town's own flags is
    // its fire, which opens no road.
    if (!(buildingFlags & TB_OVERLAND_OFFICE)) return 255;
    const CWorld& w = g_World;
    for (const OverlandPair& r : g_OverlandPairs) {
        // A pair works in both directions: whichever letter is this town's, the other is the
        // partner. The first pair that names the town decides.
        if (r.letterA != letter && r.letterB != letter) continue;
        const uint8_t partner = r.letterA == letter ? r.letterB : r.letterA;
        // Turns the partner's letter into a town index. A letter held by no town of the running
        // world gives 255, the same answer as no route.
        for (uint32_t t = 0; t < w.townCount && t < MAX_TOWNS; ++t)
            if (w.townLetters[t] == partner) return t;
        return 255;
    }
    return 255;
}

std::vector<uint8_t> CTown::BuildTypeOverlayMask(uint32_t code) {
    // The mask has one byte per cell, row after row, so (x, y) lies at x + y * width. A negative
    // size counts as 0 and yields an empty mask.
    const int32_t width = std::max(plotMap.width, 0), height = std::max(plotMap.height, 0);
    std::vector<uint8_t> mask(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (mask.empty()) return mask;
    // The code is the building type plus one: 49 marks type 48 and 51 marks type 50. Code 0
    // matches no type and returns a mask of zeros.
    if (code <= 49 || code == 51) {
        ForEachInChain(*this, defencesHead, [&](uint16_t, const BuildingEntry& b) {
            if (b.type + 1u == code) MarkFootprint(mask, plotMap, b.x, b.y);
            return true;
        });
    } else if (code == 50) {
        // The wall pieces at both ends of every gate, each candidate cell used once.
        std::vector<PlotCell> ends;
        // Collects two cells per gate, near and far, as PlanGateDefences does when it looks for
        // bombard sites. Types 52 and 53 count as well as 55 and 56, and finished work is not
        // required.
        ForEachInChain(*this, defencesHead, [&](uint16_t, const BuildingEntry& b) {
            if (b.type == 52 || b.type == 55) {
                ends.push_back({b.x - 1, b.y + 2});
                ends.push_back({b.x + 3, b.y - 6});
            } else if (b.type == 53 || b.type == 56) {
                ends.push_back({b.x + 1, b.y + 2});
                ends.push_back({b.x - 3, b.y - 6});
            }
            return true;
        });
        for (PlotCell& end : ends) {
            ForEachInChain(*this, defencesHead, [&](uint16_t, const BuildingEntry& b) {
                // A candidate cell counts only where a wall piece is anchored exactly on it; one
                // that is off the map or holds another type marks nothing.
                if (b.type != kWallPieceType || b.x != end.x || b.y != end.y) return true;
                MarkFootprint(mask, plotMap, b.x, b.y);
                end.x = -1000;
                return false;
            });
        }
        // This is the one branch that writes to the town, which is why the method cannot be const.
        plotMap.changed = 0;
    } else if (code == 52 || code == 53) {
        // Every finished gate shows its 2 x 6 footprint.
        ForEachInChain(*this, defencesHead, [&](uint16_t, const BuildingEntry& b) {
            // Both codes give the same mask. Here only types 55 and 56 with no work left are
            // shown, unlike the candidates for code 50.
            if (b.work != 0 || (b.type != 55 && b.type != 56)) return true;
            const bool upRight = b.type == 55;
            // The walk starts one column beside the anchor, and each of the six steps marks that
            // cell and its neighbour on the anchor's side. Up-left gates mirror the x direction.
            PlotCell c = upRight ? PlotCell{b.x - 1, b.y} : PlotCell{b.x + 1, b.y};
            for (int32_t i = 0; i < 6; ++i) {
                for (const PlotCell p : {c, PlotCell{c.x + (upRight ? 1 : -1), c.y}}) {
                    if (p.x >= 0 && p.y >= 0 && p.x < width && p.y < height)
                        mask[static_cast<size_t>(p.x) +
                             static_cast<size_t>(p.y) * static_cast<size_t>(width)] = 1;
                }
                c = upRight ? PlotUpRight(c) : PlotUpLeft(c);
            }
            return true;
        });
    }
    return mask;
}
