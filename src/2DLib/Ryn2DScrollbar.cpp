/*
 * Keeps a scroll position and converts it to and from pixels along a vertical bar. Mouse events,
 * keys and the timed repeat in Update each work out a new position and hand it to MoveTo, which
 * stores it, has Layout place the parts and tells the listener. Layout must run after any change
 * to size, range, arrows or thumb, because hit testing and drawing read the positions it leaves
 * behind. Those positions are relative to the bar's own corner.
 */
#include "2DLib/Ryn2DScrollbar.h"

#include <algorithm>
#include <utility>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"

namespace {
constexpr uint32_t kGrey = 0xFFAAAAAA;
constexpr uint32_t kBlack = 0xFF000000;
// The wait between the first step of a held arrow and the first repeat; after that m_repeatRate
// sets the pace.
constexpr int16_t kFirstRepeatMs = 100;

void Line(uint32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    ryn_SetConstantColor(colour);
    DrawLine2D(x1, y1, x2, y2);
}
} // namespace

CRyn2DScrollbar::CRyn2DScrollbar() {
    Reset();
}

CString CRyn2DScrollbar::GetClassName() const {
    return CString("CRyn2DScrollbar");
}

void CRyn2DScrollbar::Reset() {
    CDrawable::Init();
    // The position is zeroed directly and not through MoveTo, so the listener hears nothing of a
    // reset.
    m_range = m_position = 0;
    m_page = 1;
    m_lastFirst = 0;
    m_limit = 1;
    for (int32_t i = 0; i < 3; ++i) {
        m_texNumber[i] = m_texPiece[i] = -1;
        m_texture[i] = nullptr;
    }
    m_thumbNumber = m_thumbPiece = -1;
    m_thumbTexture = nullptr;
    m_thumbSize = Point3{20, 20, 0};
    // With a zero arrow size InArea matches no point, so the bar has no arrows to click, and the
    // line drawing leaves them out.
    m_arrowSize = Point3{};
    m_arrowStep = 0;
    m_repeatRate = 10;
    m_repeating = false;
    m_countdown = kFirstRepeatMs;
    m_dragging = false;
    m_thumbColour = 0xFF808080;
    m_focusColour = 0xFFFFFFFF;
    m_colourWord = 0x1212;
    m_anchor = Point3{};
    Layout();
}

bool CRyn2DScrollbar::SetSize(const Point3& size) {
    CDrawable::SetSize(size);
    Layout();
    return true;
}

// Spreads the range over the pixels the thumb's top can travel. With height 200, arrows and thumb
// 20 high, the track is 140; position 50 of 100 puts the thumb at 70 + 20 = 90, and position 100
// puts it at 160, just touching the lower arrow.
void CRyn2DScrollbar::Layout() {
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // A bar too short for its arrows and thumb gets a track of 0, which holds the thumb right
    // below the upper arrow.
    const int32_t track = std::max(0, h - 2 * m_arrowSize.y - m_thumbSize.y);
    const int32_t ax = (w - m_arrowSize.x) / 2;
    m_upPos = Point3{ax, 0, 0};
    m_downPos = Point3{ax, h - m_arrowSize.y, 0};
    m_trackPos = Point3{ax, m_arrowSize.y, 0};
    m_thumbPos.x = (w - m_thumbSize.x) / 2;
    // An empty range has nothing to divide by, so the thumb rests at the top of the track.
    m_thumbPos.y = m_range > 0 ? static_cast<int32_t>(int64_t(m_position) * track / m_range) + m_arrowSize.y
                               : m_arrowSize.y;
    m_thumbPos.z = 0;
    Invalidate();
}

bool CRyn2DScrollbar::SetRange(int32_t range) {
    if (range < 0) return false;
    m_range = range;
    // The first position of the last full page: range 100 with page 10 gives 90, and a range of 5
    // with page 10 gives 0.
    m_lastFirst = std::clamp(range - m_page, 0, range);
    Layout();
    return true;
}

// Makes no range check of its own; every caller clamps or tests the position first. The listener
// is called last, so it reads the new position and thumb place.
void CRyn2DScrollbar::MoveTo(int32_t pos) {
    const bool changed = pos != m_position;
    m_position = pos;
    Layout();
    if (changed && m_listener) m_listener->OnScrollChanged();
}

bool CRyn2DScrollbar::SetScrollPos(int32_t pos) {
    if (pos < 0 || pos > m_range) return false;
    MoveTo(pos);
    return true;
}

bool CRyn2DScrollbar::SetPage(int32_t page) {
    // GetPageStart divides by the page, so it must stay at least 1. m_lastFirst is not recomputed
    // here; setting the page before the range lets SetRange count it.
    if (page < 1) return false;
    m_page = page;
    return true;
}

int32_t CRyn2DScrollbar::GetPageStart() const {
    // Rounds down to a whole page: position 37 with page 10 gives 30.
    return m_position - m_position % m_page;
}

int32_t CRyn2DScrollbar::GetPageEnd() const {
    // The end is exclusive and cut at the range: from start 30 with page 10 it is 40, or 35 when
    // the range is 35.
    return std::min(m_range, GetPageStart() + m_page);
}

int32_t CRyn2DScrollbar::SetLastFirst(int32_t n) {
    if (n < 0) n = 0;
    const int32_t limit = m_range - m_page;
    // When everything fits on one page the only possible first position is 0. Otherwise a larger
    // value is cut, such as 95 to 90 for range 100 and page 10, and the caller gets the stored
    // value back.
    m_lastFirst = limit > 0 ? std::min(n, limit) : 0;
    Layout();
    return m_lastFirst;
}

bool CRyn2DScrollbar::SetLimit(int32_t n) {
    if (n > GetWidth()) return false;
    m_limit = n;
    return true;
}

uint32_t CRyn2DScrollbar::SetThumbColor(uint32_t colour) {
    // Hands back the colour it replaces, so a caller can restore it later.
    return std::exchange(m_thumbColour, colour);
}

uint32_t CRyn2DScrollbar::SetFocusColor(uint32_t colour) {
    return std::exchange(m_focusColour, colour);
}

uint16_t CRyn2DScrollbar::SetColorWord(uint16_t word) {
    return std::exchange(m_colourWord, word);
}

void CRyn2DScrollbar::SetThumbSize(const Point3& size) {
    m_thumbSize = size;
    Layout();
}

void CRyn2DScrollbar::SetArrowSize(const Point3& size) {
    m_arrowSize = size;
    Layout();
}

void CRyn2DScrollbar::SetThumbTexture(int32_t number, int32_t piece) {
    TextureRect rect{};
    if (g_TextureList.GetPiece(number, piece, nullptr, &rect)) {
        m_thumbNumber = number;
        m_thumbPiece = piece;
        m_thumbTexture = g_TextureList.FindTexture(number);
        m_thumbSize = Point3{rect.width, rect.height, 0};
        // The bar is widened to fit the piece but never narrowed. The base SetSize is called
        // because the Layout at the end covers both changes.
        if (GetWidth() < rect.width) CDrawable::SetSize(Point3{rect.width, GetHeight(), m_size.z});
    } else {
        // An unknown piece brings back the plain thumb, as wide as the bar and 20 high.
        m_thumbNumber = m_thumbPiece = -1;
        m_thumbTexture = nullptr;
        m_thumbSize = Point3{GetWidth(), 20, 0};
    }
    Layout();
}

void CRyn2DScrollbar::SetArrowTextures(int32_t upNumber, int32_t upPiece, int32_t trackNumber,
                                       int32_t trackPiece, int32_t downNumber, int32_t downPiece) {
    const int32_t numbers[3] = {upNumber, trackNumber, downNumber};
    const int32_t pieces[3] = {upPiece, trackPiece, downPiece};
    TextureRect up{};
    // All or nothing: if one of the three pieces is missing, all are cleared and the arrows lose
    // their size. Only the upper arrow is measured, and the lower one shares its size.
    bool ok = g_TextureList.GetPiece(upNumber, upPiece, nullptr, &up);
    for (int32_t i = 1; ok && i < 3; ++i)
        ok = g_TextureList.GetPiece(numbers[i], pieces[i], nullptr, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
        m_texNumber[i] = ok ? numbers[i] : -1;
        m_texPiece[i] = ok ? pieces[i] : -1;
        m_texture[i] = ok ? g_TextureList.FindTexture(numbers[i]) : nullptr;
    }
    if (ok) {
        m_arrowSize = Point3{up.width, up.height, 0};
        if (GetWidth() < up.width) CDrawable::SetSize(Point3{up.width, GetHeight(), m_size.z});
    } else {
        m_arrowSize = Point3{};
    }
    Layout();
}

int32_t CRyn2DScrollbar::HitTestPart(POINT pt) {
    return HitTestPart(Point3{pt.x, pt.y, 0});
}

// Takes a point in the parent's coordinates and makes it relative to the bar. The thumb's edges
// count as thumb: at top 90 and height 20, rows 90 to 110 hit it, 89 is above and 111 below. Arrow
// areas are not told apart here and answer as above or below.
int32_t CRyn2DScrollbar::HitTestPart(const Point3& p) {
    if (!Contains(p)) return kScrollHitNone;
    const int32_t x = p.x - m_pos.x;
    const int32_t y = p.y - m_pos.y;
    const int32_t tx = m_thumbPos.x;
    const int32_t ty = m_thumbPos.y;
    const int32_t tw = m_thumbSize.x;
    const int32_t th = m_thumbSize.y;
    if (x < tx) return kScrollHitNone;
    if (x <= tx + tw && ty <= y && y <= ty + th) return kScrollHitThumb;
    if (!(tx < x && x < tx + tw)) return kScrollHitNone;
    if (ty + th < y && y < GetHeight()) return kScrollHitBelow;
    if (y < ty) return kScrollHitAbove;
    return kScrollHitNone;
}

bool CRyn2DScrollbar::InArea(const Point3& area, int32_t x, int32_t y) const {
    return x >= area.x && x < area.x + m_arrowSize.x && y >= area.y && y < area.y + m_arrowSize.y;
}

void CRyn2DScrollbar::OnMouseEvent(POINT pt, int32_t code) {
    CDrawable::OnMouseEvent(pt, code);
    const int32_t x = pt.x - m_pos.x;
    const int32_t y = pt.y - m_pos.y;
    // Worked out anew on every event, so a pointer that slides off a held arrow pauses the repeat,
    // and one that returns resumes it.
    m_arrowStep = InArea(m_upPos, x, y) ? -1 : InArea(m_downPos, x, y) ? 1 : 0;
    int32_t pos = m_position;
    if (code == kMouseLeftDown) {
        // Only the press that begins a drag has to hit the thumb. Later events go by m_dragging,
        // so the drag goes on when the pointer strays off it.
        if (HitTestPart(pt) == kScrollHitThumb && !m_dragging) {
            m_dragging = true;
            // The distance from the thumb's top to the pointer; subtracting it later turns a
            // pointer position back into a thumb top.
            m_anchor = Point3{x, y - m_thumbPos.y, 0};
        }
        if (m_dragging) {
            const int32_t span = GetHeight() - 2 * m_arrowSize.y;
            // A bar no higher than its arrows has no track to drag along.
            if (span > 0) pos = static_cast<int32_t>(int64_t(y - m_anchor.y) * m_range / span);
        }
        // The first step comes at once with the press. m_repeating then keeps further button-down
        // events from stepping again and leaves the rest to Update.
        if (m_arrowStep != 0 && !m_repeating) {
            m_repeating = true;
            pos += m_arrowStep;
            m_countdown = kFirstRepeatMs;
        }
    } else if (code == kMouseLeftUp) {
        // Paging happens on release, and only if the press began no drag or repeat; without this
        // test, letting go of an arrow would also turn a page.
        if (!m_dragging && !m_repeating) {
            const int32_t hit = HitTestPart(pt);
            if (hit == kScrollHitAbove) pos -= m_page;
            if (hit == kScrollHitBelow) pos += m_page;
        }
        m_dragging = false;
        m_repeating = false;
        m_arrowStep = 0;
        m_countdown = kFirstRepeatMs;
    }
    // std::clamp needs a lower bound that is not above the upper one.
    if (m_range < 0) return;
    // A page step past an end stops there: 95 + 10 becomes 100 in a range of 100.
    MoveTo(std::clamp(pos, 0, m_range));
}

void CRyn2DScrollbar::OnKey(UINT character, UINT repeat, UINT flags) {
    CDrawable::OnKey(character, repeat, flags);
    int32_t pos = m_position;
    // Reads the key table, not the character passed in, and Down wins when both keys are marked.
    // Bit 0 is cleared even if the step is then refused at an end; bit 1 stays and still counts as
    // pressed.
    if (g_KeyTable[VK_DOWN] & 3) {
        g_KeyTable[VK_DOWN] &= static_cast<uint8_t>(~1u);
        ++pos;
    } else if (g_KeyTable[VK_UP] & 3) {
        g_KeyTable[VK_UP] &= static_cast<uint8_t>(~1u);
        --pos;
    } else {
        return;
    }
    if (pos < 0 || pos > m_range) return;
    MoveTo(pos);
}

void CRyn2DScrollbar::Update() {
    if (!m_repeating || m_arrowStep == 0) return;
    // The lower bound keeps the result within 16 bits after a very long frame.
    m_countdown = static_cast<int16_t>(std::max(-30000, m_countdown - g_FrameClock.frameDelta));
    if (m_countdown >= 0) return;
    // At rate 10 the wait is 100. Starting from 100 with frames of 40 it runs 60, 20, -20 and
    // steps on the third. A call makes at most one step and drops the overshoot, and a rate below
    // 1 counts as 1 to avoid dividing by zero.
    m_countdown = static_cast<int16_t>(1000 / std::max<int16_t>(1, m_repeatRate));
    const int32_t pos = m_position + m_arrowStep;
    // At either end the step is skipped but the repeat stays on until the button is released.
    if (pos >= 0 && pos <= m_range) MoveTo(pos);
}

void CRyn2DScrollbar::Draw(int32_t dest, int32_t x, int32_t y, int32_t /*z*/) {
    if (!IsVisible()) return;
    const int32_t x0 = x + m_pos.x;
    const int32_t y0 = y + m_pos.y;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_GetConstantColor();

    // One missing texture is enough to draw the whole bar with lines, so the two styles never mix.
    const bool textured = m_texture[0] && m_texture[1] && m_texture[2] && m_thumbTexture;
    if (textured) {
        ryn_SetConstantColor(0xFFFFFFFF);
        // Checks the index against the texture's present list and selects the texture as the
        // drawing source. On false, that part is left undrawn.
        auto piece = [](CPackedTexture* t, int32_t index, TextureRect& r) {
            if (!t || index < 0 || index >= static_cast<int32_t>(t->rects.size())) return false;
            r = t->rects[size_t(index)];
            ryn_SetRenderSource(static_cast<int32_t>(t->texture));
            return true;
        };
        TextureRect r{};
        if (piece(m_texture[0], m_texPiece[0], r))
            ryn_DrawBitmapRect(r.x, r.y, x0 + m_upPos.x, y0 + m_upPos.y, r.width, r.height);
        if (piece(m_texture[1], m_texPiece[1], r)) {
            // One row more than the gap between the arrows: with height 200 and arrows of 20 it is
            // 161. The lower arrow, drawn afterwards, covers the extra row, and the thumb comes
            // last to lie on top of the track.
            const int32_t height = m_downPos.y - m_arrowSize.y - m_upPos.y + 1;
            if (height == r.height)
                ryn_DrawBitmapRect(r.x, r.y, x0 + m_trackPos.x, y0 + m_trackPos.y, r.width, r.height);
            else
                ryn_StretchBitmapRect(r.x, r.y, r.width, r.height, x0 + m_trackPos.x, y0 + m_trackPos.y,
                                      r.width, height);
        }
        if (piece(m_texture[2], m_texPiece[2], r))
            ryn_DrawBitmapRect(r.x, r.y, x0 + m_downPos.x, y0 + m_downPos.y, r.width, r.height);
        if (piece(m_thumbTexture, m_thumbPiece, r))
            ryn_DrawBitmapRect(r.x, r.y, x0 + m_thumbPos.x, y0 + m_thumbPos.y, r.width, r.height);
    } else {
        Line(kGrey, x0, y0, x0, y0 + h);
        Line(kGrey, x0, y0 + h, x0 + w, y0 + h);
        Line(kGrey, x0 + w, y0 + h, x0 + w, y0);
        Line(kGrey, x0, y0, x0 + w, y0);
        if (m_arrowSize.x > 0 && m_arrowSize.y > 0) {
            const int32_t xl = x0 + 1;
            const int32_t xr = x0 + w - 1;
            // The middle column, where the slanted sides of both arrows meet: for x0 = 0 and width
            // 20, xl is 1, xr is 19 and m is 10.
            const int32_t m = xl + (xr - xl) / 2;
            const int32_t yt = y0 + 1;
            const int32_t yb = y0 + h - 1;
            const int32_t a = m_arrowSize.y;
            Line(kGrey, xl, yt + a, xr, yt + a);
            Line(kGrey, xl, yt + a, m, yt);
            Line(kBlack, xr, yt + a, m, yt);
            Line(kGrey, xl, yb - a, xr, yb - a);
            Line(kBlack, xr, yb - a, m, yb);
            Line(kBlack, xl, yb - a, m, yb);
        }
        int32_t left = x0 + 1 + m_thumbPos.x;
        int32_t top = y0 + 1 + m_thumbPos.y;
        ryn_SetConstantColor(HasFocus() ? m_focusColour : m_thumbColour);
        ryn_FillSolidRect(left, top, m_thumbSize.x - 1, m_thumbSize.y);
        int32_t right = left + m_thumbSize.x - 1;
        int32_t bottom = top + m_thumbSize.y;
        // A thumb large enough gets its bevel one pixel inside the fill, leaving a rim of the
        // thumb colour; a tiny one has it on the edge.
        if (right - left > 4 && bottom - top > 4) {
            ++left;
            ++top;
            --right;
            --bottom;
        }
        // Grey on the left and top with black on the right and bottom makes the thumb look raised.
        Line(kGrey, left, top, left, bottom);
        Line(kBlack, left, bottom, right, bottom);
        Line(kBlack, right, top, right, bottom);
        Line(kGrey, left, top, right, top);
    }

    // The constant colour is shared drawing state, so the caller gets its own back.
    ryn_SetConstantColor(previousColour);
    if (previousDest) ryn_SetRenderDest(previousDest);
}
