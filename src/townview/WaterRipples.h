#pragma once
// The moving water of the town view: disturbances dropped into a height field spread as
// rings and die away; the drawn frame is bent and shaded through the field. All work is done
// on 8 x 8 blocks, and only blocks that move are stepped, drawn and redrawn, so a calm sea
// costs nothing.
#include <cstdint>
#include <functional>
#include <vector>

class CWaterRipples {
public:
    static constexpr int32_t kMaxBlocks = 4000;
    struct Active {
        int16_t bx, by;
        int32_t bit;
    };
    struct Calmed {
        int16_t bx, by;
    };

    CWaterRipples();
    virtual ~CWaterRipples();
    CWaterRipples(const CWaterRipples&) = delete;
    CWaterRipples& operator=(const CWaterRipples&) = delete;

    void Resize(int32_t width, int32_t height);
    void Clear();
    // Sets the height at view pixel (x, y) (clamped to the field).
    void Disturb(int32_t x, int32_t y, uint8_t value);
    void Step();
    // Screen rectangles (left, top, right, bottom) of every changed block, cut to the view
    // rectangle; view pixel (x, y) stands at screen (x - ox, y - oy).
    void AddDirtyRects(int32_t ox, int32_t oy, const int32_t view[4],
                       const std::function<void(int32_t, int32_t, int32_t, int32_t)>& add) const;
    // Bends and shades a 32-bit surface in place; `pixels` is its first byte.
    void Render(uint8_t* pixels, int32_t ox, int32_t oy, const int32_t view[4], int32_t pitch);
    void Scroll(int32_t dx, int32_t dy);

    int32_t Width() const { return m_w; }
    int32_t Height() const { return m_h; }
    // Height at field pixel (x, y) of the current and of the drawn plane (0 outside).
    uint8_t CurrentAt(int32_t x, int32_t y) const;
    uint8_t DrawnAt(int32_t x, int32_t y) const;
    const std::vector<Active>& ActiveBlocks() const { return m_active; }
    const std::vector<Calmed>& CalmedBlocks() const { return m_calmed; }
    int32_t RemainderX() const { return m_sx; }
    int32_t RemainderY() const { return m_sy; }
    static int32_t Clamp(int32_t v);

private:
    int32_t Stride() const { return m_w + 2; }
    size_t PlaneSize() const { return static_cast<size_t>(m_w + 2) * static_cast<size_t>(m_h + 2); }
    uint8_t* Plane(int32_t which) { return m_planes.data() + m_plane[which] * PlaneSize(); }
    const uint8_t* Plane(int32_t which) const { return m_planes.data() + m_plane[which] * PlaneSize(); }
    int32_t BitIndex(int32_t bx, int32_t by) const { return (by + 1) * m_rowBytes * 8 + bx + 1; }
    bool TestBit(int32_t bit) const { return (m_bits[static_cast<size_t>(bit >> 3)] >> (7 - (bit & 7))) & 1; }
    void SetBit(int32_t bit) {
        m_bits[static_cast<size_t>(bit >> 3)] |= static_cast<uint8_t>(0x80 >> (bit & 7));
    }
    bool Append(int32_t bx, int32_t by);
    int32_t StepBlock(int32_t bx, int32_t by);
    void ShiftPlane(int32_t which, int32_t X, int32_t Y);
    int32_t BlocksX() const { return m_w / 8; }
    int32_t BlocksY() const { return m_h / 8; }

    int32_t m_w = 0, m_h = 0;
    std::vector<uint8_t> m_planes;  // three plane areas used as a ring
    int32_t m_plane[3] = {0, 1, 2}; // current, previous, spare
    int32_t m_drawn = 1;            // which of the three the renderer samples
    std::vector<uint8_t> m_bits;
    int32_t m_rowBytes = 0;
    std::vector<Active> m_active;
    std::vector<Calmed> m_calmed;
    int32_t m_sx = 0, m_sy = 0;
    // The plane rows and columns [left, right) x [top, bottom) outside which every plane holds
    // zeros (the spare one holds zeros throughout), so a scroll moves only what lies inside.
    struct Live {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    } m_live;
    void Enliven(int32_t left, int32_t top, int32_t right, int32_t bottom);
    std::vector<int32_t> m_xTable, m_yTable;
    int32_t m_tablePitch = -1;
};
