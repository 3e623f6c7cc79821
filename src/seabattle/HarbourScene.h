#pragma once
// The harbour traffic of the town that the town view shows.
class CHarbourScene {
public:
    // Moves the harbour ships of the shown town; nothing while no town is shown.
    void Tick();
};

extern CHarbourScene g_HarbourScene;
