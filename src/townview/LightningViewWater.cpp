// The shown water's own life: the waves of the water surfaces, stepped in turn, and the rings
// that fishing boats leave behind them as they move (ships drop their own wakes as they bob).
#include <algorithm>
#include <cstdlib>

#include "commands/Session.h"
#include "townview/Creature.h"
#include "townview/LightningView.h"
#include "townview/WaterSurface.h"

namespace {

// Surface weight units stepped in one frame: a surface weighs one and one more for every
// 64 cells of it drawn since its last step.
constexpr int32_t kSurfaceBudget = 16;
// Below the height field's clamp: a drop at full strength would ring for ever.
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

void CLightningView::DropWakes(int32_t r) {
    std::vector<std::pair<const void*, POINT>> next;
    std::vector<CCreature*> boats;
    for (int32_t i = 0; i < m_figures.Capacity(); ++i)
        if (CCreature* f = m_figures.Get(static_cast<uint32_t>(i)); f && f->GetType() == kFishingBoatType)
            boats.push_back(f);
    // At a slow pace a wake is two pixels wide.
    const bool wide = g_Session.normalMsPerTick < 200;
    for (CCreature* f : boats) {
        // Bow and wake point in 16.16; a boat just placed has its wake point at its bow.
        const POINT bow{f->IntX() * 65536, f->IntY() * 65536};
        const auto old = std::find_if(m_wakes.begin(), m_wakes.end(),
                                      [f](const std::pair<const void*, POINT>& e) { return e.first == f; });
        POINT wake = old != m_wakes.end() ? old->second : bow;
        if ((wake.x != bow.x || wake.y != bow.y) && r > 0) {
            const POINT before = wake;
            wake.x += static_cast<int32_t>((int64_t{bow.x} - wake.x) * 65536 / r);
            wake.y += static_cast<int32_t>((int64_t{bow.y} - wake.y) * 65536 / r);
            if (wake.x != before.x || wake.y != before.y) {
                const int32_t x = wake.x >> 16, y = wake.y >> 16;
                DisturbWater(x, y, kWakeHeight);
                if (wide) DisturbWater(x + 1, y, kWakeHeight);
            }
        }
        next.emplace_back(f, wake);
    }
    m_wakes = std::move(next);
}
