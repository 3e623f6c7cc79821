#pragma once
// The ship side menu: the panel beside the town view that shows the ships the player has
// chosen (one own ship, a group, an own convoy, a foreign ship or convoy) and carries the ship
// orders given from a panel: transfers, crew, captain, the pirate flag, convoys and the
// automatic trade route. It is the one holder of the ship selection: the maps, the ship list,
// the town view and the convoy parchment read it and hand new selections to it.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/ScrollButton.h"
#include "2DLib/TextEntry.h"
#include "gamescreen/Chart.h"
#include "gamescreen/ChoiceListParchment.h"
#include "gamescreen/ScrolledList.h"
#include "sidemenus/SideMenuBase.h"

inline constexpr uint8_t kSelectGroup = 1;
inline constexpr uint8_t kSelectBattleSingle = 2;
inline constexpr uint8_t kSelectShip = 4;
inline constexpr uint8_t kSelectConvoy = 8;
inline constexpr uint32_t kMaxSelectedShips = 256;

struct ShipSelection {
    uint16_t count = 0;
    const uint16_t* ships = nullptr;
    uint8_t flags = 0;
};

// What the menu shows.
enum ShipMenuView : int32_t {
    SHIPVIEW_NONE = -1,
    SHIPVIEW_GROUP = 0,
    SHIPVIEW_OWN_SHIP = 1,
    SHIPVIEW_OWN_CONVOY = 2,
    SHIPVIEW_FOREIGN_SHIP = 3,
    SHIPVIEW_FOREIGN_CONVOY = 4,
};
enum ShipMenuPage : int32_t {
    SHIPPAGE_GOODS = 0,
    SHIPPAGE_CREW = 1,
    SHIPPAGE_DECK = 2,
    SHIPPAGE_LIST = 3,
    SHIPPAGE_TRANSFER = 4,
    SHIPPAGE_ROUTE = 5,
    SHIPPAGE_FOREIGN = 6,
};
enum ShipMenuTab : int32_t {
    SHIPTAB_GOODS,
    SHIPTAB_CREW,
    SHIPTAB_DECK,
    SHIPTAB_CONVOY_BUILD,
    SHIPTAB_CONVOY_DISSOLVE,
    SHIPTAB_CONVOY_SHOW,
    SHIPTAB_AUTO_TRADE,
    SHIPTAB_COUNT,
};
// The transfer page's check buttons and the trade modes they open.
enum ShipTransferCheck : int32_t {
    TRANSFER_TOWN_OFFICE, // market with the kontor (mode 2)
    TRANSFER_TOWN_SHIP,   // market with the ship (1) or convoy (4)
    TRANSFER_SHIP_OFFICE, // ship (0) or convoy (3) with the kontor
    TRANSFER_WEAPONS,     // the ship's armament (5)
    TRANSFER_COUNT,
};
// The menu's pictures, by the layout key that names each.
enum ShipMenuTexture : int32_t {
    SHIPTEX_SPEED,
    SHIPTEX_RATING_BIG,
    SHIPTEX_RATING_SMALL,
    SHIPTEX_CREW,
    SHIPTEX_SUNK,
    SHIPTEX_SAILING,
    SHIPTEX_ANCHOR,
    SHIPTEX_REPAIR,
    SHIPTEX_WEAPONS,
    SHIPTEX_LOAD,
    SHIPTEX_LOAD_BAR,
    SHIPTEX_BARREL,
    SHIPTEX_LOADS,
    SHIPTEX_GOODS_VALUE,
    SHIPTEX_CAPTAIN,
    SHIPTEX_MORALE_PAY,
    SHIPTEX_BONUS,
    SHIPTEX_HAND_WEAPONS,
    SHIPTEX_STORE,
    SHIPTEX_DECK,
    SHIPTEX_SHIP0,
    SHIPTEX_SHIP_CONVOY0 = SHIPTEX_SHIP0 + 4,
    SHIPTEX_BACK0 = SHIPTEX_SHIP_CONVOY0 + 4,
    SHIPTEX_MASK = SHIPTEX_BACK0 + 4,
    SHIPTEX_PIRATE_FLAG,
    SHIPTEX_AUTO_TRADE,
    SHIPTEX_CONVOY_LEADER,
    SHIPTEX_CONVOY_MEMBER,
    SHIPTEX_PIRATE_MARKER,
    SHIPTEX_LAID_UP,
    SHIPTEX_AUCTION,
    SHIPTEX_OFFERED,
    SHIPTEX_BUILD,
    SHIPTEX_UPGRADE,
    SHIPTEX_REPAIR_WAIT,
    SHIPTEX_COUNT,
};
// The layout keys of the pictures, in the order above.
extern const char* const g_ShipMenuTextureKeys[SHIPTEX_COUNT];
// The picture numbers as loaded (shared with the ship list, which uses the same icons).
extern int32_t g_ShipMenuTextures[SHIPTEX_COUNT];

inline constexpr int32_t kRouteRows = 20;
inline constexpr int32_t kRouteVisibleRows = 6;
// The room the menu's lists leave at its edges.
inline constexpr int32_t kListMargin = 8;

// The battle orders' block and mask words (ships 32..63 high, 0..31 low) naming one actor.
struct ActorMask {
    uint8_t block = 0;
    uint32_t high = 0;
    uint32_t low = 0;
};
ActorMask MaskOfActor(uint16_t actor);
inline constexpr int32_t kSailIcons = 4;

// Where a dragged route row lands: the row after which it goes (-1: to the front), given the
// dragged button's top and the row tops of a list whose row `firstRow` is at `rowsTop`. Equal
// to `dragged` when it stays.
int32_t RouteDropRow(int32_t dragged, int32_t draggedTop, int32_t stops, int32_t rowsTop, int32_t firstRow,
                     int32_t pitch);

// The state of one tab button as the view gives it.
struct ShipTabState {
    bool visible = false;
    bool enabled = false;
    int32_t reason = -1; // string-table text of why a shown tab is greyed, or -1
};

class CSideMenu_Ship : public CMenuBase {
public:
    CSideMenu_Ship();
    ~CSideMenu_Ship() override;
    CString GetClassName() const override { return "CSideMenu_Ship"; }
    // Section "SideMenuShip%u" of the side menus' layout.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void InitTexts() {}
    void ReleaseControls();

    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void Open() override;
    void Close() override;
    void OnOpened() override;
    void OnClosed() override;
    void Relayout() override;

    // ---- The selection ----
    // The number of ships; `ships` stays valid while the selection is unchanged. A shown
    // convoy answers its chosen ship alone unless the whole convoy is asked for.
    uint16_t GetSelection(const uint16_t** ships, uint8_t* flags, bool wholeConvoy) const;
    // Takes a copy (at most kMaxSelectedShips ids, ordered by name) and opens the menu on it;
    // an empty selection closes the menu.
    void SetSelection(const ShipSelection& selection);
    void ClearSelection();
    // Grows with every change of the selection, so a window sees a change whatever the array.
    uint32_t GetChangeCount() const { return m_changeCount; }
    // The flags for a caller that selects the ship alone.
    uint8_t GetSelectionKindFor(uint16_t ship) const;
    // The ship left its owner or the world; the convoy was dissolved or destroyed.
    void OnShipRemoved(uint16_t ship, uint32_t code);
    void OnConvoyRemoved(uint16_t convoy);
    // A convoy of the selection may have left the map: the open menu looks at it again.
    void RefreshSelection();

    // What the selection shows, decided from the records as they are now.
    int32_t GetView() const;
    int32_t GetShownView() const { return m_view; }
    int32_t GetPage() const { return m_page; }
    const std::string& GetDeparture() const { return m_departure; }
    int16_t GetShownConvoy() const { return m_convoy; }
    // The ship chosen inside a shown convoy, else the first ship; SHIP_NONE.
    uint16_t GetChosenShip() const;

    // ---- Actions ----
    // Every ship of the group may form a convoy here.
    bool CanFormConvoy() const;
    void FormConvoy(bool isPublic, uint8_t town);
    void JoinConvoy(uint16_t convoy);
    void AskDisbandOrLeave();
    static void OnDisbandAnswer(uint32_t context, int32_t button);
    // Opens the trade window for the shown ship (or convoy) in the town it lies in; false
    // when the selection is not one own ship or convoy lying in `town`.
    bool OpenTradeInTown(uint8_t town);
    void SwitchToAlternatePage();
    ShipTabState GetTabState(int32_t tab) const;
    // The crew page's number of sailors to dismiss.
    int32_t GetDismissCount() const { return m_dismissBox.GetValue(); }
    CNumericEditBox& GetDismissBox() { return m_dismissBox; }

    // ---- The route editor ----
    // The stop that starts the edited ring, ROUTE_STOP_NONE without a route.
    uint16_t GetRouteFirstStop() const;
    // The stops of the edited route in ring order (at most kRouteRows).
    std::vector<uint16_t> GetRouteStops() const;
    // A town was chosen for route row `row` (the row after the last stop adds one).
    void ApplyChosenTown(int32_t row, uint8_t town);
    // The docking-mode button of a row: dock, repair, skip, dock.
    void CycleDockingMode(int32_t row);
    // A row was dragged to sit after row `dropRow` (-1: to the front).
    void DropRouteStop(int32_t row, int32_t dropRow);
    void StartStopRoute();
    // The towns the editor offers for the edited ship.
    std::vector<uint8_t> RouteTownChoices() const;
    // Saves the route under the typed name, or loads the named file into the ship's route.
    bool SaveRoute(const char* name);
    bool LoadRoute(const char* name);

    // The controls, for the hub's tests and the end-to-end walk.
    CQuorlenButton& GetTab(int32_t tab) { return m_tabs[tab]; }
    CQuorlenButton& GetCheck(int32_t check) { return m_checks[check]; }
    CQuorlenButton& GetPlus() { return m_plus; }
    CQuorlenButton& GetMinus() { return m_minus; }
    CQuorlenButton& GetDismissSailors() { return m_dismissSailors; }
    CQuorlenButton& GetDismissCaptain() { return m_dismissCaptain; }
    // Whether the header shows the ship's picture above the page now shown.
    bool ShowsPicture() const {
        return m_page != SHIPPAGE_ROUTE && (m_page != SHIPPAGE_CREW || m_crewPicture);
    }
    CQuorlenButton& GetPirate() { return m_pirate; }
    CQuorlenButton& GetStartStop() { return m_startStop; }
    CScrollButton& GetRouteTownButton(int32_t row) { return m_routeTown[row]; }
    CScrollList& GetRouteList() { return m_routeList; }
    // The ships of a group or convoy and the goods of the hold, each scrolled by its own bar.
    CScrollList& GetShipList() { return m_shipList; }
    CScrollList& GetGoodsList() { return m_goodsList; }
    // The table layouts of the ship list (with its "Ship" and "Type" heads) and of the hold.
    const CChart& GetShipChart() const { return m_shipChart; }
    const CChart& GetGoodsChart() const { return m_goodsChart; }
    // The route page's rows: the stop's number, its town, "Goods" and the docking mode.
    const CChart& GetRouteChart() const { return m_routeChart; }
    int32_t RoutePitch() const;
    // The distance from one list row to the next.
    int32_t ShipPitch() const;
    int32_t GoodsPitch() const;
    int32_t GetFirstShipRow() const { return m_firstShipRow; }
    // Where the pages below the tabs and the lists below the header start.
    int32_t GetContentTop() const { return m_contentTop; }
    // The height of the menu's header: the tabs' rows above the pages.
    int32_t HeaderHeight() const { return m_contentTop - m_pos.y; }
    int32_t GetListTop() const { return m_listTop; }
    // The crew page's morale line and the deck page's picture, on the display.
    POINT GetMoraleLine() const { return POINT{m_moraleX, m_crewTop}; }
    int32_t GetDeckTop() const { return m_deckY; }
    int32_t GetFirstGoodsRow() const { return m_firstGoodsRow; }
    // One row of the hold: a good and the amount shown of it, or after the goods the travellers
    // and the packets aboard.
    static constexpr int32_t kTravellersRow = -1;
    static constexpr int32_t kPacketsRow = -2;
    struct GoodsRow {
        int32_t good;
        int32_t amount;
        friend bool operator==(const GoodsRow&, const GoodsRow&) = default;
    };
    // The goods the chosen ship (or the player's part of the convoy) carries, in display order,
    // then its travellers and packets when there are any.
    std::vector<GoodsRow> ShownGoods() const;
    // A shown convoy's header values: the sums over the members of one owner (the player's in
    // his own convoy, the chosen ship's in another's), distorted for another's as one ship's
    // are; `ships` counts the whole convoy.
    struct Totals {
        int32_t crew = 0, strength = 0, equipment = 0, load = 0, capacity = 0, ships = 0;
        friend bool operator==(const Totals&, const Totals&) = default;
    };
    Totals ConvoyTotals() const;
    const Totals& GetShownTotals() const { return m_totals; }
    int32_t GetFirstRouteRow() const { return m_firstRouteRow; }
    int32_t GetRouteVisibleRows() const { return m_routeVisibleRows; }
    // The top of route row `row` on the display while it is in place.
    int32_t RouteRowTop(int32_t row) const;
    CQuorlenButton& GetRouteDockButton(int32_t row) { return m_routeDock[row]; }
    CQuorlenButton& GetRouteGoodsButton(int32_t row) { return m_routeGoods[row]; }
    CQuorlenButton& GetFileButton() { return m_file; }
    C2DAnimation& GetRouteAnim(int32_t i) { return m_routeAnims[i & 1]; }
    // Shows the running-route animations, on the route page only.
    void ShowRouteAnims(bool show);
    CQuorlenButton& GetFireButton() { return m_fire; }
    // The deck page's sail icons in a shown sea battle: the one under a point (-1), a press.
    int32_t SailIconAt(POINT pt) const;
    void PressSailIcon(int32_t icon);
    uint8_t GetShownSails() const { return m_shownSails; }
    // The battle ordered the player's ships these sails: the deck page shows them at once.
    void ShowSails(uint8_t sails);
    // Draws again what stands below the header (the lists, the route's rows, the page shown),
    // the whole menu's width down to its bottom; and the deck page's sail icons alone.
    void InvalidateList();
    void InvalidateIconArea();
    RECT GetListArea() const;
    RECT GetIconArea() const;
    // The battle actor's two reload counters scaled to 0..20, 0 outside a shown battle.
    int32_t GetShownReload(int32_t side) const { return m_reload[side & 1]; }
    CChoiceListParchment& GetChoiceList() { return m_choice; }
    // The rocking of a foreign ship's picture: its offset and its step every 150 ms. A step
    // that leaves the box (half-width, half-height) draws a new direction, back toward the
    // middle when the offset is past half the box, and the offset stays in the box.
    struct Wobble {
        int32_t x = 0, y = 0, dx = 0, dy = 0;
    };
    static void StepWobble(Wobble& w, int32_t halfWidth, int32_t halfHeight);
    const Wobble& GetWobble() const { return m_wobble; }
    // Where a foreign ship's picture is fitted on the screen: it rocks there, and a pirate's
    // flag flies faintly over its middle.
    RECT GetShipPictureArea() const;
    // The list row of the group or convoy list under a point, -1.
    int32_t ListRowAt(POINT pt) const;

private:
    void DecideView();
    void SetPage(int32_t page);
    void ShowPageControls();
    void AddControls(bool add);
    // The sailors' box gives up the keyboard when it hides.
    void ShowDismissBox(bool show);
    void HideAllControls();
    void UpdateTabs();
    void UpdateOwnShip();
    void UpdateCrewPage();
    void UpdateDeckPage();
    void UpdateTransfer();
    void UpdateRouteEditor();
    void UpdateChoice();
    void PruneGroup();
    bool GroupIsOneConvoy() const;
    void UpdateDeparture();
    void RefreshConvoyMembers(bool force);
    // The goods shown are kept; a change draws the list again.
    void UpdateGoodsCache();
    // The deck picture with the reload bars above and below it.
    void InvalidateDeckArea();
    void LayoutRouteRows();
    void LayoutRouteScroll(int32_t rows);
    // Lays a list's bar over `area` when its row count changed, shows it while the rows do not
    // fit, and answers the first row to show.
    int32_t StepList(CScrollList& list, int32_t& knownRows, const RECT& area, int32_t rows, int32_t pitch,
                     bool shown);
    // The ship list's and the goods list's scrolling, each frame.
    void UpdateLists();
    // Where the rows of the ship list and of the goods list start, and the lists' bottom.
    int32_t ShipRowsTop() const;
    int32_t ListBottom() const { return m_pos.y + m_size.y - kListMargin; }
    // A released drag button moves its stop; true when one was dropped this frame.
    bool DropDraggedRow(const std::vector<uint16_t>& stops);
    void OpenTransfer(int32_t check);
    int32_t TransferMode(int32_t check) const;
    void SelectAlone(uint16_t ship);
    uint16_t EditedShip() const;

    // Drawing (SideMenu_ShipDraw.cpp).
    int32_t DrawHeader(int32_t x, int32_t y, int32_t width) const;
    void DrawShipPicture(int32_t x, int32_t y, int32_t width, int32_t height) const;
    void DrawGoodsList(int32_t x, int32_t y, int32_t width, int32_t bottom) const;
    void DrawCrewPage(int32_t x, int32_t y, int32_t width) const;
    void DrawDeckPage(int32_t x, int32_t y, int32_t width) const;
    void DrawShipListPage(int32_t x, int32_t y, int32_t width, int32_t bottom) const;
    void DrawRoutePage(int32_t x, int32_t y, int32_t width) const;

    std::vector<uint16_t> m_ships;
    uint8_t m_flags = 0;
    uint32_t m_changeCount = 0;
    int32_t m_view = SHIPVIEW_NONE;
    int32_t m_page = SHIPPAGE_GOODS;
    int32_t m_pageBeforeTransfer = -1;
    int16_t m_convoy = -1;
    int32_t m_chosen = 0;
    int32_t m_lastShown = -1;
    int32_t m_hoveredRow = -1;
    int32_t m_contentTop = 0;
    int32_t m_listTop = 0;
    int32_t m_rowHeight = 16;
    CChart m_shipChart;
    CChart m_goodsChart;
    CChart m_routeChart;
    int32_t m_routeChartX = 0;
    int32_t m_shipChartX = 0;
    int32_t m_goodsChartX = 0;
    // The header's layout keys.
    int32_t m_textX = 0;
    int32_t m_headFont = 0;
    int32_t m_symbolGap = 0;
    uint32_t m_equipmentColour = 0;
    uint32_t m_goodsColour = 0;
    int32_t m_pictureHeight = 96;
    // Places the layout names from the menu's top-left corner (the menu keeps its size at every
    // display size); a place the layout leaves out follows the pages' own arrangement.
    struct MenuPlace {
        bool set = false;
        int32_t x = 0, y = 0;
    };
    enum { PLACE_MORALE, PLACE_PAY, PLACE_SAILORS, PLACE_DECK, PLACE_SAIL_ICONS, PLACE_COUNT };
    MenuPlace m_places[PLACE_COUNT];
    // Where the page draws the pay line and the deck picture (the display's pixels; the deck's
    // x is -1 where it stands in the middle of the menu).
    int32_t m_moraleX = 0, m_payX = 0, m_payY = 0;
    int32_t m_deckX = -1, m_deckY = 0;
    // The crew page's top; it shows the ship's picture only where the menu is tall enough.
    int32_t m_crewTop = 0;
    bool m_crewPicture = true;
    int32_t m_firstRouteRow = 0;
    int32_t m_routeVisibleRows = kRouteVisibleRows;
    int32_t m_routeListRows = -1;
    int32_t m_dragRow = -1;
    CScrollList m_routeList;
    CScrollList m_shipList;
    // Turning beside the start/stop button while the shown ship runs its route.
    C2DAnimation m_routeAnims[2];
    CScrollList m_goodsList;
    int32_t m_shipListRows = -1;
    int32_t m_goodsListRows = -1;
    std::vector<GoodsRow> m_goodsCache;
    Totals m_totals;
    int32_t m_firstShipRow = 0;
    int32_t m_firstGoodsRow = 0;
    // The width each list's rows leave its bar while it shows.
    int32_t m_shipBarWidth = 0;
    int32_t m_goodsBarWidth = 0;
    int32_t m_routeTop = 0;
    int32_t m_sailIconsX = 0;
    int32_t m_sailIconsY = 0;
    uint8_t m_shownSails = 0;
    // The shown battle's slot and the ship's actor in it (slot << 16 | actor), -1 none.
    int32_t m_deckActor = -1;
    // One sail icon's width in the deck picture's row of four.
    int32_t SailCell() const;
    int32_t m_reload[2] = {};
    Wobble m_wobble;
    uint32_t m_nextWobble = 0;
    // The height of the header's first line, the name's.
    int32_t NameLineHeight() const;
    // The foreign picture's wobble box: half its free width and height in the picture area.
    POINT WobbleBox() const;
    void UpdateWobble();
    uint8_t m_hoverSail = 255;
    uint8_t m_chosenSail = 255;
    int32_t m_routeRowsTop = 0;
    // Where the rows' numbers stand, from the menu's left edge.
    int32_t m_routeNumberX = 8;
    int32_t m_routeStopCount = -1;
    bool m_controlsAdded = false;
    bool m_questionOpen = false;
    bool m_choosingTown = false;
    int32_t m_choiceRow = -1;
    int32_t m_choiceResult = 0;
    uint8_t m_choiceTown = 255;
    std::string m_routeName;
    uint16_t m_routeShownStop = 0xFFFF;
    CChoiceListParchment m_choice;
    int32_t m_textureList = 0;
    int32_t m_deckTopLine = 14;
    int32_t m_deckBottomLine = 44;
    std::string m_departure;

    CQuorlenButton m_tabs[SHIPTAB_COUNT];
    CQuorlenButton m_checks[TRANSFER_COUNT];
    // A check button keeps whether it is checked in the entry it carries.
    CTextEntry m_checkStates[TRANSFER_COUNT];
    CQuorlenButton m_plus;
    // The number of sailors to dismiss, typed or stepped with "-" and "+".
    CNumericEditBox m_dismissBox;
    CQuorlenButton m_minus;
    CQuorlenButton m_dismissSailors;
    CQuorlenButton m_dismissCaptain;
    CQuorlenButton m_pirate;
    CScrollButton m_routeTown[kRouteRows];
    CQuorlenButton m_routeGoods[kRouteRows];
    CQuorlenButton m_routeDock[kRouteRows];
    CQuorlenButton m_startStop;
    CQuorlenButton m_file;
    CQuorlenButton m_fire;
};

extern CSideMenu_Ship* g_pSideMenuShip;
