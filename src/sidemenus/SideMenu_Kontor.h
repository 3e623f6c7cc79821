#pragma once
// The trading office's side menu: the pages of the player's own office in the town. While the
// office is being built it shows the remaining time instead of buttons.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_Kontor : public CBuildingSideMenu {
public:
    CSideMenu_Kontor()
        : CBuildingSideMenu({"Total", "Stock of goods", "Stock of weapons", "Warehouse", "Trading Office",
                             "Personal", "Move"},
                            4, true, "Trading office") {}

    void Show(uint32_t parameter) override;
    void OnOpened() override;
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // Shows and enables the buttons of a built office ("Move" only in a Hanseatic town).
    void SetButtonStates(bool uncheck);

    bool IsUnderConstruction() const { return m_underConstruction; }
    uint8_t GetRemainingDays() const { return m_remainingDays; }

protected:
    CBuildingScreen* Screen() const override;
    int32_t SetNumber() const override { return 1; }
    int32_t RowStep() const override;
    bool HasEnablingRules() const override { return true; }
    bool AutoCloses() const override { return false; }
    bool CanChoose() const override { return !m_underConstruction && HasOffice(); }
    void IdleAnims() override;

private:
    bool HasOffice() const;
    void ReadOffice();

    uint8_t m_remainingDays = 0;
    bool m_underConstruction = false;
    uint32_t m_town = 0;
};

extern CSideMenu_Kontor* g_pSideMenu_Kontor;
