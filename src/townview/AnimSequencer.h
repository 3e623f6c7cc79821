#pragma once
// The small sequencer most figures play their sprites through: a code names a sequence of the
// set (bits 0..4) and a play mode (bits 5..7); at the end of a range the figure chooses the
// next code.
#include <cstdint>

class CCreatureVars;
class CCreaturePlacement;

class CAnimSequencer {
public:
    virtual ~CAnimSequencer() = default;
    // One step when due; answers the new phase (the caller applies it).
    virtual uint8_t Advance(const CCreatureVars* set, const CCreaturePlacement& pl,
                            uint8_t* counter = nullptr);
    // Decides the next code, stores it with QueueSequence and answers it.
    virtual uint8_t ChooseNextSequence(const CCreatureVars* set) = 0;

    // Starts a code; its starting phase, or 255 when the set has no such sequence.
    uint8_t StartSequence(const CCreatureVars* set, uint8_t code);
    uint8_t QueueSequence(uint8_t code) {
        queuedCode = code;
        return code;
    }
    static uint8_t FindSequence(const CCreatureVars* set, uint8_t code);
    uint8_t Restart(const CCreatureVars* set);
    // The sequence number playing (low five bits of the current code).
    uint8_t Playing() const { return currentCode & 31; }

    uint32_t nextStep = 0;
    uint8_t currentCode = 0;
    uint8_t queuedCode = 0;
};
