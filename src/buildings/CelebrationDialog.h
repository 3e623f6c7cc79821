#pragma once
// The town's celebration site: the next date a feast could be held and its cost, announced by
// a merchant with a trading office in the town; or the feast already chosen.
#include <cstdint>
#include <string>

#include "2DLib/QuorlenButton.h"
#include "buildings/InfoDialog.h"

class CCelebrationDialog : public CInfoDialog {
public:
    CCelebrationDialog() : CInfoDialog(false, false) {}
    ~CCelebrationDialog() override;

    void Open() override;
    void Update() override;

    // Ticks from now to the earliest feast a town of this population could hold.
    static uint32_t FeastDelay(int32_t population);
    // Cash is compared signed: a merchant in debt hosts nothing.
    static bool CanAfford(int32_t cash, int32_t cost) { return cash >= cost; }

    CQuorlenButton& GetAnnounce() { return m_announce; }
    uint32_t GetFeastDate() const { return m_date; }
    int32_t GetCost() const { return m_cost; }
    bool IsFeastScheduled() const { return m_scheduled; }
    uint8_t GetHost() const { return m_host; }
    std::string BodyText() const;

protected:
    void DrawContent(int32_t dest) override;
    void RemoveControls() override;

private:
    uint32_t Delay() const;

    CQuorlenButton m_announce;
    uint32_t m_date = 0;
    int32_t m_cost = 0;
    uint8_t m_host = 255;
    bool m_scheduled = false;
    bool m_office = false;
};

extern CCelebrationDialog* g_pCelebrationDialog;
