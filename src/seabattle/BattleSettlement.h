#pragma once
// What the battles settle through game commands: the witnesses' count that raises the chance of
// charging the merchant behind a privateer (command 159).
struct GameCommand;

// Command 159: parameter 1 the battle slot, parameter 2 the number of ships that saw the attack.
void ExecuteBattleCaptureChance(GameCommand& command);
