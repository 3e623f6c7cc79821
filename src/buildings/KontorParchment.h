#pragma once
// The player's own trading office: weekly balance and administrator, stock of goods and of
// weapons, warehouse and guards, the administrator's automatic trade, the personal page and
// moving the home town here. Every action is a game command.
#include <array>
#include <string>

#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "buildings/BuildingScreen.h"
#include "world/Goods.h"

class CKontor;
class CMerchant;

inline constexpr int32_t kFacesTextureOwner = 35000;
inline constexpr int32_t kLockHeaderTexture = 32011;
inline constexpr int32_t kKontorPages = 7;

// The pure rules of the office's pages, shared with the tests.
namespace kontor_rules {
// A whole-week forecast from the days passed: the so-far amount scaled from `divisor` days to
// seven, the so-far amount times seven on the first day, or last week's when nothing came yet.
int32_t Prognosis(int32_t soFar, int32_t lastWeek, int32_t divisor);
// Loads needed to store the kontor's goods.
int32_t RequiredCapacity(const CKontor& k);
int32_t MaxGuardPosts(uint16_t capacity);
// 0 maximum .. 3 low.
int32_t SafetyLevel(int32_t required, int32_t maxPosts, int32_t posts);
int32_t MoveFee(int32_t companyValue);
// The next rank's thresholds in the home town at a career stage.
void RankShortfall(uint8_t stage, float reputation, int32_t companyValue, bool& repShort, bool& wealthShort);
// Rows of automatic trade: the mode of a price (0 none, 1 buy, 2 sell).
inline int32_t ModeOfPrice(int32_t price) {
    return price < 0 ? 1 : price > 0 ? 2 : 0;
}
} // namespace kontor_rules

class CKontorParchment : public CBuildingScreen {
public:
    CKontorParchment();
    ~CKontorParchment() override;

    bool Load(const char* file, int32_t number) override;
    void ShowPage(int32_t page) override;
    // Over the balance's "Costs of loan" row: what the row counts, which its name does not say.
    using CDrawable::GetTooltipText;
    void GetTooltipText(CString& out, int32_t stateIndex) const override;
    // Also gives back the faces and re-initialises every row.
    void ReleaseControls();

    // Row widgets of one good's automatic trade.
    struct TradeRow {
        CQuorlenButton stateNone, stateSell, stateBuy;
        CNumericEditBox amount, price;
        CQuorlenButton amountMinus, amountPlus, priceMinus, pricePlus, lock;
        bool lockShown = false;
        int32_t mode = 0;
        // The last values posted, so that a focused box posts only what changed.
        int32_t postedAmount = -1, postedPrice = 0x7FFFFFFF;
    };

    TradeRow& GetRow(int32_t good) { return m_rows[static_cast<size_t>(good)]; }
    CQuorlenButton& GetConfirmButton() { return m_confirm; }
    CQuorlenButton& GetAnswerButton(int32_t i) { return i == 0 ? m_answerYes : m_answerNo; }
    CQuorlenButton& GetGuardButton(int32_t i) { return i == 0 ? m_guardMinus : m_guardPlus; }
    uint8_t GetConfirmMode() const { return m_confirmMode; }
    int32_t GetMoveFee() const { return m_moveFee; }
    uint8_t GetOldHomeTown() const { return m_oldHomeTown; }
    bool GetMoveClicked() const { return m_moveClicked; }
    int16_t GetUnderworld() const { return m_underworld; }
    // The kontor shown: the local merchant's in the town, never created.
    CKontor* Kontor() const;
    // Posts the row's command 91 from the boxes and the mode.
    void PostRow(int32_t good);

protected:
    void DrawPage(int32_t dest, int32_t x, int32_t y) override;
    void HandlePage() override;
    void OpenWidgets() override;
    void CloseWidgets() override;

private:
    void HandleTotal();
    void HandleStock();
    void HandleWeapons();
    void HandleWarehouse();
    void HandleTrade();
    void HandlePersonal();
    void HandleMove();
    void DrawTotal(int32_t dest, int32_t x, int32_t y);
    void DrawStock(int32_t dest, int32_t x, int32_t y);
    void DrawWeapons(int32_t dest, int32_t x, int32_t y);
    void DrawWarehouse(int32_t dest, int32_t x, int32_t y);
    void DrawTrade(int32_t dest, int32_t x, int32_t y);
    void DrawPersonal(int32_t dest, int32_t x, int32_t y);
    void DrawMove(int32_t dest, int32_t x, int32_t y);
    void LayoutRows();
    void HideRows();
    void ShowRow(int32_t good);
    void SetMode(int32_t good, int32_t mode);
    std::vector<CDrawable*> Widgets();
    void Redraw();

    CQuorlenButton m_confirm, m_answerYes, m_answerNo, m_guardMinus, m_guardPlus;
    std::array<TradeRow, kTradeGoodCount> m_rows;
    bool m_facesHeld = false;

    // Page 0.
    int32_t m_book[6][2] = {};
    int32_t m_totals[2] = {};
    int32_t m_counts[6] = {};
    std::string m_dateRange;
    uint8_t m_stage = 0;
    int32_t m_wage = 0;
    uint8_t m_confirmMode = 0;
    bool m_hasAdministrator = false;
    uint16_t m_shortage = 0;
    // Page 1.
    int32_t m_stock[kTradeGoodCount] = {};
    float m_production[kTradeGoodCount] = {};
    float m_requirement[kTradeGoodCount] = {};
    uint8_t m_marked[kTradeGoodCount] = {};
    // Page 2.
    int32_t m_weapons[11] = {};
    // Page 3: required, own, extension, rented, other goods, posts, maximum posts, safety.
    int32_t m_store[8] = {};
    // Pages 5 and 6.
    uint8_t m_repDecreased = 0, m_standingHere = 0, m_repShort = 0, m_wealthShort = 0;
    int16_t m_underworld = 0;
    int32_t m_moveFee = 0;
    uint8_t m_oldHomeTown = 0xFF;
    bool m_moveClicked = false;
};

extern CKontorParchment* g_pKontorParchment;
