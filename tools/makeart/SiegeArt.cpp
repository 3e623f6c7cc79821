// The prince's siege gear in the town view: trebuchets and rams on their wheels, the gate's
// wings, stones, arrows, bolts and balls in flight, splinters, and the short effects of the
// fight (smoke, muzzle flashes, pitch, ladders, wrecks). Each is a creature animation (LCR)
// file with its sprite sheet; the names are added to the "files.lst" the townsfolk family
// writes (this family runs after it, the families going in name order).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DrawKit.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
const Rgb kIron{0.35, 0.36, 0.38};
const Rgb kHide{0.50, 0.38, 0.24};
const Rgb kStone{0.62, 0.60, 0.56};
const Rgb kPitch{0.08, 0.07, 0.06};

// One animation within a sprite: number is the id the draw functions test as Frame::seq and is
// stored in the LCR file, and frames is its length. Sequences are laid out on the sheet in list
// order, so a sequence's first column is the sum of the lengths before it.
struct Seq {
    int number;
    int frames;
};

// What a draw function is told about the cell it paints: direction dir of dirs, sequence number
// seq, and frame k of the n in that sequence. k restarts at 0 with each sequence and is not the
// sheet column.
struct Frame {
    int dir, dirs, seq, k, n;
    // Ground vectors on the screen: along the facing, and to its right.
    double fx() const { return std::sin(2 * kPi * dir / dirs); }
    // Direction 0 points up the screen and the directions run clockwise. With 8 directions, dir 2
    // gives (1, 0), to the right, and dir 4 gives (0, 11/17), towards the viewer. The factor 11/17
    // flattens ground distances vertically; rx and ry use the same factor, so both axes lie in one
    // ground plane.
    double fy() const { return -std::cos(2 * kPi * dir / dirs) * 11.0 / 17.0; }
    double rx() const { return std::cos(2 * kPi * dir / dirs); }
    double ry() const { return std::sin(2 * kPi * dir / dirs) * 11.0 / 17.0; }
    // Progress through the sequence, 0 on the first frame and exactly 1 on the last. A one-frame
    // sequence gives 0 instead of dividing by zero.
    double T() const { return n > 1 ? double(k) / (n - 1) : 0; }
};

using Draw = std::function<void(cairo_t*, const Frame&)>;

// Everything Write needs for one sheet and its LCR file. The defaults matter: the short effects
// and the pitch set neither type, speed nor fps and so rely on the values here. w and h are the
// cell size, and ax, ay is the point in the cell that becomes the origin for draw and shadow.
struct Sprite {
    std::string name;
    int type = 18;
    uint32_t speed = 0;
    int dirs = 1;
    int fps = 10;
    std::vector<uint32_t> classBlock;
    std::vector<Seq> seqs;
    int w = 32, h = 32, ax = 16, ay = 24;
    Draw draw;
    Draw shadow; // or none
};

// Appends the value low byte first whatever the machine's byte order; 0x0102 becomes 02 01 00 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The stored length counts the closing zero byte, so "ram" is written as 4 followed by four bytes.
// A bare length of 0 therefore can't be mistaken for an empty name, which has length 1.
void PutName(std::vector<uint8_t>& b, const std::string& s) {
    Put32(b, static_cast<uint32_t>(s.size() + 1));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// The directory error is dropped on purpose of the stream test: if the folder can't be made, the
// file doesn't open, the write fails and the result is false.
bool Save(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(f);
}

// The opaque box of a sheet cell, relative to the sheet; the anchor point when empty.
void Box(const Picture& pic, int x0, int y0, int w, int h, int ax, int ay, int out[4]) {
    // The bounds start inverted, so the first pixel with any alpha sets all four, and r still
    // being -1 means that none was found. Faint antialiased edges count too. The right and bottom
    // edges are inclusive, so the width is right - left + 1 and an empty cell yields a one-pixel
    // box.
    int l = w, t = h, r = -1, b = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((pic.PixelAt(x0 + x, y0 + y) >> 24) != 0)
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    if (r < 0) l = r = ax, t = b = ay;
    out[0] = x0 + l, out[1] = y0 + t, out[2] = x0 + r, out[3] = y0 + b;
}

// Sheet: a row of frames per direction, the shadows' rows below.
bool Write(const fs::path& out, ContactSheet& sheet, const Sprite& s, std::vector<std::string>& list) {
    int per = 0;
    for (const Seq& q : s.seqs)
        per += q.frames;
    const bool shadows = static_cast<bool>(s.shadow);
    const int layers = shadows ? 2 : 1;
    // One column per frame over all sequences and one row per direction, doubled when there are
    // shadows. The trebuchet has 4 + 20 + 6 = 30 frames in cells of 104 by 100, which makes a
    // sheet of 3120 by 1600.
    Picture pic(per * s.w, s.dirs * s.h * layers);
    cairo_t* cr = pic.cr();
    for (int d = 0; d < s.dirs; ++d) {
        int col = 0;
        for (const Seq& q : s.seqs)
            for (int k = 0; k < q.frames; ++k, ++col)
                for (int layer = 0; layer < layers; ++layer) {
                    // Each cell is drawn in its own saved state. The clip keeps an oversized
                    // figure out of the neighbouring cells, where it would also widen their boxes,
                    // and the translation puts the anchor at (0, 0) for the draw function.
                    cairo_save(cr);
                    const int row = layer == 0 ? d : s.dirs + d;
                    cairo_rectangle(cr, col * s.w, row * s.h, s.w, s.h);
                    cairo_clip(cr);
                    cairo_translate(cr, col * s.w + s.ax, row * s.h + s.ay);
                    (layer == 0 ? s.draw : s.shadow)(cr, Frame{d, s.dirs, q.number, k, q.frames});
                    cairo_restore(cr);
                }
    }
    // Cairo may hold drawing back, so it is flushed before Box reads the pixels.
    cairo_surface_flush(pic.surface());
    const std::string texture = "iso/lcr/" + s.name + ".png";
    // The last two bytes are the number of sprites already written in this run, low byte first.
    // The name joins the list only further down, so the first sprite gets 0.
    std::vector<uint8_t> b = {0, 6, static_cast<uint8_t>(list.size()),
                              static_cast<uint8_t>(list.size() >> 8)};
    for (uint32_t v : {uint32_t(s.type), 0u, 0u, s.speed, uint32_t(s.dirs), uint32_t(s.fps)})
        Put32(b, v);
    b.push_back(0);
    Put32(b, static_cast<uint32_t>(s.classBlock.size()));
    for (uint32_t v : s.classBlock)
        Put32(b, v);
    Put32(b, static_cast<uint32_t>(s.seqs.size()));
    // Sequences are stored as first and last column, both inclusive, plus the number. The
    // trebuchet's come out as 0-3 for 2, 4-23 for 15 and 24-29 for 17.
    int first = 0;
    for (const Seq& q : s.seqs) {
        for (int v : {first, first + q.frames - 1, q.number})
            Put32(b, static_cast<uint32_t>(v));
        first += q.frames;
    }
    // The shadows share the figures' texture, so its name is stored here as well as at the end.
    // Without shadows a zero length stands in its place, and the per-frame shadow values below are
    // left out to match.
    if (shadows)
        PutName(b, texture);
    else
        Put32(b, 0);
    for (int d = 0; d < s.dirs; ++d) {
        Put32(b, static_cast<uint32_t>(per));
        // The columns are walked in the order in which they were drawn, and each frame stores its
        // anchor, the shadow's values if there are any, and then the figure's box as inclusive
        // corners.
        for (int col = 0; col < per; ++col) {
            Put32(b, static_cast<uint32_t>(col * s.w + s.ax));
            Put32(b, static_cast<uint32_t>(d * s.h + s.ay));
            if (shadows) {
                const int sy0 = (s.dirs + d) * s.h;
                int o[4];
                Box(pic, col * s.w, sy0, s.w, s.h, s.ax, s.ay, o);
                // The shadow's source is stored as position and size, then its place is given
                // again as if it lay in the figure's row. For the ram (8 directions, height 60)
                // direction 1 has its shadow row at 540; a shadow top at 575 becomes 575 - 540 +
                // 60 = 95, which is inside the figure's row of 60 to 119 and so comparable with
                // the anchor.
                for (int v : {o[0], o[1], o[2] - o[0] + 1, o[3] - o[1] + 1, o[0], o[1] - sy0 + d * s.h})
                    Put32(b, static_cast<uint32_t>(v));
            }
            int r[4];
            Box(pic, col * s.w, d * s.h, s.w, s.h, s.ax, s.ay, r);
            for (int v : r)
                Put32(b, static_cast<uint32_t>(v));
        }
    }
    PutName(b, texture);
    Put32(b, 0); // no trailers
    list.push_back(s.name + ".lcr");
    sheet.Add(s.name, pic);
    // A failed PNG skips the .lcr file and gives false. The name has been added to the list by
    // then in either case.
    return pic.WritePng(out / texture) && Save(out / "iso/lcr" / (s.name + ".lcr"), b);
}

// ---- small drawing helpers ----

void Poly(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts) {
    // Builds a closed path but paints nothing; the caller fills or outlines it afterwards.
    bool firstPoint = true;
    for (const auto& p : pts) {
        if (firstPoint)
            cairo_move_to(cr, p.first, p.second);
        else
            cairo_line_to(cr, p.first, p.second);
        firstPoint = false;
    }
    cairo_close_path(cr);
}

// Strokes the line twice: first darker and 1.2 wider, then in its own colour, which leaves a dark
// rim of 0.6 on each side. The round caps reach half a line width past both ends, and the cap
// style stays set on the context for later strokes.
void Beam(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgb& c, double w) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, Darker(c, 0.5));
    cairo_set_line_width(cr, w + 1.2);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    SetColour(cr, c);
    cairo_set_line_width(cr, w);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// Fills an ellipse by building a unit circle under a scaled matrix. The matrix is restored before
// the fill because the path keeps its shape but the paint should not be scaled. The radii are held
// above zero, since a zero scale can't be inverted and puts the cairo context into an error state
// that stops further drawing.
void Disc(cairo_t* cr, double x, double y, double rx, double ry, const Rgb& c, double alpha = 1.0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetColour(cr, c, alpha);
    cairo_fill(cr);
}

// A point of a figure: a along the facing, s to its right, h up (ground pixels).
struct Iso {
    // Held by reference, so an Iso must not outlive the Frame it was made from; the draw functions
    // make one on the stack per call.
    const Frame& f;
    double X(double a, double s) const { return a * f.fx() + s * f.rx(); }
    double Y(double a, double s, double h = 0) const { return a * f.fy() + s * f.ry() - h; }
};

// The hub sits 5 above the ground, equal to the vertical radius, so the wheel touches the ground
// at (a, s). The half width goes from 1.5 seen from the front to 6.5 from the side. The three bars
// through the hub look the same after each 60 degrees, so the callers' 30 degrees per frame over
// four frames loops without a jump.
void Wheel(cairo_t* cr, const Frame& f, double a, double s, double turn) {
    const Iso p{f};
    const double cx = p.X(a, s), cy = p.Y(a, s, 5);
    // The wheel stands in the plane of the facing: narrow when seen from the front.
    const double wx = 5 * std::fabs(f.fx()) + 1.5, wy = 5;
    Disc(cr, cx, cy, wx, wy, Darker(Palette::Timber, 0.2));
    for (int k = 0; k < 3; ++k) {
        const double ang = turn + k * kPi / 3;
        Beam(cr, cx - std::cos(ang) * wx * 0.8, cy - std::sin(ang) * wy * 0.8, cx + std::cos(ang) * wx * 0.8,
             cy + std::sin(ang) * wy * 0.8, Palette::Wood, 0.8);
    }
}

// The ellipse is shifted by (3, 2) from the anchor and ignores the frame, so it is the same for
// each direction and phase.
void GroundShadow(cairo_t* cr, const Frame&, double rx, double ry) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_save(cr);
    cairo_translate(cr, 3, 2);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_fill(cr);
}

// ---- trebuchet ----

// Arm angle over the throw: cocked back and down, a fast swing over the top, settling back.
double ArmAngle(const Frame& f) {
    // Frames 0 to 9 creep from -2.4 to -2.22, frames 10 to 13 go through -1.35, -0.5 and 0.35 to
    // 1.2, and frames 14 to 19 drop from 0.65 to -2.1. The offsets 9 and 13 make each piece start
    // one step on from the end of the last, so they have to move together with the limits.
    if (f.seq == 15) {
        if (f.k < 10) return -2.4 + 0.02 * f.k;
        if (f.k < 14) return -2.2 + (f.k - 9) * 0.85;
        return 1.2 - (f.k - 13) * 0.55;
    }
    return -2.4;
}

void DrawTrebuchet(cairo_t* cr, const Frame& f) {
    const Iso p{f};
    // Only sequence 17 collapses, and its first frame still has fall 0, so it begins from the
    // standing engine.
    const double fall = f.seq == 17 ? f.T() : 0;
    cairo_save(cr);
    if (fall > 0) {
        // Collapsing: the frame leans over and sinks.
        cairo_translate(cr, 0, fall * 10);
        cairo_rotate(cr, fall * 0.9);
    }
    const double turn = f.seq == 2 ? f.k * kPi / 6 : 0;
    const double L = 20, W = 9;
    // Back wheels first, then the base and the near wheels.
    Wheel(cr, f, -L + 3, -W, turn);
    Wheel(cr, f, L - 3, -W, turn);
    Poly(cr, {{p.X(-L, -W), p.Y(-L, -W, 6)},
              {p.X(L, -W), p.Y(L, -W, 6)},
              {p.X(L, W), p.Y(L, W, 6)},
              {p.X(-L, W), p.Y(-L, W, 6)}});
    FillLit(cr, Palette::Wood, 0.3);
    Outline(cr, Palette::Wood);
    const double axleH = 34 - fall * 14;
    // Uprights to the axle on both sides.
    for (double s : {-W, W}) {
        Beam(cr, p.X(-10, s), p.Y(-10, s, 6), p.X(0, s), p.Y(0, s, axleH), Palette::Wood, 2.2);
        Beam(cr, p.X(10, s), p.Y(10, s, 6), p.X(0, s), p.Y(0, s, axleH), Darker(Palette::Wood, 0.15), 2.2);
    }
    // The arm: a long end with the sling, a short end with the counterweight.
    const double a = ArmAngle(f) + fall * 1.5;
    // The arm turns about the axle, 34 long on the sling's side and 12 on the other. At rest, with
    // a = -2.4, the long end lies 25 behind the axle and 23 below it, 11 above the ground, while
    // the short end is about 9 ahead and 8 above.
    const double lx = std::cos(a) * 34, lh = std::sin(a) * 34;
    const double sx = -std::cos(a) * 12, sh = -std::sin(a) * 12;
    Beam(cr, p.X(sx, 0), p.Y(sx, 0, axleH + sh), p.X(lx, 0), p.Y(lx, 0, axleH + lh),
         Darker(Palette::Wood, 0.05), 2.6);
    const double cwx = p.X(sx, 0), cwy = p.Y(sx, 0, axleH + sh);
    cairo_rectangle(cr, cwx - 5, cwy - 2, 10, 9);
    FillLit(cr, Palette::Timber, -0.2);
    Outline(cr, Palette::Timber);
    // The sling with its stone until the throw lets go.
    const double ex = p.X(lx, 0), ey = p.Y(lx, 0, axleH + lh);
    // In the throw the stone is drawn up to frame 12, and from frame 13, where the arm reaches
    // 1.2, the sling is empty. The test on fall below also drops the stone after the first frame
    // of the collapse.
    const bool loaded = f.seq != 15 || f.k < 13;
    SetColour(cr, Palette::Ink);
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, ex, ey);
    cairo_line_to(cr, ex, ey + 6);
    cairo_stroke(cr);
    if (loaded && fall == 0) Disc(cr, ex, ey + 7, 2.6, 2.4, kStone);
    Wheel(cr, f, -L + 3, W, turn);
    Wheel(cr, f, L - 3, W, turn);
    // The prince's pennant on the frame.
    Beam(cr, p.X(0, -W), p.Y(0, -W, axleH), p.X(0, -W), p.Y(0, -W, axleH + 10), Palette::Timber, 1);
    // The tip is offset by 7 in screen pixels and not along the ground, so the pennant points
    // right whichever way the engine faces.
    Poly(cr, {{p.X(0, -W), p.Y(0, -W, axleH + 10)},
              {p.X(0, -W) + 7, p.Y(0, -W, axleH + 8)},
              {p.X(0, -W), p.Y(0, -W, axleH + 6)}});
    SetColour(cr, Palette::Player[2]);
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---- ram ----

void DrawRam(cairo_t* cr, const Frame& f) {
    const Iso p{f};
    // How far the log sticks out beyond the shed on each frame of the blow, furthest on frame 2.
    // The first and last values equal the resting 2 used for the other sequence, so the change
    // between rolling and ramming doesn't jump.
    static const double kThrust[6] = {2, 8, 14, 9, 5, 2};
    const double e = f.seq == 15 ? kThrust[f.k % 6] : 2;
    const double turn = f.seq == 2 ? f.k * kPi / 6 : 0;
    const double L = 18, W = 9, H = 14;
    // There is no depth test, so drawing order decides what hides what. Facing away (dir 0, fy =
    // -11/17) the log goes in first and the shed covers it; facing the viewer (dir 4, fy = +11/17)
    // it goes on top of the roof.
    const bool logFirst = f.fy() < 0; // the log's head points away: drawn before the shed
    auto log = [&] {
        Beam(cr, p.X(-L + 4, 0), p.Y(-L + 4, 0, 9), p.X(L + e, 0), p.Y(L + e, 0, 9),
             Darker(Palette::Wood, 0.1), 3.4);
        Disc(cr, p.X(L + e + 1, 0), p.Y(L + e + 1, 0, 9), 2.6, 2.6, kIron);
    };
    Wheel(cr, f, -L + 4, -W, turn);
    Wheel(cr, f, L - 4, -W, turn);
    if (logFirst) log();
    // The shed: low walls and a steep roof of wet hides against fire.
    for (double s : {-W, W}) {
        Poly(cr, {{p.X(-L, s), p.Y(-L, s, 4)},
                  {p.X(L, s), p.Y(L, s, 4)},
                  {p.X(L, s), p.Y(L, s, 8)},
                  {p.X(-L, s), p.Y(-L, s, 8)}});
        FillLit(cr, Palette::Wood, s < 0 ? 0.2 : -0.3);
        Outline(cr, Palette::Wood);
    }
    // Two slopes climb from the wall tops at height 8 to a shared ridge at H + 8 = 22 over the
    // centre line; the differing FillLit values set them apart.
    for (double s : {-W, W}) {
        Poly(cr, {{p.X(-L, s), p.Y(-L, s, 8)},
                  {p.X(L, s), p.Y(L, s, 8)},
                  {p.X(L, 0), p.Y(L, 0, H + 8)},
                  {p.X(-L, 0), p.Y(-L, 0, H + 8)}});
        FillLit(cr, kHide, s < 0 ? 0.5 : -0.4);
        Outline(cr, kHide);
    }
    if (!logFirst) log();
    Wheel(cr, f, -L + 4, W, turn);
    Wheel(cr, f, L - 4, W, turn);
}

// ---- gate wings ----

void DrawGate(cairo_t* cr, const Frame& f) {
    const Iso p{f};
    // Wings hinge at the sides of the arch and swing inwards (against the facing).
    double open = 0, crack = 0;
    // Opening and breaking belong to different sequences, so at most one of the two values is
    // above zero.
    if (f.seq == 14) open = f.T() * kPi / 2;
    if (f.seq == 17) crack = f.T();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The dark passage behind the wings.
    Poly(cr, {{p.X(0, -9), p.Y(0, -9)},
              {p.X(0, 9), p.Y(0, 9)},
              {p.X(0, 9), p.Y(0, 9, 20)},
              {p.X(0, -9), p.Y(0, -9, 20)}});
    SetColour(cr, Rgb{0.10, 0.08, 0.07}, 0.85);
    cairo_fill(cr);
    for (int side : {-1, 1}) {
        const double hs = side * 9;
        // The wings hold until crack passes 0.45. With five frames crack runs 0, 0.25, 0.5, 0.75,
        // 1, so they begin to give on the third frame with a drop of 1.5 and end at 16.5.
        const double drop = crack > 0.45 ? (crack - 0.45) * 30 : 0;
        const double tilt = crack > 0.45 ? side * (crack - 0.45) * 1.4 : 0;
        // The free edge turns about the hinge at a radius of 9. Closed, it lies at (0, 0), where
        // both wings meet; at a quarter turn it is at (-9, hs), straight behind its own hinge.
        const double ex = -std::sin(open) * 9, es = hs - side * std::cos(open) * 9;
        const double h = 19;
        const double x0 = p.X(0, hs), y0 = p.Y(0, hs);
        const double x1 = p.X(ex, es) + tilt * 6, y1 = p.Y(ex, es) + drop * 0.3;
        // The free edge takes more of the drop than the hinge edge, so the wing sags towards the
        // middle. On the last frame the hinge side's top comes down by 9.9, while the free edge is
        // only 2.5 high.
        Poly(cr,
             {{x0, y0 + drop * 0.2}, {x1, y1}, {x1 + tilt * 4, y1 - h + drop}, {x0, y0 - h + drop * 0.6}});
        FillLit(cr, Palette::Wood, side < 0 ? 0.3 : -0.2);
        Outline(cr, Palette::Wood);
        // Iron bands across the planks.
        for (double bh : {5.0, 14.0}) {
            SetColour(cr, kIron);
            cairo_set_line_width(cr, 1.2);
            cairo_move_to(cr, x0, y0 - bh + drop * 0.4);
            cairo_line_to(cr, x1 + tilt * 2, y1 - bh + drop * 0.5);
            cairo_stroke(cr);
        }
        if (crack > 0) {
            // Splits in the planks, wider with each blow.
            SetColour(cr, Rgb{0.05, 0.04, 0.03});
            cairo_set_line_width(cr, 0.6 + crack * 1.4);
            cairo_move_to(cr, (x0 + x1) / 2, (y0 + y1) / 2 - 3);
            cairo_line_to(cr, (x0 + x1) / 2 + side * 2, (y0 + y1) / 2 - 9);
            cairo_line_to(cr, (x0 + x1) / 2 - side, (y0 + y1) / 2 - 15);
            cairo_stroke(cr);
        }
    }
}

// ---- missiles ----

void DrawShot(cairo_t* cr, const Frame& f, int kind) {
    const Iso p{f};
    // Half the height difference between tail and head: on frame 0 the head is 6 higher than the
    // tail, on frame 2 it is 6 lower. Balls and stones don't use it, so their frames are alike in
    // all directions.
    const double pitch = f.k == 0 ? 3 : f.k == 1 ? 0 : -3; // rising, level, falling
    const bool arrow = kind == 0 || kind == 4, bolt = kind == 1 || kind == 5;
    if (arrow || bolt) {
        const double len = arrow ? 7 : 5;
        const double x0 = p.X(-len, 0), y0 = p.Y(-len, 0, -pitch), x1 = p.X(len, 0), y1 = p.Y(len, 0, pitch);
        Beam(cr, x0, y0, x1, y1, arrow ? Palette::Wood : Darker(Palette::Wood, 0.3), bolt ? 1.4 : 0.9);
        Disc(cr, x1, y1, 1.1, 1.1, kIron);
        // Kinds 4 and 5 share the shapes of 0 and 1; for the arrows the tail colour tells them
        // apart.
        if (arrow) Disc(cr, x0, y0, 1.3, 0.8, kind == 4 ? Palette::Player[0] : Palette::Sail);
    } else if (kind == 2) {
        Disc(cr, 0, 0, 1.3, 1.3, Rgb{0.12, 0.12, 0.13});
    } else {
        Disc(cr, 0, 0, 3.2, 3.0, kStone);
        Disc(cr, -1, -1, 1.2, 1.0, Mix(kStone, Rgb{1, 1, 1}, 0.4));
        cairo_arc(cr, 0, 0, 3.1, 0, 2 * kPi);
        Outline(cr, kStone, 0.6);
    }
}

} // namespace

bool MakeSiegeArt(const fs::path& out, ContactSheet& sheet) {
    std::vector<std::string> list;
    bool ok = true;
    auto shadowOf = [](double rx, double ry) {
        // The sizes are captured by value because the returned function is called after shadowOf
        // has ended.
        return [rx, ry](cairo_t* cr, const Frame& f) { GroundShadow(cr, f, rx, ry); };
    };
    {
        Sprite s;
        s.name = "trebuchet";
        s.type = 21;
        s.speed = 90;
        s.dirs = 8;
        // The numbers must agree with those DrawTrebuchet and ArmAngle test: 2 turns the wheels,
        // 15 throws and 17 collapses. The 20 frames of the throw are the span ArmAngle's pieces
        // are laid out for.
        s.seqs = {{2, 4}, {15, 20}, {17, 6}};
        // The release phase and how often it is held before the throw.
        s.classBlock = {16, 2};
        s.w = 104, s.h = 100, s.ax = 52, s.ay = 74;
        s.draw = DrawTrebuchet;
        s.shadow = shadowOf(24, 12);
        // Write stands on the left of the && so that it still runs after an earlier sprite has
        // failed; ok then keeps the failure.
        ok = Write(out, sheet, s, list) && ok;
    }
    {
        Sprite s;
        s.name = "ram";
        s.type = 22;
        s.speed = 110;
        s.dirs = 8;
        s.seqs = {{2, 4}, {15, 6}};
        s.w = 72, s.h = 60, s.ax = 36, s.ay = 40;
        s.draw = DrawRam;
        s.shadow = shadowOf(22, 10);
        ok = Write(out, sheet, s, list) && ok;
    }
    {
        Sprite s;
        s.name = "gatewings";
        s.type = 25;
        s.dirs = 8;
        s.fps = 6;
        s.seqs = {{14, 5}, {17, 5}};
        s.w = 40, s.h = 40, s.ax = 20, s.ay = 30;
        s.draw = DrawGate;
        // No shadow is set, so this sheet has just the figures' rows and its file a zero where the
        // shadow texture's name would be.
        ok = Write(out, sheet, s, list) && ok;
    }
    // Missiles: kind, arc base and range, speed (pixels in ten seconds).
    const struct {
        const char* name;
        // kind selects the shape in DrawShot and is also stored first in the class block, so the
        // picture and the stored kind come from one value.
        int kind, arcBase, arcRange;
        uint32_t speed;
    } shots[] = {{"arrow", 0, 24, 12, 3000}, {"bolt", 1, 14, 8, 3600},    {"musketball", 2, 4, 4, 5000},
                 {"stone", 3, 40, 16, 1800}, {"arrow2", 4, 28, 12, 3000}, {"bolt2", 5, 16, 8, 3600}};
    for (const auto& m : shots) {
        Sprite s;
        s.name = m.name;
        s.type = 23;
        s.speed = m.speed;
        s.dirs = 8;
        s.seqs = {{0, 3}};
        s.classBlock = {uint32_t(m.kind), uint32_t(m.arcBase), uint32_t(m.arcRange)};
        s.w = 20, s.h = 16, s.ax = 10, s.ay = 10;
        const int kind = m.kind;
        s.draw = [kind](cairo_t* cr, const Frame& f) { DrawShot(cr, f, kind); };
        s.shadow = [kind](cairo_t* cr, const Frame&) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
            cairo_arc(cr, 0, 0, kind == 3 ? 2.5 : 1.2, 0, 2 * kPi);
            cairo_fill(cr);
        };
        ok = Write(out, sheet, s, list) && ok;
    }
    for (int v = 0; v < 3; ++v) {
        Sprite s;
        s.name = "splinter" + std::to_string(v);
        s.type = 19;
        s.speed = 700 + 150 * v;
        s.seqs = {{0, 4}};
        s.classBlock = {18, 30, 10, 16};
        s.w = 16, s.h = 16, s.ax = 8, s.ay = 8;
        s.draw = [v](cairo_t* cr, const Frame& f) {
            // A turn of 45 degrees per frame makes half a turn over the four frames, after which a
            // plain bar looks the same, so the tumbling loops cleanly. Adding v starts each
            // variant at a different angle.
            const double a = f.k * kPi / 4 + v;
            const double len = 4 + v;
            Beam(cr, -std::cos(a) * len, -std::sin(a) * len, std::cos(a) * len, std::sin(a) * len,
                 v == 2 ? kHide : Palette::Wood, v == 1 ? 2.2 : 1.5);
        };
        s.shadow = [](cairo_t* cr, const Frame&) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
            cairo_arc(cr, 0, 0, 2, 0, 2 * kPi);
            cairo_fill(cr);
        };
        ok = Write(out, sheet, s, list) && ok;
    }
    {
        Sprite s;
        s.name = "cannonball";
        s.type = 14;
        s.seqs = {{0, 1}};
        s.w = 12, s.h = 12, s.ax = 6, s.ay = 6;
        s.draw = [](cairo_t* cr, const Frame&) {
            Disc(cr, 0, 0, 2.6, 2.6, Rgb{0.10, 0.10, 0.11});
            Disc(cr, -0.8, -0.9, 0.9, 0.9, Rgb{0.5, 0.5, 0.52});
        };
        s.shadow = [](cairo_t* cr, const Frame&) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
            cairo_arc(cr, 0, 0, 2.2, 0, 2 * kPi);
            cairo_fill(cr);
        };
        ok = Write(out, sheet, s, list) && ok;
    }
    // Short effects (single-shot kinds).
    auto effect = [&](const std::string& name, uint32_t kind, int frames, int dirs, int w, int h, int ax,
                      int ay, Draw draw) {
        Sprite s;
        s.name = name;
        s.classBlock = {kind};
        s.dirs = dirs;
        s.seqs = {{2, frames}};
        s.w = w, s.h = h, s.ax = ax, s.ay = ay;
        s.draw = std::move(draw);
        ok = Write(out, sheet, s, list) && ok;
    };
    auto puffs = [](cairo_t* cr, const Frame& f, const Rgb& c, double size, int count) {
        // The fixed seed, set anew on each call, gives the same puffs on each frame, so they
        // drift, grow and fade with t and don't flicker. Each puff takes four numbers in a fixed
        // order; one call more or less changes the shape of all that follow.
        ArtRandom rnd(7);
        const double t = f.T();
        for (int i = 0; i < count; ++i) {
            const double a = rnd.Unit() * 2 * kPi, d = rnd.Unit() * size * (0.3 + t);
            const double r = size * (0.35 + 0.5 * t) * (0.6 + 0.4 * rnd.Unit());
            // The cloud climbs by 0.8 of its size over the sequence, 17.6 pixels for the smoke
            // cloud's 22, while alpha falls from 0.75 to about 0.11.
            Disc(cr, std::cos(a) * d, std::sin(a) * d * 0.6 - t * size * 0.8, r, r * 0.85,
                 Mix(c, Rgb{1, 1, 1}, 0.2 * rnd.Unit()), 0.75 * (1 - t * 0.85));
        }
    };
    effect("smokecloud", 35, 10, 1, 80, 72, 40, 52, [&](cairo_t* cr, const Frame& f) {
        puffs(cr, f, Rgb{0.40, 0.39, 0.37}, 22, 9);
    });
    effect("musketsmoke", 34, 6, 1, 32, 32, 16, 20, [&](cairo_t* cr, const Frame& f) {
        puffs(cr, f, Rgb{0.85, 0.85, 0.82}, 7, 5);
    });
    effect("dust", 8, 6, 1, 28, 24, 14, 18, [&](cairo_t* cr, const Frame& f) {
        puffs(cr, f, Rgb{0.62, 0.52, 0.36}, 5, 4);
    });
    effect("flash", 37, 3, 16, 32, 32, 16, 16, [](cairo_t* cr, const Frame& f) {
        // The flame shrinks from 12 to 9 to 6 over the three frames and points along the facing
        // from the anchor.
        const double len = 12 - f.k * 3;
        const double x1 = f.fx() * len, y1 = f.fy() * len;
        Disc(cr, x1 * 0.4, y1 * 0.4, len * 0.45, len * 0.35, Rgb{1.0, 0.55, 0.10}, 0.8);
        Disc(cr, x1 * 0.3, y1 * 0.3, len * 0.25, len * 0.2, Rgb{1.0, 0.95, 0.6});
        Beam(cr, 0, 0, x1, y1, Rgb{1.0, 0.85, 0.3}, 1.5);
    });
    // The pitch: poured (played once, the stream reaching the ladder at phase 20), running
    // while a climber is on the ladder, then running dry.
    for (int v = 0; v < 3; ++v) {
        // The three variants fall 30, 42 and 54 pixels. The cell height and anchor follow from
        // this, leaving 14 pixels above the pot's pivot and 10 below the foot of the stream.
        const double fallH = 30 + 12 * v;
        Sprite s;
        s.name = "pitch" + std::to_string(v);
        s.classBlock = {uint32_t(40 + v)};
        s.seqs = {{12, 22}, {15, 4}, {2, 4}};
        s.w = 32, s.h = int(fallH) + 24, s.ax = 16, s.ay = int(fallH) + 14;
        s.draw = [fallH](cairo_t* cr, const Frame& f) {
            // A pot tipped over the parapet and the black stream below it.
            const double tip = f.seq == 12 ? std::min(1.0, f.k / 6.0) : 1.0;
            cairo_save(cr);
            cairo_translate(cr, 0, -fallH);
            cairo_rotate(cr, tip * 1.1);
            cairo_rectangle(cr, -4, -5, 8, 7);
            FillLit(cr, Darker(kIron, 0.2), 0.2);
            Outline(cr, kIron);
            cairo_restore(cr);
            double top = 0, len = fallH;
            // The pot tips during frames 0 to 6 and the stream starts after that: half its length
            // at frame 13, full at frame 20, the same frame from which the pool below is drawn.
            // The clamp holds it at 0 before and at 1 on frame 21.
            if (f.seq == 12) len = fallH * std::clamp((f.k - 6) / 14.0, 0.0, 1.0);
            // Running dry moves the top down by a fifth per frame while the foot stays put. For a
            // fall of 30 the lengths are 24, 18, 12 and 6, so the last frame still shows a short
            // piece.
            if (f.seq == 2) top = fallH * (f.k + 1) / 5.0, len = fallH - top;
            // A line of no length would still show as a dot because of Beam's round caps, hence
            // the test.
            if (len > 0) Beam(cr, 3, -fallH + 2 + top, 3, -fallH + 2 + top + len, kPitch, 2.2);
            if (f.seq != 12 || f.k >= 20) Disc(cr, 3, 0, 5 + (f.seq == 15 ? f.k % 2 : 0), 2, kPitch, 0.9);
        };
        ok = Write(out, sheet, s, list) && ok;
    }
    auto ladder = [](cairo_t* cr, double x0, double y0, double x1, double y1) {
        // The length is kept at 1 or more so that the division below holds when both ends fall on
        // one point. (nx, ny) is at right angles to the ladder, 2.5 long, and sets the rails 5
        // apart.
        const double dx = x1 - x0, dy = y1 - y0, len = std::max(std::hypot(dx, dy), 1.0);
        const double nx = -dy / len * 2.5, ny = dx / len * 2.5;
        Beam(cr, x0 + nx, y0 + ny, x1 + nx, y1 + ny, Palette::Wood, 1.2);
        Beam(cr, x0 - nx, y0 - ny, x1 - nx, y1 - ny, Palette::Wood, 1.2);
        for (int r = 1; r < 8; ++r) {
            const double t = r / 8.0;
            Beam(cr, x0 + dx * t + nx, y0 + dy * t + ny, x0 + dx * t - nx, y0 + dy * t - ny,
                 Darker(Palette::Wood, 0.1), 0.8);
        }
    };
    effect("ladderdown", 129, 1, 8, 60, 40, 30, 20, [ladder](cairo_t* cr, const Frame& f) {
        const Iso p{f};
        ladder(cr, p.X(-22, 0), p.Y(-22, 0), p.X(22, 0), p.Y(22, 0));
    });
    effect("ladderfall", 130, 6, 8, 64, 72, 32, 56, [ladder](cairo_t* cr, const Frame& f) {
        const Iso p{f};
        // From leaning on the wall to flat on the ground.
        const double a = (1.2 - f.T() * 1.2);
        const double reach = 44 * std::cos(a), up = 44 * std::sin(a);
        ladder(cr, p.X(0, 0), p.Y(0, 0), p.X(reach, 0), p.Y(reach, 0, up));
    });
    auto wreck = [&](cairo_t* cr, const Frame& f, bool ram) {
        // One fixed seed per wreck keeps the heap identical in both frames, so just the smoke
        // moves, and gives the two engines different heaps.
        ArtRandom rnd(ram ? 194 : 193);
        const Iso p{f};
        Disc(cr, 2, 2, 20, 8, Rgb{0.10, 0.08, 0.06}, 0.45);
        for (int i = 0; i < 9; ++i) {
            const double a0 = (rnd.Unit() - 0.5) * 36, s0 = (rnd.Unit() - 0.5) * 18;
            const double ang = rnd.Unit() * kPi;
            const double l = 6 + rnd.Unit() * 10;
            Beam(cr, p.X(a0, s0), p.Y(a0, s0, 2), p.X(a0, s0) + std::cos(ang) * l,
                 p.Y(a0, s0, 2) + std::sin(ang) * l * 0.5,
                 i % 3 == 0 ? Darker(Palette::Wood, 0.5) : Palette::Wood, 2.2);
        }
        if (ram)
            Beam(cr, p.X(-14, 0), p.Y(-14, 0, 3), p.X(16, 2), p.Y(16, 2, 3), Darker(Palette::Wood, 0.2), 3.2);
        Disc(cr, p.X(-8, 8), p.Y(-8, 8, 5), 5, 4, Darker(Palette::Timber, 0.3));
        // A last wisp of smoke.
        Disc(cr, 2, -12 - f.k * 3, 4 + f.k, 3 + f.k, Rgb{0.45, 0.44, 0.42}, 0.45);
    };
    effect("trebuchetwreck", 193, 2, 1, 72, 56, 36, 36,
           [&](cairo_t* cr, const Frame& f) { wreck(cr, f, false); });
    effect("ramwreck", 194, 2, 1, 72, 56, 36, 36, [&](cairo_t* cr, const Frame& f) { wreck(cr, f, true); });

    // Appended to the townsfolk family's list.
    const fs::path lst = out / "iso/lcr/files.lst";
    std::vector<uint8_t> names;
    {
        // A list that can't be opened reads as empty, and the result then holds only this family's
        // names. The inner block closes the file before Save opens the same path for writing.
        std::ifstream in(lst, std::ios::binary);
        names.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Names here end in a zero byte with no length in front, unlike PutName. Those already in the
    // list are not looked for, so a second pass over the same list would add them again.
    for (const std::string& n : list) {
        names.insert(names.end(), n.begin(), n.end());
        names.push_back(0);
    }
    // Save comes first so that the list is written even when a sprite has failed.
    return Save(lst, names) && ok;
}

namespace {
// The name also sets the running order, so a new one must still sort after the family whose
// files.lst is extended here.
const ArtFamily kSiegeArt("siege", MakeSiegeArt);
} // namespace
