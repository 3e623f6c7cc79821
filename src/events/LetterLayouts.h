#pragma once
// Letter payloads laid out once: the code that posts such a letter writes it through the struct
// below and the composer reads it back through the same struct, so the two cannot drift apart.
// Offsets are record offsets (+8..+15), as PlayerMessage counts them.
#include <cstdint>

#include "events/PlayerMessage.h"

// The prince's goods-loan request (100) and its agreement (101): +8..+12 the barrels of beer and
// iron goods, the loads of timber, the barrels of pitch and the loads of grain, +13 the due day,
// +14 the due month (1..12), +15 the besieged town, which becomes kAnswered once the request is
// answered (the answer command takes the town from there).
struct GoodsLoanLetter {
    static constexpr uint8_t kAnswered = 254;
    uint8_t beer = 0, ironGoods = 0, timber = 0, pitch = 0, grain = 0;
    uint8_t dueDay = 1, dueMonth = 1;
    uint8_t besiegedTown = 255;

    void WriteTo(PlayerMessage& l) const {
        const uint8_t bytes[8] = {beer, ironGoods, timber, pitch, grain, dueDay, dueMonth, besiegedTown};
        for (uint8_t i = 0; i < 8; ++i)
            l.SetU8(8 + i, bytes[i]);
    }
    static GoodsLoanLetter Of(const PlayerMessage& l) {
        return {l.U8(8), l.U8(9), l.U8(10), l.U8(11), l.U8(12), l.U8(13), l.U8(14), l.U8(15)};
    }
    static void MarkAnswered(PlayerMessage& l) { l.SetU8(15, kAnswered); }
    static bool IsAnswered(const PlayerMessage& l) { return l.U8(15) == kAnswered; }
};

// The privateer's share of a plundered town (106): +8 the captain's first and +9 family name,
// +10 the low byte of the leader ship's name index times four, +11 the town, +12 the share (u32).
struct PlunderShareLetter {
    uint8_t captainFirst = 0, captainFamily = 0, shipByte = 0, town = 0;
    uint32_t share = 0;

    static uint8_t ShipByte(uint16_t nameIndex) { return static_cast<uint8_t>(nameIndex * 4); }
    // The ship's name index as far as the byte keeps it.
    uint16_t ShipName() const { return static_cast<uint16_t>(shipByte / 4); }
    void WriteTo(PlayerMessage& l) const {
        l.SetU8(8, captainFirst);
        l.SetU8(9, captainFamily);
        l.SetU8(10, shipByte);
        l.SetU8(11, town);
        l.SetU32(12, share);
    }
    static PlunderShareLetter Of(const PlayerMessage& l) {
        return {l.U8(8), l.U8(9), l.U8(10), l.U8(11), l.U32(12)};
    }
};

// A captain's answer to a poaching offer (78..81): +8 his first and +10 family name, +12 his
// ship's name, +14 the addressed merchant's family and +15 first name.
struct PoachingAnswerLetter {
    uint16_t captainFirst = 0, captainFamily = 0, ship = 0;
    uint8_t merchantFirst = 0, merchantFamily = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU16(8, captainFirst);
        l.SetU16(10, captainFamily);
        l.SetU16(12, ship);
        l.SetU8(14, merchantFamily);
        l.SetU8(15, merchantFirst);
    }
    static PoachingAnswerLetter Of(const PlayerMessage& l) {
        return {l.U16(8), l.U16(10), l.U16(12), l.U8(15), l.U8(14)};
    }
};

// A human company paying a dividend (98): +8 the holder's family and +9 first name (0xFFFF for
// the lender), +10 the growth of the company's value (u32), +14 the shares held.
struct DividendPaidLetter {
    static constexpr uint16_t kLender = 0xFFFF;
    uint16_t holderNames = kLender; // first * 256 + family
    uint32_t growth = 0;
    uint16_t held = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU16(8, holderNames);
        l.SetU32(10, growth);
        l.SetU16(14, held);
    }
    static DividendPaidLetter Of(const PlayerMessage& l) { return {l.U16(8), l.U32(10), l.U16(14)}; }
};

// The charge (25): +8 the accused's first and +9 family name, +10 the kind of deed, +11 the town,
// +12 by kind the ship (u16) or, for a burglary, the injured merchant's first and +13 family name.
struct ChargeLetter {
    uint8_t accusedFirst = 0, accusedFamily = 0, kind = 0, town = 0;
    uint16_t extra = 0;

    static uint16_t Injured(uint8_t first, uint8_t family) {
        return static_cast<uint16_t>(family * 256 + first);
    }
    uint8_t InjuredFirst() const { return static_cast<uint8_t>(extra); }
    uint8_t InjuredFamily() const { return static_cast<uint8_t>(extra >> 8); }
    void WriteTo(PlayerMessage& l) const {
        l.SetU8(8, accusedFirst);
        l.SetU8(9, accusedFamily);
        l.SetU8(10, kind);
        l.SetU8(11, town);
        l.SetU16(12, extra);
    }
    static ChargeLetter Of(const PlayerMessage& l) {
        return {l.U8(8), l.U8(9), l.U8(10), l.U8(11), l.U16(12)};
    }
};

// The traveller who boards (23): +8 the arrival date (day in the low five bits, above them the
// months from January of the current year), +10 the destination, +12 the fare, +14 the ship.
struct TravellerLetter {
    uint16_t date = 0, destination = 0, fare = 0, ship = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU16(8, date);
        l.SetU16(10, destination);
        l.SetU16(12, fare);
        l.SetU16(14, ship);
    }
    static TravellerLetter Of(const PlayerMessage& l) { return {l.U16(8), l.U16(10), l.U16(12), l.U16(14)}; }
};

// The wedding date (51): +8 the groom's home town, +10 the bride's first and +11 family name,
// +12 the wedding tick (u32).
struct WeddingDateLetter {
    uint16_t homeTown = 0;
    uint8_t brideFirst = 0, brideFamily = 0;
    uint32_t tick = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU16(8, homeTown);
        l.SetU8(10, brideFirst);
        l.SetU8(11, brideFamily);
        l.SetU32(12, tick);
    }
    static WeddingDateLetter Of(const PlayerMessage& l) { return {l.U16(8), l.U8(10), l.U8(11), l.U32(12)}; }
};

// The matchmaker who heard too late (43): +8 his first and +10 family name, +12 the price paid.
struct MatchmakerLateLetter {
    uint16_t first = 0, family = 0, price = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU16(8, first);
        l.SetU16(10, family);
        l.SetU16(12, price);
    }
    static MatchmakerLateLetter Of(const PlayerMessage& l) { return {l.U16(8), l.U16(10), l.U16(12)}; }
};

// A town's harvest (8 to the kontor owners, 9 to the news): +8 1 for a bad harvest, 0 for a good
// one, +10 1 when the season begins, 0 when it is over.
struct HarvestLetter {
    uint8_t bad = 0;
    uint16_t beginning = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU8(8, bad);
        l.SetU16(10, beginning);
    }
    static HarvestLetter Of(const PlayerMessage& l) { return {l.U8(8), l.U16(10)}; }
};

// The League's call on a merchant for a boycott, blockade or war fleet (72), and its reproach
// to one who sent no ship (76): +8 the kind (0 boycott, 1 blockade, 2 war fleet), +9 the town,
// +10 the merchant's home-town rank, +11 his first and +12 family name, +13 how often he is
// called on, +14 the hunted pirate's first and +15 family name.
struct LeagueCallLetter {
    uint8_t kind = 0, town = 0, rank = 0, first = 0, family = 0, called = 0;
    uint8_t pirateFirst = 0, pirateFamily = 0;

    void WriteTo(PlayerMessage& l) const {
        const uint8_t bytes[8] = {kind, town, rank, first, family, called, pirateFirst, pirateFamily};
        for (uint8_t i = 0; i < 8; ++i)
            l.SetU8(8 + i, bytes[i]);
    }
    static LeagueCallLetter Of(const PlayerMessage& l) {
        return {l.U8(8), l.U8(9), l.U8(10), l.U8(11), l.U8(12), l.U8(13), l.U8(14), l.U8(15)};
    }
};

// The end of a boycott or blockade (92): +8 the town, plus kBlockade for a blockade, +10 the
// merchant's ships in the League's convoy, +12 his first and +13 family name.
struct MeasureEndLetter {
    static constexpr uint16_t kBlockade = 256;
    uint16_t town = 0, ships = 0;
    uint8_t first = 0, family = 0;

    bool Blockade() const { return town >= kBlockade; }
    uint8_t Town() const { return static_cast<uint8_t>(town); }
    void WriteTo(PlayerMessage& l) const {
        l.SetU16(8, town);
        l.SetU16(10, ships);
        l.SetU8(12, first);
        l.SetU8(13, family);
    }
    static MeasureEndLetter Of(const PlayerMessage& l) { return {l.U16(8), l.U16(10), l.U8(12), l.U8(13)}; }
};

// An attack beaten off (57), the news of it: +8 the rank and +9 the home standing of the
// merchant it names, +10 his first and +11 his family name (both 255 when it names nobody), +13 1
// when the attack was the merchant's own on a pirate hideout, else 0. A hideout's pirate is named
// by +12 his first and +14 his family name: without the family name the news could only make
// one up. +15 is the named merchant's index (kNobody when none), so that a mission asking whether
// a merchant beat off an attack can tell him from the others.
struct AttackBeatenOffLetter {
    static constexpr uint8_t kNobody = 255;
    uint8_t rank = 0, stage = 0, first = 255, family = 255, pirateFirst = 0, hideout = 0, pirateFamily = 0;
    uint8_t merchant = kNobody;

    void WriteTo(PlayerMessage& l) const {
        l.SetU8(8, rank);
        l.SetU8(9, stage);
        l.SetU8(10, first);
        l.SetU8(11, family);
        l.SetU8(12, pirateFirst);
        l.SetU8(13, hideout);
        l.SetU8(14, pirateFamily);
        l.SetU8(15, merchant);
    }
    static AttackBeatenOffLetter Of(const PlayerMessage& l) {
        return {l.U8(8), l.U8(9), l.U8(10), l.U8(11), l.U8(12), l.U8(13), l.U8(14), l.U8(15)};
    }
    // Whether the letter names the merchant of that index and names: letters written before the
    // index was kept hold 0 there, and their names still tell.
    bool Names(uint32_t index, uint8_t firstName, uint8_t familyName) const {
        return merchant == index && first == firstName && family == familyName;
    }
};

// Goods a kontor lost, to thieves (115) or to a fire (117): +8, +10, +12 up to three lots, each
// the good times 256 plus the trade units (a word of 6144 or more is no lot), +14 the owner's
// family and +15 first name.
struct GoodsLostLetter {
    static constexpr uint16_t kNoLot = 0xFF00;
    uint16_t lots[3] = {kNoLot, kNoLot, kNoLot};
    uint8_t first = 0, family = 0;

    static uint16_t Lot(uint32_t good, uint32_t units) { return static_cast<uint16_t>(good * 256 + units); }
    static bool IsLot(uint16_t lot) { return lot < 24 * 256; }
    void WriteTo(PlayerMessage& l) const {
        for (uint8_t i = 0; i < 3; ++i)
            l.SetU16(8 + 2 * i, lots[i]);
        l.SetU8(14, family);
        l.SetU8(15, first);
    }
    static GoodsLostLetter Of(const PlayerMessage& l) {
        GoodsLostLetter lost;
        for (uint8_t i = 0; i < 3; ++i)
            lost.lots[i] = l.U16(8 + 2 * i);
        lost.first = l.U8(15);
        lost.family = l.U8(14);
        return lost;
    }
};

// A repair the shipyard refuses (2): +8 the kind (the ship type, 4 for a convoy), +9 the
// condition in per cent when damaged, +10 the ship's name, +12 the cost (0 when not damaged).
struct ShipRepairRefusedLetter {
    uint8_t kind = 0, percent = 0;
    uint16_t shipName = 0;
    int32_t cost = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU8(8, kind);
        l.SetU8(9, percent);
        l.SetU16(10, shipName);
        l.SetU32(12, static_cast<uint32_t>(cost));
    }
    static ShipRepairRefusedLetter Of(const PlayerMessage& l) {
        return {l.U8(8), l.U8(9), l.U16(10), static_cast<int32_t>(l.U32(12))};
    }
};

// A new build cancelled (20): +8 the year, +10 the day and +11 the month (1..12, low four bits)
// it was ordered on, the ship type above them, +12 the refund (kNoRefund once work has begun).
struct NewBuildCancelledLetter {
    static constexpr int32_t kNoRefund = -1;
    uint16_t year = 0;
    uint8_t day = 0, month = 1, type = 0;
    int32_t refund = kNoRefund;

    void WriteTo(PlayerMessage& l) const {
        l.SetU16(8, year);
        l.SetU8(10, day);
        l.SetU8(11, static_cast<uint8_t>((month & 0x0F) | ((type & 3) << 4)));
        l.SetU32(12, static_cast<uint32_t>(refund));
    }
    static NewBuildCancelledLetter Of(const PlayerMessage& l) {
        return {l.U16(8), l.U8(10), static_cast<uint8_t>(l.U8(11) & 0x0F),
                static_cast<uint8_t>((l.U8(11) >> 4) & 3), static_cast<int32_t>(l.U32(12))};
    }
};

// A merchant's first standing in a foreign town (130): +8 his rank, +10 his stage in his home
// town, +12 his first and +14 family name, each a word.
struct ForeignPromotionLetter {
    uint16_t rank = 0, homeStage = 0, first = 0, family = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU16(8, rank);
        l.SetU16(10, homeStage);
        l.SetU16(12, first);
        l.SetU16(14, family);
    }
    static ForeignPromotionLetter Of(const PlayerMessage& l) {
        return {l.U16(8), l.U16(10), l.U16(12), l.U16(14)};
    }
};

// The dowry (37): +8 the first and +10 the second ship's type (0..3, kNoShip none), +12 and +14
// the goods each carries in trade units (load goods counted ten times).
struct DowryLetter {
    static constexpr uint16_t kNoShip = 255;
    uint16_t ships[2] = {kNoShip, kNoShip};
    uint16_t loads[2] = {0, 0};

    void WriteTo(PlayerMessage& l) const {
        for (uint8_t i = 0; i < 2; ++i) {
            l.SetU16(8 + 2 * i, ships[i]);
            l.SetU16(12 + 2 * i, loads[i]);
        }
    }
    static DowryLetter Of(const PlayerMessage& l) {
        DowryLetter d;
        for (uint8_t i = 0; i < 2; ++i) {
            d.ships[i] = l.U16(8 + 2 * i);
            d.loads[i] = l.U16(12 + 2 * i);
        }
        return d;
    }
};

// The week's ledger (15, 16, 17), two amounts: 15 the wages of the kontors' people and the
// ships' running costs, 16 the rent taken for houses and the rent paid for extra warehouses,
// 17 the taxes for kontors and workshops and the property tax for houses.
struct WeeklyLedgerLetter {
    int32_t first = 0, second = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU32(8, static_cast<uint32_t>(first));
        l.SetU32(12, static_cast<uint32_t>(second));
    }
    static WeeklyLedgerLetter Of(const PlayerMessage& l) {
        return {static_cast<int32_t>(l.U32(8)), static_cast<int32_t>(l.U32(12))};
    }
};

// A ship lost at sea (27): +8 its map x times four plus its type, +10 its map y (eleven bits)
// with the low five bits of the captain's first name above, +12 its name (fourteen bits) with
// the next two bits of his first name above, +14 his family name (255 without a captain), +15
// the crew.
struct ShipLostLetter {
    static constexpr uint8_t kNoCaptain = 255;
    uint16_t x = 0, y = 0, name = 0;
    uint8_t type = 0, captainFirst = 0, captainFamily = kNoCaptain, crew = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU16(8, static_cast<uint16_t>(x * 4 + type % 4));
        l.SetU16(10, static_cast<uint16_t>((y & 0x7FF) + captainFirst * 2048));
        l.SetU16(12, static_cast<uint16_t>((name & 0x3FFF) + (captainFirst & 0xFFE0) * 512));
        l.SetU8(14, captainFamily);
        l.SetU8(15, crew);
    }
    static ShipLostLetter Of(const PlayerMessage& l) {
        ShipLostLetter s;
        s.x = static_cast<uint16_t>(l.U16(8) >> 2);
        s.type = static_cast<uint8_t>(l.U16(8) & 3);
        s.y = static_cast<uint16_t>(l.U16(10) & 0x7FF);
        s.name = static_cast<uint16_t>(l.U16(12) & 0x3FFF);
        s.captainFirst = static_cast<uint8_t>((l.U16(10) >> 11) | ((l.U16(12) >> 14) << 5));
        s.captainFamily = l.U8(14);
        s.crew = l.U8(15);
        return s;
    }
};

// A kontor owner's share of the town's new wall (47): +8 his family and +9 first name, +10 the
// Lord Mayor's family and +11 first name (a council member's), +12 the sum in hundreds.
struct WallContributionLetter {
    uint8_t ownerFamily = 0, ownerFirst = 0, mayorFamily = 0, mayorFirst = 0;
    uint16_t hundreds = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU8(8, ownerFamily);
        l.SetU8(9, ownerFirst);
        l.SetU8(10, mayorFamily);
        l.SetU8(11, mayorFirst);
        l.SetU16(12, hundreds);
    }
    static WallContributionLetter Of(const PlayerMessage& l) {
        return {l.U8(8), l.U8(9), l.U8(10), l.U8(11), l.U16(12)};
    }
};

// A ship lost on an expedition (52): +8 its name, +10 its type, +12 the tick it was lost.
struct ExpeditionLossLetter {
    uint16_t shipName = 0;
    uint8_t type = 0;
    uint32_t tick = 0;

    void WriteTo(PlayerMessage& l) const {
        l.SetU16(8, shipName);
        l.SetU8(10, type);
        l.SetU32(12, tick);
    }
    static ExpeditionLossLetter Of(const PlayerMessage& l) { return {l.U16(8), l.U8(10), l.U32(12)}; }
};
