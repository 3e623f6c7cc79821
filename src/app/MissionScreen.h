#pragma once
// The mission and tutorial choice: the quests of one section "Campaign_%d" of the missions
// file with their pictures and descriptions. Section 0 holds the tutorial's chapters;
// starting one loads its prepared game and opens the tutorial strip over it.
#include <cstdint>
#include <string>

#include "app/CampaignScreen.h"

class CMissionScreen : public CQuestChoiceScreen {
public:
    CMissionScreen();
    bool Load(const char* file, int32_t number) override;
    // Reads the section's quests and resets the list; called before every run.
    void Prepare(int32_t section);
    int32_t GetQuestCount() const { return GetCount(); }
    const std::string& GetSectionTitle() const { return m_title; }

protected:
    int32_t Start() override;
    const char* GetTitle() const override { return m_title.c_str(); }

private:
    std::string m_title;
    int32_t m_lastSection = -1;
};

extern CMissionScreen* g_pMissionScreen;
