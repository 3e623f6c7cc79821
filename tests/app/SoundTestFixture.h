#pragma once
// A started sound system on SDL's silent dummy driver, in a fresh working folder, with the
// frame clock under the test's control.
#include "2DLib/FrameClock.h"
#include "2DLib/IniCache.h"
#include "2DLib/SoundEffectList.h"
#include "app/SoundSystem.h"
#include "sound/SoundTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class SoundSystemFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        g_IniCache.Clear();
        ResetSoundEffectList();
        g_FrameClock.SetManualTime(100000);
        g_FrameClock.frameTime = 100000;
        // Long enough that nothing finishes while a test runs: one minute at 1000 Hz.
        TempDir::Write("musik/a.wav", MakeWav(1000, 1, 60000));
        TempDir::Write("musik/b.wav", MakeWav(1000, 1, 60000));
        TempDir::Write("musik/amb.wav", MakeWav(1000, 1, 30000));
        TempDir::Write("musik/title.wav", MakeWav(1000, 1, 30000));
        system = std::make_unique<CSoundSystem>();
        if (startOutput) {
            system->Startup();
            ASSERT_NE(system->GetDriver(), nullptr) << AIL_last_error();
        }
    }
    void TearDown() override {
        if (system) system->Shutdown();
        system.reset();
        ResetSoundEffectList();
        g_IniCache.Clear();
        g_FrameClock.ResetAll();
        AIL_set_preference(kAilPrefUseWaveOut, 0);
    }

    // Runs the fades frame by frame over `ms` milliseconds of the frame clock.
    void RunFrames(uint32_t ms, uint32_t frame = 20) {
        for (uint32_t t = 0; t < ms; t += frame) {
            g_FrameClock.frameTime += frame;
            system->UpdateFades();
        }
    }

    TempDir dir;
    bool startOutput = true;
    std::unique_ptr<CSoundSystem> system;
};
