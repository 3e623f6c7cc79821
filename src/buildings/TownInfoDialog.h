#pragma once
// Short facts about a town: its League status, population, head and what it produces well or
// poorly; or, for a town a pirate king attacks, the watchtowers and ships guarding his hideout.
// Opened from the town's landmark, the maps and the ship menu.
#include <cstdint>
#include <string>

#include "buildings/InfoDialog.h"

inline constexpr int32_t kTownInfoRows = 11;
inline constexpr int32_t kHideoutRows = 6;

class CTownInfoDialog : public CInfoDialog {
public:
    CTownInfoDialog() : CInfoDialog(true, false) {}
    // Nothing for a town of 40 or more or while shown. `hideout`: the view of the pirate
    // king's hideout that attacks the town (slot 0 when none does).
    void OpenTown(uint8_t town, bool hideout);
    void Update() override;

    uint8_t GetSubject() const { return m_subject; }
    bool IsHideoutView() const { return m_hideout; }
    int32_t GetWatched() const { return m_watched; }

    // The population shown: in full while the town view shows, else down to a hundred.
    static int32_t ShownPopulation(int32_t population, bool viewShown);
    // 2 effective, 1 low, 0 not listed, for a good's base rate (whale oil: the whaling rate).
    static int32_t ProductionClass(uint8_t good, int32_t rate);
    // The producing business of a good; 255 for whale oil, which follows its own rate.
    static uint8_t ProducingBusiness(uint8_t good);
    static const char* StatusText(uint32_t flags);
    // The town's head line as the dialog shows it.
    static std::string HeadLine(uint8_t town);
    // The port line of the hideout view for its watchtowers and ships.
    static std::string PortLine(int32_t towers, int32_t ships);
    // Ships x 256 + watchtowers of the attack in a slot; -1 when the slot holds none.
    static int32_t HideoutValue(uint8_t slot);

protected:
    void DrawContent(int32_t dest) override;

private:
    int32_t Watch() const;

    int32_t m_watched = 0;
    uint8_t m_subject = 255;
    bool m_hideout = false;
};

extern CTownInfoDialog* g_pTownInfoDialog;
