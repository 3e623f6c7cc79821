#pragma once
// The iso object classes and their factory. Placed buildings share the looks their class
// keeps (one, a fixed table by look index, or a growing list of alternatives); scenery
// (ground tiles, shore, monuments, trees) owns its look and exists only as a loaded template
// that map cells name by LET index.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Window.h"
#include "townview/AnimPlayer.h"
#include "townview/BuildingEffects.h"
#include "townview/FlagOwner.h"
#include "townview/IsoObject.h"

class CCreature;

// The fire clips every burning building shares: anchors 0 and 1 use A, 2 and 3 use B. Header
// value 0 is the time per frame, 1 the first frame of the burning loop (before it: ignition).
extern CAnimFrameSet FireClipA;
extern CAnimFrameSet FireClipB;

// Construction and fire state of a placed building. done of total is how far it is built;
// the four anchor frames say whether it burns: -2 in all of them no effect, -1 the fire is
// out (the ruin stays dark), 0 and above the current frame of the fire clip at that anchor.
// The anchors are the first four header values of the look's frame set 1 (x in the high,
// y in the low 16 bits, relative to the frame set's offset; 0 none), whose first frame is
// the construction site.
class CBuildState {
public:
    virtual ~CBuildState() = default;

    // 0 complete and unharmed, 1 burning or being built, 2 both.
    int32_t GetBuildPhase() const;
    bool HasEffect() const { return anchorFrames[2] >= -1; }
    bool IsBurning() const { return anchorFrames[2] >= 0; }
    // Applies a report of the world (flag 1: damage of a total of 50); invalidates `object`
    // at (x, y) unless nothing changed.
    void SetProgress(int32_t done, int32_t total, int32_t x, int32_t y, int32_t flag, CIsoObject& object,
                     const CIsoGraphic* look);
    // Draws strip `strip` as a site, a rising or a burning building; false when the building
    // is drawn normally.
    bool Draw(const CIsoGraphic* look, int32_t strip, int32_t x, int32_t y) const;
    // The same for the night's light layer, through the site's and the look's light masks
    // and without the flames.
    bool DrawMasked(const CIsoGraphic* look, int32_t strip, int32_t x, int32_t y) const;
    // Steps the flames; false when the building steps its players normally.
    bool Update(int32_t x, int32_t y, int32_t strip, const CIsoGraphic* look);
    // Invalidates the flames of the four anchors for strip `strip` drawn at (x, y) (-1: the
    // anchor tile's strip).
    void InvalidateAnchors(const CIsoGraphic* look, int32_t x, int32_t y, int32_t strip = -1) const;
    // The built rows of the sprite.
    int32_t BuiltRows(const CIsoGraphic* look) const;

    uint16_t done = 0;
    uint16_t total = 0;
    uint32_t nextTime = 0;
    int8_t anchorFrames[4] = {-2, -2, -2, -2};

private:
    bool DrawAs(const CIsoGraphic* look, int32_t strip, int32_t x, int32_t y, bool masked) const;
};

// Where anchor i of a look stands relative to the sprite's top left; false for none.
bool GetFireAnchor(const CIsoGraphic& look, int32_t i, int32_t& x, int32_t& y);

class CIsoBuilding : public CIsoObject, public CBuildState {
public:
    ~CIsoBuilding() override;
    const CIsoGraphic* GetGraphic() const override;
    void CreatePlayers(const CIsoGraphic* g) override;
    void DestroyPlayers() override;
    bool Load(const char* fileName) override;
    void Update(int32_t x, int32_t y, int32_t strip) override;
    void DrawStrip(int32_t x, int32_t y, int32_t strip) override;
    void DrawStripMasked(int32_t x, int32_t y, int32_t strip) override;
    void DrawPlayers(int32_t x, int32_t y, int32_t strip) override;
    void Invalidate(int32_t x, int32_t y) override;
    int32_t GetBuildPhase() const override { return CBuildState::GetBuildPhase(); }
    void SetProgress(int32_t done, int32_t total, int32_t x, int32_t y, int32_t flag) override;
    bool IsAnimating() const override;
    bool IsDimmed() const override { return m_dimmable; }
    // Height of the sprite shown while being built: sprite height x done / total.
    int32_t GetBuiltHeight() const;

    // The look index into the class's table (255: none for variant buildings).
    uint8_t look = 0;
    // Business type whose work makes it animate; -1 the view's effects flag alone.
    int32_t workingBusiness = -1;
    // Whose it is and where it stands on the plot map (for the working test).
    uint8_t owner = 255;
    uint8_t plotX = 255, plotY = 255;

    // The class's looks, by type code; a class with one look keeps entry 0.
    std::vector<CIsoGraphic>* table = nullptr;
    // How many looks the table holds; the look index of a template is computed by Load.
    size_t tableSize = 1;
    // Computes the look of a template from its LET parameters; false refuses the file.
    virtual bool LoadLook(const std::vector<int32_t>& params, uint32_t& lookOut);
    void SetDimmable(bool dimmable) { m_dimmable = dimmable; }
    // The players of the look's channels (null for a silent channel).
    const std::vector<std::unique_ptr<CAnimPlayer>>& Players() const { return m_players; }

protected:
    bool m_dimmable = false;
    std::vector<std::unique_ptr<CAnimPlayer>> m_players;
};

// The houses: they read the shared fire clips and fall back to their first growth stage
// when they burn down.
class CHouse : public CIsoBuilding {
public:
    bool ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) override;
    void SetProgress(int32_t done, int32_t total, int32_t x, int32_t y, int32_t flag) override;
};

// The town gate: three parts two tiles apart along its wall; the outer parts rise in the
// first half of the building time, the middle one in the second.
//
// A gate that stands as a building of the town (the world names it so) keeps its building entry
// and its players: while the siege attacks it and the town has pitch, its channel pours pitch
// onto the attackers outside. Its first part drawn tinted (a placement preview) shows all three.
class CTownGate : public CIsoBuilding {
public:
    static constexpr uint32_t kType = 47;
    int32_t Part() const { return look % 3; }
    uint32_t Orientation() const { return look % 6 >= 3 ? 224 : 32; }
    void SetProgress(int32_t done, int32_t total, int32_t x, int32_t y, int32_t flag) override;
    void CreatePlayers(const CIsoGraphic* g) override;
    void Update(int32_t x, int32_t y, int32_t strip) override;
    void DrawTinted(int32_t x, int32_t y, uint32_t colour) override;
    void Invalidate(int32_t x, int32_t y) override;
    // The town's building entry of this gate, -1 none.
    int32_t Entry() const { return m_entry; }
    // The pouring channel's player, null without one.
    const CAnimPlayer* Pourer() const { return m_players.empty() ? nullptr : m_players[0].get(); }
    // Whether the siege pours pitch from this gate now.
    bool IsPouring() const;

    // The building entry of the gate whose parts are being placed, -1 none.
    static int32_t s_placingEntry;

private:
    // The screen offsets of parts 1 and 2 from part 0's position.
    void PartOffset(int32_t part, int32_t& dx, int32_t& dy) const;
    // Each part's look (2, 1, 0) as a gate of its own, with its offset from this one.
    void ForEachPart(const std::function<void(CTownGate&, int32_t, int32_t)>& fn) const;
    int32_t m_entry = -1;
};

// The market hall: its stalls and traders move while the town's buildings animate, and it is
// never heard (its type's sound list holds the fires' crackle).
class CMarketHall : public CIsoBuilding {
public:
    static constexpr uint32_t kType = 0;
    void Update(int32_t x, int32_t y, int32_t strip) override;
};

// The tavern and the harbour: at night their lanterns' players belong to the light layer,
// drawn over the darkened town, so that a lantern glows rather than being darkened.
class CTavern : public CIsoBuilding {
public:
    void DrawStripMasked(int32_t x, int32_t y, int32_t strip) override;
    void DrawPlayers(int32_t x, int32_t y, int32_t strip) override;
    void DrawLitPlayers(int32_t x, int32_t y, int32_t strip, int32_t alpha) override;
};
class CHarbour : public CTavern {};

// The shipyard: nothing moves on its slip while its first channel rests; at night its third
// channel (the forge's fire) is left to the light layer, which shows it undarkened.
class CShipyard : public CIsoBuilding {
public:
    void DrawStripMasked(int32_t x, int32_t y, int32_t strip) override;
    void DrawPlayers(int32_t x, int32_t y, int32_t strip) override;
    void DrawLitPlayers(int32_t x, int32_t y, int32_t strip, int32_t alpha) override;
};

// Classes whose looks grow as alternatives load (farms, apiary, vineyard).
class CIsoVariantBuilding : public CIsoBuilding {
public:
    const CIsoGraphic* GetGraphic() const override;
    bool LoadLook(const std::vector<int32_t>& params, uint32_t& lookOut) override;
    void PickVariant(uint32_t n, uint32_t mapCells);
};

// Scenery: owns its look.
class CIsoScenery : public CIsoObject {
public:
    const CIsoGraphic* GetGraphic() const override { return &m_graphic; }
    bool ReadParams(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) override;
    // The kind byte of a monument or the neighbour mask of a shore tile (the second
    // parameter), 0 when the file gives none.
    int32_t kind = 0;
    // How many parameters the class reads; a file with fewer is refused.
    int32_t needParams = 1;

protected:
    CIsoGraphic m_graphic;
};

class CShoreTile : public CIsoScenery {};
class CDenkmal : public CIsoScenery {};

// The grain and hemp farms: their fields grow a stage every growth period (the second LET
// parameter, in days) while the farm's business works, and lie bare while it does not. The
// field clips (block 3) are kept per class and look; the workers of look 0 come from its
// blocks 4 (the grain farm's sowing, the hemp farm's work) and 5 (the grain harvest).
class CFarm : public CIsoVariantBuilding {
public:
    bool Load(const char* fileName) override;
    bool ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) override;
    void CreatePlayers(const CIsoGraphic* g) override;
    void Update(int32_t x, int32_t y, int32_t strip) override;
    void DrawStrip(int32_t x, int32_t y, int32_t strip) override;
    void DrawPlayers(int32_t x, int32_t y, int32_t strip) override;
    const CAnimFrameSet* FieldClip() const;
    uint32_t GrowthDays() const;
    int8_t GetFieldStage() const { return m_field.stage; }
    bool IsHemp() const;
    // The worker clips of block 4 or 5 (look 0's), null when the class has none.
    const CAnimChannel* Workers(int32_t block) const;
    const CAnimPlayer& Worker() const { return m_worker; }

private:
    void StepGrain(const CAnimFrameSet& field, int32_t left, int32_t y, const IsoRect& s, bool working);
    void StepHemp(const CAnimFrameSet& field, int32_t left, int32_t y, const IsoRect& s, bool working);
    void InvalidateField(const CAnimFrameSet& field, int32_t left, int32_t y, const IsoRect& s) const;
    const CAnimChannel* ShownWorkers() const;
    BuildingEffects::FieldState m_field;
    CAnimPlayer m_worker{9};
};
void ClearFarmClips();

// A clip played by a script of its building rather than by a channel's player; clip 255 idle.
struct ClipTrack {
    uint8_t clip = 255;
    uint8_t frame = 0;
    uint8_t state = 2;
    uint32_t nextTime = 0;
    bool IsIdle() const { return clip == 255; }
    bool IsFinished() const { return state == 2; }
    void Start(uint8_t index, const CAnimFrameSet& c, uint32_t now);
};

// The fisherman's house: while its business works, its fisherman rows out on a fishing path
// off its shore and its two tracks (blocks 3 and 4: the nets and the boat at the jetty) run;
// when the business stops he is taken away and the tracks rest.
class CFishermanHouse : public CIsoBuilding {
public:
    void CreatePlayers(const CIsoGraphic* g) override;
    void Update(int32_t x, int32_t y, int32_t strip) override;
    void DrawPlayers(int32_t x, int32_t y, int32_t strip) override;
    // The creature slot of its fisherman, 0 none.
    uint16_t fisherman = 0;
    ClipTrack trackA, trackB;
};

// The iron smelter: the furnace (block 3: its burning clip 0 and its tapping clip 1), the
// smelter at work (block 4, a grouped channel whose clip 5 taps the furnace) and the glow
// (block 5) while the business works.
class CIronSmelter : public CIsoBuilding {
public:
    void CreatePlayers(const CIsoGraphic* g) override;
    void Update(int32_t x, int32_t y, int32_t strip) override;
    void DrawPlayers(int32_t x, int32_t y, int32_t strip) override;
    const CAnimPlayer& Worker() const { return m_worker; }
    ClipTrack furnace, glow;

private:
    CAnimPlayer m_worker{7};
};

// The sawmill: track A carries the logs in (clip 0) or out (clip 1), track B runs the saw:
// start (2), cutting (4, again and again), a pause (5) and coming to rest (3). The six clips
// are blocks 3, 4, 5, 8, 6 and 7 in clip order.
class CSawmill : public CIsoBuilding {
public:
    void CreatePlayers(const CIsoGraphic* g) override;
    void Update(int32_t x, int32_t y, int32_t strip) override;
    void DrawPlayers(int32_t x, int32_t y, int32_t strip) override;
    // Clip 0..5, null when the look has none.
    const CAnimFrameSet* Clip(int32_t index) const;
    ClipTrack trackA, trackB;
};

// A defence gun's tower: its flag flies in the owner tint of the town (the Lord Mayor's
// colour), and in a battle a right click on it shows a marker over the target for a moment.
// The flag is a figure; where it blows behind the pole the tower draws its pole again over it.
class CDefenceGun : public CIsoBuilding, public CFlagOwner {
public:
    static constexpr uint32_t kType = 41;
    ~CDefenceGun() override;
    bool ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) override;
    void SetProgress(int32_t done, int32_t total, int32_t x, int32_t y, int32_t flag) override;
    void CoverFlag(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void DrawOverFlag(int32_t x, int32_t y, int32_t width, int32_t height) override;
    uint32_t FlagColour() const override { return s_tint; }
    // The flag once more over the darkened town, in the owner tint with the light layer's
    // alpha, so that the colour still reads at night.
    void DrawLitFlag(int32_t alpha);
    // Placed with its anchor tile at screen position (x, y): it joins the guns and, complete,
    // raises its flag.
    void Place(int32_t x, int32_t y);
    // The marker over scene point (x, y) (not while it is built or burns).
    void ShowTargetMarker(int32_t x, int32_t y);
    void StepTargetMarker();
    void DrawTargetMarker(int32_t ox, int32_t oy) const;
    RECT TargetMarkerRect() const;
    const BuildingEffects::TargetMarker& Marker() const { return m_marker; }
    CCreature* FlagFigure() const;

    // The owner tint given to every gun; the guns placed in the view, in placing order.
    static void SetOwnerTint(uint32_t tint);
    static uint32_t OwnerTint() { return s_tint; }
    static const std::vector<CDefenceGun*>& All();
    static void ClearAll();
    static constexpr int32_t kMarkerW = 21, kMarkerH = 21;

private:
    // The flag's figure, (W - less) half tiles up the sprite from the anchor tile's corner.
    void RaiseFlag(int32_t x, int32_t y, int32_t less);
    void LowerFlag();
    // The tower's part at the flag's rectangle (relative to the flag) drawn again in `tint`.
    void DrawPoleOverFlag(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t tint);
    int32_t m_handle = 0;
    uint16_t m_flag = 0;
    int32_t m_screenX = 0, m_screenY = 0;
    BuildingEffects::TargetMarker m_marker;
    int32_t m_markerX = 0, m_markerY = 0;
    static uint32_t s_tint;
};

// The repair dock: a hull lies in it while the yard builds or repairs a ship or holds a convoy
// for repair, its carpenters work on it, and the more hands the dock has the more scaffolding
// stands.
class CRepairDock : public CIsoBuilding {
public:
    static constexpr uint32_t kType = 27;
    void Update(int32_t x, int32_t y, int32_t strip) override;
    void DrawPlayers(int32_t x, int32_t y, int32_t strip) override;
    bool IsBusy() const { return m_busy; }
    uint8_t ActivityFrame() const { return m_activity; }

private:
    bool m_busy = false;
    uint8_t m_activity = 0;
};

// The factory: the class of a type code, its look from the parameter word `p`. Scenery is
// made only while loading; outside loading it gives null and the caller reuses a template.
CIsoObject* CreateIsoObject(uint32_t type, uint32_t p, bool loading, uint8_t style = 2,
                            uint32_t mapCells = 0);
void DestroyIsoObject(CIsoObject*& object);
// Forgets every class's looks (the scene is released).
void ClearClassLooks();

// Helpers of the houses, the mine and the wall pieces.
uint8_t GetHouseSubVariant(const CIsoObject* house);
uint8_t GetHouseDirection(const CIsoObject* house);
uint8_t GetMineDirection(const CIsoObject* mine);
uint8_t GetLookIndex(const CIsoObject* object);
// The shape code of wall look index modulo 10.
inline constexpr uint8_t kWallShapes[10] = {0, 64, 128, 192, 32, 224, 33, 97, 161, 225};
// Whether a class with per-style looks has the look of `style` (else style 2 is used).
bool HasStyleLook(uint32_t type, uint8_t style);
bool IsGroundType(uint32_t type);
