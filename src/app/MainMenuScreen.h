#pragma once
// The start screen: one full-screen picture with eight entries drawn into it, chosen through
// a hit map (a picture as large as the screen whose every pixel names the entry under it).
// Its load creates and loads every other front-end screen; its per-frame step runs the chosen
// entry's screen and tells the session loop whether to start a game (-3) or quit (-5).
#include <cstdint>
#include <string>

#include "2DLib/2DAnimation.h"
#include "2DLib/DisplayModeTable.h"
#include "2DLib/Screen.h"

class CWnd;

inline constexpr int32_t kMainMenuEntryCount = 8;
inline constexpr int32_t kMainMenuNoEntry = 255;
inline constexpr int32_t kMainMenuQuitEntry = 7;

// Screen ids of the front end on the screen stack.
inline constexpr int32_t kScreenIdMainMenu = 1;
inline constexpr int32_t kScreenIdOptions = 2;
inline constexpr int32_t kScreenIdNewGame = 3;
inline constexpr int32_t kScreenIdLobby = 5;
inline constexpr int32_t kScreenIdLoadSave = 6;
inline constexpr int32_t kScreenIdCredits = 9;
inline constexpr int32_t kScreenIdMission = 10;
inline constexpr int32_t kScreenIdCampaign = 11;

// How long a left entry's highlight fades out.
inline constexpr uint32_t kMainMenuFadeMs = 500;

// The entry under (x, y) of a locked hit map: the low byte of the pixel, which is 0 to 7 or
// 255. Points outside the map, a missing map and bytes naming no entry give 255.
int32_t HitMapEntryAt(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes, int32_t x,
                      int32_t y);

class CMainMenuScreen : public CScreen {
public:
    CMainMenuScreen();
    ~CMainMenuScreen() override;

    // Loads the menu and creates and loads every other front-end screen; true when the menu
    // and the options screen loaded.
    bool Load(const char* file, int32_t number) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void OnMouseMove(UINT flags, int32_t x, int32_t y) override;
    void OnKey(UINT character, UINT repeat, UINT flags) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // -1 keep running, -3 start a game, -5 quit.
    int32_t GetModalResult() override;

    // At the start of every pass of the session loop.
    void Enter();
    // Before a game starts or the program quits: releases the hit map.
    void Close();

    // The window the options screen switches while it is shown in a game; "/norescheck".
    void SetMainWindow(CWnd* window) { m_window = window; }
    void SetNoResCheck(bool noResCheck) { m_noResCheck = noResCheck; }

    CDisplayModeTable& GetDisplayModes() { return m_displayModes; }
    const std::string& GetMusicTitle() const { return m_musicTitle; }
    int32_t GetCurrentEntry() const { return m_current; }
    int32_t GetPendingEntry() const { return m_pending; }
    int32_t GetLatchedEntry() const { return m_latched; }
    bool IsChosen() const { return m_chosen != 0; }
    bool IsLatched() const { return m_latch != 0; }
    uint32_t GetFadeDeadline(int32_t entry) const {
        return entry >= 0 && entry < kMainMenuEntryCount ? m_fadeDeadlines[entry] : 0;
    }
    bool IsHitMapLocked() const { return m_hitPixels != nullptr; }
    // Where the highlight of an entry is drawn.
    static POINT GetHighlightPosition(int32_t entry);

private:
    void InvalidateMenuArea();
    void ResetChoice();
    // Runs the entry's screen in place of the menu; the modal result of the step.
    int32_t RunEntry(int32_t entry);
    void DrawHighlight(int32_t dest, int32_t ox, int32_t oy, int32_t entry, uint32_t colour);
    void LoadFrontEndScreens(const char* layout);

    CDisplayModeTable m_displayModes;
    C2DAnimation m_background;
    std::string m_musicTitle;
    // The locked hit map; null while it is not locked.
    uint32_t m_hitTexture = 0;
    const uint32_t* m_hitPixels = nullptr;
    int32_t m_hitWidth = 0;
    int32_t m_hitHeight = 0;
    int32_t m_hitPitch = 0;
    int32_t m_current = kMainMenuNoEntry;
    int32_t m_pending = -1;
    int32_t m_latched = kMainMenuNoEntry;
    uint32_t m_fadeDeadlines[kMainMenuEntryCount] = {};
    uint8_t m_chosen = 0;
    uint8_t m_latch = 0;
    CWnd* m_window = nullptr;
    bool m_noResCheck = false;
    bool m_optionsLoaded = true;
    // Screens this menu created and therefore destroys.
    bool m_ownsGameSettings = false;
    bool m_ownsHometown = false;
};
