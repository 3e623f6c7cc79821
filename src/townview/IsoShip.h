#pragma once
// A ship of the fleet in the town view (a harbour or a shown battle): its look by kind, damage
// and sails, bobbing on the water, its flag, its markers and its course arrow. The harbour
// traffic and the shown battle spawn it as type 13 and move it every frame.
#include <array>
#include <cstdint>
#include <vector>

#include "townview/Creature.h"
#include "townview/FlagOwner.h"

class CShipActor;

class CCourseArrow {
public:
    virtual ~CCourseArrow() = default;
    void SetLine(float fromX, float fromY, float toX, float toY);
    void Draw(int32_t sx, int32_t sy) const;
    // The bounding box in screen coordinates (scroll sx, sy), one pixel larger right and below.
    RECT Bounds(int32_t sx, int32_t sy) const;
    std::array<float, 14> points{};
};

// A marker sprite read from a ship file's trailer.
struct ShipMarkerSet {
    uint32_t texture = 0;
    std::vector<CreatureFrame> frames;
    std::vector<int32_t> values;
    bool Empty() const { return frames.empty(); }
};

class CIsoShip : public CFlagOwner, public CMultiCreature {
public:
    ~CIsoShip() override;
    void CoverFlag(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void DrawOverFlag(int32_t x, int32_t y, int32_t width, int32_t height) override;
    uint32_t FlagColour() const override { return nameColour; }

    void ReleaseAnimSet() override;
    void DrawInCell(uint8_t linkSlot) override;
    void DrawOverlayInCell(uint8_t linkSlot) override;
    bool Load(const char* fileName) override;
    bool Update() override;
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    void RemoveFromScene() override;
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    CCreatureVars* GetAnimSet() override { return &s_sets[setIndex % 80]; }
    bool ReadTrailer(LcrCursor& cursor) override;

    void MoveTo(int32_t x, int32_t y, uint8_t direction, uint8_t stage);
    void SyncCondition();
    void Select();
    void SetTrail(float fromX, float fromY, float toX, float toY, uint32_t fades);
    void DrawHull();
    void DrawMarkers();
    void DrawNameLabel();
    void DrawTrail();
    void GetSpriteRect(RECT& out);
    // The own ship's name label as drawn now, in screen coordinates; empty for another's ship.
    RECT NameLabelRect() const;
    void GetMastPoint(int32_t& x, int32_t& y);
    static void AnimateSelectionMarkers();
    static void SyncSelection();
    static CIsoShip* Head() { return s_head; }
    // The ship's square on the town map (window pixels) while the map is shown; empty otherwise.
    RECT TownMapMarker() const;
    // Redraws the square where it was (`old`) and where it is now.
    void InvalidateTownMapMarker(const RECT& old) const;

    // The tint of the hull at a condition level (0..4).
    static uint32_t GreyOf(uint8_t level);
    // Condition in percent as the look rule counts it: condition * 100 / max, minus 1 unless 0,
    // at most 99.
    static uint32_t ConditionPercent(int32_t condition, int32_t maxCondition);

    int32_t placedX = 0, placedY = 0;
    uint8_t setIndex = 0;
    CIsoShip* next = nullptr;
    uint32_t nameColour = 0xFFFFFFFF;
    uint16_t ship = 0xFFFF;
    uint8_t selection = 0;
    int32_t bobX = 0, bobY = 0;
    uint32_t nextUpdate = 0;
    uint8_t markerAlpha = 255;
    uint8_t conditionLevel = 4;
    uint8_t stateMarker = 0;
    // The ship's actor in the shown sea battle, or none; looked up again before every use, so
    // an actor the battle removed is never touched.
    CShipActor* battleActor = nullptr;
    CMultiCreature* flag = nullptr;
    uint32_t flagHandle = 0;
    CCourseArrow arrow;
    uint16_t arrowOpacity = 0;
    uint32_t nextFade = 0;
    uint32_t arrowFades = 0;

    static CCreatureVars s_sets[80];
    static int32_t s_labelHeight[4];
    static std::vector<POINT> s_mastPoints[4];
    static ShipMarkerSet s_markers[5];
    static uint8_t s_bounce;
    static bool s_bounceRising;
    static uint32_t s_nextBounce;

private:
    uint8_t Kind() const { return static_cast<uint8_t>(setIndex / 20); }
    uint8_t Look() const { return static_cast<uint8_t>(setIndex % 20 / 5); }
    // Where the ship is drawn: its position moved by the bob.
    CCreaturePlacement BobbedPlacement() const;
    void SpawnFlag();
    void DropFlag();
    void MoveFlag();
    RECT SelectionMarkerRect() const;
    RECT StateMarkerRect() const;
    RECT InfoBoxRect() const;
    // The name label, the markers and the info box as drawn now, in one rectangle.
    RECT MarkerRects() const;
    CShipActor* Actor();
    bool IsOwn() const;
    const ShipMarkerSet* StateMarkerSet();
    void DropWake();
    void DrawInfoBox();
    void ComputeNameColour();
    void UpdateStateMarker();
    static CIsoShip* s_head;
    static const uint16_t* s_lastSelection;
    std::vector<CreatureFrame> m_rawMast; // the mast points as read, until the frames are there
};
