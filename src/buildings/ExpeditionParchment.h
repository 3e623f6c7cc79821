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
};

extern CExpeditionParchment* g_pExpeditionParchment;
