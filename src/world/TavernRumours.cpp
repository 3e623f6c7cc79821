/*
 * Builds the text, price and subject of the talk the local player can buy in a tavern.
 * CTown::ComposeTavernRumour gathers what he knows of the towns, a mission map he may hold and the
 * pirate ships to be seen into a RumourSources, then passes it to ComposeRumour. That function
 * takes the first branch that applies: a map offer, the collected news of the traveller's region,
 * or small talk. The sentence helpers read g_World and return an empty string when they have
 * nothing to tell, which is how the composer knows what to leave out and when to fall back.
 */
#include "world/TavernRumours.h"

#include <algorithm>

#include "2DLib/FormatPositional.h"
#include "Rand.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

// The row is the town's traveller value. GetRumourRegion reads the second column, and
// ComposeRumour copies the last two into the talk: traveller 6 reports on region 2 and passes on
// 13 and 16.
const uint8_t g_TravellerTable[TRAVELLER_ROWS][4] = {
    {4, 3, 12, 10}, {0, 1, 11, 11}, {0, 2, 18, 12}, {0, 3, 0, 13},  {0, 4, 7, 14},
    {1, 0, 20, 15}, {1, 2, 13, 16}, {1, 3, 4, 17},  {1, 4, 23, 18}, {2, 0, 12, 19},
    {2, 1, 30, 20}, {2, 3, 1, 21},  {2, 4, 2, 22},  {3, 0, 19, 23}, {3, 1, 12, 24},
    {3, 2, 29, 25}, {3, 4, 25, 26}, {4, 0, 5, 27},  {4, 1, 27, 28}, {4, 2, 31, 29},
};

namespace {
constexpr uint32_t kSiegeBits = TOWN_BESIEGED | TOWN_BESIEGED_LAND;
// The good sits in bits 18 to 22 of the town flags. Bit 17, which TOWN_SHORTAGE_MASK also covers,
// falls outside, so a change in that bit alone makes no news.
constexpr uint32_t kShortageShift = 18;
constexpr uint32_t kShortageGood = 0x1F;
// Goods a market town's surplus is told of: meat, fish, beer, honey, cloth, skins, whale oil,
// iron goods, leather, wool and pottery.
constexpr uint32_t kSurplusGoods = 0x4772E;

// Capped at RUMOUR_TOWNS because the results index knownFlags and infoAge, which have that many
// elements. Without a town array the count is 0, so the loops over towns do not run.
uint32_t TownCount() {
    return g_World.towns ? std::min<uint32_t>(g_World.townCount, RUMOUR_TOWNS) : 0;
}

// Gives an empty string in place of null, since the result goes straight into a %s.
const char* TownName(uint32_t town) {
    const char* name = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    return name ? name : "";
}

// The region comes from the map table by the town's letter, not from the town's own region field.
// A letter outside the table counts as region 0, which is also a region travellers report on.
bool InRegion(uint32_t town, uint8_t region) {
    const CTown& t = g_World.towns[town];
    const uint8_t r = t.letter < TOWN_SLOTS ? townMapInfoTable[t.letter].region : 0;
    return r == region;
}

template <class... Args> std::string Sentence(const char* format, Args... args) {
    char buffer[512];
    FormatPositional(buffer, sizeof buffer, format, args...);
    return buffer;
}

const char* Text(const char* s) {
    return s ? s : "";
}

// The news sentence of one town, empty when nothing that the player would notice changed.
std::string NewsOfTown(uint32_t town, uint32_t now, uint32_t known) {
    const char* name = TownName(town);
    // Tests run in order of weight and the first difference wins, so a town gives at most one
    // sentence. A change from one siege bit to the other, 0x8 known and 0x10 now, also counts and
    // is told as a town surrounded.
    if ((now ^ known) & kSiegeBits)
        return Sentence(now & kSiegeBits ? "The town of %s is surrounded by an army."
                                         : "The siege of %s has been lifted.",
                        name);
    if ((now ^ known) & TOWN_FIRE)
        return Sentence(now & TOWN_FIRE ? "A great fire has broken out in %s."
                                        : "The fire in %s was extinguished.",
                        name);
    if ((now ^ known) & TOWN_FAMINE)
        return Sentence(now & TOWN_FAMINE ? "The people of %s are starving: a famine has broken out."
                                          : "The famine in %s is over.",
                        name);
    // A changed field that holds no trade good ends the search here with no sentence, so a harvest
    // forecast for that town is not told either.
    if (((now ^ known) >> kShortageShift) & kShortageGood) {
        const uint32_t g = (now >> kShortageShift) & kShortageGood;
        if (g >= static_cast<uint32_t>(kTradeGoodCount)) return "";
        const bool plural = g == GOOD_SPICES || g == GOOD_SKINS || g == GOOD_IRON_GOODS || g == GOOD_BRICKS;
        return Sentence(plural ? "In %s are %s out of stock." : "In %s is %s out of stock.", name,
                        g_goods[g].name);
    }
    // The harvest flags are not compared with what the player knew: the forecast is repeated for
    // as long as the flag is set.
    if (now & TOWN_BAD_HARVEST) return Sentence("I expect a bad harvest in %s this year.", name);
    if (now & TOWN_GOOD_HARVEST)
        return Sentence("The weather conditions in %s point to a very good harvest.", name);
    return "";
}

// Finds the worst shortage of the region by stock relative to the first threshold. With a
// threshold of 12800 a stock of 3200 gives 12800 / 100 = 128, while 6400 gives 256 and no longer
// beats the starting value, so a good must lie below about half its threshold to be told.
std::string ShortageSentence(uint8_t region) {
    int64_t best = 256;
    int32_t bestTown = -1;
    int32_t bestGood = -1;
    for (int32_t t = static_cast<int32_t>(TownCount()) - 1; t >= 0; --t) {
        if (!InRegion(static_cast<uint32_t>(t), region)) continue;
        const CTown& town = g_World.towns[t];
        for (int32_t g = kTradeGoodCount - 1; g >= 0; --g) {
            const int64_t stock = town.goods.stock[g];
            const int64_t t0 = town.thresholds[g][0];
            if (stock >= t0) continue;
            // A threshold below 128 would divide by nothing.
            const int64_t ratio = stock > 0 ? stock * 4 / std::max<int64_t>(t0 >> 7, 1) : -t0;
            // An empty stock scores minus its threshold, below any positive stock, so among empty
            // goods the one with the largest threshold wins. On a tie the first found stays, which
            // is the higher index as both loops count down.
            if (ratio < best) {
                best = ratio;
                bestTown = t;
                bestGood = g;
            }
        }
    }
    if (bestTown < 0) return "";
    return Sentence(
        "There is a great shortage of %s in %s. The prices paid for these goods will be correspondingly "
        "high.",
        g_goods[bestGood].name, TownName(static_cast<uint32_t>(bestTown)));
}

std::string SurplusSentence(uint8_t region) {
    int64_t best = 0;
    int32_t bestTown = -1;
    int32_t bestGood = -1;
    for (int32_t t = static_cast<int32_t>(TownCount()) - 1; t >= 0; --t) {
        const CTown& town = g_World.towns[t];
        if (!InRegion(static_cast<uint32_t>(t), region) || !(town.buildingFlags & TB_MARKET_OPEN)) continue;
        for (int32_t g = kTradeGoodCount - 1; g >= 0; --g) {
            if (!((kSurplusGoods >> g) & 1u)) continue;
            const int64_t s = town.goods.stock[g];
            const int64_t t1 = town.thresholds[g][1];
            const int64_t t2 = town.thresholds[g][2];
            // A good must lie more than 20000 above its second threshold to count at all.
            if (s <= t1 + 20000) continue;
            int64_t score = 0;
            if (s <= t2) {
                // Up to the third threshold the score is about 256 times stock over the second
                // one: stock 40000 and threshold 12800 give 80000 / 100 = 800.
                score = 2 * s / std::max<int64_t>(t1 >> 7, 1);
            } else {
                const int64_t v = (t2 - t1) >> 7;
                // When the two thresholds lie less than 256 apart, v is 1 or less and no use as a
                // divisor, so the stock itself makes the score.
                score = v > 1 ? 2 * s / v + 256 : s + 256;
            }
            if (score > best) {
                best = score;
                bestTown = t;
                bestGood = g;
            }
        }
    }
    if (bestTown < 0) return "";
    return Sentence(
        "A large quantity of %s is available in %s at the moment, and therefore, at a rather good price.",
        g_goods[bestGood].name, TownName(static_cast<uint32_t>(bestTown)));
}

std::string PirateSentence(const PirateSighting& p) {
    const char* first = Text(g_NameLists.GetFirstName(p.firstName));
    const char* family = Text(g_NameLists.GetFamilyName(p.familyName));
    const char* town = TownName(p.town);
    // The wording follows from captain and town instead of a draw, so the same sighting reads the
    // same each time: captain 7 near town 4 gives 11 % 3 = 2, the default.
    switch ((p.captain + p.town) % 3) {
    case 0:
        return Sentence("The pirate %$2$s %$3$s was sighted today in the vicinity of %$1$s.", town, first,
                        family);
    case 1:
        return Sentence("The pirate %s %s is doing his worst in the waters of %s.", first, family, town);
    default:
        return Sentence("It is rumoured that the pirate %s %s is to be found in the vicinity of %s.", first,
                        family, town);
    }
}

// A merchant's own name text goes before his entry in the name lists. Ids from 252 up are council
// members counted backwards: 255 is member 0 and 252 is member 3. Any other id leaves both names
// empty, never null.
void LordMayorNames(const CTown& u, const char*& first, const char*& family) {
    first = family = "";
    const CWorld& w = g_World;
    if (w.merchants && u.lordMayor < w.merchantCount) {
        const CMerchant& m = w.merchants[u.lordMayor];
        first = m.firstNameText ? m.firstNameText : Text(g_NameLists.GetFirstName(m.firstName));
        family = m.familyNameText ? m.familyNameText : Text(g_NameLists.GetFamilyName(m.familyName));
    } else if (u.lordMayor >= 252) {
        const uint32_t c = static_cast<uint8_t>(~u.lordMayor) & 3;
        first = Text(g_NameLists.GetFirstName(u.councilFirstNames[c]));
        family = Text(g_NameLists.GetFamilyName(u.councilFamilyNames[c]));
    }
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

uint32_t Draw(const RumourSources& s) {
    return s.draw ? s.draw() : 0;
}

// Remainder in 0 to 3 for negative values too, where % alone keeps the sign: -3 gives -3, then 1.
int32_t Mod4(int64_t v) {
    return static_cast<int32_t>(((v % 4) + 4) % 4);
}
} // namespace

uint8_t GetRumourRegion(const CTown& tavern) {
    return tavern.traveller < TRAVELLER_ROWS ? g_TravellerTable[tavern.traveller][1] : 0;
}

void ComposeRumour(const CTown& tavern, const RumourSources& sources, TavernTalk& out) {
    const CWorld& w = g_World;
    out = TavernTalk{};
    out.player = sources.player;
    uint32_t stage = 0;
    if (w.merchants && sources.player < w.merchantCount) {
        const CMerchant& p = w.merchants[sources.player];
        if (p.homeTown < MERCHANT_TOWNS) stage = p.careerStage[p.homeTown];
    }

    // The town index shifts the days, so towns with neighbouring indices offer maps on different
    // days. Town 4 offers on day 5, as 9 divides by 3, provided the player holds a mission map.
    if ((tavern.index + w.tick / TICKS_PER_DAY) % 3 == 0 && sources.hasMapLetter) {
        out.kind = TALK_MAP_OFFER;
        out.subject = sources.mapLetter;
        // At stage 2 a draw of 25 gives 600 + 3 * 10 + 300 = 930.
        out.price = static_cast<int32_t>(stage * 300 + (Draw(sources) % 11) * 10 + 300);
        // Piece and town share one number: piece 3 in town 7 gives 96 + 7 = 103.
        out.extra = (int32_t(sources.mapValueB) << 5) + tavern.index;
        out.text = Quoted("I have here a precious piece of map for you.");
        return;
    }

    const uint8_t region = GetRumourRegion(tavern);
    out.kind = TALK_RUMOUR;
    out.price = static_cast<int32_t>(stage * 100 + 100);
    if (tavern.traveller < TRAVELLER_ROWS) {
        out.travellerA = g_TravellerTable[tavern.traveller][2];
        out.travellerB = g_TravellerTable[tavern.traveller][3];
    }
    std::string text;
    // Joins the sentences by line breaks and charges 10 for each, so an empty one costs nothing.
    // At stage 2 three sentences make 300 + 30 = 330.
    auto add = [&](const std::string& sentence) {
        if (sentence.empty()) return;
        if (!text.empty()) text += "\n";
        text += sentence;
        out.price += 10;
    };

    bool news = false;
    for (uint32_t t = 0; t < TownCount(); ++t) {
        // Towns whose information is at most 3 old are passed over, as the player has fresh word
        // of them.
        if (!InRegion(t, region) || sources.infoAge[t] <= 3) continue;
        const std::string s = NewsOfTown(t, w.towns[t].flags, sources.knownFlags[t]);
        news = news || !s.empty();
        add(s);
    }
    // Shortage, surplus and pirate sentences do not count as news here. With town news the subject
    // keeps its default of 0xFFFF.
    if (!news) out.subject = tavern.index;
    add(ShortageSentence(region));
    add(SurplusSentence(region));
    for (const PirateSighting& p : sources.pirates)
        add(PirateSentence(p));
    if (!text.empty()) {
        out.text = Quoted(text);
        return;
    }

    // Nothing new: small talk about some town of the region.
    const uint32_t count = TownCount();
    // Also keeps the remainders by count below from dividing by zero. The talk then has its base
    // price and no text.
    if (count == 0) return;
    const uint32_t wanted = Draw(sources) % 4 + 1;
    uint32_t seen = 0;
    int32_t found = -1;
    // Looks for the wanted town of the region, going round the list at most twice. With two towns
    // in the region the third wanted is the first again; with a single town it is not reached, and
    // the traveller's number picks a town instead.
    for (uint32_t step = 0; step < 2 * count && found < 0; ++step)
        if (InRegion(step % count, region) && ++seen == wanted) found = static_cast<int32_t>(step % count);
    const uint32_t u = found >= 0 ? static_cast<uint32_t>(found) : tavern.traveller % count;
    const CTown& town = w.towns[u];
    const int32_t swords = tavern.goods.stock[GOOD_SWORD];
    std::string s;
    // The topic hangs on the sword stock of the tavern's own town, so it changes with that stock
    // and needs no further draw.
    switch (Mod4(swords)) {
    case 0:
        s = Sentence("%i people currently live in %s. %i of them are beggars.", town.population, TownName(u),
                     town.classes[CLASS_BEGGARS]);
        break;
    case 1: {
        const char* first = "";
        const char* family = "";
        LordMayorNames(town, first, family);
        s = Sentence("I am personally acquainted with Lord Mayor %s %s from %s.", first, family, TownName(u));
        break;
    }
    case 2:
        s = Sentence("%i litres of beer are drunk in %s everyday, would you believe it! Old drunkards.",
                     town.consumedToday[GOOD_BEER], TownName(u));
        break;
    default:
        s = Sentence("I think the local trade tax of %i gold in %s is too high.", int32_t(town.tradeTax),
                     TownName(u));
        break;
    }
    out.text = Quoted(s);
    // Replaces the price by stage with one of 70 to 100: 6 swords, region 1 and town 2 give 9,
    // remainder 1, so 80.
    out.price = Mod4(int64_t(swords) + region + u) * 10 + 70;
    out.subject = tavern.index;
}

void CTown::ComposeTavernRumour(TavernTalk& out) const {
    RumourSources sources;
    sources.player = g_Session.localMerchantIndex;
    const uint32_t count = TownCount();
    for (uint32_t t = 0; t < count; ++t) {
        sources.knownFlags[t] = g_World.knowledge.GetKnownTownFlags(t);
        sources.infoAge[t] = g_World.knowledge.GetInfoAge(t);
    }
    sources.draw = [] { return static_cast<uint32_t>(crt::rand()); };

    // A mission map the player holds, of which the tavern may sell a piece.
    uint16_t piece = 0;
    const uint16_t map = g_MessageQueue.FindMissionMap(sources.player, piece);
    if (map != LETTER_NONE) {
        sources.hasMapLetter = true;
        sources.mapLetter = map;
        sources.mapValueB = piece;
    }

    // The pirate of the busiest nest, or the one the Alderman sent the player after, is seen
    // where his ships sail.
    const CFleetManager& fm = g_FleetManager;
    const CPirateNest* nest = nullptr;
    uint32_t busiest = 0;
    // A nest with an empty hoard is never chosen, and between equal hoards the first stays.
    for (const auto& candidate : fm.townAttacks)
        if (candidate && candidate->hoard > busiest) {
            busiest = candidate->hoard;
            nest = candidate.get();
        }
    uint8_t first = 0, family = 0;
    uint16_t ship = SHIP_NONE;
    if (nest) {
        nest->GetPirateCaptainNames(first, family);
        ship = nest->firstShip;
    }
    const uint16_t task = FindAldermanTaskOfMerchant(g_EventQueue, sources.player);
    // A matching task overrides both the ship and the names taken from the nest, so the walk below
    // looks for that pirate.
    if (const ScheduledEvent* e = task != EVENT_NONE ? g_EventQueue.GetEvent(task) : nullptr)
        if (e->U8(12) == 2 && e->U8(22) == 0) {
            ship = e->U16(16);
            first = static_cast<uint8_t>(e->U16(18));
            family = static_cast<uint8_t>(e->U16(20));
        }
    if (nest && g_SeaNavigation) {
        uint32_t guard = 0;
        // The chain ends at an index beyond the ship array. The guard stops the walk after
        // shipCapacity + 1 steps should the links form a ring.
        for (uint16_t i = ship; i < fm.shipCapacity && guard++ <= fm.shipCapacity;
             i = fm.ships[i].nextOfOwner) {
            const CShip& s = fm.ships[i];
            const PersonRecord* captain = fm.GetPerson(s.captain);
            // The chain can hold ships under other captains; those with the pirate's two names are
            // the ones reported.
            if (!captain || captain->firstName != first || captain->familyName != family) continue;
            PirateSighting seen;
            seen.firstName = first;
            seen.familyName = family;
            seen.captain = s.captain;
            seen.town = g_SeaNavigation->FindNearestTownByRoute(RoutePoint{s.MapX(), s.MapY()});
            if (seen.town < TownCount()) sources.pirates.push_back(seen);
        }
    }
    ComposeRumour(*this, sources, out);
}
