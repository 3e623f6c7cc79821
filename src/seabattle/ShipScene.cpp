/*
 * Keeps the actors of a scene in slots and finds which collision boxes overlap. Slots are threaded
 * on two doubly linked lists, one for used and one for free. Each box has a low and a high end on
 * both axes, and the ends stand in one linked list per axis. Adding or moving a box only records
 * its ends; updateColl then sorts the lists, updates the overlap bits as ends pass each other, and
 * reports pairs that overlap on both axes through onCollision.
 */
#include "seabattle/ShipScene.h"

#include "seabattle/BattleTable.h"
#include "seabattle/ShipActor.h"

CShipScene::CShipScene() = default;

CShipScene::~CShipScene() {
    Clear();
}

void CShipScene::onCollision(uint16_t, uint16_t) {}

void CShipScene::Clear() {
    // The actors are destroyed while the vector still has its full size; only then are the slots
    // dropped.
    for (auto& a : actors)
        a.reset();
    actors.clear();
    prevSlot.clear();
    nextSlot.clear();
    firstActor = firstFree = SCENE_NONE;
    actorCount = actorCapacity = 0;
    collKind.clear();
    collOwner.clear();
    collNextFree.clear();
    xEnds.clear();
    xNext.clear();
    xPrev.clear();
    yEnds.clear();
    yNext.clear();
    yPrev.clear();
    xOverlap.clear();
    yOverlap.clear();
    bothOverlap.clear();
    collFree = xFirst = yFirst = SCENE_NONE;
    collEnd = collCapacity = endCapacity = blockCount = 0;
}

// Chains all slots into the free list in index order, leaving the used list empty. For count 3 the
// next links are 1, 2 and SCENE_NONE. Actors from an earlier allocation are destroyed.
void CShipScene::AllocateSlots(uint16_t count) {
    actors.clear();
    actors.resize(count);
    prevSlot.assign(count, SCENE_NONE);
    nextSlot.assign(count, SCENE_NONE);
    for (uint16_t i = 0; i < count; ++i) {
        prevSlot[i] = i ? static_cast<uint16_t>(i - 1) : SCENE_NONE;
        nextSlot[i] = i + 1 < count ? static_cast<uint16_t>(i + 1) : SCENE_NONE;
    }
    firstFree = count ? 0 : SCENE_NONE;
    firstActor = SCENE_NONE;
    actorCount = 0;
    actorCapacity = count;
}

// Returns false for an empty or out-of-range slot. Otherwise the slot leaves the used list and
// becomes the head of the free list, while the other actors keep their slots.
bool CShipScene::RemoveActor(uint8_t slot) {
    if (slot >= actors.size() || !actors[slot]) return false;
    actors[slot].reset();
    const uint16_t p = prevSlot[slot], n = nextSlot[slot];
    if (p != SCENE_NONE) nextSlot[p] = n;
    if (n != SCENE_NONE) prevSlot[n] = p;
    if (firstActor == slot) firstActor = n;
    prevSlot[slot] = SCENE_NONE;
    nextSlot[slot] = firstFree;
    if (firstFree != SCENE_NONE) prevSlot[firstFree] = slot;
    firstFree = slot;
    if (actorCount) --actorCount;
    return true;
}

// Moves a free slot to the head of the used list. The double links let it come from anywhere in
// the free list. It neither creates the actor nor raises actorCount.
void CShipScene::TakeSlot(uint16_t slot) {
    const uint16_t p = prevSlot[slot], n = nextSlot[slot];
    if (p != SCENE_NONE) nextSlot[p] = n;
    if (n != SCENE_NONE) prevSlot[n] = p;
    if (firstFree == slot) firstFree = n;
    prevSlot[slot] = SCENE_NONE;
    nextSlot[slot] = firstActor;
    if (firstActor != SCENE_NONE) prevSlot[firstActor] = slot;
    firstActor = slot;
}

bool CShipScene::GrowCollision() {
    // The first limit keeps endCapacity + 64 within 16 bits.
    if (endCapacity >= 65471 || collCapacity >= COLL_MAX_OBJECTS) return false;
    const uint16_t first = collCapacity;
    collCapacity = static_cast<uint16_t>(collCapacity + 32);
    endCapacity = static_cast<uint16_t>(endCapacity + 64);
    ++blockCount;
    collKind.resize(collCapacity, 0);
    collOwner.resize(collCapacity, 0);
    collNextFree.resize(collCapacity, SCENE_NONE);
    xEnds.resize(endCapacity, 0);
    yEnds.resize(endCapacity, 0);
    xNext.resize(endCapacity, SCENE_NONE);
    xPrev.resize(endCapacity, SCENE_NONE);
    yNext.resize(endCapacity, SCENE_NONE);
    yPrev.resize(endCapacity, SCENE_NONE);
    // A matrix holds one row per 32 partner objects and one word per object in each row. Growing
    // from 32 to 64 objects widens row 0 to 64 words and adds row 1, so existing bits keep their
    // place.
    for (Matrix* m : {&xOverlap, &yOverlap, &bothOverlap}) {
        for (auto& row : *m)
            row.resize(collCapacity, 0);
        m->emplace_back(collCapacity, 0u);
    }
    for (uint16_t i = first; i < collCapacity; ++i)
        collNextFree[i] = i + 1 < collCapacity ? static_cast<uint16_t>(i + 1) : SCENE_NONE;
    // Overwrites the free list head, so growth must happen only when that list is empty, as
    // addObjectToColl ensures.
    collFree = first;
    return true;
}

void CShipScene::PushFront(std::vector<uint16_t>& next, std::vector<uint16_t>& prev, uint16_t& first,
                           uint16_t e) {
    next[e] = first;
    prev[e] = SCENE_NONE;
    if (first != SCENE_NONE) prev[first] = e;
    first = e;
}

// An end that is not in the list has no neighbours and is not first, so unlinking it changes
// nothing.
void CShipScene::Unlink(std::vector<uint16_t>& next, std::vector<uint16_t>& prev, uint16_t& first,
                        uint16_t e) {
    const uint16_t p = prev[e], n = next[e];
    if (p != SCENE_NONE)
        next[p] = n;
    else if (first == e)
        first = n;
    if (n != SCENE_NONE) prev[n] = p;
    next[e] = prev[e] = SCENE_NONE;
}

uint16_t CShipScene::addObjectToColl(uint8_t kind, uint16_t owner, int16_t xLow, int16_t yLow, int16_t xHigh,
                                     int16_t yHigh) {
    // SCENE_NONE tells the caller that no object could be added.
    if (collFree == SCENE_NONE && !GrowCollision()) return SCENE_NONE;
    const uint16_t n = collFree;
    collFree = collNextFree[n];
    collNextFree[n] = SCENE_NONE;
    collKind[n] = kind;
    collOwner[n] = owner;
    // Object n owns ends 2n and 2n + 1. SortAxis relies on this: the lowest bit tells high from
    // low, and half the index gives the object.
    const uint16_t lo = static_cast<uint16_t>(2 * n), hi = static_cast<uint16_t>(2 * n + 1);
    xEnds[lo] = xLow;
    xEnds[hi] = xHigh;
    yEnds[lo] = yLow;
    yEnds[hi] = yHigh;
    // Low end first, then the high end, then the former head.
    PushFront(xNext, xPrev, xFirst, hi);
    // The low end must stand before its own high end, or the sort would mark the object as
    // overlapping itself. Starting at the front, the new ends gain their overlap bits as they are
    // sorted into place.
    PushFront(xNext, xPrev, xFirst, lo);
    PushFront(yNext, yPrev, yFirst, hi);
    PushFront(yNext, yPrev, yFirst, lo);
    if (n >= collEnd) collEnd = static_cast<uint16_t>(n + 1);
    return n;
}

// Walks the whole free list in the worst case, so the cost grows with the number of free objects.
bool CShipScene::IsObjectInUse(uint16_t object) const {
    if (object >= collCapacity) return false;
    for (uint16_t f = collFree; f != SCENE_NONE; f = collNextFree[f])
        if (f == object) return false;
    return true;
}

// The object must be in use, as it goes onto the free list unchecked.
void CShipScene::removeObjectFromColl(uint16_t n) {
    if (n >= collCapacity) return;
    collNextFree[n] = collFree;
    collFree = n;
    const uint16_t lo = static_cast<uint16_t>(2 * n), hi = static_cast<uint16_t>(2 * n + 1);
    Unlink(xNext, xPrev, xFirst, hi);
    Unlink(xNext, xPrev, xFirst, lo);
    Unlink(yNext, yPrev, yFirst, hi);
    Unlink(yNext, yPrev, yFirst, lo);
    // Clears the pairs in both directions: the object's own words and its bit in every partner's
    // word. A later object with the same number starts without old overlaps, and a running
    // updateColl stops reporting the removed one.
    const uint32_t bit = 1u << (n % 32);
    for (Matrix* m : {&xOverlap, &yOverlap}) {
        for (auto& row : *m)
            row[n] = 0;
        for (uint32_t& w : (*m)[n / 32])
            w &= ~bit;
    }
    // Lowers the bound only when the last object goes; gaps further down stay in range but have no
    // bits set.
    if (n + 1 == collEnd) --collEnd;
}

// Only the coordinates change here. List order and overlap bits follow at the next updateColl.
void CShipScene::moveObjectInColl(uint16_t n, int16_t xLow, int16_t yLow, int16_t xHigh, int16_t yHigh) {
    if (n >= collCapacity) return;
    xEnds[2 * n] = xLow;
    xEnds[2 * n + 1] = xHigh;
    yEnds[2 * n] = yLow;
    yEnds[2 * n + 1] = yHigh;
}

// Object b is bit b % 32 in row b / 32, so 40 is bit 8 of row 1. Indices outside the matrix read
// as no overlap.
bool CShipScene::TestBit(const Matrix& m, uint16_t a, uint16_t b) {
    if (b / 32u >= m.size() || a >= m[b / 32].size()) return false;
    return (m[b / 32][a] >> (b % 32)) & 1u;
}

// Writes both directions so that the matrix stays symmetric.
void CShipScene::SetPair(Matrix& m, uint16_t a, uint16_t b, bool on) {
    const uint32_t bitB = 1u << (b % 32), bitA = 1u << (a % 32);
    if (on) {
        m[b / 32][a] |= bitB;
        m[a / 32][b] |= bitA;
    } else {
        m[b / 32][a] &= ~bitB;
        m[a / 32][b] &= ~bitA;
    }
}

// A bubble sort on the links, which keep their order between calls, so small movements need few
// exchanges. Overlap bits change only when a low and a high end swap. If box 0 spans 0 to 10 and
// box 1 moves from 12..20 to 8..16, the high end 10 passes the low end 8 and the pair is set.
void CShipScene::SortAxis(const std::vector<int16_t>& ends, std::vector<uint16_t>& next,
                          std::vector<uint16_t>& prev, uint16_t& first, Matrix& overlap) {
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        uint16_t a = first;
        while (a != SCENE_NONE) {
            const uint16_t b = next[a];
            if (b == SCENE_NONE) break;
            // Equal ends are not exchanged: swapping them would never finish, and boxes that just
            // touch keep their former state.
            if (ends[a] > ends[b]) {
                const uint16_t p = prev[a], n = next[b];
                if (p != SCENE_NONE)
                    next[p] = b;
                else
                    first = b;
                prev[b] = p;
                next[b] = a;
                prev[a] = b;
                next[a] = n;
                if (n != SCENE_NONE) prev[n] = a;
                const bool aHigh = a & 1, bHigh = b & 1;
                if (!aHigh && bHigh)
                    SetPair(overlap, a / 2, b / 2, false); // low end overtaken by a high end
                else if (aHigh && !bHigh)
                    SetPair(overlap, a / 2, b / 2, true);
                // The exchange leaves a in place as the current end, so it goes on moving right
                // until a larger or equal end stops it.
                exchanged = true;
            } else {
                a = b;
            }
        }
    }
}

void CShipScene::updateColl() {
    if (!collCapacity) return;
    SortAxis(xEnds, xNext, xPrev, xFirst, xOverlap);
    SortAxis(yEnds, yNext, yPrev, yFirst, yOverlap);
    // The range is fixed before the callbacks, so objects they add beyond it wait for the next
    // call.
    const uint16_t end = collEnd;
    const uint32_t blocks = (end + 31u) / 32u;
    for (uint16_t i = 0; i < end; ++i) {
        for (uint32_t j = 0; j < blocks; ++j) {
            // Boxes meet only if they overlap on both axes. The matrices are symmetric, so a pair
            // is reported once from each side unless a callback removes one of them.
            uint32_t w = xOverlap[j][i] & yOverlap[j][i];
            bothOverlap[j][i] = w;
            while (w) {
                // The lowest set bit gives the partner: j 1 and k 8 mean object 40. The loop
                // condition guarantees a non-zero word, which the builtin needs.
                const uint32_t k = static_cast<uint32_t>(__builtin_ctz(w));
                w &= w - 1;
                onCollision(i, static_cast<uint16_t>(32 * j + k));
                // A contact may have taken objects out of the world (a shot that hit, a ship that
                // sank): their pairs are not reported any more.
                if (j < xOverlap.size() && i < xOverlap[j].size())
                    w &= xOverlap[j][i] & yOverlap[j][i];
                else
                    w = 0;
            }
        }
    }
}

// Every slot is looked at: a scene that frees actors (the harbour) keeps the others in their
// slots, so an actor may stand at or beyond the count of actors in use.
CShipActor* CShipScene::FindActorOfShip(uint16_t ship) const {
    // Returns the first match in slot order. The scene still owns the actor, so the pointer must
    // not be used after its slot is cleared.
    for (const auto& a : actors)
        if (a && a->motion.shipIndex == ship) return a.get();
    return nullptr;
}

void CShipScene::GetWind(uint8_t& direction, uint8_t& strength) {
    g_BattleTable.GetWind(direction, strength);
}
