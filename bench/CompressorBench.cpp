// Packing and unpacking a save-game-sized buffer, with zlib's fastest level as a yardstick.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "DeflateReference.h"
#include "commands/Compressor.h"

namespace {

// Times four jobs over the same 4 MiB buffer: packing and unpacking with CCompressor, and
// deflating and inflating with zlib at level 1. The two unpacking benchmarks take their input from
// function statics filled on first use, before their timed loops begin, so the cost of making it
// stays out of the results. Each benchmark ends in Finish, which reports both compressors in the
// same terms.
constexpr size_t kSize = kDeflateReferenceSize;

const std::vector<uint8_t>& SaveGame() {
    return DeflateReferenceBuffer();
}

// Kept for the whole run, since the library may call a benchmark function several times while it
// settles on an iteration count.
const std::vector<uint8_t>& Packed() {
    static const std::vector<uint8_t> packed = [] {
        const auto& in = SaveGame();
        // Pack is told no capacity, so the room must be there beforehand: the input's length plus
        // four bytes, cut to the returned length afterwards.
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

// Both directions count unpacked bytes, so their speeds compare directly. A buffer packed to 1 MiB
// gives a ratio of 4.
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
        // compress2 reads the capacity from size and leaves the packed length in it, so it is set
        // anew each round.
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
        // A stream that inflates without error but to another length also counts as a failure.
        if (uncompress(out.data(), &size, deflated.data(), uLong(deflated.size())) != Z_OK || size != kSize)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, deflated.size());
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

} // namespace
