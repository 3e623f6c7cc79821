/*
 * Turns the indexes and codes carried by letters into the words, names and short phrases their
 * texts are built from. Fixed words come from tables read through Pick, while names come from the
 * shared world, fleet and name-list records after a range check. A merchant's or captain's name
 * takes two steps: the record is found first, then the name index in it is looked up. The local
 * player's words follow the same path, starting from the session's merchant index at each call.
 */
#include "sidemenus/LetterWords.h"

#include <cstring>

#include "2DLib/FormatPositional.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "sidemenus/BuildingInfoSupport.h"
#include "sidemenus/LetterComposer.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

namespace {

// N is deduced from the array, so the bound follows a table when entries are added. With the
// twelve months, 11 gives December and 12 gives an empty string.
template <size_t N> const char* Pick(const char* const (&table)[N], uint32_t index) {
    return index < N ? table[index] : "";
}

const char* const kGoods[24] = {"grain",      "meat",    "fish",  "beer",  "salt",      "honey",
                                "spices",     "wine",    "cloth", "skins", "whale oil", "timber",
                                "iron goods", "leather", "wool",  "pitch", "pig iron",  "hemp",
                                "pottery",    "bricks",  "sword", "bow",   "crossbow",  "carbine"};
// Two runs of eight: adding 8 to an index keeps the rank, and only entry 6, Lady Mayoress, becomes
// something else, Lord Mayor at 14.
const char* const kRanks[16] = {"shopkeeper", "trader",    "merchant",      "travelling merchant",
                                "Councillor", "Korvadine", "Lady Mayoress", "Alderman",
                                "shopkeeper", "trader",    "merchant",      "travelling merchant",
                                "Councillor", "Korvadine", "Lord Mayor",    "Alderman"};
// Matches kRanks except at 6 and 7, so one index can read differently through Rank2 and RankWord.
const char* const kRanks2[16] = {"shopkeeper", "trader",    "merchant",      "travelling merchant",
                                 "Councillor", "Korvadine", "Lord Mayoress", "Lady Mistress",
                                 "shopkeeper", "trader",    "merchant",      "travelling merchant",
                                 "Councillor", "Korvadine", "Lord Mayor",    "Alderman"};
const char* const kAdjectives[15] = {"inexperienced", "well-mannered", "competent",     "experienced",
                                     "successful",    "clever",        "sophisticated", "unbelievable",
                                     "impetuous",     "brave",         "daring",        "courageous",
                                     "aggressive",    "ruthless",      "dangerous"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kMonthsShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kShipA[5] = {"a snaikka", "a crayer", "a cog", "a hulk", "a convoy"};
const char* const kShipThe[5] = {"The snaikka", "The crayer", "The cog", "The hulk", "The convoy"};
// Entries 4 to 7 repeat 0 to 3 with a capital for the start of a sentence: the cog is 2 and The
// cog is 6. Index 4 is therefore a snaikka here but a convoy in kShipA and kShipThe.
const char* const kShipLow[8] = {"the snaikka", "the crayer", "the cog", "the hulk",
                                 "The snaikka", "The crayer", "The cog", "The hulk"};

// A std::string must not be built from a null pointer, so a missing name is turned into an empty
// one before it leaves the lookup.
const char* OrEmpty(const char* s) {
    return s ? s : "";
}

// Null means there is no such merchant, and the merchant functions below rely on that. The pointer
// leads into the world's own array, so the caller must not free it.
const CMerchant* MerchantAt(uint32_t index) {
    return index < g_World.merchantCount && g_World.merchants ? &g_World.merchants[index] : nullptr;
}

} // namespace

const char* GoodsWord(uint32_t index) {
    return Pick(kGoods, index);
}
const char* RankWord(uint32_t index) {
    return Pick(kRanks, index);
}
const char* AdjectiveWord(uint32_t index) {
    return Pick(kAdjectives, index);
}
const char* MonthWord(uint32_t index) {
    return Pick(kMonths, index);
}
const char* MonthShortWord(uint32_t index) {
    return Pick(kMonthsShort, index);
}
const char* BuildingWord(uint32_t index) {
    // The letters name the first fifty kinds only: defences and walls stay unnamed.
    return index < 50 ? BuildingKindName(index) : "";
}

std::string FormatGoodsLoanText(uint8_t beer, uint8_t ironGoods, uint8_t timber, uint8_t pitch,
                                uint8_t grain) {
    // The three arrays run in parallel and must keep the same order. It is the reverse of the
    // finished text, because each good is put in front of those already written.
    const uint8_t amounts[5] = {grain, pitch, timber, ironGoods, beer};
    static const char* const names[5] = {"grain", "pitch", "timber", "iron goods", "beer"};
    static const uint32_t goods[5] = {GOOD_GRAIN, GOOD_PITCH, GOOD_TIMBER, GOOD_IRON_GOODS, GOOD_BEER};
    std::string text;
    int32_t before = 0;
    for (int32_t i = 0; i < 5; ++i) {
        // A zero amount is left out entirely, so five zeros return an empty text.
        if (amounts[i] == 0) continue;
        const bool barrels = IsBarrelGood(goods[i]);
        char item[64];
        std::snprintf(item, sizeof item, barrels ? "%d\\B %s" : "%d\\L %s", amounts[i], names[i]);
        // Only the second good found is joined with "and"; later ones get a comma. For beer, pitch
        // and grain the text grows from "grain" to "pitch and grain" to "beer, pitch and grain",
        // each with its amount.
        if (before == 0)
            text = item;
        else
            text = std::string(item) + (before == 1 ? " and " : ", ") + text;
        ++before;
    }
    return text;
}

namespace letters {

void Text::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The piece is built apart and appended last, so an argument may point into this text's own
    // string and still be read unchanged.
    std::string piece;
    FormatPositionalV(piece, format, args);
    va_end(args);
    m_text += piece;
}

// Both limits are needed: a town must exist in this world and also have a slot in the name tables
// that T and TAV index.
bool IsTown(uint32_t town) {
    return town < g_World.townCount && town < NAME_TOWN_SLOTS;
}

const char* T(uint32_t town) {
    return IsTown(town) ? OrEmpty(g_NameLists.townNameOf[town]) : "";
}

const char* TAV(uint32_t town) {
    return IsTown(town) ? OrEmpty(g_NameLists.townThirdTextOf[town]) : "";
}

// The range is tested before the cast, since 256 would otherwise wrap to 0 and give the name of
// another entry. LN does the same, and SN does it at 65536.
const char* FN(uint32_t index) {
    return index <= 0xFF ? OrEmpty(g_NameLists.GetFirstName(static_cast<uint8_t>(index))) : "";
}

const char* LN(uint32_t index) {
    return index <= 0xFF ? OrEmpty(g_NameLists.GetFamilyName(static_cast<uint8_t>(index))) : "";
}

const char* SN(uint32_t index) {
    return index <= 0xFFFF ? OrEmpty(g_NameLists.GetShipName(static_cast<uint16_t>(index))) : "";
}

std::string SHIP(uint32_t ship) {
    const CFleetManager& fm = g_FleetManager;
    // A ship that has gone since the letter was written is named by no name.
    if (ship >= fm.shipCapacity || !fm.ships || fm.ships[ship].state == SHIP_FREE) return std::string();
    // The length is capped at the field's size, so a name that fills it without a closing zero is
    // not read past its end.
    const char* name = fm.ships[ship].name;
    return std::string(name, strnlen(name, SHIP_NAME_SIZE));
}

// The captain's record holds only an index into the first names, so FN makes the second lookup
// with its own range check.
const char* CaptFirst(uint32_t captain) {
    const CFleetManager& fm = g_FleetManager;
    return captain < fm.pirateCapacity && fm.pirates ? FN(fm.pirates[captain].firstName) : "";
}

const char* CaptFamily(uint32_t captain) {
    const CFleetManager& fm = g_FleetManager;
    return captain < fm.pirateCapacity && fm.pirates ? LN(fm.pirates[captain].familyName) : "";
}

bool IsMerchant(uint32_t merchant) {
    return MerchantAt(merchant) != nullptr;
}

// A name text held by the merchant's record wins over the name-list index, which is used only when
// that text is null.
const char* MerchFirst(uint32_t merchant) {
    const CMerchant* m = MerchantAt(merchant);
    if (!m) return "";
    return m->firstNameText ? m->firstNameText : FN(m->firstName);
}

const char* MerchFamily(uint32_t merchant) {
    const CMerchant* m = MerchantAt(merchant);
    if (!m) return "";
    return m->familyNameText ? m->familyNameText : LN(m->familyName);
}

// An unknown merchant counts as male, so a text always has a form to use. Only bit 0 of the field
// decides; other bits are ignored.
bool MerchMale(uint32_t merchant) {
    const CMerchant* m = MerchantAt(merchant);
    return !m || (m->male & 1) != 0;
}

uint32_t Me() {
    return g_Session.localMerchantIndex;
}
const char* MeFirst() {
    return MerchFirst(Me());
}
const char* MeFamily() {
    return MerchFamily(Me());
}
bool MeMale() {
    return MerchMale(Me());
}

const char* ShipA(uint32_t type) {
    return Pick(kShipA, type);
}
const char* ShipThe(uint32_t type) {
    return Pick(kShipThe, type);
}
const char* ShipLow(uint32_t type) {
    return Pick(kShipLow, type);
}
const char* Adjective(uint32_t index) {
    return Pick(kAdjectives, index);
}
const char* Rank2(uint32_t index) {
    return Pick(kRanks2, index);
}

// Entries 0 and 1 are formats that take five strings, not finished words, so a caller must format
// them. The adjectives follow from 4: index 4 gives "inexperienced" and 18 gives "dangerous".
const char* AdjectiveX(uint32_t index) {
    static const char* const head[4] = {"\\f1_Lord Mayor of %s is %s %s %s %s.",
                                        "\\f1_Lady Mayoress of %s is %s %s %s %s.", "the", "the"};
    if (index < 4) return head[index];
    // Entries 19 and up name nothing.
    return index < 19 ? Pick(kAdjectives, index - 4) : "";
}

// The result must be formatted with an unsigned amount first and the name of the good second.
const char* GoodsAmountFormat(uint32_t good) {
    return IsBarrelGood(good) ? "%u\\B %s" : "%u\\L %s";
}

// Only kind 0 uses the good, and a null good leaves its place blank. Kinds 3 and above 6 have no
// sentence and return an empty string.
std::string DietReason(uint32_t kind, const char* good) {
    switch (kind) {
    case 0: {
        Text r;
        r.Format("it has levied an export tax on %s for no good reason whatsoever.", good ? good : "");
        return r.Str();
    }
    case 1:
        return "an unfair extra tax has been levied there.";
    case 2:
    case 5:
        return "the town is protecting or despatching pirates.";
    case 4:
    case 6:
        return "the town is plundering the trader's offices.";
    default:
        return "";
    }
}

} // namespace letters
