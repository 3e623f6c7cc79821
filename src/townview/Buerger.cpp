/*
 * Gives townsfolk their look and decides what they do while standing about. Load adds one set per
 * file to the list of the concrete class, Place picks one of them, and the path base then moves
 * the figure. The detail flag decides whether variants other than the first appear. Children and
 * beggars choose their idle sequences at random, but only while pathState is 0.
 */
#include "townview/Buerger.h"

#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"

CCreatureVarsList CBuergerArm::s_sets;
CCreatureVarsList CBuergerWohlhabend::s_sets;
CCreatureVarsList CBuergerReich::s_sets;
CCreatureVarsList CKind::s_sets;
CCreatureVarsList CBettler::s_sets;

namespace {

int32_t Rand() {
    return ViewRandom().Next();
}

} // namespace

bool CCitizen::Load(const char* fileName) {
    // AddSet returns the new count, so the fresh set has index n - 1.
    const uint32_t n = Sets().AddSet();
    variant = static_cast<uint8_t>(n - 1);
    return LoadCreatureAnimation(*this, fileName, *Sets().Get(n - 1), 0);
}

void CCitizen::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    const uint32_t count = Sets().Count();
    const bool detail = g_pLightningView && g_pLightningView->GetDetailFlag();
    if (AlwaysRandomVariant() || detail) {
        // With no set loaded the variant stays as it was, which avoids a remainder by zero.
        if (count) variant = static_cast<uint8_t>(static_cast<uint32_t>(Rand()) % count);
    } else {
        variant = 0;
    }
    // The variant must be settled first, because GetAnimSet looks it up.
    PlaceOnPathOrFree(GetAnimSet(), px, py, d, ownIndex, PathParameter(parameter));
}

bool CCitizen::KeepInScene() {
    return (g_pLightningView && g_pLightningView->GetDetailFlag()) || variant == 0;
}

uint8_t CKind::ChooseNextSequence(const CCreatureVars*) {
    if (pathState != 0) return queuedCode;
    if (currentCode == 2 || currentCode == 6) {
        // Five of the 32 rolls queue something; the other 27 keep the queued sequence.
        switch (Rand() & 31) {
        case 0:
            return QueueSequence(131);
        case 1:
            return QueueSequence(132);
        case 2:
            return QueueSequence(6);
        case 3:
            return QueueSequence(2);
        case 4:
            return QueueSequence(5);
        default:
            return queuedCode;
        }
    }
    // After any other sequence the child falls back to 2 or 6 with equal chance.
    return QueueSequence((Rand() & 1) ? 2 : 6);
}

uint8_t CBettler::ChooseNextSequence(const CCreatureVars* set) {
    if (pathState != 0) return CPathCreature::ChooseNextSequence(set);
    // Codes 2 and 7 are the two resting states. 131 returns to 2 and 136 to 7, while 142 crosses
    // from 2 towards 7 and 238 crosses back.
    switch (currentCode) {
    case 2: {
        const int32_t r = Rand() & 31;
        if (r == 0) return QueueSequence(131);
        if (r == 1) return QueueSequence(142);
        return queuedCode;
    }
    case 7: {
        const int32_t r = Rand() & 15;
        if (r == 0) return QueueSequence(136);
        if (r == 1) return QueueSequence(238);
        return queuedCode;
    }
    case 131:
        return QueueSequence(2);
    case 136:
        return QueueSequence(7);
    case 142:
        return QueueSequence((Rand() & 1) ? 7 : 136);
    case 238:
        return QueueSequence((Rand() & 1) ? 2 : 131);
    default:
        return queuedCode;
    }
}
