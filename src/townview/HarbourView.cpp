/*
 * Answers the harbour scene from the town view currently on screen. Without a view, routes are
 * empty, no town counts as shown and sounds are dropped.
 */
#include "townview/HarbourView.h"

#include "seabattle/ShipActor.h"
#include "townview/CreatureArray.h"
#include "townview/IsoShip.h"
#include "townview/LightningView.h"

namespace {
CTownHarbourView s_view;

CIsoShip* ShipFigure(uint32_t handle) {
    return g_pLightningView
               ? dynamic_cast<CIsoShip*>(FigureOfHandle(g_pLightningView->Creatures(), handle, 13))
               : nullptr;
}
} // namespace

void ConnectHarbourView() {
    g_HarbourScene.SetView(&s_view);
}

std::vector<CHarbourView::Route> CTownHarbourView::HarbourRoutes() const {
    if (!g_pLightningView) return {};
    return g_pLightningView->NodeList(0);
}

void CTownHarbourView::PlayShipSound(int32_t x, int32_t y, int32_t offset) {
    if (g_pLightningView) g_pLightningView->PlayShipSound(x, y, offset);
}

// Only the low seven bits of the location are compared with the town.
bool CTownHarbourView::ShowsTown(uint16_t town) const {
    return g_pLightningView && g_pLightningView->IsTownShown() &&
           static_cast<uint16_t>(g_pLightningView->GetLocation() & 0x7F) == town;
}

// The handle is checked to be a ship's before its low 16 bits are used as an index, and it is
// cleared even if nothing was removed.
void CTownHarbourView::RemoveShipFigure(CShipActor& a) {
    if (g_pLightningView && ShipFigure(a.figure)) g_pLightningView->Creatures().Remove(a.figure & 0xFFFF);
    a.figure = 0;
}
