/*
 * Combines a field picture, a button and a drop-down list into one control that owns the entries
 * it offers. Mouse events are translated into each part's coordinates and passed on: a release on
 * the button toggles the list, and a release that picks a row closes it. ListOrigin and ToList
 * must agree, since one places the list for drawing and the other for hit tests. The list's cells
 * point at entries held in m_entries, so entries must outlive the cells that use them. While the
 * list is closed, Draw shows the selected entry's text in the field.
 */
#include "2DLib/QuorlenComboBox.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/TextureList.h"

namespace {
constexpr const char* kDefaultIni = "./scripts/default.ini";

// A missing file key gives default.ini, not the file the box itself is loaded from, so a ListID
// without a ListFile refers to a list described in default.ini.
std::string FileValue(const char* section, const char* key, const char* file) {
    return ini2d::Unquote(ini2d::GetString(section, key, kDefaultIni, file));
}
} // namespace

CQuorlenComboBox::CQuorlenComboBox() {
    Init();
}

CString CQuorlenComboBox::GetClassName() const {
    return CString("CQuorlenComboBox");
}

void CQuorlenComboBox::Init() {
    CDrawable::Init();
    m_button.Init();
    m_list.Init();
    m_entries.clear();
    m_chosen = -1;
    m_font = 0;
    m_textColour = 0xff80f300;
    m_buttonLeft = false;
    m_textOffset = Point3{};
}

// Always returns true; a part that failed to load shows only in the box staying hidden. The parts
// must be loaded before Layout, which needs their sizes.
bool CQuorlenComboBox::Load(const char* file, int32_t number) {
    Init();
    file = ini2d::FileOrDefault(file);
    if (number == -1) number = 0;
    char section[32];
    std::snprintf(section, sizeof section, "ComboBox%d", number);
    bool loaded = true;

    int32_t w = 0, h = 0;
    if (!ParseIntPair(ini2d::GetString(section, "Size", "0 0", file).c_str(), true, w, h)) w = h = 0;
    int32_t px = 0, py = 0;
    if (!ParseIntPair(ini2d::GetString(section, "Pos", "0 0", file).c_str(), false, px, py)) px = py = 1;
    SetOffset(Point3{px, py, 0});

    const int32_t listId = g_IniCache.GetInt(section, "ListID", 0, file);
    const std::string listFile = FileValue(section, "ListFile", file);
    // The Load call stands left of the && so that it runs even after an earlier failure; the parts
    // below follow the same order.
    loaded = m_list.Load(ini2d::FileOrDefault(listFile.c_str()), listId) && loaded;
    const int32_t buttonId = g_IniCache.GetInt(section, "ButtonID", 0, file);
    const std::string buttonFile = FileValue(section, "BtnFile", file);
    // The button answers true even without its motion; it then stays hidden.
    loaded =
        m_button.Load(ini2d::FileOrDefault(buttonFile.c_str()), buttonId) && m_button.IsVisible() && loaded;
    const int32_t fieldId = g_IniCache.GetInt(section, "Background", 0, file);
    const std::string fieldFile = FileValue(section, "BackFile", file);
    loaded = m_field.Load(ini2d::FileOrDefault(fieldFile.c_str()), fieldId) && loaded;

    int32_t ox = 0, oy = 0;
    if (!ParseIntPair(ini2d::GetString(section, "TextOffs", "0 0", file).c_str(), true, ox, oy)) ox = oy = 0;
    m_textOffset = Point3{ox, oy, 0};
    // Only the upper end is limited: a number past the last font becomes the last font.
    m_font = std::min(g_IniCache.GetInt(section, "FontID", 0, file), kFontCount - 1);
    m_textColour = static_cast<uint32_t>(g_IniCache.GetInt(section, "TextColor", int32_t(0x80000000u), file));
    // This also resizes the list, replacing whatever size its own section gave it. It has to
    // precede Layout, which may fall back on the box's width.
    SetSize(Point3{w, h, 0});
    m_buttonLeft = g_IniCache.GetInt(section, "HotSpotLeft", 0, file) != 0;

    Layout();
    if (loaded) {
        LoadSounds(file, section);
        LoadTooltips(file, section);
    }
    SetID(number);
    SetVisible(loaded);
    // The box starts closed whatever the list's own Load decided about visibility.
    m_list.SetVisible(false);
    m_list.Enable(true);
    return true;
}

void CQuorlenComboBox::FieldSize(int32_t& width, int32_t& height) const {
    Point3 size;
    m_field.GetSize(size);
    width = size.x;
    height = size.y;
    // Without a field picture the box's own width and the button's height stand in.
    if (width <= 0) width = m_size.x;
    if (height <= 0) height = m_button.GetHeight();
}

// Places the button relative to the box, with the same margin at the side as above or below it.
// For a 150 by 24 field and a 20 by 20 button, m is 2 and the button sits at 2,2 on the left or
// 128,2 on the right. The list keeps its x and takes the box's y, which ListOrigin leaves out.
void CQuorlenComboBox::Layout() {
    int32_t fw = 0, fh = 0;
    FieldSize(fw, fh);
    const int32_t bw = m_button.GetWidth();
    const int32_t bh = m_button.GetHeight();
    const int32_t m = (fh - bh) / 2;
    if (m_buttonLeft)
        m_button.SetPosition(Point3{m, m, m_button.GetZ()});
    else
        m_button.SetPosition(Point3{fw - bw - m, fh - bh - m, m_button.GetZ()});
    m_list.SetPosition(Point3{m_list.GetX(), m_pos.y, m_list.GetZ()});
}

// The x includes the box's position but the y does not, because Layout puts the box's y into the
// list's own position. Adding it here as well would count it twice.
Point3 CQuorlenComboBox::ListOrigin() const {
    int32_t fw = 0, fh = 0;
    FieldSize(fw, fh);
    return Point3{m_pos.x + m_list.GetOffsetX(), fh + m_list.GetOffsetY(), 0};
}

// Example with the box at 100,50, a field 24 high and no list offset: the origin is 100,24, so
// local 10,30 becomes 10,56. Less the list's y of 50, that is 6 pixels into the list, just as 30
// is 6 below the field.
POINT CQuorlenComboBox::ToList(POINT local) const {
    const Point3 o = ListOrigin();
    // `local` is relative to the combo box; the list's parent space starts at its origin.
    return POINT{local.x + m_pos.x - o.x, local.y + m_pos.y - o.y};
}

// The size depends on whether the list is open: a 24-pixel field with a 100-pixel list reports 124
// while open and, if the button is no taller, 24 when closed. Draw relies on this for its clip
// test.
void CQuorlenComboBox::GetSize(Point3& size) const {
    int32_t fw = 0, fh = 0;
    FieldSize(fw, fh);
    const bool open = m_list.IsVisible();
    const int32_t lw = open ? m_list.GetWidth() : 0;
    const int32_t lh = open ? m_list.GetHeight() : 0;
    size.x = std::max({fw, lw, m_button.GetWidth()});
    size.y = std::max(fh + lh, m_button.GetHeight());
    size.z = m_size.z;
}

bool CQuorlenComboBox::SetSize(const Point3& size) {
    CDrawable::SetSize(size);
    m_list.SetSize(size);
    return true;
}

// Tests the parts rather than the rectangle from GetSize, so the empty space beside a field
// narrower than the open list does not count as the box.
bool CQuorlenComboBox::Contains(const Point3& p) {
    if (!IsVisible()) return false;
    const int32_t x = p.x - m_pos.x;
    const int32_t y = p.y - m_pos.y;
    int32_t fw = 0, fh = 0;
    FieldSize(fw, fh);
    if (x >= 0 && x < fw && y >= 0 && y < fh) return true;
    if (m_button.IsVisible() && m_button.HitTest(POINT{x, y})) return true;
    return m_list.IsVisible() && m_list.HitTest(ToList(POINT{x, y}));
}

// The list is invalidated on closing too, as AddToRedrawRegion then still includes its area and
// what lay beneath gets redrawn.
void CQuorlenComboBox::Open(bool open) {
    if (open == m_list.IsVisible()) return;
    m_list.SetVisible(open);
    if (!open) m_list.KillFocus();
    Invalidate();
    m_list.Invalidate();
}

// The button is served first, then the list if it is open. Both receive every event, not just
// those over them, so they can notice the mouse leaving or a release elsewhere.
void CQuorlenComboBox::OnMouseEvent(POINT pt, int32_t code) {
    CDrawable::OnMouseEvent(pt, code);
    const POINT local{pt.x - m_pos.x, pt.y - m_pos.y};
    const bool onButton = m_button.IsVisible() && m_button.HitTest(local);
    if (m_button.IsVisible()) {
        if (onButton && HasFocus())
            m_button.SetFocus();
        else
            m_button.KillFocus();
        // The button shows its hover and pressed looks only while the mouse is over it.
        if (onButton && !m_button.IsMouseOver())
            m_button.MouseEnter(0);
        else if (!onButton && m_button.IsMouseOver())
            m_button.MouseLeave(0);
        m_button.OnMouseEvent(local, code);
    }
    const POINT listPoint = ToList(local);
    if (m_list.IsVisible()) {
        const bool onList = m_list.HitTest(listPoint);
        if (onList && HasFocus())
            m_list.SetFocus();
        else
            m_list.KillFocus();
        m_list.OnMouseEvent(listPoint, code);
        Invalidate();
    }
    if (onButton) {
        // Off the button, a release goes on to the selection test; on it, the return below
        // prevents one release from both toggling the list and counting as a pick.
        if (code == kMouseLeftUp && !IsCaptured()) Open(!m_list.IsVisible());
        return;
    }
    // Closes the list only for a changed selection with the release inside the list and off its
    // scroll parts, so scrolling keeps it open. The tests run left to right: TakeSelectionChanged
    // is called on each release off the button, even if a later test fails.
    if (code == kMouseLeftUp && m_list.TakeSelectionChanged() && m_list.HitTest(listPoint) &&
        m_list.ScrollHitTest(POINT{listPoint.x - m_list.GetX(), listPoint.y - m_list.GetY()}) ==
            kScrollHitNone &&
        !IsCaptured()) {
        m_list.SetVisible(false);
        m_list.KillFocus();
        Invalidate();
    }
}

void CQuorlenComboBox::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (!IsVisible()) return;
    Point3 size;
    GetSize(size);
    const RynRect area{x + m_pos.x, y + m_pos.y, x + m_pos.x + size.x, y + m_pos.y + size.y};
    if (!ryn_IsRectInClippingRegion(&area)) return;
    CDrawable::Draw(dest, x, y, z);
    const int32_t ox = x + m_pos.x;
    const int32_t oy = y + m_pos.y;
    m_field.Draw(dest, ox, oy, z);
    const bool open = m_list.IsVisible();
    // The list is drawn after the field and before the button, so the button stays on top where
    // they overlap.
    if (open) {
        const Point3 o = ListOrigin();
        m_list.Draw(dest, x + o.x, y + o.y, z);
    }
    m_button.Draw(dest, ox, oy, z);

    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(m_textColour);
    // The text follows the list's selected row rather than m_chosen, so a row picked with the
    // mouse shows as well.
    const int32_t selected = m_list.GetSelectedRow();
    const CRynFont* font = GetFont(m_font);
    if (!m_entries.empty() && selected != -1 && !open && font) {
        const CTextEntry* entry = GetEntry(selected);
        int32_t fw = 0, fh = 0;
        FieldSize(fw, fh);
        Point3 content;
        // Centres the text on the list's content width without its scroll bar, not on the field's
        // width.
        m_list.GetContentSizeWithoutBar(content);
        const int32_t tx = ox + m_field.GetX() + m_textOffset.x + content.x / 2;
        const int32_t ty = oy + m_field.GetY() + m_textOffset.y + (fh - font->GetHeight()) / 2;
        if (entry) font->DrawText(dest, tx, ty, entry->text, RYN_TEXT_CENTRE);
    }
    ryn_SetConstantColor(previousColour);
    if (previousDest) ryn_SetRenderDest(previousDest);
}

void CQuorlenComboBox::AddToRedrawRegion(const Point3& origin) {
    CDrawable::AddToRedrawRegion(origin);
    if (m_list.IsVisible() || m_list.IsChanged()) {
        const Point3 o = ListOrigin();
        m_list.AddToRedrawRegion(Point3{origin.x + o.x, origin.y + o.y, origin.z});
    }
}

// Losing focus closes the list, so it cannot stay open once the user has moved to another control.
bool CQuorlenComboBox::KillFocus() {
    if (m_list.IsVisible()) Open(false);
    CDrawable::KillFocus();
    return true;
}

void CQuorlenComboBox::ClearChanged() {
    CDrawable::ClearChanged();
    m_list.ClearChanged();
}

// ---- Entries -------------------------------------------------------------------------------

int32_t CQuorlenComboBox::InsertEntry(int32_t index, const CTextEntry& entry) {
    const int32_t count = static_cast<int32_t>(m_entries.size());
    // An index out of range appends instead of failing; the return value is the place actually
    // used.
    if (index < 0 || index > count) index = count;
    // The first entry gives the list its column. Cells are set in column 0 only, so a further
    // column 1 is removed when AddColumn returns more than 1.
    if (count == 0) {
        const int32_t column = m_list.AddColumn(nullptr, -1, -1);
        if (column > 1) m_list.RemoveColumn(1, false);
    }
    // The entry is copied, and the heap copy keeps its address when the vector grows or shifts,
    // which the pointer handed to SetCell depends on.
    m_entries.insert(m_entries.begin() + index, std::make_unique<CTextEntry>(entry));
    m_list.SetCell(index, 0, m_entries[size_t(index)].get(), m_list.GetListType(), -1);
    return index;
}

// An index past the end yields the last entry: with 3 entries, 7 returns entry 2. Null means a
// negative index or no entries.
CTextEntry* CQuorlenComboBox::GetEntry(int32_t index) const {
    if (m_entries.empty() || index < 0) return nullptr;
    const size_t i = std::min(static_cast<size_t>(index), m_entries.size() - 1);
    return m_entries[i].get();
}

// Overwrites the entry in place so that the cell's pointer stays valid, then lays the cell out
// again for the new text. Unlike GetEntry, it rejects an index past the end.
int32_t CQuorlenComboBox::SetEntry(int32_t index, const CTextEntry& entry) {
    if (index < 0 || index >= static_cast<int32_t>(m_entries.size())) return -1;
    *m_entries[size_t(index)] = entry;
    if (CQuorlenTextBox* cell = m_list.GetCell(index, 0)) cell->Layout();
    m_list.Invalidate();
    return index;
}

// Duplicates give the lowest index, and null is compared as empty text.
int32_t CQuorlenComboBox::FindEntry(const char* text) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->text.Compare(text ? text : "") == 0) return static_cast<int32_t>(i);
    return -1;
}

// A bad index leaves the current selection as it is, so passing -1 does not clear it.
int32_t CQuorlenComboBox::Select(int32_t index) {
    if (index < 0 || index >= GetEntryCount()) return -1;
    m_chosen = index;
    m_list.SelectRow(index);
    return index;
}

void CQuorlenComboBox::Clear() {
    // The list goes first, while the entries its cells point to still exist.
    m_list.Clear();
    m_entries.clear();
    m_chosen = -1;
}

void CQuorlenComboBox::SetHotSpotLeft(bool left) {
    if (left == m_buttonLeft) return;
    m_buttonLeft = left;
    Open(false);
    Invalidate();
    m_list.Invalidate();
    // Layout reads m_buttonLeft, so it runs after the flag has changed.
    Layout();
}
