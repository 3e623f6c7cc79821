#pragma once
// The tiled parchment behind every in-game dialog: a small map of background tiles chosen at
// random when the dialog opens, drawn tile by tile, in one of two styles (plain, or with
// side pieces). The look (textures, tile size, soft edge) is one style for the whole program.
// A dialog counts as open exactly while its tile map exists.
#include <cstdint>
#include <vector>

#include "2DLib/ParchmentBase.h"
#include "2DLib/TextureList.h"

class CPackedTexture;

inline constexpr uint8_t kDialogStylePlain = 0;
inline constexpr uint8_t kDialogStyleBordered = 1;

// The shared look of the dialogs, section "DialogBG%u".
struct DialogStyle {
    CPackedTexture* background = nullptr;
    CPackedTexture* shadowRight = nullptr;
    CPackedTexture* shadowBottom = nullptr;
    CPackedTexture* drawing = nullptr;
    TextureRect backgroundRect{0, 0, 0, 0};
    TextureRect shadowRightRect{0, 0, 0, 0};
    TextureRect shadowBottomRect{0, 0, 0, 0};
    TextureRect drawingRect{0, 0, 0, 0};
    int32_t alphaPixels = 0;
    int32_t tileSize = 0;
};
extern DialogStyle g_DialogStyle;
void ResetDialogStyle();

class CDialogBG : public CParchmentBase {
public:
    CDialogBG();
    explicit CDialogBG(const char* className);
    ~CDialogBG() override = default;

    CString GetClassName() const override;
    // Leaves the open list, redraws the area and frees the tile map.
    void Close() override;

    static bool LoadStyle(const char* file, int32_t number);

    // Sizes in pixels; remainders of a tile are dropped. The same style keeps the tiles
    // (only the height may change then); another style starts afresh.
    void BuildTileMap(int32_t width, int32_t height, uint8_t style);
    void ResizeTileMap(int32_t width, int32_t height);
    void FreeTileMap();
    // Origin: the parchment's top-left corner on the screen.
    void DrawBackground(const Point3& origin);
    void DrawShadow(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The part no one behind the parchment needs to redraw (its rim is semi-transparent).
    RECT GetOpaqueRect() const;
    // Cuts GetOpaqueRect out of the library's clipping region.
    void CutOpaqueRect() const;

    bool HasTileMap() const { return !m_tiles.empty(); }
    uint8_t GetStyle() const { return m_style; }
    int32_t GetTileColumns() const { return m_tileWidth; }
    int32_t GetTileRows() const { return m_tileHeight; }
    uint8_t GetTile(int32_t column, int32_t row) const;
    // Width of side piece 0 in the bordered style, else 0.
    int32_t SidePieceWidth() const;

protected:
    void MakeMiddleRow(uint8_t* row) const;

    uint8_t m_style = kDialogStylePlain;
    int32_t m_tileWidth = 0;
    int32_t m_tileHeight = 0;
    std::vector<uint8_t> m_tiles;
};
