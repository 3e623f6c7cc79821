#pragma once
// The iso objects of the town view: the shared look a LET file fills (strips of one sprite,
// its clips, winter textures and animation channels), the object interface every building
// and scenery class implements, the LET reader and the cache of the textures the looks use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CAnimPlayer;

// One rectangle of a texture.
struct IsoRect {
    uint16_t x = 0, y = 0, w = 0, h = 0;
};

// A clip: frames in one texture, placed relative to the sprite, with the header values its
// player reads.
class CAnimFrameSet {
public:
    virtual ~CAnimFrameSet() = default;
    virtual void Clear();

    // Reads a frame-set block body at `p` (after its type) up to `end`; false on a short or
    // malformed block (counts are checked against the bytes left). The texture defaults to
    // `defaultTexture` when the block names none.
    bool Read(const uint8_t*& p, const uint8_t* end, uint32_t defaultTexture, uint32_t snowFlag);
    // Skips one frame-set body; false when it does not fit.
    static bool Skip(const uint8_t*& p, const uint8_t* end);

    // Draws the part of `frame` that lies in strip `strip` (its left edge at x, bottom at y),
    // from `from` when given (the clip's light mask) instead of the clip's texture.
    void DrawFrameInStrip(int32_t x, int32_t y, const IsoRect& strip, uint32_t frame,
                          uint32_t from = 0) const;
    // The screen rectangle of `frame` placed for a strip.
    void FrameRect(int32_t x, int32_t y, const IsoRect& strip, uint32_t frame, int32_t out[4]) const;

    std::vector<IsoRect> frames;
    std::vector<int32_t> header;
    uint32_t texture = 0;
    std::string textureName;
    int16_t offX = 0;
    int16_t offY = 0;
};

// A channel: the clips of one block type (3 and above), in file order.
struct CAnimChannel {
    std::vector<CAnimFrameSet> clips;
};

inline constexpr int32_t kWinterVariants = 5;

// One loaded look.
class CIsoGraphic {
public:
    virtual ~CIsoGraphic() = default;
    void Clear();
    bool IsLoaded() const { return !strips.empty(); }
    // Shows winter variant `index` or the nearest loaded one below it.
    void SelectWinterVariant(int32_t index);
    // Scene rectangle (left, top, right, bottom) of the whole sprite drawn for strip i at the
    // reference point (x, y).
    void GetStripRect(int32_t x, int32_t y, int32_t i, int32_t out[4]) const;

    uint32_t fogMask = 0;
    uint32_t frameSet1Mask = 0;
    uint32_t texture = 0;     // current
    uint32_t mainTexture = 0; // winter variant 0
    std::vector<IsoRect> strips;
    bool hasFrameSet0 = false, hasFrameSet1 = false;
    CAnimFrameSet frameSet0;
    CAnimFrameSet frameSet1;
    std::vector<uint32_t> winter; // empty, or kWinterVariants entries
    uint16_t letIndex = 0;
    int16_t sprite[4] = {}; // source x, y, width, height
    uint8_t tilesW = 0;
    uint8_t tilesH = 0;
    uint8_t snow = 0;
    uint8_t typeCode = 0;
    std::vector<CAnimChannel> channels;
};

// The LET header fields the scene loader reads before it makes an object.
bool ReadLetIndex(const uint8_t* data, size_t size, uint16_t& index);
bool ReadLetType(const uint8_t* data, size_t size, uint32_t& type);
// The parameter values; false when the count does not fit the file.
bool ReadLetParams(const uint8_t* data, size_t size, std::vector<int32_t>& values);
// Reads a whole member of the data archives; false when it is missing or empty.
bool ReadIsoFile(const char* name, std::vector<uint8_t>& bytes);

class CIsoObject;

// The root of the iso classes: the LET reader with its two callbacks.
class CStdObj {
public:
    virtual ~CStdObj() = default;
    // Reads the class's parameters (the cursor is on the count); false refuses the file.
    virtual bool ReadParams(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g);
    // Reads a block of a type the base does not know (the cursor is on the type); false skips it.
    virtual bool ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g);
    // Parses a LET file image into g; false when it is refused (bad header, counts past the
    // end, a missing main texture, the class refusing its parameters).
    bool LoadLetBytes(const uint8_t* data, size_t size, CIsoGraphic& g);
    bool LoadLet(const char* fileName, CIsoGraphic& g);
};

// The interface of every iso object.
class CIsoObject : public CStdObj {
public:
    virtual void DrawStrip(int32_t x, int32_t y, int32_t strip);
    // The strip's part of the night's light layer: the strip drawn through the look's light
    // mask in the colour the view set; nothing without a mask.
    virtual void DrawStripMasked(int32_t x, int32_t y, int32_t strip);
    virtual void ReleaseGraphic();
    virtual void DrawTinted(int32_t x, int32_t y, uint32_t colour);
    virtual void Invalidate(int32_t x, int32_t y);
    virtual void InvalidateStrip(int32_t strip, int32_t x, int32_t y);
    virtual bool Load(const char* fileName);
    // One frame step of the part drawn at (x, y) (its players).
    virtual void Update(int32_t x, int32_t y, int32_t strip);
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    int32_t GetTilesW() const;
    int32_t GetTilesH() const;
    uint8_t GetTypeCode() const;
    uint16_t GetLetIndex() const;
    uint32_t GetTexture() const;
    virtual int32_t GetBuildPhase() const { return 0; }
    virtual void SetProgress(int32_t done, int32_t total, int32_t x, int32_t y, int32_t flag);
    virtual void SelectWinterVariant(int32_t index);
    virtual const CIsoGraphic* GetGraphic() const = 0;
    CIsoGraphic* GetGraphicMutable() const { return const_cast<CIsoGraphic*>(GetGraphic()); }
    virtual void CreatePlayers(const CIsoGraphic*) {}
    virtual void DestroyPlayers() {}
    virtual bool IsAnimating() const { return false; }
    virtual bool IsDimmed() const { return false; }
    // Draws the players' current frames inside a strip (buildings).
    virtual void DrawPlayers(int32_t, int32_t, int32_t) {}
    // What the building adds in the night's light layer after its lit windows (alpha a of
    // the light-layer colour, 0 by day).
    virtual void DrawLitPlayers(int32_t, int32_t, int32_t, int32_t) {}
    // Whether a pixel of strip `strip` at (px, py) relative to the strip's top-left is opaque.
    bool IsStripPixelOpaque(int32_t strip, int32_t px, int32_t py) const;

    // The object's exact class as the kept ground sorts it; the view finds it once (an object
    // never changes its class) instead of comparing type names for every cell every frame.
    enum class GroundKind : uint8_t { Unknown, Scenery, Shore, Monument, Water, Wall, Other };
    GroundKind CachedGroundKind() const { return m_groundKind.kind; }
    void CacheGroundKind(GroundKind kind) const { m_groundKind.kind = kind; }

private:
    // Not copied: a copy may be of another class (a slice), and finds its own.
    struct KindCache {
        GroundKind kind = GroundKind::Unknown;
        KindCache() = default;
        KindCache(const KindCache&) {}
        KindCache& operator=(const KindCache&) { return *this; }
    };
    mutable KindCache m_groundKind;
};

// ---- The texture cache ----

// Loads a texture once per name (names compared without regard to case); the snow flag of
// every look that asks is or-ed into the entry. False (null handle) when it cannot be loaded.
bool FindOrLoadIsoTexture(const char* name, uint32_t& out, uint32_t colourKey, uint32_t snowFlag);
void ReleaseIsoTextures();
// Loads the fog-map mask of the look's current texture into it; false (the old mask kept)
// when that texture has none.
bool ReloadFogMask(CIsoGraphic& g);
// Whitens palette entries 224..255 of the snow-flagged paletted textures by `amount`; 0
// restores the saved palettes.
void ApplySnowPalette(int32_t amount);
// The palette change of one texture's saved palette for a snow amount (entries 0..223 kept).
void SnowPalette(const uint32_t in[256], int32_t amount, uint32_t out[256]);
// Copies of the cached texture names, for tests.
size_t IsoTextureCount();

// ---- Player of the view's pixels ----

// A presentation-only generator with the C library generator's algorithm, so a town's
// decoration never draws from the game's own generators.
class CViewRandom {
public:
    void Seed(uint32_t seed) { m_state = seed; }
    int32_t Next() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int32_t>((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state = 1;
};
CViewRandom& ViewRandom();
