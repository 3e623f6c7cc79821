/*
 * Turns animation files into numbered sets and moves the figures that show them. Loading appends a
 * set, whose index then selects it for the figure. Positions are 16.16 with the pixel in the upper
 * half, and a redraw runs from a begin call at the old place to an end call at the new one.
 */
#include "townview/RecordedSets.h"

#include "townview/IsoObject.h"
#include "townview/LightningView.h"

int64_t ReadClassBlockWords(LcrCursor& c, uint32_t* words, uint32_t max) {
    uint32_t count = 0;
    // Dividing what is left avoids an overflow of count * 4: with 10 bytes left, 2 words pass and
    // 3 give -1.
    if (!c.Read32(count) || count > c.Left() / 4) return -1;
    const uint8_t* start = c.p;
    for (uint32_t i = 0; i < count && i < max; ++i)
        c.Read32(words[i]);
    // Words past max are stepped over too: 5 words with max 3 store three and still advance 20
    // bytes.
    c.p = start + size_t(count) * 4;
    return count;
}

bool ReadClassWords(LcrCursor& c, uint32_t* words, uint32_t max, std::initializer_list<uint32_t> ranges) {
    const int64_t count = ReadClassBlockWords(c, words, max);
    if (count < 0) return false;
    // The counter ranges divide: a file without one is refused.
    for (const uint32_t i : ranges)
        if (i >= count || i >= max || words[i] == 0) return false;
    return true;
}

bool LoadSet(CCreatureLoader& loader, const char* fileName, CCreatureVarsList& sets, uint8_t& variant,
             bool& added) {
    CCreatureVars loaded;
    const bool ok = LoadCreatureAnimation(loader, fileName, loaded, 0);
    added = loaded.IsLoaded();
    // A set read with faults is still added, so variant can be new although the answer is false;
    // with nothing loaded it keeps its value.
    if (!added) return false;
    const uint32_t n = sets.AddSet();
    *sets.Get(n - 1) = loaded;
    variant = static_cast<uint8_t>(n - 1);
    return ok;
}

void StartFirstSequence(CAnimSequencer& sequencer, CCreaturePlacement& at, const CCreatureVars* set,
                        uint8_t code) {
    const uint8_t p = sequencer.StartSequence(set, code);
    at.phase = p == 255 ? 0 : p;
    sequencer.nextStep = 0;
}

void MoveFigureTo(CMultiCreature& figure, int32_t px, int32_t py, uint8_t d) {
    if (px == figure.IntX() && py == figure.IntY() && d == figure.direction) return;
    CCreatureVars* set = figure.GetAnimSet();
    BeginCreatureMove(set, figure, nullptr);
    figure.x = px << 16;
    figure.y = py << 16;
    figure.direction = d;
    EndCreatureMove(set, figure, nullptr);
}

bool LooksTheSame(const CCreaturePlacement& f, int32_t nx, int32_t ny, uint8_t p, uint8_t d) {
    return (nx >> 16) == f.IntX() && (ny >> 16) == f.IntY() && p == f.phase && d == f.direction;
}

void RedrawFigureAt(CMultiCreature& f, const CCreatureVars* set, int32_t nx, int32_t ny, uint8_t p,
                    uint8_t d) {
    RECT old;
    BeginCreatureMove(set, f, &old);
    f.x = nx, f.y = ny, f.phase = p, f.direction = d;
    EndCreatureMove(set, f, &old);
}

void StepFigureTo(CMultiCreature& f, const CCreatureVars* set, int32_t nx, int32_t ny, uint8_t p, uint8_t d) {
    // The fraction is stored even without a redraw, so four steps of a quarter pixel add up to a
    // whole one.
    if (LooksTheSame(f, nx, ny, p, d))
        f.x = nx, f.y = ny;
    else
        RedrawFigureAt(f, set, nx, ny, p, d);
}

const std::vector<std::array<int32_t, 2>>* FigurePath(uint32_t list, size_t n) {
    if (!g_pLightningView || n >= g_pLightningView->NodeList(static_cast<int32_t>(list)).size())
        return nullptr;
    const auto& path = g_pLightningView->NodeList(static_cast<int32_t>(list))[n];
    return path.size() >= 2 ? &path : nullptr;
}

// Only a negative wanted draws at random; one past the last set gives 0, as 7 does among 3 sets.
uint8_t PickSetVariant(int32_t wanted, uint32_t count) {
    uint32_t v = wanted >= 0 ? static_cast<uint32_t>(wanted)
                 : count     ? static_cast<uint32_t>(ViewRandom().Next()) % count
                             : 0;
    return static_cast<uint8_t>(v < count ? v : 0);
}

void StepInDirection(uint8_t direction, uint32_t h, int32_t& x, int32_t& y) {
    // 181 / 256 is about 0.707, the share of a diagonal step on each axis. For h = 65536, l is
    // 46336, vy 42405 and dl 29982.
    const int32_t hs = static_cast<int32_t>(h), l = static_cast<int32_t>((h * 181) >> 8);
    const int32_t vy = 22 * hs / 34, dl = 22 * l / 34;
    switch (direction) {
    case 0:
        y -= vy;
        break;
    case 128:
        y += vy;
        break;
    case 64:
        x += hs;
        break;
    case 192:
        x -= hs;
        break;
    case 32:
        x += l, y -= dl;
        break;
    case 96:
        x += l, y += dl;
        break;
    case 160:
        x -= l, y += dl;
        break;
    case 224:
        x -= l, y -= dl;
        break;
    default:
        break;
    }
}
