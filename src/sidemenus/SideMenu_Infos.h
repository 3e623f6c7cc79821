#pragma once
// The messages side menu: the player's letters by category, newest first; a row opens the
// letter's full text in the text parchment, with answer buttons where it asks a decision. Its
// buttons switch the category, open the letter settings and delete the selected letter. It also
// shows the chronicle of public news. One object for the whole run; its layout is loaded per
// game and released at the end of each game. Letters change only through game commands.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "gamescreen/ScrolledList.h"
#include "sidemenus/SideMenuBase.h"

class CLetterSettingsParchment;

inline constexpr int32_t kInfosButtons = 5;
inline constexpr uint16_t kNoRow = 0xFFFF;

// One list row.
struct LetterRow {
    uint16_t slot = 0xFFFF;
    uint16_t type = 0;
    uint16_t subject = 255;
    uint16_t unread = 0;
    char date[12] = {};
};

class CSideMenu_Infos : public CMenuBase {
public:
    CSideMenu_Infos();
    ~CSideMenu_Infos() override;

    bool Load(const char* file, int32_t number) override { return LoadLayout(file, number); }
    // Section "SIDEMENU_INFOS": the buttons, the scroll bar, the fonts and the letter settings.
    bool LoadLayout(const char* file, int32_t number);
    void OnMouseEvent(POINT pt, int32_t code) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Update() override;
    void Close() override;
    void Open() override;
    void OnClosed() override;
    void OnOpened() override;
    void Relayout() override { LayoutButtons(); }

    // Opens the menu on the category of the newest unread letter and shows that letter.
    void OpenAtUnread();
    // Lists another category (1..3), or the same one again keeping the selected letter.
    void ShowCategory(uint16_t category, bool keepSelection);
    // Composes and shows the letter of the selected row.
    void ShowLetter();
    // Shows the chronicle of public news in the text parchment.
    void ShowChronicle();
    void ReleaseControls();
    void LayoutButtons();

    CLetterSettingsParchment* GetLetterSettings() const { return m_letterSettings.get(); }
    CQuorlenButton& GetButton(int32_t i) { return m_buttons[i]; }
    uint16_t GetDateFont() const { return m_dateFont; }
    uint16_t GetTitleFont() const { return m_titleFont; }
    uint16_t GetCategory() const { return m_category; }
    uint16_t GetRowCount() const { return m_rowCount; }
    uint16_t GetSelectedRow() const { return m_selectedRow; }
    uint16_t GetVisibleRows() const { return m_visibleRows; }
    uint16_t GetLineHeight() const { return m_lineHeight; }
    uint32_t GetRewriteTick() const { return m_rewriteTick; }
    const LetterRow* GetRow(uint16_t i) const { return i < m_rowCount ? &m_rows[i] : nullptr; }
    // Top of the list on the screen (relative to the menu's parent).
    int32_t GetListTop() const;
    int32_t GetListLeft() const { return m_listLeft; }
    CScrollList& GetList() { return m_list; }

private:
    // The rows of the current category, or an empty array when there are none.
    std::vector<LetterRow> CollectLetters();
    void SelectFirstUnread();
    void SetRows(std::vector<LetterRow> rows);
    void RedrawRow(uint16_t row);
    // The pointer over the rows (or the scroll bar beside them).
    bool PointerOverList() const;
    int32_t HeadingY() const;

    uint32_t m_lastExpiryTickByte = 0;
    uint32_t m_rewriteTick = 0xFFFFFFFFu;
    uint32_t m_rowsStale = 1;
    uint32_t m_mapPicture = 0;
    uint16_t m_listLeft = 0;
    uint16_t m_titleX = 0;
    uint16_t m_listRight = 0;
    uint16_t m_lineHeight = 16;
    uint16_t m_dateFont = 1;
    uint16_t m_titleFont = 0;
    uint16_t m_visibleRows = 0;
    uint16_t m_scrollRight = 0;
    uint16_t m_rowCount = 0;
    uint16_t m_firstVisible = 0;
    uint16_t m_hoverRow = kNoRow;
    uint16_t m_selectedRow = kNoRow;
    uint16_t m_category = 2;
    CQuorlenButton m_buttons[kInfosButtons];
    CScrollList m_list;
    std::unique_ptr<CLetterSettingsParchment> m_letterSettings;
    uint8_t m_buttonsOnScreen = 0;
    uint8_t m_showPending = 0;
    std::vector<LetterRow> m_rows; // ends with a row whose slot is 0xFFFF when not empty
    int32_t m_scrollbarId = 0;
};

// Built with the hub at start-up and kept until the hub goes.
extern CSideMenu_Infos* g_pSideMenuInfos;

// The text as it fits into `room` pixels by the given width measure: whole when it fits, else
// cut and ended with "...".
std::string FitToWidth(const std::string& text, int32_t room,
                       const std::function<int32_t(const char*)>& width);
