/*
 * Runs the town hall's parchment, which shows one page at a time from a single shared set of
 * buttons and one amount field. Load gives the widgets their styles and captions, and OpenWidgets
 * places them afterwards, since the positions depend on their widths. ShowPage hides them all and
 * resets the page state; from then on HandlePage passes clicks and DrawPage passes drawing to the
 * methods of the current page. The pages share fields such as m_subMode, m_pageMode, m_selected
 * and m_choice with different meanings, so a page must be entered through ShowPage. Gold moves in
 * or out of the coffers by a session command, not by a direct change to the town.
 */
#include "buildings/TownHallParchment.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "app/AnimationPopup.h"
#include "buildings/InfoDialog.h"
#include "buildings/ScreenDrawing.h"
#include "buildings/TownHallText.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueries.h"
#include "events/EventQueue.h"
#include "gamescreen/TextBlockView.h"
#include "sidemenus/SideMenu_TownHall.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
// Indexed by page number, so the order must match the cases in ShowPage, HandlePage and DrawPage
// and the heights in StripHeight.
constexpr const char* kCaptions[kTownHallPages] = {"Notices",        "Outrigger",        "Town info",
                                                   "Hanseatic info", "Council Chamber",  "Town hall cellar",
                                                   "Town Coffers",   "Alderman's office"};

// Both strings carry their own layout codes and go to ScreenBlock as they are.
struct Dish {
    const char* title;
    const char* text;
};
// The length 31 is also written out as the modulus in DishOfTheDay, DishTitle and DishText. A dish
// added here would need those changed too.
const Dish kDishes[31] = {
    {"\\c\\f3_River pike soup",
     "\\c\\f1_Spicy river-pike soup with herbs and vegetables, white wine, cream and egg"},
    {"\\c\\f3_A good lentil stew", "\\c\\f1_Lentil stew with garlic and onions"},
    {"\\c\\f3_Boiled meat with spicy herbs",
     "\\c\\f1_Nourishing bullion with dandelion, stinging nettle, chervil and sorrel"},
    {"\\c\\f3_Turbot baked in herbs", "\\c\\f1_Turbot baked in a bed of herbs with fennel and borage"},
    {"\\c\\f3_Pike fish balls in jelly sauce",
     "\\c\\f1_Tasty pike balls in yellow spicy sauce with thyme, oregano, estragon and a sweet cream"},
    {"\\c\\f3_Char from royal court master cook", "\\c\\f1_Tasty char according to the recipe of a royal "
                                                  "court master cook, with white wine and mushrooms"},
    {"\\c\\f3_Pastry rolls filled with crab flesh",
     "\\c\\f1_Baked pastry rolls, stuffed with crab flesh and a filling consisting of eggs, cheese and "
     "gingerbread"},
    {"\\c\\f3_Saddle of venison roasted on a spit", "\\c\\f1_Saddle of venison brushed with a herb butter of "
                                                    "thyme, rosemary, sage and marjoram, and roasted on "
                                                    "a spit"},
    {"\\c\\f3_A good piece of rabbit",
     "\\c\\f1_Rabbit stew with belly pork cooked in garlic, cloves and red wine"},
    {"\\c\\f3_Rabbit pate",
     "\\c\\f1_Rabbit pate made from young rabbits, strips of bacon and venison's liver"},
    {"\\c\\f3_Leg of lamb", "\\c\\f1_Leg of lamb with bacon and diced parsley"},
    {"\\c\\f3_Filled quail, served with egg pastry",
     "\\c\\f1_Stuffed quail in brandy-sauce, served on egg pastry strips"},
    {"\\c\\f3_Partridge with wine leaves",
     "\\c\\f1_Partridge stuffed with grapes in juniper berry and vine leaves"},
    {"\\c\\f3_Chicken in red wine sauce", "\\c\\f1_Poulard with truffle and mushrooms cooked in red wine"},
    {"\\c\\f3_Chicken pate with a good plum puree", "\\c\\f1_Chicken pate with spicy plum puree"},
    {"\\c\\f3_Stuffed goose with red cabbage",
     "\\c\\f1_Stuffed goose with honey crackling served, served with red cabbage and apple puree"},
    {"\\c\\f3_Filled breast of veal", "\\c\\f1_Breast of veal stuffed with mince and nutmeg"},
    {"\\c\\f3_Beef ribs, served with egg pastry",
     "\\c\\f1_Spicy beef ribs crisply roasted and served on egg pastry strips"},
    {"\\c\\f3_Pagan cake", "\\c\\f1_A beef and apple pate with fresh herbs and garlic"},
    {"\\c\\f3_A fine ox tongue pate",
     "\\c\\f1_Pate made from slices of ox tongue, served with a generous amount of nutmeg and clove"},
    {"\\c\\f3_Lamb roasted on a spit",
     "\\c\\f1_Saddle of lamb roasted on a spit, served with liver and heart, with orange juice poured over"},
    {"\\c\\f3_Roasted mutton in pastry", "\\c\\f1_Roasted mutton with a mint-chevil-lard crust"},
    {"\\c\\f3_Roasted suckling pig with a breadcrumb cake",
     "\\c\\f1_Leg of suckling pig fried in lard, served with crispy breadcrumb cake and various mustards"},
    {"\\c\\f3_Cooked meat with sausage and pickled cabbage",
     "\\c\\f1_A splendid dish of both red and liver sausages, made from freshly slaughtered pigs, around a "
     "knuckle of pork and served with pickled cabbage"},
    {"\\c\\f3_Roast pork served with pickled cabbage", "\\c\\f1_Grilled salt meat, smoked in pine twigs"},
    {"\\c\\f3_A royal meal of eggs", "\\c\\f1_Egg pastry rolls filled with spicy game"},
    {"\\c\\f3_Pancake with cranberry filling",
     "\\c\\f1_Poultry in calvados in a coat of fine pancake pastry, served with cranberry sauce"},
    {"\\c\\f3_Egg ragoue", "\\c\\f1_Egg ragoue a slight hint of mustard note, served on toast"},
    {"\\c\\f3_Mangolds and leeks",
     "\\c\\f1_Mangolds and leeks braised in onion and lard dripping and seasoned with basil"},
    {"\\c\\f3_White cabbage with bacon",
     "\\c\\f1_Steamed white cabbage, served with cubed belly pork and onions"},
    {"\\c\\f3_Fried noodles", "\\c\\f1_Noodles fried in a pan with lard and fresh parsley"}};

} // namespace

using namespace townhall;

CTownHallParchment::CTownHallParchment() : CBuildingScreen("", kBuildingTextureOwner, false, true) {}

CTownHallParchment::~CTownHallParchment() {
    ReleaseControls();
}

// The number given with the button file selects the style, and with it the size that OpenWidgets
// later reads. The confirm button gets no caption here, because its wording depends on the page.
bool CTownHallParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    m_confirm.Load(kButtonFile, 4);
    m_second.Load(kButtonFile, 4);
    m_ok.Load(kButtonFile, 3);
    m_ok.SetText("OK");
    m_yes.Load(kButtonFile, 2);
    m_no.Load(kButtonFile, 2);
    m_yes.SetText("Yes");
    m_yes.SetCheckText("Yes");
    m_no.SetText("No");
    m_no.SetCheckText("No");
    m_yes.SetType(kButtonCheck);
    m_no.SetType(kButtonCheck);
    // The button receives a pointer to a member, so the entry has to live as long as the button
    // uses it. ReleaseControls resets the buttons first and clears these entries afterwards.
    m_yes.SetUserData(&m_yesState);
    m_no.SetUserData(&m_noState);
    static const char* const kCoffers[3] = {"Donate gold", "Take gold", "Last month"};
    for (int32_t i = 0; i < 3; ++i) {
        m_coffers[i].Load(kButtonFile, 4);
        m_coffers[i].SetText(kCoffers[i]);
    }
    static const char* const kSanctions[5] = {"no action", "small fine", "moderate fine", "large fine",
                                              "Blockade"};
    for (int32_t i = 0; i < 5; ++i) {
        // Three of the wide style do not fit side by side on the screen.
        m_sanction[i].Load(kButtonFile, 3);
        m_sanction[i].SetText(kSanctions[i]);
    }
    static const char* const kMotions[4] = {"Enlarge town walls", "Expand military", "Change tax per head",
                                            "Levy extra tax"};
    for (int32_t i = 0; i < 4; ++i) {
        m_motion[i].Load(kButtonFile, 4);
        m_motion[i].SetText(kMotions[i]);
        m_motion[i].SetCheckText(kMotions[i]);
        m_motion[i].SetType(kButtonCheck);
        m_motion[i].SetUserData(&m_motionState[i]);
    }
    for (CQuorlenButton* b : {&m_minus, &m_plus, &m_previous, &m_next})
        b->Load(kButtonFile, 1);
    m_minus.SetText("-");
    m_plus.SetText("+");
    m_previous.SetText("<");
    m_next.SetText(">");
    m_amountMinus.Load(kButtonFile, 0);
    m_amountPlus.Load(kButtonFile, 0);
    m_amountMinus.SetText("-");
    m_amountPlus.SetText("+");
    m_amountMinus.SetType(kButtonPermanent);
    m_amountPlus.SetType(kButtonPermanent);
    if (file) m_amount.Load(file, 4);
    // Only digits can be typed, so the field cannot hold a negative amount, and six of them allow
    // 999999 at most. The limits set by the pages narrow this further.
    m_amount.SetAllowedChars("0123456789");
    m_amount.maxLength = 6;
    return true;
}

// The one list behind adding, hiding, resetting and removing widgets; a new widget missing from it
// would be left out of all four. The close button is not in it, so HideAll leaves that visible.
std::vector<CDrawable*> CTownHallParchment::Widgets() {
    std::vector<CDrawable*> all = {&m_confirm,    &m_second,     &m_yes,        &m_no,         &m_ok,
                                   &m_minus,      &m_plus,       &m_previous,   &m_next,       &m_amountMinus,
                                   &m_amountPlus, &m_coffers[0], &m_coffers[1], &m_coffers[2], &m_amount};
    for (CQuorlenButton& b : m_sanction)
        all.push_back(&b);
    for (CQuorlenButton& b : m_motion)
        all.push_back(&b);
    return all;
}

void CTownHallParchment::ReleaseControls() {
    // The cast is valid because m_amount is the only entry that is not a CQuorlenButton. Another
    // kind of widget added to the list would have to be excluded here as well.
    for (CDrawable* d : Widgets())
        if (d != &m_amount) static_cast<CQuorlenButton*>(d)->Init();
    m_amount.Init();
    m_amount.GetOwnEntry().Clear();
    m_yesState.Clear();
    m_noState.Clear();
    for (CTextEntry& e : m_motionState)
        e.Clear();
    m_ships.clear();
    CBuildingScreen::ReleaseControls();
}

// Puts the widgets on the active screen, hidden, and places them relative to the parchment. It has
// to run again if the parchment moves or changes size, as the positions are absolute.
void CTownHallParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    for (CDrawable* d : Widgets()) {
        // A negative result means the widget is not on the screen yet; the test keeps it from
        // being added twice when the parchment opens again.
        if (screen && screen->FindChild(d) < 0) screen->AddChild(d);
        d->SetVisible(false);
    }
    const int32_t left = m_pos.x, top = m_pos.y, width = m_size.x, height = m_size.y;
    const int32_t middle = left + width / 2;
    m_confirm.SetPosition(left + (width - m_confirm.GetWidth()) / 2, top + 450, 100);
    // Centres the button vertically around the middle between offset 450 and the lower edge,
    // measured at its top: a height of 600 gives 525.
    m_second.SetPosition(left + (width - m_second.GetWidth()) / 2, top + (height + 450) / 2, 100);
    const int32_t sw = m_sanction[0].GetWidth();
    // Three buttons in a row leave four equal gaps: a width of 480 and buttons of 120 give 30
    // each. The lower row uses only the outer two places.
    const int32_t gap = (width - 3 * sw) / 4;
    // Two rows of fines, 26 apart so that buttons of 24 pixels do not overlap.
    m_sanction[0].SetPosition(left + gap, top + 426, 100);
    m_sanction[1].SetPosition(left + (width - sw) / 2, top + 426, 100);
    m_sanction[2].SetPosition(left + width - gap - sw, top + 426, 100);
    m_sanction[3].SetPosition(left + gap, top + 452, 100);
    m_sanction[4].SetPosition(left + width - gap - sw, top + 452, 100);
    m_minus.SetPosition(left + 50, top + 388, 100);
    m_plus.SetPosition(left + width - m_plus.GetWidth() - 50, top + 388, 100);
    m_previous.SetPosition(middle - 90 - m_previous.GetWidth(), top + 450, 100);
    m_next.SetPosition(middle + 90, top + 450, 100);
    // Both buttons have the same style, so with equal widths the offsets 58 and 50 leave 8 pixels
    // between them and 50 to the right edge.
    m_yes.SetPosition(left + width - 2 * m_yes.GetWidth() - 58, top + 386, 100);
    m_no.SetPosition(left + width - m_no.GetWidth() - 50, top + 386, 100);
    m_amount.SetPosition(left + width / 4 - m_amount.GetWidth() / 2, top + 450, 100);
    m_amountMinus.SetPosition(m_amount.GetX() - 2 - m_amountMinus.GetWidth(), m_amount.GetY(), 100);
    // The 21 pixels between field and plus button make room for the coin that DrawCoffers paints
    // there.
    m_amountPlus.SetPosition(m_amount.GetX() + m_amount.GetWidth() + 21, m_amount.GetY(), 100);
    m_coffers[0].SetPosition(left + (width / 2 - m_coffers[0].GetWidth()) / 2, top + 450, 100);
    // Centres the button on three quarters of the width, as the one before is centred on one
    // quarter. With a width of 480 and a button of 100 it starts at 310 and its middle is at 360.
    m_coffers[1].SetPosition(left + (width / 2 + width - m_coffers[1].GetWidth()) / 2, top + 450, 100);
    m_coffers[2].SetPosition(left + (width - m_coffers[2].GetWidth()) / 2, top + 418, 100);
    m_ok.SetPosition(left + (width / 2 + width - m_ok.GetWidth()) / 2, top + 450, 100);
    for (int32_t i = 0; i < 4; ++i)
        m_motion[i].SetPosition(left + (width - m_motion[i].GetWidth()) / 2, top + 340 + 24 * i, 100);
}

void CTownHallParchment::CloseWidgets() {
    const std::vector<CDrawable*> widgets = Widgets();
    // The active screen may no longer be the one the widgets were added to, so they are taken off
    // the main screen as well. A pointer left behind there would keep the widgets in a screen that
    // no longer shows the parchment.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (screen)
            for (CDrawable* d : widgets)
                screen->RemoveChild(d);
    // Without this the amount field could keep the keyboard after it is gone from the screen.
    m_amount.KillFocus();
    m_confirm.SetState(kStateNormal);
}

void CTownHallParchment::Open() {
    CBuildingScreen::Open();
    const CTown* t = g_World.GetTown(m_town);
    // A treasury below zero, or a missing town, gives an upper limit of 0, so the range is never
    // reversed.
    m_amount.SetLimits(0, t ? std::max(t->treasury, 0) : 0);
    m_amount.SetValue(0);
    // With no cursor the first search in DrawNotices starts at position 0.
    m_cursor = kNoNotice;
    m_terms = OutriggerTerms{};
    // DrawOutrigger compares the newly computed requirement with this one, so a nonzero
    // requirement asks for a redraw the first time.
    m_terms.required = 0;
    // The League's task offers are brought up to date at every visit.
    g_World.AssignAldermanTask();
}

void CTownHallParchment::Close() {
    m_amount.KillFocus();
    m_ships.clear();
    CBuildingScreen::Close();
}

void CTownHallParchment::InvalidateIfShown() {
    if (IsVisible()) Redraw();
}

// The stored tick is what Update compares with the current one, so any redraw also restarts the
// wait for the daily one.
void CTownHallParchment::Redraw() {
    m_lastRedraw = g_World.tick;
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CTownHallParchment::HideAll() {
    for (CDrawable* d : Widgets())
        d->SetVisible(false);
}

// The amount field, its two buttons and OK also serve the coffers page; hiding them here affects
// both uses.
void CTownHallParchment::HideMotionWidgets() {
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_amount, &m_amountMinus, &m_amountPlus, &m_ok})
        d->SetVisible(false);
    for (CQuorlenButton& b : m_motion)
        b.SetVisible(false);
}

uint16_t CTownHallParchment::StripHeight(int32_t page, bool councilTown, bool head) {
    static const uint16_t kStrip[kTownHallPages] = {236, 200, 168, 200, 212, 380, 160, 212};
    if (page < 0 || page >= kTownHallPages) return 0;
    // Only the town info page has more than one height. A council town uses the table's 168;
    // elsewhere it is 312 for the head of the town and 408 for everyone else. An unknown page
    // gives 0.
    if (page == 2 && !councilTown) return head ? 312 : 408;
    return kStrip[page];
}

// Equality alone is not enough: lordMayor can also hold a number that stands for no merchant,
// which HeadSentence handles separately. The second test makes sure the local index is a real
// merchant.
bool CTownHallParchment::IsLocalMayor() const {
    const CTown* t = g_World.GetTown(m_town);
    return t && t->lordMayor == g_Session.localMerchantIndex &&
           g_Session.localMerchantIndex < g_World.merchantCount;
}

// Either of the two siege flags counts. HandleCoffers uses this to stop withdrawals.
bool CTownHallParchment::IsBesieged() const {
    const CTown* t = g_World.GetTown(m_town);
    return t && (t->flags & (TOWN_BESIEGED | TOWN_BESIEGED_LAND)) != 0;
}

void CTownHallParchment::SetStrip(uint16_t height) {
    if (!g_pAnimationPopup) return;
    g_pAnimationPopup->SetTextAreaTop(height);
    g_pAnimationPopup->SetPictureOnly(false);
    g_pAnimationPopup->Invalidate();
}

// Switches to a page; any number out of range means no page. Widgets are only hidden here, and the
// page's own handler or drawing shows those it needs. Calling it for the page already open starts
// that page afresh.
void CTownHallParchment::ShowPage(int32_t page) {
    m_page = page >= 0 && page < kTownHallPages ? page : kNoPage;
    m_closeButton.SetVisible(true);
    HideAll();
    for (CQuorlenButton& b : m_motion)
        b.SetChecked(false);
    // These resets must come before the switch, because the town info page sets m_choice itself.
    m_choice = 0;
    m_result = 0;
    m_shownOutrigger = 0xFFFF;
    m_lastRedraw = g_World.tick;
    const CTown* t = g_World.GetTown(m_town);
    const bool council = t && (t->flags & kCouncilTownFlags);
    const uint16_t local = g_Session.localMerchantIndex;
    switch (m_page) {
    case 0:
        m_confirm.SetText("Accept order");
        break;
    case 1:
        m_selectedShip = 0xFFFF;
        break;
    case 2:
        // A council town starts in mode 0 and any other in mode 2; only the council town goes on
        // to set up the yes and no buttons.
        m_subMode = council ? 0 : 2;
        m_selected = kNoPick;
        m_pageMode = 0;
        m_motionMade = 0;
        if (council) {
            const CMerchant* m = MerchantAt(local);
            // The two buttons start from the merchant's present candidacy and are set as
            // opposites, so exactly one of them is checked.
            m_choice = m && m->electionCandidate ? 1 : 0;
            m_yes.SetChecked(m_choice != 0);
            m_no.SetChecked(m_choice == 0);
            m_confirm.SetText("Make offer");
        }
        break;
    case 4:
        m_hover = m_selected = kNoPick;
        std::fill(std::begin(m_tallies), std::end(m_tallies), 0);
        m_voteState = kVoteNone;
        m_pageMode = 0;
        break;
    case 6:
        m_subMode = kCoffersThisMonth;
        m_confirm.SetText("Confirm");
        break;
    case 7:
        // Mode 0 is for the local merchant when he is alderman, mode 1 for everybody else. The
        // comparison with merchantCount rules out an index that matches but belongs to no
        // merchant.
        m_pageMode = g_World.alderman == local && local < g_World.merchantCount ? 0 : 1;
        m_hover = kNoPick;
        // Mode 1 starts with entry 0 selected; mode 0 starts with nothing selected until a row is
        // clicked.
        m_selected = m_pageMode == 1 ? 0 : kNoPick;
        m_lastTaskKind = 0;
        m_listed.clear();
        break;
    default:
        break;
    }
    // With no page open the strip keeps its last height.
    if (m_page >= 0) SetStrip(StripHeight(m_page, council, t && t->lordMayor == local));
    Redraw();
}

// Clearing the low byte leaves the day: ticks 0x1300 and 0x13FF count as the same day, 0x12FF and
// 0x1300 as different ones.
void CTownHallParchment::Update() {
    CBuildingScreen::Update();
    // A page that changed what it shows asks for one whole redraw; besides, once a game day.
    if (m_lastRedraw == 0 || (g_World.tick & ~0xFFu) > (m_lastRedraw & ~0xFFu)) Redraw();
}

// Pages 3 and 5 only show text, so they have no case here.
void CTownHallParchment::HandlePage() {
    switch (m_page) {
    case 0:
        HandleNotices();
        break;
    case 1:
        HandleOutrigger();
        break;
    case 2:
        HandleTownInfo();
        break;
    case 4:
        HandleChamber();
        break;
    case 6:
        HandleCoffers();
        break;
    case 7:
        HandleAldermansOffice();
        break;
    default:
        break;
    }
}

// Finds the list row under the mouse for the two pages that have lists, after the base class has
// seen the event. Moving only changes the highlight; a left click also selects.
void CTownHallParchment::OnMouseEvent(POINT pt, int32_t code) {
    CBuildingScreen::OnMouseEvent(pt, code);
    const bool click = code == kMouseLeftDown;
    const int32_t left = m_pos.x + 25, right = m_pos.x + m_size.x - 25;
    int32_t rows = 0, perRow = kTextRow;
    if (m_page == 4 && m_confirm.IsVisible()) {
        // The number of rows depends on the vote in progress; 0 rows makes every position count as
        // outside.
        rows = m_pageMode == kVoteAlderman                               ? 4
               : (m_pageMode == kVoteDiet || m_pageMode == kVoteCouncil) ? 3
                                                                         : 0;
    } else if (m_page == 7 && m_pageMode == 0) {
        rows = static_cast<int32_t>(m_listed.size());
        // Each task takes up two lines of text, so the clickable height is doubled to match.
        perRow = 2 * kTextRow;
    } else {
        return;
    }
    const bool inside =
        rows > 0 && pt.x > left && pt.x < right && pt.y > m_listTop && pt.y < m_listTop + rows * perRow;
    // With a list top of 300 and rows of 40, a pointer at 345 gives (345 - 300) / 40 = row 1.
    // Outside the list the row is kNoPick, which must stay distinct from any real row number.
    const uint8_t row = inside ? static_cast<uint8_t>((pt.y - m_listTop) / perRow) : kNoPick;
    // The redraw is requested only when the row changes, not for every movement within it.
    if (row != m_hover) {
        m_hover = row;
        Redraw();
    }
    if (!click) return;
    // A click outside the rows clears the selection and disables the confirm button with it.
    m_selected = row;
    m_confirm.Enable(inside);
    if (m_page == 7) Dirty();
    Redraw();
}

// Turns one month's accounts into the rows on the page, in the order of the labels in DrawCoffers.
// Expenses are stored as positive numbers and change sign here. Row 2 is a net figure: 500 in
// entry 3 and 200 in entry 9 show as 300.
void CTownHallParchment::CofferRows(const int32_t c[], int32_t rows[kCofferRows]) {
    rows[0] = c[0] + c[1];
    rows[1] = c[2];
    rows[2] = c[3] - c[9];
    rows[3] = -c[5];
    rows[4] = -c[6];
    rows[5] = -c[7];
    rows[6] = -c[8];
    rows[7] = -c[10];
}

// Runs the coffers page as four modes: two for looking at a month, one for donating and one for
// taking. It also decides which buttons show and keeps the figures that DrawCoffers prints, so it
// has to run while the page is open.
void CTownHallParchment::HandleCoffers() {
    CTown* t = g_World.GetTown(m_town);
    if (!t) return;
    const uint16_t local = g_Session.localMerchantIndex;
    const CMerchant* m = MerchantAt(local);
    // A siege can begin while the amount is being entered; the page then falls back to the current
    // month.
    if (IsBesieged() && m_subMode == kCoffersTake) {
        m_subMode = kCoffersThisMonth;
        Redraw();
    }
    const bool mayor = IsLocalMayor();
    const bool browsing = m_subMode == kCoffersThisMonth || m_subMode == kCoffersLastMonth;
    for (CQuorlenButton& b : m_coffers)
        b.SetVisible(browsing);
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_amount, &m_amountMinus, &m_amountPlus, &m_ok})
        d->SetVisible(!browsing);
    if (browsing) {
        m_coffers[0].Enable(mayor);
        m_coffers[1].Enable(mayor && !IsBesieged());
        m_coffers[2].Enable(mayor);
        m_coffers[2].SetText(m_subMode == kCoffersLastMonth ? "This month" : "Last month");
        if (m_coffers[2].WasClicked()) {
            // Subtracting from 3 swaps the two month modes, which works only as long as their
            // values add up to 3.
            m_subMode = static_cast<uint16_t>(3 - m_subMode);
            Redraw();
        } else if (m_coffers[0].WasClicked()) {
            m_subMode = kCoffersDonate;
            // Without a merchant, or with negative cash, the limit is 0; at the other end it stops
            // at kCofferLimit.
            m_amount.SetLimits(0, std::clamp(m ? m->cash : 0, 0, kCofferLimit));
            m_amount.SetValue(0);
            Redraw();
        } else if (m_coffers[1].WasClicked()) {
            m_subMode = kCoffersTake;
            m_amount.SetLimits(0, std::clamp(t->treasury, 0, kCofferLimit));
            m_amount.SetValue(0);
            Redraw();
        }
    }
    int32_t rows[kCofferRows];
    // Every mode but last month's shows the current month, so the figures stay in view while an
    // amount is entered.
    CofferRows(m_subMode == kCoffersLastMonth ? t->lastMonth : t->thisMonth, rows);
    // The values are computed on each pass but copied only when one differs, which avoids a redraw
    // when nothing has changed.
    if (!std::equal(rows, rows + kCofferRows, m_cofferValues)) {
        std::copy(rows, rows + kCofferRows, m_cofferValues);
        Redraw();
    }
    if (m_subMode != kCoffersDonate && m_subMode != kCoffersTake) return;
    // Worked out afresh on each pass, because cash and treasury can change while the field is
    // open. An amount that has become too high is lowered to the new limit.
    const int32_t most = m_subMode == kCoffersDonate ? std::clamp(m ? m->cash : 0, 0, kCofferLimit)
                                                     : std::clamp(t->treasury, 0, kCofferLimit);
    m_amount.SetLimits(0, most);
    if (m_amount.GetValue() > most) m_amount.SetValue(most);
    // Both steps are clamped, so the last one may be shorter than kCofferStep and end exactly at 0
    // or at the limit.
    if (m_amountMinus.WasClicked()) m_amount.SetValue(std::max(m_amount.GetValue() - kCofferStep, 0));
    if (m_amountPlus.WasClicked()) m_amount.SetValue(std::min(m_amount.GetValue() + kCofferStep, most));
    m_amountMinus.Enable(m_amount.GetValue() > 0);
    m_amountPlus.Enable(m_amount.GetValue() < most);
    m_ok.Enable(mayor);
    if (m_ok.WasClicked()) {
        const int32_t v = m_amount.GetValue();
        // An amount of 0 sends nothing, but OK still leads back to the monthly view.
        if (mayor && v > 0)
            g_Session.SendCommand(MakeTownTreasuryCommand(local, m_town, m_subMode == kCoffersDonate, v));
        m_subMode = kCoffersThisMonth;
        if (g_pSideMenu_TownHall) g_pSideMenu_TownHall->ReleaseButtons();
        Redraw();
    }
}

// Depends only on town and day, so it needs no stored state. Town 4 on day 10 gives 2 + 4 + 10 * 5
// = 56, and 56 % 31 = dish 25. Each day moves on by town + 1; since 31 is prime, a town numbered
// below 30 serves every dish once in 31 days.
uint32_t CTownHallParchment::DishOfTheDay(uint32_t town, uint32_t tick) {
    return (town / 2 + town + ((tick / 256) % 31) * (town + 1)) % 31;
}

// The remainder keeps any number inside the table.
const char* CTownHallParchment::DishTitle(uint32_t dish) {
    return kDishes[dish % 31].title;
}

const char* CTownHallParchment::DishText(uint32_t dish) {
    return kDishes[dish % 31].text;
}

std::string CTownHallParchment::HeadSentence(uint8_t town) {
    const CTown* t = g_World.GetTown(town);
    if (!t) return {};
    const bool council = (t->flags & kCouncilTownFlags) != 0;
    // A merchant in office has his name texts refreshed before they are read, so this query does
    // write to the merchant. If MerchantAt finds nobody, the name comes from the town's own
    // council lists below.
    if (CMerchant* m = MerchantAt(t->lordMayor)) {
        m->UpdateFirstName();
        m->UpdateFamilyName();
        const char* format = council ? (m->male ? "\\f1_Lord Mayor of %s is %s %s %s %s."
                                                : "\\f1_Lady Mayoress of %s is %s %s %s %s.")
                                     : (m->male ? "\\f1_The Town Manager of %s is %s %s %s %s."
                                                : "\\f1_The Town Manageress of  %s is %s %s %s %s.");
        return Format(format, TownName(town), "the", InfoRankAdjective(m->GetRank()),
                      SafeText(m->firstNameText), SafeText(m->familyNameText));
    }
    // Numbers counting down from 255 map to the four council names: 255 gives entry 0, 254 entry 1
    // and 251 entry 0 again.
    const uint8_t k = static_cast<uint8_t>((255 - t->lordMayor) % 4);
    return Format("\\f1_Lord Mayor of %s is %s %s %s %s.", TownName(town), "the",
                  InfoRankAdjective(t->GetMayorRank(t->lordMayor)),
                  g_NameLists.GetFirstName(t->councilFirstNames[k]),
                  g_NameLists.GetFamilyName(t->councilFamilyNames[k]));
}

// Follows the same two paths as HeadSentence: a merchant's own name if the alderman is one,
// otherwise name numbers supplied by the world. If the seat's town cannot be found, rank 0 is used
// for the adjective.
std::string CTownHallParchment::AldermanSentence() {
    const uint8_t seat = g_World.aldermanSeatTown;
    if (CMerchant* m = MerchantAt(g_World.alderman)) {
        m->UpdateFirstName();
        m->UpdateFamilyName();
        return Format("\\f1_Alderman of the Hanseatic League is %s %s %s %s from %s.", "the",
                      InfoRankAdjective(m->GetRank()), SafeText(m->firstNameText),
                      SafeText(m->familyNameText), TownName(seat));
    }
    uint8_t first = 0, family = 0;
    g_World.GetAldermanNameIndices(first, family);
    const CTown* t = g_World.GetTown(seat);
    return Format("\\f1_Alderman of the Hanseatic League is %s %s %s %s from %s.", "the",
                  InfoRankAdjective(t ? t->GetMayorRank(g_World.alderman) : 0),
                  g_NameLists.GetFirstName(first), g_NameLists.GetFamilyName(family), TownName(seat));
}

// Draws the caption and then the current page. Some pages also change state or widgets while
// drawing, DrawNotices and DrawOutrigger among them, so this is more than output.
void CTownHallParchment::DrawPage(int32_t dest, int32_t x, int32_t y) {
    if (m_page < 0 || m_page >= kTownHallPages) return;
    // A town without a council has no chamber: not even the caption.
    if (m_page == 4 && !IsCouncilTown(m_town)) return;
    CTextBlockView::DrawCaption(kCaptions[m_page], *this);
    switch (m_page) {
    case 0:
        DrawNotices(x, y);
        break;
    case 1:
        DrawOutrigger(x, y);
        break;
    case 2:
        DrawTownInfo(x, y);
        break;
    case 3:
        DrawHanseInfo(x, y);
        break;
    case 4:
        DrawChamber(x, y);
        break;
    case 5:
        DrawCellar(x, y);
        break;
    case 6:
        DrawCoffers(dest, x, y);
        break;
    case 7:
        DrawAldermansOffice(x, y);
        break;
    default:
        break;
    }
}

void CTownHallParchment::DrawCellar(int32_t x, int32_t y) {
    const int32_t left = x + 50, width = m_size.x - 100;
    int32_t at =
        ScreenBlock("\\c\\f3_Especially recommended today in the town hall cellar", left, y + 362, width);
    // The dish follows the current tick at each draw; the daily redraw from Update is what brings
    // the new one onto an open page.
    const uint32_t dish = DishOfTheDay(m_town, g_World.tick);
    at = ScreenBlock(DishTitle(dish), left, at + 16, width);
    ScreenBlock(DishText(dish), left, at, width);
}

// Prints the values HandleCoffers left in m_cofferValues, so that method must have run since the
// page or month changed. Only the treasury is read from the town directly.
void CTownHallParchment::DrawCoffers(int32_t /*dest*/, int32_t x, int32_t y) {
    const CTown* t = g_World.GetTown(m_town);
    if (!t) return;
    const int32_t left = x + 50, width = m_size.x - 100;
    const GameDate today = GetDateFromTick(g_World.tick);
    int32_t at =
        ScreenBlock(m_subMode == kCoffersLastMonth
                        ? std::string("\\c\\f0_Balance from last Month").c_str()
                        : Format("\\c\\f0_Balance from 1st %s to date", MonthName(today.month)).c_str(),
                    left, y + 160, width) +
        16;
    // The order must match the rows filled by CofferRows, as both are read with the same index.
    static const char* const kLabels[kCofferRows] = {"\\f1_Personal and land taxes",
                                                     "\\f1_Extra taxes",
                                                     "\\f1_Donations and withdrawals",
                                                     "\\f1_Upkeep of the town guard",
                                                     "\\f1_Building costs for walls and towers",
                                                     "\\f1_Outrigger ships",
                                                     "\\f1_Sieges",
                                                     "\\f1_Other"};
    int32_t total = 0;
    for (int32_t i = 0; i < kCofferRows; ++i) {
        const int32_t v = m_cofferValues[i];
        // The total is the sum of the rows shown, the month's net change. It is separate from the
        // available sum, which is the treasury itself.
        total += v;
        ScreenBlock(kLabels[i], left, at, width);
        // Label and amount are drawn at the same height, and only this second call moves on to the
        // next line. A plus is added for gains; a loss brings its own minus sign, and 0 has none.
        at = ScreenBlock(Format("\\r\\f1_%s%d\\C", v > 0 ? "+" : "", v).c_str(), left, at, width);
    }
    at += 16;
    ScreenBlock("\\f0_Total", left, at, width);
    at = ScreenBlock(Format("\\r\\f0_%s%d\\C", total > 0 ? "+" : "", total).c_str(), left, at, width) + 16;
    ScreenBlock("\\f0_Available", left, at, width);
    at = ScreenBlock(Format("\\r\\f0_%d\\C", t->treasury).c_str(), left, at, width) + 16;
    if (m_subMode == kCoffersDonate)
        ScreenBlock("How much of your wealth would you like to donate to the town's coffers?", left, at,
                    width);
    else if (m_subMode == kCoffersTake)
        ScreenBlock(
            "Remember that a negative donation won't improve your standing in the town when it comes to "
            "the month end figures.",
            left, at, width);
    // The field is visible only while donating or taking, so the coin beside it follows the field
    // instead of testing the mode again.
    if (m_amount.IsVisible())
        ScreenPicture(CoinSymbol(), 0, m_amount.GetX() + m_amount.GetWidth() + 2, m_amount.GetY());
}
