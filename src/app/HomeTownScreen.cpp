/*
 * Lets a player pick a home town on a map. Load builds the child boxes and buttons from a layout
 * file, PlaceTownLabels fills them from the current map definition before a modal run, and
 * GetModalResult polls them each frame and passes the hovered town to ShowTownInfo. Markers,
 * labels and the definition's arrays share one town index, bounded by m_townCount, which also
 * serves as the value for no town. Pictures are loaded apart from the layout, under the name kept
 * in m_layoutFile.
 */
#include "app/HomeTownScreen.h"

#include <algorithm>

#include "2DLib/FrameClock.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/NewGameScreen.h"
#include "commands/Session.h"
#include "world/Goods.h"
#include "world/TownMapInfo.h"

namespace {
constexpr const char* kInstruction = " Choose your hometown by left-clicking one of the Hanseatic towns. ";
constexpr int32_t kInstructionFont = 1;
constexpr int32_t kNameLabelBox = 3;
constexpr int32_t kMarkerSize = 18;
constexpr int32_t kLayoutWidth = 800;
constexpr int32_t kLayoutHeight = 600;
// Goods indices named by the bits 0..16 of a production mask.
constexpr uint8_t kGoodOfBit[17] = {9, 2, 3, 12, 5, 0, 1, 11, 8, 4, 16, 14, 7, 18, 19, 15, 17};
// Two bits name more than one good: bit 6 adds leather to its table entry, and bit 17, just past
// the table, stands for whale oil and fish.
constexpr uint32_t kMeatBit = 6;
constexpr uint32_t kWhaleBit = 17;
constexpr uint8_t kLeather = 13;
constexpr uint8_t kWhaleOil = 10;
constexpr uint8_t kFish = 2;

std::string Entry(uint8_t good) {
    return std::string(" ") + g_goods[good].name;
}

int32_t Right(const CDrawable& d) {
    return d.GetX() + d.GetWidth();
}

int32_t Bottom(const CDrawable& d) {
    return d.GetY() + d.GetHeight();
}

RECT RectOf(const CDrawable& d) {
    return RECT{d.GetX(), d.GetY(), Right(d), Bottom(d)};
}

// Gives 0 for rectangles that are apart or merely touch. Both extents are tested because two
// negative ones would multiply to a positive area. Spans 0 to 10 and 8 to 20 with 5 shared rows
// give 2 * 5 = 10.
int64_t OverlapArea(const RECT& a, const RECT& b) {
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}
} // namespace

// Bits above 17 are ignored, and a mask of 0 gives an empty list. With bits 0 to 17 all set, the
// table gives 17 names, leather one more and bit 17 two more: 20, exactly kHometownColumnRows.
std::vector<std::string> GetProductionGoods(uint32_t mask) {
    std::vector<std::string> goods;
    for (uint32_t bit = 0; bit < 17; ++bit) {
        if (!(mask & (1u << bit))) continue;
        goods.push_back(Entry(kGoodOfBit[bit]));
        if (bit == kMeatBit) goods.push_back(Entry(kLeather));
    }
    if (mask & (1u << kWhaleBit)) {
        goods.push_back(Entry(kWhaleOil));
        goods.push_back(Entry(kFish));
    }
    // Byte-wise order, as the texts compare in the shown code page.
    std::sort(goods.begin(), goods.end());
    return goods;
}

CHometownScreen::CHometownScreen() {
    Reset();
}

// The global pointer is cleared only if it still names this object, so another instance stored
// there stays reachable.
CHometownScreen::~CHometownScreen() {
    g_ScreenList.RemoveScreen(this);
    Reset();
    if (g_pHometownScreen == this) g_pHometownScreen = nullptr;
}

void CHometownScreen::Reset() {
    // The unload needs the file name, so it comes before the name is cleared.
    if (m_picturesLoaded) g_TextureList.Unload(m_layoutFile.c_str(), kHometownTextureOwner);
    m_picturesLoaded = false;
    m_layoutFile.clear();
    m_panelRect = RECT{0, 0, 0, 0};
    for (CQuorlenButton& m : m_markers)
        m.SetVisible(false);
    for (CQuorlenTextBox& label : m_labels)
        label.SetVisible(false);
    m_title.SetVisible(false);
    for (CQuorlenTextBox& h : m_headings)
        h.SetVisible(false);
    for (auto& column : m_columns)
        for (CQuorlenTextBox& box : column)
            box.SetVisible(false);
    m_rows[0] = m_rows[1] = 0;
    m_lobby = false;
    m_townCount = 0;
    m_panelTown = 0;
}

// Reads m_lobby, which must be set before the call. Without a networked lobby session that has a
// definition, the new-game screen's one is used. The result can be null, so callers test it.
const CMapDefinition* CHometownScreen::Map() const {
    // In a network lobby the towns are those of the map the session plays on.
    if (m_lobby && g_Session.IsNetworked() && g_Session.GetMapDefinition())
        return g_Session.GetMapDefinition();
    return g_pNewGameScreen ? g_pNewGameScreen->GetMapDefinition() : nullptr;
}

// Does nothing once the pictures are in. A failed load leaves the flag false, and the next
// PlaceTownLabels tries again.
void CHometownScreen::LoadPictures() {
    if (m_picturesLoaded || m_layoutFile.empty()) return;
    m_picturesLoaded = g_TextureList.Load(m_layoutFile.c_str(), kHometownTextureOwner);
}

bool CHometownScreen::Load(const char* file, int32_t number) {
    const std::string layout = file ? file : "";
    // Pictures of another layout are released under their old name, before m_layoutFile takes the
    // new one. Reloading the same file keeps them.
    if (m_picturesLoaded && layout != m_layoutFile) {
        g_TextureList.Unload(m_layoutFile.c_str(), kHometownTextureOwner);
        m_picturesLoaded = false;
    }
    // The map's pictures wait until the screen is first shown: decoding them was a fifth of
    // the start-up to the main menu, which never shows them.
    m_layoutFile = layout;
    SetContent(&m_backdrop);
    const bool ok = CScreen::Load(file, number);
    for (int32_t i = 0; i < 3; ++i)
        m_templates[i].Load(file, i);
    for (CQuorlenButton& marker : m_markers) {
        marker.SetVisible(false);
        AddChild(&marker);
    }
    for (CQuorlenTextBox& label : m_labels) {
        label.Load(file, kNameLabelBox);
        label.Enable(false);
        label.SetVisible(false);
        AddChild(&label);
    }
    m_instruction.Load(file, 1);
    m_instruction.SetText(kInstruction);
    const CRynFont* font = GetFont(kInstructionFont);
    const int32_t width = font ? font->GetTextWidth(kInstruction) : 0;
    m_instruction.SetSize(width, 20, 0);
    // Keeps the right edge at x 775 whatever the text measures: a width of 400 puts the box at
    // 375.
    m_instruction.SetPosition(775 - width, 555, 0);
    AddChild(&m_instruction);

    m_title.Load(file, 0);
    m_title.SetVisible(false);
    AddChild(&m_title);
    // The order must match ShowTownInfo, where column 0 lists productionA and column 1
    // productionB.
    const char* const headings[2] = {" effective", " normal"};
    for (int32_t c = 0; c < 2; ++c) {
        m_headings[c].Load(file, 2);
        m_headings[c].SetText(headings[c]);
        m_headings[c].SetVisible(false);
        AddChild(&m_headings[c]);
    }
    for (auto& column : m_columns) {
        for (CQuorlenTextBox& box : column) {
            box.Load(file, 1);
            box.SetVisible(false);
            AddChild(&box);
        }
    }
    return ok;
}

void CHometownScreen::PlaceTownLabels(bool lobby) {
    LoadPictures();
    // Map reads this flag, so it has to be set first.
    m_lobby = lobby;
    const CMapDefinition* map = Map();
    // Without a definition the count is 0 and no marker is shown. A larger map is cut at the size
    // of the marker and label arrays.
    m_townCount = map ? static_cast<int32_t>(std::min<uint32_t>(map->count, kHometownMarkers)) : 0;
    for (CQuorlenButton& m : m_markers)
        m.SetVisible(false);
    for (CQuorlenTextBox& label : m_labels)
        label.SetVisible(false);
    for (uint32_t slot = 0; slot < TOWN_SLOTS; ++slot)
        m_places[slot].Load(slot);
    m_names.Load();
    for (int32_t i = 0; i < m_townCount; ++i) {
        const uint8_t flags = map->flags[i];
        // The selectable flag wins: a town that also has the office flag still gets look 1.
        const int32_t look = (flags & MAP_FLAG_SELECTABLE) ? 1 : (flags & kMapFlagOffice) ? 2 : 0;
        CQuorlenButton& marker = m_markers[i];
        m_templates[look].CopyTo(marker);
        // The map's town index is not the world slot; townRecord translates it, and a value
        // outside the table falls back to slot 0.
        const uint8_t world = map->townRecord[i];
        const TownMapInfo& info = m_places[world < TOWN_SLOTS ? world : 0];
        // Coordinates shrink to a third, and 9 is half of kMarkerSize, which centres the marker on
        // the spot: symbolX 900 gives 300 - 9 = 291, a marker from 291 to 309.
        marker.SetPosition(info.symbolX / 3 - 9, info.symbolY / 3 - 9, 0);
        marker.SetVisible(true);
    }
    PlaceNameLabels();
    for (auto& column : m_columns)
        for (CQuorlenTextBox& box : column)
            box.SetText(" ");
    // No panel is shown until the mouse is over a marker.
    m_panelTown = m_townCount;
    m_rows[0] = m_rows[1] = 0;
}

// A small local search: each name gets a list of candidate rectangles, starts at the first and
// moves while a cheaper one exists. The markers must already be in place, as the candidates are
// derived from their positions.
void CHometownScreen::PlaceNameLabels() {
    const CMapDefinition* map = Map();
    if (!map) return;
    std::vector<RECT> markers;
    for (int32_t i = 0; i < m_townCount; ++i)
        markers.push_back(RectOf(m_markers[i]));
    // Each name's places around its marker: beside it first, then above or below it.
    struct Name {
        int32_t slot;
        std::vector<RECT> places;
        size_t chosen = 0;
    };
    std::vector<Name> names;
    const CRynFont* font = GetFont(m_labels[0].GetFont());
    for (int32_t i = 0; i < m_townCount; ++i) {
        if (!(map->flags[i] & MAP_FLAG_SELECTABLE)) continue;
        const std::string text = " " + GetMapTownName(*map, static_cast<uint32_t>(i), &m_names) + " ";
        CQuorlenTextBox& label = m_labels[i];
        label.SetText(text.c_str());
        const int32_t w = font ? font->GetTextWidth(text) : label.GetWidth();
        const int32_t h = label.GetHeight();
        label.SetSize(w, h, 0);
        const int32_t mx = m_markers[i].GetX(), my = m_markers[i].GetY();
        // Centres the label on the marker's height: my 100 and h 14 give 102, so it spans 102 to
        // 116 beside a marker from 100 to 118.
        const int32_t middle = my + (kMarkerSize - h) / 2;
        const POINT corners[] = {{mx + kMarkerSize + 1, middle},
                                 {mx - 1 - w, middle},
                                 {mx + kMarkerSize / 2, my - h},
                                 {mx + kMarkerSize / 2, my + kMarkerSize},
                                 {mx + kMarkerSize / 2 - w, my - h},
                                 {mx + kMarkerSize / 2 - w, my + kMarkerSize},
                                 {mx + (kMarkerSize - w) / 2, my - h},
                                 {mx + (kMarkerSize - w) / 2, my + kMarkerSize},
                                 {mx + kMarkerSize + 1, middle - h},
                                 {mx + kMarkerSize + 1, middle + h},
                                 {mx - 1 - w, middle - h},
                                 {mx - 1 - w, middle + h}};
        Name name{i, {}, 0};
        for (const POINT& c : corners)
            if (c.x >= 0 && c.y >= 0 && c.x + w <= kLayoutWidth && c.y + h <= kLayoutHeight)
                name.places.push_back(RECT{c.x, c.y, c.x + w, c.y + h});
        // If nothing fits inside the layout, the place to the right is used anyway, so the list is
        // never empty and chosen is a valid index.
        if (name.places.empty())
            name.places.push_back(RECT{corners[0].x, corners[0].y, corners[0].x + w, corners[0].y + h});
        names.push_back(std::move(name));
    }
    // A covered marker weighs more than a covered name; each name in turn moves to its best
    // place until none moves (or a few rounds have passed: the result is good enough then).
    auto cost = [&](size_t n, const RECT& r) {
        // Covering 10 pixels of a marker and 30 of another name costs 8 * 10 + 30 = 110. The name
        // itself is left out, or its present place would cost its own full area.
        int64_t c = 0;
        for (const RECT& m : markers)
            c += 8 * OverlapArea(r, m);
        for (size_t o = 0; o < names.size(); ++o)
            if (o != n) c += OverlapArea(r, names[o].places[names[o].chosen]);
        return c;
    };
    for (int32_t round = 0; round < 8; ++round) {
        bool moved = false;
        for (size_t n = 0; n < names.size(); ++n) {
            size_t best = names[n].chosen;
            int64_t bestCost = cost(n, names[n].places[best]);
            for (size_t p = 0; p < names[n].places.size(); ++p) {
                const int64_t c = cost(n, names[n].places[p]);
                // Only a strictly cheaper place counts, so a tie leaves the name where it is. An
                // overlap weighs the same for both names, so each move lowers the total and names
                // cannot circle.
                if (c < bestCost) {
                    best = p;
                    bestCost = c;
                }
            }
            if (best != names[n].chosen) {
                names[n].chosen = best;
                moved = true;
            }
        }
        if (!moved) break;
    }
    for (const Name& name : names) {
        const RECT& r = name.places[name.chosen];
        m_labels[name.slot].SetPosition(r.left, r.top, 0);
        m_labels[name.slot].SetVisible(true);
    }
}

// Returns -1 while nothing is decided, -2 on Escape or when the flags of a lobby's session are 0,
// and -3 once a home town is set. The lockstep runs first, so the session also advances in the
// frame that leaves the screen.
int32_t CHometownScreen::GetModalResult() {
    g_Session.RunLockstep(static_cast<uint32_t>(g_FrameClock.frameTotal));
    if (g_Session.flags == 0 && m_lobby) return -2;
    if (ConsumeKeyPress(VK_ESCAPE)) return -2;
    const CMapDefinition* map = Map();
    for (int32_t i = 0; i < m_townCount; ++i) {
        if (!m_markers[i].WasClicked()) continue;
        if (map && (map->flags[i] & MAP_FLAG_SELECTABLE) && g_pNewGameScreen) {
            g_pNewGameScreen->SetHomeTown(i);
            return -3;
        }
        // A click on a town that cannot be chosen falls through to the hover test.
        break;
    }
    int32_t hovered = m_townCount;
    for (int32_t i = 0; i < m_townCount; ++i) {
        if (m_markers[i].IsVisible() && m_markers[i].IsMouseOver()) {
            hovered = i;
            break;
        }
    }
    ShowTownInfo(hovered);
    return -1;
}

void CHometownScreen::ShowTownInfo(int32_t slot) {
    if (slot == m_panelTown) return;
    // The old area is marked for redraw while m_panelRect still holds it; the new area follows at
    // the end.
    g_ScreenList.InvalidateRect(m_panelRect);
    m_panelTown = slot;
    const CMapDefinition* map = Map();
    auto hideAll = [&] {
        m_title.SetVisible(false);
        for (CQuorlenTextBox& h : m_headings)
            h.SetVisible(false);
        for (auto& column : m_columns)
            for (CQuorlenTextBox& box : column)
                box.SetVisible(false);
    };
    if (!map || slot < 0 || slot >= m_townCount) {
        hideAll();
        m_panelRect = RECT{0, 0, 0, 0};
        m_rows[0] = m_rows[1] = 0;
        return;
    }
    const uint8_t flags = map->flags[slot];
    const char* kind = (flags & MAP_FLAG_SELECTABLE) ? "Hanseatic Town "
                       : (flags & kMapFlagOffice)    ? "Hanseatic trading office "
                                                     : "Hanseatic trading station ";
    m_title.SetText(
        (std::string(kind) + GetMapTownName(*map, static_cast<uint32_t>(slot), &m_names)).c_str());

    const std::vector<std::string> goods[2] = {GetProductionGoods(map->productionA[slot]),
                                               GetProductionGoods(map->productionB[slot])};
    const int32_t rows = std::min<int32_t>(kHometownColumnRows,
                                           static_cast<int32_t>(std::max(goods[0].size(), goods[1].size())));
    for (int32_t c = 0; c < 2; ++c) {
        // Every row is written, so no text of the previous town remains, and blanks pad the
        // shorter column to the common row count.
        for (int32_t r = 0; r < kHometownColumnRows; ++r)
            m_columns[c][r].SetText(r < static_cast<int32_t>(goods[c].size()) ? goods[c][r].c_str() : " ");
        m_rows[c] = rows;
    }

    // The panel's extent, to place it beside the marker on the side with room.
    const int32_t columnWidth = m_columns[0][0].GetWidth() + m_columns[1][0].GetWidth();
    const int32_t headingWidth = m_headings[0].GetWidth() + m_headings[1].GetWidth();
    const int32_t width = std::max({m_title.GetWidth(), columnWidth, headingWidth});
    const int32_t height =
        m_title.GetHeight() + m_headings[0].GetHeight() + rows * m_columns[0][0].GetHeight();
    const CQuorlenButton& marker = m_markers[slot];
    const int32_t screenWidth = GetDisplayWidth() > 0 ? GetDisplayWidth() : 800;
    const int32_t screenHeight = GetDisplayHeight() > 0 ? GetDisplayHeight() : 600;
    // The panel opens towards the middle. On a display 800 wide, a marker at 300 gives left 336; a
    // marker at 500 with a panel 200 wide gives 290, so the panel ends at 490.
    const int32_t left = marker.GetX() < screenWidth / 2 ? marker.GetX() + 36 : marker.GetX() - 10 - width;
    const int32_t top = marker.GetY() < screenHeight / 2 ? marker.GetY() + 10 : marker.GetY() - 10 - height;

    // Rows past the new count must vanish: going from 8 goods to 3 would otherwise leave rows 3 to
    // 7 visible.
    hideAll();
    m_title.SetPosition(left, top, 0);
    m_headings[0].SetPosition(left, Bottom(m_title), 0);
    m_headings[1].SetPosition(Right(m_headings[0]), Bottom(m_title), 0);
    int32_t y = Bottom(m_headings[0]);
    for (int32_t r = 0; r < rows; ++r) {
        m_columns[0][r].SetPosition(left, y, 0);
        m_columns[1][r].SetPosition(Right(m_columns[0][r]), y, 0);
        y = Bottom(m_columns[0][r]);
    }
    // Without goods, rows - 1 would be index -1, so the second heading marks the lower right
    // corner instead.
    const CDrawable& last = rows > 0 ? static_cast<const CDrawable&>(m_columns[1][rows - 1]) : m_headings[1];
    m_panelRect = RECT{left, top, Right(last), Bottom(last)};
    m_title.SetVisible(true);
    for (CQuorlenTextBox& h : m_headings)
        h.SetVisible(true);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t r = 0; r < rows; ++r)
            m_columns[c][r].SetVisible(true);
    g_ScreenList.InvalidateRect(m_panelRect);
}
