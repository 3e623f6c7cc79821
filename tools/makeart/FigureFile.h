// The creature animation (LCR) files of the town view's figures: what one file holds and the
// writer that draws its sprite sheet and writes it, shared by the families that draw figures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DrawKit.h"

struct Sequence {
    int number;
    int frames;
};

// What one frame shows: the direction (0..n-1), the sequence number and the frame within it.
struct Pose {
    int dir = 0;
    int dirs = 8;
    int seq = 0;
    int frame = 0;
    int frames = 1;
    double Angle() const { return 2 * 3.14159265358979323846 * dir / dirs; }
    double T() const { return frames > 0 ? double(frame) / frames : 0; }
};

using DrawFn = std::function<void(cairo_t*, const Pose&)>;

struct FigureFile {
    std::string name; // file name without extension
    int type = 0;
    int32_t parameter = 0;
    uint32_t speed = 0;
    int dirs = 8;
    int fps = 10;
    std::vector<uint32_t> classBlock;
    std::vector<Sequence> sequences;
    int cellW = 16, cellH = 24;
    int anchorX = 8, anchorY = 21;
    DrawFn draw;   // the figure, its anchor at the origin
    DrawFn shadow; // its shadow, or none
    // Wide figures are cut into strips of this width (0: one piece).
    int partWidth = 0;
    // Where a flag stands, relative to the anchor, per direction (ships), and the selection
    // marker drawn below the frames.
    std::function<void(const Pose&, double&, double&)> mast;
    bool selectionMarker = false;
    bool inSheet = true;
};

// A single-shot effect (creature type 18): one direction, sequence 2 of `frames` frames, its
// class block naming the kind, its anchor at (ax, ay) of a w x h cell.
inline FigureFile EffectFile(const std::string& name, uint32_t kind, int frames, int w, int h, int ax,
                             int ay) {
    FigureFile f;
    f.name = name;
    f.type = 18;
    f.dirs = 1;
    f.fps = 10;
    f.sequences = {{2, frames}};
    f.classBlock = {kind};
    f.cellW = w;
    f.cellH = h;
    f.anchorX = ax;
    f.anchorY = ay;
    return f;
}

// Draws every frame of the file, writes the sheet and the LCR below `out` and appends the LCR's
// name to `list` (the order of "files.lst").
bool MakeFigureFile(const std::filesystem::path& out, ContactSheet& sheet, const FigureFile& f,
                    std::vector<std::string>& list);

// A ship of `kind` (0..3) seen in pose p: look 0 sound .. 3 wrecked, sails by stage 0..4.
void DrawShip(cairo_t* cr, const Pose& p, int kind, int look, int stage);
