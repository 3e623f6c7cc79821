#pragma once
// The tavern: the player talks to one person at a time (sailors, a captain for hire, traders,
// the informer, a traveller, the weapons dealer, the burglar, a pirate or the author of a
// mission letter). The side menu shows one button per person present; button n shows page n,
// and an action hands over to the person's result page (10 to 17).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/QuorlenTextBox.h"
#include "buildings/BuildingScreen.h"
#include "gamescreen/Chart.h"
#include "gamescreen/ScrolledList.h"
#include "world/Tavern.h"
#include "world/TavernRumours.h"

inline constexpr int32_t kTavernPageCount = 18;
// The burglar's competitor list: six rows of the text font, and the room its scroll bar takes
// at their right end.
inline constexpr int32_t kCompetitorListRows = 6;
inline constexpr int32_t kCompetitorBarRoom = 20;
inline constexpr uint16_t kNoDeliveryEvent = 0xFFFF;

// What each page shows of its person.
struct TavernPageLook {
    const char* confirm; // the confirm button's caption ("" keeps it hidden)
    int32_t portrait;    // texture of the person's picture
    int32_t figureX, figureY;
    int32_t startKind, loopKind; // the person's film
};
extern const TavernPageLook g_TavernPages[kTavernPageCount];

// A delivery order as the tavern reads it from its scheduled event.
struct DeliveryOrder {
    uint8_t town = 0;
    uint8_t good = 0;
    uint8_t firstName = 0;
    uint8_t familyName = 0;
    uint32_t deadline = 0;
    uint16_t missing = 0;
    uint16_t ordered = 0;
    uint16_t pricePerUnit = 0;
    uint8_t merchant = 0;
    uint8_t kind = 0;
};

// The tavern's sound list, whose one sample is the sailors' spitting.
inline constexpr int32_t kTavernSoundList = 7200;

class CTavernParchment : public CBuildingScreen {
public:
    CTavernParchment();
    ~CTavernParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Close() override;
    void ShowPage(int32_t page) override;
    void Update() override;
    void OnMouseEvent(POINT point, int32_t event) override;
    void ReleaseControls();
    // Ends the talk: no person chosen, the screen stays open without a page.
    void Leave();
    // The local merchant's ships in the town (a convoy through its leader, when every member is
    // his) with room for `amount` internal units.
    std::vector<uint16_t> ListShipsForCargo(int32_t amount) const;

    // ---- Rules the pages follow (kept apart so they can be checked) ----
    // The sailors the page offers: more than 50 becomes 10..50 fixed by the visit's fraction.
    static int32_t SailorsOffered(uint8_t available, float fraction);
    // The hire box's limit: the sailors offered, the room aboard, never above 99999.
    static int32_t HireLimit(int32_t offered, int32_t room);
    // The burglar's price for a competitor's company value.
    static uint16_t BurglaryPrice(int64_t companyValue);
    // The number of tens a weapons deal moves by quantity kind (0 "1", 1 "5", 2 "50", 3 "Max").
    static int32_t WeaponTens(uint32_t kind, bool buy, int32_t dealerAmount, int32_t holding);
    // The ship before (-1) or after (+1) `current` in the list, wrapping.
    static uint16_t StepShip(const std::vector<uint16_t>& ships, uint16_t current, int32_t step);
    // A mission letter's question and reply: the text before and after its last "|".
    static std::string LetterQuestion(const std::string& text);
    static std::string LetterReply(const std::string& text);
    // Whether a traveller's deadline leaves time for the voyage (more than seven days).
    static bool TravellerInTime(uint32_t deadline, uint32_t now);

    // ---- What tests and the side menu look at ----
    CQuorlenButton& GetConfirmButton() { return m_confirm; }
    CQuorlenButton& GetShipButton(int32_t i) { return i == 0 ? m_shipLeft : m_shipRight; }
    CQuorlenButton& GetCountButton(int32_t i) { return i == 0 ? m_countDown : m_countUp; }
    CQuorlenButton& GetDeliveryButton(int32_t i) { return i == 0 ? m_deliveryDown : m_deliveryUp; }
    CQuorlenButton& GetNextPersonButton() { return m_nextPerson; }
    CQuorlenButton& GetBuyButton(int32_t i) { return m_buy[i & 3]; }
    CQuorlenButton& GetSellButton(int32_t i) { return m_sell[i & 3]; }
    CQuorlenButton& GetQuantityButton(int32_t i) { return m_quantity[i & 3]; }
    CQuorlenButton& GetHanseButton() { return m_hanse; }
    CQuorlenButton& GetTownButton() { return m_townButton; }
    CNumericEditBox& GetHireCount() { return m_hireCount; }
    CQuorlenTextBox& GetTavernCount() { return m_tavernCount; }
    CQuorlenTextBox& GetWarehouseCount() { return m_warehouseCount; }
    C2DAnimation& GetInformerOverlay() { return m_informerOverlay; }
    C2DAnimation& GetCaptainOverlay() { return m_captainOverlay; }
    const CChart& GetWeaponChart() const { return m_weaponChart; }
    CNumericEditBox& GetDeliveryCount() { return m_deliveryCount; }
    const std::vector<uint16_t>& GetShipList() const { return m_ships; }
    uint16_t GetChosenShip() const { return m_chosenShip; }
    void ChooseShip(uint16_t ship) { m_chosenShip = ship; }
    uint16_t GetCaptain() const { return m_captain; }
    int32_t GetSailorsOffered() const;
    const std::vector<uint8_t>& GetCompetitors() const { return m_competitors; }
    // The competitors on page 7, the bought information on page 12.
    CScrollList& GetCompetitorList() { return m_competitorList; }
    int32_t GetListLeft() const { return m_listLeft; }
    // The rows each competitor takes: 1, or 2 when a text is too wide for the list.
    int32_t GetCompetitorRows() const { return m_competitorRows; }
    // The competitors the list shows at once.
    int32_t CompetitorsShown() const { return kCompetitorListRows / std::max(m_competitorRows, 1); }
    const std::vector<uint16_t>& GetBurglaryPrices() const { return m_burglaryPrices; }
    int32_t GetSelectedRow() const { return m_selectedRow; }
    void SelectRow(int32_t row) { m_selectedRow = row; }
    const std::string& GetShipName() const { return m_shipName; }
    const std::string& GetReplyText() const { return m_replyText; }
    const std::string& GetBoughtText() const { return m_boughtText; }
    const TavernTalk& GetInformerOffer() const { return m_informer; }
    uint8_t GetResultOk() const { return m_resultOk; }
    uint8_t GetRefusal() const { return m_refusal; }
    uint8_t GetWeaponQuantityKind() const { return m_weaponKind; }
    int32_t GetHenchmen() const { return m_henchmen; }
    bool IsToKontor() const { return m_toKontor != 0; }
    bool IsShipTooSlow() const { return m_shipTooSlow != 0; }
    bool IsTravellerGone() const { return m_travellerLeft != 0; }
    bool IsNoDestination() const { return m_noDestination != 0; }
    const DeliveryOrder& GetDeliveryOrder() const { return m_order; }
    uint16_t GetDeliveryEvent() const { return m_deliveryEvent; }
    const SurplusOffer* GetSurplusOffer() const { return m_surplus.get(); }
    const int32_t* GetDealerAmounts() const { return m_dealerAmounts; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    std::vector<CDrawable*> Widgets();
    void Redraw();
    void RedrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void HideAction();
    void ToResult(int32_t page);
    void PlaceSelector(int32_t y);
    // Rebuilds the page's ship list and applies the selector's rules; `actions` follow it.
    void RunSelector(const std::vector<uint16_t>& ships, std::initializer_list<CDrawable*> actions);
    std::vector<uint16_t> ListShips(uint32_t mode) const;
    void BuildCompetitors();
    // The person's film of the page: the start once, then the loop (the sailors spit now and
    // then), while the game settings show the films.
    void RunPersonFilm();
    void DrawPerson(int32_t dest, int32_t x, int32_t y);
    // The informer's and the captain's overlays: started with their person's film, redrawn
    // while they run.
    void RunOverlays();
    C2DAnimation* PageOverlay();
    // The left edge of a column of the dealer's table, from the table's left.
    int32_t WeaponColumnEdge(int32_t column) const {
        int32_t edge = 0;
        for (int32_t c = 0; c < column; ++c)
            edge += m_weaponChart.GetColumnWidth(c) + m_weaponChart.GetColumnSpacing(c);
        return edge;
    }
    // The competitor list's bar beside its six rows, one step a row.
    void SetUpCompetitorScroll();
    // The bar beside the bought information, one step a line; answers the text area's bottom.
    int32_t SetUpInformationScroll();
    int32_t InformationBottom() const;
    void LoadWeaponOffer();
    int32_t WeaponHolding(uint32_t weapon) const;
    int32_t HeldOfOrder() const;
    bool HasKontorHere() const;
    void PostSurplus();

    void HandleDelivery();
    void HandleSurplus();
    void HandleSailors();
    void HandleCaptain();
    void HandleInformer();
    void HandleTraveller();
    void HandleWeapons();
    void HandleBurglar();
    void HandlePirate();
    void HandleLetter();

    void DrawShipRow(int32_t x, bool withCaptain, bool sailorsCrew) const;
    void DrawNoShip(int32_t x, const char* secondLine) const;
    void DrawDelivery(int32_t x, int32_t y);
    void DrawDeliveryResult(int32_t x, int32_t y);
    void DrawSurplus(int32_t x, int32_t y);
    void DrawSurplusResult(int32_t x, int32_t y);
    void DrawSailors(int32_t x, int32_t y);
    void DrawCaptain(int32_t x, int32_t y, bool result);
    void DrawInformer(int32_t x, int32_t y, bool result);
    void DrawTraveller(int32_t x, int32_t y, bool result);
    void DrawWeapons(int32_t x, int32_t y);
    void DrawBurglar(int32_t x, int32_t y, bool result);
    void DrawPirate(int32_t x, int32_t y, bool result);
    void DrawLetter(int32_t x, int32_t y, bool result);
    std::string Greeting() const;

    CQuorlenButton m_confirm, m_nextPerson;
    CQuorlenButton m_buy[4], m_sell[4];
    CQuorlenButton m_shipLeft, m_shipRight;
    CQuorlenButton m_countDown, m_countUp;
    CQuorlenButton m_quantity[4];
    CQuorlenButton m_hanse, m_townButton;
    CQuorlenButton m_deliveryUp, m_deliveryDown;
    CNumericEditBox m_hireCount, m_deliveryCount;
    // Page 2: the sailors still in the tavern beside the number to hire.
    CQuorlenTextBox m_tavernCount;
    // Page 0: what the player still holds of the good beside what he hands over.
    CQuorlenTextBox m_warehouseCount;
    C2DAnimation m_informerOverlay, m_captainOverlay;
    // The weapons dealer's table (page 6).
    CChart m_weaponChart;
    std::string m_townCaption;
    Point3 m_quantityPos{70, 465, 0};

    std::vector<uint16_t> m_ships;
    std::vector<uint8_t> m_competitors;
    std::vector<uint16_t> m_burglaryPrices;
    // Each competitor's text in the lines it is written in.
    std::vector<std::vector<std::string>> m_competitorTexts;
    int32_t m_competitorRows = 1;
    CScrollList m_competitorList;
    uint16_t m_chosenShip = 0;
    uint16_t m_captain = 0xFFFF;
    uint16_t m_deliveryEvent = kNoDeliveryEvent;
    int32_t m_hireValue = 0;
    int32_t m_henchmen = 10;
    int32_t m_dealerAmounts[4] = {};
    int32_t m_dealerSell[4] = {};
    int32_t m_dealerBuy[4] = {};
    int32_t m_weaponHoldingsForOffer[4] = {};
    uint32_t m_travellerDeadline = 0;
    uint16_t m_cachedCrew = 0;
    int32_t m_rowHeight = 16;
    uint32_t m_sailorAnimUntil = 0;
    // The pictures of the ship row and of the captain's skills (three frames).
    int32_t m_goodsIcon = 0, m_heartIcon = 0, m_crewIcon = 0, m_captainIcon = 0, m_skillIcons = 0;
    int32_t m_selectedRow = -1;
    int32_t m_hoverRow = -1;
    int32_t m_listLeft = 70;
    int32_t m_actionAmount = 0;
    float m_fraction = 0.0f;
    uint8_t m_refusal = 0;
    uint8_t m_travellerVariant = 0;
    uint8_t m_weaponKind = 0;
    uint8_t m_greeting = 0;
    uint8_t m_toKontor = 0;
    uint8_t m_resultOk = 0;
    uint8_t m_sendNow = 0;
    uint8_t m_offerAccepted = 0;
    uint8_t m_toConvoy = 0;
    uint8_t m_noDestination = 0;
    uint8_t m_travellerLeft = 0;
    uint8_t m_shipTooSlow = 0;
    uint8_t m_pirateTarget = 0; // 0 the whole Hanse, 1 before this town
    TavernTalk m_informer;
    std::string m_boughtText;
    std::unique_ptr<SurplusOffer> m_surplus;
    DeliveryOrder m_order;
    std::string m_replyText;
    std::string m_shipName;
    std::string m_letterTitle, m_letterQuestion, m_letterAnswer;
    uint16_t m_letterEvent = 0xFFFF;
    uint8_t m_letterAnswerSlot = 0, m_letterParticipant = 0;
};

extern CTavernParchment* g_pTavernParchment;
