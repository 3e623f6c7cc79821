#pragma once
// The side menu of a house: for the player's own house his houses here with their tenants, the
// rent they bring and the rent level of the kind; for another owner's house his houses and the
// town's occupancy; for a house being built its progress. It also asks the demolish and
// auction questions for every building menu without a screen.
#include <cstdint>

#include "2DLib/QuorlenButton.h"
#include "sidemenus/BuildingInfoSupport.h"
#include "sidemenus/SideMenuBase.h"

// One demolish or auction question: the cell is copied when it is asked.
struct BuildingQuestion {
    AnchorCell cell;
    uint8_t owner = 255;
    uint8_t town = 255;
    uint8_t kind = 0; // 0 demolish, 1 auction
    uint16_t entry = 0;
};

inline constexpr int32_t kBaseRent[3] = {274, 141, 54};
inline constexpr int32_t kPlacesPerHouse[3] = {80, 140, 280};
inline constexpr int32_t kRentFactor[5] = {0, 64, 128, 142, 166};

class CSideMenu_Dwelling : public CMenuBase {
public:
    CSideMenu_Dwelling();
    ~CSideMenu_Dwelling() override;

    bool Load(const char* file, int32_t number) override;
    void Show(uint32_t parameter) override;
    void Open() override;
    void OnOpened() override;
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void RenderToScrollTexture() override;
    void Close() override;
    void OnClosed() override;
    void ReleaseControls();

    // The questions of the building menus; a question already asked is not asked again.
    void AskDemolish(const BuildingQuestion& q);
    void AskAuction(const BuildingQuestion& q);
    static void OnQuestionAnswered(uint32_t serial);
    bool IsAsking() const { return m_asking; }
    const BuildingQuestion& GetQuestion() const { return m_question; }

    // The rent a kind brings a week at a level.
    static int32_t WeeklyRent(int32_t level, int32_t tenants, int32_t kind);
    // House kind 0 merchants', 1 gabled, 2 half-timbered of a building type 21..29; -1 other.
    static int32_t KindOf(uint32_t type) {
        return type >= 21 && type <= 29 ? static_cast<int32_t>((type - 21) / 3) : -1;
    }

    void Refresh();
    CQuorlenButton& GetMinus() { return m_minus; }
    CQuorlenButton& GetPlus() { return m_plus; }
    CQuorlenButton& GetDemolish() { return m_demolish; }
    CQuorlenButton& GetAuction() { return m_auction; }
    uint8_t GetOwner() const { return m_owner; }
    uint8_t GetRentLevel() const { return m_rentLevel; }
    bool IsUnderConstruction() const { return m_underConstruction; }
    int32_t GetConstructionState() const { return m_state; }
    int32_t GetOwnerHouses(int32_t kind) const { return m_ownerHouses[kind]; }

private:
    void PlaceActionButtons();
    void AttachRentButtons();
    bool IsLocalOwner() const;

    CQuorlenButton m_demolish, m_auction, m_minus, m_plus;
    int32_t m_ownerTenants[3] = {}, m_townTenants[3] = {}, m_ownerPlaces[3] = {}, m_townPlaces[3] = {},
            m_townHouses[3] = {};
    int32_t m_entry = -1;
    int32_t m_state = 0;
    uint8_t m_town = 0;
    uint8_t m_owner = 255;
    uint8_t m_type = 27;
    int32_t m_ownerHouses[3] = {};
    uint8_t m_rentLevel = 0;
    AnchorCell m_anchor;
    BuildingQuestion m_question;
    bool m_asking = false;
    uint32_t m_serial = 0;
    bool m_underConstruction = false;
};

extern CSideMenu_Dwelling* g_pSideMenu_Dwelling;
