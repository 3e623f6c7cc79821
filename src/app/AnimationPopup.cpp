/*
 * Shows a framed picture hanging on two chains, with frame animations playing over it and a panel
 * that can cover its lower part. Load reads sets of animations from an ini file, SelectSet picks
 * the current one, and animation indices count within that set. The start, hold and chain calls
 * only set flags; Update turns elapsed clock time into frame numbers and invalidates what changed,
 * and Draw paints from that state. m_pictureOnly and m_textAreaTop decide how much the panel
 * covers and, at detail level 2, whether the animations move at all.
 */
#include "app/AnimationPopup.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "commands/GameSettings.h"
#include "townview/LightningView.h"

CAnimationPopup::~CAnimationPopup() {
    ReleaseTextures();
}

// Unloads under the file name the list was loaded with, so it has to run before m_textureFile
// changes. The flag keeps a failed load or a second call from dropping a reference that was not
// taken.
void CAnimationPopup::ReleaseTextures() {
    if (m_texturesHeld) g_TextureList.Unload(m_textureFile.c_str(), kPopupTextureOwner);
    m_texturesHeld = false;
}

// Returns true even when the textures do not load; Draw then skips the pieces it cannot find. A
// null file leaves the present contents alone.
bool CAnimationPopup::Load(const char* file, int32_t /*number*/) {
    if (!file) return true;
    // A second load takes no second reference.
    ReleaseTextures();
    m_textureFile = file;
    m_texturesHeld = g_TextureList.Load(file, kPopupTextureOwner);
    const int32_t sets = std::clamp(g_IniCache.GetInt("Animation", "Anims", 0, file), 0, kPopupMaxSets);
    m_panelTexture = g_IniCache.GetInt("Animation", "BackTexID", 0, file);
    m_chainTexture = g_IniCache.GetInt("Animation", "KetteTexID", 0, file);
    m_frameTexture = g_IniCache.GetInt("Rahmen", "RahmenID", 0, file);
    // Replaces the sets, which ends running animations and makes pointers from Find invalid.
    m_sets.assign(static_cast<size_t>(sets), AnimSet{});
    for (int32_t s = 0; s < sets; ++s) {
        char section[32];
        std::snprintf(section, sizeof section, "Anim%i", s);
        AnimSet& set = m_sets[static_cast<size_t>(s)];
        set.background = g_IniCache.GetInt(section, "BGID", 0, file);
        const int32_t count =
            std::clamp(g_IniCache.GetInt(section, "Animations", 0, file), 0, kPopupMaxAnims);
        set.anims.assign(static_cast<size_t>(count), Anim{});
        for (int32_t a = 0; a < count; ++a) {
            char key[48];
            std::snprintf(key, sizeof key, "Anim%i", a);
            // The base key holds the texture number and the other values add a suffix to it:
            // Anim0, Anim0X, Anim0Time.
            const std::string base = key;
            Anim& anim = set.anims[static_cast<size_t>(a)];
            anim.texture = g_IniCache.GetInt(section, key, 0, file);
            anim.x = g_IniCache.GetInt(section, (base + "X").c_str(), 0, file);
            anim.y = g_IniCache.GetInt(section, (base + "Y").c_str(), 0, file);
            anim.time = g_IniCache.GetInt(section, (base + "Time").c_str(), 0, file);
            anim.frames = g_IniCache.GetInt(section, (base + "Frames").c_str(), 0, file);
            anim.sizeX = g_IniCache.GetInt(section, (base + "SizeX").c_str(), 0, file);
            anim.sizeY = g_IniCache.GetInt(section, (base + "SizeY").c_str(), 0, file);
        }
    }
    m_currentSet = 0;
    m_pictureOnly = 1;
    m_textAreaTop = 0;
    return true;
}

// Textures and running flags are kept. Update does nothing while hidden, and once shown again the
// frames follow from the start times, hidden time included.
void CAnimationPopup::Close() {
    SetVisible(false);
    Invalidate();
}

namespace {

uint32_t NowMs() {
    return g_FrameClock.frameTime;
}

int32_t Details() {
    return g_GameSettings.options[kGameDetailsOption];
}

// Number 0, the default for a missing ini key, means no texture.
bool Piece(int32_t number, int32_t index, uint32_t& texture, TextureRect& rect) {
    return number != 0 && g_TextureList.GetPiece(number, index, &texture, &rect) && texture != 0;
}

// Puts the library's colour and source back afterwards. Empty or negative sizes are dropped here,
// so callers may pass strips that came out as nothing.
void Blit(uint32_t texture, int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w, int32_t h,
          uint32_t colour = 0xFFFFFFFFu) {
    if (!texture || w <= 0 || h <= 0) return;
    const uint32_t previousColour = ryn_SetConstantColor(colour);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
    ryn_DrawBitmapRect(sx, sy, x, y, w, h);
    ryn_SetRenderSource(previousSource);
    ryn_SetConstantColor(previousColour);
}

} // namespace

// Draws the picture as four strips around the free rectangle, which is given in the same
// coordinates as x and y. A 100 by 80 picture at (10, 20) with free (30, 40, 70, 60) gives a 100
// by 20 top, a 20 by 20 left, a 40 by 20 right and a 100 by 40 bottom strip.
void DrawImageFramed(int32_t textureNumber, int32_t x, int32_t y, const RECT& free) {
    uint32_t texture = 0;
    TextureRect r{0, 0, 0, 0};
    if (!Piece(textureNumber, 0, texture, r)) return;
    if (free.right <= free.left || free.bottom <= free.top) {
        Blit(texture, r.x, r.y, x, y, r.width, r.height);
        return;
    }
    // The free rectangle in the picture's own coordinates, kept inside it.
    const int32_t l = std::clamp(free.left - x, 0, r.width), t = std::clamp(free.top - y, 0, r.height);
    // Clamping from l and t upwards keeps the strips from getting negative sizes; a free rectangle
    // wholly outside the picture leaves no hole.
    const int32_t rr = std::clamp(free.right - x, l, r.width), b = std::clamp(free.bottom - y, t, r.height);
    Blit(texture, r.x, r.y, x, y, r.width, t);
    Blit(texture, r.x, r.y + t, x, y + t, l, b - t);
    Blit(texture, r.x + rr, r.y + t, x + rr, y + t, r.width - rr, b - t);
    Blit(texture, r.x, r.y + b, x, y + b, r.width, r.height - b);
}

CAnimationPopup::Anim* CAnimationPopup::Find(int32_t anim) {
    if (m_currentSet < 0 || m_currentSet >= GetSetCount()) return nullptr;
    std::vector<Anim>& anims = m_sets[static_cast<size_t>(m_currentSet)].anims;
    if (anim < 0 || anim >= static_cast<int32_t>(anims.size())) return nullptr;
    return &anims[static_cast<size_t>(anim)];
}

// Uses the sizes from the ini file while Draw uses those of the texture piece, so SizeX and SizeY
// have to cover the largest frame.
void CAnimationPopup::InvalidateAnim(const Anim& a) {
    const int32_t x = m_pos.x + kPopupInset + a.x, y = m_pos.y + kPopupInset + a.y;
    g_ScreenList.InvalidateRect(RECT{x, y, x + a.sizeX, y + a.sizeY});
}

// The chains hang above m_pos, outside the popup's own rectangle, so their strip up to the top of
// the view is invalidated separately.
void CAnimationPopup::InvalidateChains() {
    const int32_t top = g_pLightningView ? g_pLightningView->GetY() : 0;
    if (m_pos.y > top) g_ScreenList.InvalidateRect(RECT{m_pos.x, top, m_pos.x + m_size.x, m_pos.y});
}

void CAnimationPopup::OpenCentered() {
    int32_t x = 0, y = 0;
    if (const CLightningView* view = g_pLightningView) {
        // Centres the picture area, not the frame: the popup's corner lies kPopupInset further up
        // and left.
        x = view->GetX() + (view->GetWidth() - kPopupAreaWidth) / 2 - kPopupInset;
        y = view->GetY() + (view->GetHeight() - kPopupAreaHeight) / 2 - kPopupInset;
        // A view lower than the picture: the picture starts at the view's top.
        y = std::max(y, view->GetY() - kPopupInset);
    }
    SetPosition(x, y, 100);
    m_pictureOnly = 1;
    m_free = RECT{0, 0, 0, 0};
    m_textAreaTop = 0;
    // Comes after SetPosition because the strip is computed from m_pos.
    InvalidateChains();
}

// Animations of the set left behind keep their running flags, but Update steps only the current
// set.
void CAnimationPopup::SelectSet(int32_t set) {
    if (set < 0 || set >= GetSetCount()) return;
    m_currentSet = set;
    m_pictureOnly = 1;
    SetVisible(true);
    Invalidate();
}

// A running animation is left as it is, ping-pong setting included. A fresh start clears hold and
// chain, so HoldAnim and ChainAnim have to be called after it.
void CAnimationPopup::StartAnim(int32_t anim, bool pingPong) {
    Anim* a = Find(anim);
    if (!a || a->running) return;
    a->frame = 0;
    a->start = NowMs();
    a->running = 1;
    a->hold = 0;
    a->chained = -1;
    a->pingPong = pingPong ? 1 : 0;
    a->forward = 1;
    SetVisible(true);
    InvalidateAnim(*a);
}

// Lets the animation finish instead of cutting it off: StepAnim stops it at the end of the pass,
// or for ping-pong at the end of the way back.
void CAnimationPopup::HoldAnim(int32_t anim) {
    if (Anim* a = Find(anim)) a->hold = 1;
}

void CAnimationPopup::StopAnim(int32_t anim) {
    Anim* a = Find(anim);
    if (!a || !a->running) return;
    a->running = 0;
    a->chained = -1;
    a->hold = 0;
    a->pingPong = 0;
    InvalidateAnim(*a);
}

// The next animation starts when this one's pass ends. It keeps its own hold and ping-pong flags,
// since StepAnim sets only its frame, start and running state.
void CAnimationPopup::ChainAnim(int32_t anim, int32_t next) {
    Anim* a = Find(anim);
    Anim* b = Find(next);
    if (!a || !b) return;
    a->chained = next;
    a->forward = 1;
    b->forward = 1;
}

// If the animation is already running it is not restarted, but it still ends with its present
// pass.
void CAnimationPopup::PlayOnce(int32_t anim) {
    StartAnim(anim, false);
    HoldAnim(anim);
}

bool CAnimationPopup::IsRunning(int32_t anim) const {
    if (m_currentSet < 0 || m_currentSet >= GetSetCount()) return false;
    const std::vector<Anim>& anims = m_sets[static_cast<size_t>(m_currentSet)].anims;
    return anim >= 0 && anim < static_cast<int32_t>(anims.size()) && anims[static_cast<size_t>(anim)].running;
}

void CAnimationPopup::CoverLowerPart() {
    m_pictureOnly = 0;
    Invalidate();
}

// The panel covers the picture from clearHeight down, with a fade above that row; 0 means no fade
// and covers from the top.
void CAnimationPopup::MarkClosed(uint16_t clearHeight) {
    m_pictureOnly = 0;
    m_textAreaTop = clearHeight;
    Invalidate();
}

// Level 3 and up animates in any case, level 2 only while the picture is uncovered, lower levels
// not at all.
bool CAnimationPopup::Animates() const {
    const int32_t d = Details();
    return d >= 3 || (d == 2 && m_textAreaTop == 0 && m_pictureOnly);
}

// Returns true when the animation's area needs drawing again, which includes its stopping, since
// Draw leaves out stopped animations. The frame comes from the elapsed time, not from counting
// calls, so slow updates skip frames.
bool CAnimationPopup::StepAnim(Anim& a, std::vector<Anim>& set, uint32_t now) {
    if (!a.running) return false;
    // The data gives the pass time; one shorter than the frame count has no step.
    const int32_t step = a.frames > 0 ? a.time / a.frames : 0;
    if (step <= 0) {
        a.running = 0;
        return false;
    }
    const int32_t before = a.frame;
    // The unsigned difference stays right when the clock wraps past its largest value.
    const int32_t elapsed = static_cast<int32_t>(now - a.start);
    // With time 1000 and 8 frames a step is 125; after 300 the forward frame is 2 and the backward
    // one 8 - 2 - 1 = 5.
    int32_t frame = a.forward ? elapsed / step : a.frames - elapsed / step - 1;
    const bool ended = frame >= a.frames || (a.pingPong && frame < 0);
    if (ended) {
        a.start = now;
        frame = 0;
        // A chain takes precedence over hold and ping-pong. With none of the three, frame 0 and
        // the new start time simply begin the next pass.
        if (a.chained >= 0 && a.chained < static_cast<int32_t>(set.size())) {
            Anim& next = set[static_cast<size_t>(a.chained)];
            next.frame = 0;
            next.start = now;
            next.running = 1;
            a.running = 0;
            a.chained = -1;
        } else if (a.hold && !(a.pingPong && a.forward)) {
            a.running = 0;
            a.hold = 0;
        } else if (a.pingPong) {
            // The new direction starts from the end it turned at, so the turn shows no jump.
            a.forward = a.forward ? 0 : 1;
            frame = a.forward ? 0 : a.frames - 1;
        }
    } else if (frame < 0) {
        frame = 0;
    }
    a.frame = frame;
    return a.frame != before || !a.running;
}

void CAnimationPopup::Update() {
    if (!IsVisible() || !Animates()) return;
    if (m_currentSet < 0 || m_currentSet >= GetSetCount()) return;
    std::vector<Anim>& anims = m_sets[static_cast<size_t>(m_currentSet)].anims;
    // One time for the whole round, so a chained animation starts at the very moment the other
    // ends. StepAnim may change other elements but does not resize the vector, so the loop stays
    // valid.
    const uint32_t now = NowMs();
    for (Anim& a : anims)
        if (a.running && StepAnim(a, anims, now)) InvalidateAnim(a);
}

void CAnimationPopup::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t /*z*/) {
    if (!IsVisible()) return;
    const int32_t x = m_pos.x + ox, y = m_pos.y + oy;
    const int32_t w = m_size.x, h = m_size.y;
    // The test reaches up to row 0 when the popup lies lower, because the chains are drawn above
    // its rectangle.
    if (!ryn_IsRectInClippingRegion_4i(x, std::min(y, 0), x + w, y + h)) return;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const int32_t px = x + kPopupInset, py = y + kPopupInset;
    if (m_currentSet >= 0 && m_currentSet < GetSetCount()) {
        const AnimSet& set = m_sets[static_cast<size_t>(m_currentSet)];
        DrawImageFramed(set.background, px, py, m_free);
        // Looser than Animates: at level 2 a covered picture still shows its running animations,
        // standing at their last frame.
        if (Details() > 1) {
            for (const Anim& a : set.anims) {
                uint32_t texture = 0;
                TextureRect r{0, 0, 0, 0};
                if (!a.running || a.frame < 0 || !Piece(a.texture, a.frame, texture, r)) continue;
                Blit(texture, r.x, r.y, px + a.x, py + a.y, r.width, r.height);
            }
        }
    }
    uint32_t panel = 0;
    TextureRect pr{0, 0, 0, 0};
    if (Piece(m_panelTexture, 0, panel, pr)) {
        const int32_t t = m_textAreaTop;
        const int32_t bandWidth = std::min(w - 26, pr.width);
        if (t != 0) {
            // Draws the 160 rows above t one by one, the colour's top byte rising from 0 to 159.
            // With t = 200 these are rows 40 to 199; with t = 100 the first 60 steps fall above
            // the panel and are skipped.
            for (int32_t i = 0; i < 160; ++i) {
                const int32_t row = t - 160 + i;
                if (row < 0 || row >= pr.height || py + row < y) continue;
                Blit(panel, pr.x, pr.y + row, px, py + row, bandWidth, 1,
                     (static_cast<uint32_t>(i) << 24) | 0xFFFFFFu);
            }
        }
        // The top byte 0xA0 is 160, so the panel carries on where the fade ends.
        if (!m_pictureOnly && t < pr.height) {
            const int32_t rows = std::min(h - t - 27, pr.height - t);
            Blit(panel, pr.x, pr.y + t, px, py + t, bandWidth, rows, 0xA0FFFFFFu);
        }
    }
    uint32_t chain = 0;
    TextureRect cr{0, 0, 0, 0};
    const int32_t viewTop = g_pLightningView ? g_pLightningView->GetY() + oy : oy;
    // The height check also keeps the loop below from running forever on an empty piece.
    if (Piece(m_chainTexture, 0, chain, cr) && cr.height > 0) {
        // Leaves one chain width free at either side: with w = 300 and a width of 20 the chains
        // start at x + 20 and x + 260.
        for (const int32_t cx : {x + cr.width, x + w - 2 * cr.width}) {
            // Stacks links upwards from the popup and cuts the topmost, keeping its lower part.
            // With y = 100, viewTop = 30 and height 40, a full link covers 60 to 100 and the lower
            // 30 rows of another cover 30 to 60.
            for (int32_t bottom = y; bottom > viewTop; bottom -= cr.height) {
                const int32_t piece = std::min(cr.height, bottom - viewTop);
                Blit(chain, cr.x, cr.y + cr.height - piece, cx, bottom - piece, cr.width, piece);
            }
        }
    }
    // The frame: top, bottom, left and right strips.
    uint32_t frame = 0;
    TextureRect fr{0, 0, 0, 0};
    // Drawn last, so the frame lies over the edges of the picture, panel and chains.
    if (Piece(m_frameTexture, 0, frame, fr)) Blit(frame, fr.x, fr.y, x, y, fr.width, fr.height);
    if (Piece(m_frameTexture, 1, frame, fr))
        Blit(frame, fr.x, fr.y, x, y + h - fr.height, fr.width, fr.height);
    if (Piece(m_frameTexture, 2, frame, fr)) Blit(frame, fr.x, fr.y, x, y + kPopupInset, fr.width, fr.height);
    if (Piece(m_frameTexture, 3, frame, fr))
        Blit(frame, fr.x, fr.y, x + w - fr.width, y + kPopupInset, fr.width, fr.height);
    ryn_SetRenderDest(previousDest);
}
