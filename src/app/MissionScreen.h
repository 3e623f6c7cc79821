#pragma once
// The mission and tutorial choice. No quest is listed yet, so the list stays empty and
// "Start" does nothing; "Back" or Escape leave with -2.
#include <cstdint>

#include "app/FrontEndScreen.h"

class CMissionScreen : public CFrontEndScreen {
public:
    CMissionScreen();
    // Resets the list for the quests of a section; called before every run.
    void Prepare(int32_t section);
    int32_t GetQuestCount() const { return 0; }

private:
    int32_t m_section = 0;
};

extern CMissionScreen* g_pMissionScreen;
