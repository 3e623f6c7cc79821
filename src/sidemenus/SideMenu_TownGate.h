#pragma once
// The town gate's side menu: in peace the dealings with the prince's emissary (and the overland
// route for the alderman who builds one touching the town), while a siege is undecided only the
// answers to the besiegers. A short text tells the player why he may not deal, or who besieges.
#include "fleet/SiegeFacts.h"
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_TownGate : public CBuildingSideMenu {
public:
    CSideMenu_TownGate();

    void Show(uint32_t parameter) override;
    void Open() override;
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void OnOpened() override;
    void RenderToScrollTexture() override;
    bool InvalidateLayout() override;

    // The buttons of the mode, and their enabling, for the town's siege as it stands.
    void ChooseButtons(const SiegeFacts& siege);
    void UpdateButtonStates(const SiegeFacts& siege);
    // Siege mode: the siege undecided, or the gate screen still bridging an accepted surrender or
    // ransom.
    bool IsSiegeMode(const SiegeFacts& siege) const;
    // The text above the buttons; "" for none.
    const char* MenuText(const SiegeFacts& siege) const;

    int32_t GetPresentCount() const { return m_presentCount; }
    bool IsPresent(int32_t button) const { return button >= 0 && button < 8 && m_present[button]; }
    uint8_t GetTown() const { return m_town; }

protected:
    CBuildingScreen* Screen() const override;
    int32_t SetNumber() const override { return 10; }
    bool TakesPart(int32_t button) const override { return IsPresent(button); }
    bool HasEnablingRules() const override { return true; }
    int32_t FirstRowY(int32_t top) const override;
    int32_t RowStep() const override;

private:
    SiegeFacts CurrentSiege() const;
    RowPlan Rows() const;
    // The overland task of the local player touching this town.
    bool HasRouteTaskHere() const;
    void PlaceButtons();

    uint8_t m_town = 0;
    int32_t m_presentCount = 8;
    bool m_present[8] = {true, true, true, true, true, true, true, true};
};

extern CSideMenu_TownGate* g_pSideMenu_TownGate;
