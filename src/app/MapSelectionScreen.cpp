/*
 * Runs the modal choice of a map. Prepare rebuilds three parallel vectors from the map folder, the
 * mouse handlers record hover, selection and choice as row numbers in the whole list, and Draw
 * paints from these. Row 0 is the standard map and has an empty path, so the files begin at row 1
 * and a filled list has m_count + 1 rows. The mouse code never ends the dialog; it sets
 * m_chosenRow, which the next GetModalResult passes to the new-game screen. Leaving empties the
 * vectors, so Prepare has to run before the screen is shown again.
 */
#include "app/MapSelectionScreen.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "2DLib/FileFinder.h"
#include "2DLib/FrameClock.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/NewGameScreen.h"
#include "commands/MapDefinition.h"
#include "commands/SaveGame.h"

namespace {
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
// The parchments' own list of parchment.ini (kParchmentTextureOwner).
constexpr int32_t kParchmentOwner = 16001;
constexpr int32_t kBackdropAnim = 40;
constexpr int32_t kCheckButton = 3;
constexpr int32_t kFooterButton = 4;
constexpr int32_t kListFont = 2;
constexpr int32_t kListLeft = 428;
constexpr int32_t kListTop = 138;
constexpr int32_t kListRight = 720;
constexpr int32_t kListHeight = 364;
constexpr int32_t kDoubleClickMs = 500;
constexpr int32_t kStandardTowns = 24;
constexpr int32_t kInfoNameWidth = 286;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kHover = 0xFFF16800u;
constexpr uint32_t kSelected = 0xFFD34000u;
constexpr uint32_t kDisabledText = 0xFF404040u;
// Repainted when the selection changes; its bottom edge also limits how many commentary lines
// DrawMapInfo writes.
constexpr RECT kInfoArea{30, 38, 376, 442};

std::string Lower(const std::string& s) {
    std::string out(s);
    // The cast to unsigned char matters for letters above 127: as negative values they would be
    // outside what tolower accepts.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Without a font the width is 0, so the loops that shorten names end at once and leave the names
// whole.
int32_t Width(const std::string& text) {
    const CRynFont* f = GetFont(kListFont);
    return f ? f->GetTextWidth(text) : 0;
}

// Puts the value together from single bytes, lowest first, so neither alignment nor the byte order
// of the machine matters: 18 00 00 00 (hex) gives 24. The caller must have checked that four bytes
// are there.
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t ReadU16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
} // namespace

// The head is the town count in bytes 0 to 3, a mark in 4 and 5, the text length in 6 and 7, and
// the text from byte 8. A file without the mark still gives its town count, with an empty
// commentary.
MapFileInfo ReadMapFileInfo(const std::string& path) {
    MapFileInfo info;
    std::vector<uint8_t> data;
    if (!ReadPackedFile(path, kMaxMapInfoSize, data, nullptr) || data.size() < 4) return info;
    info.towns = static_cast<int32_t>(ReadU32(data, 0));
    // The size is tested first, so the mark and the length are read only when all eight bytes
    // exist.
    if (data.size() >= 8 && ReadU16(data, 4) == MAP_EXTENSION_MARK) {
        // The text may claim more than the file holds; only what is there is taken.
        const size_t length = std::min<size_t>(ReadU16(data, 6), data.size() - 8);
        const char* text = reinterpret_cast<const char*>(data.data() + 8);
        // Ends at the first zero byte or at the length, whichever comes first, so the text needs
        // no terminator. In a file of 20 bytes that claims 50 characters, at most 12 are taken.
        info.commentary.assign(text, strnlen(text, length));
    }
    return info;
}

CMapSelectScreen::CMapSelectScreen() = default;

CMapSelectScreen::~CMapSelectScreen() {
    if (m_scrollbarLoaded) m_scrollbar.RemoveFromScreen();
    g_ScreenList.RemoveScreen(this);
}

bool CMapSelectScreen::Load(const char* file, int32_t number) {
    const bool ok = CScreen::Load(file, number);
    m_font = kListFont;
    const CRynFont* font = GetFont(kListFont);
    // Without a font the rows still need a height to divide by.
    m_rowHeight = font && font->GetHeight() > 0 ? font->GetHeight() : 16;
    m_left = kListLeft;
    m_top = kListTop;
    m_right = kListRight;
    // Rounded down to whole rows, and the bottom edge follows from it: a row height of 16 gives 22
    // rows and a bottom of 138 + 352 = 490.
    m_visibleRows = kListHeight / m_rowHeight;
    m_bottom = m_top + m_rowHeight * m_visibleRows;
    g_TextureList.Load(kParchmentIni, kParchmentOwner);
    m_backdrop.Load(file, kBackdropAnim);

    m_standard.Load(file, kCheckButton);
    m_standard.SetType(kButtonCheck);
    m_standard.SetUserData(&m_standardEntry);
    m_standard.SetText("standard");
    m_standard.SetPosition(90, m_standard.GetHeight() + 425, 0);
    // Copied after loading, so one load serves both buttons; the entry, text and position of the
    // second are then set on their own.
    m_standard.CopyTo(m_random);
    m_random.SetUserData(&m_randomEntry);
    m_random.SetText("random");
    m_random.SetPosition(90, m_standard.GetY() + m_standard.GetHeight() + 7, 0);
    AddChild(&m_standard);
    AddChild(&m_random);
    // Though hidden, the two buttons still serve as a measure: DrawMapInfo centres its heading on
    // m_standard, and InvalidateInfo takes its second rectangle from both.
    m_standard.SetVisible(false);
    m_random.SetVisible(false);

    m_load.Load(file, kFooterButton);
    m_load.SetText("Load");
    m_load.SetPosition(596, 525, 0);
    m_load.CopyTo(m_back);
    m_back.SetText("Back");
    m_back.SetPosition(425, 525, 0);
    // Done after the copy to m_back, so the grey for a disabled button is set on Load alone, which
    // is disabled while no row is selected.
    m_load.SetTextColors(m_load.GetTextColor(), m_load.GetHighlightColor(), kDisabledText);
    AddChild(&m_load);
    AddChild(&m_back);

    // Without a loaded bar nothing moves m_scrollRow from the 0 that Prepare sets, and only the
    // first m_visibleRows rows can be reached.
    m_scrollbarLoaded = m_scrollbar.Load(kParchmentIni, 1);
    return ok;
}

// Leaves the row numbers alone, so a selection outlives the vectors until the next Prepare checks
// it against the new list.
void CMapSelectScreen::FreeArrays() {
    m_names.clear();
    m_displayNames.clear();
    m_paths.clear();
    m_count = 0;
}

void CMapSelectScreen::ScanMaps() {
    CFileFinder finder;
    std::vector<std::string> titles;
    std::vector<std::string> paths;
    if (finder.FindFiles(kMapFileMask)) {
        bool more;
        do {
            more = finder.FindNext();
            // The file is stored before the result of FindNext is tested, so the one delivered
            // together with false is listed too.
            titles.push_back(finder.GetFileTitle());
            paths.push_back(finder.GetFilePath());
        } while (more);
    }
    FreeArrays();
    m_count = static_cast<int32_t>(titles.size());
    m_names.assign(1, kStandardMapTitle);
    m_displayNames.assign(1, kStandardMapTitle);
    m_paths.assign(1, std::string());
    for (size_t n = 0; n < titles.size(); ++n) {
        std::string shown = titles[n];
        // Only the shown copy is cut to the list's width of 292; m_names keeps the full title,
        // which is what gets sorted and handed on.
        while (!shown.empty() && Width(shown) > m_right - m_left)
            shown.pop_back();
        // Among the files (entry 0 stays first), before the first name greater in lower case.
        const std::string key = Lower(titles[n]);
        // Titles that differ only in case stay in the order they were found: Beta, alpha, beta
        // becomes alpha, Beta, beta.
        size_t at = 1;
        while (at < m_names.size() && Lower(m_names[at]) <= key)
            ++at;
        // One index is used for all three vectors; a row number is valid for each of them only as
        // long as they are changed together.
        m_names.insert(m_names.begin() + static_cast<std::ptrdiff_t>(at), titles[n]);
        m_displayNames.insert(m_displayNames.begin() + static_cast<std::ptrdiff_t>(at), shown);
        m_paths.insert(m_paths.begin() + static_cast<std::ptrdiff_t>(at), paths[n]);
    }
}

// Load must have run before, because the name widths, the row height and the scroll bar's area
// come from its layout.
void CMapSelectScreen::Prepare() {
    ScanMaps();
    m_scrollRow = 0;
    m_listChanged = false;
    m_load.SetText("Load");
    const int32_t rows = m_count + 1;
    if (m_scrollbarLoaded) {
        m_scrollbar.Setup(RECT{m_left, m_top, m_right, m_bottom}, rows * m_rowHeight, m_rowHeight, this);
        m_scrollbar.SetPosition(0);
        // With 22 visible rows, 21 files and the standard map still fit and the bar stays hidden;
        // one more file shows it.
        m_scrollbar.SetVisible(rows > m_visibleRows);
    }
    m_chosenRow = -1;
    m_production = 1;
    m_info = MapFileInfo{};
    // A selection kept from the last visit is read again; one past the new list is dropped.
    m_infoRow = -1;
    if (m_selectedRow >= rows) m_selectedRow = -1;
    if (m_previousRow >= rows) m_previousRow = -1;
    m_hoverRow = -1;
    m_pressedBefore = false;
    Invalidate();
}

void CMapSelectScreen::ReadMapInfo(const std::string& path) {
    m_info = ReadMapFileInfo(path);
}

// The rows on display that hold an entry: with 30 files, 22 visible rows and a scroll row of 20,
// it is 31 - 20 = 11.
int32_t CMapSelectScreen::RowsInUse() const {
    return std::max(0, std::min(m_visibleRows, m_count + 1 - m_scrollRow));
}

// Takes a row of the whole list and subtracts the scroll row. Negative means no row, so callers
// can pass m_hoverRow or m_selectedRow unchecked.
void CMapSelectScreen::InvalidateRow(int32_t row) {
    if (row < 0) return;
    const int32_t y = m_top + (row - m_scrollRow) * m_rowHeight;
    g_ScreenList.InvalidateRect(RECT{m_left, y, m_right, y + m_rowHeight});
}

void CMapSelectScreen::InvalidateInfo() {
    g_ScreenList.InvalidateRect(kInfoArea);
    const int32_t bottom = m_random.GetY() + m_random.GetHeight();
    g_ScreenList.InvalidateRect(
        RECT{m_standard.GetX(), m_standard.GetY(), m_standard.GetX() + m_standard.GetWidth(), bottom});
}

void CMapSelectScreen::HandleMouse(int32_t x, int32_t y, int32_t code) {
    const bool press = code == kMouseLeftUp;
    // Measured to the last used row, so a click in the empty space below a short list counts as
    // outside and clears the selection.
    const int32_t listBottom = m_top + RowsInUse() * m_rowHeight;
    const bool inside = x >= m_left && x < m_right && y >= m_top && y < listBottom;
    if (!inside) {
        InvalidateRow(m_hoverRow);
        m_hoverRow = -1;
        if (!press) return;
        auto over = [&](const CDrawable& d) {
            return d.IsVisible() && x >= d.GetX() && x < d.GetX() + d.GetWidth() && y >= d.GetY() &&
                   y < d.GetY() + d.GetHeight();
        };
        // These two must keep the selection: clearing it on a click on Load would leave
        // GetModalResult with no row to choose.
        if (over(m_scrollbar) || over(m_load)) return;
        m_selectedRow = -1;
        g_ScreenList.InvalidateRect(RECT{m_left, m_top, m_right, m_bottom});
        InvalidateInfo();
        return;
    }
    // With a scroll row of 5 and a row height of 16, y = 180 gives 5 + 42 / 16 = row 7.
    const int32_t row = m_scrollRow + (y - m_top) / m_rowHeight;
    if (row != m_hoverRow) {
        InvalidateRow(m_hoverRow);
        InvalidateRow(row);
    }
    m_hoverRow = row;
    if (!press) return;
    const uint32_t now = g_FrameClock.frameTime;
    // A second click on the selected row within 500 ms chooses it. m_pressedBefore keeps the
    // initial time of 0 from counting as a click, and the unsigned difference stays right when the
    // clock wraps.
    if (row == m_selectedRow && m_pressedBefore &&
        now - m_lastPressTime < static_cast<uint32_t>(kDoubleClickMs)) {
        m_chosenRow = row;
    } else {
        InvalidateRow(m_selectedRow);
        InvalidateRow(row);
        InvalidateInfo();
        m_previousRow = m_selectedRow;
        m_selectedRow = row;
    }
    m_lastPressTime = now;
    m_pressedBefore = true;
}

void CMapSelectScreen::OnMouseMove(UINT flags, int32_t x, int32_t y) {
    CScreen::OnMouseMove(flags, x, y);
    HandleMouse(x, y, kMouseMove);
}

void CMapSelectScreen::OnLButtonUp(UINT flags, int32_t x, int32_t y) {
    CScreen::OnLButtonUp(flags, x, y);
    HandleMouse(x, y, kMouseLeftUp);
}

// Returns -1 to go on, -2 for leaving without a choice and -3 once a map has been handed over.
int32_t CMapSelectScreen::GetModalResult() {
    if (ConsumeKeyPress(VK_ESCAPE)) {
        if (m_scrollbarLoaded) m_scrollbar.RemoveFromScreen();
        FreeArrays();
        return -2;
    }
    // m_infoRow remembers whose head was read, so the file is opened once per selection and not
    // every frame. Row 0 has no file; DrawMapInfo supplies its values.
    if (m_selectedRow > 0 && m_selectedRow != m_infoRow &&
        m_selectedRow < static_cast<int32_t>(m_paths.size())) {
        ReadMapInfo(m_paths[m_selectedRow]);
        m_infoRow = m_selectedRow;
    }
    const bool selected = m_selectedRow != -1;
    if (selected != m_load.IsEnabled()) m_load.Enable(selected);
    int32_t position = 0;
    m_listChanged = m_scrollbarLoaded && m_scrollbar.PollPosition(position);
    // The bar counts in pixels; at a row height of 16, position 80 makes row 5 the first one.
    if (m_listChanged && m_rowHeight > 0) m_scrollRow = position / m_rowHeight;

    if (m_standard.WasClicked()) m_production = 1;
    if (m_random.WasClicked()) m_production = 0;
    // Both marks are derived from m_production each frame, so exactly one of the two is checked.
    m_standard.SetChecked(m_production == 1);
    m_random.SetChecked(m_production == 0);

    if (m_back.WasClicked()) {
        m_back.SetState(kStateNormal);
        if (m_scrollbarLoaded) m_scrollbar.RemoveFromScreen();
        FreeArrays();
        return -2;
    }
    if (m_load.WasClicked()) {
        m_load.SetState(kStateNormal);
        // Joins the path of a double click below. With nothing selected the value stays -1 and the
        // dialog goes on.
        m_chosenRow = m_selectedRow;
    }
    if (m_chosenRow != -1) {
        if (g_pNewGameScreen && m_chosenRow < static_cast<int32_t>(m_names.size())) {
            // The standard map is passed as an empty name, a file by its full title. This must
            // come before FreeArrays, which empties m_names.
            g_pNewGameScreen->SetMapName(m_chosenRow == 0 ? std::string() : m_names[m_chosenRow]);
            g_pNewGameScreen->SetProduction(static_cast<uint8_t>(m_production));
        }
        if (m_scrollbarLoaded) m_scrollbar.RemoveFromScreen();
        FreeArrays();
        m_chosenRow = -1;
        return -3;
    }
    if (m_listChanged) InvalidateInfo();
    return -1;
}

// Needs a selection, since -1 would be used as an index; Draw checks this. Each value stands one
// line below its heading: at a font height of 16, "File" is at 107 and the name at 123.
void CMapSelectScreen::DrawMapInfo(int32_t dest) {
    const CRynFont* font = GetFont(kListFont);
    const int32_t h = font ? font->GetHeight() : m_rowHeight;
    DrawTextLine(dest, m_standard.GetX() + m_standard.GetWidth() / 2, 60, "Map Information", 4, kAlignCentre,
                 kWhite);
    DrawTextLine(dest, 60, 107, "File", kListFont, kAlignLeft, kWhite);
    DrawTextLine(dest, 60, 112 + 2 * h, "Number of towns", kListFont, kAlignLeft, kWhite);
    DrawTextLine(dest, 60, 117 + 4 * h, "Commentary", kListFont, kAlignLeft, kWhite);
    std::string name;
    int32_t towns = 0;
    std::string commentary;
    if (m_selectedRow == 0) {
        name = kStandardMapTitle;
        towns = kStandardTowns;
        commentary = "This is the standard map provided with the game.";
    } else if (m_selectedRow < static_cast<int32_t>(m_names.size())) {
        name = m_names[m_selectedRow];
        if (Width(name) > kInfoNameWidth) {
            while (!name.empty() && Width(name) > kInfoNameWidth)
                name.pop_back();
            // The last three characters give way to dots, so a name cut to ABCDEFGH is shown as
            // ABCDE...; a shorter rest than three becomes the dots alone.
            name.replace(name.size() >= 3 ? name.size() - 3 : 0, std::string::npos, "...");
        }
        towns = m_info.towns;
        commentary = m_info.commentary;
    }
    DrawTextLine(dest, 80, 107 + h, name.c_str(), kListFont, kAlignLeft, kWhite);
    const std::string number = std::to_string(towns);
    DrawTextLine(dest, 80, 112 + 3 * h, number.c_str(), kListFont, kAlignLeft, kWhite);
    if (font) font->WrapText(commentary, 280);
    int32_t y = 117 + 5 * h;
    size_t start = 0;
    // Stops before a line would cross the lower edge: at height 16 the text starts at 197 and 15
    // lines fit above 442. Empty text passes once and ends at the break.
    while (start <= commentary.size() && y + h <= kInfoArea.bottom) {
        const size_t end = commentary.find('\n', start);
        const std::string line =
            commentary.substr(start, end == std::string::npos ? std::string::npos : end - start);
        DrawTextLine(dest, 80, y, line.c_str(), kListFont, kAlignLeft, kWhite);
        if (end == std::string::npos) break;
        start = end + 1;
        y += h;
    }
}

void CMapSelectScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (IsVisible() && !m_names.empty()) {
        m_backdrop.Draw(dest, x, y, z);
        DrawTitleWithShadow(dest, 757, 27, "Choose Map", 5, kAlignRight);
        if (m_selectedRow != -1) DrawMapInfo(dest);
        const int32_t rows = static_cast<int32_t>(m_displayNames.size());
        for (int32_t i = 0; i < m_visibleRows && m_scrollRow + i < rows; ++i) {
            const int32_t row = m_scrollRow + i;
            const uint32_t colour = row == m_selectedRow ? kSelected : row == m_hoverRow ? kHover : kWhite;
            DrawTextLine(dest, m_left, m_top + i * m_rowHeight, m_displayNames[row].c_str(), kListFont,
                         kAlignLeft, colour);
        }
    }
    // Comes last so that the buttons are drawn over the backdrop, and also runs when the list is
    // empty.
    CScreen::Draw(dest, x, y, z);
}
