#include "townview/HarbourView.h"

#include <algorithm>

#include "fleet/FleetManager.h"
#include "seabattle/ShipActor.h"
#include "townview/IsoShip.h"
#include "townview/LightningView.h"

namespace {
CTownHarbourView s_view;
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
    if (!a.figure) {
        const uint32_t parameter = static_cast<uint32_t>(a.motion.shipIndex & 0xFFFF) |
                                   (static_cast<uint32_t>(ship->type & 3) << 16) |
                                   (static_cast<uint32_t>(std::min<uint8_t>(a.motion.sails, 4)) << 24);
        a.figure = g_pLightningView->SpawnCreature(x << 16, y << 16, 13, parameter, heading);
        return;
    }
    static_cast<CIsoShip*>(static_cast<CCreature*>(a.figure))->MoveTo(x, y, heading, a.motion.sails);
}

void CTownHarbourView::RemoveShipFigure(CShipActor& a) {
    if (!a.figure || !g_pLightningView) {
        a.figure = nullptr;
        return;
    }
    auto* figure = static_cast<CCreature*>(a.figure);
    CCreatureArray& all = g_pLightningView->Creatures();
    for (int32_t i = 1; i < all.Capacity(); ++i)
        if (all.Get(static_cast<uint32_t>(i)) == figure) {
            all.Remove(static_cast<uint32_t>(i));
            break;
        }
    a.figure = nullptr;
}
