#pragma once
// What the events and letters read of the game session, in one place.
#include <cstdint>

// The session's hotseat clock is set: several players take turns at this machine.
bool SessionIsHotseat();
// A clock command is advancing the world right now.
bool SessionIsClockStepping();
// The merchant played at this machine (in a hotseat game: whose turn it is); 0xFFFF none.
uint32_t SessionLocalMerchant();
// The local player id; 0 on the host, which alone draws decisions taken once.
uint32_t SessionLocalPlayerId();
