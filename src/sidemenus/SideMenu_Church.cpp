#include "sidemenus/SideMenu_Church.h"

#include "app/AnimationPopup.h"
#include "app/SoundSystem.h"
#include "buildings/ChurchParchment.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr uint32_t kMarketOpen = 0x100;
// The pages' texts stand on parchment below this height of the picture.
constexpr uint16_t kChurchPageClearHeight = 225;
} // namespace

CBuildingScreen* CSideMenu_Church::Screen() const {
    return g_pChurchParchment;
}

bool CSideMenu_Church::FeedsPoor() const {
    return m_town >= g_World.townCount || !g_World.towns ||
           (g_World.towns[m_town].buildingFlags & kMarketOpen);
}

bool CSideMenu_Church::TakesPart(int32_t button) const {
    return button != 1 || FeedsPoor();
}

void CSideMenu_Church::Open() {
    m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
    // The column is laid out anew for each town: "Donation" moves up where no food is given.
    m_laidOut = false;
    CBuildingSideMenu::Open();
}

void CSideMenu_Church::OnOpened() {
    CBuildingSideMenu::OnOpened();
    if (!FeedsPoor() && m_buttons.size() > 1) {
        m_buttons[1].Enable(false);
        m_buttons[1].SetVisible(false);
    }
}

void CSideMenu_Church::Relayout() {
    const Point3 origin = GetOrigin();
    LayoutButtons(origin.x, origin.y, false, true);
}

void CSideMenu_Church::StartOpeningAnims() {
    CAnimationPopup* p = g_pAnimationPopup;
    if (!p || m_town >= g_World.townCount) return;
    const int32_t level = g_World.towns[m_town].church.GetPoorFundLevel(g_World.leagueLevel);
    for (int32_t k = 0; k < level && k < 5; ++k)
        p->StartAnim(k);
}

void CSideMenu_Church::Update() {
    // No page while the prayer is heard.
    const bool praying = g_pSoundSystem && g_pSoundSystem->IsSample7100Playing();
    if (m_menuState == kMenuOpen)
        for (size_t i = 0; i < m_buttons.size(); ++i)
            m_buttons[i].Enable(!praying && (i != 1 || FeedsPoor()));
    // The prayer is seen as long as it is heard, and once through where nothing is heard.
    if (!praying)
        if (CAnimationPopup* p = g_pAnimationPopup)
            for (int32_t a : {kCongregationAnim, kPastorAtAltarAnim})
                p->HoldAnim(a);
    CBuildingSideMenu::Update();
    // Praying can be repeated: the button lets go at once.
    if (m_activeButton == 0) {
        m_buttons[0].SetChecked(false);
        m_activeButton = kNoActiveButton;
    }
}

void CSideMenu_Church::YieldPopupTo(int32_t button) {
    // The prayer keeps the whole picture; the pages need light parchment under their texts.
    if (button <= 0) return;
    if (CAnimationPopup* p = g_pAnimationPopup) {
        p->MarkClosed(kChurchPageClearHeight);
        for (int32_t a : {kCongregationAnim, kPastorAtAltarAnim})
            p->StopAnim(a);
    }
    m_popupOwned = false;
}

void CSideMenu_Church::ShowPageOf(int32_t button) {
    if (button != 0) {
        CBuildingSideMenu::ShowPageOf(button);
        return;
    }
    CAnimationPopup* popup = g_pAnimationPopup;
    if (popup) popup->MarkClosed(0);
    if (g_pSoundSystem && g_pSoundSystem->CountPlayingSamples() == 0)
        m_prayer = g_pSoundSystem->PlaySample(kPrayerSample, false, true, -1, 64, false, true);
    if (CBuildingScreen* s = Screen()) s->ShowPage(0);
    // The picture is shown whole again, and the next page chosen veils it anew; the
    // congregation kneels and the pastor prays at the altar.
    if (popup) {
        popup->SelectSet(SetNumber());
        for (int32_t a : {kCongregationAnim, kPastorAtAltarAnim})
            popup->StartAnim(a);
    }
    m_popupOwned = true;
}

void CSideMenu_Church::OnClosed() {
    // The prayer is not heard over the town.
    if (m_prayer && g_pSoundSystem) g_pSoundSystem->StopSample(m_prayer);
    m_prayer = nullptr;
    if (CAnimationPopup* p = g_pAnimationPopup)
        for (int32_t a : {kCongregationAnim, kPastorAtAltarAnim})
            p->StopAnim(a);
    CBuildingSideMenu::OnClosed();
}

bool CSideMenu_Church::InvalidateLayout() {
    m_prayer = nullptr;
    return CBuildingSideMenu::InvalidateLayout();
}

void CSideMenu_Church::ResetToFirstPage() {
    if (CBuildingScreen* s = Screen()) s->ShowPage(0);
    if (CAnimationPopup* p = g_pAnimationPopup) {
        p->OpenCentered();
        p->SelectSet(SetNumber());
    }
    m_activeButton = kNoActiveButton;
    m_popupOwned = true;
}
