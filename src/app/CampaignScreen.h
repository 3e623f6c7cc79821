#pragma once
// The campaign choice. No campaign is listed yet, so the list stays empty and "Start" does
// nothing; "Back" or Escape leave with -2.
#include <cstdint>

#include "app/FrontEndScreen.h"

class CCampaignScreen : public CFrontEndScreen {
public:
    CCampaignScreen();
    // Resets the list and texts; called before every run.
    void Prepare();
    int32_t GetCampaignCount() const { return 0; }
};

extern CCampaignScreen* g_pCampaignScreen;
