#pragma once
// The listings of the debug window: each builds the text items and lines it shows from the
// game's records as they stand. They only read, except where the listing says otherwise.
#include <cstdint>
#include <string>
#include <vector>

struct DebugTextItem {
    int32_t x;
    int32_t y;
    std::string text; // code page 1252
};

struct DebugLine {
    int32_t x1, y1, x2, y2;
};

// What one listing draws, in client coordinates below the menu bar.
struct DebugPage {
    std::vector<DebugTextItem> items;
    std::vector<DebugLine> lines;

    void Text(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { lines.push_back({x1, y1, x2, y2}); }
    // The first item whose text contains `part`, null when none (tests and look-ups).
    const DebugTextItem* Find(const std::string& part) const;
};

inline constexpr uint16_t kDebugNone = 0xFFFF;
inline constexpr uint16_t kDebugModeCount = 29;

// The window's selections that the listings read.
struct DebugSelection {
    uint16_t town = 0;
    uint16_t ship = kDebugNone;
    uint16_t convoy = kDebugNone;
    uint16_t mode = 0;
    uint16_t typedShip = 0;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
};

// The session values the listings show.
struct DebugSessionView {
    uint16_t merchant = kDebugNone; // the local merchant
    int32_t playerId = 0;
    bool networked = false;
};

DebugSessionView GetDebugSessionView();

// Builds the page of the selection's mode (header and blocks included as the mode has them).
// A mode above 28 builds nothing and is repaired to 10; listing 6 may reset the town.
void BuildDebugPage(DebugSelection& sel, const DebugSessionView& session, DebugPage& page);

// The parts, each also used alone by the tests.
void PaintHeader(const DebugSelection& sel, const DebugSessionView& session, DebugPage& page, bool withShip);
void PaintShipCargo(uint16_t ship, DebugPage& page);
void PaintConvoyShips(uint16_t convoy, DebugPage& page);
void PaintTownGoods(uint16_t town, DebugPage& page);
void PaintKontorGoods(uint16_t town, uint16_t merchant, DebugPage& page);
void PaintWorldInhabitants(DebugPage& page);
void PaintTownBuildings(uint16_t town, uint16_t merchant, DebugPage& page);
void PaintMerchantBuildings(uint16_t town, uint16_t merchant, DebugPage& page);
void PaintWorldTradeAmounts(DebugPage& page);
// Resets the selected town to 0 when it is outside the towns.
void PaintWorldBalancing(DebugSelection& sel, DebugPage& page);
void PaintTownGoodsDetail(const DebugSelection& sel, const DebugSessionView& session, DebugPage& page);
void PaintThresholdBars(DebugSelection& sel, DebugPage& page);
void PaintPirates(uint16_t ship, DebugPage& page);
// The trade-gain table of the town; amounts under three loads or five barrels take no part in
// choosing the best gain and in the column sums.
void PaintTradeTable(uint16_t town, DebugPage& page);
uint8_t DebugTradeWeight(uint32_t good);
void PaintTownOverview(uint16_t town, DebugPage& page);
// Listings 11 (with the detail columns) and 12.
void PaintBusinesses(uint16_t town, bool details, DebugPage& page);
// The integer under "Pos": the stock's place among the four thresholds, 0 where a band has no width.
void PaintBusinessCheck(DebugPage& page);
// Listing 28: the council and, while the bath house's side menu exists, who was seen there.
void PaintCouncillors(DebugPage& page);
// The recount listing 27 asks for: once when the listing is chosen, never in a networked game,
// never while painting.
void RecountKontorBuildings();
int64_t DebugBandValue(int64_t stock, const int32_t thresholds[4]);
void PaintTownSurplus(const DebugSelection& sel, const DebugSessionView& session, DebugPage& page);
void PaintTownSupply(uint16_t town, DebugPage& page);
void PaintShipWatch(uint16_t typedShip, DebugPage& page);
void PaintPlotMap(const DebugSelection& sel, DebugPage& page);
void PaintGoodsGrid(DebugPage& page);
void PaintEvents(DebugPage& page);
void PaintReputation(uint16_t merchant, DebugPage& page);
void PaintConvoys(DebugPage& page);
void PaintShortages(uint16_t town, uint16_t merchant, DebugPage& page);
void PaintTownTreasury(uint16_t town, DebugPage& page);
void PaintConstructions(const DebugSelection& sel, const DebugSessionView& session, DebugPage& page);
void PaintTravelTimes(const DebugSessionView& session, DebugPage& page);
void PaintLetters(uint16_t merchant, DebugPage& page);

// The character listing 16 shows for a plot-map cell byte.
char PlotCellChar(uint8_t cell);
// "%u. %s %u:: %i": the date line.
std::string DebugDateLine();
