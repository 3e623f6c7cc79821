/*
 * Lists the local player's letters of one category, shows the chosen one on the dialog parchment
 * and sends the commands that mark letters read, delete them or let them expire. The rows hold
 * message queue slots, not letters, so the queue is asked again whenever a row is drawn or shown.
 * A click only records the selection; Update shows the letter, rewrites it when its tick is due
 * and rebuilds the rows when the newest letter no longer matches the first row. LayoutButtons must
 * run before the list is measured, since drawing, hit testing and scrolling share the sizes it
 * derives from the fonts.
 */
#include "sidemenus/SideMenu_Infos.h"

#include <algorithm>
#include <string>
#include <cstring>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/TextBlock.h"
#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "commands/handlers/LoanCommands.h"
#include "commands/handlers/TavernCommands.h"
#include "events/MessageQueue.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/LetterSettingsParchment.h"
#include "maps/MapExcerpt.h"
#include "maps/NavMap.h"
#include "sidemenus/LetterComposer.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {

// The handle is revoked before the texture is freed, so that no text block may still use a picture
// that is gone. Setting the caller's variable to zero makes a second call do nothing.
void ReleaseMapPicture(uint32_t& picture) {
    if (!picture) return;
    CTextBlock::RevokeHandle(picture);
    ryn_FreeMemoryTexture(picture);
    picture = 0;
}

constexpr const char* kSection = "SIDEMENU_INFOS";
constexpr int32_t kButtonDelete = 4;
constexpr int32_t kButtonSettings = 3;
constexpr uint32_t kHeadingShadow = 0xFFEFD7C0u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kHoverColour = 0xFF0020CCu;
constexpr uint32_t kReadColour = 0xFF5A2406u;
// Pixels between a letter's title and its town name in the list.
constexpr int32_t kTitleTownGap = 8;
constexpr uint32_t kHighlight = 0x64FFE6CAu;
constexpr int32_t kHeadingFont = 3;

const char* const kCategoryHeadings[4] = {"Public news", "Official letters", "Personal letters",
                                          "Trade information"};

// Null when the index is out of range or there are no merchants; the callers treat that as a
// player without letters.
CMerchant* LocalMerchant() {
    const uint32_t m = g_Session.localMerchantIndex;
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

// The newest letter of a category in the local player's list, LETTER_NONE when none.
uint16_t NewestOfCategory(uint16_t category) {
    const CMerchant* m = LocalMerchant();
    if (!m) return LETTER_NONE;
    uint16_t i = m->letterListHead;
    // The guard ends the walk after at most the queue's capacity plus one steps, even if the links
    // form a ring.
    for (uint32_t guard = 0; i != LETTER_NONE && guard <= g_MessageQueue.GetCapacity(); ++guard) {
        const PlayerMessage* l = g_MessageQueue.GetMessage(i);
        if (!l) break;
        if (l->type < LETTER_TYPE_COUNT && GetLetterCategory(l->type) == category) return i;
        i = l->next;
    }
    return LETTER_NONE;
}

const CRynFont* Font(uint16_t id) {
    return GetFont(id);
}

// Falls back to 16 pixels when the font is missing or reports no height, so that rows keep a
// usable height.
int32_t FontHeight(uint16_t id) {
    const CRynFont* f = Font(id);
    return f && f->GetHeight() > 0 ? f->GetHeight() : 16;
}

int32_t TextWidth(uint16_t id, const char* text) {
    const CRynFont* f = Font(id);
    return f ? f->GetTextWidth(text) : 0;
}

TextureRect ShadowRect() {
    return g_MenuBase.shadow.rects.empty() ? TextureRect{0, 0, 0, 0} : g_MenuBase.shadow.rects[0];
}

// The answer buttons of a letter end in the message queue's answer; closing it answers nothing.
void AnswerCallback(uint32_t slot) {
    if (!g_pDialogParchment) return;
    // The slot is the userData set in ShowLetter. Answers count from zero: the first button's
    // result minus kParchmentFirstButton gives answer 0.
    const int32_t result = g_pDialogParchment->GetResult();
    if (result >= kParchmentFirstButton) g_MessageQueue.AnswerLetter(slot, result - kParchmentFirstButton);
}

} // namespace

CSideMenu_Infos::CSideMenu_Infos() = default;

CSideMenu_Infos::~CSideMenu_Infos() {
    ReleaseMapPicture(m_mapPicture);
}

bool CSideMenu_Infos::LoadLayout(const char* file, int32_t /*number*/) {
    // Without a file the present layout stays as it is, and the call still counts as a success.
    if (!file) return true;
    char buttons[260] = {}, parchment[260] = {};
    g_IniCache.GetString(kSection, "BtnFile", "./scripts/default.ini", buttons, sizeof buttons, file);
    g_IniCache.GetString(kSection, "PrmFile", "./scripts/default.ini", parchment, sizeof parchment, file);
    const int32_t first = g_IniCache.GetInt(kSection, "firstButtonID", 0, file);
    m_scrollbarId = g_IniCache.GetInt(kSection, "ScrollbarID", 0, file);
    m_dateFont = static_cast<uint16_t>(std::clamp(g_IniCache.GetInt(kSection, "InfoGFont", 1, file), 0, 5));
    m_titleFont = static_cast<uint16_t>(std::clamp(g_IniCache.GetInt(kSection, "InfoUFont", 0, file), 0, 5));
    const int32_t parchmentId = g_IniCache.GetInt(kSection, "ParchmentID", 0, file);

    const std::string buttonFile = ini2d::Unquote(buttons);
    // The button ids start one after firstButtonID: with 10 in the file, button 0 loads id 11 and
    // button 4 loads id 15.
    for (int32_t i = 0; i < kInfosButtons; ++i)
        m_buttons[i].Load(buttonFile.c_str(), first + 1 + i);
    m_list.GetScrollbar().Load(buttonFile.c_str(), m_scrollbarId);
    m_list.GetScrollbar().SetVisible(false);
    if (!m_letterSettings) m_letterSettings = std::make_unique<CLetterSettingsParchment>();
    m_letterSettings->Load(ini2d::Unquote(parchment).c_str(), parchmentId);
    m_buttonsOnScreen = 0;
    LayoutButtons();
    return true;
}

int32_t CSideMenu_Infos::HeadingY() const {
    // Below the row of buttons, which stand at the top of the menu.
    int32_t buttonsBottom = 0;
    for (const CQuorlenButton& b : m_buttons)
        buttonsBottom = std::max(buttonsBottom, b.GetY() + b.GetHeight() - GetY());
    const TextureRect shadow = ShadowRect();
    return GetY() + std::max(buttonsBottom + 4, shadow.height / 2);
}

// The list starts two text lines below the heading's top, so the result is only right once
// LayoutButtons has set m_lineHeight.
int32_t CSideMenu_Infos::GetListTop() const {
    return HeadingY() + 2 * m_lineHeight;
}

void CSideMenu_Infos::LayoutButtons() {
    const Point3 origin = GetOrigin();
    const int32_t area =
        g_MenuBase.areaWidth > 0 ? g_MenuBase.areaWidth - 2 * g_MenuBase.rowOrigin.x : GetWidth();
    int32_t sum = 0;
    for (const CQuorlenButton& b : m_buttons)
        sum += b.GetWidth();
    // A seventh of the spare width goes before each button: an area of 280 with buttons of 210
    // together gives gaps of 10. If the buttons are wider than the area the gap is 0 and they
    // stand edge to edge.
    const int32_t gap = std::max(0, area - sum) / 7;
    int32_t x = origin.x;
    for (CQuorlenButton& b : m_buttons) {
        x += gap;
        b.SetPosition(x, origin.y, b.GetZ());
        x += b.GetWidth();
    }
    // The list's measures follow the fonts and the menu's size.
    m_lineHeight = static_cast<uint16_t>(std::max(FontHeight(m_titleFont), 1));
    m_listLeft = static_cast<uint16_t>(std::max(TextWidth(m_titleFont, "J") - 2, 2));
    // A sample date reserves the date column, so the titles of all rows begin at the same x
    // whatever their own date measures.
    m_titleX = static_cast<uint16_t>(TextWidth(m_dateFont, "28-88-1888") + m_listLeft + 2);
    m_scrollRight = static_cast<uint16_t>(std::max(GetWidth() - 6, 0));
    const int32_t thumb = std::max(m_list.GetScrollbar().GetThumbSize(), 16);
    m_listRight = static_cast<uint16_t>(std::max(GetWidth() - thumb - 8, static_cast<int32_t>(m_titleX)));
    const int32_t space = GetY() + GetHeight() - GetListTop();
    // One row fewer than would fit is shown: 200 pixels at a line height of 16 hold 12 rows, so 11
    // are used. A menu too low for the list gives 0, not a negative number that would wrap in the
    // unsigned field.
    m_visibleRows = static_cast<uint16_t>(std::max(space / m_lineHeight - 1, 0));
    // An open menu's scrollbar was set up with the old measures and has to get the new rectangle
    // and line height at once; a closed one gets them in Open.
    if (m_menuState == kMenuOpen) {
        const RECT r{GetX() + m_listLeft, GetListTop(), GetX() + m_scrollRight,
                     GetListTop() + m_visibleRows * m_lineHeight};
        m_list.GetScrollbar().Setup(r, m_rowCount * m_lineHeight, m_lineHeight,
                                    g_ScreenList.GetActiveScreen());
        m_list.SetRowCount(m_rowCount);
    }
}

std::vector<LetterRow> CSideMenu_Infos::CollectLetters() {
    std::vector<LetterRow> rows;
    const CMerchant* m = LocalMerchant();
    if (!m) return rows;
    // Limits the member itself, not a copy, so that the heading drawn later matches the letters
    // collected here.
    m_category = std::min<uint16_t>(m_category, 3);
    uint16_t i = m->letterListHead;
    for (uint32_t guard = 0; i != LETTER_NONE && guard <= g_MessageQueue.GetCapacity(); ++guard) {
        const PlayerMessage* l = g_MessageQueue.GetMessage(i);
        if (!l) break;
        // The type is checked first because GetLetterCategory is only to be asked about known
        // types. Expired letters are left out even while they are still linked in the player's
        // list.
        if (l->type < LETTER_TYPE_COUNT && GetLetterCategory(l->type) == m_category &&
            !g_MessageQueue.IsExpired(g_Session.localMerchantIndex, i)) {
            LetterRow r;
            r.slot = i;
            r.type = l->type;
            r.subject = l->subject;
            r.unread = l->IsUnread() ? 1 : 0;
            const std::string date = FormatLetterDate(*l);
            std::strncpy(r.date, date.c_str(), sizeof r.date - 1);
            rows.push_back(r);
        }
        i = l->next;
    }
    // An empty row closes every list that has letters, and SetRows leaves it out of m_rowCount:
    // three letters make four rows and a count of 3. Without letters there is no closing row
    // either.
    if (!rows.empty()) rows.push_back(LetterRow{});
    return rows;
}

void CSideMenu_Infos::SetRows(std::vector<LetterRow> rows) {
    m_rows = std::move(rows);
    m_rowCount = static_cast<uint16_t>(m_rows.empty() ? 0 : m_rows.size() - 1);
}

// Rebuilds the rows for a category. The selection is carried over by the letter's slot, since a
// row number may belong to another letter after the rebuild. The list goes back to its top even
// when the selection is kept.
void CSideMenu_Infos::ShowCategory(uint16_t category, bool keepSelection) {
    const uint16_t oldCount = m_rowCount;
    const uint16_t oldSlot = m_selectedRow < oldCount ? m_rows[m_selectedRow].slot : LETTER_NONE;
    m_category = category;
    std::vector<LetterRow> rows = CollectLetters();
    uint16_t selected = kNoRow;
    if (keepSelection && oldSlot != LETTER_NONE) {
        for (size_t r = 0; r + 1 < rows.size(); ++r)
            if (rows[r].slot == oldSlot) selected = static_cast<uint16_t>(r);
    }
    // The old m_selectedRow is still needed here: the parchment is closed only if a letter had
    // been selected and is not found in the new rows. With nothing selected, a parchment opened by
    // something else stays.
    if (selected == kNoRow && g_pDialogParchment && m_selectedRow != kNoRow) g_pDialogParchment->Close();
    SetRows(std::move(rows));
    m_selectedRow = selected;
    m_list.SetRowCount(m_rowCount);
    m_list.GetScrollbar().SetVisible(m_menuState == kMenuOpen && m_rowCount > m_visibleRows);
    m_list.GetScrollbar().SetPosition(0);
    m_list.Update();
    m_firstVisible = static_cast<uint16_t>(m_list.GetFirstRow());
    Invalidate();
    m_rowsStale = 0;
}

// Shows the selected row's letter, or tidies up when the selection points at no row. Update also
// calls it for a letter already on show once its rewrite tick has come, so everything here may run
// several times for one letter.
void CSideMenu_Infos::ShowLetter() {
    if (m_rowCount == 0 || m_selectedRow >= m_rowCount) {
        if (g_pDialogParchment) g_pDialogParchment->Close();
        m_buttons[kButtonDelete].Enable(false);
        if (m_rowCount != 0) ShowCategory(m_category, false);
        m_selectedRow = kNoRow;
        return;
    }
    LetterRow& row = m_rows[m_selectedRow];
    const PlayerMessage* letter = g_MessageQueue.GetMessage(row.slot);
    m_buttons[kButtonDelete].Enable(true);
    // Reset before the early returns below, so that the tick of the letter shown before does not
    // stay in force for this one.
    m_rewriteTick = kRewriteNever;
    if (!letter || letter->type >= LETTER_TYPE_COUNT) return;
    if (letter->type == BRIEFSINN_MISSIONSKARTE || letter->type == BRIEFSINN_PIRATENNESTPOS) {
        // The sea-map excerpt of a map letter is drawn anew for every showing.
        ReleaseMapPicture(m_mapPicture);
        m_mapPicture = DrawMapExcerpt(*letter);
        // The letter's text shows the picture by its handle.
        CTextBlock::AllowHandle(m_mapPicture);
    }
    LetterContext context;
    context.slot = row.slot;
    context.rowDate = row.date;
    context.worldTick = g_World.tick;
    context.mapPicture = m_mapPicture;
    ComposedLetter composed;
    if (!ComposeLetter(*letter, context, composed)) return;
    // Reached only when the letter could be composed. The row turns to read at once, while the
    // command sent below marks the letter itself.
    row.unread = 0;
    m_rewriteTick = composed.rewriteTick;
    const uint32_t merchant = g_Session.localMerchantIndex;
    if (composed.closeForAnswers) g_Session.SendCommand(MakeImpoundCommand(0xFFFF, row.slot, true));
    g_Session.SendCommand(MakeLetterReadCommand(merchant, row.slot));
    if (composed.centreMap && g_pNavMap && g_pNavMap->IsVisible())
        g_pNavMap->CenterOn(composed.mapX, composed.mapY);
    // Has to come before ShowText, or it would close the letter just shown.
    CParchmentBase::CloseAll(false);
    if (!g_pDialogParchment) return;
    // These pointers borrow the strings held in composed, which live until the method returns.
    std::vector<const char*> captions;
    for (const std::string& c : composed.captions)
        captions.push_back(c.c_str());
    ParchmentTextRequest request;
    request.text = composed.text.c_str();
    request.style = composed.official;
    request.buttonCount = static_cast<uint16_t>(captions.size());
    request.captions = captions.empty() ? nullptr : captions.data();
    request.initialsMerchant = composed.sealMerchant;
    request.letter1 = composed.sealColour1;
    request.letter2 = composed.sealColour2;
    request.townSeal = composed.sealTown;
    request.ratio = composed.aspect;
    request.callback = AnswerCallback;
    request.userData = row.slot;
    g_pDialogParchment->ShowText(request);
    Invalidate();
}

void CSideMenu_Infos::ShowChronicle() {
    CMenuBase::Request(nullptr, 0);
    CParchmentBase::CloseAll(false);
    if (!g_pDialogParchment) return;
    const std::string text = ComposeChronicle();
    ParchmentTextRequest request;
    request.text = text.c_str();
    request.style = 1;
    request.ratio = 1.375f;
    request.closable = 1;
    g_pDialogParchment->ShowText(request);
}

// Looks through the whole letter list, not just the current category, and switches to the category
// of the first unread letter that has not expired. Letters of categories 0 and 4 are passed over.
// If none is found, the current category is listed without a selection.
void CSideMenu_Infos::SelectFirstUnread() {
    const CMerchant* m = LocalMerchant();
    uint8_t type = LETTER_EMPTY;
    if (m) {
        uint16_t i = m->letterListHead;
        for (uint32_t guard = 0; i != LETTER_NONE && guard <= g_MessageQueue.GetCapacity(); ++guard) {
            const PlayerMessage* l = g_MessageQueue.GetMessage(i);
            if (!l) break;
            const uint8_t c = l->type < LETTER_TYPE_COUNT ? GetLetterCategory(l->type) : 0;
            if (l->IsUnread() && c != 0 && c != 4 &&
                !g_MessageQueue.IsExpired(g_Session.localMerchantIndex, i)) {
                type = l->type;
                m_category = c;
                break;
            }
            i = l->next;
        }
    }
    SetRows(CollectLetters());
    m_selectedRow = kNoRow;
    m_firstVisible = 0;
    // Finding the letter by type and unread mark is enough: the rows follow the same order and
    // leave out the same expired letters as the walk above, so the first match is the letter found
    // there. LETTER_EMPTY means that nothing was found and skips the loop.
    for (uint16_t r = 0; type != LETTER_EMPTY && r < m_rowCount; ++r) {
        if (m_rows[r].type != type || !m_rows[r].unread) continue;
        m_selectedRow = r;
        ShowLetter();
        if (m_menuState == kMenuOpen) {
            m_list.SetRowCount(m_rowCount);
            // The scroll position counts pixels, not rows: row 5 at a line height of 18 scrolls to
            // 90.
            m_list.GetScrollbar().SetPosition(m_lineHeight * r);
            m_list.Update();
            m_firstVisible = static_cast<uint16_t>(m_list.GetFirstRow());
        }
        break;
    }
    Invalidate();
    m_list.SetRowCount(m_rowCount);
}

void CSideMenu_Infos::OpenAtUnread() {
    m_rows.clear();
    m_rowCount = 0;
    // Category 2 is what the player sees when there is no unread letter; otherwise
    // SelectFirstUnread replaces it. Neither Open nor OnOpened of this class resets m_selectedRow,
    // so a selection made here can outlast the opening.
    m_category = 2;
    if (CMenuBase::GetCurrent() != this || m_menuState == kMenuClosed) CMenuBase::Request(this, 0);
    m_buttons[kButtonDelete].Enable(false);
    SelectFirstUnread();
    if (g_pGameScreen) g_pGameScreen->RemoveNewsLine();
}

// Handles one thing per frame where it can: a category, settings or delete click and a scroll step
// each return early. The test for new letters therefore runs only in a frame without them.
void CSideMenu_Infos::Update() {
    UpdateScroll();
    if (m_showPending) {
        m_showPending = 0;
        ShowLetter();
    }
    if (m_selectedRow < m_rowCount) {
        // The player may have closed the parchment directly, in which case the row must lose its
        // highlight too. Only a letter still on show is rewritten.
        if (!g_pDialogParchment || !g_pDialogParchment->IsShowing()) {
            Invalidate();
            m_selectedRow = kNoRow;
        } else if (g_World.tick >= m_rewriteTick) {
            ShowLetter();
        }
    }
    if (m_selectedRow >= m_rowCount && m_buttons[kButtonDelete].IsEnabled())
        m_buttons[kButtonDelete].Enable(false);
    // Sends the command once for each change of the tick's low byte, not once a frame, so nothing
    // is sent while the world's tick stands still. Open sends its own and sets the byte, which
    // avoids a second one straight away.
    if (m_menuState != kMenuClosed && (g_World.tick & 0xFF) != m_lastExpiryTickByte && LocalMerchant()) {
        g_Session.SendCommand(MakeLettersExpireCommand(g_Session.localMerchantIndex, 0));
        m_lastExpiryTickByte = g_World.tick & 0xFF;
    }
    // Buttons 0 to 2 stand for categories 1 to 3; category 0 has a heading but no button.
    for (int32_t b = 0; b < 3; ++b)
        if (m_buttons[b].WasClicked()) {
            ShowCategory(static_cast<uint16_t>(b + 1), false);
            return;
        }
    if (m_buttons[kButtonSettings].WasClicked()) {
        if (g_pDialogParchment) g_pDialogParchment->Close();
        if (m_letterSettings && !m_letterSettings->IsOpen()) m_letterSettings->Open();
        return;
    }
    const bool deleteKey = m_menuState == kMenuOpen && (g_KeyTable[VK_DELETE] & 1) != 0;
    // Clearing the entry uses the key press up, so that one press does not delete another letter
    // in the next frame.
    if (deleteKey) g_KeyTable[VK_DELETE] = 0;
    if (deleteKey || m_buttons[kButtonDelete].WasClicked()) {
        if (g_pDialogParchment) g_pDialogParchment->Close();
        m_buttons[kButtonDelete].Enable(false);
        if (m_rowCount != 0 && m_selectedRow < m_rowCount) {
            g_Session.SendCommand(
                MakeLetterDeleteCommand(g_Session.localMerchantIndex, m_rows[m_selectedRow].slot));
            // The row goes at once, without waiting for the command to take effect. The slot has
            // to be read before this, as the erase moves the next letter into the same index.
            m_rows.erase(m_rows.begin() + m_selectedRow);
            --m_rowCount;
            // After the last letter only the closing row is left; dropping it restores the rule
            // that an empty list has no rows at all.
            if (m_rowCount == 0) m_rows.clear();
            m_list.SetRowCount(m_rowCount);
            m_list.GetScrollbar().SetVisible(m_rowCount > m_visibleRows);
            m_firstVisible = 0;
        }
        Invalidate();
        m_selectedRow = kNoRow;
        return;
    }
    if (m_list.Update()) {
        Invalidate();
        // After scrolling another row lies under the pointer, so the old hover index no longer
        // fits until the next mouse event.
        m_hoverRow = kNoRow;
        m_firstVisible = static_cast<uint16_t>(m_list.GetFirstRow());
        return;
    }
    if (m_menuState != kMenuOpen) return;
    // Only the head of the category is compared, which costs little in every frame. Letters that
    // vanish further down are noticed by Draw, which sets m_rowsStale.
    const uint16_t newest = NewestOfCategory(m_category);
    bool rebuild = false;
    if (m_rowCount == 0)
        rebuild = newest != LETTER_NONE;
    else
        rebuild = newest != m_rows[0].slot;
    // A letter that arrives while the pointer rests on the list waits until it leaves: the rows
    // must not move under a click.
    if (rebuild || m_rowsStale) {
        if (PointerOverList())
            m_rowsStale = 1;
        else
            ShowCategory(m_category, true);
    }
}

// Reaches to m_scrollRight, not m_listRight, so a pointer on the scrollbar also holds back a
// rebuild.
bool CSideMenu_Infos::PointerOverList() const {
    if (!IsMouseInWindow()) return false;
    const int32_t y = g_MousePos.y - GetListTop();
    return g_MousePos.x >= GetX() + m_listLeft && g_MousePos.x <= GetX() + m_scrollRight && y >= 0 &&
           y < m_visibleRows * m_lineHeight;
}

// Marks only one row's strip for redrawing, with a pixel to spare above and below. Callers may
// pass kNoRow or a row that is scrolled out of view; both are ignored. Row 7 with row 5 on top and
// a line height of 18 lies 36 pixels below the list's top.
void CSideMenu_Infos::RedrawRow(uint16_t row) {
    if (row == kNoRow || row < m_firstVisible) return;
    const int32_t y = GetListTop() + (row - m_firstVisible) * m_lineHeight;
    if (y >= GetY() + GetHeight()) return;
    g_ScreenList.InvalidateRect(RECT{GetX(), y - 1, GetX() + GetWidth(), y + m_lineHeight + 1});
    CDrawable::Invalidate();
}

void CSideMenu_Infos::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t oz) {
    CMenuBase::Draw(dest, ox, oy, oz);
    if (!IsVisible() || m_menuState != kMenuOpen) return;
    const int32_t dx = ox, dy = oy;
    const int32_t x = dx + GetX();
    // The colour and render target are shared by all drawing, so both are saved here and put back
    // at the end. A return added in between would have to restore them as well.
    const uint32_t previous = ryn_GetConstantColor();
    const int32_t previousDest = ryn_SetRenderDest(dest);
    if (const CRynFont* heading = Font(kHeadingFont); heading && m_category < 4) {
        const int32_t y0 = dy + HeadingY();
        // The pale copy goes first, one pixel right and down, so that the black heading covers it
        // and leaves just an edge showing.
        ryn_SetConstantColor(kHeadingShadow);
        heading->DrawText(dest, x + GetWidth() / 2 + 1, y0 + 1, kCategoryHeadings[m_category],
                          RYN_TEXT_CENTRE);
        ryn_SetConstantColor(kBlack);
        heading->DrawText(dest, x + GetWidth() / 2, y0, kCategoryHeadings[m_category], RYN_TEXT_CENTRE);
    }
    const int32_t top = dy + GetListTop();
    const int32_t bottom = top + m_visibleRows * m_lineHeight;
    const RynRect clip{x + m_listLeft - 1, top, x + m_listRight + 1, bottom};
    // When the list is scrolled by part of a row, the first row starts above the list's top and
    // the clip rectangle cuts it off.
    int32_t y = top - m_list.GetRemainder();
    for (uint16_t r = m_firstVisible; r < m_rowCount && y < bottom; ++r) {
        LetterRow& row = m_rows[r];
        const PlayerMessage* l = g_MessageQueue.GetMessage(row.slot);
        if (!l || l->type >= LETTER_TYPE_COUNT) {
            // The rows are not rebuilt in the middle of drawing; the mark leaves that to Update.
            // As y does not advance, the next letter takes this row's place and no gap appears.
            m_rowsStale = 1;
            continue;
        }
        row.type = l->type;
        if (r == m_selectedRow) {
            // The fill takes no clip rectangle, so the part above the list is cut by hand. A row
            // starting 5 pixels too high with a line height of 18 is filled from the top with a
            // height of 11.
            const int32_t hy = std::max(y, top);
            ryn_SetConstantColor(kHighlight);
            ryn_FillSolidRect(x + m_listLeft - 1, hy, m_listRight - m_listLeft + 2,
                              std::max(y + m_lineHeight - 2 - hy, 0));
        }
        ryn_SetConstantColor(r == m_hoverRow ? kHoverColour : row.unread ? kBlack : kReadColour);
        // The title ends a little before the town name, which stands at the right edge.
        int32_t titleRight = x + m_listRight;
        if (const CRynFont* f = Font(m_dateFont)) {
            if (row.subject < g_World.townCount && row.subject < NAME_TOWN_SLOTS &&
                g_NameLists.townNameOf[row.subject]) {
                f->DrawTextRect(dest, x + m_listRight, y, clip, g_NameLists.townNameOf[row.subject],
                                RYN_TEXT_RIGHT);
                titleRight -= f->GetTextWidth(g_NameLists.townNameOf[row.subject]) + kTitleTownGap;
            }
            f->DrawTextRect(dest, x + m_listLeft, y, clip, row.date, RYN_TEXT_LEFT);
        }
        const char* title = GetLetterTitle(static_cast<uint8_t>(row.type));
        // Declared outside the block because title may point into it until the row has been drawn.
        std::string own;
        if (row.type >= BRIEFSINN_MISSION_OEFFENTLICH && row.type <= BRIEFSINN_MISSION_UNSICHTBARE) {
            uint32_t length = 0;
            const uint8_t* text = g_MessageQueue.GetLetterText(row.slot, &length);
            size_t n = 0;
            // A mission's title is the start of its own text up to the first zero byte; the length
            // limit holds if there is none. Missing text gives an empty title.
            while (text && n < length && text[n])
                ++n;
            own.assign(reinterpret_cast<const char*>(text ? text : reinterpret_cast<const uint8_t*>("")), n);
            title = own.c_str();
        }
        if (const CRynFont* f = Font(row.unread ? m_titleFont : m_dateFont)) {
            // A long title (a mission's own) is shortened with dots rather than run into the town.
            const std::string shown = FitToWidth(title, titleRight - (x + m_titleX),
                                                 [f](const char* t) { return f->GetTextWidth(t); });
            const RynRect titleClip{clip.left, clip.top, std::min(clip.right, titleRight), clip.bottom};
            f->DrawTextRect(dest, x + m_titleX, y, titleClip, shown.c_str(), RYN_TEXT_LEFT);
        }
        y += m_lineHeight;
    }
    ryn_SetConstantColor(previous);
    ryn_SetRenderDest(previousDest);
}

// Cuts one byte at a time from the end until the text and its dots fit. With characters 10 wide
// and room for 60, "ABCDEFGH" becomes "ABC...". If not even the dots fit, they are returned alone,
// so the caller still has to clip.
std::string FitToWidth(const std::string& text, int32_t room,
                       const std::function<int32_t(const char*)>& width) {
    if (width(text.c_str()) <= room) return text;
    std::string shown = text;
    while (!shown.empty() && width((shown + "...").c_str()) > room)
        shown.pop_back();
    return shown + "...";
}

void CSideMenu_Infos::OnMouseEvent(POINT pt, int32_t code) {
    CMenuBase::OnMouseEvent(pt, code);
    if (!m_buttonsOnScreen || m_menuState != kMenuOpen) return;
    const int32_t y = pt.y - GetListTop();
    uint16_t hover = kNoRow;
    if (pt.x >= GetX() + m_listLeft + 10 && pt.x <= GetX() + m_listRight - 10 && y >= 0 &&
        y < m_visibleRows * m_lineHeight)
        hover = static_cast<uint16_t>(m_firstVisible + y / m_lineHeight);
    // Only releasing the left button selects; any other event keeps the selection. A release
    // outside the list gives kNoRow, which the test below does not take as a new selection.
    const uint16_t selected = code == kMouseLeftUp ? hover : m_selectedRow;
    if (hover == m_hoverRow && selected == m_selectedRow) return;
    // The old hover and selection must be marked before they are overwritten, or their rows would
    // keep the old colours. A new selection is the hovered row and is covered by the first call.
    RedrawRow(hover);
    RedrawRow(m_hoverRow);
    RedrawRow(m_selectedRow);
    m_hoverRow = hover;
    if (selected != m_selectedRow && selected != kNoRow) {
        m_selectedRow = selected;
        // Shown on the next frame: the hub closes the topmost parchment after this click.
        m_showPending = 1;
    }
}

void CSideMenu_Infos::Open() {
    if (LocalMerchant()) g_Session.SendCommand(MakeLettersExpireCommand(g_Session.localMerchantIndex, 1));
    m_lastExpiryTickByte = g_World.tick & 0xFF;
    CScreen* screen = g_ScreenList.GetActiveScreen();
    // The flag prevents adding the buttons twice when the menu opens again without having given
    // them up in OnClosed.
    if (!m_buttonsOnScreen && screen) {
        for (int32_t i = kInfosButtons - 1; i >= 0; --i)
            screen->AddChild(&m_buttons[i]);
        m_buttonsOnScreen = 1;
    }
    LayoutButtons();
    const RECT r{GetX() + m_listLeft, GetListTop(), GetX() + m_scrollRight,
                 GetListTop() + m_visibleRows * m_lineHeight};
    m_list.GetScrollbar().Setup(r, m_rowCount * m_lineHeight, m_lineHeight, screen);
    // Stays hidden while the menu is opening; OnOpened shows it if there are more letters than
    // visible rows.
    m_list.GetScrollbar().SetVisible(false);
    for (int32_t i = 0; i < kButtonDelete; ++i)
        m_buttons[i].Enable(true);
    m_list.SetRowCount(m_rowCount);
    m_list.GetScrollbar().SetVisible(false);
    m_firstVisible = 0;
    m_hoverRow = kNoRow;
    CMenuBase::Open();
}

void CSideMenu_Infos::OnOpened() {
    m_list.SetRowCount(m_rowCount);
    m_list.GetScrollbar().SetVisible(m_rowCount > m_visibleRows);
    m_firstVisible = 0;
    m_hoverRow = kNoRow;
    Invalidate();
}

void CSideMenu_Infos::Close() {
    CMenuBase::Close();
    // The parchment is shared, so it is closed only when this menu has a letter selected. This
    // must happen before m_selectedRow is reset below.
    if (g_pDialogParchment && m_selectedRow != kNoRow) g_pDialogParchment->Close();
    if (m_letterSettings && m_letterSettings->IsOpen()) m_letterSettings->Close();
    m_list.GetScrollbar().SetVisible(false);
    m_firstVisible = 0;
    m_selectedRow = kNoRow;
}

void CSideMenu_Infos::OnClosed() {
    m_firstVisible = 0;
    m_list.GetScrollbar().SetVisible(false);
    m_list.GetScrollbar().RemoveFromScreen();
    if (CMenuBase::GetCurrent() != this) {
        m_rows.clear();
        m_rowCount = 0;
    }
    // If this menu has been requested again, its buttons and map picture are kept for the coming
    // opening. Otherwise the buttons leave the screen and the flag is cleared so that the next
    // Open adds them again.
    if (CMenuBase::GetRequested() != this) {
        if (CScreen* screen = g_ScreenList.GetActiveScreen())
            for (CQuorlenButton& b : m_buttons)
                screen->RemoveChild(&b);
        m_buttonsOnScreen = 0;
        ReleaseMapPicture(m_mapPicture);
    }
    CMenuBase::OnClosed();
}

void CSideMenu_Infos::ReleaseControls() {
    for (CQuorlenButton& b : m_buttons) {
        // The active screen may not be the one the buttons were added to, so they are taken from
        // the main screen as well before Init resets them.
        for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
            if (screen) screen->RemoveChild(&b);
        b.Init();
    }
    m_buttonsOnScreen = 0;
    m_showPending = 0;
    m_list.GetScrollbar().RemoveFromScreen();
    m_list.Reset();
    m_rows.clear();
    m_rowCount = 0;
    m_selectedRow = m_hoverRow = kNoRow;
    if (m_letterSettings) m_letterSettings->CloseControls();
    m_menuState = kMenuClosed;
    m_offset = m_previousOffset = 0;
    ReleaseMapPicture(m_mapPicture);
    // Makes the next Update with an open menu rebuild the list, even if the newest letter alone
    // would give no reason to.
    m_rowsStale = 1;
}
