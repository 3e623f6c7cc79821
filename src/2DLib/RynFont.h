#pragma once
// A bitmap font of the graphics library: one glyph image cut into cells in the fixed glyph
// order, turned into a memory font. Six fonts form the global font table, addressed by
// font number 0 to 5 and loaded from "./scripts/fonts.ini" ("Font%d" sections).
// Interface text is code page 1252; the glyph order (GlyphOrder.h) fixes which letters exist.
#include <cstdint>
#include <string>

#include "2DLib/Drawable.h"
#include "2DLib/GlyphOrder.h"
#include "2DLib/GraphicsBinding.h"

inline constexpr int32_t kFontCount = 6;
inline constexpr uint8_t kMaxSpaceWidth = 50;

class CRynFont : public CDrawable {
public:
    CRynFont();
    ~CRynFont() override;

    CString GetClassName() const override;
    // Loads section "Font%d" (number). True only when complete; a font made over a blank
    // image (missing glyph image) still measures and draws, with the library's own glyphs.
    bool Load(const char* file, int32_t number) override;
    // Writes "Params" and "Font"; the result is that of the writes.
    bool Save(const char* file) override;
    void Free();

    uint32_t GetHandle() const { return m_font; }
    // Width in pixels, 0 for an empty text or no font.
    int32_t GetTextWidth(const char* text) const;
    int32_t GetTextWidth(const std::string& text) const { return GetTextWidth(text.c_str()); }
    void DrawText(int32_t dest, int32_t x, int32_t y, const char* text, int32_t textMode) const;
    void DrawTextRect(int32_t dest, int32_t x, int32_t y, const RynRect& clip, const char* text,
                      int32_t textMode) const;
    // Rewrites the text with line breaks so that each line fits; false (text unchanged) when
    // the first word alone is wider than maxWidth.
    bool WrapText(std::string& text, int32_t maxWidth) const;
    bool SetSpacing(int32_t spacing);
    bool SetSpaceWidth(int32_t width);
    int32_t GetSpacing() const { return m_spacing; }
    uint8_t GetSpaceWidth() const { return m_spaceWidth; }
    bool IsLoaded() const { return m_loaded; }
    uint32_t GetTexture() const { return m_texture; }
    const std::string& GetFontFile() const { return m_fontFile; }

private:
    void FreeFont();

    uint32_t m_texture = 0;
    uint32_t m_font = 0;
    std::string m_fontFile;
    int32_t m_spacing = 0;
    uint8_t m_spaceWidth = 0;
    bool m_loaded = false;
};

// The global font table.
extern CRynFont g_Fonts[kFontCount];

// The font of a number, null outside 0 to 5.
CRynFont* GetFont(int32_t number);
