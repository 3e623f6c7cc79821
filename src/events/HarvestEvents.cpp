// A town's bad or good harvest over a season, announced to the kontor owners and the news.
#include "events/EventQueue.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "world/Town.h"
#include "world/World.h"

using namespace world_events;

namespace {

constexpr uint32_t kHarvestFlags = TOWN_BAD_HARVEST | TOWN_GOOD_HARVEST;

void PostHarvestLetter(uint8_t type, int32_t target, uint8_t town, uint8_t bad, uint16_t starting) {
    PlayerMessage letter = Letter(type, town);
    HarvestLetter{bad, starting}.WriteTo(letter);
    g_MessageQueue.Post(target, letter);
}

} // namespace

// Steps through the season by the state byte: 0 sets the flag, 1 and 2 announce, 3 clears the
// flag, 4 and 5 announce the end. States 2 and 5 send only the news, while 1 and 4 also write to
// the kontor owners.
uint32_t HandleHarvestEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint8_t town = e->U8(16);
    CTown* t = TownAt(town);
    if (!t) return 0;
    const uint8_t bad = e->U8(9) ? 1 : 0;
    const uint32_t dayStart = uint32_t{g_World.dayOfYear} * TICKS_PER_DAY;
    switch (e->U8(8)) {
    case 0:
        t->flags &= ~kHarvestFlags;
        t->flags |= bad ? TOWN_BAD_HARVEST : TOWN_GOOD_HARVEST;
        e->SetU8(8, 1);
        e->due += TICKS_PER_WEEK;
        return 1;
    case 1:
        PostHarvestLetter(BRIEFSINN_MISSERNTE_PL, MESSAGE_TO_KONTOR_OWNERS, town, bad, 1);
        [[fallthrough]]; // the news follows in the same run
    case 2: {
        PostHarvestLetter(BRIEFSINN_MISSERNTE_CH, MESSAGE_TO_NEWS, town, bad, 1);
        uint32_t c = e->U32(12) + dayStart;
        // Ends falling inside 36353 to 67839 are moved into 67840 to 83322: 67839 becomes 83322,
        // and 40000 becomes 83322 - 12356 = 70966.
        if (c > 36352 && c < 67840) c = 83322 - ((67839 - c) % 15483);
        // The season ends at the offset's time of year; never before now.
        if (c > dayStart) e->due += c - dayStart;
        e->SetU8(8, 3);
        return 1;
    }
    case 3:
        t->flags &= ~kHarvestFlags;
        e->SetU8(8, 4);
        e->due += TICKS_PER_WEEK;
        return 1;
    case 4:
        PostHarvestLetter(BRIEFSINN_MISSERNTE_PL, MESSAGE_TO_KONTOR_OWNERS, town, bad, 0);
        [[fallthrough]];
    case 5: {
        t->flags &= ~kHarvestFlags;
        PostHarvestLetter(BRIEFSINN_MISSERNTE_CH, MESSAGE_TO_NEWS, town, bad, 0);
        const int16_t repeat = static_cast<int16_t>(e->U16(18));
        if (repeat == 0) return 0;
        // A positive repeat runs the same kind of harvest once more, a negative one swaps bad and
        // good. The repeat is then zeroed, so the second round ends above with 0.
        if (repeat < 0) e->SetU8(9, bad ? 0 : 1);
        e->SetU16(18, 0);
        e->SetU8(8, 0);
        // The later in the year this state runs, the shorter the wait until the next round.
        e->due += 128256 - dayStart;
        return 1;
    }
    default:
        t->flags &= ~kHarvestFlags;
        return 0;
    }
}
