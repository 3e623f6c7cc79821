/*
 * Plays recorded animation sets for two market figures. Their updates advance the sequence, and
 * Apply redraws a figure only when its phase or direction has changed. The crier picks his next
 * act at random, while the juggler repeats his and turns in steps of 32. Sets and records are
 * static to each class, and the variant chosen in Place selects among them.
 */
#include "townview/Marktschreier.h"

#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/RecordedSets.h"

CCreatureVarsList CMarktschreier::s_sets;
std::vector<PerformerRecord> CMarktschreier::s_records;
CCreatureVarsList CJongleur::s_sets;
std::vector<PerformerRecord> CJongleur::s_records;

namespace {

int32_t Rand() {
    return ViewRandom().Next();
}

} // namespace

void CPerformer::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    variant = PickSetVariant(parameter ? static_cast<uint8_t>(parameter) : -1, Sets().Count());
    CCreatureVars* set = GetAnimSet();
    StartFirstSequence(*this, *this, set, 5);
    AllocLinksForSet(set);
    index = ownIndex;
    x = px;
    y = py;
    direction = d;
    EndCreatureMove(set, *this, nullptr);
}

void CPerformer::SetPosition(int32_t px, int32_t py, uint8_t d) {
    MoveFigureTo(*this, px, py, d);
}

void CPerformer::Apply(uint8_t p, uint8_t d) {
    if (p == phase && d == direction) return;
    CCreatureVars* set = GetAnimSet();
    RECT old;
    // The old bounds are taken before phase and direction change, so that both the old and the new
    // area can be redrawn.
    BeginCreatureMove(set, *this, &old);
    phase = p;
    direction = d;
    EndCreatureMove(set, *this, &old);
}

bool CMarktschreier::Update() {
    Apply(Advance(GetAnimSet(), *this), direction);
    return true;
}

uint8_t CMarktschreier::ChooseNextSequence(const CCreatureVars*) {
    switch (currentCode) {
    case 5:
    case 131: {
        // Equal odds for three acts. Act 142 leads into 132, which repeats one time in three and
        // otherwise passes through 238 back to 5 or 131.
        const int32_t r = Rand() % 3;
        return QueueSequence(r == 0 ? 5 : r == 1 ? 131 : 142);
    }
    case 132:
        return QueueSequence(Rand() % 3 != 0 ? 238 : 132);
    case 142:
        return QueueSequence(132);
    case 238:
        return QueueSequence((Rand() & 1) ? 5 : 131);
    default:
        return queuedCode;
    }
}

bool CJongleur::Update() {
    const uint8_t old = counter;
    CCreatureVars* set = GetAnimSet();
    const uint8_t p = Advance(set, *this, &counter);
    uint8_t d = direction;
    const PerformerRecord r = variant < s_records.size() ? s_records[variant] : PerformerRecord{};
    // With turnBase 8 and turnRange 3, passing 8 restarts the counter at 8, 7 or 6.
    if (counter != old && r.turnBase < counter) {
        counter = static_cast<uint8_t>(r.turnBase - static_cast<uint32_t>(Rand()) % r.turnRange);
        if (currentCode == 5) {
            // An odd counter turns one way and an even one the other; at 64 an odd one turns back
            // instead.
            if ((counter & 1) && d != 64)
                d = static_cast<uint8_t>(d - 32);
            else if (d != 192)
                d = static_cast<uint8_t>(d + 32);
        }
    }
    Apply(p, d);
    return true;
}
