#include "events/LetterNotices.h"

#include "seabattle/BattleTable.h"
#include "world/ViewNotify.h"

bool LetterNoticesShown() {
    return ViewNotify().LetterNoticesShown();
}
bool LetterNoticesHeldByBattle() {
    // A battle chosen to be shown counts from the moment it is chosen, before its screen opens.
    return g_BattleTable.shownBattle != BATTLE_NONE || ViewNotify().SeaBattleShown();
}
void PlayLetterSound() {
    ViewNotify().PlayLetterSound();
}
void ShowLetterNews(const std::vector<std::string>& lines, bool flash) {
    if (lines.empty()) return;
    if (flash) ViewNotify().FlashNews();
    for (const std::string& line : lines)
        ViewNotify().AddLetterNews(line.c_str());
}
