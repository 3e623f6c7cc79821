#pragma once
// What the guild screen's pages share among its source files.
#include <cstdint>

class CMerchant;
class CQuorlenButton;

namespace guild {
CMerchant* LocalMerchant();
const char* TownName(uint32_t town);
bool Hotseat();
} // namespace guild
