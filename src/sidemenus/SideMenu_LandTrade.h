#pragma once
// The barn's side menu: "Land trade" while overland trade with the partner town is possible,
// otherwise the reason why not.
#include <cstddef>

#include "sidemenus/BuildingSideMenu.h"

class CSideMenu_LandTrade : public CBuildingSideMenu {
public:
    CSideMenu_LandTrade();

    void Show(uint32_t parameter) override;
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void OnOpened() override;

    uint32_t GetRouteState() const { return m_routeState; }
    // The text of a route state, "" for none; `out` takes the partner town's name.
    static void StateText(char* out, size_t size, uint32_t state, uint32_t partner);

protected:
    CBuildingScreen* Screen() const override;
    int32_t SetNumber() const override { return 11; }
    bool TakesPart(int32_t) const override { return m_routeState == 0; }
    bool HasEnablingRules() const override { return true; }
    int32_t FirstRowY(int32_t top) const override { return top + GetHeight() / 2; }

private:
    uint8_t m_town = 0;
    uint32_t m_partner = 255;
    uint32_t m_routeState = 0;
};

extern CSideMenu_LandTrade* g_pSideMenu_LandTrade;
