/*
 * Takes a trade offer between two merchants from its creation to its end, and also saves, loads
 * and describes it. Adding an offer sets the goods, ship or money aside from the sender at once,
 * so that they cannot be spent twice while it is open. Acceptance hands them to the receiver
 * against the price and leaves the node as an empty money offer. Cancellation unlinks and frees
 * the node, giving back what it still holds, so the answer command runs it after every attempt to
 * accept. Key, sender and receiver together identify an offer in its linked list.
 */
#include "world/TradeOffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "commands/ByteStream.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/FleetManager.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MerchantShips.h"
#include "world/World.h"
// Reads next before deleting the node, and leaves head null, so a second call does nothing.
void FreeTradeOffers(TradeOffer*& head) {
    while (head) {
        TradeOffer* next = head->next;
        delete head;
        head = next;
    }
}

// Must agree with the bytes that SaveTradeOffers writes for one offer, including the extra-length
// word and the closing flag.
size_t GetTradeOffersSaveSize(const TradeOffer* head) {
    size_t size = 0;
    for (const TradeOffer* o = head; o; o = o->next)
        size += TRADE_OFFER_SAVE_SIZE;
    return size;
}

// An empty list writes nothing, while LoadTradeOffers reads at least one record. The caller
// therefore has to know by other means whether a list follows.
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
        // Tells the loader whether another record follows; the number of offers is not stored.
        out.Put(uint8_t{o->next ? uint8_t{1} : uint8_t{0}});
    }
}

// Overwrites head without freeing it, so the caller must not pass a list that it still owns. On
// failure head comes back null and the nodes read so far are freed.
bool LoadTradeOffers(TradeOffer*& head, ByteReader& in) {
    head = nullptr;
    // Points to the link where the next node belongs, which keeps the saved order without walking
    // the list.
    TradeOffer** tail = &head;
    uint8_t more = 1;
    while (more) {
        TradeOffer* o = new (std::nothrow) TradeOffer;
        if (!o) {
            // Marks the reader as failed, so that a lack of memory takes the same cleanup path as
            // a short input.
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
        // Skips a record's extra bytes by their stored length; the flag behind them would
        // otherwise be read from the wrong place.
        in.Skip(extra);
        more = in.Read<uint8_t>();
        *tail = o;
        tail = &o->next;
        // The node is already linked at this point, so the cleanup below frees the half-read one
        // too.
        if (!in.Ok()) break;
    }
    if (!in.Ok()) {
        FreeTradeOffers(head);
        return false;
    }
    return true;
}

// ---- The offers themselves ----

namespace {

bool IsMerchant(const CWorld& w, uint32_t m) {
    return m < w.merchantCount && w.merchants;
}

// The key alone is not enough: two pairs of merchants may use the same one.
TradeOffer* FindOffer(TradeOffer* head, uint32_t key, uint32_t sender, uint32_t receiver) {
    for (TradeOffer* o = head; o; o = o->next)
        if (o->key == key && o->sender == sender && o->receiver == receiver) return o;
    return nullptr;
}

// A ship of the merchant that lies in the town and may load or unload there.
bool LiesInTown(const CShip& ship, uint32_t merchant, uint32_t town) {
    return ship.owner == merchant && ship.currentTown == town && ship.state < SHIP_TO_SHIPYARD;
}

// The step limit ends the walk even if the chain were to loop back on itself.
bool InPortList(uint16_t ship) {
    CFleetManager& f = g_FleetManager;
    uint32_t steps = 0;
    for (uint16_t s = f.portShipsHead; s < f.GetShipCount() && steps < f.GetShipCount(); ++steps) {
        if (s == ship) return true;
        s = f.ships[s].next;
    }
    return false;
}

// Takes up to `amount` units (a whole number of sale units) of the good from the sender in
// the town: the kontor first, then the ships lying there. Returns what was taken, always a
// whole number of sale units, so that the offer never promises more than it holds.
int32_t WithholdGoods(CWorld& w, uint32_t sender, uint32_t town, uint32_t good, int32_t amount) {
    const int32_t unit = GetSaleUnit(good);
    int32_t rest = amount;
    if (CKontor* k = w.GetOrCreateKontor(sender, town, false)) {
        const int32_t stock = std::max(k->goods.stock[good], 0);
        // With a sale unit of 10, a request for 50 and 37 in stock, this takes 30, leaves 7 in the
        // kontor and goes on to the ships for the other 20.
        const int32_t take = stock >= rest ? rest : (stock / unit) * unit;
        k->goods.stock[good] -= take;
        rest -= take;
    }
    ForEachShipOfMerchant(w.merchants[sender].firstShip, [&](uint16_t, CShip& ship) {
        // Returning false ends the walk over the ships, true moves on to the next one.
        if (rest <= 0) return false;
        if (!LiesInTown(ship, sender, town)) return true;
        const int32_t held = std::max(ship.cargo[good], 0);
        if (held >= rest) {
            // What stays aboard the ship that covers the rest counts in whole sale units.
            ship.cargo[good] = held - rest;
            ship.cargo[good] -= ship.cargo[good] % unit;
            rest = 0;
        } else {
            const int32_t take = (held / unit) * unit;
            // A ship holding less than one sale unit is left untouched, and its load is not
            // recalculated.
            if (take == 0) return true;
            ship.cargo[good] = held - take;
            rest -= take;
        }
        ship.RecalcLoad();
        ship.SetFlags(SHIPCHG_CARGO);
        return true;
    });
    return amount - rest;
}

// Key, sender and receiver lie at offsets 8, 12 and 14. DeleteOfferLetter compares the same
// offsets, so both have to change together.
void PostOfferLetter(uint8_t type, uint32_t recipient, const TradeOffer& o) {
    PlayerMessage letter;
    letter.type = type;
    letter.subject = o.town;
    letter.SetU32(8, o.key);
    letter.SetU16(12, o.sender);
    letter.SetU16(14, o.receiver);
    g_MessageQueue.Post(static_cast<int32_t>(recipient), letter);
}

} // namespace

// The field order is a contract with AddTradeOffer, which reads the bytes back in the same
// sequence.
void PackTradeOfferData(const TradeOffer& offer, uint8_t out[TRADE_OFFER_DATA_SIZE]) {
    ByteWriter w;
    w.Put(offer.key);
    w.Put(offer.price);
    w.Put(offer.sender);
    w.Put(offer.receiver);
    w.Put(offer.town);
    w.Put(offer.kind);
    w.Put(offer.item);
    w.Put(offer.count);
    std::memcpy(out, w.Data().data(), TRADE_OFFER_DATA_SIZE);
}

// Checks the packed offer, finds it a free key, sets the item aside and only then links the node.
// Returns null when the offer is refused; the sender has lost nothing in that case.
TradeOffer* CWorld::AddTradeOffer(const uint8_t data[16], TradeOffer*& head) {
    TradeOffer o;
    ByteReader in(data, TRADE_OFFER_DATA_SIZE);
    in.Get(o.key);
    in.Get(o.price);
    in.Get(o.sender);
    in.Get(o.receiver);
    in.Get(o.town);
    in.Get(o.kind);
    in.Get(o.item);
    in.Get(o.count);
    // Both indices are checked here because merchants is indexed with them further down.
    if (!in.Ok() || !IsMerchant(*this, o.sender) || !IsMerchant(*this, o.receiver)) return nullptr;
    // A negative price would let the offer take money from its sender.
    if (o.price < 0 || o.kind > OFFER_MONEY) return nullptr;
    // A money offer is not tied to a town, so its town value is not checked.
    if (o.kind != OFFER_MONEY && o.town >= townCount) return nullptr;
    if (o.kind == OFFER_GOODS && (o.item >= static_cast<uint32_t>(kGoodCount) || o.count == 0))
        return nullptr;
    // Counts the key down until the three values are unique: if 7 and 6 are taken, the offer gets
    // 5. Reaching 0 refuses it. The stored key can thus differ from the one passed in, so the
    // event and the letters take theirs from the node.
    while (FindOffer(head, o.key, o.sender, o.receiver)) {
        if (--o.key == 0) return nullptr;
    }

    // The node is made first: nothing may be withheld without an offer to give it back.
    TradeOffer* node = new (std::nothrow) TradeOffer;
    if (!node) return nullptr;
    CMerchant& sender = merchants[o.sender];
    switch (o.kind) {
    case OFFER_GOODS: {
        const int32_t unit = GetSaleUnit(o.item);
        const int32_t taken =
            WithholdGoods(*this, o.sender, o.town, o.item, static_cast<int32_t>(o.count) * unit);
        // Only what was found is offered: acceptance must never hand over more.
        if (taken <= 0) {
            delete node;
            return nullptr;
        }
        // Cuts the offer to what was found: 5 units asked at a sale unit of 10, with 30 taken,
        // leaves a count of 3.
        o.count = static_cast<uint16_t>(taken / unit);
        break;
    }
    case OFFER_SHIP: {
        CShip* ship = g_FleetManager.GetShip(o.item);
        if (!ship || ship->owner != o.sender || ship->state >= SHIP_SHORT_FORM || !InPortList(o.item)) {
            // A ship that cannot be offered does not refuse the offer; it is still added, but
            // without the ship.
            o.item = SHIP_NONE;
            break;
        }
        // The offered ship leaves the port list but stays in its owner's chain. AcceptTradeOffer
        // and CancelTradeOffer both put it back at the front of the port list.
        g_FleetManager.UnlinkFromPortList(o.item);
        ship->SetFlags(SHIPCHG_STATE);
        ship->state = SHIP_OFFERED;
        break;
    }
    case OFFER_MONEY: {
        const uint32_t amount = o.MoneyAmount();
        // Cash of zero or less is handled first, because the comparison below turns it into an
        // unsigned number. An offer of 500 with 300 in cash becomes an offer of 300 and leaves the
        // sender with 0.
        if (sender.cash <= 0) {
            o.SetMoneyAmount(0);
        } else if (amount > static_cast<uint32_t>(sender.cash)) {
            o.SetMoneyAmount(static_cast<uint32_t>(sender.cash));
            sender.cash = 0;
        } else {
            sender.cash -= static_cast<int32_t>(amount);
        }
        break;
    }
    default:
        break;
    }

    *node = o;
    node->next = head;
    head = node;
    uint16_t slot = EVENT_NONE;
    // The event carries the three identifying values rather than a pointer, since the node may be
    // gone when it falls due in 5 ticks.
    if (ScheduledEvent* e = g_EventQueue.Schedule(tick + 5, EREIGNIS_SPIELERANGEBOT, &slot)) {
        e->SetU32(8, node->key);
        e->SetU32(16, node->sender);
        e->SetU32(20, node->receiver);
    }
    PostOfferLetter(BRIEFSINN_SPIELERANGEBOTVON, node->sender, *node);
    PostOfferLetter(BRIEFSINN_SPIELERANGEBOTAN, node->receiver, *node);
    return node;
}

// Runs all its checks, moves the price and the item, then empties the node without unlinking it.
// Any result other than OFFER_ACCEPTED means that nothing has changed hands.
int32_t CWorld::AcceptTradeOffer(uint32_t key, uint32_t senderIndex, uint32_t receiverIndex) {
    TradeOffer* o = FindOffer(offers, key, senderIndex, receiverIndex);
    if (!o) return OFFER_NOT_FOUND;
    if (!IsMerchant(*this, o->sender) || !IsMerchant(*this, o->receiver)) return OFFER_BAD_MERCHANT;
    CMerchant& sender = merchants[o->sender];
    CMerchant& receiver = merchants[o->receiver];
    // Cash matters only when there is a price; a gift can be accepted even by a merchant in debt.
    if (o->price > 0 && receiver.cash < o->price) return OFFER_CASH_SHORT;

    // Every check comes before the first change: a refused offer stays as it was, and its
    // cancellation gives the item back to the sender.
    CKontor* kontor = nullptr;
    CShip* ship = nullptr;
    if (o->kind == OFFER_GOODS) {
        kontor = GetOrCreateKontor(o->receiver, o->town, false);
        if (!kontor || o->item >= static_cast<uint32_t>(kGoodCount)) return OFFER_NO_KONTOR;
    } else if (o->kind == OFFER_SHIP) {
        ship = g_FleetManager.GetShip(o->item);
        if (!ship || ship->owner != o->sender || ship->state != SHIP_OFFERED) return OFFER_ITEM_GONE;
    }

    // The price moves the same way for goods, ships and money; the cases below move the item and
    // book the totals.
    receiver.cash -= o->price;
    sender.cash += o->price;
    switch (o->kind) {
    case OFFER_GOODS:
        // The price is for the whole lot, and the amount is converted from sale units to the unit
        // of the stock.
        kontor->AddStockAveraging(o->item, static_cast<int32_t>(o->count) * GetSaleUnit(o->item), o->price);
        receiver.totalPurchases += o->price;
        sender.totalSales += o->price;
        break;
    case OFFER_SHIP: {
        const uint16_t index = o->item;
        ship->state = SHIP_IDLE;
        ship->next = g_FleetManager.portShipsHead;
        g_FleetManager.portShipsHead = index;
        // From the sender's chain to the front of the receiver's.
        if (sender.firstShip == index) {
            // The first ship has no predecessor, so the sender's head moves on instead. Either
            // branch needs the ship's old nextOfOwner, which is why it is overwritten only
            // afterwards.
            sender.firstShip = ship->nextOfOwner;
        } else {
            ForEachShipOfMerchant(sender.firstShip, [&](uint16_t, CShip& s) {
                if (s.nextOfOwner != index) return true;
                s.nextOfOwner = ship->nextOfOwner;
                return false;
            });
        }
        ship->nextOfOwner = receiver.firstShip;
        receiver.firstShip = index;
        ship->owner = o->receiver;
        ship->SetFlags(SHIPCHG_OWNER);
        ++receiver.activeShips;
        ++receiver.shipCount;
        // The sender's counts stop at zero instead of wrapping round.
        if (sender.activeShips > 0) --sender.activeShips;
        if (sender.shipCount > 0) --sender.shipCount;
        // Comes after the ship has left the sender's chain and changed owner, so the lists are
        // pruned against the new state.
        sender.PruneShipGroupLists();
        receiver.totalMiscExpenses += o->price;
        sender.totalMiscIncome += o->price;
        break;
    }
    case OFFER_MONEY: {
        // Capped while still unsigned, so that a huge amount cannot turn negative in the
        // conversion. The sum below is formed in 64 bits for the same reason.
        const int32_t amount = static_cast<int32_t>(std::min<uint32_t>(o->MoneyAmount(), MERCHANT_CASH_CAP));
        receiver.cash = static_cast<int32_t>(
            std::min<int64_t>(static_cast<int64_t>(receiver.cash) + amount, MERCHANT_CASH_CAP));
        receiver.totalMiscIncome += amount;
        sender.totalMiscExpenses += amount;
        receiver.totalMiscExpenses += o->price;
        sender.totalMiscIncome += o->price;
        break;
    }
    default:
        break;
    }
    // The node stays until the command cancels it; as an empty money offer it gives nothing back.
    o->kind = OFFER_MONEY;
    // Key, sender and receiver are kept, as CancelTradeOffer needs them to find the node.
    o->price = 0;
    o->SetMoneyAmount(0);
    return OFFER_ACCEPTED;
}

void CWorld::CancelTradeOffer(TradeOffer*& head, uint32_t key, uint32_t senderIndex, uint32_t receiverIndex) {
    // Follows the links themselves, so removing the first offer updates head without a special
    // case.
    TradeOffer** link = &head;
    while (*link &&
           !((*link)->key == key && (*link)->sender == senderIndex && (*link)->receiver == receiverIndex))
        link = &(*link)->next;
    TradeOffer* o = *link;
    if (!o) return;
    *link = o->next;

    // Without a valid sender nothing can be given back, but the node is still freed below.
    if (IsMerchant(*this, o->sender)) {
        CMerchant& sender = merchants[o->sender];
        switch (o->kind) {
        case OFFER_GOODS: {
            if (o->item >= static_cast<uint32_t>(kGoodCount) || o->town >= townCount) break;
            const uint32_t good = o->item;
            const int32_t amount = static_cast<int32_t>(o->count) * GetSaleUnit(good);
            if (CKontor* k = GetOrCreateKontor(o->sender, o->town, false)) {
                const float avg = k->averagePrice[good];
                // Returned goods go in at the kontor's present average, which leaves that average
                // as it was: 100 units at 2.5 count as 250. They go to the kontor even if they
                // came from a ship.
                k->AddStockAveraging(good, amount, static_cast<int32_t>(static_cast<float>(amount) * avg));
                break;
            }
            ForEachShipOfMerchant(sender.firstShip, [&](uint16_t, CShip& ship) {
                if (!LiesInTown(ship, o->sender, o->town)) return true;
                ship.RecalcLoad();
                const int64_t room = static_cast<int64_t>(ship.FreeCargoSpace(1)) - ship.load;
                if (room < amount) return true;
                // Reached only without a kontor. One ship takes the whole amount at its own
                // average price, and the walk ends there.
                ship.AddCargoAtUnitPrice(static_cast<uint8_t>(good), amount, ship.avgPrice[good]);
                ship.RecalcLoad();
                ship.SetFlags(SHIPCHG_CARGO);
                return false;
            });
            break;
        }
        case OFFER_SHIP: {
            CShip* ship = g_FleetManager.GetShip(o->item);
            // Only a ship that is still held for this offer goes back to its port list.
            if (ship && ship->owner == o->sender && ship->state == SHIP_OFFERED &&
                ship->convoy == SHIP_NONE && !InPortList(o->item)) {
                ship->state = SHIP_IDLE;
                ship->next = g_FleetManager.portShipsHead;
                g_FleetManager.portShipsHead = o->item;
                ship->SetFlags(SHIPCHG_STATE);
            }
            break;
        }
        case OFFER_MONEY: {
            // Added in 64 bits and then capped, so the refund cannot overflow the cash field.
            // After an acceptance the amount is 0 and the cash gains nothing.
            const int64_t cash = static_cast<int64_t>(sender.cash) + o->MoneyAmount();
            sender.cash = static_cast<int32_t>(std::min<int64_t>(cash, MERCHANT_CASH_CAP));
            break;
        }
        default:
            break;
        }
    }
    delete o;
}

bool CWorld::HasTradeOffer(const TradeOffer* head, uint32_t key, uint32_t senderIndex,
                           uint32_t receiverIndex) const {
    for (const TradeOffer* o = head; o; o = o->next)
        if (o->key == key && o->sender == senderIndex && o->receiver == receiverIndex) return true;
    return false;
}

// Builds the text in full and then copies as much as fits. Returns 0 if the offer is not found or
// there is no room to write.
uint32_t CWorld::DescribeTradeOffer(const TradeOffer* head, uint32_t key, uint32_t senderIndex,
                                    uint32_t receiverIndex, char* text, size_t size) const {
    const TradeOffer* o = head;
    while (o && !(o->key == key && o->sender == senderIndex && o->receiver == receiverIndex))
        o = o->next;
    if (!o || !text || size == 0) return 0;
    static const char* const kArticles[5] = {"a snaikka", "a crayer", "a cog", "a hulk", "a convoy"};
    std::string s;
    char line[160];
    switch (o->kind) {
    case OFFER_GOODS:
        if (o->item < static_cast<uint32_t>(kGoodCount)) {
            std::snprintf(line, sizeof line, "%u %s %s\n", static_cast<unsigned>(o->count),
                          IsBarrelGood(o->item) ? "\\B" : "\\L", g_goods[o->item].name);
            s += line;
        }
        break;
    case OFFER_SHIP:
        if (CShip* ship = g_FleetManager.GetShip(o->item); ship && ship->state < SHIP_SHORT_FORM) {
            // One byte longer than the stored name and zero-filled, so a name that uses its full
            // length still ends in a terminator.
            char name[SHIP_NAME_SIZE + 1] = {};
            std::memcpy(name, ship->name, SHIP_NAME_SIZE);
            std::snprintf(line, sizeof line, "the %s, %s with %i\\L loading capacity.\n", name,
                          kArticles[ship->type < 5 ? ship->type : 4],
                          static_cast<int>(ship->capacity / 2000));
            s += line;
        }
        break;
    case OFFER_MONEY:
        std::snprintf(line, sizeof line, "%i\\C.\n", static_cast<int>(o->MoneyAmount()));
        s += line;
        break;
    default:
        break;
    }
    std::snprintf(line, sizeof line, "For which I demand %u\\C.\n", static_cast<unsigned>(o->price));
    s += line;
    // Leaves room for the terminator: 30 characters into a buffer of 20 copy 19, and the function
    // returns 21.
    const size_t n = std::min(s.size(), size - 1);
    std::memcpy(text, s.data(), n);
    text[n] = '\0';
    return static_cast<uint32_t>(n + 2);
}

// ---- Commands ----

namespace {

// Deletes the merchant's first letter of the type that names this offer.
void DeleteOfferLetter(uint32_t merchant, uint8_t type, uint32_t key, uint32_t sender, uint32_t receiver) {
    // Walks the merchant's letters for at most the queue's capacity, and also ends at the first
    // index that yields no letter.
    if (merchant >= g_World.merchantCount) return;
    CMessageQueue& q = g_MessageQueue;
    uint32_t steps = 0;
    for (uint16_t l = g_World.merchants[merchant].letterListHead; steps < q.GetCapacity(); ++steps) {
        const PlayerMessage* letter = q.GetMessage(l);
        if (!letter) return;
        if (letter->type == type && letter->U32(8) == key && letter->U16(12) == sender &&
            letter->U16(14) == receiver) {
            q.Delete(static_cast<int32_t>(merchant), l);
            // Leaves at once, because the deleted letter's next must not be read any more.
            return;
        }
        l = letter->next;
    }
}

} // namespace

// The packed offer starts at byte 4 of the command, where ExecuteTradeOffer reads it back.
GameCommand MakeTradeOfferCommand(const TradeOffer& offer) {
    GameCommand c;
    c.type = CMD_TRADE_OFFER;
    uint8_t data[TRADE_OFFER_DATA_SIZE];
    PackTradeOfferData(offer, data);
    for (uint32_t i = 0; i < TRADE_OFFER_DATA_SIZE; ++i)
        c.SetByte(4 + i, data[i]);
    return c;
}

GameCommand MakeTradeOfferAnswerCommand(uint32_t key, uint32_t sender, uint32_t receiver, bool decline) {
    GameCommand c;
    c.type = CMD_TRADE_OFFER_ANSWER;
    c.params[0] = key;
    c.params[1] = sender;
    c.params[2] = receiver;
    // Zero means accept; ExecuteTradeOfferAnswer tests for exactly that.
    c.params[3] = decline ? 1u : 0u;
    return c;
}

void ExecuteTradeOffer(GameCommand& command) {
    uint8_t data[TRADE_OFFER_DATA_SIZE];
    for (uint32_t i = 0; i < TRADE_OFFER_DATA_SIZE; ++i)
        data[i] = command.GetByte(4 + i);
    g_World.AddTradeOffer(data, g_World.offers);
}

void ExecuteTradeOfferAnswer(GameCommand& command) {
    const uint32_t key = command.params[0];
    const uint32_t sender = command.params[1];
    const uint32_t receiver = command.params[2];
    // The result is not needed: if the acceptance fails, the node still holds its item and the
    // cancellation returns it.
    if (command.params[3] == 0) g_World.AcceptTradeOffer(key, sender, receiver);
    // Accepted or not, the offer ends here; a refused one gives its item back.
    g_World.CancelTradeOffer(g_World.offers, key, sender, receiver);
    // Sender and receiver each got a letter of a different type when the offer was added, so each
    // is looked up separately.
    DeleteOfferLetter(sender, BRIEFSINN_SPIELERANGEBOTVON, key, sender, receiver);
    DeleteOfferLetter(receiver, BRIEFSINN_SPIELERANGEBOTAN, key, sender, receiver);
}
