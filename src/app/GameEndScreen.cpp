/*
 * Shows the final ranking and waits for the player to leave. Begin takes the outcome, has
 * ComputeScores build the rows once and starts the music; Draw then formats those stored rows,
 * reading names, ranks and home towns from the world. GetModalResult combines keys, the button and
 * the click noted by OnMouseEvent into the result. Load must run before Begin, because it looks up
 * the music title that Begin plays.
 */
#include "app/GameEndScreen.h"

#include <cstdio>

#include "2DLib/RynFont.h"
#include "app/CreditsScreen.h"
#include "app/NewGameSettings.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "sidemenus/LetterWords.h"
#include "world/GameScore.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/World.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/MessageBoxScreen.h"
#include "app/SoundSystem.h"
#include "gamescreen/ParchmentDrawing.h"

namespace {
constexpr int32_t kPictureSection = 48;
// The command button with the dark faces: its white caption does not read on the wide
// button's tan ones.
constexpr int32_t kOkSection = 4;
// Eight rows fit: the last starts at 182 + 7 * 46 = 504, while a ninth would start at 550, the
// excluded bottom.
constexpr int32_t kRowTop = 182;
constexpr int32_t kRowStep = 46;
constexpr int32_t kRowsBottom = 550;
constexpr uint32_t kPlayerColour = 0xFFFF0000u;
constexpr uint32_t kComputerColour = 0xFFFFFFFFu;
constexpr uint32_t kLocalColour = 0xFF5555FFu;
// Column centres, matched by index with kColumnTitles and with the values array in Draw; all three
// have to change together.
constexpr int32_t kColumnX[7] = {163, 263, 363, 448, 533, 618, 703};
constexpr const char* kColumnTitles[7] = {"Points",  "Reputation", "Wealth",   "Ships",
                                          "Offices", "Buildings",  "Employees"};

std::string MerchantName(uint32_t merchant) {
    return std::string(letters::MerchFirst(merchant)) + " " + letters::MerchFamily(merchant);
}
} // namespace

// Keeps the order delivered by ComputeScoreRanking and adds figures gathered from the merchant and
// from its chain of offices. Rows that are not to be shown are returned too, marked by their flag.
std::vector<EndScoreRow> CGameEndScreen::ComputeScores(bool bonus) {
    std::vector<EndScoreRow> rows;
    for (const ScoreRow& r : ComputeScoreRanking(bonus)) {
        const CMerchant& m = g_World.merchants[r.merchant];
        EndScoreRow row;
        row.merchant = static_cast<uint8_t>(r.merchant);
        row.points = r.points;
        row.reputation = r.reputation;
        row.wealth = r.wealth;
        row.ships = m.shipCount;
        row.computer = r.computer;
        row.shown = r.shown;
        // The office chain is bounded by the table it lives in, so a damaged link cannot loop.
        uint16_t k = m.kontorHead;
        for (uint32_t n = 0; n < g_World.kontorCapacity; ++n) {
            // An index without an office is the regular end of the chain, so a merchant with no
            // office keeps the zeros of a fresh row.
            const CKontor* kontor = g_World.GetKontor(k);
            if (!kontor) break;
            ++row.offices;
            // Dwellings count as buildings here, so 3 buildings and 2 houses add 5.
            row.buildings += kontor->buildingCount + kontor->houseCount;
            row.employees += kontor->staffCount;
            k = kontor->nextOfMerchant;
        }
        rows.push_back(row);
    }
    return rows;
}

uint32_t CGameEndScreen::GetWinner() {
    return GetScoreWinner();
}

// The result depends on m_won and m_winner, so Begin has to come first. In a campaign the goal
// kind is not consulted, and a line is always returned.
std::string CGameEndScreen::ObjectiveLine() const {
    const bool campaign = g_GameSettings.gameKind == GAMEKIND_CAMPAIGN;
    if (!campaign && g_GameSettings.goalKind == 0) return std::string();
    if (!m_won) return "The game objective was not achieved.";
    char text[256];
    // The size limit cuts an overlong name instead of writing past the buffer.
    std::snprintf(text, sizeof text, "%s has achieved the game objective.", MerchantName(m_winner).c_str());
    return text;
}

void CGameEndScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    CScreen::Draw(dest, x, y, z);
    if (!IsVisible()) return;
    const int32_t ox = x + m_pos.x, oy = y + m_pos.y;
    if (const CRynFont* title = GetFont(5)) {
        const uint32_t previous = ryn_SetConstantColor(0xFFFFFFFFu);
        // The measured width places the heading so that it ends at x 760, whatever the font.
        const int32_t width = title->GetTextWidth("Game   ends");
        DrawShadowedText(dest, 5, ox + 760 - width, oy + 5, "Game   ends");
        ryn_SetConstantColor(previous);
    }
    const std::string line = ObjectiveLine();
    if (!line.empty()) {
        DrawParchmentText(dest, 4, ox + 400, oy + 85, line.c_str(), 0xFFFFFFFFu, 3);
        // Outside a campaign a non-empty line implies a goal kind other than 0, so there is a goal
        // to describe.
        if (g_GameSettings.gameKind != GAMEKIND_CAMPAIGN) {
            const std::string goal =
                "(" + GetGoalText(g_GameSettings.goalKind, g_GameSettings.goalValue) + ")";
            DrawParchmentText(dest, 2, ox + 400, oy + 107, goal.c_str(), 0xFFFFFFFFu, 3);
        }
    }
    for (int32_t c = 0; c < 7; ++c)
        DrawParchmentText(dest, 2, ox + kColumnX[c], oy + 134, kColumnTitles[c], 0xFFFFFFFFu, 3);
    int32_t rowY = kRowTop;
    int32_t position = 0;
    for (const EndScoreRow& row : m_rows) {
        // Stopping at the first hidden row is enough only because the ranked rows come first; a
        // hidden row in between would cut off the rest.
        if (!row.shown || position >= 8 || rowY >= kRowsBottom) break;
        ++position;
        // The local merchant is tested first, so its own colour wins over the human and computer
        // colours.
        const uint32_t colour = row.merchant == g_Session.localMerchantIndex ? kLocalColour
                                : row.computer                               ? kComputerColour
                                                                             : kPlayerColour;
        const CMerchant& m = g_World.merchants[row.merchant];
        char text[256];
        std::snprintf(text, sizeof text, "%s %s %s %s %s from %s.", "The", m.GetRankAdjective(),
                      m.GetCareerTitle(), letters::MerchFirst(row.merchant),
                      letters::MerchFamily(row.merchant), letters::T(m.homeTown));
        // Keeps the colour but lowers its opacity to 0xC0, so 0xFFFF0000 becomes 0xC0FF0000 and
        // the sentence looks fainter than the figures.
        DrawParchmentText(dest, 2, ox + 73, oy + rowY - 18, text, (colour & 0x00FFFFFFu) | 0xC0000000u, 1);
        char number[16];
        std::snprintf(number, sizeof number, "%d", position);
        DrawParchmentText(dest, 2, ox + 63, oy + rowY - 18, number, colour, 2);
        const int32_t values[7] = {row.points,  row.reputation, row.wealth,   row.ships,
                                   row.offices, row.buildings,  row.employees};
        for (int32_t c = 0; c < 7; ++c) {
            std::snprintf(number, sizeof number, "%d", values[c]);
            DrawParchmentText(dest, 2, ox + kColumnX[c], oy + rowY, number, colour, 3);
        }
        rowY += kRowStep;
    }
}

CGameEndScreen::CGameEndScreen() = default;

CGameEndScreen::~CGameEndScreen() {
    g_ScreenList.RemoveScreen(this);
}

bool CGameEndScreen::Load(const char* file, int32_t number) {
    // Children are detached before the reload, so that loading twice does not attach them twice.
    RemoveChild(&m_picture);
    RemoveChild(&m_ok);
    const bool ok = CScreen::Load(file, number);
    m_picture.Load(m_iniFile, kPictureSection);
    m_picture.SetPosition(0, 0, 0);
    m_ok.Load(m_iniFile, kOkSection);
    m_ok.SetText("OK");
    m_ok.SetTextColors(kButtonTextNormal, kButtonTextHover, kButtonTextDisabled);
    m_ok.SetPosition(300, 540, 0);
    AddChild(&m_picture);
    AddChild(&m_ok);
    // The empty default makes a missing entry recognisable, both for the message below and for
    // Begin, which then plays nothing.
    m_musicTitle = ini2d::GetString("Hauptmenu", "Titel1", "", "scripts/sound.ini");
    if (m_musicTitle.empty()) ryn_MessageBox("Musik fehlt");
    return ok;
}

// Call before each run. The rows are a snapshot taken here, and a won game is scored with the
// bonus. Names are still read from the world while drawing, so the world has to stay loaded as
// long as the screen is shown.
void CGameEndScreen::Begin(uint8_t won, uint8_t winner) {
    m_won = won;
    m_winner = winner;
    m_clicked = false;
    m_firstFrame = true;
    m_rows = ComputeScores(won != 0);
    // The outcome and rows are already stored, so the screen also works without sound.
    if (!g_pSoundSystem) return;
    g_pSoundSystem->EndVideoSound();
    g_pSoundSystem->StopMusicAndAmbience();
    if (!m_musicTitle.empty()) g_pSoundSystem->PlayMusic(m_musicTitle.c_str(), 100, false, true, false);
}

// Only notes the click; the next GetModalResult acts on it and clears it.
void CGameEndScreen::OnMouseEvent(POINT, int32_t code) {
    if (code == kMouseLeftDown) m_clicked = true;
}

int32_t CGameEndScreen::GetModalResult() {
    // The first poll after Begin requests a repaint of the full 800 by 600 area, so nothing of the
    // previous screen remains.
    if (m_firstFrame) {
        m_firstFrame = false;
        Invalidate();
        g_ScreenList.InvalidateRect(RECT{0, 0, 800, 600});
    }
    // Each key is read into its own variable, because a short-circuited condition would leave the
    // later ones unconsumed.
    const bool escape = ConsumeKeyPress(VK_ESCAPE);
    const bool space = ConsumeKeyPress(VK_SPACE);
    const bool enter = ConsumeKeyPress(VK_RETURN);
    if (escape || space || enter || m_ok.WasClicked() || m_clicked) {
        m_clicked = false;
        if (g_pSoundSystem) g_pSoundSystem->StopMusicAndAmbience();
        return -3;
    }
    return -1;
}
