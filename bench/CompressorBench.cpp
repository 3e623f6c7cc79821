// Packing and unpacking a save-game-sized buffer, with zlib's fastest level as a yardstick.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "commands/Compressor.h"

namespace {

constexpr size_t kSize = 4 << 20;

// Deterministic records shaped like a saved world: an index, a kind, a name, a block of
// small stock counters (mostly zero), prices drifting slowly, a position and flags.
const std::vector<uint8_t>& SaveGame() {
    static const std::vector<uint8_t> data = [] {
        static const char* names[] = {"Luebeck",   "Hamburg",   "Bremen",  "Danzig",  "Riga",
                                      "Stockholm", "Visby",     "Bergen",  "Koeln",   "Brugge",
                                      "London",    "Reval",     "Rostock", "Stettin", "Thorn",
                                      "Wismar",    "Stralsund", "Malmoe",  "Aalborg", "Groningen"};
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return state >> 8;
        };
        std::vector<uint8_t> out;
        out.reserve(kSize);
        uint16_t prices[20];
        for (uint16_t& p : prices)
            p = uint16_t(50 + next() % 400);
        for (uint32_t index = 0; out.size() < kSize; ++index) {
            uint8_t r[128] = {};
            r[0] = uint8_t(index);
            r[1] = uint8_t(index >> 8);
            r[2] = uint8_t(next() % 5);
            const char* name = names[next() % 20];
            std::memcpy(r + 4, name, std::strlen(name));
            for (int i = 0; i < 20; ++i) {
                uint16_t stock = next() % 6 == 0 ? uint16_t(next() % 500) : 0;
                std::memcpy(r + 24 + 2 * i, &stock, 2);
                if (next() % 8 == 0) prices[i] = uint16_t(prices[i] + next() % 5 - 2);
                std::memcpy(r + 64 + 2 * i, &prices[i], 2);
            }
            uint32_t gold = 10000 + next() % 90000;
            std::memcpy(r + 104, &gold, 4);
            uint16_t x = uint16_t(index * 37 % 1000), y = uint16_t(index * 11 % 700);
            std::memcpy(r + 108, &x, 2);
            std::memcpy(r + 110, &y, 2);
            r[112] = uint8_t(next() % 2);
            r[113] = 0xFF;
            out.insert(out.end(), r, r + sizeof r);
        }
        out.resize(kSize);
        return out;
    }();
    return data;
}

const std::vector<uint8_t>& Packed() {
    static const std::vector<uint8_t> packed = [] {
        const auto& in = SaveGame();
        std::vector<uint8_t> out(in.size() + 4);
        CCompressor c;
        out.resize(c.Pack(in.data(), out.data(), uint32_t(in.size())));
        return out;
    }();
    return packed;
}

const std::vector<uint8_t>& Deflated() {
    static const std::vector<uint8_t> deflated = [] {
        const auto& in = SaveGame();
        uLongf size = compressBound(uLong(in.size()));
        std::vector<uint8_t> out(size);
        compress2(out.data(), &size, in.data(), uLong(in.size()), 1);
        out.resize(size);
        return out;
    }();
    return deflated;
}

void Finish(benchmark::State& state, size_t packedSize) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
    state.counters["ratio"] = double(kSize) / double(packedSize);
}

void BM_CompressorPack(benchmark::State& state) {
    const auto& in = SaveGame();
    std::vector<uint8_t> out(in.size() + 4);
    uint32_t size = 0;
    for (auto _ : state) {
        CCompressor c;
        size = c.Pack(in.data(), out.data(), uint32_t(in.size()));
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, size);
}
BENCHMARK(BM_CompressorPack)->Unit(benchmark::kMillisecond);

void BM_CompressorUnpack(benchmark::State& state) {
    const auto& packed = Packed();
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        CCompressor c;
        int32_t size = c.Unpack(packed.data(), uint32_t(packed.size()), out.data(), uint32_t(out.size()));
        if (size != int32_t(kSize)) state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, packed.size());
}
BENCHMARK(BM_CompressorUnpack)->Unit(benchmark::kMillisecond);

void BM_ZlibCompressLevel1(benchmark::State& state) {
    const auto& in = SaveGame();
    std::vector<uint8_t> out(compressBound(uLong(in.size())));
    uLongf size = 0;
    for (auto _ : state) {
        size = uLongf(out.size());
        if (compress2(out.data(), &size, in.data(), uLong(in.size()), 1) != Z_OK)
            state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, size);
}
BENCHMARK(BM_ZlibCompressLevel1)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompress(benchmark::State& state) {
    const auto& deflated = Deflated();
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        if (uncompress(out.data(), &size, deflated.data(), uLong(deflated.size())) != Z_OK || size != kSize)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, deflated.size());
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

} // namespace
