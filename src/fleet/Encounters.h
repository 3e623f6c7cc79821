#pragma once
// Encounters at sea: the tables of the x-order list's proximity questions, and the switch that
// tells the fleet whether the sea charts are open on this machine. The operations themselves are
// members of CFleetManager (Encounters.cpp).
#include <cstdint>

class CMerchant;

// Heading vectors of the 16 headings, x then y, in map units.
extern const int8_t g_HeadingVector[16][2];

// Inclusive rectangles of the sea map where large ships do not pursue and pirates pick no target.
struct ShelterZone {
    int16_t x0, y0, x1, y1;
};
extern const ShelterZone g_ShelterZones[3];

// Squared distance of two ships in map units, from their 16.16 positions (truncated).
int64_t ShipDistanceSq(uint16_t a, uint16_t b);

// The sightings of the player's ships are kept only while the navigation map and the sea map
// exist; the map windows switch this on when they are created and off when they go.
// News that a merchant's ships fought a pirate captain.
void PostPirateFoughtNews(const CMerchant& m, uint8_t captainFirstName, uint8_t captainFamilyName);
void SetSeaChartsOpen(bool open);
// A ship going into a battle the fleet did not start itself (an attack on a pirates' nest): it
// leaves every list with its convoy, or in a convoy of its own, in the attacking state.
void TakeIntoBattle(uint16_t ship);
bool SeaChartsOpen();
