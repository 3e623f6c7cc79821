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

struct GameCommand;

// The automatic trade of the local merchant's kontor in a town, one good at a time. A change
// is sent (command 91) only when the dialog steps to another good; closing drops it. The sign
// of the price follows the kontor's record: negative sells, positive buys.
class DebugKontorTrade {
public:
    // False when the merchant has no kontor in the town (the dialog ends at once).
    bool Open(uint16_t town, uint16_t merchant);
    // Step to the previous (-1) or next (+1) good, wrapping between 0 and 23; a changed good is
    // saved first into `sent` (when given) or through the session.
    void Step(int32_t direction, std::vector<GameCommand>* sent = nullptr);
    void SetBuying(bool buying);
    void AdjustPrice(int32_t delta);
    void AdjustLimit(int32_t delta);
    // The lines the dialog shows.
    std::vector<std::string> Texts() const;

    uint32_t good = 0;
    bool buying = false;
    int32_t price = 0;  // shown without sign
    uint32_t limit = 0; // in barrels or loads
    bool changed = false;
    uint16_t kontor = 0xFFFF;
    uint16_t town = 0;

private:
    void Load();
};

// Rows of the trader information that name a kontor carry this bit with the kontor index.
constexpr uint32_t kDebugKontorRow = 0x10000;
// Information on trader t: names, home town, fleet, character, kontors with the goods and
// production slots of the chosen one (0xFFFF: the last of his chain) and, for the chosen ship
// (0xFFFF none), its details. Rows of ships carry the ship index, rows of kontors
// kDebugKontorRow | kontor index, the others 0xFFFFFFFF.
DebugChoice BuildTraderInfo(uint16_t trader, uint16_t ship, uint16_t kontor = 0xFFFF);
// "<<" (-1) and ">>" (+1) between the traders that have a valid home town.
uint16_t StepTrader(uint16_t trader, int32_t direction);
