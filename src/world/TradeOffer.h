#pragma once
// A pending offer of goods, a ship or money from one merchant to another; the world holds
// the list of them.
#include <cstddef>
#include <cstdint>

class ByteWriter;
class ByteReader;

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
};

constexpr size_t TRADE_OFFER_SAVE_SIZE = 19;

void FreeTradeOffers(TradeOffer*& head);
size_t GetTradeOffersSaveSize(const TradeOffer* head);
void SaveTradeOffers(const TradeOffer* head, ByteWriter& out);
// Reads a list written by SaveTradeOffers; false (and head null) on a truncated list.
bool LoadTradeOffers(TradeOffer*& head, ByteReader& in);
