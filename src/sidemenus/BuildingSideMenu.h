#pragma once
// What the side menus of the buildings share: the building's headline over a column of check
// buttons, copies of one of the hub's standard buttons. The buttons belong to the active screen
// while the menu shows; each has its state entry as user data, where a check button keeps its
// checked flag. A menu with a building screen opens the screen, the hanging interior picture
// and the interior music with itself, and shows the screen's page of the button chosen.
#include <cstdint>
#include <vector>

#include "2DLib/QuorlenButton.h"
#include "2DLib/TextEntry.h"
#include "sidemenus/SideMenuBase.h"

class CBuildingScreen;

inline constexpr uint8_t kNoActiveButton = 255;
inline constexpr int32_t kHeadlineFont = 3;
inline constexpr uint32_t kHeadlineLight = 0xFFEFD7C0u;
inline constexpr uint32_t kHeadlineInk = 0xFF000000u;

// The idle animations' chance test: passes when rand() / 32768 lies above the threshold. Our
// own C library generator, never the simulation's, so idle pictures change no game state.
bool IdleChance(float threshold);
// The font height of a font of the global table, 0 when it is missing.
int32_t FontHeight(int32_t font);
// The headline of a side menu, centred on `centreX`: a light copy one pixel lower right first.
void DrawMenuHeadline(int32_t dest, const char* text, int32_t centreX, int32_t top);

class CBuildingSideMenu : public CMenuBase {
public:
    // `captions`: one per button, in index order; `templateButton`: the standard button the
    // buttons copy; `headline`: the first row depends on the headline font's height.
    CBuildingSideMenu(std::vector<const char*> captions, int32_t templateButton, bool headline,
                      const char* title = "");
    ~CBuildingSideMenu() override;

    bool Load(const char* file, int32_t number) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Update() override;
    void RenderToScrollTexture() override;
    void Close() override;
    void Open() override;
    void OnClosed() override;
    void OnOpened() override;
    // The buttons follow the side-menu area.
    void Relayout() override;

    // The next Open lays the buttons out anew.
    virtual bool InvalidateLayout();
    void ReleaseButtons();
    void ReleaseControls();

    int32_t GetButtonCount() const { return static_cast<int32_t>(m_buttons.size()); }
    CQuorlenButton& GetButton(int32_t i) { return m_buttons[static_cast<size_t>(i)]; }
    uint16_t GetHeadlineHeight() const { return m_headlineHeight; }
    uint8_t GetActiveButton() const { return m_activeButton; }
    void SetActiveButton(uint8_t button) { m_activeButton = button; }
    bool IsLaidOut() const { return m_laidOut; }
    bool IsPopupOwned() const { return m_popupOwned; }
    // The buttons that take part and their rows, in screen coordinates.
    int32_t GetFirstRowY() const { return FirstRowY(m_pos.y); }
    int32_t GetRowStep() const { return RowStep(); }

protected:
    // Enables button i; a greyed one says why in its tooltip (a string-table id, -1 for none).
    void EnableWithReason(size_t i, bool enabled, int32_t reason);
    // The menu's building screen; none for the menus that show their own information.
    virtual CBuildingScreen* Screen() const { return nullptr; }
    // The interior picture's set and the interior music's title; -1 for none.
    virtual int32_t SetNumber() const { return -1; }
    virtual void StartOpeningAnims() {}
    // Whether the picture shown again while the menu stays open starts its animations anew.
    virtual bool AnimatesOnReopen() const { return true; }
    virtual void IdleAnims() {}
    virtual bool TakesPart(int32_t /*button*/) const { return true; }
    virtual int32_t FirstRowY(int32_t top) const;
    virtual int32_t RowStep() const;
    // The buttons' height, and the closer step of the menus with more rows: a quarter apart.
    int32_t ButtonHeight() const { return m_buttons.empty() ? 0 : m_buttons[0].GetHeight(); }
    int32_t QuarterRowStep() const { return ButtonHeight() + ButtonHeight() / 4; }
    // The first row (below the menu's top) and the row step for `rows` buttons: the wanted ones
    // while the rows fit in the menu; else the rows start higher, up to where the first row of
    // a plain menu stands, and then close up, never nearer than the buttons' height.
    struct RowPlan {
        int32_t first;
        int32_t step;
    };
    RowPlan FitRows(int32_t wantedFirst, int32_t wantedStep, int32_t rows) const;
    // Menus with rules of their own enable their buttons themselves.
    virtual bool HasEnablingRules() const { return false; }
    virtual bool AutoCloses() const { return true; }
    virtual bool CanChoose() const { return true; }
    // The page the screen shows for a button.
    virtual void ShowPageOf(int32_t button);
    // The first choice while the picture is shown whole: the picture gives way to the page.
    virtual void YieldPopupTo(int32_t button);
    virtual const char* Headline() const { return m_title; }
    // Close other parchments, the picture, the music and the screen.
    // `reopen`: the screen was closed while the menu stayed open.
    void OpenInterior(bool reopen = false);
    // `every`: each button takes a row, also those that do not take part now.
    void LayoutButtons(int32_t left, int32_t top, bool attach, bool every = false);

    std::vector<const char*> m_captions;
    int32_t m_template;
    bool m_usesHeadline;
    const char* m_title;
    std::vector<CQuorlenButton> m_buttons;
    std::vector<CTextEntry> m_states;
    uint16_t m_headlineHeight = 0;
    uint8_t m_activeButton = kNoActiveButton;
    bool m_laidOut = false;
    bool m_popupOwned = false;
};
