#pragma once
// The mission and tutorial choice: the quests of one section "Campaign_%d" of the missions
// file with their pictures and descriptions. Section 0 holds the tutorial's chapters;
// starting one loads its prepared game and opens the tutorial strip over it. A quest with a
// "QuestMission_%d" is a single-player mission: its prepared game starts with the missions of
// its own catalogue section.
#include <cstdint>
#include <string>
#include <vector>

#include "app/CampaignScreen.h"

class CMissionScreen : public CQuestChoiceScreen {
public:
    CMissionScreen();
    bool Load(const char* file, int32_t number) override;
    // Reads the section's quests and resets the list; called before every run.
    void Prepare(int32_t section);
    int32_t GetQuestCount() const { return GetCount(); }
    const std::string& GetSectionTitle() const { return m_title; }
    // The catalogue section ("Kampagne%u") of a single-player mission quest; 0 for a chapter.
    int32_t GetQuestMission(int32_t quest) const;

protected:
    int32_t Start() override;
    const char* GetTitle() const override { return m_title.c_str(); }

private:
    int32_t StartChapter();
    int32_t StartMission(int32_t section);

    std::string m_title;
    std::vector<int32_t> m_missions;
    int32_t m_lastSection = -1;
};

extern CMissionScreen* g_pMissionScreen;
