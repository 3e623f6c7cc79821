#pragma once
// The side menu of a production business: its owner, its construction, how many of the kind
// there are and whether it produces; for the player's own business its workers, costs, goods
// and the productivity setting, and the demolish and auction buttons.
#include "2DLib/QuorlenButton.h"
#include "2DLib/QuorlenEditBox.h"
#include "sidemenus/BuildingInfoSupport.h"
#include "sidemenus/SideMenuBase.h"
#include "world/Kontor.h"

class CSideMenu_Business : public CMenuBase {
public:
    CSideMenu_Business();
    ~CSideMenu_Business() override;

    bool Load(const char* file, int32_t number) override;
    void Show(uint32_t parameter) override;
    void Open() override;
    void OnOpened() override;
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Close() override;
    void OnClosed() override;
    void ReleaseControls();

    const BuildingInfo& GetInfo() const { return m_info; }
    CNumericEditBox& GetField() { return m_field; }
    CQuorlenButton& GetMinus() { return m_minus; }
    CQuorlenButton& GetPlus() { return m_plus; }
    CQuorlenButton& GetDemolish() { return m_demolish; }
    CQuorlenButton& GetAuction() { return m_auction; }
    bool IsOwnFinished() const;

private:
    // The productivity row's line (from the menu's top) and the lines it pushes down.
    static constexpr int32_t kWageRowY = 128;
    static constexpr int32_t kWageRowHeight = 27;
    static constexpr int32_t kPercentGap = 2;

    bool FillInfo();
    void PlaceActionButtons();
    void PlaceWageRow();
    static int32_t PercentRoom();
    void SendProductivity();

    CQuorlenButton m_minus, m_plus, m_demolish, m_auction;
    CNumericEditBox m_field;
    BuildingInfo m_info{};
    AnchorCell m_anchor;
    uint8_t m_town = 0;
    bool m_editing = false;
};

extern CSideMenu_Business* g_pSideMenu_Business;
