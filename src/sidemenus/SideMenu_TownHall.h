#pragma once
// The town hall's side menu: eight pages of the town hall screen, enabled by the local
// player's offices and the town's meetings, and a bell that rings now and then.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_TownHall : public CBuildingSideMenu {
public:
    CSideMenu_TownHall()
        : CBuildingSideMenu({"Notices", "Outrigger", "Town info", "Hanseatic info", "Council Chamber",
                             "Town hall cellar", "Town Coffers", "Alderman's office"},
                            4, true, "Town hall") {}

    void Show(uint32_t parameter) override;
    void Update() override;
    void OnOpened() override;
    // Enables each button by the rules of the town shown; nothing for a town out of range.
    void EvaluateRules();

    // The rules, one per button that has one, for a town and a merchant.
    static bool NoticesEnabled(uint8_t town);
    static bool CoffersEnabled(uint8_t town, uint16_t merchant);
    static bool ChamberEnabled(uint8_t town, uint16_t merchant);
    static bool AldermansOfficeEnabled(uint8_t town, uint16_t merchant);

    uint8_t GetTown() const { return m_town; }
    uint32_t GetNextBell() const { return m_nextBell; }

protected:
    CBuildingScreen* Screen() const override;
    int32_t SetNumber() const override { return 7; }
    bool HasEnablingRules() const override { return true; }
    // Three lines of the small font above the first row; the eight rows a quarter apart.
    int32_t FirstRowY(int32_t top) const override { return top + 3 * FontHeight(1); }
    int32_t RowStep() const override { return QuarterRowStep(); }
    void IdleAnims() override;

private:
    uint32_t m_nextBell = 0;
    uint8_t m_town = 0;
};

extern CSideMenu_TownHall* g_pSideMenu_TownHall;
