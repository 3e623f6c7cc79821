// The tavern's page painters.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "app/InteriorAnimation.h"
#include "buildings/ScreenDrawing.h"
#include "buildings/TavernParchment.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "gamescreen/TextBlockView.h"
#include "sidemenus/BuildingSideMenu.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Shipyard.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr int32_t kLeft = RYN_TEXT_LEFT;
constexpr int32_t kCentre = RYN_TEXT_CENTRE;
constexpr int32_t kRight = RYN_TEXT_RIGHT;

// Checks both the index and the array, so callers get nullptr instead of an entry past the end.
// Greeting then returns an empty text, while the delivery and traveller pages put empty strings in
// place of title and names.
const CMerchant* LocalMerchant() {
    const uint16_t m = g_Session.localMerchantIndex;
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

// Stands between the name tables and printf-style formatting: a null pointer given to %s is
// undefined behaviour, so a missing name prints as nothing.
const char* Or(const char* s) {
    return s ? s : "";
}

// The format attribute makes the compiler check the arguments against a literal format, counting
// from 1: the format is argument 1 and the values start at 2. It has to sit on this separate
// declaration, as GCC does not accept it in that place on the definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // vsnprintf never writes past the buffer, so a text longer than 1023 characters is cut there.
    // The result is copied into the returned string, so the arguments need to live only for the
    // call.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// An index outside the town list gives an empty name rather than a read past the table.
const char* TownName(uint32_t town) {
    return town < g_World.townCount ? Or(g_NameLists.townNameOf[town]) : "";
}

const char* TypeName(const CShip& ship) {
    return ship.type < SHIP_TYPE_COUNT ? g_ShipTypeNames[ship.type] : "";
}

// The format must take day, month abbreviation and year in this order. It arrives as a variable,
// so the compiler cannot compare it with the arguments as it does for literal formats; each new
// caller has to keep to "%u. %s %u" with only punctuation changed.
std::string DateText(uint32_t tick, const char* format) {
    const GameDate d = GetDateFromTick(tick);
    return Format(format, d.day, MonthAbbreviation(d.month), d.year);
}

// Where the page painters draw: the destination and the screen's sides DrawPage is given.
int32_t s_dest = RYN_BACK_BUFFER;
// Line and Sentence measure their free room from these two, so DrawPage must set them before a
// painter runs. Left at 0, the room would come out negative for ordinary positions and each text
// would drop to the small font.
int32_t s_left = 0, s_right = 0;

constexpr int32_t kTextFont = 1;
constexpr int32_t kSmallFont = 2;

// Body text in the text font; a line too long for the room left on the screen takes the small
// print, so that nothing runs past the parchment's edge.
void Line(int32_t x, int32_t y, const std::string& text, int32_t align = kLeft) {
    // Left-aligned text may run from x to 12 pixels before the right side. Centred text grows both
    // ways, so the nearer side decides: with sides 100 and 500, x = 300 gives 2 * 200 - 24 = 376,
    // but x = 200 gives only 2 * 100 - 24 = 176. Right-aligned text has the space from 12 pixels
    // inside the left side up to x.
    int32_t room = s_right - 12 - x;
    if (align == kCentre) room = 2 * std::min(x - s_left, s_right - x) - 24;
    if (align == kRight) room = x - s_left - 12;
    const CRynFont* f = GetFont(kTextFont);
    // Without a loaded text font nothing can be measured and the text font number is kept. The
    // small font is the last resort: its width is not measured again.
    const int32_t font = f && f->GetTextWidth(text) > room ? kSmallFont : kTextFont;
    ScreenText(s_dest, font, x, y, text.c_str(), kScreenInk, align);
}

// A sentence over several lines, 20 pixels apart, all in one font: the small print for every
// line when any one needs it.
void Sentence(int32_t x, int32_t y, std::initializer_list<std::string> lines, int32_t align = kLeft) {
    // The same room rule as in Line, worked out once because the lines share x and alignment.
    int32_t room = s_right - 12 - x;
    if (align == kCentre) room = 2 * std::min(x - s_left, s_right - x) - 24;
    if (align == kRight) room = x - s_left - 12;
    const CRynFont* f = GetFont(kTextFont);
    int32_t font = kTextFont;
    // The lines are all measured before the first is drawn, since one long line at the end must
    // still change the font of those above it.
    for (const std::string& line : lines)
        if (f && f->GetTextWidth(line) > room) font = kSmallFont;
    for (const std::string& line : lines) {
        ScreenText(s_dest, font, x, y, line.c_str(), kScreenInk, align);
        y += 20;
    }
}

} // namespace

// The greeting leaves its opening quote unclosed, because the caller carries on the speech and
// closes it. The modulo keeps any non-negative m_greeting inside the three texts: 4 picks the
// second. Without a local merchant the result is empty.
std::string CTavernParchment::Greeting() const {
    static const char* const kGreetings[3] = {"\\f1_\"Greetings,\n%s %s %s.\n",
                                              "\\f1_\"Good day, %s %s %s.\n",
                                              "\\f1_\"Greetings to you,\n%s %s %s."};
    const CMerchant* m = LocalMerchant();
    if (!m) return "";
    return Format(kGreetings[m_greeting % 3], m->GetCareerTitle(), Or(m->firstNameText),
                  Or(m->familyNameText));
}

// Entry point for painting a page. It stores destination and sides for the helpers, checks the
// page, draws the person and hands over to one painter. Most subjects have two page numbers, one
// for the offer and one for its outcome: 3 and 10 both reach DrawCaptain, differing only in the
// result flag, while 0 and 16 or 1 and 15 use separate painters. Sailors (2) and weapons (6) have
// no outcome page.
void CTavernParchment::DrawPage(int32_t dest, int32_t x, int32_t y) {
    s_dest = dest;
    s_left = x;
    s_right = x + m_size.x;
    // Must come before DrawPerson and the painters: they index g_TavernPages with m_page and the
    // world's towns with m_town without checking again.
    if (m_page < 0 || m_page >= kTavernPageCount || m_town >= g_World.townCount) return;
    // Drawn first so that the page's text lands on top of the portrait and decoration.
    DrawPerson(dest, x, y);
    switch (m_page) {
    case 0:
        DrawDelivery(x, y);
        break;
    case 1:
        DrawSurplus(x, y);
        break;
    case 2:
        DrawSailors(x, y);
        break;
    case 3:
        DrawCaptain(x, y, false);
        break;
    case 4:
        DrawInformer(x, y, false);
        break;
    case 5:
        DrawTraveller(x, y, false);
        break;
    case 6:
        DrawWeapons(x, y);
        break;
    case 7:
        DrawBurglar(x, y, false);
        break;
    case 8:
        DrawPirate(x, y, false);
        break;
    case 9:
        DrawLetter(x, y, false);
        break;
    case 10:
        DrawCaptain(x, y, true);
        break;
    case 11:
        DrawPirate(x, y, true);
        break;
    case 12:
        DrawInformer(x, y, true);
        break;
    case 13:
        DrawBurglar(x, y, true);
        break;
    case 14:
        DrawTraveller(x, y, true);
        break;
    case 15:
        DrawSurplusResult(x, y);
        break;
    case 16:
        DrawDeliveryResult(x, y);
        break;
    case 17:
        DrawLetter(x, y, true);
        break;
    default:
        break;
    }
}

void CTavernParchment::DrawPerson(int32_t dest, int32_t x, int32_t y) {
    const int32_t portrait = g_TavernPages[m_page].portrait;
    // Half of the width left over goes on each side, which centres the portrait: a 200 pixel
    // picture on a 400 pixel page starts at x + 100. Its top is fixed 55 pixels below the page's.
    const int32_t px = x + (m_size.x - PictureWidth(portrait)) / 2, py = y + 55;
    if (const CInteriorAnimation* film = g_pInteriorAnimation) {
        film->DrawPortrait(portrait, px, py);
        // The overlay is handed only the offset between the drawing position and the screen's own
        // m_pos, which is 0, 0 when the page is drawn at its normal place. It comes after the
        // portrait and before the decoration, so it lies between the two.
        if (C2DAnimation* overlay = PageOverlay(); overlay && overlay->IsRunning())
            overlay->Draw(dest, x - m_pos.x, y - m_pos.y);
        film->DrawDecoration(*this);
    } else {
        // With no interior animation present, the still picture at the same spot takes the
        // portrait's place, without overlay or decoration.
        ScreenPicture(portrait, 0, px, py);
    }
}

// Takes the place of the ship row when there is nothing to choose, so it sits at the height of the
// ship arrows. The second line finishes the sentence for the page in hand; nullptr leaves it out.
void CTavernParchment::DrawNoShip(int32_t x, const char* secondLine) const {
    const int32_t cx = x + m_size.x / 2, sy = m_shipLeft.GetY();
    Line(cx, sy, "You have no ship in port,", kCentre);
    if (secondLine) Line(cx, sy + 20, secondLine, kCentre);
}

// Shared by the pages on which a ship is chosen. Everything is placed relative to the two arrow
// buttons, so moving those moves the row. If the chosen ship cannot be found, nothing is drawn.
// withCaptain allows the captain's picture, and sailorsCrew adds the smallest and largest crew to
// the number.
void CTavernParchment::DrawShipRow(int32_t /*x*/, bool withCaptain, bool sailorsCrew) const {
    const CShip* ship = g_FleetManager.GetShip(m_chosenShip);
    if (!ship) return;
    const int32_t lx = m_shipLeft.GetX() + m_shipLeft.GetWidth(), rx = m_shipRight.GetX();
    const int32_t cx = (lx + rx) / 2, sy = m_shipLeft.GetY();
    Line(cx, sy - 20, Format("%s %s", TypeName(*ship), ship->name), kCentre);
    // Load, condition and crew pictures spread evenly between the arrows, each number under its
    // picture.
    const int32_t widths[3] = {PictureWidth(m_goodsIcon), PictureWidth(m_heartIcon),
                               PictureWidth(m_crewIcon)};
    // Three pictures leave four equal gaps, the outer ones included. With 260 pixels between the
    // arrows and pictures 20 wide, the gap is (260 - 60) / 4 = 50 and the pictures start 50, 120
    // and 190 pixels after the left arrow.
    const int32_t gap = (rx - lx - widths[0] - widths[1] - widths[2]) / 4;
    // Condition as a whole percentage, rounded down: 45 of 60 gives 75. The product is formed in
    // 64 bits so that the factor 100 cannot overflow, and a maximum of 0 gives 0 instead of a
    // division by zero.
    const int32_t condition =
        ship->maxCondition > 0
            ? static_cast<int32_t>(static_cast<int64_t>(ship->condition) * 100 / ship->maxCondition)
            : 0;
    std::string crew = Format("%i", ship->crew);
    // Shows for instance "20 (8 - 30)": present crew, then minimum and maximum. The type is
    // checked before it indexes the minimum table, and a type of 4 or more shows 0 as minimum.
    if (sailorsCrew)
        crew = Format("%i (%i - %i)", ship->crew, ship->type < 4 ? g_ShipMinCrew[ship->type] : 0,
                      static_cast<int32_t>(ship->MaxCrew()));
    // A captain index below pirateCapacity counts as a captain aboard; anything from there upwards
    // means the ship has none.
    const bool captain = withCaptain && ship->captain < g_FleetManager.pirateCapacity;
    const int32_t icons[3] = {m_goodsIcon, m_heartIcon, m_crewIcon};
    // The order must match icons and widths, as one index runs through all three. Capacity is
    // shown divided by 200 and rounded down, so 5000 appears as 25.
    const std::string numbers[3] = {Format("%i", ship->capacity / 200), Format("%i", condition), crew};
    int32_t ix = lx + gap;
    for (int32_t i = 0; i < 3; ++i) {
        ScreenPicture(icons[i], 0, ix, sy);
        const int32_t centre = ix + widths[i] / 2, ny = sy + 20;
        if (i == 2 && captain) {
            // The captain's picture stands left of the crew number, the pair centred.
            const int32_t cw = PictureWidth(m_captainIcon), nw = ScreenTextWidth(kTextFont, crew.c_str());
            // Picture, 2 pixels of space and number are centred as one block under the crew
            // picture. With a picture 16 wide and a number 20 wide the block is 38, so it starts
            // 19 pixels left of the centre and the number follows 18 pixels later.
            const int32_t left = centre - (cw + 2 + nw) / 2;
            ScreenPicture(m_captainIcon, 0, left, ny);
            Line(left + cw + 2, ny, crew);
        } else {
            Line(centre, ny, numbers[i], kCentre);
        }
        ix += widths[i] + gap;
    }
}

// Without a ship in port the page ends after the number of sailors on offer, because the question,
// the count labels and the ship row only make sense with a ship to put them on. The labels take
// their position from the count boxes and so follow them when they are moved.
void CTavernParchment::DrawSailors(int32_t x, int32_t y) {
    CTextBlockView::DrawCaption("Hire sailors", *this);
    const int32_t top = y + m_size.y / 2 - 30;
    Line(x + 70, top, Format("%s %i %s", "There are", GetSailorsOffered(), "sailors in the tavern."));
    if (m_ships.empty()) {
        DrawNoShip(x, "on which you can hire sailors.");
        return;
    }
    Line(x + 70, top + 20, "How many do you want to hire?");
    Line(m_tavernCount.GetX() + m_tavernCount.GetWidth() / 2, m_tavernCount.GetY() - 20, "tavern", kCentre);
    Line(m_hireCount.GetX() + m_hireCount.GetWidth() / 2, m_hireCount.GetY() - 20, "ship", kCentre);
    Line(x + 70, m_shipLeft.GetY() - 50, "Chosen ship:");
    DrawShipRow(x, true, true);
}

void CTavernParchment::DrawCaptain(int32_t x, int32_t y, bool result) {
    CTextBlockView::DrawCaption("Hire captain", *this);
    const PersonRecord* p = g_FleetManager.GetPerson(m_captain);
    // The captain is looked up again at each drawing. If the record is gone, only the caption
    // remains on the page.
    if (!p) return;
    const char* first = g_NameLists.GetFirstName(p->firstName);
    const char* family = g_NameLists.GetFamilyName(p->familyName);
    if (result) {
        const int32_t cx = x + m_size.x / 2;
        // The name comes from m_shipName and only the type from the ship itself, so the sentence
        // still names the ship when the lookup fails; the type is then left empty.
        const CShip* ship = g_FleetManager.GetShip(m_chosenShip);
        Sentence(cx, y + m_size.y / 2,
                 {Format("%s %s %s %s", "The captain", Or(first), Or(family), "thanks you"),
                  Format("%s %s %s %s.", "and boards", "the", ship ? TypeName(*ship) : "", m_shipName.c_str())},
                 kCentre);
        return;
    }
    const int32_t top = y + m_size.y / 2 - 30;
    Line(x + 70, top, Format("%s %s %s %s", "Captain", Or(first), Or(family), "offers his service to you."));
    // One year of age is 93440 ticks, and started years do not count: 2,400,000 ticks since birth
    // are 25.7 years and show as 25.
    const uint32_t age = (g_World.tick - p->birthTick) / 93440u;
    Line(x + 70, top + 20, Format("Age: %u", age));
    // The sequence B, A, C is the order of the frames in m_skillIcons: entry i is drawn beside
    // frame i, so the two must be changed together.
    const int32_t skills[3] = {p->skillB, p->skillA, p->skillC};
    // The skills' three pictures, 50 pixels apart from 50 pixels right of the age.
    int32_t sx = x + 70 + ScreenTextWidth(kTextFont, Format("Age: %u", age).c_str()) + 50;
    for (int32_t i = 0; i < 3; ++i, sx += 50) {
        // Missing skill pictures count as width 0; the numbers are still drawn. A skill is shown
        // divided by 50 and rounded down, so 249 appears as 4.
        const int32_t w = m_skillIcons ? ScreenPicture(m_skillIcons, i, sx, top + 20) : 0;
        Line(sx + w + 2, top + 20, Format("%i", skills[i] / 50));
    }
    // ScreenRun is given bare character pointers into strings built right here. These temporaries
    // live until the end of the whole statement, which covers the call; moving a c_str() into a
    // variable beforehand would leave it dangling. The same holds for the other runs and blocks in
    // these painters.
    ScreenRun(s_dest, kTextFont, x + 70, top + 40,
              {{Format("%s %i ", "He demands", p->wage).c_str(), CoinSymbol()}, {" as daily wage."}});
    if (m_ships.empty()) {
        DrawNoShip(x, "on which the captain could hire");
        return;
    }
    Line(x + 70, m_shipLeft.GetY() - 50, "Chosen ship:");
    // No captain's picture here, as this page is about finding one for the ship.
    DrawShipRow(x, false, false);
}

void CTavernParchment::DrawInformer(int32_t x, int32_t y, bool result) {
    // Only the low byte of each traveller value is the index into the name lists; the mask removes
    // whatever the higher bits hold.
    CTextBlockView::DrawCaption(Format("Conversation with %s %s",
                                       Or(g_NameLists.GetFirstName(m_informer.travellerA & 0xFF)),
                                       Or(g_NameLists.GetFamilyName(m_informer.travellerB & 0xFF)))
                                    .c_str(),
                                *this);
    const int32_t top = y + m_size.y / 2 - 30;
    if (result) {
        // Bought information may be longer than the page, so it is drawn shifted up by the scroll
        // position and clipped to its window: scrolled by 40, the text begins 40 pixels above top.
        // The position comes from m_competitorList, the scroll list the burglar page uses too. The
        // clip object must stay a named variable to live through the ScreenBlock call.
        if (m_resultOk) {
            const ClipTo clip(x + 70, top, x + m_size.x - 45, InformationBottom());
            ScreenBlock(("\\f1_" + m_boughtText).c_str(), x + 70, top - m_competitorList.GetScrollPos(),
                        m_size.x - 140);
        } else
            ScreenBlock(
                "\\f1_\"I cannot give you the information for nothing, can I? You should have a bit more "
                "cash!\"",
                x + 70, top, m_size.x - 140);
        return;
    }
    Line(x + 70, top + 10, "\"Greetings!");
    Line(x + 70, top + 30, "I have some information there for you.");
    const std::string price = Format("It would cost you the small sum of %i", m_informer.price);
    Line(x + 70, top + 50, price);
    // The coin follows the price text after 3 pixels. ScreenPicture draws it and returns its
    // width, which places the closing quote directly behind it; with 200 pixels of text the coin
    // stands at x + 273.
    const int32_t coinX = x + 70 + ScreenTextWidth(kTextFont, price.c_str()) + 3;
    Line(coinX + ScreenPicture(CoinSymbol(), 0, coinX, top + 50), top + 50, "\"");
}

void CTavernParchment::DrawTraveller(int32_t x, int32_t y, bool result) {
    CTextBlockView::DrawCaption("Talk to traveller", *this);
    const int32_t top = y + m_size.y / 2 - 30;
    const CTown& town = g_World.towns[m_town];
    if (result) {
        // The outcomes are tested in this order: a traveller who gave up waiting hides the remark
        // about the slow ship, and only when neither flag is set has he come aboard.
        if (m_travellerLeft)
            ScreenBlock("\\f1_\"I'm sorry, but if you can't decide, I will find a quicker trader.\"", x + 70,
                        top, m_size.x - 140);
        else if (m_shipTooSlow)
            ScreenBlock(
                "\\f1_\"If your ship is just as slow as your bargaining, then perhaps it would be better "
                "to walk!\"",
                x + 70, top, m_size.x - 140);
        else {
            const CShip* ship = g_FleetManager.GetShip(m_chosenShip);
            Line(x + m_size.x / 2, y + m_size.y / 2,
                 Format("%s %s %s %s", "The traveller boards", "the", ship ? TypeName(*ship) : "",
                        m_shipName.c_str()),
                 kCentre);
        }
        return;
    }
    const GameDate d = GetDateFromTick(m_travellerDeadline);
    // For the traveller, the town's tavernByteA is the index of the destination and tavernWordC
    // the fee he pays. The deadline is taken from the screen's own m_travellerDeadline.
    const char* to = TownName(town.tavernByteA);
    const int32_t fee = town.tavernWordC;
    std::string text;
    const CMerchant* m = LocalMerchant();
    switch (m_travellerVariant) {
    case 0:
        // Greeting begins with the four characters \f1_, which this format already supplies, so
        // substr(4) takes them off to avoid having them twice.
        text = Format(
            "\\f1_%s Can you help me? I have to go to %s urgently and I will pay you %i\\C if you could "
            "take me there by %i. %s %i.\"",
            Greeting().substr(4).c_str(), to, fee, d.day, MonthAbbreviation(d.month), d.year);
        break;
    case 1:
        // Here the date comes before the fee, unlike in the first variant. Each text needs its
        // arguments in the order of its own placeholders.
        text = Format(
            "\\f1_%s Important business compels me to travel to %ss as quickly as possible. I have to be "
            "there on %i. %s %i. Can you help me? I would offer you %i\\C for taking me there.\"",
            Greeting().substr(4).c_str(), to, d.day, MonthAbbreviation(d.month), d.year, fee);
        break;
    default:
        // Every variant other than 0 and 1 ends here. The merchant is addressed directly instead
        // of through Greeting, hence the separate null checks for title and names.
        text = Format(
            "\\f1\"I need your help, %s %s %s.\nI have an important package which I have to take to %s. "
            "If you can drop me off there by %i. %s %i, I will pay you %i\\C.\"",
            m ? m->GetCareerTitle() : "", m ? Or(m->firstNameText) : "", m ? Or(m->familyNameText) : "", to,
            d.day, MonthAbbreviation(d.month), d.year, fee);
        break;
    }
    ScreenBlock(text.c_str(), x + 70, top, m_size.x - 140);
    if (m_ships.empty()) {
        Line(x + m_size.x / 2, m_shipLeft.GetY(), "You have no ship in port.", kCentre);
        return;
    }
    Line(x + 70, m_shipLeft.GetY() - 50, "Chosen ship:");
    DrawShipRow(x, true, false);
}

void CTavernParchment::DrawWeapons(int32_t x, int32_t y) {
    CTextBlockView::DrawCaption("Talk to weapons dealer", *this);
    const int32_t top = y + m_size.y / 2 - 30;
    Line(x + 70, top, "\"Greetings!");
    Line(x + 70, top + 20, "Would you be interested in a few");
    Line(x + 70, top + 40, "weapon deals?\"");
    // A missing ship only matters when the weapons would go to one. With the office as destination
    // the trade table is drawn even if the port is empty.
    if (m_ships.empty() && !m_toKontor) {
        Line(x + m_size.x / 2, m_shipLeft.GetY(), "\"You have no ship in port,", kCentre);
        Line(x + m_size.x / 2, m_shipLeft.GetY() + 20, "on which you could load weapons.\"", kCentre);
        return;
    }
    // The word is centred over the whole span from the left edge of the left arrow to the right
    // edge of the right one: arrows at 100 and 300, the latter 20 wide, give (100 + 300 + 20) / 2
    // = 210.
    if (m_toKontor)
        Line((m_shipLeft.GetX() + m_shipRight.GetX() + m_shipRight.GetWidth()) / 2, m_shipLeft.GetY() + 4,
             "Office", kCentre);
    else
        DrawShipRow(x, true, false);
    static const char* const kWeapons[4] = {"sword", "bow", "crossbow", "carbine"};
    const CChart& chart = m_weaponChart;
    // Column positions are derived from the chart so that text and buttons stay in line: names end
    // at the right edge of column 0, and the trader's amounts are centred in column 1.
    const int32_t nameRight = x + 20 + chart.GetColumnWidth(0);
    const int32_t traderX = x + 20 + WeaponColumnEdge(1) + chart.GetColumnWidth(1) / 2;
    const int32_t headerY = m_buy[0].GetY() - 20;
    // The middle of column 4, reached from the sell button by crossing the spacing and width of
    // column 3 and then half of column 4.
    const int32_t holdX =
        m_sell[0].GetX() + chart.GetColumnSpacing(3) + chart.GetColumnWidth(3) + chart.GetColumnWidth(4) / 2;
    Line(nameRight, headerY, "Type of weapon", kRight);
    Line(traderX, headerY, "Trader", kCentre);
    Line(m_buy[0].GetX() + m_buy[0].GetWidth() / 2, headerY, "Buy", kCentre);
    Line(m_sell[0].GetX() + m_sell[0].GetWidth() / 2, headerY, "Sell", kCentre);
    Line(holdX, headerY, m_toKontor ? "Office" : "Ship", kCentre);
    // Each row takes its height from its buy button. The index also selects the weapon's name, the
    // dealer's amount and WeaponHolding, so the order of kWeapons must match theirs.
    for (uint32_t i = 0; i < 4; ++i) {
        const int32_t ry = m_buy[i].GetY() + 2;
        Line(nameRight, ry, kWeapons[i], kRight);
        Line(traderX, ry, Format("%i", m_dealerAmounts[i]), kCentre);
        Line(holdX, ry, Format("%i", WeaponHolding(i)), kCentre);
    }
}

void CTavernParchment::DrawBurglar(int32_t x, int32_t y, bool result) {
    CTextBlockView::DrawCaption("Talk to burglar", *this);
    const int32_t top = y + m_size.y / 2 - 30;
    if (result) {
        // m_selectedRow is a row of the list, and m_competitors turns it into a merchant index.
        // The sign is tested before the cast, as a negative row would become a huge size_t.
        // Without a usable row the refusal below is shown instead.
        if (m_resultOk && m_selectedRow >= 0 && static_cast<size_t>(m_selectedRow) < m_competitors.size()) {
            const CMerchant& c = g_World.merchants[m_competitors[static_cast<size_t>(m_selectedRow)]];
            ScreenBlock(Format("\\f1_\"The burglary at %s %s will take place shortly.\"", Or(c.firstNameText),
                               Or(c.familyNameText))
                            .c_str(),
                        x + 70, y + m_size.y / 2, 285);
            return;
        }
        static const char* const kRefusals[5] = {
            "\\f1_\"I have already named my price. So how come you are trying to rip me off?\"",
            "\\f1_\"What is that supposed to be? Perhaps you should get yourself some more gold first!",
            "\\f1_\"Get some more gold and then we will talk again!\"",
            "\\f1_\"Get lost! Get some gold first!\"", "\\f1_\"What! Is that all! I want more gold!\""};
        ScreenBlock(kRefusals[m_refusal % 5], x + 70, y + m_size.y / 2, m_size.x - 140);
        return;
    }
    // ScreenBlock returns the height at which its text ended, so the next block starts below
    // however many lines this one took.
    int32_t at =
        ScreenBlock("\\f1_An inconspicuously dressed man hides himself in a dark corner of the tavern.",
                    x + 70, top, 285);
    if (m_competitors.empty()) {
        ScreenBlock("\\f1_You have no competitors in this town by whom I can break in.", x + 70, at + 20,
                    285);
        return;
    }
    at = ScreenBlock(
        "\\f1_\"You want a little burglary to happen at your competitor?\nChoose one of your opponents "
        "in this town.\"",
        x + 70, at, 285);
    const int32_t listTop = y + m_size.y / 2 + 60;
    {
        // A visible scrollbar narrows the clipping area, so long names end before it instead of
        // running underneath.
        const int32_t scrollBar = m_competitorList.GetScrollbar().IsVisible() ? kCompetitorBarRoom : 0;
        const int32_t listBottom = listTop + kCompetitorListRows * m_rowHeight;
        const ClipTo clip(x + m_listLeft, listTop, x + m_size.x - 13 - scrollBar, listBottom);
        // An entry is m_competitorRows text lines high. Drawing starts at the first row in view,
        // moved up by the part of it already scrolled out: with entries of 32 pixels, first row 3
        // and remainder 10, entry 3 starts at listTop - 10 and entry 4 at listTop + 22. The clip
        // cuts off the part above the list.
        const int32_t entry = m_rowHeight * m_competitorRows;
        const size_t first = static_cast<size_t>(std::max(m_competitorList.GetFirstRow(), 0));
        for (size_t i = first; i < m_competitorTexts.size(); ++i) {
            const int32_t top =
                listTop + static_cast<int32_t>(i - first) * entry - m_competitorList.GetRemainder();
            // Tops only increase, so once an entry starts at or below the bottom edge, the rest do
            // as well.
            if (top >= listBottom) break;
            const int32_t row = static_cast<int32_t>(i);
            uint32_t colour = kScreenInk;
            // The selection is tested after the mouse hover and overwrites it, so a selected row
            // keeps its colour under the mouse.
            if (row == m_hoverRow) colour = 0xFF0020CCu;
            if (row == m_selectedRow) colour = 0xFF003C8Cu;
            int32_t lineY = top;
            for (const std::string& line : m_competitorTexts[i]) {
                ScreenText(s_dest, kTextFont, x + m_listLeft, lineY, line.c_str(), colour, kLeft);
                lineY += m_rowHeight;
            }
        }
    }
    // Drawn after the block that holds the list's clip has ended, since this text lies below the
    // list. A negative row means nothing is selected and no price is shown.
    if (m_selectedRow >= 0 && static_cast<size_t>(m_selectedRow) < m_burglaryPrices.size())
        ScreenBlock(Format("\\f1_This burglary will cost you %i\\C.",
                           m_burglaryPrices[static_cast<size_t>(m_selectedRow)])
                        .c_str(),
                    x + 70, listTop + 6 * m_rowHeight + 5, 285);
}

void CTavernParchment::DrawPirate(int32_t x, int32_t y, bool result) {
    CTextBlockView::DrawCaption("Talk to pirate", *this);
    const int32_t cx = x + m_size.x / 2;
    if (result) {
        if (!m_resultOk) {
            Line(cx, y + m_size.y / 2, "You are not offering us this old seller of souls, are you?", kCentre);
            return;
        }
        // As on the captain's result page, the name is the one kept in m_shipName, so the sentence
        // does not depend on the ship still being found.
        const CShip* ship = g_FleetManager.GetShip(m_chosenShip);
        Sentence(cx, y + m_size.y / 2,
                 {Format("%s %s %s %s", "The pirates take", "the", ship ? TypeName(*ship) : "", m_shipName.c_str()),
                  "and set sail."},
                 kCentre);
        return;
    }
    const int32_t top = y + m_size.y / 2 - 30;
    // The share he demands rises by 5 percent for every 32 points of activity, starting from 30:
    // activity 0 gives (0 + 6) * 5 = 30, activity 64 gives (2 + 6) * 5 = 40. If no person is
    // found, 0 is shown.
    const PersonRecord* p = g_FleetManager.GetPerson(g_World.towns[m_town].FindPirateForPlayer());
    // The pirate's words read as one speech.
    Sentence(x + 70, top,
             {Format("%s %i %s", "A fierce looking pirate captain with", m_henchmen, "henchmen offers"),
              "you his services.",
              Format("%s %i%% %s", "He demands", p ? ((p->activity >> 5) + 6) * 5 : 0, "of the loot.")});
    if (m_ships.empty()) {
        DrawNoShip(x, "that you could hand over to the pirates.");
        return;
    }
    Line(x + 70, m_shipLeft.GetY() - 50, "Which ship will you offer him for piracy?");
    DrawShipRow(x, false, false);
}

void CTavernParchment::DrawLetter(int32_t x, int32_t y, bool result) {
    // On the reply page m_shipName serves as the caption, so whoever opens that page must have
    // filled it as well as m_replyText.
    if (result) {
        CTextBlockView::DrawCaption(m_shipName.c_str(), *this);
        ScreenBlock(("\\f1_" + m_replyText).c_str(), x + 70, y + m_size.y / 2 - 20, m_size.x - 140);
        return;
    }
    CTextBlockView::DrawCaption(m_letterTitle.c_str(), *this);
    ScreenBlock(("\\f1_" + m_letterQuestion).c_str(), x + 70, y + m_size.y / 2 - 20, m_size.x - 140);
}

void CTavernParchment::DrawDelivery(int32_t x, int32_t y) {
    CTextBlockView::DrawCaption(Format("Conversation with %s %s",
                                       Or(g_NameLists.GetFirstName(m_order.firstName)),
                                       Or(g_NameLists.GetFamilyName(m_order.familyName)))
                                    .c_str(),
                                *this);
    const CMerchant* m = LocalMerchant();
    const int32_t top = y + m_size.y / 2 - 30;
    const char* good = GoodName(m_order.good);
    // The order's kind chooses the wording: 0 uses the random greeting and asks for the good, any
    // other value welcomes an expected supplier by title and name. In both cases the following
    // lines are placed from the end of the block, which may wrap.
    if (m_order.kind != 0) {
        const int32_t at = ScreenBlock(Format("\\f1_\"Welcome, %s %s %s,", m ? m->GetCareerTitle() : "",
                                              m ? Or(m->firstNameText) : "", m ? Or(m->familyNameText) : "")
                                           .c_str(),
                                       x + 70, top, m_size.x - 140);
        Line(x + 70, at + 20, "i have been waiting for you. I am curious");
        Line(x + 70, at + 40, Format("how much %s you bring along for me.\"", good));
    } else {
        const int32_t at = ScreenBlock(Greeting().c_str(), x + 70, top, m_size.x - 140);
        Line(x + 70, at + 20, "I am very pleased to see you.");
        Line(x + 70, at + 40, Format("Do you have %s for me ?\"", good));
    }
    // Headings, good and unit symbols take their height from the delivery box, so the row stays
    // level with the two count boxes.
    const int32_t rowY = m_deliveryCount.GetY();
    Line(x + 70, rowY - 20, "Good");
    Line(m_warehouseCount.GetX(), rowY - 20, "Warehouse");
    Line(m_deliveryCount.GetX(), rowY - 20, "Trader");
    Line(x + 70, rowY + 2, good);
    const int32_t unit = UnitSymbol(m_order.good);
    // Each box is followed by the good's unit.
    for (const CDrawable* box :
         {static_cast<const CDrawable*>(&m_warehouseCount), static_cast<const CDrawable*>(&m_deliveryCount)})
        ScreenPicture(unit, 0, box->GetX() + box->GetWidth(), rowY + 2);
}

void CTavernParchment::DrawDeliveryResult(int32_t x, int32_t y) {
    CTextBlockView::DrawCaption(Format("Conversation with %s %s",
                                       Or(g_NameLists.GetFirstName(m_order.firstName)),
                                       Or(g_NameLists.GetFamilyName(m_order.familyName)))
                                    .c_str(),
                                *this);
    const int32_t top = y + m_size.y / 2, lx = x + 70;
    // What is still owed after this delivery: 30 missing and 12 delivered leave 18. The comparison
    // comes first because the unsigned subtraction would wrap to a huge number if more were
    // delivered than was missing.
    const uint32_t missing =
        m_order.missing > m_actionAmount ? m_order.missing - static_cast<uint32_t>(m_actionAmount) : 0;
    const char* good = GoodName(m_order.good);
    const int32_t unit = UnitSymbol(m_order.good);
    // Four texts, chosen by whether the order is now complete (m_resultOk) and by its kind. Kind 0
    // pays for each delivery: 12 units at 30 give 360 at once. The other kind pays a premium only
    // on completion, so its partial text just announces the rate.
    if (!m_resultOk && m_order.kind == 0) {
        ScreenRun(s_dest, kTextFont, lx, top,
                  {{Format("\"I give you %u", static_cast<uint32_t>(m_order.pricePerUnit) *
                                                  static_cast<uint32_t>(m_actionAmount))
                        .c_str(),
                    CoinSymbol()},
                   {"for your current supply."}});
        ScreenRun(s_dest, kTextFont, lx, top + 20,
                  {{Format("Please remember that %u", missing).c_str(), unit}, {good}});
        Line(lx, top + 40, "are still missing for the fulfilment of your job.");
        Line(lx, top + 70, "The supply must take place by");
        Line(lx, top + 90, DateText(m_order.deadline, "%u. %s %u\""));
    } else if (!m_resultOk) {
        Line(lx, top, "\"I am pleased about your current delivery.");
        ScreenRun(s_dest, kTextFont, lx, top + 30,
                  {{Format("As soon as you delivered the remaining %u", missing).c_str(), unit}, {good}});
        ScreenRun(
            s_dest, kTextFont, lx, top + 50,
            {{Format("you get the agreed upon premium of %u", m_order.pricePerUnit).c_str(), CoinSymbol()},
             {"per", unit}});
        Line(lx, top + 80, "You have got time until the ");
        Line(lx, top + 100, DateText(m_order.deadline, "%u. %s %u.\""));
    } else if (m_order.kind == 0) {
        Line(lx, top, "\"I thank you for the supply,");
        Line(lx, top + 20, "because we can use it well.");
        ScreenRun(s_dest, kTextFont, lx, top + 50, {{"As agreed upon you got per", unit}, {good}});
        ScreenRun(s_dest, kTextFont, lx, top + 70,
                  {{Format("the fixed price of %u", m_order.pricePerUnit).c_str(), CoinSymbol()}, {"."}});
        Line(lx, top + 110, "Good-bye.\"");
    } else {
        Line(lx, top, "Thank you for the supply within the prescribed period.");
        // The premium covers the whole quantity ordered, not just the last delivery: 50 units at
        // 40 give 2000. The run's end position is kept so that the rate in brackets, one line
        // lower, starts where the sum ended and leaves room for the date on its left.
        const int32_t after =
            ScreenRun(s_dest, kTextFont, lx, top + 20,
                      {{Format("You receive your premium of %u",
                               static_cast<uint32_t>(m_order.ordered) * m_order.pricePerUnit)
                            .c_str(),
                        CoinSymbol()}});
        Line(lx, top + 40, DateText(m_order.deadline, "by %u. %s %u."));
        ScreenRun(s_dest, kTextFont, after, top + 40,
                  {{Format("(%u", m_order.pricePerUnit).c_str(), CoinSymbol()},
                   {"per", unit},
                   {Format("%s)", good).c_str()}});
        Line(lx, top + 60, "It was a pleasure for me to do business with you.");
    }
}

void CTavernParchment::DrawSurplus(int32_t x, int32_t y) {
    CTextBlockView::DrawCaption("Talk to trader", *this);
    // Without an offer only the caption is drawn; the lines below read the offer through this
    // pointer.
    if (!m_surplus) return;
    const int32_t top = y + m_size.y / 2 - 30;
    int32_t at = ScreenBlock(Greeting().c_str(), x + 70, top, m_size.x - 140);
    // The good's sale unit decides the wording and whether the amount is followed by \L or \B.
    // Both texts take amount, name and price in the same order.
    const bool load = GetSaleUnit(m_surplus->good) == kLoadUnits;
    const std::string offer = load ? Format("\\f1_Are you interested in %i\\L %s at %i\\C?\"",
                                            m_surplus->amount, GoodName(m_surplus->good), m_surplus->price)
                                   : Format("\\f1_Perhaps you are interested in the following offer:\nI "
                                            "offer you %i\\B %s at %i\\C.\nDo "
                                            "you accept?\"",
                                            m_surplus->amount, GoodName(m_surplus->good), m_surplus->price);
    at = ScreenBlock(offer.c_str(), x + 70, at, m_size.x - 140);
    (void)at;
    // The destination is asked for only once the offer has been accepted; until then the space by
    // the arrows stays empty.
    if (!m_offerAccepted) return;
    Line(x + 70, m_shipLeft.GetY() - 40, "Where should the goods be delivered?");
    if (m_toKontor)
        Line((m_shipLeft.GetX() + m_shipRight.GetX() + m_shipRight.GetWidth()) / 2, m_shipLeft.GetY() + 4,
             "Office", kCentre);
    else
        DrawShipRow(x, true, false);
}

// The order of the tests matters: lack of money is reported before anything else, then the lack of
// a place for the goods, and only then the place they went to. For a convoy m_shipName holds the
// convoy's name, otherwise the ship's.
void CTavernParchment::DrawSurplusResult(int32_t x, int32_t y) {
    CTextBlockView::DrawCaption("Talk to trader", *this);
    const int32_t cx = x + m_size.x / 2, cy = y + m_size.y / 2;
    if (!m_resultOk) {
        Line(cx, cy, "\"You should improve your finances first!\"", kCentre);
    } else if (m_noDestination) {
        ScreenBlock(
            "\\f1_There is neither a trading office nor a ship available that would have enough capacity "
            "for the supplies.",
            x + 70, cy, m_size.x - 140);
    } else if (m_toKontor) {
        Line(cx, cy, "\"The goods were delivered to your trading office .\"", kCentre);
    } else if (m_toConvoy) {
        Line(cx, cy, Format("\"The goods were delivered to the convoy %s .\"", m_shipName.c_str()), kCentre);
    } else {
        const CShip* ship = g_FleetManager.GetShip(m_chosenShip);
        Line(cx, cy,
             Format("\"The goods were delivered to the %s %s .\"", ship ? TypeName(*ship) : "",
                    m_shipName.c_str()),
             kCentre);
    }
}
