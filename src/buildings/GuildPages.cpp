// The guild's information pages: the public convoys (page 3), the members (page 4), the
// trading centres discovered overseas (page 5) and the player's trade contracts (page 8). None
// of them posts a command.
#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/TextureList.h"
#include "buildings/GuildParchment.h"
#include "buildings/GuildSupport.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "maps/ExplorationImage.h"
#include "sidemenus/BuildingSideMenu.h"
#include "sidemenus/ShipDisplay.h"
#include "world/ExpeditionTrade.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TradingCentre.h"
#include "world/World.h"

using namespace guild;

namespace {

// Size of the chart in pixels. MapOrigin centres it on the parchment, BuildCentreList drops
// centres that fall outside it and DrawCentres paints with it, so a change here moves all three
// together.
constexpr int32_t kMapWidth = 400;
constexpr int32_t kMapHeight = 150;
// Divides a span of ticks into whole years for a member's age: 1869800 ticks give 20.
constexpr uint32_t kTicksPerYear = 93440;
// Convoy kinds that keep a convoy out of the public list.
constexpr uint16_t kNotPublic = 0x2 | 0x8;

// Indexed from 0 while dates count months from 1, so the reader subtracts one after clamping.
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// A resident is listed only while bits 0x2 and 0x4 of aiKind are both clear. IsGuildMember makes
// no such test, so a merchant can belong to the guild and still be absent from page 4. The list
// and the member count share this test and so agree with each other.
bool IsMemberRecord(const CMerchant& m, uint32_t town) {
    return m.IsResidentIn(town) && !(m.aiKind & 0x6);
}

// Gives a printable name for any position and never null. Positions from CENTRE_TRADING_PLACES on
// are tribes without a name of their own; the second bound keeps the index inside
// g_CentrePositions.
const char* PlaceName(uint8_t position) {
    if (position >= CENTRE_TRADING_PLACES || position >= CENTRE_POSITIONS) return "indian tribe";
    const char* n = g_CentrePositions[position].name;
    return n ? n : "indian tribe";
}

// Follows the chain of next indices from the convoy's first ship and calls f on each one. The
// chain ends at an index not below shipCapacity, so a convoy whose firstShip is already out of
// range calls f not once.
template <class F> void ForConvoyShips(const CConvoy& c, F f) {
    CFleetManager& fm = g_FleetManager;
    // Bounds the walk in case the links form a ring: with a capacity of 100 it stops after 101
    // visits instead of hanging the game.
    uint32_t guard = 0;
    for (uint16_t s = c.firstShip; s < fm.shipCapacity && guard++ <= fm.shipCapacity; s = fm.ships[s].next)
        f(fm.ships[s]);
}

} // namespace

// Must equal the top edge given to the scrollbar in OpenWidgets, or the rows and the bar drift
// apart.
int32_t CGuildParchment::ListTop() const {
    return m_pos.y + 100;
}

// Fits the shared scrollbar to a list whose entries are four lines of font 1 high. The window
// shows 20 lines, which is five entries, so the bar appears from the sixth on. With a line of 12
// pixels, seven entries make 336 pixels of content in a window of 240. The pages call this after
// filling their list.
void CGuildParchment::SetUpScroll(size_t rows) {
    const int32_t line = std::max(FontHeight(1), 1);
    CQ9Scrollbar& bar = m_list.GetScrollbar();
    bar.SetContentHeight(static_cast<int32_t>(rows) * 4 * line);
    m_list.SetRowCount(static_cast<int32_t>(rows));
    bar.SetVisible(IsOpen() && rows > 5);
}

// ---- Page 3: public convoys ----

std::vector<uint16_t> CGuildParchment::SortConvoys(const std::vector<uint16_t>& convoys) {
    const CFleetManager& fm = g_FleetManager;
    std::vector<uint16_t> out;
    out.reserve(convoys.size());
    for (uint16_t ci : convoys) {
        // An index outside the convoy table is dropped, so the result can be shorter than the
        // input.
        if (ci >= fm.convoyCapacity) continue;
        const CConvoy& c = fm.convoys[ci];
        // Convoys of state 2 and above are appended, which keeps them in the order they came in
        // relative to one another.
        if (c.state >= 2) {
            out.push_back(ci);
            continue;
        }
        auto at = std::find_if(out.begin(), out.end(), [&](uint16_t other) {
            const CConvoy& o = fm.convoys[other];
            return o.state < 2 || o.stateCounter > c.stateCounter;
        });
        out.insert(at, ci);
    }
    return out;
}

static std::vector<uint16_t> PublicConvoys() {
    std::vector<uint16_t> list;
    // The array carries its length in element 0 and the convoy indices after it, hence the offset
    // of one at both ends. Without an array the list stays empty.
    if (auto l = g_FleetManager.ListPlayerConvoys()) list.assign(l.get() + 1, l.get() + 1 + l[0]);
    return CGuildParchment::SortConvoys(list);
}

// The scroll position goes back to the top because the bar is shared with the contracts page and
// may still hold that page's offset.
void CGuildParchment::SetUpConvoys() {
    m_convoys = PublicConvoys();
    m_list.GetScrollbar().SetPosition(0);
    SetUpScroll(m_convoys.size());
}

bool CGuildParchment::HandleConvoys() {
    HideNotes();
    // The list is built afresh on each pass and compared with the shown one, so convoys that
    // appear, vanish or change places are noticed without a notification.
    std::vector<uint16_t> now = PublicConvoys();
    bool changed = m_list.Update();
    // A new length also changes the content height, so the scrollbar is fitted again. When just
    // the order or the members differ, the height stays and a redraw is enough.
    if (now.size() != m_convoys.size()) {
        m_convoys = std::move(now);
        SetUpScroll(m_convoys.size());
        return true;
    }
    if (now != m_convoys) {
        m_convoys = std::move(now);
        changed = true;
    }
    return changed;
}

void CGuildParchment::DrawConvoys(int32_t dest, int32_t x, int32_t y) {
    (void)y;
    const CFleetManager& fm = g_FleetManager;
    const int32_t h = std::max(FontHeight(1), 1);
    const int32_t top = ListTop();
    const int32_t c0 = x + m_size.x / 2 - 30;
    // Cuts off the entry that is scrolled partly out at the top and the one that runs over the
    // bottom of the 20 lines.
    const ClipTo clip(x + 30, top, x + m_size.x, top + 20 * h);
    char text[160];
    int32_t row = std::max(m_list.GetFirstRow(), 0);
    // The first row starts above the window by the part already scrolled away. With lines of 12
    // pixels and a remainder of 10, the rows begin at top - 10, top + 38 and so on, and six rows
    // are touched instead of five.
    for (int32_t ly = top - m_list.GetRemainder();
         row < static_cast<int32_t>(m_convoys.size()) && ly < top + 20 * h; ++row, ly += 4 * h) {
        const uint16_t ci = m_convoys[static_cast<size_t>(row)];
        // The loop still moves on by four lines here, so a stale index leaves a gap and doesn't
        // shift the rows below it.
        if (ci >= fm.convoyCapacity) continue;
        const CConvoy& c = fm.convoys[ci];
        const CShip* leader = c.leader < fm.shipCapacity ? &fm.ships[c.leader] : nullptr;
        const char* name = leader ? g_NameLists.GetShipName(leader->nameIndex) : nullptr;
        std::snprintf(text, sizeof text, "\\f1_Convoy %s", name ? name : "");
        ScreenBlock(text, x + 30, ly, 200);
        const int32_t icons[4] = {16043, 20013, 20017, 16054};
        // Left edges of the four columns, measured from c0. Icons are centred in a width of 50:
        // one 30 pixels wide in the second column starts at c0 + 40 + 10. The figures below are
        // centred on the same column middle, 25 pixels in.
        const int32_t offsets[4] = {0, 40, 80, 130};
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t w = PictureWidth(icons[k]);
            ScreenPicture(icons[k], 0, c0 + offsets[k] + (50 - w) / 2, ly);
        }
        // Both ends must be real towns before their names are looked up; anything else is shown as
        // an expedition.
        if (c.fromTown < 127 && c.toTown < 127 && c.fromTown < g_World.townCount &&
            c.toTown < g_World.townCount)
            std::snprintf(text, sizeof text, "\\f1_%s -> %s", TownName(c.fromTown), TownName(c.toTown));
        else
            std::snprintf(text, sizeof text, "\\f1_Going on Expedition");
        ScreenBlock(text, x + 30, ly + h, 200);
        int32_t all = 0, own = 0, conditionSum = 0, crew = 0, strength = 0;
        const uint8_t owner = leader ? leader->owner : 255;
        // The first figure counts all ships of the convoy, while condition, crew and weapon
        // strength take in just those of the leader's owner. Ships of other merchants sailing
        // along therefore raise the count alone.
        ForConvoyShips(c, [&](const CShip& s) {
            ++all;
            if (s.owner != owner) return;
            ++own;
            // Condition is turned into a percentage for each ship before averaging, so a large
            // ship weighs no more than a small one: 150 of 200 and 90 of 100 give 75 and 90, shown
            // as 82. The product is formed in 64 bits so that it can't overflow, and a maximum of
            // zero counts as 0 percent.
            conditionSum +=
                s.maxCondition > 0 ? static_cast<int32_t>(int64_t{s.condition} * 100 / s.maxCondition) : 0;
            crew += s.crew;
            strength += s.weaponStrength;
        });
        // A convoy without a ship of that owner shows 0 instead of dividing by zero.
        const int32_t values[3] = {all, own ? conditionSum / own : 0, crew};
        for (int32_t k = 0; k < 3; ++k) {
            std::snprintf(text, sizeof text, "%i", values[k]);
            ScreenText(dest, 1, c0 + offsets[k] + 25, ly + h, text, kScreenInk, RYN_TEXT_CENTRE);
        }
        DrawRatingIcons(c0 + 126, ly + h, strength, false, true);
        // Below state 2, stateCounter is read as the ticks left until departure, so adding it to
        // the current tick gives the sailing date. From state 2 on, a convoy with a valid
        // destination is at sea; for the others the third line stays blank.
        if (c.state < 2) {
            const GameDate d = GetDateFromTick(g_World.tick + c.stateCounter);
            std::snprintf(text, sizeof text, "\\f1_Sail: %i. %s %i", d.day, MonthAbbreviation(d.month),
                          d.year);
            ScreenBlock(text, x + 30, ly + 2 * h, 200);
        } else if (c.toTown < g_World.townCount) {
            ScreenBlock("\\f1_at sea", x + 30, ly + 2 * h, 200);
        }
    }
}

// ---- Page 4: members ----

void CGuildParchment::BuildMemberList() {
    // Collects the figures that are costly to gather, the offices and the respected town, once per
    // build. MemberTexts reads the rest live from the merchant. The cursor returns to the first
    // member because old positions mean nothing in the new list.
    m_members.clear();
    m_memberCursor = 0;
    for (uint32_t mi = 0; mi < g_World.merchantCount; ++mi) {
        const CMerchant& m = g_World.merchants[mi];
        if (!IsMemberRecord(m, m_town)) continue;
        GuildMember g;
        g.merchant = static_cast<uint16_t>(mi);
        int16_t best = 0;
        g.respectedTown = 0;
        for (uint32_t t = 0; t < g_World.townCount; ++t) {
            // Passing false asks for an existing office; a null result means the merchant has none
            // in this town.
            if (const CKontor* k = g_World.GetOrCreateKontor(mi, t, false)) {
                ++g.kontors;
                // Strictly earlier wins, so of two offices with the same tick the one in the lower
                // town index is kept.
                if (static_cast<uint32_t>(k->createdTick) < g.firstKontorTick) {
                    g.firstKontorTick = static_cast<uint32_t>(k->createdTick);
                    g.firstKontorTown = static_cast<uint16_t>(t);
                }
            }
            const int16_t r = m.GetTownReputationClamped(t);
            // Only a reputation above zero can win, and ties stay with the earlier town: 0, 12, 12
            // gives town 1. If no town is above zero, town 0 remains.
            if (r > best) {
                best = r;
                g.respectedTown = static_cast<uint16_t>(t);
            }
        }
        m_members.push_back(g);
    }
}

// Compares the live number with the cached one and reports a difference. FreeLists sets the cache
// to 255, so ShowPage calls this right after building the list; otherwise DrawMembers couldn't
// recognise an empty guild by its 0.
bool CGuildParchment::RefreshMemberCount() {
    int32_t count = 0;
    for (uint32_t mi = 0; mi < g_World.merchantCount; ++mi)
        if (IsMemberRecord(g_World.merchants[mi], m_town)) ++count;
    if (count == m_memberCountCache) return false;
    m_memberCountCache = count;
    return true;
}

bool CGuildParchment::HandleMembers() {
    HideNotes();
    bool changed = RefreshMemberCount();
    const int32_t n = static_cast<int32_t>(m_members.size());
    m_memberPrev.Enable(n >= 2);
    m_memberNext.Enable(n >= 2);
    if (n >= 2 && m_memberPrev.WasClicked()) {
        // Adding n before the modulo keeps the value from going negative: with five members,
        // stepping back from 0 gives 4.
        m_memberCursor = (m_memberCursor + n - 1) % n;
        changed = true;
    } else if (n >= 2 && m_memberNext.WasClicked()) {
        m_memberCursor = (m_memberCursor + 1) % n;
        changed = true;
    }
    if (m_memberCursor >= 0 && m_memberCursor < n) {
        const GuildMember& g = m_members[static_cast<size_t>(m_memberCursor)];
        const CMerchant* m = g_World.GetMerchant(g.merchant);
        if (m) {
            const uint8_t home = m->homeTown;
            // Snapshot of values behind the text, kept so that the page is redrawn when a rank,
            // career stage, home town or number of children changes. The home town is checked
            // before it indexes careerStage.
            const uint8_t now[6] = {m->GetRank(),  home < MERCHANT_TOWNS ? m->careerStage[home] : uint8_t{0},
                                    home,          static_cast<uint8_t>(g.respectedTown),
                                    m->childCount, static_cast<uint8_t>(m->spouseTown < g_World.townCount)};
            if (!std::equal(now, now + 5, m_memberCache) || m->shipCount != m_memberShips) changed = true;
            std::copy(now, now + 6, m_memberCache);
            m_memberShips = static_cast<uint16_t>(m->shipCount);
        }
    }
    return changed;
}

// Builds the paragraphs for the member under the cursor, heading first. The result is empty when
// the cursor is outside the list or the merchant can't be found, and DrawMembers then draws no
// text.
std::vector<std::string> CGuildParchment::MemberTexts() const {
    std::vector<std::string> out;
    if (m_memberCursor < 0 || m_memberCursor >= static_cast<int32_t>(m_members.size())) return out;
    const GuildMember& g = m_members[static_cast<size_t>(m_memberCursor)];
    CMerchant* m = g_World.GetMerchant(g.merchant);
    if (!m) return out;
    // Missing names become empty strings, since they go straight into formatted output.
    const char* first = m->firstNameText ? m->firstNameText : "";
    const char* family = m->familyNameText ? m->familyNameText : "";
    const bool male = m->male != 0;
    char text[512];
    std::snprintf(text, sizeof text, "\\c%s %s", first, family);
    out.emplace_back(text);
    // A member without a trading office has no first one to tell of.
    if (g.firstKontorTown < g_World.townCount) {
        const GameDate d = GetDateFromTick(g.firstKontorTick);
        std::snprintf(text, sizeof text,
                      "\\f1_%s %s %s %s %s from %s opened %s first trading office on %i. %s %i in %s.", "The",
                      m->GetRankAdjective(), m->GetCareerTitle(), first, family, TownName(m->homeTown),
                      male ? "his" : "her", d.day, MonthAbbreviation(d.month), d.year,
                      TownName(g.firstKontorTown));
    } else {
        std::snprintf(text, sizeof text, "\\f1_%s %s %s %s %s from %s.", "The", m->GetRankAdjective(),
                      m->GetCareerTitle(), first, family, TownName(m->homeTown));
    }
    out.emplace_back(text);
    // The subtraction is done unsigned, so a birth before tick 0 still comes out right: at tick
    // 1000 with birthTick -1868800 the difference is 1869800, which is 20 years.
    std::snprintf(text, sizeof text, "\\f1_Age: %u years",
                  static_cast<uint32_t>(g_World.tick - static_cast<uint32_t>(m->birthTick)) / kTicksPerYear);
    out.emplace_back(text);
    // A spouse's town outside the town table marks an unmarried member.
    if (m->spouseTown < g_World.townCount) {
        std::string married = "\\f1_Married to ";
        married += m->GetFirstNameText();
        if (m->childCount == 1)
            married += ", a child";
        else if (m->childCount > 1)
            married += ", " + std::to_string(m->childCount) + " children";
        out.push_back(married);
    } else {
        out.emplace_back("\\f1_not married");
    }
    std::string kontors = male ? "\\f1_He" : "\\f1_She";
    kontors += " is represented with a trading office in ";
    kontors += g.kontors > 1 ? std::to_string(g.kontors) + " towns" : std::string("one town");
    kontors += " and ";
    kontors += male ? "his" : "her";
    kontors += " trading fleet counts ";
    kontors += m->shipCount == 1 ? std::string("one Ship.") : std::to_string(m->shipCount) + " Ships.";
    out.push_back(kontors);
    std::snprintf(text, sizeof text, "\\f1_%s is most highly respected by the citizens of %s.",
                  male ? "He" : "She", TownName(g.respectedTown));
    out.emplace_back(text);
    return out;
}

// The text starts at y + 200, the same height ShowPage hands the popup as the top of its text area
// for this page; the two have to be changed together.
void CGuildParchment::DrawMembers(int32_t dest, int32_t x, int32_t y) {
    if (m_memberCountCache == 0) {
        ScreenText(dest, 0, x + 50, y + 200, "No important trader could decide to enter");
        ScreenText(dest, 0, x + 50, y + 200 + 3 * std::max(FontHeight(0), 1) / 2, "at this point in time.");
        return;
    }
    int32_t ty = y + 200;
    for (const std::string& t : MemberTexts())
        ty = ScreenBlock(t.c_str(), x + 50, ty, m_size.x - 100) + 20;
}

// ---- Page 5: trading centres ----

POINT CGuildParchment::MapOrigin() const {
    // Drawing and mouse handling both take the origin from here, so a marker is hit where it is
    // seen.
    return POINT{m_pos.x + (m_size.x - kMapWidth) / 2, m_pos.y + 100};
}

void CGuildParchment::SetUpCentres() {
    HideNotes();
    // The old texture is released before its handle is replaced, as this runs again whenever the
    // exploration changes while the page is up.
    if (m_mapTexture) ryn_FreeMemoryTexture(m_mapTexture);
    m_mapTexture = 0;
    // Both builders also fill m_mapKind and m_discoveredCentres. BuildCentreList reads these two,
    // so it has to come last. Without a local merchant the shared exploration is shown.
    if (const CMerchant* m = LocalMerchant())
        m_mapTexture = BuildExplorationMap(*m, &m_mapKind, &m_discoveredCentres);
    else
        m_mapTexture = BuildExplorationImage(g_SharedExploration, &m_mapKind, &m_discoveredCentres);
    BuildCentreList();
}

// Just sets a mark; the texture is rebuilt at the next Update if page 5 is showing. Several
// changes between two updates thus cost one rebuild.
void CGuildParchment::OnExplorationChanged(uint32_t merchant) {
    if (merchant == g_Session.localMerchantIndex) m_mapStale = true;
}

void CGuildParchment::BuildCentreList() {
    // One entry per centre, at the centre's own index. Centres that fail a check below keep their
    // default entry, so the indices used for hovering stay aligned.
    m_centres.assign(kGuildCentres, GuildCentreEntry{});
    for (int32_t i = 0; i < kGuildCentres; ++i) {
        const TradingCentre& c = g_World.tradingCentres[i];
        GuildCentreEntry& e = m_centres[static_cast<size_t>(i)];
        // Bit i of the mask stands for centre i.
        if (!((static_cast<uint32_t>(m_discoveredCentres) >> i) & 1u)) continue;
        // A negative discovery tick or one still in the future can't be dated, so the centre is
        // left out.
        if (c.discoveryTick < 0 || static_cast<uint32_t>(c.discoveryTick) > g_World.tick) continue;
        const CMerchant* d = g_World.GetMerchant(c.discoverer);
        if (!d || c.position >= CENTRE_POSITIONS) continue;
        int16_t px = static_cast<int16_t>(g_CentrePositions[c.position].x);
        int16_t py = static_cast<int16_t>(g_CentrePositions[c.position].y);
        // The other chart shows an enlarged section, so its offset is removed and the rest scaled
        // by 100/53: x 292 becomes 106 * 100 / 53 = 200, and y 69 becomes 100. On this chart x
        // from 186 to 397 and y from 16 to 95 stay inside the picture.
        if (m_mapKind != 0) {
            px = static_cast<int16_t>((px - 186) * 100 / 53);
            py = static_cast<int16_t>((py - 16) * 100 / 53);
        }
        if (px < 0 || px >= kMapWidth || py < 0 || py >= kMapHeight) continue;
        e.shown = true;
        e.x = px;
        e.y = py;
        static const char* const kKinds[3] = {"harbour town", "trading post", "indian tribe"};
        char text[128];
        if (c.position >= CENTRE_TRADING_PLACES)
            e.location = "indian tribe";
        else {
            std::snprintf(text, sizeof text, "%s  ( %s )", PlaceName(c.position),
                          kKinds[std::min<uint8_t>(c.kind, 2)]);
            e.location = text;
        }
        std::snprintf(text, sizeof text, "%s & %s", GoodName(c.buyGoodA), GoodName(c.buyGoodB));
        e.demand = text;
        // The first good alone decides whether anything is offered; the second isn't looked at
        // when this one is out of range.
        if (c.sellGoodA >= 24)
            e.offer = "-/-";
        else {
            std::snprintf(text, sizeof text, "%s & %s", GoodName(c.sellGoodA), GoodName(c.sellGoodB));
            e.offer = text;
        }
        const GameDate date = GetDateFromTick(static_cast<uint32_t>(c.discoveryTick));
        // The sentence ends in "by" because DrawCentres sets the discoverer's name on the line
        // below.
        std::snprintf(text, sizeof text, "Discovered on %u. %s %u by", static_cast<unsigned>(date.day),
                      kMonthNames[std::clamp<int32_t>(date.month, 1, 12) - 1],
                      static_cast<unsigned>(date.year));
        e.discovery = text;
        std::snprintf(text, sizeof text, "%s %s", d->firstNameText ? d->firstNameText : "",
                      d->familyNameText ? d->familyNameText : "");
        e.discoverer = text;
    }
}

// Finds the marker nearest to the pointer among those less than 15 pixels away; 225 is 15 squared,
// which saves the root. With the pointer at 100,50, a marker at 110,50 scores 100 and one at
// 100,56 scores 36, so the second wins. A tie stays with the lower index.
void CGuildParchment::OnMouseEvent(POINT pt, int32_t code) {
    CBuildingScreen::OnMouseEvent(pt, code);
    if (m_page != 5 || m_centres.empty()) return;
    const POINT o = MapOrigin();
    const int32_t mx = pt.x - o.x, my = pt.y - o.y;
    uint16_t hovered = 0xFFFF;
    for (int32_t i = 0; i < static_cast<int32_t>(m_centres.size()); ++i) {
        const GuildCentreEntry& e = m_centres[static_cast<size_t>(i)];
        if (!e.shown) continue;
        const int32_t dx = mx - e.x, dy = my - e.y;
        const int32_t d = dx * dx + dy * dy;
        // The test for 0xFFFF has to come first: it keeps the lambda from indexing m_centres
        // before a first hit exists.
        if (d < 225 && (hovered == 0xFFFF || d < [&] {
                const GuildCentreEntry& h = m_centres[hovered];
                return (mx - h.x) * (mx - h.x) + (my - h.y) * (my - h.y);
            }()))
            hovered = static_cast<uint16_t>(i);
    }
    // Mouse events come often, so the page is redrawn just when another centre, or none, is under
    // the pointer.
    if (hovered != m_hoveredCentre) {
        m_hoveredCentre = hovered;
        if (IsVisible()) Redraw();
    }
}

// Layers are painted from back to front: chart, exploration texture, markers. The clipping test
// covers the map alone; the text below it is drawn in any case.
void CGuildParchment::DrawCentres(int32_t dest, int32_t x, int32_t y) {
    (void)x, (void)y;
    const POINT o = MapOrigin();
    if (ryn_IsRectInClippingRegion_4i(o.x, o.y, o.x + kMapWidth, o.y + kMapHeight)) {
        // Without the chart's picture the sea is drawn plain, so the map still reads.
        if (!ScreenPicture(m_idBack + (m_mapKind != 0 ? 1 : 0), 0, o.x, o.y)) {
            const uint32_t previous = ryn_SetConstantColor(0xFF6F9AB8u);
            ryn_FillSolidRect(o.x, o.y, kMapWidth, kMapHeight);
            ryn_SetConstantColor(previous);
        }
        if (m_mapTexture) {
            // Render source and constant colour are global drawing state, so the former value is
            // put back after use.
            const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(m_mapTexture));
            ryn_DrawBitmapRect(0, 0, o.x, o.y, kMapWidth, kMapHeight);
            ryn_SetRenderSource(previous);
        }
        for (const GuildCentreEntry& e : m_centres) {
            // A marker is a picture or, failing that, a square of 7 pixels; the offset of 3 puts
            // its middle on the centre.
            if (!e.shown || ScreenPicture(m_idBack + 2, 0, o.x + e.x - 3, o.y + e.y - 3)) continue;
            const uint32_t previous = ryn_SetConstantColor(0xFF8B5A2Bu);
            ryn_FillSolidRect(o.x + e.x - 3, o.y + e.y - 3, 7, 7);
            ryn_SetConstantColor(previous);
        }
    }
    // The value 0xFFFF for no hover fails the size test too, so no separate check is needed.
    if (m_hoveredCentre >= m_centres.size() || !m_centres[m_hoveredCentre].shown) return;
    const GuildCentreEntry& e = m_centres[m_hoveredCentre];
    const int32_t s = 3 * std::max(FontHeight(0), 1) / 2;
    const int32_t bottom = o.y + kMapHeight;
    ScreenText(dest, 0, o.x, bottom + 3 * s, e.location.c_str());
    ScreenText(dest, 0, o.x, bottom + 4 * s, e.discovery.c_str());
    ScreenText(dest, 0, o.x + 50, bottom + 5 * s, e.discoverer.c_str());
    ScreenText(dest, 0, o.x, bottom + 6 * s, "demand for goods");
    ScreenText(dest, 0, o.x + 120, bottom + 6 * s, e.demand.c_str());
    ScreenText(dest, 0, o.x, bottom + 7 * s, "offer of goods");
    ScreenText(dest, 0, o.x + 120, bottom + 7 * s, e.offer.c_str());
}

// ---- Page 8: contracts ----

std::vector<std::string> CGuildParchment::BuildContractList(uint32_t merchant) {
    // Gathers the contracts of one merchant over all centres, whether or not the chart shows them
    // as discovered. The texts are finished strings, so a later change to a contract appears only
    // after OnContractsChanged or a new visit to the page.
    std::vector<std::string> out;
    char text[256];
    for (int32_t i = 0; i < kGuildCentres; ++i) {
        const TradingCentre& c = g_World.tradingCentres[i];
        for (const TradingContract& k : c.contracts) {
            if (k.merchant != merchant) continue;
            const bool sell = k.delivery == 0;
            // The direction picks the pair of goods and the slot picks one of the pair: delivery 0
            // with slot 1 gives sellGoodB, delivery 1 with slot 0 gives buyGoodA.
            const uint8_t good =
                sell ? (k.slot ? c.sellGoodB : c.sellGoodA) : (k.slot ? c.buyGoodB : c.buyGoodA);
            const GameDate d = GetDateFromTick(k.deadlineTick);
            std::snprintf(text, sizeof text,
                          "A trader in %s has promised to %s %d\\%c %s by %d.%d.%d at a price of %d\\C.\n ",
                          PlaceName(c.position), sell ? "sell" : "buy", k.remainingLots, 'B', GoodName(good),
                          d.day, d.month, d.year, k.pricePerLot);
            out.emplace_back(text);
        }
    }
    return out;
}

void CGuildParchment::SetUpContracts() {
    m_contracts = BuildContractList(g_Session.localMerchantIndex);
    m_list.GetScrollbar().SetPosition(0);
    SetUpScroll(m_contracts.size());
}

void CGuildParchment::DrawContracts(int32_t dest, int32_t x, int32_t y) {
    (void)y;
    const int32_t h = std::max(FontHeight(1), 1);
    const int32_t top = ListTop();
    const ClipTo clip(x + 30, top, x + m_size.x - 30, top + 20 * h);
    if (m_contracts.empty()) {
        // The notice follows the scroll remainder just as the rows do, so both kinds of content
        // begin at the same height.
        ScreenText(dest, 1, x + 30, top - m_list.GetRemainder(),
                   "There are currently no trading contracts in place.");
    } else {
        int32_t row = std::max(m_list.GetFirstRow(), 0);
        for (int32_t ly = top - m_list.GetRemainder();
             row < static_cast<int32_t>(m_contracts.size()) && ly < top + 20 * h; ++row, ly += 4 * h)
            ScreenBlock(m_contracts[static_cast<size_t>(row)].c_str(), x + 30, ly, m_size.x - 60);
    }
}
