#include "townview/HarbourView.h"

#include <algorithm>

#include "fleet/FleetManager.h"
#include "seabattle/ShipActor.h"
#include "townview/CreatureArray.h"
#include "townview/IsoShip.h"
#include "townview/LightningView.h"

namespace {
CTownHarbourView s_view;

CIsoShip* ShipFigure(uint32_t handle) {
    return g_pLightningView ? dynamic_cast<CIsoShip*>(FigureOfHandle(g_pLightningView->Creatures(), handle, 13))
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

bool CTownHarbourView::ShowsTown(uint16_t town) const {
    return g_pLightningView && g_pLightningView->IsTownShown() &&
           static_cast<uint16_t>(g_pLightningView->GetLocation() & 0x7F) == town;
}

void CTownHarbourView::UpdateShipFigure(CShipActor& a) {
    if (!g_pLightningView) return;
    const CShip* ship = a.Ship();
    if (!ship) return;
    const int32_t x = a.motion.IntX(), y = a.motion.IntY() * 22 / 34;
    const uint8_t heading = a.motion.HeadingByte();
    if (CIsoShip* figure = ShipFigure(a.figure)) {
        figure->MoveTo(x, y, heading, a.motion.sails);
        return;
    }
    const uint32_t parameter = static_cast<uint32_t>(a.motion.shipIndex & 0xFFFF) |
                               (static_cast<uint32_t>(ship->type & 3) << 16) |
                               (static_cast<uint32_t>(std::min<uint8_t>(a.motion.sails, 4)) << 24);
    CCreature* f = g_pLightningView->SpawnCreature(x << 16, y << 16, 13, parameter, heading);
    a.figure = f && f->index > 0 ? FigureHandle(*f) : 0;
}

void CTownHarbourView::RemoveShipFigure(CShipActor& a) {
    if (g_pLightningView && ShipFigure(a.figure))
        g_pLightningView->Creatures().Remove(a.figure & 0xFFFF);
    a.figure = 0;
}
