// Remarks of clicked townsfolk, composed from the shown town's figures, and the speech
// bubbles that show them for three and a half seconds.
#include "2DLib/FrameClock.h"
#include "commands/Session.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

std::string CLightningView::CitizenRemarkText(int32_t cls) const {
    if (!IsTownShown() || cls < 0 || cls > 2) return "";
    const uint32_t index = static_cast<uint32_t>(m_location & 0x7F);
    const CTown& town = g_World.towns[index];
    // Remark class 0 poor, 1 wealthy, 2 rich; the town's classes run rich, wealthy, poor.
    const int32_t townClass = 2 - cls;
    TownRemarks::CitizenTown t;
    t.crisis = town.flags;
    t.wells = town.wellCount;
    t.population = town.population;
    t.ticksSinceCelebration = g_World.tick - town.lastFeastTick;
    t.needsHospitals = town.hospitalsBuilt < town.hospitalCount;
    t.needsChapels = town.chapelsBuilt < town.chapelCount;
    t.pavedRoads = town.pavedRoads;
    t.roads = town.roadCells;
    t.churchStage = town.church.level;
    t.inhabitants = town.classes[townClass];
    t.dwellings = town.housing[townClass];
    TownRemarks::PlayerStanding s;
    const uint16_t local = g_Session.localMerchantIndex;
    if (local < g_World.merchantCount && g_World.merchants) {
        s.lordMayor = town.lordMayor == local;
        s.reputation = g_World.merchants[local].GetTownReputationClamped(index);
        if (town.lordMayor < g_World.merchantCount)
            s.mayorReputation = g_World.merchants[town.lordMayor].GetTownReputationClamped(index);
        uint32_t steps = 0;
        for (uint16_t k = town.kontorChainHead;
             s.lordMayor && k < g_World.kontorCapacity && steps < g_World.kontorCapacity; ++steps) {
            const CKontor* kontor = g_World.GetKontor(k);
            if (!kontor) break;
            if (kontor->owner != local && kontor->owner < g_World.merchantCount &&
                g_World.merchants[kontor->owner].GetTownReputationClamped(index) > s.reputation)
                s.rivalMoreRespected = true;
            k = kontor->nextInTown;
        }
    }
    const int32_t a = ViewRandom().Next(), b = ViewRandom().Next();
    return TownRemarks::Citizen(cls, t, s, a, b);
}

std::string CLightningView::CrierRemarkText() const {
    if (!IsTownShown()) return "";
    return TownRemarks::Crier(g_World.towns[m_location & 0x7F].flags, ViewRandom().Next());
}

std::string CLightningView::JugglerRemarkText() const {
    if (!IsTownShown()) return "";
    const CTown& town = g_World.towns[m_location & 0x7F];
    // The town's mood: how content its common people are.
    return TownRemarks::Juggler(town.satisfaction[2]);
}

void CLightningView::CitizenRemark(int32_t cls, uint32_t figure) {
    // Citizens speak only where the market is open to them.
    if (!IsTownShown() || !(g_World.towns[m_location & 0x7F].buildingFlags & TB_MARKET_OPEN)) return;
    ShowRemark(CitizenRemarkText(cls), figure);
}

void CLightningView::ShowRemark(const std::string& text, uint32_t figure) {
    if (text.empty()) return;
    m_bubbles.Show(figure, text, g_FrameClock.frameTotal);
    Invalidate();
}

void CLightningView::UpdateRemarks() {
    if (m_bubbles.Update(g_FrameClock.frameTotal) > 0) Invalidate();
}
