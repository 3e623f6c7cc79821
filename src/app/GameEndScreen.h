#pragma once
// The screen shown when a game ends: whether the objective was achieved, the ranking of up to
// eight merchants with their points and key figures, the end title as music and "OK". Escape,
// Space, Enter, "OK" or a click leave it with -3.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/ImageButton.h"
#include "2DLib/Screen.h"

// One merchant's line of the ranking.
struct EndScoreRow {
    uint8_t merchant = 0;
    int32_t points = 0;
    int32_t reputation = 0;
    int32_t wealth = 0;
    uint16_t ships = 0;
    uint8_t offices = 0;
    int32_t buildings = 0;
    int32_t employees = 0;
    bool computer = false;
    bool shown = false;
};

class CGameEndScreen : public CScreen {
public:
    CGameEndScreen();
    ~CGameEndScreen() override;

    // A missing end title shows "Musik fehlt"; the screen works without music.
    bool Load(const char* file, int32_t number) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    int32_t GetModalResult() override;
    // Stores the outcome, stops music and ambience and plays the end title.
    void Begin(uint8_t won, uint8_t winner);
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;

    // The rows of the merchants from index 20, the ranked ones first in ranking order; the
    // bonus counts each merchant's reputation once more.
    static std::vector<EndScoreRow> ComputeScores(bool bonus);
    // The merchant of the first ranked row (the merchant count when there is none).
    static uint32_t GetWinner();
    // The line under the heading: whether and by whom the objective was achieved; empty when
    // the game has no objective.
    std::string ObjectiveLine() const;

    const std::vector<EndScoreRow>& GetRows() const { return m_rows; }
    uint8_t GetWon() const { return m_won; }
    uint8_t GetWinnerIndex() const { return m_winner; }

    const std::string& GetMusicTitle() const { return m_musicTitle; }
    CImageButton& GetOkButton() { return m_ok; }

private:
    C2DAnimation m_picture;
    CImageButton m_ok;
    std::string m_musicTitle;
    std::vector<EndScoreRow> m_rows;
    uint8_t m_won = 0;
    uint8_t m_winner = 0;
    bool m_clicked = false;
    bool m_firstFrame = true;
};

extern CGameEndScreen* g_pGameEndScreen;
