#pragma once
// What the town's figures do alike: reading the class block of their animation files (those
// that carry one keep a record of it per loaded set, in step with the sets), loading a set,
// starting and moving a placed figure.
#include <array>
#include <cstdint>
#include <bit>
#include <initializer_list>
#include <vector>

#include "townview/AnimSequencer.h"
#include "townview/Creature.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"

// Reads the class block's words into `words` (at most `max`) and moves the cursor past the
// block: the number of words the block holds, or -1 when it is cut off.
int64_t ReadClassBlockWords(LcrCursor& c, uint32_t* words, uint32_t max);
// As ReadClassBlockWords, and false unless the block holds the words at `ranges`, none of them 0:
// the counter ranges the figure divides by (by default the second word).
bool ReadClassWords(LcrCursor& c, uint32_t* words, uint32_t max,
                    std::initializer_list<uint32_t> ranges = {1});

// The set a placed figure shows: `wanted` when it is one, else one drawn at random among
// `count` (0 without sets).
uint8_t PickSetVariant(int32_t wanted, uint32_t count);

// Moves a point by one step of `h` (16.16) in one of the eight directions, the vertical and
// diagonal steps shortened to the view's tile slope.
void StepInDirection(uint8_t direction, uint32_t h, int32_t& x, int32_t& y);

// Loads the file's set into `sets`, and `variant` becomes the new set; `added` tells whether
// the file gave one. The answer is the loader's: false for a file read with faults.
bool LoadSet(CCreatureLoader& loader, const char* fileName, CCreatureVarsList& sets, uint8_t& variant,
             bool& added);
inline bool LoadSet(CCreatureLoader& loader, const char* fileName, CCreatureVarsList& sets,
                    uint8_t& variant) {
    bool added = false;
    return LoadSet(loader, fileName, sets, variant, added);
}

// Loads the file's set and appends the record read with it; `variant` becomes the new set.
template <class Record>
bool LoadSetWithRecord(CCreatureLoader& loader, const char* fileName, CCreatureVarsList& sets,
                       std::vector<Record>& records, const Record& pending, uint8_t& variant) {
    bool added = false;
    const bool ok = LoadSet(loader, fileName, sets, variant, added);
    if (!added) return false;
    records.push_back(pending);
    return ok;
}

// A figure class whose files carry a class block of whole words, read into a Record (words in
// order) and kept for each loaded set in step with the sets. `Ranges` are the words the figure
// divides by (by default the second).
template <class Record, uint32_t... Ranges>
class CRecordedFigure : public CMultiCreature, public CAnimSequencer {
    static_assert(sizeof(Record) % 4 == 0);

public:
    CCreatureVars* GetAnimSet() override { return Sets().Get(variant); }
    bool Load(const char* fileName) override {
        return LoadSetWithRecord(*this, fileName, Sets(), Records(), m_pending, variant);
    }
    void ReleaseAnimSet() override {
        Sets().Clear();
        Records().clear();
    }
    bool ReadClassBlock(LcrCursor& c, CCreatureVars& set) override {
        std::array<uint32_t, sizeof(Record) / 4> words{};
        const uint32_t n = static_cast<uint32_t>(words.size());
        const bool ok = sizeof...(Ranges) ? ReadClassWords(c, words.data(), n, {Ranges...})
                                          : ReadClassWords(c, words.data(), n);
        if (!ok) return false;
        set.classBlock.assign(words.begin(), words.end());
        m_pending = std::bit_cast<Record>(words);
        return true;
    }

    uint8_t variant = 0;

protected:
    virtual CCreatureVarsList& Sets() = 0;
    virtual std::vector<Record>& Records() = 0;

private:
    Record m_pending{};
};

// A placed figure starts sequence `code` from its first step (phase 0 when its set has none).
void StartFirstSequence(CAnimSequencer& sequencer, CCreaturePlacement& at, const CCreatureVars* set,
                        uint8_t code);

// Moves a figure to the scene pixel (px, py) facing d, redrawing it where it was and where it is.
void MoveFigureTo(CMultiCreature& figure, int32_t px, int32_t py, uint8_t d);

// A figure blocked ahead turns one step of 32 toward the side that is free nearest ahead (a
// side drawn at random where both are); false when no way is free.
template <class IsFree> bool TurnTowardFreeSide(uint8_t& d, IsFree free) {
    for (int k = 32; k <= 128; k += 32) {
        const bool right = free(static_cast<uint8_t>(d + k));
        const bool left = free(static_cast<uint8_t>(d - k));
        if (!right && !left) continue;
        if (!right)
            d = static_cast<uint8_t>(d - 32);
        else if (left)
            d = static_cast<uint8_t>(d + ((ViewRandom().Next() & 1) ? -32 : 32));
        else
            d = static_cast<uint8_t>(d + 32);
        return true;
    }
    return false;
}

// Whether a figure at (nx, ny) (16.16) in phase p facing d would look as it does now.
bool LooksTheSame(const CCreaturePlacement& figure, int32_t nx, int32_t ny, uint8_t p, uint8_t d);
// Puts the figure there, redrawing it where it was and where it is.
void RedrawFigureAt(CMultiCreature& figure, const CCreatureVars* set, int32_t nx, int32_t ny, uint8_t p,
                    uint8_t d);
// The same, but where it would look the same it only takes the finer place.
void StepFigureTo(CMultiCreature& figure, const CCreatureVars* set, int32_t nx, int32_t ny, uint8_t p,
                  uint8_t d);

// Path `n` of the view's node list `list` for figures that walk one, when it has two points at least.
const std::vector<std::array<int32_t, 2>>* FigurePath(uint32_t list, size_t n);
