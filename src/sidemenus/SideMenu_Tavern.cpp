/*
 * Keeps a menu of the persons now in a town's tavern and announces by command whom the local
 * player talks to. RefreshPeople rebuilds the presence flags from the town, the event queue and
 * the letters, and the layout, the visibility of the buttons and TakesPart all follow those flags.
 * Choosing a button runs ShowPageOf, which releases the earlier person and claims the new one;
 * Close releases them all. The side room stands for one letter at a time, m_chosenEntry, and
 * ShowNextEventEntry moves on to another.
 */
#include "sidemenus/SideMenu_Tavern.h"

#include <cstdio>

#include "2DLib/ScreenList.h"
#include "Rand.h"
#include "app/AnimationPopup.h"
#include "buildings/TavernParchment.h"
#include "commands/Session.h"
#include "commands/handlers/TavernCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/ScheduledEvent.h"
#include "fleet/FleetManager.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

uint16_t Local() {
    return g_Session.localMerchantIndex;
}

} // namespace

CSideMenu_Tavern::CSideMenu_Tavern()
    : CBuildingSideMenu({"", "Trader", "Sailors", "Captain", "Informer", "Traveller", "Weapons dealer",
                         "Burglar", "Pirate", "Side room"},
                        4, true) {}

CBuildingScreen* CSideMenu_Tavern::Screen() const {
    return g_pTavernParchment;
}

const char* CSideMenu_Tavern::Headline() const {
    // The tavern is the town's own: its headline is the town's name.
    const char* name =
        m_town < g_World.townCount && m_town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[m_town] : nullptr;
    return name ? name : "";
}

// The first row moves up by one headline height for every two persons. With a height of 400,
// headlines of 30 and five persons it is 200 - 2 * 30 = 140. Buttons 24 high ask for a step of 30.
CBuildingSideMenu::RowPlan CSideMenu_Tavern::Rows() const {
    const int32_t h = m_buttons.empty() ? 0 : m_buttons[0].GetHeight();
    // Around the middle while the persons present fit, closer together when many are there.
    return FitRows(GetHeight() / 2 - (m_presentCount / 2) * m_headlineHeight, h + h / 4, m_presentCount);
}

int32_t CSideMenu_Tavern::FirstRowY(int32_t top) const {
    return top + Rows().first;
}

int32_t CSideMenu_Tavern::RowStep() const {
    return Rows().step;
}

// Bytes 8 and 9 of the header hold the event slot, low byte first: 0x34, 0x12 is slot 0x1234. Byte
// 12 picks the participant's word in that mission. The letter is usable if the word names the
// local merchant or no merchant at all, meaning a value from merchantCount up.
bool CSideMenu_Tavern::IsUsableLetter(uint16_t letter) const {
    const uint8_t* header = g_MessageQueue.GetMissionHeader(letter);
    if (!header) return false;
    const uint16_t slot = static_cast<uint16_t>(header[8] | (header[9] << 8));
    const ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    if (!e || e->type != EREIGNIS_MISSION) return false;
    const uint32_t* words = g_EventQueue.GetMissionWords(slot);
    const uint16_t count = e->U16(MISSION_WORD_COUNT);
    const uint8_t participant = header[12];
    if (!words || participant >= count) return false;
    return words[participant] == Local() || words[participant] >= g_World.merchantCount;
}

// Follows the letter chain from the given entry to the first usable mission of this tavern. The
// step count is limited to the queue's capacity, so even a chain that runs in a circle ends.
uint16_t CSideMenu_Tavern::NextUsable(uint16_t from) const {
    const uint16_t capacity = g_MessageQueue.GetCapacity();
    uint16_t at = from;
    for (uint32_t steps = 0; at < capacity && steps < capacity; ++steps) {
        const uint16_t found = g_MessageQueue.FindTavernMission(at, m_town);
        if (found >= capacity) return kNoTavernEntry;
        if (IsUsableLetter(found)) return found;
        const PlayerMessage* letter = g_MessageQueue.GetMessage(found);
        at = letter ? letter->next : kNoTavernEntry;
    }
    return kNoTavernEntry;
}

// Works out everything afresh, so it can be called at any time. A town index out of range leaves
// nobody present and a count of 0.
void CSideMenu_Tavern::RefreshPeople() {
    for (bool& p : m_present)
        p = false;
    m_presentCount = 0;
    if (m_town >= g_World.townCount) return;
    const CTown& town = g_World.towns[m_town];
    const uint16_t local = Local();
    // A delivery order of the local player names its trader's family.
    for (uint16_t slot : town.deliveryOrders) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(slot);
        if (e && e->type == EREIGNIS_LIEFERUNG && e->U8(DELIVERY_MERCHANT) == local) {
            m_present[0] = true;
            std::snprintf(m_orderName, sizeof m_orderName, "%s", g_NameLists.GetFamilyName(e->U8(11)));
            m_buttons[0].SetText(m_orderName);
            m_buttons[0].SetCheckText(m_orderName);
            break;
        }
    }
    // The plain trader shows only when no delivery order has filled the first row.
    if (!m_present[0]) m_present[1] = town.HasTraderWithSurplus();
    const CMerchant* m = local < g_World.merchantCount ? &g_World.merchants[local] : nullptr;
    m_present[2] = m && m->GetSailorsAvailable(m_town) > 0;
    // The search gives a record index; one at or above the capacity means nobody was found.
    m_present[3] = town.FindCaptainFor(local) < g_FleetManager.pirateCapacity;
    m_present[4] = town.traveller < 20;
    m_present[5] = town.IsTavernPersonFreeForPlayer() && town.tavernByteA < g_World.townCount &&
                   town.personStamp > g_World.tick;
    m_present[6] = town.IsWeaponsDealerAvailable();
    m_present[7] = town.IsBurglarAvailable();
    m_present[8] = town.FindPirateForPlayer() < g_FleetManager.pirateCapacity;
    const uint16_t capacity = g_MessageQueue.GetCapacity();
    // Searching from the chosen letter must give that same letter, or it no longer belongs to this
    // tavern. A letter that fails either test is dropped together with its open page, its check
    // mark and the active button.
    if (m_chosenEntry != kNoTavernEntry && m_chosenEntry < capacity) {
        if (g_MessageQueue.FindTavernMission(m_chosenEntry, m_town) == m_chosenEntry &&
            IsUsableLetter(m_chosenEntry)) {
            m_present[kTavernSideRoom] = true;
        } else {
            if (g_pTavernParchment && g_pTavernParchment->GetPage() == 9) g_pTavernParchment->Leave();
            m_buttons[kTavernSideRoom].SetChecked(false);
            m_chosenEntry = kNoTavernEntry;
            if (m_activeButton == kTavernSideRoom) m_activeButton = kNoActiveButton;
        }
    } else {
        m_chosenEntry = kNoTavernEntry;
    }
    // Also runs right after a letter was dropped above, so the side room can pass to another
    // letter within the same call.
    if (m_chosenEntry == kNoTavernEntry && m) {
        m_chosenEntry = NextUsable(m->letterListHead);
        m_present[kTavernSideRoom] = m_chosenEntry != kNoTavernEntry;
    }
    for (bool p : m_present)
        m_presentCount += p ? 1 : 0;
}

void CSideMenu_Tavern::Show(uint32_t parameter) {
    if (m_menuState != kMenuScrollingOut) {
        m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
        RefreshPeople();
    }
    CBuildingSideMenu::Show(parameter);
}

void CSideMenu_Tavern::Open() {
    m_chosenEntry = kNoTavernEntry;
    m_claimed = kNoActiveButton;
    m_leaving = false;
    RefreshPeople();
    CBuildingSideMenu::Open();
    m_leaving = false;
}

void CSideMenu_Tavern::Relayout() {
    RefreshPeople();
    CBuildingSideMenu::Relayout();
}

// The release of all persons is sent once per visit: m_leaving stops a repeated Close from sending
// it again, and Open clears the flag.
void CSideMenu_Tavern::Close() {
    if (!m_leaving)
        g_Session.SendCommand(MakeTavernPersonsCommand(0xFFFFFFFFu, Local(), m_town, TAVERN_KEY_RELEASE_ALL));
    m_leaving = true;
    m_claimed = kNoActiveButton;
    CBuildingSideMenu::Close();
}

void CSideMenu_Tavern::ShowPageOf(int32_t button) {
    CBuildingSideMenu::ShowPageOf(button);
    if (g_pAnimationPopup) g_pAnimationPopup->MarkClosed(225);
    // The earlier person comes from m_claimed, the new one from m_activeButton. The release must
    // go first, because ClaimPerson overwrites m_claimed.
    ReleasePerson(m_claimed);
    ClaimPerson();
}

void CSideMenu_Tavern::ReleasePerson(uint8_t button) {
    if (button >= kTavernPersons) return;
    uint32_t key = 0;
    if (button == 3 || button == 8) key = 0; // the record is named when claimed; a release frees it
    const CTown* town = m_town < g_World.townCount ? &g_World.towns[m_town] : nullptr;
    if (town && button == 3) key = town->FindCaptainFor(Local());
    if (town && button == 8) key = town->FindPirateForPlayer();
    if (button == kTavernSideRoom) {
        // Slot in the low 16 bits, participant above them: slot 0x0123 with participant 2 gives
        // 0x00020123. ClaimPerson builds the same key.
        if (const uint8_t* h = g_MessageQueue.GetMissionHeader(m_chosenEntry))
            key = static_cast<uint32_t>(h[8] | (h[9] << 8)) | (static_cast<uint32_t>(h[12]) << 16);
    }
    // A release is the same command as a claim, but with merchantCount, an index that no merchant
    // has, in place of the local merchant.
    g_Session.SendCommand(MakeTavernPersonsCommand(key, g_World.merchantCount, m_town, button));
    if (m_claimed == button) m_claimed = kNoActiveButton;
}

void CSideMenu_Tavern::ClaimPerson() {
    const uint8_t button = m_activeButton;
    if (button >= kTavernPersons || m_town >= g_World.townCount) return;
    const CTown& town = g_World.towns[m_town];
    // The random number is drawn here and travels in the command, so its receivers can work from
    // one value. For captain and pirate it fills the upper half: record 5 with draw 0x1234 gives
    // 0x12340005.
    const uint32_t draw = static_cast<uint32_t>(crt::rand());
    uint32_t key = 0;
    switch (button) {
    case 3:
        key = (town.FindCaptainFor(Local()) & 0xFFFFu) | (draw << 16);
        break;
    case 8:
        key = (town.FindPirateForPlayer() & 0xFFFFu) | (draw << 16);
        break;
    case 6:
    case 7:
        key = draw;
        break;
    case kTavernSideRoom:
        if (const uint8_t* h = g_MessageQueue.GetMissionHeader(m_chosenEntry))
            key = static_cast<uint32_t>(h[8] | (h[9] << 8)) | (static_cast<uint32_t>(h[12]) << 16);
        break;
    default:
        break;
    }
    g_Session.SendCommand(MakeTavernPersonsCommand(key, Local(), m_town, button));
    m_claimed = button;
}

void CSideMenu_Tavern::ReleaseButtonsAndRestartAnim() {
    ReleaseButtons();
    m_popupOwned = true;
}

const uint8_t* CSideMenu_Tavern::GetSelectedEntry() const {
    return m_chosenEntry != kNoTavernEntry ? g_MessageQueue.GetMissionHeader(m_chosenEntry) : nullptr;
}

// With usable letters A, B and C and C chosen, nothing follows, so the search restarts at the list
// head and gives A. If it comes back to the chosen letter, there is no other one.
uint16_t CSideMenu_Tavern::FindNextEventEntry() const {
    const CMerchant* m = Local() < g_World.merchantCount ? &g_World.merchants[Local()] : nullptr;
    if (!m) return kNoTavernEntry;
    if (m_chosenEntry == kNoTavernEntry) return NextUsable(m->letterListHead);
    const PlayerMessage* chosen = g_MessageQueue.GetMessage(m_chosenEntry);
    uint16_t next = chosen ? NextUsable(chosen->next) : kNoTavernEntry;
    if (next == kNoTavernEntry) next = NextUsable(m->letterListHead);
    return next == m_chosenEntry ? kNoTavernEntry : next;
}

void CSideMenu_Tavern::ShowNextEventEntry() {
    const uint16_t next = FindNextEventEntry();
    if (next == kNoTavernEntry) return;
    // ReleasePerson builds its key from m_chosenEntry, so it must run before the entry changes,
    // and ClaimPerson after.
    ReleasePerson(m_activeButton);
    m_chosenEntry = next;
    if (g_pTavernParchment) g_pTavernParchment->ShowPage(m_activeButton);
    ClaimPerson();
}

void CSideMenu_Tavern::Update() {
    CBuildingSideMenu::Update();
    if (m_menuState != kMenuOpen || m_leaving) return;
    const int32_t before = m_presentCount;
    RefreshPeople();
    // From the menu's own corner, as Open placed them: rows laid from the area's row origin
    // stood 16 pixels lower than the picture the menu rolled in with, which stayed beside them.
    LayoutButtons(m_pos.x, m_pos.y, false);
    // Buttons of absent persons are only hidden; their indices stay fixed, since the page and
    // command numbers depend on them.
    for (int32_t i = 0; i < kTavernPersons; ++i) {
        CQuorlenButton& b = m_buttons[static_cast<size_t>(i)];
        b.SetVisible(m_present[i]);
        if (m_present[i]) b.Enable(true);
    }
    if (before != m_presentCount)
        g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CSideMenu_Tavern::StartOpeningAnims() {
    if (CAnimationPopup* p = g_pAnimationPopup)
        for (int32_t a : {0, 1, 2, 6, 10})
            p->StartAnim(a);
}

void CSideMenu_Tavern::IdleAnims() {
    CAnimationPopup* p = g_pAnimationPopup;
    if (!p) return;
    if (IdleChance(0.99f)) p->PlayOnce(7);
    if (IdleChance(0.99f)) p->PlayOnce(8);
    if (!p->IsRunning(12) && IdleChance(0.999f)) p->PlayOnce(9);
    // While 12 is running, 9 is chained behind it instead of being started beside it.
    if (p->IsRunning(12) && IdleChance(0.99f)) p->ChainAnim(12, 9);
    if (!p->IsRunning(9) && IdleChance(0.99f)) p->PlayOnce(12);
    if (!p->IsRunning(11) && IdleChance(0.995f)) {
        p->ChainAnim(10, 11);
        p->ChainAnim(11, 10);
    }
    // Animation 13 and the sequence 3, 4, 5 keep out of each other's way: 13 waits until all three
    // are idle, and 3 does not start while 13, 4 or 5 is running.
    if (!p->IsRunning(3) && !p->IsRunning(4) && !p->IsRunning(5) && IdleChance(0.99f)) p->PlayOnce(13);
    if (!p->IsRunning(13) && !p->IsRunning(4) && !p->IsRunning(5) && IdleChance(0.99f)) {
        p->StartAnim(3);
        p->ChainAnim(3, 4);
    }
    if (p->IsRunning(4) && IdleChance(0.9f)) p->ChainAnim(4, 5);
}
