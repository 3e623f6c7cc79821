#pragma once
// The bank's side menu: the pages of the bank screen. The column reads take out, repay, grant,
// granted loans, then the two share pages; the buttons keep the screen's page numbers.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Bank : public CBuildingSideMenu {
public:
    CSideMenu_Bank()
        : CBuildingSideMenu(
              {"Take out loan", "Repay loan", "Grant loan", "Buy shares", "Sell shares", "Granted loans"}, 4,
              true, "Lender") {}

    void Open() override;
    void Relayout() override;

protected:
    CBuildingScreen* Screen() const override;
    int32_t SetNumber() const override { return 4; }
    void IdleAnims() override;

private:
    void PlaceGrantedRow();
};

extern CSideMenu_Bank* g_pSideMenu_Bank;
