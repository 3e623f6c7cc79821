// The chronicle: the public news of the general letter list as one dated text.
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "sidemenus/LetterComposer.h"
#include "sidemenus/LetterTexts.h"
#include "sidemenus/LetterWords.h"
#include "world/Merchant.h"
#include "world/World.h"

using namespace letters;

namespace {

// The rank words come in two runs of eight, first the women's, then the men's. Stage 3 is word 3
// for a woman and 8 + 3 = 11 for a man.
uint32_t MaleOffset(uint32_t merchant) {
    return MerchMale(merchant) ? 8u : 0u;
}

// The career stage is kept per town, and a home town outside the table counts as stage 0. The
// merchant number is used unchecked, so callers test it with IsMerchant first.
uint8_t HomeRank(uint32_t merchant) {
    const CMerchant& m = g_World.merchants[merchant];
    return m.homeTown < MERCHANT_TOWNS ? m.careerStage[m.homeTown] : 0;
}

void News6(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    const uint32_t m = p.w(2);
    // A number that is no merchant leaves the paragraph empty; the other news about merchants do
    // the same, because the name and gender lookups need a valid one.
    if (!IsMerchant(m)) return;
    // Both texts take the same arguments in the same order and differ only in the pronoun, so a
    // change to one has to be made in the other. The remainder keeps the adjective in 0 to 13: 15
    // becomes 1.
    t.Format(MerchMale(m) ? "%s %s %s %s has received the new title of  %s in his hometown %s"
                          : "%s %s %s %s has received the new title of  %s in her hometown %s",
             "The", Adjective(p.w(3) % 14), MerchFirst(m), MerchFamily(m), RankWord(MaleOffset(m) + p.w(1)),
             T(S));
}

void News9(const PlayerMessage& l, Text& t) {
    const uint8_t S = l.subject;
    // The letter is decoded by its own layout type, so it is passed whole and not as a Payload.
    t.Add(HarvestNews(HarvestLetter::Of(l), S));
}

void News11(const Payload& p, Text& t) {
    // The town comes from the payload here, not from the letter's subject as in most of the other
    // news.
    t.Format("An extraordinary meeting of the Hanseatic League was held in %s today.", T(p.w(0)));
}

void News12(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    const uint32_t m = p.w(0);
    if (!IsMerchant(m)) return;
    t.Format("Today %s %s %s %s %s was registered in the guild as a new member in the exalted society in the "
             "town %s.",
             "The", Adjective(p.w(1)), RankWord(MaleOffset(m) + p.w(2)), MerchFirst(m), MerchFamily(m), T(S));
}

void News13(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    const uint32_t m = p.w(0);
    if (!IsMerchant(m)) return;
    // Adjective and rank share one value: the low four bits are the adjective, brought into 0 to
    // 13, and the next three the rank. 0x35 gives adjective 5 and rank 3, which is word 11 for a
    // man.
    t.Format(MerchMale(m)
                 ? "The %s %s %s %s opened a new trading office in %s today, marking the occasion with an "
                   "official ceremony.  He now has %i trading offices throughout the Hanse."
                 : "The %s %s %s %s opened a new trading office in %s today, marking the occasion with an "
                   "official ceremony.  She now has %i trading offices throughout the Hanse.",
             Adjective((p.w(3) & 15) % 14), RankWord(MaleOffset(m) + ((p.w(3) >> 4) & 7)), MerchFirst(m),
             MerchFamily(m), T(S), p.w(1));
}

void News14(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    const uint32_t m = p.w(0);
    if (!IsMerchant(m)) return;
    // One letter type carries two events. If the payload names a valid town, the family moves from
    // there to the subject town; if not, the subject is the town where the company is founded.
    if (IsTown(p.w(1)))
        t.Format(MerchMale(m) ? "The %s %s %s %s is leaving his hometown %s and moving to %s."
                              : "The %s %s %s %s is leaving her hometown %s and moving to %s.",
                 Adjective((p.w(2) / 8) % 14), RankWord(MaleOffset(m) + (p.b(4) & 7)), MerchFirst(m),
                 MerchFamily(m), T(p.w(1)), T(S));
    else
        t.Format("Family %s establishes a company in their hometown %s.", MerchFamily(m), T(S));
}

void News28(const Payload& p, Text& t) {
    const uint32_t m = p.b(0);
    if (!IsMerchant(m)) return;
    // The adjective and rank are read from the merchant as he stands now, not from the letter, so
    // the same news can show another title once his career has moved on.
    t.Format(p.b(1) > 29 ? "%s %s %s %s %s has discovered a friendly Indian tribe in the new world."
                         : "%s %s %s %s %s has discovered new trading opportunities in the far South.",
             "The", Adjective(g_World.merchants[m].GetRank()), RankWord(MaleOffset(m) + HomeRank(m)),
             MerchFirst(m), MerchFamily(m));
}

// The letter holds the merchant as a number and the spouse as separate name values, so only the
// merchant is checked. His home town is looked up in the world when the text is composed.
void News35(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    const uint32_t d = p.w(0);
    if (!IsMerchant(d)) return;
    const uint8_t home = g_World.merchants[d].homeTown;
    // The groom is named first: the merchant, or the man a merchant woman married.
    const char* const merchant[3] = {MerchFirst(d), MerchFamily(d), T(home)};
    const char* const spouse[3] = {FN(p.b(3)), LN(p.b(2)), T(p.w(2))};
    // Both pointers refer to the local arrays, which live until the text has been formatted.
    // Choosing whole triples keeps first name, family name and town together.
    const char* const* groom = MerchMale(d) ? merchant : spouse;
    const char* const* bride = MerchMale(d) ? spouse : merchant;
    t.Format("There was a high society wedding in %s today. Mr %s %s from %s got married to the %u "
             "year old %s %s from %s.",
             T(S), groom[0], groom[1], groom[2], p.w(3), bride[0], bride[1], bride[2]);
}

void News53(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Add("Severe famine in the town ");
    t.Add(T(S));
    t.Add(" and in the surrounding villages. The region is hoping to get help quickly and an increase in "
          "the "
          "supply of grain.");
}

void News54(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format("The extension of the town wall of %s is now complete", T(S));
}

void News56(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // Both halves at 0xFFFF mean that the town held out. This must be tested first, because the
    // same halves would otherwise be joined into an amount of -1.
    if (p.w(1) == 0xFFFF && p.w(2) == 0xFFFF) {
        t.Format("Enemy armies were beaten back after %u days siege of the town of %s. This was entirely "
                 "due to the "
                 "defence strength and high morale of the troops.",
                 p.w(0), T(S));
        return;
    }
    // The amount is split into a low and a high half: 34464 and 1 give 65536 + 34464 = 100000. The
    // multiplication is done unsigned, as a high half of 32768 or more would overflow a signed
    // int.
    const int32_t amount = static_cast<int32_t>(static_cast<uint32_t>(p.w(2)) * 65536u + p.w(1));
    // Buildings are mentioned only when some were destroyed; with 0 the sentence ends at the
    // captured sum.
    if (p.w(3))
        t.Format("Enemy armies have broken through the defences of %s after %u days continuous siege and "
                 "plundered "
                 "the town's bank. Thereby %i\\C was captured and %i buildings destroyed.",
                 T(S), p.w(0), amount, p.w(3));
    else
        t.Format("Enemy armies have broken through the defences of %s after %u days continuous siege and "
                 "plundered "
                 "the town's bank. Thereby %i\\C was captured.",
                 T(S), p.w(0), amount);
}

void News57(const PlayerMessage& l, Text& t) {
    const uint8_t S = l.subject;
    const AttackBeatenOffLetter beaten = AttackBeatenOffLetter::Of(l);
    // First name numbers from 128 up belong to women, so these take the lower eight rank words and
    // the others the upper eight, the same split as in MaleOffset.
    const uint32_t rank = beaten.first >= 128 ? beaten.stage : 8u + beaten.stage;
    // The letter type covers two events, a failed attack on a hideout and a pirate attack on a
    // town that was beaten off. The pirate's name appears only in the first.
    if (beaten.hideout) {
        t.Format("The %s %s %s %s has unsuccessfully tried to destroy the hideout of the notorious "
                 "pirate %s %s.",
                 Adjective(beaten.rank), RankWord(rank), FN(beaten.first), LN(beaten.family),
                 FN(beaten.pirateFirst), LN(beaten.pirateFamily));
        return;
    }
    t.Format("The pirate attack on %s ", T(S));
    // Both name values at 255 mean that no merchant helped, so the harbour fortification gets the
    // credit and the rank worked out above goes unused.
    if (beaten.first == 255 && beaten.family == 255)
        t.Add("remains unsuccessful because of the strong harbour fortification.");
    else
        t.Format("was thwarted with the help from the %s %s %s %s.", Adjective(beaten.rank), Rank2(rank),
                 FN(beaten.first), LN(beaten.family));
}

void News58(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // One byte carries three things: the top bit marks a destroyed hideout, the next three bits
    // are the adjective, the low four the rank. 0xA3 means a hideout, adjective 2 and rank 3, or
    // word 11 if the first name number is below 128.
    const uint32_t rank = p.b(5) >= 128 ? (p.b(4) & 15u) : 8u + (p.b(4) & 15u);
    if (p.b(4) >= 128) {
        // The sum is cut to its low 24 bits here, so at most 16777215 can be shown; the plunder
        // text below uses the full value.
        t.Format("The %s %s %s %s has destroyed the hideout of the notorious pirate %s %s and liberated "
                 "%u\\C.",
                 Adjective((p.b(4) >> 4) & 7), RankWord(rank), FN(p.b(5)), LN(p.b(6)), FN(p.b(3)), LN(p.b(7)),
                 p.d(0) & 0xFFFFFFu);
        return;
    }
    t.Format("Pirates have plundered %s and captured %u\\C.", T(S), p.d(0));
    // The sentence about the outrigger needs both names; if either value is 255, the news ends
    // with the captured sum.
    if (p.b(5) != 255 && p.b(6) != 255)
        t.Format(" The outrigger of the %s %s %s %s could not protect the town.",
                 Adjective((p.b(4) >> 4) & 7), RankWord(rank), FN(p.b(5)), LN(p.b(6)));
}

void News83(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format("The town %s has been under siege by %i mercenaries since daybreak. As a result, the town "
             "is cut off "
             "from the surrounding countryside.",
             T(S), p.w(0));
}

void News85(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // The last two numbers are the votes for the winner and then all votes cast, in the order the
    // sentence names them.
    t.Format("The Lord Mayor's election took place in %s today. %s %s was elected by %i from %i votes.", T(S),
             FN(p.w(0)), LN(p.w(1)), p.w(2), p.w(3));
}

void News86(const Payload& p, Text& t) {
    const uint32_t e = p.w(0);
    if (!IsMerchant(e)) return;
    // The rank takes only the low three bits of its byte, so together with the gender offset it
    // stays within the sixteen rank words.
    t.Format("After a long expedition to the end of the world,  %s %s %s %s %s has discovered a new country.",
             "the", Adjective(p.w(1) % 14), RankWord(MaleOffset(e) + (p.b(4) & 7)), MerchFirst(e),
             MerchFamily(e));
}

void News87(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    // Everything about the new Alderman comes from the letter, so no merchant has to exist. The
    // rank word is built from a group and a stage: group 1 and stage 5 give 1 * 8 + 5 = 13. The
    // first town is his own, the subject is where the conference met.
    t.Format("The %s %s %s %s from %s was elected as the new Alderman of the Hanseatic League at todays "
             "Hanseatic "
             "conference at %s.",
             Adjective(p.b(2)), RankWord(p.b(1) * 8u + p.b(5)), FN(p.b(3)), LN(p.b(4)), T(p.b(0)), T(S));
}

void News88(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format("The black death is sweping through the narrow streets and alleys of %s. Many inhabitants "
             "are seeking "
             "their salvation through this harvest of the grim reaper.",
             T(S));
}

void News89(const Payload& p, Text& t) {
    const uint8_t S = p.letter.subject;
    t.Format("A great conflagration of fire is spreading through %s. The firemen have not succeeded in "
             "taming the "
             "red devil today.",
             T(S));
}

void News111(const Payload& p, Text& t) {
    // Adjective and rank come from the same byte: the remainder by 31 picks the adjective, the top
    // three bits the rank. 101 gives adjective 101 % 31 = 8 and rank 101 >> 5 = 3.
    t.Format("%s %s %s %s %s", "The", AdjectiveX(p.b(1) % 31),
             RankWord(p.b(2) >= 128 ? (p.b(1) >> 5) : 8u + (p.b(1) >> 5)), FN(p.b(2)), LN(p.b(3)));
    // The deed is in the low seven bits, so the top bit does not change the choice. Each case adds
    // the rest of the sentence begun above and therefore starts with a space.
    switch (p.b(0) & 0x7F) {
    case 0:
        t.Format(" has established the town of %s.", T(p.b(6)));
        break;
    case 1:
        t.Format(" has completed the overland trade route between %s and %s.", T(p.b(6)), T(p.b(7)));
        break;
    case 2:
        t.Format(" has put a stop to the pirate %s %s wicked deeds.", FN(p.b(6)), LN(p.b(7)));
        break;
    case 3:
        t.Add(" has eliminated a pirate hideout.");
        break;
    case 4:
        t.Format(" has helped the town of %s reach new glory.", T(p.b(6)));
        break;
    default:
        break;
    }
}

// Picks the writer by letter type. Types 9 and 57 get the letter itself because they decode it
// with their own layout types; the others read the Payload.
void Paragraph(const PlayerMessage& l, Text& t) {
    const Payload p(l);
    switch (l.type) {
    case 6:
        News6(p, t);
        return;
    case 9:
        News9(l, t);
        return;
    case 11:
        News11(p, t);
        return;
    case 12:
        News12(p, t);
        return;
    case 13:
        News13(p, t);
        return;
    case 14:
        News14(p, t);
        return;
    case 28:
        News28(p, t);
        return;
    case 35:
        News35(p, t);
        return;
    case 42:
        PirateFightNews(p, t);
        return;
    case 53:
        News53(p, t);
        return;
    case 54:
        News54(p, t);
        return;
    case 56:
        News56(p, t);
        return;
    case 57:
        News57(l, t);
        return;
    case 58:
        News58(p, t);
        return;
    case 83:
        News83(p, t);
        return;
    case 85:
        News85(p, t);
        return;
    case 86:
        News86(p, t);
        return;
    case 87:
        News87(p, t);
        return;
    case 88:
        News88(p, t);
        return;
    case 89:
        News89(p, t);
        return;
    case 111:
        News111(p, t);
        return;
    case 123:
        StatueNews(p, t);
        return;
    // Any other type adds no text, but ComposeChronicle still writes the date and the spacing
    // around it. A new kind of news needs its own case here to appear.
    default:
        return;
    }
}

} // namespace

// Follows the general list from its head and writes a date line whenever the date differs from
// that of the letter before. Letters of one day share a date line only if they stand next to each
// other in the list, as nothing is sorted here.
std::string ComposeChronicle() {
    Text t;
    t.Add("\\c\\f2_");
    t.Format("chronicle of %u. %s %u", g_World.day, MonthShortWord(g_World.month), g_World.year);
    t.Add("\n\\l");
    bool first = true;
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    uint16_t i = g_MessageQueue.GetGeneralHead();
    // The list normally ends at LETTER_NONE. The guard ends a chain that loops: with a capacity of
    // 100 the body runs at most 101 times.
    for (uint32_t guard = 0; i != LETTER_NONE && guard <= g_MessageQueue.GetCapacity(); ++guard) {
        const PlayerMessage* l = g_MessageQueue.GetMessage(i);
        if (!l) break;
        // The comparison uses five bits of the month, while the date line prints only the low four
        // plus one, as months count from 0: 11 prints as 12.
        const uint8_t m = l->month & 0x1F;
        // The flag forces a date line for the first letter, whose date could otherwise match the
        // zeros the variables start with. It also keeps the blank lines from being put before that
        // first date.
        if (first || l->day != day || m != month || l->year != year) {
            if (!first) t.Add("\n\n");
            t.Add("\\c\\f3_");
            t.Format("%u. %u. %u", l->day, (l->month & 0x0F) + 1u, l->year);
            day = l->day;
            month = m;
            year = l->year;
            first = false;
        }
        t.Add("\n\n\\l\\f0_");
        Paragraph(*l, t);
        // Closes each letter's paragraph, also an empty one and the last one, before the link to
        // the next letter is followed.
        t.Add("\n\n\\c\\t16063_");
        i = l->next;
    }
    t.Add(" ");
    // The text object is local and not used again, so its string can be moved out.
    return std::move(t.Str());
}
