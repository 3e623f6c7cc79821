/*
 * Simulates ripples on a field of heights split into 8-by-8 blocks and draws them as refraction
 * and shading over four-byte pixels. Disturb sets one cell and lists its block, Step advances the
 * listed blocks and lets motion spread to their neighbours, then AddDirtyRects reports the touched
 * areas and Render distorts the image there. Three planes share one buffer: current heights,
 * previous heights and a zeroed spare for Scroll; they trade roles by swapping indices in m_plane.
 * Cell (x, y) is stored at (x + 1, y + 1), leaving a border around the field.
 */
#include "townview/WaterRipples.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// clamp(i) for i from -255 to 511.
struct ClampTable {
    // The range covers the extremes of both users: a pixel minus its shade runs from -255 to 510,
    // and a stepped height reaches at most 507.
    uint8_t v[767];
    ClampTable() {
        for (int32_t i = -255; i <= 511; ++i)
            v[i + 255] = static_cast<uint8_t>(std::clamp(i, 0, 255));
    }
};
const ClampTable& Table() {
    static const ClampTable t;
    return t;
}

// Division truncating towards zero, as the refraction wants.
int32_t Div(int32_t a, int32_t b) {
    // A right shift would round down instead: -3 / 4 is 0, but -3 >> 2 is -1, which would pull
    // weak slopes to one side.
    return a / b;
}

} // namespace

int32_t CWaterRipples::Clamp(int32_t v) {
    // The inner clamp keeps the index within 0 to 766, so -300 gives 0 and 300 gives 255.
    return Table().v[std::clamp(v, -255, 511) + 255];
}

CWaterRipples::CWaterRipples() {
    (void)Table();
}

CWaterRipples::~CWaterRipples() = default;

void CWaterRipples::Resize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An unchanged size keeps the running ripples; any other size starts again from a flat field.
    if (width == m_w && height == m_h) return;
    m_w = width;
    m_h = height;
    m_planes.assign(PlaneSize() * 3, 0);
    m_plane[0] = 0;
    m_plane[1] = 1;
    m_plane[2] = 2;
    m_drawn = 1;
    // One bit per block plus a spare column on each side, rounded up to bytes: width 640 has 80
    // blocks, needs 82 bits and gets 11 bytes.
    m_rowBytes = (m_w / 8 + 9) / 8;
    m_bits.assign(static_cast<size_t>(m_rowBytes) * static_cast<size_t>(m_h / 8 + 2), 0);
    m_xTable.assign(static_cast<size_t>(m_w + 510), 0);
    m_yTable.assign(static_cast<size_t>(m_h + 510), 0);
    // No real pitch matches -1, so the next Render refills the sample tables for the new size.
    m_tablePitch = -1;
    m_active.clear();
    m_calmed.clear();
    m_sx = m_sy = 0;
    m_live = Live{};
}

void CWaterRipples::Clear() {
    m_active.clear();
    m_calmed.clear();
    std::fill(m_planes.begin(), m_planes.end(), 0);
    m_live = Live{};
}

// Grows the half-open rectangle, in plane coordinates, that must enclose all nonzero heights;
// ShiftPlane moves and clears nothing outside it. An empty rectangle is replaced, not merged, so
// its corners cannot stretch the result.
void CWaterRipples::Enliven(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (m_live.left >= m_live.right || m_live.top >= m_live.bottom) {
        m_live = Live{left, top, right, bottom};
        return;
    }
    m_live = Live{std::min(m_live.left, left), std::min(m_live.top, top), std::max(m_live.right, right),
                  std::max(m_live.bottom, bottom)};
}

uint8_t CWaterRipples::CurrentAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return 0;
    return Plane(0)[static_cast<size_t>((y + 1) * Stride() + x + 1)];
}

uint8_t CWaterRipples::DrawnAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return 0;
    return m_planes[m_plane[m_drawn] * PlaneSize() + static_cast<size_t>((y + 1) * Stride() + x + 1)];
}

bool CWaterRipples::Append(int32_t bx, int32_t by) {
    // A full list refuses the block. StepBlock marks a neighbour's bit only on success, so a
    // refused one can be tried again.
    if (static_cast<int32_t>(m_active.size()) >= kMaxBlocks) return false;
    m_active.push_back(Active{static_cast<int16_t>(bx), static_cast<int16_t>(by), BitIndex(bx, by)});
    return true;
}

void CWaterRipples::Disturb(int32_t x, int32_t y, uint8_t value) {
    if (BlocksX() <= 0 || BlocksY() <= 0) return;
    // The caller's position is relative to the scrolled view; m_sx and m_sy add the part of the
    // scroll smaller than a block.
    x += m_sx;
    y += m_sy;
    // Only whole blocks move: the edge pixels of a size that is not a multiple of 8 stay flat.
    x = std::clamp(x, 0, BlocksX() * 8 - 1);
    y = std::clamp(y, 0, BlocksY() * 8 - 1);
    Plane(0)[static_cast<size_t>((y + 1) * Stride() + x + 1)] = value;
    Enliven(x + 1, y + 1, x + 2, y + 2);
    // No bit is set here, so a block may be listed twice; Step removes the duplicates before
    // moving anything.
    Append(x / 8, y / 8);
}

int32_t CWaterRipples::StepBlock(int32_t bx, int32_t by) {
    const uint8_t* c = Plane(0);
    uint8_t* p = Plane(1);
    const int32_t s = Stride();
    Enliven(bx * 8 + 1, by * 8 + 1, bx * 8 + 9, by * 8 + 9);
    int32_t sum = 0;
    bool top = false, bottom = false, left = false, right = false;
    for (int32_t y = 0; y < 8; ++y) {
        const int32_t py = by * 8 + y + 1;
        for (int32_t x = 0; x < 8; ++x) {
            const int32_t i = py * s + bx * 8 + x + 1;
            // A quarter of the eight neighbours' sum minus the cell's older height gives the new
            // one. A lone 200 on flat water puts 200 >> 2 = 50 into each neighbour.
            const int32_t n = c[i - s - 1] + c[i - s] + c[i - s + 1] + c[i - 1] + c[i + 1] + c[i + s - 1] +
                              c[i + s] + c[i + s + 1];
            int32_t g = (n >> 2) - p[i];
            // Damping: heights of 128 and more lose a little each step, 200 becoming 199.
            g -= g >> 7;
            const uint8_t v = Table().v[std::clamp(g, -255, 511) + 255];
            // The new height overwrites the older one in place, so a block may be stepped only
            // once per Step.
            p[i] = v;
            sum += v;
            if (v) {
                top = top || y == 0;
                bottom = bottom || y == 7;
                left = left || x == 0;
                right = right || x == 7;
            }
        }
    }
    // Motion on an edge row or column wakes the block beyond it. The bit test keeps out blocks
    // already listed in this step.
    auto spread = [&](bool moving, int32_t nx, int32_t ny) {
        if (!moving || nx < 0 || ny < 0 || nx >= BlocksX() || ny >= BlocksY()) return;
        const int32_t bit = BitIndex(nx, ny);
        if (TestBit(bit)) return;
        if (Append(nx, ny)) SetBit(bit);
    };
    spread(top, bx, by - 1);
    spread(bottom, bx, by + 1);
    spread(left, bx - 1, by);
    spread(right, bx + 1, by);
    return sum;
}

void CWaterRipples::Step() {
    m_calmed.clear();
    if (m_active.empty()) {
        m_drawn = 1;
        return;
    }
    std::fill(m_bits.begin(), m_bits.end(), 0);
    // Removes duplicates by moving the last entry into the gap; i stays put so that the moved
    // entry is tested too.
    for (size_t i = 0; i < m_active.size();) {
        if (TestBit(m_active[i].bit)) {
            m_active[i] = m_active.back();
            m_active.pop_back();
            continue;
        }
        SetBit(m_active[i].bit);
        ++i;
    }
    for (size_t i = 0; i < m_active.size();) {
        // Copied because StepBlock may append to m_active and reallocate it. Blocks it appends are
        // reached by this same loop.
        const Active a = m_active[i];
        if (StepBlock(a.bx, a.by) != 0) {
            ++i;
            continue;
        }
        // The new heights are all zero, so clearing the current ones as well leaves the block flat
        // in both planes before it drops off the list.
        uint8_t* c = Plane(0);
        for (int32_t y = 0; y < 8; ++y)
            std::memset(c + (a.by * 8 + y + 1) * Stride() + a.bx * 8 + 1, 0, 8);
        if (static_cast<int32_t>(m_calmed.size()) < kMaxBlocks) m_calmed.push_back(Calmed{a.bx, a.by});
        m_active[i] = m_active.back();
        m_active.pop_back();
    }
    // The new heights become current, and index 1, the plane drawn, now holds those from before
    // the step. A disturbance therefore shows after the next Step.
    std::swap(m_plane[0], m_plane[1]);
    m_drawn = 1;
}

void CWaterRipples::AddDirtyRects(int32_t ox, int32_t oy, const int32_t view[4],
                                  const std::function<void(int32_t, int32_t, int32_t, int32_t)>& add) const {
    auto emit = [&](int32_t bx, int32_t by, int32_t blocks) {
        const int32_t l = std::max(bx * 8 - m_sx - ox, view[0]), t = std::max(by * 8 - m_sy - oy, view[1]);
        const int32_t r = std::min((bx + blocks) * 8 - m_sx - ox, view[2]);
        const int32_t b = std::min((by + 1) * 8 - m_sy - oy, view[3]);
        if (l < r && t < b) add(l, t, r, b);
    };
    // The divisor is kept at 1 or more in case m_rowBytes is still zero.
    const int32_t rows = static_cast<int32_t>(m_bits.size()) / std::max(m_rowBytes, 1);
    for (int32_t row = 1; row < rows - 1; ++row) {
        int32_t run = -1;
        // Runs one bit past the row so that a run touching the end is closed. Bits 3 to 5 become
        // one rectangle of three blocks starting at block 2, because of the border column.
        for (int32_t bit = 0; bit <= m_rowBytes * 8; ++bit) {
            const bool set = bit < m_rowBytes * 8 && TestBit(row * m_rowBytes * 8 + bit);
            if (set && run < 0) run = bit;
            if (!set && run >= 0) {
                emit(run - 1, row - 1, bit - run);
                run = -1;
            }
        }
    }
    // Calmed blocks have left the active list but still need one repaint to remove their last
    // ripple.
    for (const Calmed& c : m_calmed)
        emit(c.bx, c.by, 1);
}

void CWaterRipples::Render(uint8_t* pixels, int32_t ox, int32_t oy, const int32_t view[4], int32_t pitch) {
    if (!pixels || m_w <= 0 || m_h <= 0) return;
    if (pitch != m_tablePitch) {
        // Positions up to 255 outside the field map to its edge pixel, so displaced samples need
        // no bounds test in the inner loop.
        for (int32_t d = -255; d < m_w + 255; ++d)
            m_xTable[static_cast<size_t>(d + 255)] = std::clamp(d, 0, m_w - 1) * 4;
        for (int32_t d = -255; d < m_h + 255; ++d)
            m_yTable[static_cast<size_t>(d + 255)] = std::clamp(d, 0, m_h - 1) * pitch;
        m_tablePitch = pitch;
    }
    // The view's own first pixel: the sample tables count from it.
    uint8_t* base = pixels - static_cast<std::ptrdiff_t>(oy) * pitch - static_cast<std::ptrdiff_t>(ox) * 4;
    const uint8_t* d = m_planes.data() + m_plane[m_drawn] * PlaneSize();
    const int32_t s = Stride();
    const uint8_t* clamp = Table().v + 255;
    for (const Active& a : m_active) {
        const int32_t vx0 = a.bx * 8 - m_sx, vy0 = a.by * 8 - m_sy;
        const int32_t l = std::max(vx0 - ox, view[0]), t = std::max(vy0 - oy, view[1]);
        const int32_t r = std::min(vx0 + 8 - ox, view[2]), b = std::min(vy0 + 8 - oy, view[3]);
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x) {
                const int32_t vx = x + ox, vy = y + oy;
                const int32_t i = (vy + m_sy + 1) * s + vx + m_sx + 1;
                const int32_t h = d[i], hr = d[i + 1], hd = d[i + s];
                // With h = 40, hr = 55 and hd = 30, dx is 6, dy is -5 and the shade of -10
                // brightens the pixel by 10. Offsets reach 126 across and 127 down; samples are
                // held to the field, not to the view, so the buffer must be readable there too.
                const int32_t dx = 2 * Div(hr - h, 4), dy = Div(hd - h, 2);
                const uint8_t* src = base + m_xTable[static_cast<size_t>(255 + vx + dx)] +
                                     m_yTable[static_cast<size_t>(255 + vy + dy)];
                uint8_t* dst =
                    pixels + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * 4;
                const int32_t shade = hd - h;
                const uint8_t b0 = clamp[src[0] - shade], b1 = clamp[src[1] - shade],
                              b2 = clamp[src[2] - shade];
                dst[0] = b0;
                dst[1] = b1;
                dst[2] = b2;
            }
    }
}

void CWaterRipples::ShiftPlane(int32_t which, int32_t X, int32_t Y) {
    // The spare plane is all zeros: only the live part of the field is moved into it, and the
    // plane it replaces is cleared there again.
    uint8_t* spare = Plane(2);
    uint8_t* from = Plane(which);
    const int32_t s = Stride();
    // Destination bounds: the live rectangle moved by the scroll and cut to the field, leaving the
    // border untouched.
    const int32_t y0 = std::max(1, m_live.top - Y), y1 = std::min(m_h + 1, m_live.bottom - Y);
    const int32_t x0 = std::max(1, m_live.left - X), x1 = std::min(m_w + 1, m_live.right - X);
    if (x1 > x0)
        for (int32_t y = y0; y < y1; ++y)
            std::memcpy(spare + y * s + x0, from + (y + Y) * s + x0 + X, static_cast<size_t>(x1 - x0));
    for (int32_t y = m_live.top; y < m_live.bottom; ++y)
        std::memset(from + y * s + m_live.left, 0, static_cast<size_t>(m_live.right - m_live.left));
    // The cleared plane becomes the spare, ready for the next call.
    std::swap(m_plane[which], m_plane[2]);
}

void CWaterRipples::Scroll(int32_t dx, int32_t dy) {
    const int32_t ax = m_sx + dx, ay = m_sy + dy;
    // Splits the scroll into whole blocks and a remainder of 0 to 7, also for negative values: -3
    // becomes a shift of -8 and a remainder of 5.
    m_sx = ax & 7;
    m_sy = ay & 7;
    const int32_t X = ax & ~7, Y = ay & ~7;
    if (X == 0 && Y == 0) return;
    const int32_t mx = X / 8, my = Y / 8;
    for (size_t i = 0; i < m_active.size();) {
        const int32_t bx = m_active[i].bx - mx, by = m_active[i].by - my;
        if (bx < 0 || by < 0 || bx >= BlocksX() || by >= BlocksY()) {
            m_active[i] = m_active.back();
            m_active.pop_back();
            continue;
        }
        m_active[i] = Active{static_cast<int16_t>(bx), static_cast<int16_t>(by), BitIndex(bx, by)};
        ++i;
    }
    // These entries still use block positions from before the shift.
    m_calmed.clear();
    if (m_live.left >= m_live.right || m_live.top >= m_live.bottom) return;
    if (std::abs(X) < m_w && std::abs(Y) < m_h) {
        // Both planes must move by the same amount and with the old m_live, which is therefore
        // updated only afterwards.
        ShiftPlane(0, X, Y);
        ShiftPlane(1, X, Y);
        // What moved in lies inside the field's own pixels.
        const Live moved{std::max(1, m_live.left - X), std::max(1, m_live.top - Y),
                         std::min(m_w + 1, m_live.right - X), std::min(m_h + 1, m_live.bottom - Y)};
        m_live = moved.left < moved.right && moved.top < moved.bottom ? moved : Live{};
    } else {
        // A shift by the full width or height leaves no overlap, so the field simply starts flat.
        std::fill(m_planes.begin(), m_planes.end(), 0);
        m_live = Live{};
    }
}
