#pragma once
// A map of the current world with one marker per town. Hovering a marker shows a panel with
// the town's kind, name and the goods it produces; clicking a Hanseatic town makes it the
// player's home town on the new-game screen. Opened from the lobby too, it keeps the network
// session running while it is shown. One instance for the whole run, loaded by the main menu.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenTextBox.h"
#include "2DLib/Screen.h"
#include "app/TownNameFile.h"
#include "commands/MapDefinition.h"
#include "world/TownMapInfo.h"

inline constexpr int32_t kHometownMarkers = 40;
inline constexpr int32_t kHometownColumnRows = 20;
inline constexpr int32_t kHometownTextureOwner = 1234;
inline constexpr uint8_t kMapFlagOffice = 0x80;

// The goods names of one production mask, each after one blank, sorted byte-wise.
std::vector<std::string> GetProductionGoods(uint32_t mask);

class CHometownScreen : public CScreen {
public:
    CHometownScreen();
    ~CHometownScreen() override;

    bool Load(const char* file, int32_t number) override;
    // The per-frame step.
    int32_t GetModalResult() override;

    // Before every modal run: reads where the towns lie and their names (the game's own tables
    // are filled only when a game is set up), then places and shows the markers of the current
    // map definition, each Hanseatic town with its name beside it. The first call after a Load
    // loads the screen's pictures.
    void PlaceTownLabels(bool lobby);
    void ShowTownInfo(int32_t slot);
    void Reset();

    int32_t GetTownCount() const { return m_townCount; }
    int32_t GetPanelTown() const { return m_panelTown; }
    int32_t GetRowCount(int32_t column) const { return m_rows[column & 1]; }
    const RECT& GetPanelRect() const { return m_panelRect; }
    CQuorlenButton& GetMarker(int32_t slot) { return m_markers[slot]; }
    CQuorlenTextBox& GetNameLabel(int32_t slot) { return m_labels[slot]; }
    CQuorlenTextBox& GetTitle() { return m_title; }
    CQuorlenTextBox& GetColumnBox(int32_t column, int32_t row) { return m_columns[column & 1][row]; }
    CQuorlenTextBox& GetInstruction() { return m_instruction; }

private:
    void LoadPictures();
    // Each Hanseatic town's name beside its marker, where it covers the fewest markers and names.
    void PlaceNameLabels();
    // The map definition the new-game screen holds; null outside its use.
    const CMapDefinition* Map() const;

    CQuorlenButton m_markers[kHometownMarkers];
    // The names beside the markers; disabled so that the mouse finds the markers under them.
    CQuorlenTextBox m_labels[kHometownMarkers];
    TownMapInfo m_places[TOWN_SLOTS];
    CTownNameFile m_names;
    C2DAnimation m_backdrop;
    std::string m_layoutFile;
    CQuorlenTextBox m_instruction;
    CQuorlenTextBox m_title;
    CQuorlenTextBox m_headings[2];
    CQuorlenTextBox m_columns[2][kHometownColumnRows];
    CQuorlenButton m_templates[3];
    int32_t m_panelTown = 0;
    RECT m_panelRect{0, 0, 0, 0};
    int32_t m_rows[2] = {0, 0};
    bool m_lobby = false;
    bool m_picturesLoaded = false;
    int32_t m_townCount = 0;
};

extern CHometownScreen* g_pHometownScreen;
