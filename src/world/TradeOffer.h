#pragma once
// A pending offer of goods, a ship or money from one merchant to another; the world holds
// the list of them. The offered item is withheld from the sender while the offer stands.
#include <cstddef>
#include <cstdint>

#include "commands/GameCommand.h"

class ByteWriter;
class ByteReader;

enum TradeOfferKind : uint8_t { OFFER_GOODS = 0, OFFER_SHIP = 1, OFFER_MONEY = 2 };

// What CWorld::AcceptTradeOffer did; anything but OFFER_ACCEPTED left every record unchanged.
enum TradeOfferResult : int32_t {
    OFFER_ACCEPTED = 0,
    OFFER_NOT_FOUND = -1,
    OFFER_BAD_MERCHANT = -2,
    OFFER_CASH_SHORT = -3,
    OFFER_NO_KONTOR = -4, // goods would have nowhere to go in the town
    OFFER_ITEM_GONE = -5, // the offered ship is no longer the sender's to give
};

struct TradeOffer {
    TradeOffer* next = nullptr;
    uint32_t key = 0;
    int32_t price = 0;
    uint8_t sender = 0;
    uint8_t receiver = 0;
    uint8_t town = 0;
    uint8_t kind = 0;
    uint16_t item = 0;
    uint16_t count = 0;

    // The 32-bit amount of a money offer, kept in item (low) and count (high).
    uint32_t MoneyAmount() const {
        return static_cast<uint32_t>(item) | (static_cast<uint32_t>(count) << 16);
    }
    void SetMoneyAmount(uint32_t amount) {
        item = static_cast<uint16_t>(amount);
        count = static_cast<uint16_t>(amount >> 16);
    }
};

constexpr size_t TRADE_OFFER_SAVE_SIZE = 19;
// The 16 parameter bytes of the offer command: key, price, sender, receiver, town, kind,
// item, count (or the money amount), little-endian.
constexpr size_t TRADE_OFFER_DATA_SIZE = 16;

void PackTradeOfferData(const TradeOffer& offer, uint8_t out[TRADE_OFFER_DATA_SIZE]);

void FreeTradeOffers(TradeOffer*& head);
size_t GetTradeOffersSaveSize(const TradeOffer* head);
void SaveTradeOffers(const TradeOffer* head, ByteWriter& out);
// Reads a list written by SaveTradeOffers; false (and head null) on a truncated list.
bool LoadTradeOffers(TradeOffer*& head, ByteReader& in);

// The offer command carries the 16 offer bytes; the answer command accepts (decline false)
// or refuses an offer, which ends it either way.
GameCommand MakeTradeOfferCommand(const TradeOffer& offer);
GameCommand MakeTradeOfferAnswerCommand(uint32_t key, uint32_t sender, uint32_t receiver, bool decline);
void ExecuteTradeOffer(GameCommand& command);
void ExecuteTradeOfferAnswer(GameCommand& command);
