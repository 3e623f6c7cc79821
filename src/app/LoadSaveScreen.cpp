/*
 * Lists the save games of one kind, newest first, and loads, deletes or, in save mode, writes one.
 * Prepare sets mode and source, which decide folder and layout, and Refresh then reads the folder
 * into parallel lists of names, dates and damage marks. The lists keep one spare slot behind the
 * last row, where a typed name is put so that it can be saved like a row. Input handlers select a
 * row, note one to load or send a save; GetModalResult turns this into -1 (stay open), -2 (back)
 * or -3 (done). LoadGame checks the files first, then replaces the world and builds session and
 * hub around it.
 */
#include "app/LoadSaveScreen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "Win.h"
#include "app/CreditsScreen.h"
#include "app/MessageBoxScreen.h"
#include "app/NewGameScreen.h"
#include "app/NewGameSettings.h"
#include "app/OptionsScreen.h"
#include "app/SoundSystem.h"
#include "commands/CommandExecutor.h"
#include "commands/NewGameSetup.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "fleet/SeaNavigation.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/TextEntryParchment.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
#include "seabattle/BattleTable.h"
#include "seabattle/HarbourScene.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/MissionCatalogue.h"
#include "world/NameLists.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {
constexpr int32_t kScreenId = 6;
// The parchments' own list of parchment.ini (kParchmentTextureOwner).
constexpr int32_t kParchmentTextures = 16001;
constexpr const char* kParchmentFile = "./scripts/parchment.ini";
constexpr const char* kHubLayout = "./scripts/screengame.ini";

// Layout ids.
constexpr int32_t kBackgroundAnim = 4;
constexpr int32_t kDecorationAnims[2] = {40, 41};
constexpr int32_t kLoadingAnim = 52;
constexpr int32_t kNameFrameAnim = 33;
constexpr int32_t kCommandButton = 4;
constexpr int32_t kTabButton = 3;
constexpr int32_t kSmallCaptionFont = 2;
constexpr int32_t kNameFieldBox = 0;
constexpr int32_t kScrollbarId = 1;

constexpr int32_t kListFont = 2;
constexpr int32_t kTitleFont = 5;
constexpr int32_t kListLeft = 428;
constexpr int32_t kListRight = 720;
constexpr int32_t kNameColumn = 155;
constexpr RECT kPanelRect{30, 38, 376, 442};
constexpr int32_t kTabX = 90;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kHoverColour = 0xFFF16800u;
constexpr uint32_t kSelectedColour = 0xFFD34000u;
// A damaged save's row says so in its date column, in grey.
constexpr uint32_t kDamagedColour = 0xFF909090u;
constexpr const char* kDamagedMark = "damaged";

// Text modes of the graphics library.
constexpr int32_t kLeft = 1;
constexpr int32_t kRight = 2;
constexpr int32_t kCentre = 3;

// The mark the save loader gives the merchants that players ran when the game was saved.
constexpr uint16_t kFormerPlayerMark = 0x8001;
constexpr uint32_t kFirstPlayerMerchant = 20;

// Gives 0 when the font is missing, so a caller that divides by the height has to raise it to 1
// first, as ComputeLayout does.
int32_t FontHeightOf(int32_t font) {
    const CRynFont* f = GetFont(font);
    return f ? f->GetHeight() : 0;
}

// "dd. mm.    HH:MM" of a file's last write, in local time.
bool ReadWriteTime(const std::string& gamePath, int64_t& stamp, std::string& text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_time_type t = fs::last_write_time(plat::NativePath(gamePath), ec);
    if (ec) return false;
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it is used as a calendar time.
    const auto sys = std::chrono::file_clock::to_sys(t);
    // The stamp keeps the full precision for sorting: two saves written within the same minute
    // show the same text but still sort by age.
    stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(sys);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return false;
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d. %m.    %H:%M", &local);
    text = buffer;
    return true;
}

bool FileExists(const std::string& gamePath) {
    std::error_code ec;
    return std::filesystem::exists(plat::NativePath(gamePath), ec);
}

// Deleting a file that is not there counts as done.
bool RemoveFile(const std::string& gamePath) {
    // A path that could not be built counts as a failure, not as a file already gone.
    if (gamePath.empty()) return false;
    std::error_code ec;
    std::filesystem::remove(plat::NativePath(gamePath), ec);
    // Judged by the outcome and not by what remove returns, since that is false for a file that
    // never existed too.
    return !FileExists(gamePath);
}

// The options screen's display choices win over those a save brought along.
void KeepDisplayOptions() {
    if (!g_pOptionsScreen) return;
    g_GameSettings.options[0] = static_cast<uint8_t>(g_pOptionsScreen->GetOption(OPT_AUFLOESUNG));
    g_GameSettings.options[1] = static_cast<uint8_t>(g_pOptionsScreen->GetOption(OPT_FARBTIEFE));
    g_GameSettings.options[5] = static_cast<uint8_t>(g_pOptionsScreen->GetOption(OPT_DETAILS));
}

const char* const kDifficultyTexts[] = {"Shopkeeper", "Trader", "Merchant", "Councillor", "Korvadine"};
const char* const kObjectiveTexts[] = {"none",
                                       "Councillor",
                                       "Lord Mayor",
                                       "Alderman",
                                       "Balance of points",
                                       "Balance of wealth",
                                       "Hanse population",
                                       "Capacity"};
const char* const kSpeedTexts[] = {"very slow", "slow", "normal", "fast", "very fast", "slowdown"};
const char* const kCapitalTexts[] = {"high", "average", "low"};
const char* const kNeedsTexts[] = {"low", "normal", "high"};
// Entry 6 is empty because DrawDescription words that stage itself, in two forms.
const char* const kRankTexts[] = {"shopkeeper", "trader",    "merchant", "travelling merchant",
                                  "Councillor", "Korvadine", "",         "Alderman"};

// The index comes from a save's settings and may be anything: one past the table gives an empty
// text instead of a read outside it.
template <size_t N> const char* Pick(const char* const (&table)[N], uint32_t index) {
    return index < N ? table[index] : "";
}
} // namespace

// 0 and 2 both read "random"; a value above 2 gives an empty text.
const char* TownProductionText(uint8_t production) {
    if (production == 1) return "realistic";
    return production == 0 || production == 2 ? "random" : "";
}

CLoadSaveScreen::CLoadSaveScreen() {
    m_description.Reset();
}

CLoadSaveScreen::~CLoadSaveScreen() {
    // The children are members; the screen list must not keep this screen.
    m_scrollbar.RemoveFromScreen();
    g_ScreenList.RemoveScreen(this);
    if (g_pLoadSaveScreen == this) g_pLoadSaveScreen = nullptr;
}

bool CLoadSaveScreen::Load(const char* file, int32_t number) {
    // Backwards, because each removal shortens the child list and would shift the indices still to
    // come. Starting without children lets Load run again without adding the members twice.
    for (int32_t i = GetChildCount(); i-- > 0;)
        RemoveChild(GetChild(i));
    const bool ok = CScreen::Load(file, number);
    SetID(kScreenId);
    g_TextureList.Load(kParchmentFile, kParchmentTextures);

    m_background.Load(file, kBackgroundAnim);
    m_background.SetPosition(0, 0, 0);
    AddChild(&m_background);
    // The second decoration and the loading picture are not in the shared layout file.
    m_decoration[0].Load(file, kDecorationAnims[0]);
    m_decoration[1].Load(kLoadSaveLayoutFile, kDecorationAnims[1]);
    for (C2DAnimation& d : m_decoration)
        AddChild(&d);
    // Loaded but not added as a child: ShowLoadingPicture draws it straight into the back buffer
    // when a load begins.
    m_loadingPicture.Load(kLoadSaveLayoutFile, kLoadingAnim);

    m_loadingText.SetFont(5);
    m_loadingText.SetBackground(0);
    m_loadingText.SetTextColor(kWhite);
    m_loadingText.SetText("Loading game...");
    m_loadingText.SetSize(400, 80, 0);
    m_loadingText.SetPosition(380, 10, 0);

    m_action.Load(file, kCommandButton);
    m_action.SetTextColors(kWhite, kHoverColour, 0xFF404040u);
    // The copies take the face and the colours set so far, so they are made after SetTextColors;
    // captions and places are set for each button afterwards.
    m_action.CopyTo(m_back);
    m_action.CopyTo(m_delete);
    m_action.SetText("Load");
    m_back.SetText("Back");
    m_delete.SetText("Delete savegame");
    m_action.SetPosition(596, 525, 0);
    m_back.SetPosition(425, 525, 0);

    m_tabs[0].Load(file, kTabButton);
    m_tabs[0].CopyTo(m_tabs[1]);
    m_tabs[0].CopyTo(m_tabs[2]);
    m_tabs[0].SetText("Single player game");
    m_tabs[1].SetText("Tutorial");
    m_tabs[2].SetText("Campaign");
    m_tabs[0].SetPosition(kTabX, 425 + m_tabs[0].GetHeight(), 0);
    // Placed from the first tab, which must have its position already. With tabs 30 high the first
    // lies at 455 and this one at 455 + 30 + 7 = 492.
    m_tabs[2].SetPosition(kTabX, m_tabs[0].GetY() + m_tabs[0].GetHeight() + 7, 0);
    // The middle tab stays out of use: m_tab is set only to 0 or 2 in this code, and GetKind has
    // no save kind for 1.
    m_tabs[1].SetVisible(false);
    m_tabs[1].Enable(false);
    // A caption wider than its tab's face takes the small print rather than spill over it.
    for (CImageButton& tab : m_tabs) {
        const CRynFont* font = GetFont(tab.GetFontId());
        if (font && font->GetTextWidth(tab.GetTextPtr().GetString()) > tab.GetWidth() - 8) tab.SetFontId(kSmallCaptionFont);
    }
    // Centred under the tabs' column: with tabs 220 wide and a button of 160, x is 90 + 30 = 120.
    // Prepare changes only the height at which it lies.
    m_delete.SetPosition(kTabX + (m_tabs[0].GetWidth() - m_delete.GetWidth()) / 2, 385, 0);
    m_delete.SetVisible(false);

    m_nameFrame.Load(file, kNameFrameAnim);
    m_nameField.Load(kLoadSaveLayoutFile, kNameFieldBox);
    m_nameField.SetUserData(&m_nameEntry);
    m_nameField.SetContent(&m_nameFrame);
    m_nameField.SetAllowedChars(kSaveNameChars);
    // The same limit by which ListSaves skips longer file titles, so a name typed here is not too
    // long to be listed later.
    m_nameField.maxLength = static_cast<int32_t>(kLoadSaveNameMax);
    m_nameField.SetPosition(487, 138, 0);

    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_action, &m_back, &m_tabs[0], &m_tabs[1],
                                                          &m_tabs[2], &m_nameField, &m_delete})
        AddChild(d);

    m_scrollbar.Load(kLoadSaveLayoutFile, kScrollbarId);
    ComputeLayout();
    return ok;
}

// Save mode starts the list 40 pixels lower to leave room for the name field and gives up the same
// 40 in height. With rows of 20, loading shows 364 / 20 = 18 rows and saving 324 / 20 = 16, and
// both end at 498. The row height is at least 1 because scrolling and mouse hits divide by it.
void CLoadSaveScreen::ComputeLayout() {
    m_rowHeight = std::max(1, FontHeightOf(kListFont));
    m_listTop = m_saving ? 178 : 138;
    m_visibleRows = std::max(1, (m_saving ? 324 : 364) / m_rowHeight);
    m_listBottom = m_listTop + m_rowHeight * m_visibleRows;
}

// The source is tested before the tab: a multiplayer list has a single folder and its tabs are
// hidden. The result chooses the folder for listing, saving, deleting and loading alike, so
// m_source and m_tab must be set before any of these.
uint8_t CLoadSaveScreen::GetKind() const {
    if (m_source == 0) return GAMEKIND_HOTSEAT;
    if (m_tab == 0) return GAMEKIND_SINGLE;
    if (m_tab == 2) return GAMEKIND_CAMPAIGN;
    return GAMEKIND_NONE;
}

void CLoadSaveScreen::ShowLoadingWidgets(bool show) {
    // Removed first even when they are to be shown, so that a second call does not add them twice.
    RemoveChild(&m_loadingPicture);
    RemoveChild(&m_loadingText);
    if (show) {
        AddChild(&m_loadingPicture);
        AddChild(&m_loadingText);
    }
}

// Must run before each showing, as closing the screen empties the lists. Source, mode and tab are
// set before ComputeLayout and Refresh, which read them.
void CLoadSaveScreen::Prepare(bool saving, bool multiplayer, int32_t multiplayerKind) {
    ShowLoadingWidgets(false);
    m_tabs[0].SetState(kStateNormal);
    m_tabs[2].SetState(kStateNormal);
    m_source = multiplayer ? 0 : 3;
    m_multiplayerKind = multiplayer ? multiplayerKind : -1;
    m_saving = saving;
    m_tab = 0;
    ComputeLayout();
    m_delete.SetPosition(m_delete.GetX(), saving ? 465 : 385, 0);
    MoveChildToTop(&m_delete);
    // With the tabs hidden in save mode, this is where the folder is decided: a running campaign
    // saves among the campaign games, another single player game stays on tab 0.
    if (saving && !multiplayer && g_GameSettings.gameKind == GAMEKIND_CAMPAIGN) m_tab = 2;
    m_description.Reset();
    m_description.startYear = 1300;
    m_description.gameSpeed = 0;
    m_description.saveDay = 10;
    m_description.saveMonth = 10;
    m_description.saveYear = 1300;
    m_scrollRow = 0;
    Refresh();
}

void CLoadSaveScreen::UpdateScrollbarVisibility() {
    const RECT rect{kListLeft, m_listTop, kListRight, m_listBottom};
    // The scroll range is in pixels, not rows: 25 rows of 20 make 500. An empty list still counts
    // as one row, so the range is never zero.
    m_scrollbar.Setup(rect, std::max(1, m_rowCount) * m_rowHeight, m_rowHeight, this);
    m_scrollbar.SetVisible(m_rowCount > m_visibleRows);
}

void CLoadSaveScreen::Refresh() {
    m_done = 0;
    ListSaves();
    UpdateScrollbarVisibility();
    if (m_saving) {
        m_action.SetText("Save");
        m_nameField.SetVisible(true);
        m_nameField.SetText("");
        for (CImageButton& t : m_tabs)
            t.SetVisible(false);
        // Proposes the newest save's name without selecting its row. Pressing Save at once
        // therefore asks whether to overwrite that game.
        if (m_rowCount > 0) m_nameField.SetText(m_names[0].c_str());
        SetFocusChild(&m_nameField);
    } else {
        m_action.SetText("Load");
        m_nameField.SetVisible(false);
        m_tabs[0].SetVisible(m_source != 0);
        m_tabs[2].SetVisible(m_source != 0);
        m_tabs[m_tab == 2 ? 2 : 0].SetState(kStatePressed);
    }
    m_chosenRow = -1;
    Invalidate();
}

// Drops the spare slot as well, so Refresh has to run before a name can be saved again. The count
// goes to 0 together with the lists, because drawing and mouse handling index them by it.
void CLoadSaveScreen::FreeLists() {
    m_names.clear();
    m_dates.clear();
    m_damaged.clear();
    m_rowCount = 0;
    m_hoverRow = m_selectedRow = m_chosenRow = -1;
}

void CLoadSaveScreen::ListSaves() {
    m_hoverRow = m_selectedRow = m_chosenRow = -1;
    m_rowCount = 0;
    m_scrollRow = 0;
    m_delete.SetVisible(false);
    // One empty entry even when the folder cannot be listed, so that m_names[m_rowCount] exists
    // for SaveTypedName on each way out of here.
    m_names.assign(1, std::string());
    m_dates.assign(1, std::string());
    m_damaged.assign(1, 0);

    const char* folder = GetSaveFolder(GetKind());
    if (!folder || GetKind() == GAMEKIND_MISSION) return;
    const std::string pattern = std::string("./") + folder + "\\*.kvd";

    struct Row {
        std::string name;
        std::string date;
        int64_t stamp;
    };
    std::vector<Row> rows;
    CFileFind find;
    BOOL more = find.FindFile(pattern.c_str());
    while (more) {
        // CFileFind needs this call before the entry found can be read. Its result tells whether
        // another one follows, so the current entry is still handled when it is false.
        more = find.FindNextFile();
        if (find.IsDirectory()) continue;
        const std::string title = find.GetFileTitle();
        if (title.empty() || title.size() > kLoadSaveNameMax) continue;
        Row row{title, std::string(), 0};
        // A file whose time cannot be read, for instance because it has just vanished, is left out
        // of the list.
        if (!ReadWriteTime(find.GetFilePath(), row.stamp, row.date)) continue;
        // Before the first strictly older entry: equal times keep the listing's order.
        auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.stamp < row.stamp; });
        // Keeps the rows newest first while they are gathered: with stamps 30 and 10 in the list,
        // 20 goes in before 10.
        rows.insert(at, std::move(row));
    }
    m_rowCount = static_cast<int32_t>(rows.size());
    // One more than the rows: the last entry is the slot for a typed name.
    m_names.resize(rows.size() + 1);
    m_dates.resize(rows.size() + 1);
    m_damaged.assign(rows.size() + 1, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        m_names[i] = std::move(rows[i].name);
        m_dates[i] = std::move(rows[i].date);
        // The load list checks the files' checksums (an older save is unpacked): a save of which
        // only the header survived is not offered as loadable.
        if (!m_saving && CheckSaveFiles(m_names[i].c_str(), GetKind()) == SaveFileState::Damaged)
            m_damaged[i] = 1;
    }
}

// ---- invalidation ----

void CLoadSaveScreen::InvalidateList() {
    g_ScreenList.InvalidateRect(RECT{kListLeft, m_listTop, kListRight, m_listBottom});
}

void CLoadSaveScreen::InvalidatePanel() {
    g_ScreenList.InvalidateRect(kPanelRect);
}

// Takes -1 for "no row" and ignores rows scrolled out of view. With the list's top at 138, rows of
// 20 and row 5 scrolled to the top, row 7 lies at 138 + 2 * 20 = 178.
void CLoadSaveScreen::InvalidateRow(int32_t row) {
    if (row < 0) return;
    const int32_t y = m_listTop + (row - m_scrollRow) * m_rowHeight;
    if (y < m_listTop || y >= m_listBottom) return;
    g_ScreenList.InvalidateRect(RECT{kListLeft, y, kListRight, y + m_rowHeight});
}

// ---- selection ----

void CLoadSaveScreen::SelectRow(int32_t row) {
    // Both rows change colour, and the old one has to be marked before m_selectedRow is
    // overwritten. The row must be a listed one, as it indexes m_names below; OnMouseEvent derives
    // it from the rows shown.
    InvalidateRow(m_selectedRow);
    InvalidateRow(row);
    InvalidatePanel();
    m_selectedRow = row;
    m_delete.SetVisible(true);
    m_nameField.SetText(m_names[static_cast<size_t>(row)].c_str());
    SetFocusChild(&m_nameField);
    // A save whose settings cannot be read has no description: the one of the save chosen
    // before must not stand beside it (its date is another game's).
    m_described = ReadSaveGameHeader(m_names[static_cast<size_t>(row)].c_str(), m_description, GetKind());
}

// The name field keeps its text, so in save mode a name taken from a row can still be edited and
// saved after the row is let go.
void CLoadSaveScreen::ClearSelection() {
    m_selectedRow = -1;
    m_delete.SetVisible(false);
    InvalidatePanel();
    InvalidateList();
}

// ---- questions ----

bool CLoadSaveScreen::Ask(const char* line1, const char* line2, int32_t kind) {
    // Without a message box the answer is no, so nothing is overwritten or deleted unasked.
    if (!g_pMessageBoxScreen) return false;
    g_pMessageBoxScreen->SetMessage(line1, line2, kind);
    return g_pMessageBoxScreen->DoModal() == -3;
}

// ---- saving and deleting ----

bool CLoadSaveScreen::SaveAs(int32_t row) {
    // Here row == m_rowCount is allowed, as it is the slot of a typed name; DeleteSave refuses it,
    // since no file belongs to it.
    if (row < 0 || row > m_rowCount) return false;
    const std::string name = CutSaveName(m_names[static_cast<size_t>(row)].c_str());
    // The name goes into a path: only names the session would accept are saved under.
    if (!IsValidSaveName(name.c_str())) return false;
    const std::string path = GetSavePath(GetKind(), name, ".kvd");
    if (path.empty()) return false;
    if (FileExists(path)) {
        char line2[64];
        std::snprintf(line2, sizeof line2, "the savegame '%s'?", name.c_str());
        if (!Ask("Do you really want to overwrite", line2, kMessageBoxYesNo)) return false;
    }
    // The file is not written here: the save goes to the session as a command, and the result of
    // sending it decides whether the screen closes.
    return g_Session.SendCommand(MakeSaveMessage(g_Session.localPlayerId, name.c_str()));
}

// Passes the typed name through the spare slot, so it gets the same checks and the same overwrite
// question as a listed row. When the save is refused the slot is emptied again and the screen
// stays open, with the text still in the field.
void CLoadSaveScreen::SaveTypedName() {
    const CString& text = m_nameField.GetText();
    m_names[static_cast<size_t>(m_rowCount)] = text.GetString();
    if (SaveAs(m_rowCount))
        m_done = 1;
    else
        m_names[static_cast<size_t>(m_rowCount)].clear();
}

bool CLoadSaveScreen::DeleteSave(int32_t row) {
    if (row < 0 || row >= m_rowCount) return false;
    const std::string name = CutSaveName(m_names[static_cast<size_t>(row)].c_str());
    if (!IsValidSaveName(name.c_str())) return false;
    const uint8_t kind = GetKind();
    // An automatic save still being written lands first, so a deleted save stays deleted.
    g_Session.FinishSaves();
    // The result for the companion file is ignored. The .kvd file is the one ListSaves looks for,
    // so it alone decides whether the row goes.
    RemoveFile(GetSavePath(kind, name, ".kvs"));
    // The row stays as long as its game file does: the list shows what is on disk.
    if (!RemoveFile(GetSavePath(kind, name, ".kvd"))) return false;
    // The three lists are indexed by the same row and must lose it together; the spare slot moves
    // down with the rest and stays last.
    m_names.erase(m_names.begin() + row);
    m_dates.erase(m_dates.begin() + row);
    if (static_cast<size_t>(row) < m_damaged.size()) m_damaged.erase(m_damaged.begin() + row);
    --m_rowCount;
    // The hovered row may have been the last: with 5 rows and row 4 hovered, 4 rows remain and
    // index 4 is no longer one of them. The caller resets the selection.
    if (m_hoverRow >= m_rowCount) m_hoverRow = -1;
    return true;
}

// ---- frame step ----

int32_t CLoadSaveScreen::GetModalResult() {
    // OnKey tests this remembered focus, that of the last frame step, and not what the focus is
    // after its base call has handled the key.
    m_nameFieldFocused = m_nameField.HasFocus() ? 1 : 0;
    if (ConsumeKeyPress(VK_ESCAPE)) {
        FreeLists();
        return -2;
    }
    if (!m_saving) {
        m_action.Enable(m_selectedRow >= 0);
        // Only the tab that is not current is asked for a click, so pressing the current one does
        // not read the folder again.
        const int32_t other = m_tab == 0 ? 2 : 0;
        if (m_tabs[other].IsVisible() && m_tabs[other].WasClicked()) {
            m_tabs[0].SetState(kStateNormal);
            m_tabs[2].SetState(kStateNormal);
            // Set before ListSaves, which finds its folder through GetKind and so through m_tab.
            m_tab = other;
            ListSaves();
            UpdateScrollbarVisibility();
            InvalidateList();
            InvalidatePanel();
        }
        m_tabs[m_tab].SetState(kStatePressed);
    } else {
        m_action.Enable(!m_nameField.GetText().IsEmpty() || m_selectedRow >= 0);
    }

    bool moved = false;
    int32_t position = 0;
    if (m_scrollbar.PollPosition(position)) {
        // The bar reports pixels: position 60 with rows of 20 puts row 3 at the top. The list is
        // marked for redrawing at the end, and only if the row changed.
        const int32_t row = position / m_rowHeight;
        moved = row != m_scrollRow;
        m_scrollRow = row;
    }

    if (m_back.WasClicked()) {
        m_scrollbar.RemoveFromScreen();
        FreeLists();
        return -2;
    }
    if (m_action.WasClicked()) {
        if (!m_saving) {
            // Only noted here; the load itself starts further down, where a row noted by a
            // double-click arrives as well.
            m_chosenRow = m_selectedRow;
        } else if (!m_nameField.GetText().IsEmpty()) {
            // A typed name goes before the selected row. Selecting a row copies its name into the
            // field, so the two differ only after the player has edited it.
            SaveTypedName();
        } else if (m_selectedRow >= 0 && SaveAs(m_selectedRow)) {
            m_done = 1;
        }
    }
    if (m_delete.IsVisible() && m_delete.WasClicked() && m_selectedRow >= 0 &&
        Ask("Do you really want to", "delete this savegame?", kMessageBoxYesNo)) {
        DeleteSave(m_selectedRow);
        UpdateScrollbarVisibility();
        // One row fewer may leave the view past the end. With 20 rows, 18 visible and row 2 on
        // top, deleting one allows row 1 at most, so the view moves up by one.
        if (m_scrollRow > 0) {
            --m_scrollRow;
            m_scrollbar.SetPosition(m_scrollRow * m_rowHeight);
        }
        m_selectedRow = -1;
        m_delete.SetVisible(false);
        InvalidatePanel();
        InvalidateList();
    }
    if (m_chosenRow >= 0) {
        const int32_t result = LoadChosenRow();
        // -1 means that the load failed and the player has been told; the screen then goes on as
        // before.
        if (result != -1) return result;
    }
    if (m_done) {
        FreeLists();
        return -3;
    }
    if (moved) InvalidateList();
    return -1;
}

int32_t CLoadSaveScreen::LoadChosenRow() {
    ShowLoadingPicture(0);
    const std::string name = m_names[static_cast<size_t>(m_chosenRow)];
    // Read before LoadGame, which replaces both the session's merchant and the world's count. An
    // index below the count means that a game is in play.
    const bool gameWasRunning = g_Session.localMerchantIndex < g_World.merchantCount;
    if (!LoadGame(name.c_str(), GetKind())) {
        Ask("This save game appears to be damaged", "and can't be loaded.", kMessageBoxOk);
        m_chosenRow = -1;
        ShowLoadingWidgets(false);
        Invalidate();
        return -1;
    }
    // The hub is arranged only after a single player load with no game behind it. For a
    // multiplayer save LoadGame returns before it gets to the hub.
    if (m_source == 0 || gameWasRunning) return -3;
    m_done = 1;
    // The loaded game keeps the display options in force (the load sequence put them into its
    // settings), so the display stays as it is; the hub lays itself out for it.
    if (g_pGameScreen) g_pGameScreen->ArrangeForResolution();
    FreeLists();
    return -3;
}

// ---- input ----

void CLoadSaveScreen::OnMouseEvent(POINT pt, int32_t code) {
    CScreen::OnMouseEvent(pt, code);
    if (code != kMouseMove && code != kMouseLeftDown) return;
    const int32_t shownRows = std::min(m_visibleRows, m_rowCount - m_scrollRow);
    // The lower edge of the last row shown, not of the list area: with 5 saves, rows of 20 and the
    // top at 138 it is 238, and a click below counts as outside the list.
    const int32_t bottom = m_listTop + std::max(0, shownRows) * m_rowHeight;
    const bool inList = pt.x >= kListLeft && pt.x < kListRight && pt.y >= m_listTop && pt.y < bottom;
    if (!inList) {
        if (m_hoverRow >= 0) InvalidateRow(m_hoverRow);
        m_hoverRow = -1;
        if (code == kMouseLeftDown && m_selectedRow >= 0) {
            auto over = [&](const CDrawable& d) {
                return d.IsVisible() && pt.x >= d.GetX() && pt.x < d.GetX() + d.GetWidth() &&
                       pt.y >= d.GetY() && pt.y < d.GetY() + d.GetHeight();
            };
            RECT bar{};
            m_scrollbar.GetWheelRect(bar);
            const bool onBar = m_scrollbar.IsVisible() && pt.x >= bar.right - m_scrollbar.GetWidth() &&
                               pt.x < bar.right + m_scrollbar.GetWidth() && pt.y >= bar.top &&
                               pt.y < bar.bottom;
            // A click elsewhere lets the selection go, but not one on the controls that work on it
            // or on the scrollbar: Load and Delete need m_selectedRow when the next frame step
            // sees their click.
            if (!over(m_action) && !over(m_delete) && !onBar) ClearSelection();
        }
        return;
    }
    // With the top at 138, rows of 20 and 3 rows scrolled away, y = 200 gives 3 + 62 / 20 = 6.
    const int32_t row = m_scrollRow + (pt.y - m_listTop) / m_rowHeight;
    if (row != m_hoverRow) {
        InvalidateRow(m_hoverRow);
        InvalidateRow(row);
        m_hoverRow = row;
    }
    if (code != kMouseLeftDown) return;
    // Moving with the button held arrives here as "left down" too: only a new press selects, and
    // only a real double-click acts.
    if (!m_doubleClick.IsNewPress()) return;
    // The second press must also meet the row that the first one selected; otherwise it counts as
    // a plain selection. Loading only notes the row for the next frame step, while saving is sent
    // from here.
    if (m_doubleClick.Press(row, g_FrameClock.frameTime) && row == m_selectedRow) {
        if (!m_saving)
            m_chosenRow = row;
        else if (SaveAs(row))
            m_done = 1;
    } else {
        SelectRow(row);
    }
}

void CLoadSaveScreen::OnMouseMove(UINT flags, int32_t x, int32_t y) {
    CScreen::OnMouseMove(flags, x, y);
    // Passed on as a mouse event so that the hovered row follows the pointer.
    OnMouseEvent(POINT{x, y}, kMouseMove);
}

void CLoadSaveScreen::OnKey(UINT character, UINT repeat, UINT flags) {
    CScreen::OnKey(character, repeat, flags);
    if (character != VK_RETURN || !m_saving || !m_nameField.IsVisible() || !m_nameFieldFocused) return;
    // An empty field never names a save: Enter then does what the Save button does.
    if (!m_nameField.GetText().IsEmpty())
        SaveTypedName();
    else if (m_selectedRow >= 0 && SaveAs(m_selectedRow))
        m_done = 1;
}

// ---- loading ----

void CLoadSaveScreen::ShowLoadingPicture(int32_t) {
    g_ScreenList.InvalidateRect(RECT{0, 0, 800, 600});
    if (const CRynFont* font = GetFont(5)) {
        const uint32_t previous = ryn_SetConstantColor(kWhite);
        font->DrawText(RYN_BACK_BUFFER, m_loadingText.GetX(), m_loadingText.GetY(), "Loading game...", kLeft);
        ryn_SetConstantColor(previous);
    }
    // Drawn and flipped by hand because the load runs within a single frame step: no regular
    // drawing would show the picture before it is over.
    m_loadingPicture.Draw(RYN_BACK_BUFFER, 0, 0, 0);
    g_ScreenList.Flip();
}

bool CLoadSaveScreen::LoadGame(const char* name, uint8_t gameKind) {
    // An automatic save still being written is finished first: its files are never read half
    // replaced, and the game loaded is the one it holds.
    g_Session.FinishSaves();
    // A damaged save is refused before anything of the running game is touched.
    if (CheckSaveFiles(name, gameKind) != SaveFileState::Sound) return false;
    const bool headerRead = ReadSaveGameHeader(name, g_GameSettings, gameKind);
    // Called before headerRead is tested, so the display options are kept even when the reading
    // fails after it has changed some of the settings.
    KeepDisplayOptions();
    if (!headerRead) return false;

    if (g_Session.localMerchantIndex >= g_World.merchantCount && m_source >= 3 && g_pSoundSystem)
        g_pSoundSystem->FadeOutMusic();

    LoadSeaNavigation();
    // The towns' names and places on the chart (approach points, where a nest lies) come from
    // the game's files: a program that loads a save before it ever set up a game has not read
    // them yet.
    g_NameLists.LoadAll();

    g_MissionCatalogue.Clear();
    if (g_pSeaMap) g_pSeaMap->InitTownMarkers();

    // The loader works on a copy of the session's speeds, written back only after success, so a
    // failed load leaves the running clock as it was.
    ClockSpeeds speeds{g_Session.normalMsPerTick, g_Session.fastMsPerTick, g_Session.savedNormalMsPerTick};
    SaveImages images;
    // The two images are asked for only for a multiplayer save whose kind is not 0; otherwise the
    // loader gets a null pointer and the session's images are left alone.
    const bool keep = m_source == 0 && m_multiplayerKind != 0;
    if (!LoadSaveGame(name, 0, gameKind, speeds, keep ? &images : nullptr)) return false;
    // The harbour's berth memory belongs to the game that was running.
    g_HarbourScene.Reset();
    g_Session.normalMsPerTick = speeds.normalMsPerTick;
    g_Session.fastMsPerTick = speeds.fastMsPerTick;
    g_Session.savedNormalMsPerTick = speeds.savedNormalMsPerTick;
    if (keep) {
        g_Session.gameStateImage = std::move(images.gameState);
        g_Session.statisticsImage = std::move(images.statistics);
    }
    // The kind follows the folder the save was listed in, whatever its own settings say.
    g_GameSettings.gameKind = gameKind;
    KeepDisplayOptions();

    // The players of the saved game: the loader has marked every merchant a player ran.
    uint32_t players = 0;
    uint16_t local = SESSION_MERCHANT_NONE;
    // Counts the merchants with the exact mark, while the local one is the first whose top bit is
    // set. With 0 in slot 20 and 0x8001 in slots 21 and 22, players is 2 and local is 21. Slots
    // below 20 are not looked at.
    for (uint32_t m = kFirstPlayerMerchant; m < g_World.merchantCount; ++m) {
        const uint16_t kind = g_World.merchants[m].aiKind;
        if (kind == kFormerPlayerMark) ++players;
        if (local == SESSION_MERCHANT_NONE && kind != 0 && (kind & 0x8000) != 0)
            local = static_cast<uint16_t>(m);
    }
    // The hub is built below: the home town's first view decodes meanwhile.
    if (m_source != 0 && local != SESSION_MERCHANT_NONE && !g_pLightningView && g_pGameScreen)
        g_pGameScreen->PrepareTownView(g_World.merchants[local].homeTown);
    // The session is hosted for at least one player, even when no merchant carries the mark, and
    // for no more than it has places.
    players = std::clamp<uint32_t>(players, 1, SESSION_PLACES);
    g_Session.Host(players, false, CutSaveName(name).c_str(), false);
    g_Session.MarkRunning(static_cast<uint32_t>(g_FrameClock.frameTotal));
    AfterGameLoaded();
    // A multiplayer save is finished here: no merchant is taken over and no hub is built in this
    // call.
    if (m_source == 0) return true;

    // A save without a player's merchant has nobody to play it.
    if (local == SESSION_MERCHANT_NONE) return false;
    GameCommand join = MakeTakeOverMerchantCommand(static_cast<uint32_t>(g_Session.localPlayerId), local);
    // Run through its handler at once instead of being sent, so that the takeover comes before the
    // hub and the town view are set up below.
    if (CommandHandler handler = GetCommandHandler(CMD_TAKE_OVER_MERCHANT)) handler(join);
    g_Session.SendCommand(MakeTimeFlowMessage(0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu));

    if (!g_pLightningView)
        CreateGameObjects(kHubLayout, 0);
    else if (g_pGameScreen)
        g_pGameScreen->ResetState();

    if (g_pNavMap) g_pNavMap->ResetState();
    // Repeated because the sea map may not have existed at the earlier call, when the hub was
    // created only just above.
    if (g_pSeaMap) g_pSeaMap->InitTownMarkers();
    // Comes before the town is entered: shownBattle is tested next, and a player's battle on show
    // keeps the town view from opening.
    g_BattleTable.ShowPlayerBattle(static_cast<uint8_t>(local));

    const uint8_t town = g_World.merchants[local].homeTown;
    if (g_BattleTable.shownBattle == BATTLE_NONE && g_pLightningView && town < g_World.townCount) {
        g_pLightningView->EnterTown(town, true, true, true, true);
    }
    if (g_pNavMap) {
        if (town < TOWN_SLOTS)
            g_pNavMap->CenterOn(townMapInfoTable[town].symbolX, townMapInfoTable[town].symbolY);
        // The chart is centred on the home town but hidden, as the town view is what the player
        // sees first.
        g_pNavMap->SetVisible(false);
        g_pNavMap->Enable(false);
    }
    if (g_pLightningView) {
        g_pLightningView->SetVisible(true);
        g_pLightningView->Enable(true);
    }
    return true;
}

// ---- drawing ----

const char* CLoadSaveScreen::GetEmptyListLine() const {
    if (m_rowCount > 0) return "";
    if (!m_saving) {
        if (m_source == 0) return "(no multiplayer savegames found)";
        return m_tab == 2 ? "(no campaign savegames found)" : "(no single player savegames found)";
    }
    // In save mode the wording follows the running game's kind, not the tab; other kinds get an
    // empty line.
    if (g_GameSettings.gameKind == GAMEKIND_SINGLE) return "(no single player savegames found)";
    if (g_GameSettings.gameKind == GAMEKIND_CAMPAIGN) return "(no campaign savegames found)";
    return "";
}

void CLoadSaveScreen::DrawDescription(int32_t dest, int32_t ox, int32_t oy) {
    if (m_selectedRow < 0) return;
    const int32_t step = FontHeightOf(kListFont) + 3;
    DrawTextLine(dest, ox + 212, oy + (m_saving ? 130 : 50), "Game description", kListFont, kCentre, kWhite);
    // A save with unreadable settings still gets the headline, but none of the values below it.
    if (!m_described) return;
    int32_t y = oy + (m_saving ? 187 : 107);
    auto row = [&](const char* label, const std::string& value) {
        // A null label makes a continuation line: the objective's value stands under its name, in
        // the same column. Labels end at 212 and values start at 222, which leaves a gap of 10.
        if (label) DrawTextLine(dest, ox + 212, y, label, kListFont, kRight, kWhite);
        DrawTextLine(dest, ox + 222, y, value.c_str(), kListFont, kLeft, kWhite);
        y += step;
    };
    const GameSettings& d = m_description;
    char text[64];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(d.startYear));
    row("Starting year", text);
    row("Level of difficulty", Pick(kDifficultyTexts, d.difficulty));
    row("Objective conditions", Pick(kObjectiveTexts, d.goalKind));
    if (d.goalKind != 0) row(nullptr, GetDurationText(d.goalValue));
    row("Town production", TownProductionText(d.production));
    row("Game speed", Pick(kSpeedTexts, d.gameSpeed));
    row("Starting capital", Pick(kCapitalTexts, d.detail7));
    row("Needs of the citizens", Pick(kNeedsTexts, d.detail3));
    std::snprintf(text, sizeof text, "%i. %i. %i", d.saveDay, d.saveMonth, d.saveYear);
    row("Date of game", text);
    // One byte longer than the stored name and zeroed, so that a name filling its whole field
    // still ends in a zero.
    char town[GAME_SETTINGS_NAME_LENGTH + 1] = {};
    std::memcpy(town, d.homeTownName, GAME_SETTINGS_NAME_LENGTH);
    row("Home town", town);
    // The low seven bits are the stage, the top bit chooses the form: 0x86 is stage 6 and reads
    // "Lord Mayor", 0x06 reads "Lady Mayoress".
    const uint32_t stage = d.sexAndStage & 0x7F;
    const bool second = (d.sexAndStage & 0x80) != 0;
    row("Rank", stage == 6 ? (second ? "Lord Mayor" : "Lady Mayoress") : Pick(kRankTexts, stage));
}

void CLoadSaveScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    CScreen::Draw(dest, x, y, z);
    if (!IsVisible()) return;
    const int32_t ox = x + m_pos.x, oy = y + m_pos.y;
    if (const CRynFont* title = GetFont(kTitleFont)) {
        const char* text = m_saving ? "Save game" : "Load game";
        const int32_t width = title->GetTextWidth(text);
        // The save title ends at x = 757 however wide it is, while the load title is centred on
        // 586.
        DrawShadowedText(dest, kTitleFont, ox + (m_saving ? 757 - width : 586 - width / 2), oy + 27, text);
    }
    DrawDescription(dest, ox, oy);
    const int32_t h = FontHeightOf(kListFont);
    if (!m_saving) {
        const bool single = m_source != 0;
        const int32_t top = m_tabs[0].GetY() - m_tabs[0].GetHeight() - h / 2 - (single ? 4 : 0);
        DrawTextLine(dest, ox + 206, oy + top, single ? "Type of game" : "Multiplayer game", kListFont,
                     kCentre, kWhite);
    }
    for (int32_t i = 0; i < m_visibleRows && m_scrollRow + i < m_rowCount; ++i) {
        const int32_t row = m_scrollRow + i;
        // Selection wins over hovering. A damaged save's mark is grey only while its row is
        // neither, so that it follows the row's highlight.
        const uint32_t colour = row == m_selectedRow ? kSelectedColour
                                : row == m_hoverRow  ? kHoverColour
                                                     : kWhite;
        const int32_t ry = oy + m_listTop + i * m_rowHeight;
        DrawTextLine(dest, ox + kListLeft, ry, m_names[static_cast<size_t>(row)].c_str(), kListFont, kLeft,
                     colour);
        const bool damaged = IsDamagedSave(row);
        DrawTextLine(dest, ox + kListLeft + kNameColumn, ry,
                     damaged ? kDamagedMark : m_dates[static_cast<size_t>(row)].c_str(), kListFont, kLeft,
                     damaged && colour == kWhite ? kDamagedColour : colour);
    }
    if (m_rowCount == 0)
        DrawTextLine(dest, ox + (kListLeft + kListRight) / 2, oy + m_listTop, GetEmptyListLine(), kListFont,
                     kCentre, kWhite);
}
