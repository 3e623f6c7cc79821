#pragma once
// Lets the player choose the world map of a new game: the standard map or one of the map
// files "maps/*.gmf". Lists them sorted by name, shows the number of towns and the commentary
// of the selected file, and hands the choice to the new-game screen, which holds this screen.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/ImageButton.h"
#include "2DLib/Q9Scrollbar.h"
#include "2DLib/Screen.h"
#include "2DLib/TextEntry.h"

inline constexpr const char* kStandardMapTitle = "Standard Map";
inline constexpr const char* kMapFileMask = "maps/*.gmf";
// The largest unpacked map file whose head is read for its information.
inline constexpr size_t kMaxMapInfoSize = 1 << 20;

// What the head of a map file tells: its number of towns and its commentary.
struct MapFileInfo {
    int32_t towns = 0;
    std::string commentary;
};
// Reads a map file's information; a file that cannot be read or unpacked gives 0 towns and no
// commentary.
MapFileInfo ReadMapFileInfo(const std::string& path);

class CMapSelectScreen : public CScreen {
public:
    CMapSelectScreen();
    ~CMapSelectScreen() override;

    bool Load(const char* file, int32_t number) override;
    void OnMouseMove(UINT flags, int32_t x, int32_t y) override;
    void OnLButtonUp(UINT flags, int32_t x, int32_t y) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // The per-frame step.
    int32_t GetModalResult() override;

    // Before every modal run: scans the map folder and resets the list.
    void Prepare();
    void ScanMaps();
    // A mouse event at a display position: 0 a move, -2 a press (as the list takes them).
    void HandleMouse(int32_t x, int32_t y, int32_t code);
    void ReadMapInfo(const std::string& path);

    int32_t GetCount() const { return m_count; }
    const std::vector<std::string>& GetNames() const { return m_names; }
    const std::vector<std::string>& GetDisplayNames() const { return m_displayNames; }
    const std::vector<std::string>& GetPaths() const { return m_paths; }
    int32_t GetHoverRow() const { return m_hoverRow; }
    int32_t GetSelectedRow() const { return m_selectedRow; }
    int32_t GetChosenRow() const { return m_chosenRow; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    int32_t GetListTop() const { return m_top; }
    int32_t GetListLeft() const { return m_left; }
    int32_t GetTowns() const { return m_info.towns; }
    const std::string& GetCommentary() const { return m_info.commentary; }
    CImageButton& GetLoadButton() { return m_load; }
    CImageButton& GetBackButton() { return m_back; }

private:
    void FreeArrays();
    void InvalidateRow(int32_t row);
    void InvalidateInfo();
    void DrawMapInfo(int32_t dest);
    int32_t RowsInUse() const;

    C2DAnimation m_backdrop;
    CImageButton m_load;
    CImageButton m_back;
    CImageButton m_standard;
    CImageButton m_random;
    CTextEntry m_standardEntry;
    CTextEntry m_randomEntry;
    CQ9Scrollbar m_scrollbar;
    bool m_scrollbarLoaded = false;
    std::vector<std::string> m_names;
    std::vector<std::string> m_displayNames;
    std::vector<std::string> m_paths;
    int32_t m_count = 0;
    int32_t m_font = 2;
    int32_t m_rowHeight = 0;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_visibleRows = 0;
    int32_t m_bottom = 0;
    int32_t m_scrollRow = 0;
    int32_t m_hoverRow = -1;
    int32_t m_selectedRow = -1;
    int32_t m_previousRow = -1;
    int32_t m_infoRow = -1;
    int32_t m_chosenRow = -1;
    int32_t m_production = 1;
    bool m_listChanged = false;
    uint32_t m_lastPressTime = 0;
    bool m_pressedBefore = false;
    MapFileInfo m_info;
};
