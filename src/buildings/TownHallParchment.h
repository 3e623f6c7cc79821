#pragma once
// The town hall: notices, outrigger, town and Hanseatic information, the council chamber, the
// cellar's dish of the day, the town's coffers and the Alderman's office, one page each.
#include "commands/handlers/OfficeCommands.h"
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/TextEntry.h"
#include "buildings/BuildingScreen.h"
#include "commands/GameCommand.h"
#include "events/ScheduledEvent.h"
#include "world/World.h"

struct CShip;
class CTown;

inline constexpr int32_t kTownHallPages = 8;
inline constexpr int32_t kCofferRows = 8;
inline constexpr int32_t kCofferStep = 10000;
inline constexpr int32_t kCofferLimit = 200000;

inline constexpr uint8_t kNoPick = 255;
inline constexpr uint8_t kNoNotice = 255;
inline constexpr uint8_t kDecreeNotice = 7;
inline constexpr int32_t kTaxRateMax = 20;
inline constexpr int32_t kExtraTaxMax = 999999;
inline constexpr int32_t kExtraTaxStep = 5000;

// What page 4 shows a vote on, and what the player last saw voted.
enum ChamberMode : uint8_t {
    kVoteNone = 0,
    kVoteAlderman = 1,
    kVoteDiet = 2,
    kVoteMotion = 3,
    kVoteCouncil = 4
};
// The motions of page 2, in button order; the command's kinds differ (see MotionKind).
enum Motion : uint8_t { kMotionWalls = 0, kMotionMilitary = 1, kMotionTaxRate = 2, kMotionExtraTax = 3 };

// Coffers sub-modes.
enum CofferMode : uint16_t {
    kCoffersThisMonth = 0,
    kCoffersDonate = 1,
    kCoffersTake = 2,
    kCoffersLastMonth = 3
};

class CTownHallParchment : public CBuildingScreen {
public:
    CTownHallParchment();
    ~CTownHallParchment() override;

    bool Load(const char* file, int32_t number) override;
    void Open() override;
    void Close() override;
    void ShowPage(int32_t page) override;
    void Update() override;
    void ReleaseControls();
    // Redraws the screen while it shows (a League task of the local player was completed).
    void InvalidateIfShown();

    // The cellar's dish of the day for a town.
    static uint32_t DishOfTheDay(uint32_t town, uint32_t tick);
    static const char* DishTitle(uint32_t dish);
    // The outrigger owner's career title on the notice page.
    static const char* OutriggerOwnerTitle(bool male, uint8_t stage);
    static const char* DishText(uint32_t dish);
    // The eight account rows of the coffers from a month's categories.
    static void CofferRows(const int32_t categories[], int32_t rows[kCofferRows]);
    // The picture strip's height of a page; council towns and the town's head differ on page 2.
    static uint16_t StripHeight(int32_t page, bool councilTown, bool head);
    // The outrigger's terms from the average armed ship and the town's population.
    static OutriggerTerms ComputeOutriggerTerms(int32_t averageStrength, int32_t population);
    // The rating glyphs of a strength, a blank before and after.
    static std::string StrengthGlyphs(int32_t strength);
    // Tally strokes: bundles of five, then the rest; above the cap a fixed run of bundles.
    static std::string TallyGlyphs(uint32_t tally, uint32_t cap);
    // The closing texts of a Hanse day and of a council meeting; a tie is rejected.
    static std::string DietResultText(uint8_t measure, const uint8_t tallies[3], uint8_t target);
    // The town info page's sentence on the next Lord Mayor's election.
    static std::string NextElectionText(const CTown& town);
    static std::string CouncilResultText(uint8_t kind, const uint8_t tallies[3], int32_t amount,
                                         int32_t currentRate);
    // The next valid notice from `from` (255 counts as 0) stepping by `step`, or 255.
    static uint8_t FindNotice(uint8_t town, uint8_t from, int32_t step);
    static bool IsNoticeValid(uint8_t town, uint8_t position);
    // Command 61 for the notice in the slot, accepted by the merchant for the shown town.
    static GameCommand MakeOrderCommand(uint8_t slot, uint8_t shownTown, uint16_t merchant);
    // A motion's command kind: walls 1, military 2, tax per head 3, extra tax 0.
    static uint8_t MotionKind(uint8_t motion);
    // Which motions the council could still take up (bit per Motion).
    static uint32_t MotionsOpen(uint8_t town);
    static const char* RegionName(uint8_t position);
    // The open League tasks, at most five, and the task text of a kind for the tasks view.
    static std::vector<uint16_t> ListOpenTasks();
    static std::string TaskOfferText(const ScheduledEvent& task);
    static std::string HeldTaskText(const ScheduledEvent& task);
    // The framed box of notices; answers the inner rectangle.
    static RECT DrawNoticeBox(int32_t x, int32_t y, int32_t columns, int32_t rows);

    // The town's head as the town info page names him.
    static std::string HeadSentence(uint8_t town);
    static std::string AldermanSentence();

    uint16_t GetSubMode() const { return m_subMode; }
    uint8_t GetChoice() const { return m_choice; }
    uint32_t GetLastRedraw() const { return m_lastRedraw; }
    CNumericEditBox& GetAmountBox() { return m_amount; }
    CQuorlenButton& GetConfirm() { return m_confirm; }
    CQuorlenButton& GetOk() { return m_ok; }
    CQuorlenButton& GetYes() { return m_yes; }
    CQuorlenButton& GetNo() { return m_no; }
    CQuorlenButton& GetCoffersButton(int32_t i) { return m_coffers[i < 0 ? 0 : i > 2 ? 2 : i]; }
    CQuorlenButton& GetPrevious() { return m_previous; }
    CQuorlenButton& GetNext() { return m_next; }
    CQuorlenButton& GetMinus() { return m_minus; }
    CQuorlenButton& GetPlus() { return m_plus; }
    CQuorlenButton& GetSecondConfirm() { return m_second; }
    CQuorlenButton& GetSanction(int32_t i) { return m_sanction[i < 0 ? 0 : i > 4 ? 4 : i]; }
    CQuorlenButton& GetMotion(int32_t i) { return m_motion[i < 0 ? 0 : i > 3 ? 3 : i]; }
    uint8_t GetNoticeCursor() const { return m_cursor; }
    uint8_t GetResult() const { return m_result; }
    uint8_t GetPageMode() const { return m_pageMode; }
    uint8_t GetSelectedRow() const { return m_selected; }
    uint8_t GetVoteState() const { return m_voteState; }
    int32_t GetListTop() const { return m_listTop; }
    uint16_t GetSelectedShip() const { return m_selectedShip; }
    const std::vector<uint16_t>& GetOutriggerShips() const { return m_ships; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    CQuorlenButton& GetAmountStep(int32_t i) { return i == 0 ? m_amountMinus : m_amountPlus; }
    const int32_t* GetCofferValues() const { return m_cofferValues; }

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    void Redraw();
    void Dirty() { m_lastRedraw = 0; }
    void HideAll();
    std::vector<CDrawable*> Widgets();
    void SetStrip(uint16_t height);
    void HideMotionWidgets();
    void HandleNotices();
    void HandleOutrigger();
    void HandleAldermansOffice();
    void HandleAmount(bool taxRate, int32_t current);
    void MakeMotion();
    void DrawMotionState(int32_t x, int32_t y);
    std::string PendingMotionText() const;
    void DrawCandidateRows(int32_t left, int32_t width, const ScheduledEvent& e);
    void DrawVoteRows(int32_t left, int32_t width, const uint8_t tallies[3]);
    void DrawResult(int32_t left, int32_t at, int32_t width);
    void DrawShipFigures(const CShip& ship, int32_t left, int32_t y, int32_t width);
    int32_t DrawMeetings(int32_t x, int32_t y);
    int32_t DrawTasks(int32_t x, int32_t y);
    void HandleTownInfo();
    void HandleCoffers();
    void HandleChamber();
    void DrawNotices(int32_t x, int32_t y);
    void DrawOutrigger(int32_t x, int32_t y);
    void DrawTownInfo(int32_t x, int32_t y);
    void DrawHanseInfo(int32_t x, int32_t y);
    void DrawChamber(int32_t x, int32_t y);
    void DrawCellar(int32_t x, int32_t y);
    void DrawCoffers(int32_t dest, int32_t x, int32_t y);
    void DrawAldermansOffice(int32_t x, int32_t y);
    bool IsLocalMayor() const;
    bool IsBesieged() const;

    CQuorlenButton m_confirm, m_yes, m_no, m_ok, m_amountMinus, m_amountPlus;
    CQuorlenButton m_second, m_minus, m_plus, m_previous, m_next;
    CQuorlenButton m_coffers[3];
    CQuorlenButton m_sanction[5];
    CQuorlenButton m_motion[4];
    CNumericEditBox m_amount;
    // The check buttons keep their checked flags in their entries.
    CTextEntry m_yesState, m_noState, m_motionState[4];
    uint8_t m_choice = 0;
    uint8_t m_result = 0;
    uint16_t m_subMode = 0;
    uint32_t m_lastRedraw = 0;
    int32_t m_cofferValues[kCofferRows] = {};
    // Notices: the one shown and the order last asked for.
    uint8_t m_cursor = kNoNotice;
    struct OrderCopy {
        uint8_t good = 0, town = 0, amount = 0, kind = 0, first = 0, family = 0;
        GameDate deadline{};
    } m_order;
    // Outrigger.
    OutriggerTerms m_terms;
    uint8_t m_outriggerState = 0;
    uint16_t m_shownOutrigger = 0xFFFF;
    uint16_t m_selectedShip = 0xFFFF;
    std::vector<uint16_t> m_ships;
    // Town info motions, the chamber and the Alderman's office.
    uint8_t m_pageMode = 0;
    uint8_t m_hover = kNoPick, m_selected = kNoPick;
    int32_t m_listTop = 0;
    uint8_t m_tallies[4] = {};
    uint8_t m_voteState = 0;
    uint8_t m_candidates[24] = {}; // the last seen candidate list
    uint8_t m_target = 255, m_kind = 0;
    uint8_t m_hanseSeen = 0;
    uint8_t m_motionMade = 0;
    uint8_t m_motionKind = 0;
    int32_t m_motionAmount = 0;
    GameDate m_meetingDate{};
    std::vector<uint16_t> m_listed;
    uint8_t m_lastTaskKind = 0;
};

extern CTownHallParchment* g_pTownHallParchment;
