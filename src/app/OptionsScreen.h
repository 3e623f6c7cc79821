#pragma once
// The one options screen: the thirteen options of the configuration file as rows of a value
// between two arrows, three volume sliders, "OK" and "Cancel", and in a game "Load game",
// "Save game" and "Quit". It keeps the options for the whole run; other screens read them
// from here, and it carries the game-speed operations of the in-game speed buttons.
#include <cstdint>
#include <memory>

#include "2DLib/2DAnimation.h"
#include "2DLib/ImageButton.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenSlider.h"
#include "2DLib/Screen.h"
#include "app/ConfigFile.h"

class CDisplayModeTable;
class CWnd;

// The rows that have two arrows, in the order of the arrow buttons.
enum OptionsArrowRow : int32_t {
    ROW_RESOLUTION = 0,
    ROW_DEPTH,
    ROW_DETAILS,
    ROW_SPEED,
    ROW_VIDEOS,
    ROW_TOOLTIPS,
    ROW_SWAPSPEAKER,
    ROW_CONVOY,
    ROW_WEATHER,
    ROW_AUTOSAVE,
    ROW_ARROW_COUNT
};

enum OptionsSlider : int32_t { SLIDER_MUSIC = 0, SLIDER_SOUND, SLIDER_VIDEO, SLIDER_COUNT };

// Game speed 5 ("slowdown") lies below 0 ("very slow").
inline constexpr int32_t kSpeedSlowdown = 5;
inline constexpr int32_t kSpeedFastest = 4;

// Milliseconds per game tick of each speed index.
int32_t GetSpeedTickMs(int32_t speed);
// The seven detail flags the town view takes for a detail level (0 to 3; others give 0s).
void GetDetailFlags(int32_t level, uint8_t flags[7]);
// The text shown for a row's value; empty for a value the row does not know.
const char* GetOptionValueText(OptionsArrowRow row, int32_t value);

// Adds the rectangle from `first`'s top-left to `second`'s bottom-right corner (their
// positions inside the active screen) to the redraw region.
void InvalidateSpan(CDrawable* first, CDrawable* second);

// Mirrors the tooltips option for the toolkit's tooltips.
extern uint8_t g_TooltipsEnabled;

class COptionsScreen : public CScreen {
public:
    COptionsScreen();
    ~COptionsScreen() override;

    // The display-mode table to step through (the main menu's); bound before Load. Without
    // one the screen keeps a table of its own.
    void SetDisplayModeTable(CDisplayModeTable* table) { m_modes = table; }
    // The window whose mode is switched while the screen is shown in a game.
    void SetMainWindow(CWnd* window) { m_window = window; }
    // Whether a game (with its town view) runs, and whether it is a tutorial. Set by the
    // in-game screen; outside a game both are false.
    void SetGameContext(bool gameRunning, bool tutorialRunning) {
        m_gameRunning = gameRunning;
        m_tutorialRunning = tutorialRunning;
    }
    bool IsGameRunning() const { return m_gameRunning; }
    // "/norescheck" on the command line: the resolution defaults to 800 x 600.
    void SetNoResCheck(bool noResCheck) { m_noResCheck = noResCheck; }

    // Reads the configuration, loads the controls and binds the display-mode table.
    bool Load(const char* file, int32_t number) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // The per-frame step: -1 keep running, -3 close, -5 quit the program.
    int32_t GetModalResult() override;

    void Prepare();
    // Hands the options to the game and writes the configuration; false when a write failed.
    bool Apply();
    void RestoreSaved();
    void SetGameSpeed(int32_t speed);
    void ShowGameSpeed(int32_t speed);

    OptionValues& GetOptions() { return m_options; }
    int32_t GetOption(OptionIndex index) const { return m_options[index]; }
    // The text the row shows now.
    const char* GetRowText(OptionsArrowRow row) const;

    CQuorlenButton& GetArrow(OptionsArrowRow row, bool right) { return m_arrows[row * 2 + (right ? 1 : 0)]; }
    CImageButton& GetLoadButton() { return m_load; }
    CImageButton& GetSaveButton() { return m_save; }
    CImageButton& GetQuitButton() { return m_quit; }
    CImageButton& GetOkButton() { return m_ok; }
    CImageButton& GetCancelButton() { return m_cancel; }
    CQuorlenSlider& GetSlider(OptionsSlider slider) { return m_sliders[slider]; }
    CQuorlenButton& GetSliderButton(OptionsSlider slider, bool plus) {
        return m_sliderButtons[slider * 2 + (plus ? 1 : 0)];
    }
    CDisplayModeTable* GetDisplayModeTable() const { return m_modes; }

private:
    // The option behind each arrow row.
    static OptionIndex RowOption(OptionsArrowRow row);
    void EnableArrows();
    // The arrow at the reached end disabled, the other enabled.
    void SetArrowEnds(OptionsArrowRow row, int32_t low, int32_t high);
    // Handles the row's arrow; true when it was one of them.
    void HandleArrow(OptionsArrowRow row, bool right);
    void ApplySlider(OptionsSlider slider);
    void CopyToGameSettings();
    bool IsClient() const;
    bool MaySetSpeed() const;
    void PostSpeed(int32_t speed);
    int32_t RunLoadSave(bool saving);

    OptionValues m_options;
    // Copies taken by Prepare; the autosave interval has none.
    OptionValues m_saved;
    CDisplayModeTable* m_modes = nullptr;
    std::unique_ptr<CDisplayModeTable> m_ownModes;
    CWnd* m_window = nullptr;
    int32_t m_musicMax = 127;
    bool m_gameRunning = false;
    bool m_tutorialRunning = false;
    bool m_noResCheck = false;

    C2DAnimation m_background;
    CQuorlenButton m_arrows[ROW_ARROW_COUNT * 2];
    CImageButton m_load;
    CImageButton m_save;
    CImageButton m_quit;
    CImageButton m_ok;
    CImageButton m_cancel;
    CQuorlenSlider m_sliders[SLIDER_COUNT];
    CQuorlenButton m_sliderButtons[SLIDER_COUNT * 2];
    // Where each row's label and each slider's label are drawn (screen coordinates).
    int32_t m_rowY[ROW_ARROW_COUNT] = {};
    int32_t m_sliderY[SLIDER_COUNT] = {};
    int32_t m_volumeLabelY = 0;
};

extern COptionsScreen* g_pOptionsScreen;
