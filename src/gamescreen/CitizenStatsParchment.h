#pragma once
// The citizens of the town the view shows: how many rich, wealthy and poor people live there,
// how satisfied each class is and where it is heading, the beggars, and a warning when
// dwellings run short. It only reads the town.
#include <cstdint>

#include "2DLib/QuorlenButton.h"
#include "gamescreen/DialogBackground.h"

class CScreen;
class CTown;

inline constexpr int32_t kCitizenStatsWidth = 288;
inline constexpr int32_t kCitizenStatsHeight = 160;
inline constexpr uint8_t kTrendFalling = 0;
inline constexpr uint8_t kTrendRising = 1;
inline constexpr uint8_t kTrendSteady = 2;

// What the parchment shows of a town; compared as a whole to decide on a redraw.
struct CitizenFigures {
    int32_t population[4] = {-1, -1, -1, -1};
    uint8_t level[3] = {255, 255, 255};
    uint8_t trend[3] = {255, 255, 255};
    bool shortage = false;

    bool operator==(const CitizenFigures&) const = default;
};

// Satisfaction -> level 0 ("annoyed") .. 5 ("very happy").
uint8_t SatisfactionLevel(int16_t satisfaction);
const char* SatisfactionText(uint8_t level);
CitizenFigures ReadCitizenFigures(const CTown& town);

class CCitizenStatsParchment : public CDialogBG {
public:
    CCitizenStatsParchment();
    ~CCitizenStatsParchment() override;

    // Section "CitizenStats%u".
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return true; }
    void Update() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Close() override;
    void Open() override;
    void Clip() override { CutOpaqueRect(); }

    const CitizenFigures& GetFigures() const { return m_figures; }
    // The town the view shows, or -1 when it shows none.
    static int32_t ShownTown();
    CQuorlenButton& GetCloseButton() { return m_close; }

private:
    void RemoveControls();

    CitizenFigures m_figures;
    int32_t m_town = -1;
    int32_t m_arrows = 0;
    CQuorlenButton m_close;
    CScreen* m_hub = nullptr;
};
