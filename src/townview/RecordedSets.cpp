#include "townview/RecordedSets.h"

#include "townview/IsoObject.h"

bool ReadClassWords(LcrCursor& c, uint32_t* words, uint32_t max) {
    uint32_t count = 0;
    if (!c.Read32(count) || count > c.Left() / 4) return false;
    const uint8_t* start = c.p;
    for (uint32_t i = 0; i < count && i < max; ++i)
        c.Read32(words[i]);
    c.p = start + size_t(count) * 4;
    // The counter range divides: a file without one is refused.
    return count >= 2 && words[1] != 0;
}

uint8_t PickSetVariant(int32_t wanted, uint32_t count) {
    uint32_t v = wanted >= 0 ? static_cast<uint32_t>(wanted)
                 : count     ? static_cast<uint32_t>(ViewRandom().Next()) % count
                             : 0;
    return static_cast<uint8_t>(v < count ? v : 0);
}

void StepInDirection(uint8_t direction, uint32_t h, int32_t& x, int32_t& y) {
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
