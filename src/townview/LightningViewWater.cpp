// The shown water's own life: the waves of the water surfaces, stepped in turn, and the rings
// that fishing boats leave behind them as they move (ships drop their own wakes as they bob).
#include <algorithm>
#include <cstdlib>

#include "townview/Creature.h"
#include "townview/LightningView.h"
#include "townview/WaterSurface.h"

namespace {

// Surface weight units stepped in one frame: a surface weighs one and one more for every
// 64 cells of it drawn since its last step.
constexpr int32_t kSurfaceBudget = 16;
// A boat disturbs the water again once it has moved this far (pixels).
constexpr int32_t kWakeSpacing = 3;
constexpr uint8_t kWakeHeight = 160;
constexpr uint8_t kFishingBoatType = 24;

} // namespace

void CLightningView::AdvanceWaterSurfaces(uint32_t now) {
    const std::vector<uint16_t>& list = TypeList(CWaterSurface::kType);
    if (list.empty()) return;
    int32_t spent = 0;
    for (size_t n = 0; n < list.size() && spent <= kSurfaceBudget; ++n) {
        m_surfaceTurn = (m_surfaceTurn + 1) % list.size();
        auto* w = dynamic_cast<CWaterSurface*>(GetObject(list[m_surfaceTurn]));
        if (!w) continue;
        w->AdvancePhase(now);
        spent += 1 + w->TakeDrawnCells() / 64;
    }
}

void CLightningView::DropWakes() {
    std::vector<std::pair<const void*, POINT>> next;
    std::vector<CCreature*> boats;
    for (int32_t i = 0; i < m_figures.Capacity(); ++i)
        if (CCreature* f = m_figures.Get(static_cast<uint32_t>(i)); f && f->GetType() == kFishingBoatType)
            boats.push_back(f);
    for (CCreature* f : boats) {
        const POINT at{f->IntX(), f->IntY()};
        const auto old = std::find_if(m_wakes.begin(), m_wakes.end(),
                                      [f](const std::pair<const void*, POINT>& e) { return e.first == f; });
        POINT last = old != m_wakes.end() ? old->second : at;
        if (old == m_wakes.end()) {
            // A boat just placed leaves no ring where it appeared.
        } else if (std::abs(at.x - last.x) + std::abs(at.y - last.y) >= kWakeSpacing) {
            DisturbWater(at.x, at.y, kWakeHeight);
            last = at;
        }
        next.emplace_back(f, last);
    }
    m_wakes = std::move(next);
}
