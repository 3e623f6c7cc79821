// The navigation map's life: birds, whales, gulls and glints placed at random on the chart, a
// wandering fishing boat, a windmill and a lighthouse, the weather cells of the fleet, and the
// map's sounds panned and attenuated by their distance from the view's centre.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "2DLib/FrameClock.h"
#include "2DLib/ScreenList.h"
#include "app/SoundSystem.h"
#include "fleet/SeaNavigation.h"
#include "maps/NavMap.h"
#include "maps/NavMapShared.h"
#include "Ail.h"
#include "Rand.h"

using namespace navmap;

namespace {

// One rectangle of the chart with its share of the draws in percent. In each of the three tables
// the shares add up to 100, so changing one entry means rebalancing the others.
struct Area {
    int32_t x1, y1, x2, y2;
    double chance;
};
const Area kGroupA[] = {{68, 68, 580, 189, 20.35},    {311, 190, 579, 903, 62.45},
                        {237, 375, 310, 439, 0.78},   {247, 591, 310, 705, 1.2},
                        {216, 706, 310, 825, 1.85},   {580, 540, 957, 636, 5.96},
                        {580, 637, 723, 700, 1.5},    {1440, 68, 1507, 180, 2.5},
                        {1560, 327, 1610, 474, 2.45}, {1611, 351, 1716, 378, 0.96}};
const Area kGroupC[] = {
    {306, 68, 597, 543, 21.96},     {277, 544, 789, 726, 14.83},   {204, 727, 672, 903, 13.11},
    {336, 904, 663, 1290, 20.05},   {334, 1291, 420, 1449, 2.19},  {792, 545, 978, 669, 3.69},
    {930, 670, 1029, 828, 2.51},    {972, 829, 1068, 906, 1.2},    {1110, 1101, 1328, 1173, 2.53},
    {1329, 1040, 1614, 1138, 4.47}, {1299, 937, 1590, 1041, 4.84}, {1440, 804, 1590, 936, 3.17},
    {1560, 442, 1611, 798, 2.93},   {1560, 351, 1734, 441, 2.52}};
const Area kGroupD[] = {
    {306, 68, 597, 543, 22.51},     {277, 544, 789, 726, 15.2},    {204, 727, 672, 903, 13.44},
    {336, 904, 663, 1279, 19.97},   {334, 1280, 417, 1433, 2.09},  {792, 545, 978, 669, 3.79},
    {930, 670, 1029, 828, 2.58},    {972, 829, 1068, 890, 0.97},   {1110, 1101, 1328, 1173, 2.59},
    {1329, 1040, 1535, 1148, 3.65}, {1299, 937, 1590, 1041, 4.97}, {1440, 804, 1590, 936, 3.25},
    {1560, 418, 1609, 798, 3.09},   {1560, 351, 1734, 417, 1.9}};

// Dividing by 32768 keeps the result below 1 as long as crt::rand stays at or below 32767; the
// index and position sums below rely on that.
double Chance() {
    return crt::rand() / 32768.0;
}

// Walks the running sum of the shares until it passes a draw from 0 to 100. With kGroupA and a
// draw of 50, 20.35 is too small and 82.8 passes, so the second area is taken.
template <size_t N> const Area& PickArea(const Area (&table)[N]) {
    const double r = Chance() * 100.0;
    double sum = 0;
    for (const Area& a : table) {
        sum += a.chance;
        if (sum > r) return a;
    }
    // The shares are decimal fractions, so their sum can end a hair under 100; a draw above it
    // falls to the last area.
    return table[N - 1];
}

RECT AnimRect(C2DAnimation& a) {
    return RECT{a.GetX(), a.GetY(), a.GetX() + a.GetWidth(), a.GetY() + a.GetHeight()};
}

// Strict comparisons: rectangles that merely share an edge do not overlap.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

const int32_t kSoundBase[5] = {1000, 2000, 3000, 4000, 5000};

// Picks one entry of a sound list by offset from its base number. Three entries and a chance of
// 0.5 give base + 1; an empty list or no sound system gives the base itself.
int32_t Variant(int32_t base) {
    const int32_t count = g_pSoundSystem ? g_pSoundSystem->GetSoundListSize(base) : 0;
    return base + static_cast<int32_t>(count * Chance());
}

// Length of the sample in milliseconds, or 0 for a null handle.
int32_t SampleLength(void* sample) {
    int32_t total = 0, current = 0;
    if (sample) AIL_sample_ms_position(static_cast<HSAMPLE>(sample), &total, &current);
    return total;
}

} // namespace

// Turns a chart position into a window position for the current scroll. A stopped animation is
// moved without a repaint, so whoever starts one afterwards must invalidate its box.
void CNavMap::PlaceAnimation(C2DAnimation& anim, int32_t mapX, int32_t mapY) {
    const POINT p = ToWindow(mapX, mapY);
    anim.SetPosition(p.x, p.y, 100);
    if (anim.IsRunning()) InvalidateMapRect(AnimRect(anim));
}

// A running animation is just put back at its chart position, so that it follows the scroll. An
// idle one gets a new random place on each call and starts there if the draw and its group's
// conditions allow.
void CNavMap::TryStartGroup(C2DAnimation& anim, int32_t* pos, int32_t group) {
    if (anim.IsRunning()) {
        PlaceAnimation(anim, pos[0], pos[1]);
        return;
    }
    const Area& a = group == 0 ? PickArea(kGroupA) : group == 2 ? PickArea(kGroupC) : PickArea(kGroupD);
    // Truncation keeps the point below the far edge: for x from 68 to 580 a chance of 0.5 gives 68
    // + 256 = 324.
    pos[0] = a.x1 + static_cast<int32_t>(Chance() * (a.x2 - a.x1));
    pos[1] = a.y1 + static_cast<int32_t>(Chance() * (a.y2 - a.y1));
    // The animation must be moved before AnimRect is read below, since the tests work on the box
    // at the new place.
    PlaceAnimation(anim, pos[0], pos[1]);
    const double v = Chance();
    const RECT win{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
    const RECT r = AnimRect(anim);
    bool start = Overlap(r, win);
    if (group == 0) {
        start = start && v < 0.01;
        for (C2DAnimation& d : m_animD)
            start = start && !(d.IsRunning() && Overlap(AnimRect(d), r));
        for (uint16_t ship : m_visibleShips) {
            const CShip* s = g_FleetManager.GetShip(ship);
            // Compares squares to do without a root: no ship may be nearer than 200 chart pixels.
            // An offset of 120 and 160 gives exactly 40000 and still passes.
            const int32_t dx = s->MapX() - pos[0], dy = s->MapY() - pos[1];
            start = start && dx * dx + dy * dy >= 40000;
        }
    } else if (group == 3) {
        // Both boxes of m_animA count here whether or not those animations run, whereas group 0
        // above minds just the running ones of m_animD.
        start = start && v < 0.01 && !Overlap(AnimRect(m_animA[0]), r) && !Overlap(AnimRect(m_animA[1]), r);
    } else {
        start = start && v > 0.9;
    }
    if (!start) return;
    anim.Start(true, false);
    // PlaceAnimation did not invalidate this box, because the animation was not yet running then.
    InvalidateMapRect(r);
}

// Run once a frame: it re-places what runs, tries to start what is idle, and moves the wanderer.
// Nothing changes while the map is hidden.
void CNavMap::UpdateAmbientAnimations() {
    if (!IsVisible()) return;
    for (int32_t i = 0; i < 2; ++i)
        TryStartGroup(m_animA[i], m_posA[i], 0);
    for (int32_t i = 0; i < 3; ++i)
        TryStartGroup(m_animC[i], m_posC[i], 2);
    for (int32_t i = 0; i < 4; ++i)
        TryStartGroup(m_animD[i], m_posD[i], 3);
    for (int32_t i = 0; i < 10; ++i) {
        C2DAnimation& a = m_animB[i];
        if (a.IsRunning()) {
            PlaceAnimation(a, m_posB[i][0], m_posB[i][1]);
            continue;
        }
        // Drawn from the part of the chart in view. IsWater takes coordinates 68 smaller than the
        // chart's on both axes, hence the subtraction below and again for the wanderer.
        m_posB[i][0] = static_cast<int32_t>(Chance() * GetWidth()) + m_scrollX + 68;
        m_posB[i][1] = static_cast<int32_t>(Chance() * GetHeight()) + m_scrollY + 68;
        PlaceAnimation(a, m_posB[i][0], m_posB[i][1]);
        // Without g_SeaNavigation none of these starts, and the second chance is drawn just for
        // places on water.
        if (g_SeaNavigation && g_SeaNavigation->IsWater(m_posB[i][0] - 68, m_posB[i][1] - 68) &&
            Chance() > 0.9) {
            a.Start(true, false);
            InvalidateMapRect(AnimRect(a));
        }
    }
    // The wanderer turns now and then and drifts 0.2 pixels a frame.
    const uint32_t now = g_FrameClock.frameTime;
    // Index of the first wanderer animation that runs, or -1 if none does. The index is also its
    // heading in kStep.
    int32_t running = -1;
    for (int32_t i = 0; i < 8 && running < 0; ++i)
        if (m_wanderer[i].IsRunning()) running = i;
    if (now >= m_wandererSwitch) {
        // The next turn is due within 10 seconds, and is set even when no wanderer runs.
        m_wandererSwitch = now + static_cast<uint32_t>(Chance() * 10000);
        if (running >= 0) {
            m_wanderer[running].Start(false, false);
            // Adding 7 modulo 8 is one step back without a negative number: heading 0 goes to 7,
            // and heading 7 plus 1 goes to 0.
            const int32_t next = (running + (Chance() > 0.5 ? 1 : 7)) % 8;
            m_wanderer[next].Start(true, true);
            PlaceAnimation(m_wanderer[next], static_cast<int32_t>(m_wandererX),
                           static_cast<int32_t>(m_wandererY));
        }
    } else if (running >= 0) {
        // The eight headings run clockwise from up and right, with y growing downwards, so
        // neighbouring entries lie 45 degrees apart. Their order must match that of m_wanderer.
        static const float kStep[8][2] = {{0.2f, -0.2f}, {0.2f, 0},  {0.2f, 0.2f},   {0, 0.2f},
                                          {-0.2f, 0.2f}, {-0.2f, 0}, {-0.2f, -0.2f}, {0, -0.2f}};
        float nx = m_wandererX + kStep[running][0], ny = m_wandererY + kStep[running][1];
        // The boat keeps to the water; at a coast it waits for its next turn.
        if (!g_SeaNavigation ||
            g_SeaNavigation->IsWater(static_cast<int32_t>(nx) - 68, static_cast<int32_t>(ny) - 68)) {
            // The position is kept in floating point, as whole pixels would swallow a step of 0.2;
            // the casts on drawing move the picture by a pixel about every five frames.
            m_wandererX = nx;
            m_wandererY = ny;
        }
        PlaceAnimation(m_wanderer[running], static_cast<int32_t>(m_wandererX) - 10,
                       static_cast<int32_t>(m_wandererY) - 10);
    }
    PlaceAnimation(m_anim16, 1644, 1633);
    if (!m_anim16.IsRunning()) m_anim16.Start(true, true);
    PlaceAnimation(m_anim17, 1988, 610);
    if (!m_anim17.IsRunning()) m_anim17.Start(true, true);
    if (m_destination.IsRunning()) {
        const POINT p = ToWindow(m_destinationPos[0], m_destinationPos[1]);
        m_destination.SetPosition(p.x, p.y, 100);
        RECT r = AnimRect(m_destination);
        InvalidateMapRect(RECT{r.left - 5, r.top - 5, r.right + 5, r.bottom + 5});
    }
}

// Rebuilds the view of the fleet's weather cells, slot for slot. The frame and its timers stay in
// the slot from call to call, so the animation runs on.
void CNavMap::UpdateWeatherCells() {
    // 255 marks a slot as unused, and DrawWeather passes over it. Cells skipped below keep that
    // mark.
    for (WeatherView& w : m_weather)
        w.kind = 255;
    const uint32_t now = g_FrameClock.frameTime;
    for (uint32_t i = 0; i < WEATHER_CELL_COUNT; ++i) {
        const WeatherCell& cell = g_FleetManager.weatherCells[i];
        if (cell.ship >= g_FleetManager.GetShipCount() || cell.kind >= 3 || cell.lifetime == 0) continue;
        WeatherView& w = m_weather[i];
        const bool storm = cell.kind == WEATHER_STORM || cell.kind == WEATHER_GALE;
        const POINT c = ToWindow(cell.x, cell.y);
        // The area to repaint is 64 by 64 pixels around the cell. A storm's is 124 high, because
        // its cloud is drawn 30 pixels above the cell's point.
        const RECT r{c.x - 32, c.y - 32 - (storm ? 30 : 0), c.x + 32, c.y + 32 + (storm ? 30 : 0)};
        // These three numbers choose the texture in DrawWeather and, as the extra argument, the
        // sound list in PlayMapSound.
        w.kind = cell.kind == WEATHER_CALM ? 1 : storm ? 0 : 2;
        w.frameCount = w.kind == 0 ? 48 : w.kind == 1 ? 30 : 15;
        w.frameDelay = 100;
        w.x = cell.x;
        w.y = static_cast<int16_t>(storm ? cell.y - 30 : cell.y);
        // The slot may have held a kind with more frames: frame 40 of a storm is out of range for
        // a calm, which has 30.
        if (w.frame >= w.frameCount) w.frame = 0;
        const RECT win{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
        // Repaints just when the next frame is due; drawing then moves stepTime on in
        // AdvanceWeatherCell.
        if (Overlap(r, win) && w.stepTime < now) {
            InvalidateMapRect(r);
            PlayMapSound(3, static_cast<int32_t>(i), cell.x, cell.y, w.kind);
        }
    }
    for (C2DAnimation& a : m_anim19)
        a.Start(false, false);
}

// Volume falls with the square of the distance and pan follows the horizontal offset, both
// measured from the view's centre.
void CNavMap::GetPanAndVolume(const MapSoundSlot& slot, int32_t& pan, int32_t& volume) const {
    const int64_t dx = slot.x - m_scrollX - GetWidth() / 2;
    const int64_t dy = slot.y - m_scrollY - GetY() - GetHeight() / 2;
    // A distance of 0 means full volume and a centred pan.
    if (m_volumeDistance == 0) {
        volume = 127;
    } else {
        // At half of m_volumeDistance the loss is 127 / 4, cut to 31, which leaves 96; at the full
        // distance or beyond the volume is 0.
        const uint64_t attenuation =
            static_cast<uint64_t>(dx * dx + dy * dy) * 127u /
            (static_cast<uint64_t>(m_volumeDistance) * static_cast<uint64_t>(m_volumeDistance));
        volume = attenuation < 127 ? 127 - static_cast<int32_t>(attenuation) : 0;
    }
    // 64 is the middle. With m_panDistance 800, an offset of -400 gives 32, while +800 would give
    // 128 and is clamped to 127.
    pan = m_panDistance == 0
              ? 64
              : static_cast<int32_t>(std::clamp<int64_t>(64 + dx * 64 / m_panDistance, 0, 127));
}

// Kind 1 silences everything and has a slot of its own; kinds 2 to 4 each have a list of up to
// four slots. A playing sound of kind 2 blocks all new ones through m_sightingLock.
void CNavMap::PlayMapSound(int32_t kind, int32_t id, int32_t x, int32_t y, int32_t extra) {
    if (m_sightingLock || !g_pSoundSystem || kind < 1 || kind > 4) return;
    const uint32_t now = g_FrameClock.frameTime;
    auto distance = [this](int32_t sx, int32_t sy) {
        // This is the squared distance, capped to fit 16 bits: 255 pixels along one axis give
        // 65025, and from 256 on it stays at 65535.
        const int32_t dx = sx - m_scrollX - GetWidth() / 2, dy = sy - m_scrollY - GetHeight() / 2;
        return static_cast<uint16_t>(std::min<int64_t>(int64_t(dx) * dx + int64_t(dy) * dy, 0xFFFF));
    };
    if (kind == 1) {
        g_pSoundSystem->StopAllSamples();
        m_soundKind1 = MapSoundSlot{};
        m_soundKind1.x = static_cast<int16_t>(x);
        m_soundKind1.y = static_cast<int16_t>(y);
        m_soundKind1.id = static_cast<int16_t>(id);
        HSAMPLE h = g_pSoundSystem->PlaySample(Variant(kSoundBase[0]), false, false,
                                               g_pSoundSystem->GetSoundVolume(), 64, false, false);
        m_soundKind1.sample = h;
        m_soundKind1.freeAt = now;
        return;
    }
    std::vector<MapSoundSlot>& slots = m_soundSlots[kind - 2];
    // freeAt includes a pause after the sample's end, so the same id is not heard again at once.
    for (const MapSoundSlot& s : slots)
        if (s.id == id && s.freeAt > now) return;
    // Slots whose time is up are dropped before counting. After an erase the next slot has moved
    // to index i, so i stays.
    for (size_t i = 0; i < slots.size();) {
        if (slots[i].freeAt <= now) {
            g_pSoundSystem->ForgetSample(static_cast<HSAMPLE>(slots[i].sample));
            slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (slots.size() >= 4) return;
    MapSoundSlot slot;
    slot.x = static_cast<int16_t>(x);
    slot.y = static_cast<int16_t>(y);
    slot.id = static_cast<int16_t>(id);
    slot.distance = distance(x, y);
    int32_t pan = 64, volume = -1;
    int32_t list = kSoundBase[kind - 1];
    // Kind 3 has three lists, 3000, 3100 and 3200, chosen by the weather view's kind.
    if (kind == 3) list += 100 * std::clamp(extra, 0, 2);
    if (kind >= 3) {
        GetPanAndVolume(slot, pan, volume);
        // An inaudible sound takes no slot, so a later call can start it once the view is near
        // enough.
        if (volume == 0) return;
    }
    HSAMPLE h = g_pSoundSystem->PlaySample(Variant(list), false, kind == 3, volume, static_cast<int16_t>(pan),
                                           false, false);
    if (!h) return;
    slot.sample = h;
    const uint32_t length = static_cast<uint32_t>(std::max(0, SampleLength(slot.sample)));
    // A kind 3 sample of 2500 ms started at 100000 frees its slot at 108500. Kind 4 gets a random
    // pause of 4 to 6 seconds instead of a fixed one.
    if (kind == 2)
        slot.freeAt = now + length + 10000;
    else if (kind == 3)
        slot.freeAt = now + length + 6000;
    else
        slot.freeAt = now + static_cast<uint16_t>(Chance() * 2000 + length + 4000);
    slots.push_back(slot);
    if (kind == 2) m_sightingLock = true;
}

void CNavMap::UpdateSoundPositions() {
    // Comes before the early return below, so that the lock opens when the last kind 2 sample ends
    // even if the map stands still.
    if (m_sightingLock) {
        bool playing = false;
        for (const MapSoundSlot& s : m_soundSlots[0])
            if (s.sample && AIL_sample_status(static_cast<HSAMPLE>(s.sample)) == 4) playing = true;
        if (!playing) m_sightingLock = false;
    }
    if (!m_scrolledX || !g_pSoundSystem) return;
    // Lists 1 and 2 hold kinds 3 and 4. Kind 2 is left out because it is played centred, without
    // regard to distance.
    for (int32_t k = 1; k < 3; ++k)
        for (const MapSoundSlot& s : m_soundSlots[k]) {
            int32_t pan = 64, volume = 0;
            GetPanAndVolume(s, pan, volume);
            HSAMPLE h = static_cast<HSAMPLE>(s.sample);
            g_pSoundSystem->SetSampleVolume(h, volume);
            g_pSoundSystem->SetSamplePan(h, static_cast<int16_t>(pan));
        }
}
