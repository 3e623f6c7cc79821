#pragma once
// The weapons smith's side menu: ship's weapons for a merchant with a trading office here, hand
// weapons for the town's Lord Mayor or the League's Alderman with an office here.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Smithy : public CBuildingSideMenu {
public:
    CSideMenu_Smithy();

    void Show(uint32_t parameter) override;
    void OnOpened() override;
    void RenderToScrollTexture() override;

    // Whether the local merchant may choose each page in the town.
    static bool MayBuyShipWeapons(uint8_t town);
    static bool MayBuyHandWeapons(uint8_t town);

protected:
    CBuildingScreen* Screen() const override;
    bool HasEnablingRules() const override { return true; }
    int32_t FirstRowY(int32_t top) const override { return top + GetHeight() / 2 - FontHeight(0); }
    int32_t RowStep() const override;

private:
    void ApplyRules();

    uint8_t m_town = 0;
};

extern CSideMenu_Smithy* g_pSideMenu_Smithy;
