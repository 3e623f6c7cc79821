// Saving and loading the game state of a full world (40 towns, 64 merchants with a kontor
// each): building and packing the image, and unpacking and reading it back.
#include <benchmark/benchmark.h>

#include <vector>

#include "commands/ByteStream.h"
#include "commands/Compressor.h"
#include "commands/SaveGame.h"
#include "commands/StatHistory.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Fills the global world with fixed, repeatable figures, which the benchmarks then write out, pack
// and read back. Both call BuildWorld before their timed loop, so neither depends on what ran
// earlier. PackedImage is the timed work when saving but only preparation when loading. If a town
// or merchant cannot be created, building stops there and the world keeps what it has so far.
void BuildWorld() {
    g_World.Reset(1300u * TICKS_PER_YEAR);
    g_StatHistory.Clear();
    if (!g_World.CreateTowns(40)) return;
    for (uint32_t t = 0; t < 40; ++t) {
        CTown& town = g_World.towns[t];
        town.population = 2000 + 100 * static_cast<int32_t>(t);
        town.classes[2] = town.population;
        // Stocks differ by good and by town: good 5 in town 3 holds 5000 + 111 = 5111.
        for (uint32_t g = 0; g < 24; ++g)
            town.goods.stock[g] = static_cast<int32_t>(1000 * g + 37 * t);
        town.ComputeThresholds(false);
    }
    for (uint32_t m = 0; m < 64; ++m) {
        // Merchants 40 to 63 wrap round to towns 0 to 23, which so get two each; only the first
        // merchant is added with 0 as its second argument.
        uint16_t index = g_World.AddMerchant(static_cast<uint8_t>(m % 40), m == 0 ? 0 : 1, 2, 3);
        if (index == INDEX_NONE) return;
        // One good is stocked per kontor: merchant 50 gets 4000 of good 2 in town 10.
        if (CKontor* k = g_World.GetOrCreateKontor(index, m % 40, true)) k->goods.stock[m % 24] = 4000;
    }
}

std::vector<uint8_t> PackedImage() {
    ByteWriter image;
    WriteGameState(image, ClockSpeeds{});
    std::vector<uint8_t> packed(image.Size() + 4);
    CCompressor c;
    packed.resize(c.Pack(image.Data().data(), packed.data(), static_cast<uint32_t>(image.Size())));
    return packed;
}

void BM_SaveGameState(benchmark::State& state) {
    BuildWorld();
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> packed = PackedImage();
        bytes = packed.size();
        benchmark::DoNotOptimize(packed.data());
    }
    state.counters["packed_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveGameState)->Unit(benchmark::kMillisecond);

void BM_LoadGameState(benchmark::State& state) {
    BuildWorld();
    const std::vector<uint8_t> packed = PackedImage();
    for (auto _ : state) {
        // The size comes back signed; zero or a negative value gives an empty image instead of a
        // huge allocation.
        const int32_t size = CCompressor::UnpackedSize(packed.data(), static_cast<uint32_t>(packed.size()));
        std::vector<uint8_t> image(static_cast<size_t>(size > 0 ? size : 0));
        CCompressor c;
        c.Unpack(packed.data(), static_cast<uint32_t>(packed.size()), image.data(),
                 static_cast<uint32_t>(image.size()));
        ClockSpeeds speeds;
        // Each round reads into the same global world from the same packed bytes, and the buffer's
        // allocation and the unpacking are timed with it.
        bool ok = ReadGameState(image.data(), image.size(), false, speeds);
        if (!ok) state.SkipWithError("the game state did not load");
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_LoadGameState)->Unit(benchmark::kMillisecond);

} // namespace
