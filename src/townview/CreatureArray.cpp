/*
 * Runs the live figures through a table of pointers in which used bounds the slots a walk visits.
 * A figure enters by SetSlot and must carry that same number as its index, because one whose
 * Update answers false is removed through its index. Update sets elapsed before the first figure
 * steps. Constructor and destructor both go through Clear, which also drops the templates and the
 * shared textures.
 */
#include "townview/CreatureArray.h"

#include "2DLib/FrameClock.h"
#include "townview/Creature.h"

void ClearCreatureTextures();

CCreatureArray::CCreatureArray() {
    Clear();
}

CCreatureArray::~CCreatureArray() {
    Clear();
}

void CCreatureArray::OnCreatureFinished(CMultiCreature* creature) {
    if (creature) Remove(static_cast<uint16_t>(creature->index));
}

void CCreatureArray::Clear() {
    for (CMultiCreature* t : templates) {
        t->ReleaseAnimSet();
        delete t;
    }
    templates.clear();
    ClearCreatureTextures();
    RemoveAll(true);
    elapsed = 1;
    lastUpdate = g_FrameClock.frameTime;
}

void CCreatureArray::RemoveAll(bool notify) {
    // A figure's RemoveFromScene may look at the slots; they stay until all are gone.
    for (uint32_t i = 0; i <= used && i < slots.size(); ++i) {
        CMultiCreature* c = slots[i];
        if (!c) continue;
        if (notify) c->RemoveFromScene();
        OnCreatureRemoved(c);
        if (c->IsOwnedByArray()) delete c;
        slots[i] = nullptr;
    }
    slots.clear();
    slots.shrink_to_fit();
    used = 0;
}

uint16_t CCreatureArray::FindFreeSlot(uint32_t start) const {
    if (slots.empty()) return 1;
    for (uint32_t i = start; i < slots.size(); ++i)
        if (!slots[i]) return static_cast<uint16_t>(i);
    return static_cast<uint16_t>(slots.size());
}

void CCreatureArray::SetSlot(CMultiCreature* creature, uint32_t index) {
    index &= 0xFFFF;
    // Growing 100 past the index spares a resize for each new figure: index 100 in a table of 100
    // gives 200 slots. A figure already in the slot is overwritten, neither told nor deleted.
    if (index >= slots.size()) slots.resize(index + 100u, nullptr);
    if (used < index) used = index;
    slots[index] = creature;
}

void CCreatureArray::Remove(uint32_t index) {
    if (index == 0 || index >= slots.size() || !slots[index]) return;
    CMultiCreature* c = slots[index];
    c->RemoveFromScene();
    // Still in its slot: its cell links are undone through it.
    OnCreatureRemoved(c);
    slots[index] = nullptr;
    if (c->IsOwnedByArray()) delete c;
    // Emptying the highest slot lets used fall to the next one taken: with 7 freed, 5 and 6 empty
    // and 4 taken, it drops to 4.
    if (index == used) {
        while (used > 0 && !slots[used])
            --used;
    }
}

void CCreatureArray::AddTemplate(CMultiCreature* creature) {
    if (creature) templates.push_back(creature);
}

void CCreatureArray::Update() {
    const uint32_t now = g_FrameClock.frameTime;
    const uint32_t e = now - lastUpdate;
    if (e == 0) return;
    // A pause of 5000 ms counts as 1000; the rest is lost, since lastUpdate still moves on to now.
    elapsed = e > 1000 ? 1000 : e;
    // Figures spawned or removed during the step are seen: the bound is read each time.
    for (uint32_t i = 1; i <= used && i < slots.size(); ++i) {
        CMultiCreature* c = slots[i];
        if (c && !c->Update()) OnCreatureFinished(c);
    }
    lastUpdate = now;
}

void CCreatureArray::MarkAllDirty() {
    for (uint32_t i = 1; i <= used && i < slots.size(); ++i)
        if (slots[i]) slots[i]->overlayPending = 1;
}

uint32_t FigureHandle(CCreature& figure) {
    // Slot 5 with type 15 gives 0x0F000005.
    return static_cast<uint32_t>(figure.index) | static_cast<uint32_t>(figure.GetType()) << 24;
}

CCreature* FigureOfHandle(CCreatureArray& figures, uint32_t handle, uint8_t type) {
    if (!handle) return nullptr;
    CCreature* f = figures.Get(handle & 0xFFFF);
    // A slot refilled with a figure of the same type passes this test, and the handle then yields
    // the new figure.
    if (!f || f->GetType() != static_cast<uint8_t>(handle >> 24)) return nullptr;
    if (type && f->GetType() != type) return nullptr;
    return f;
}
