#pragma once
// The campaign choice, and the list-with-picture screen it shares with the mission and
// tutorial choice: a list of names, the picture and the scrolled description of the selected
// entry, "Start" and "Back". Entries come from "./scripts/missions_eng.ini".
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/ImageButton.h"
#include "2DLib/Screen.h"
#include "gamescreen/ScrolledList.h"
#include "gamescreen/TextBlockView.h"

inline constexpr const char* kMissionsIni = "./scripts/missions_eng.ini";
inline constexpr int32_t kMissionTextureOwner = 41000;

// The pictures of the campaign and mission lists, loaded when either screen is first shown
// rather than at start-up, where they were most of the time before the main menu's frame.
void LoadMissionPictures();

// One campaign or quest: its name, its description with real line breaks, its picture.
struct QuestEntry {
    std::string name;
    std::string text;
    int32_t texture = -1;
    RECT pictureRect{0, 0, 0, 0};
    bool hasPicture = false;
};

// The two backslash-n characters of an ini text as line breaks.
std::string ExpandLineBreaks(const std::string& text);
// The entry of one section's keys; the picture rectangle at (41, 123) when the texture is loaded.
QuestEntry MakeQuestEntry(const std::string& name, const std::string& text, int32_t texture);

class CQuestChoiceScreen : public CScreen {
public:
    CQuestChoiceScreen(int32_t screenId, const char* heading, bool withDetails);
    ~CQuestChoiceScreen() override;

    bool Load(const char* file, int32_t number) override;
    void OnMouseMove(UINT flags, int32_t x, int32_t y) override;
    void OnLButtonUp(UINT flags, int32_t x, int32_t y) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // The per-frame step: -2 Back or Escape, -3 started, -1 stays.
    int32_t GetModalResult() override;
    // A mouse event at a screen position: 0 a move, -2 a press.
    void OnMouse(int32_t code, int32_t x, int32_t y);
    // Removes the children and frees the entries.
    void Free();

    int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
    const QuestEntry& GetEntry(int32_t i) const { return m_entries[static_cast<size_t>(i)]; }
    int32_t GetSelected() const { return m_selected; }
    int32_t GetHoverRow() const { return m_hoverRow; }
    bool IsDoubleClick() const { return m_doubleClick != 0; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    int32_t GetVisibleRows() const { return m_visibleRows; }
    CImageButton& GetStartButton() { return m_start; }
    CImageButton& GetBackButton() { return m_back; }
    CImageButton& GetDetailsButton() { return m_details; }
    // The list's first row's top and left edge.
    static constexpr int32_t kListLeft = 394;
    static constexpr int32_t kListTop = 158;
    static constexpr int32_t kListRight = 720;
    static constexpr int32_t kTextLeft = 47;
    static constexpr int32_t kTextTop = 394;

protected:
    // Starts the selected entry; -3 when the game runs, -1 to stay.
    virtual int32_t Start() = 0;
    virtual void RunDetails() {}
    virtual const char* GetTitle() const = 0;
    // Resets the list and the text for the entries now held.
    void ResetParts();
    // The two loading-picture widgets of the load screen on or off this screen.
    void ShowLoadingWidgets(bool show);
    // After a start that did not load: tells the player, takes the loading picture away.
    void ReportFailedStart();
    void SetEntries(std::vector<QuestEntry> entries);
    void SelectEntry(int32_t selected) { m_selected = selected; }
    int32_t RowAt(int32_t x, int32_t y) const;

    std::vector<QuestEntry> m_entries;
    int32_t m_selected = 0;

private:
    void InvalidatePictures(int32_t a, int32_t b);
    void MeasureText();

    int32_t m_screenId;
    std::string m_heading;
    bool m_withDetails;
    C2DAnimation m_backdrop;
    CScrollList m_list;
    CScrollList m_text;
    CImageButton m_back;
    CImageButton m_start;
    CImageButton m_details;
    CTextBlockView m_textView;
    int32_t m_rowHeight = 1;
    int32_t m_visibleRows = 1;
    int32_t m_lineHeight = 1;
    int32_t m_visibleLines = 1;
    int32_t m_hoverRow = -1;
    int32_t m_mouseX = -1, m_mouseY = -1;
    int32_t m_prevX = -1, m_prevY = -1;
    int32_t m_event = 0;
    bool m_pressPending = false;
    uint32_t m_lastPressTime = 0;
    bool m_pressedBefore = false;
    uint8_t m_doubleClick = 0;
    int32_t m_textHeight = -1;
    bool m_listChanged = false;
    bool m_textChanged = false;
};

class CCampaignScreen : public CQuestChoiceScreen {
public:
    CCampaignScreen();
    bool Load(const char* file, int32_t number) override;
    // Reads the campaigns with their pictures the first time after a Load, and resets the
    // list and text parts; called before every run.
    void Prepare();
    // Reads the campaigns from the missions file: sections 1 to CampaignCount - 1.
    void ReadCampaigns();
    int32_t GetCampaignCount() const { return GetCount(); }

protected:
    int32_t Start() override;
    void RunDetails() override;
    const char* GetTitle() const override { return "Campaign"; }

private:
    bool m_campaignsRead = false;
};

extern CCampaignScreen* g_pCampaignScreen;
