#pragma once
// Where letter notices show: the sound, the news lines and the news button of this machine.
// Notices never touch the game state.
#include <string>
#include <vector>

// Notices are given only while the town view exists.
bool LetterNoticesShown();
// No notice while a sea battle is shown or about to be shown.
bool LetterNoticesHeldByBattle();
// The new-letter sound (sample 6000, default volume, pan 64).
void PlayLetterSound();
// Adds the lines to the in-game news, oldest first, flashing the news button when asked.
void ShowLetterNews(const std::vector<std::string>& lines, bool flash);
