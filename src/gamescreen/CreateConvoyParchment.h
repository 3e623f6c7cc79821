#pragma once
// Puts the ships chosen in the ship side menu into a convoy: a private one, a public one
// (whose destination is chosen on a town list), or one of the convoys lying in the same town.
#include <cstdint>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "gamescreen/ChoiceListParchment.h"
#include "gamescreen/DialogBackground.h"
#include "gamescreen/ScrolledList.h"

class CScreen;

inline constexpr int32_t kConvoyEntryPrivate = -1;
inline constexpr int32_t kConvoyEntryPublic = -2;
inline constexpr int32_t kConvoyEntryNone = -3;

// What the player chose; the ship side menu forms or joins the convoy from it.
enum ConvoyActionKind : uint8_t {
    CONVOY_ACTION_NONE,
    CONVOY_ACTION_FORM_PRIVATE,
    CONVOY_ACTION_FORM_PUBLIC,
    CONVOY_ACTION_JOIN,
};
struct ConvoyAction {
    ConvoyActionKind kind = CONVOY_ACTION_NONE;
    uint8_t town = 255;       // destination of a public convoy
    uint16_t convoy = 0xFFFF; // the convoy to join
    std::vector<uint16_t> ships;
};

class CCreateConvoyParchment : public CDialogBG, public CScrollList {
public:
    CCreateConvoyParchment();
    ~CCreateConvoyParchment() override;

    // Section "CreateKonvoi%u"; false without "SelectionParchmentFile".
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return true; }
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void Close() override;
    void Clip() override { CutOpaqueRect(); }

    // The ship side menu's selection; with nothing to offer the dialog parchment explains
    // what a convoy leader needs instead.
    void Open() override;
    void Reset();

    // Rebuilds the entries from the chosen ships; true when they changed.
    bool BuildEntries();
    void Layout();

    // The chosen ships (set by Open, or directly by the owner before BuildEntries).
    void SetShips(const std::vector<uint16_t>& ships);
    const std::vector<int32_t>& GetEntries() const { return m_entries; }
    int32_t GetSelected() const { return m_selected; }
    void SelectEntry(int32_t value) { m_selected = value; }
    int32_t RowAt(POINT pt) const;
    RECT GetListRect() const { return m_listRect; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    bool IsChoosingDestination() const { return m_choosing; }
    CChoiceListParchment& GetChoiceList() { return m_choice; }
    CQuorlenButton& GetOkButton() { return m_ok; }
    CQuorlenButton& GetCloseButton() { return m_close; }
    // The last action chosen, for the side menu to carry out.
    const ConvoyAction& GetAction() const { return m_action; }
    // "Join convoy ..." and the other row texts.
    static std::string EntryText(int32_t value);

private:
    void Act(ConvoyActionKind kind, uint8_t town, uint16_t convoy);
    void RemoveControls();
    bool SelectionChanged() const;

    std::vector<uint16_t> m_ships;
    uint8_t m_town = 255;
    bool m_largeShips = false;
    std::vector<int32_t> m_entries;
    int32_t m_selected = kConvoyEntryNone;
    int32_t m_hovered = -1;
    Point3 m_listOffset{};
    Point3 m_closeOffset{};
    int32_t m_listWidth = 0;
    int32_t m_rowHeight = 0;
    RECT m_listRect{0, 0, 0, 0};
    CChoiceListParchment m_choice;
    bool m_choosing = false;
    int32_t m_choiceResult = 0;
    uint8_t m_chosenTown = 255;
    CQuorlenButton m_ok;
    CQuorlenButton m_close;
    ConvoyAction m_action;
    CScreen* m_hub = nullptr;
};
