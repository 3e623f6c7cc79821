/*
 * Builds a bitmap font from an ini section and a glyph image, then measures, draws and wraps text
 * with it. Load makes the texture first and the memory font over it; FreeFont drops them in the
 * opposite order. Measuring and drawing first select the font in the graphics library, where the
 * current font is shared, and do nothing while m_font is 0. WrapText rests on GetTextWidth alone.
 */
#include "RynFont.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FormatPositional.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/TextureList.h"
#include "Profile.h"

CRynFont* GetFont(int32_t number) {
    return number >= 0 && number < kFontCount ? &g_Fonts[number] : nullptr;
}

CRynFont::CRynFont() : CDrawable() {}

CRynFont::~CRynFont() {
    FreeFont();
}

CString CRynFont::GetClassName() const {
    return CString("CRynFont");
}

void CRynFont::FreeFont() {
    // Both handles are zeroed afterwards, so a second call, such as the destructor's after Free,
    // does not free them twice.
    if (m_font) ryn_FreeFont(m_font);
    if (m_texture) ryn_FreeMemoryTexture(m_texture);
    m_font = 0;
    m_texture = 0;
}

void CRynFont::Free() {
    Init();
    FreeFont();
    m_fontFile.clear();
    m_spacing = 0;
    m_loaded = false;
    SetID(-1);
}

bool CRynFont::Load(const char* file, int32_t number) {
    Free();
    const char* f = file ? file : "";
    // A fault in the section clears m_loaded but does not stop the load, so that a font is still
    // made if the library can make one. The result is false in that case.
    m_loaded = number >= 0;
    SetID(number);
    char section[64];
    FormatPositional(section, sizeof section, "Font%d", number);

    const std::string params = ini2d::GetString(section, "Params", "12 12 1", f);
    std::string fontValue;
    if (params.empty()) {
        m_loaded = false;
    } else {
        fontValue = ini2d::GetString(section, "Font", f, f);
        if (fontValue.empty()) m_loaded = false;
    }
    // The mask keeps the low byte: 260 becomes 4 and is taken, -1 becomes 255 and is refused. A
    // refused width leaves m_spaceWidth as it was, since Free does not touch it.
    const uint32_t space = static_cast<uint32_t>(g_IniCache.GetInt(section, "SpaceWidth", 4, f)) & 0xFF;
    if (space <= kMaxSpaceWidth) m_spaceWidth = static_cast<uint8_t>(space);

    // A width or height missing from Params stays 0 and fails the check below; a missing spacing
    // simply stays 0.
    int32_t cell[3] = {0, 0, 0};
    std::sscanf(params.c_str(), "%i %i %i", &cell[0], &cell[1], &cell[2]);
    // Cells are bounded: the blank stand-in image is a cell for every glyph wide.
    if (cell[0] < 1 || cell[1] < 1 || cell[0] > 256 || cell[1] > 256) {
        m_loaded = false;
        cell[0] = std::max(1, std::min(cell[0], 256));
        cell[1] = std::max(1, std::min(cell[1], 256));
    }
    m_spacing = cell[2];
    CDrawable::SetSize(Point3{cell[0], cell[1], 0});

    std::string image = fontValue;
    if (fontValue.find('"') != std::string::npos) {
        const std::vector<std::string> tokens = ini2d::SplitTokens(fontValue, true);
        image = tokens.empty() ? std::string() : tokens[0];
    }
    m_texture = image.empty() ? 0 : LoadArchiveTexture(image.c_str(), 3);
    if (m_texture) {
        m_fontFile = image;
    } else {
        m_texture = ryn_CreateMemoryTexture(kGlyphCount * cell[0], cell[1], 3);
        m_loaded = false;
    }

    std::string type = ini2d::GetString(section, "Type", "proportional", f);
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int kind = 0; // proportional
    for (int k = 0; k < 3; ++k) {
        static const char* const kTypes[3] = {"proportional", "kerning", "fixed"};
        // The name may stand anywhere in the value, and the first match in table order wins;
        // without a match the font is proportional.
        if (type.find(kTypes[k]) != std::string::npos) {
            kind = k;
            break;
        }
    }
    if (m_texture) {
        if (kind == 2)
            m_font = ryn_MemoryFont_CreateFixed(kGlyphOrder, m_texture, cell[0], cell[1], cell[0]);
        else if (kind == 1)
            m_font = ryn_MemoryFont_CreateKerning(kGlyphOrder, m_texture, cell[0], cell[1], m_spacing,
                                                  m_spaceWidth);
        else
            m_font = ryn_MemoryFont_CreateProportional(kGlyphOrder, m_texture, cell[0], cell[1], m_spacing,
                                                       m_spaceWidth);
    }
    return m_font != 0 && m_loaded;
}

bool CRynFont::Save(const char* file) {
    if (!m_loaded || !file) return false;
    char section[64];
    FormatPositional(section, sizeof section, "Font%d", GetID());
    char params[64];
    FormatPositional(params, sizeof params, "%d %d %d", m_size.x, m_size.y, m_spacing);
    if (!WritePrivateProfileStringA(section, "Params", params, file)) return false;
    return WritePrivateProfileStringA(section, "Font", m_fontFile.c_str(), file) != 0;
}

int32_t CRynFont::GetTextWidth(const char* text) const {
    if (!text || !*text || !m_font) return 0;
    ryn_SetFont(m_font);
    return ryn_StrLen(text);
}

void CRynFont::DrawText(int32_t dest, int32_t x, int32_t y, const char* text, int32_t textMode) const {
    if (!m_font || !dest || !text) return;
    const int32_t previous = ryn_SetRenderDest(dest);
    ryn_SetFont(m_font);
    ryn_SetTextMode(textMode);
    ryn_DrawText(x, y, text);
    if (previous) ryn_SetRenderDest(previous);
}

void CRynFont::DrawTextRect(int32_t dest, int32_t x, int32_t y, const RynRect& clip, const char* text,
                            int32_t textMode) const {
    if (!m_font || !dest || !text) return;
    const int32_t previous = ryn_SetRenderDest(dest);
    ryn_SetFont(m_font);
    ryn_SetTextMode(textMode);
    ryn_DrawText_Rect(x, y, &clip, text);
    if (previous) ryn_SetRenderDest(previous);
}

// Splits at blanks, tabs and line breaks, then puts as many words on a line as fit, so breaks
// already in a text that needs wrapping are lost. At 10 pixels a letter and maxWidth 50, "ab cd
// ef" becomes the lines "ab cd" and "ef", both ending in a line break. A text narrower than
// maxWidth is left as it is.
bool CRynFont::WrapText(std::string& text, int32_t maxWidth) const {
    if (text.empty()) return true;
    if (GetTextWidth(text) < maxWidth) return true;
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
            ++i;
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n')
            ++end;
        if (end > i) words.push_back(text.substr(i, end - i));
        i = end;
    }
    if (words.empty()) return true;
    if (GetTextWidth(words[0]) > maxWidth) return false;
    std::string out;
    std::string line;
    for (size_t w = 0; w < words.size(); ++w) {
        const std::string candidate = line + words[w];
        if (GetTextWidth(candidate) <= maxWidth) {
            line = candidate;
        } else {
            if (!line.empty()) line.pop_back(); // the blank after the last word
            out += line;
            out += '\n';
            // Taken without comparing its width, so a later word wider than maxWidth gets a line
            // of its own.
            line = words[w];
        }
        if (w + 1 < words.size()) line += ' ';
    }
    if (!line.empty()) {
        out += line;
        out += '\n';
    }
    text = out;
    return true;
}

bool CRynFont::SetSpacing(int32_t spacing) {
    if (!m_loaded || !m_texture || !m_font) return false;
    // The old font is gone before the new one is made. If that fails, m_font is 0, m_spacing keeps
    // its old value and later calls here return false.
    ryn_FreeFont(m_font);
    m_font =
        ryn_MemoryFont_CreateProportional(kGlyphOrder, m_texture, m_size.x, m_size.y, spacing, m_spaceWidth);
    if (m_font) m_spacing = spacing;
    return m_font != 0;
}

bool CRynFont::SetSpaceWidth(int32_t width) {
    if (width < 0 || width > kMaxSpaceWidth) return false;
    // Stored for the next font that SetSpacing makes; the present memory font is not rebuilt.
    m_spaceWidth = static_cast<uint8_t>(width);
    return true;
}
