#pragma once
// Small helpers the world-event handlers share: records by index, letters, names and what a
// disaster tells the players.
#include <cstdint>

#include "events/PlayerMessage.h"

class CTown;
class CMerchant;
class CKontor;

namespace world_events {

CTown* TownAt(uint32_t town);
CMerchant* MerchantAt(uint32_t merchant);
bool IsHuman(uint32_t merchant);
// The town's name, "" for a town without one.
const char* TownName(uint32_t town);
// A letter of the type about the subject, payload zero.
PlayerMessage Letter(uint8_t type, uint8_t subject);
// The merchant of this machine (in a hotseat game the one whose turn it is), 0xFFFF none.
uint32_t LocalMerchant();
// A disaster broke out in the town: every human player whose machine's merchant lives there is
// asked to look (the interruption kind given), and this machine's player sees its video.
void AnnounceTownDisaster(uint32_t town, uint8_t interruptionKind, uint32_t video);
// Unlinks entry from the chain at head; false when it is not on it.
bool UnlinkFromChain(CTown& town, uint16_t& head, uint16_t entry);

} // namespace world_events
