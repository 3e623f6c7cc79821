#pragma once
// The expedition screen; it has no side menu of its own.
#include "buildings/BuildingScreen.h"

inline constexpr int32_t kExpeditionTextureOwner = 21000;

class CExpeditionParchment : public CBuildingScreen {
public:
    CExpeditionParchment() : CBuildingScreen("Parchment4", kExpeditionTextureOwner, false, false) {}
    // Its layout lies in the parchment file; it is hidden until a menu opens it.
    bool Load(const char* file, int32_t number) override {
        const bool ok = CBuildingScreen::Load(file, number);
        SetVisible(false);
        return ok;
    }
    // The convoy the parchment is opened for.
    void SetConvoy(uint16_t convoy) { m_convoy = convoy; }
    uint16_t GetConvoy() const { return m_convoy; }

private:
    uint16_t m_convoy = 0xFFFF;
};

extern CExpeditionParchment* g_pExpeditionParchment;
