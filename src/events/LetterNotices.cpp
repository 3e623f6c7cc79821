#include "events/LetterNotices.h"

#include "world/ViewNotify.h"

bool LetterNoticesShown() {
    return ViewNotify().LetterNoticesShown();
}
bool LetterNoticesHeldByBattle() {
    return ViewNotify().SeaBattleShown();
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
