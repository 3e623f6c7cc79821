#pragma once
// Handlers of the lobby commands: the roster of the multiplayer screen (slots, names, chat and
// the merchants of a loaded game) travels between the machines as these commands, so every
// machine keeps the same roster. Without the multiplayer screen they do nothing.
#include "commands/GameCommand.h"

void ExecuteLobbySlotName(GameCommand& command); // 162
void ExecuteLobbyChat(GameCommand& command);     // 163
void ExecuteLobbySlots(GameCommand& command);    // 164
void ExecuteLobbyLeave(GameCommand& command);    // 165
void ExecuteSlotMerchants(GameCommand& command); // 166
