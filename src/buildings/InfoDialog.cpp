/*
 * Runs the life of a small building dialog from opening to release. OpenFrame builds the tile map,
 * centres it over the town view and puts the dialog and its close button on the active screen;
 * Update polls that button and calls Close, which takes both off again. Draw sets up the render
 * state and leaves the inside to the derived dialog's DrawContent. m_loads decides whether the
 * close button gets its style in Load or in OpenFrame. The dialog owns the anchor array and at
 * most one hold on its texture list.
 */
#include "buildings/InfoDialog.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "buildings/BuildingScreen.h"
#include "townview/LightningView.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
constexpr int32_t kCloseButtonSection = 5;

} // namespace

// Ranks past the table take its last word, so 14 and 200 both give "dangerous".
const char* InfoRankAdjective(uint8_t rank) {
    static const char* const kRanks[15] = {"inexperienced", "well-mannered", "competent",     "experienced",
                                           "successful",    "clever",        "sophisticated", "unbelievable",
                                           "impetuous",     "brave",         "daring",        "courageous",
                                           "aggressive",    "ruthless",      "dangerous"};
    return rank < 15 ? kRanks[rank] : kRanks[14];
}

const char* InfoCareerTitle(int32_t set, uint8_t stage) {
    static const char* const kTitles[3][8] = {{"shopkeeper", "trader", "merchant", "travelling merchant",
                                               "Councillor", "Korvadine", "Lady Mayoress", "Alderman"},
                                              {"shopkeeper", "trader", "merchant", "travelling merchant",
                                               "Councillor", "Korvadine", "Lord Mayor", "Alderman"},
                                              {"Shopkeeper", "Trader", "Merchant", "Travelling Merchant",
                                               "Councillor", "Korvadine", "Lord Mayor", "Alderman"}};
    // An unknown set falls back to 1, and a stage of 8 or more to the last title.
    const int32_t s = set < 0 || set > 2 ? 1 : set;
    return kTitles[s][stage < 8 ? stage : 7];
}

CInfoDialog::CInfoDialog(bool loads, bool textures) : m_loads(loads), m_usesTextures(textures) {
    // The dialogs that read no layout start with a plain close button, hidden.
    if (!m_loads) m_closeButton.Init();
    SetVisible(false);
}

CInfoDialog::~CInfoDialog() {
    ReleaseControls();
}

bool CInfoDialog::Load(const char* file, int32_t /*number*/) {
    if (!m_loads || !file) return false;
    // The flag keeps a second Load from taking the list twice, and the file name is kept because
    // ReleaseControls unloads by it.
    if (m_usesTextures && !m_texturesHeld) {
        m_textureFile = file;
        m_texturesHeld = g_TextureList.Load(file, kBuildingTextureOwner);
    }
    m_closeButton.Load(kButtonFile, kCloseButtonSection);
    SetVisible(false);
    return true;
}

uint8_t CInfoDialog::ShownTown() {
    return g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
}

bool CInfoDialog::OpenFrame(int32_t columns, int32_t rows) {
    if (IsVisible()) return false;
    CScreen* screen = g_ScreenList.GetActiveScreen();
    if (screen && screen->FindChild(this) < 0) screen->AddChild(this);
    const int32_t tile = g_DialogStyle.tileSize;
    BuildTileMap(columns * tile, rows * tile, kDialogStyleBordered);
    // The side pieces add to the width but not to the height.
    const int32_t width = FrameWidth(columns, tile, SidePieceWidth()), height = rows * tile;
    SetSize(width, height, 100);
    Point3 at{0, 0, 100};
    if (const CLightningView* view = g_pLightningView)
        at = Point3{view->GetX() + (view->GetWidth() - width) / 2,
                    view->GetY() + (view->GetHeight() - height) / 2, 100};
    SetPosition(at);
    CParchmentBase::Open();
    // The dialogs that read no layout take the standard close button on their first opening.
    if (!m_loads && !m_closeButton.GetPicture(kStateNormal))
        m_closeButton.Load(kButtonFile, kCloseButtonSection);
    // Placed from m_pos, so the dialog must have its own position first.
    m_closeButton.SetPosition(m_pos.x + width - kInfoCloseOffset, m_pos.y + height - kInfoCloseOffset, 100);
    if (screen && screen->FindChild(&m_closeButton) < 0) screen->AddChild(&m_closeButton);
    m_closeButton.SetVisible(true);
    SetVisible(true);
    Redraw();
    return true;
}

void CInfoDialog::ResizeFrame(int32_t rows) {
    if (!IsVisible()) return;
    // Marks the old area before the size changes; a shrinking dialog would otherwise leave its
    // former edge on the screen. The second call covers the new area.
    Redraw();
    const int32_t tile = g_DialogStyle.tileSize;
    // m_size.x includes the side pieces, which are taken off again here to get the width of the
    // tiles.
    ResizeTileMap(m_size.x - 2 * SidePieceWidth(), rows * tile);
    SetSize(m_size.x, rows * tile, 100);
    if (const CLightningView* view = g_pLightningView)
        SetPosition(Point3{m_pos.x, view->GetY() + (view->GetHeight() - m_size.y) / 2, 100});
    m_closeButton.SetPosition(m_pos.x + m_size.x - kInfoCloseOffset, m_pos.y + m_size.y - kInfoCloseOffset,
                              100);
    Redraw();
}

void CInfoDialog::Redraw() const {
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CInfoDialog::Draw(int32_t dest, int32_t x, int32_t y, int32_t /*z*/) {
    const int32_t left = m_pos.x + x, top = m_pos.y + y;
    if (!IsVisible() || !HasTileMap() ||
        !ryn_IsRectInClippingRegion_4i(left, top, left + m_size.x, top + m_size.y))
        return;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(Point3{left, top, m_pos.z});
    DrawContent(dest);
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderDest(previousDest);
}

void CInfoDialog::DrawTitle(int32_t dest, const char* text, int32_t top) const {
    const CRynFont* font = GetFont(kInfoTitleFont);
    if (!font || !text) return;
    const int32_t cx = m_pos.x + m_size.x / 2;
    // The light copy goes first so that the black text lies over it.
    uint32_t previous = ryn_SetConstantColor(0xFFEFD7C0u);
    font->DrawText(dest, cx + 1, m_pos.y + top + 1, text, RYN_TEXT_CENTRE);
    ryn_SetConstantColor(0xFF000000u);
    font->DrawText(dest, cx, m_pos.y + top, text, RYN_TEXT_CENTRE);
    ryn_SetConstantColor(previous);
}

void CInfoDialog::Update() {
    CDialogBG::Update();
    if (IsVisible() && m_closeButton.WasClicked()) Close();
}

void CInfoDialog::Close() {
    if (IsVisible()) Redraw();
    CDialogBG::Close();
    RemoveControls();
    // The active screen may have changed since OpenFrame, so the main screen is cleared as well.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        screen->RemoveChild(&m_closeButton);
        screen->RemoveChild(this);
    }
    // A dialog with a layout keeps its loaded button; for the others OpenFrame loads the style
    // again when the normal picture is missing.
    if (m_loads)
        m_closeButton.SetState(kStateNormal);
    else
        m_closeButton.Init();
    SetVisible(false);
    delete[] m_anchor;
    m_anchor = nullptr;
}

// Takes over an array made with new[], even when it refuses it: while the dialog is shown the new
// anchor is deleted at once. The caller must not use the pointer afterwards, and has to set it
// before OpenFrame.
void CInfoDialog::SetAnchor(int32_t* anchor) {
    // A shown dialog keeps the building it was opened for.
    if (IsVisible()) {
        delete[] anchor;
        return;
    }
    delete[] m_anchor;
    m_anchor = anchor;
}

void CInfoDialog::ReleaseControls() {
    if (IsOpen() || HasTileMap()) Close();
    m_closeButton.Init();
    delete[] m_anchor;
    m_anchor = nullptr;
    if (m_texturesHeld) g_TextureList.Unload(m_textureFile.c_str(), kBuildingTextureOwner);
    m_texturesHeld = false;
}
