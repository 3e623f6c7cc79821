// People: travellers on the players' ships, offers between players, the hotseat turns, the
// matchmaker, the bride's answer and the wedding with its dowry.
#include <algorithm>

#include "Rand.h"
#include "commands/Session.h"
#include "commands/handlers/TavernCommands.h"
#include "events/EventQueue.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/SessionLink.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TradeOffer.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace world_events;

namespace {

// The three states go into byte 8 of the traveller's letter: full fare, reduced fare, no fare.
constexpr uint8_t kTravellerPaid = 0;
constexpr uint8_t kTravellerLate = 1;
constexpr uint8_t kTravellerGone = 2;
constexpr uint8_t kHotseatTurnKind = 2;
constexpr uint8_t kWeddingInterruption = 23;
constexpr uint32_t kWeddingVideo = 14;
// The row follows the merchant's sex, 0 for a man; within it HandleBrideEvent picks one of three
// groups of five.
constexpr uint8_t kBrideTable[2][15] = {
    {5, 11, 13, 8, 9, 6, 7, 14, 0, 4, 10, 12, 1, 2, 3},
    {26, 28, 17, 22, 22, 25, 27, 16, 23, 23, 15, 18, 20, 21, 21},
};

// HandleTravellerEvent asks this for a ship that is in no town; a lost ship ends the journey
// without a letter.
bool ShipLost(uint16_t state) {
    return state == 17 || state == 18 || state >= 23;
}

uint32_t LetterTick(const PlayerMessage& m) {
    return GetTickFromDate(m.day, static_cast<uint8_t>(m.Month() + 1), m.year);
}

// The first letter of one of the two types in the list, or LETTER_NONE.
uint16_t FindLetter(uint16_t head, uint8_t a, uint8_t b) {
    const uint16_t capacity = g_MessageQueue.GetCapacity();
    uint32_t steps = 0;
    // The step count ends the search even if the letters form a loop.
    for (uint16_t l = head; l < capacity && steps++ < capacity; l = g_MessageQueue.GetMessage(l)->next) {
        const uint8_t type = g_MessageQueue.GetMessage(l)->type;
        if (type == a || type == b) return l;
    }
    return LETTER_NONE;
}

// The offer letter of the type in the merchant's list that names both merchants and the item.
uint16_t FindOfferLetter(uint32_t owner, uint8_t type, uint32_t item, uint32_t from, uint32_t to) {
    const CMerchant* m = MerchantAt(owner);
    if (!m) return LETTER_NONE;
    const uint16_t capacity = g_MessageQueue.GetCapacity();
    uint32_t steps = 0;
    for (uint16_t l = m->letterListHead; l < capacity && steps++ < capacity;
         l = g_MessageQueue.GetMessage(l)->next) {
        const PlayerMessage* p = g_MessageQueue.GetMessage(l);
        // Item and both merchants must match, so letters about other offers between the same two
        // are passed over.
        if (p->type == type && p->U32(8) == item && p->U16(12) == from && p->U16(14) == to) return l;
    }
    return LETTER_NONE;
}

// The journey of the traveller ends: the ship carries one traveller fewer unless a later
// traveller of the same ship is still under way.
uint32_t EndJourney(CEventQueue& queue, uint16_t slot, CShip& ship, uint16_t shipIndex) {
    // Starts behind the event's own slot, which is still in the chain and would otherwise find
    // itself. The result is 0 either way: this traveller's event is over, and the callers pass
    // that on.
    uint32_t steps = 0;
    for (uint16_t s = queue.GetEvent(slot)->next; s < queue.GetCapacity() && steps++ < queue.GetCapacity();
         s = queue.GetEvent(s)->next)
        if (queue.GetEvent(s)->type == EREIGNIS_REISENDER && queue.GetEvent(s)->U16(8) == shipIndex) return 0;
    if (ship.ticker > 0) --ship.ticker;
    ship.SetFlags(SHIPCHG_CARGO);
    return 0;
}

void PostTravellerLetter(uint32_t owner, uint8_t town, uint8_t status, uint16_t money, uint8_t traveller) {
    if (!MerchantAt(owner)) return;
    PlayerMessage letter = Letter(BRIEFSINN_REISENDER_STOP, town);
    letter.SetU8(8, status);
    letter.SetU16(10, money);
    letter.SetU8(12, traveller);
    g_MessageQueue.Post(static_cast<int32_t>(owner), letter);
}

// Fills a dowry ship's hold with one good: the amount in whole trade units, none below 100,
// at most the share of the capacity given.
int32_t LoadDowry(CShip& ship, uint32_t good, int32_t amount, int32_t capacityShare) {
    // Capping comes before rounding, so the result is in whole units and never exceeds the share:
    // 2720 with a share of 2500 and a unit of 200 loads 2400. The ship's load is not updated here;
    // the caller does that with RecalcLoad.
    if (good >= SHIP_GOODS) return 0;
    if (amount < 100) amount = 0;
    amount = std::min(amount, capacityShare);
    const int32_t unit = GetSaleUnit(good);
    amount = amount / unit * unit;
    if (amount <= 0) return 0;
    ship.cargo[good] += amount;
    return amount;
}

} // namespace

// ---- Traveller (type 16) ----

uint32_t HandleTravellerEvent(CEventQueue& queue, uint16_t slot) {
    // The event watches the ship by moving its own due tick and returning 1. It ends with 0 when
    // the traveller arrives, gives up or goes down with the ship.
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint16_t shipIndex = e->U16(8);
    CShip* ship = g_FleetManager.GetShip(shipIndex);
    if (!ship) return 0;
    const uint32_t destination = e->U8(11);
    const uint8_t traveller = e->U8(10);
    const uint32_t town = ship->currentTown;
    if (town >= g_World.townCount) {
        if (ShipLost(ship->state)) return EndJourney(queue, slot, *ship, shipIndex);
        // At sea the ship is looked at again after an eighth of a day.
        e->due += 32;
        return 1;
    }
    if (town == destination) {
        if (ship->state == 2 || ship->state == 3) {
            // The traveller waits until the counter would reach 64: at 40 that is 24 ticks. Past
            // 63 it is one tick, so the due tick always moves on.
            e->due += ship->stateCounter > 63 ? 1 : 64u - ship->stateCounter;
            return 1;
        }
        const uint32_t latest = e->U32(16);
        const uint32_t fare = e->U16(12);
        uint8_t status = kTravellerPaid;
        uint32_t money = fare;
        if (g_World.tick > latest) {
            const uint32_t delay = g_World.tick - latest;
            status = delay < 1024 ? kTravellerLate : kTravellerGone;
            // A fifth is lost at once and another for each full day late: a fare of 100, 300 ticks
            // late, pays 100 * (4 - 1) / 5 = 60. From 1024 ticks, four days, nothing is paid.
            money = delay < 1024 ? fare * (4 - delay / 256) / 5 : 0;
        }
        if (CMerchant* owner = MerchantAt(ship->owner)) {
            // Added in 64 bits, so the sum cannot overflow before it is capped.
            owner->cash =
                static_cast<int32_t>(std::min<int64_t>(int64_t{owner->cash} + money, MERCHANT_CASH_CAP));
            owner->totalMiscIncome += static_cast<int32_t>(money);
            PostTravellerLetter(ship->owner, static_cast<uint8_t>(town), status, static_cast<uint16_t>(money),
                                traveller);
        }
        return EndJourney(queue, slot, *ship, shipIndex);
    }
    // In a wrong town the traveller stays aboard until the latest tick and the ship is checked
    // daily; after that he leaves there without paying.
    if (g_World.tick < e->U32(16)) {
        e->due += 256;
        return 1;
    }
    PostTravellerLetter(ship->owner, static_cast<uint8_t>(town), kTravellerGone, 0, traveller);
    return EndJourney(queue, slot, *ship, shipIndex);
}

// ---- Offer between players (type 19) ----

uint32_t HandlePlayerOfferEvent(CEventQueue& queue, uint16_t slot) {
    // A standing offer has three parts: the sender's letter, the receiver's letter and the entry
    // in the world. The event checks them every 64 ticks, and once one is gone it clears away what
    // is left of the others.
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t item = e->U32(8);
    const uint32_t from = e->U32(16);
    const uint32_t to = e->U32(20);
    const uint16_t sent = FindOfferLetter(from, BRIEFSINN_SPIELERANGEBOTVON, item, from, to);
    const uint16_t received = FindOfferLetter(to, BRIEFSINN_SPIELERANGEBOTAN, item, from, to);
    const bool stands = g_World.HasTradeOffer(g_World.offers, item, from, to);
    if (sent != LETTER_NONE && received != LETTER_NONE && stands) {
        e->due += 64;
        return 1;
    }
    if (sent != LETTER_NONE) g_MessageQueue.Delete(static_cast<int32_t>(from), sent);
    if (received != LETTER_NONE) g_MessageQueue.Delete(static_cast<int32_t>(to), received);
    if (stands) g_World.CancelTradeOffer(g_World.offers, item, from, to);
    return 0;
}

// ---- Hotseat turn (type 20) ----

uint32_t HandleHotseatTurn(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t merchant = e->U16(12);
    // Returning 0 ends this merchant's turns for good once he is not human.
    if (!IsHuman(merchant)) return 0;
    // A player active within the last day waits until a day has passed since, and the tick
    // after it. Every player's turn moves on alike, so the players keep the order of their
    // first turns day after day; a random shift of a few ticks would let the second player's
    // turn come before the first's and give him two turns in a row.
    const uint32_t last = e->U32(8);
    // With the last activity at 1000 and the event due at 1200, it moves to 1257; there 1256 is
    // below the due tick and the turn runs.
    if (last + 256 >= e->due) {
        e->due = last + 257;
        return 1;
    }
    g_Session.RequestInterruption(static_cast<uint16_t>(merchant), 0xFF, 0,
                                  g_World.merchants[merchant].homeTown, kHotseatTurnKind, 0);
    e = queue.GetEvent(slot);
    // The due tick is stored as the last activity. The next run, 256 ticks on, therefore meets the
    // test above with equality and moves by one more: turns come 257 ticks apart if the field is
    // not changed in between.
    e->SetU32(8, e->due);
    e->due += 256;
    return 1;
}

// ---- Matchmaker (type 22) ----

uint32_t HandleMatchmakerEvent(CEventQueue& queue, uint16_t slot) {
    const uint32_t now = g_World.tick;
    const bool host = SessionLocalPlayerId() == 0;
    // The low four bits of four populations add up to 0 to 60. This stands in for a draw that
    // comes out alike on every machine without touching a generator; a missing town adds nothing.
    uint32_t threshold = 0;
    for (uint32_t town : {0u, 3u, 7u, 9u})
        if (const CTown* t = TownAt(town)) threshold += static_cast<uint32_t>(t->population) & 15;
    for (uint32_t i = 0; i < g_World.merchantCount; ++i) {
        ScheduledEvent* e = queue.GetEvent(slot);
        CMerchant& m = g_World.merchants[i];
        // A valid spouse town means married; HandleWeddingEvent sets it.
        if (m.spouseTown < g_World.townCount) continue;
        // Both ticks must lie ahead; a wedding sets them to now or earlier. Through the cast a
        // negative value counts as far ahead.
        if (now >= static_cast<uint32_t>(m.familyNotBefore) || now >= static_cast<uint32_t>(m.lastChildTick))
            continue;
        // A company worth 250000 counts 25, and one below 10000 gets no match.
        const int32_t worth = m.companyValue / 10000;
        if (worth < 1) continue;
        // Wealth and reputation give at most 30 points each, and a negative reputation takes
        // points away.
        int32_t d = std::min(worth, 30) + std::min<int32_t>(static_cast<int16_t>(m.GetTotalReputation()), 30);
        if (d < 20) continue;
        const int8_t standing = static_cast<int8_t>(m.standingAdjust & 0xFF);
        if (standing >= 20) continue;
        // A standing below 10 adds 10 points; 10 to 19 takes its own value off, so 12 turns 40
        // points into 28. From 20 on the merchant was skipped above.
        d += standing >= 10 ? -standing : 10;
        if (m.aiKind != 0) {
            // With 32 points the chance is 32 in 64, and 64 or more always pass. Testing the host
            // first keeps the other machines from drawing.
            if (!host || crt::rand() % 64 >= d) continue;
            // The counter also picks the humans' letters, which every machine writes alike; in
            // a network game only the host comes here, so the counter moves only in a local one.
            if (!g_Session.IsNetworked()) {
                const uint8_t counter = e->U8(14);
                e->SetU8(14, static_cast<uint8_t>(counter > 8 ? 0 : counter + 1));
            }
            const bool male = m.male & 1;
            // At least 1, so an empty name list cannot cause a division by zero.
            const uint32_t females = std::max<uint32_t>(g_NameLists.femaleCount, 1);
            const uint32_t males = std::max<uint32_t>(g_NameLists.maleCount, 1);
            const uint32_t families = std::max<uint32_t>(g_NameLists.familyCount, 1);
            // The age in days, 5110 to 7156, is 14 to just under 20 years.
            const uint16_t age = static_cast<uint16_t>(5110 + crt::rand() % 2047);
            uint8_t bytes[8];
            bytes[0] = 0xFF;
            // A man gets a bride: byte 1 from 0 to 14 and a name with bit 0x80 set, which marks
            // the female list. A woman gets 15 to 29 and a male name without the bit.
            if (male) {
                bytes[1] = static_cast<uint8_t>(crt::rand() % 15);
                bytes[2] = static_cast<uint8_t>(0x80 | (crt::rand() % females));
            } else {
                bytes[1] = static_cast<uint8_t>(15 + crt::rand() % 15);
                bytes[2] = static_cast<uint8_t>(crt::rand() % males);
            }
            bytes[3] = static_cast<uint8_t>(crt::rand() % families);
            bytes[4] = static_cast<uint8_t>(crt::rand() % 16);
            bytes[5] = static_cast<uint8_t>(crt::rand() % 4);
            bytes[6] = static_cast<uint8_t>(crt::rand() % 4);
            bytes[7] = static_cast<uint8_t>(i);
            // Two weeks ahead, rounded down to the start of that day: with 256 ticks a day, tick
            // 1000 gives 4584 and then 4352.
            g_Session.SendCommand(MakeFixWeddingCommand((now + 14 * TICKS_PER_DAY) & ~0xFFu, age, bytes));
            continue;
        }
        // Humans are judged on every machine, so the shared threshold decides here and not the
        // generator.
        if (d < static_cast<int32_t>(threshold)) continue;
        const uint16_t found =
            FindLetter(m.letterListHead, BRIEFSINN_WERBER_1STBRIEF, BRIEFSINN_WERBER_2NDBRIEF);
        if (found != LETTER_NONE) {
            const PlayerMessage* l = g_MessageQueue.GetMessage(found);
            // A letter dated ahead of now counts as age 0; the plain difference would wrap to a
            // huge age.
            const uint32_t age = now - std::min(now, LetterTick(*l));
            if (l->type == BRIEFSINN_WERBER_1STBRIEF && age < 42 * TICKS_PER_DAY) {
                // A first letter less than 42 days old is still open, so the event moves on by 100
                // days and sends no new one.
                e->due += 25600;
                return 1;
            }
            // Byte 15 lengthens the term; HandleBrideEvent writes 14 there, which makes 32 days.
            // The event then moves on by 80 days.
            if (l->type == BRIEFSINN_WERBER_2NDBRIEF && age < (18u + l->U8(15)) * TICKS_PER_DAY) {
                e->due += 20480;
                return 1;
            }
        }
        // Runs through 1 to 9 and multiplies the numbers stored in the event, so successive
        // letters differ yet match on every machine: counter 3 and word 5 give town 15 of 20.
        const uint8_t counter = static_cast<uint8_t>(e->U8(14) >= 9 ? 1 : e->U8(14) + 1);
        e->SetU8(14, counter);
        const uint32_t towns = std::max<uint32_t>(g_World.townCount, 1);
        PlayerMessage letter =
            Letter(BRIEFSINN_WERBER_1STBRIEF, static_cast<uint8_t>(counter * e->U16(8) % towns));
        letter.SetU16(
            8, static_cast<uint16_t>(counter * e->U16(10) % std::max<uint16_t>(g_NameLists.maleCount, 1)));
        letter.SetU16(
            10, static_cast<uint16_t>(counter * e->U16(12) % std::max<uint16_t>(g_NameLists.familyCount, 1)));
        // Gives 3000 to 8000 in whole thousands: word 5 with now % 8 = 3 makes 15 % 6 + 3 = 6, so
        // 6000.
        letter.SetU16(12, static_cast<uint16_t>(((e->U16(8) * (now % 8)) % 6 + 3) * 1000));
        letter.SetU16(14, static_cast<uint16_t>(g_World.dayOfYear + 14));
        g_MessageQueue.Post(static_cast<int32_t>(i), letter);
    }
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t yearStart = uint32_t{g_World.year} * TICKS_PER_YEAR;
    // A due tick from before this year is raised to the year's start; otherwise the next pass
    // comes 90 days later.
    e->due = e->due < yearStart ? yearStart : e->due + 23040;
    return 1;
}

// ---- The bride's answer (type 23) ----

uint32_t HandleBrideEvent(CEventQueue& queue, uint16_t slot) {
    // Turns the numbers stored in the event into the second matchmaker's letter. Town and names
    // are reduced to the length of their lists, so a stored number beyond the end still gives a
    // valid entry.
    const ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t merchant = e->U8(19);
    CMerchant* m = MerchantAt(merchant);
    if (!m) return 0;
    const bool male = m->male & 1;
    const uint32_t c = e->U16(12);
    const uint32_t towns = std::max<uint32_t>(g_World.townCount, 1);
    PlayerMessage letter = Letter(BRIEFSINN_WERBER_2NDBRIEF, e->U8(20));
    letter.SetU8(8, e->U8(21));
    letter.SetU8(9, e->U8(22));
    // The same remainder picks the group of five in the table below, so bytes 10 and 14 of the
    // letter belong together and must be changed together.
    letter.SetU8(10, static_cast<uint8_t>(c % 3));
    letter.SetU8(11, static_cast<uint8_t>(e->U8(18) % towns));
    if (male)
        letter.SetU8(
            12, static_cast<uint8_t>(0x80 | (e->U16(14) % std::max<uint16_t>(g_NameLists.femaleCount, 1))));
    else
        letter.SetU8(12, static_cast<uint8_t>(e->U16(14) % std::max<uint16_t>(g_NameLists.maleCount, 1)));
    letter.SetU8(13, static_cast<uint8_t>(e->U16(16) % std::max<uint16_t>(g_NameLists.familyCount, 1)));
    // c = 7 gives group 1 and place 7 / 3 = 2, so entry 7; the highest possible is 14.
    letter.SetU8(14, kBrideTable[male ? 0 : 1][((c % 3) * 5 + (c / 3) % 5) % 15]);
    // Days added to the basic 18 for which HandleMatchmakerEvent regards this letter as open.
    letter.SetU8(15, 14);
    g_MessageQueue.Post(static_cast<int32_t>(merchant), letter);
    return 0;
}

// ---- The wedding (type 21), which then becomes the wedding feast ----

uint32_t HandleWeddingEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t merchant = e->U8(21);
    CMerchant* m = MerchantAt(merchant);
    const uint32_t now = g_World.tick;
    // A wedding already held has set familyNotBefore to its own tick or earlier, so a second
    // wedding event for the same merchant ends here and gives no second dowry.
    if (!m || static_cast<uint32_t>(m->familyNotBefore) <= now) return 0;
    const uint32_t ageDays = e->U16(12);
    // The spouse's birth and the wedding day: the family's children come after both.
    m->familyNotBefore = static_cast<int32_t>(now - std::min(now, ageDays * 256));
    m->lastChildTick = static_cast<int32_t>(now);
    m->personByteC = e->U8(15);
    m->spouseFirstName = e->U8(16);
    const uint8_t spouseTown = static_cast<uint8_t>(e->U8(18) % std::max<uint32_t>(g_World.townCount, 1));
    m->spouseTown = spouseTown;
    m->spouseBonus = e->U8(19);

    PlayerMessage news = Letter(BRIEFSINN_HEIRAT, m->homeTown);
    news.SetU16(8, static_cast<uint16_t>(merchant));
    // First name in the high byte, family name in the low one; the interruption and the video get
    // the same pair.
    news.SetU16(10, static_cast<uint16_t>(e->U8(16) * 256 + e->U8(17)));
    news.SetU16(12, spouseTown);
    // A merchant with a negative or future birth tick counts as 0 years old.
    const uint32_t ownAge = m->birthTick >= 0 && now > static_cast<uint32_t>(m->birthTick)
                                ? (now - static_cast<uint32_t>(m->birthTick)) / TICKS_PER_YEAR
                                : 0;
    // The news carries the bride's age: the spouse's for a man, the merchant's own for a woman.
    news.SetU16(14, static_cast<uint16_t>((m->male & 1) ? ageDays / 365 : ownAge));
    g_MessageQueue.Post(MESSAGE_TO_NEWS, news);

    // The dowry: ships by the size of his fleet, loaded with the bride's goods.
    int32_t n = 0;
    uint32_t steps = 0;
    for (uint16_t s = m->firstShip;
         s < g_FleetManager.GetShipCount() && steps++ < g_FleetManager.GetShipCount();
         s = g_FleetManager.ships[s].nextOfOwner)
        n += g_FleetManager.ships[s].capacity / 40000;
    const int32_t level1 = e->U8(19);
    const int32_t level2 = e->U8(20);
    // A higher first level lowers the count and so can make the dowry smaller.
    n -= level1;
    // The second entry 255 means no second ship. Counts below 6 bring one ship of type 0, 9 brings
    // one of type 2, and anything above 10 a type 2 and a type 1.
    uint8_t types[2] = {0, 255};
    if (n > 10) {
        types[0] = 2, types[1] = 1;
    } else if (n == 6) {
        types[0] = 1;
    } else if (n == 7 || n == 9) {
        types[0] = 2;
    } else if (n == 8) {
        types[0] = 1, types[1] = 0;
    } else if (n == 10) {
        types[0] = 2, types[1] = 0;
    }
    const uint8_t goods = e->U8(14);
    const uint32_t good1 = goods & 15;
    // The second good is 12, or 3 if the first is already 12, so the two always differ.
    const uint32_t good2 = good1 == 12 ? 3 : 12;
    DowryLetter dowryLetter;
    static const uint16_t kCrew[4] = {5, 8, 10, 12};
    // Trade units, load goods counted ten times.
    auto units = [](uint32_t good, int32_t amount) {
        const int32_t unit = GetSaleUnit(good);
        return amount / unit * (unit == kLoadUnits ? 10 : 1);
    };
    for (uint32_t k = 0; k < 2; ++k) {
        const uint8_t type = types[k];
        if (type > 3) continue;
        uint16_t typeWord = type;
        const uint16_t index =
            g_FleetManager.SpawnShip(typeWord, 0, spouseTown, static_cast<uint8_t>(merchant));
        CShip* ship = g_FleetManager.GetShip(index);
        // If no ship could be made, its place in the letter keeps the initial values.
        if (!ship) continue;
        // Equal levels give 23/32 of the full condition, and three levels more give 32/32. Larger
        // differences would leave the valid range, so the next line clamps both ends.
        ship->condition = ship->maxCondition / 32 * ((level1 - level2) * 3 + 23);
        ship->condition = std::clamp(ship->condition, 0, ship->maxCondition);
        dowryLetter.ships[k] = type;
        if (ship->capacity > ship->load) {
            // The amounts come from the ship's index and the tick, not a generator: index 35 gives
            // (3 + 15) * 170 = 3060. With half the capacity for the first good and a quarter for
            // the second, the two fill at most three quarters.
            const int32_t first = LoadDowry(*ship, good1, ((index % 16) + 15) * 170, ship->capacity / 2);
            const int32_t second =
                LoadDowry(*ship, good2, static_cast<int32_t>((now % 16) + 15) * 170, ship->capacity / 4);
            dowryLetter.loads[k] =
                static_cast<uint16_t>(std::clamp(units(good1, first) + units(good2, second), 0, 0xFFFF));
        }
        ship->crew = kCrew[ship->type & 3];
        // LoadDowry writes the cargo directly, so the load has to be worked out again afterwards.
        ship->RecalcLoad();
    }
    PlayerMessage dowry = Letter(BRIEFSINN_MITGIFT, m->homeTown);
    dowryLetter.WriteTo(dowry);
    g_MessageQueue.Post(static_cast<int32_t>(merchant), dowry);
    const uint16_t names = static_cast<uint16_t>(e->U8(16) * 256 + e->U8(17));
    g_Session.RequestInterruption(static_cast<uint16_t>(merchant), 0, 0, m->homeTown, kWeddingInterruption,
                                  names);
    // This test depends on the local merchant, so the video may play on one machine and not
    // another; nothing below relies on it.
    const uint32_t local = LocalMerchant();
    if (merchant == local || g_World.GetOrCreateKontor(local, m->homeTown, false))
        ViewNotify().EventVideo(kWeddingVideo, merchant, names);

    // The slot is used again for the feast. The new words overwrite the spouse's names and the
    // levels, so everything needed from them must be read before this point; returning 1 keeps the
    // event.
    e = queue.GetEvent(slot);
    const uint8_t home = m->homeTown;
    e->type = EREIGNIS_STADTFEST;
    e->SetU32(8, merchant);
    e->SetU32(12, home);
    e->SetU32(16, 0);
    return 1;
}
