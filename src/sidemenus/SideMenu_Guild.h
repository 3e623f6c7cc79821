#pragma once
// The traders' guild's side menu: "Join" only for a stranger, the members' pages only for a
// member, the auction hall only while the town's auction runs.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Guild : public CBuildingSideMenu {
public:
    CSideMenu_Guild()
        : CBuildingSideMenu({"Join", "Auctions", "Auction hall", "Convoys", "Members",
                             "Goods trading centres", "Trade Contracts"},
                            4, true, "Traders guild") {}

    void Show(uint32_t parameter) override;
    void Update() override;
    void OnOpened() override;

    // Sets the seven enabled flags; true when "Join" or "Auction hall" changed.
    bool EvaluateRules();
    bool IsButtonEnabledByRule(int32_t i) const { return i >= 0 && i < 7 && m_enabled[i]; }

protected:
    int32_t RowStep() const override { return QuarterRowStep(); }
    CBuildingScreen* Screen() const override;
    int32_t SetNumber() const override { return 6; }
    bool HasEnablingRules() const override { return true; }
    void ShowPageOf(int32_t button) override;
    void StartOpeningAnims() override;
    void IdleAnims() override;

private:
    void ApplyRules();

    uint8_t m_town = 0;
    bool m_enabled[7] = {};
};

extern CSideMenu_Guild* g_pSideMenu_Guild;
