#include "townview/Marktschreier.h"

#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"

CCreatureVarsList CMarktschreier::s_sets;
std::vector<PerformerRecord> CMarktschreier::s_records;
CCreatureVarsList CJongleur::s_sets;
std::vector<PerformerRecord> CJongleur::s_records;

namespace {

int32_t Rand() {
    return ViewRandom().Next();
}

} // namespace

bool CPerformer::ReadClassBlock(LcrCursor& c, CCreatureVars& set) {
    uint32_t count = 0;
    if (!c.Read32(count) || count > c.Left() / 4) return false;
    const uint8_t* start = c.p;
    PerformerRecord r;
    if (count >= 2) c.Read32(r.turnBase), c.Read32(r.turnRange);
    c.p = start + size_t(count) * 4;
    // The turn range divides: a file without one is refused.
    if (count < 2 || r.turnRange == 0) return false;
    set.classBlock = {r.turnBase, r.turnRange};
    m_pending = r;
    return true;
}

bool CPerformer::Load(const char* fileName) {
    CCreatureVars loaded;
    const bool ok = LoadCreatureAnimation(*this, fileName, loaded, 0);
    if (!loaded.IsLoaded()) return false;
    const uint32_t n = Sets().AddSet();
    *Sets().Get(n - 1) = loaded;
    Records().push_back(m_pending);
    variant = static_cast<uint8_t>(n - 1);
    return ok;
}

void CPerformer::ReleaseAnimSet() {
    Sets().Clear();
    Records().clear();
}

void CPerformer::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    const uint32_t count = Sets().Count();
    variant = parameter ? static_cast<uint8_t>(parameter)
              : count   ? static_cast<uint8_t>(static_cast<uint32_t>(Rand()) % count)
                        : 0;
    if (variant >= count) variant = 0;
    CCreatureVars* set = GetAnimSet();
    const uint8_t p = StartSequence(set, 5);
    phase = p == 255 ? 0 : p;
    nextStep = 0;
    AllocLinksForSet(set);
    index = ownIndex;
    x = px;
    y = py;
    direction = d;
    EndCreatureMove(set, *this, nullptr);
}

void CPerformer::SetPosition(int32_t px, int32_t py, uint8_t d) {
    if (px == IntX() && py == IntY() && d == direction) return;
    CCreatureVars* set = GetAnimSet();
    BeginCreatureMove(set, *this, nullptr);
    x = px << 16;
    y = py << 16;
    direction = d;
    EndCreatureMove(set, *this, nullptr);
}

void CPerformer::Apply(uint8_t p, uint8_t d) {
    if (p == phase && d == direction) return;
    CCreatureVars* set = GetAnimSet();
    RECT old;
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
    if (counter != old && r.turnBase < counter) {
        counter = static_cast<uint8_t>(r.turnBase - static_cast<uint32_t>(Rand()) % r.turnRange);
        if (currentCode == 5) {
            if ((counter & 1) && d != 64)
                d = static_cast<uint8_t>(d - 32);
            else if (d != 192)
                d = static_cast<uint8_t>(d + 32);
        }
    }
    Apply(p, d);
    return true;
}
