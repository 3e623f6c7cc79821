#pragma once
// The computer merchants' events: each merchant's periodic step (type 4) and the world-wide
// growth steps: a new kontor (42), a new ship (43) and new businesses (44).
#include <cstdint>

class CEventQueue;

uint32_t HandleMerchantStep(CEventQueue& queue, uint16_t slot);
uint32_t HandleNewKontor(CEventQueue& queue, uint16_t slot);
uint32_t HandleNewShip(CEventQueue& queue, uint16_t slot);
uint32_t HandleNewBusiness(CEventQueue& queue, uint16_t slot);

// Parameter offsets of the merchant step: the merchant and the step's three counters.
constexpr uint32_t kStepMerchant = 8;
constexpr uint32_t kStepBuildCounter = 14;
constexpr uint32_t kStepStockCounter = 16;
constexpr uint32_t kStepShipCounter = 17;
// The smallest building interval: a huge population must not stop the event from moving on.
constexpr uint32_t kMinBusinessInterval = 256;

// The host's building step of type 44: at most one construction command for a computer
// merchant where goods are short (BusinessBuilding.cpp).
void RunBusinessBuildingStep();
