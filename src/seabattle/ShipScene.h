#pragma once
// The common base of the places where ships move as actors (the sea battle, the harbour
// traffic): a table of actor slots threaded by index lists, and a collision world that keeps,
// for every registered box, which other boxes it overlaps, by sweep and prune over sorted end
// points. Every pair overlapping on both axes is reported to onCollision once per sweep in
// each order.
#include <cstdint>
#include <memory>
#include <vector>

class CShipActor;

constexpr uint16_t SCENE_NONE = 0xFFFF;
constexpr uint16_t COLL_MAX_OBJECTS = 32736;

class CShipScene {
public:
    CShipScene();
    virtual ~CShipScene();
    CShipScene(const CShipScene&) = delete;
    CShipScene& operator=(const CShipScene&) = delete;

    // Called by updateColl for each ordered pair of objects that overlap on both axes.
    virtual void onCollision(uint16_t objectA, uint16_t objectB);
    // The wind the scene's figures drift with (smoke); a scene of its own wind overrides it.
    virtual void GetWind(uint8_t& direction, uint8_t& strength);

    // Deletes every actor and frees the slot arrays and the collision world.
    void Clear();
    // Sizes the slot arrays for `count` actors, all of them empty and on the free list.
    void AllocateSlots(uint16_t count);
    bool RemoveActor(uint8_t slot);
    // Moves a slot out of the free list to the head of the actors' list (RemoveActor's reverse); the
    // caller then places its actor there.
    void TakeSlot(uint16_t slot);

    // Registers a box; 0xFFFF when the world cannot grow any further.
    uint16_t addObjectToColl(uint8_t kind, uint16_t owner, int16_t xLow, int16_t yLow, int16_t xHigh,
                             int16_t yHigh);
    void removeObjectFromColl(uint16_t object);
    void moveObjectInColl(uint16_t object, int16_t xLow, int16_t yLow, int16_t xHigh, int16_t yHigh);
    void updateColl();

    CShipActor* FindActorOfShip(uint16_t ship) const;
    CShipActor* GetActor(uint32_t slot) const { return slot < actors.size() ? actors[slot].get() : nullptr; }

    bool ObjectOverlapsX(uint16_t a, uint16_t b) const { return TestBit(xOverlap, a, b); }
    bool ObjectOverlapsY(uint16_t a, uint16_t b) const { return TestBit(yOverlap, a, b); }
    bool IsObjectInUse(uint16_t object) const;

    // Actor table.
    std::vector<std::unique_ptr<CShipActor>> actors;
    std::vector<uint16_t> prevSlot;
    std::vector<uint16_t> nextSlot;
    uint16_t firstActor = SCENE_NONE;
    uint16_t firstFree = SCENE_NONE;
    uint16_t actorCount = 0;
    uint16_t actorCapacity = 0;

    // Collision world.
    std::vector<uint8_t> collKind;
    std::vector<uint16_t> collOwner;
    uint16_t collFree = SCENE_NONE;
    std::vector<uint16_t> collNextFree;
    std::vector<int16_t> xEnds;
    std::vector<uint16_t> xNext;
    std::vector<uint16_t> xPrev;
    uint16_t xFirst = SCENE_NONE;
    std::vector<int16_t> yEnds;
    std::vector<uint16_t> yNext;
    std::vector<uint16_t> yPrev;
    uint16_t yFirst = SCENE_NONE;
    // Per block of 32 columns, one row of collCapacity words.
    std::vector<std::vector<uint32_t>> xOverlap;
    std::vector<std::vector<uint32_t>> yOverlap;
    std::vector<std::vector<uint32_t>> bothOverlap;
    uint16_t collEnd = 0;
    uint16_t collCapacity = 0;
    uint16_t endCapacity = 0;
    uint16_t blockCount = 0;

private:
    using Matrix = std::vector<std::vector<uint32_t>>;
    bool GrowCollision();
    static bool TestBit(const Matrix& m, uint16_t a, uint16_t b);
    static void SetPair(Matrix& m, uint16_t a, uint16_t b, bool on);
    static void Unlink(std::vector<uint16_t>& next, std::vector<uint16_t>& prev, uint16_t& first, uint16_t e);
    static void PushFront(std::vector<uint16_t>& next, std::vector<uint16_t>& prev, uint16_t& first,
                          uint16_t e);
    static void SortAxis(const std::vector<int16_t>& ends, std::vector<uint16_t>& next,
                         std::vector<uint16_t>& prev, uint16_t& first, Matrix& overlap);
};
