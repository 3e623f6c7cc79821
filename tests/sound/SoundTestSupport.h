#pragma once
// Sound files made in memory, and an output on SDL's silent dummy driver for the sound tests.
#include "Ail.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

inline void PutLe(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string Chunk(const std::string& id, const std::string& body, uint32_t declared = UINT32_MAX) {
    std::string s = id;
    PutLe(s, declared == UINT32_MAX ? static_cast<uint32_t>(body.size()) : declared, 4);
    s += body;
    if (body.size() & 1) s += '\0';
    return s;
}

inline std::string FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                           int32_t blockAlign = -1) {
    const uint16_t align =
        blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : static_cast<uint16_t>(channels * bits / 8);
    std::string s;
    PutLe(s, tag, 2);
    PutLe(s, channels, 2);
    PutLe(s, rate, 4);
    PutLe(s, rate * align, 4);
    PutLe(s, align, 2);
    PutLe(s, bits, 2);
    return s;
}

inline std::string Riff(const std::string& chunks, uint32_t declared = UINT32_MAX) {
    std::string s = "RIFF";
    PutLe(s, declared == UINT32_MAX ? static_cast<uint32_t>(4 + chunks.size()) : declared, 4);
    return s + "WAVE" + chunks;
}

// A 16-bit PCM WAV file whose every sample has the value.
inline std::string MakeWav(uint32_t rate, uint16_t channels, uint32_t frames, int16_t value = 1000) {
    std::string data;
    for (uint32_t i = 0; i < frames * channels; ++i)
        PutLe(data, static_cast<uint16_t>(value), 2);
    return Riff(Chunk("fmt ", FmtBody(1, channels, rate, 16)) + Chunk("data", data));
}

// Polls until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int32_t ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

// A block of the library holding the bytes, as the game hands sound images over.
inline void* LibraryCopy(const std::string& bytes) {
    void* block = AIL_mem_alloc_lock(static_cast<uint32_t>(bytes.size()));
    if (block && !bytes.empty()) std::copy(bytes.begin(), bytes.end(), static_cast<char*>(block));
    return block;
}

// An open output on the dummy driver for each test; everything is shut down afterwards.
class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(AIL_startup(), 1);
        AIL_set_preference(kAilPrefUseWaveOut, 1);
        AilWaveFormat format;
        ASSERT_EQ(AIL_waveOutOpen(&driver, nullptr, -1, &format), 0) << AIL_last_error();
        ASSERT_NE(driver, nullptr);
    }
    void TearDown() override {
        AIL_shutdown();
        AIL_set_preference(kAilPrefUseWaveOut, 0);
    }
    HDIGDRIVER driver = nullptr;
};
