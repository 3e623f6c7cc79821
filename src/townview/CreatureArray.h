#pragma once
// The view's figures in numbered slots (1-based: 0 means none everywhere), the templates that
// load each class's animation set, and the step that runs every live figure once a frame.
#include <cstdint>
#include <vector>

class CCreature;
using CMultiCreature = CCreature;

class CCreatureArray {
public:
    CCreatureArray();
    virtual ~CCreatureArray();
    CCreatureArray(const CCreatureArray&) = delete;
    CCreatureArray& operator=(const CCreatureArray&) = delete;

    // A figure whose Update answered false; the view decides what becomes of it.
    virtual void OnCreatureFinished(CMultiCreature* creature);
    // A figure leaves its slot for good (Remove, RemoveAll), after its RemoveFromScene and
    // before it is deleted: whoever keeps it in a list must forget it now.
    virtual void OnCreatureRemoved(CMultiCreature*) {}

    void Clear();
    void RemoveAll(bool notify);
    uint16_t FindFreeSlot(uint32_t start) const;
    void SetSlot(CMultiCreature* creature, uint32_t index);
    void Remove(uint32_t index);
    void AddTemplate(CMultiCreature* creature);
    void Update();
    void MarkAllDirty();

    CMultiCreature* Get(uint32_t index) const { return index < slots.size() ? slots[index] : nullptr; }
    int32_t Capacity() const { return static_cast<int32_t>(slots.size()); }

    std::vector<CMultiCreature*> slots;
    std::vector<CMultiCreature*> templates;
    uint32_t used = 0;
    uint32_t lastUpdate = 0;
    uint32_t elapsed = 1;
};

// A new figure of creature type `type`, or none (type 12, the types of figures not built
// here and everything above 36).
CMultiCreature* CreateCreature(int32_t type);

// A handle the simulation keeps for a figure: its slot with its creature type in the top
// byte, so a handle whose slot was reused by another kind of figure is recognised as gone.
uint32_t FigureHandle(CCreature& figure);
// The figure of a handle, of the given type when `type` is not 0; none when it is gone.
CCreature* FigureOfHandle(CCreatureArray& figures, uint32_t handle, uint8_t type = 0);
