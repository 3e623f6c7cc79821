// What the player does in a shown battle: taking and handing back command, the per-frame work
// of the shown battle (selection, order lines, figures, keys), the orders he gives, the state of
// the battle buttons and the surrender test. Orders only build commands; the executor applies
// them alike on every machine.
#include <algorithm>

#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "commands/handlers/MilitaryCommands.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleTable.h"
#include "seabattle/Projectile.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "world/NameLists.h"
#include "world/ViewNotify.h"

namespace {
// Virtual-key codes of the battle keys.
constexpr uint32_t kKeySpace = 0x20, kKeyNumpad0 = 0x60, kKeyDelete = 0x2E, kKeyInsert = 0x2D,
                   kKeyHome = 0x24, kKeyEnd = 0x23, kKeyPageUp = 0x21, kKeyPageDown = 0x22;
// An order meeting a fuller send queue is dropped: the player gives it again.
constexpr uint32_t kOrderQueueLimit = 26;
// One command carries two 32-bit masks, so it can name the ships of one block of 64 actor numbers.
constexpr uint32_t kActorsPerBlock = 64;

// True while fewer than 26 commands wait in the current block. A budget above BLOCK_COMMANDS
// counts as nothing waiting, since the unsigned subtraction would otherwise wrap to a huge number.
bool QueueHasRoom() {
    const uint32_t left = g_Session.GetBlockBudgetLeft();
    const uint32_t waiting = left < BLOCK_COMMANDS ? BLOCK_COMMANDS - left : 0;
    return waiting < kOrderQueueLimit;
}

// Scales a battle y to the flatter view y, dropping the fraction: 340 becomes 220, and 100 becomes
// 2200 / 34 = 64.
int32_t ViewY(int32_t y) {
    return y * 22 / 34;
}
} // namespace

// An actor's side is a participant number, not one of the two fleets; participantSide maps it to
// those. The range test comes first because the number indexes sideOwner.
bool CSeaBattle::IsLocalActor(const CShipActor& a) const {
    return a.side < participantCount && sideOwner[a.side] == g_Session.localMerchantIndex;
}

// ---- Command 150 ----

void CSeaBattle::SetPlayerControl(uint16_t merchant, uint8_t handOver) {
    const bool computer = handOver != 0;
    // Only the machine of the merchant concerned changes what it shows. On handing over,
    // shownBattle is cleared only if it still names this battle, so another battle opened in the
    // meantime stays shown.
    if (merchant == g_Session.localMerchantIndex) {
        resendSailOrder = 0;
        if (computer) {
            if (g_BattleTable.shownBattle == slot) g_BattleTable.shownBattle = BATTLE_NONE;
        } else {
            g_BattleTable.shownBattle = static_cast<uint8_t>(slot);
        }
    }
    // Remembers whether any participant still had a decision open before this merchant's
    // countdowns are cleared below. The second scan compares against it.
    bool waiting = false;
    for (uint8_t i = 0; i < participantCount; ++i)
        waiting = waiting || decisionCountdown[i] != 0;
    for (uint8_t i = 0; i < participantCount; ++i) {
        if (sideOwner[i] != merchant) continue;
        computerControlled[i] = computer ? 1 : 0;
        decisionCountdown[i] = 0;
    }
    // While another merchant still steers a participant himself, neither the battle's speed nor
    // the clock is touched. The last player to hand over switches to fast mode, and the first to
    // take command slows the clock.
    bool othersSteer = false;
    for (uint8_t i = 0; i < participantCount; ++i)
        if (!computerControlled[i] && sideOwner[i] != merchant) othersSteer = true;
    if (!othersSteer) {
        if (computer) {
            fastMode = 1;
            g_BattleTable.RestoreClock(false);
        } else {
            fastMode = 0;
            g_BattleTable.SlowClockForBattle(false);
        }
    }
    bool pending = false;
    for (uint8_t i = 0; i < participantCount; ++i)
        pending = pending || decisionCountdown[i] != 0;
    // Runs only on the step from some open decisions to none, so a later change of command does
    // not repeat it.
    if (waiting && !pending) Show(true);
    if (!computer) {
        // Taking command wipes the standing orders: each ship of the merchant holds its present
        // heading and has no target (0xFFFF). The guard limits the walk to the number of ships, so
        // a ring in the list cannot loop forever.
        const uint32_t A = static_cast<uint32_t>(shipCount[0]) + shipCount[1];
        for (uint8_t s = 0; s < 2; ++s) {
            uint32_t guard = 0;
            for (uint16_t n = SideHead(s); n != SCENE_NONE && n < nextSlot.size() && guard++ < A;
                 n = nextSlot[n]) {
                CShipActor* a = GetActor(n);
                if (!a || a->side >= participantCount || sideOwner[a->side] != merchant) continue;
                a->motion.orderedHeading = a->motion.HeadingByte();
                a->target = 0xFFFF;
            }
        }
    }
}

// ---- Entering and leaving the view ----

void CSeaBattle::EnterView() {
    ViewNotify().EnterOpenSeaBattle(areaWidth, areaHeight);
}

// Sends the command with 0 for taking over, but sets shownBattle at once instead of waiting for it
// to be applied. The view is entered before the sprites and obstacles are put into it.
void CSeaBattle::TakeCommand() {
    g_Session.SendCommand(command_detail::Make(CMD_BATTLE_COMMAND, slot, g_Session.localMerchantIndex, 0));
    g_BattleTable.shownBattle = static_cast<uint8_t>(slot);
    EnterView();
    CreateOverlaySprites();
    PlaceObstaclesInView();
}

void CSeaBattle::LeaveShownView() {
    // The box is closed while this battle is still the shown one; after that the battle is dropped
    // and command handed back with 1.
    if (infoBoxOpen) {
        infoBoxOpen = 0;
        if (ViewNotify().BattleBoxVisible()) ViewNotify().CloseBattleBox();
        g_BattleTable.battleBoxOpen = 0;
    }
    g_BattleTable.shownBattle = BATTLE_NONE;
    g_Session.SendCommand(command_detail::Make(CMD_BATTLE_COMMAND, slot, g_Session.localMerchantIndex, 1));
    const uint32_t A = static_cast<uint32_t>(shipCount[0]) + shipCount[1];
    for (uint8_t s = 0; s < 2; ++s) {
        uint32_t guard = 0;
        for (uint16_t n = SideHead(s); n != SCENE_NONE && n < nextSlot.size() && guard++ < A;
             n = nextSlot[n]) {
            CShipActor* a = GetActor(n);
            if (!a || !a->figure) continue;
            // Each figure handle is zeroed once released, so neither a second release nor a figure
            // lookup can meet the old handle. The view itself is left last, after everything drawn
            // in it is gone.
            ViewNotify().ReleaseBattleFigure(a->figure);
            a->figure = 0;
        }
    }
    for (auto& p : projectiles) {
        if (!p || !p->figure) continue;
        ViewNotify().ReleaseBattleFigure(p->figure);
        p->figure = 0;
    }
    ReleaseOverlaySprites();
    ViewNotify().LeaveSeaBattleView();
}

// ---- The selection ----

void CSeaBattle::RefreshSelection() {
    std::vector<uint16_t> ships;
    const uint32_t stamp = ViewNotify().ShipMenuSelection(ships);
    // An unchanged stamp means the menu selection is the same and the list can stay. A stamp of 0
    // forces a rebuild on every call.
    if (stamp == selectionStamp && stamp != 0) return;
    selection.clear();
    const uint32_t A = static_cast<uint32_t>(shipCount[0]) + shipCount[1];
    // The result holds side 0 before side 1, and within a side the menu's order. This matters
    // because the button states and the surrender key go by the first entry.
    for (uint8_t s = 0; s < 2; ++s) {
        for (uint16_t ship : ships) {
            uint32_t guard = 0;
            for (uint16_t n = SideHead(s); n != SCENE_NONE && n < nextSlot.size() && guard++ < A;
                 n = nextSlot[n]) {
                CShipActor* a = GetActor(n);
                if (a && a->motion.shipIndex == ship) {
                    selection.push_back(a);
                    break;
                }
            }
        }
    }
    selectionCount = static_cast<uint16_t>(selection.size());
    selectionStamp = stamp;
}

CShipActor* CSeaBattle::FindActorOfCreature(uint32_t figure) const {
    // Actors without a figure hold 0, so a search for 0 would wrongly hit the first of them.
    if (!figure) return nullptr;
    for (uint16_t n = 0; n < actorCount; ++n) {
        CShipActor* a = GetActor(n);
        if (a && a->figure == figure) return a;
    }
    return nullptr;
}

// ---- Orders ----

namespace {
// One pass over the selection into two mask words per block; `take` says which actors count.
template <class Take> std::vector<uint32_t> BuildMasks(const CSeaBattle& b, Take take) {
    // Rounds up to whole blocks: 65 actors give 128 / 64 = 2 blocks and thus four mask words, low
    // word before high word.
    const uint32_t blocks = (static_cast<uint32_t>(b.actorCount) + kActorsPerBlock - 1) / kActorsPerBlock;
    std::vector<uint32_t> masks(2 * blocks, 0);
    for (const CShipActor* a : b.selection) {
        if (!a || !b.IsLocalActor(*a) || !take(*a)) continue;
        // Actor 70 lands in block 1, bit 6, which is masks[2]; actor 40 lands in block 0, bit 40,
        // which is bit 8 of masks[1]. The split is needed because a 32-bit word cannot be shifted
        // by 32 or more.
        const uint32_t block = a->actorNo / kActorsPerBlock, bit = a->actorNo % kActorsPerBlock;
        if (block >= blocks) continue;
        if (bit < 32)
            masks[2 * block] |= 1u << bit;
        else
            masks[2 * block + 1] |= 1u << (bit - 32);
    }
    return masks;
}

// Posts one command per block with a bit set: make(block, high, low).
template <class Make> void PostPerBlock(const std::vector<uint32_t>& masks, Make make) {
    for (uint32_t block = 0; 2 * block < masks.size(); ++block) {
        const uint32_t low = masks[2 * block], high = masks[2 * block + 1];
        // A block without a chosen ship costs no command, so a selection holding only foreign
        // ships posts nothing.
        if (!low && !high) continue;
        // Room is tested anew for each block, since every command sent uses up some of the budget.
        if (!QueueHasRoom()) continue;
        g_Session.SendCommand(make(static_cast<uint8_t>(block), high, low));
    }
}

// The filter for orders that every own selected ship takes.
bool Always(const CShipActor&) {
    return true;
}
} // namespace

// Firing leaves a following sail order in force, unlike the attack, stop and flee orders.
void CSeaBattle::OrderOwnShipsFire() {
    if (selection.empty()) return;
    const uint8_t s = static_cast<uint8_t>(slot);
    PostPerBlock(BuildMasks(*this, Always), [s](uint8_t block, uint32_t high, uint32_t low) {
        return MakeBattleFireCommand(s, 1, block, high, low);
    });
}

void CSeaBattle::AttackShipOfCreature(uint32_t figure) {
    if (selection.empty()) return;
    // The target is looked up before the sail order is ended, so a click that hits no ship changes
    // nothing. It travels as an actor number, which means the same on other machines where a
    // pointer would not. Grappled ships are left out of the masks.
    const CShipActor* target = FindActorOfCreature(figure);
    if (!target) return;
    const uint8_t s = static_cast<uint8_t>(slot);
    const uint16_t t = target->actorNo;
    // Another order ends a following sail order, which would otherwise undo it at the next step.
    resendSailOrder = 0;
    PostPerBlock(BuildMasks(*this, [](const CShipActor& a) { return !(a.flags & ACTOR_GRAPPLED); }),
                 [s, t](uint8_t block, uint32_t high, uint32_t low) {
                     return MakeBattleAttackCommand(s, block, t, high, low);
                 });
}

void CSeaBattle::SendShipsTo(int32_t x, int32_t y, bool post) {
    if (selection.empty()) return;
    bool any = false;
    // Entry i holds the line's start for selection[i], in view units; entry 255 is reserved for
    // the common goal, hence the limit.
    for (size_t i = 0; i < selection.size() && i < 255; ++i) {
        const CShipActor* a = selection[i];
        if (!a || !IsLocalActor(*a)) continue;
        targetPoint[i] = {a->motion.IntX(), ViewY(a->motion.IntY())};
        any = true;
    }
    if (!any) return;
    targetPoint[255] = {x, ViewY(y)};
    // With post the order becomes a following one and commands go out. Without it only the lines
    // are prepared, and any earlier following order ends.
    resendSailOrder = post ? 1 : 0;
    if (!post) return;
    const uint8_t s = static_cast<uint8_t>(slot);
    const uint16_t ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
    PostPerBlock(BuildMasks(*this, Always), [s, ux, uy](uint8_t block, uint32_t high, uint32_t low) {
        return MakeBattleCourseCommand(s, block, ux, uy, high, low);
    });
}

// The goal is stored in view units, so its y is scaled back by 34 / 22, with 11 added to round to
// the nearest: 64 gives 2187 / 22 = 99.
void CSeaBattle::ResendSailOrder() {
    // A following order: the group is sent to its goal again, so that a ship that reached it or
    // was pushed off keeps coming back.
    if (resendSailOrder && !selection.empty())
        SendShipsTo(targetPoint[255].x, (targetPoint[255].y * 34 + 11) / 22, true);
}

void CSeaBattle::OrderOwnShipsMode(uint8_t plunder, uint8_t capture) {
    if (selection.empty()) return;
    // Capturing includes boarding, so either argument switches the mode on; both zero switch it
    // off.
    const uint8_t s = static_cast<uint8_t>(slot), mode = (plunder || capture) ? 1 : 0;
    const bool cap = capture != 0;
    PostPerBlock(BuildMasks(*this, Always), [=](uint8_t block, uint32_t high, uint32_t low) {
        return MakeBattleBoardingModeCommand(s, mode, cap, block, high, low);
    });
}

void CSeaBattle::OrderOwnShipsSails(uint8_t sails) {
    if (selection.empty()) return;
    const uint8_t s = static_cast<uint8_t>(slot);
    PostPerBlock(BuildMasks(*this, Always), [=](uint8_t block, uint32_t high, uint32_t low) {
        return MakeBattleSailsCommand(s, sails, block, high, low);
    });
    // The menu shows the new setting at once, without waiting for the commands to be applied.
    ViewNotify().ShowMenuSails(sails);
}

void CSeaBattle::OrderOwnShipsStop() {
    if (selection.empty()) return;
    // A following sail order left standing would send the ships to their goal again.
    resendSailOrder = 0;
    const uint8_t s = static_cast<uint8_t>(slot);
    PostPerBlock(BuildMasks(*this, Always), [=](uint8_t block, uint32_t high, uint32_t low) {
        return MakeBattleStrikeSailsCommand(s, block, high, low);
    });
}

void CSeaBattle::OrderOwnShipsFlag(uint8_t on) {
    if (selection.empty()) return;
    resendSailOrder = 0;
    const uint8_t s = static_cast<uint8_t>(slot);
    const bool flee = on != 0;
    PostPerBlock(BuildMasks(*this, Always), [=](uint8_t block, uint32_t high, uint32_t low) {
        return MakeBattleFleeOrderCommand(s, flee, block, high, low);
    });
}

// ---- Buttons and tests ----

bool CSeaBattle::CanSurrender(uint8_t participant) const {
    // Only participants of side 1 can surrender, and not in a town battle. Beyond that hitCount[1]
    // may be at most 3, and one ship in the list that is not gone, sinking, surrendered or
    // plundered is enough.
    if (IsTownBattle() || participant >= participantCount || participantSide[participant] == 0) return false;
    if (hitCount[1] > 3) return false;
    const uint32_t A = static_cast<uint32_t>(shipCount[0]) + shipCount[1];
    uint32_t guard = 0;
    for (uint16_t n = firstActor; n != SCENE_NONE && n < nextSlot.size() && guard++ < A; n = nextSlot[n]) {
        const CShipActor* a = GetActor(n);
        if (a && !(a->flags & (ACTOR_GONE | ACTOR_SINKING | ACTOR_SURRENDERED | ACTOR_PLUNDERED)))
            return true;
    }
    return false;
}

uint16_t CSeaBattle::GetButtonStates() const {
    const uint16_t local = g_Session.localMerchantIndex;
    const CShipActor* first = selection.empty() ? nullptr : selection.front();
    // A foreign ship at the head of the selection turns all buttons off.
    if (first && (first->side >= participantCount || sideOwner[first->side] != local)) return 0;
    uint16_t w = 0;
    if (!IsTownBattle()) {
        // Bit 0x8000 lets the player leave the battle. It falls with the first foreign ship that
        // is grappled, even a fleeing one, or that is neither fleeing, gone, sinking nor
        // surrendered.
        w |= 0x8000;
        const uint32_t total = static_cast<uint32_t>(shipCount[0]) + shipCount[1];
        for (uint32_t n = 0; n < total; ++n) {
            const CShipActor* a = GetActor(n);
            if (!a || (a->side < participantCount && sideOwner[a->side] == local)) continue;
            if ((a->flags & ACTOR_GRAPPLED) ||
                !(a->flags & (ACTOR_FLEEING | ACTOR_GONE | ACTOR_SINKING | ACTOR_SURRENDERED))) {
                w &= static_cast<uint16_t>(~0x8000);
                break;
            }
        }
    }
    if (!first) return w;
    // These bits start set and the loop below clears them, so each survives only if all selected
    // ships agree. 0x0002 needs all surrendered and 0x2000 all fleeing.
    w |= 0x0002 | 0x0020 | 0x1000 | 0x2000;
    if (CanSurrender(first->side)) w |= 0x0001;
    if (!IsTownBattle()) {
        for (uint8_t i = 0; i < participantCount; ++i)
            if (sideOwner[i] == local && (pirateSides & (1u << (participantSide[i] & 1))))
                w |= 0x0100 | 0x0200;
    }
    const uint8_t other = static_cast<uint8_t>((participantSide[first->side] & 1) ^ 1);
    if (shipCount[other] != 0) w |= 0x0010;
    for (const CShipActor* a : selection) {
        if (!a) continue;
        if (!(a->flags & ACTOR_SURRENDERED)) w &= static_cast<uint16_t>(~0x0002);
        if (!(a->flags & ACTOR_FLEEING)) w &= static_cast<uint16_t>(~0x2000);
        // 0x0020 survives when all ships have an engage order with capture, 0x0200 when all have
        // one without it. A mixed selection loses both.
        if (a->engageOrder) {
            if (a->flags & ACTOR_CAPTURE)
                w &= static_cast<uint16_t>(~0x0200);
            else
                w &= static_cast<uint16_t>(~0x0020);
        } else {
            w &= static_cast<uint16_t>(~(0x0020 | 0x0200));
        }
    }
    // A wholly surrendered selection gets this bit alone, and even 0x8000 is dropped.
    if (w & 0x0002) return 0x0002;
    return w;
}

std::string CSeaBattle::GetPirateName() const {
    // Only 255 in both numbers means nameless. A name the list does not give leaves its place
    // empty.
    if (pirateFirstName == 255 && pirateFamilyName == 255) return "Unknown pirate";
    const char* first = g_NameLists.GetFirstName(pirateFirstName);
    const char* family = g_NameLists.GetFamilyName(pirateFamilyName);
    return std::string("Pirate ") + (first ? first : "") + " " + (family ? family : "");
}

// ---- Per frame ----

void CSeaBattle::UpdateShownFrame() {
    CViewNotify& view = ViewNotify();
    // 1. Order lines.
    if (targetPoint[0].x != -1 && selectionCount != 0) {
        // The lines are drawn before the selection is refreshed, because targetPoint was filled by
        // position in the selection as it stood when the order was given.
        for (size_t i = 0; i < selection.size() && i < 255; ++i) {
            const CShipActor* a = selection[i];
            if (!a || !IsLocalActor(*a) || !a->figure) continue;
            view.SetShipTrail(a->figure, targetPoint[i].x, targetPoint[i].y, targetPoint[255].x,
                              targetPoint[255].y, resendSailOrder == 0);
        }
        // A single order shows its lines for one pass, then -1 marks them as done; a following
        // order keeps them.
        if (!resendSailOrder) targetPoint[0].x = -1;
    }
    // 2. Selection.
    RefreshSelection();
    // 3. Figures.
    for (uint16_t n = 0; n < actorCount; ++n)
        if (CShipActor* a = GetActor(n)) a->UpdateFigure();
    for (auto& p : projectiles)
        if (p) p->UpdateFigure();
    // 4. Keys, each press acting once.
    const bool space = view.TakeBattleKey(kKeySpace);
    // Both keys are read before they are combined; a short-circuit would leave the second press
    // waiting for a later frame.
    const bool pad0 = view.TakeBattleKey(kKeyNumpad0);
    if (space || pad0) OrderOwnShipsFire();
    // In the tests below the key is taken first and the selection checked after, so a press with
    // nothing selected is used up as well.
    const bool any = !selection.empty();
    if (view.TakeBattleKey(kKeyDelete) && any) {
        // Delete, Insert and Home work as group switches: if one selected ship lacks the state,
        // all are ordered into it, and only when all have it are they ordered out.
        bool some = false;
        for (const CShipActor* a : selection)
            some = some || (a && a->engageOrder == 0);
        OrderOwnShipsMode(some ? 1 : 0, 0);
    }
    if (view.TakeBattleKey(kKeyInsert) && any) {
        bool some = false;
        for (const CShipActor* a : selection)
            some = some || (a && !(a->flags & ACTOR_CAPTURE));
        OrderOwnShipsMode(some ? 1 : 0, some ? 1 : 0);
    }
    if (view.TakeBattleKey(kKeyHome) && any) {
        bool some = false;
        for (const CShipActor* a : selection)
            some = some || (a && !(a->flags & ACTOR_FLEEING));
        OrderOwnShipsFlag(some ? 1 : 0);
    }
    if (view.TakeBattleKey(kKeyEnd)) {
        // Leaving the battle concerns the merchant's whole force, so it needs no selection.
        // Otherwise the key strikes the sails of the selected ships if the first one's participant
        // may surrender.
        if (GetButtonStates() & 0x8000)
            g_Session.SendCommand(
                MakeBattleFleeCommand(slot, static_cast<uint8_t>(g_Session.localMerchantIndex)));
        else if (any && selection.front() && CanSurrender(selection.front()->side))
            OrderOwnShipsStop();
    }
    if (view.TakeBattleKey(kKeyPageUp) && any) {
        // One step above the highest setting in the group, at most 4: ships at 1 and 3 are all
        // ordered to 4.
        uint8_t s = 0;
        for (const CShipActor* a : selection)
            if (a) s = std::max(s, a->wantedSails);
        if (s < 4) ++s;
        OrderOwnShipsSails(s);
    }
    if (view.TakeBattleKey(kKeyPageDown) && any) {
        // One step below the lowest setting, at least 0: ships at 1 and 3 are all ordered to 0.
        // The search starts from 4, the top setting.
        uint8_t s = 4;
        for (const CShipActor* a : selection)
            if (a) s = std::min(s, a->wantedSails);
        if (s > 0) --s;
        OrderOwnShipsSails(s);
    }
}
