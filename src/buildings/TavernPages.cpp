// The tavern's pages: their set-up and what each does every frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "2DLib/FrameClock.h"
#include "2DLib/ScreenList.h"
#include "app/InteriorAnimation.h"
#include "app/SoundSystem.h"
#include "Rand.h"
#include "buildings/TavernParchment.h"
#include "commands/Session.h"
#include "commands/handlers/ShipCommands.h"
#include "commands/handlers/TavernCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/ScheduledEvent.h"
#include "fleet/FleetManager.h"
#include "sidemenus/SideMenu_Tavern.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Selection kinds handed to ListShips. RunSelector replaces m_ships every frame, so the handler's
// kind decides what is on offer; ShowPage only fills the first list. Page 5 opens with the idle
// ships and may narrow to small ones once HandleTraveller has looked at the destination.
constexpr uint32_t kIdleShips = 0;
constexpr uint32_t kWithoutCaptain = 3;
constexpr uint32_t kSmallShips = 4;
constexpr uint32_t kPirateShips = 5;
constexpr uint32_t kArmedOrRoom = 8;

uint16_t Local() {
    return g_Session.localMerchantIndex;
}

// Gives null when the session's merchant index is out of range or no merchants are loaded. Callers
// then count cash and available sailors as zero, so a purchase fails its price test instead of
// reading a bad index.
CMerchant* LocalMerchant() {
    const uint16_t m = Local();
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

// Callers test the result, because m_chosenShip can hold shipCapacity, which stands for no ship
// or, on the pages that deliver to an office, for the office.
CShip* ShipAt(uint16_t s) {
    return g_FleetManager.GetShip(s);
}

void Post(const GameCommand& c) {
    g_Session.SendCommand(c);
}

int32_t NumberOf(CNumericEditBox& box) {
    return box.GetValue();
}

} // namespace

namespace {
// Film kinds that RunPersonFilm treats specially: the first is an interlude on page 2, the second
// is the one loop stepped with its two flags the other way round.
constexpr int32_t kSailorsSpit = 10;
constexpr int32_t kTravellerLoop = 18;
constexpr int32_t kSpitSample = kTavernSoundList;

// Frames count from zero, so a film of 12 frames is at its end on frame 11. A film with no frames
// counts as ended at once, and a different current kind never does.
bool AtLastFrame(const CInteriorAnimation& a, int32_t kind) {
    return a.GetCurrentKind() == kind && a.GetCurrentFrame() + 1 >= a.GetFrameCount(kind);
}
} // namespace

// Puts every shared control and per-page value into a neutral state, then lets the page's case
// switch on what it needs. The order matters: the reset must come first, or controls of the page
// shown before would stay visible and clickable. The handlers rely on what is loaded here, such as
// m_order, m_surplus and the letter fields.
void CTavernParchment::ShowPage(int32_t page) {
    m_page = page;
    // The person's start film, unless his film already plays.
    if (CInteriorAnimation* film = g_pInteriorAnimation; film && page >= 0 && page < kTavernPageCount) {
        const TavernPageLook& look = g_TavernPages[page];
        const int32_t kind = film->GetCurrentKind();
        // A film that already belongs to this page is left running, so reopening the page does not
        // restart it. On page 2 the interlude counts as belonging too, although it is neither the
        // start nor the loop kind.
        if (kind != look.startKind && kind != look.loopKind && !(page == 2 && kind == kSailorsSpit))
            film->Select(look.startKind, *this);
    }
    m_confirm.SetVisible(false);
    m_hanse.SetVisible(false);
    m_townButton.SetVisible(false);
    // FindNextEventEntry signals a hit with a value below the queue's capacity, so a value at or
    // above it hides the button. HandleLetter repeats this test every frame.
    m_nextPerson.SetVisible(page == 9 && g_pSideMenu_Tavern &&
                            g_pSideMenu_Tavern->FindNextEventEntry() < g_MessageQueue.GetCapacity());
    // shipCapacity is one past the last ship index and therefore never names a ship. It remains in
    // place when the page's list turns out empty.
    m_chosenShip = g_FleetManager.shipCapacity;
    m_closeButton.SetVisible(true);
    // Pages above 9 show results and get an empty label. Page 9 may replace its label further down
    // with the answer from the letter.
    m_confirm.SetText(page >= 0 && page <= 9 ? g_TavernPages[page].confirm : "");
    m_confirm.Enable(true);
    m_hanse.Enable(true);
    m_townButton.Enable(true);
    // The list type is spelled out because the controls have different classes, and a plain braced
    // list of their addresses has no common type to deduce.
    for (CDrawable* d : std::initializer_list<CDrawable*>{
             &m_countDown, &m_countUp, &m_hireCount, &m_tavernCount, &m_deliveryUp, &m_deliveryDown,
             &m_deliveryCount, &m_warehouseCount, &m_shipLeft, &m_shipRight})
        d->SetVisible(false);
    PlaceSelector(m_pos.y + 380);
    for (int32_t i = 0; i < 4; ++i) {
        m_quantity[i].SetVisible(false);
        m_buy[i].SetVisible(false);
        m_sell[i].SetVisible(false);
    }
    m_sendNow = m_toKontor = m_toConvoy = 0;
    m_ships.clear();
    m_selectedRow = m_hoverRow = -1;
    m_competitorList.GetScrollbar().SetVisible(false);
    m_travellerLeft = m_shipTooSlow = 0;
    // Null for a town index out of range; the cases below test it before they read the town.
    CTown* town = m_town < g_World.townCount ? &g_World.towns[m_town] : nullptr;
    auto first = [&] {
        if (!m_ships.empty()) m_chosenShip = m_ships[0];
    };
    switch (page) {
    case 0: {
        m_confirm.SetVisible(true);
        for (CDrawable* d : std::initializer_list<CDrawable*>{&m_deliveryUp, &m_deliveryDown,
                                                              &m_deliveryCount, &m_warehouseCount})
            d->SetVisible(true);
        // Cleared before the town is asked, so an order read for another town cannot show through
        // when there is no valid town here.
        m_order = DeliveryOrder{};
        m_deliveryEvent = kNoDeliveryEvent;
        if (town) {
            ScheduledEvent e;
            town->GetDeliveryOrderForPlayer(e, m_deliveryEvent);
            m_order.town = e.U8(8);
            m_order.good = e.U8(9);
            m_order.firstName = e.U8(10);
            m_order.familyName = e.U8(11);
            // A zero at offset 12 means the order carries no deadline of its own; the due time of
            // the event then serves instead.
            m_order.deadline = e.U32(12) ? e.U32(12) : e.due;
            m_order.missing = e.U16(16);
            m_order.ordered = e.U16(18);
            m_order.pricePerUnit = e.U16(20);
            m_order.merchant = e.U8(22);
            m_order.kind = e.U8(23);
        }
        m_deliveryCount.SetValue(0);
        break;
    }
    case 1:
        m_confirm.SetVisible(true);
        // An offer already held is kept when the page is opened again, so its good and price do
        // not change between visits. A new one is looked for only after PostSurplus has cleared
        // the old one.
        if (!m_surplus && town) {
            auto offer = std::make_unique<SurplusOffer>();
            if (town->FindSurplusGood(*offer)) m_surplus = std::move(offer);
        }
        // Converts the offer from sale units to the units ships carry: an amount of 5 with a sale
        // unit of 10 gives 50. HandleSurplus reuses this value every frame to list the ships for
        // the cargo.
        if (m_surplus) m_actionAmount = m_surplus->amount * GetSaleUnit(m_surplus->good);
        m_offerAccepted = 0;
        m_ships = ListShipsForCargo(m_actionAmount);
        first();
        break;
    case 2:
        m_ships = ListShips(kIdleShips);
        first();
        // A marker for "no crew seen yet": the first frame with a ship then finds a different crew
        // and redraws the lower area in HandleSailors.
        m_cachedCrew = 0xFFFF;
        break;
    case 3:
        m_ships = ListShips(kWithoutCaptain);
        first();
        m_captain = town ? town->FindCaptainFor(Local()) : 0xFFFF;
        break;
    case 4:
        m_confirm.SetVisible(true);
        m_informer = TavernTalk{};
        if (town) town->ComposeTavernRumour(m_informer);
        break;
    case 5:
        m_travellerDeadline = town ? town->personStamp : 0;
        m_ships = ListShips(kIdleShips);
        first();
        break;
    case 6:
        // This page needs its ship selector 80 pixels higher than the position set for all pages
        // above.
        PlaceSelector(m_pos.y + 300);
        for (int32_t i = 0; i < 4; ++i) {
            m_buy[i].SetVisible(true);
            m_sell[i].SetVisible(true);
            m_quantity[i].SetVisible(true);
        }
        m_ships = ListShips(kArmedOrRoom);
        first();
        break;
    case 7:
        m_confirm.SetVisible(true);
        SetUpCompetitorScroll();
        m_competitorList.SetRowCount(static_cast<int32_t>(m_competitors.size()));
        // The scroll bar appears only when there are more competitors than fit; with an exact fit
        // it stays hidden.
        m_competitorList.GetScrollbar().SetVisible(static_cast<int32_t>(m_competitors.size()) >
                                                   CompetitorsShown());
        break;
    case 8:
        m_ships = ListShips(kPirateShips);
        first();
        break;
    case 9: {
        // Emptied first, so a page without a readable letter shows blank texts and keeps the
        // confirm button hidden. An empty m_replyText also tells HandleLetter to leave without a
        // result page.
        m_letterTitle.clear();
        m_letterQuestion.clear();
        m_letterAnswer.clear();
        m_replyText.clear();
        m_letterEvent = 0xFFFF;
        const uint16_t entry = g_pSideMenu_Tavern ? g_pSideMenu_Tavern->GetChosenEntry() : 0xFFFF;
        const uint8_t* header = g_MessageQueue.GetMissionHeader(entry);
        uint32_t length = 0;
        const uint8_t* text = g_MessageQueue.GetLetterText(entry, &length);
        // The three texts lie one after the other inside the letter's block, each ended by a zero.
        std::string parts[3];
        // The search for the zero is bounded by the bytes that remain, so a last text without one
        // simply runs to the end of the block. With "A", 0, "BC", 0, "D" and length 6 the texts
        // start at 0, 2 and 5; the third finds no zero, stops at 6, and the next start of 7 ends
        // the loop. Texts that are absent stay empty.
        for (uint32_t at = 0, k = 0; text && at < length && k < 3; ++k) {
            const void* end = std::memchr(text + at, 0, length - at);
            const uint32_t stop =
                end ? static_cast<uint32_t>(static_cast<const uint8_t*>(end) - text) : length;
            parts[k].assign(reinterpret_cast<const char*>(text + at), stop - at);
            at = stop + 1;
        }
        m_letterTitle = parts[0];
        m_letterQuestion = LetterQuestion(parts[1]);
        if (header) {
            // The event number is stored low byte first: bytes 0x34 and 0x12 give 0x1234. It is
            // sent back with the answer slot and the participant when the player confirms.
            m_letterEvent = static_cast<uint16_t>(header[8] | (header[9] << 8));
            m_letterAnswerSlot = header[10];
            m_letterParticipant = header[12];
            // Only a letter with this byte set can be answered. Its third text becomes the
            // button's label, and the reply for the result page is taken from the same text as the
            // question.
            if (header[11] != 0) {
                m_confirm.SetVisible(true);
                m_replyText = LetterReply(parts[1]);
                m_letterAnswer = parts[2];
                m_confirm.SetText(m_letterAnswer.c_str());
            }
        }
        break;
    }
    default:
        break;
    }
    Redraw();
}

void CTavernParchment::Update() {
    CBuildingScreen::Update();
    RunPersonFilm();
    RunOverlays();
}

// Result pages 10 and 12 share the overlay of pages 3 and 4, so the same figure stays animated
// after the deal. Other pages have none.
C2DAnimation* CTavernParchment::PageOverlay() {
    if (m_page == 3 || m_page == 10) return &m_captainOverlay;
    if (m_page == 4 || m_page == 12) return &m_informerOverlay;
    return nullptr;
}

// Starts only the current page's overlay, but requests a redraw for either one that runs. An
// overlay begun on an earlier page therefore keeps being drawn until it stops.
void CTavernParchment::RunOverlays() {
    if (!IsOpen()) return;
    C2DAnimation* overlay = PageOverlay();
    if (overlay && CInteriorAnimation::FilmsOn() && g_pInteriorAnimation && !overlay->IsRunning())
        overlay->Start(true, true);
    for (C2DAnimation* o : {&m_informerOverlay, &m_captainOverlay})
        if (o->IsRunning()) o->AddToRedrawRegion(Point3{0, 0, 0});
}

// Works as a small state machine on the film's current kind: the start film plays to its last
// frame, then the loop takes over. On page 2 the loop gives way to an interlude after at least
// 7000 ticks of frame time, and the interlude leads back to the loop.
void CTavernParchment::RunPersonFilm() {
    CInteriorAnimation* film = g_pInteriorAnimation;
    if (!film || !CInteriorAnimation::FilmsOn() || !IsOpen() || m_page < 0 || m_page >= kTavernPageCount)
        return;
    const TavernPageLook& look = g_TavernPages[m_page];
    const int32_t start = look.startKind, loop = look.loopKind;
    const uint32_t now = g_FrameClock.frameTime;
    const int32_t kind = film->GetCurrentKind();
    // Returning here lets the start film play out. On its last frame the test fails and control
    // falls through to the switch to the loop.
    if (kind == start && !AtLastFrame(*film, start)) {
        film->LoadFrames(start);
        film->Step(start, false, false);
        return;
    }
    if (m_page == 2 && kind == kSailorsSpit) {
        film->LoadFrames(kSailorsSpit);
        film->Step(kSailorsSpit, true, false);
        // Tested after the step, so the loop is selected as soon as the interlude reaches its end,
        // with a fresh waiting time.
        if (AtLastFrame(*film, kSailorsSpit)) {
            film->Select(loop, *this);
            m_sailorAnimUntil = now + 7000;
        }
        return;
    }
    // Catches the finished start film as well as any film left over from elsewhere, so the page
    // always ends up in its own loop.
    if (kind != loop) {
        film->Select(loop, *this);
        m_sailorAnimUntil = now + 7000;
    }
    film->LoadFrames(loop);
    film->Step(loop, loop != kTravellerLoop, loop == kTravellerLoop);
    // The signed difference stays right when the clock wraps: now = 5 and a limit of 0xFFFFFFF0
    // give 21, which counts as passed. Waiting for the last frame as well keeps the loop from
    // being cut off in the middle.
    if (m_page == 2 && static_cast<int32_t>(now - m_sailorAnimUntil) >= 0 && AtLastFrame(*film, loop)) {
        film->Select(kSailorsSpit, *this);
        // The sample is skipped when anything else is sounding, so it does not mix with other
        // effects; the film plays either way.
        if (g_pSoundSystem && g_pSoundSystem->CountPlayingSamples() == 0)
            g_pSoundSystem->PlaySample(kSpitSample, false, false, -1, 64, false, true);
    }
}

void CTavernParchment::HandlePage() {
    // The list of page 7 and the text of page 12 redraw only their own area when they scroll.
    if ((m_page == 7 || m_page == 12) && m_competitorList.Update()) {
        const int32_t x = m_pos.x;
        if (m_page == 7) {
            const int32_t top = m_pos.y + m_size.y / 2 + 60;
            RedrawRect(x + m_listLeft, top, x + m_size.x - 13, top + 6 * m_rowHeight);
        } else {
            RedrawRect(x + 70, m_pos.y + m_size.y / 2 - 30, x + m_size.x - 45, InformationBottom());
        }
    }
    // Pages from 10 up show results and have no handler.
    switch (m_page) {
    case 0:
        HandleDelivery();
        break;
    case 1:
        HandleSurplus();
        break;
    case 2:
        HandleSailors();
        break;
    case 3:
        HandleCaptain();
        break;
    case 4:
        HandleInformer();
        break;
    case 5:
        HandleTraveller();
        break;
    case 6:
        HandleWeapons();
        break;
    case 7:
        HandleBurglar();
        break;
    case 8:
        HandlePirate();
        break;
    case 9:
        HandleLetter();
        break;
    default:
        break;
    }
}

// Refreshes the ship list, repairs the choice, shows or hides the controls and then takes the
// arrow clicks. Handlers must call it before they read m_chosenShip. With no ships the actions are
// hidden, and the handlers' visibility tests then stop them from acting on a choice that is no
// longer listed.
void CTavernParchment::RunSelector(const std::vector<uint16_t>& ships,
                                   std::initializer_list<CDrawable*> actions) {
    const size_t before = m_ships.size();
    m_ships = ships;
    if (m_ships.size() != before) {
        Redraw();
        if (before == 0 && !m_ships.empty()) m_chosenShip = m_ships[0];
    }
    // The chosen ship may drop out of the list while the page is open. With ship 7 chosen and a
    // new list of 3 and 9, the choice moves to 3.
    if (!m_ships.empty() && std::find(m_ships.begin(), m_ships.end(), m_chosenShip) == m_ships.end()) {
        m_chosenShip = m_ships[0];
        Redraw();
    }
    const bool any = !m_ships.empty();
    // Must be asked before SetVisible below, since it looks for the change from hidden to visible.
    if (any && !m_shipLeft.IsVisible()) Redraw();
    m_shipLeft.SetVisible(any);
    m_shipRight.SetVisible(any);
    for (CDrawable* d : actions)
        d->SetVisible(any);
    // With a single ship the arrows stay on screen but are disabled, as there is nothing to step
    // to.
    m_shipLeft.Enable(m_ships.size() > 1);
    m_shipRight.Enable(m_ships.size() > 1);
    int32_t step = 0;
    if (m_shipLeft.WasClicked()) step = -1;
    if (m_shipRight.WasClicked()) step = 1;
    if (step != 0 && any) {
        m_chosenShip = StepShip(m_ships, m_chosenShip, step);
        RedrawRect(m_shipLeft.GetX(), m_shipLeft.GetY() - 20, m_shipRight.GetX() + 50,
                   m_shipLeft.GetY() + 60);
    }
}

// Without a local merchant nobody is available, which disables all the hiring controls in
// HandleSailors.
int32_t CTavernParchment::GetSailorsOffered() const {
    const CMerchant* m = LocalMerchant();
    return SailorsOffered(m ? m->GetSailorsAvailable(m_town) : 0, m_fraction);
}

// The offer is worked out anew each frame and the hire count is held within it. The tavern's
// figure is what would remain: with 20 offered and 5 chosen it shows 15.
void CTavernParchment::HandleSailors() {
    const int32_t offered = GetSailorsOffered();
    // This is the figure written in the previous frame. It has to be read before the label is set
    // again below, because comparing the two is how a change is noticed.
    const int32_t shown = std::atoi(m_tavernCount.GetText());
    RunSelector(ListShips(kIdleShips), {&m_confirm, &m_countDown, &m_countUp, &m_hireCount, &m_tavernCount});
    CShip* ship = m_ships.empty() ? nullptr : ShipAt(m_chosenShip);
    // Without a ship the room equals the offer, so the limit is not narrowed by a ship.
    int32_t room = offered;
    if (ship) room = ship->HireableSailors();
    const int32_t limit = HireLimit(offered, room);
    m_hireCount.SetLimits(0, limit);
    // The limit can fall between frames, through a change of ship or a smaller offer, so a count
    // typed or clicked earlier has to be pulled down.
    if (m_hireCount.GetValue() > limit) m_hireCount.SetValue(limit);
    m_hireValue = m_hireCount.GetValue();
    if (ship && ship->crew != m_cachedCrew) {
        m_cachedCrew = ship->crew;
        RedrawRect(m_pos.x, m_pos.y + m_size.y / 2 - 50, m_pos.x + m_size.x, m_shipLeft.GetY() + 60);
    }
    if (offered - m_hireValue != shown)
        RedrawRect(m_pos.x, m_pos.y + m_size.y / 2 - 50, m_pos.x + m_size.x, m_pos.y + m_size.y / 2 + 50);
    const bool some = offered > 0;
    m_hireCount.Enable(some);
    m_countDown.Enable(some && m_hireValue != 0);
    m_countUp.Enable(some && shown != 0 && m_hireValue < limit);
    m_confirm.Enable(some && m_hireValue != 0);
    if (m_countDown.WasClicked()) m_hireCount.SetValue(std::max(m_hireValue - 1, 0));
    if (m_countUp.WasClicked()) m_hireCount.SetValue(std::min(m_hireValue + 1, limit));
    // Read again after the buttons, so the label and the command use the same count. With 20
    // offered and 5 chosen, a click on up gives 6 here and 14 on the label.
    m_hireValue = m_hireCount.GetValue();
    char text[16];
    std::snprintf(text, sizeof text, "%i", offered - m_hireValue);
    m_tavernCount.SetText(text);
    if (m_confirm.IsVisible() && m_confirm.WasClicked() && ship && m_hireValue > 0) {
        Post(MakeHireSailorsCommand(m_chosenShip, static_cast<uint32_t>(m_hireValue)));
        Redraw();
        // Clearing the count after posting keeps a further click from sending the same order
        // again.
        m_hireCount.SetValue(0);
        m_hireValue = 0;
    }
}

// Hires the captain now in town for the chosen ship. The captain is looked up every frame, because
// the one found by ShowPage may have changed while the page was open.
void CTavernParchment::HandleCaptain() {
    RunSelector(ListShips(kWithoutCaptain), {&m_confirm});
    CTown& town = g_World.towns[m_town];
    const uint16_t captain = town.FindCaptainFor(Local());
    // An index at or above pirateCapacity means there is no captain. The page stays open, but no
    // command can be sent.
    if (captain >= g_FleetManager.pirateCapacity) return;
    if (captain != m_captain) {
        m_captain = captain;
        Redraw();
    }
    if (m_confirm.IsVisible() && m_confirm.WasClicked() && ShipAt(m_chosenShip)) {
        Post(MakeHireCaptainCommand(m_captain, m_chosenShip, m_town));
        // The name is saved before the page changes, because ShowPage resets m_chosenShip.
        m_shipName = ShipAt(m_chosenShip)->name;
        ToResult(10);
    }
}

void CTavernParchment::HandleInformer() {
    if (g_World.towns[m_town].traveller >= 20) {
        Leave();
        return;
    }
    if (!m_confirm.IsVisible() || !m_confirm.WasClicked()) return;
    m_resultOk = 0;
    const CMerchant* m = LocalMerchant();
    GameCommand deal;
    // The deal succeeds only when the cash covers the price and a command can be built for this
    // kind of information. The command is filled in by the last test, so it must not be posted
    // unless the whole condition holds.
    if (m && m->cash >= m_informer.price &&
        MakeInformerCommand(m_informer.kind, static_cast<uint32_t>(m_informer.player),
                            static_cast<uint32_t>(m_informer.subject), m_informer.price,
                            static_cast<uint32_t>(m_informer.extra), deal)) {
        Post(deal);
        m_resultOk = 1;
        // The text is kept apart, since the new rumour composed at the end overwrites m_informer.
        m_boughtText = m_informer.text;
    }
    ToResult(12);
    // Comes after the page change because ShowPage hides the list's scroll bar, which page 12 uses
    // for its text.
    if (m_resultOk) SetUpInformationScroll();
    g_World.towns[m_town].ComposeTavernRumour(m_informer);
}

// Leaves when the person is no longer free for the player or the destination is not a valid town.
// The second test also protects the lookup of the destination's flags.
void CTavernParchment::HandleTraveller() {
    CTown& town = g_World.towns[m_town];
    const uint8_t destination = town.tavernByteA;
    if (!town.IsTavernPersonFreeForPlayer() || destination >= g_World.townCount) {
        Leave();
        return;
    }
    // The lowest flag bit of the destination restricts the choice to small ships.
    const bool small = (g_World.towns[destination].flags & 1u) != 0;
    RunSelector(ListShips(small ? kSmallShips : kIdleShips), {&m_confirm});
    if (m_confirm.IsVisible() && m_confirm.WasClicked() && ShipAt(m_chosenShip)) {
        if (TravellerInTime(town.personStamp, g_World.tick))
            Post(MakeSendTravellerCommand(m_chosenShip, town.tavernWordC, town.personStamp, m_town,
                                          destination));
        else
            m_shipTooSlow = 1;
        m_shipName = ShipAt(m_chosenShip)->name;
        ToResult(14);
        return;
    }
    // The deadline can pass while the player is still choosing, so it is tested every frame even
    // without a click.
    if (g_World.tick > town.personStamp) {
        m_travellerLeft = 1;
        ToResult(14);
    }
}

// Counts in tens, rounded down: a stock of 47 gives 4 and anything below 10 gives 0. It reads the
// office or the chosen ship according to m_toKontor, and a missing one counts as zero. The mask
// keeps the index within four goods starting at GOOD_SWORD.
int32_t CTavernParchment::WeaponHolding(uint32_t weapon) const {
    const uint32_t good = GOOD_SWORD + (weapon & 3);
    if (m_toKontor) {
        const CKontor* k = g_World.GetOrCreateKontor(Local(), m_town, false);
        return k ? k->goods.stock[good] / 10 : 0;
    }
    const CShip* ship = g_FleetManager.GetShip(m_chosenShip);
    return ship ? ship->cargo[good] / 10 : 0;
}

bool CTavernParchment::HasKontorHere() const {
    const CKontor* k = g_World.GetOrCreateKontor(Local(), m_town, false);
    return k != nullptr;
}

// Does the selector's work itself instead of calling RunSelector, because the office can be a
// destination too. The order is: settle the destination, then the weapon quantity, then the
// holdings and offer, and only then take the trade clicks.
void CTavernParchment::HandleWeapons() {
    CTown& town = g_World.towns[m_town];
    if (!town.IsWeaponsDealerAvailable()) {
        Leave();
        return;
    }
    const size_t before = m_ships.size();
    m_ships = ListShips(kArmedOrRoom);
    if (m_ships.size() != before) {
        Redraw();
        if (before == 0 && !m_ships.empty()) m_chosenShip = m_ships[0];
        m_shipLeft.Enable(true);
        m_shipRight.Enable(true);
    }
    const bool office = HasKontorHere();
    const bool any = !m_ships.empty() || office;
    // Without ships the office is the only possible destination, so it is chosen without a click.
    // If ships are present, the player's earlier choice stands.
    if (m_ships.empty()) {
        m_toKontor = office ? 1 : 0;
        if (office) m_chosenShip = g_FleetManager.shipCapacity;
    }
    if (any && !m_shipLeft.IsVisible()) Redraw();
    m_shipLeft.SetVisible(any);
    m_shipRight.SetVisible(any);
    // The office counts as one destination, so one ship and an office are enough to enable the
    // arrows.
    const bool several = m_ships.size() + (office ? 1 : 0) > 1;
    m_shipLeft.Enable(several);
    m_shipRight.Enable(several);
    for (int32_t i = 0; i < 4; ++i) {
        m_buy[i].SetVisible(any);
        m_sell[i].SetVisible(any);
        m_quantity[i].SetVisible(any);
    }
    // The destination ring: the office, then the ships.
    std::vector<uint16_t> ring;
    // shipCapacity stands for the office in the ring; no ship can have that index, so the two
    // cannot be confused.
    if (office) ring.push_back(g_FleetManager.shipCapacity);
    ring.insert(ring.end(), m_ships.begin(), m_ships.end());
    int32_t step = 0;
    if (m_shipLeft.WasClicked()) step = -1;
    if (m_shipRight.WasClicked()) step = 1;
    if (step != 0 && !ring.empty()) {
        m_chosenShip = StepShip(ring, m_toKontor ? g_FleetManager.shipCapacity : m_chosenShip, step);
        // The flag follows from the entry reached and must change along with it, as WeaponHolding
        // and the commands read both.
        m_toKontor = m_chosenShip == g_FleetManager.shipCapacity ? 1 : 0;
        RedrawRect(m_shipLeft.GetX(), m_shipLeft.GetY() - 20, m_shipRight.GetX() + 50,
                   m_shipLeft.GetY() + 60);
    }
    // Makes the four boxes act as a group with one choice: a newly ticked box takes over and the
    // others are cleared.
    for (uint32_t q = 0; q < 4; ++q) {
        if (q != m_weaponKind && m_quantity[q].IsChecked()) {
            m_weaponKind = static_cast<uint8_t>(q);
            for (uint32_t o = 0; o < 4; ++o)
                if (o != q) m_quantity[o].SetChecked(false);
            Redraw();
        }
    }
    // Ticks the current box again, so clicking it cannot leave the group without a choice.
    m_quantity[m_weaponKind].SetChecked(true);
    // Must come after the arrows, because WeaponHolding depends on the destination they select.
    for (uint32_t i = 0; i < 4; ++i)
        m_weaponHoldingsForOffer[i] = WeaponHolding(i);
    int32_t amounts[4];
    // The old amounts are copied before LoadWeaponOffer refreshes them, so a changed supply can be
    // noticed and redrawn.
    std::copy(m_dealerAmounts, m_dealerAmounts + 4, amounts);
    LoadWeaponOffer();
    for (int32_t i = 0; i < 4; ++i) {
        char text[16];
        if (amounts[i] != m_dealerAmounts[i]) Redraw();
        // With less than ten units held there is nothing to sell, so the price shown drops to
        // zero.
        if (m_weaponHoldingsForOffer[i] == 0) m_dealerSell[i] = 0;
        std::snprintf(text, sizeof text, "%i", m_dealerSell[i]);
        m_sell[i].SetText(text);
        std::snprintf(text, sizeof text, "%i", m_dealerBuy[i]);
        m_buy[i].SetText(text);
    }
    if (!any) return;
    const uint16_t destination = m_toKontor ? g_FleetManager.shipCapacity : m_chosenShip;
    for (int32_t i = 0; i < 4; ++i) {
        if (m_buy[i].IsVisible() && m_buy[i].WasClicked()) {
            // Buying is bounded by what the dealer has, selling by what the destination holds; the
            // bound that does not apply is passed as zero.
            const int32_t tens = WeaponTens(m_weaponKind, true, m_dealerAmounts[i], 0);
            Post(MakeWeaponsDealerCommand(m_dealerBuy[i], tens, m_town, static_cast<uint8_t>(Local()),
                                          static_cast<uint8_t>(i), true, destination));
        }
        if (m_sell[i].IsVisible() && m_sell[i].WasClicked()) {
            const int32_t tens = WeaponTens(m_weaponKind, false, 0, WeaponHolding(static_cast<uint32_t>(i)));
            Post(MakeWeaponsDealerCommand(m_dealerSell[i], tens, m_town, static_cast<uint8_t>(Local()),
                                          static_cast<uint8_t>(i), false, destination));
        }
    }
}

void CTavernParchment::HandleBurglar() {
    CTown& town = g_World.towns[m_town];
    if (!town.IsBurglarAvailable()) {
        Leave();
        return;
    }
    // Both bounds matter: -1 means no row is selected, and a stale row may lie past the end of the
    // list. The same index then serves for the competitor and the price, so those two arrays must
    // stay in step.
    const bool chosen = m_selectedRow >= 0 && static_cast<size_t>(m_selectedRow) < m_competitors.size();
    m_confirm.Enable(chosen);
    if (!chosen || !m_confirm.IsVisible() || !m_confirm.WasClicked()) return;
    m_resultOk = 0;
    const CMerchant* m = LocalMerchant();
    const uint16_t price = m_burglaryPrices[static_cast<size_t>(m_selectedRow)];
    if (!m || m->cash < price) {
        // Picks one of five refusals, 0 to 4. A draw of 16384 gives 2.5 and so 2; the largest,
        // 32767, gives just under 5 and is held at 4.
        m_refusal = static_cast<uint8_t>(std::min(static_cast<float>(crt::rand()) / 32768.0f * 5.0f, 4.0f));
    } else {
        // The random number is drawn here and travels inside the command.
        Post(MakeHireBurglarCommand(price, static_cast<uint16_t>(crt::rand()), m_town, Local(),
                                    m_competitors[static_cast<size_t>(m_selectedRow)], 0));
        m_resultOk = 1;
    }
    ToResult(13);
}

void CTavernParchment::HandlePirate() {
    CTown& town = g_World.towns[m_town];
    if (town.FindPirateForPlayer() >= g_FleetManager.pirateCapacity) {
        Leave();
        return;
    }
    RunSelector(ListShips(kPirateShips), {&m_hanse, &m_townButton});
    // -1 means no target was clicked; 255 stands for the choice made with m_hanse, and other
    // values are this town's index.
    int32_t target = -1;
    if (m_hanse.IsVisible() && m_hanse.WasClicked()) target = 255;
    if (m_townButton.IsVisible() && m_townButton.WasClicked()) target = m_town;
    const CShip* ship = ShipAt(m_chosenShip);
    if (target < 0 || !ship) return;
    // The ship needs more than 20 percent of its condition, rounded down: 209 of 1000 gives 20 and
    // is refused, 210 gives 21 and passes. The product is taken in 64 bits so it cannot overflow,
    // and a maximum of zero is refused before the division.
    m_resultOk =
        ship->maxCondition > 0 && static_cast<int64_t>(ship->condition) * 100 / ship->maxCondition > 20;
    if (m_resultOk)
        Post(MakeHirePirateCaptainCommand(town.FindPirateForPlayer(), m_chosenShip,
                                          static_cast<uint32_t>(m_henchmen), static_cast<uint32_t>(target)));
    m_shipName = ship->name;
    ToResult(11);
}

// Moving on to the next letter takes priority over answering this one, and the return keeps a
// confirm click from being applied in the same frame.
void CTavernParchment::HandleLetter() {
    const bool another =
        g_pSideMenu_Tavern && g_pSideMenu_Tavern->FindNextEventEntry() < g_MessageQueue.GetCapacity();
    m_nextPerson.SetVisible(another);
    if (another && m_nextPerson.WasClicked()) {
        g_pSideMenu_Tavern->ShowNextEventEntry();
        return;
    }
    if (!m_confirm.IsVisible() || !m_confirm.WasClicked()) return;
    Post(MakeTavernMissionCommand(m_letterEvent, m_letterAnswerSlot, m_letterParticipant, 0, Local()));
    if (!m_replyText.empty()) {
        // m_shipName carries the letter's title to the result page, which has no ship to name.
        m_shipName = m_letterTitle;
        ToResult(17);
    } else {
        Leave();
    }
}

// Adds up the ordered good in the office and in the player's idle or waiting ships in this town.
// The division comes last, so part lots are pooled: 7 and 8 with a sale unit of 10 make 1, whereas
// dividing each would give 0. An invalid good yields 0.
int32_t CTavernParchment::HeldOfOrder() const {
    const uint32_t good = m_order.good;
    if (good >= static_cast<uint32_t>(kGoodCount)) return 0;
    int64_t held = 0;
    if (const CKontor* k = g_World.GetOrCreateKontor(Local(), m_town, false)) held += k->goods.stock[good];
    const CMerchant* m = LocalMerchant();
    CFleetManager& fm = g_FleetManager;
    uint32_t steps = 0;
    // The step count ends the walk after as many links as there can be ships, so a chain that
    // loops back on itself cannot hang the game. A missing merchant starts at 0xFFFF, which ends
    // the walk at once.
    for (uint16_t s = m ? m->firstShip : 0xFFFF; s < fm.shipCapacity && steps++ < fm.shipCapacity;
         s = fm.ships[s].nextOfOwner) {
        const CShip& ship = fm.ships[s];
        if (ship.currentTown == m_town && (ship.state == SHIP_IDLE || ship.state == SHIP_WAITING))
            held += ship.cargo[good];
    }
    return static_cast<int32_t>(std::min<int64_t>(held / GetSaleUnit(good), 0x7FFFFFFF));
}

void CTavernParchment::HandleDelivery() {
    CTown& town = g_World.towns[m_town];
    if (!town.HasDeliveryOrderForPlayer()) {
        Leave();
        return;
    }
    const int32_t held = HeldOfOrder();
    // The player can deliver no more than he holds or than is still wanted: 30 held and 12 missing
    // give 12, 5 held give 5.
    const int32_t limit = std::max(std::min<int32_t>(held, m_order.missing), 0);
    m_deliveryCount.SetLimits(0, limit);
    if (m_deliveryCount.GetValue() > limit) m_deliveryCount.SetValue(limit);
    int32_t n = NumberOf(m_deliveryCount);
    // The local count moves together with the box, so the label, the button state and the command
    // below all use the value after the click.
    if (m_deliveryUp.WasClicked() && n < limit) m_deliveryCount.SetValue(++n);
    if (m_deliveryDown.WasClicked() && n > 0) m_deliveryCount.SetValue(--n);
    char text[16];
    std::snprintf(text, sizeof text, "%i", held - n);
    m_warehouseCount.SetText(text);
    m_confirm.Enable(n != 0);
    if (!m_confirm.IsVisible() || !m_confirm.WasClicked() || n == 0) return;
    m_actionAmount = n;
    Post(MakeDeliveryOrderGoodsCommand(Local(), m_deliveryEvent, static_cast<uint32_t>(n)));
    // A part delivery is sent as well, but only one that covers everything still missing counts as
    // completing the order.
    m_resultOk = n >= m_order.missing ? 1 : 0;
    m_deliveryCount.SetValue(0);
    ToResult(16);
}

// Clears the offer after sending it, so it cannot be bought twice and ShowPage will look for a new
// one. Anything needed from m_surplus must be read before this call.
void CTavernParchment::PostSurplus() {
    if (!m_surplus) return;
    const uint16_t destination = m_toKontor ? g_FleetManager.shipCapacity : m_chosenShip;
    Post(MakeTavernTraderBuyCommand(m_surplus->price, m_surplus->amount, destination, m_surplus->seller,
                                    static_cast<uint8_t>(Local()), m_surplus->good, m_town));
    m_surplus.reset();
}

// Buying takes up to two clicks. The first accepts the offer and, if there is only one
// destination, sends it at once; otherwise the page stays open and the second click sends it to
// the destination chosen with the arrows.
void CTavernParchment::HandleSurplus() {
    CTown& town = g_World.towns[m_town];
    if (!town.HasTraderWithSurplus() || !m_surplus) {
        Leave();
        return;
    }
    const size_t before = m_ships.size();
    m_ships = ListShipsForCargo(m_actionAmount);
    if (m_ships.size() != before) {
        Redraw();
        if (before == 0 && !m_ships.empty()) m_chosenShip = m_ships[0];
    }
    const bool office = HasKontorHere();
    const bool several = m_ships.size() + (office ? 1 : 0) >= 2;
    m_shipLeft.Enable(several);
    m_shipRight.Enable(several);
    std::vector<uint16_t> ring;
    if (office) ring.push_back(g_FleetManager.shipCapacity);
    ring.insert(ring.end(), m_ships.begin(), m_ships.end());
    int32_t step = 0;
    if (m_shipLeft.IsVisible() && m_shipLeft.WasClicked()) step = -1;
    if (m_shipRight.IsVisible() && m_shipRight.WasClicked()) step = 1;
    if (step != 0 && !ring.empty()) {
        m_chosenShip = StepShip(ring, m_toKontor ? g_FleetManager.shipCapacity : m_chosenShip, step);
        m_toKontor = m_chosenShip == g_FleetManager.shipCapacity ? 1 : 0;
        RedrawRect(m_shipLeft.GetX(), m_shipLeft.GetY() - 20, m_shipRight.GetX() + 50,
                   m_shipLeft.GetY() + 60);
    }
    if (!m_confirm.IsVisible() || !m_confirm.WasClicked()) return;
    const CMerchant* m = LocalMerchant();
    const int32_t cash = m ? m->cash : 0;
    // Copied now because PostSurplus frees the offer.
    const int32_t price = m_surplus->price;
    m_resultOk = 0;
    if (!m_offerAccepted) {
        if (cash >= price) {
            m_offerAccepted = 1;
            m_resultOk = 1;
            m_noDestination = 1;
            // An office alone is sent to at once. With one ship as well, the toggle below turns
            // m_sendNow off and the player chooses; with one ship and no office it turns on and
            // that ship is taken. Two or more ships always leave the choice open. With neither,
            // m_noDestination stays 1 and nothing is posted.
            if (office) {
                m_toKontor = 1;
                m_sendNow = 1;
                m_noDestination = 0;
                m_chosenShip = g_FleetManager.shipCapacity;
            }
            if (m_ships.size() >= 2) {
                m_sendNow = 0;
                m_noDestination = 0;
            } else if (m_ships.size() == 1) {
                m_sendNow = m_sendNow ? 0 : 1;
                m_noDestination = 0;
                if (m_sendNow) {
                    m_toKontor = 0;
                    m_chosenShip = m_ships[0];
                }
            }
            if (!m_sendNow && !m_noDestination && !office && !m_ships.empty()) m_chosenShip = m_ships[0];
            if (m_sendNow) {
                const uint16_t chosen = m_chosenShip;
                PostSurplus();
                m_toConvoy = 0;
                if (!m_toKontor && !m_ships.empty()) {
                    const CShip* ship = ShipAt(chosen);
                    m_shipName = ship ? ship->name : "";
                    // A convoy index below convoyCapacity means that the ship sails in a convoy.
                    m_toConvoy = ship && ship->convoy < g_FleetManager.convoyCapacity ? 1 : 0;
                }
            }
        }
    } else {
        // The cash is tested again on the second click, since it may have been spent while the
        // player was choosing.
        if (cash >= price) {
            m_resultOk = 1;
            if (!m_toKontor) {
                const CShip* ship = ShipAt(m_chosenShip);
                m_shipName = ship ? ship->name : "";
            }
            PostSurplus();
        }
        ToResult(15);
        m_sendNow = 1;
        return;
    }
    Redraw();
    m_confirm.SetText("Load goods");
    // The page stays open only when the offer was accepted and a destination is still to be
    // chosen. Too little cash, no destination or an order already sent all lead to the result
    // page.
    if (m_noDestination || m_sendNow || !m_resultOk) {
        ToResult(15);
    } else {
        m_shipLeft.SetVisible(true);
        m_shipRight.SetVisible(true);
        m_confirm.SetVisible(true);
    }
}

void CTavernParchment::OnMouseEvent(POINT point, int32_t event) {
    CBuildingScreen::OnMouseEvent(point, event);
    if (m_page != 7 || m_competitors.empty()) return;
    const int32_t left = m_pos.x + m_listLeft, right = left + m_size.x - 30;
    const int32_t top = m_pos.y + m_size.y / 2 + 60;
    // One entry takes several text rows. The lower bound of 1 keeps the division below from
    // failing when the row values are zero.
    const int32_t entry = std::max(m_rowHeight * m_competitorRows, 1);
    const int32_t shown = std::min<int32_t>(static_cast<int32_t>(m_competitors.size()), CompetitorsShown());
    const int32_t bottom = top + entry * shown;
    if (point.x > left && point.x < right && point.y > top && point.y < bottom) {
        // Combines the place inside the visible area with the scroll position. With entries 40
        // high, a pointer 95 below the top, no remainder and first row 3, the result is 95 / 40 +
        // 3 = 5.
        m_hoverRow = (point.y - top + m_competitorList.GetRemainder()) / entry +
                     std::max(m_competitorList.GetFirstRow(), 0);
        // A position past the last competitor counts as no row, so a click there selects nothing
        // new.
        if (m_hoverRow >= static_cast<int32_t>(m_competitors.size())) m_hoverRow = -1;
        RedrawRect(left, top, right, bottom);
        if (event == kMouseLeftUp && m_hoverRow >= 0) {
            m_selectedRow = m_hoverRow;
            RedrawRect(m_pos.x, m_pos.y + m_size.y / 2, m_pos.x + m_size.x, m_pos.y + m_size.y);
        }
    } else {
        // Redraws only when a row was highlighted before, so moving the mouse elsewhere on the
        // page costs no drawing.
        if (m_hoverRow != -1) RedrawRect(left, top, right + 100, bottom + 50);
        m_hoverRow = -1;
        if (event == kMouseLeftUp) {
            m_selectedRow = -1;
            RedrawRect(m_pos.x, m_pos.y + m_size.y / 2, m_pos.x + m_size.x, m_pos.y + m_size.y);
        }
    }
}
