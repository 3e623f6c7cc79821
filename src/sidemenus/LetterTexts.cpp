// The letter texts of types 60 to 133, with the stored text and the statue that others tell too.
#include <cstring>

#include "events/EventQueue.h"
#include "commands/handlers/LoanCommands.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "sidemenus/LetterComposer.h"
#include "sidemenus/LetterTexts.h"
#include "sidemenus/LetterWords.h"
#include "world/Goods.h"
#include "world/World.h"

using namespace letters;

namespace {

// The body and the button captions of a mission letter, each a zero-ended string after the title.
void MissionLetter(const LetterContext& c, Text& t, ComposedLetter& out) {
    // The stored block is a run of strings: index 0 is the title, index 1 the body, index 2 and up
    // the button captions. The title is not added here, so a block that holds just a title adds no
    // text.
    uint32_t length = 0;
    const uint8_t* block = g_MessageQueue.GetLetterText(c.slot, &length);
    std::vector<std::string> strings;
    size_t pos = 0;
    // Empty strings are kept, because the steps below find the body and the captions by position.
    // The bytes 'A', 0, 0, 'B' with length 4 give three strings: "A", an empty one and "B". The
    // length test in the inner loop also ends a last string that has no closing zero, and a null
    // block gives no strings at all.
    while (block && pos < length) {
        size_t end = pos;
        while (end < length && block[end])
            ++end;
        strings.emplace_back(reinterpret_cast<const char*>(block) + pos, end - pos);
        pos = end + 1;
    }
    if (strings.size() >= 2) t.Add(strings[1]);
    // The body is already in the text at this point. A letter without a header is still shown, but
    // with the default seal, no captions and no deadline.
    const uint8_t* header = g_MessageQueue.GetMissionHeader(c.slot);
    if (!header) return;
    // The deadline is put together from four bytes, lowest first, so the header needs no
    // alignment: 0x10, 0x27, 0, 0 gives 10000. The top byte is widened to unsigned before its
    // shift, because a value of 128 or more shifted by 24 would reach the sign bit of an int.
    const uint32_t deadline = static_cast<uint32_t>(header[4] | (header[5] << 8) | (header[6] << 16)) |
                              (static_cast<uint32_t>(header[7]) << 24);
    // The seal is set before the deadline is tested, so an expired mission letter keeps it and
    // loses just its buttons.
    out.sealColour1 = header[14];
    out.sealColour2 = header[15];
    out.sealTown = header[13];
    // The comparison is strict: at the deadline tick itself the captions are gone. That same tick
    // is handed out as rewriteTick, so composing again at that moment drops the buttons. Once it
    // has passed, rewriteTick stays at kRewriteNever.
    if (c.worldTick < deadline) {
        out.rewriteTick = deadline;
        // header[11] gives the number of answers, but the strings really present limit it too.
        // With a count of 3 and four strings in the block, strings[2] and strings[3] become
        // captions and the loop stops.
        for (uint32_t i = 0; i < header[11] && 2 + i < strings.size(); ++i)
            out.captions.push_back(strings[2 + i]);
    }
}

// Gives the tick at which the day begins that lies extraDays after the letter's date. The low four
// bits of the month can hold 12 to 15, so the remainder by 12 keeps the index inside g_MonthStart.
// All days are added up before the multiplication, so the result is a whole number of days, which
// the deadline arithmetic of type 100 builds on.
uint32_t FirstDayTick(const PlayerMessage& l, uint32_t extraDays) {
    const uint32_t m = (l.month & 0x0F) % 12;
    return (g_MonthStart[m] + static_cast<uint32_t>(l.year) * DAYS_PER_YEAR + l.day + extraDays) *
           TICKS_PER_DAY;
}

// The rank words for women start at index 0 and those for men at index 8: rank 3 is word 3 for a
// woman and word 11 for a man. The rank should stay within 0 to 7, as a woman's rank of 8 or more
// would pick from the men's words.
const char* RankBySex(uint8_t rank, bool female) {
    return RankWord(female ? rank : 8u + rank);
}

// The League's salutation of the merchant it calls on (72, 76).
void LeagueSalutation(const LeagueCallLetter& call, Text& t) {
    // The sex is carried in the top bit of call.first, the same byte that gives the name below.
    // Masking the rank to three bits keeps it within its own half of the rank words. The
    // salutation closes with an empty line, so the caller's text starts a new paragraph.
    t.Add(RankBySex(call.rank & 7, (call.first & 0x80) != 0));
    t.Add(" ");
    t.Add(FN(call.first));
    t.Add(" ");
    t.Add(LN(call.family));
    t.Add("\n\n");
}

// Stolen or burnt lots of types 115 and 117.
void Lots(const GoodsLostLetter& lost, Text& t, const char* lead, const char* some, const char* none) {
    // Remembers whether a real lot has been met. The lead is written just before the first one, so
    // a record whose slots are all empty gets no heading over an empty list.
    bool listed = false;
    for (const uint16_t lot : lost.lots) {
        // Slots that hold no lot can stand anywhere in the array, so they are skipped and the
        // search goes on behind them.
        if (!GoodsLostLetter::IsLot(lot)) continue;
        if (!listed) t.Add(lead);
        listed = true;
        // A lot packs the good into the high byte and the amount into the low byte: 0x0305 is 5
        // units of good 3. The good also decides between "barrel" and "load".
        const uint32_t good = lot >> 8;
        t.Format("%u %s %s\n", lot & 0xFFu, IsBarrelGood(good) ? "barrel" : "load", GoodsWord(good));
    }
    // One of the two closings is added in every case. An empty string for either is allowed, and
    // type 117 uses that for its list of burnt goods.
    t.Add(listed ? some : none);
}

// The heading of the League's call to keep a town's pirates away (65) and of its thanks (66).
void PirateHuntHeading(const Payload& p, Text& t) {
    // Uses the three payload values that mean the same in types 65 and 66. The remaining one,
    // p.w(1), differs: it names the attacked ship in 65 and is the sum paid out in 66.
    t.Format("\\cKeep pirates away from %s\n\\l\n", T(p.w(0)));
    t.Format("Honourable %s %s", FN(p.w(2)), LN(p.w(3)));
}

// Two towns appear in this letter. The one in p.w(0) is accused of sending the pirates and is
// named in the heading and the body, while the letter's subject is the town that signs. Swapping
// them would make the accused town the sender.
void Type65(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    PirateHuntHeading(p, t);
    t.Add("the cowardly pirate attack on your ship ");
    t.Add(SN(p.w(1)));
    t.Add(" near ");
    t.Add(T(p.w(0)));
    t.Add(" was nothing more than an attempt to intimidate the Hanseatic traders. We have heard that the "
          "town ");
    t.Add(T(p.w(0)));
    t.Add(" sent the pirate. It is therefore assumed that more pirates are on their way.\nThe members of "
          "the "
          "Hanseatic League herewith authorise you to put an end to this threat. For every pirate ship "
          "that you "
          "sink, you will get a bonus of 1000\\C.\n\\r\nThe town ");
    t.Add(T(S));
}

// Takes the same heading and the same two towns as type 65, with the subject again signing. The
// reward is printed as stored in p.w(1), without any scaling.
void Type66(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    PirateHuntHeading(p, t);
    t.Add("Many thanks for your help. It seems as if the pirates have been stopped and the town  has "
          "learnt its "
          "lesson.\nThe generous reward of ");
    t.Format("%u\\C", p.w(1));
    t.Add(" was transferred to you.\n\\r\nThe town ");
    t.Add(T(S));
}

void Type67(const Payload& p, Text& t) {
    t.Format("\\cPlundering in %s.\n\\l\nYour trading office in %s was completely plundered by an angry mob "
             "in the "
             "town today. This hefty reaction was caused by the Hanseatic boycott of the town, which many "
             "citizens consider to unjustified.",
             T(p.w(0)), T(p.w(0)));
}

// A map letter: its excerpt of the sea chart (70), a town's with its seal (110).
void MapExcerpt(const PlayerMessage& l, const LetterContext& c, Text& t, ComposedLetter& out) {
    const uint8_t S = l.subject;
    // The picture handle is written into the text itself as a decimal number closed by an
    // underscore, so handle 42 gives \h42_ after the centring code. A handle of 0 is written the
    // same way.
    t.Format("\n\n\\c\\h%u_", c.mapPicture);
    // Types 70 and 110 share this text. The chart excerpt of type 70 keeps the default seal value
    // 255, which stands for no town.
    if (l.type == 110) out.sealTown = S;
}

// The League's call to a boycott (kind 0), a blockade (1) or a pirate hunt (2). Each kind has an
// announcement that is written in every case, and a request for ships that depends on call.called.
// An unknown kind still gets the salutation and the signature, but no heading and no body.
void Type72(const PlayerMessage& l, Text& t, ComposedLetter& out) {
    const LeagueCallLetter call = LeagueCallLetter::Of(l);
    // The ships are due nine days after the letter's date. Going through a tick and back to a date
    // carries the sum over the end of a month or a year, which adding 9 to the day number would
    // not do.
    const GameDate date = GetDateFromTick(FirstDayTick(l, 9));
    const char* town = T(call.town);
    static const char* const headings[3] = {"\\cBoycott of %s\n\n\\l", "\\cBlockade in %s\n\n\\l",
                                            "\\cPirate fleet in %s\n\n\\l"};
    // The test guards the table of three headings, as kind comes straight from the letter.
    if (call.kind < 3) t.Format(headings[call.kind], town);
    LeagueSalutation(call, t);
    switch (call.kind) {
    case 0:
        t.Format("\\dAs per its recent decision the Hanseatic League Council starts its boycott of the town "
                 "of %s.",
                 town);
        // A boycott treats call.called as a plain yes or no. The two other kinds tell one ship
        // from two or more.
        if (call.called) {
            t.Format(
                " You have been chosen to guard the port of %s, to prevent Hanseatic ships from illegally "
                "docking in the town's port and trying to trade there.",
                town);
            t.Format(
                " Ensure your ship joins the boycott convoy by %u. %u. %u at the latest. The convoy will "
                "shortly be gathering in the port of %s.",
                date.day, date.month, date.year, town);
        }
        // Of the three kinds, the boycott alone sets a seal town. Blockade and pirate hunt leave
        // sealTown at 255.
        out.sealTown = l.subject;
        break;
    case 1:
        t.Format("\\dThe Hanseatic League Council has decided to instigate a blockade of the town of %s.",
                 town);
        t.Add(" During this blockade no ship will be permitted to either leave or enter the port.");
        // With called at 0 neither branch runs, and the merchant just learns of the blockade. A
        // value of 1 asks for one ship, 2 or more for at least two.
        if (call.called == 1) {
            t.Add("\nYou are requested to provide one of your ships.");
            t.Format(" Ensure your ship joins the blockade convoy by %u. %u. %u at the latest. It will be "
                     "gathering "
                     "shortly in the port of %s.",
                     date.day, date.month, date.year, town);
        } else if (call.called >= 2) {
            t.Add("\nYou are requested to provide at least two of your ships.");
            t.Format(
                " Ensure your ship joins the blockade convoy by %u. %u. %u at the latest. The convoy will "
                "shortly be gathering in the port of %s.",
                date.day, date.month, date.year, town);
        }
        break;
    case 2:
        t.Add("\\dThe Hanseatic League Council has decided to create a fleet to hunt down the pirates.");
        t.Format(
            " The fleet - consisting of the best ships in the Hanseatic League - is to bring the much feared "
            "pirate %s %s to justice.\n",
            FN(call.pirateFirst), LN(call.pirateFamily));
        // The same steps as for the blockade: 0 announces the fleet without asking for anything, 1
        // asks for one ship and 2 or more for at least two.
        if (call.called == 1) {
            t.Add(" You are requested to provide your best ship for this endeavor.");
            t.Format(" Ensure your ship joins the hunt convoy by %u. %u. %u at the latest. The convoy will "
                     "shortly be "
                     "gathering in the port of %s.",
                     date.day, date.month, date.year, town);
        } else if (call.called >= 2) {
            t.Add(" You are requested to provide at least two of your best ships for this endeavor.");
            t.Format(" Ensure your ships join the hunt convoy by %u. %u. %u at the latest. The convoy will "
                     "shortly "
                     "be gathering in the port of %s.",
                     date.day, date.month, date.year, town);
        }
        break;
    default:
        break;
    }
    t.Add("\n\n\\lHanseatic League Council");
}

void Type73(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Add("\\cPayment of the town guards\n\\l\n");
    // A value above 127 marks a woman: 130 gives the Lady Mayoress, 5 the Lord Mayor. The same
    // value is then passed on for the name, so the mark travels with it.
    t.Add(static_cast<int16_t>(p.w(0)) > 127 ? "\\dHonourable Lord Mayoress" : "\\dHonourable Lord Mayor");
    t.Add(FN(p.w(0)));
    t.Add(" ");
    t.Add(LN(p.w(1)));
    t.Add(", your share of the costs for town guards last month came to ");
    t.Format("%i", p.sd(1));
    t.Add("\\C. The amount has already been collected.\n\n\\rThe town ");
    t.Add(T(S));
}

// Tells the merchant that a charge was dropped. p.w(3) is the number of the charge, and it picks
// both the account of the charge and, after the switch, the closing sentence. The merchant's names
// are in p.b(1) and p.b(0).
void Type74(const Payload& p, Text& t) {
    t.Add("\\l");
    t.Add("Honoured ");
    t.Add(FN(p.b(1)));
    t.Add(" ");
    t.Add(LN(p.b(0)));
    // Held in a variable because it is needed twice, for the switch and for the choice of closing
    // behind it.
    const uint32_t w3 = p.w(3);
    switch (w3) {
    case 0:
        t.Add("\n\n\\dIt was decided today, that the accusation, you were in");
        t.Add(TAV(p.w(2)));
        t.Add(" in the town of ");
        t.Add(T(p.w(2)));
        t.Add(" in contact with law-breakers, are not tenable.");
        break;
    case 1:
        t.Add("\n\n\\dIt was established today, that someone accused you of disregarding the boycott to");
        t.Add(T(p.w(2)));
        t.Add(" cannot be sufficiently proved.");
        break;
    // The burglary is the one charge that names a second merchant, the victim, from p.b(3) and
    // p.b(2).
    case 3:
        t.Add("\n\n\\dIt was decided today, that the accusation, against you because of the burglary at ");
        t.Add(FN(p.b(3)));
        t.Add(" ");
        t.Add(LN(p.b(2)));
        t.Add(
            "which were raised in the town, are not tenable. For some inexplicable reason, all evidence has "
            "disappeared.");
        break;
    case 4:
        t.Add("\n\n\\dThe charge on the basis of the suspicion, that you had hired a pirate to attack your "
              "competitor, "
              "has turned out to be without substance.");
        break;
    case 5:
        t.Add("\n\n\\dIt was decided today, that the accusation, you had behaved indecently");
        break;
    case 6:
        t.Add("\n\n\\dIt was decided today, that the accusation, you had carried out heresy");
        break;
    case 7:
        t.Add("\n\n\\dIt was decided today, that the accusation, you had said that the world was round");
        break;
    case 8:
        t.Add("\n\n\\dIt was decided today that there is no proof that you have committed a punishable act "
              "undermining the good of the Hanseatic League.");
        break;
    // Piracy is charge 2, and it has no case of its own. Unknown numbers therefore read as piracy
    // too, so a new charge needs its own case above this label.
    default: // 2 and above 8
        t.Add("\n\n\\dWe have today agreed, that due to a lack of evidence, the facts of the case of piracy "
              "cannot be "
              "upheld against you.");
        break;
    }
    // Charges 5 to 7 stop in mid-sentence in the switch and take their own closing here. All
    // others have ended their sentence there and share the longer closing with the apology. A
    // charge added above must fit one of the two.
    if (w3 >= 5 && w3 <= 7)
        t.Add("not tenable. The charge was therefore dropped and your good reputation restored.");
    else
        t.Add("The charges have therefore been dropped and you reputation remains flawless.\nWe graciously "
              "beg your "
              "forgiveness for any disadvantageous conditions that might have occurred because of this.");
}

// The verdict of guilty, built from two independent selectors: p.b(4) is the charge and p.b(0) the
// sentence passed for it. Any charge can meet any sentence, so the two switches must not rely on
// each other.
void Type75(const Payload& p, Text& t) {
    t.Add(FN(p.b(5)));
    t.Add(" ");
    t.Add(LN(p.b(6)));
    switch (p.b(4)) {
    case 0:
        t.Add("\n\n\\dThe accusation, that you were in ");
        t.Add(TAV(p.b(7)));
        t.Add(" in the town of ");
        t.Add(T(p.b(7)));
        t.Add(" and that you had contact with law-breakers, was confirmed today.");
        break;
    case 1:
        t.Add("\n\n\\dYou were today found guilty, that you have broken the boycott to ");
        t.Add(T(p.b(7)));
        t.Add(".");
        break;
    case 2:
        t.Add("\n\n\\dThe evidence in case of piracy have hardened today and we see the case against you as "
              "proven.");
        break;
    // p.b(7) changes its meaning with the charge. It is a town for charges 0 and 1, but here it is
    // half of the burgled merchant's name, together with p.b(1).
    case 3:
        t.Add("\n\n\\dIt has turned out be true that you the devious burglary at ");
        t.Add(FN(p.b(1)));
        t.Add(" ");
        t.Add(LN(p.b(7)));
        t.Add("have incited.");
        break;
    case 4:
        t.Add("\n\n\\dThe monstrous accusation against you, that you hired a pirate to attack one of your "
              "competitors, "
              "has hardened and has been proven.");
        break;
    case 5:
    case 6:
    case 7: {
        static const char* const leads[3] = {"\n\nThe accusation that you behaved indecently",
                                             "\n\nThe accusation that you committed heresy",
                                             "\n\nThe accusation, that you said that the world was round"};
        // The case labels limit the charge to 5, 6 or 7, so the index runs from 0 to 2: charge 6
        // takes leads[1], the heresy. All three then share the ending below.
        t.Add(leads[p.b(4) - 5]);
        t.Add(" have hardened today and we see the case against as proven.");
        break;
    }
    case 8:
        t.Add("\n\n\\dThese monsterous allegations against you have strengthend and it has now been proved "
              "that you "
              "committed a punishable act undermining the good of the Hanseatic League.");
        break;
    default:
        t.Add("\n\n\\dThe evidence for your acts of grave piracy has become much more solid today and we "
              "regard your "
              "guilt as having been proven.");
        break;
    }
    static const char* const penitence =
        "\nWe therefore sentence you to humble penitence.\nAs expression of this penitence ";
    // The values behind the sentence depend on its kind. Sentence 1 reads p.b(2) as a good and
    // p.b(3) as an amount; sentence 2 reads them as a town and a number of weeks. An unknown
    // sentence adds nothing, and the letter ends with the verdict.
    switch (p.b(0)) {
    case 0:
        t.Add("\nTherefore, you are herewith sentenced to a humiliating remorse.\nExpression of this remorse "
              "will be a "
              "fine of ");
        // The fine is stored in steps of 500, so a value of 3 is printed as 1500.
        t.Format("%u\\C, which is to be paid within 20 days to the lender.", p.w(1) * 500u);
        break;
    case 1:
        t.Add(penitence);
        // The unit follows the good: \B for goods counted in barrels, \L for those counted in
        // loads, set directly behind the amount.
        t.Format("%u%s %s has been confiscated from your hometown's trading office.", p.b(3),
                 IsBarrelGood(p.b(2)) ? "\\B" : "\\L", GoodsWord(p.b(2)));
        break;
    case 2:
        t.Add(penitence);
        t.Format("You will not be permitted to run into the port of %s for the next %u weeks.", T(p.b(2)),
                 p.b(3));
        break;
    default:
        break;
    }
}

// The reproach to a merchant who did not follow the call of type 72. It reads the same record, so
// kind has the same meaning in both letters and a change to that layout touches both. An unknown
// kind leaves just the salutation.
void Type76(const PlayerMessage& l, Text& t) {
    const LeagueCallLetter call = LeagueCallLetter::Of(l);
    LeagueSalutation(call, t);
    const char* town = T(call.town);
    switch (call.kind) {
    case 0:
        t.Format(
            "\n\\dYou were requested to provide one of your ships for the boycott of %s. As you did not "
            "comply "
            "with this request, the Hanseatic League was unable to carry out its threat against %s in the "
            "desired manner.\nYou will probably have realised by now that such blatant disregard of "
            "decisions "
            "reached on a Hanse Day will have damaged your reputation in the whole of the Hanseatic "
            "region.\n\nThe Hanseatic League Council",
            town, town);
        break;
    case 1:
        t.Format(
            "You were requested to provide one of your ships to help with the blockade of the port of %s. As "
            "you did not comply with this request, the Hanseatic League was unable to carry out its threat "
            "against %s in the agreed way.\nYou will probably have realised by now that such blatant "
            "disregard "
            "of a decision reached on a Hanse Day will have damaged your reputation in the whole of the "
            "Hanseatic region.\n\nThe Hanseatic League Council",
            town, town);
        break;
    case 2:
        // Any value of called below 2 takes the wording for a merchant with no ship ready, and 2
        // or more takes the one about several requested ships. Both texts hold exactly one
        // placeholder, the town, so one argument serves either.
        t.Format(
            call.called < 2
                ? "\n\\dNone of your ships were anchored in the port of %s ready for the Hanseatic League."
                : "\n\\dNone of the requested ships awaited the Hanseatic League in the port of %s.",
            town);
        t.Add("\nWe are very surprised that you have so easily dismissed the expressed wish of the highest "
              "council of "
              "the Hanseatic League.\n\\r\n The Hanseatic League Council");
        break;
    default:
        break;
    }
}

// p.w(0) and p.w(1) name the captain, p.w(2) the ship, and p.w(3) is the new daily wage as it is
// printed, without scaling.
void Type77(const Payload& p, Text& t) {
    t.Add("\\cCaptain has gained experience\n\n\\l\\dThe captain ");
    t.Add(FN(p.w(0)));
    t.Add(" ");
    t.Add(LN(p.w(1)));
    t.Add(", who currently commands the ");
    t.Add(SN(p.w(2)));
    t.Add(", demands a daily wage of ");
    t.Format("%u\\C. He has gained so much experience that he sees no problem in justifying the new wage "
             "demand.",
             p.w(3));
}

// Types 78 to 81 are four answers read from one record, PoachingAnswerLetter: a polite refusal, a
// rude refusal, the leaving of a captain and an acceptance. The merchant fields are the reader of
// the letter and the captain fields its writer, so the first pair opens the text and the second
// signs it.
void Type78(const PlayerMessage& l, Text& t) {
    const PoachingAnswerLetter q = PoachingAnswerLetter::Of(l);
    t.Add("\\lAble business man ");
    t.Add(FN(q.merchantFirst));
    t.Add(" ");
    t.Add(LN(q.merchantFamily));
    t.Add("\n\n\\dThank you for your generous offer \n, however, I am very satisfied here at the moment, "
          "so that I'm "
          "not currently interested in changing over to your service.\n\n\\cGreetings!\n\\r");
    t.Add(FN(q.captainFirst));
    t.Add(" ");
    t.Add(LN(q.captainFamily));
    t.Add(",\nCaptain of the ");
    t.Add(SN(q.ship));
}

void Type79(const PlayerMessage& l, Text& t) {
    const PoachingAnswerLetter q = PoachingAnswerLetter::Of(l);
    t.Add("\\lMiser ");
    t.Add(FN(q.merchantFirst));
    t.Add(" ");
    t.Add(LN(q.merchantFamily));
    t.Add("\n\nyou should get enough money together the next time, before you try to woo a captain of my "
          "rank and "
          "name.\n\n\\cWithout greetings\n\r");
    t.Format("%s %s", FN(q.captainFirst), LN(q.captainFamily));
}

// The reader here is the captain's present employer, not the one who made an offer. q.ship is
// therefore the reader's own ship, which the captain is about to leave.
void Type80(const PlayerMessage& l, Text& t) {
    const PoachingAnswerLetter q = PoachingAnswerLetter::Of(l);
    t.Add(FN(q.merchantFirst));
    t.Add(" ");
    t.Add(LN(q.merchantFamily));
    t.Add("\n\n\\lI am leaving your service on the ");
    t.Add(SN(q.ship));
    t.Add(" and will be starting shortly afterwards at one of your competitors.\n\n\\rFare thee well! "
          "(And thank "
          "you for the fish).\n");
    t.Format("%s %s", FN(q.captainFirst), LN(q.captainFamily));
}

// The acceptance is the one answer of the four that uses the letter's subject: it is the town
// where the captain waits. The ship in the record is not mentioned.
void Type81(const PlayerMessage& l, Text& t) {
    const uint8_t S = l.subject;
    const PoachingAnswerLetter q = PoachingAnswerLetter::Of(l);
    t.Add("\\lAuspicious ");
    t.Add(FN(q.merchantFirst));
    t.Add(" ");
    t.Add(LN(q.merchantFamily));
    t.Add("\n\nI accept your generous offer with profound gratitude.\nI await you on the ");
    t.Add(TAV(S));
    t.Add(" in ");
    t.Add(T(S));
    t.Add("\n\n\\cWith nautical regads.\n\\r");
    t.Format("%s %s", FN(q.captainFirst), LN(q.captainFamily));
}

void Type82(const Payload& p, Text& t) {
    t.Add((p.b(0) & 1) == 0 ? "\\lCharitable " : "\\lAlthough favourably ");
    t.Add(FN(p.b(7)));
    t.Add(" ");
    t.Add(LN(p.b(6)));
    if (p.b(2) & 1) {
        t.Add("\n\ndisposed towards you, I must unfortunately tell you, and this, with the deepest regret, "
              "that I am "
              "tired of life aboard ship and yearn for the well-deserved peace of retirement.\nAs soon as my "
              "beloved ");
        t.Add(SN(p.w(2)));
        t.Add(" has reached the next port, I'll be leaving the ship in order to sign off.\nI wish you an "
              "exciting "
              "future and continued success for your company.\n\n\\cRespectfully yours\n\\r");
    } else {
        t.Add("\n\nthe weight of age lies heavily upon my shoulders. It is with deep regrets that announce "
              "today, that "
              "I would like to retire as soon as possible.\nI am leaving the ship on arrival at the next "
              "port.\nI "
              "wish you and your company continued success.\n\n\\cThank you and best wishes\n\\r");
    }
    t.Format("%s %s,\nCaptain of the %s", FN(p.w(0)), LN(p.w(1)), SN(p.w(2)));
}

// Thanks for a delivery made in time. p.w(1) is the good, p.w(2) the amount and p.w(0) the bonus
// for each unit. The subject is the ordering town, which both signs and seals the letter.
void Type90(const Payload& p, Text& t, ComposedLetter& out) {
    const uint8_t S = p.letter.subject;
    t.Add((p.b(7) & 0x80) ? "Dear Madam " : "Dear Sir ");
    t.Add(FN(p.b(7)));
    t.Add(" ");
    t.Add(LN(p.b(6)));
    t.Add("\n\nYou have not disappointed the trust placed in you by delivering the supplies of ");
    // The format string comes from the good, so the unit fits it. The arguments must stay in this
    // order, the amount first and then the word for the good.
    t.Format(GoodsAmountFormat(p.w(1)), p.w(2), GoodsWord(p.w(1)));
    t.Add(" at the agreed time. We would like to take this opportunity to thank you once again and hope "
          "that we "
          "can also rely on you in the future.\n");
    // Widened before multiplying, because 50000 units at 50000 each make 2500000000, more than a
    // signed 32-bit int can hold. An order of 20 units at 15 each gives a bonus of 300.
    const uint64_t bonus = static_cast<uint64_t>(p.w(2)) * p.w(0);
    // An order without a bonus per unit gives 0, and the whole sentence about the payment is left
    // out.
    if (bonus > 0) {
        t.Add("The agreed bonus of ");
        t.Number(static_cast<int64_t>(bonus));
        t.Add("\\C has already been paid to you.\n");
    }
    t.Add("\nYours faithfully\n\nThe Town Council of ");
    t.Add(T(S));
    out.sealTown = S;
}

// The reproach for a delivery that failed. The good is in p.w(1) as in type 90, but the amount is
// in p.w(0), the place where type 90 keeps the bonus for each unit. The two letters can't share
// their reading of the payload.
void Type91(const Payload& p, Text& t, ComposedLetter& out) {
    const uint8_t S = p.letter.subject;
    t.Add("Dear ");
    t.Add(FN(p.b(7)));
    t.Add(" ");
    t.Add(LN(p.b(6)));
    t.Add("\n\nWe had relied on your word of honour in respect of the supplies of ");
    t.Format(GoodsAmountFormat(p.w(1)), p.w(0), GoodsWord(p.w(1)));
    t.Add(". Unfortunately, we were very disappointed and will have to think twice about giving you such "
          "an "
          "important order in the future.\n\nThe Town Council of ");
    t.Add(T(S));
    out.sealTown = S;
}

// Announces the end of a boycott or a blockade. The town that was punished comes from the record
// through end.Town(), while the subject sets the seal.
void Type92(const PlayerMessage& l, Text& t, ComposedLetter& out) {
    const uint8_t S = l.subject;
    const MeasureEndLetter end = MeasureEndLetter::Of(l);
    t.Format("Honourable %s %s", FN(end.first), LN(end.family));
    if (!end.Blockade())
        t.Format("\n\nThe boycott against %s was successfully concluded today.", T(end.Town()));
    else
        t.Format("\n\n\\dThe Blockade of %s has ended today, as the Town could see its dependancy on the "
                 "Hanse.",
                 T(end.Town()));
    if (end.ships)
        t.Add(" Thank you for placing your ship for guarding the harbour at our disposal. We return it "
              "herewith "
              "unscathed into your care.\n\nThe Hanse");
    out.sealTown = S;
}

void Type93(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Add("Today in ");
    t.Add(T(S));
    // The price is stored in tens: 250 is printed as 2500. The ship's type is in the low two bits
    // of p.b(4), and the mask removes whatever the upper bits hold.
    t.Format(" you have auctioned for %u\\C %s %s from %s %s.", p.w(3) * 10u, ShipLow(p.b(4) & 3), SN(p.w(1)),
             FN(p.b(1)), LN(p.b(0)));
}

void Type94(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Add("\nYour respect in ");
    t.Add(T(S));
    t.Add(" is sufficient to arise in the next rank. However, unfortunately, you are not wealthy enough.");
}

void Type96(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format("\nThis is to inform you that your trading office in %s is now ready for use.\n\nThe Board "
             "of Works",
             T(S));
}

void Type97(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format("\nThis is to inform you that the capacity of your trading office in %s has been extended to "
             "%u\\L.\n\nThe Board of Works",
             T(S), static_cast<int32_t>(static_cast<int16_t>(p.w(0))));
}

// Reports the rise in value of the business over three months and the share of it paid to one
// holder. A letter tells of a single holder, who is either the lender or a merchant.
void Type98(const PlayerMessage& l, Text& t) {
    const DividendPaidLetter paid = DividendPaidLetter::Of(l);
    // Kept in 64 bits for the product with the shares further down: a rise of 50000000 times 400
    // shares is 20000000000, too much for 32 bits.
    const uint64_t rise = paid.growth;
    t.Add("The value of your busi_ness has risen by ");
    t.Format("%u", static_cast<uint32_t>(rise));
    t.Add("\\C in the past three months. ");
    // kLender is a reserved value in the field that otherwise packs two names, with one in the
    // high byte and the other in the low byte. 0x0512 stands for names 5 and 18. The test must
    // come first, or the reserved value would be split into names.
    if (paid.holderNames == DividendPaidLetter::kLender) {
        t.Add("The lender, who owns ");
    } else {
        t.Add(FN(paid.holderNames >> 8));
        t.Add(" ");
        t.Add(LN(paid.holderNames & 0xFF));
        t.Add(", the ");
    }
    t.Format("%i", paid.held);
    t.Add(" shares of your busi_ness, thus re_ceives ");
    // The business is divided into 400 shares. A rise of 10000 with 100 shares held pays 10000 *
    // 100 / 400 = 2500. Multiplying before dividing keeps the precision, and the remainder is
    // dropped.
    t.Format("%u", static_cast<uint32_t>(rise * paid.held / 400));
    t.Add("\\C as a dividend.");
}

// The prince's request for goods. The text is the same at any time; just the button and the tick
// for composing again depend on whether the letter was answered and on the current tick.
void Type100(const PlayerMessage& l, const LetterContext& c, Text& t, ComposedLetter& out) {
    const GoodsLoanLetter loan = GoodsLoanLetter::Of(l);
    // The goods text is a temporary string, and its c_str() is valid until this call ends.
    // dueMonth counts from 1 while the month words count from 0, hence the subtraction. A month of
    // 0 would wrap to a huge index, which gives an empty word.
    t.Format(
        "\\l%s %s %s\n\n\\l\\dThere are great supply shortages in our country at this time. We would be "
        "very "
        "grateful if you could lend us %s for a few weeks.\nYou should deliver this order by %d %s. and "
        "your "
        "remuneration for this will be about one and a half times the value of the goods.\n\n The Prince",
        "Honourable", MeFirst(), MeFamily(),
        FormatGoodsLoanText(loan.beer, loan.ironGoods, loan.timber, loan.pitch, loan.grain).c_str(),
        loan.dueDay, MonthShortWord(loan.dueMonth - 1u));
    // An answered letter gets neither the button nor a rewrite tick, so it stays as it is from
    // then on.
    if (!GoodsLoanLetter::IsAnswered(l)) {
        const uint32_t deadline = FirstDayTick(l, 13);
        // Clearing the low eight bits rounds the current tick down to a multiple of 256, which
        // keeps the offer open for 256 ticks from the deadline on. With a deadline of 25600, tick
        // 25855 rounds to 25600 and still passes, but 25856 does not. That is exactly the rewrite
        // tick set below, so the button goes when the letter is composed again.
        if (deadline >= (c.worldTick & ~0xFFu)) {
            out.captions = {"Accept"};
            out.rewriteTick = deadline + 256;
        }
    }
}

// The follow-up to type 100 with the place and day of the handover. It reads the same loan record
// but offers no answer, so it needs neither the context nor the output record.
void Type101(const PlayerMessage& l, Text& t) {
    const GoodsLoanLetter loan = GoodsLoanLetter::Of(l);
    t.Format("\\l%s %s %s\n\n\\l\\dMeet my emissary by %d. %s. at the town gate in order to hand the %s "
             "over to "
             "him. \n\n The Prince",
             "Honourable", MeFirst(), MeFamily(), loan.dueDay, MonthShortWord(loan.dueMonth - 1u),
             FormatGoodsLoanText(loan.beer, loan.ironGoods, loan.timber, loan.pitch, loan.grain).c_str());
}

void Type102(const Payload& p, Text& t) {
    t.Format("Your cart convoy from %s has arrived in %s.", T(p.w(0)), T(p.w(1)));
}

void Type103(const Payload& p, Text& t) {
    // p.w(0) is the start town and p.w(1) the destination. For a journey from 3 to 7, a letter
    // from town 3 says that 3 is besieged, and a letter from any other town says that 7 is. If
    // both towns are equal, the second text is used.
    const uint8_t S = p.letter.subject;
    // Turned back at the gate, the letter comes from the start town: that one is besieged.
    if (S == p.w(0) && p.w(0) != p.w(1))
        t.Format("Your cart convoy to %s was unable to set out, as the town of %s is under siege.", T(p.w(1)),
                 T(p.w(0)));
    else
        t.Format("Your cart convoy from %s was unable to continue it's journey, as the destination of %s is "
                 "under siege.",
                 T(p.w(0)), T(p.w(1)));
}

void Type104(const Payload& p, Text& t) {
    // Equal towns mean a convoy that was robbed while returning to where it came from, which has
    // its own wording. Both texts take the two towns in the same order, so one argument list
    // serves either.
    t.Format(p.w(0) != p.w(1)
                 ? "You did not protect your cart convoy from %s with enough guards. Robbers were "
                   "able to steal some of your goods just outside of %s."
                 : "Robbers were able to steal some of your goods as you did not protect the cart "
                   "convoy from %s with enough guards when it was returning to %s.",
             T(p.w(0)), T(p.w(1)));
}

void Type105(Text& t) {
    t.Add("Everywhere is crawling with the Prince's troops! As we didn't know what on earth to do, we "
          "just dropped "
          "everything and ran for our lives.");
}

// The greeting opens the letter and PirateShareSigned ends it. That method starts with the bare
// amount, so the text before it has to stop right where the number belongs, with a space.
void Type106(const PlayerMessage& l, Text& t) {
    const PlunderShareLetter share = PlunderShareLetter::Of(l);
    PirateGreeting(t);
    t.Add("\n\nWe successfully boarded ");
    t.Add(" the town ");
    t.Add(T(share.town));
    t.Add(" plundered. Your share of the goods and gold amounts to ");
    PirateShareSigned(t, static_cast<int32_t>(share.share), share.captainFirst, share.captainFamily & 0x7F,
                      share.ShipName());
}

// The outcome of a vote in the town council. p.w(3) is the motion, and the comparison below
// decides whether it is told as passed or as refused. An unknown motion leaves just the opening
// words and the signature.
void Type107(const Payload& p, Text& t, ComposedLetter& out) {
    const uint8_t S = p.letter.subject;
    t.Add("Today the council reached a decision that ");
    // The motion passes when p.b(4) is smaller than p.b(5). A tie, such as 4 to 4, is a refusal.
    if (p.b(4) < p.b(5)) {
        switch (p.w(3)) {
        case 0:
            t.Format("an extra tax of %u\\C will be levied to fill the town's coffers. A demand will "
                     "shortly be "
                     "issued to all resident traders.",
                     p.d(0));
            break;
        case 1:
            t.Add("the town walls are to be enlarged.");
            break;
        case 2:
            t.Add("the military is to be granted an additional unit.");
            break;
        case 3:
            // p.b(0) is the new rate and p.b(1) the one it is compared with: 5 against a new 7 is
            // told as a tax hike, 7 against a new 5 as a reduction. Both texts print the new rate.
            t.Format(p.b(1) < p.b(0)
                         ? "a tax hike will be permitted. The new tax rate is now %u%% per person."
                         : "the taxes are to be reduced to the new rate of %u%% per person.",
                     p.b(0));
            break;
        default:
            break;
        }
    } else {
        static const char* const refusals[4] = {"it will not permit an extra tax to be levied.",
                                                "it will not permit the enlargement of the town walls.",
                                                "the town's military presence is strong enough.",
                                                "the tax on each individual will not be changed."};
        // The refusals stand in the same order as the motions in the switch above, so a new motion
        // needs an entry in both. The test keeps an unknown motion from reading past the table.
        if (p.w(3) < 4) t.Add(refusals[p.w(3)]);
    }
    t.Format("\n\n\\r The %s Town Council", T(S));
    out.sealTown = S;
}

void Type108(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Add("The extra tax levied by ");
    t.Add(T(S));
    t.Add(" the town was collected today by ");
    t.Number(p.sd(1));
    t.Add("\\C. Your contribution amounts to ");
    // The top bit is a flag and the other 31 bits are the amount. 0x800001F4 is a contribution of
    // 500 with the flag set, so the mask is needed to print 500.
    t.Number(p.d(0) & 0x7FFFFFFFu);
    t.Add("\\C.\n");
    // A negative signed value means that the flag removed above is set. It marks a contribution
    // the merchant could not fully pay, and it adds the demand for the rest.
    if (p.sd(0) < 0)
        t.Add("As you did not have enough money you are required to pay the shortfall in the next 7 days.");
}

// An invitation from the Alderman to a mayor. p.b(3) to p.b(5) describe the reader and p.b(0) to
// p.b(2) the Alderman who signs. The subject is the town whose hall they are to meet in, and its
// seal is shown.
void Type109(const Payload& p, Text& t, ComposedLetter& out) {
    const uint8_t S = p.letter.subject;
    out.sealTown = S;
    t.Add("Honourable ");
    t.Add(Adjective(p.b(3)));
    t.Add(p.b(4) >= 128 ? " Lady Mayoress " : " Lord Mayor ");
    t.Add(FN(p.b(4)));
    t.Add(" ");
    t.Add(LN(p.b(5)));
    t.Add(",\n\nThe Hanseatic League council has long been observing your meteoric rise in establishing "
          "yourself "
          "as one of the most successful traders in the Hanseatic League. Even the office of Alderman "
          "appears to "
          "be coming within your grasp in the not too distant future. However consider this: Only someone "
          "who "
          "is exemplory in supporting the Hanseatic League 's interests and expansion can expect to become "
          "Alderman. Therefore accept and fulfill special contracts and prove yourself worthy by your "
          "deeds as "
          "well as with your gold. Come to my office in the town hall, ");
    t.Add(T(S));
    t.Add(" so that we can have a little chat about some Hanseatic League business. \n\nRespectfully "
          "yours,\n");
    t.Add("the ");
    t.Add(Adjective(p.b(0)));
    t.Add(" Alderman\n");
    t.Add(FN(p.b(1)));
    t.Add(" ");
    t.Add(LN(p.b(2)));
}

// A special contract of the League fulfilled (111) or withdrawn (112).
void LeagueContract(const PlayerMessage& l, Text& t, ComposedLetter& out) {
    // Both types share one layout: p.b(2) and p.b(3) name the merchant, p.b(4) and p.b(5) the
    // Alderman who signs, and p.b(0) holds the task. p.b(6) and p.b(7) belong to the task, as one
    // town, two towns or the names of a pirate.
    const Payload p(l);
    const uint8_t S = l.subject;
    out.sealTown = S;
    t.Format("%s %s %s\n\n", "Honourable ", FN(p.b(2)), LN(p.b(3)));
    if (l.type == 111) {
        // In a fulfilled contract the low seven bits are the task, and the top bit says that the
        // merchant becomes a candidate for Alderman. 0x82 is the pirate hunt (2) with the
        // candidacy sentence added further down. Without the mask such a letter would match no
        // case.
        switch (p.b(0) & 0x7F) {
        case 0:
            t.Format("You have successfully established the town of %s.", T(p.b(6)));
            break;
        case 1:
            t.Format(
                "Your intervention has ensured completion of the overland trade route between %s and %s.",
                T(p.b(6)), T(p.b(7)));
            break;
        case 2:
            t.Format("You have put a stop to the pirate %s %s 's evil activities.", FN(p.b(6)), LN(p.b(7)));
            break;
        case 3:
            t.Format("You have removed the pirate hideout in %s.", T(p.b(6)));
            break;
        case 4:
            t.Format("Your care and dedication have made the town of %s prosper once again.", T(p.b(6)));
            break;
        default:
            break;
        }
        t.Add("\nThe Hanseatic League is therefore deeply in your debt.\n\n");
        if (p.b(0) & 0x80)
            t.Add("You will be added to the list of candidates standing for the next Alderman elections");
    } else {
        t.Add("You received a contract ");
        // A withdrawn contract carries no candidacy, and its byte is compared whole. The task
        // numbers are the same as above, so a new task needs a case in both switches.
        switch (p.b(0)) {
        case 0:
            t.Format("to establish the town of %s.", T(p.b(6)));
            break;
        case 1:
            t.Format("to improve the overland trade route between %s and %s.", T(p.b(6)), T(p.b(7)));
            break;
        case 2:
            t.Format("to stop the pirate %s %s.", FN(p.b(6)), LN(p.b(7)));
            break;
        case 3:
            t.Add("to eliminate the pirates hideaway.");
            break;
        case 4:
            t.Format("to make the town of %s prosper.", T(p.b(6)));
            break;
        default:
            break;
        }
        t.Add("\nYou were however unable to fulfill the contract bestowed upon you. The Hanseatic League "
              "has "
              "withdrawn this offer.\n\n");
    }
    t.Add(" Alderman\n");
    t.Add(FN(p.b(4)));
    t.Add(" ");
    t.Add(LN(p.b(5)));
}

// The report of a burglary in the warehouses of the subject town. It reads the same record as the
// fire letter 117. Lots writes the list and then either the advice to hire guards or the line that
// nothing was stolen.
void Type115(const PlayerMessage& l, Text& t) {
    const uint8_t S = l.subject;
    const GoodsLostLetter lost = GoodsLostLetter::Of(l);
    t.Add(FN(lost.first));
    t.Add(" ");
    t.Add(LN(lost.family));
    t.Add(",\n\n\\lLast night our warehouses in ");
    t.Add(T(S));
    t.Add(" were the target of thieves.\n");
    Lots(lost, t, "The following goods were stolen:\n\\c",
         "\n\\lWe should employ more guards to prevent any more fiendish attacks.", "No goods were stolen.");
}

void Type116(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // The top bit of p.b(1) gives the sex for the rank word, and the same byte is passed on for
    // the name.
    t.Add(RankBySex(p.b(2), (p.b(1) & 0x80) != 0));
    t.Add(" ");
    t.Add(FN(p.b(1)));
    t.Add(" ");
    t.Add(LN(p.b(0)));
    t.Format(",\n\n\\lOur warehouses in %s were broken into last night.", T(S));
    // Values from 256 up credit the merchant's own guards with the capture, smaller ones the town
    // guard. So 0x0100 takes the first text and 0x00FF the second.
    t.Add(p.w(1) > 255
              ? " However the ever vigilant guards were able to capture the culprit. He was immediately "
                "handed over to the townguard."
              : " The vigilant town guard managed to capture the culprit.");
    // The opponent is described by a second set of values: p.b(7) for the adjective, p.b(6) for
    // the rank, p.b(5) and p.b(4) for the names. The sex is tested in the top bit of p.w(2).
    t.Format(" It has transpired that the culprit was in the employ of your opponent, %s %s %s %s %s.", "the",
             Adjective(p.b(7)), RankBySex(p.b(6), (p.w(2) & 0x8000) != 0), FN(p.b(5)), LN(p.b(4)));
    t.Add(" A charge has already been brought against this trader.");
}

void Type117(const PlayerMessage& l, Text& t) {
    const GoodsLostLetter lost = GoodsLostLetter::Of(l);
    t.Add(FN(lost.first));
    t.Add(" ");
    t.Add(LN(lost.family));
    t.Add("\n\\lOne of our warehouses has been lost in the town fire.");
    Lots(lost, t, " The following goods were engulfed by flames:\n\\c", "",
         " No goods however, were destroyed.");
}

// A building sold (118), bought back (125), not sold (126) or bought (127) at auction.
void BuildingAuction(const PlayerMessage& l, Text& t) {
    const Payload p(l);
    const uint8_t S = l.subject;
    // Prices are stored in hundreds, and the texts below make them whole by writing zeros behind
    // the number. A p.w(3) of 35 reads as 3500, and the auctioneer's fee, written from the same
    // number with one zero, as 350, a tenth of the price. The scale is thus fixed in the texts and
    // not in a calculation.
    t.Format("Honourable %s %s,\n\n", FN(p.b(0)), LN(p.b(1)));
    if (l.type == 118)
        t.Format("We have managed to sell your building (%2$s) at the %1$s Guild's auction. It was sold "
                 "at a price "
                 "of %d00\\C to %s %s. The money has already been transferred to your account. We hope "
                 "you don't "
                 "object to us having withheld the small sum of %d0\\C in recompense for our services.",
                 T(S), BuildingWord(p.b(5)), p.w(3), FN(p.b(2)), LN(p.b(3)), p.w(3));
    else if (l.type == 125)
        t.Format("You have aquired your own building (%2$s) at todays auction in %1$s at a cost of %d00\\C. "
                 "Trader's mood swings might be variable, but one thing that remains certain is our fee of "
                 "%d0\\C.",
                 T(S), BuildingWord(p.b(5)), p.w(3), p.w(3));
    else if (l.type == 126)
        t.Format("We were unfortunately unable to sell your building (%s) at todays auction at the %s Guild.",
                 BuildingWord(p.b(5)), T(S));
    else
        t.Format(
            "You have aquired a building (%2$s) at the %1$s Guild's auction today for the sum of %d00\\C "
            "bought from %s %s.",
            T(S), BuildingWord(p.b(5)), p.w(3), FN(p.b(2)), LN(p.b(3)));
}

void Type119(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // p.b(6) selects the kind of letter: 1 reminds the Alderman to call a Hanse Day, 2 tells him
    // that he failed to, and 0 goes on to the report of the event itself. Both notices to the
    // Alderman are complete and return at once. Any other value leaves the text empty.
    switch (p.b(6)) {
    case 1:
        t.Format(
            "\\cDemand for a Hanse Day \n\\l\n10 days ago saw an event the consequences of which must be "
            "discussed by the members of the Hanseatic League. Yet you have still not called for a Hanse "
            "Day! "
            "This must be remedied most urgently, as only swift and determined action can protect the "
            "interests "
            "of the Hanseatic League! Please proceed apace to your office in the Town Hall of %s.\n\\r\nThe "
            "Hanseatic League Council",
            T(S));
        return;
    case 2:
        t.Add("\\cHanse Day was not called\n\\l\nIt is your duty as the Hanseatic League's Alderman to call "
              "a Hanse Day "
              "in the wake of any important event. It has come to our attention that recently you failed in "
              "this "
              "duty, despite a reminder from the council. Such behaviour reduces the faith the Lord Mayors "
              "have in "
              "you and not least damages your reputation throughout the Hanseatic League\n\\r\nThe Hanseatic "
              "League "
              "Council");
        return;
    case 0:
        break;
    default:
        return;
    }
    const uint8_t b1 = p.b(1);
    const uint8_t town = p.b(0);
    // p.b(1) is the event. Numbers 0 to 4 are announcements from the League Council, while 5 and 6
    // are personal reports from a merchant to the Alderman. Above 6 nothing is written.
    if (b1 < 5) {
        // An announcement without a valid town becomes a general warning of pirate raids, whatever
        // the event number is. The closing sentence and the signature below follow in both cases.
        if (IsTown(town)) {
            static const char* const headings[5] = {"\\cExport tax in %s\n\\l\n", "\\cExtra tax in %s\n\\l\n",
                                                    "\\cPirate activity in %s\n\\l\n", nullptr,
                                                    "\\cPlundering of trading offices in %s\n\\l\n"};
            // Event 3 has no heading, so its entry is null and must not reach Format. It has no
            // case in the switch either, and its letter consists of the closing and the signature.
            if (headings[b1]) t.Format(headings[b1], T(town));
            switch (b1) {
            case 0:
                t.Format(
                    "The town of %s announced a few days ago that it will be imposing an export tax on %s.",
                    T(town), GoodsWord(p.b(2)));
                break;
            case 1:
                t.Format("The town of %s today declared that all producing traders will now be subject to an "
                         "extra "
                         "tax.",
                         T(town));
                break;
            case 2:
                // p.b(2) depends on the event: it is a good for the export tax, the pirate's name
                // here, and part of the writer's name in the personal reports.
                t.Format("After many hints it has now been proven that the town of %s is pirating against "
                         "the ships of "
                         "the Hanseatic League. It is thought the pirate %s is in league with %s.",
                         T(town), LN(p.b(2)), T(town));
                break;
            case 4:
                t.Format(
                    "It was announced today after statements from many local traders that Hanseatic trade "
                    "offices in %s have been plundered. The situation is made all the more worrying as it "
                    "would "
                    "appear that this action was ordered by the Lord Mayor himself.",
                    T(town));
                break;
            default:
                break;
            }
        } else {
            t.Add("\\cIncreased pirate activities\n\\l\n");
            t.Add("Pirate raids have of late been increasing so sharply, that many traders are worried about "
                  "their "
                  "goods and chattles.");
        }
        static const char* const closings[4] = {"\nIf an extraordinary Hanse Day is called to address this "
                                                "question, then each individual member of the "
                                                "Hanseatic League will be informed via a special letter.",
                                                "\nThe Alderman is currently investigating whether an "
                                                "extraordinary Hanse Day should be called because "
                                                "of this situation.",
                                                "\nThe Alderman is currently investigating whether an "
                                                "extraordinary Hanse Day should be called because "
                                                "of this unbelievable situation.",
                                                "\nIn connection with this, the Alderman is just "
                                                "investigating whether or not to call an extraordinary "
                                                "Hanse Day."};
        // The two low bits pick one of four closings, so the index can't leave the table. The
        // choice does not depend on the event.
        t.Add(closings[p.b(3) & 3]);
        t.Add("\n\\r\nHanseatic League Council");
    } else if (b1 == 5 || b1 == 6) {
        // The personal reports are addressed to the Alderman in p.b(4) and p.b(5), and signed by
        // the merchant in p.b(2) and p.b(3).
        t.Format("Honourable Alderman %s %s,\n\n", FN(p.b(4)), LN(p.b(5)));
        if (b1 == 5)
            t.Format("I have with my own eyes seen a pirate ship sailing to safety in %s's port. This means "
                     "that %s is "
                     "protecting pirates or could even be despatching them to weaken the position of the "
                     "Hanseatic "
                     "League. We must take immediate action against %s!",
                     T(town), T(town), T(town));
        else
            t.Format(
                "My trading office in %s was robbed last night. I am positive that this monstrous action was "
                "planned at the highest level and puts not just my own, but the safety of all the local "
                "traders "
                "in %s in jeapody. I feel there must be no hesitation by the Hanseatic League in taking "
                "urgent "
                "action against %s.",
                T(town), T(town), T(town));
        t.Format("\n\\r\n%s %s", FN(p.b(2)), LN(p.b(3)));
    }
}

void Type120(const PlayerMessage& l, const Payload& p, Text& t) {
    t.Add("\\cExtraordinary Hanse Day");
    // The letter's month counts from 0 in its low four bits, while the month of the meeting in
    // p.b(1) counts from 1. The added 1 makes them comparable.
    const uint32_t letterMonth = (l.month & 0x0F) + 1u;
    uint32_t year = l.year;
    // The payload holds no year for the meeting, so it is derived: a day and month before the
    // letter's own date must lie in the next year. A letter of 20 December for 10 January compares
    // 1 with 12 and moves to the next year. A meeting on the letter's own date stays in the same
    // year.
    if (p.b(1) < letterMonth || (p.b(1) == letterMonth && p.b(0) < l.day)) ++year;
    t.Format("\n\\l\nAn extraordinary Hanse Day has been declared in %s on %d. %s %d", T(l.subject), p.b(0),
             MonthShortWord(p.b(1) - 1u), year);
    const uint8_t b3 = p.b(3);
    const char* motion = "to create a pirate fleet";
    const char* town = "";
    // The defaults describe the pirate fleet, which has no target town. They stand whenever p.b(3)
    // is 15 or less.
    std::string reason = "the Hanseatic League has recently been the focus of pirate attacks.";
    // The upper four bits are the motion and the lower four the reason. 0x23 is motion 2, a
    // boycott, for reason 3. Any value above 15 has a motion of at least 1, so the empty first
    // entry of the table is not reached from here.
    if (b3 > 15) {
        static const char* const motions[6] = {"",
                                               "a blockade of ",
                                               "a boycott of ",
                                               "a large fine on ",
                                               "a moderate fine on ",
                                               "a small fine on "};
        // Four bits can hold up to 15 but the table ends at 5. A higher motion gives an empty
        // phrase, and the town is still named.
        motion = (b3 >> 4) < 6 ? motions[b3 >> 4] : "";
        town = T(p.b(2));
        reason = DietReason(b3 & 15, GoodsWord(p.b(4)));
    }
    t.Format("\nThe subject for discussion is %s%s as %s\n\n", motion, town, reason.c_str());
    t.Format("\\lThe %s Alderman\n%s %s", Adjective(p.b(5)), FN(p.b(6)), LN(p.b(7)));
}

void Type121(const LetterContext& c, const Payload& p, Text& t, ComposedLetter& out) {
    const uint8_t S = p.letter.subject;
    const uint16_t loan = p.w(1);
    // The letter stores the index of the loan's event, and the state of the loan is looked up
    // afresh each time the letter is composed. If there is no event at that index, the letter gets
    // no buttons and closeForAnswers stays false.
    if (const ScheduledEvent* e = g_EventQueue.GetEvent(loan)) {
        // Open while a merchant's loan to a citizen is neither answered nor settled, as the
        // impound command itself requires.
        const bool open = e->type == EREIGNIS_KREDITE && IsMerchant(e->U8(LOAN_LENDER)) &&
                          !IsMerchant(e->U8(LOAN_BORROWER)) && e->U8(LOAN_KIND) == 0;
        // An event of another kind at the stored index counts as a loan that is gone, just like
        // one that is settled. Captions and closeForAnswers exclude each other, and it is the
        // caller who acts on the flag.
        if (open)
            out.captions = {"impound", "release"};
        else
            out.closeForAnswers = true;
    }
    t.Format("\n\\l%s %s %s,\n\n", "Honoured ", FN(p.b(6)), LN(p.b(7)));
    // The wording depends on the letter's place in the queue: slots 0 and 1 use the first variant,
    // 2 and 3 the second, 4 and 5 the first again. Both the opening and the advice test it, so the
    // two halves match.
    const bool variantB = (c.slot & 2) != 0;
    // The sum needs 18 bits. The lower 16 are in p.w(0), and the two above them are the top bits
    // of p.b(4). With p.b(4) at 0x43 and p.w(0) at 1000, it is 65536 + 1000 = 66536; the largest
    // possible sum is 262143.
    const uint32_t amount = static_cast<uint32_t>(p.b(4) >> 6) * 65536u + p.w(0);
    const char* rank = RankWord(8u + (p.b(4) & 0x2F));
    if (!variantB)
        t.Format("the %s %s of %s can not repay the %u\\C that he borrowed from you.\n", rank, LN(p.b(5)),
                 T(S), amount);
    else
        t.Format("that unreliable %s %s from %s is not able to repay his debt of %u\\C to you.", rank,
                 LN(p.b(5)), T(S), amount);
    if (!variantB)
        t.Add(
            "You should be lenient and release him from this debt, it would do your reputation much "
            "good.\nShould "
            "you however decide to insist on repayment, then I can instigate impounding. You may then recoup "
            "one "
            "or two of the pieces of gold. Consider carefully, however the bad effect this will have on your "
            "reputation.");
    else
        t.Add(" Your reputation aside, we should bite the bullet and instigate impounding so that we recoup "
              "as much "
              "of the gold as possible.");
    t.Add("\n\nPlease decide in the next 10 days whether you wish to go ahead with impounding.\n\n The "
          "Lender of ");
    t.Add(T(S));
}

void Type122(const Payload& p, Text& t) {
    // Bit 0x80 of the child's name value marks a girl. Both texts have one placeholder for the
    // name, so they share the argument.
    t.Format((p.w(0) & 0x80)
                 ? "Diary Entry\n\nRejoice! Sing and shout from the rooftops! Today our darling "
                   "daughter %s was born.  When the light of day first gleamed in her eyes, we knew "
                   "that she would become the light of our lives!"
                 : "Diary Entry\n\nDelight and pride filled our hearts as a baby boy was born to us "
                   "today. In honour of our proud family he will forthwith be known by the worthy "
                   "name of %s!",
             FN(p.w(0)));
}

// Just adds the layout codes of a letter. The sentence itself comes from StatueNews, which writes
// no codes and so also fits into other texts.
void Type123(const Payload& p, Text& t) {
    t.Add("\n\n\\l\\d");
    StatueNews(p, t);
}

void Type124(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format("\n\\cManager gains experience\n\n\\lYour trade office manager in %s has gained much trading "
             "experience and is now paying himself %u\\C per day.",
             T(S), static_cast<int32_t>(static_cast<int16_t>(p.w(0))));
}

void Type128(const Payload& p, Text& t, ComposedLetter& out) {
    const uint8_t S = p.letter.subject;
    out.sealTown = S;
    // Here the reader is given as a merchant number in p.b(4), not as two name values as in most
    // of the letters above.
    t.Format("\\l%s %s,\n\n\n", MerchFirst(p.b(4)), MerchFamily(p.b(4)));
    t.Format("Many thanks for taking on the task of building an overland route between %s and %s.", T(p.b(2)),
             T(p.b(3)));
    t.Add("\nBring building materials to the town's traders in front of the town gates. Part deliveries "
          "are also "
          "acceptable.\n\n");
    // Month and year share one number, counted in months: 16817 is 1401 * 12 + 5, which gives
    // month 5 + 1 = 6 of the year 1401. The day is stored apart in p.b(5).
    t.Format(" The overland route must be opened before the %u. %u. %u.", p.b(5), p.w(3) % 12 + 1u,
             p.w(3) / 12u);
    t.Format("\n\n\\l%s %s %s", "Alderman", FN(p.b(0)), LN(p.b(1)));
}

void Type129(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format("Hulk can now be built\n\nIt is with great pride that the shipyard in %s can announce to "
             "all traders "
             "in the Hanseatic League, that it has now adopted the carvel building technique.",
             T(S));
    t.Format("\nTherefore the hulk is now immediately available as a new ship type.\n\n\\lThe Town of %s",
             T(S));
}

void Type130(const PlayerMessage& l, Text& t) {
    const uint8_t S = l.subject;
    const ForeignPromotionLetter promoted = ForeignPromotionLetter::Of(l);
    t.Add("\\cYou are now a respected trader.\n\n\\l");
    // The rank word is chosen as in RankBySex, from index 0 for a woman and from 8 for a man. The
    // stage comes from homeStage, while promoted.rank picks the adjective.
    t.Format("Honourable %s %s %s %s", Adjective(promoted.rank),
             RankWord((promoted.first & 0x80) ? promoted.homeStage : 8u + promoted.homeStage),
             FN(promoted.first), LN(promoted.family));
    t.Format(",\n\nYou have succeeded in becoming a well liked and respected trader in the town of %s.",
             T(S));
    t.Add(" Because of this you have been granted the right to create businesses in our town.\nWishing you "
          "continued success in your trading,\n\n\\rThe Town ");
    t.Add(T(S));
}

void Type132(const Payload& p, Text& t, ComposedLetter& out) {
    const uint8_t S = p.letter.subject;
    out.sealTown = S;
    t.Add("Honourable ");
    t.Add(Adjective(p.b(0) & 0x1F));
    t.Add(" ");
    t.Add(RankBySex(p.b(1), (p.w(1) & 0x8000) != 0));
    t.Add(" ");
    t.Add(FN(p.b(3)));
    t.Add(" ");
    t.Add(LN(p.b(2)));
    t.Add(",\n\nI hope you are aware of what you have let yourself in for here. You will be given a map "
          "with the "
          "approximate position of an alleged pirate hideout. Find the exact location of the hideaway "
          "and send "
          "your best ships there to decimate this den of iniquity.\n");
    // The month goes to MonthWord without a subtraction, so it counts from 0 here, unlike the
    // months of types 100, 101 and 120. The low six bits of p.b(4) are the day, and p.w(3) is the
    // year as printed.
    t.Format("The Council of the Hanseatic League request this order is completed by %u. %s %u.",
             p.b(4) & 0x3F, MonthWord(p.b(5)), p.w(3));
    t.Add("\nWhatever you plunder in the course of completing this contract is yours to keep.\n\nThe "
          "Hanseatic "
          "League Council");
}

// The prince's payment for the goods he borrowed: p.w(0) at 0 tells of the agreed sum, at 1 of a
// reduced one, and p.w(1) is the amount in both. Any other value adds no text, though the letter
// still counts as composed.
void Type133(const Payload& p, Text& t) {
    if (p.w(0) == 0)
        t.Format("\\l%s %s %s\n\n\\l\\dYour delivery has helped me and my troops greatly. As agreed, "
                 "here are your "
                 "%d\\C.\n\nThe Prince",
                 "Honourable", MeFirst(), MeFamily(), p.w(1));
    else if (p.w(0) == 1)
        t.Format("\\l%s %s %s\n\n\\l\\dI'm afraid I am only able to pay you %d\\C for your goods due to an "
                 "unfortunate incident in my country.\n\nThe Prince",
                 "Honourable", MeFirst(), MeFamily(), p.w(1));
}

} // namespace

// Adds the text that was stored with the letter, for types whose words are not built from the
// payload. If the queue has no text for the slot, nothing is added.
void letters::AppendStoredText(const LetterContext& c, Text& t) {
    uint32_t length = 0;
    const uint8_t* text = g_MessageQueue.GetLetterText(c.slot, &length);
    if (!text) return;
    size_t n = 0;
    // Stops at the first zero byte or at the stored length, whichever comes first, so a text
    // without a closing zero is not read past its end.
    while (n < length && text[n])
        ++n;
    // Appended directly and not through Format, so a percent sign in the stored text stays a
    // percent sign and is not read as a placeholder.
    t.Str().append(reinterpret_cast<const char*>(text), n);
}

// A value of p.w(1) below 128 stands for a Lord Mayor, 128 and above for a Lady Mayoress. The same
// value then supplies the name. Both texts take adjective and names in the same order.
void letters::StatueNews(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format(p.w(1) < 128
                 ? "A statue in honour of the %s Lord Mayor %s %s was officially dedicated today."
                 : "A statue in honour of the %s Lady Mayoress %s %s was officially dedicated today.",
             Adjective(p.w(0)), FN(p.w(1)), LN(p.w(2)));
    t.Format(" It should forever remind us of one of the best Mayors the town of %s has ever had.", T(S));
}

// Ends directly behind the name without a line break, so the caller has to open the next paragraph
// itself.
void letters::PirateGreeting(Text& t) {
    t.Add("How the devil are you,\n");
    t.Add(MeFirst());
    t.Add(" ");
    t.Add(MeFamily());
}

// Begins with the amount and not with a word, as it finishes a sentence the caller has started.
// The share is signed, so a negative one would be printed with its minus sign.
void letters::PirateShareSigned(Text& t, int32_t share, uint32_t captainFirst, uint32_t captainFamily,
                                uint32_t ship) {
    t.Format("%i\\C.\n\\c\nPirate captain %s %s on the ship %s", share, FN(captainFirst), LN(captainFamily),
             SN(ship));
}

// Sends each letter to its composer and reports whether the type is known here. True means that
// the type was handled, even if its composer found nothing to write, such as a mission letter
// without a stored block. For an unknown type neither the text nor the output record is touched.
bool ComposeLaterLetter(const PlayerMessage& l, const LetterContext& c, Text& t, ComposedLetter& out) {
    const Payload p(l);
    const uint8_t S = l.subject;
    switch (l.type) {
    case 61:
    case 62:
    case 63:
        MissionLetter(c, t, out);
        return true;
    case 65:
        Type65(p, t);
        return true;
    case 66:
        Type66(p, t);
        return true;
    case 67:
        Type67(p, t);
        return true;
    case 70:
    case 110:
        MapExcerpt(l, c, t, out);
        return true;
    case 71:
    case 131:
    case 99:
        AppendStoredText(c, t);
        return true;
    case 72:
        Type72(l, t, out);
        return true;
    case 73:
        Type73(p, t);
        return true;
    case 74:
        Type74(p, t);
        // The composers of types 74, 75 and 76 are not given the output record, so their seal is
        // set here from the subject. The others that have a seal set it themselves.
        out.sealTown = S;
        return true;
    case 75:
        Type75(p, t);
        out.sealTown = S;
        return true;
    case 76:
        Type76(l, t);
        out.sealTown = S;
        return true;
    case 77:
        Type77(p, t);
        return true;
    case 78:
        Type78(l, t);
        return true;
    case 79:
        Type79(l, t);
        return true;
    case 80:
        Type80(l, t);
        return true;
    case 81:
        Type81(l, t);
        return true;
    case 82:
        Type82(p, t);
        return true;
    case 90:
        Type90(p, t, out);
        return true;
    case 91:
        Type91(p, t, out);
        return true;
    case 92:
        Type92(l, t, out);
        return true;
    case 93:
        Type93(p, t);
        return true;
    case 94:
        Type94(p, t);
        return true;
    case 96:
        Type96(p, t);
        return true;
    case 97:
        Type97(p, t);
        return true;
    case 98:
        Type98(l, t);
        return true;
    case 100:
        Type100(l, c, t, out);
        return true;
    case 101:
        Type101(l, t);
        return true;
    case 102:
        Type102(p, t);
        return true;
    case 103:
        Type103(p, t);
        return true;
    case 104:
        Type104(p, t);
        return true;
    case 105:
        Type105(t);
        return true;
    case 106:
        Type106(l, t);
        return true;
    case 107:
        Type107(p, t, out);
        return true;
    case 108:
        Type108(p, t);
        return true;
    case 109:
        Type109(p, t, out);
        return true;
    case 111:
    case 112:
        LeagueContract(l, t, out);
        return true;
    case 115:
        Type115(l, t);
        return true;
    case 116:
        Type116(p, t);
        return true;
    case 117:
        Type117(l, t);
        return true;
    case 118:
    case 125:
    case 126:
    case 127:
        BuildingAuction(l, t);
        return true;
    case 119:
        Type119(p, t);
        return true;
    case 120:
        Type120(l, p, t);
        return true;
    case 121:
        Type121(c, p, t, out);
        return true;
    case 122:
        Type122(p, t);
        return true;
    case 123:
        Type123(p, t);
        return true;
    case 124:
        Type124(p, t);
        return true;
    case 128:
        Type128(p, t, out);
        return true;
    case 129:
        Type129(p, t);
        return true;
    case 130:
        Type130(l, t);
        return true;
    case 132:
        Type132(p, t, out);
        return true;
    case 133:
        Type133(p, t);
        return true;
    // A new type needs its own case above, or it ends here and the caller is told that the letter
    // has no text.
    default:
        return false;
    }
}
