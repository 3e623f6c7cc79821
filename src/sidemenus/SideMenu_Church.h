#pragma once
// The church's side menu: a prayer, and the church screen's pages. Food for the poor is only
// offered in a town whose market is open.
#include "app/SoundSystem.h"
#include "sidemenus/BuildingSideMenu.h"

inline constexpr int32_t kPrayerSample = 7100;
// The church picture's prayer: the congregation kneeling in the pews, and the pastor at the
// altar with the candles lit. They follow the poor the fund feeds (animations 0 to 4).
inline constexpr int32_t kCongregationAnim = 5;
inline constexpr int32_t kPastorAtAltarAnim = 6;

class CSideMenu_Church : public CBuildingSideMenu {
public:
    CSideMenu_Church()
        : CBuildingSideMenu({"Pray", "Feeding the poor", "Donation", "Extension"}, 4, true, "Church") {}

    void Open() override;
    void Update() override;
    void OnOpened() override;
    void OnClosed() override;
    bool InvalidateLayout() override;
    // After a display change every button takes its own row.
    void Relayout() override;
    // The prayer heard now, or null.
    HSAMPLE GetPrayerSample() const { return m_prayer; }
    // Shows the church screen's first page again with the picture.
    void ResetToFirstPage();

protected:
    CBuildingScreen* Screen() const override;
    int32_t SetNumber() const override { return 3; }
    bool TakesPart(int32_t button) const override;
    void StartOpeningAnims() override;
    bool AnimatesOnReopen() const override { return false; }
    void ShowPageOf(int32_t button) override;
    void YieldPopupTo(int32_t button) override;

private:
    bool FeedsPoor() const;
    uint8_t m_town = 0;
    HSAMPLE m_prayer = nullptr;
};

extern CSideMenu_Church* g_pSideMenu_Church;
