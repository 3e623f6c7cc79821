/*
 * Turns a stored message record into the finished letter a player reads: text with layout codes,
 * picture proportions, button captions, seal and map position. ComposeLetter resets the result,
 * writes the dated header and then hands the same text buffer to a composer chosen by letter type:
 * ComposeEarlyLetter for types below 60, ComposeLaterLetter for the rest. The early composer
 * dispatches to one small function per letter or pair of letters, which reads its values from the
 * payload or from a typed view of the message and appends sentences in reading order. Letters with
 * buttons, a seal or a map also write to the shared result. Some depend on more than their own
 * record, namely the local player, the world tables, the world clock or other letters in the
 * player's list.
 */
#include "sidemenus/LetterComposer.h"

#include <cstdio>

#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "sidemenus/LetterTexts.h"
#include "sidemenus/LetterWords.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/World.h"

using namespace letters;

namespace {

// Gives the number ComposeLetter writes between the "\f" code and the underscore that opens the
// header, so 1 becomes "\f1_". The listed types have a fixed answer, and the category decides for
// the others.
uint8_t HeaderFont(uint8_t type) {
    switch (type) {
    case 3:
    case 4:
    case 17:
    case 29:
    case 32:
    case 41:
    case 52:
    case 93:
    case 96:
    case 97:
    case 99:
        return 1;
    case 11:
    case 55:
        return 3;
    default: {
        // Reached only for types not listed above, so changing the category of a listed type does
        // not change its header. Categories 0 and 3 give 1, any other gives 3.
        const uint8_t category = GetLetterCategory(type);
        return category == 0 || category == 3 ? 1 : 3;
    }
    }
}

// Gives the proportion stored in ComposedLetter::aspect. A type without an entry gets 1.375, so a
// new letter needs a line here only if it departs from that.
float Aspect(uint8_t type) {
    switch (type) {
    case 3:
    case 4:
    case 17:
    case 94:
        return 0.75f;
    case 32:
        return 0.9f;
    case 99:
        return 0.85f;
    case 102:
        return 0.875f;
    // A map letter is mostly its picture: wide enough for it.
    case 70:
    case 110:
        return 0.75f;
    default:
        return 1.375f;
    }
}

// A charge of undermining the League, by the letter of a charge of conduct (10) or of any other (25).
constexpr const char* kUnderminingCharge = "\\dYou stand accused of taking part in a punishable offence, "
                                           "undermining the good of the Hanseatic League.";

// A date written as day, month (1..12), year, with month 0 meaning the first of January and a
// day just past its month the first of the next.
void NormalisedDate(uint32_t& day, uint32_t& month, uint32_t& year) {
    // Month 0 discards whatever day came with it and leaves the year as it is. It has to be
    // handled before the table lookup below, which would otherwise index with month - 1 of an
    // unsigned zero.
    if (month == 0) {
        day = 1;
        month = 1;
        return;
    }
    // The bound on month keeps the table index within 0..11. One day of excess is carried and no
    // more: 32 January becomes 1 February and 32 December 1300 becomes 1 January 1301, while 33
    // January stays as it is.
    if (month <= 12 && day == static_cast<uint32_t>(g_MonthLength[month - 1]) + 1u) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
}

// The newest letter of a type in the local player's list.
const PlayerMessage* NewestOfType(uint8_t type) {
    // The merchant table is indexed by the local player's number, so both the number and the table
    // are checked first. Callers get a null pointer here, just as when no letter of the type
    // exists.
    if (Me() >= g_World.merchantCount || !g_World.merchants) return nullptr;
    uint16_t i = g_World.merchants[Me()].letterListHead;
    // LETTER_NONE ends the chain. The counter caps the walk at one step more than the queue's
    // capacity, so links that form a loop cannot hang the game.
    for (uint32_t guard = 0; i != LETTER_NONE && guard <= g_MessageQueue.GetCapacity(); ++guard) {
        const PlayerMessage* m = g_MessageQueue.GetMessage(i);
        if (!m) break;
        // The first match is returned, which is the newest one only as long as the list is kept
        // with new letters at its head.
        if (m->type == type) return m;
        i = m->next;
    }
    return nullptr;
}

// Writes the word of each good whose bit is set among bits 0 to 15, lowest first, and ignores
// higher bits. Each word gets a leading space, so the caller's sentence needs none at its end.
// With commas, bits 0x5 give word 0, a comma and word 2; without them, a space alone separates the
// words.
void GoodsBits(uint32_t bits, Text& t, bool commas) {
    bool first = true;
    for (uint32_t n = 0; n < 16; ++n) {
        if (!(bits & (1u << n))) continue;
        if (commas && !first) t.Add(",");
        t.Add(" ");
        t.Add(GoodsWord(n));
        first = false;
    }
}

// Shared start of the three auction letters (44, 45 and 46). It stops right after the family name
// with the line still open, which is why those letters continue with a comma or blank line of
// their own.
void AuctionOpening(Text& t) {
    t.Add("\\cAuction in ");
    t.Add(MeMale() ? "\\lHonourable " : "\\lHonourable Lady ");
    t.Add(MeFirst());
    t.Add(" ");
    t.Add(MeFamily());
}

void Type0(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format(
        "The shipyard in %s has finished %s for you today. The ship is fully sea worthy at anchor in the "
        "harbour, you only have to hire the sailors yourself.",
        T(S), ShipA(p.w(1)));
}

void Type1(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // The percent sign is passed as a character argument, so it does not have to be escaped inside
    // the format text. Codes such as \\C reach the letter as a backslash and a letter, for the
    // layout to interpret.
    t.Format("The shipyard in %s is repairing %s for you. The actual condition amounts to %i%c. You will "
             "get a "
             "bill of %i\\C for the maintenance work.",
             T(S), ShipA(p.w(0)), p.w(1), '%', p.sd(1));
}

void Type2(const PlayerMessage& l, Text& t) {
    const uint8_t S = l.subject;
    const ShipRepairRefusedLetter refused = ShipRepairRefusedLetter::Of(l);
    // The cost doubles as the reason for the refusal. A positive cost means the owner could not
    // pay it; zero or less means the shipyard found nothing to repair, and no sum is printed.
    if (refused.cost > 0)
        t.Format("%s %s cannot be repaired. The shipyard management in %s has found out that you cannot  pay "
                 "the agreed price of %i\\C. Please arrange the required liquidity before placing  a new "
                 "order.",
                 ShipThe(refused.kind), SN(refused.shipName), T(S), refused.cost);
    else
        t.Format("%s %s cannot be repaired. The shipyard in %s could not find any damage and wish a pleasant "
                 "journey.",
                 ShipThe(refused.kind), SN(refused.shipName), T(S));
}

void Type3(const LetterContext& c, const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // The completion date comes from the context as ready text and may be null. An empty string
    // then takes its place, because a null pointer must not reach a %s.
    t.Format("The construction work on a building in %s was completed on %s.\n%s %s is ready for use by your "
             "trading office.",
             T(S), c.rowDate ? c.rowDate : "", "A new", BuildingWord(p.w(0)));
}

void Type4(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // One value selects both the captain's first and family name, unlike letters that carry the
    // two names as separate values.
    t.Format("Captain %s %s has just completed formalities with the Harbour Master in %s and taken up his "
             "duties on %s.\nHe is waiting for orders for the ship.",
             CaptFirst(p.w(0)), CaptFamily(p.w(0)), T(S), SHIP(p.w(1)).c_str());
}

void Type5(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format("The captain %s %s has hired a crew today. He is leaving in %s the %s, on which he last served.",
             CaptFirst(p.w(0)), CaptFamily(p.w(0)), T(S), SHIP(p.w(1)).c_str());
}

void Type7(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // The top bit of the value tells a convoy from a single ship, and the lower 15 bits go to the
    // name lookup. 0x8005 is therefore a convoy looked up with 5, and the mask must stay or the
    // flag would become part of the lookup.
    if (p.w(0) < 0x8000)
        t.Format("The %s has anchored in the harbour of %s today.\n", SN(p.w(0)), T(S));
    else
        t.Format("Your convoy under the leadership of %s went to anchor today in the harbour of %s.\n",
                 SN(p.w(0) & 0x7FFF), T(S));
    // The sign selects the sentence, and zero has one of its own. A loss is widened before it is
    // negated, so it prints as a positive sum and even the lowest 32-bit value can be negated
    // without overflow.
    if (p.sd(1) > 0)
        t.Format("The profit from the recent journeys amounted to %i\\C.", p.sd(1));
    else if (p.sd(1) < 0)
        t.Format("The loss from the recent journeys amounted to %i\\C.", -static_cast<int64_t>(p.sd(1)));
    else
        t.Add("No profit was made on the recent journeys.");
    t.Format("\n\\r\n%s %s", FN(p.b(3)), LN(p.b(2)));
}

// A harvest: the kontor owners hear it as their factors see it (8), the news as the town's talk (9).
void Harvest(const PlayerMessage& l, Text& t) {
    const uint8_t S = l.subject;
    const HarvestLetter harvest = HarvestLetter::Of(l);
    // The end of the season is tested first, so the good or bad flag counts only while a harvest
    // is beginning. The three texts take the same single argument, the town, and a new one has to
    // as well.
    if (l.type == 8)
        t.Format(!harvest.beginning ? "\\dThe harvest season around %s is over. The farms of the region are "
                                      "bringing in as much as in any other year again."
                 : harvest.bad      ? "\\dThe farmers around %s expect a bad harvest this year. The farms of "
                                      "the region will bring in far less grain, honey, wine and hemp than "
                                      "usual."
                                    : "\\dThe weather around %s points to a very good harvest this year. The "
                                      "farms of the region will bring in more grain, honey, wine and hemp "
                                      "than usual.",
                 T(S));
    else
        t.Add(HarvestNews(harvest, S));
}

// Announces a charge against the named person. Unlike most letters here it also sets the seal,
// using the town in which the letter is set.
void Type10(const Payload& p, Text& t, ComposedLetter& out) {
    const uint8_t S = p.letter.subject;
    t.Add(FN(p.w(0)));
    t.Add(" ");
    t.Add(LN(p.w(1)));
    t.Add("\n\nToday, you have been charged for the following reason:\n");
    // Only 5 to 8 have a reason text. With another value the letter still has its introduction and
    // closing sentence, with no reason between them. Code 8 shares its wording with the same code
    // in Type25.
    switch (p.w(2)) {
    case 5:
        t.Add("You have been seen behaving indecently.");
        break;
    case 6:
        t.Add("You are accused of heresy.");
        break;
    case 7:
        t.Add("You have stated that the world is round.");
        break;
    case 8:
        t.Add(kUnderminingCharge);
        break;
    default:
        break;
    }
    t.Add("\nWe will thoroughly examine this charge and inform you of the outcome of investigations as "
          "soon as "
          "possible.");
    out.sealTown = S;
}

// Reports a Hanseatic conference day in two parts: what was debated, then how the vote went. The
// first part depends on whether p.w(0) names a town, the second on a motion number and the two
// vote counts.
void Type11(const Payload& p, Text& t) {
    static const char* const reasons[7] = {"has imposed an import tax on some goods",
                                           "has imposed an extra tax on Hanseatic League businesses.",
                                           "has despatched groups of pirates against Hanseatic League ships.",
                                           "has despatched groups of pirates against Hanseatic League ships.",
                                           "has plundered Hanseatic League trading offices.",
                                           "has despatched groups of pirates against Hanseatic League ships.",
                                           "has plundered Hanseatic League Trading offices."};
    // The texts form pairs, the rejection at 2 * k and the acceptance at 2 * k + 1, so the order
    // of the rows is part of the lookup. The last row uses numbered placeholders because its
    // sentence names the votes before the town, while the arguments keep the order town, larger
    // count, smaller count.
    static const char* const votes[12] = {
        "The request for a pirate fleet was rejected by %u votes to %u.",
        "It was decided with %u votes to create a pirate fleet. There were %u votes against the motion of "
        "creating a fleet to do battle with the pirates.",
        "The request for a blockade was defeated by %u votes to %u.",
        "The decision to create a blockade of the town of %s was carried with %u votes. There were %u votes "
        "against this motion.",
        "The request for boycotting the town of %s was rejected by %u votes to %u.",
        "The motion for boycotting the town of %s was carried with %u votes. %u votes against this motion "
        "were "
        "recorded.",
        "A request to impose a large fine on %s was rejected by %u votes to %u.",
        "It was decided to impose a large fine on the town of %s by %u votes. A total of %u votes were "
        "recorded "
        "rejecting this idea.",
        "A request for imposing a moderate fine on %s was rejected by %u votes to %u.",
        "It was decided to impose a moderate fine on the town of %s with %u votes. There were %u votes "
        "objecting "
        "to this fine.",
        "The request for imposing a small fine on %s was rejected by %u votes to %u.",
        "A motion was carried by %2$u votes to impose a small fine on the town of %1$s. There were %3$u "
        "votes "
        "objecting to this fine."};
    const uint8_t S = p.letter.subject;
    // A valid town makes it the subject of the debate, together with a reason that is left empty
    // for a number outside the seven entries. Otherwise the debate is about the pirate fleet and
    // no accused town is named.
    if (IsTown(p.w(0)))
        t.Format(
            "\nHanseatic League conference day in %s.\n\\l\n\\dThe town of %s, which %s, was the subject of "
            "discussion in %s today.\n",
            T(S), T(p.w(0)), p.b(2) < 7 ? reasons[p.b(2)] : "", T(S));
    else
        t.Format("\nHanse Day in %s\n\\l\n\\d %s was debating the formation of a pirate fleet today.\n", T(S),
                 T(S));
    // The motion number picks the pair and the result picks the row. With motion 2, 3 votes for
    // and 7 against, carried is false, entry is 4 and the text reads "rejected by 7 votes to 3". A
    // tie counts as rejected, since carrying needs strictly more votes.
    const uint32_t k = p.b(3);
    const bool carried = p.w(2) > p.w(3);
    const uint32_t entry = 2 * k + (carried ? 1 : 0);
    const uint32_t first = carried ? p.w(2) : p.w(3);
    const uint32_t second = carried ? p.w(3) : p.w(2);
    // A motion number above 5 has no texts. The letter then ends after its opening paragraph.
    if (entry >= 12) return;
    // Rows 0 to 2 have no town placeholder, and rows 3 to 11 do. Moving or rewording a row has to
    // keep this boundary right, or a number would be read as a string pointer.
    if (entry >= 3)
        t.Format(votes[entry], T(p.w(0)), first, second);
    else
        t.Format(votes[entry], first, second);
}

// Builds one weekly statement from three ledgers: this letter supplies the taxes, and the newest
// wage and rent letters in the local player's list supply the rest. The text therefore depends on
// those other letters still being in the list when it is composed.
void Type17(const PlayerMessage& l, Text& t) {
    const PlayerMessage* costs = NewestOfType(BRIEFSINN_MONATSKOSTEN);
    const PlayerMessage* rents = NewestOfType(BRIEFSINN_MONATSMIETEN);
    const WeeklyLedgerLetter taxes = WeeklyLedgerLetter::Of(l);
    // When a letter is not found, a default ledger takes its place, so the null pointer is never
    // read.
    const WeeklyLedgerLetter wages = costs ? WeeklyLedgerLetter::Of(*costs) : WeeklyLedgerLetter{};
    const WeeklyLedgerLetter rent = rents ? WeeklyLedgerLetter::Of(*rents) : WeeklyLedgerLetter{};
    const uint32_t kontorWages = static_cast<uint32_t>(wages.first),
                   sailorWages = static_cast<uint32_t>(wages.second);
    const uint32_t rentTaken = static_cast<uint32_t>(rent.first),
                   rentPaid = static_cast<uint32_t>(rent.second);
    // From here on each sentence appears only if its amount is not zero, so a quiet week gives a
    // shorter letter.
    if (taxes.first)
        t.Format("Taxes for your trading offices and workshops last week amounted to %u\\C.\n",
                 static_cast<uint32_t>(taxes.first));
    if (kontorWages) t.Format("Wages cost of %u\\C have arisen in your trading offices.\n", kontorWages);
    if (rentPaid) t.Format("Rent of %u\\C for additionally rented warehouses has to be paid.\n", rentPaid);
    if (sailorWages) t.Format("The wage for your sailors amounted to %u\\C.\n", sailorWages);
    // The property tax comes from this letter's own ledger but is printed only along with rent
    // received. Without rent the tax is not mentioned.
    if (rentTaken)
        t.Format("You received rent of %u for your houses. Property tax of %u\\C was paid.", rentTaken,
                 static_cast<uint32_t>(taxes.second));
}

void Type18(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // The stored date may have month 0 or a day just past the month's end, so it is normalised
    // before printing. The helper changes the three locals in place and leaves the payload alone.
    uint32_t day = p.w(3), month = p.w(2), year = p.w(1);
    NormalisedDate(day, month, year);
    t.Format("A loan of %i\\C that you took out on %u-%u-%u is due in %s", static_cast<int16_t>(p.w(0)), day,
             month, year, T(S));
    t.Add(" today.\nThe loan has to be repaid within the next 10 days; otherwise, you run the risk of a "
          "seizure.");
}

void Type19(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // The kind of seizure decides which sum and place are named: 0 takes wealth, 1 goods in the
    // town, 2 goods aboard a ship. Only the last one uses p.w(0), for the ship's name. Another
    // value writes no sentence.
    switch (p.b(2)) {
    case 0:
        t.Format(
            "Because you have not repaid your debt in %s, Your wealth %u\\C will be seized.\nYour lender "
            "informed you, dutifully and early enough, about the threatening situation, the seizure is "
            "therefore legal and final.",
            T(S), p.d(1));
        break;
    case 1:
        t.Format("Because you are in arrears with your payments, goods in %s to the value of %u\\C will be "
                 "seized.\nYour lender informed you, dutifully and early enough, about the threatening "
                 "situation. The seizure is therefore legal and final.",
                 T(S), p.d(1));
        break;
    case 2:
        t.Format("Because you have not repaid your debt, in %s goods on your ship %s to the value of "
                 "%u\\C have "
                 "been seized.\nYour lender informed you, dutifully and early enough, about these "
                 "measures, the "
                 "seizure is therefore legal and final.",
                 T(S), SN(p.w(0)), p.d(1));
        break;
    default:
        break;
    }
    // Tested apart from the kind of seizure, so this remark can follow any of the texts above.
    if (p.b(3) == 0) t.Add("\n\nHowever, your debt could not be repaid by it.");
}

void Type20(const PlayerMessage& l, Text& t) {
    const uint8_t S = l.subject;
    const NewBuildCancelledLetter cancelled = NewBuildCancelledLetter::Of(l);
    const uint32_t day = cancelled.day;
    // Turns a month of 1..12 into the index 0..11 that the word lookup is given elsewhere here.
    // March is 3, and (3 + 11) % 12 gives 2. Adding 11 rather than subtracting 1 keeps month 0
    // from wrapping below zero; it becomes 11.
    const char* month = MonthShortWord((cancelled.month + 11u) % 12);
    const uint32_t year = cancelled.year;
    const char* ship = ShipA(cancelled.type);
    // A negative refund is the mark for a refused cancellation. Zero still counts as cancelled and
    // prints a repayment of 0.
    if (cancelled.refund < 0)
        t.Format(
            "Your order of %i. %s %i for %s in %s cannot be cancelled.\nThe ship is already being built.",
            day, month, year, ship, T(S));
    else
        t.Format("Your order of %i. %s %i for %s in %s was cancelled.\nAfter subtraction of a small fee, "
                 "%i\\C "
                 "was repaid to you. Unfortunately, the now not needed raw materials cannot be returned.",
                 day, month, year, ship, T(S), cancelled.refund);
}

// Reports a burglary from three values: the mask of goods, the amount destroyed and the share of
// gold. Goods count only if both the mask and the amount are set, which gives four outcomes: goods
// and gold, goods alone, gold alone, or nothing.
void Type21(const Payload& p, Text& t) {
    const char* first = FN(p.b(1));
    const char* family = LN(p.b(0));
    if (p.w(1) && p.w(2)) {
        if (p.w(3))
            t.Format(
                "The burglary at %s %s was extremely successful. Your share of the stolen gold amounts to "
                "%i\\C. Apart from that, %u\\B of the following goods was made unusable:",
                first, family, p.w(3), p.w(2));
        else
            t.Format(
                "The burglary at %s %s was successful. No gold could in fact be stolen, but I still managed, "
                "at any rate, to destroy a total of %u\\B of the following goods:",
                first, family, p.w(2));
        // Both sentences above end in a colon, and this list completes them. It has to stay after
        // either branch.
        GoodsBits(p.w(1), t, true);
    } else if (p.w(3)) {
        t.Format("The burglary at %s %s was successful. Your share of the stolen gold amounts to "
                 "%i\\C.\n\\r\\f5_X",
                 first, family, p.w(3));
    } else {
        t.Format(
            "The burglary at %s %s in fact went according to plan, but unfortunately there is nothing to be "
            "had there. Neither could any goods be destroyed.",
            first, family);
    }
}

void Type22(const Payload& p, Text& t) {
    t.Format("Just a bit of information: The burglary at %s %s did not, unfortunately, go according to plan. "
             "However, you can sleep in peace, nobody is aware of attempt.\n\\r\\f5_X",
             FN(p.w(0)), LN(p.w(1)));
}

void Type23(const PlayerMessage& l, Text& t) {
    const uint8_t S = l.subject;
    // The date packs the day into the low five bits and a count of months above them. A value of
    // 77 is 2 * 32 + 13, so day 13 and month index 2, March. The remainder by 12 wraps a deadline
    // into the next year, and the year itself is not printed.
    const TravellerLetter trip = TravellerLetter::Of(l);
    // The date counts months from January of the letter's year. A ship that is gone is named by no name
    // rather than by another ship's.
    t.Format(
        "Traveller from %s\n\n\\dTake me with your ship %s at the latest by %i. %s to %s. I will pay you "
        "%i\\C for doing so.",
        T(S), SHIP(trip.ship).c_str(), trip.date & 31, MonthShortWord((trip.date >> 5) % 12),
        T(trip.destination), trip.fare);
}

// Picks the traveller's farewell by how the journey went: in time, late, or too late for any
// payment. The third text has no placeholder for a sum, so the last argument goes unused there.
void Type24(const Payload& p, Text& t) {
    static const char* const texts[3] = {
        "Traveller from %s\n\n\\dMany thanks for the quick and safe transportation. I am most "
        "obliged.\nHere is "
        "the payment of %i\\C, as promised.",
        "Traveller from %s\n\n\\dThank you for the safe transportation. Unfortunately, I have arrived "
        "too "
        "late.\nInstead of the agreed sum, I can only pay you %i\\C.",
        "Traveller from %s\n\n\\dBecause of your slowness, I have missed an important appointment. I "
        "told you I "
        "was in hurry, didn't I? I should never have relied on you.\n\nFare thee well!"};
    // Two bits can hold 0 to 3 but there are three texts. The check keeps 3 from reading past the
    // table, and the letter body then stays empty.
    if ((p.b(0) & 3) < 3) t.Format(texts[p.b(0) & 3], T(p.w(2)), p.w(1));
}

void Type25(const PlayerMessage& l, Text& t) {
    // The letter names the accused, gives one paragraph for the kind of charge and closes with a
    // fixed sentence. Kinds without a case, such as 5 to 7, go straight from the name to the
    // closing.
    const ChargeLetter charge = ChargeLetter::Of(l);
    t.Add(FN(charge.accusedFirst));
    t.Add(" ");
    t.Add(LN(charge.accusedFamily));
    const uint32_t e = charge.kind;
    switch (e) {
    case 0:
        t.Add("\n\n\\dSevere charges have been made against you. The court will be provided with evidence "
              "that you "
              "met in ");
        t.Format("%s in the town of %s with lawless elements,", TAV(charge.town), T(charge.town));
        t.Add(" and obviously made criminal plans with them.");
        break;
    case 1:
        t.Add(
            "\n\n\\dYou are accused of recently committing a breach of the rules of the Hanseatic League by "
            "breaking the Boycott of ");
        t.Add(T(charge.town));
        t.Add(". Several traders observed you in this law-breaking deed.");
        break;
    case 2:
        t.Add("\\dSeveral witnesses have sworn that they recognised your ship ");
        // The extra value is used as a ship's name in this case and in kinds 9 to 15. In case 3
        // the injured party's two names are read through accessors of the charge instead.
        t.Add(SN(charge.extra));
        t.Add(" during the recent pirates attack, and that it was flying the pirate's flag.");
        break;
    case 3:
        t.Add("\n\n\\dA worthless scoundrel was taken into custody in ");
        t.Format("%s today, as he was breaking into the trading office of %s %s", T(charge.town),
                 FN(charge.InjuredFirst()), LN(charge.InjuredFamily()));
        t.Add("in pursuit of his criminal activities. Under careful questioning, he admitted the deed, and "
              "said, "
              "that you had paid him, to carry out this treacherous burglary.");
        break;
    case 4:
        t.Add(
            "\n\n\\dA capable trader recently succeeded in boarding a cowardly pirate ship and arrested the "
            "captain. At first, he did not admit anything, but couldn't hold out against our penetrating "
            "interrogation, and admitted it was your idea and with your support that he did this.");
        break;
    case 8:
        t.Add(kUnderminingCharge);
        break;
    case 9:
    case 10:
    case 11:
    case 12: {
        // The four kinds 9 to 12 share one sentence and differ in its ending. The index is e - 9,
        // so the rows must stay in the order of the case labels.
        static const char* const deeds[4] = {
            " with a pirate flag run up the mast and firing on Hanseatic League ships.",
            " with a pirate flag run up the mast and plundering Hanseatic League ships.",
            " with a pirate flag run up the mast and sinking Hanseatic League ships.",
            " with a pirate flag run up the mast and capturing Hanseatic League ships."};
        t.Add("\\dSeveral witnesses to a recent pirate attack, have sworn that they recognised your ship, ");
        t.Add(SN(charge.extra));
        t.Add(deeds[e - 9]);
        break;
    }
    case 13:
    case 14:
    case 15: {
        // Works like the table above for attacks on a town, with e - 13 as the index for kinds 13
        // to 15. A further kind needs both a case label and a row.
        static const char* const deeds[3] = {
            " displaying a pirate flag run up the mast.",
            " displaying a pirate flag run up the mast and firing on the town's defences.",
            " displaying a pirate flag run up the mast, breaching the town's defences and plundering the "
            "town's "
            "coffers."};
        t.Add("\\dSeveral witnesses to a recent pirate attack on ");
        t.Format("%s have sworn that they recognised your ship %s", T(charge.town), SN(charge.extra));
        t.Add(deeds[e - 13]);
        break;
    }
    default:
        break;
    }
    t.Add("\nWe will investigate this atrocious charge. Expect a message in the near future, which will "
          "inform you "
          "of the results of our investigations.");
}

void Type26(const PlayerMessage& l, Text& t) {
    const Payload p(l);
    const uint8_t S = l.subject;
    // The deadline packs the day in the low five bits and months above them, counted from January
    // of the letter's year. One year is 12 * 32 = 384. With 397 in a letter of 1300, the day is
    // 13, the month 12 % 12 + 1 = 1 and the year 1301, printed as 1-13-1301 because the month
    // comes first.
    const uint32_t day = p.w(3) & 31, month = (p.w(3) / 32) % 12 + 1, year = l.year + p.w(3) / 384u;
    // The remainder keeps the number of the good within 0..23 before it is used for the lookups
    // below.
    const uint32_t good = p.w(1) % 24;
    // The kind of good selects the unit code after the quantity, \\B or \\L. The arguments are the
    // same in both branches, so a change to one has to be made to the other.
    if (IsBarrelGood(good))
        t.Format(
            "\\dMany thanks for taking care of this small transport order for me.\nMeet at the latest by "
            "%u-%u-%u with %s %s in the %s in %s. Deliver %u\\B %s there and you will then get agreed "
            "payment.",
            month, day, year, FN(p.b(1)), LN(p.b(0)), TAV(S), T(S), p.w(2), GoodsWord(good));
    else
        t.Format(
            "\\dMany thanks for taking care of this small transport order for me.\nMeet at the latest by "
            "%u-%u-%u with %s %s in the %s in %s. Deliver %u\\L %s there and you will then get the "
            "agreed "
            "payment.",
            month, day, year, FN(p.b(1)), LN(p.b(0)), TAV(S), T(S), p.w(2), GoodsWord(good));
}

void Type27(const PlayerMessage& l, Text& t, ComposedLetter& out) {
    const Payload p(l);
    const ShipLostLetter lost = ShipLostLetter::Of(l);
    // A reserved family value marks a ship that sailed without a captain. It must be tested before
    // the names are looked up, as it is not a name.
    if (lost.captainFamily == ShipLostLetter::kNoCaptain)
        t.Format("What a tragic lost: %s %s sank in the floods today, taking %i sailors with it.",
                 ShipThe(lost.type), SN(lost.name), lost.crew);
    else
        t.Format(
            "What a tragic lost: %s %s sank in the floods today, taking %i sailors and the captain %s %s "
            "with it.",
            ShipThe(lost.type), SN(lost.name), lost.crew, FN(lost.captainFirst), LN(lost.captainFamily));
    // The map position is handed over only if p.w(0), read as a signed value, is above 3. Values
    // from 0x8000 up count as negative and give no map. Without this block the map fields keep the
    // defaults set by ComposeLetter.
    if (static_cast<int16_t>(p.w(0)) > 3) {
        out.centreMap = true;
        out.mapX = lost.x;
        out.mapY = lost.y;
    }
}

void Type29(Text& t) {
    t.Add("Your expedition has come to an end.");
}

// A trade offer as its maker sees it (30) and as its addressee does (31).
void TradeOfferLetter(const PlayerMessage& l, Text& t, ComposedLetter& out) {
    const Payload p(l);
    // p.w(3) is the addressee and p.w(2) the maker of the offer. Each is checked before its names
    // are looked up, and the salutation is left out if the addressee is not a merchant.
    if (IsMerchant(p.w(3)))
        t.Format(MerchMale(p.w(3)) ? "Dear Mr %s %s,%c%cI would like to make you an offer: %cI offer "
                                   : "Dear Miss %s %s,%c%cI would like to make you an offer: %cI offer ",
                 MerchFirst(p.w(3)), MerchFamily(p.w(3)), 10, 10, 10);
    // Without an offer table there is nothing to describe, and the letter goes on to the
    // signature. The buffer starts zeroed, so it is a valid empty string even if nothing is
    // written to it.
    if (g_World.offers) {
        char offer[1024] = {};
        g_World.DescribeTradeOffer(g_World.offers, p.d(0), p.w(2), p.w(3), offer, sizeof offer);
        t.Add(offer);
    }
    if (IsMerchant(p.w(2))) {
        t.Add("\n\n\\c");
        t.Format("Yours faithfully%c%c%c%s %s", 10, '\\', 'r', MerchFirst(p.w(2)), MerchFamily(p.w(2)));
        out.sealMerchant = p.b(4);
    }
    // The maker can withdraw the offer, while the addressee can accept or reject it. For the
    // addressee the seal is set even when the signature above was skipped; the maker's copy has a
    // seal only with a valid signature.
    if (l.type == 30) {
        out.captions = {"Take back"};
    } else {
        out.captions = {"Accept offer", "Reject offer"};
        out.sealMerchant = p.b(4);
    }
}

// Tells the owner of a break-in from the victim's side. Gold and goods are reported separately,
// and goods need both an amount and a mask. If neither part applies, the first sentence stands
// alone.
void Type32(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format("\\f1_The trading office of %s has been broken into.", T(S));
    if (p.w(3)) t.Format("The burglar stole %u\\C.", p.w(3));
    if (p.w(1) && p.w(2)) {
        t.Format("The following goods were destroyed in the burglary %u\\B.", p.w(2));
        GoodsBits(p.w(1), t, false);
    }
}

// Offers a matchmaker's service. The salutation differs by the local player's sex, and the fee is
// p.w(2) in both versions. The button exists only while the offer is open, so the same letter
// composed later has none.
void Type33(const PlayerMessage& l, const LetterContext& c, Text& t, ComposedLetter& out) {
    const Payload p(l);
    if (MeMale())
        t.Format("Dear Mr. %s,\n\nare you interested in getting married? For the small sum of %i\\C, I could "
                 "arrange a meeting with an extremely good-looking young lady of excellent standing. Are you "
                 "interested?",
                 MeFamily(), p.w(2));
    else
        t.Format("Dear Miss %s %s,\n\nare you interested in marriage? For the small sum of %i\\C, I could "
                 "arrange for you to meet an extremely handsome gentleman of good standing. Are you "
                 "interested?",
                 MeFirst(), MeFamily(), p.w(2));
    t.Format("\n\nPlease let me know in the next 14 days.\n\n\\cYours\n\\r%s %s", FN(p.w(0)), LN(p.w(1)));
    // Converts a day count and the letter's year to ticks, with 365 days to a year and 256 ticks
    // to a day. Day 100 of 1300 gives (100 + 474500) * 256 = 121497600. The sum is done in 64 bits
    // so that it cannot wrap before the comparison.
    const uint64_t deadline = (static_cast<uint64_t>(p.w(3)) + static_cast<uint64_t>(l.year) * 365) * 256;
    if (c.worldTick < deadline) {
        out.captions = {"Accept offer"};
        // The rewrite is set one day, 256 ticks, after the deadline. By then the test above fails,
        // so composing the letter again leaves the button out.
        out.rewriteTick = static_cast<uint32_t>(deadline + 256);
    }
}

void Type34(const PlayerMessage& l, const LetterContext& c, Text& t, ComposedLetter& out) {
    const Payload p(l);
    const uint32_t towns = g_World.townCount;
    // The town number is reduced to the number of towns, so it always selects an existing one. The
    // test for zero towns has to come first, as a remainder by zero is undefined.
    const char* home = towns ? T(p.b(3) % towns) : "";
    if (MeMale())
        t.Format(
            "Dear Mr %s,\n\nthe lady in question is the lovely %s %s from %s. In case of a marriage, her "
            "father would give her a very large dowry.\n\\c\\t%u_\nYou have time until the ",
            MeFamily(), FN(p.b(4)), LN(p.b(5)), home, 35000u + p.b(6));
    else
        t.Format("Dear Miss %s %s,\n\nthe gentleman in question is the handsome %s %s from %s. In case of a "
                 "marriage, you will receive a very large dowry.\n\\c\\t%u_\nYou have time until the ",
                 MeFirst(), MeFamily(), FN(p.b(4)), LN(p.b(5)), home, 35000u + p.b(6));
    // The month is kept from 0 in the low four bits, and the remainder by 12 keeps it inside the
    // month tables.
    const uint32_t m = (l.month & 0x0F) % 12;
    uint32_t day = l.day + 14u, month = m + 1, year = l.year;
    // One carry is enough, because 14 days never span more than one month's end. 20 December 1300
    // becomes day 34, then 3, and the month passes 12, which gives 3. 1. 1301.
    if (day > g_MonthLength[m]) {
        day -= g_MonthLength[m];
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    t.Format("%u. %u. %u", day, month, year);
    t.Format(" to think about it.\n\n\\cYours\n\\r%s %s", FN(p.b(0)), LN(p.b(1)));
    // The deadline in ticks is built from the start of the month, the letter's day and a span of
    // p.b(7) days. The printed date above adds a fixed 14 days, so a change to the period concerns
    // both places.
    const uint64_t deadline =
        (static_cast<uint64_t>(g_MonthStart[m]) + static_cast<uint64_t>(l.year) * 365 + p.b(7) + l.day) * 256;
    if (c.worldTick < deadline) {
        out.captions = {"Accept offer"};
        // Here the rewrite falls on the deadline itself, the first tick at which the test above
        // fails.
        out.rewriteTick = static_cast<uint32_t>(deadline);
    }
}

void Type36(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    static const char* const texts[4] = {
        "\\dThis was not really a great celebration; it was really quite pathetic! No more than %i "
        "guests came, "
        "only to find out that there was neither food nor drinks for them. Some citizens of the town of "
        "%s are "
        "justifiably angry with you.",
        "\\dThe celebration was only moderately successful. Although only %i guests came, some of the "
        "food and "
        "drinks had run out after short time. The people of %s are used to better hospitality.",
        "\\dThe celebration was relatively successful. Unfortunately, not all the %i guests were "
        "satisfactorily "
        "provided for. No doubt, a lot more would have come, had you made enough food and drinks been "
        "available.",
        "\\dIt was a fantastic celebration with %i guests, a gourmet's delight. All invited and "
        "uninvited guests "
        "were well provided for. They will not forget your hospitality, lordly catering and relax "
        "dancing for a "
        "long time."};
    // The mask limits the choice to the four texts, from a failed celebration at 0 to a splendid
    // one at 3. The guest count must be the first placeholder in each. The last two texts do not
    // name the town, so that argument goes unused there.
    t.Format(texts[p.w(2) & 3], p.w(1), T(S));
}

void Type37(const PlayerMessage& l, Text& t) {
    const DowryLetter dowry = DowryLetter::Of(l);
    t.Format("The marriage was not only socially profitable but also financially, then as dowry you are "
             "getting "
             "%s",
             ShipA(dowry.ships[0]));
    // Ship types up to 3 are real ones, and a larger value means there is no ship. The load is
    // mentioned only for a real ship that carries something.
    if (dowry.loads[0] && dowry.ships[0] <= 3)
        t.Format(", which is loaded with %u\\B goods.", dowry.loads[0]);
    // The second ship is optional, and its absence is again shown by a type above 3. Whatever was
    // written, the full stop after this block ends the sentence.
    if (dowry.ships[1] <= 3) {
        t.Format(" and %s", ShipA(dowry.ships[1]));
        if (dowry.loads[1]) t.Format(", which is loaded with %u\\B goods.", dowry.loads[1]);
    }
    t.Add(".");
}

void Type38(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    uint32_t day = p.w(3), month = p.w(2), year = p.w(1);
    // Needed before the month is used as an index below. A stored month of 0 would make month - 1
    // wrap to the largest unsigned value, and normalising turns it into January, index 0.
    NormalisedDate(day, month, year);
    t.Format("A loan of %u\\C that was due for repayment on %u. %s %u in %s was repaid today.\nYou will "
             "find a few "
             "words of "
             "thanks in a personal letter along with the money.",
             p.w(0), day, MonthShortWord(month - 1), year, T(S));
}

// Reports a change in a company's value to a shareholder. The sign selects gain or loss, and no
// change counts as a gain of 0 with a dividend of 0.
void Type39(const Payload& p, Text& t) {
    if (p.sd(1) >= 0) {
        t.Format("The value of the company of %s %s has increased by %u\\C.", MerchFirst(p.w(0)),
                 MerchFamily(p.w(0)), p.d(1));
        // The dividend is the increase times the shares held, divided by 400. An increase of 10000
        // with 50 shares pays 500000 / 400 = 1250. The product is formed in 64 bits because it can
        // exceed 32, and the division drops any fraction.
        t.Format(" You will receive a dividend of %u\\C for your %u shares in this company.",
                 static_cast<uint32_t>(static_cast<uint64_t>(p.d(1)) * p.w(1) / 400), p.w(1));
    } else {
        t.Format("The value of the company of %s %s has fallen by %u\\C.", MerchFirst(p.w(0)),
                 MerchFamily(p.w(0)), static_cast<uint32_t>(-static_cast<int64_t>(p.sd(1))));
        t.Format(" Therefore, you will not get any dividend for your %u shares.", p.w(1));
    }
}

void Type40(const Payload& p, Text& t) {
    t.Format("Your company could not pay out a dividend of %u\\C today. Repay the remaining debt of "
             "%u\\C within "
             "20 days to the lender.",
             p.w(0), p.w(1));
}

void Type43(const PlayerMessage& l, Text& t) {
    const MatchmakerLateLetter late = MatchmakerLateLetter::Of(l);
    t.Format("Unfortunately, I got your message too late, so I cannot do anything for you at the moment. "
             "Thank "
             "you for confidence and the %i\\C.\n\n\\rYours\n\\r%s %s",
             late.price, FN(late.first), LN(late.family));
}

// Reports a ship sold to someone else. The text is put together piece by piece after the shared
// opening, so the order of the calls is the word order of the sentence.
void Type44(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    AuctionOpening(t);
    t.Add("\n\nAt the auction, which took place at the guildhall in ");
    t.Add(T(S));
    t.Add(", we were able to sell your ship ");
    t.Add(SN(p.w(1)));
    t.Add(" for ");
    t.Number(p.w(2));
    t.Add("\\C to ");
    t.Add(FN(p.b(0)));
    t.Add(" ");
    t.Add(LN(p.b(1)));
    t.Add(" . The sum has already been paid to you. We have taken the liberty of retaining a small fee "
          "of ");
    t.Number(p.w(3));
    t.Add("\\C for our services.");
}

void Type45(const Payload& p, Text& t) {
    AuctionOpening(t);
    t.Add("\n\nCongratulations! You have bought your own ship. We find it somewhat difficult to "
          "understand why you "
          "offered the ");
    t.Add(SN(p.w(1)));
    t.Add(" for sale, and then bought it yourself for a price of ");
    // The price shown is the net sum plus the fee. With 9500 in p.w(2) and 500 in p.w(3), it reads
    // 10000 and the fee line below 500. Type44 prints p.w(2) as the price without adding the fee.
    t.Number(static_cast<int64_t>(p.w(2)) + p.w(3));
    t.Add("\\C. Despite that however, we are taking the liberty of retaining the usual fee of ");
    t.Number(p.w(3));
    t.Add("\\C.");
}

void Type46(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    AuctionOpening(t);
    t.Add("\n\nunfortunately, we were unable to sell your ship ");
    // The ship's name is in p.w(2) here, whereas the other two auction letters have it in p.w(1).
    t.Add(SN(p.w(2)));
    t.Add(" at the auction, which took place at the guildhall in ");
    t.Add(T(S));
    t.Add(" today. Your ship has been returned to anchor in the harbour.");
}

void Type47(const Payload& p, Text& t, ComposedLetter& out) {
    const uint8_t S = p.letter.subject;
    const WallContributionLetter bill = WallContributionLetter::Of(p.letter);
    t.Add("\\cExtend the town wall\n\\l\n");
    // Bit 0x80 of the owner's first name marks a woman and selects the form of address. The value
    // is passed on to the name lookup with the bit still set.
    t.Format((bill.ownerFirst & 0x80) ? "Honourable Lady  %s %s\n\n" : "Honourable %s %s\n\n",
             FN(bill.ownerFirst), LN(bill.ownerFamily));
    t.Add("as you might well have noticed, our new town wall has recently been completed. Because no "
          "less a "
          "person than the Lord Mayor ");
    t.Add(FN(bill.mayorFirst));
    t.Add(" ");
    t.Add(LN(bill.mayorFamily));
    t.Format(
        ", made an effort to protect your building, we the town, take the liberty of billing you for the "
        "appropriate sum of %i\\C. The amount is to be paid within the usual period of 20 days to the "
        "lender.\n\\r\nTown of %s",
        bill.hundreds * 100, T(S));
    out.sealTown = S;
}

// Reports a successful raid to the pirate's backer. Several values carry a flag beside their
// number: bit 0x80 of p.b(2) marks a woman as the victim, and bit 0x80 of p.b(1) selects the
// wording in which the ship was plundered rather than shared out.
void Type48(const Payload& p, Text& t) {
    PirateGreeting(t);
    t.Add("?");
    t.Add("\n\nWe successfully boarded ");
    t.Add(ShipA(p.b(6) & 3));
    t.Add((p.b(2) & 0x80) ? " of the matron " : " of the merchant ");
    t.Add(FN(p.b(2)));
    t.Add(" ");
    t.Add(LN(p.b(3)));
    t.Add((p.b(1) & 0x80) ? " and plundered it. Your share of the goods and gold amounts to "
                          : ". Your share of the load, gold and ship is ");
    // The sentence above breaks off before the share itself, and this call continues it. The flag
    // is masked from p.b(1) and the two low bits are shifted out of p.w(3), so the helper gets
    // bare numbers.
    PirateShareSigned(t, p.w(2), p.b(0), p.b(1) & 0x7F, p.w(3) >> 2);
}

void Type49(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Add("\\dThe convoy, escorted by your orlogship ");
    t.Add(SN(p.w(3)));
    t.Add(", has arrived at it's port of destination ");
    t.Add(T(S));
    t.Add(" in god shape.\nYou have received a bonus of ");
    t.Format("%i\\C for the safe escort.", p.w(0));
}

void Type50(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Add("\\dThe convoy of ");
    // Rank words come in two groups of eight, and the low bit of p.b(4) selects the second. With
    // that bit set, rank 3 becomes 8 + 3 = 11. The masks keep the index within 0..15.
    t.Add(RankWord((p.b(4) & 1) * 8u + (p.b(5) & 7)));
    t.Add(" ");
    t.Add(FN(p.b(7)));
    t.Add(" ");
    t.Add(LN(p.b(6)));
    t.Add(" anchored at it's port of destination at ");
    t.Add(T(S));
    t.Add(" today.\nThe sum of ");
    t.Format("%i\\C was transferred to the convoy leader for it's participation in this convoy.", p.w(0));
}

// The wedding day is stored as a tick and converted to a calendar date for printing. The converted
// month counts from 1 and the word lookup from 0, hence the subtraction.
void Type51(const PlayerMessage& l, Text& t) {
    const WeddingDateLetter wedding = WeddingDateLetter::Of(l);
    const GameDate date = GetDateFromTick(wedding.tick);
    t.Add("Congratulations!\n\\l\nYour wedding with ");
    t.Format("%s %s will take place on %i. %s %i", FN(wedding.brideFirst), LN(wedding.brideFamily), date.day,
             MonthWord(date.month - 1u), date.year);
    t.Format(".\nIn order to appropriately cater for all guests of rank and name, please make sure that "
             "you have "
             "enough goods in stock for the wedding reception at your trading office in %s.",
             T(wedding.homeTown));
}

void Type52(const Payload& p, Text& t) {
    const ExpeditionLossLetter loss = ExpeditionLossLetter::Of(p.letter);
    const GameDate date = GetDateFromTick(loss.tick);
    // The mask keeps the ship type within 0..3 for the word lookup. As in the wedding letter, the
    // date comes from a tick and its month is lowered by one.
    t.Format(
        "%s %s sunk on the expedition to the South Seas on %u. %s %u.\nUnfortunately, all records by the "
        "helmsman went down with the ship.",
        ShipThe(loss.type & 3), SN(loss.shipName), date.day, MonthWord(date.month - 1u), date.year);
}

void Type54(const Payload& p, Text& t, ComposedLetter& out) {
    const uint8_t S = p.letter.subject;
    t.Add("\\cTown wall extended\n\\l\n");
    t.Format(static_cast<int16_t>(p.w(0)) <= 128 ? "Honourable %s %s" : "Honourable lady %s %s", FN(p.w(0)),
             LN(p.w(1)));
    t.Add(",\n\nthe extension to our town wall was recently completed. Because you, as the Lord Mayor "
          "financed "
          "the protection of our town, we are compensating you with the sum of ");
    // The sum is split over two values, the high part first: 1 and 34464 make 65536 + 34464 =
    // 100000. The cast comes before the multiplication so that a large high part does not overflow
    // a signed int.
    t.Format("%u\\C.\n\n\r\n The town %s", static_cast<uint32_t>(p.w(2)) * 65536u + p.w(3), T(S));
    out.sealTown = S;
}

// Addresses the local player by name rather than a name from the payload. The tax share is
// p.sd(0), and the town that raises it also provides the seal.
void Type55(const Payload& p, Text& t, ComposedLetter& out) {
    const uint8_t S = p.letter.subject;
    t.Add("\\cRaise special taxes\n\n\\l");
    t.Format("%s%s %s,", "Honoured ", MeFirst(), MeFamily());
    t.Add("\n\nyou will certainly have noticed that our town was recently plundered. In order to speed "
          "up the "
          "rebuild and refill the town bank, ");
    t.Add(T(S));
    t.Add(" has to raise a special tax against all resident traders in the town.\nYour share amounts to ");
    t.Number(p.sd(0));
    t.Add("\\C.\nPay the amount to the lender within the usual period of 20 days.\n\n\\l The town ");
    t.Add(T(S));
    out.sealTown = S;
}

void Type59(const Payload& p, Text& t) {
    t.Format("\\cCoward %s %s", FN(p.w(1)), LN(p.w(2)));
    t.Add("\n\\l\nAfter you had placed one of your ships for the defence of the harbour at our disposal, "
          "and were "
          "paid for it, we have unfortunately come to the conclusion, that you let us down in our hour "
          "of need. "
          "The trust we had placed you, is therefore a thing of the past.");
}

// Types 0 to 59; false for a type without a text of its own.
bool ComposeEarlyLetter(const PlayerMessage& l, const LetterContext& c, Text& t, ComposedLetter& out) {
    // Some functions take this view, while others take the message itself to build a typed view or
    // to read its date. Types 6, 12 to 16, 28, 35, 53 and 56 to 58 have no case and end in the
    // default, which makes ComposeLetter report failure.
    const Payload p(l);
    const uint8_t S = l.subject;
    switch (l.type) {
    case 0:
        Type0(p, t);
        return true;
    case 1:
        Type1(p, t);
        return true;
    case 2:
        Type2(l, t);
        return true;
    case 3:
        Type3(c, p, t);
        return true;
    case 4:
        Type4(p, t);
        return true;
    case 5:
        Type5(p, t);
        return true;
    case 7:
        Type7(p, t);
        return true;
    case 8:
    case 9:
        Harvest(l, t);
        return true;
    case 10:
        Type10(p, t, out);
        return true;
    case 11:
        Type11(p, t);
        // Type11 is not given the result object, so the seal is set here. The same goes for type
        // 25; other sealed letters set it in their own function.
        out.sealTown = S;
        return true;
    case 17:
        Type17(l, t);
        return true;
    case 18:
        Type18(p, t);
        return true;
    case 19:
        Type19(p, t);
        return true;
    case 20:
        Type20(l, t);
        return true;
    case 21:
        Type21(p, t);
        return true;
    case 22:
        Type22(p, t);
        return true;
    case 23:
        Type23(l, t);
        return true;
    case 24:
        Type24(p, t);
        return true;
    case 25:
        Type25(l, t);
        out.sealTown = S;
        return true;
    case 26:
        Type26(l, t);
        return true;
    case 27:
        Type27(l, t, out);
        return true;
    case 29:
        Type29(t);
        return true;
    case 30:
    case 31:
        TradeOfferLetter(l, t, out);
        return true;
    case 32:
        Type32(p, t);
        return true;
    case 33:
        Type33(l, c, t, out);
        return true;
    case 34:
        Type34(l, c, t, out);
        return true;
    case 36:
        Type36(p, t);
        return true;
    case 37:
        Type37(l, t);
        return true;
    case 38:
        Type38(p, t);
        return true;
    case 39:
        Type39(p, t);
        return true;
    case 40:
        Type40(p, t);
        return true;
    case 41:
        // This letter has no wording here. Its text is taken by way of the context instead of
        // being built from the payload.
        AppendStoredText(c, t);
        return true;
    case 42:
        PirateFightNews(p, t);
        return true;
    case 43:
        Type43(l, t);
        return true;
    case 44:
        Type44(p, t);
        return true;
    case 45:
        Type45(p, t);
        return true;
    case 46:
        Type46(p, t);
        return true;
    case 47:
        Type47(p, t, out);
        return true;
    case 48:
        Type48(p, t);
        return true;
    case 49:
        Type49(p, t);
        return true;
    case 50:
        Type50(p, t);
        return true;
    case 51:
        Type51(l, t);
        return true;
    case 52:
        Type52(p, t);
        return true;
    case 54:
        Type54(p, t, out);
        return true;
    case 55:
        Type55(p, t, out);
        return true;
    case 59:
        Type59(p, t);
        return true;
    default:
        return false;
    }
}

} // namespace

// Tells of a pirate attack in one of four sentences. Being declared outside this unit, it can give
// other callers the same wording as letter 42, provided their payload has the same layout.
void letters::PirateFightNews(const Payload& p, Text& t) {
    // A nonzero p.b(0) moves to the second group of eight rank words, so rank 3 is looked up as
    // 11.
    const char* rank = RankWord(p.b(0) ? p.b(2) + 8u : p.b(2));
    const char* adj = Adjective(p.b(1));
    const uint8_t lost = p.b(7);
    // The count of lost ships has two special values: 0 means the pirate was beaten and 255 that
    // the victim was plundered. A loss of 1 has its own singular sentence, so the last branch
    // covers 2 to 254.
    if (lost == 0)
        t.Format("%s %s %s %s %s has today beaten the feared pirate %s %s.", "The", adj, rank, FN(p.b(3)),
                 LN(p.b(4)), FN(p.b(5)), LN(p.b(6)));
    else if (lost == 255)
        t.Format("%s %s %s %s %s was attacked and plundered by the pirate %s %s.", "The", adj, rank,
                 FN(p.b(3)), LN(p.b(4)), FN(p.b(5)), LN(p.b(6)));
    else if (lost == 1)
        t.Format("%s %s %s %s %s was attacked today by the pirate %s %s and lost a ship to the buccaneer.",
                 "The", adj, rank, FN(p.b(3)), LN(p.b(4)), FN(p.b(5)), LN(p.b(6)));
    else
        t.Format("%s %s %s %s %s was today attacked by the pirate %s %s and lost %d ships to the buccaneer.",
                 "The", adj, rank, FN(p.b(3)), LN(p.b(4)), FN(p.b(5)), LN(p.b(6)), lost);
}

// Gives the town's version of the harvest news as a string of its own, which Harvest adds to
// letter 9. The end of the season is tested before the quality, just as in the letter to the
// kontor owners.
std::string HarvestNews(const HarvestLetter& harvest, uint8_t town) {
    Text t;
    t.Format(!harvest.beginning ? "The harvest season around %s has come to an end."
             : harvest.bad
                 ? "The harvest has failed around %s this year. Grain, honey, wine and hemp will be "
                   "scarce in the region."
                 : "A rich harvest is being brought in around %s this year.",
             T(town));
    return std::move(t.Str());
}

// Gives the date in a fixed width for places outside the letter text. The stored month counts from
// 0 in its low four bits, so day 5, month 2, year 1300 becomes "05.03.1300".
std::string FormatLetterDate(const PlayerMessage& letter) {
    char text[16];
    // The remainders hold the parts to two, two and four digits. The result is always 10
    // characters plus the terminator, which fits the buffer of 16.
    std::snprintf(text, sizeof text, "%02u.%02u.%04u", static_cast<unsigned>(letter.day % 100),
                  static_cast<unsigned>(((letter.month & 0x0F) + 1) % 100),
                  static_cast<unsigned>(letter.year % 10000));
    return text;
}

// Entry point for composing a letter. It returns false for a type out of range or without a text,
// and the result then holds only defaults, whatever it held before the call.
bool ComposeLetter(const PlayerMessage& letter, const LetterContext& context, ComposedLetter& out) {
    out = ComposedLetter{};
    if (letter.type >= LETTER_TYPE_COUNT) return false;
    Text t;
    // The header goes into the same buffer as the body, so it has to be written before a composer
    // runs. For a type with header number 1 it starts with a line break, \r and \f1_.
    t.Add("\n\\r\\f");
    t.Number(HeaderFont(letter.type));
    t.Add("_");
    // The place is printed only if the subject is a town. For other subjects the header begins
    // with the date.
    if (IsTown(letter.subject)) t.Format("%s,  ", T(letter.subject));
    t.Format("%u. %u. %u\n\n\\l", letter.day, (letter.month & 0x0F) + 1u, letter.year);
    // Set before the composer is called, which receives the same result object and so could still
    // replace it.
    out.aspect = Aspect(letter.type);
    // Type 60 is the border between the two composers. Both append to the buffer and report
    // whether they know the type.
    const bool composed = letter.type < 60 ? ComposeEarlyLetter(letter, context, t, out)
                                           : ComposeLaterLetter(letter, context, t, out);
    // By now the proportions are set, and a composer may have written more, so the result is reset
    // as a whole. The header is lost with the local buffer.
    if (!composed) {
        out = ComposedLetter{};
        return false;
    }
    // Category 1 marks an official letter. It is set after composing, so a value left there by a
    // composer would be overwritten.
    out.official = GetLetterCategory(letter.type) == 1 ? 1 : 0;
    out.text = std::move(t.Str());
    return true;
}
