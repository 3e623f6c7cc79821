// A merchant's feast for a town: guests eat and drink from his kontor, and a good feast raises
// his standing there.
#include <algorithm>

#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/SessionLink.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace world_events;

namespace {

// Units of each good, by stock index, that one expected guest needs. A 0 means the good plays no
// part, which leaves six that count; the division by 6 in the handler relies on that number, so
// the two must change together.
constexpr int32_t kGuestNeeds[8] = {3, 2, 2, 2, 0, 1, 0, 2};
constexpr uint8_t kFeastInterruption = 26;
constexpr uint32_t kFeastVideo = 9;
constexpr uint32_t kAnnouncedKind = 2;

} // namespace

uint32_t HandleFeastEvent(CEventQueue& queue, uint16_t slot) {
    const ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t host = e->U32(8);
    const uint32_t town = e->U32(12);
    const uint32_t kind = e->U32(16);
    CTown* t = TownAt(town);
    CMerchant* m = MerchantAt(host);
    if (!t || !m) return 0;
    CKontor* kontor = g_World.GetOrCreateKontor(host, town, false);
    if (!kontor) return 0;
    // A merchant with a nonzero aiKind only gets the feast's tick noted: no food is used, his
    // standing stays as it is and no letter goes out.
    if (m->aiKind != 0) {
        t->lastFeastTick = g_World.tick;
        return 0;
    }
    const int64_t population = std::max(t->population, 0);
    const int64_t r = std::clamp<int64_t>(m->GetTownReputationClamped(town) + 39, 0, 99);
    // With 2000 people and r at 60, 1200 guests are expected, so the first good counts as present
    // from 3600 units.
    const int64_t guests = population * r / 100;
    int64_t present = 0;
    for (uint32_t g = 0; g < 8; ++g)
        if (kGuestNeeds[g] && kontor->goods.stock[g] >= kGuestNeeds[g] * guests) ++present;
    // Three of the six goods present at r 60 give b = 30, so 600 of 2000 people attend. The floor
    // keeps 5 guests even in an empty town, and the ceiling makes the count fit 16 bits.
    const int64_t b = std::clamp<int64_t>(present * r / 6, 2, 99);
    const int64_t attendance = std::clamp<int64_t>(population * b / 100, 5, 0xFFFF);
    const int32_t success = kontor->ConsumeWorkersFood(static_cast<uint16_t>(attendance));
    if (success > 1) t->lastFeastTick = g_World.tick;
    m->AdjustReputationByAmount(town, static_cast<float>(success / 2));

    PlayerMessage letter = Letter(BRIEFSINN_FEIER, static_cast<uint8_t>(town));
    letter.SetU16(8, static_cast<uint16_t>(kind));
    letter.SetU16(10, static_cast<uint16_t>(attendance));
    letter.SetU16(12, static_cast<uint16_t>(std::clamp(success / 2, 0, 0xFFFF)));
    g_MessageQueue.Post(static_cast<int32_t>(host), letter);

    if (success >= 2 && kind != 0) {
        g_Session.RequestInterruption(static_cast<uint16_t>(host), 0, 0, static_cast<uint16_t>(town),
                                      kFeastInterruption, static_cast<uint16_t>(town));
        if (host == LocalMerchant() || SessionIsHotseat()) ViewNotify().EventVideo(kFeastVideo, town, host);
    }
    return 0;
}

// Takes the first announced feast of the town, walking from the queue's head. The step count ends
// the walk even if the links form a ring; host and tick stay untouched when nothing is found.
bool FindTownFeast(uint32_t town, uint32_t& host, uint32_t& tick) {
    const CEventQueue& queue = g_EventQueue;
    uint32_t steps = 0;
    for (uint16_t s = queue.GetHead(); s < queue.GetCapacity() && steps++ < queue.GetCapacity();
         s = queue.GetEvent(s)->next) {
        const ScheduledEvent* e = queue.GetEvent(s);
        if (e->type == EREIGNIS_STADTFEST && e->U32(12) == town && e->U32(16) == kAnnouncedKind) {
            host = e->U32(8);
            tick = e->due;
            return true;
        }
    }
    return false;
}
