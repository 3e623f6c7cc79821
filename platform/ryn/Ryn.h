#pragma once
// The Ryn graphics library's interface: 180 entry points that the program binds by name at
// run time. This header only names their signatures (as function types `ryn_Xxx_t`), so that
// the library that defines them and the program that binds them agree on every argument.
//
// Conventions:
// - Handles (screens, textures, fonts, clippers, worlds, lights, meshes, archive
//   containers) are 32-bit values, 0 for none.
// - Render targets: -1 is the back buffer into which every frame is drawn, -3 the front
//   buffer that is presented; a positive target is a texture handle (drawing into a texture).
// - Colours are 32-bit ARGB (alpha in the top byte).
// - Rectangles hold left, top, right, bottom with right and bottom exclusive.
// - Results: non-zero (mostly 1) for success, 0 for failure; "-> previous" setters return
//   the value they replaced. Entry points this renderer does not support return 0.
//
// Files the library reads (through the archive container set by ryn_SetArchive; container 0
// is plain files):
// - Images are PNG (anything stb_image decodes). Texture flags word: bit 0 always, 0x2 use
//   the image's alpha, 0x4 colour key (pixels of the current colour key's RGB become
//   transparent), 0x10 filtering (an enlarging stretch interpolates between the four
//   nearest pixels), 0x8000 one-bit alpha (alpha below 128 becomes 0, the rest
//   255), bits 24-26 the texture's blend mode (RYN_BLEND_*  << 24).
// - Fonts are glyph images: one row of cells of cell width x cell height in glyph order,
//   white (or coloured) glyphs on a transparent ground. Text is drawn in the constant colour
//   times the glyph's colour. A proportional glyph's width runs from its leftmost to its
//   rightmost non-transparent column. A font whose image holds no visible pixel at all (a
//   blank stand-in for a missing image) and font handle 0 draw with the library's built-in
//   glyphs, so text always shows.
// - 3D objects are text files: a first line "rynobject 1", then lines of "radius R",
//   "position X Y Z" and "texture FILE" (the texture is drawn as a sprite of the object's
//   projected size, centred on its projected position).
#include <cstdint>

struct RynRect {
    int32_t left;
    int32_t top;
    int32_t right; // exclusive
    int32_t bottom;
};

struct RynDisplayMode {
    int32_t width;
    int32_t height;
    int32_t colourDepth;
};

struct RynTextureInfo {
    int32_t width;
    int32_t height;
    int32_t pitch; // bytes per row
    uint32_t flags;
};

// The pixels of a locked texture or buffer: ARGB32 rows, `pitch` bytes apart.
struct RynLockInfo {
    uint32_t* pixels;
    int32_t width;
    int32_t height;
    int32_t pitch;
};

// Where a glyph lies in its font's image and how far the pen moves after it.
struct RynCharInfo {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t advance;
};

// Blend modes: ryn_SetBlendMode values (0 = each texture's own mode, fills normal) and the
// texture flags' bits 24-26.
inline constexpr uint32_t RYN_BLEND_TEXTURE = 0;
inline constexpr uint32_t RYN_BLEND_NORMAL = 1;   // alpha blending
inline constexpr uint32_t RYN_BLEND_MULTIPLY = 2; // destination times source
inline constexpr uint32_t RYN_BLEND_ADD = 3;      // destination plus source, saturated
inline constexpr uint32_t RYN_BLEND_PSX = 4;      // the mean of destination and source
// Destination times twice the source, saturated: mid grey keeps the destination, lighter
// sources light it, darker ones shade it (a picture of light and shade laid over a scene).
inline constexpr uint32_t RYN_BLEND_MODULATE2X = 5;
inline constexpr uint32_t RYN_BLEND_LAST = RYN_BLEND_MODULATE2X;

// Texture flags (see above).
inline constexpr uint32_t RYN_TEX_ALPHA = 0x2;
inline constexpr uint32_t RYN_TEX_COLORKEY = 0x4;
inline constexpr uint32_t RYN_TEX_FILTER = 0x10;
inline constexpr uint32_t RYN_TEX_ALPHAMASK = 0x8000;

// Render targets.
inline constexpr int32_t RYN_BACK_BUFFER = -1;
inline constexpr int32_t RYN_FRONT_BUFFER = -3;

// ryn_Set2dClippingMode: 0 only the target's bounds, 1 the clip rectangle, 2 the active
// clipper's region within the clip rectangle. Clipping applies to the two buffers; drawing
// into a texture is limited to the texture, except in mode 3, which is mode 2 for textures
// too (a layer drawn again only where it changed).
inline constexpr int32_t RYN_CLIP_NONE = 0;
inline constexpr int32_t RYN_CLIP_RECT = 1;
inline constexpr int32_t RYN_CLIP_REGION = 2;
inline constexpr int32_t RYN_CLIP_LAYER = 3;

// ryn_SetTextMode: where x lies on the text.
inline constexpr int32_t RYN_TEXT_LEFT = 1;
inline constexpr int32_t RYN_TEXT_RIGHT = 2;
inline constexpr int32_t RYN_TEXT_CENTRE = 3;

// ryn_ClearBuffer: which buffers to clear.
inline constexpr int32_t RYN_CLEAR_COLOUR = 1;
inline constexpr int32_t RYN_CLEAR_DEPTH = 2;

// Object record flags.
inline constexpr uint32_t RYN_OBJECT_AXIS_ORDER = 0x7; // bits 0-2: axis order 0 to 5
inline constexpr uint32_t RYN_OBJECT_HIDDEN = 0x10;

// A 3D object of the library. The program reads and writes the fields below directly (angles,
// orientation, position, flags); the library fills the camera-space values in its 3D pass.
struct RynObject {
    RynObject* parent;       // null for a top-level object
    float angles[3];         // rotation about x, y and z in radians
    float orientation[3][4]; // rows of the orientation matrix (the fourth float unused)
    float packed[3][4];      // a second 3x3 block, for the packed-matrix copies
    float camera[3];         // camera-space x, y and depth, set by the 3D pass
    float position[3];
    uint32_t flags; // axis order, hidden
    float radius;
    // The library's own part.
    uint32_t texture; // sprite drawn for the object, 0 for none
    uint32_t world;
    uint32_t ownsTexture;
};

// The projection data (ryn_GetProjectionData): eight floats. P0 and P1 are the zoom in x and
// y, P2 the zoom in z, P4 and P5 the screen centre, P6 and P7 the near and far planes; a
// point (x, y, depth) in camera space shows at (P0 * x / depth + P4, P1 * y / depth + P5).
inline constexpr int32_t RYN_PROJECTION_COUNT = 8;

// The entry points, in binding order: X(result, name, parameters, arguments).
// clang-format off
#define RYN_ENTRY_POINTS(X) \
    /* Set-up, screens and lifetime */ \
    X(int32_t, ryn_InitHardware, (void), ()) \
    X(int32_t, ryn_InitHardware_vid, (void), ()) \
    X(uint32_t, ryn_InitScreen, (void* window, int32_t fullScreen, const char* adapter, const RynDisplayMode* mode), (window, fullScreen, adapter, mode)) \
    X(int32_t, ryn_DestroyActiveScreen, (void), ()) \
    X(int32_t, ryn_SwitchScreenMode, (const RynDisplayMode* mode), (mode)) \
    X(int32_t, ryn_SwitchActiveScreen, (uint32_t screen), (screen)) \
    X(int32_t, ryn_SetScreenDimensions, (int32_t x, int32_t y, int32_t width, int32_t height, float nearZ, float farZ), (x, y, width, height, nearZ, farZ)) \
    X(int32_t, ryn_CheckWindowSize, (void), ()) \
    X(int32_t, ryn_GetAdapterInfos, (void* infos, int32_t maxCount), (infos, maxCount)) \
    X(const char*, ryn_GetDllInfo, (void), ()) \
    X(int32_t, ryn_GetState, (void), ()) \
    X(void, ryn_CleanUp, (void), ()) \
    X(void, ryn_ShotDown, (void), ()) \
    X(void, ryn_Wait, (int32_t milliseconds), (milliseconds)) \
    X(int32_t, ryn_MessageBox, (const char* text), (text)) \
    X(uint32_t, ryn_SetArchive, (uint32_t container), (container)) \
    X(int32_t, ryn_GrabScreen, (int32_t format, int32_t flags), (format, flags)) \
    X(int32_t, ryn_GetCursorData, (void* data, int32_t size), (data, size)) \
    /* Buffers, blits and 2D drawing */ \
    X(int32_t, ryn_Flip, (int32_t flags), (flags)) \
    X(int32_t, ryn_SwapBuffer, (int32_t flags), (flags)) \
    X(int32_t, ryn_ClearBuffer, (int32_t buffers, uint32_t colour, float depth), (buffers, colour, depth)) \
    X(int32_t, ryn_OffscreenToFront, (void), ()) \
    X(int32_t, ryn_OffscreenToFront_RC, (const RynRect* rect), (rect)) \
    X(int32_t, ryn_Blt, (int32_t flags), (flags)) \
    X(int32_t, ryn_Blt_RC, (int32_t flags), (flags)) \
    X(int32_t, ryn_SetRenderDest, (int32_t target), (target)) \
    X(int32_t, ryn_SetRenderSource, (int32_t target), (target)) \
    X(int32_t, ryn_DrawBackdrop, (uint32_t texture), (texture)) \
    X(int32_t, ryn_DrawBitmapRect, (int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t width, int32_t height), (srcX, srcY, dstX, dstY, width, height)) \
    X(int32_t, ryn_DrawBitmapRectWithAlphaMask, (int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t width, int32_t height, uint32_t mask, int32_t maskX, int32_t maskY), (srcX, srcY, dstX, dstY, width, height, mask, maskX, maskY)) \
    X(int32_t, ryn_StretchBitmapRect, (int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight), (srcX, srcY, srcWidth, srcHeight, dstX, dstY, dstWidth, dstHeight)) \
    X(int32_t, ryn_FillSolidRect, (int32_t x, int32_t y, int32_t width, int32_t height), (x, y, width, height)) \
    X(int32_t, ryn_DrawLine, (float x1, float y1, float x2, float y2), (x1, y1, x2, y2)) \
    X(uint32_t, ryn_SetConstantColor, (uint32_t colour), (colour)) \
    X(uint32_t, ryn_GetConstantColor, (void), ()) \
    X(uint32_t, ryn_SetBlendMode, (uint32_t mode), (mode)) \
    X(uint32_t, ryn_SetColorKey, (uint32_t colour), (colour)) \
    X(uint32_t, ryn_GetColorKey, (void), ()) \
    X(int32_t, ryn_SetPolygonDrawMode, (int32_t mode), (mode)) \
    X(int32_t, ryn_2dPoly, (const void* vertices, int32_t count), (vertices, count)) \
    X(int32_t, ryn_2dPoly_COL, (const void* vertices, int32_t count), (vertices, count)) \
    X(int32_t, ryn_2dPoly_COLUV, (const void* vertices, int32_t count), (vertices, count)) \
    X(int32_t, ryn_2dPoly_UV, (const void* vertices, int32_t count), (vertices, count)) \
    X(int32_t, ryn_2dPoly_indexed_dw, (const void* vertices, int32_t vertexCount, const uint32_t* indices, int32_t indexCount), (vertices, vertexCount, indices, indexCount)) \
    X(int32_t, ryn_2dPoly_UV_indexed_dw, (const void* vertices, int32_t vertexCount, const uint32_t* indices, int32_t indexCount), (vertices, vertexCount, indices, indexCount)) \
    X(int32_t, ryn_2dPoly_COL_indexed_dw, (const void* vertices, int32_t vertexCount, const uint32_t* indices, int32_t indexCount), (vertices, vertexCount, indices, indexCount)) \
    X(int32_t, ryn_2dPoly_COLUV_indexed_dw, (const void* vertices, int32_t vertexCount, const uint32_t* indices, int32_t indexCount), (vertices, vertexCount, indices, indexCount)) \
    /* Clipping */ \
    X(uint32_t, ryn_CreateClipper, (void), ()) \
    X(uint32_t, ryn_GetRectClipper, (void), ()) \
    X(int32_t, ryn_CopyClipper, (uint32_t dest, uint32_t source), (dest, source)) \
    X(int32_t, ryn_FreeClipper, (uint32_t clipper), (clipper)) \
    X(int32_t, ryn_FreeRectClipper, (uint32_t clipper), (clipper)) \
    X(uint32_t, ryn_SetActiveClipper, (uint32_t clipper), (clipper)) \
    X(int32_t, ryn_GetActiveClipperInfo, (RynRect* bounds), (bounds)) \
    X(int32_t, ryn_ResetClipper, (void), ()) \
    X(int32_t, ryn_AddClipRect_4i, (int32_t left, int32_t top, int32_t right, int32_t bottom), (left, top, right, bottom)) \
    X(int32_t, ryn_AddClipRect_r, (const RynRect* rect), (rect)) \
    X(int32_t, ryn_SubClipRect_4i, (int32_t left, int32_t top, int32_t right, int32_t bottom), (left, top, right, bottom)) \
    X(int32_t, ryn_SubClipRect_r, (const RynRect* rect), (rect)) \
    X(int32_t, ryn_SetClipRect, (int32_t left, int32_t top, int32_t right, int32_t bottom), (left, top, right, bottom)) \
    X(int32_t, ryn_SetClipRect_4i, (int32_t left, int32_t top, int32_t right, int32_t bottom), (left, top, right, bottom)) \
    X(int32_t, ryn_SetClipRect_r, (const RynRect* rect), (rect)) \
    X(int32_t, ryn_GetClipRect_4i, (int32_t* left, int32_t* top, int32_t* right, int32_t* bottom), (left, top, right, bottom)) \
    X(int32_t, ryn_GetClipRect_r, (RynRect* rect), (rect)) \
    X(int32_t, ryn_IsRectInClippingRegion, (const RynRect* rect), (rect)) \
    X(int32_t, ryn_IsRectInClippingRegion_r, (const RynRect* rect), (rect)) \
    X(int32_t, ryn_IsRectInClippingRegion_4i, (int32_t left, int32_t top, int32_t right, int32_t bottom), (left, top, right, bottom)) \
    X(int32_t, ryn_Set2dClippingMode, (int32_t mode), (mode)) \
    X(int32_t, ryn_Get2dClippingMode, (void), ()) \
    /* Textures */ \
    X(uint32_t, ryn_LoadTexture, (const char* file, uint32_t flags), (file, flags)) \
    X(int32_t, ryn_ReLoadTexture, (uint32_t texture, const char* file, uint32_t flags), (texture, file, flags)) \
    X(int32_t, ryn_FreeTexture, (uint32_t texture), (texture)) \
    X(int32_t, ryn_FreeAllTextures, (void), ()) \
    X(uint32_t, ryn_LoadMemoryTexture, (const char* file, uint32_t flags), (file, flags)) \
    X(int32_t, ryn_ReLoadMemoryTexture, (uint32_t texture, const char* file, uint32_t flags), (texture, file, flags)) \
    X(uint32_t, ryn_CreateMemoryTexture, (int32_t width, int32_t height, uint32_t flags), (width, height, flags)) \
    X(int32_t, ryn_FreeMemoryTexture, (uint32_t texture), (texture)) \
    X(uint32_t, ryn_CreateHardwareTexture, (int32_t width, int32_t height, uint32_t flags), (width, height, flags)) \
    X(int32_t, ryn_FreeHardwareTexture, (uint32_t texture), (texture)) \
    X(uint32_t, ryn_CreateTexture, (int32_t width, int32_t height, uint32_t flags), (width, height, flags)) \
    X(uint32_t, ryn_CreateTextureStart, (int32_t width, int32_t height, uint32_t flags), (width, height, flags)) \
    X(int32_t, ryn_CreateTextureFinish, (uint32_t texture), (texture)) \
    X(uint32_t, ryn_LoadTextureFromMem, (const void* data, uint32_t size, uint32_t flags), (data, size, flags)) \
    X(uint32_t, ryn_LoadTextureImage, (const char* file, uint32_t flags), (file, flags)) \
    X(int32_t, ryn_FreeTextureImage, (uint32_t image), (image)) \
    X(uint32_t, ryn_GetTexture, (const char* file), (file)) \
    X(int32_t, ryn_SaveTexture, (uint32_t texture, const char* file), (texture, file)) \
    X(int32_t, ryn_GetTextureInfo, (uint32_t texture, RynTextureInfo* info), (texture, info)) \
    X(int32_t, ryn_LockTexture, (int32_t target, RynLockInfo* info), (target, info)) \
    X(int32_t, ryn_UnlockTexture, (int32_t target), (target)) \
    X(int32_t, ryn_PrefetchTexture, (uint32_t texture), (texture)) \
    X(int32_t, ryn_ChangePalette, (uint32_t texture, const uint32_t* palette), (texture, palette)) \
    X(uint32_t, ryn_ChangeTextureFlags, (uint32_t texture, uint32_t flags), (texture, flags)) \
    X(int32_t, ryn_SetTextureDetail, (int32_t detail), (detail)) \
    X(int32_t, ryn_SetMaxMipMapCount, (int32_t count), (count)) \
    X(int32_t, ryn_ReportUnfreedTextures, (void), ()) \
    X(int32_t, ryn_GetLocalTextureList, (uint32_t* textures, int32_t maxCount), (textures, maxCount)) \
    /* Text */ \
    X(uint32_t, ryn_SetFont, (uint32_t font), (font)) \
    X(int32_t, ryn_FreeFont, (uint32_t font), (font)) \
    X(int32_t, ryn_SetTextMode, (int32_t mode), (mode)) \
    X(int32_t, ryn_DrawText, (int32_t x, int32_t y, const char* text), (x, y, text)) \
    X(int32_t, ryn_DrawText_Rect, (int32_t x, int32_t y, const RynRect* clip, const char* text), (x, y, clip, text)) \
    X(int32_t, ryn_StrLen, (const char* text), (text)) \
    X(int32_t, ryn_GetCharInfo, (int32_t character, RynCharInfo* info), (character, info)) \
    X(int32_t, ryn_SetCharInfo, (int32_t character, const RynCharInfo* info), (character, info)) \
    X(int32_t, ryn_DrawHardwareText, (float x, float y, const char* text), (x, y, text)) \
    X(int32_t, ryn_SetHardwareTextScale, (float scale), (scale)) \
    X(uint32_t, ryn_MemoryFont_CreateFixed, (const char* glyphOrder, uint32_t texture, int32_t cellWidth, int32_t cellHeight, int32_t advance), (glyphOrder, texture, cellWidth, cellHeight, advance)) \
    X(uint32_t, ryn_MemoryFont_CreateKerning, (const char* glyphOrder, uint32_t texture, int32_t cellWidth, int32_t cellHeight, int32_t spacing, int32_t spaceWidth), (glyphOrder, texture, cellWidth, cellHeight, spacing, spaceWidth)) \
    X(uint32_t, ryn_MemoryFont_CreateProportional, (const char* glyphOrder, uint32_t texture, int32_t cellWidth, int32_t cellHeight, int32_t spacing, int32_t spaceWidth), (glyphOrder, texture, cellWidth, cellHeight, spacing, spaceWidth)) \
    /* 3D */ \
    X(int32_t, ryn_DrawKvarnMesh, (uint32_t mesh), (mesh)) \
    X(int32_t, ryn_FreeKvarnMesh, (uint32_t mesh), (mesh)) \
    X(uint32_t, ryn_LoadKvarnMesh, (const char* file, uint32_t flags), (file, flags)) \
    X(int32_t, ryn_DrawMesh, (uint32_t mesh), (mesh)) \
    X(int32_t, ryn_DrawIndexedTriangleListVB, (int32_t first, int32_t count), (first, count)) \
    X(int32_t, ryn_DrawTriangleListVB, (int32_t first, int32_t count), (first, count)) \
    X(int32_t, ryn_SetVertexBuffer_COLUV, (const void* vertices, int32_t count), (vertices, count)) \
    X(int32_t, ryn_SetIndexedVertexBuffer, (const void* vertices, int32_t vertexCount, const uint16_t* indices, int32_t indexCount), (vertices, vertexCount, indices, indexCount)) \
    X(int32_t, ryn_IsBBoxVisible, (const float* box), (box)) \
    X(int32_t, ryn_3dLine, (const float* from, const float* to), (from, to)) \
    X(int32_t, ryn_3dLine_COL, (const float* from, const float* to, uint32_t colour), (from, to, colour)) \
    X(int32_t, ryn_3dPoly, (const void* vertices, int32_t count), (vertices, count)) \
    X(int32_t, ryn_3dPoly_COL, (const void* vertices, int32_t count), (vertices, count)) \
    X(int32_t, ryn_3dPoly_COLUV, (const void* vertices, int32_t count), (vertices, count)) \
    X(int32_t, ryn_3dPoly_UV, (const void* vertices, int32_t count), (vertices, count)) \
    X(int32_t, ryn_3dPoly_indexed_dw, (const void* vertices, int32_t vertexCount, const uint32_t* indices, int32_t indexCount), (vertices, vertexCount, indices, indexCount)) \
    X(int32_t, ryn_3dPoly_COL_indexed_dw, (const void* vertices, int32_t vertexCount, const uint32_t* indices, int32_t indexCount), (vertices, vertexCount, indices, indexCount)) \
    X(int32_t, ryn_3dPoly_COLUV_indexed_dw, (const void* vertices, int32_t vertexCount, const uint32_t* indices, int32_t indexCount), (vertices, vertexCount, indices, indexCount)) \
    X(int32_t, ryn_3dPoly_UV_indexed_dw, (const void* vertices, int32_t vertexCount, const uint32_t* indices, int32_t indexCount), (vertices, vertexCount, indices, indexCount)) \
    X(int32_t, ryn_3dTrans_FromObject, (RynObject* object), (object)) \
    X(int32_t, ryn_3dTrans_LoadIdentityMatrix, (void), ()) \
    X(int32_t, ryn_3dTrans_LoadMatrix, (const float* matrix), (matrix)) \
    X(int32_t, ryn_3dTrans_SetPivotPoint, (float x, float y, float z), (x, y, z)) \
    X(int32_t, ryn_3dTrans_SetTranslation, (float x, float y, float z), (x, y, z)) \
    X(int32_t, ryn_3dTrans_SetLightMatrix, (const float* matrix), (matrix)) \
    X(int32_t, ryn_AddChildObject, (RynObject* parent, RynObject* child), (parent, child)) \
    X(uint32_t, ryn_AddDirectionalLight, (float x, float y, float z, uint32_t colour), (x, y, z, colour)) \
    X(RynObject*, ryn_AddNullObject, (void), ()) \
    X(uint32_t, ryn_AddPointLight, (float x, float y, float z, float range, uint32_t colour), (x, y, z, range, colour)) \
    X(int32_t, ryn_AddZObjectToObject, (RynObject* object, RynObject* zObject), (object, zObject)) \
    X(int32_t, ryn_RemoveZObject, (RynObject* zObject), (zObject)) \
    X(int32_t, ryn_Begin3D, (void), ()) \
    X(int32_t, ryn_CleanupSorttable, (void), ()) \
    X(RynObject*, ryn_CloneObject, (RynObject* object), (object)) \
    X(uint32_t, ryn_CreateWorld, (void), ()) \
    X(uint32_t, ryn_SetActiveWorld, (uint32_t world), (world)) \
    X(int32_t, ryn_FreeWorld, (uint32_t world), (world)) \
    X(int32_t, ryn_DisableSortFlags, (uint32_t flags), (flags)) \
    X(int32_t, ryn_DrawScene, (int32_t flags), (flags)) \
    X(int32_t, ryn_DrawSingleObject, (RynObject* object), (object)) \
    X(int32_t, ryn_EnableFog, (int32_t enable), (enable)) \
    X(int32_t, ryn_EnableSortFlags, (uint32_t flags), (flags)) \
    X(int32_t, ryn_EnableBackfaceCulling, (int32_t enable), (enable)) \
    X(int32_t, ryn_Finish3D, (void), ()) \
    X(const float*, ryn_GetProjectionData, (void), ()) \
    X(int32_t, ryn_InitSorttable, (int32_t size), (size)) \
    X(RynObject*, ryn_LoadObject, (const char* file, uint32_t flags), (file, flags)) \
    X(int32_t, ryn_FreeObject, (RynObject* object), (object)) \
    X(int32_t, ryn_FreeZObject, (RynObject* zObject), (zObject)) \
    X(int32_t, ryn_FreeAllObjects, (void), ()) \
    X(RynObject*, ryn_LoadZObject, (const char* file, uint32_t flags), (file, flags)) \
    X(int32_t, ryn_RecalcHirarchy, (RynObject* object), (object)) \
    X(int32_t, ryn_RemoveChildObject, (RynObject* parent, RynObject* child), (parent, child)) \
    X(int32_t, ryn_RemoveLight, (uint32_t light), (light)) \
    X(int32_t, ryn_RotatePointBuffer, (const float* points, float* out, int32_t count), (points, out, count)) \
    X(int32_t, ryn_SetConstantZVal, (float z), (z)) \
    X(int32_t, ryn_SetFogColor, (uint32_t colour), (colour)) \
    X(int32_t, ryn_SetFogExp, (float density), (density)) \
    X(int32_t, ryn_SetFogExp2, (float density), (density)) \
    X(int32_t, ryn_SetFogLinear, (float start, float end), (start, end)) \
    X(int32_t, ryn_SetLightColor, (uint32_t light, uint32_t colour), (light, colour)) \
    X(int32_t, ryn_SetLightColorAmbient, (uint32_t colour), (colour)) \
    X(int32_t, ryn_SetLightDirection, (uint32_t light, float x, float y, float z), (light, x, y, z)) \
    X(int32_t, ryn_SetLightPosition, (uint32_t light, float x, float y, float z), (light, x, y, z)) \
    X(int32_t, ryn_Set3DOrigin, (float x, float y), (x, y)) \
    X(int32_t, ryn_SetSortScaleValue, (float scale), (scale)) \
    X(int32_t, ryn_SetYAxis, (int32_t direction), (direction)) \
    X(int32_t, ryn_SetZBufferMode, (int32_t mode), (mode)) \
    X(int32_t, ryn_SetZWrite, (int32_t enable), (enable)) \
    X(int32_t, ryn_SetZoomFactor, (float x, float y, float z), (x, y, z))
// clang-format on

// One function type per entry point: ryn_FillSolidRect_t and so on.
#define RYN_DECLARE_TYPE(result, name, params, args) using name##_t = result params;
RYN_ENTRY_POINTS(RYN_DECLARE_TYPE)
#undef RYN_DECLARE_TYPE

#define RYN_COUNT_ONE(result, name, params, args) +1
inline constexpr int32_t RYN_ENTRY_POINT_COUNT = 0 RYN_ENTRY_POINTS(RYN_COUNT_ONE);
#undef RYN_COUNT_ONE
static_assert(RYN_ENTRY_POINT_COUNT == 180, "the library exports 180 entry points");
