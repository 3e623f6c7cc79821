#pragma once
// The prince's army as the town view shows it: the view's map handed to the army's distance
// map, the camp's tents and the foot soldiers walking the map towards the army's goal. View
// state only: nothing here is saved or decides anything the simulation keeps.
#include <array>
#include <cstdint>
#include <vector>

#include "fleet/Siege.h"
#include "townview/SiegeEngine.h"

class CLightningView;
class CCreature;

// The shown town's cells as the army's distance map reads them.
class CSiegeViewMap : public CSiegeMapSource {
public:
    explicit CSiegeViewMap(const CLightningView& view) : m_view(view) {}
    uint16_t MapWidth() const override;
    uint16_t MapHeight() const override;
    uint16_t OriginCol() const override;
    uint16_t OriginRow() const override;
    uint8_t GroundKind(uint16_t col, uint16_t row) const override;
    uint8_t ObjectKind(uint16_t col, uint16_t row) const override;
    bool RamCell(uint16_t& col, uint16_t& row) const override;

private:
    const CLightningView& m_view;
};

inline constexpr int kSiegeSwordsmanType = 8;
inline constexpr int kSiegeTentType = 24;
// Swordsmen shown at most: the army's units stand for more men than the streets hold.
inline constexpr uint16_t kSiegeMaxShown = 24;

class CSiegeScene {
public:
    explicit CSiegeScene(CLightningView& view) : m_view(view), m_map(view) {}
    CSiegeScene(const CSiegeScene&) = delete;
    CSiegeScene& operator=(const CSiegeScene&) = delete;

    // The view shows the town: a besieged town's army takes the view's map, floods it from its
    // goal, pitches its camp and sends its swordsmen.
    void Enter(uint8_t town);
    // The view leaves the town (or clears its scene): the army lets go of the map.
    void Leave(bool removeFigures);
    // The army's camp is pitched (or its goal moved): tents shown; struck: tents gone.
    void ShowCamp(bool pitched);
    void StrikeCamp();
    // Once per frame: swordsmen follow the army's strength, and the scene ends with the siege.
    void Step();

    bool IsShown() const { return m_army != nullptr; }
    CFuerst* Army() const { return m_army; }
    uint8_t Town() const { return m_town; }
    const std::vector<CCreature*>& Tents() const { return m_tents; }
    const std::vector<CCreature*>& Soldiers() const { return m_soldiers; }
    // The camp's cell in view cells; false without one.
    bool CampCell(int32_t& col, int32_t& row) const;
    // A soldier left the scene: it is forgotten.
    void Forget(CCreature* figure);
    // The army's engines and the gates' wings.
    CSiegeEngineScene& Engines() { return m_engines; }

private:
    void FindCampPoint();
    void BuildMap();
    void SpawnSoldiers();

    CLightningView& m_view;
    CSiegeViewMap m_map;
    CFuerst* m_army = nullptr;
    uint8_t m_town = 255;
    int32_t m_campCol = -1, m_campRow = -1;
    std::vector<CCreature*> m_tents;
    std::vector<CCreature*> m_soldiers;
    CSiegeEngineScene m_engines{m_view};
};
