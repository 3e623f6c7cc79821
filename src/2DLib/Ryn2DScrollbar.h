#pragma once
// The toolkit's vertical scroll bar: a position between 0 and a range, moved by dragging the
// thumb, by page clicks above or below it, by holding the arrow areas (auto-repeat) and by
// the Up and Down keys. One listener hears of every change of position. Drawn from texture
// pieces when all four are set, else with lines and a filled thumb.
#include <cstdint>

#include "2DLib/Drawable.h"

class CPackedTexture;

// Told after every change of the scroll bar's position.
class IScrollListener {
public:
    virtual ~IScrollListener() = default;
    virtual void OnScrollChanged() = 0;
};

// Hit test answers.
inline constexpr int32_t kScrollHitNone = 0;
inline constexpr int32_t kScrollHitThumb = 2;
inline constexpr int32_t kScrollHitAbove = 3;
inline constexpr int32_t kScrollHitBelow = 4;

class CRyn2DScrollbar : public CDrawable {
public:
    CRyn2DScrollbar();
    ~CRyn2DScrollbar() override = default;

    CString GetClassName() const override;
    // The bar has no ini section: configured in code.
    bool Load(const char*, int32_t) override { return false; }
    bool Save(const char*) override { return false; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    void OnKey(UINT character, UINT repeat, UINT flags) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void Update() override;
    // The point relative to the bar's parent: 0 nothing, 2 thumb, 3 above, 4 below.
    virtual int32_t HitTestPart(POINT pt);
    virtual int32_t HitTestPart(const Point3& p);

    // Back to the defaults (the listener stays).
    void Reset();
    void SetListener(IScrollListener* listener) { m_listener = listener; }

    bool SetRange(int32_t range);
    int32_t GetRange() const { return m_range; }
    bool SetScrollPos(int32_t pos);
    int32_t GetScrollPos() const { return m_position; }
    bool SetPage(int32_t page);
    int32_t GetPage() const { return m_page; }
    int32_t GetPageStart() const;
    int32_t GetPageEnd() const;
    int32_t SetLastFirst(int32_t n);
    int32_t GetLastFirst() const { return m_lastFirst; }
    bool SetLimit(int32_t n);
    int32_t GetLimit() const { return m_limit; }
    uint32_t SetThumbColor(uint32_t colour);
    uint32_t GetThumbColor() const { return m_thumbColour; }
    uint32_t SetFocusColor(uint32_t colour);
    uint32_t GetFocusColor() const { return m_focusColour; }
    uint16_t SetColorWord(uint16_t word);
    uint16_t GetColorWord() const { return m_colourWord; }
    void SetThumbSize(const Point3& size);
    void GetThumbSize(Point3& size) const { size = m_thumbSize; }
    void SetArrowSize(const Point3& size);
    const Point3& GetArrowSize() const { return m_arrowSize; }
    void GetThumbPos(Point3& pos) const { pos = m_thumbPos; }
    void SetThumbTexture(int32_t number, int32_t piece);
    void SetArrowTextures(int32_t upNumber, int32_t upPiece, int32_t trackNumber, int32_t trackPiece,
                          int32_t downNumber, int32_t downPiece);
    int32_t GetArrowStep() const { return m_arrowStep; }
    bool IsRepeating() const { return m_repeating; }
    bool IsDragging() const { return m_dragging; }

    using CDrawable::SetSize;
    bool SetSize(const Point3& size) override;

private:
    void Layout();
    // Stores a position within 0..range, lays out and notifies on a change.
    void MoveTo(int32_t pos);
    bool InArea(const Point3& area, int32_t x, int32_t y) const;

    int32_t m_range = 0;
    int32_t m_position = 0;
    int32_t m_page = 1;
    int32_t m_lastFirst = 0;
    int32_t m_limit = 1;
    int32_t m_texNumber[3] = {-1, -1, -1}; // up arrow, track, down arrow
    int32_t m_texPiece[3] = {-1, -1, -1};
    CPackedTexture* m_texture[3] = {};
    int32_t m_thumbNumber = -1;
    int32_t m_thumbPiece = -1;
    CPackedTexture* m_thumbTexture = nullptr;
    Point3 m_thumbSize{20, 20, 0};
    Point3 m_arrowSize{};
    int32_t m_arrowStep = 0;
    int16_t m_repeatRate = 10;
    bool m_repeating = false;
    int16_t m_countdown = 100;
    Point3 m_upPos{};
    Point3 m_downPos{};
    Point3 m_trackPos{};
    Point3 m_thumbPos{};
    bool m_dragging = false;
    uint32_t m_thumbColour = 0xFF808080;
    uint32_t m_focusColour = 0xFFFFFFFF;
    uint16_t m_colourWord = 0x1212;
    Point3 m_anchor{};
    IScrollListener* m_listener = nullptr;
};
