/*
 * Draws a texture for the button's current visual state and then lets the base button draw over
 * it. Each of the four states keeps a texture, an ownership flag, an anchor and two alignments;
 * from these UpdateDrawPosition works out a stored position, which Draw only reads. Textures
 * loaded here are owned and freed here, while those handed in are borrowed. Separately, Composite
 * stretches a loaded source picture into a texture of its own, and the states do not use it unless
 * a caller sets it.
 */
#include "2DLib/DirectTextureBtn.h"

#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"

CDirectTextureBtn::CDirectTextureBtn() : CQuorlenButton("CDirectTextureBtn") {}

CDirectTextureBtn::~CDirectTextureBtn() {
    FreeOwnTextures();
}

CString CDirectTextureBtn::GetClassName() const {
    return CString("CDirectTextureBtn");
}

void CDirectTextureBtn::FreeOwnTextures() {
    for (int32_t s = 0; s < 4; ++s)
        ReleaseState(s);
    if (m_source != 0) ryn_FreeTexture(m_source);
    if (m_composite != 0) ryn_FreeTexture(m_composite);
    // Zeroed so that a second call finds nothing left to free.
    m_source = m_composite = 0;
}

void CDirectTextureBtn::Init() {
    CQuorlenButton::Init();
    for (int32_t s = 0; s < 4; ++s)
        ReleaseState(s);
}

// A borrowed texture is only forgotten, not freed. The state must already be checked, since it
// indexes the arrays directly.
void CDirectTextureBtn::ReleaseState(int32_t state) {
    if (m_owned[state] && m_textures[state] != 0) ryn_FreeTexture(m_textures[state]);
    m_textures[state] = 0;
    m_owned[state] = false;
    m_anchors[state] = Point3{};
    m_drawPositions[state] = Point3{};
    m_hAlign[state] = kAlignCentre;
    m_vAlign[state] = kAlignMiddle;
}

bool CDirectTextureBtn::LoadStateTexture(int32_t state, const char* file, uint32_t flags) {
    if (!ValidState(state) || !file) return false;
    // Loaded before the old texture is released, so a file that fails to load leaves the state's
    // texture, anchor and alignment as they were.
    const uint32_t texture = LoadArchiveTexture(file, flags);
    if (texture == 0) return false;
    ReleaseState(state);
    m_textures[state] = texture;
    m_owned[state] = true;
    // The release has just reset the placement, so callers set the anchor and alignment after
    // loading, not before.
    UpdateDrawPosition(state);
    return true;
}

bool CDirectTextureBtn::SetStateTexture(int32_t state, uint32_t texture) {
    if (!ValidState(state)) return false;
    // Setting the texture the state already owns must not free it.
    if (m_textures[state] == texture) m_owned[state] = false;
    // This also clears the ownership flag, so the handle stored next counts as borrowed and
    // ReleaseState will not free it.
    ReleaseState(state);
    m_textures[state] = texture;
    UpdateDrawPosition(state);
    Invalidate();
    return true;
}

bool CDirectTextureBtn::FreeStateTexture(int32_t state) {
    if (!ValidState(state)) return false;
    ReleaseState(state);
    return true;
}

uint32_t CDirectTextureBtn::GetStateTexture(int32_t state) const {
    return ValidState(state) ? m_textures[state] : 0;
}

bool CDirectTextureBtn::IsStateTextureOwned(int32_t state) const {
    return ValidState(state) && m_owned[state];
}

bool CDirectTextureBtn::SetHorizontalAlign(int32_t state, int32_t align) {
    // A refused alignment leaves the old one in force. The range test relies on the horizontal
    // values being consecutive, from left to centre.
    if (!ValidState(state) || align < kAlignLeft || align > kAlignCentre) return false;
    m_hAlign[state] = align;
    UpdateDrawPosition(state);
    return true;
}

bool CDirectTextureBtn::SetVerticalAlign(int32_t state, int32_t align) {
    if (!ValidState(state) || align < kAlignTop || align > kAlignMiddle) return false;
    m_vAlign[state] = align;
    UpdateDrawPosition(state);
    return true;
}

int32_t CDirectTextureBtn::GetHorizontalAlign(int32_t state) const {
    return ValidState(state) ? m_hAlign[state] : -1;
}

int32_t CDirectTextureBtn::GetVerticalAlign(int32_t state) const {
    return ValidState(state) ? m_vAlign[state] : -1;
}

bool CDirectTextureBtn::SetAnchor(int32_t state, int32_t x, int32_t y, int32_t z) {
    if (!ValidState(state)) return false;
    m_anchors[state] = Point3{x, y, z};
    UpdateDrawPosition(state);
    return true;
}

Point3 CDirectTextureBtn::GetAnchor(int32_t state) const {
    return m_anchors[ValidState(state) ? state : 0];
}

Point3 CDirectTextureBtn::GetDrawPosition(int32_t state) const {
    return m_drawPositions[ValidState(state) ? state : 0];
}

// Has to run after each change of a state's texture, anchor or alignment, or Draw would use a
// stale position. The state must be valid.
void CDirectTextureBtn::UpdateDrawPosition(int32_t state) {
    RynTextureInfo info{};
    // Without a known texture the size counts as 0 x 0, so the position is the anchor itself under
    // every alignment.
    if (m_textures[state] == 0 || !ryn_GetTextureInfo(m_textures[state], &info)) info = RynTextureInfo{};
    const Point3& a = m_anchors[state];
    Point3& p = m_drawPositions[state];
    p = a;
    // The anchor marks the texture's right edge, its centre or, by default, its left edge. With
    // the anchor at x = 50 and a width of 21, right gives 29, centre gives 40 (21 / 2 is 10) and
    // left gives 50.
    if (m_hAlign[state] == kAlignRight)
        p.x = a.x - info.width;
    else if (m_hAlign[state] == kAlignCentre)
        p.x = a.x - info.width / 2;
    if (m_vAlign[state] == kAlignBottom)
        p.y = a.y - info.height;
    else if (m_vAlign[state] == kAlignMiddle)
        p.y = a.y - info.height / 2;
}

void CDirectTextureBtn::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (IsVisible()) {
        const int32_t s = GetVisualState();
        // A visual state outside 0 to 3 yields texture 0, which also keeps the index into
        // m_drawPositions below in range.
        const uint32_t texture = ValidState(s) ? m_textures[s] : 0;
        RynTextureInfo info{};
        // A texture its owner has freed meanwhile is unknown to the library: nothing is drawn.
        if (texture != 0 && ryn_GetTextureInfo(texture, &info)) {
            // Colour, source and target are settings of the library shared by all drawing, so each
            // is saved here and put back after the blit.
            const uint32_t previousColour = ryn_SetConstantColor(0xffffffffu);
            const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
            const int32_t previousDest = ryn_SetRenderDest(dest);
            ryn_DrawBitmapRect(0, 0, x + m_pos.x + m_drawPositions[s].x, y + m_pos.y + m_drawPositions[s].y,
                               info.width, info.height);
            ryn_SetRenderDest(previousDest);
            ryn_SetRenderSource(previousSource);
            ryn_SetConstantColor(previousColour);
        }
    }
    // Runs even when the button is hidden or has no texture; coming last, it draws over the state
    // texture.
    CQuorlenButton::Draw(dest, x, y, z);
}

bool CDirectTextureBtn::LoadSource(const char* file, uint32_t flags) {
    if (!file) return false;
    const uint32_t texture = ryn_LoadMemoryTexture(file, flags);
    if (texture == 0) return false;
    // The old source goes only once the new one has loaded, so a failure keeps it. Composite
    // relies on this when it returns early.
    if (m_source != 0) ryn_FreeTexture(m_source);
    m_source = texture;
    return true;
}

uint32_t CDirectTextureBtn::Composite(const char* file, uint32_t flags, int32_t width, int32_t height) {
    if (!LoadSource(file, flags)) {
        ryn_MessageBox("The picture of a texture button could not be loaded.");
        return m_composite;
    }
    // The requested size is recorded before the texture exists, so it stays set even if the
    // creation below fails.
    SetCompositeSize(width, height);
    // The previous composite is freed here, so handles returned by earlier calls are no longer
    // valid, even if no new texture can be made.
    if (m_composite != 0) ryn_FreeTexture(m_composite);
    m_composite = width > 0 && height > 0 ? ryn_CreateMemoryTexture(width, height, flags) : 0;
    if (m_composite == 0) {
        // Nothing to draw into: drawing would go to whatever target 0 stands for.
        ryn_MessageBox("The texture of a texture button could not be created.");
        return 0;
    }
    RynTextureInfo info{};
    ryn_GetTextureInfo(m_source, &info);
    // The composite becomes the target only while the whole source is stretched over it; the
    // previous target, source and colour return afterwards.
    const int32_t previousDest = ryn_SetRenderDest(static_cast<int32_t>(m_composite));
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(m_source));
    const uint32_t previousColour = ryn_SetConstantColor(0xffffffffu);
    ryn_StretchBitmapRect(0, 0, info.width, info.height, 0, 0, width, height);
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderSource(previousSource);
    ryn_SetRenderDest(previousDest);
    return m_composite;
}
