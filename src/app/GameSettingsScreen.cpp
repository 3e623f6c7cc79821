/*
 * Edits a private copy of eight difficulty values, each with a left and a right arrow. Setup
 * fetches the values and enables the arrows to match, GetModalResult passes a clicked arrow to
 * HandleArrow, and OK copies the values back. Setup and HandleArrow together keep one rule: an
 * arrow is enabled only while its row can still move that way. Draw derives the places of labels
 * and values from the arrows.
 */
#include "app/GameSettingsScreen.h"

#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/NewGameScreen.h"

namespace {
constexpr int32_t kBackgroundAnim = 39;
constexpr int32_t kLookLess = 7;
constexpr int32_t kLookMore = 8;
constexpr int32_t kFooterButton = 4;
constexpr int32_t kLeftX = 517;
constexpr int32_t kRightX = 669;
constexpr int32_t kFirstRowY = 118;
constexpr int32_t kRowGap = 23;
// From this row on the scale is reversed and a campaign locks the values; code testing for it
// relies on these rows being the last.
constexpr int32_t kCapitalRow = 6;
constexpr int32_t kShipsRow = 7;
// Labels and values stand on the light page.
constexpr uint32_t kPageText = 0xFF000000u;

// The highest value of a row: the number of ships has two values.
int32_t RowMaximum(int32_t row) {
    return row == kShipsRow ? 2 : 3;
}
} // namespace

CGameSettingsScreen::CGameSettingsScreen() = default;

CGameSettingsScreen::~CGameSettingsScreen() {
    g_ScreenList.RemoveScreen(this);
    // Cleared only if it refers to this object, so destroying another instance leaves the
    // published one alone.
    if (g_pGameSettingsScreen == this) g_pGameSettingsScreen = nullptr;
}

bool CGameSettingsScreen::Load(const char* file, int32_t number) {
    const bool ok = CScreen::Load(file, number);
    SetID(kGameSettingsScreenId);
    m_background.Load(file, kBackgroundAnim);
    m_arrows[0].Load(file, kLookLess);
    m_arrows[1].Load(file, kLookMore);
    int32_t y = kFirstRowY;
    for (int32_t row = 0; row < kDetailCount; ++row) {
        CQuorlenButton& left = m_arrows[2 * row];
        CQuorlenButton& right = m_arrows[2 * row + 1];
        // The first pair is loaded from the layout, and later pairs are copies placed below the
        // row before. With arrows 20 high the rows start at 118, 161 and 204.
        if (row > 0) {
            m_arrows[0].CopyTo(left);
            m_arrows[1].CopyTo(right);
            y = m_arrows[2 * row - 2].GetY() + m_arrows[2 * row - 2].GetHeight() + kRowGap;
        }
        left.SetPosition(kLeftX, y, 0);
        right.SetPosition(kRightX, y, 0);
    }
    m_ok.Load(file, kFooterButton);
    m_ok.SetText("OK");
    m_ok.SetPosition(614, 544, 0);
    // Copied before Cancel gets its own caption and place, which the copy would otherwise
    // overwrite.
    m_ok.CopyTo(m_cancel);
    m_cancel.SetText("Cancel");
    m_cancel.SetPosition(453, 544, 0);
    for (CQuorlenButton& arrow : m_arrows)
        AddChild(&arrow);
    AddChild(&m_ok);
    AddChild(&m_cancel);
    return ok;
}

// Without a new-game screen the values of the last run remain, and the arrows are set from those.
void CGameSettingsScreen::Setup(bool campaign) {
    if (g_pNewGameScreen) {
        const int32_t* source = g_pNewGameScreen->GetDetails();
        for (int32_t i = 0; i < kDetailCount; ++i)
            m_details[i] = source[i];
    }
    // At 1 the left arrow is off, at 3 the right one, and at 2 both are on.
    for (int32_t row = 0; row < kCapitalRow; ++row) {
        m_arrows[2 * row].Enable(m_details[row] > 1);
        m_arrows[2 * row + 1].Enable(m_details[row] < 3);
    }
    // Starting capital and ships count from "high" (1): the left arrow moves toward "low".
    for (int32_t row : {kCapitalRow, kShipsRow}) {
        // Capital stops at 3 and ships at 2; in a campaign both arrows are off whatever the value.
        m_arrows[2 * row].Enable(m_details[row] < RowMaximum(row) && !campaign);
        m_arrows[2 * row + 1].Enable(m_details[row] > 1 && !campaign);
    }
    m_campaign = campaign;
}

// Moves one row by one step. Index 13, for example, is the right arrow of row 6 with partner 12,
// and since that row is reversed it lowers the value.
void CGameSettingsScreen::HandleArrow(int32_t index) {
    const int32_t row = index / 2;
    const bool left = index % 2 == 0;
    CQuorlenButton& self = m_arrows[index];
    CQuorlenButton& partner = m_arrows[left ? index + 1 : index - 1];
    int32_t& value = m_details[row];
    if (row >= kCapitalRow && m_campaign) return;
    // Rows 6 and 7 run the other way round: left raises the value.
    const bool raise = row >= kCapitalRow ? left : !left;
    if (raise) {
        ++value;
        // On reaching the end the clicked arrow switches itself off; the clamp also holds the
        // value in range if a click arrives at the limit.
        if (value >= RowMaximum(row)) {
            value = RowMaximum(row);
            self.Enable(false);
        }
    } else {
        --value;
        if (value <= 1) {
            value = 1;
            self.Enable(false);
        }
    }
    // After a step there is room to go back, so the opposite arrow becomes usable: going from 1 to
    // 2 enables the one that lowers.
    partner.Enable(true);
    const CQuorlenButton& l = m_arrows[2 * row];
    const CQuorlenButton& r = m_arrows[2 * row + 1];
    // Spans from the left arrow to the far edge of the right one, which includes the value text
    // drawn between them.
    g_ScreenList.InvalidateRect(RECT{l.GetX(), l.GetY(), r.GetX() + r.GetWidth(), r.GetY() + r.GetHeight()});
}

int32_t CGameSettingsScreen::GetModalResult() {
    if (ConsumeKeyPress(VK_ESCAPE)) return -2;
    for (int32_t i = 0; i < 2 * kDetailCount; ++i) {
        // At most one arrow is handled per call.
        if (m_arrows[i].WasClicked()) {
            HandleArrow(i);
            break;
        }
    }
    if (m_cancel.WasClicked()) {
        // The same button is shown again in the next run, so its state is reset before leaving;
        // the edited copy is simply not written back.
        m_cancel.SetState(kStateNormal);
        return -2;
    }
    if (m_ok.WasClicked()) {
        if (g_pNewGameScreen) {
            // The pointer leads into the new-game screen's own array, so the assignments below
            // take effect there directly.
            int32_t* target = g_pNewGameScreen->GetDetails();
            for (int32_t i = 0; i < kDetailCount; ++i)
                target[i] = m_details[i];
        }
        m_ok.SetState(kStateNormal);
        return -3;
    }
    return -1;
}

// Value 1 reads "low" in row 0 but "high" in row 6. Rows or values out of range give an empty
// text, never null, so the result can be drawn as it is.
const char* CGameSettingsScreen::GetValueText(int32_t row, int32_t value) {
    static const char* const kRising[3] = {"low", "normal", "high"};
    static const char* const kFalling[3] = {"high", "normal", "low"};
    if (row == kShipsRow) return value == 1 ? "high" : value == 2 ? "low" : "";
    if (value < 1 || value > 3 || row < 0 || row >= kDetailCount) return "";
    return row == kCapitalRow ? kFalling[value - 1] : kRising[value - 1];
}

void CGameSettingsScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (IsVisible()) {
        // The background is not a child, so it is drawn here, ahead of the texts; the base class
        // adds the arrows and buttons last.
        m_background.Draw(dest, x, y, z);
        DrawTitleWithShadow(dest, 757, 11, "Game settings", 5, kAlignRight);
        const CRynFont* labelFont = GetFont(4);
        const CRynFont* valueFont = GetFont(2);
        const int32_t labelHeight = labelFont ? labelFont->GetHeight() : 0;
        const int32_t valueHeight = valueFont ? valueFont->GetHeight() : 0;
        for (int32_t row = 0; row < kDetailCount; ++row) {
            const CQuorlenButton& l = m_arrows[2 * row];
            const CQuorlenButton& r = m_arrows[2 * row + 1];
            // Centres the label on the arrow's height: 20 against 14 puts it 3 pixels below the
            // arrow's top.
            DrawTextLine(dest, l.GetX() - 16, l.GetY() + (l.GetHeight() - labelHeight) / 2,
                         g_DetailLabels[row], 4, kAlignRight, kPageText);
            const char* text =
                m_campaign && row >= kCapitalRow ? "Campaign" : GetValueText(row, m_details[row]);
            // Middle of the gap between the arrows: with a left arrow 20 wide, (517 + 20 + 669) /
            // 2 = 603.
            const int32_t cx = (l.GetX() + l.GetWidth() + r.GetX()) / 2;
            DrawTextLine(dest, cx, l.GetY() + (l.GetHeight() - valueHeight) / 2, text, 2, kAlignCentre,
                         kPageText);
        }
    }
    CScreen::Draw(dest, x, y, z);
}
