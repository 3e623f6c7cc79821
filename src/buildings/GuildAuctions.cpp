// The guild's auction pages: the announced auctions with their notes and the registration of
// an own ship (page 1), the auction hall (page 2: sealed bids in hotseat games, else live) and
// the results once the auction has left the town (page 6).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/TextBlock.h"
#include "2DLib/TextureList.h"
#include "app/AnimationPopup.h"
#include "buildings/GuildParchment.h"
#include "buildings/GuildSupport.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "commands/handlers/AuctionCommands.h"
#include "commands/handlers/LoanCommands.h"
#include "events/AuctionEvents.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "sidemenus/BuildingInfoSupport.h"
#include "sidemenus/BuildingSideMenu.h"
#include "sidemenus/SideMenu_Guild.h"
#include "townview/IsoBuildings.h"
#include "townview/IsoObject.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Shipyard.h"
#include "world/TownConstructionSupport.h"
#include "world/Town.h"
#include "world/World.h"

using namespace guild;

namespace {

// HandleShips and SetUpShipPage pass the same filter value, so the list built on opening the page
// and the later refreshes hold the same kind of ships.
constexpr uint32_t kListResident = 6;
constexpr int32_t kTickPicture = 20008;
constexpr int32_t kBidStep = 500;
// The low 15 bits of an auction item are the index of the building entry. With the mask, item
// 0x8005 and item 0x0005 both lead to entry 5.
constexpr uint16_t kEntryMask = 0x7FFF;

const char* ConditionWord(const CShip& s) {
    // The 64-bit product keeps condition times 100 from overflowing, and the division drops the
    // fraction: 119 of 200 gives 59 and reads "bad", 120 of 200 gives 60 and reads "serious". A
    // ship without a maximum counts as 0 percent.
    const int32_t percent = s.maxCondition > 0 ? static_cast<int32_t>(int64_t{s.condition} * 100 / s.maxCondition) : 0;
    if (percent < 40) return "catastrophic";
    if (percent < 60) return "bad";
    if (percent < 80) return "serious";
    if (percent < 90) return "good";
    return "undamaged";
}

// Gives nullptr for an index beyond the fleet's capacity or while no ship array exists. A
// selection of -1 cast to unsigned becomes a huge index and so ends up as nullptr too; callers
// must test the result.
const CShip* ShipAt(uint32_t ship) {
    const CFleetManager& fm = g_FleetManager;
    return ship < fm.shipCapacity && fm.ships ? &fm.ships[ship] : nullptr;
}

// A missing name becomes an empty string, because callers hand the result straight to a %s format.
const char* ShipName(const CShip& s) {
    const char* n = g_NameLists.GetShipName(s.nameIndex);
    return n ? n : "";
}

// The mask limits the index to 0..3, one for each ship type in the name table.
const char* TypeName(const CShip& s) {
    return g_ShipTypeNames[s.type & 3];
}

// Decides by the first letter, not by the sound. An empty noun is allowed and gives "a", which the
// building texts rely on when an entry is not found; the result therefore has at least one
// character to capitalise.
std::string Article(const char* noun) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(noun[0])));
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' ? "an" : "a";
}

std::string Plural(const char* noun) {
    std::string p = noun;
    // A y after a consonant turns into "ies" ("brewery" gives "breweries"), while a y after a
    // vowel just takes an s. The size test protects the look at the letter before last.
    if (p.size() > 1 && p.back() == 'y' && !std::strchr("aeiou", p[p.size() - 2]))
        p.replace(p.size() - 1, 1, "ies");
    else
        p += "s";
    return p;
}

// Takes the item as stored in an auction, flag bit included, and strips that bit itself. Returns
// nullptr for an unknown town, so callers need one null test for both lookups.
const BuildingEntry* BuildingOf(uint32_t town, uint16_t item) {
    const CTown* t = g_World.GetTown(town);
    return t ? t->GetBuildingEntry(item & kEntryMask) : nullptr;
}

// An unknown merchant gives an empty string. Missing name parts are left blank, but the space
// between first and family name stays.
std::string PersonNames(uint32_t merchant, bool title) {
    const CMerchant* m = g_World.GetMerchant(merchant);
    if (!m) return "";
    std::string s;
    if (title) s = std::string(m->GetCareerTitle()) + " ";
    s += m->firstNameText ? m->firstNameText : "";
    s += " ";
    s += m->familyNameText ? m->familyNameText : "";
    return s;
}

// Answers for the local merchant. Without a trading office the offer button for buildings is
// hidden, and DrawLiveHall explains why.
bool HasKontorIn(uint32_t town) {
    return g_World.GetOrCreateKontor(g_Session.localMerchantIndex, town, false) != nullptr;
}

// Lines laid out in the screen's text block, 20 pixels apart.
int32_t DrawLines(const char* text, int32_t x, int32_t y, int32_t width) {
    // DrawLiveHall uses the result as the y position of the line that follows, so a text that
    // wraps pushes the bidder's name down.
    return ScreenBlock(text, x, y, width);
}

// A board with its two hooks above it, centred on the screen.
void DrawBoard(int32_t part, int32_t hook, int32_t board, int32_t screenX, int32_t screenW, int32_t top, bool hooks) {
    const int32_t w = PictureWidth(board, part);
    const int32_t left = screenX + (screenW - w) / 2;
    // A hook of 0, or hooks set to false, draws the bare board, as for the first board on page 1.
    if (hooks && hook) {
        TextureRect r{0, 0, 0, 0};
        // The hook's height is needed to set its lower edge on the board's top. If the piece can't
        // be found, the height counts as 0.
        const int32_t hh = g_TextureList.GetPiece(hook, 0, nullptr, &r) ? r.height : 0;
        ScreenPicture(hook, 0, left + 27, top - hh);
        ScreenPicture(hook, 0, left + 319, top - hh);
    }
    ScreenPicture(board, part, left, top);
}

} // namespace

// Builds one sentence from the listing: ships as counts by type, buildings as groups by kind. With
// shipsOfType {2, 0, 1, 0} it names one ship of type 2, adds " and", then " 2 snaikkas" and the
// full stop.
std::string CGuildParchment::OfferSentence(const AuctionListing& a) {
    static const char* const kPlural[SHIP_TYPE_COUNT] = {"snaikkas", "crayers", "cogs", "hulks"};
    std::string text = "\\f1_Offered will be";
    char group[96];
    // A first count of 255 marks a listing of buildings; the items are read in that case instead
    // of the counts.
    if (a.shipsOfType[0] != 255) {
        int32_t groups = 0;
        // The groups are counted beforehand because the separator after a group depends on how
        // many are still to come.
        for (int32_t t = SHIP_TYPE_COUNT - 1; t >= 0; --t)
            if (a.shipsOfType[t]) ++groups;
        int32_t done = 0;
        for (int32_t t = SHIP_TYPE_COUNT - 1; t >= 0; --t) {
            const uint8_t n = a.shipsOfType[t];
            if (!n) continue;
            if (n == 1)
                std::snprintf(group, sizeof group, " one %s", g_ShipTypeNames[t]);
            else
                std::snprintf(group, sizeof group, " %u %s", n, kPlural[t]);
            text += group;
            ++done;
            const int32_t left = groups - done;
            // With three groups the first is followed by a comma, the second by " and" and the
            // last by a full stop, for 2, 1 and 0 groups left.
            text += left >= 2 ? "," : left == 1 ? " and" : ".";
        }
        if (groups == 0) text += ".";
        return text;
    }
    // Buildings: one group per building type, in type order.
    struct Group {
        uint8_t type;
        int32_t count;
    };
    std::vector<Group> groups;
    for (uint16_t item : a.items) {
        // Empty slots hold 0xFFFF. They must be skipped before the lookup, since masking would
        // turn them into entry 0x7FFF.
        if (item == 0xFFFF) continue;
        const BuildingEntry* b = BuildingOf(a.town, item);
        if (!b) continue;
        // Buildings of the same kind share a group, so two of them read as a count with a plural
        // instead of being named twice.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.type == b->type; });
        if (it == groups.end())
            groups.push_back(Group{b->type, 1});
        else
            ++it->count;
    }
    std::sort(groups.begin(), groups.end(), [](const Group& p, const Group& q) { return p.type < q.type; });
    // Cut after sorting, so the groups with the highest type numbers are the ones dropped.
    if (groups.size() > 3) groups.resize(3);
    // Counts buildings, not groups, and is summed after the cut so that dropped groups don't
    // influence the commas. Three groups of one building each start at 3: the first leaves 2 and
    // takes a comma, the second leaves 1 and takes none, and the third is led in by " and".
    int32_t remaining = 0;
    for (const Group& g : groups)
        remaining += g.count;
    for (size_t i = 0; i < groups.size(); ++i) {
        const char* name = BuildingKindName(groups[i].type);
        if (i > 0 && i + 1 == groups.size()) text += " and";
        if (groups[i].count == 1)
            std::snprintf(group, sizeof group, " %s %s", Article(name).c_str(), name);
        else
            std::snprintf(group, sizeof group, " %i %s", groups[i].count, Plural(name).c_str());
        text += group;
        remaining -= groups[i].count;
        if (i + 1 == groups.size())
            text += ".";
        else if (remaining >= 2)
            text += ",";
    }
    // If no entry could be found the sentence still gets its full stop.
    if (groups.empty()) text += ".";
    return text;
}

// An unknown town gives 0xFFFF, the number used for no slot. RunningAuction and HandleHall both
// take the slot from here, so they speak of the same event.
uint16_t CGuildParchment::RunningSlot() const {
    const CTown* t = g_World.GetTown(m_town);
    return t ? t->auctionEvent : 0xFFFF;
}

// The type is checked because the hall reads the event's bytes at auction offsets, which have
// meaning for these two types alone. A nullptr is the signal that the hall has nothing to run.
const ScheduledEvent* CGuildParchment::RunningAuction() const {
    const ScheduledEvent* e = g_EventQueue.GetEvent(RunningSlot());
    return e && (e->type == EREIGNIS_VERSTEIGERUNG || e->type == EREIGNIS_HAUS_VERSTEIGERUNG) ? e : nullptr;
}

// ---- Page 1 ----

void CGuildParchment::ShowNotes() {
    // Note i belongs to listing i, and there are four notes at most. Visibility doubles as
    // permission: HandleNotes ignores clicks on a hidden note and DrawAuctions leaves out its
    // label, so membership is tested here for both.
    const uint32_t local = g_Session.localMerchantIndex;
    for (size_t i = 0; i < 4; ++i)
        m_notes[i].SetVisible(i < m_auctions.size() && IsGuildMember(m_auctions[i].town, local));
}

void CGuildParchment::SetUpShipPage() {
    // The listing must be loaded before ShowNotes, which reads it to decide which notes appear.
    m_auctions = ListAuctions(g_EventQueue);
    ShowNotes();
    m_ships.clear();
    // Element 0 of the returned array is the count and the ships follow it: {2, 14, 30} yields
    // ships 14 and 30. A null list leaves m_ships empty.
    if (auto list = g_FleetManager.ListShipsOfMerchantInTown(static_cast<uint8_t>(g_Session.localMerchantIndex),
                                                              m_town, kListResident, 0))
        m_ships.assign(list.get() + 1, list.get() + 1 + list[0]);
    if (!m_ships.empty()) m_selectedShip = m_ships.front();
}

// Compares the number of auctions and their start ticks, position by position. The stored listing
// is replaced even when nothing changed, so the other fields stay current, while the result says
// whether the notes must be set again.
bool CGuildParchment::RefreshAuctions() {
    std::vector<AuctionListing> now = ListAuctions(g_EventQueue);
    bool changed = now.size() != m_auctions.size();
    // The test of changed comes first: when the sizes differ the loop body never runs, so the old
    // list is not indexed past its end.
    for (size_t i = 0; !changed && i < now.size(); ++i)
        changed = now[i].startTick != m_auctions[i].startTick;
    m_auctions = std::move(now);
    return changed;
}

// Brings listing and ticks up to date, then turns clicks into commands. Returns true when
// something visible has changed.
bool CGuildParchment::HandleNotes() {
    const uint32_t local = g_Session.localMerchantIndex;
    bool changed = RefreshAuctions();
    for (size_t i = 0; i < m_auctions.size() && i < 4; ++i) {
        const uint8_t bidding = IsBidding(g_EventQueue, m_auctions[i].slot, local) ? 1 : 0;
        if (bidding != m_registered[i]) {
            // The tick follows the event queue and not the click, so it appears once the
            // registration has really arrived there.
            m_registered[i] = bidding;
            changed = true;
        }
    }
    // A changed listing can put another town's auction behind the same note, so visibility is
    // worked out again from the start.
    if (changed) {
        HideNotes();
        ShowNotes();
    }
    for (size_t i = 0; i < 4; ++i) {
        if (!m_notes[i].WasClicked() || i >= m_auctions.size() || !m_notes[i].IsVisible()) continue;
        // One note serves both ways: the last argument is true when the merchant is not yet
        // registered and false when he already is.
        g_Session.SendCommand(MakeAuctionJoinCommand(local, m_auctions[i].slot, m_registered[i] == 0));
    }
    return changed;
}

// Reloads the ships in port, sets the three controls and handles their clicks. Returns true when
// the page needs drawing again.
bool CGuildParchment::HandleShips() {
    bool changed = false;
    // The old count is kept so that the arrival or departure of a ship can be noticed after the
    // list is replaced.
    const size_t before = m_ships.size();
    std::vector<uint16_t> now;
    if (auto list = g_FleetManager.ListShipsOfMerchantInTown(static_cast<uint8_t>(g_Session.localMerchantIndex),
                                                              m_town, kListResident, 0))
        now.assign(list.get() + 1, list.get() + 1 + list[0]);
    m_ships = std::move(now);
    if (m_ships.size() == 1) {
        // With a single ship there is nothing to browse, so both arrows stay visible but disabled.
        m_shipMinus.Enable(false);
        m_shipPlus.Enable(false);
    } else if (m_ships.size() > 1) {
        m_shipMinus.Enable(true);
        m_shipPlus.Enable(true);
    }
    if (m_ships.size() != before) {
        changed = true;
        // A ship is picked automatically only when the list was empty before; otherwise the
        // player's choice is left as it was.
        if (before == 0 && !m_ships.empty()) m_selectedShip = m_ships.front();
    }
    // The controls need a ship in port, membership in this town's guild and no ship registered yet
    // on this page.
    const bool controls =
        !m_ships.empty() && IsGuildMember(m_town, g_Session.localMerchantIndex) && !m_shipRegistered;
    if (controls && !m_register.IsVisible()) changed = true;
    for (CQuorlenButton* b : {&m_shipMinus, &m_shipPlus, &m_register})
        b->SetVisible(controls);
    // Past this point m_ships is not empty, which the calls of front() and back() below depend on.
    if (!controls) return changed;
    const auto at = std::find(m_ships.begin(), m_ships.end(), static_cast<uint16_t>(m_selectedShip));
    const size_t pos = static_cast<size_t>(at - m_ships.begin());
    if (m_shipMinus.WasClicked()) {
        // Browsing wraps round: with ships 4, 9 and 12, minus on 4 leads to 12 and plus on 12
        // leads to 4. A selected ship that is no longer listed is treated the same way, with minus
        // going to the last and plus to the first.
        m_selectedShip = at != m_ships.end() && pos >= 1 ? m_ships[pos - 1] : m_ships.back();
        changed = true;
    } else if (m_shipPlus.WasClicked()) {
        m_selectedShip = at != m_ships.end() && pos + 1 < m_ships.size() ? m_ships[pos + 1] : m_ships.front();
        changed = true;
    }
    if (m_register.WasClicked() && m_selectedShip >= 0) {
        const GameCommand c = MakeShipToAuctionCommand(static_cast<uint32_t>(m_selectedShip));
        // In a hotseat game the command is executed on the spot, otherwise it goes through the
        // session. The copy is needed because c is const.
        if (Hotseat()) {
            GameCommand now = c;
            now.Execute();
        } else {
            g_Session.SendCommand(c);
        }
        // Set at once, without waiting for the event to appear. It keeps the controls hidden on
        // later calls and makes DrawOwnShip switch to the sentence about the registered ship.
        m_shipRegistered = 1;
        for (CQuorlenButton* b : {&m_shipMinus, &m_shipPlus, &m_register})
            b->SetVisible(false);
        if (g_pSideMenu_Guild) g_pSideMenu_Guild->ReleaseButtons();
        changed = true;
    }
    return changed;
}

void CGuildParchment::DrawAuctions(int32_t dest, int32_t x, int32_t y) {
    const int32_t x0 = x + 50, width = m_size.x - 100;
    // The empty case does not return: the loop below then has nothing to do and the section for
    // the player's own ship is still drawn.
    if (m_auctions.empty()) {
        DrawBoard(0, 0, m_pergament, x, m_size.x, y + 55, false);
        ScreenText(dest, 1, x0, y + 75, "No auctions will take place.");
    }
    char text[256];
    for (size_t i = 0; i < m_auctions.size() && i < 4; ++i) {
        const AuctionListing& a = m_auctions[i];
        // Boards are 104 pixels apart, so the four possible ones start at y + 55, 159, 263 and
        // 367. The first has no board above it to hang from and gets no hooks.
        const int32_t top = y + 55 + 104 * static_cast<int32_t>(i);
        DrawBoard(0, m_hook, m_pergament, x, m_size.x, top, i > 0);
        const GameDate d = GetDateFromTick(a.startTick);
        std::snprintf(text, sizeof text, "Auction at %s on %i. %s %i", TownName(a.town), d.day,
                      MonthAbbreviation(d.month), d.year);
        ScreenText(dest, 1, x0, top + 20, text);
        ScreenBlock(OfferSentence(a).c_str(), x0, top + 36, width);
        if (m_notes[i].IsVisible()) {
            ScreenText(dest, 1, x0 + 200, top + 52, "Note");
            if (m_registered[i]) ScreenPicture(kTickPicture, 0, m_notes[i].GetX() - 4, m_notes[i].GetY());
        }
    }
    DrawOwnShip(dest, x0);
}

// Goes through the cases in order: ship already registered, no member of the guild, no ship in
// port, and last the chosen ship with its values. Positions are taken from the minus button, so
// the texts move along with the controls.
void CGuildParchment::DrawOwnShip(int32_t dest, int32_t x0) {
    char text[512];
    const int32_t buttonY = m_shipMinus.GetY();
    if (m_shipRegistered) {
        uint32_t tick = 0;
        const CShip* s = ShipAt(static_cast<uint32_t>(m_selectedShip));
        // A negative price means that no auction for this ship is found in the queue. Nothing is
        // drawn then, and tick is not used.
        const int32_t price = s ? g_EventQueue.FindShipAuction(static_cast<uint32_t>(m_selectedShip), &tick) : -1;
        if (price < 0) return;
        const GameDate d = GetDateFromTick(tick);
        std::snprintf(text, sizeof text,
                      "\\f1_The auction %s %s %s takes place on %i. %s %i in %s. The minimum bid is %i\\C.",
                      "of the", TypeName(*s), ShipName(*s), d.day, MonthAbbreviation(d.month), d.year,
                      TownName(m_town), price);
        DrawLines(text, x0, buttonY - 20, 300);
        return;
    }
    if (!IsGuildMember(m_town, g_Session.localMerchantIndex)) {
        // A long guild name wraps inside the page, as the auction's own line does.
        std::snprintf(text, sizeof text, "\\f1_You are not a member of the %s.", GuildName(m_town));
        DrawLines(text, x0, buttonY - 20, 300);
        return;
    }
    ScreenText(dest, 1, x0, buttonY - 50, "Register own ship for auction");
    if (m_ships.empty()) {
        ScreenText(dest, 1, x0, buttonY - 20, "You have no ship in port.");
        return;
    }
    const CShip* s = ShipAt(static_cast<uint32_t>(m_selectedShip));
    if (!s) return;
    const int32_t left = m_shipMinus.GetX() + m_shipMinus.GetWidth(), right = m_shipPlus.GetX();
    std::snprintf(text, sizeof text, "%s %s", TypeName(*s), ShipName(*s));
    ScreenText(dest, 1, (left + right) / 2, buttonY - 20, text, kScreenInk, RYN_TEXT_CENTRE);
    const int32_t pictures[3] = {kLoadSymbolTexture, m_heart, m_crew};
    int32_t widths[3], sum = 0;
    for (int32_t i = 0; i < 3; ++i)
        sum += widths[i] = PictureWidth(pictures[i]);
    // Three pictures leave four equal gaps between the arrows. For left 100, right 300 and widths
    // 20, 30 and 40 the gap is (200 - 90) / 4 = 27, so the pictures start at 127, 174 and 231.
    const int32_t gap = (right - left - sum) / 4;
    const int32_t condition =
        s->maxCondition > 0 ? static_cast<int32_t>(int64_t{s->condition} * 100 / s->maxCondition) : 0;
    const int32_t values[3] = {s->capacity / 200, condition, s->crew};
    int32_t px = left + gap;
    for (int32_t i = 0; i < 3; ++i) {
        ScreenPicture(pictures[i], 0, px, buttonY);
        std::snprintf(text, sizeof text, "%i", values[i]);
        const int32_t centre = px + widths[i] / 2;
        // With a captain aboard, his picture is put in front of the crew number, which is then
        // drawn left-aligned right after it instead of centred.
        if (i == 2 && g_FleetManager.GetPerson(s->captain) != nullptr) {
            const int32_t half = GetFont(1) ? GetFont(1)->GetTextWidth(text) / 2 : 0;
            const int32_t cw = ScreenPicture(m_captain, 0, px - half, buttonY + 22);
            ScreenText(dest, 1, px - half + cw + 2, buttonY + 22, text);
        } else {
            ScreenText(dest, 1, centre, buttonY + 22, text, kScreenInk, RYN_TEXT_CENTRE);
        }
        px += widths[i] + gap;
    }
}

// ---- Page 2 ----

void CGuildParchment::SetUpHall() {
    // The arrows and the bid box belong to sealed bidding. A live auction gets just the offer
    // button, whose visibility HandleHall then adjusts to the auction's state.
    if (Hotseat()) {
        for (CQuorlenButton* b : {&m_itemPrev, &m_itemNext, &m_bidMinus, &m_bidPlus}) {
            b->SetVisible(true);
            b->Enable(true);
        }
        m_bidBox.SetVisible(true);
    }
    m_offer.SetVisible(true);
    m_auctions = ListAuctions(g_EventQueue);
}

// Called when the town has no running auction. The two flags are reset even if the page is closed,
// so that the next auction starts afresh; the switch to the results happens only while the hall is
// open.
void CGuildParchment::HallFallsEmpty() {
    m_offerShown = 0;
    m_hallNeedsRefresh = 1;
    if (IsOpen() && m_page == 2) {
        m_page = 6;
        m_offer.SetVisible(false);
        for (CQuorlenButton* b : {&m_itemPrev, &m_itemNext, &m_bidMinus, &m_bidPlus})
            b->SetVisible(false);
        m_bidBox.SetVisible(false);
        if (g_pAnimationPopup) g_pAnimationPopup->OpenCentered();
    }
    Redraw();
}

// Reads the running event, compares it with what was last seen and sets the controls to match.
// Returns true if the page must be redrawn; when the auction is gone HallFallsEmpty has already
// asked for that, hence false.
bool CGuildParchment::HandleHall() {
    HideNotes();
    const uint16_t slot = RunningSlot();
    const ScheduledEvent* e = RunningAuction();
    if (!e) {
        HallFallsEmpty();
        return false;
    }
    bool changed = false;
    if (slot != m_seenAuction || m_hallNeedsRefresh) m_seenAuction = slot;
    m_hallNeedsRefresh = 0;
    const uint8_t state = e->U8(AUCTION_STATE);
    if (state != m_lastAuctionState) {
        m_lastAuctionState = state;
        changed = true;
    }
    // While the items are being announced, and from closing on, the popup keeps its present
    // layout. In the states between, its text area goes back to the top and its text is shown
    // again.
    if (!((state == AUCTION_ITEM_BEGINS && !m_offerShown) || state >= AUCTION_CLOSED) && g_pAnimationPopup) {
        g_pAnimationPopup->SetTextAreaTop(0);
        g_pAnimationPopup->SetPictureOnly(false);
    }
    const bool hotseat = Hotseat();
    // In a live auction the button appears only from AUCTION_BIDDING up to, but not including,
    // AUCTION_CLOSED. Sealed bids may be placed outside that span, so a hotseat game leaves the
    // button alone here.
    if (state >= AUCTION_CLOSED || state < AUCTION_BIDDING) {
        if (!hotseat) {
            m_offer.SetVisible(false);
            m_offerShown = 0;
        }
    } else {
        m_offer.SetVisible(true);
        m_offerShown = 1;
    }
    const uint8_t leader = e->U8(AUCTION_LEADER);
    if (leader != m_seenBidder) {
        m_seenBidder = leader;
        changed = true;
    }
    const CMerchant* m = LocalMerchant();
    const uint32_t local = g_Session.localMerchantIndex;
    const bool building = e->type == EREIGNIS_HAUS_VERSTEIGERUNG;
    const bool kontorMissing = building && !HasKontorIn(e->U8(AUCTION_TOWN));
    if (!hotseat) {
        const int32_t bid = e->U16(AUCTION_PRICE), step = e->U16(AUCTION_EVENT_STEP);
        char caption[64];
        std::snprintf(caption, sizeof caption, "Offer %i more gold", step);
        m_offer.SetText(caption);
        // The click is tested before Enable, so it is judged by the state the button had when it
        // was pressed.
        if (m_offer.IsVisible() && m_offer.IsEnabled() && m_offer.WasClicked())
            g_Session.SendCommand(MakeAuctionBidCommand(local, slot, static_cast<uint32_t>(bid + step)));
        // The next bid must be covered by cash, and the leader can't outbid himself. At a price of
        // 2000 and a step of 100 the command carries 2100, and at least that much cash is
        // required.
        m_offer.Enable(m && m->cash >= bid + step && leader != local);
        if (kontorMissing) m_offer.SetVisible(false);
        return changed;
    }
    // Sealed bids: one standing maximum per item and merchant.
    m_bidBox.SetLimits(m_bidBox.GetMin(), m && m->cash > 0 ? m->cash : 0);
    if (m_bidBox.GetValue() > m_bidBox.GetMax()) m_bidBox.SetValue(m_bidBox.GetMax());
    uint8_t items = 0;
    // Items are stored without gaps, so the first empty slot ends the count.
    while (items < AUCTION_ITEM_SLOTS && e->U16(AUCTION_ITEMS + 2 * items) != AUCTION_ITEM_NONE)
        ++items;
    m_itemCount = items;
    // Taking at least 1 lets an auction without items put the cursor back to 0. Otherwise a cursor
    // beyond the remaining items returns to the first.
    if (m_itemCursor >= std::max<uint8_t>(items, 1)) m_itemCursor = 0;
    const bool browse = items > 1;
    m_itemPrev.SetVisible(browse);
    m_itemNext.SetVisible(browse);
    bool browsed = false;
    if (browse && m_itemNext.WasClicked()) {
        m_itemCursor = static_cast<uint8_t>((m_itemCursor + 1) % items);
        browsed = true;
    } else if (browse && m_itemPrev.WasClicked()) {
        // Adding items - 1 before the modulo avoids a negative number: from item 0 of 3 the step
        // back gives (0 + 2) % 3 = 2.
        m_itemCursor = static_cast<uint8_t>((m_itemCursor + items - 1) % items);
        browsed = true;
    }
    changed = changed || browsed;
    const uint16_t item = e->U16(AUCTION_ITEMS + 2 * m_itemCursor);
    // The standing bid is looked up for the item now under the cursor, so this must come after
    // browsing.
    const ScheduledEvent* own = g_EventQueue.GetEvent(FindHotseatBid(g_EventQueue, local, m_town, item));
    // The amount is in the low 31 bits; the top bit is cut off before the number is shown or
    // compared.
    const int32_t ownBid = own ? static_cast<int32_t>(own->U32(8) & 0x7FFFFFFFu) : 0;
    if (ownBid != m_ownHotseatBid) {
        m_ownHotseatBid = ownBid;
        changed = true;
    }
    // The standing bid becomes the lower limit, so the box can raise it but not lower it. With a
    // bid of 3000 and 10000 in cash the range is 3000 to 10000.
    m_bidBox.SetLimits(std::max(m_ownHotseatBid, 0), m_bidBox.GetMax());
    // The amount typed for the previous item must not carry over. It is set to 0 and the next line
    // lifts it to the new item's minimum.
    if (browsed) m_bidBox.SetValue(0);
    if (m_bidBox.GetValue() < m_bidBox.GetMin()) m_bidBox.SetValue(m_bidBox.GetMin());
    // The last step is shortened to meet the limit: 3200 goes down to 3000 and not to 2700 if 3000
    // is the minimum.
    if (m_bidMinus.WasClicked()) m_bidBox.SetValue(std::max(m_bidBox.GetValue() - kBidStep, m_bidBox.GetMin()));
    if (m_bidPlus.WasClicked()) m_bidBox.SetValue(std::min(m_bidBox.GetValue() + kBidStep, m_bidBox.GetMax()));
    const int32_t value = m_bidBox.GetValue();
    m_bidMinus.Enable(value > m_bidBox.GetMin());
    m_bidPlus.Enable(value < m_bidBox.GetMax());
    // The value must exceed the minimum, so repeating the standing bid can't be sent.
    m_offer.Enable(value > m_bidBox.GetMin() && value != m_ownHotseatBid);
    // Done before the click test below, which demands a visible button; without a trading office
    // no bid on a building gets through.
    if (kontorMissing) m_offer.SetVisible(false);
    // With no items the value read above is the empty marker and must not be bid on.
    if (m_offer.IsVisible() && m_offer.IsEnabled() && m_offer.WasClicked() && items > 0) {
        GameCommand c = MakeHotseatBidCommand(static_cast<uint32_t>(value), slot, item, static_cast<uint8_t>(local));
        c.Execute();
        changed = true;
    }
    return changed;
}

// Writes two lines about the ship; book adds the large picture used in the hall, which the narrow
// boards of the announcement leave out. An unknown ship draws nothing.
void CGuildParchment::DrawShipItem(int32_t dest, int32_t x0, int32_t y, uint16_t ship, bool book) {
    const CShip* s = ShipAt(ship);
    if (!s) return;
    char text[256];
    std::snprintf(text, sizeof text, "%i-load %s \"%s\"", s->capacity / 2000, TypeName(*s), ShipName(*s));
    std::string line = text;
    if (s->level == 1 || s->level == 2) line += s->level == 1 ? " once extended," : " twice extended,";
    ScreenText(dest, 1, x0, y, line.c_str());
    std::snprintf(text, sizeof text, "in %s condition. Minimum bid: %i", ConditionWord(*s), GetShipAuctionPrice(ship));
    ScreenText(dest, 1, x0, y + 20, text);
    const CRynFont* f = GetFont(1);
    // The coin follows the text directly, so its position comes from the measured width. Without a
    // font the width counts as 0.
    ScreenPicture(CoinSymbol(), 0, x0 + (f ? f->GetTextWidth(text) : 0) + 2, y + 20);
    if (!book || !m_book) return;
    TextureRect r{0, 0, 0, 0};
    if (!g_TextureList.GetPiece(m_book, 0, nullptr, &r)) return;
    // Centred across the page, with the lower edge at half its height; the texts below the picture
    // start from that middle line.
    const int32_t bx = m_pos.x + (m_size.x - r.width) / 2, by = m_pos.y + m_size.y / 2 - r.height;
    ScreenPicture(m_book, 0, bx, by);
    if ((s->type & 3) >= 1) {
        // Types 1 to 3 have their own pieces 3 to 5, laid over the base picture. If the piece
        // can't be drawn, piece 0 takes its place; type 0 shows the base alone.
        const int32_t part = (s->type & 3) + 2;
        if (!ScreenPicture(m_book, part, bx + 45, by + 14)) ScreenPicture(m_book, 0, bx + 45, by + 14);
    }
}

void CGuildParchment::FreeBuildingPicture() {
    DestroyIsoObject(m_buildingPicture);
    // This value can't equal a real key, whose low half is at most 0x7FFF after masking, so the
    // next drawing builds the object anew.
    m_buildingPictureItem = 0xFFFFFFFFu;
}

void CGuildParchment::DrawAuctionedBuilding(uint16_t item, int32_t x, int32_t y) {
    const CTown* t = g_World.GetTown(m_town);
    const BuildingEntry* b = BuildingOf(m_town, item);
    // Town and entry together name the picture: town 3 with item 0x8005 gives 0x00030005. The
    // object is kept between drawings and replaced when this key changes.
    const uint32_t key = (static_cast<uint32_t>(m_town) << 16) | (item & kEntryMask);
    if (key != m_buildingPictureItem) {
        FreeBuildingPicture();
        // Stored even if no object can be made for the entry, so the attempt is not repeated at
        // the next drawing.
        m_buildingPictureItem = key;
        // The look the town's scene would give this entry; the looks are the town view's,
        // loaded while its town is shown.
        if (t && b && b->type < kBuildingTypeCount)
            m_buildingPicture = CreateIsoObject(construction::SceneKind(*t, *b),
                                                static_cast<uint32_t>(construction::SceneValue(*t, *b)), false, 2,
                                                static_cast<uint32_t>(t->plotMap.width) * t->plotMap.height);
    }
    const CIsoGraphic* g = m_buildingPicture ? m_buildingPicture->GetGraphic() : nullptr;
    // A look that is not loaded is skipped for this drawing; the object stays and can be drawn
    // later.
    if (!g || !g->IsLoaded() || !g->texture) return;
    // The look's reference point is the foot of its last strip; its sprite reaches
    // (tiles wide - 1) strips to the left of it.
    const int32_t footX = x + (m_size.x - g->sprite[2]) / 2 + (g->tilesW - 1) * g->strips[0].w;
    const int32_t footY = y + 260;
    // The dark copy, moved 4 right and 3 down, goes first so that the picture covers it and leaves
    // a shadow at the edge.
    m_buildingPicture->DrawTinted(footX + 4, footY + 3, 0x64000000u);
    m_buildingPicture->DrawTinted(footX, footY, 0xFFFFFFFFu);
}

// Looks the auction up again, as it may have ended since HandleHall. In that case the page number
// is set to 255 and nothing is drawn.
void CGuildParchment::DrawHall(int32_t dest, int32_t x, int32_t y) {
    const ScheduledEvent* e = RunningAuction();
    if (!e) {
        m_page = 255;
        return;
    }
    if (Hotseat())
        DrawHotseatHall(dest, x, y, *e);
    else
        DrawLiveHall(dest, x, y, *e);
}

void CGuildParchment::DrawHotseatHall(int32_t dest, int32_t x, int32_t y, const ScheduledEvent& e) {
    const int32_t x0 = x + 50, width = m_size.x - 100;
    // The cursor is capped at 2, so the read goes no further than the third item.
    const uint16_t item = e.U16(AUCTION_ITEMS + 2 * std::min<int32_t>(m_itemCursor, 2));
    const CMerchant* m = LocalMerchant();
    char text[256];
    int32_t below;
    if (e.type == EREIGNIS_VERSTEIGERUNG) {
        DrawShipItem(dest, x0, y + 60, item, true);
        below = y + m_size.y / 2 + 50;
    } else {
        const BuildingEntry* b = BuildingOf(m_town, item);
        const char* name = b ? BuildingKindName(b->type) : "";
        std::string a = Article(name);
        a[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(a[0])));
        std::snprintf(text, sizeof text, "%s %s is being auctioned.", a.c_str(), name);
        ScreenText(dest, 1, x0, y + 60, text);
        std::snprintf(text, sizeof text, "Starting bid: %i",
                      GetHouseAuctionPrice(m_town, item & kEntryMask, (item & AUCTION_ITEM_INSIDE) != 0));
        ScreenText(dest, 1, x0, y + 80, text);
        const CRynFont* f = GetFont(1);
        ScreenPicture(CoinSymbol(), 0, x0 + (f ? f->GetTextWidth(text) : 0) + 2, y + 80);
        DrawAuctionedBuilding(item, x, y);
        below = y + m_size.y / 2 + 60;
    }
    std::snprintf(text, sizeof text, "%s %s,", m && m->firstNameText ? m->firstNameText : "",
                  m && m->familyNameText ? m->familyNameText : "");
    ScreenText(dest, 1, x + m_size.x / 2, below, text, kScreenInk, RYN_TEXT_CENTRE);
    ScreenText(dest, 1, x + m_size.x / 2, below + 20,
               e.type == EREIGNIS_VERSTEIGERUNG ? "how much would you like to offer for the ship?"
                                                : "how much do you want to bid for this building?",
               kScreenInk, RYN_TEXT_CENTRE);
    // Shows the bid that HandleHall found for the item under the cursor, not the amount still
    // being set in the box.
    std::snprintf(text, sizeof text, "\\c\\f1_Your current bid is %i\\C", m_ownHotseatBid);
    ScreenBlock(text, x0, below + 40, width);
}

void CGuildParchment::DrawLiveHall(int32_t dest, int32_t x, int32_t y, const ScheduledEvent& e) {
    const int32_t x0 = x + 50, width = m_size.x - 100;
    const uint8_t state = e.U8(AUCTION_STATE);
    const bool ships = e.type == EREIGNIS_VERSTEIGERUNG;
    const uint8_t leader = e.U8(AUCTION_LEADER);
    const bool hasLeader = leader < g_World.merchantCount;
    char text[384];
    // Shared by the announcement boards and the hall. With wall set, a sentence about the town
    // walls is added and the starting bid moves from 16 to 40 pixels below the top.
    auto buildingLines = [&](uint16_t item, int32_t top, bool wall) {
        const BuildingEntry* b = BuildingOf(m_town, item);
        const char* name = b ? BuildingKindName(b->type) : "";
        std::string a = Article(name);
        a[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(a[0])));
        std::snprintf(text, sizeof text, "%s %s is being auctioned.", a.c_str(), name);
        ScreenText(dest, 1, x0, top, text);
        int32_t next = top + 16;
        if (wall) {
            ScreenText(dest, 1, x0, top + 20,
                       (item & AUCTION_ITEM_INSIDE) ? "The building is situated inside the town walls."
                                                    : "The building is situated outside of the town walls.");
            next = top + 40;
        }
        std::snprintf(text, sizeof text, "Starting bid: %i",
                      GetHouseAuctionPrice(m_town, item & kEntryMask, (item & AUCTION_ITEM_INSIDE) != 0));
        ScreenText(dest, 1, x0, next, text);
        const CRynFont* f = GetFont(1);
        ScreenPicture(CoinSymbol(), 0, x0 + (f ? f->GetTextWidth(text) : 0) + 2, next);
    };
    // The announcement before bidding starts: up to AUCTION_ITEM_SLOTS items on boards 76 pixels
    // apart, ending at the first empty slot.
    if (state == AUCTION_ITEM_BEGINS && !m_offerShown) {
        ScreenText(dest, 0, x + m_size.x / 2, y + 170,
                   ships ? "The following ships will be auctioned" : "The following buildings are up for auction:",
                   kScreenInk, RYN_TEXT_CENTRE);
        for (uint32_t k = 0; k < AUCTION_ITEM_SLOTS; ++k) {
            const uint16_t item = e.U16(AUCTION_ITEMS + 2 * k);
            if (item == AUCTION_ITEM_NONE) break;
            const int32_t top = y + 180 + 76 * static_cast<int32_t>(k);
            DrawBoard(1, m_hook, m_pergament, x, m_size.x, top, true);
            if (ships)
                DrawShipItem(dest, x0, top + 20, item, false);
            else
                buildingLines(item, top + 20, false);
        }
        return;
    }
    if (state < AUCTION_BIDDING) return;
    const char* calls[3] = {"For the first time", "For the second time", "And for the third time"};
    // Adds price, bidder and call to ships and buildings alike. As long as the leader is not a
    // valid merchant index nobody has bid, and nothing is written.
    auto bidLines = [&]() {
        if (state >= AUCTION_CLOSED || !hasLeader) return;
        std::snprintf(text, sizeof text, "\\f1_The current bid is %i\\C", e.U16(AUCTION_PRICE));
        const int32_t below = DrawLines(text, x0, y + m_size.y / 2 + 60, 300);
        std::snprintf(text, sizeof text, "by %s", PersonNames(leader, false).c_str());
        ScreenText(dest, 1, x0, below, text);
        // States 5, 6 and 7 are the three calls and pick entries 0, 1 and 2.
        if (state >= 5 && state <= 7) ScreenText(dest, 1, x0, below + 20, calls[state - 5]);
    };
    // Once an item is closed, the text comes from the newest entry in the results, which holds the
    // item together with its price and buyer.
    const GuildResult* last = m_resultCount > 0 ? &m_results[m_resultCount - 1] : nullptr;
    if (ships) {
        if (state >= AUCTION_CLOSED) {
            // A buyer number from merchantCount upward stands for no buyer; the page then stays
            // without a ship and a sentence.
            if (!last || last->buyer >= static_cast<int32_t>(g_World.merchantCount)) return;
            DrawShipItem(dest, x0, y + 60, static_cast<uint16_t>(last->item), true);
            std::snprintf(text, sizeof text, "\\f1_The ship was auctioned for %i\\C by %s.", last->price,
                          PersonNames(static_cast<uint32_t>(last->buyer), true).c_str());
            DrawLines(text, x0, y + m_size.y / 2 + 60, 300);
            return;
        }
        DrawShipItem(dest, x0, y + 60, e.U16(AUCTION_ITEMS), true);
        bidLines();
        return;
    }
    // Without a recorded result the closed state falls back to the event's first item, so the
    // building is still shown.
    const uint16_t item = state >= AUCTION_CLOSED && last ? static_cast<uint16_t>(last->item) : e.U16(AUCTION_ITEMS);
    buildingLines(item, y + 60, true);
    DrawAuctionedBuilding(item, x, y);
    if (state >= AUCTION_CLOSED) {
        if (last && last->buyer < static_cast<int32_t>(g_World.merchantCount)) {
            std::snprintf(text, sizeof text, "\\f1_The building was sold for %i\\C to %s.", last->price,
                          PersonNames(static_cast<uint32_t>(last->buyer), true).c_str());
            DrawLines(text, x0, y + m_size.y / 2 + 60, 300);
        }
    } else {
        bidLines();
    }
    if (!HasKontorIn(m_town))
        ScreenBlock("\\f1_You need a trading office in this town in order to participate in the auction of "
                    "buildings.",
                    x0, m_offer.GetY() - 20 - 2 * std::max(FontHeight(1), 1), width);
}

// ---- Page 6 ----

void CGuildParchment::DrawResults(int32_t dest, int32_t x, int32_t y) {
    const int32_t x0 = x + 50, width = m_size.x - 100;
    if (m_hook) {
        TextureRect r{0, 0, 0, 0};
        if (g_TextureList.GetPiece(m_hook, 0, nullptr, &r))
            ScreenPicture(m_hook, 0, x + (m_size.x - r.width) / 2, y + 180 - r.height);
    }
    ScreenText(dest, 0, x + m_size.x / 2, y + 170 - 2 * std::max(FontHeight(0), 1), "The auction has ended",
               kScreenInk, RYN_TEXT_CENTRE);
    // The results are kept with the town they came from. In another town just the heading appears.
    if (m_resultTown != m_town) return;
    char text[384];
    for (int32_t i = 0; i < m_resultCount; ++i) {
        const GuildResult& r = m_results[i];
        // The board is drawn before the buyer is checked, so an unsold item keeps its place in the
        // column with an empty board.
        if (i > 0) DrawBoard(1, m_hook, m_pergament, x, m_size.x, y + 180 + 76 * i, true);
        if (r.buyer >= static_cast<int32_t>(g_World.merchantCount)) continue;
        const std::string buyer = PersonNames(static_cast<uint32_t>(r.buyer), true);
        // One flag covers the whole list: it decides whether item is a ship index or a building
        // entry of the town.
        if (!m_resultBuildings) {
            const CShip* s = ShipAt(static_cast<uint32_t>(r.item));
            if (!s) continue;
            std::snprintf(text, sizeof text, "\\f1_The %i-load %s \"%s\" went for %i\\C to %s.", s->capacity / 2000,
                          TypeName(*s), ShipName(*s), r.price, buyer.c_str());
        } else {
            const BuildingEntry* b = BuildingOf(m_resultTown, static_cast<uint16_t>(r.item));
            const char* name = b ? BuildingKindName(b->type) : "";
            std::string a = Article(name);
            a[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(a[0])));
            std::snprintf(text, sizeof text, "\\f1_%s %s was sold for %i\\C to %s.", a.c_str(), name, r.price,
                          buyer.c_str());
        }
        ScreenBlock(text, x0, y + 190 + 76 * i, width);
    }
}
