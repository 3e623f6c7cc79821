/*
 * Plays ranges of sprite phases on the frame clock, driven by one-byte codes. Advance moves the
 * phase within the current sequence; at its end it asks ChooseNextSequence for a code and starts
 * whatever stands in queuedCode. StartSequence queues a default follow-up itself, so a figure that
 * leaves queuedCode alone still continues.
 */
#include "townview/AnimSequencer.h"

#include "2DLib/FrameClock.h"
#include "townview/Creature.h"

// 255 stands for not found, so the search stops before that index.
uint8_t CAnimSequencer::FindSequence(const CCreatureVars* set, uint8_t code) {
    if (!set) return 255;
    for (size_t i = 0; i < set->sequences.size() && i < 255; ++i)
        if (set->sequences[i].number == (code & 31u)) return static_cast<uint8_t>(i);
    return 255;
}

uint8_t CAnimSequencer::StartSequence(const CCreatureVars* set, uint8_t code) {
    const uint8_t e = FindSequence(set, code);
    if (e == 255) return 255;
    currentCode = code;
    const uint32_t now = g_FrameClock.frameTime;
    const uint32_t period = set->period ? set->period : 1;
    // Pulls in a step set further ahead than one period, so the new sequence does not wait out an
    // older delay.
    if (static_cast<int32_t>(nextStep - (now + period)) > 0) nextStep = now + period;
    const CreatureSequence& s = set->sequences[e];
    const uint8_t first = static_cast<uint8_t>(s.first), last = static_cast<uint8_t>(s.last);
    switch (code & 0xE0) {
    case 0:
    case 192:
        queuedCode = code;
        return first;
    case 32:
    case 160:
        queuedCode = code;
        return last;
    case 64:
    case 128:
        // Code 131 is mode 128 with sequence 3: it starts at the first phase and queues 163, which
        // holds the last one.
        queuedCode = static_cast<uint8_t>(code + 32);
        return first;
    default: // 96, 224
        queuedCode = static_cast<uint8_t>(code - 32);
        return last;
    }
}

uint8_t CAnimSequencer::Restart(const CCreatureVars* set) {
    ChooseNextSequence(set);
    uint8_t p = StartSequence(set, queuedCode);
    // When the queued sequence is missing from the set, the current one starts over.
    if (p == 255) p = StartSequence(set, currentCode);
    return p;
}

uint8_t CAnimSequencer::Advance(const CCreatureVars* set, const CCreaturePlacement& pl, uint8_t* counter) {
    const uint32_t now = g_FrameClock.frameTime;
    if (static_cast<int32_t>(now - nextStep) < 0 || !set || set->directions == 0) return pl.phase;
    // Counts due steps only, so a caller can tell from a changed counter that a step took place.
    if (counter) --*counter;
    const uint32_t d = DirectionIndex(pl.direction, set->directions);
    const uint32_t n = set->frameCounts[d];
    const uint8_t e = FindSequence(set, currentCode);
    bool ended = e == 255;
    uint32_t p = pl.phase;
    if (!ended) {
        const CreatureSequence& s = set->sequences[e];
        const uint32_t first = s.first & 0xFF, last = s.last & 0xFF;
        switch (currentCode & 0xE0) {
        case 0:
        case 64:
        case 128:
            p = pl.phase + 1u;
            ended = !(p < n && p <= last);
            break;
        case 32:
        case 96:
        case 224:
            ended = pl.phase == 0;
            p = pl.phase - 1u;
            ended = ended || !(p < n && p >= first);
            break;
        // Modes 160 and 192 hold one phase and ask for the next code at each due step.
        default:
            ended = true;
            break;
        }
    }
    if (ended) {
        ChooseNextSequence(set);
        uint8_t s = StartSequence(set, queuedCode);
        if (s == 255) s = StartSequence(set, currentCode);
        p = s;
    }
    // Also catches the 255 of two failed starts, and a phase beyond this direction's frames.
    if (p >= n) p = 0;
    const uint32_t period = set->period ? set->period : 1;
    nextStep = now + (currentCode == 6 ? period / 2 : period);
    return static_cast<uint8_t>(p);
}
