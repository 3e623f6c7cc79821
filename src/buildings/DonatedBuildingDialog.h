#pragma once
// What the dialogs of donated buildings share: the donor and what the building does for the
// town (wells: the water supply; hospitals and chapels: the plague prevention; the mint: rich
// citizens; the school: immigrants). Read-only.
#include <cstdint>
#include <string>

#include "buildings/InfoDialog.h"

inline constexpr int32_t kDonatedRows = 9;

enum class DonatedKind : uint8_t { Well, Hospital, Chapel, Mint, School };

class CDonatedBuildingDialog : public CInfoDialog {
public:
    explicit CDonatedBuildingDialog(DonatedKind kind) : CInfoDialog(false, false), m_kind(kind) {}

    // Opens for the anchor handed over by SetAnchor (the well's anchor holds its donor).
    void Open() override;
    void Update() override;

    uint8_t GetDonor() const { return m_donor; }
    DonatedKind GetKind() const { return m_kind; }

    // The words of the water supply and of the plague prevention, index 0..3.
    static const char* QualityWord(int32_t index);
    // Word index of the water supply; a town without inhabitants has the worst.
    static int32_t WaterSupplyIndex(int32_t wells, int32_t population);
    static int32_t RoadShare(int32_t improved, int32_t total);
    // 2..5; a town without inhabitants has the worst.
    static int32_t PlagueRating(int32_t finishedBuildings, int32_t population, int32_t improved,
                                int32_t total);
    static std::string WellsText(int32_t wells, const char* word);
    static std::string PlagueText(int32_t hospitals, int32_t chapels, int32_t share, const char* word);
    // The donor line; empty for a donor that is no merchant.
    std::string DonorLine() const;

protected:
    void DrawContent(int32_t dest) override;

private:
    void Count();
    // The owner of the matching entry along a chain; 255 when none matches.
    uint8_t FindOwner(uint16_t head, uint8_t type) const;

    DonatedKind m_kind;
    uint8_t m_donor = 255;
    int32_t m_x = -1, m_y = -1;
    int32_t m_wells = 0;
    int32_t m_share = 0, m_hospitals = 0, m_chapels = 0, m_rating = 2;
};
