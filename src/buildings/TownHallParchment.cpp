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
constexpr uint32_t kCouncilTownFlags = 0xE0;
constexpr const char* kCaptions[kTownHallPages] = {"Notices",        "Outrigger",        "Town info",
                                                   "Hanseatic info", "Council Chamber",  "Town hall cellar",
                                                   "Town Coffers",   "Alderman's office"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

struct Dish {
    const char* title;
    const char* text;
};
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

CMerchant* MerchantAt(uint32_t m) {
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

const char* SafeText(const char* s) {
    return s ? s : "";
}

const char* TownName(uint32_t town) {
    return town < NAME_TOWN_SLOTS ? SafeText(g_NameLists.townNameOf[town]) : "";
}

std::string Format(const char* format, auto... args) {
    char text[768];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

CTownHallParchment::CTownHallParchment() : CBuildingScreen("", 0, false, true) {}

CTownHallParchment::~CTownHallParchment() {
    ReleaseControls();
}

bool CTownHallParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    m_confirm.Load(kButtonFile, 4);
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
    m_yes.SetUserData(&m_yesState);
    m_no.SetUserData(&m_noState);
    static const char* const kCoffers[3] = {"Donate gold", "Take gold", "Last month"};
    for (int32_t i = 0; i < 3; ++i) {
        m_coffers[i].Load(kButtonFile, 4);
        m_coffers[i].SetText(kCoffers[i]);
    }
    m_amountMinus.Load(kButtonFile, 0);
    m_amountPlus.Load(kButtonFile, 0);
    m_amountMinus.SetText("-");
    m_amountPlus.SetText("+");
    m_amountMinus.SetType(kButtonPermanent);
    m_amountPlus.SetType(kButtonPermanent);
    if (file) m_amount.Load(file, 4);
    m_amount.SetAllowedChars("0123456789");
    m_amount.maxLength = 6;
    return true;
}

void CTownHallParchment::ReleaseControls() {
    for (CQuorlenButton* b : {&m_confirm, &m_yes, &m_no, &m_ok, &m_amountMinus, &m_amountPlus, &m_coffers[0],
                              &m_coffers[1], &m_coffers[2]})
        b->Init();
    m_amount.Init();
    m_amount.GetOwnEntry().Clear();
    m_yesState.Clear();
    m_noState.Clear();
    CBuildingScreen::ReleaseControls();
}

void CTownHallParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    CDrawable* widgets[] = {&m_confirm,    &m_yes,        &m_no,         &m_ok,         &m_amountMinus,
                            &m_amountPlus, &m_coffers[0], &m_coffers[1], &m_coffers[2], &m_amount};
    for (CDrawable* d : widgets) {
        if (screen && screen->FindChild(d) < 0) screen->AddChild(d);
        d->SetVisible(false);
    }
    const int32_t left = m_pos.x, top = m_pos.y, width = m_size.x, height = m_size.y;
    (void)height;
    m_confirm.SetPosition(left + (width - m_confirm.GetWidth()) / 2, top + 450, 100);
    m_yes.SetPosition(left + width - 2 * m_yes.GetWidth() - 58, top + 386, 100);
    m_no.SetPosition(left + width - m_no.GetWidth() - 50, top + 386, 100);
    m_amount.SetPosition(left + width / 4 - m_amount.GetWidth() / 2, top + 450, 100);
    m_amountMinus.SetPosition(m_amount.GetX() - 2 - m_amountMinus.GetWidth(), m_amount.GetY(), 100);
    m_amountPlus.SetPosition(m_amount.GetX() + m_amount.GetWidth() + 21, m_amount.GetY(), 100);
    m_coffers[0].SetPosition(left + (width / 2 - m_coffers[0].GetWidth()) / 2, top + 450, 100);
    m_coffers[1].SetPosition(left + (width / 2 + width - m_coffers[1].GetWidth()) / 2, top + 450, 100);
    m_coffers[2].SetPosition(left + (width - m_coffers[2].GetWidth()) / 2, top + 418, 100);
    m_ok.SetPosition(left + (width / 2 + width - m_ok.GetWidth()) / 2, top + 450, 100);
}

void CTownHallParchment::CloseWidgets() {
    CDrawable* widgets[] = {&m_confirm,    &m_yes,        &m_no,         &m_ok,         &m_amountMinus,
                            &m_amountPlus, &m_coffers[0], &m_coffers[1], &m_coffers[2], &m_amount};
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (screen)
            for (CDrawable* d : widgets)
                screen->RemoveChild(d);
    m_amount.KillFocus();
    m_confirm.SetState(kStateNormal);
}

void CTownHallParchment::Open() {
    CBuildingScreen::Open();
    const CTown* t = g_World.GetTown(m_town);
    m_amount.SetLimits(0, t ? std::max(t->treasury, 0) : 0);
    m_amount.SetValue(0);
    m_voted = 0;
    // The League's task offers are brought up to date at every visit.
    g_World.AssignAldermanTask();
}

void CTownHallParchment::Close() {
    m_amount.KillFocus();
    CBuildingScreen::Close();
}

void CTownHallParchment::InvalidateIfShown() {
    if (IsVisible()) Redraw();
}

void CTownHallParchment::Redraw() {
    m_lastRedraw = g_World.tick;
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CTownHallParchment::HideAll() {
    for (CDrawable* d :
         std::initializer_list<CDrawable*>{&m_confirm, &m_yes, &m_no, &m_ok, &m_amountMinus, &m_amountPlus,
                                           &m_coffers[0], &m_coffers[1], &m_coffers[2], &m_amount})
        d->SetVisible(false);
}

uint16_t CTownHallParchment::StripHeight(int32_t page, bool councilTown, bool head) {
    static const uint16_t kStrip[kTownHallPages] = {236, 200, 168, 200, 212, 380, 160, 212};
    if (page < 0 || page >= kTownHallPages) return 0;
    if (page == 2 && !councilTown) return head ? 312 : 408;
    return kStrip[page];
}

bool CTownHallParchment::IsLocalMayor() const {
    const CTown* t = g_World.GetTown(m_town);
    return t && t->lordMayor == g_Session.localMerchantIndex &&
           g_Session.localMerchantIndex < g_World.merchantCount;
}

bool CTownHallParchment::IsBesieged() const {
    const CTown* t = g_World.GetTown(m_town);
    return t && (t->flags & (TOWN_BESIEGED | TOWN_BESIEGED_LAND)) != 0;
}

void CTownHallParchment::ShowPage(int32_t page) {
    m_page = page >= 0 && page < kTownHallPages ? page : kNoPage;
    m_closeButton.SetVisible(true);
    HideAll();
    m_choice = 0;
    m_lastRedraw = g_World.tick;
    const CTown* t = g_World.GetTown(m_town);
    const bool council = t && (t->flags & kCouncilTownFlags);
    const uint16_t local = g_Session.localMerchantIndex;
    switch (m_page) {
    case 0:
        m_confirm.SetText("Accept order");
        break;
    case 2:
        m_subMode = council ? 0 : 2;
        if (council) {
            const CMerchant* m = MerchantAt(local);
            m_choice = m && m->electionCandidate ? 1 : 0;
            m_yes.SetChecked(m_choice != 0);
            m_no.SetChecked(m_choice == 0);
            m_confirm.SetText("Make offer");
        }
        break;
    case 4:
        m_confirm.SetText("Cast vote");
        // Yes and no start unchecked: a click is the vote.
        m_yes.SetChecked(false);
        m_no.SetChecked(false);
        break;
    case 6:
        m_subMode = kCoffersThisMonth;
        m_confirm.SetText("Confirm");
        break;
    default:
        break;
    }
    if (g_pAnimationPopup && m_page >= 0) {
        g_pAnimationPopup->SetTextAreaTop(StripHeight(m_page, council, t && t->lordMayor == local));
        g_pAnimationPopup->SetPictureOnly(false);
        g_pAnimationPopup->Invalidate();
    }
    Redraw();
}

void CTownHallParchment::Update() {
    CBuildingScreen::Update();
    // The whole screen is drawn anew once a game day.
    if ((g_World.tick & ~0xFFu) > (m_lastRedraw & ~0xFFu)) Redraw();
}

void CTownHallParchment::HandlePage() {
    switch (m_page) {
    case 2:
        HandleTownInfo();
        break;
    case 4:
        HandleChamber();
        break;
    case 6:
        HandleCoffers();
        break;
    default:
        break;
    }
}

void CTownHallParchment::HandleTownInfo() {
    const CTown* t = g_World.GetTown(m_town);
    if (!t || m_subMode != 0) return;
    const uint16_t local = g_Session.localMerchantIndex;
    const CMerchant* m = MerchantAt(local);
    const bool home = m && m->homeTown == m_town;
    m_yes.SetVisible(home);
    m_no.SetVisible(home);
    if (!home) return;
    // Yes and no behave as a pair; each change of mind is posted once.
    const bool yes = m_yes.IsChecked(), no = m_no.IsChecked();
    if (yes && no) {
        m_choice = m_choice ? 0 : 1;
        (m_choice ? m_no : m_yes).SetChecked(false);
        g_Session.SendCommand(MakeElectionCandidateCommand(local, m_choice));
        Redraw();
    } else if (!yes && !no) {
        (m_choice ? m_yes : m_no).SetChecked(true);
    }
}

void CTownHallParchment::HandleChamber() {
    const uint16_t local = g_Session.localMerchantIndex;
    bool mayVote = false;
    const uint16_t slot = FindCouncilMeetingToday(g_EventQueue, m_town, local, mayVote);
    const bool open = g_EventQueue.GetEvent(slot) && mayVote && !m_voted;
    m_yes.SetVisible(open);
    m_no.SetVisible(open);
    if (!open) return;
    if (m_yes.WasClicked() || m_no.WasClicked()) {
        const uint32_t vote = m_yes.IsChecked() ? 0 : 1;
        g_Session.SendCommand(MakeCouncilVoteCommand(local, m_town, vote));
        m_voted = 1;
        m_yes.SetVisible(false);
        m_no.SetVisible(false);
        Redraw();
    }
}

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

void CTownHallParchment::HandleCoffers() {
    CTown* t = g_World.GetTown(m_town);
    if (!t) return;
    const uint16_t local = g_Session.localMerchantIndex;
    const CMerchant* m = MerchantAt(local);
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
            m_subMode = static_cast<uint16_t>(3 - m_subMode);
            Redraw();
        } else if (m_coffers[0].WasClicked()) {
            m_subMode = kCoffersDonate;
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
    CofferRows(m_subMode == kCoffersLastMonth ? t->lastMonth : t->thisMonth, rows);
    if (!std::equal(rows, rows + kCofferRows, m_cofferValues)) {
        std::copy(rows, rows + kCofferRows, m_cofferValues);
        Redraw();
    }
    if (m_subMode != kCoffersDonate && m_subMode != kCoffersTake) return;
    const int32_t most = m_subMode == kCoffersDonate ? std::clamp(m ? m->cash : 0, 0, kCofferLimit)
                                                     : std::clamp(t->treasury, 0, kCofferLimit);
    m_amount.SetLimits(0, most);
    if (m_amount.GetValue() > most) m_amount.SetValue(most);
    if (m_amountMinus.WasClicked()) m_amount.SetValue(std::max(m_amount.GetValue() - kCofferStep, 0));
    if (m_amountPlus.WasClicked()) m_amount.SetValue(std::min(m_amount.GetValue() + kCofferStep, most));
    m_amountMinus.Enable(m_amount.GetValue() > 0);
    m_amountPlus.Enable(m_amount.GetValue() < most);
    m_ok.Enable(mayor);
    if (m_ok.WasClicked()) {
        const int32_t v = m_amount.GetValue();
        if (mayor && v > 0)
            g_Session.SendCommand(MakeTownTreasuryCommand(local, m_town, m_subMode == kCoffersDonate, v));
        m_subMode = kCoffersThisMonth;
        if (g_pSideMenu_TownHall) g_pSideMenu_TownHall->ReleaseButtons();
        Redraw();
    }
}

uint32_t CTownHallParchment::DishOfTheDay(uint32_t town, uint32_t tick) {
    return (town / 2 + town + ((tick / 256) % 31) * (town + 1)) % 31;
}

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
    const uint8_t k = static_cast<uint8_t>((255 - t->lordMayor) % 4);
    return Format("\\f1_Lord Mayor of %s is %s %s %s %s.", TownName(town), "the",
                  InfoRankAdjective(t->GetMayorRank(t->lordMayor)),
                  g_NameLists.GetFirstName(t->councilFirstNames[k]),
                  g_NameLists.GetFamilyName(t->councilFamilyNames[k]));
}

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

void CTownHallParchment::DrawPage(int32_t dest, int32_t x, int32_t y) {
    if (m_page < 0 || m_page >= kTownHallPages) return;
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

void CTownHallParchment::DrawNotices(int32_t x, int32_t y) {
    ScreenBlock("\\f1_There are no notices on the board at the moment.", x + 50, y + 236, m_size.x - 100);
}

void CTownHallParchment::DrawOutrigger(int32_t x, int32_t y) {
    const CTown* t = g_World.GetTown(m_town);
    if (!t) return;
    ScreenBlock("\\f1_No outrigger guards the harbour of this town at present.", x + 50, y + 200,
                m_size.x - 100);
}

void CTownHallParchment::DrawTownInfo(int32_t x, int32_t y) {
    const CTown* t = g_World.GetTown(m_town);
    if (!t) return;
    const int32_t left = x + 50, width = m_size.x - 100;
    const int32_t top = y + (m_subMode == 2 ? StripHeight(2, false, IsLocalMayor()) : 168);
    int32_t at = ScreenBlock(HeadSentence(m_town).c_str(), left, top, width) + 8;
    if (m_subMode == 0) {
        if (const ScheduledEvent* e = g_EventQueue.FindMayorElection(m_town)) {
            const GameDate d = GetDateFromTick(e->due);
            at = ScreenBlock(
                     Format("\\f1_The next Lord Mayor's election takes place on %d. %s %d. The following "
                            "citizens from %s have been nominated to date:",
                            d.day, kMonths[(d.month + 11) % 12], d.year, TownName(m_town))
                         .c_str(),
                     left, at, width) +
                 8;
        }
        MayorCandidateList list{};
        t->ListMayorCandidates(list);
        for (int32_t i = 0; i < 4; ++i) {
            const CMerchant* m = list.ids[i] < 252 ? MerchantAt(list.ids[i]) : nullptr;
            if (list.ids[i] < 252 && !m) continue;
            const bool male = !m || m->male;
            at = ScreenBlock(Format("%s %s %s %s %s", "\\f1_The", InfoRankAdjective(list.ranks[i]),
                                    InfoCareerTitle(male ? 1 : 0, list.stages[i]),
                                    g_NameLists.GetFirstName(list.firstNames[i]),
                                    g_NameLists.GetFamilyName(list.familyNames[i]))
                                 .c_str(),
                             left, at, width);
        }
        const uint16_t slot = FindCouncilMeeting(g_EventQueue, m_town);
        if (const ScheduledEvent* e = g_EventQueue.GetEvent(slot)) {
            const GameDate d = GetDateFromTick(e->due);
            at = ScreenBlock(Format("\\f1_The next meeting will take place on %d. %s %d.", d.day,
                                    kMonths[(d.month + 11) % 12], d.year)
                                 .c_str(),
                             left, std::max(at, y + 300), width);
        }
        if (m_yes.IsVisible()) ScreenBlock("\\f1_Accept candidature?", left, y + 386, width);
    }
}

void CTownHallParchment::DrawHanseInfo(int32_t x, int32_t y) {
    const int32_t left = x + 50, width = m_size.x - 100;
    int32_t at = ScreenBlock(AldermanSentence().c_str(), left, y + 200, width) + 8;
    if (const ScheduledEvent* e = FindAldermanElection(g_EventQueue)) {
        const GameDate d = GetDateFromTick(e->due);
        at = ScreenBlock(Format("\\f1_The following Lord Mayors have been nominated for the next Alderman "
                                "election on %d. %s %d in %s:",
                                d.day, kMonths[(d.month + 11) % 12], d.year,
                                TownName(g_World.aldermanSeatTown))
                             .c_str(),
                         left, at, width);
        AldermanCandidateList list{};
        ListAldermanCandidates(list);
        for (int32_t i = 0; i < 4; ++i) {
            if (list.towns[i] >= g_World.townCount) continue;
            at = ScreenBlock(Format("%s %s %s %s from %s", "\\f1_The", InfoRankAdjective(list.ranks[i]),
                                    g_NameLists.GetFirstName(list.firstNames[i]),
                                    g_NameLists.GetFamilyName(list.familyNames[i]), TownName(list.towns[i]))
                                 .c_str(),
                             left, at, width);
        }
    }
}

void CTownHallParchment::DrawChamber(int32_t x, int32_t y) {
    const int32_t left = x + 50, width = m_size.x - 100;
    bool mayVote = false;
    const uint16_t slot =
        FindCouncilMeetingToday(g_EventQueue, m_town, g_Session.localMerchantIndex, mayVote);
    const ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    if (!e) {
        ScreenBlock("\\f1_There is no meeting of the council today.", left, y + 212, width);
        return;
    }
    std::string subject;
    switch (e->U8(13)) {
    case 0:
        subject = Format("\\f1_Subject: Raising an extra tax of %d\\C", static_cast<int32_t>(e->U32(8)));
        break;
    case 1:
        subject = "\\f1_Subject: Enlarging the town walls.";
        break;
    case 2:
        subject = "\\f1_Subject: Expanding the military.";
        break;
    default: {
        const CTown* t = g_World.GetTown(m_town);
        const uint32_t current = t ? (t->taxRate & 0xFF) : 0;
        subject = Format(e->U8(20) > current ? "\\f1_Subject: Raising taxes to %d%%"
                                             : "\\f1_Subject: Decreasing taxes to %d%%",
                         e->U8(20));
        break;
    }
    }
    const int32_t at = ScreenBlock(subject.c_str(), left, y + 212, width) + 16;
    if (m_voted)
        ScreenBlock("\\f1_Your vote has been cast.", left, at, width);
    else if (mayVote)
        ScreenBlock("\\f1_Do you agree to the proposal?", left, at, width);
}

void CTownHallParchment::DrawCellar(int32_t x, int32_t y) {
    const int32_t left = x + 50, width = m_size.x - 100;
    int32_t at =
        ScreenBlock("\\c\\f3_Especially recommended today in the town hall cellar", left, y + 362, width);
    const uint32_t dish = DishOfTheDay(m_town, g_World.tick);
    at = ScreenBlock(DishTitle(dish), left, at + 16, width);
    ScreenBlock(DishText(dish), left, at, width);
}

void CTownHallParchment::DrawCoffers(int32_t /*dest*/, int32_t x, int32_t y) {
    const CTown* t = g_World.GetTown(m_town);
    if (!t) return;
    const int32_t left = x + 50, width = m_size.x - 100;
    const GameDate today = GetDateFromTick(g_World.tick);
    int32_t at =
        ScreenBlock(
            m_subMode == kCoffersLastMonth
                ? std::string("\\c\\f0_Balance from last Month").c_str()
                : Format("\\c\\f0_Balance from 1st %s to date", kMonths[(today.month + 11) % 12]).c_str(),
            left, y + 160, width) +
        16;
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
        total += v;
        ScreenBlock(kLabels[i], left, at, width);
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
    if (m_amount.IsVisible())
        ScreenPicture(CoinSymbol(), 0, m_amount.GetX() + m_amount.GetWidth() + 2, m_amount.GetY());
}

void CTownHallParchment::DrawAldermansOffice(int32_t x, int32_t y) {
    const int32_t left = x + 50, width = m_size.x - 100;
    const bool alderman = g_World.alderman == g_Session.localMerchantIndex;
    ScreenBlock(alderman ? "\\f1_As Alderman you may call the towns of the League to a Hanse day."
                         : "\\f1_The League has no task for you at the moment.",
                left, y + 212, width);
}
