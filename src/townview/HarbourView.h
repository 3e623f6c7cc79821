#pragma once
// The town view's side of the harbour traffic: the shown map's harbour routes, the ships'
// figures moved along them and their sounds.
#include "seabattle/HarbourScene.h"

class CTownHarbourView : public CHarbourView {
public:
    std::vector<Route> HarbourRoutes() const override;
    void PlayShipSound(int32_t x, int32_t y, int32_t offset) override;
    void RemoveShipFigure(CShipActor& actor) override;
    bool ShowsTown(uint16_t town) const override;
};

// Binds the harbour scene to the town view for the program's run.
void ConnectHarbourView();
