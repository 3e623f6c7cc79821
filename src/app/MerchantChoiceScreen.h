#pragma once
// The dialog in which a player of a saved multiplayer game chooses which merchant of the saved
// world he plays. The list is the multiplayer screen's free-merchant list; a merchant another
// player has taken is shown grey and cannot be chosen. -3 confirms the selection (read from
// the multiplayer screen), -2 cancels.
#include <cstdint>

#include "2DLib/2DAnimation.h"
#include "2DLib/DoubleClick.h"
#include "2DLib/ImageButton.h"
#include "2DLib/Screen.h"
#include "gamescreen/ScrolledList.h"

class CMerchantChoiceScreen : public CScreen {
public:
    CMerchantChoiceScreen() = default;
    ~CMerchantChoiceScreen() override;

    bool Load(const char* file, int32_t number) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Update() override;
    int32_t GetModalResult() override;

    // Prepares the list with the given selection (-1 none) before a modal run.
    void Open(int32_t selection);
    int32_t GetSelection() const { return m_selection; }
    int32_t GetHover() const { return m_hover; }
    int32_t GetFirstRow() const { return m_list.GetFirstRow(); }
    int32_t GetEntries() const { return m_entries; }
    int32_t VisibleRows() const;
    int32_t RowHeight() const;
    CScrollList& GetList() { return m_list; }
    // The band the rows are written in, the scroll bar at its right, in the screen's layout.
    RECT GetListRect() const;
    // The row under a point of the screen; -1 outside the rows.
    int32_t RowAt(int32_t x, int32_t y) const;
    CImageButton& GetOkButton() { return m_ok; }
    CImageButton& GetCancelButton() { return m_cancel; }

private:
    bool Selectable(int32_t row) const;
    void ScrollTo(int32_t first);

    C2DAnimation m_picture;
    CImageButton m_ok;
    CImageButton m_cancel;
    int32_t m_selection = -1;
    int32_t m_hover = -1;
    int32_t m_lastClicked = -1;
    int32_t m_entries = 0;
    CScrollList m_list;
    CDoubleClick m_clicks;
    bool m_doubleClick = false;
};
