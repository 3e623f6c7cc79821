#pragma once
// The yardstick the simulation's benchmarks are read against: zlib's fastest level on a fixed
// 4 MiB buffer shaped like a saved world, timed in the same run as the work it is set beside.
#include <zlib.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr size_t kDeflateReferenceSize = 4 << 20;

// Deterministic records shaped like a saved world: an index, a kind, a name, a block of
// small stock counters (mostly zero), prices drifting slowly, a position and flags.
inline const std::vector<uint8_t>& DeflateReferenceBuffer() {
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
        out.reserve(kDeflateReferenceSize);
        uint16_t prices[20];
        for (uint16_t& p : prices)
            p = uint16_t(50 + next() % 400);
        for (uint32_t index = 0; out.size() < kDeflateReferenceSize; ++index) {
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
        out.resize(kDeflateReferenceSize);
        return out;
    }();
    return data;
}

inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The median CPU time of three level-1 deflates of the buffer, in seconds; 0 when zlib fails.
inline double DeflateReferenceCpuSeconds() {
    const std::vector<uint8_t>& in = DeflateReferenceBuffer();
    std::vector<uint8_t> out(compressBound(uLong(in.size())));
    double times[3];
    for (double& t : times) {
        uLongf size = uLongf(out.size());
        const double start = ThreadCpuSeconds();
        if (compress2(out.data(), &size, in.data(), uLong(in.size()), 1) != Z_OK) return 0;
        t = ThreadCpuSeconds() - start;
    }
    std::sort(times, times + 3);
    return times[1];
}
