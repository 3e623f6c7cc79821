#pragma once
// The ship list parchment: the player's ships (and, where asked, other merchants' ships) in two
// tables, sorted one of five ways, with cargo or crew columns. A press on a row selects the ship
// in the ship side menu (Ctrl adds or removes it from a group), a double press or the row's
// button shows the ship and closes the list, and a wreck's button clears it from the fleet.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "gamescreen/DialogBackground.h"
#include "gamescreen/ScrolledList.h"

// What the list shows: kind 0 all ships of the merchant `value`; kind 1 the ships of `ships`
// (picked on a map) with `localPlayer`'s own in the first table; kind 2 the ships lying in town
// `value` of merchant `localPlayer`, with other merchants' ships too when `flag` is set.
struct ShipListSelection {
    uint8_t kind = 0;
    uint16_t value = 0;
    uint16_t localPlayer = 0;
    uint8_t flag = 0;
    std::vector<uint16_t> ships;
    // Kind 1: keep another merchant's ship only while an own ship has it in sight.
    bool relatedOnly = true;
    // Kind 1: 1 selects the first listed ship in the side menu, 2 all own listed ships.
    uint8_t forward = 0;
};

enum ShipListSort : uint8_t {
    SHIPSORT_CONVOY = 0,
    SHIPSORT_NAME = 1,
    SHIPSORT_TYPE = 2,
    SHIPSORT_WEAPONS = 3,
    SHIPSORT_CONDITION = 4,
    SHIPSORT_COUNT = 5,
};
extern const char* const g_ShipListSortCaptions[SHIPSORT_COUNT];

// The list's own pictures, by the layout key that names each.
enum ShipListTexture : int32_t {
    SHIPLISTTEX_ANCHOR,
    SHIPLISTTEX_SAILING,
    SHIPLISTTEX_CAPTAIN,
    SHIPLISTTEX_GOODS,
    SHIPLISTTEX_MONEY,
    SHIPLISTTEX_WEAPONS,
    SHIPLISTTEX_CREW,
    SHIPLISTTEX_SUNK,
    SHIPLISTTEX_REPAIR,
    SHIPLISTTEX_BUILD,
    SHIPLISTTEX_COUNT,
};

// The window's layout as section "ShipList%u" gives it; the defaults serve without one.
struct ShipListLayout {
    int32_t textures[SHIPLISTTEX_COUNT] = {};
    // Columns: name, type, status or trader, condition, cargo or crew, value or strength.
    int32_t columns[6] = {128, 60, 150, 40, 52, 64};
    int32_t gaps[6] = {6, 6, 6, 6, 6, 6};
    int32_t rowHeight = 0;
    int32_t headHeight = 0;
    // Relative to the window's top-left corner; the tables' y 0: under the title.
    Point3 chart{66, 0, 0};
    int32_t titleY = 20;
    // Relative to the window's bottom-right corner.
    Point3 close{-44, -46, 0};
    Point3 change{-124, -46, 0};
    int32_t buttonsXOffset = 6;
};

// Rows of the two tables when `room` rows fit: the shorter table keeps all of its rows.
void RationShipListRows(int32_t own, int32_t other, int32_t room, int32_t& ownRows, int32_t& otherRows);
// Orders one part of a ship list by the sort choice (every order ascending, ties by name).
void SortShipIds(std::vector<uint16_t>::iterator first, std::vector<uint16_t>::iterator last, uint8_t choice);

// A piece of parchment laid over the row buttons' column just above and just below the visible
// rows, so a button scrolled partly out of the table does not show beside it. Never clicked.
class CShipListButton : public CQuorlenButton {
public:
    void SetSource(uint32_t surface, int32_t x, int32_t y) {
        m_source = surface;
        m_sourceX = x;
        m_sourceY = y;
    }
    uint32_t GetSource() const { return m_source; }
    int32_t GetSourceX() const { return m_sourceX; }
    int32_t GetSourceY() const { return m_sourceY; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;

private:
    uint32_t m_source = 0;
    int32_t m_sourceX = 0;
    int32_t m_sourceY = 0;
};

class CShipList : public CDialogBG {
public:
    CShipList();
    ~CShipList() override;
    CString GetClassName() const override { return "CShipList"; }
    // Section "ShipList%u"; the list lays itself out from its own columns.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void Close() override;
    void Clip() override { CutOpaqueRect(); }
    void Release();

    void ShowShips(const ShipListSelection& selection);
    const ShipListSelection& GetShown() const { return m_request; }
    // A ship changed state (code: its state) or left the game (code 23).
    int32_t OnShipEvent(uint16_t ship, uint32_t code);

    // Rebuilds the lists from the fleet; true when they changed.
    bool RefreshList();
    void Sort();
    void Layout();
    // The row button or a double press of a listed ship.
    void OnRowClicked(int32_t index);
    // A press on a row of a table (index into the ids: own ships first), Ctrl held or not.
    void PressRow(int32_t index, bool ctrl);

    const std::vector<uint16_t>& GetIds() const { return m_ids; }
    int32_t GetOwnCount() const { return m_own; }
    int32_t GetOtherCount() const { return m_other; }
    int32_t GetOwnRows() const { return m_ownRows; }
    int32_t GetOtherRows() const { return m_otherRows; }
    uint8_t GetSortChoice() const { return m_sort; }
    void SetSortChoice(uint8_t choice);
    bool IsCrewView() const { return m_crewView; }
    CQuorlenButton& GetSortButton() { return m_sortButton; }
    // The button shown in the present view: "Crew" in the cargo view, "Cargo" in the crew view.
    CQuorlenButton& GetViewButton() { return m_crewView ? m_viewButton2 : m_viewButton; }
    const ShipListLayout& GetLayout() const { return m_layout; }
    int32_t GetTableLeft() const { return m_tableLeft; }
    CQuorlenButton& GetCloseButton() { return m_close; }
    CQuorlenButton* GetRowButton(int32_t ownIndex) {
        return ownIndex >= 0 && ownIndex < static_cast<int32_t>(m_rowButtons.size())
                   ? m_rowButtons[static_cast<size_t>(ownIndex)].get()
                   : nullptr;
    }
    CScrollList& GetOwnScrollList() { return m_ownList; }
    CScrollList& GetOtherScrollList() { return m_otherList; }
    // 0 the strip above the own rows, 1 the one below them.
    CShipListButton& GetStrip(int32_t which) { return m_strips[which != 0 ? 1 : 0]; }
    // The list index of the row under a display point, -1.
    int32_t IndexAt(POINT pt) const;
    // The top of a list index's row on the display (above the table's top for a row scrolled
    // partly out), or -1 when no part of it is shown.
    int32_t RowTop(int32_t index) const;
    int32_t GetHovered() const { return m_hovered; }
    // A column's width in the shown tables (0 name, 1 type, 2 status or trader, ...).
    int32_t ShownColumnWidth(int32_t column) const;

private:
    void MakeRowButtons();
    void PlaceRowButtons();
    void PlaceStrips();
    // One past the last own or other row that shows at least in part.
    int32_t EndRow(bool own) const;
    void RemoveControls();
    std::string Title() const;
    void DrawRow(int32_t index, int32_t y, bool own) const;
    // A column's width when the table is `width` wide: the columns share what is left after the
    // gaps and the markers, in their full-size proportions, and never grow past full size.
    int32_t ColumnWidth(int32_t column, int32_t width) const;
    // A column at full size: the chart's width, the type column widened to its longest name.
    int32_t FullColumnWidth(int32_t column) const;
    // The width the rows are drawn in.
    int32_t ShownTableWidth() const;
    int32_t TableWidth() const;
    void ShowViewButtons();

    ShipListSelection m_request;
    std::vector<uint16_t> m_ids;
    int32_t m_own = 0;
    int32_t m_other = 0;
    int32_t m_ownRows = 0;
    int32_t m_otherRows = 0;
    int32_t m_rowHeight = 16;
    int32_t m_headHeight = 20;
    int32_t m_ownTop = 0;
    int32_t m_otherTop = 0;
    int32_t m_tableLeft = 0;
    int32_t m_hovered = -1;
    uint8_t m_sort = SHIPSORT_NAME;
    bool m_crewView = false;
    uint32_t m_lastPressTime = 0;
    int32_t m_lastPressIndex = -1;
    std::vector<uint16_t> m_mirrored;
    uint32_t m_mirroredStamp = 0xFFFFFFFFu;
    CScrollList m_ownList;
    CScrollList m_otherList;
    CQuorlenButton m_close;
    CQuorlenButton m_sortButton;
    CQuorlenButton m_viewButton;
    CQuorlenButton m_viewButton2;
    CQuorlenButton m_deleteTemplate;
    CQuorlenButton m_gotoTemplate;
    ShipListLayout m_layout;
    std::vector<std::unique_ptr<CQuorlenButton>> m_rowButtons;
    CShipListButton m_strips[2];
    CScreen* m_hub = nullptr;
    int32_t m_dest = 0;
};

extern CShipList* g_pShipList;

// Shows a ship: in its town on the town view while it lies in port, else on the navigation map.
void ShowShipOnMap(uint16_t ship, int32_t flag);
