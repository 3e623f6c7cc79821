/*
 * Runs list pages on which the player picks a quest by name, sees its picture and scrolled
 * description, and starts it; the campaign page is one of them. Prepare fills the entries and
 * calls ResetParts, which must follow each change of the list. Mouse handlers only record position
 * and presses; GetModalResult, called repeatedly, turns them into selection, redraw requests and a
 * result: -1 to go on, -2 to leave, -3 once a campaign has started. Draw paints from the same
 * state and measures a newly selected description the first time it is needed.
 */
#include "app/CampaignScreen.h"

#include <algorithm>
#include <utility>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/CreditsScreen.h"
#include "app/GameSettingsScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/MessageBoxScreen.h"
#include "app/NewGameScreen.h"
#include "app/OptionsScreen.h"
#include "app/SoundSystem.h"
#include "commands/GameSettings.h"
#include "commands/NewGameSetup.h"
#include "events/ScheduledEvent.h"
#include "world/MissionCatalogue.h"

namespace {
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr int32_t kBackdropAnim = 47;
constexpr int32_t kFooterButton = 4;
constexpr int32_t kListFont = 4;
constexpr int32_t kTextFont = 2;
constexpr int32_t kTitleFont = 5;
constexpr uint32_t kDoublePressMs = 500;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kHover = 0xFFF16800u;
constexpr uint32_t kSelected = 0xFFD34000u;
constexpr uint32_t kDisabledText = 0xFF404040u;
// The project's page is light parchment: names and descriptions in dark ink, not in the
// pale colours that would vanish on it.
constexpr uint32_t kInk = 0xFF3A2A1Au;
constexpr uint32_t kTextColour = kInk;
constexpr int32_t kPictureX = 41;
constexpr int32_t kPictureY = 123;
// The scrolled description is shown with a bar only past this height.
constexpr int32_t kTextScrollHeight = 200;

std::string IniString(const char* section, const char* key, const char* def) {
    // Zero-filled, so the returned string is terminated even if nothing gets written; the size
    // also bounds how long a description can be.
    std::vector<char> buffer(4096);
    g_IniCache.GetString(section, key, def, buffer.data(), static_cast<uint32_t>(buffer.size()),
                         kMissionsIni);
    return std::string(buffer.data());
}

int32_t IniInt(const char* section, const char* key, int32_t def) {
    return g_IniCache.GetInt(section, key, def, kMissionsIni);
}

int32_t FontHeightOf(int32_t font) {
    const CRynFont* f = GetFont(font);
    // The fallback of 16 keeps heights above zero, which the divisions by row and line height in
    // Load rely on.
    return f && f->GetHeight() > 0 ? f->GetHeight() : 16;
}
} // namespace

std::string ExpandLineBreaks(const std::string& text) {
    std::string out;
    // The result is never longer than the input, so one reservation is enough.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash followed by n, two characters in the file, becomes one line break. A
        // backslash before another letter or at the very end is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

QuestEntry MakeQuestEntry(const std::string& name, const std::string& text, int32_t texture) {
    QuestEntry e;
    e.name = name;
    e.text = ExpandLineBreaks(text);
    e.texture = texture;
    TextureRect r{0, 0, 0, 0};
    uint32_t handle = 0;
    // A texture number below 1, such as the -1 used for a missing key, gives an entry without a
    // picture, as does a piece without a handle.
    if (texture >= 1 && g_TextureList.GetPiece(texture, 0, &handle, &r) && handle) {
        e.hasPicture = true;
        // A picture of 300 by 200 gives the rectangle 41, 123, 341, 323. Draw places the picture
        // by it and InvalidatePictures redraws exactly this area.
        e.pictureRect = RECT{kPictureX, kPictureY, kPictureX + r.width, kPictureY + r.height};
    }
    return e;
}

// ---- the shared list screen ----

CQuestChoiceScreen::CQuestChoiceScreen(int32_t screenId, const char* heading, bool withDetails)
    : m_screenId(screenId), m_heading(heading ? heading : ""), m_withDetails(withDetails) {}

CQuestChoiceScreen::~CQuestChoiceScreen() {
    // Takes the screen off the list before the object goes, so that no pointer to it stays behind
    // there.
    g_ScreenList.RemoveScreen(this);
}

void CQuestChoiceScreen::Free() {
    m_list.GetScrollbar().RemoveFromScreen();
    m_text.GetScrollbar().RemoveFromScreen();
    // The loading widgets belong to the load screen, so they are only detached here, as the page's
    // own parts are.
    ShowLoadingWidgets(false);
    RemoveChild(&m_backdrop);
    RemoveChild(&m_back);
    RemoveChild(&m_start);
    RemoveChild(&m_details);
    m_entries.clear();
}

bool CQuestChoiceScreen::Load(const char* file, int32_t number) {
    // Load can run more than once; without these removals the parts would be added as children a
    // second time.
    RemoveChild(&m_backdrop);
    RemoveChild(&m_back);
    RemoveChild(&m_start);
    RemoveChild(&m_details);
    const bool ok = CScreen::Load(file, number);
    // Set after the base class has loaded, so the number given to the constructor has the last
    // word.
    SetID(m_screenId);
    m_backdrop.Load(m_iniFile, kBackdropAnim);
    m_backdrop.SetPosition(0, 0, 0);
    m_list.GetScrollbar().Load(kParchmentIni, 1);
    m_text.GetScrollbar().Load(kParchmentIni, 1);

    m_start.Load(m_iniFile, kFooterButton);
    m_start.SetTextColors(kWhite, kHover, kDisabledText);
    // Copied after the graphics and colours are set but before text and position, so the three
    // buttons look alike and differ only in what follows.
    m_start.CopyTo(m_back);
    m_start.CopyTo(m_details);
    m_start.SetText("Start");
    m_back.SetText("Back");
    m_details.SetText("Details");
    m_start.SetPosition(612, 526, 0);
    m_back.SetPosition(452, 526, 0);
    m_details.SetPosition(41, 526, 0);
    AddChild(&m_start);
    AddChild(&m_back);
    if (m_withDetails) AddChild(&m_details);

    m_rowHeight = FontHeightOf(kListFont);
    // A row height of 20 gives 11 rows, 220 pixels in all. At least one row remains even with a
    // font taller than the area.
    m_visibleRows = std::max(1, 230 / m_rowHeight);
    m_lineHeight = FontHeightOf(kTextFont);
    m_visibleLines = std::max(1, 100 / m_lineHeight);
    m_selected = 0;
    // Reports only the base screen's result; the parts loaded above do not affect it.
    return ok;
}

void CQuestChoiceScreen::SetEntries(std::vector<QuestEntry> entries) {
    // Neither selection nor scrollbars are touched here; ResetParts must run afterwards to fit
    // them to the new count.
    m_entries = std::move(entries);
}

void CQuestChoiceScreen::ShowLoadingWidgets(bool show) {
    if (!g_pLoadSaveScreen) return;
    // Removing first makes the call repeatable: showing twice does not add the widgets twice.
    RemoveChild(&g_pLoadSaveScreen->GetLoadingPicture());
    RemoveChild(&g_pLoadSaveScreen->GetLoadingText());
    if (show) {
        AddChild(&g_pLoadSaveScreen->GetLoadingPicture());
        AddChild(&g_pLoadSaveScreen->GetLoadingText());
    }
}

void CQuestChoiceScreen::ResetParts() {
    ShowLoadingWidgets(false);
    const int32_t count = GetCount();
    m_list.Reset();
    // An empty list is given the height of one row, so the scrollbar never gets a content height
    // of zero.
    m_list.GetScrollbar().Setup(RECT{kListLeft, kListTop, kListRight, kListTop + m_visibleRows * m_rowHeight},
                                std::max(count, 1) * m_rowHeight, m_rowHeight, this);
    m_list.GetScrollbar().SetPosition(0);
    m_list.GetScrollbar().SetVisible(count > m_visibleRows);
    m_list.SetRowCount(count);
    m_text.Reset();
    // The 100 lines are a placeholder; MeasureText puts in the real height once the selected text
    // has been laid out.
    m_text.GetScrollbar().Setup(
        RECT{kTextLeft, kTextTop, kListRight, kTextTop + m_visibleLines * m_lineHeight}, 100 * m_lineHeight,
        m_lineHeight, this);
    m_text.GetScrollbar().SetVisible(false);
    // -1 marks the description as not measured, and the next Draw then calls MeasureText.
    m_textHeight = -1;
    m_hoverRow = -1;
    m_doubleClick = 0;
    m_pressedBefore = false;
    m_pressPending = false;
    // The previous selection survives a return to the page if it still fits. For an empty list it
    // becomes 0, which is no valid index, so users of it compare with the count first.
    if (m_selected >= count) m_selected = 0;
    m_listChanged = m_textChanged = true;
    Invalidate();
}

int32_t CQuestChoiceScreen::RowAt(int32_t x, int32_t y) const {
    if (x < kListLeft || x >= kListRight || y < kListTop || y >= kListTop + m_visibleRows * m_rowHeight)
        return -1;
    // With 20-pixel rows, a scroll position of 40 and a point 45 below the top, this gives 2 + 2 =
    // row 4. The result can lie past the last entry when the list is short, so callers check it
    // against GetCount.
    return m_list.GetScrollPos() / std::max(1, m_rowHeight) + (y - kListTop) / m_rowHeight;
}

void CQuestChoiceScreen::OnMouse(int32_t code, int32_t x, int32_t y) {
    m_event = code;
    m_mouseX = x;
    m_mouseY = y;
    if (code == kMouseLeftUp) {
        const uint32_t now = g_FrameClock.frameTime;
        // Timed from release to release: at 1000 and 1400 the gap of 400 is under 500 and counts
        // as a double press. m_pressedBefore keeps the very first release from being compared with
        // a time that was never set.
        m_doubleClick = m_pressedBefore && now - m_lastPressTime < kDoublePressMs ? 1 : 0;
        m_lastPressTime = now;
        m_pressedBefore = true;
        // Only noted here; GetModalResult acts on it at its next call.
        m_pressPending = true;
    } else if (code != kMouseMove) {
        m_doubleClick = 0;
    }
}

void CQuestChoiceScreen::OnMouseMove(UINT flags, int32_t x, int32_t y) {
    CScreen::OnMouseMove(flags, x, y);
    OnMouse(kMouseMove, x, y);
}

void CQuestChoiceScreen::OnLButtonUp(UINT flags, int32_t x, int32_t y) {
    CScreen::OnLButtonUp(flags, x, y);
    OnMouse(kMouseLeftUp, x, y);
}

void CQuestChoiceScreen::InvalidatePictures(int32_t a, int32_t b) {
    // Both the old and the new picture are marked, since they may differ in size and the larger
    // one would otherwise leave its edges behind. Indices outside the list are skipped.
    for (int32_t i : {a, b})
        if (i >= 0 && i < GetCount() && m_entries[static_cast<size_t>(i)].hasPicture)
            g_ScreenList.InvalidateRect(m_entries[static_cast<size_t>(i)].pictureRect);
}

int32_t CQuestChoiceScreen::GetModalResult() {
    if (ConsumeKeyPress(VK_ESCAPE)) return -2;
    if (m_list.Update()) m_listChanged = true;
    if (m_text.Update()) m_textChanged = true;

    const int32_t row = RowAt(m_mouseX, m_mouseY);
    const int32_t previousRow = RowAt(m_prevX, m_prevY);
    // Taken and cleared at once, so one release acts in a single call only.
    const bool press = m_pressPending;
    m_pressPending = false;
    if (row != -1) {
        // Pressing another row only selects it: the description goes back to unmeasured and
        // unscrolled, and the double press is dropped. Two quick presses on different rows
        // therefore never start a game.
        if (press && row != m_selected && row < GetCount()) {
            InvalidatePictures(m_selected, row);
            m_selected = row;
            m_listChanged = m_textChanged = true;
            m_textHeight = -1;
            m_text.GetScrollbar().SetVisible(false);
            m_text.GetScrollbar().SetPosition(0);
            m_text.Reset();
            g_ScreenList.InvalidateRect(RECT{700, 100, 800, 600});
            m_doubleClick = 0;
        } else if (row != m_selected) {
            m_doubleClick = 0;
        }
    } else if (press || m_doubleClick) {
        // A press outside the list cancels the double press, so that clicking elsewhere twice
        // starts nothing.
        m_doubleClick = 0;
    }
    // When the list scrolls under a resting mouse, both rows are computed with the new scroll
    // position and come out equal; the comparison with m_hoverRow catches that case.
    if (row != previousRow || row != m_hoverRow) {
        m_hoverRow = row;
        m_listChanged = true;
    }
    m_prevX = m_mouseX;
    m_prevY = m_mouseY;
    if (m_listChanged)
        g_ScreenList.InvalidateRect(
            RECT{kListLeft, kListTop, kListRight, kListTop + m_visibleRows * m_rowHeight});
    if (m_textChanged)
        g_ScreenList.InvalidateRect(
            RECT{kTextLeft, kTextTop, kListRight, kTextTop + m_visibleLines * m_lineHeight});
    // Cleared only after both areas were marked, so a change is redrawn once and an idle page asks
    // for nothing.
    m_listChanged = m_textChanged = false;

    if (m_back.WasClicked()) {
        m_back.SetState(kStateNormal);
        return -2;
    }
    const bool startClicked = m_start.WasClicked();
    // The double press counts only in the call that also received the release, not in later ones.
    if (startClicked || (m_doubleClick && press)) {
        m_start.SetState(kStateNormal);
        m_doubleClick = 0;
        m_pressedBefore = false;
        // With an empty list the start button stays without effect.
        if (m_selected < 0 || m_selected >= GetCount()) return -1;
        return Start();
    }
    if (m_withDetails && m_details.WasClicked()) {
        RunDetails();
        m_details.SetState(kStateNormal);
        return -1;
    }
    return -1;
}

void CQuestChoiceScreen::ReportFailedStart() {
    // Undoes what Start did to the page: the loading widgets go before the message appears, and
    // the page itself returns to the screen list afterwards.
    ShowLoadingWidgets(false);
    if (g_pMessageBoxScreen) {
        g_pMessageBoxScreen->SetMessage("This save game appears to be damaged", "and can't be loaded.",
                                        kMessageBoxOk);
        g_pMessageBoxScreen->DoModal();
    }
    // Removed before it is pushed, so the page cannot end up on the list twice.
    g_ScreenList.RemoveScreen(this);
    g_ScreenList.PushScreen(this, GetID());
    Invalidate();
}

void CQuestChoiceScreen::MeasureText() {
    if (m_selected < 0 || m_selected >= GetCount()) return;
    // The prefix and the width below must match those in Draw, or the measured height would not
    // fit the lines shown.
    const std::string text = "\\f2_" + m_entries[static_cast<size_t>(m_selected)].text;
    CTextBlock block;
    block.SetText(text.c_str(), kListRight - kTextLeft - 16);
    m_textHeight = block.totalHeight;
    // An empty description still gets a content height of 1, never zero.
    m_text.GetScrollbar().SetContentHeight(std::max(m_textHeight, 1));
    m_text.GetScrollbar().SetVisible(m_textHeight > kTextScrollHeight);
    m_text.SetRowCount(m_textHeight / m_lineHeight);
}

void CQuestChoiceScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (!IsVisible()) {
        CScreen::Draw(dest, x, y, z);
        return;
    }
    m_backdrop.Draw(dest, x, y, z);
    const uint32_t previous = ryn_SetConstantColor(kWhite);
    // The title is aligned to the right at x 757: a width of 200 puts its start at 557.
    if (const CRynFont* title = GetFont(kTitleFont))
        DrawShadowedText(dest, kTitleFont, 757 - title->GetTextWidth(GetTitle()), 11, GetTitle());
    ryn_SetConstantColor(previous);
    DrawTextLine(dest, kListLeft, 126, m_heading.c_str(), kListFont, kAlignLeft, kInk);

    const int32_t count = GetCount();
    if (m_selected >= 0 && m_selected < count) {
        const QuestEntry& e = m_entries[static_cast<size_t>(m_selected)];
        uint32_t handle = 0;
        TextureRect r{0, 0, 0, 0};
        // The entry stores the texture number and not the handle, so the piece is looked up anew
        // for each drawing.
        if (e.hasPicture && g_TextureList.GetPiece(e.texture, 0, &handle, &r) && handle) {
            const uint32_t c = ryn_SetConstantColor(kWhite);
            // Source and colour are global drawing state; the old values are put back so that
            // later drawing is not affected.
            const int32_t source = ryn_SetRenderSource(static_cast<int32_t>(handle));
            ryn_DrawBitmapRect(r.x, r.y, e.pictureRect.left, e.pictureRect.top, r.width, r.height);
            ryn_SetRenderSource(source);
            ryn_SetConstantColor(c);
        }
    }
    const int32_t first = m_list.GetScrollPos() / std::max(1, m_rowHeight);
    for (int32_t i = 0; i < m_visibleRows && first + i < count; ++i) {
        const int32_t row = first + i;
        // The selected colour wins over the hover colour when the mouse rests on the selected row.
        const uint32_t colour = row == m_selected ? kSelected : row == m_hoverRow ? kHover : kInk;
        DrawTextLine(dest, kListLeft, kListTop + i * m_rowHeight,
                     m_entries[static_cast<size_t>(row)].name.c_str(), kListFont, kAlignLeft, colour);
    }
    if (m_selected >= 0 && m_selected < count) {
        // Must come before the text is scrolled below, because it sets the content height of the
        // scrollbar.
        if (m_textHeight == -1) MeasureText();
        const int32_t bottom = kTextTop + m_visibleLines * m_lineHeight;
        const std::string text = "\\f2_" + m_entries[static_cast<size_t>(m_selected)].text;
        m_textView.SetText(text.c_str(), kListRight - kTextLeft - 16);
        m_textView.ScrollBy(m_text.GetScrollPos());
        CTextBlockView::DrawLines(m_textView, dest, kTextLeft, kTextTop, kListRight - kTextLeft - 16,
                                  kTextColour, bottom);
        // The lines are laid out again for each drawing, so they are released as soon as they have
        // been drawn.
        m_textView.FreeLines();
    }
    // The base class draws last, so that buttons and other children lie over the backdrop and
    // texts painted here.
    CScreen::Draw(dest, x, y, z);
}

// ---- the campaign screen ----

CCampaignScreen::CCampaignScreen() : CQuestChoiceScreen(11, "Choose campaign", true) {}

void LoadMissionPictures() {
    // Loads only while nothing holds the list, so repeated calls neither reload it nor add
    // references.
    if (g_TextureList.GetListRefCount(kMissionTextureOwner) == 0)
        g_TextureList.Load(kMissionsIni, kMissionTextureOwner);
}

bool CCampaignScreen::Load(const char* file, int32_t number) {
    const bool ok = CQuestChoiceScreen::Load(file, number);
    // Makes the next Prepare read the campaigns again; until then the entries from the last
    // reading stay.
    m_campaignsRead = false;
    m_selected = 0;
    return ok;
}

void CCampaignScreen::ReadCampaigns() {
    // A CampaignCount of 5 gives the sections Campaign_1 to Campaign_4. A missing key or 0 is
    // clamped to an empty list.
    const int32_t count = std::max(0, IniInt("GENERAL", "CampaignCount", 0) - 1);
    std::vector<QuestEntry> entries;
    for (int32_t i = 0; i < count; ++i) {
        const std::string section = "Campaign_" + std::to_string(i + 1);
        entries.push_back(MakeQuestEntry(IniString(section.c_str(), "Name", ""),
                                         IniString(section.c_str(), "Text", "Default"),
                                         IniInt(section.c_str(), "Texture", -1)));
    }
    SetEntries(std::move(entries));
}

void CCampaignScreen::Prepare() {
    if (!m_campaignsRead) {
        // The pictures must be loaded first: MakeQuestEntry asks for their size, and without it
        // the entries would be made without pictures.
        LoadMissionPictures();
        ReadCampaigns();
        m_campaignsRead = true;
    }
    // Runs on every call, even when the entries are kept, so the page opens with fresh scroll,
    // hover and press state.
    ResetParts();
}

void CCampaignScreen::RunDetails() {
    CGameSettingsScreen* details = g_pGameSettingsScreen;
    if (!details) return;
    // In both directions the next screen is pushed before the old one is removed, so one of the
    // two is on the list throughout.
    g_ScreenList.PushScreen(details, details->GetID());
    g_ScreenList.RemoveScreen(this);
    details->Setup(true);
    details->RunModal();
    g_ScreenList.PushScreen(this, GetID());
    g_ScreenList.RemoveScreen(details);
}

int32_t CCampaignScreen::Start() {
    // On success the page stays off the list; after a failed load ReportFailedStart puts it back.
    g_ScreenList.RemoveScreen(this);
    if (g_pSoundSystem) g_pSoundSystem->FadeOutMusic();
    ShowLoadingWidgets(true);
    if (g_pLoadSaveScreen) {
        g_pLoadSaveScreen->ShowLoadingPicture(0);
        g_pLoadSaveScreen->SetSource(4);
    }
    // Rows count from 0 but campaigns from 1, so the first row loads the game named 1.
    const std::string name = std::to_string(m_selected + 1);
    int32_t speed = static_cast<int32_t>(g_GameSettings.gameSpeed);
    if (g_pOptionsScreen) {
        // The current speed goes into the option table before loading and is read back afterwards,
        // so a speed that loading puts there is the one the campaign starts with. Without an
        // options screen the current speed is used directly.
        g_pOptionsScreen->GetOptions()[OPT_ZEIT] = speed;
    }
    if (!g_pLoadSaveScreen || !g_pLoadSaveScreen->LoadGame(name.c_str(), GAMEKIND_MISSION)) {
        ReportFailedStart();
        // -1 keeps the page running, so the player can choose again after the message.
        return -1;
    }
    if (g_pOptionsScreen) speed = g_pOptionsScreen->GetOption(OPT_ZEIT);
    // Needs the loaded game, so it runs only after LoadGame has succeeded, with the same number
    // counted from 1.
    StartCampaignGame(static_cast<uint8_t>(m_selected + 1), static_cast<uint32_t>(speed));
    ApplyNewGameSettings(&g_GameSettings);
    return -3;
}
