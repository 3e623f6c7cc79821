#pragma once
// The figures of the town view: what every figure shares (a position with direction and
// phase, a shared animation set per class, the frame rule, the drawing-order key) and the
// intrusive chains through which the view finds the figures standing on each map cell.
//
// Positions are scene pixels in 16.16 fixed point; directions are bytes clockwise from north.
// A figure may be cut into vertical strips ("parts"), each chained into the cell under its own
// bottom centre so that wide figures sort against buildings strip by strip.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "2DLib/Drawable.h"

struct CreatureCell;
class CCreature;
using CMultiCreature = CCreature;

// One link of a cell chain: the next figure's slot (0 = end) and its link slot there.
struct CellLink {
    uint16_t next = 0;
    uint8_t slot = 0;
    uint8_t spare = 0;
};
static_assert(sizeof(CellLink) == 4);

// A frame (or overlay frame, or part strip): its source rectangle and its top-left relative
// to the figure's anchor.
struct CreatureFrame {
    uint16_t sx = 0, sy = 0, w = 0, h = 0;
    int16_t dx = 0, dy = 0;
};
static_assert(sizeof(CreatureFrame) == 12);

struct CreaturePartList {
    uint32_t base = 0;
    std::vector<CreatureFrame> parts;
};

struct CreatureSequence {
    uint32_t first = 0, last = 0, number = 0;
};

// The animation set shared by the figures of a class (or of one variant of it).
class CCreatureVars {
public:
    CCreatureVars() = default;
    CCreatureVars(const CCreatureVars&) = default;
    CCreatureVars& operator=(const CCreatureVars&) = default;
    CCreatureVars(CCreatureVars&&) = default;
    CCreatureVars& operator=(CCreatureVars&&) = default;
    virtual ~CCreatureVars() { Release(); }
    // Empties the tables; the textures stay in the cache.
    void Release();
    // Whether direction d has frames (a set without them is never drawn).
    bool HasFrames(uint32_t d) const { return d < frameCounts.size() && frameCounts[d] > 0; }
    bool IsLoaded() const { return directions > 0 && frames.size() == directions; }

    int32_t parameter = 0;
    int32_t type = 0;
    uint32_t speed = 0;
    uint32_t period = 1;
    uint32_t directions = 0;
    std::vector<std::vector<CreatureFrame>> frames;
    std::vector<std::vector<CreatureFrame>> overlay; // empty, or one table per direction
    std::vector<uint32_t> frameCounts;
    std::vector<std::vector<CreaturePartList>> parts; // empty without the parts flag
    std::vector<CreatureSequence> sequences;
    uint8_t partsFlag = 0;
    uint32_t texture = 0;
    uint32_t overlayTexture = 0;
    uint32_t largestParts = 0;
    // The class block's values as read (families that need them take them from here).
    std::vector<uint32_t> classBlock;
};

// One set per loaded file of a class with variants.
class CCreatureVarsList {
public:
    virtual ~CCreatureVarsList() { Clear(); }
    // Appends a new empty set; answers the new count.
    uint32_t AddSet();
    void Clear();
    uint32_t Count() const { return static_cast<uint32_t>(sets.size()); }
    CCreatureVars* Get(uint32_t i) const { return i < sets.size() ? sets[i] : nullptr; }

    std::vector<CCreatureVars*> sets;
};

// A bounded read position in a file image.
struct LcrCursor {
    const uint8_t* p = nullptr;
    const uint8_t* end = nullptr;
    bool Read32(uint32_t& v);
    bool ReadI32(int32_t& v);
    bool Skip(size_t n);
    size_t Left() const { return static_cast<size_t>(end - p); }
};

class CCellLinks {
public:
    virtual ~CCellLinks() = default;
    // At least `count` links; links that are chained in a cell keep their place in it.
    void AllocLinks(uint32_t count);
    void AllocLinksForSet(const CCreatureVars* set);
    std::vector<CellLink> links;
    // For each link the cell (row * columns + column) whose chain holds it, or -1: a link is in
    // at most one chain, once.
    std::vector<int32_t> chainedIn;
};

class CCreaturePlacement {
public:
    virtual ~CCreaturePlacement() = default;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t direction = 96;
    uint8_t phase = 0;
    int16_t index = 0;
    uint8_t overlayPending = 1;

    int32_t IntX() const { return x >> 16; }
    int32_t IntY() const { return y >> 16; }
};

// The loader callbacks of LoadCreatureAnimation.
class CCreatureLoader {
public:
    virtual ~CCreatureLoader() = default;
    // Must leave the cursor behind the class block (the count and its values).
    virtual bool ReadClassBlock(LcrCursor& cursor, CCreatureVars& set);
    // Reads (by default skips) one trailer record.
    virtual bool ReadTrailer(LcrCursor& cursor);
};

// The base of every figure (the view's spawn operation hands these out).
class CCreature : public CCellLinks, public CCreaturePlacement, public CCreatureLoader {
public:
    ~CCreature() override = default;
    virtual void ReleaseAnimSet();
    virtual void DrawInCell(uint8_t linkSlot);
    virtual void DrawOverlayInCell(uint8_t linkSlot);
    virtual bool Load(const char* fileName);
    virtual bool Update() = 0;
    virtual bool IsOnScreen();
    virtual void Invalidate();
    virtual uint8_t GetType();
    virtual uint32_t GetTexture();
    virtual const CreatureFrame* GetFrame(uint8_t linkSlot);
    virtual void GetPosition(POINT& out);
    virtual uint32_t GetDepthKey();
    virtual int32_t GetHeight();
    virtual bool IsOwnedByArray() { return true; }
    virtual bool IsPickable() { return true; }
    virtual void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) = 0;
    virtual void RemoveFromScene() {}
    virtual void SetPosition(int32_t x, int32_t y, uint8_t direction) = 0;
    virtual CCreatureVars* GetAnimSet() = 0;

    // Chain walking.
    CMultiCreature* GetNextInCell(uint8_t& linkSlot) const;
    bool HasNextInCell(uint8_t linkSlot) const;
    void DrawNextInCell(uint8_t linkSlot);
    void DrawNextOverlayInCell(uint8_t linkSlot);
};

// ---- Free operations on a set and a placement ----

// Direction index of byte d among n directions (n a power of two).
uint32_t DirectionIndex(uint8_t d, uint32_t n);
// The current frame, overlay frame and part list; none when the direction has no frame there.
const CreatureFrame* CurrentFrame(const CCreatureVars* set, const CCreaturePlacement& pl);
const CreatureFrame* CurrentOverlay(const CCreatureVars* set, const CCreaturePlacement& pl);
const CreaturePartList* CurrentParts(const CCreatureVars* set, const CCreaturePlacement& pl);

// Where a figure drawn away from its anchor is linked and invalidated: its frame and overlay
// rectangles shifted to where they are drawn, its cells (and depth key) taken from the anchor
// shifted by the anchor offset. All offsets in whole pixels from the placement's anchor.
struct CreatureOffsets {
    int32_t frameDx = 0, frameDy = 0;
    int32_t overlayDx = 0, overlayDy = 0;
    int32_t anchorDx = 0, anchorDy = 0;
};
bool GetCreatureRects(RECT* frameRect, RECT* overlayRect, const CCreatureVars* set,
                      const CCreaturePlacement& pl, const CreatureOffsets& offsets = {});
void GetCreatureBounds(RECT& out, const CCreatureVars* set, const CCreaturePlacement& pl);
void InvalidateCreature(const RECT* extra, const CCreatureVars* set, const CCreaturePlacement& pl);
bool IsCreatureOnScreen(const CCreatureVars* set, const CCreaturePlacement& pl);
void DrawCreatureFrame(const CCreatureVars* set, const CCreaturePlacement& pl);
void DrawCreatureOverlay(const CCreatureVars* set, CCreaturePlacement& pl);
// Draws part strip `part` of the current frame (multi-part classes).
void DrawCreaturePart(const CCreatureVars* set, const CCreaturePlacement& pl, uint32_t part);
void BeginCreatureMove(const CCreatureVars* set, CMultiCreature& c, RECT* rect,
                       const CreatureOffsets& o = {});
void EndCreatureMove(const CCreatureVars* set, CMultiCreature& c, const RECT* rect,
                     const CreatureOffsets& o = {});
void UnlinkCreatureParts(const CCreatureVars* set, CMultiCreature& c, int32_t anchorDx = 0,
                         int32_t anchorDy = 0);
void LinkCreatureParts(const CCreatureVars* set, CMultiCreature& c, int32_t anchorDx = 0,
                       int32_t anchorDy = 0);
uint32_t GetDepthKeyOf(const CCreatureVars* set, const CCreaturePlacement& pl);
int32_t GetHeightOf(const CCreatureVars* set);

// Chain operations on one cell entry of the view's creature grid.
void InsertCreatureInCell(CreatureCell& cell, uint16_t index, uint8_t linkSlot);
void RemoveCreatureFromCell(CreatureCell& cell, uint16_t index, uint8_t linkSlot);

// The figure in slot `index` of the shown view's creature array, or none.
CMultiCreature* CreatureAt(uint16_t index);

// A chain walk never takes more steps than this: no cell holds that many figure strips.
inline constexpr uint32_t kMaxChainSteps = 4096;
// Draws a cell's chain from its head (main or overlay pass), at most kMaxChainSteps figures;
// a chain that goes on beyond is reported and cut there.
void DrawCellChain(CMultiCreature* head, uint8_t linkSlot, bool overlay);
// How many looping chains the drawing passes found and cut since the start.
uint32_t CutChainCount();

// The union of two rectangles; an empty one counts as absent.
RECT UnionRect(const RECT& a, const RECT& b);
