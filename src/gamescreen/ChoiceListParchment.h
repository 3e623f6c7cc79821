#pragma once
// The pop-up list from which the player picks one entry: a good, a town, a trader, an offer or
// a saved trade route. The owner fills in the request, opens the list and reads the result
// code and the chosen entry after it has closed. The route kind adds a name field with "Load",
// "Save" and "Delete" over the saved route files, asking before it deletes or overwrites.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "gamescreen/DialogBackground.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/ScrolledList.h"

class CScreen;

enum ChoiceListKind : uint16_t {
    CHOICE_GOODS = 0,
    CHOICE_TOWN = 1,
    CHOICE_TRADER = 2,
    CHOICE_OFFER = 3,
    CHOICE_ROUTE = 4,
};

inline constexpr uint8_t CHOICE_NONE = 255;
inline constexpr int32_t CHOICE_RESULT_OPEN = 0;
inline constexpr int32_t CHOICE_RESULT_CHOSEN = 1; // an entry, or "Load" for routes
inline constexpr int32_t CHOICE_RESULT_SAVE = 2;
inline constexpr int32_t CHOICE_RESULT_CLOSED = -1;
inline constexpr int32_t CHOICE_SORT_CRITERIA = 7;
inline constexpr uint32_t CHOICE_OFFER_MAX_ROWS = 20;
inline constexpr uint32_t CHOICE_HOVER_COLOUR = 0xFF0020CCu;
inline constexpr uint32_t CHOICE_LOCAL_COLOUR = 0xFF0000FFu;

// Captions of the sort criteria and of the name order.
extern const char* const g_ChoiceSortCaptions[CHOICE_SORT_CRITERIA];
inline constexpr const char* kChoiceSortByName = "according to name";

struct ChoiceOfferGood {
    uint8_t good = 0;
    int32_t amount = 0;
    uint8_t unitKind = 0;
};
// The symbol drawn after an offered amount: the load (Last) or the barrel (Fass) symbol.
int32_t ChoiceOfferUnitIcon(uint8_t unitKind);

class CChoiceListParchment : public CDialogBG {
public:
    CChoiceListParchment();
    // Takes its widgets off the screen.
    ~CChoiceListParchment() override;

    CString GetClassName() const override;
    // Section "Parchment%i": "Font" and "ScrollID"; clears the request.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Update() override;
    // Hover and click on the rows (display coordinates).
    void OnMouseEvent(POINT pt, int32_t code) override;
    // A result still 0 becomes -1; the request is cleared.
    void Close() override;
    void Clip() override { CutOpaqueRect(); }

    void Open();
    bool IsListOpen() const { return m_open; }

    // The kind-4 entries: titles of "./save/AutoRoute/*.rou", by name without regard to case.
    void ListRouteFiles();

    // Rows as shown (spacers and the "none" row included) and their texts.
    int32_t GetRowCount() const;
    std::string GetRowText(int32_t row) const;
    const char* GetHeading() const;
    const char* GetSortCaption() const;
    bool IsSortShown() const { return !sortValues.empty(); }
    bool IsSortedByName() const { return m_sortedByName; }

    // Layout and widgets.
    RECT GetRowsRect() const { return m_rowsRect; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    int32_t GetRowsShown() const { return m_rowsShown; }
    int32_t GetHoverRow() const { return m_hoverRow; }
    // The row under a display point, counted from the first row; -1 outside the rows.
    int32_t RowAt(POINT pt) const;
    CScrollList& GetScrollList() { return m_list; }
    CQuorlenButton& GetCloseButton() { return m_closeButton; }
    CQuorlenButton& GetSortButton() { return m_sortButton; }
    CQuorlenButton& GetLoadButton() { return m_loadButton; }
    CQuorlenButton& GetSaveButton() { return m_saveButton; }
    CQuorlenButton& GetDeleteButton() { return m_deleteButton; }
    CQuorlenEditBox& GetEditBox() { return m_edit; }
    CDialogParchment& GetConfirmation() { return m_confirm; }

    // The player's controls.
    void ClickRow(int32_t row);
    void ClickSort();
    void ClickClose() { Close(); }
    // Kind 4.
    void SetEditText(const std::string& text);
    const std::string& GetEditText() const { return m_editText; }
    bool IsLoadEnabled() const { return m_exists && !m_confirmPending; }
    bool IsDeleteEnabled() const { return m_exists && !m_confirmPending; }
    bool IsSaveEnabled() const { return !m_editText.empty() && !m_protected && !m_confirmPending; }
    void ClickLoad();
    void ClickSave();
    void ClickDelete();
    bool IsConfirmationPending() const { return m_confirmPending; }
    const char* GetQuestion() const { return m_question; }
    // "Yes" (true) or "No" to the pending question.
    void AnswerConfirmation(bool yes);

    // The request, filled by the owner before Open.
    uint16_t kind = CHOICE_GOODS;
    std::vector<uint8_t> entries;   // kinds 0..3 (kind 3: the gold entries)
    std::vector<std::string> names; // kind 4
    std::vector<ChoiceOfferGood> offerGoods;
    std::vector<uint16_t> offerShips;
    std::vector<int32_t> sortValues;
    bool noneRow = false;
    int32_t* result = nullptr;
    uint8_t* output = nullptr;
    std::string* outputName = nullptr;
    // Kind 4: the owner's current name; empty protects the list from "Save".
    std::string currentName;
    int32_t criterion = 0;

private:
    std::string EntryName(uint8_t entry) const;
    // Name order: goods and towns by name, traders by family name, then given name.
    bool NameBefore(uint8_t a, uint8_t b) const;
    void SortByName();
    void SortByValue();
    void SetResult(int32_t value);
    void ClearRequest();
    CScreen* HubScreen() const;
    // Widgets and layout (ChoiceListParchmentWidgets.cpp).
    void LoadWidgets();
    void Layout();
    void RemoveWidgets();
    void EnableRouteButtons();
    void Ask(const char* question);
    int32_t ListWidth();
    int32_t ScrollRows() const;
    // Kind 3: the group of a shown row (0 gold, 1 goods, 2 ships; -1 a spacer) and its entry.
    int32_t OfferRow(int32_t row, int32_t& group) const;

    enum Pending : uint8_t { PENDING_NONE, PENDING_DELETE, PENDING_OVERWRITE };

    int32_t m_fontId = 0;
    int32_t m_scrollId = 0;
    bool m_open = false;
    bool m_sortedByName = true;
    int32_t m_hoverRow = -1;
    std::string m_editText;
    bool m_exists = false;
    bool m_protected = false;
    int32_t m_fileRow = -1;
    bool m_confirmPending = false;
    Pending m_pending = PENDING_NONE;
    const char* m_question = "";
    CScreen* m_screen = nullptr;

    CScrollList m_list;
    CQuorlenButton m_closeButton;
    CQuorlenButton m_sortButton;
    CQuorlenButton m_loadButton;
    CQuorlenButton m_saveButton;
    CQuorlenButton m_deleteButton;
    CQuorlenEditBox m_edit;
    CDialogParchment m_confirm;
    bool m_widgetsLoaded = false;
    int32_t m_rowsShown = 0;
    int32_t m_rowHeight = 1;
    int32_t m_topBand = 0;
    int32_t m_listWidth = 0;
    int32_t m_tile = 0;
    RECT m_rowsRect{0, 0, 0, 0};
};
