#pragma once
// The tutorial's text strip along the bottom of the game: one explanation window at a time,
// spoken after a short delay, paged with "previous" and "next"; a window may point at a part
// of the screen with a pulsing frame. Paging past a chapter's last window loads the next
// chapter's prepared game. Lives over the hub while a tutorial game runs.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/Drawable.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/TextBlock.h"

inline constexpr const char* kTutorialIni = "./scripts/tutorial_eng.ini";

// A window's pointer: a rectangle given from the right screen edge, pulsing.
struct TutorialHighlight {
    uint8_t shown = 1; // 0 = shown
    uint16_t x = 0, y = 0, width = 0, height = 0;
    uint32_t nextStep = 0;
    uint16_t brightness = 255;
    int8_t step = -25;
};

// What a window asks the player to do before the strip goes on.
enum class TutorialWait : uint8_t {
    None,
    Ship, // select a ship of his own
    Step, // the chapter's mission has counted the step
};

struct TutorialPage {
    std::string text;
    std::string speech;
    bool hasHighlight = false;
    TutorialHighlight highlight;
    TutorialWait wait = TutorialWait::None;
    int32_t step = 0;
    bool done = false; // the step was seen done once; it stays so
};

// A window code "rect x,y,w,h" (any case); false when it names no rectangle.
bool ParseWindowCode(const std::string& code, TutorialHighlight& out);
// The highlight's rectangle on a screen of that size: measured from the right edge, the left
// edge not below 0 and the bottom not past the last row.
RECT HighlightRect(const TutorialHighlight& h, int32_t screenWidth, int32_t screenHeight);
// A window's wait "ship" or "step n" (any case); None for anything else.
TutorialWait ParseWindowWait(const std::string& code, int32_t& step);

class CTutorialWindow : public CDrawable {
public:
    CTutorialWindow();
    ~CTutorialWindow() override;

    bool Load(const char* file, int32_t chapter) override;
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // Per frame, from the hub.
    void Update() override;

    static std::string GetSaveGame(const char* file, int32_t chapter);
    void Show();
    void Layout(bool restartSpeech);
    void AnimateHighlights(int32_t window, bool force);
    bool LoadChapter(const char* file, int32_t chapter);
    void BringToFront();
    void NextWindow();
    void PreviousWindow();
    void Speak();
    void UpdateButtons();
    // False when the next chapter's game could not be loaded: the windows stay as they are.
    bool NextChapter();
    void Clear();
    // Starts the chapter's own mission in the game just loaded for it.
    void StartChapterMission();
    // The window's step is done, or there is nothing to wait for.
    bool IsStepDone(int32_t window);
    // The steps the chapter's mission has counted so far; -1 while none runs.
    int32_t GetStepsSeen() const { return m_stepsSeen; }
    int16_t GetMission() const { return m_mission; }

    int32_t GetChapter() const { return m_chapter; }
    int32_t GetChapterCount() const { return m_chapterCount; }
    int32_t GetWindowCount() const { return static_cast<int32_t>(m_pages.size()); }
    int32_t GetCurrentWindow() const { return m_current; }
    const TutorialPage& GetPage(int32_t i) const { return m_pages[static_cast<size_t>(i)]; }
    uint32_t GetSpeechStart() const { return m_speechStart; }
    bool IsSpeechStarted() const { return m_speechStarted != 0; }
    int32_t GetSpeechDelay() const { return m_speechDelay; }
    CQuorlenButton& GetNextButton() { return m_next; }
    CQuorlenButton& GetPreviousButton() { return m_previous; }
    const CTextBlock& GetTextBlock() const { return m_block; }

private:
    int32_t ScreenWidth() const;
    int32_t ScreenHeight() const;
    // The strip is as wide as the town view, or the screen without one.
    int32_t StripWidth() const;
    void RedrawUnderneath();
    void SwitchHighlight(int32_t window, bool on);
    // The tallest window of the chapter at that text width, so the strip keeps one place.
    int32_t TallestText(int32_t textWidth) const;

    CTextBlock m_block;
    CQuorlenButton m_next;
    CQuorlenButton m_previous;
    std::string m_buttonFile;
    int32_t m_leftSpacing = 0;
    int32_t m_topSpacing = 0;
    int32_t m_chapterCount = 0;
    int32_t m_speechDelay = 0;
    int32_t m_chapter = -1;
    // The game speed the player had chosen before the tutorial began.
    uint32_t m_playerSpeed = 0;
    int32_t m_current = 0;
    int32_t m_laidOutWidth = 0, m_laidOutHeight = 0; // the sizes the last layout was made for
    std::vector<TutorialPage> m_pages;
    int16_t m_mission = 0; // the chapter's own mission, 0 for none
    int32_t m_stepsSeen = -1;
    bool m_waiting = false; // the shown window's step was not done when it was shown
    uint32_t m_speechStart = 0;
    uint8_t m_speechStarted = 0;
};

extern CTutorialWindow* g_pTutorialWindow;
