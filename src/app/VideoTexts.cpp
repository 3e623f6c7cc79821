// The words of the event videos: the news line that stands in for a film, the heading and the
// body under the picture.
#include <cstdarg>
#include <cstdio>

#include "app/NewGameSettings.h"
#include "app/VideoParchment.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/PrinceRelations.h"
#include "sidemenus/LetterWords.h"
#include "world/Merchant.h"
#include "world/World.h"

using namespace letters;

namespace {

// The text is built in a fixed buffer of 1024 bytes and copied into the returned string. vsnprintf
// cuts anything past 1023 characters and still ends it with a zero. The arguments must match the
// placeholders in number and type, as a mismatch is undefined behaviour.
std::string Format(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Reads the request's first number as a merchant index and gives null when it is out of range.
// Other kinds put a town or a name index in the same field, so call it only for kinds whose first
// number is a merchant.
const CMerchant* M(const VideoRequest& r) {
    return r.first < g_World.merchantCount ? &g_World.merchants[r.first] : nullptr;
}

// A missing merchant counts as male, so kind 5 then words the title as Lord Mayor.
bool Male(const VideoRequest& r) {
    const CMerchant* m = M(r);
    return !m || m->male != 0;
}

// The empty string for a missing merchant keeps a null pointer away from the %s placeholders; Adj
// and Title follow the same rule.
const char* Home(const VideoRequest& r) {
    const CMerchant* m = M(r);
    return m ? T(m->homeTown) : "";
}

const char* Adj(const VideoRequest& r) {
    const CMerchant* m = M(r);
    return m ? m->GetRankAdjective() : "";
}

const char* Title(const VideoRequest& r) {
    const CMerchant* m = M(r);
    return m ? m->GetCareerTitle() : "";
}

// "%s %s %s %s %s from %s" filled with the merchant's description.
std::string Described(const char* format, const VideoRequest& r) {
    // The format has to hold six %s in this order: article, rank adjective, career title, first
    // name, family name, home town. The article is an argument too, so a format that writes its
    // own "The" would shift every later word.
    return Format(format, "The", Adj(r), Title(r), MerchFirst(r.first), MerchFamily(r.first), Home(r));
}

// Here the first number is a town index, as for a famine or a finished ship, and not a merchant.
const char* Town(const VideoRequest& r) {
    return T(r.first);
}

// Some kinds pack two indices into the second number, one per byte, so each is at most 255. With
// 0x0512, High gives 5 and Low gives 18.
uint32_t High(uint16_t v) {
    return v >> 8;
}
uint32_t Low(uint16_t v) {
    return v & 0xFF;
}

bool IsLocal(const VideoRequest& r) {
    return r.first == g_Session.localMerchantIndex;
}

// The goal is read from the settings when the text is asked for, not when the request was made.
std::string Objective() {
    return GetGoalText(g_GameSettings.goalKind, g_GameSettings.goalValue);
}

// The range and the table are tested before the index is used; the order of the conditions
// matters. Without relation data the answer is false, and the body for kind 21 then speaks of
// plundering masses.
bool LandlordBesieges(uint32_t town) {
    return town < g_World.townCount && g_World.princeRelations &&
           g_World.princeRelations[town].IsUnderSiege();
}

} // namespace

// Kinds 25 to 28 have no line here and end in the default. The other meaning of the request's
// numbers depends on the kind, so a new case must first settle what its first and second number
// hold.
std::string VideoCaption(const VideoRequest& r) {
    switch (r.kind) {
    case 0:
        return "You are Trader";
    case 1:
        return "You are Merchant";
    case 2:
        return "You are Travelling Merchant";
    case 3:
        return "You are councillor";
    case 4:
        return "You are Korvadine";
    case 5:
        return Male(r) ? "You are Lord Mayor" : "You are Lady Mayoress";
    case 6:
        return Format("The %s %s %s of %s was elected as the new Alderman on this Hanse Day.", Adj(r),
                      MerchFirst(r.first), MerchFamily(r.first), Home(r));
    case 7:
        return "Discovery of America";
    case 8:
        return "Discovery of new transhipment location";
    case 9:
        return Format("Great celebration in %s", Town(r));
    case 10:
        return "Snaikka finished";
    case 11:
        return "Crayer finished";
    case 12:
        return "Cog finished";
    case 13:
        return "Hulk finished";
    case 14:
        // The high byte of the second number picks the spouse's first name and the low byte the
        // family name: 0x030A asks for first name 3 and family name 10. The player's own wedding
        // leaves out his name; anyone else's names both partners.
        if (IsLocal(r)) return Format("Wedding with %s %s", FN(High(r.second)), LN(Low(r.second)));
        return Format("Betrothal of %s %s to %s %s", MerchFirst(r.first), MerchFamily(r.first),
                      FN(High(r.second)), LN(Low(r.second)));
    case 15:
        return "You have achieved the game's objective";
    case 16:
        // For this kind a first number that is no merchant index means that nobody won. Heading
        // and body make the same test, so the three texts agree as long as all of them keep it.
        return r.first < g_World.merchantCount ? "A competitor has achieved the game's objective"
                                               : "You have not achieved the game's objective";
    case 17:
        return Format("Famine in %s", Town(r));
    case 18:
        return Format("Outbreak of the plague in %s", Town(r));
    case 19:
        return Format("Fire in %s", Town(r));
    case 20:
        // The first number indexes the family names here, so it must not go through the merchant
        // helpers.
        return Format("%s has struck again", LN(r.first));
    case 21:
        return Format("Siege in %s", Town(r));
    case 22:
        // The caller's text is returned as it is and never used as a format, so a percent sign in
        // it stays a plain character.
        return r.text1;
    case 23:
        return Format("Blockade in %s", Town(r));
    case 24:
        return "New Indian village discovered";
    case 29:
        if (IsLocal(r)) return "You have discovered treasure.";
        return Format("%s %s has discovered treasure.", MerchFirst(r.first), MerchFamily(r.first));
    case 30:
        return Format("There is a Hanse Day in %s.", Town(r));
    case 31:
        return "Town established";
    case 32:
        return "Trade route established";
    case 33:
        return "Pirate destroyed";
    case 34:
        return "Pirate hideout destroyed";
    case 35:
        return "Town rebuilt";
    case 36:
        return "Contract not completed";
    case 37:
        return "You are Alderman";
    default:
        return "";
    }
}

// Each heading except that of kind 22 begins with the codes \c and \f4_, written with doubled
// backslashes so that one reaches the text. Kinds 27, 28 and 37 have no heading.
std::string VideoHeading(const VideoRequest& r) {
    switch (r.kind) {
    case 0:
        return "\\c\\f4_Trader";
    case 1:
        return "\\c\\f4_Merchant";
    case 2:
        return "\\c\\f4_Travelling Merchant";
    case 3:
        return "\\c\\f4_Appointed councillor";
    case 4:
        return "\\c\\f4_Rank of Korvadine";
    case 5:
        return Male(r) ? "\\c\\f4_You are a Lord Mayor" : "\\c\\f4_You are Lady Mayoress";
    case 6:
        return Format("\\c\\f4_%s %s is an Alderman", MerchFirst(r.first), MerchFamily(r.first));
    case 7:
        return "\\c\\f4_Discovery of America";
    case 8:
        return "\\c\\f4_New transhipment area";
    case 9:
        return Format("\\c\\f4_Large celebration in %s", Town(r));
    case 10:
        return "\\c\\f4_Snaikka finished";
    case 11:
        return "\\c\\f4_Crayer finished";
    case 12:
        return "\\c\\f4_Cog finished";
    case 13:
        return "\\c\\f4_Hulk finished";
    case 14:
        return "\\c\\f4_Wedding";
    case 15:
        return "\\c\\f4_You have achieved the game's objective";
    case 16:
        return r.first < g_World.merchantCount ? "\\c\\f4_Competitor has achieved the game's objective"
                                               : "\\c\\f4_Game's objective not achieved";
    case 17:
        return Format("\\c\\f4_Famine in %s", Town(r));
    case 18:
        return Format("\\c\\f4_Outbreak of plague in %s", Town(r));
    case 19:
        return Format("\\c\\f4_Fire in %s", Town(r));
    case 20:
        return Format("\\c\\f4_%s has struck again", LN(r.first));
    case 21:
        return Format("\\c\\f4_Siege in %s", Town(r));
    case 22:
        // Only \c is put in front, so a font code for this heading has to come with the caller's
        // text1, which is also the news line.
        return "\\c" + r.text1;
    case 23:
        return "\\c\\f4_Blockade";
    case 24:
        return "\\c\\f4_New Indian village";
    case 25:
        return "\\c\\f4_Mission won";
    case 26:
        return "\\c\\f4_Mission lost";
    case 29:
        return "\\c\\f4_Treasure found";
    case 30:
        return "\\c\\f4_Hanse Day";
    // The five fulfilled contracts share one heading; only their bodies tell them apart.
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
        return "\\c\\f4_Contract completed";
    case 36:
        return "\\c\\f4_Hanseatic League withdraws its contract";
    default:
        return "";
    }
}

// Kinds 9, 15, 17, 18 and 19 have a heading but no body, so an empty result does not mean that the
// kind shows no text. Kinds 27, 28 and 37 have neither.
std::string VideoBody(const VideoRequest& r) {
    switch (r.kind) {
    case 0:
        return "\\c\\f1_You are now a recognized trader in your hometown.";
    case 1:
        return "\\c\\f1_You have now reached the level of a merchant in your hometown.";
    case 2:
        return "\\c\\f1_You now have the status of a traveling merchant in your hometown.";
    case 3:
        return Format("\\c\\f1_You are now a member of the council in the town of %s.", Home(r));
    case 4:
        return Format("\\c\\f1_You now belong to the most respected citizens of %s.", Home(r));
    case 5:
        // The format itself is chosen by the merchant's sex. Both versions take exactly one %s,
        // the home town, and must go on doing so because they share the argument.
        return Format(Male(r) ? "\\c\\f1_Congratulations! You have been elected as the new Lord Mayor by the "
                                "citizens of %s."
                              : "\\c\\f1_Congratulations! You have been elected as the new Lady Mayoress by "
                                "the citizens of %s.",
                      Home(r));
    case 6:
        // The body reuses the news line behind a font code, so a change to that wording shows in
        // both places.
        return "\\c\\f1_" + VideoCaption(r);
    case 7:
        return Described("\\c\\f1_%s %s %s %s %s from %s has discovered the new world.", r);
    case 8:
        return Described(
            "\\c\\f1_%s %s %s %s %s from %s has found new trading possibilities in the Mediterranean area.",
            r);
    case 10:
        return Format("\\c\\f1_Your new snaikka at the shipyard of %s is finished.", Town(r));
    case 11:
        return Format("\\c\\f1_Your new crayer at the shipyard of %s is finished.", Town(r));
    case 12:
        return Format("\\c\\f1_Your new cog at the shipyard of %s is finished.", Town(r));
    case 13:
        return Format("\\c\\f1_Your new hulk at the shipyard of %s is finished.", Town(r));
    case 14: {
        // Both names are looked up once and serve the player's sentence and the one about others.
        // The first has two placeholders, the second four: the merchant's names come before the
        // spouse's.
        const char* first = FN(High(r.second));
        const char* family = LN(Low(r.second));
        if (IsLocal(r))
            return Format(Male(r) ? "\\c\\f1_Today, under the sad eyes of her father, you will wed the "
                                    "lovely %s %s in a solemn ceremony."
                                  : "\\c\\f1_Today, under the sad eyes of his mother, you wed the full "
                                    "figured %s %s in a solemn ceremony.",
                          first, family);
        return Format(Male(r) ? "\\c\\f1_Today saw the betrothal of %s %s in a splendid wedding ceremony. "
                                "The blushing bride %s %s was given away by her father."
                              : "\\c\\f1_Today saw a splendid wedding ceremony taking place, where %s %s was "
                                "married to the handsom %s %s, watched by her tearful mother.",
                      MerchFirst(r.first), MerchFamily(r.first), first, family);
    }
    case 16:
        // With a winner the body describes him, otherwise it speaks of the player's failure. Both
        // versions end with the goal in brackets on a second line.
        if (r.first < g_World.merchantCount)
            return Described("\\c\\f1_%s %s %s %s %s from %s has won the game.", r) + "\n" +
                   Format("(%s)", Objective().c_str());
        return "\\c\\f1_You have not managed to solve the set task.\n" + Format("(%s)", Objective().c_str());
    case 20:
        return Format("\\c\\f1_The feared pirate %s has again attacked a trader.", LN(r.first));
    case 21:
        // The siege state is looked up when the body is built, so the same request can be worded
        // differently once the landlord's relation to the town has changed.
        return LandlordBesieges(r.first)
                   ? "\\c\\f1_The army of the landlord is in position before the town gates."
                   : "\\c\\f1_Plundering masses besiege the town.";
    case 22:
        // Joined as strings and not through Format, so the caller's text is not cut at the
        // buffer's length.
        return "\\c\\f1_" + r.text2;
    case 23:
        return Format("\\c\\f1_Ships of the Hanseatic League are blockading the harbour of %s.", Town(r));
    case 24:
        return Described(
            "\\c\\f1_%s %s %s %s %s from %s has found new trading possibilities in the new world.", r);
    case 25:
        return "\\c\\f1_Congratulations! You have won this mission.";
    case 26:
        return "\\c\\f1_You have lost this mission.";
    case 29:
        if (IsLocal(r)) return "\\c\\f1_After searching far and wide you have at last found the treasure.";
        return Format("\\c\\f1_%s %s has discovered treasure.", MerchFirst(r.first), MerchFamily(r.first));
    case 30:
        return Format("\\c\\f1_A Hanse Day will be taking place in %s today.", Town(r));
    case 31:
        // The bodies of kinds 31, 32, 33 and 35 take their names from the second number alone. For
        // a trade route, 0x0307 stands for towns 3 and 7; for a pirate the two bytes are first and
        // family name.
        return Format("\\c\\f1_You have created the town of %s and have therefore fulfilled the contract "
                      "bestowed upon you.",
                      T(High(r.second)));
    case 32:
        return Format("\\c\\f1_You have completed the overland trade route between %s and %s and with this "
                      "have fulfilled the contract bestowed upon you.",
                      T(High(r.second)), T(Low(r.second)));
    case 33:
        return Format("\\c\\f1_You have put an end to the pirate %s %s's games and with this have fulfilled "
                      "the contract bestowed upon you.",
                      FN(High(r.second)), LN(Low(r.second)));
    case 34:
        return "\\c\\f1_You have destroyed the pirate hideout. Your mission is complete.";
    case 35:
        return Format("\\c\\f1_You have helped the town of %s regain new vigour and have therefore fulfilled "
                      "your contract.",
                      T(High(r.second)));
    case 36:
        // The second number is a plain flag here: 0 says that the contract was withdrawn, any
        // other value that another trader was quicker.
        return r.second == 0 ? "\\c\\f1_You were unfortunately not able to fulfill the contract bestowed "
                               "upon you. The Hanseatic League has withdrawn the contract."
                             : "\\c\\f1_You were unfortunately not able to fulfill the contract bestowed "
                               "upon you, as another trader got there before you.";
    default:
        return "";
    }
}

// The default gives 30 to the kinds from 0 to 36 that are not listed. The film kind is 37, equal
// to kVideoKinds, so it falls outside the range and gets 0, as do negative kinds.
int32_t VideoHeadingGap(int32_t kind) {
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 17:
    case 18:
    case 19:
    case 23:
        return 40;
    case 16:
        return 20;
    case 27:
    case 28:
        return 0;
    default:
        return kind >= 0 && kind < kVideoKinds ? 30 : 0;
    }
}
