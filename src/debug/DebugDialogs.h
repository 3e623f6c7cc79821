#pragma once
// The small choices of the debug window: the shown town, a ship or convoy, and the flow of
// time. Each is a list of rows the window shows in a box over its listing; choosing a row and
// a button ends it. Modal to the debug window only: the game runs on.
#include <cstdint>
#include <string>
#include <vector>

struct DebugChoiceRow {
    std::string text;
    uint32_t data;
};

struct DebugChoice {
    std::vector<DebugChoiceRow> rows;
    int32_t selected = -1;
    bool cancelled = false; // the choice ended at once (no row to offer)
};

// Towns whose bit (i mod 32) is set in the mask, or every town; the current town is selected,
// else the first one listed.
DebugChoice BuildTownChoice(uint32_t mask, uint16_t currentTown, bool all);
// The town a chosen row gives: its data, 0 at or above the town count.
uint16_t TownOfChoice(const DebugChoice& choice);

// Mode 0: the merchant's ships in state below 4 or 15 (cancelled when he has none).
// Mode 1: active convoys in the town; mode 2: the merchant's active convoys; "kein Konvoi
// gefunden" (data 0xFFFFFF) when none.
DebugChoice BuildShipChoice(uint16_t mode, uint16_t merchant, uint16_t town, uint16_t preselected);
// The index a choice gives: the selected row's data as 16 bits (0xFFFF without a row).
uint16_t IndexOfChoice(const DebugChoice& choice);
