// The siege and sea battle commands.
#include "commands/handlers/MilitaryCommands.h"

#include <algorithm>

#include "commands/handlers/HandlerSupport.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/ScheduledEvent.h"
#include "fleet/FleetManager.h"
#include "fleet/PrinceRelations.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

using handlers::Clamp32;

namespace {

constexpr uint8_t kLenderTown = 255;

// The selected actors of one side that are still in the fight: bit k of the low mask for the
// k-th ship of the side's list, bit k of the high mask for the (32 + k)-th.
template <typename Visit>
void ForSelectedActors(uint32_t battleSlot, uint32_t side, uint32_t maskHigh, uint32_t maskLow, Visit visit) {
    if (battleSlot >= BATTLE_SLOTS || side > 1) return;
    CSeaBattle* b = g_BattleTable.GetBattle(battleSlot);
    if (!b) return;
    uint32_t k = 0;
    for (uint16_t n = b->SideHead(static_cast<uint8_t>(side));
         n != SCENE_NONE && n < b->nextSlot.size() && k < BATTLE_MASK_ACTORS; n = b->nextSlot[n], ++k) {
        const uint32_t bit = k < 32 ? (maskLow >> k) & 1u : (maskHigh >> (k - 32)) & 1u;
        CShipActor* a = b->GetActor(n);
        if (bit && a && !a->IsOut()) visit(*a);
    }
}

} // namespace

void ExecuteSiegeTax(GameCommand& command) {
    CWorld& w = g_World;
    const uint32_t townIndex = command.params[3];
    CTown* town = w.GetTown(townIndex);
    if (!town) return;
    const uint16_t endMarker = command.GetU16(12);
    if (endMarker != 0) {
        PlayerMessage l;
        l.type = BRIEFSINN_BELAGERUNGSENDE;
        l.subject = static_cast<uint8_t>(townIndex);
        l.SetU16(8, endMarker);
        l.SetU16(10, command.GetU16(8));
        l.SetU16(12, command.GetU16(10));
        l.SetU16(14, command.GetU16(14));
        g_MessageQueue.Post(MESSAGE_TO_NEWS, l);
    }
    int64_t tax = command.params[0];
    if (tax > SIEGE_TAX_MAX) tax = (std::max(town->classes[CLASS_POOR], 0) % 16) * 1000 + 50000;
    const uint32_t now = w.tick;
    uint32_t guard = 0;
    for (uint16_t k = town->kontorChainHead; k < w.kontorCapacity && guard++ < w.kontorCapacity;
         k = w.kontors[k].nextInTown) {
        const uint32_t owner = w.kontors[k].owner;
        if (owner >= w.merchantCount) continue;
        CMerchant& m = w.merchants[owner];
        // A company worth nothing or less pays the base rate only.
        const int64_t v = std::max(m.companyValue, 0);
        const int64_t rate = v * 70 / (v + 100000) + (v % 21) + 10;
        const int32_t share =
            static_cast<int32_t>(std::min<int64_t>(100 * ((rate * tax + 5000) / 10000), SIEGE_SHARE_MAX));
        if (share <= 0) continue;
        if (m.aiKind != 0) {
            m.cash = Clamp32(static_cast<int64_t>(m.cash) - share);
            m.totalMiscExpenses = Clamp32(static_cast<int64_t>(m.totalMiscExpenses) + share);
            continue;
        }
        PlayerMessage l;
        l.type = BRIEFSINN_BELAGERUNGSSTEUER;
        l.subject = static_cast<uint8_t>(townIndex);
        l.SetU32(8, static_cast<uint32_t>(share));
        g_MessageQueue.Post(static_cast<int32_t>(owner), l);
        if (ScheduledEvent* e = g_EventQueue.Schedule(now + SIEGE_DEBT_DELAY, EREIGNIS_KREDITE)) {
            e->SetU32(8, static_cast<uint32_t>(share));
            e->SetU32(12, now & ~0xFFu);
            e->SetU8(16, kLenderTown);
            e->SetU8(17, static_cast<uint8_t>(owner));
            e->SetU8(20, static_cast<uint8_t>(townIndex));
        }
    }
}

void ExecuteSiegeAnswer(GameCommand& command) {
    CWorld& w = g_World;
    const uint32_t townIndex = command.GetByte(8);
    if (townIndex >= w.townCount || !w.princeRelations) return;
    CPrinceRelations& r = w.princeRelations[townIndex];
    // Buying freedom, the sortie and the surrender belong to the siege itself; only the
    // town's stance is recorded here.
    if (static_cast<int32_t>(command.params[0]) != 0) return;
    if (command.GetByte(9))
        r.siegeDecision = 1;
    else if (command.GetByte(10))
        r.siegeDecision = 0;
}

void ExecuteBattleFire(GameCommand& command) {
    const uint8_t target = command.GetByte(5);
    ForSelectedActors(command.GetByte(4), command.GetByte(6), command.params[1], command.params[2],
                      [&](CShipActor& a) { a.AimAndFire(target); });
}

void ExecuteBattleAttackTarget(GameCommand& command) {
    const uint32_t slot = command.GetByte(4);
    const uint8_t target = command.GetByte(6);
    CSeaBattle* b = slot < BATTLE_SLOTS ? g_BattleTable.GetBattle(slot) : nullptr;
    // The target must be a ship of this battle.
    if (!b || !b->GetActor(target)) return;
    ForSelectedActors(slot, command.GetByte(5), command.params[1], command.params[2], [&](CShipActor& a) {
        if (!(a.flags & ACTOR_GRAPPLED)) a.target = target;
    });
}

void ExecuteBattleCourse(GameCommand& command) {
    const int32_t x = command.GetU16(6);
    const int32_t y = command.GetU16(8);
    // A point off the battle's sea is no course.
    if (x > BATTLE_AREA_W || y > BATTLE_AREA_H) return;
    ForSelectedActors(command.GetByte(4), command.GetByte(5), command.params[2], command.params[3],
                      [&](CShipActor& a) {
                          a.SetCourseTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
                          if (!(a.flags & ACTOR_GRAPPLED)) a.target = 0xFFFF;
                      });
}

void ExecuteEngageConvoys(GameCommand& command) {
    CFleetManager& fm = g_FleetManager;
    const uint32_t a = command.params[0];
    const uint32_t b = command.params[1];
    if (a >= fm.GetShipCount() || b >= fm.GetShipCount() || a == b) return;
    if (fm.ships[a].state >= SHIP_SHORT_FORM || fm.ships[b].state >= SHIP_SHORT_FORM) return;
    fm.EngageConvoys(static_cast<uint16_t>(a), static_cast<uint16_t>(b));
}
