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
