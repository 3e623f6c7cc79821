#pragma once
// A widget-set button that draws one texture per visual state under its normal look, each
// placed at an anchor point with its own alignment, plus a helper that stretches an image
// into a texture of a chosen size.
#include <cstdint>

#include "2DLib/QuorlenButton.h"

// Vertical alignments of a state texture (the horizontal ones are kAlignLeft .. kAlignCentre).
inline constexpr int32_t kAlignTop = 4;
inline constexpr int32_t kAlignBottom = 5;
inline constexpr int32_t kAlignMiddle = 6;

class CDirectTextureBtn : public CQuorlenButton {
public:
    CDirectTextureBtn();
    // Frees the textures the button loaded: owned state textures, the source and the
    // composite.
    ~CDirectTextureBtn() override;

    CString GetClassName() const override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // The button's Init, then every state texture freed.
    void Init() override;

    // States 0 to 3; other indexes are refused. Loading, setting or freeing a state
    // texture resets its anchor to (0, 0, 0) and its alignment to centre, middle.
    bool LoadStateTexture(int32_t state, const char* file, uint32_t flags);
    // The texture stays its owner's.
    bool SetStateTexture(int32_t state, uint32_t texture);
    bool FreeStateTexture(int32_t state);
    // 0 out of range.
    uint32_t GetStateTexture(int32_t state) const;
    bool IsStateTextureOwned(int32_t state) const;

    // 1 left, 2 right, 3 centre.
    bool SetHorizontalAlign(int32_t state, int32_t align);
    // 4 top, 5 bottom, 6 middle.
    bool SetVerticalAlign(int32_t state, int32_t align);
    // -1 out of range.
    int32_t GetHorizontalAlign(int32_t state) const;
    int32_t GetVerticalAlign(int32_t state) const;
    bool SetAnchor(int32_t state, int32_t x, int32_t y, int32_t z);
    // State 0's anchor for an index out of range.
    Point3 GetAnchor(int32_t state) const;
    // Where the state texture's top left goes, relative to the button.
    Point3 GetDrawPosition(int32_t state) const;

    // Loads the composite's source directly from the file system (not the archive).
    bool LoadSource(const char* file, uint32_t flags);
    // Loads `file` as the source and stretches it over a new width x height texture; the
    // result is the composite, 0 when it could not be created. A source that does not load
    // leaves everything as it was and answers the current composite.
    uint32_t Composite(const char* file, uint32_t flags, int32_t width, int32_t height);
    void SetCompositeSize(int32_t width, int32_t height) {
        m_compositeWidth = width;
        m_compositeHeight = height;
    }
    uint32_t GetCompositeTexture() const { return m_composite; }
    uint32_t GetSourceTexture() const { return m_source; }
    int32_t GetCompositeWidth() const { return m_compositeWidth; }
    int32_t GetCompositeHeight() const { return m_compositeHeight; }

private:
    static bool ValidState(int32_t state) { return state >= 0 && state < 4; }
    // Frees an owned texture of the state and resets its placement.
    void ReleaseState(int32_t state);
    void UpdateDrawPosition(int32_t state);
    void FreeOwnTextures();

    uint32_t m_composite = 0;
    uint32_t m_textures[4] = {0, 0, 0, 0};
    bool m_owned[4] = {false, false, false, false};
    Point3 m_anchors[4]{};
    Point3 m_drawPositions[4]{};
    int32_t m_hAlign[4] = {kAlignCentre, kAlignCentre, kAlignCentre, kAlignCentre};
    int32_t m_vAlign[4] = {kAlignMiddle, kAlignMiddle, kAlignMiddle, kAlignMiddle};
    int32_t m_compositeWidth = 0;
    int32_t m_compositeHeight = 0;
    uint32_t m_source = 0;
};
