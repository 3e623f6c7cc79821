#pragma once
// Checks of the town view's cell chains: every chain ends, names live figures only, holds
// each figure link once and only in the cell the link's record names.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "townview/Creature.h"
#include "townview/LightningView.h"

// Empty when every chain of the view is whole; else what is wrong with the first broken one.
inline std::string BrokenCellChain(CLightningView& view) {
    std::set<std::pair<uint16_t, uint8_t>> seen;
    for (int32_t r = 0; r < view.GetRows(); ++r)
        for (int32_t c = 0; c < view.GetCols(); ++c) {
            const CreatureCell* cell = view.CreatureCellAt(c, r);
            const std::string where = " at cell " + std::to_string(c) + "," + std::to_string(r);
            uint16_t i = cell->first;
            uint8_t slot = cell->link;
            for (uint32_t steps = 0; i != 0; ++steps) {
                if (steps > kMaxChainSteps) return "a chain loops" + where;
                CCreature* f = view.Creatures().Get(i);
                if (!f) return "a chain names the empty slot " + std::to_string(i) + where;
                if (slot >= f->links.size()) return "a chain names a link the figure lacks" + where;
                if (!seen.insert({i, slot}).second)
                    return "figure " + std::to_string(i) + " link " + std::to_string(slot) +
                           " is chained twice" + where;
                if (slot >= f->chainedIn.size() || f->chainedIn[slot] != r * view.GetCols() + c)
                    return "figure " + std::to_string(i) + " is chained where its record does not say" +
                           where;
                const CellLink l = f->links[slot];
                i = l.next;
                slot = l.slot;
            }
        }
    return {};
}
