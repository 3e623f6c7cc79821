// The town hall's notices (the towns' delivery orders and the prince's decree) and the
// outrigger page, both drawn into the framed notice box.
#include <algorithm>
#include <cmath>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/TextureList.h"
#include "buildings/ScreenDrawing.h"
#include "buildings/TownHallParchment.h"
#include "buildings/TownHallText.h"
#include "buildings/InfoDialog.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "fleet/FleetManager.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Ship.h"
#include "sidemenus/ShipDisplay.h"
#include "sidemenus/SideMenu_TownHall.h"
#include "world/Goods.h"
#include "world/Shipyard.h"

using namespace townhall;

namespace {

// Side of one board tile in pixels. The drawing methods divide the page width by it to get the
// number of columns, so up to 31 pixels of the width stay unused on the right.
constexpr int32_t kTile = 32;
constexpr int32_t kNoticeRows = 6;
constexpr int32_t kFiguresRow = 20;

// The result is markup for an inline picture, not readable text, so it only makes sense in strings
// that go to ScreenBlock. Callers put it straight after the amount, without a space.
const char* UnitSymbolText(uint32_t good) {
    return IsBarrelGood(good) ? "\\t16030_" : "\\t16031_";
}

// The constant colour belongs to the drawing library and outlives this call, so the previous one
// is put back; otherwise later drawing would take on this colour.
void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    const uint32_t previous = ryn_SetConstantColor(colour);
    ryn_FillSolidRect(x, y, w, h);
    ryn_SetConstantColor(previous);
}

// All four strips lie inside the w by h rectangle, so a frame never grows past the box it is
// given. The corner squares are painted twice, which does not show with the opaque colours used
// here.
void Frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t thickness, uint32_t colour) {
    Fill(x, y, w, thickness, colour);
    Fill(x, y + h - thickness, w, thickness, colour);
    Fill(x, y, thickness, h, colour);
    Fill(x + w - thickness, y, thickness, h, colour);
}

// Without the board's tiles the notice is a sheet pinned to the wall: paper, an inked double
// frame and a nail in each corner.
void PlainNotice(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The shadow has to come first: the paper then covers all of it but a strip of 3 pixels on the
    // right and at the bottom.
    Fill(x + 3, y + 3, w, h, 0x60000000u);
    Fill(x, y, w, h, 0xFFF3E7C4u);
    Frame(x, y, w, h, 1, 0xFF5A3A1Eu);
    Frame(x + 5, y + 5, w - 10, h - 10, 2, 0xFF6B4A2Bu);
    Frame(x + 10, y + 10, w - 20, h - 20, 1, 0xFF8C6A45u);
    // Each nail is 5 pixels square and keeps 2 pixels from both edges: on the right it starts at w
    // - 7 and ends at w - 2.
    for (const int32_t cx : {x + 2, x + w - 7})
        for (const int32_t cy : {y + 2, y + h - 7}) {
            Fill(cx, cy, 5, 5, 0xFF3C3C44u);
            Fill(cx + 1, cy + 1, 2, 2, 0xFFA0A0AAu);
        }
}

// What the town needs to record an order: the deadline ahead and a free delivery slot. The
// screen says "Order accepted" only when the order will be recorded.
bool OrderCanBeRecorded(const LeagueSlot& n) {
    // A deadline equal to the current tick already counts as passed. 0xFFFF marks an empty entry
    // in deliveryOrders, and one empty entry out of the two is enough.
    const CTown* t = g_World.GetTown(n.a);
    if (!t || n.e <= g_World.tick) return false;
    return t->deliveryOrders[0] == 0xFFFF || t->deliveryOrders[1] == 0xFFFF;
}

} // namespace

// Draws the frame and returns the area for text, which callers use for the left edge, the top and
// the line width. The clamps guarantee a left and a right column, and a top, a middle and a bottom
// row, which the tile choice below relies on.
RECT CTownHallParchment::DrawNoticeBox(int32_t x, int32_t y, int32_t columns, int32_t rows) {
    columns = std::max(columns, 2);
    rows = std::max(rows, 3);
    // Both tile sets must be there before either is used, since a board with only corners or only
    // edges would have holes. The plain notice covers the same outer size, so the text area is the
    // same either way.
    if (PictureWidth(16058, 0) <= 0 || PictureWidth(16001, 30) <= 0) {
        PlainNotice(x, y, kTile * columns, kTile * rows);
    } else {
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                const int32_t tx = x + c * kTile, ty = y + r * kTile;
                const bool first = c == 0, last = c == columns - 1;
                int32_t number = 16001, index;
                if (r == 0 || r == rows - 1) {
                    const bool top = r == 0;
                    number = first || last ? 16058 : 16001;
                    // Corners take indices 0 to 3 of their own picture. Edge tiles repeat in
                    // threes: the top edge uses 10 to 12 and the bottom edge 21 to 23, so column 4
                    // at the top gives 10 + 4 % 3 = 11.
                    index = first ? (top ? 0 : 2) : last ? (top ? 1 : 3) : (top ? 10 : 21) + c % 3;
                } else {
                    // The left edge cycles through 14 to 16 and the right edge through 17 to 19 by
                    // row. The middle is a 3 by 3 pattern from 30 to 38: row 2, column 4 gives 30
                    // + 6 + 1 = 37.
                    index = first ? 14 + r % 3 : last ? 17 + r % 3 : 30 + 3 * (r % 3) + c % 3;
                }
                ScreenPicture(number, index, tx, ty);
            }
    }
    // The text area ends three tiles above the lower edge, which leaves room for the picture
    // placed below. With 10 columns and 6 rows it runs from x + 16 to x + 304 and down to y + 96,
    // and the picture goes to x + 240, y + 112.
    const RECT inner{x + 16, y + 16, x + kTile * columns - 16, y + kTile * (rows - 3)};
    ScreenPicture(16059, 0, inner.right - 64, inner.bottom + 16);
    return inner;
}

// ---- Notices ----

bool CTownHallParchment::IsNoticeValid(uint8_t town, uint8_t position) {
    // Positions below kDecreeNotice are League slots and are the same in every town, so the town
    // argument plays no part here. It matters only for the decree.
    if (position < kDecreeNotice) return g_World.leagueSlots[position].a < g_World.townCount;
    // The town number and the pointer are tested before the array is indexed, so the order of
    // these conditions must stay. A first wanted good of 255 means the prince wants nothing, and
    // then there is no decree.
    if (position == kDecreeNotice)
        return town < g_World.townCount && g_World.princeRelations &&
               g_World.princeRelations[town].wantedGoods[0] != 255;
    return false;
}

// Looks at eight positions in a ring, beginning with the starting one itself, and returns the
// first valid one or kNoNotice. A caller who wants a different notice must therefore start one
// position further on. The step has to be odd to reach all eight; callers pass 1 or -1.
uint8_t CTownHallParchment::FindNotice(uint8_t town, uint8_t from, int32_t step) {
    const int32_t start = from == kNoNotice ? 0 : from;
    for (int32_t i = 0; i < 8; ++i) {
        // The remainder of a negative number is negative in C++, hence the + 8 and the second
        // remainder. Start 1, step -1 and i = 3 give -2, then 6.
        const uint8_t p = static_cast<uint8_t>(((start + step * i) % 8 + 8) % 8);
        if (IsNoticeValid(town, p)) return p;
    }
    return kNoNotice;
}

// Builds the command without sending it or changing the world. The remainder keeps the slot index
// below kDecreeNotice, and a town that cannot be found yields name numbers of 0.
GameCommand CTownHallParchment::MakeOrderCommand(uint8_t slot, uint8_t shownTown, uint16_t merchant) {
    const LeagueSlot& n = g_World.leagueSlots[slot % kDecreeNotice];
    const CTown* t = g_World.GetTown(n.a);
    // The contact person is computed, not drawn at random, so the same notice in the same town
    // names the same person each time. Values of 5, 3 and 20 add up to 28 and pick entry 0 of 4.
    const uint32_t i = (uint32_t{n.b} + shownTown + n.d) % 4;
    const uint32_t first = t ? t->spareFamilyNamesA[i] : 0;
    const uint32_t family = t ? t->spareFamilyNamesB[i] : 0;
    GameCommand c{};
    c.type = CMD_ACCEPT_DELIVERY_ORDER;
    // Four values share this word, one per byte. HandleNotices reads the two name numbers back
    // with shifts of 16 and 24, so the layout cannot change here alone.
    c.params[0] = n.a | (uint32_t{n.b} << 8) | (first << 16) | (family << 24);
    // The low byte of the deadline tick gives way to the town number, so the deadline is only kept
    // to the full day of 256 ticks. Tick 0x1234 and town 7 become 0x1207.
    c.params[1] = (n.e & ~0xFFu) | n.a;
    // The same amount fills both halves of the word: 20 becomes 0x00140014.
    c.params[2] = uint32_t{n.d} | (uint32_t{n.d} << 16);
    // The low 16 bits hold the price, the merchant starts at bit 16 and the flag sits in bit 24.
    // The merchant number has to stay below 256 to leave the flag's bit alone.
    c.params[3] = (n.f & 0xFFFFu) | (uint32_t{merchant} << 16) | (uint32_t{n.c != 0} << 24);
    return c;
}

const char* CTownHallParchment::OutriggerOwnerTitle(bool male, uint8_t stage) {
    // The notice keeps its own titles for a woman; a man's are the town information's.
    static const char* const kWomen[8] = {"shopkeeper", "trader",    "merchant",      "travelling merchant",
                                          "Councillor", "Korvadine", "Lord Mayoress", "Lady Mistress"};
    // The clamp protects only the women's table, where any stage from 8 up reads the last title. A
    // man's stage goes to InfoCareerTitle unchanged.
    return male ? InfoCareerTitle(1, stage) : kWomen[stage < 8 ? stage : 7];
}

// Handles clicks on the notice page. A nonzero m_choice means the answer to an application is on
// show; from then on nothing is handled until ShowPage resets it.
void CTownHallParchment::HandleNotices() {
    if (m_choice) return;
    if (m_confirm.IsVisible() && m_confirm.WasClicked()) {
        const uint16_t local = g_Session.localMerchantIndex;
        const CMerchant* m = MerchantAt(local);
        m_result = 0;
        // The slot is checked again at the click, because the notice may have expired since it was
        // drawn. The cursor test also has to come before leagueSlots is indexed. If any condition
        // fails, m_result stays 0 and the page shows the refusal.
        if (m && m->standingAdjust >= 20 && m_cursor < kDecreeNotice && IsNoticeValid(m_town, m_cursor) &&
            OrderCanBeRecorded(g_World.leagueSlots[m_cursor])) {
            const GameCommand c = MakeOrderCommand(m_cursor, m_town, local);
            const LeagueSlot& n = g_World.leagueSlots[m_cursor];
            // The answer page draws from this copy alone and never goes back to the League slot,
            // so its text stays the same whatever happens to the slot afterwards.
            m_order.good = n.b;
            m_order.town = n.a;
            m_order.amount = n.d;
            m_order.kind = n.c;
            // Taken from the finished command, so the person named on screen is the one the
            // command carries.
            m_order.first = static_cast<uint8_t>(c.params[0] >> 16);
            m_order.family = static_cast<uint8_t>(c.params[0] >> 24);
            m_order.deadline = GetDateFromTick(n.e);
            g_Session.SendCommand(c);
            m_result = 1;
        }
        if (g_pSideMenu_TownHall) g_pSideMenu_TownHall->ReleaseButtons();
        m_choice = 1;
        // DrawNotices leaves early while an answer is on show and does not touch the buttons, so
        // they have to be hidden here.
        for (CQuorlenButton* b : {&m_confirm, &m_previous, &m_next})
            b->SetVisible(false);
        Redraw();
        return;
    }
    if (m_previous.IsVisible() && m_previous.WasClicked()) {
        // Adding 7 modulo 8 steps back by one without going negative: position 0 leads to 7. If
        // only one notice is valid, the search comes round to it again and the cursor stays.
        const uint8_t p = FindNotice(m_town, static_cast<uint8_t>((m_cursor + 7) % 8), -1);
        if (p != kNoNotice) m_cursor = p;
        Dirty();
    } else if (m_next.IsVisible() && m_next.WasClicked()) {
        const uint8_t p = FindNotice(m_town, static_cast<uint8_t>((m_cursor + 1) % 8), 1);
        if (p != kNoNotice) m_cursor = p;
        Dirty();
    }
}

// Besides drawing, this moves the cursor and sets which buttons are visible and enabled.
// HandleNotices depends on that state, so the page must have been drawn before its clicks mean
// anything.
void CTownHallParchment::DrawNotices(int32_t x, int32_t y) {
    // Leaves a margin of 50 pixels on each side. A page 480 wide gives 380 / 32 = 11 columns, a
    // box of 352 pixels.
    const int32_t columns = (m_size.x - 100) / kTile;
    if (m_choice) {
        const RECT in = DrawNoticeBox(x + 50, y + 236, columns, kNoticeRows);
        const int32_t w = in.right - in.left;
        int32_t at = ScreenBlock(m_result ? "\\c\\f1_Order accepted" : "\\c\\f1_Order will not be granted",
                                 in.left, in.top, w) +
                     16;
        if (!m_result) {
            ScreenBlock("\\f1_You are held to be not reliable enough to get this order.", in.left, at, w);
            return;
        }
        const GameDate& d = m_order.deadline;
        // The name table is read only for town numbers within its slots; otherwise that part of
        // the sentence stays empty. Each block starts at the height the previous one returned.
        at = ScreenBlock(
            Format("\\f1_Meet %s %s in the %s in %s by %u. %s %u, in order to deliver %d%s %s.",
                   g_NameLists.GetFirstName(m_order.first), g_NameLists.GetFamilyName(m_order.family),
                   m_order.town < NAME_TOWN_SLOTS ? SafeText(g_NameLists.townThirdTextOf[m_order.town]) : "",
                   TownName(m_order.town), unsigned{d.day}, MonthName(d.month), unsigned{d.year},
                   int{m_order.amount}, UnitSymbolText(m_order.good), GoodName(m_order.good))
                .c_str(),
            in.left, at, w);
        if (m_order.kind)
            ScreenBlock("\\f1_You will get the bonus after supplying all the goods demanded.", in.left, at,
                        w);
        return;
    }
    // The cursor moves to the next notice still posted; with none the page closes.
    const uint8_t found = FindNotice(m_town, m_cursor, 1);
    // ShowPage resets the page state and hides the widgets. The return is needed because there is
    // no valid cursor left to draw from.
    if (found == kNoNotice) {
        ShowPage(kNoPage);
        return;
    }
    if (found != m_cursor) {
        m_cursor = found;
        Dirty();
    }
    // Starting one past the cursor, the search returns the cursor itself only when no other notice
    // is valid. With position 2 alone it goes through 3 to 7, 0 and 1 and ends at 2, so both
    // arrows are disabled.
    const bool several = FindNotice(m_town, static_cast<uint8_t>((m_cursor + 1) % 8), 1) != m_cursor;
    m_confirm.SetVisible(true);
    m_previous.SetVisible(true);
    m_next.SetVisible(true);
    m_previous.Enable(several);
    m_next.Enable(several);
    const RECT in = DrawNoticeBox(x + 50, y + 236, columns, kNoticeRows);
    const int32_t w = in.right - in.left;
    if (m_cursor < kDecreeNotice) {
        const LeagueSlot& n = g_World.leagueSlots[m_cursor];
        // The button is enabled even for a merchant who will be refused; the conditions are tested
        // on the click and the answer is shown afterwards.
        m_confirm.Enable(true);
        const GameDate d = GetDateFromTick(n.e);
        int32_t at = ScreenBlock(Format(n.c == 0 ? "\\c\\f1_Price guarantee for %s in %s"
                                                 : "\\c\\f1_Bonus for %s in %s",
                                        GoodName(n.b), TownName(n.a))
                                     .c_str(),
                                 in.left, in.top, w) +
                     16;
        // The price is the low 16 bits, the same part that MakeOrderCommand puts into the command.
        const int32_t price = static_cast<int32_t>(n.f & 0xFFFF);
        // A guarantee states the price per barrel or load. The bonus offer states the total first
        // and the unit price in brackets: 20 units at 150 read as 3000 and 150.
        if (n.c == 0)
            ScreenBlock(
                Format("\\f1_The town %s herewith announces that a price guarantee will be granted for %s at "
                       "%d\\C per %s. This guarantee is valid for a delivery of %d%s. The goods must be "
                       "delivered by %d. %s.",
                       TownName(n.a), GoodName(n.b), price, IsBarrelGood(n.b) ? "barrel" : "load", int{n.d},
                       UnitSymbolText(n.b), int{d.day}, MonthName(d.month))
                    .c_str(),
                in.left, at, w);
        else
            ScreenBlock(
                Format(
                    "\\f1_The high demand for %s is not covered in our town. We are therefore offering the "
                    "trader who can supply us by %d-%d with %d%s, a fixed price of %d\\C (equals %d\\C "
                    "per \\%c).",
                    GoodName(n.b), int{d.day}, int{d.month}, int{n.d}, UnitSymbolText(n.b), int{n.d} * price,
                    price, IsBarrelGood(n.b) ? 'B' : 'L')
                    .c_str(),
                in.left, at, w);
        return;
    }
    // The prince's decree: shown, but nothing to accept here.
    m_confirm.Enable(false);
    // IsNoticeValid has already checked the town number and the pointer for this position, so
    // neither is tested again.
    const CPrinceRelations& p = g_World.princeRelations[m_town];
    int32_t at = ScreenBlock("\\c\\f1_The Prince's Decree", in.left, in.top, w) + 16;
    at = ScreenBlock(
        Format("\\f1_It is herewith decreed that the Prince is most eagerly awaiting the delivery of %s "
               "this month.",
               GoodName(p.wantedGoods[0]))
            .c_str(),
        in.left, at, w);
    const uint8_t* g = p.wantedGoods;
    // The list counts as ended at the first 255, so anything after such a gap is not mentioned.
    // The first entry was named above; up to three more are joined into one sentence here.
    if (g[1] != 255) {
        std::string more;
        if (g[2] == 255)
            more = Format("\\f1_Furthermore goods of %s are requested.", GoodName(g[1]));
        else if (g[3] == 255)
            more =
                Format("\\f1_Furthermore goods of %s and %s are requested.", GoodName(g[1]), GoodName(g[2]));
        else
            more = Format("\\f1_Furthermore goods of %s, %s and %s are requested.", GoodName(g[1]),
                          GoodName(g[2]), GoodName(g[3]));
        at = ScreenBlock(more.c_str(), in.left, at, w);
    }
    // An offer of 255 means there is none, and a negative result from the search means this
    // merchant has no agreement yet; the sentence needs both. Its lines are 64 pixels shorter to
    // keep clear of the picture at the lower right of the box.
    const uint8_t offer = p.PickOfferSlot();
    if (offer != 255 && p.FindDeliveryAgreement(static_cast<uint8_t>(g_Session.localMerchantIndex)) < 0)
        ScreenBlock(
            Format("\\f1_The Prince also states his interest in entering into a supply contract for %s with "
                   "you.",
                   GoodName(offer))
                .c_str(),
            in.left, at, w - 64);
}

// ---- Outrigger ----

OutriggerTerms CTownHallParchment::ComputeOutriggerTerms(int32_t averageStrength, int32_t population) {
    // The leading :: is essential: without it the method would call itself without end instead of
    // the free function of the same name.
    return ::ComputeOutriggerTerms(averageStrength, population);
}

// Turns a rating into inline pictures. Each big symbol is merged with a small one if any is left,
// else with the half, and what remains follows on its own. Two big, one small and a half give
// 31113 and 31112; no big, two small and a half give 31110 twice and 31109. The text begins with a
// space, which is why the sentences say "of%s".
std::string CTownHallParchment::StrengthGlyphs(int32_t strength) {
    const RatingIcons r = GetRatingIcons(strength);
    int32_t big = r.big, small = r.small;
    bool half = r.half;
    std::string text = " ";
    while (big > 0) {
        if (small > 0) {
            text += "\\t31113_";
            --small;
        } else if (half) {
            text += "\\t31112_";
            half = false;
        } else {
            text += "\\t31111_";
        }
        --big;
    }
    for (; small > 0; --small)
        text += "\\t31110_";
    if (half) text += "\\t31109_";
    return text + " ";
}

void CTownHallParchment::DrawShipFigures(const CShip& ship, int32_t left, int32_t y, int32_t width) {
    static const int32_t kIcons[3] = {16054, 20013, 20017};
    // Spreads the three figures evenly. A width of 368 gives a gap of 88, so they are centred on
    // 88, 176 and 264; the icon ends 2 pixels before that point and the value starts 2 pixels
    // after it.
    const int32_t gap = (width - 16) / 4;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t cx = left + gap * (i + 1);
        const int32_t iw = std::max(PictureWidth(kIcons[i]), 16);
        ScreenPicture(kIcons[i], 0, cx - iw - 2, y);
        if (i == 0) {
            DrawRatingIcons(cx + 2, y + 2, ship.weaponStrength, false, true);
        } else {
            // The condition is shown as a whole percentage, rounded down: 150 of 200 gives 75. A
            // ship with a maximum of 0 shows 0 instead of dividing by it.
            const int32_t value = i == 1
                                      ? (ship.maxCondition > 0 ? ship.condition * 100 / ship.maxCondition : 0)
                                      : int32_t{ship.crew};
            ScreenText(0, 1, cx + 2, y + 2, Format(i == 1 ? "%d%%" : "%d", value).c_str());
        }
    }
}

// Works on what the last DrawOutrigger left behind: the ship list, the selected ship and the
// terms. The pay sent is therefore the one that was on screen.
void CTownHallParchment::HandleOutrigger() {
    if (m_confirm.IsVisible() && m_confirm.WasClicked()) {
        g_Session.SendCommand(MakeShipToTownServiceCommand(m_town, m_selectedShip, m_terms.weeklyPay));
        // Replaces the remembered guard with a marker, so that the next draw finds a difference
        // from the town's hired ship and asks for a redraw.
        m_shownOutrigger = 0xFFFE;
        Dirty();
        return;
    }
    const bool minus = m_minus.IsVisible() && m_minus.WasClicked();
    const bool plus = m_plus.IsVisible() && m_plus.WasClicked();
    if ((!minus && !plus) || m_ships.empty()) return;
    auto at = std::find(m_ships.begin(), m_ships.end(), m_selectedShip);
    if (at == m_ships.end()) {
        m_selectedShip = m_ships.front();
    } else {
        const size_t i = static_cast<size_t>(at - m_ships.begin());
        const size_t n = m_ships.size();
        // The list is a ring: with three ships, minus from the first goes to the third and plus
        // from the third to the first. Adding n before subtracting 1 keeps the unsigned index from
        // wrapping below zero.
        m_selectedShip = m_ships[minus ? (i + n - 1) % n : (i + 1) % n];
    }
    Dirty();
}

// Draws the page in one of three states: 1 when the post is open, 2 when the local merchant's own
// ship holds it and may be replaced by a stronger one, 0 when another owner's ship holds it and
// nothing can be offered. The list of suitable ships is rebuilt on each draw.
void CTownHallParchment::DrawOutrigger(int32_t x, int32_t y) {
    const CTown* t = g_World.GetTown(m_town);
    if (!t) return;
    const OutriggerTerms terms = ComputeOutriggerTerms(AverageArmedStrength(), t->population);
    if (terms.required != m_terms.required) Dirty();
    m_terms = terms;
    int32_t threshold = terms.threshold;
    const RECT in = DrawNoticeBox(x + 50, y + 152, (m_size.x - 100) / kTile, kNoticeRows);
    const int32_t w = in.right - in.left;
    CFleetManager& fm = g_FleetManager;
    // A hired ship number outside the fleet means the town has no guard.
    const CShip* guard = t->hiredShip < fm.GetShipCount() ? &fm.ships[t->hiredShip] : nullptr;
    const uint16_t local = g_Session.localMerchantIndex;
    const char* shipName = guard ? SafeText(g_NameLists.GetShipName(t->hiredShip)) : "";
    const std::string glyphs = StrengthGlyphs(terms.threshold);
    uint8_t state = 1;
    if (!guard) {
        ScreenBlock(
            Format("\\f1_The town of %s is looking for an outrigger to guard the harbour. The ship must be "
                   "suitable as convoy leader and armed to weapons strength of%s. The weekly pay is %d\\C.",
                   TownName(m_town), glyphs.c_str(), int{terms.weeklyPay})
                .c_str(),
            in.left, in.top + 16, w);
    } else if (guard->weaponStrength < terms.threshold) {
        ScreenBlock(
            Format("\\f1_Because the %s is unsuitable, the town of %s is looking for a new ship for guarding "
                   "the harbour. The ship must be suitable as convoy leader and armed to weapons strength "
                   "of%s. The weekly pay is %d\\C.",
                   shipName, TownName(m_town), glyphs.c_str(), int{terms.weeklyPay})
                .c_str(),
            in.left, in.top + 16, w);
    } else {
        int32_t at =
            ScreenBlock(Format("\\f1_The town of %s already has an outrigger.", TownName(m_town)).c_str(),
                        in.left, in.top + 16, w) +
            8;
        const CMerchant* owner = MerchantAt(guard->owner);
        std::string line =
            Format("%s %s %s", "\\f1_The", guard->type < SHIP_TYPE_COUNT ? g_ShipTypeNames[guard->type] : "",
                   shipName);
        if (owner) {
            const uint8_t stage = owner->homeTown < MERCHANT_TOWNS ? owner->careerStage[owner->homeTown] : 0;
            line += Format(" %s %s %s %s %s", "the", InfoRankAdjective(owner->GetRank()),
                           CTownHallParchment::OutriggerOwnerTitle(owner->male != 0, stage),
                           g_NameLists.GetFirstName(owner->firstName),
                           g_NameLists.GetFamilyName(owner->familyName));
        }
        at = ScreenBlock(line.c_str(), in.left, at, w);
        DrawShipFigures(*guard, in.left, at, w);
        if (guard->owner == local) {
            ScreenBlock(
                Format("\\f1_The weekly pay for the %s is %d\\C.", shipName, t->hiredShipWage).c_str(),
                in.left, at + 48, w - 64);
            // The replacement has to be strictly stronger: if the present ship has strength 30,
            // the list starts at 31.
            threshold = guard->weaponStrength + 1;
            state = 2;
        } else {
            state = 0;
        }
    }
    if (m_shownOutrigger != t->hiredShip || state != m_outriggerState) Dirty();
    m_shownOutrigger = t->hiredShip;
    m_outriggerState = state;
    if (state == 0) {
        // With the buttons hidden and the list emptied, HandleOutrigger has nothing to act on in
        // this state.
        for (CQuorlenButton* b : {&m_minus, &m_plus, &m_confirm})
            b->SetVisible(false);
        m_ships.clear();
        return;
    }
    const bool had = !m_ships.empty();
    m_ships.clear();
    if (const CMerchant* m = MerchantAt(local)) {
        uint32_t count = 0;
        // Follows the owner's chain of ships until a number lies outside the fleet. The counter
        // limits the walk to the fleet's size, so a chain that loops cannot hang the game.
        for (uint16_t s = m->firstShip; s < fm.GetShipCount() && count++ < fm.GetShipCount();
             s = fm.ships[s].nextOfOwner) {
            const CShip& ship = fm.ships[s];
            if (ship.currentTown != m_town || (ship.state != SHIP_IDLE && ship.state != SHIP_WAITING))
                continue;
            // Ships in a convoy are left out even when they lie in port, and the threshold is the
            // one raised above in state 2.
            if (fm.GetConvoy(ship.convoy) || !ship.CanLeadConvoy() || ship.weaponStrength < threshold)
                continue;
            if (s == t->hiredShip) continue;
            m_ships.push_back(s);
        }
    }
    // The texts are placed relative to the minus button, so they move with it if OpenWidgets puts
    // it elsewhere.
    const int32_t buttonTop = m_minus.GetY();
    const int32_t left = x + 50, width = m_size.x - 100;
    m_confirm.SetText(state == 1 ? "Post outrigger" : "Post new outrigger");
    m_confirm.SetVisible(true);
    m_confirm.Enable(!m_ships.empty());
    if (m_ships.empty()) {
        ScreenBlock(state == 1 ? "\\f1_You have no suitable ship at anchor in port."
                               : "\\f1_You do not have a better ship at anchor in port.",
                    left, buttonTop - 40, width);
        m_minus.SetVisible(false);
        m_plus.SetVisible(false);
        if (had) Dirty();
        return;
    }
    ScreenBlock("\\f1_You have the following suitable ships at anchor in port:", left, buttonTop - 40, width);
    // The choice survives a redraw as long as the ship is still listed. ShowPage sets it to
    // 0xFFFF, so the first draw normally ends up here and takes the first ship.
    if (std::find(m_ships.begin(), m_ships.end(), m_selectedShip) == m_ships.end()) {
        m_selectedShip = m_ships.front();
        Dirty();
    }
    const CShip& chosen = fm.ships[m_selectedShip];
    const int32_t below =
        ScreenBlock(Format("\\c\\f1_%s %s", chosen.type < SHIP_TYPE_COUNT ? g_ShipTypeNames[chosen.type] : "",
                           SafeText(g_NameLists.GetShipName(m_selectedShip)))
                        .c_str(),
                    left, buttonTop - 16, width);
    DrawShipFigures(chosen, left, below, width);
    m_minus.SetVisible(true);
    m_plus.SetVisible(true);
    m_minus.Enable(m_ships.size() >= 2);
    m_plus.Enable(m_ships.size() >= 2);
}
