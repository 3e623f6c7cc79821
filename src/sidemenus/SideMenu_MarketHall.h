/*
 * Declares a building menu with three page buttons that forgets its active button when the layout
 * is invalidated.
 */
#pragma once
// The market hall's side menu: its pages of the town's goods.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_MarketHall : public CBuildingSideMenu {
public:
    CSideMenu_MarketHall()
        : CBuildingSideMenu({"Stock of goods", "Production", "Consumption"}, 4, true, "Market hall") {}

    // The active button is cleared first, so the base class finds none set during its own work.
    bool InvalidateLayout() override {
        m_activeButton = kNoActiveButton;
        return CBuildingSideMenu::InvalidateLayout();
    }

protected:
    CBuildingScreen* Screen() const override;
    int32_t SetNumber() const override { return 5; }
    void StartOpeningAnims() override;
    void IdleAnims() override;
};

extern CSideMenu_MarketHall* g_pSideMenu_MarketHall;
