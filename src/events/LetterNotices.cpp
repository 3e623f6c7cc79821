#include "events/LetterNotices.h"

// The town view, the in-game screen and the sound system are not part of the program yet, so
// there is nowhere to show a notice: none is given.
bool LetterNoticesShown() {
    return false;
}
bool LetterNoticesHeldByBattle() {
    return false;
}
void PlayLetterSound() {}
void ShowLetterNews(const std::vector<std::string>&, bool) {}
