/*
 * Shares placing, loading and leaving among the townsfolk through one base class that reaches its
 * animation sets by the virtual Sets(). The concrete classes supply a static list and, where they
 * differ, small hooks for the variant, the path parameter and the idle behaviour.
 */
#pragma once
// The townsfolk: poor, wealthy and rich citizens, children and beggars. Each class keeps one
// animation set per loaded file (its variants).
#include "townview/PathCreature.h"

class CCitizen : public CPathCreature {
public:
    CCreatureVars* GetAnimSet() override { return Sets().Get(variant); }
    bool Load(const char* fileName) override;
    // Clears the list of the whole class, so the other figures of that class lose their sets too.
    void ReleaseAnimSet() override { Sets().Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override { return RegisterLeaving(GetAnimSet()); }
    void RemoveFromScene() override { Unplace(); }
    // Calls to move the figure from outside have no effect.
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    bool KeepInScene() override;

    // Index into Sets(); it stays 255 until Load or Place chooses a set.
    uint8_t variant = 255;

protected:
    // A new kind of citizen needs a static list of its own here, or its variants would mix with
    // those of another class.
    virtual CCreatureVarsList& Sets() = 0;
    // Beggars choose their look at random at every detail level.
    virtual bool AlwaysRandomVariant() const { return false; }
    // Children never start on a road.
    virtual uint32_t PathParameter(uint32_t parameter) const { return parameter; }
};

class CBuergerArm : public CCitizen {
public:
    static CCreatureVarsList s_sets;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
};

class CBuergerWohlhabend : public CCitizen {
public:
    static CCreatureVarsList s_sets;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
};

class CBuergerReich : public CCitizen {
public:
    static CCreatureVarsList s_sets;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
};

class CKind : public CCitizen {
public:
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;
    static CCreatureVarsList s_sets;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
    uint32_t PathParameter(uint32_t) const override { return 0; }
};

class CBettler : public CCitizen {
public:
    uint8_t ChooseNextSequence(const CCreatureVars* set) override;
    // A beggar may carry a variant other than 0 without the detail flag, so the base rule would
    // drop him.
    bool KeepInScene() override { return true; }
    static CCreatureVarsList s_sets;

protected:
    CCreatureVarsList& Sets() override { return s_sets; }
    bool AlwaysRandomVariant() const override { return true; }
};
