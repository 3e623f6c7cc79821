#pragma once
// The shipyard: repairs, building contracts, the lists of both, improvements and new names.
// Page 0 repairs a ship or convoy, 1 commissions a ship, 2 lists the yard's contracts, 3 the
// player's repairs here, 4 improves a ship, 5 renames one. Every change goes out as a command.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "buildings/BuildingScreen.h"
#include "gamescreen/Chart.h"
#include "gamescreen/ScrolledList.h"
#include "world/Shipyard.h"

class CTown;
class CMerchant;

// The characters a ship's name may hold (Windows-1252 umlauts and sharp s).
inline constexpr const char* kShipNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890\xC4\xD6\xDC\xE4\xF6\xFC\xDF-+";
inline constexpr int32_t kShipNameMaxWidth = 108;

// The values the ship pages draw.
struct ShipyardDisplay {
    int32_t capacity = 0; // barrels
    int32_t largePlaces = 0, smallPlaces = 0;
    int32_t knots = 0;
    int32_t crew = 0;
    int32_t days = 0;
    int32_t labour = 0; // page 0: the repair cost
    int32_t convoyShips = 0;
    int32_t condition = 0; // percent
    int32_t total = 0;
    int32_t needed[YARD_BUILD_MATERIALS] = {};
};

class CShipyardParchment : public CBuildingScreen {
public:
    CShipyardParchment();
    ~CShipyardParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Close() override;
    void ShowPage(int32_t page) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void ReleaseControls();

    // ---- Rules the pages follow ----
    // The entry before or after `current` in a counted list (element 0 the count), wrapping;
    // a ship not in the list goes to the last (back) or first (forward) entry.
    static int32_t StepShip(const uint16_t* list, int32_t current, bool forward);
    // The next ship type the town's yard builds, the arrows' way.
    static int32_t StepType(const CTown& town, int32_t type, bool forward);
    // The improvement's target level after "-" or "+", between the ship's level and 2.
    static int32_t StepLevel(int32_t level, int32_t shipLevel, bool up);
    // The repairs list order: fewest days first by the exchange the yard has always used.
    static void SortByDays(std::vector<uint16_t>& ships, std::vector<int32_t>& days);
    // "J. Smith", or the family name alone when there is no first name.
    static std::string TraderName(const CMerchant& m);
    // "%i. %s %i" of a tick.
    static std::string DateText(uint32_t tick);
    // The yard's contracts in queue order, and the player's ships under repair here sorted.
    static std::vector<uint16_t> ContractRows(const CTown& town);
    // The tick at which the yard's whole building queue is done; 0 for an empty queue.
    static uint32_t QueueFinishTick(CTown& town);
    static std::vector<uint16_t> RepairRows(const CTown& town, uint8_t merchant);
    // Crew, capacity and condition of a ship or, for a convoy leader, averaged and summed over
    // the convoy; `ships` answers the convoy's ship count (0 for a single ship).
    static void ShipValues(uint16_t ship, ShipyardDisplay& d);

    CQuorlenButton& GetActionButton() { return m_action; }
    CQuorlenButton& GetArrow(int32_t i) { return i == 0 ? m_prev : m_next; }
    CQuorlenButton& GetStepButton(int32_t i) { return i == 0 ? m_minus : m_plus; }
    CQuorlenEditBox& GetNameBox() { return m_nameEdit; }
    int32_t GetSelection() const { return m_selection; }
    int32_t GetCurrentShip() const { return m_currentShip; }
    int32_t GetLevel() const { return m_level; }
    int32_t GetSelectedShip() const { return m_selectedShip; }
    int32_t GetHoverRow() const { return m_hoverRow; }
    bool IsOrdered() const { return m_ordered; }
    bool IsConvoy() const { return m_isConvoy; }
    bool IsFading() const { return m_fadeFrom.type >= 0; }
    bool IsAwaitingAnswer() const { return m_awaitingAnswer; }
    uint32_t GetStartTick() const { return m_startTick; }
    const ShipyardDisplay& GetDisplay() const { return m_display; }
    // The large and small weapon places the improvement page shows for the chosen level.
    void WeaponPlacesShown(int32_t out[2]) const;
    const CChart& GetChart() const { return m_chart; }
    const std::vector<uint16_t>& GetRows() const { return m_rows; }
    CScrollList& GetRowList() { return m_list; }
    const std::vector<uint16_t>& GetShipList() const { return m_ships; }
    // The list pages' row pitch and the top of their first row.
    static int32_t RowPitch();
    int32_t RowsTop() const { return m_pos.y + 112; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    void Redraw();
    void RefreshShips(uint32_t mode);
    void HandleRepair();
    void HandleContract();
    void HandleLists();
    void HandleUpgrade();
    void HandleName();
    void SubmitName();
    void SetShip(int32_t ship);
    // What the ship picture shows: a type and, in ship mode, the ship's name and convoy state.
    struct Shown {
        int32_t type = -1;
        bool convoy = false;
        std::string name;
    };
    Shown ShownNow() const;
    // The picture cross-fades for 500 ms from what it showed before a change of ship or type.
    void StartFade();
    void FollowFade();
    void DrawShipPicture(int32_t x, int32_t y);
    // The icons with their values under the picture; page 5 has its own three.
    void DrawIconRow(int32_t x, int32_t y);
    void DrawMaterials(int32_t x, int32_t y, bool upgrade);
    void DrawRows(int32_t x, int32_t y);
    // The date of a row in its three columns: day, month, year.
    void DrawDate(int32_t x, int32_t y, uint32_t tick, uint32_t ink) const;
    std::vector<CDrawable*> Widgets();
    // Shows a note (or, with `question`, the Yes/No question) in the game's text parchment.
    bool AskInParchment(const char* text, bool question);

    CQuorlenButton m_prev, m_next, m_minus, m_plus, m_action;
    CQuorlenEditBox m_nameEdit;
    CTextEntry m_nameEntry;
    ShipQuote m_contract{};
    UpgradeQuote m_upgrade{};
    ShipyardDisplay m_display;
    // The materials table's columns and rows (pages 1 and 4).
    CChart m_chart;
    std::vector<uint16_t> m_ships; // element 0 the count
    std::vector<uint16_t> m_rows;
    // Textures of the layout: goods, money, ship picture, speed, crew, small and large weapon
    // places, time, condition, convoy, captain.
    int32_t m_icons[11] = {};
    Shown m_fadeFrom;
    uint32_t m_fadeStart = 0;
    CScrollList m_list;
    int32_t m_firstRow = 0;
    int32_t m_selection = 0;
    int32_t m_currentShip = -1;
    int32_t m_level = 0;
    int32_t m_hoverRow = -1;
    int32_t m_selectedShip = -1;
    int32_t m_yardCapacity = -1;
    int32_t m_rowsPage = -1;
    uint32_t m_startTick = 0;
    bool m_contractPossible = false;
    bool m_ordered = false;
    bool m_awaitingAnswer = false;
    bool m_isConvoy = false;
    bool m_upgradePossible = false;
    bool m_nameSent = false;
};

extern CShipyardParchment* g_pShipyardParchment;
