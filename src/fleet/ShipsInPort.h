#pragma once
// Ships in port: the tables of the computer merchants' trade cycle. The steps themselves are
// members of CShip (ShipsInPort.cpp).
#include <cstdint>

#include "fleet/Ship.h"

// Weight of each good when trade towns and purchases are ranked; the weapons are not traded.
extern const uint8_t g_TradeWeights[SHIP_GOODS];

// The least amount of a good worth a transfer: two loads' worth of a barrel good, three loads.
constexpr int32_t kMinTransferBarrel = 1000;
constexpr int32_t kMinTransferLoad = 6000;
int32_t MinTransferAmount(uint32_t good);
