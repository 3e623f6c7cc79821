// The end of a battle before a town or at a nest: the plunder, the letters, the result texts,
// the player's message, and the settlement with the fleet when the battle is deleted.
#include <algorithm>
#include <cstring>

#include "commands/Session.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetManager.h"
#include "fleet/PrinceRelations.h"
#include "seabattle/BattleTable.h"
#include "seabattle/Projectile.h"
#include "seabattle/ShipActor.h"
#include "seabattle/TownBattle.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Indexed by the ship's type masked with 3, so the order must match the type values and there must
// be exactly four entries.
const char* const kTypeName[4] = {"snaikka", "crayer", "cog", "hulk"};

// Building a std::string from a null pointer is undefined, so a name lookup that yields null
// becomes an empty string here.
std::string Safe(const char* s) {
    return s ? s : "";
}
// Null for any owner code that is no merchant index, so every caller has to test the result before
// using it.
CMerchant* MerchantOf(uint16_t owner) {
    return owner < g_World.merchantCount ? g_World.GetMerchant(owner) : nullptr;
}
// The home town is checked before it indexes careerStage; no merchant, or a home town outside the
// merchant towns, counts as stage 0.
uint8_t CareerAtHome(const CMerchant* m) {
    return m && m->homeTown < MERCHANT_TOWNS ? m->careerStage[m->homeTown] : 0;
}
// Fills in type and subject and then posts, so the caller must have written the payload bytes
// beforehand.
void Post(int32_t to, uint8_t type, uint8_t subject, PlayerMessage& letter) {
    letter.type = type;
    letter.subject = subject;
    g_MessageQueue.Post(to, letter);
}

} // namespace

// Ends the battle for winning side w, where 0 is the attacker and 1 the defender. It adds the
// remaining owners, pays the plunder, builds one text per side, delivers the texts and starts the
// closing countdown. A countdown already between 1 and 0xEFFF means the end is under way, and
// returning then keeps plunder and letters from being issued twice.
void CShownSeaBattle::Finish(uint8_t w) {
    if (decisionCountdown[0] >= 1 && decisionCountdown[0] <= 0xEFFF) return;
    const bool nest = IsNest();
    CTown* town = nest ? nullptr : g_World.GetTown(location);
    if (town) town->flags &= ~TOWN_SEA_BATTLE;
    // Kept in the object because SettleTownBattle reads it when the battle is deleted.
    winnerSide = w;
    CFleetManager& fm = g_FleetManager;

    // Extra owners of the attacking convoy.
    uint8_t n = participantCount;
    if (const CConvoy* cv = fm.GetConvoy(convoy[0]); cv && fm.GetShip(cv->firstShip)) {
        // Bounds the walk by the number of ships, so a chain that loops back on itself still ends.
        uint32_t guard = 0;
        for (uint16_t sh = cv->firstShip; sh < fm.GetShipCount() && guard++ < fm.GetShipCount();
             sh = fm.GetShip(sh)->next) {
            const uint8_t owner = fm.GetShip(sh)->owner;
            bool known = false;
            // The search runs up to the growing n, so an owner added a moment ago is found too.
            // With owners 3 and 9 entered and ships of 3, 5, 5 in the convoy, only one entry for 5
            // is added, at index 2.
            for (uint8_t k = 0; k < n; ++k)
                known = known || sideOwner[k] == owner;
            if (known || n >= BATTLE_MAX_PARTICIPANTS) continue;
            sideOwner[n] = owner;
            // Sends this owner down the letter branch of the delivery loop below; the on-screen
            // message is only for the first two participants. The count n is local, so
            // participantCount keeps its value.
            computerControlled[n] = 1;
            participantSide[n] = 0;
            ++n;
        }
    }

    CMerchant* owner0 = MerchantOf(sideOwner[0]);
    CMerchant* owner1 = MerchantOf(sideOwner[1]);
    // The outrigger's merchant answers for a flight that let the town fall.
    if (!nest && w == 0 && shipCount[1] > 0 && sideOwner[1] != BATTLE_OWNER_PIRATES && owner1) {
        // One ship of the defender's list that has left the battle is enough to count as flight,
        // however the others fared.
        bool fled = false;
        for (uint16_t k = firstActorSide1; k != SCENE_NONE && k < nextSlot.size(); k = nextSlot[k])
            if (const CShipActor* a = GetActor(k); a && (a->flags & ACTOR_GONE)) fled = true;
        if (fled) {
            PlayerMessage letter;
            letter.SetU16(8, owner1->male); // not 0: a man
            letter.SetU16(10, owner1->firstName);
            letter.SetU16(12, owner1->familyName);
            Post(sideOwner[1], BRIEFSINN_AUSLIEGERSHIP, location, letter);
            owner1->LoseReputationForAttack(location);
        }
    }

    const std::string townName = TownNameText(location);
    const std::string pirateFirst = Safe(g_NameLists.GetFirstName(pirateFirstName));
    const std::string pirateFamily = Safe(g_NameLists.GetFamilyName(pirateFamilyName));
    // Stays 0 when the attack is beaten off, and plunderAmount then records 0 as well.
    uint32_t amount = 0;
    if (w == 0) {
        if (!nest) {
            uint16_t count = 0;
            // The tests before PlunderTown guard the array access; the call itself fills amount.
            // On failure captureWord is cleared, which later selects the message that nothing was
            // left to plunder.
            const bool ok = g_World.princeRelations && location < g_World.townCount &&
                            g_World.princeRelations[location].PlunderTown(amount, count, convoy[0]);
            if (ok)
                RaiseCaptureLevel(15);
            else
                captureWord = 0;
            const CConvoy* cv = fm.GetConvoy(convoy[0]);
            // If the attacking convoy no longer exists, the battle's own record of its first ship
            // serves to find who receives the plunder.
            const CShip* first =
                cv ? fm.GetShip(cv->firstShip) : fm.GetShip(static_cast<uint16_t>(firstShip[0]));
            // The money goes to the owner of the convoy's first ship, who need not be
            // sideOwner[0]. The clamp keeps an amount above INT32_MAX from turning negative in the
            // signed parameter.
            if (CMerchant* m = first ? MerchantOf(first->owner) : nullptr)
                m->TakePlunder(static_cast<int32_t>(std::min<uint32_t>(amount, INT32_MAX)));
            PlayerMessage letter;
            letter.SetU32(8, amount);
            // One byte holds the rank in the high half and the career stage in the low half: rank
            // 3 with stage 2 gives 3 * 16 + 2 = 50. Without a defending merchant it is 0 and the
            // name bytes are 255.
            letter.SetU8(12,
                         owner1 ? static_cast<uint8_t>(CareerAtHome(owner1) + owner1->GetRank() * 16) : 0);
            letter.SetU8(13, owner1 ? owner1->firstName : 255);
            letter.SetU8(14, owner1 ? owner1->familyName : 255);
            letter.SetU8(15, first ? first->owner : 255);
            Post(-2, BRIEFSINN_SEEBELAG_VERL, location, letter);
        } else {
            // Nests count down from location 254: 254 is slot 0, 253 is slot 1. The bound and the
            // null test leave record empty if the slot has no nest, and the plunder is then 0.
            const uint8_t ns = static_cast<uint8_t>(254 - location);
            const CPirateNest* record = ns < PIRATE_NEST_SLOTS ? fm.townAttacks[ns].get() : nullptr;
            const uint32_t m = record ? record->hoard : 0;
            // Between two and just under three times the hoard, times 50: a hoard of 10 gives 20
            // to 29, so 1000 to 1450. An empty hoard skips the draw, since a remainder by zero is
            // undefined.
            amount = m ? (NextRandom() % m + 2 * m) * 50 : 0;
            // The letter is filed under the attacker's home town, or under the alderman's seat if
            // no merchant led the attack.
            uint8_t subject = g_World.aldermanSeatTown;
            if (owner0) {
                owner0->TakePlunder(static_cast<int32_t>(std::min<uint32_t>(amount, INT32_MAX)));
                subject = owner0->homeTown;
            }
            PlayerMessage letter;
            // The top byte of this field carries the pirate's first name, which leaves the lower
            // 24 bits for the amount. Amount 1200 with name 5 is stored as 5 * 16777216 + 1200.
            letter.SetU32(8, amount + (uint32_t{pirateFirstName} << 24));
            // Same packing as in the town's letter with 0x80 added, so rank 3 with stage 2 becomes
            // 128 + 48 + 2 = 178. The rank must stay below 8 to leave that bit alone.
            letter.SetU8(12, owner0
                                 ? static_cast<uint8_t>(0x80 + owner0->GetRank() * 16 + CareerAtHome(owner0))
                                 : 0x80);
            letter.SetU8(13, owner0 ? owner0->firstName : 255);
            letter.SetU8(14, owner0 ? owner0->familyName : 255);
            letter.SetU8(15, pirateFamilyName);
            Post(-2, BRIEFSINN_SEEBELAG_VERL, subject, letter);
        }
    } else if (lastEventKind != 3) {
        // The town names its outrigger's merchant, the hideout the merchant who attacked it.
        const CMerchant* named = nest ? owner0 : owner1;
        // With no merchant to name, rank and stage are 0, both names are 255 and the merchant
        // field keeps its default.
        AttackBeatenOffLetter beaten;
        beaten.rank = named ? named->GetRank() : 0;
        beaten.stage = CareerAtHome(named);
        beaten.first = named ? named->firstName : 255;
        beaten.family = named ? named->familyName : 255;
        if (named) beaten.merchant = static_cast<uint8_t>(sideOwner[nest ? 0 : 1]);
        if (nest) {
            beaten.pirateFirst = pirateFirstName;
            beaten.pirateFamily = pirateFamilyName;
            beaten.hideout = 1;
        }
        PlayerMessage letter;
        beaten.WriteTo(letter);
        Post(-2, BRIEFSINN_SEEBELAG_SIEG, nest ? (owner0 ? owner0->homeTown : 255) : location, letter);
    }
    plunderAmount = amount;

    // Ship lists.
    std::string L[2], C[2];
    // a0 counts the ships that started on the attacking side, f0 those of them neither sunk nor
    // captured; together they decide below between flight and total defeat.
    uint32_t a0 = 0, f0 = 0;
    for (uint8_t s = 0; s < 2; ++s) {
        // Walk both lists: a captured ship sits in its taker's list now.
        for (uint16_t k = SideHead(s); k != SCENE_NONE && k < nextSlot.size(); k = nextSlot[k]) {
            const CShipActor* a = GetActor(k);
            const CShip* ship = a ? a->Ship() : nullptr;
            if (!ship) continue;
            // startSide and side are participant indices; participantSide maps them to the two
            // sides, and the mask keeps the result a valid index into L and C.
            const uint8_t started = static_cast<uint8_t>(participantSide[a->startSide] & 1);
            const uint8_t now = static_cast<uint8_t>(participantSide[a->side] & 1);
            const std::string type = kTypeName[ship->type & 3];
            // The name may fill its whole field without a terminator, so its length is bounded by
            // the field size.
            const std::string name(ship->name, strnlen(ship->name, SHIP_NAME_SIZE));
            // Widened to 64 bits so that the multiplication by 100 cannot overflow; the division
            // truncates, so 250 of 300 shows as 83%. A maximum of zero gives 0 instead of a
            // division by zero.
            const int32_t p = ship->maxCondition > 0
                                  ? static_cast<int32_t>(int64_t{ship->condition} * 100 / ship->maxCondition)
                                  : 0;
            const std::string pct = std::to_string(p) + "%";
            const bool sunk = a->flags & ACTOR_SINKING, taken = now != started;
            if (started == 0) {
                ++a0;
                if (!sunk && !taken) ++f0;
            }
            // The order of the tests matters: a ship that was captured and then sank is listed
            // only as sunk and does not appear among the taker's captures.
            if (sunk)
                L[started] += type + " " + name + ": sunk\n";
            else if (taken) {
                // A captured ship is listed twice, under the side it started on and among the
                // captures of the side that holds it now.
                L[started] += type + " " + name + ": " + pct + ", captured\n";
                C[now] += type + " " + name + ": " + pct + "\n";
            } else if (a->flags & ACTOR_GONE)
                L[started] += type + " " + name + ": " + pct + ", fled\n";
            else
                L[started] += type + " " + name + ": " + pct + "\n";
        }
    }
    const std::string amountText = std::to_string(amount);
    std::string T0, T1;
    // T0 addresses the attackers, T1 the defenders. At a nest T1 gets no headline and consists of
    // the ship lists alone.
    if (w == 0) {
        if (!nest) {
            T0 = lastEventKind == 3 ? "\\l\\f1_The town of " + townName +
                                          " was not defended so you could therefore rob the city's bank of " +
                                          amountText + "\\C without much effort."
                                    : "\\l\\f1_You have broken through the defence of " + townName +
                                          " and relieved the city's bank of " + amountText + "\\C.\n";
            T1 = "\\l\\f1_The pirates have beaten you and plundered the town of " + townName + ".\n";
        } else {
            T0 = "\\l\\f1_You reduced the hideaway of the pirate " + pirateFirst + " " + pirateFamily +
                 " to wreck and ruin and have liberated " + amountText + "\\C.\n";
        }
    } else {
        // More than half of the attacking ships must be left for the failure to read as a flight:
        // 3 of 5 is enough (6 > 5), 2 of 4 is not (4 > 4).
        const bool fled = 2 * f0 > a0;
        if (!nest) {
            T0 = fled ? "\\l\\f1_Your attack on " + townName +
                            " was a failure! Your ships were defeated and had to flee.\n"
                      : "\\l\\f1_Your attack on " + townName +
                            " was a total failure! The town was too well defended.\n";
            T1 = fled ? "\\l\\f1_You have protected the town of " + townName +
                            " by putting the attackers to flight.\n"
                      : "\\l\\f1_You have beaten the attackers and saved the town of " + townName +
                            " from plunder.\n";
        } else {
            T0 = fled ? "\\l\\f1_Your attack on the pirate " + pirateFirst + " " + pirateFamily +
                            " hideout has failed! Your ships were inferior and had to flee.\n"
                      : "\\l\\f1_Your attack on the pirate " + pirateFirst + " " + pirateFamily +
                            " hideout was an abject failure! The town was too well defended.\n";
        }
    }
    auto lists = [](const std::string& own, const std::string& captured, const std::string& enemy) {
        std::string t = "\n\\f0_Own ships:\n\\f1_" + own;
        if (!captured.empty()) t += "\n\\f0_Captured ships:\n\\f1_" + captured;
        return t + "\n\\f0_Enemy ships:\n\\f1_" + enemy;
    };
    // Each side's own list is the other's enemy list, so the arguments swap places between the two
    // calls.
    T0 += lists(L[0], C[0], L[1]);
    T1 += lists(L[1], C[1], L[0]);

    // Letters and the local player's message.
    const uint16_t local = g_Session.localMerchantIndex;
    for (uint8_t k = 0; k < n; ++k) {
        CMerchant* m = MerchantOf(sideOwner[k]);
        if (!m) continue;
        const uint8_t side = static_cast<uint8_t>(participantSide[k] & 1);
        // These owners get the whole text as a letter, whether or not they sit at this machine.
        if (computerControlled[k]) {
            const std::string& text = side == 0 ? T0 : T1;
            LetterBlocks blocks;
            blocks.text.assign(text.begin(), text.end());
            // The attached block ends with a zero byte that the length stored at offset 12 does
            // not count: a text of 300 characters travels as 301 bytes.
            blocks.text.push_back(0);
            PlayerMessage letter;
            letter.type = BRIEFSINN_SEESCHLACHTTEXT;
            letter.subject = nest ? m->homeTown : location;
            letter.SetU16(12, static_cast<uint16_t>(std::min<size_t>(text.size(), 0xFFFF)));
            g_MessageQueue.Post(sideOwner[k], letter, &blocks);
            continue;
        }
        if (k > 1) continue;
        const bool won = side == w;
        // A merchant who holds both sides would otherwise be told of victory and defeat at once;
        // only the winning side's message remains.
        if (sideOwner[0] == sideOwner[1] && !won) continue;
        // Only the local merchant's message is shown on this machine, and event kind 2 shows none.
        if (sideOwner[k] != local || lastEventKind == 2) continue;
        std::string msg;
        const std::string townHead = "\\c\\f3_Attack on town\n\n\\l\\f1_";
        const std::string nestHead = "\\c\\f3_Pirates' Nest\n\n\\l\\f1_";
        const std::string nestWon =
            nestHead + "You have reduced the pirates nest to ashes and have liberated " + amountText + "\\C.";
        if (won) {
            if (lastEventKind == 3) {
                // An undefended end won by side 1 has no message for the winner; the losing
                // attacker gets the captain's refusal below.
                if (w == 1) continue;
                if (nest)
                    msg = nestWon;
                else if (captureWord != 0)
                    msg = townHead +
                          "The town is not being defended and you can plunder the city's bank without "
                          "much ado. Your booty amounts to " +
                          amountText + "\\C.";
                else
                    msg = "\\c\\f3_Town Attacked\n\n\\l\\f1_The town has only recently been attacked and "
                          "there is "
                          "nothing left to plunder.";
            } else if (w == 0) {
                msg =
                    nest ? nestWon
                         : townHead +
                               "You have broken through the town's defence and relieved the city's bank of " +
                               amountText + "\\C.";
            } else {
                msg = townHead +
                      (lastEventKind == 0
                           ? "You have put the attackers to flight and have thereby saved the town."
                           : "You have beaten off the attackers and saved the town from plundering.");
            }
        } else if (lastEventKind == 3) {
            msg = townHead + "The captain refuses to attack a town without suitable armament.";
        } else if (w == 0) {
            // A loser when side 0 has won is the defender, so these texts speak of the outrigger;
            // event kind 0 separates flight from defeat here and in the next branch.
            msg = townHead + (lastEventKind == 0
                                  ? "You fled with your outrigger and left the town to its fate."
                                  : "You have lost your outrigger and can no longer protect the town.");
        } else if (lastEventKind == 0) {
            msg = nest ? nestHead + "The attack on the pirates hideaway has been scuppered by your flight."
                       : townHead + "Due to your flight, the attack on the town has failed.";
        } else {
            msg = nest
                      ? nestHead + "The Pirates were well prepared for your attack. You have failed."
                      : townHead +
                            "The town's defence was too well prepared for your attack. You failed miserably.";
        }
        ShowText(msg);
    }
    // Both values are conditions for the settlement in the destructor, which waits until the
    // countdown has come down to 0. Until then the nonzero countdown also turns away further calls
    // of Finish.
    over = 1;
    decisionCountdown[0] = fastMode ? 1 : 250;
}

CShownSeaBattle::~CShownSeaBattle() {
    // A battle deleted before its countdown has run out, or one that failed to load, leaves the
    // fleet untouched. The settlement has to run in this destructor, while reinforcementConvoys
    // and the other fields of this class still exist.
    if (!loadFailed && over && decisionCountdown[0] == 0) SettleTownBattle();
    // The town battle settles itself; the sea battle's own settlement has no part in it.
    loadFailed = true;
    selection.clear();
}

// Carries the outcome over to the fleet in a fixed order: wrecked nest ships, the possible convoy
// event, both main convoys, the reinforcements and finally the nest itself. A beaten nest loses
// each ship still in the defenders' list, and their condition must be zero before
// ApplyBattleResult deals with the convoys.
void CShownSeaBattle::SettleTownBattle() {
    CFleetManager& fm = g_FleetManager;
    const bool nest = IsNest();
    if (nest && winnerSide == 0)
        for (uint16_t k = firstActorSide1; k != SCENE_NONE && k < nextSlot.size(); k = nextSlot[k])
            if (const CShipActor* a = GetActor(k))
                if (CShip* s = a->Ship()) s->condition = 0;
    // CaptureChance is in thousandths, so 150 would mean 15%. The nest test comes first, so a nest
    // battle draws no random number here; moving the draws would change the shared random
    // sequence.
    if (!nest && NextRandom() % 1000 < CaptureChance()) {
        const uint16_t value = static_cast<uint16_t>(NextRandom());
        fm.ScheduleConvoyEvent(convoy[0], location, value, CaptureLevel());
    }
    const uint8_t owner0 = static_cast<uint8_t>(sideOwner[0]), owner1 = static_cast<uint8_t>(sideOwner[1]);
    // Each convoy is settled with the owner of the opposing side. The pirates' side is passed
    // over, as is a convoy that no longer exists.
    if (sideOwner[1] != BATTLE_OWNER_PIRATES && fm.GetConvoy(convoy[1]))
        fm.ApplyBattleResult(convoy[1], false, owner0);
    if (fm.GetConvoy(convoy[0])) fm.ApplyBattleResult(convoy[0], false, owner1);
    // A convoy that joined twice is settled once; the saved list keeps both entries.
    std::vector<uint16_t> done;
    for (uint16_t c : reinforcementConvoys) {
        // The attacker's main convoy was settled above and is skipped here. A list of 7, 9, 7
        // settles 7 and 9 once each.
        if (std::find(done.begin(), done.end(), c) != done.end() || c == convoy[0]) continue;
        done.push_back(c);
        const CConvoy* cv = fm.GetConvoy(c);
        if (!cv) continue;
        // The convoy's owner tells its side: one belonging to the attacker is settled against the
        // defender, and any other against the attacker.
        fm.ApplyBattleResult(c, false, cv->owner == sideOwner[0] ? owner1 : owner0);
    }
    // Runs after a won and a lost attack alike, once the convoys are settled; the slot is tested
    // again because the nest may be gone by now.
    if (nest) {
        const uint8_t ns = static_cast<uint8_t>(254 - location);
        if (ns < PIRATE_NEST_SLOTS && fm.townAttacks[ns]) fm.townAttacks[ns]->AfterHarbourBattle();
    }
}
