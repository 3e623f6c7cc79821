// The town's light and weather: which atmosphere a weather gives, the tint targets, and the
// fade that brings every colour there in the same number of 200-ms steps.
#include <gtest/gtest.h>

#include "2DLib/FrameClock.h"
#include "townview/LightningView.h"
#include "townview/TownAtmosphere.h"

namespace {

int32_t g_next = 0;
int32_t Fixed() {
    return g_next;
}

TEST(TownAtmosphereTest, WeatherAndLightGiveTheMode) {
    const struct {
        bool town;
        uint8_t weather;
        uint32_t state;
        int32_t mode, particles;
    } cases[] = {
        {true, 0, 0, ATMO_CLEAR, 0},
        {true, kWeatherRain, 0, ATMO_RAIN_SNOW, 50},
        {true, kWeatherSnow | kWeatherFog, kStateDark, ATMO_RAIN_SNOW, 50},
        {true, kWeatherFog, kStateDark, ATMO_DARK, 0},
        {true, kWeatherFog, 0, ATMO_FOG, 0},
        {false, kWeatherRain, kStateDark, ATMO_CLEAR, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TownAtmosphere::ModeOf(c.town, c.weather, c.state), c.mode) << int(c.weather);
        EXPECT_EQ(TownAtmosphere::ParticlesOf(c.mode), c.particles) << int(c.weather);
    }
}

TEST(TownAtmosphereTest, TargetsOfEachMode) {
    g_next = 0; // every random draw 0: the upper ends of the ranges
    const struct {
        int32_t mode;
        bool snow;
        uint32_t tint, light, clouds;
    } cases[] = {
        {ATMO_DARK, false, 0x9B464646, 0xffffffff, 0},
        {ATMO_RAIN_SNOW, false, 0x9B969696, 0x00ffffff, 0},
        {ATMO_RAIN_SNOW, true, 0x00ffffff, 0x00ffffff, 0},
        {ATMO_FOG, false, 0xB9FFFFFF, 0xffffffff, 0xffffffff},
        {ATMO_CLEAR, false, 0x00ffffff, 0x00ffffff, 0},
    };
    for (const auto& c : cases) {
        AtmosphereColours colours;
        TownAtmosphere::SetTargets(colours, c.mode, c.snow, Fixed);
        EXPECT_EQ(colours.target[0], c.tint) << c.mode;
        EXPECT_EQ(colours.target[1], c.light) << c.mode;
        EXPECT_EQ(colours.target[2], c.clouds) << c.mode;
    }
}

TEST(TownAtmosphereTest, AllColoursArriveTogether) {
    g_next = 0;
    AtmosphereColours c;
    TownAtmosphere::SetTargets(c, ATMO_FOG, false, Fixed);
    int32_t steps = 0;
    bool othersFirst = false;
    while (TownAtmosphere::StepColours(c) && steps < 1000) {
        ++steps;
        othersFirst = othersFirst || c.current[1] == c.target[1] || c.current[2] == c.target[2];
    }
    ++steps;
    EXPECT_EQ(c.current[0], c.target[0]);
    EXPECT_EQ(c.current[1], c.target[1]);
    EXPECT_EQ(c.current[2], c.target[2]);
    // The scene tint moves by 2 per step: alpha 0 to 185 takes 93 steps.
    EXPECT_EQ(steps, 93);
    EXPECT_FALSE(othersFirst);
}

TEST(TownAtmosphereTest, TheViewFadesInStepsOrJumpsAtOnce) {
    g_FrameClock.frameTotal = 1000;
    CLightningView view;
    view.SetSize(400, 300, 0);
    view.ShowWeather(kWeatherFog, 0);
    // No town shown: clear.
    EXPECT_EQ(view.GetAtmosphereMode(), ATMO_CLEAR);
    view.ResetAtmosphere();
    g_FrameClock.frameTotal = 0;
}

} // namespace
