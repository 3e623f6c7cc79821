#pragma once
// Loading and saving games: the saves of one folder, newest first, a description of the
// selected save taken from its header, a name field for a new save, questions before a save
// is overwritten or deleted, and the load sequence that takes a saved game up to the point
// where the in-game screen takes over (also used directly by the campaign, mission and
// tutorial starts).
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/DoubleClick.h"
#include "2DLib/ImageButton.h"
#include "2DLib/Q9Scrollbar.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/QuorlenTextBox.h"
#include "2DLib/Screen.h"
#include "2DLib/TextEntry.h"
#include "commands/GameSettings.h"

// Longest save name the screen lists or accepts.
inline constexpr uint32_t kLoadSaveNameMax = 12;
// The own layout pieces that the shared layout files do not hold.
inline constexpr const char* kLoadSaveLayoutFile = "./scripts/loadsave.ini";

// The town production of a game's settings in words: the settings hold 1 for the towns' own
// production and 0 for a random one; 2, which older descriptions used for random, reads the
// same. Empty for anything else.
const char* TownProductionText(uint8_t production);

class CLoadSaveScreen : public CScreen {
public:
    CLoadSaveScreen();
    ~CLoadSaveScreen() override;

    bool Load(const char* file, int32_t number) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // The per-frame step: -1 stays, -2 Back or Escape, -3 a game was loaded or a save queued.
    int32_t GetModalResult() override;
    // The list's hover and click handling; the screen base calls it for clicks, moves come
    // through OnMouseMove.
    void OnMouseEvent(POINT pt, int32_t code) override;
    void OnMouseMove(UINT flags, int32_t x, int32_t y) override;
    void OnKey(UINT character, UINT repeat, UINT flags) override;

    // Called before every run: what the run is for.
    void Prepare(bool saving, bool multiplayer, int32_t multiplayerKind);
    // Lists the folder again and sets the widgets up for the mode.
    void Refresh();
    // Reads the folder of the screen's kind: titles of at most 12 characters, newest first.
    void ListSaves();
    // Queues the save under the row's name after asking before an overwrite; false when the
    // player declined or the name cannot be a save name.
    bool SaveAs(int32_t row);
    // Deletes both files of the row; the row goes only when the game file is gone.
    bool DeleteSave(int32_t row);
    // The one load sequence of the program; false (after the message-free failure) when the
    // header or the game cannot be read or the save holds no player's merchant.
    bool LoadGame(const char* name, uint8_t gameKind);
    // Draws the loading text and picture at once; the argument is not used.
    void ShowLoadingPicture(int32_t unused);

    // 3 or 5 for the single-player folders by tab, 0 for the multiplayer folder, 255 else.
    uint8_t GetKind() const;
    bool IsSaving() const { return m_saving; }
    bool IsMultiplayer() const { return m_source == 0; }
    int32_t GetMultiplayerKind() const { return m_multiplayerKind; }
    int32_t GetTab() const { return m_tab; }
    void SetSource(int32_t source) { m_source = source; }
    int32_t GetRowCount() const { return m_rowCount; }
    const std::string& GetSaveName(int32_t row) const { return m_names[static_cast<size_t>(row)]; }
    const std::string& GetSaveDate(int32_t row) const { return m_dates[static_cast<size_t>(row)]; }
    // A listed save whose files the list found damaged: it is shown, marked, and not loaded.
    bool IsDamagedSave(int32_t row) const {
        return row >= 0 && static_cast<size_t>(row) < m_damaged.size() && m_damaged[static_cast<size_t>(row)];
    }
    int32_t GetSelectedRow() const { return m_selectedRow; }
    int32_t GetHoverRow() const { return m_hoverRow; }
    int32_t GetChosenRow() const { return m_chosenRow; }
    int32_t GetScrollRow() const { return m_scrollRow; }
    bool IsDone() const { return m_done != 0; }
    const GameSettings& GetDescription() const { return m_description; }
    // The list: rows start at GetListTop and are GetRowHeight apart, from x 428.
    int32_t GetListTop() const { return m_listTop; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    int32_t GetVisibleRows() const { return m_visibleRows; }
    CImageButton& GetActionButton() { return m_action; }
    CImageButton& GetBackButton() { return m_back; }
    CImageButton& GetDeleteButton() { return m_delete; }
    CImageButton& GetTabButton(int32_t tab) { return m_tabs[tab]; }
    CQuorlenEditBox& GetNameField() { return m_nameField; }
    C2DAnimation& GetLoadingPicture() { return m_loadingPicture; }
    CQuorlenTextBox& GetLoadingText() { return m_loadingText; }

    // The line that stands in for an empty list; empty when none is shown.
    const char* GetEmptyListLine() const;

private:
    void ComputeLayout();
    void FreeLists();
    void SelectRow(int32_t row);
    void ClearSelection();
    void InvalidateList();
    void InvalidatePanel();
    void InvalidateRow(int32_t row);
    void UpdateScrollbarVisibility();
    // Appends the typed name in the spare entry and saves under it; drops it when declined.
    void SaveTypedName();
    // Loads the chosen row; -1 stays on the screen, -3 ends it.
    int32_t LoadChosenRow();
    void ShowLoadingWidgets(bool show);
    // Yes/No or OK through the program's message box; without one nothing is confirmed.
    static bool Ask(const char* line1, const char* line2, int32_t kind);
    void DrawDescription(int32_t dest, int32_t ox, int32_t oy);

    C2DAnimation m_background;
    C2DAnimation m_decoration[2];
    C2DAnimation m_loadingPicture;
    C2DAnimation m_nameFrame;
    CQuorlenTextBox m_loadingText;
    CImageButton m_action;
    CImageButton m_back;
    CImageButton m_delete;
    CImageButton m_tabs[3];
    CQuorlenEditBox m_nameField;
    CTextEntry m_nameEntry;
    CQ9Scrollbar m_scrollbar;

    bool m_saving = false;
    int32_t m_source = 3;
    int32_t m_tab = 0;
    int32_t m_multiplayerKind = -1;
    int32_t m_rowCount = 0;
    std::vector<std::string> m_names;
    std::vector<std::string> m_dates;
    std::vector<uint8_t> m_damaged;
    int32_t m_hoverRow = -1;
    int32_t m_selectedRow = -1;
    int32_t m_chosenRow = -1;
    int32_t m_scrollRow = 0;
    uint8_t m_done = 0;
    uint8_t m_nameFieldFocused = 0;
    GameSettings m_description;
    bool m_described = false; // the selected save's settings were read
    CDoubleClick m_doubleClick;

    int32_t m_rowHeight = 1;
    int32_t m_listTop = 138;
    int32_t m_visibleRows = 1;
    int32_t m_listBottom = 138;
};

extern CLoadSaveScreen* g_pLoadSaveScreen;
