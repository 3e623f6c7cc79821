/*
 * Runs the guild's parchment screen: it loads and places the buttons, switches between numbered
 * pages, handles their input on each pass and picks what to draw. ShowPage is the centre: it frees
 * the previous page's lists, hides its controls, sets m_page and fills the new page, after which
 * HandlePage and DrawPage choose their work by that number. Handlers report changes and Redraw
 * merely invalidates the area, so drawing happens later. Open leaves no page selected, so ShowPage
 * must follow before anything appears. Joining is sent as a command, and the screen then watches
 * the world for its effect. Auction and contract notifications enter through separate methods that
 * adjust the page in place.
 */
#include "buildings/GuildParchment.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "app/AnimationPopup.h"
#include "buildings/GuildSupport.h"
#include "buildings/ScreenDrawing.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/LoanCommands.h"
#include "events/EventQueue.h"
#include "gamescreen/TextBlockView.h"
#include "sidemenus/BuildingSideMenu.h"
#include "sidemenus/SideMenu_Guild.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Shipyard.h"
#include "world/Town.h"
#include "world/World.h"

// Membership is nothing but residence in the town. An unknown merchant is no member.
bool IsGuildMember(uint32_t town, uint32_t merchant) {
    const CMerchant* m = g_World.GetMerchant(merchant);
    return m && m->IsResidentIn(town);
}

namespace guild {

// Null when the session's index lies outside the merchant table or the table doesn't exist yet, so
// callers test the result.
CMerchant* LocalMerchant() {
    const uint16_t m = g_Session.localMerchantIndex;
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

// Never null, so the result can go straight into a %s; an unknown town or an empty slot gives an
// empty string.
const char* TownName(uint32_t town) {
    const char* name = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    return name ? name : "";
}

bool Hotseat() {
    return g_GameSettings.gameKind == GAMEKIND_HOTSEAT;
}

} // namespace guild

using namespace guild;

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
// Lies above the real pages: Caption has no text for it, so DrawPage paints nothing, and ShowPage
// refuses to go from it to the welcome.
constexpr int32_t kPageNone = 255;

// Pages 0 and 7 are two stages of joining and 2 and 6 two stages of an auction, so each pair
// shares a heading. Null tells DrawPage that the number has no page.
const char* Caption(int32_t page) {
    switch (page) {
    case 0:
    case 7:
        return "Join";
    case 1:
        return "Auctions";
    case 2:
    case 6:
        return "Auction hall";
    case 3:
        return "public convoys";
    case 4:
        return "Members";
    case 5:
        return "discovered trading centres";
    case 8:
        return "Trade Contracts in the Mediterranean";
    default:
        return nullptr;
    }
}

} // namespace

CGuildParchment::CGuildParchment() : CBuildingScreen("Gildeparchment", kBuildingTextureOwner, false, true) {}

CGuildParchment::~CGuildParchment() {
    ReleaseControls();
    FreeBuildingPicture();
}

// The fallback name sits in one static buffer that the next fallback overwrites, so use the result
// at once or copy it.
const char* CGuildParchment::GuildName(uint32_t town) {
    // The second block of the town-name list names the guilds; a list without it names the town.
    const char* listed = town < NAME_TOWN_SLOTS ? g_NameLists.townSecondTextOf[town] : nullptr;
    if (listed && *listed) return listed;
    static char name[96];
    std::snprintf(name, sizeof name, "%s Guild", TownName(town));
    return name;
}

bool CGuildParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    // Loads a style and then swaps just the third text colour. The other two are read back from
    // the button, so they have to be fetched after Load.
    auto button = [](CQuorlenButton& b, int32_t style, const char* caption) {
        b.Load(kButtonFile, style);
        b.SetText(caption);
        b.SetTextColors(b.GetTextColor(), b.GetHighlightColor(), 0xFF404040);
    };
    button(m_join, 4, "join");
    button(m_offer, 4, "offer");
    button(m_register, 4, "Register ship");
    for (CQuorlenButton& b : m_notes)
        button(b, 0, "");
    button(m_shipMinus, 0, "-");
    button(m_shipPlus, 0, "+");
    button(m_bidMinus, 0, "-");
    button(m_bidPlus, 0, "+");
    button(m_memberPrev, 1, "<");
    button(m_memberNext, 1, ">");
    button(m_itemPrev, 0, "<");
    button(m_itemNext, 0, ">");
    // Without a file the picture numbers and the bid box's layout are left as they were, while the
    // buttons and the scrollbar still load from their own files.
    if (file) {
        m_bidBox.Load(file, 4);
        const char* s = m_section;
        // DrawCentres counts on from this number: with 21000 the two charts are 21000 and 21001
        // and the marker is 21002.
        m_idBack = g_IniCache.GetInt(s, "IDBack", 21000, file);
        m_pergament = g_IniCache.GetInt(s, "PergamentID", 32004, file);
        m_crew = g_IniCache.GetInt(s, "CrewID", 0, file);
        m_heart = g_IniCache.GetInt(s, "HerzID", 0, file);
        m_captain = g_IniCache.GetInt(s, "KapitaenID", 0, file);
        m_book = g_IniCache.GetInt(s, "BuchID", 0, file);
        m_hook = g_IniCache.GetInt(s, "HakenID", 0, file);
    }
    // Digits alone, so no sign can be typed, and five of them, enough for the limit of 10000 set
    // in OpenWidgets.
    m_bidBox.SetAllowedChars("0123456789");
    m_bidBox.maxLength = 5;
    m_list.GetScrollbar().Load("./scripts/parchment.ini", 1);
    return true;
}

void CGuildParchment::ReleaseControls() {
    for (CQuorlenButton* b : {&m_join, &m_offer, &m_register, &m_shipMinus, &m_shipPlus, &m_memberPrev,
                              &m_memberNext, &m_bidMinus, &m_bidPlus, &m_itemPrev, &m_itemNext})
        b->Init();
    for (CQuorlenButton& b : m_notes)
        b.Init();
    m_bidBox.Init();
    m_bidBox.GetOwnEntry().Clear();
    FreeLists();
    CBuildingScreen::ReleaseControls();
}

// Puts the controls on the active screen and works out their places from the parchment's current
// position and size. They all start hidden; ShowPage and the page handlers bring up what a page
// needs.
void CGuildParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    auto attach = [&](CDrawable& b) {
        // The search keeps a control from being added twice when the widgets are opened again.
        // Without an active screen the controls are still placed and hidden.
        if (screen && screen->FindChild(&b) < 0) screen->AddChild(&b);
        b.SetVisible(false);
    };
    const int32_t x = m_pos.x, y = m_pos.y, w = m_size.x, h = m_size.y;
    attach(m_join);
    // Below the offer's four lines, where the offer button stands on the auction page.
    m_join.SetPosition(x + (w - m_join.GetWidth()) / 2, y + h - 2 * m_join.GetHeight() - 3, 100);
    attach(m_offer);
    // In a hotseat game the button moves to the middle, 30 pixels lower than the bid box, which
    // stands at half the height plus 120.
    m_offer.SetPosition(x + (w - m_offer.GetWidth()) / 2,
                        Hotseat() ? y + h / 2 + 150 : y + h - 2 * m_offer.GetHeight() - 3, 100);
    const CRynFont* f = GetFont(1);
    // The buttons stand behind the word "Note", so its width is measured in the font used; 30
    // pixels stand in if the font is missing.
    const int32_t noteWidth = f ? f->GetTextWidth("Note") : 30;
    for (int32_t i = 0; i < 4; ++i) {
        attach(m_notes[i]);
        // Rows are 102 pixels apart: 107, 209, 311 and 413 below the parchment's top.
        m_notes[i].SetPosition(x + 255 + noteWidth, y + 107 + 102 * i, 100);
    }
    attach(m_shipMinus);
    m_shipMinus.SetPosition(x + 100, y + h - 100, 100);
    attach(m_shipPlus);
    m_shipPlus.SetPosition(x + w - 100, y + h - 100, 100);
    attach(m_memberPrev);
    m_memberPrev.SetPosition(x + w / 2 - 50 - m_memberPrev.GetWidth(), y + h - 50, 100);
    attach(m_memberNext);
    m_memberNext.SetPosition(x + w / 2 + 50, y + h - 50, 100);
    attach(m_register);
    m_register.SetPosition(x + (w - m_join.GetWidth()) / 2, y + h - 40, 100);
    attach(m_itemPrev);
    m_itemPrev.SetPosition(x + 12, y + 209, 100);
    attach(m_itemNext);
    m_itemNext.SetPosition(x + 374, y + 209, 100);
    attach(m_bidBox);
    // The box is centred, and the minus and plus buttons are set 2 pixels off its left and right
    // edges from the same two values.
    const int32_t bx = x + w / 2 - m_bidBox.GetWidth() / 2, by = y + h / 2 + 120;
    m_bidBox.SetPosition(bx, by, 100);
    m_bidBox.SetLimits(0, 10000);
    m_bidBox.SetValue(0);
    attach(m_bidMinus);
    m_bidMinus.SetPosition(bx - 2 - m_bidMinus.GetWidth(), by, 100);
    attach(m_bidPlus);
    m_bidPlus.SetPosition(bx + m_bidBox.GetWidth() + 2, by, 100);
    // One entry of a list is four lines of font 1; the pages set the real content height.
    const int32_t line = std::max(FontHeight(1), 1);
    // The window is 20 lines high from y + 100, matching ListTop and the clip areas of the list
    // pages; a different height here would also upset the five-entry limit in SetUpScroll.
    m_list.GetScrollbar().Setup(RECT{x + 30, y + 100, x + w - 13, y + 100 + 20 * line}, 20 * line, 4 * line,
                                screen);
    m_list.GetScrollbar().SetVisible(false);
}

// Undoes OpenWidgets. The active screen may no longer be the one the controls were added to, so
// they are taken off the main screen as well.
void CGuildParchment::CloseWidgets() {
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        for (CDrawable* d : std::initializer_list<CDrawable*>{
                 &m_join, &m_offer, &m_register, &m_shipMinus, &m_shipPlus, &m_memberPrev, &m_memberNext,
                 &m_bidMinus, &m_bidPlus, &m_itemPrev, &m_itemNext, &m_bidBox})
            screen->RemoveChild(d);
        for (CQuorlenButton& b : m_notes)
            screen->RemoveChild(&b);
    }
    m_bidBox.KillFocus();
    // Puts the buttons back to normal so that a pressed or highlighted look doesn't survive until
    // the next opening.
    for (CQuorlenButton* b : {&m_join, &m_offer, &m_register, &m_shipMinus, &m_shipPlus, &m_memberPrev,
                              &m_memberNext, &m_bidMinus, &m_bidPlus, &m_itemPrev, &m_itemNext})
        b->SetState(kStateNormal);
    m_list.GetScrollbar().RemoveFromScreen();
}

// Brings the screen to a state without a page. FreeLists empties the member list too, so
// BuildMemberList has to come after it.
void CGuildParchment::Open() {
    CBuildingScreen::Open();
    m_page = kPageNone;
    m_memberCountCache = 255;
    m_hoveredCentre = 0xFFFF;
    FreeLists();
    BuildMemberList();
    for (uint8_t& r : m_registered)
        r = 0;
    m_itemCount = m_itemCursor = m_buildingAuction = 0;
    // The town count is one past the last town and so stands for no town; it is capped at 255 to
    // fit the byte.
    m_resultTown = static_cast<uint8_t>(std::min<uint32_t>(g_World.townCount, 255));
    m_contracts.clear();
}

void CGuildParchment::Close() {
    CBuildingScreen::Close();
    FreeLists();
}

// Called on opening, on closing, between pages and on release, often with nothing left to free.
// Setting the texture handle to 0 after freeing makes the repeat harmless. Pages can't keep a list
// across a change and fill it again in ShowPage.
void CGuildParchment::FreeLists() {
    FreeBuildingPicture();
    m_auctions.clear();
    if (m_mapTexture) ryn_FreeMemoryTexture(m_mapTexture);
    m_mapTexture = 0;
    m_centres.clear();
    m_ships.clear();
    m_members.clear();
    m_convoys.clear();
    m_memberCountCache = 255;
    m_contracts.clear();
}

// Marks the parchment's rectangle as needing paint and returns; nothing is drawn here.
void CGuildParchment::Redraw() {
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CGuildParchment::HideNotes() {
    for (CQuorlenButton& b : m_notes)
        b.SetVisible(false);
}

void CGuildParchment::ShowPage(int32_t page) {
    // The welcome and the results follow only a page of the guild: never a fresh screen's.
    if (page >= 7 && page != 8 && (m_page >= 7 || m_page < 0)) return;
    FreeLists();
    for (CQuorlenButton* b : {&m_register, &m_shipMinus, &m_shipPlus, &m_memberPrev, &m_memberNext})
        b->SetVisible(false);
    m_list.GetScrollbar().SetVisible(false);
    m_shipRegistered = 0;
    for (CQuorlenButton* b : {&m_itemPrev, &m_itemNext}) {
        b->SetVisible(false);
        b->Enable(false);
    }
    m_bidBox.SetVisible(false);
    // m_page still names the old page here and below. Its buttons are also disabled, so a hidden
    // one can't take a click.
    if (m_page == 0 && page != 0) {
        m_join.SetVisible(false);
        m_join.Enable(false);
    }
    if (m_page == 2 && page != 2) {
        m_offer.SetVisible(false);
        m_offer.Enable(false);
        if (Hotseat()) {
            m_bidMinus.SetVisible(false);
            m_bidPlus.SetVisible(false);
        }
    }
    HideNotes();
    m_closeButton.SetVisible(true);
    m_page = page;
    // Top of the popup's text area measured from the parchment's top; -1 leaves the popup as it
    // is. The welcome relies on that: its text stands where the joining offer's text stood.
    int32_t strip = -1;
    switch (page) {
    case 0:
        // An invalid merchant or town gets a fee of 10000 so that m_fee never holds a leftover
        // value; without a merchant, HandleJoin disables the button anyway.
        m_fee = g_Session.localMerchantIndex < g_World.merchantCount && m_town < g_World.townCount
                    ? g_World.towns[m_town].GetGuildFee(g_Session.localMerchantIndex)
                    : 10000;
        m_join.SetVisible(true);
        m_join.Enable(true);
        // DrawPage writes the offer at the same distance of 160 from the bottom, so the two belong
        // together.
        strip = m_size.y - 160;
        break;
    case 1:
        SetUpShipPage();
        // The button's place is in screen coordinates, so the parchment's own y is taken off.
        // Placed at h - 100, the button gives h - 150: 450 on a parchment 600 high.
        strip = m_shipMinus.GetY() - 50 - m_pos.y;
        break;
    case 2:
        SetUpHall();
        strip = 0;
        break;
    case 3:
        SetUpConvoys();
        strip = 0;
        break;
    case 4:
        // FreeLists has just emptied the list made in Open, hence the second build.
        BuildMemberList();
        RefreshMemberCount();
        m_memberPrev.SetVisible(true);
        m_memberNext.SetVisible(true);
        strip = 200;
        break;
    case 5:
        SetUpCentres();
        strip = 300;
        break;
    case 8:
        SetUpContracts();
        strip = 0;
        break;
    default:
        break;
    }
    if (g_pAnimationPopup && strip >= 0) {
        g_pAnimationPopup->SetPictureOnly(false);
        g_pAnimationPopup->SetTextAreaTop(static_cast<uint16_t>(std::max(strip, 0)));
        g_pAnimationPopup->Invalidate();
    }
    Redraw();
}

// The running auction is looked up even while the screen is closed. Both ways of closing return
// before the base class updates, so no page handler works on lists that Close has freed.
void CGuildParchment::Update() {
    m_currentAuction = RunningAuction();
    // Changed only while an auction runs, so the kind of the last one is still known when its
    // results are shown.
    if (m_currentAuction) m_buildingAuction = m_currentAuction->type == EREIGNIS_HAUS_VERSTEIGERUNG;
    if (IsOpen()) {
        if (m_closeButton.WasClicked()) {
            Close();
            return;
        }
        // The view went to another town: the guild closes, and nothing of it runs on.
        if (g_pLightningView && g_pLightningView->GetTownIndex() != m_town) {
            Close();
            return;
        }
        if (m_mapStale && m_page == 5) SetUpCentres();
        // Cleared on the other pages too, since entering page 5 builds the map anew anyway.
        m_mapStale = false;
    }
    CBuildingScreen::Update();
}

// Handles the input of the current page once and asks for a single redraw if anything changed.
void CGuildParchment::HandlePage() {
    bool changed = false;
    switch (m_page) {
    case 0:
        HandleJoin();
        break;
    case 1:
        changed = HandleNotes();
        // The call stands on the left so that it always runs; the other way round, a change in the
        // notes would skip the ships' input.
        changed = HandleShips() || changed;
        break;
    case 2:
        changed = HandleHall();
        break;
    case 3:
        changed = HandleConvoys();
        break;
    case 4:
        changed = HandleMembers();
        break;
    case 5:
        HideNotes();
        if (centresChanged) {
            // Cleared before rebuilding, so each signal causes one rebuild.
            centresChanged = false;
            SetUpCentres();
            changed = true;
        }
        break;
    case 7:
        // The joining command takes effect later, so membership is awaited for a short while. Sent
        // at tick 500, it counts as refused once tick 502 comes without membership.
        if (!IsGuildMember(m_town, g_Session.localMerchantIndex) && g_World.tick > m_joinTick + 1)
            ShowPage(0); // the guild refused him: the offer again
        else if (!m_welcomed && IsGuildMember(m_town, g_Session.localMerchantIndex)) {
            m_welcomed = true;
            changed = true;
        }
        break;
    case 8:
        HideNotes();
        changed = m_list.Update();
        break;
    default:
        break;
    }
    if (changed) Redraw();
}

// Sends the request and moves on to the waiting page; membership itself isn't touched here. The
// fee is the one worked out when the page was opened, the same amount the text names.
void CGuildParchment::HandleJoin() {
    HideNotes();
    const CMerchant* m = LocalMerchant();
    if (!m || m->cash < m_fee) {
        m_join.Enable(false);
        return;
    }
    if (m_join.IsVisible() && m_join.IsEnabled() && m_join.WasClicked()) {
        g_Session.SendCommand(
            MakeJoinGuildCommand(g_Session.localMerchantIndex, m_town, static_cast<uint32_t>(m_fee)));
        if (g_pSideMenu_Guild) g_pSideMenu_Guild->ReleaseButtons();
        // Tick and flag are what page 7 tests, so they are set before the page changes.
        m_joinTick = g_World.tick;
        m_welcomed = false;
        ShowPage(7);
    }
}

// ---- Notifications ----

void CGuildParchment::AddAuctionResult(uint8_t buyer, uint16_t item, uint32_t price, uint8_t town,
                                       bool building) {
    // Keeps the last four results, oldest first. When a fifth comes, A B C D is rotated to B C D
    // A, the count drops to 3 and the new one takes the place of A.
    if (m_resultCount >= 4) {
        std::rotate(m_results, m_results + 1, m_results + 4);
        m_resultCount = 3;
    }
    m_results[m_resultCount++] = GuildResult{buyer, item, static_cast<int32_t>(price)};
    // Kind and town are held once for the whole list, so the newest result sets them for the older
    // ones as well.
    m_resultBuildings = building ? 1 : 0;
    m_resultTown = town;
}

void CGuildParchment::InvalidateIfShown() {
    if (IsVisible() && IsOpen()) Redraw();
}

// Turns the hall into its results page by setting m_page directly. Going through ShowPage would
// free the lists and also skip the set-up, so the offer button is hidden here by hand.
void CGuildParchment::OnAuctionClosed() {
    m_hallNeedsRefresh = 1;
    m_offerShown = 0;
    if (IsOpen() && m_page == 2) {
        m_page = 6;
        m_offer.SetVisible(false);
        if (g_pAnimationPopup) g_pAnimationPopup->OpenCentered();
        Redraw();
    }
}

void CGuildParchment::ResetAuctionView() {
    // Setting the count to zero is enough; the old entries stay in the array until they are
    // overwritten.
    m_resultCount = 0;
    m_hallNeedsRefresh = 0;
    if (IsOpen() && (m_page == 2 || m_page == 6)) {
        if (g_pAnimationPopup) g_pAnimationPopup->OpenCentered();
        Redraw();
    }
}

// The texts are rebuilt on whatever page is open, but the scrollbar is fitted only on page 8,
// because the convoy page uses the same bar. The scroll position is kept, unlike in
// SetUpContracts.
void CGuildParchment::OnContractsChanged() {
    if (!IsOpen()) return;
    m_contracts = BuildContractList(g_Session.localMerchantIndex);
    if (m_page == 8) SetUpScroll(m_contracts.size());
    Redraw();
}

// Draws the heading and then the page's body. The local merchant can be null, so the offer's text
// falls back to empty names.
void CGuildParchment::DrawPage(int32_t dest, int32_t x, int32_t y) {
    const char* caption = Caption(m_page);
    if (!caption) return;
    CTextBlockView::DrawCaption(caption, *this);
    const int32_t left = x + 50, width = m_size.x - 100;
    const CMerchant* m = LocalMerchant();
    char text[512];
    switch (m_page) {
    case 0:
        std::snprintf(
            text, sizeof text,
            "\\f1_The %s would like to greet you, %s %s, as a new member. Are you willing to pay the "
            "admission fee of %i\\C ?",
            GuildName(m_town), m && m->firstNameText ? m->firstNameText : "",
            m && m->familyNameText ? m->familyNameText : "", m_fee);
        ScreenBlock(text, left, y + m_size.y - 160, width);
        break;
    case 7:
        // While the request is still under way, only the heading is drawn; the text comes with the
        // redraw that HandlePage asks for once membership is there.
        if (IsGuildMember(m_town, g_Session.localMerchantIndex)) {
            std::snprintf(
                text, sizeof text,
                "\\f1_The %s welcomes you warm heartedly. The members present are pleased to have %s in "
                "their midst.",
                GuildName(m_town), "such a respected trader");
            ScreenBlock(text, left, y + m_size.y - 160, width);
        }
        break;
    case 1:
        DrawAuctions(dest, x, y);
        break;
    case 2:
        DrawHall(dest, x, y);
        break;
    case 6:
        DrawResults(dest, x, y);
        break;
    case 3:
        DrawConvoys(dest, x, y);
        break;
    case 4:
        DrawMembers(dest, x, y);
        break;
    case 5:
        DrawCentres(dest, x, y);
        break;
    case 8:
        DrawContracts(dest, x, y);
        break;
    default:
        break;
    }
}
