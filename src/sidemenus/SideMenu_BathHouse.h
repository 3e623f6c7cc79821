#pragma once
// The bath house's side menu: a bath, and the town councillors who happen to be there.
#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_BathHouse : public CBuildingSideMenu {
public:
    CSideMenu_BathHouse();

    bool Load(const char* file, int32_t number) override;
    void Show(uint32_t parameter) override;
    void Open() override;
    void Update() override;
    void OnClosed() override;
    void Relayout() override;

    // Per town: bit 0 the bath, bit i councillor i - 1 present; and the tick after which
    // the councillors present are drawn anew.
    uint8_t visitorBits[40] = {};
    uint32_t townTick[40] = {};

    uint8_t GetPresentCount() const { return m_present; }
    uint8_t GetTown() const { return m_town; }

protected:
    CBuildingScreen* Screen() const override;
    int32_t SetNumber() const override { return 8; }
    bool TakesPart(int32_t button) const override;
    int32_t FirstRowY(int32_t top) const override;
    void StartOpeningAnims() override;
    void IdleAnims() override;

private:
    void CountPresent();

    uint8_t m_town = 0;
    uint8_t m_present = 1;
};

extern CSideMenu_BathHouse* g_pSideMenu_BathHouse;
