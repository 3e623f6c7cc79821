#pragma once
// Two of the player's ships lying in the same town side by side: the captain, sailors and
// hand weapons move between them one step per click, each step a game command.
#include <cstdint>

#include "2DLib/QuorlenButton.h"
#include "gamescreen/DialogBackground.h"

class CScreen;

inline constexpr int32_t kCrewTransferWidth = 416;
inline constexpr int32_t kCrewTransferHeight = 192;
// Whole years of a captain's age.
inline constexpr uint32_t kTicksPerYear = 93440;

// Rows and columns of the arrow buttons; the left column moves towards ship A.
enum CrewTransferButton : int32_t {
    kCaptainToA,
    kCaptainToB,
    kSailorToA,
    kSailorToB,
    kWeaponToA,
    kWeaponToB,
    kCrewTransferButtons
};

class CCrewTransferParchment : public CDialogBG {
public:
    CCrewTransferParchment();
    ~CCrewTransferParchment() override;

    // Section "CrewTrans%u".
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return true; }
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Close() override;
    void Clip() override { CutOpaqueRect(); }

    // Nothing opens unless both ships are the local player's, differ and lie idle in the
    // same town.
    void Open(uint16_t shipA, uint16_t shipB);
    // One of the ships left port or the two are no longer in the same town.
    bool IsInvalid() const;
    // Whether the ship leads a convoy that is not private; such a ship keeps its captain
    // and sailors.
    static bool IsLeadingPublicConvoy(uint16_t ship);
    // Enables the arrows from the two ships' current state.
    void UpdateButtons();

    uint16_t GetShipA() const { return m_shipA; }
    uint16_t GetShipB() const { return m_shipB; }
    CQuorlenButton& GetButton(int32_t i) { return m_buttons[i]; }
    CQuorlenButton& GetCloseButton() { return m_close; }

private:
    void RemoveControls();

    CQuorlenButton m_buttons[kCrewTransferButtons];
    CQuorlenButton m_close;
    int32_t m_weaponIcon = 0;
    int32_t m_crewIcon = 0;
    int32_t m_bonusIcon = 0;
    uint16_t m_shipA = 0xFFFF;
    uint16_t m_shipB = 0xFFFF;
    uint32_t m_ageA = 0xFFFFFFFFu;
    uint32_t m_ageB = 0xFFFFFFFFu;
    CScreen* m_hub = nullptr;
};
