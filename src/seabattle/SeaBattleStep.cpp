// Battle stepping: the decision wait, the step budget, one step of a battle and command 148.
#include <vector>

#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleTable.h"
#include "seabattle/Projectile.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "world/ViewNotify.h"

bool BattleTextBoxVisible() {
    return ViewNotify().BattleBoxVisible();
}
uint8_t BattleTextBoxResult() {
    return ViewNotify().BattleBoxResult();
}

// OneStep calls this before the ships tick, so their decisions rest on totals from the start of
// the step. Ships that are gone, sinking or surrendered do not count, and guard ends the walk even
// if the slot chain loops.
void CSeaBattle::ComputeSideSummaries() {
    for (uint8_t s = 0; s < 2; ++s) {
        BattleSideTotals t;
        uint32_t speed = 0;
        uint32_t guard = 0;
        for (uint16_t n = SideHead(s); n != SCENE_NONE && n < nextSlot.size() && guard++ < nextSlot.size();
             n = nextSlot[n]) {
            const CShipActor* a = GetActor(n);
            const CShip* ship = a ? a->Ship() : nullptr;
            if (!ship || (a->flags & (ACTOR_GONE | ACTOR_SINKING | ACTOR_SURRENDERED))) continue;
            t.Add(*a, *ship);
            const uint32_t sp = CBattleTable::ComputeShipSpeed(static_cast<uint16_t>(a->motion.shipIndex));
            if (sp > speed) speed = sp;
        }
        StoreSideTotals(s, t, BATTLE_CENTRE_X, BATTLE_CENTRE_Y);
        sideMaxSpeed[s] = speed;
    }
}

// Fire power is summed, while crew, boarding and weapon strength keep the best single ship. The
// positions are summed for the mean taken in StoreSideTotals.
void BattleSideTotals::Add(const CShipActor& a, const CShip& ship) {
    fire += static_cast<uint32_t>(a.FightingValue());
    if (ship.crew > crew) crew = ship.crew;
    const int32_t b = BoardingStrength(ship);
    if (b > boarding) boarding = static_cast<uint16_t>(b > 0xFFFF ? 0xFFFF : b);
    if (static_cast<uint32_t>(ship.weaponStrength) > strength)
        strength = static_cast<uint32_t>(ship.weaponStrength);
    sx += a.motion.IntX();
    sy += a.motion.IntY();
    ++count;
}

// A side with no counted ship takes the fallback point, which also avoids a division by zero.
void CSeaBattle::StoreSideTotals(uint8_t s, const BattleSideTotals& t, int32_t emptyX, int32_t emptyY) {
    sideFirePower[s] = t.fire;
    sideMaxCrew[s] = t.crew;
    sideMaxBoarding[s] = t.boarding;
    sideMaxStrength[s] = t.strength;
    sideCentreX[s] = t.count ? static_cast<int32_t>(t.sx / t.count) : emptyX;
    sideCentreY[s] = t.count ? static_cast<int32_t>(t.sy / t.count) : emptyY;
}

// The marker and the decision box are served even for n = 0. With ticks to spend, an open decision
// holds back the steps, and an ended battle runs down its pause first.
void CSeaBattle::RunSteps(uint16_t n) {
    if (!over && markerPending) {
        // A marker held back (no chart yet, or a loaded battle) is set once a chart takes it.
        markerPending = ConcernsThisMachine() ? 1 : 0;
        if (markerPending && ViewNotify().BattleMarkerSet(slot, static_cast<uint16_t>(centreX >> 16),
                                                          static_cast<uint16_t>(centreY >> 16)))
            markerPending = 0;
    }
    if (!over) {
        if (infoBoxPending) {
            if (!g_BattleTable.battleBoxOpen) OpenBox();
        } else {
            SendDecisionAnswer(LocalParticipant());
        }
    }
    if (n == 0) return;
    ForgetClosedBox();
    uint32_t steps;
    if (over) {
        // True means that DestroySelf has run, so the battle must not be touched after it.
        if (RunOutEnd(n)) return;
        steps = n;
    } else {
        if (infoBoxPending) {
            if (!g_BattleTable.battleBoxOpen) OpenBox();
        } else {
            if (CountDownDecisions(n)) return;
        }
        if (AllSidesComputer()) {
            // Sixteen ticks make one fast step and the rest is carried: n = 20 with a carry of 5
            // gives 25, so one step now and 9 kept. In a network session the loop runs until the
            // battle ends or 4095 steps are done.
            uint32_t budget = g_Session.IsNetworked() ? 0xFFF0u : n;
            budget += fastCarry;
            fastMode = 1;
            fastCarry = static_cast<uint8_t>(budget & 15);
            steps = budget >> 4;
        } else {
            // At most five steps a call when a person steers; ticks beyond that are dropped, not
            // carried.
            steps = n < 5 ? n : 5;
            fastMode = 0;
        }
    }
    for (uint32_t i = 0; i < steps; ++i) {
        bool ended = false;
        OneStep(ended);
        if (ended) return;
    }
}

void CSeaBattle::ForgetClosedBox() {
    // infoBoxOpen marks the box as this battle's own, so a box held by another battle keeps the
    // shared battleBoxOpen set.
    if (infoBoxOpen && !BattleTextBoxVisible()) {
        g_BattleTable.battleBoxOpen = 0;
        infoBoxOpen = 0;
    }
}

bool CSeaBattle::RunOutEnd(uint32_t n) {
    if (!g_BattleTable.battleBoxOpen && infoBoxPending) OpenBox();
    // Once the battle is over, entry 0 of the decision times serves as the ending pause. A fresh
    // 0xFFFE merely shrinks here, to 0xFFF9 for n = 5, and OneStep then takes the high value as
    // the call for Finish.
    if (decisionCountdown[0] <= n) {
        decisionCountdown[0] = 0;
        DestroySelf();
        return true;
    }
    decisionCountdown[0] = static_cast<uint16_t>(decisionCountdown[0] - n);
    return false;
}

// More than a query: when the local player steers a battle that is not the one on show, it sends
// the value 1, the same that SendDecisionAnswer sends when he does not choose to steer.
bool CSeaBattle::AllSidesComputer() {
    const uint16_t local = g_Session.localMerchantIndex;
    bool allComputer = true;
    for (uint8_t i = 0; i < participantCount; ++i) {
        if (computerControlled[participantSide[i] & 1]) continue;
        allComputer = false;
        if (sideOwner[i] == local && g_BattleTable.shownBattle != slot)
            g_Session.SendCommand(command_detail::Make(CMD_BATTLE_COMMAND, slot, local, 1));
    }
    return allComputer;
}

int32_t CSeaBattle::LocalParticipant() const {
    int32_t mine = -1;
    for (uint8_t i = 0; i < participantCount; ++i)
        if (sideOwner[i] == g_Session.localMerchantIndex) mine = i;
    return mine;
}

bool CSeaBattle::SendDecisionAnswer(int32_t mine) {
    // mine is tested first because it indexes the array. A time that ran out, 0xFFFE, passes and
    // is still answered once the box is gone; 0 and 0xFFFF send nothing.
    if (mine < 0 || decisionCountdown[mine] == 0 || decisionCountdown[mine] == 0xFFFF ||
        BattleTextBoxVisible())
        return false;
    const uint16_t local = g_Session.localMerchantIndex;
    const bool steer = BattleTextBoxResult() == 10;
    g_Session.SendCommand(command_detail::Make(CMD_BATTLE_COMMAND, slot, local, steer ? 0 : 1));
    if (steer) g_BattleTable.shownBattle = static_cast<uint8_t>(slot);
    g_BattleTable.battleBoxOpen = 0;
    infoBoxOpen = 0;
    return true;
}

// Returns true while some time is not 0, and RunSteps then makes no step. A time of 7 with n = 20
// falls to 2 and on the next call to 0xFFFE, not 0, because 0 means that nothing is awaited.
bool CSeaBattle::CountDownDecisions(uint32_t n) {
    bool waiting = false;
    for (uint8_t i = 0; i < participantCount; ++i)
        waiting = waiting || decisionCountdown[i] != 0;
    if (!waiting) return false;
    // The decision time runs down alike on every machine: it is counted for every human-steered
    // participant, not only for the one this machine shows. A time that ran out (0xFFFE) waits
    // for its command 150 and is not counted again.
    const uint16_t k = static_cast<uint16_t>(n < 5 ? n : 5);
    for (uint8_t i = 0; i < participantCount; ++i) {
        uint16_t& cd = decisionCountdown[i];
        if (computerControlled[participantSide[i] & 1] || cd == 0 || cd >= 0xFFFE) continue;
        if (cd <= k) {
            cd = 0xFFFE;
            // The player let the time run out: his box goes.
            if (sideOwner[i] == g_Session.localMerchantIndex && ViewNotify().BattleBoxVisible())
                ViewNotify().CloseBattleBox();
        } else {
            cd = static_cast<uint16_t>(cd - k);
        }
    }
    return true;
}

void CSeaBattle::OneStep(bool& ended) {
    ended = false;
    ComputeSideSummaries();
    // Wraps on the 25th step, as 40 * 25 = 1000.
    if (40 * (++secondTick) >= 1000) secondTick = 0;
    // Reached with 0xFFFE after the deciding step, or with a pause of 0. w tells Finish whether
    // side 1 still has a manned ship that is not gone, sinking or surrendered.
    if (over == 1 && (decisionCountdown[0] == 0 || decisionCountdown[0] > 0xF000)) {
        uint8_t w = 0;
        for (uint16_t n = firstActorSide1; n != SCENE_NONE && n < nextSlot.size(); n = nextSlot[n]) {
            const CShipActor* a = GetActor(n);
            const CShip* ship = a ? a->Ship() : nullptr;
            if (ship && !(a->flags & (ACTOR_GONE | ACTOR_SINKING | ACTOR_SURRENDERED)) && ship->crew > 0)
                w = 1;
        }
        Finish(w);
        ended = true;
        return;
    }
    AdvanceWind();
    // Per side, over the ships still in play: D, none is left unplundered; C, a plundered one
    // still holds cargo; F, one neither plundered nor surrendered has at least 2000 of hold free;
    // R, all have surrendered. A side with no ship in play gets D and R.
    bool D[2], C[2], F[2], R[2];
    for (uint8_t s = 0; s < 2; ++s) {
        bool any = false;
        D[s] = true;
        C[s] = false;
        F[s] = false;
        R[s] = true;
        // The list as it stands before the ticks: a boarding inside a tick may move a ship to
        // the other side's list, and the walk must not follow it there.
        std::vector<uint16_t> members;
        for (uint16_t n = SideHead(s);
             n != SCENE_NONE && n < nextSlot.size() && members.size() < nextSlot.size(); n = nextSlot[n])
            members.push_back(n);
        for (uint16_t n : members) {
            CShipActor* a = GetActor(n);
            if (!a) continue;
            a->Tick(windDirection);
            const CShip* ship = a->Ship();
            if (ship && !a->IsOut()) {
                any = true;
                const bool plundered = a->flags & ACTOR_PLUNDERED, surrendered = a->flags & ACTOR_SURRENDERED;
                if (!plundered) D[s] = false;
                if (plundered && ship->load > 0) {
                    for (uint32_t g = 0; g < SHIP_GOODS; ++g)
                        if (ship->cargo[g]) C[s] = true;
                }
                if (!plundered && !surrendered && ShipFreeHold(*ship) >= 2000) F[s] = true;
                if (!surrendered) R[s] = false;
            }
        }
        if (!any) D[s] = R[s] = true;
    }
    for (uint32_t i = 0; i < projectiles.size(); ++i)
        if (projectiles[i]) projectiles[i]->Step();
    // A fully plundered side does not count as finished while cargo is left in it and the other
    // side has room for it.
    if (C[0] && F[1]) D[0] = false;
    if (C[1] && F[0]) D[1] = false;
    if (!D[0] && !D[1] && !IsTownBattle() && !over) {
        // Breaks a standstill: a computer side with too little free hold lets an enemy go whose
        // ships have all surrendered. Grappled ships stay, since their partner still refers to
        // them.
        int32_t letGo = -1;
        if (!F[1] && R[0] && computerControlled[1])
            letGo = 0;
        else if (!F[0] && R[1] && computerControlled[0])
            letGo = 1;
        if (letGo >= 0) {
            for (uint16_t n = SideHead(static_cast<uint8_t>(letGo)); n != SCENE_NONE && n < nextSlot.size();
                 n = nextSlot[n]) {
                CShipActor* a = GetActor(n);
                if (!a || (a->flags & (ACTOR_GONE | ACTOR_SINKING | ACTOR_GRAPPLED))) continue;
                a->flags |= ACTOR_GONE;
                // Out of the fight: its boxes leave the collision world as with a ship that sails off.
                for (uint16_t* obj : {&hullObject[n], &rangeObject[n]}) {
                    if (*obj != SCENE_NONE) removeObjectFromColl(*obj);
                    *obj = SCENE_NONE;
                }
                lastEventKind = 0;
                lastEventActor = n;
            }
        }
    }
    const bool decided = D[0] || D[1];
    const bool inPause = over && decisionCountdown[0] >= 1 && decisionCountdown[0] <= 0xEFFF;
    // A value above 0xF000 makes the next OneStep call Finish, so the battle is closed one step
    // after it is decided.
    if (!over && decided) decisionCountdown[0] = 0xFFFE;
    // Once finished, the ending pause runs out whatever the ships still do.
    over = (decided || inPause) ? 1 : 0;
    // Runs once a step, after the ships and projectiles have moved, so that it works on their
    // final boxes.
    updateColl();
    ResendSailOrder();
}

void ExecuteBattleAdvance(GameCommand& command) {
    g_BattleTable.RunSteps(static_cast<uint16_t>(command.params[0]));
}

void ExecuteBattlePlayerControl(GameCommand& command) {
    // The slot number comes from a command, so it is bounded before the lookup; a slot without a
    // battle is passed over.
    if (command.params[0] >= BATTLE_SLOTS) return;
    if (CSeaBattle* b = g_BattleTable.GetBattle(command.params[0]))
        b->SetPlayerControl(static_cast<uint16_t>(command.params[1]), command.params[2] ? 1 : 0);
}
