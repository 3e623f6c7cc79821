#include "world/TradeOffer.h"

#include <new>

#include "commands/ByteStream.h"

void FreeTradeOffers(TradeOffer*& head) {
    while (head) {
        TradeOffer* next = head->next;
        delete head;
        head = next;
    }
}

size_t GetTradeOffersSaveSize(const TradeOffer* head) {
    size_t size = 0;
    for (const TradeOffer* o = head; o; o = o->next)
        size += TRADE_OFFER_SAVE_SIZE;
    return size;
}

void SaveTradeOffers(const TradeOffer* head, ByteWriter& out) {
    for (const TradeOffer* o = head; o; o = o->next) {
        out.Put(o->key);
        out.Put(o->price);
        out.Put(o->sender);
        out.Put(o->receiver);
        out.Put(o->town);
        out.Put(o->kind);
        out.Put(o->item);
        out.Put(o->count);
        out.Put(uint16_t{0}); // no extra bytes
        out.Put(uint8_t{o->next ? uint8_t{1} : uint8_t{0}});
    }
}

bool LoadTradeOffers(TradeOffer*& head, ByteReader& in) {
    head = nullptr;
    TradeOffer** tail = &head;
    uint8_t more = 1;
    while (more) {
        TradeOffer* o = new (std::nothrow) TradeOffer;
        if (!o) {
            in.Fail();
            break;
        }
        in.Get(o->key);
        in.Get(o->price);
        in.Get(o->sender);
        in.Get(o->receiver);
        in.Get(o->town);
        in.Get(o->kind);
        in.Get(o->item);
        in.Get(o->count);
        uint16_t extra = in.Read<uint16_t>();
        in.Skip(extra);
        more = in.Read<uint8_t>();
        *tail = o;
        tail = &o->next;
        if (!in.Ok()) break;
    }
    if (!in.Ok()) {
        FreeTradeOffers(head);
        return false;
    }
    return true;
}
