#include "world/ExplorationMask.h"

#include "commands/ByteStream.h"

void ExplorationMask::Clear() {
    *this = ExplorationMask{};
}

void ExplorationMask::Save(ByteWriter& out) const {
    out.Put(centres);
    for (uint32_t word : explored)
        out.Put(word);
    for (uint32_t word : surveyed)
        out.Put(word);
}

void ExplorationMask::Load(ByteReader& in, uint32_t version) {
    in.Get(centres);
    for (uint32_t& word : explored)
        in.Get(word);
    for (uint32_t& word : surveyed)
        word = 0;
    if (version > 115)
        for (uint32_t& word : surveyed)
            in.Get(word);
}
