#pragma once
// The event films' scenes: each draws one frame of its film at time t (0 at the start, 1 at
// the last frame) onto a cairo context of the film's size, seen from the side at street level.
#include <cairo.h>

#include <string>
#include <vector>

inline constexpr int kFilmWidth = 400;
inline constexpr int kFilmHeight = 250;

using SceneDraw = void (*)(cairo_t* cr, double t, int variant);

struct Scene {
    const char* name; // file name of the film and its closing picture
    SceneDraw draw;
    int variant;       // a scene drawn for several moments (the ship types of a launch)
    const char* track; // the sound track's name
};

// Every film of the game, in a fixed order.
const std::vector<Scene>& Scenes();
