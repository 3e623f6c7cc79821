#pragma once
// What the small information dialogs of the buildings share: a bordered parchment of background
// tiles centred over the town view, a title, body texts and a close button in the lower right
// corner, created once per game by the hub. A shown dialog refuses to open again.
#include <cstdint>
#include <string>

#include "2DLib/QuorlenButton.h"
#include "gamescreen/DialogBackground.h"

inline constexpr int32_t kInfoDialogColumns = 13;
inline constexpr int32_t kInfoCloseOffset = 60;
inline constexpr int32_t kInfoTitleFont = 3;
inline constexpr int32_t kInfoLineHeight = 20;

// The words that name a merchant in the dialogs.
const char* InfoRankAdjective(uint8_t rank);
// `set`: 0 the women's titles, 1 the men's in lower case, 2 the men's capitalised.
const char* InfoCareerTitle(int32_t set, uint8_t stage);

class CInfoDialog : public CDialogBG {
public:
    // `loads`: the dialog reads a layout (town info, arsenal, rival kontor); the others read
    // nothing and answer false. `textures`: it holds the layout file's texture list.
    CInfoDialog(bool loads, bool textures);
    ~CInfoDialog() override;

    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void SetDirtyRect(const RECT&) override {}
    void Update() override;
    void Close() override;
    void Clip() override { CutOpaqueRect(); }

    // The anchor cell of the building the dialog was opened for; the dialog takes it over.
    void SetAnchor(int32_t* anchor);
    const int32_t* GetAnchor() const { return m_anchor; }
    void ReleaseControls();

    CQuorlenButton& GetCloseButton() { return m_closeButton; }
    bool HoldsTextures() const { return m_texturesHeld; }
    uint8_t GetTown() const { return m_town; }

    // Width and height in pixels of a dialog of columns x rows tiles.
    static int32_t FrameWidth(int32_t columns, int32_t tileSize, int32_t border) {
        return columns * tileSize + 2 * border;
    }

protected:
    // The open pattern every dialog shares: on the active screen, a tile map of columns x rows,
    // centred over the town view, an open parchment, the close button in its corner, shown.
    // Answers false (and does nothing) while the dialog is shown.
    bool OpenFrame(int32_t columns, int32_t rows);
    // Changes the height in tiles of an open dialog (pages of different length).
    void ResizeFrame(int32_t rows);
    // The dialog's own content, from its own position.
    virtual void DrawContent(int32_t /*dest*/) {}
    // The title centred at `top` below the dialog's top edge, a light copy one pixel lower right.
    void DrawTitle(int32_t dest, const char* text, int32_t top) const;
    // Redraws the whole dialog.
    void Redraw() const;
    // The dialog's other controls leave the screen.
    virtual void RemoveControls() {}
    // The town the town view shows.
    static uint8_t ShownTown();

    bool m_loads;
    bool m_usesTextures;
    bool m_texturesHeld = false;
    std::string m_textureFile;
    CQuorlenButton m_closeButton;
    int32_t* m_anchor = nullptr;
    uint8_t m_town = 255;
};
