// The end of a battle: the finish with its reports and letters, and the settlement with the
// fleet when the battle is deleted; the capture word the settlement rolls against.
#include <cstring>
#include <string>
#include <vector>

#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleTable.h"
#include "seabattle/Projectile.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
// All the tables by ship type have four entries and are indexed with type & 3, which cannot run
// past them.
const char* const kLineType[4] = {"snaikka", "crayer", "cog", "hulk"};
const char* const kCapType[4] = {"The snaikka", "The crayer", "The cog", "The hulk"};
const char* const kPossessiveType[4] = {"his schnigge", "his kraier", "his cog", "his hulk"};
const char* const kTitles[8] = {"shopkeeper", "trader",    "merchant",   "travelling merchant",
                                "Councillor", "Korvadine", "Lord Mayor", "Alderman"};

std::string Txt(const char* s) {
    return s ? s : "";
}

std::string Name(const CShip& s) {
    return std::string(s.name, strnlen(s.name, SHIP_NAME_SIZE));
}

// "<article> <title> <first> <family>" of a merchant; `ofPhrase` picks the list of the "of the" texts.
std::string TitledName(uint16_t owner, const char* article, bool ofPhrase) {
    const CMerchant* m = g_World.GetMerchant(owner);
    if (!m) return std::string(article) + " unknown captain";
    // The mask keeps the stage within the eight titles; a home town outside the table counts as
    // stage 0.
    const uint8_t stage = m->homeTown < MERCHANT_TOWNS ? (m->careerStage[m->homeTown] & 7) : 0;
    std::string title = kTitles[stage];
    if (!m->male && stage == 6) title = ofPhrase ? "Lord Mayoress" : "Lady Mayoress";
    if (!m->male && stage == 7 && ofPhrase) title = "Lady Mistress";
    return std::string(article) + " " + title + " " + MerchantFirstName(owner) + " " +
           MerchantFamilyName(owner);
}

void PostLoss(uint16_t to, uint16_t other, uint16_t sunk, uint16_t captured, uint16_t plundered) {
    // Owner numbers that stand for no merchant are dropped here, so callers may pass any side's
    // owner.
    if (to >= g_World.merchantCount) return;
    PlayerMessage letter;
    letter.type = BRIEFSINN_KAMPFINFO_MISSION;
    letter.subject = 0;
    letter.SetU16(8, other);
    letter.SetU16(10, sunk);
    letter.SetU16(12, captured);
    letter.SetU16(14, plundered);
    g_MessageQueue.Post(to, letter);
}
} // namespace

// captureWord holds a chance per mille in its low 10 bits and a level in the upper 6. The new
// chance q is joined as an independent one: 200 raised by 100 gives 1000 - 800 * 900 / 1000 = 280,
// so the total never passes 1000.
void CSeaBattle::RaiseCaptureChance(uint16_t q) {
    uint32_t p = captureWord & 0x3FF;
    // Above 1000 the unsigned subtraction below would wrap around.
    if (q > 1000) q = 1000;
    p = 1000 - ((1000 - p) * (1000u - q) + 500) / 1000;
    captureWord = static_cast<uint16_t>((captureWord & 0xFC00) | (p & 0x3FF));
}

// Has the effect of n separate chances of 5 percent each, with one step per binary digit of n. For
// n = 3 and a start at 0, the steps 50 and 97 lead to 142.
void CSeaBattle::UpdateCaptureChance(uint16_t n) {
    if (pirateSides == 3) return;
    uint32_t b = 1, c = 950;
    do {
        if (n & b) RaiseCaptureChance(static_cast<uint16_t>(1000 - c));
        b <<= 1;
        // c is the chance of escaping 2^i tries; squaring doubles the tries: 950, 903, 815.
        c = (c * c + 500) / 1000;
    } while (b <= n);
}

// The level can only rise. In a town battle 9, 11 and 12 all count as 14, and this replacement
// must precede the comparison. 63 is the most that six bits hold.
void CSeaBattle::RaiseCaptureLevel(uint8_t level) {
    if (IsTownBattle() && (level == 9 || level == 11 || level == 12)) level = 14;
    if (level > 63) level = 63;
    if (level > CaptureLevel()) captureWord = static_cast<uint16_t>((captureWord & 0x3FF) | (level << 10));
}

// Ends the battle with side w as winner: it chooses a follow-up ship, sends reports and letters,
// and starts the countdown. The fleet itself is changed later, in Settle.
void CSeaBattle::Finish(uint8_t w) {
    // A countdown already running means that the battle was finished before, so a second call must
    // not send the letters again.
    if (decisionCountdown[0] >= 1 && decisionCountdown[0] <= 0xEFFF) return;
    w &= 1;
    // The follow-up: a ship escorted by the beaten convoy, by share of capacity.
    uint16_t F = 0xFFFF;
    // Just a victorious attacker, side 0, gets a follow-up battle.
    if (w == 0 && sideOneComplete == 0) {
        if (const CConvoy* cv = g_FleetManager.GetConvoy(convoy[1])) {
            const uint16_t count = g_FleetManager.GetShipCount();
            auto escorted = [&](const CShip& s) {
                // Escorted means owned by neither of the two main opponents.
                return s.owner != sideOwner[0] && s.owner != sideOwner[1];
            };
            int64_t T = 0;
            uint32_t guard = 0;
            // The counter ends the walk even if the chain of ships should form a loop.
            for (uint16_t sh = cv->firstShip; sh < count && guard++ < count;
                 sh = g_FleetManager.GetShip(sh)->next)
                if (escorted(*g_FleetManager.GetShip(sh))) T += g_FleetManager.GetShip(sh)->capacity;
            if (T > 0) {
                // A draw from 1 to T, from which capacities are subtracted until it is used up.
                // With capacities 100 and 300, the first ship is chosen for 1 to 100 and the
                // second for 101 to 400.
                int64_t r = static_cast<int64_t>(NextRandom() % static_cast<uint64_t>(T)) + 1;
                guard = 0;
                for (uint16_t sh = cv->firstShip; sh < count && guard++ < count;
                     sh = g_FleetManager.GetShip(sh)->next) {
                    const CShip& s = *g_FleetManager.GetShip(sh);
                    if (!escorted(s)) continue;
                    r -= s.capacity;
                    if (r <= 0) {
                        F = sh;
                        break;
                    }
                }
            }
        }
    }
    // Everybody who had ships in the two convoys gets the report.
    struct Party {
        uint16_t owner;
        uint8_t computer;
        uint8_t side;
    };
    std::vector<Party> parties;
    for (uint8_t i = 0; i < participantCount; ++i)
        parties.push_back({sideOwner[i], computerControlled[participantSide[i] & 1], participantSide[i]});
    if (sideOneComplete == 0) {
        for (uint8_t s = 0; s < 2; ++s) {
            if (sideOwner[s] == BATTLE_OWNER_EVENT) continue;
            const CConvoy* cv = g_FleetManager.GetConvoy(convoy[s]);
            if (!cv) continue;
            const uint16_t count = g_FleetManager.GetShipCount();
            uint32_t guard = 0;
            for (uint16_t sh = cv->firstShip; sh < count && guard++ < count;
                 sh = g_FleetManager.GetShip(sh)->next) {
                const uint16_t o = g_FleetManager.GetShip(sh)->owner;
                bool known = false;
                // Each owner is entered once, otherwise he would get a report for every ship he
                // has here.
                for (const Party& p : parties)
                    known = known || p.owner == o;
                // These owners took no part themselves, so they are marked as computer and receive
                // the report as a letter, not as a box.
                if (!known) parties.push_back({o, 1, s});
            }
        }
    }
    // One line per ship, in the list of the side it began on.
    std::string lines[2], capturedLines[2];
    uint32_t listed[2] = {}, survivors[2] = {}, surrendered[2] = {}, sunk[2] = {}, captured[2] = {},
             plundered[2] = {};
    for (uint8_t s = 0; s < 2; ++s) {
        uint32_t guard = 0;
        for (uint16_t n = SideHead(s); n != SCENE_NONE && n < nextSlot.size() && guard++ < nextSlot.size();
             n = nextSlot[n]) {
            const CShipActor* a = GetActor(n);
            const CShip* ship = a ? a->Ship() : nullptr;
            // A ship without maximum condition would divide by zero in the percentage; it is left
            // out of the counts too.
            if (!ship || ship->maxCondition == 0) continue;
            // Boarding moves a captured ship into the captor's list, so the list does not tell
            // where it began; startSide does.
            const uint8_t origin = static_cast<uint8_t>(participantSide[a->startSide] & 1);
            const std::string head = std::string(kLineType[ship->type & 3]) + " " + Name(*ship);
            const std::string pct =
                std::to_string(static_cast<int64_t>(ship->condition) * 100 / ship->maxCondition) + "%";
            // Per mille added to the capture chance for this ship: 50 as a rule, 100 if sunk, 200
            // if captured.
            uint16_t weight = 50;
            ++listed[origin];
            // Sinking is tested first, so a ship that was captured and then sank counts as sunk.
            if (a->flags & ACTOR_SINKING) {
                lines[origin] += head + ": sunk\n";
                ++sunk[origin];
                weight = 100;
            } else if ((participantSide[a->side] & 1) != origin) {
                lines[origin] += head + ": " + pct + ", captured\n";
                capturedLines[origin] += head + ": " + pct + "\n";
                ++captured[origin];
                weight = 200;
            } else {
                if (a->flags & ACTOR_GONE) {
                    lines[origin] += head + ": " + pct + ", fled\n";
                } else if (a->flags & ACTOR_PLUNDERED) {
                    lines[origin] += head + ": " + pct + ", plundered\n";
                    ++plundered[origin];
                } else {
                    lines[origin] += head + ": " + pct + "\n";
                }
                ++survivors[origin];
                // Counted among the survivors only, so surrendered can never exceed survivors and
                // the subtraction below does not wrap.
                if (a->flags & (ACTOR_SURRENDERED | ACTOR_PLUNDERED)) ++surrendered[origin];
            }
            // Counts when the ship's opponents alone are pirates. Two sunk and one captured raise
            // the chance from 0 to 100, 190 and 352.
            if (pirateSides == (origin == 0 ? 2 : 1)) RaiseCaptureChance(weight);
        }
    }
    const uint8_t beaten = static_cast<uint8_t>(w ^ 1);
    std::string result[2];
    // The loser has escaped if more than half of his ships are left without having surrendered: 3
    // of 5 is enough, 2 of 4 is not.
    const bool escaped = 2 * (survivors[beaten] - surrendered[beaten]) > listed[beaten];
    if (w == 0) {
        result[0] = escaped ? "Your enemy escaped!" : "Your attack was successful!";
        result[1] = escaped ? "You were defeated by the attacker, but managed to escape!"
                            : "You lost the sea battle!";
    } else {
        result[0] = escaped ? "Your attack was a failure! Your ships were defeated and had to flee!"
                            : "Your attack was a total failure! You lost the sea battle!";
        result[1] = escaped ? "You have put the attackers to flight!" : "You have defeated the enemy!";
    }
    std::string report[2];
    for (uint8_t s = 0; s < 2; ++s) {
        const uint8_t o = static_cast<uint8_t>(s ^ 1);
        report[s] = "\\l\\f1_" + result[s] + "\n\n\\f0_Own ships:\n\\f1_" + lines[s];
        // Captured ships were recorded under the side they came from, so the captor finds them in
        // the other side's list. They also appear among the enemy ships below.
        if (!capturedLines[o].empty()) report[s] += "\n\\f0_Captured ships:\n\\f1_" + capturedLines[o];
        report[s] += "\n\\f0_Enemy ships:\n\\f1_" + lines[o];
    }
    const uint16_t local = g_Session.localMerchantIndex;
    if (listed[0] > 0) {
        for (const Party& p : parties) {
            if (p.owner >= g_World.merchantCount) continue;
            if (p.computer) {
                const CMerchant* m = g_World.GetMerchant(p.owner);
                PlayerMessage letter;
                letter.type = BRIEFSINN_SEESCHLACHTTEXT;
                letter.subject = m ? m->homeTown : 0;
                LetterBlocks blocks;
                blocks.text.assign(report[p.side & 1].begin(), report[p.side & 1].end());
                // The text block is passed on as bytes and needs its own terminating zero.
                blocks.text.push_back(0);
                g_MessageQueue.Post(p.owner, letter, &blocks);
            } else if (p.owner == local && lastEventKind != 2) {
                const bool won = (p.side & 1) == w;
                const CShipActor* X = GetActor(lastEventActor);
                const CShip* xs = X ? X->Ship() : nullptr;
                std::string body;
                if (lastEventKind == 0 && xs) {
                    if (won && w == 0) {
                        const bool pirateX = (pirateSides & 2) != 0;
                        const std::string of =
                            pirateX
                                ? (xs->owner == MERCHANT_NONE && pirateFirstName != 255
                                       ? "of the pirate " + Txt(g_NameLists.GetFirstName(pirateFirstName)) +
                                             " " + Txt(g_NameLists.GetFamilyName(pirateFamilyName))
                                       : "of the unknown pirate")
                                : TitledName(xs->owner, "of the", true);
                        body = std::string(kCapType[xs->type & 3]) + " " + of + " has fled.";
                    } else if (won) {
                        const bool pirateX = (pirateSides & 1) != 0;
                        const std::string who =
                            pirateX ? (xs->owner == MERCHANT_NONE && pirateFirstName != 255
                                           ? "The pirate " + Txt(g_NameLists.GetFirstName(pirateFirstName)) +
                                                 " " + Txt(g_NameLists.GetFamilyName(pirateFamilyName))
                                           : "The unknown pirate")
                                    : TitledName(xs->owner, "The", false);
                        body =
                            who + " has fled with " + kPossessiveType[xs->type & 3] + " like a cowardly dog.";
                    } else if (w == 1 && !(pirateSides & 2)) {
                        body = "Full of courage you sailed away from " + MerchantFirstName(sideOwner[1]) +
                               " " + MerchantFamilyName(sideOwner[1]) + ".";
                    } else {
                        body = "Using the wind conditions in the best possible way, you brought yourself to "
                               "safety.";
                    }
                } else if (lastEventKind == 1 && xs) {
                    const bool pirateBeaten = (pirateSides >> beaten) & 1,
                               pirateWinner = (pirateSides >> w) & 1;
                    const std::string pirateName = Txt(g_NameLists.GetFirstName(pirateFirstName)) + " " +
                                                   Txt(g_NameLists.GetFamilyName(pirateFamilyName));
                    if (won)
                        body = "You have beaten " +
                               (pirateBeaten ? (xs->owner == MERCHANT_NONE && pirateFirstName != 255 &&
                                                        pirateFamilyName != 255
                                                    ? "the pirate " + pirateName
                                                    : std::string("the unknown pirate"))
                                             : TitledName(sideOwner[beaten], "the", false)) +
                               ".";
                    else
                        body = (pirateWinner ? (sideOwner[w] == BATTLE_OWNER_PIRATES && pirateFirstName != 255
                                                    ? "The pirate " + pirateName
                                                    : std::string("The unknown pirate"))
                                             : TitledName(sideOwner[w], "The", false)) +
                               " has beaten you.";
                }
                // Without a sentence for this event, infoText keeps its earlier content and the
                // box shows that.
                if (!body.empty()) infoText = "\\c\\f3_Sea battle\n\n\\l\\f1_" + body;
                infoBox = BattleTextBox{};
                infoBox.text = infoText;
                OpenBox();
            }
        }
    }
    // The pirates' boast.
    uint32_t lost = listed[beaten] - survivors[beaten];
    const uint16_t beatenOwner = sideOwner[beaten];
    const CMerchant* bm = g_World.GetMerchant(beatenOwner);
    const bool announce =
        static_cast<int64_t>(g_World.tick) > static_cast<int64_t>(g_BattleTable.lastVideoTick) + 7680 ||
        (bm && bm->aiKind == 0);
    // If ships merely surrendered, 255 takes the place of a number, so that the boast below is
    // still sent. This needs the time since the last boast, or a beaten merchant whose aiKind is
    // 0.
    if (lost == 0 && announce && surrendered[beaten] > 0) lost = 255;
    if (sideOwner[w] == BATTLE_OWNER_PIRATES && lost > 0) {
        const CConvoy* cv = g_FleetManager.GetConvoy(convoy[w]);
        const CShip* leader = cv ? g_FleetManager.GetShip(cv->leader) : nullptr;
        // The letter speaks for a particular pirate, so his ship must be afloat and have a
        // captain.
        if (leader && leader->condition > 0 && g_FleetManager.GetPerson(leader->captain)) {
            PlayerMessage letter;
            letter.type = BRIEFSINN_SEESCHLACHTINFO;
            letter.subject = bm ? bm->homeTown : 0;
            if (bm) {
                letter.SetU8(8, bm->male);
                letter.SetU8(9, bm->GetRank());
                letter.SetU8(10, bm->homeTown < MERCHANT_TOWNS ? bm->careerStage[bm->homeTown] : 0);
                letter.SetU8(11, bm->firstName);
                letter.SetU8(12, bm->familyName);
            }
            letter.SetU8(13, pirateFirstName);
            letter.SetU8(14, pirateFamilyName);
            letter.SetU8(15, static_cast<uint8_t>(lost > 255 ? 255 : lost));
            g_MessageQueue.Post(-2, letter);
            // The video is this machine's business, but the 30-day test decides a letter on every
            // machine, so the time of the boast is kept alike everywhere.
            g_BattleTable.lastVideoTick = static_cast<int32_t>(g_World.tick);
            if (beatenOwner != g_Session.localMerchantIndex) ViewNotify().EventVideo(20, pirateFamilyName, 0);
        }
    }
    // Each side is told what the other one lost, which is why the indexes are crossed.
    if (sideOwner[0] != BATTLE_OWNER_PIRATES && (sunk[1] || captured[1] || plundered[1]))
        PostLoss(sideOwner[0], sideOwner[1], static_cast<uint16_t>(sunk[1]),
                 static_cast<uint16_t>(captured[1]), static_cast<uint16_t>(plundered[1]));
    if (sideOwner[1] != BATTLE_OWNER_PIRATES && (sunk[0] || captured[0] || plundered[0]))
        PostLoss(sideOwner[1], sideOwner[0], static_cast<uint16_t>(sunk[0]),
                 static_cast<uint16_t>(captured[0]), static_cast<uint16_t>(plundered[0]));
    winnerSide = w;
    followUpShip = F;
    over = 1;
    // The destructor settles the battle only once this has run down to 0; until then the result
    // stays on view. Fast mode waits a single step.
    decisionCountdown[0] = fastMode ? 1 : 250;
}

// Hands back the clock, the map marker and the view, then settles the result. Settle reads the
// actors and convoys of this battle, so it must run before Clear.
CSeaBattle::~CSeaBattle() {
    if (infoBoxOpen) g_BattleTable.battleBoxOpen = 0;
    if (g_Session.localPlayerId <= 0) {
        bool steered = false;
        for (uint8_t i = 0; i < participantCount; ++i)
            steered = steered || !computerControlled[participantSide[i] & 1];
        // The clock is restored if at least one participant's side was not computer controlled.
        if (steered) g_BattleTable.RestoreClock(false);
    }
    ViewNotify().BattleMarkerRemoved(slot);
    ReleaseOverlaySprites();
    if (g_BattleTable.shownBattle == slot) {
        g_BattleTable.shownBattle = BATTLE_NONE;
        ViewNotify().LeaveSeaBattleView();
    }
    // A battle that failed to load, or is deleted before its countdown has run out, leaves the
    // fleet untouched.
    if (!loadFailed && over && decisionCountdown[0] == 0) Settle();
    projectiles.clear();
    selection.clear();
    Clear();
}

// Either passes the battle on to a follow-up or books its result with the fleet: sightings, the
// roll against the pirates' backer, then the outcome for each convoy.
void CSeaBattle::Settle() {
    if (followUpShip != 0xFFFF && followUpShip < g_FleetManager.GetShipCount()) {
        const CShipActor* first = GetActor(firstActor);
        const CShip* follow = g_FleetManager.GetShip(followUpShip);
        if (first && follow) {
            const uint8_t next = g_BattleTable.CreateBattle();
            if (CSeaBattle* nb = g_BattleTable.GetBattle(next)) {
                // The collected chance and level go along, so the roll below takes place once, at
                // the end of the last battle in the chain.
                nb->captureWord = captureWord;
                nb->Start(static_cast<uint16_t>(first->motion.shipIndex), followUpShip, 1,
                          follow->owner == sideOwner[1] ? 1 : 0);
            }
            // Sightings and results are left to the follow-up battle as well.
            return;
        }
    }
    const bool convoy0 = g_FleetManager.GetConvoy(convoy[0]) != nullptr;
    bool convoy1 = g_FleetManager.GetConvoy(convoy[1]) != nullptr;
    if (convoy0 && convoy1) g_BattleTable.AddConvoySightings(convoy[0], convoy[1]);
    // The roll whether the merchant behind the pirates is charged; only when one side alone
    // sailed under the pirate flag.
    if (pirateSides == 1 || pirateSides == 2) {
        const uint8_t pirate = pirateSides == 1 ? 0 : 1;
        // A chance of 280 succeeds for the draws 0 to 279; 0 never succeeds and 1000 always does.
        if (NextRandom() % 1000 < CaptureChance()) {
            const uint16_t value = static_cast<uint16_t>(NextRandom());
            // The event is entered for the pirate convoy and names the owner of the opposing side.
            g_FleetManager.ScheduleConvoyEvent(convoy[pirate], static_cast<uint8_t>(sideOwner[pirate ^ 1]),
                                               value, CaptureLevel());
        }
    }
    // A blockade fleet is settled by its event; it counts as having no convoy from here on.
    if (convoy1 && g_FleetManager.GetConvoy(convoy[1])->state == 9) {
        g_FleetManager.UpdateConvoyEventAfterBattle(convoy[1], winnerSide == 0);
        // Clearing the flag keeps ApplyBattleResult from handling this convoy a second time, and
        // side 0 is then settled with MERCHANT_NONE as its opponent.
        convoy1 = false;
    }
    const uint8_t owner0 = static_cast<uint8_t>(sideOwner[0]);
    const uint8_t owner1 = static_cast<uint8_t>(sideOwner[1]);
    if (convoy0) g_FleetManager.ApplyBattleResult(convoy[0], false, convoy1 ? owner1 : MERCHANT_NONE);
    if (convoy1) g_FleetManager.ApplyBattleResult(convoy[1], false, convoy0 ? owner0 : MERCHANT_NONE);
}
