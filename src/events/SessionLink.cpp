/*
 * Answers each question from a single field of g_Session, so that callers need not include the
 * session's own header.
 */
#include "events/SessionLink.h"

#include "commands/Session.h"

bool SessionIsHotseat() {
    return g_Session.hotseatClock != 0;
}
bool SessionIsClockStepping() {
    return g_Session.clockStep != 0;
}
uint32_t SessionLocalMerchant() {
    return g_Session.localMerchantIndex;
}
uint32_t SessionLocalPlayerId() {
    return static_cast<uint32_t>(g_Session.localPlayerId);
}
