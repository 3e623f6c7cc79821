#pragma once
// The debug window: a second window beside the game that lists the raw game state as text,
// chooses the town, ship or convoy shown, and forces events for testing. Started only with
// "/debug" on the command line. It draws with the graphics library into a surface of its own
// and shows that in its window; its menu bar, popups and choices are drawn the same way.
#include <cstdint>
#include <string>

#include "Window.h"
#include "debug/DebugCommands.h"
#include "debug/DebugDialogs.h"
#include "debug/DebugListings.h"

inline constexpr const char* kDebugWindowTitle = "Zolvarine 2 Debug Window";
inline constexpr UINT kDebugTimerId = 0xAFFE;
inline constexpr UINT kDebugTimerPeriod = 1000;

// Layout of the menu bar and its popups, in client pixels.
inline constexpr int32_t kDebugMenuBarHeight = 20;
inline constexpr int32_t kDebugMenuTitleWidth = 110;
inline constexpr int32_t kDebugMenuRowHeight = 18;
inline constexpr int32_t kDebugMenuWidth = 230;

struct DebugRect {
    int32_t left, top, right, bottom;
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    int32_t CentreX() const { return (left + right) / 2; }
    int32_t CentreY() const { return (top + bottom) / 2; }
};

DebugRect GetDebugMenuTitleRect(uint32_t popup);
DebugRect GetDebugMenuEntryRect(uint32_t popup, uint32_t entry);

class CDebugWnd : public CWnd {
public:
    enum DialogKind {
        DIALOG_NONE,
        DIALOG_TOWN,
        DIALOG_SHIP,
        DIALOG_CONVOY,
        DIALOG_TIMEFLOW,
        DIALOG_KONTOR,
        DIALOG_TRADER
    };

    CDebugWnd() = default;
    ~CDebugWnd() override;

    // Creates the window at the desktop's top-left, shows it and starts its one-second timer;
    // answers the timer id (0 when the window could not be made).
    UINT Open();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The handlers, reachable for tests without a display.
    void OnTimer(UINT id);
    // A key press; `repeat` is the press's repeat count.
    void OnKeyDown(UINT key, uint32_t repeat);
    void OnCommand(uint32_t id);
    void OnLButtonDown(int32_t x, int32_t y);
    // Builds the page of the current listing (the mode may be repaired) and draws it.
    void Paint();
    // The page the last paint drew.
    const DebugPage& GetPage() const { return m_page; }
    bool IsInvalid() const { return m_invalid; }
    // Writes the window's picture as the next free grabs/debugNNNN.png; false when none.
    bool WritePicture();

    DebugSelection& Selection() { return m_sel; }
    int32_t GetOpenPopup() const { return m_openPopup; }
    DialogKind GetDialog() const { return m_dialog; }
    const DebugChoice& GetChoice() const { return m_choice; }
    const DebugKontorTrade& GetKontorTrade() const { return m_kontorTrade; }
    // Ends the open dialog by its button text ("OK", "alle", "ausw\xE4hlen", "Abbruch",
    // "Pause", "Normal", "Vorlauf").
    void PressDialogButton(const char* button);
    void SelectChoiceRow(int32_t row);
    bool GetAutosave() const { return m_autosave; }
    void SetAutosave(bool on) { m_autosave = on; }

    UINT m_nTimerId = 0;

private:
    void Invalidate() { m_invalid = true; }
    void OpenDialog(DialogKind kind);
    void CloseDialog() { m_dialog = DIALOG_NONE; }
    void FillKontorRows();
    void FillTraderRows();
    bool EnsureSurface(int32_t width, int32_t height);
    void DrawPage(int32_t width, int32_t height);
    void DrawMenu(int32_t width);
    void DrawDialog();
    void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    void Frame(const DebugRect& r, uint32_t colour);
    void DrawString(int32_t x, int32_t y, const std::string& text, uint32_t colour);
    DebugRect DialogRect() const;
    DebugRect DialogRowRect(int32_t row) const;
    DebugRect DialogButtonRect(int32_t button) const;
    std::vector<const char*> DialogButtons() const;

    DebugSelection m_sel;
    DebugPage m_page;
    bool m_invalid = true;
    int32_t m_openPopup = -1;
    DialogKind m_dialog = DIALOG_NONE;
    DebugChoice m_choice;
    DebugKontorTrade m_kontorTrade;
    uint16_t m_trader = 0;
    uint16_t m_traderShip = 0xFFFF;
    uint16_t m_traderKontor = 0xFFFF;
    bool m_allTowns = false;
    bool m_autosave = false;
    uint32_t m_surface = 0;
    int32_t m_surfaceWidth = 0;
    int32_t m_surfaceHeight = 0;
};

// The window of this run, null without "/debug".
CDebugWnd* GetDebugWnd();
// Creates and opens the window once; later calls answer the same window.
CDebugWnd* OpenDebugWnd();
void CloseDebugWnd();
