// Handing the town to the view when the player enters it: sites, every building chain, the
// kontors and the paved roads. Telling the view changes nothing of the town.
#include <algorithm>

#include "world/Kontor.h"
#include "world/TownConstructionSupport.h"
#include "world/ViewNotify.h"

using namespace construction;

namespace {

constexpr int32_t kKontorBuildDays = 40;
constexpr uint8_t kPavedInsideRoad = 129;

// Site lists end at the first pair outside the map.
template <size_t N, class F> void ForEachSite(const CTown& t, const PlotSite (&sites)[N], F&& f) {
    for (size_t i = 0; i < N; ++i) {
        if (sites[i].x >= t.plotMap.width) return;
        f(i, sites[i]);
    }
}

} // namespace

uint32_t CTown::ShowBuildingChain(uint32_t head, bool underFire) const {
    uint32_t last = head;
    ForEachInChain(*this, head, [&](uint16_t i, const BuildingEntry& e) {
        last = i;
        if (e.type >= kBuildingTypeCount) return true;
        CViewNotify& view = ViewNotify();
        view.ShownBuildingPlaced(e.x, e.y, SceneKind(*this, e), SceneValue(*this, e), e.owner);
        // Wells stand at once; other unfinished work shows its progress.
        if (e.work != 0 && e.type != 40) {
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
    if (view.ShownTown() != index) return;
    ForEachSite(*this, plotMap.siteMarkers,
                [&](size_t, const PlotSite& s) { view.ShownBuildingPlaced(s.x, s.y, 21, 0, 255); });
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
    bool rival = false;
    const CWorld& w = g_World;
    uint32_t steps = 0;
    for (uint32_t k = kontorChainHead; k < w.kontorCapacity && steps < w.kontorCapacity; ++steps) {
        const CKontor& kontor = w.kontors[k];
        if (kontor.owner == merchant && merchant < w.merchantCount) {
            const CMerchant& m = w.merchants[merchant];
            const uint8_t home = m.homeTown < MERCHANT_TOWNS ? m.homeTown : 0;
            const int32_t look = std::min<int32_t>(m.careerStage[home] / 2, 4);
            view.ShownBuildingPlaced(plotMap.kontorSite.x, plotMap.kontorSite.y, 44, look, merchant);
            const int32_t days =
                static_cast<int32_t>(w.tick - static_cast<uint32_t>(kontor.createdTick)) / 256;
            if (days < kKontorBuildDays && days >= 0)
                view.ShownBuildingProgress(plotMap.kontorSite.x, plotMap.kontorSite.y, days,
                                           kKontorBuildDays);
        } else if (kontor.owner < w.merchantCount && !(w.merchants[kontor.owner].aiKind & 4)) {
            rival = true;
        }
        ShowBuildingChain(kontor.firstBusiness, false);
        ShowBuildingChain(kontor.firstHouse, false);
        k = kontor.nextInTown;
    }
    if (rival) view.ShownBuildingPlaced(plotMap.otherKontorSite.x, plotMap.otherKontorSite.y, 45, 0, 255);
    if (buildingFlags & 0x80) {
        view.ShownBuildingPlaced(plotMap.repairDockSite.x, plotMap.repairDockSite.y, 27,
                                 std::min(static_cast<int32_t>(0.2f * skill), 25), 255);
        if (buildingFlags & 0x20000)
            view.ShownBuildingPlaced(plotMap.shipyardSite.x, plotMap.shipyardSite.y, 1, 0, 255);
    }
    ShowBuildingChain(damagedDefencesHead, true);
    for (int32_t x = plotMap.width - 1; x >= 0; --x)
        for (int32_t y = plotMap.height - 1; y >= 0; --y)
            if (plotMap.cells[static_cast<size_t>(plotMap.CellIndex(x, y))] == kPavedInsideRoad)
                view.ShownBuildingPlaced(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 23,
                                         (x + 1) * (y + 1) - 1, 255);
    view.ShownTownChanged();
}
