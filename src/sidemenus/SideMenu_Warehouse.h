#pragma once
// The side menu of a warehouse: its owner, its construction, the owner's warehouses here with
// their capacity and, for the player's own, their weekly cost and the demolish button.
#include "2DLib/QuorlenButton.h"
#include "sidemenus/BuildingInfoSupport.h"
#include "sidemenus/SideMenuBase.h"

inline constexpr int32_t kWarehouseKind = 30;

class CSideMenu_Warehouse : public CMenuBase {
public:
    CSideMenu_Warehouse() = default;
    ~CSideMenu_Warehouse() override;

    bool Load(const char* file, int32_t number) override;
    void Show(uint32_t parameter) override;
    void Open() override;
    void OnOpened() override;
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void OnClosed() override;
    void ReleaseControls();

    // Ready and building warehouses and the weekly cost from the owner's office here.
    bool Recount();
    int32_t GetReady() const { return m_ready; }
    int32_t GetBuilding() const { return m_building; }
    int32_t GetWeeklyCost() const { return m_weeklyCost; }
    int32_t GetState() const { return m_state; }
    uint8_t GetOwner() const { return m_owner; }
    CQuorlenButton& GetDemolish() { return m_demolish; }

private:
    bool IsLocalOwner() const;

    CQuorlenButton m_demolish;
    AnchorCell m_anchor;
    uint8_t m_town = 0;
    int32_t m_entry = -1;
    uint8_t m_owner = 255;
    int32_t m_ready = 0, m_building = 0, m_state = 0, m_weeklyCost = 0;
};

extern CSideMenu_Warehouse* g_pSideMenu_Warehouse;
