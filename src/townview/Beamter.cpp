/*
 * Walks a figure along a fixed path to its end, lets it play a few sequences there and walks it
 * back to the first point. Update moves and turns it while code 2 plays. ChooseNextSequence,
 * called from within Advance, carries it through codes 131, 4 and 227 and then back to 2 for the
 * return. The two share point, returning, heading and wait.
 */
#include "townview/Beamter.h"

#include "2DLib/FrameClock.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/RecordedSets.h"

CCreatureVarsList CBeamter::s_sets;

namespace {

const std::vector<std::array<int32_t, 2>>* OfficialsPath() {
    return FigurePath(3, 0);
}

} // namespace

const CPathFigure::Path* CBeamter::WalkedPath() const {
    return OfficialsPath();
}

void CBeamter::Place(int32_t, int32_t, uint8_t, int16_t ownIndex, uint32_t parameter) {
    const uint32_t count = s_sets.Count();
    variant = count ? static_cast<uint8_t>(static_cast<uint32_t>(ViewRandom().Next()) % count) : 0;
    facing = static_cast<uint8_t>(parameter & 0xFF);
    StartOnPath(2, ownIndex);
    if (g_pLightningView) g_pLightningView->SetNextOfficialTime(0);
}

bool CBeamter::Update() {
    CCreatureVars* set = GetAnimSet();
    const auto* path = OfficialsPath();
    if (!set || !path || !g_pLightningView) return false;
    const uint8_t before = counter;
    // Must run before currentCode is read, as it may switch the code and the leg being walked.
    uint8_t p = Advance(set, *this, &counter);
    const bool counted = counter != before;
    int32_t nx = x, ny = y;
    if (currentCode == 2) {
        if (Passed()) {
            // Positions carry 16 fraction bits; arriving snaps to the point exactly.
            nx = targetX << 16, ny = targetY << 16;
            if (returning) {
                if (point == 0) {
                    // The view counts the wait on the frame total, as it schedules the first official.
                    g_pLightningView->SetNextOfficialTime(static_cast<uint32_t>(g_FrameClock.frameTotal) +
                                                          60000);
                    return false;
                }
                --point;
                x = nx, y = ny;
                HeadFor(set);
            } else if (point + 1u >= path->size()) {
                // A facing of 0 means keeping the direction of arrival. Otherwise the figure first
                // turns on the spot, and code 131 starts only once direction equals facing.
                if (facing == 0) facing = direction;
                if (direction == facing) {
                    const uint8_t s = StartSequence(set, 131);
                    if (s != 255) p = s;
                } else {
                    heading = facing;
                }
            } else {
                ++point;
                x = nx, y = ny;
                HeadFor(set);
            }
        } else {
            const int32_t e = static_cast<int32_t>(g_pLightningView->GetFigureElapsed());
            nx += e * dx;
            ny += e * dy;
        }
    }
    uint8_t d = direction;
    if (currentCode == 2) {
        // Turns 32 per animation step, the shorter way round the 256 units: from 224 to 0 the
        // difference wraps to 32, so it adds 32 and lands on 0.
        if (counted && heading != direction)
            d = static_cast<uint8_t>(direction +
                                     (static_cast<uint8_t>(heading - direction) >= 128 ? -32 : 32));
    } else {
        d = heading;
    }
    StepFigureTo(*this, set, nx, ny, p, d);
    return true;
}

uint8_t CBeamter::ChooseNextSequence(const CCreatureVars* set) {
    switch (currentCode) {
    case 131:
        // Gives 4 to 11 plays of code 4. The test below sees the value before the decrement, so a
        // wait of 4 ends with the fourth play.
        wait = static_cast<uint8_t>(ViewRandom().Next() % 8 + 4);
        return QueueSequence(4);
    case 4:
        if (wait-- == 1) return QueueSequence(227);
        return queuedCode;
    case 227:
        returning = 1;
        // The figure stands on the last point, so the way back begins with the one before it.
        if (point) --point;
        HeadFor(set);
        return QueueSequence(2);
    default:
        return queuedCode;
    }
}
