// The figures of the town view: townsfolk of three classes, children and beggars, each as a
// creature animation (LCR) file with its sprite sheet, and the "files.lst" of the creature
// folder. A sheet holds one row of frames per direction (north first, clockwise) and below
// them the same rows of shadows, which the files name as overlay frames.
//
// A person is about 8 x 16 pixels, seen at the town view's angle (vertical scale 11/17), lit
// from the north-west. Poor folk wear patched browns, the wealthy blues and greens, the rich
// reds with fur collars and hats; women wear skirts, children are small and quick, beggars
// grey rags with a hood and a stick.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DrawKit.h"
#include "FigureFile.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Appends v as four bytes, lowest byte first, whatever the byte order of the host: 260 becomes 4,
// 1, 0, 0. Callers cast their int values to uint32_t, so a negative number goes out as its two's
// complement pattern.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes a length, the characters and a closing zero, and the length counts that zero.
// "iso/lcr/rat.png" has 15 characters, so the length is 16 and 20 bytes are added in total. An
// empty name is a bare length of 0 with no terminator; figures without a shadow write that in
// place of the shadow texture.
void PutName(std::vector<uint8_t>& out, const std::string& name) {
    if (name.empty()) {
        Put32(out, 0);
        return;
    }
    Put32(out, static_cast<uint32_t>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

// The error_code overload keeps a failed directory creation from throwing. If the folder can't be
// made, the stream doesn't open, the write does nothing and the function returns false.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(f);
}

// The tight box of the opaque pixels of a cell, or a one-pixel box at `fallback`.
void BoundsOf(const Picture& pic, int x0, int y0, int w, int h, int fx, int fy, int out[4]) {
    // Left and top start beyond the cell, right and bottom before it, so the first pixel found
    // sets all four. If none is found r keeps its -1, which is the test for an empty cell below.
    int l = w, t = h, r = -1, b = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((pic.PixelAt(x0 + x, y0 + y) >> 24) != 0) {
                // A pixel counts as soon as its alpha is above zero, so the soft edges of a stroke
                // and the faint shadows belong to the box too.
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
            }
    // The fallback point is relative to the cell, as l and t are, because x0 and y0 are added
    // afterwards. With a cell at x0 = 40 and fx = 10, an empty frame gets left = right = 50, which
    // the callers turn into a width of 1 rather than 0.
    if (r < 0) l = r = fx, t = b = fy;
    // Right and bottom are the last pixels inside the box, so a width is right - left + 1.
    out[0] = x0 + l, out[1] = y0 + t, out[2] = x0 + r, out[3] = y0 + b;
}

} // namespace

// Paints the whole sheet first, then writes the description, measuring the painted pixels to find
// the frame boxes. Columns run through the sequences one after another and rows through the
// directions; with a shadow function the rows repeat lower down. The file's number is the length
// of list at the time of the call, so the order of calls fixes the numbers. The name joins list
// even if a write then fails, which keeps the numbers of later files in step with their places.
bool MakeFigureFile(const fs::path& out, ContactSheet& sheet, const FigureFile& f,
                    std::vector<std::string>& list) {
    int perDir = 0;
    for (const Sequence& s : f.sequences)
        perDir += s.frames;
    const bool shadows = static_cast<bool>(f.shadow);
    // A gull has 8 directions with shadows, so 16 rows of 14 pixels, and 2 + 4 frames make 6
    // columns of 20: a sheet of 120 x 224. A ship has 32 rows of 64, no shadows and the marker, so
    // markerTop is 2048 and the sheet is 2058 high.
    const int rows = f.dirs * (shadows ? 2 : 1);
    const int markerTop = rows * f.cellH;
    Picture pic(perDir * f.cellW, markerTop + (f.selectionMarker ? 10 : 0));
    cairo_t* cr = pic.cr();
    for (int d = 0; d < f.dirs; ++d) {
        int col = 0;
        for (const Sequence& s : f.sequences)
            for (int k = 0; k < s.frames; ++k, ++col) {
                // col runs on across the sequences while k restarts in each, so the drawing
                // functions see the frame number within its own sequence.
                Pose p{d, f.dirs, s.number, k, s.frames};
                for (int layer = 0; layer < (shadows ? 2 : 1); ++layer) {
                    cairo_save(cr);
                    // Layer 0 is the body in row d; layer 1 is the shadow of the same frame,
                    // f.dirs rows lower in the same column. BoundsOf is later called with this
                    // same arithmetic.
                    const int row = layer == 0 ? d : f.dirs + d;
                    // The clip is set in sheet coordinates, before the origin moves. Without it a
                    // long stroke would spill into the neighbouring cell, show up in that frame
                    // and widen the box BoundsOf measures there.
                    cairo_rectangle(cr, col * f.cellW, row * f.cellH, f.cellW, f.cellH);
                    cairo_clip(cr);
                    // The origin moves to the anchor of the cell, so drawing functions work
                    // relative to the figure's ground point: y grows downwards and heights above
                    // the ground are negative.
                    cairo_translate(cr, col * f.cellW + f.anchorX, row * f.cellH + f.anchorY);
                    (layer == 0 ? f.draw : f.shadow)(cr, p);
                    // Cairo clips can only be narrowed, so the restore is what opens the next cell
                    // for drawing. It also undoes the shift of the origin.
                    cairo_restore(cr);
                }
            }
    }
    // The marker is drawn once below the grid, in plain sheet coordinates without clip or anchor.
    // Its triangle with the 1 pixel stroke fits the 11 x 9 box at (0, markerTop) that the marker
    // trailer names, so the two must change together.
    if (f.selectionMarker) {
        // A light arrow pointing down at the ship; the name colour tints it.
        cairo_move_to(cr, 1, markerTop + 1);
        cairo_line_to(cr, 10, markerTop + 1);
        cairo_line_to(cr, 5.5, markerTop + 8);
        cairo_close_path(cr);
        SetColour(cr, Rgb{1, 1, 1});
        cairo_fill_preserve(cr);
        SetColour(cr, Rgb{0.55, 0.55, 0.55});
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // Cairo may hold drawing back until a flush, and the pixel reads in BoundsOf below need the
    // finished picture.
    cairo_surface_flush(pic.surface());
    const std::string texture = "iso/lcr/" + f.name + ".png";
    std::vector<uint8_t> b;
    b.push_back(0);
    b.push_back(6);
    // Low and high byte of the file's number, which is the count of names gathered so far: the
    // first file gets 0. Two bytes reach up to 65535. The name itself must not be added to list
    // before this point.
    b.push_back(static_cast<uint8_t>(list.size()));
    b.push_back(static_cast<uint8_t>(list.size() >> 8));
    Put32(b, static_cast<uint32_t>(f.type));
    Put32(b, 0); // no colour key: the sheets carry alpha
    Put32(b, static_cast<uint32_t>(f.parameter));
    Put32(b, f.speed);
    Put32(b, static_cast<uint32_t>(f.dirs));
    Put32(b, static_cast<uint32_t>(f.fps));
    // This byte comes from the same partWidth test that decides in the frame loop whether part
    // rectangles are written, so both tests have to stay alike.
    b.push_back(f.partWidth > 0 ? 1 : 0);
    // The length goes first because the class blocks differ in size: a footprint has one value, an
    // animal twenty, the flag leaves it as it was set up.
    Put32(b, static_cast<uint32_t>(f.classBlock.size()));
    for (uint32_t v : f.classBlock)
        Put32(b, v);
    Put32(b, static_cast<uint32_t>(f.sequences.size()));
    // Sequences become ranges of columns with both ends included. The coach with 4, 6 and 6 frames
    // gets 0-3, 4-9 and 10-15. The last column is first + frames - 1, so a sequence needs at least
    // one frame.
    int first = 0;
    for (const Sequence& s : f.sequences) {
        Put32(b, static_cast<uint32_t>(first));
        Put32(b, static_cast<uint32_t>(first + s.frames - 1));
        Put32(b, static_cast<uint32_t>(s.number));
        first += s.frames;
    }
    // Shadows lie in the lower rows of the same picture, so the shadow texture and the body
    // texture written further down are the same file.
    PutName(b, shadows ? texture : std::string());
    for (int d = 0; d < f.dirs; ++d) {
        Put32(b, static_cast<uint32_t>(perDir));
        for (int col = 0; col < perDir; ++col) {
            // The anchor in sheet coordinates. For a gull with anchor (10, 7) and cells of 20 x
            // 14, column 3 of direction 2 gives 3 * 20 + 10 = 70 and 2 * 14 + 7 = 35.
            const int ax = col * f.cellW + f.anchorX, ay = d * f.cellH + f.anchorY;
            Put32(b, static_cast<uint32_t>(ax));
            Put32(b, static_cast<uint32_t>(ay));
            if (shadows) {
                // Top of the shadow row that belongs to direction d. Cutting the shadow out by its
                // own box keeps it independent of the body's box, which is measured separately
                // below.
                const int sy0 = (f.dirs + d) * f.cellH;
                int s[4];
                BoundsOf(pic, col * f.cellW, sy0, f.cellW, f.cellH, f.anchorX, f.anchorY, s);
                Put32(b, static_cast<uint32_t>(s[0]));
                Put32(b, static_cast<uint32_t>(s[1]));
                Put32(b, static_cast<uint32_t>(s[2] - s[0] + 1));
                Put32(b, static_cast<uint32_t>(s[3] - s[1] + 1));
                // Left and top in the frame's own coordinates (the anchor's).
                Put32(b, static_cast<uint32_t>(s[0]));
                // Moves the shadow's top from its own row up to the body's row, so it can be
                // compared with the anchor written above. For a gull in direction 2, sy0 is 10 *
                // 14 = 140; a shadow that starts at 146 gives 146 - 140 + 28 = 34, beside an
                // anchor at 35.
                Put32(b, static_cast<uint32_t>(s[1] - sy0 + d * f.cellH));
            }
            int r[4];
            BoundsOf(pic, col * f.cellW, d * f.cellH, f.cellW, f.cellH, f.anchorX, f.anchorY, r);
            if (f.partWidth > 0) {
                // Cuts the frame into vertical strips of at most partWidth, rounding their number
                // up. A ship frame 50 wide with strips of 20 gives (50 + 19) / 20 = 3 strips of
                // 20, 20 and 10; the min below trims the last one.
                const int w = r[2] - r[0] + 1, n = (w + f.partWidth - 1) / f.partWidth;
                Put32(b, static_cast<uint32_t>(n));
                for (int k = 0; k < n; ++k) {
                    const int left = r[0] + k * f.partWidth;
                    Put32(b, static_cast<uint32_t>(left));
                    Put32(b, static_cast<uint32_t>(r[1]));
                    Put32(b, static_cast<uint32_t>(std::min(f.partWidth, r[2] + 1 - left)));
                    Put32(b, static_cast<uint32_t>(r[3] - r[1] + 1));
                }
            }
            // The full box goes out as left, top, right and bottom with both ends included, unlike
            // the part and shadow rectangles above, which carry a width and a height.
            for (int v : r)
                Put32(b, static_cast<uint32_t>(v));
        }
    }
    PutName(b, texture);
    // Trailers: the selection marker (kind 0) and the mast points (kind 4).
    const uint32_t trailers = (f.selectionMarker ? 1 : 0) + (f.mast ? 1 : 0);
    // The count has to match the blocks that follow. Both flags are tested again below, so a new
    // kind of trailer needs a place in the sum as well as its own block.
    Put32(b, trailers);
    if (f.selectionMarker) {
        Put32(b, 0);
        Put32(b, 2); // values: bounce range and period
        Put32(b, 3);
        Put32(b, 90);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 1);
        for (int v : {0, markerTop, 11, 9})
            Put32(b, static_cast<uint32_t>(v));
        Put32(b, 0);
    }
    if (f.mast) {
        Put32(b, 4);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, static_cast<uint32_t>(f.dirs));
        for (int d = 0; d < f.dirs; ++d) {
            double mx = 0, my = 0;
            // The mast function is asked with sequence 0 and frame 0, so the point depends on the
            // direction alone. It answers relative to the anchor, and the cell offset is added
            // below. The cog at heading 0 has its mast top at y = -(4.5 + 32) = -36.5, which
            // lround takes to -37, and 46 - 37 gives row 9 of the cell.
            f.mast(Pose{d, f.dirs, 0, 0, 1}, mx, my);
            Put32(b, static_cast<uint32_t>(f.anchorX + static_cast<int>(std::lround(mx))));
            Put32(b, static_cast<uint32_t>(d * f.cellH + f.anchorY + static_cast<int>(std::lround(my))));
            Put32(b, 1);
            Put32(b, 1);
        }
        Put32(b, 0);
    }
    const std::string file = f.name + ".lcr";
    // Added only now, after the number was taken from the length of list, so that the name ends up
    // at exactly that index.
    list.push_back(file);
    if (f.inSheet) sheet.Add(f.name, pic);
    // The description is written only if the picture was, since it refers to the picture by name.
    // The caller gets one result for the pair.
    return pic.WritePng(out / texture) && WriteFile(out / "iso/lcr" / file, b);
}

namespace {

// ---- people ----

struct Clothes {
    // head colours the hat or the hood and, on a skirted figure without a hood, the hair or cap.
    // An unhooded figure without a skirt has hair in kHair, so there head matters only together
    // with a hat. legs shows on trousers and on sitting figures; a standing skirt covers it.
    Rgb coat, legs, head, trim;
    bool skirt = false;
    bool hat = false;
    bool fur = false;
    bool patched = false;
    bool hood = false;
    double scale = 1.0;
};

const Rgb kSkin{0.87, 0.68, 0.52};
const Rgb kHair{0.35, 0.22, 0.12};

// Facing vector on the screen for direction angle a (0 north, clockwise).
void Facing(double a, double& fx, double& fy) {
    // Sine goes to the right and minus cosine down the screen, flattened by 11/17 = 0.647. North
    // gives (0, -0.647), east (1, 0). A negative fy therefore means the figure faces away from the
    // viewer, and -fy * 17 / 11 gives the plain cosine back.
    fx = std::sin(a);
    fy = -std::cos(a) * 11.0 / 17.0;
}

// Only builds the path; the caller fills or strokes it. The scale is undone before that, so a
// stroke keeps an even width around a flat ellipse. cairo_arc joins itself to an open path with a
// line, so earlier paths must be finished first.
void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// Strokes at once and leaves an empty path. A path still open on cr would be stroked along with
// the line, so callers finish or drop theirs first. The round caps reach half the width beyond
// both ends.
void Line(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgb& c, double w) {
    SetColour(cr, c);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// Body attitude of a pose: leg swing (-1..1), arm lift, how low the body sits, a lean.
struct Attitude {
    // The initial values are a figure standing still. swing is multiplied by stride to give the
    // leg movement, and drop lowers the hip and what is above it while the feet stay on the
    // ground.
    double swing = 0, arm = 0, drop = 0, turn = 0, stride = 2.2;
    bool sitting = false, begging = false;
};

// Turns a sequence and frame into body measures. DrawPerson and DrawPersonShadow both start from
// it, so a change to a pose moves the body and its shadow together.
Attitude AttitudeOf(const Pose& p) {
    Attitude a;
    const double t = p.T();
    switch (p.seq) {
    case 2: // walk
        a.swing = std::sin(2 * kPi * t);
        break;
    case 6: // run
        a.swing = std::sin(2 * kPi * t);
        a.stride = 3.2;
        // The absolute value makes the body dip twice in a cycle, deepest when the legs are
        // furthest apart in either direction.
        a.drop = 0.5 * std::fabs(std::sin(2 * kPi * t));
        break;
    case 3: // look round
        a.turn = std::sin(2 * kPi * t) * 0.9;
        break;
    case 4: // gesture
        // Half a sine wave, so the arm rises and comes down again within one run of the sequence.
        // At the full lift of 4 the hand is about level with the shoulder: 2.5 below it, less 4 *
        // 0.6 = 2.4.
        a.arm = std::sin(kPi * t) * 4.0;
        break;
    case 7: // begging: sitting, a bowl held out, rocking
        a.sitting = true;
        a.begging = true;
        a.drop = 5;
        a.arm = 2 + std::sin(2 * kPi * t);
        break;
    case 8: // sitting down
        // Reaches the full depth on the last frame. With 4 frames the drop is 0, 1.67, 3.33 and 5,
        // so the test below switches to the sitting legs from the third frame on. A single frame
        // takes the full depth at once, which also avoids dividing by zero.
        a.drop = 5.0 * (p.frames > 1 ? double(p.frame) / (p.frames - 1) : 1);
        a.sitting = a.drop > 3;
        break;
    case 14: // kneeling
        // With 4 frames the body sinks by 0, 1, 2 and 3, and the arm lifts by the same amounts.
        a.drop = 3.0 * (p.frames > 1 ? double(p.frame) / (p.frames - 1) : 1);
        a.arm = a.drop;
        break;
    default: // standing
        // Sequence 5, used by the townsfolk for standing, has no case of its own and lands here
        // with the initial values.
        a.swing = 0;
        break;
    }
    return a;
}

// Paints from back to front: legs or skirt, then the arms if the figure faces away, the body with
// its trimmings, the arms if it faces the viewer, the head with its cover, and last the stick. The
// origin is the point between the feet. Each later shape covers the earlier ones, so moving a
// block changes what hides what.
void DrawPerson(cairo_t* cr, const Pose& p, const Clothes& c, bool stick) {
    cairo_save(cr);
    // Scales the line widths along with the shapes. A child at 0.68 has the centre of its head at
    // 15 * 0.68 = 10.2 pixels above the ground instead of 15.
    cairo_scale(cr, c.scale, c.scale);
    const Attitude at = AttitudeOf(p);
    double fx, fy;
    // The rx below undoes the vertical flattening of fy and so is 0.9 times the cosine of the
    // heading: 0.9 facing north, -0.9 facing south, where the figure's right is on the left of the
    // picture, and 0 facing east or west, where the legs fall in line.
    Facing(p.Angle(), fx, fy);
    // Across the body: to the figure's right.
    const double rx = -fy * 17.0 / 11.0 * 0.9;
    // Heights above the ground with the drop added, so the whole upper body sinks as one. Sitting
    // at drop 5 puts the hip at -2 and the head at -10.
    const double hipY = -7 + at.drop, waistY = -9 + at.drop, shoulderY = -13 + at.drop, headY = -15 + at.drop;
    // Seen from the front or back the half width is 2.6; seen from the side it narrows to 1.9.
    const double width = 2.6 - 0.7 * std::fabs(fx);
    const Rgb legs = c.legs;
    // Legs and feet.
    if (at.sitting) {
        Line(cr, -1.2 * rx, hipY, fx * 3 - 1.2 * rx, hipY + 0.8, legs, 1.5);
        Line(cr, 1.2 * rx, hipY, fx * 3 + 1.2 * rx, hipY + 0.8, legs, 1.5);
    } else if (!c.skirt) {
        for (int side = -1; side <= 1; side += 2) {
            // The factor side puts the two legs in opposite phase. At full swing in the walk a
            // foot moves 2.2 * 0.7 = 1.54 pixels along the heading, in the run 3.2 * 0.7 = 2.24.
            const double s = side * at.swing * at.stride;
            const double footX = side * 1.1 * rx + fx * s * 0.7, footY = -0.5 + fy * s * 0.7;
            Line(cr, side * 1.0 * rx, hipY, footX, footY - 0.3, side < 0 ? Darker(legs, 0.15) : legs, 1.6);
            Line(cr, footX, footY, footX + fx * 0.9, footY + fy * 0.6, Rgb{0.18, 0.12, 0.08}, 1.2);
        }
    } else {
        // Only the feet are drawn here, with a shorter step, and before the skirt, so that the hem
        // covers their upper part.
        for (int side = -1; side <= 1; side += 2) {
            const double s = side * at.swing * at.stride * 0.6;
            Line(cr, side * 0.8 * rx + fx * s, -1.2 + fy * s, side * 0.8 * rx + fx * s + fx, -0.6 + fy * s,
                 Rgb{0.18, 0.12, 0.08}, 1.2);
        }
        // The skirt: wider at the hem.
        cairo_move_to(cr, -width, waistY);
        cairo_line_to(cr, width, waistY);
        cairo_line_to(cr, width + 1.4, -1.0 + at.drop * 0.2);
        cairo_line_to(cr, -width - 1.4, -1.0 + at.drop * 0.2);
        cairo_close_path(cr);
        FillLit(cr, c.coat, 0.2 - fx * 0.3);
        Outline(cr, c.coat, 0.5);
    }
    // Arms behind the body when facing away.
    const auto arms = [&] {
        // The arms hang at the left and right of the picture whichever way the figure faces, since
        // side is applied to x directly and not through rx. The arm with side 1 is the one that
        // lifts and holds the bowl.
        for (int side = -1; side <= 1; side += 2) {
            const double swing = -side * at.swing * 1.6;
            double hx = side * (width + 0.4) + fx * swing, hy = hipY - 0.5 + fy * swing;
            if (side > 0 && at.arm > 0) {
                // The lifted hand leaves the hanging position altogether and reaches 3 pixels
                // along the heading, so gesture, kneeling and begging show it in front of the
                // body.
                hx = side * (width + 0.6) + fx * 3.0;
                hy = shoulderY + 2.5 - at.arm * 0.6 + fy * 2;
            }
            Line(cr, side * (width + 0.2), shoulderY + 0.8, hx, hy, Darker(c.coat, side < 0 ? 0.2 : 0.1),
                 1.3);
            SetColour(cr, kSkin);
            Ellipse(cr, hx, hy, 0.6, 0.6);
            cairo_fill(cr);
            if (side > 0 && at.begging) {
                SetColour(cr, Rgb{0.45, 0.32, 0.18});
                Ellipse(cr, hx + fx * 0.8, hy + 0.4, 1.1, 0.6);
                cairo_fill(cr);
            }
        }
    };
    // Facing away, the body is painted over the arms; the matching call after the body handles the
    // other headings, so the arms are drawn once in either case.
    if (fy < 0) arms();
    // Body.
    cairo_move_to(cr, -width, shoulderY + 0.5);
    cairo_curve_to(cr, -width, shoulderY - 0.6, width, shoulderY - 0.6, width, shoulderY + 0.5);
    cairo_line_to(cr, width + (c.skirt ? 0 : 0.2), c.skirt ? waistY : hipY);
    cairo_line_to(cr, -width - (c.skirt ? 0 : 0.2), c.skirt ? waistY : hipY);
    cairo_close_path(cr);
    // The third argument grows as the figure turns west, where the light comes from: 0.9 facing
    // west, 0.4 facing north or south and -0.1 facing east.
    FillLit(cr, c.coat, 0.4 - fx * 0.5);
    Outline(cr, c.coat, 0.5);
    if (c.patched) {
        // The patch is the coat's own colour mixed with a straw tone, so it stands out on
        // different coats. It shifts by fx and seems to turn with the body.
        SetColour(cr, Mix(c.coat, Rgb{0.62, 0.52, 0.32}, 0.6));
        cairo_rectangle(cr, -width * 0.6 + fx, shoulderY + 2.2, 1.4, 1.4);
        cairo_fill(cr);
    }
    // A belt or trim.
    SetColour(cr, c.trim);
    cairo_rectangle(cr, -width, (c.skirt ? waistY : hipY) - 1.6, 2 * width, 0.8);
    cairo_fill(cr);
    if (c.fur) {
        SetColour(cr, Rgb{0.80, 0.74, 0.62});
        Ellipse(cr, 0, shoulderY + 0.3, width + 0.5, 1.1);
        cairo_fill(cr);
    }
    if (fy >= 0) arms();
    // Head, turned for the look round.
    const double hx = at.turn * 0.6;
    SetColour(cr, kSkin);
    Ellipse(cr, hx, headY, 1.8, 1.9);
    cairo_fill(cr);
    // Hair or the back of the head when facing away.
    if (c.hood) {
        cairo_arc(cr, hx, headY - 0.2, 2.2, kPi, 2 * kPi);
        cairo_line_to(cr, hx + 2.2, headY + 1.5);
        cairo_line_to(cr, hx - 2.2, headY + 1.5);
        cairo_close_path(cr);
        SetColour(cr, c.head);
        // Facing away, the open hood shape is dropped and a full round takes its place, hiding the
        // face. Without cairo_new_path both shapes would be filled as one joined path.
        if (fy < 0) {
            cairo_new_path(cr);
            Ellipse(cr, hx, headY, 2.2, 2.2);
        }
        cairo_fill(cr);
    } else {
        SetColour(cr, c.skirt ? c.head : kHair);
        // With 8 directions fy is about -0.65, -0.46, 0, 0.46 or 0.65. The limit of -0.2 lies
        // between the diagonals facing away and the pure side views, so the side views still show
        // a face, and rounding noise around zero can't flip them.
        if (fy < -0.2) {
            Ellipse(cr, hx, headY - 0.1, 1.85, 1.85);
        } else {
            cairo_arc(cr, hx, headY - 0.2, 1.9, kPi * 1.05, kPi * 1.95);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        if (!c.skirt && fy >= -0.2) {
            // Eyes hint which way the face looks.
            SetColour(cr, Rgb{0.2, 0.12, 0.08});
            // The eyes are one small mark that moves up to 0.9 pixels towards the side the figure
            // faces.
            cairo_rectangle(cr, hx + fx * 0.9 - 0.3, headY - 0.1, 0.6, 0.5);
            cairo_fill(cr);
        }
    }
    if (c.hat) {
        SetColour(cr, c.head);
        Ellipse(cr, hx, headY - 1.3, 2.6, 0.9);
        cairo_fill(cr);
        cairo_rectangle(cr, hx - 1.5, headY - 3.4, 3.0, 2.1);
        cairo_fill(cr);
        SetColour(cr, c.trim);
        cairo_rectangle(cr, hx - 1.5, headY - 1.9, 3.0, 0.5);
        cairo_fill(cr);
    }
    if (stick) {
        // The stick stands a little outside the left edge of the body and moves with the heading.
        // Its foot stays just above the ground line, while its upper end follows the hip and so
        // sinks when the beggar sits down.
        const double sx = -(width + 1.2) + fx * 1.5, sy = hipY + 1;
        Line(cr, sx, sy - 7 + at.drop * 0.2, sx + fx * 0.8, -0.3, Rgb{0.42, 0.30, 0.16}, 0.8);
    }
    cairo_restore(cr);
}

// Reads the same attitude as the body, so a sitting figure gets a wider shadow: at drop 5 the half
// width is 3.6 + 1.5 = 5.1 instead of 3.6, before scaling. The scale is applied by hand here
// because no cairo_scale is in force.
void DrawPersonShadow(cairo_t* cr, const Pose& p, double scale) {
    const Attitude at = AttitudeOf(p);
    SetColour(cr, Rgb{0, 0, 0}, 0.35);
    // The light from the north-west throws the shadow to the south-east.
    Ellipse(cr, 1.5 * scale, 0.2, (3.6 + at.drop * 0.3) * scale, 1.7 * scale);
    cairo_fill(cr);
}

struct PersonLook {
    const char* name;
    Clothes clothes;
};

// hood and scale are not parameters and keep their initial values; beggars and children set them
// on the result afterwards.
Clothes Dress(Rgb coat, Rgb legs, Rgb head, Rgb trim, bool skirt, bool hat, bool fur, bool patched) {
    Clothes c;
    c.coat = coat, c.legs = legs, c.head = head, c.trim = trim;
    c.skirt = skirt, c.hat = hat, c.fur = fur, c.patched = patched;
    return c;
}

// Sets up the parts that people share. Cell size and anchor are left as FigureFile has them, so a
// figure that needs more room sets them on the result, as the juggler does. Callers may also
// replace draw and keep the shadow.
FigureFile PersonFile(const std::string& name, int type, const Clothes& c, uint32_t speed,
                      std::vector<Sequence> sequences, bool stick) {
    FigureFile f;
    f.name = name;
    f.type = type;
    f.speed = speed;
    f.dirs = 8;
    f.fps = 10;
    f.sequences = std::move(sequences);
    // The clothes are captured by value because the FigureFile is returned and drawn later, when
    // the reference c may no longer point to anything.
    f.draw = [c, stick](cairo_t* cr, const Pose& p) { DrawPerson(cr, p, c, stick); };
    const double s = c.scale;
    f.shadow = [s](cairo_t* cr, const Pose& p) { DrawPersonShadow(cr, p, s); };
    return f;
}

// ---- ships ----

struct ShipShape {
    // Lengths in pixels before the flattening of the view; freeboard is the height of the deck
    // above the water. The rows of kShips are indexed by the ship's kind, and kNames in
    // MakeShipFiles follows the same order.
    double length, beam, freeboard, mastHeight;
    int masts;
    bool foreCastle, sternCastle;
};

// Snigg, crayer, cog, hulk: they differ in length, masts and castles.
const ShipShape kShips[4] = {{30, 10, 3, 24, 1, false, false},
                             {38, 12, 3.5, 26, 2, false, true},
                             {46, 15, 4.5, 32, 1, false, true},
                             {56, 17, 5, 36, 3, true, true}};

// A point of the ship: f along the keel (bow +), s across (starboard +), z up.
struct ShipFrame {
    // (ux, uy) is one step towards the bow and (vx, vy) one step to starboard, both already
    // flattened to the screen. Height needs no vector, as At simply subtracts z from y.
    double ux, uy, vx, vy;
    void At(double f, double sd, double z, double& x, double& y) const {
        x = ux * f + vx * sd;
        y = uy * f + vy * sd - z;
    }
};

// Builds the closed outline of the hull at height z without painting it. shrink pulls it in
// towards the middle, which lets the waterline and the side band use the same shape as the deck.
void ShipPath(cairo_t* cr, const ShipFrame& k, const ShipShape& sh, double z, double shrink) {
    const double L = sh.length / 2 * shrink, B = sh.beam / 2 * shrink;
    const double pts[8][2] = {
        {L, 0},         {L * 0.6, B * 0.8},    {0, B}, {-L * 0.8, B * 0.85}, {-L, B * 0.5},
        {-L, -B * 0.5}, {-L * 0.8, -B * 0.85}, {0, -B}};
    for (int i = 0; i < 8; ++i) {
        double x, y;
        k.At(pts[i][0], pts[i][1], z, x, y);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    // The ninth point, the port side of the bow, mirrors the second one. It needs its own
    // variables because those of the loop have ended.
    double x, y;
    k.At(L * 0.6, -B * 0.8, z, x, y);
    cairo_line_to(cr, x, y);
    cairo_close_path(cr);
}

void Box(cairo_t* cr, const ShipFrame& k, double f0, double f1, double s0, double s1, double z0, double z1,
         const Rgb& c) {
    // Top and the two faces toward the viewer.
    const double corners[4][2] = {{f0, s0}, {f1, s0}, {f1, s1}, {f0, s1}};
    for (int side = 0; side < 4; ++side) {
        const int a = side, b = (side + 1) % 4;
        double x0, y0, x1, y1, x2, y2, x3, y3;
        k.At(corners[a][0], corners[a][1], z0, x0, y0);
        k.At(corners[b][0], corners[b][1], z0, x1, y1);
        k.At(corners[b][0], corners[b][1], z1, x2, y2);
        k.At(corners[a][0], corners[a][1], z1, x3, y3);
        // Faces whose lower edge lies in front (larger y) show.
        if ((y0 + y1) / 2 < (y0 + y1) / 2 - 0.001) continue;
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_line_to(cr, x3, y3);
        cairo_close_path(cr);
        FillLit(cr, c, (x1 - x0) > 0 ? 0.3 : -0.4);
        // No Outline follows to use up this path, so it is dropped here. Left in place it would
        // join the path of the next wall.
        cairo_new_path(cr);
    }
    for (int i = 0; i < 4; ++i) {
        double x, y;
        k.At(corners[i][0], corners[i][1], z1, x, y);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    FillLit(cr, Mix(c, Rgb{1, 1, 1}, 0.15), 0.8);
    Outline(cr, c, 0.6);
}

} // namespace

// Draws a ship around its middle at the waterline: hull, castles, then the masts. kind is an index
// into kShips and isn't checked, so it must be 0 to 3. stage runs from 0, sails rolled up, to 4,
// fully set. look 1 adds a patch to the sails, look 2 darkens the wood and makes the patch a hole,
// and look 3 lowers the hull by 2 pixels and leaves bare mast stumps.
void DrawShip(cairo_t* cr, const Pose& p, int kind, int look, int stage) {
    const ShipShape& sh = kShips[kind];
    const double a = p.Angle();
    ShipFrame k{std::sin(a), -std::cos(a) * 11.0 / 17.0, std::cos(a), std::sin(a) * 11.0 / 17.0};
    const Rgb wood = look >= 2 ? Darker(Palette::Wood, 0.25) : Palette::Wood;
    const double sink = look == 3 ? 2.0 : 0.0;
    // The hull: sides from the waterline up to the deck, then the deck.
    ShipPath(cr, k, sh, -sink, 0.9);
    SetColour(cr, Darker(wood, 0.45));
    cairo_fill(cr);
    ShipPath(cr, k, sh, sh.freeboard - sink, 1.0);
    FillLit(cr, Mix(wood, Palette::Sand, 0.25), 0.6);
    Outline(cr, wood, 0.7);
    // A darker band of the side below the deck edge toward the viewer.
    SetColour(cr, Darker(wood, 0.2), 0.9);
    cairo_set_line_width(cr, 1.6);
    ShipPath(cr, k, sh, sh.freeboard * 0.5 - sink, 0.97);
    cairo_stroke(cr);
    const double L = sh.length / 2, B = sh.beam / 2;
    if (sh.sternCastle)
        Box(cr, k, -L * 0.95, -L * 0.55, -B * 0.7, B * 0.7, sh.freeboard - sink, sh.freeboard + 5 - sink,
            wood);
    if (sh.foreCastle)
        Box(cr, k, L * 0.45, L * 0.8, -B * 0.55, B * 0.55, sh.freeboard - sink, sh.freeboard + 4 - sink,
            wood);
    // Masts and sails, aft to fore, sails set across the ship.
    for (int m = 0; m < sh.masts; ++m) {
        // Spreads the masts evenly around the middle. The hulk with L = 28 gets -15.4, 0 and 15.4;
        // the crayer with L = 19 gets -5.2 and 5.2. ShipMast repeats this sum for the one mast it
        // reports, so the two must change together.
        const double f = sh.masts == 1 ? 0 : (m - (sh.masts - 1) / 2.0) * L * 0.55;
        // The integer division picks the middle of three masts, so the hulk's mainmast has the
        // full 36 and the outer two 28.8. With one or two masts the second test gives full height.
        const double h = sh.mastHeight * (m == (sh.masts - 1) / 2 || sh.masts < 3 ? 1.0 : 0.8);
        const double top = look == 3 ? h * 0.35 : h;
        double bx, by, tx, ty;
        k.At(f, 0, sh.freeboard - sink, bx, by);
        k.At(f, 0, sh.freeboard + top - sink, tx, ty);
        Line(cr, bx, by, tx, ty, Darker(Palette::Wood, 0.3), 1.2);
        if (look == 3) continue;
        // Yard at the top, sail hanging down by the stage.
        const double span = sh.beam * 0.75 * (h / sh.mastHeight);
        double y0x, y0y, y1x, y1y;
        k.At(f, -span, sh.freeboard + top - 1.5 - sink, y0x, y0y);
        k.At(f, span, sh.freeboard + top - 1.5 - sink, y1x, y1y);
        Line(cr, y0x, y0y, y1x, y1y, Darker(Palette::Wood, 0.2), 1.0);
        // The sail hangs lower with each stage. On the cog, with top = 32, stage 2 gives (32 - 5)
        // * 2 / 4 = 13.5 pixels and stage 4 gives 27.
        const double drop = (top - 5) * stage / 4.0;
        // With a drop of 0 the sail would have no area, so a thick pale line just under the yard
        // stands for the rolled cloth. The continue also skips the patches, which have no cloth to
        // sit on.
        if (stage == 0) {
            Line(cr, y0x, y0y + 0.8, y1x, y1y + 0.8, Palette::Sail, 1.4);
            continue;
        }
        // A bellied sail: the wind fills it toward the bow.
        const double belly = 2.0 * stage / 4.0;
        // Goes along the yard, down one edge, back along the foot and up the other edge. Both
        // edges bulge by the same belly towards the bow, so the cloth keeps its width.
        cairo_move_to(cr, y0x, y0y);
        cairo_line_to(cr, y1x, y1y);
        cairo_curve_to(cr, y1x + k.ux * belly, y1y + drop * 0.5 + k.uy * belly, y1x + k.ux * belly,
                       y1y + drop + k.uy * belly, y1x, y1y + drop);
        cairo_line_to(cr, y0x, y0y + drop);
        cairo_curve_to(cr, y0x + k.ux * belly, y0y + drop + k.uy * belly, y0x + k.ux * belly,
                       y0y + drop * 0.5 + k.uy * belly, y0x, y0y);
        cairo_close_path(cr);
        const Rgb sail = look == 2 ? Mix(Palette::Sail, Rgb{0.55, 0.5, 0.42}, 0.4) : Palette::Sail;
        FillLit(cr, sail, k.vx > 0 ? 0.5 : -0.2);
        Outline(cr, sail, 0.5);
        // Only looks 1 and 2 with some sail set get this far with a mark to draw, as look 3 and
        // stage 0 have left the loop body above.
        if (look >= 1) {
            // Patches, and holes on a battered ship.
            SetColour(cr, look == 2 ? Rgb{0.15, 0.12, 0.1} : Rgb{0.7, 0.62, 0.48}, 0.9);
            const double cx = (y0x + y1x) / 2 + (y1x - y0x) * 0.2, cy = (y0y + y1y) / 2 + drop * 0.55;
            cairo_rectangle(cr, cx - 1, cy - 1, 2.2, 2.2);
            cairo_fill(cr);
        }
    }
}

namespace {

// The top of the mast that carries the flag: the single mast, the after one of two or the middle
// one of three. These have full height in DrawShip, so freeboard + mastHeight meets the drawn end.
void ShipMast(const Pose& p, int kind, double& mx, double& my) {
    const ShipShape& sh = kShips[kind];
    const double a = p.Angle();
    ShipFrame k{std::sin(a), -std::cos(a) * 11.0 / 17.0, std::cos(a), std::sin(a) * 11.0 / 17.0};
    const double L = sh.length / 2;
    const double f = sh.masts == 1 ? 0 : (sh.masts == 2 ? -0.5 : 0.0) * L * 0.55;
    k.At(f, 0, sh.freeboard + sh.mastHeight, mx, my);
}

// Writes one file for each kind, look and stage, 4 * 4 * 5 = 80 in all, with names like
// "cog_l0_s4". The nesting of the loops sets their numbers: stage changes fastest, then look, then
// kind.
bool MakeShipFiles(const fs::path& out, ContactSheet& sheet, std::vector<std::string>& list) {
    bool ok = true;
    static const char* kNames[4] = {"snigg", "crayer", "cog", "hulk"};
    for (int kind = 0; kind < 4; ++kind)
        for (int look = 0; look < 4; ++look)
            for (int stage = 0; stage < 5; ++stage) {
                FigureFile f;
                f.name =
                    std::string(kNames[kind]) + "_l" + std::to_string(look) + "_s" + std::to_string(stage);
                f.type = 13;
                f.speed = 0;
                f.dirs = 32;
                f.fps = 1;
                f.sequences = {{0, 1}};
                // Kind, sail stage, mast height plus 12 and look. The cog has 32 + 12 = 44 as its
                // third value. The mast heights in kShips are whole numbers, so the conversion
                // loses nothing.
                f.classBlock = {uint32_t(kind), uint32_t(stage), uint32_t(kShips[kind].mastHeight + 12),
                                uint32_t(look)};
                f.cellW = 80;
                f.cellH = 64;
                f.anchorX = 40;
                // Leaves 46 pixels above the anchor. The hulk needs 5 + 36 = 41 of them for its
                // mainmast, so a taller mast has little room before the clip cuts it off.
                f.anchorY = 46;
                f.partWidth = 20;
                f.selectionMarker = true;
                // The contact sheet gets the ships at full sail and the stumps of look 3, two
                // pictures for each kind instead of twenty.
                f.inSheet = stage == 4 && (look == 0 || look == 3);
                f.draw = [kind, look, stage](cairo_t* cr, const Pose& p) {
                    DrawShip(cr, p, kind, look, stage);
                };
                f.mast = [kind](const Pose& p, double& mx, double& my) { ShipMast(p, kind, mx, my); };
                // The call stands before && ok, so a failure doesn't stop the remaining files from
                // being made but still shows in the result. The other functions below use the same
                // order.
                ok = MakeFigureFile(out, sheet, f, list) && ok;
            }
    return ok;
}

// ---- flags and warning signs ----

bool MakeFlagAndSign(const fs::path& out, ContactSheet& sheet, std::vector<std::string>& list) {
    FigureFile flag;
    flag.name = "flag";
    flag.type = 30;
    flag.dirs = 8;
    flag.fps = 8;
    flag.sequences = {{0, 6}};
    flag.cellW = 24;
    flag.cellH = 20;
    flag.anchorX = 12;
    flag.anchorY = 12;
    // Drawn light: the owner's colour tints it. It streams from the mast top with the wind.
    flag.draw = [](cairo_t* cr, const Pose& p) {
        double fx, fy;
        Facing(p.Angle(), fx, fy);
        const double len = 8, wave = std::sin(2 * kPi * p.T());
        cairo_move_to(cr, 0, 0);
        for (int i = 1; i <= 6; ++i) {
            const double t = i / 6.0;
            // The ripple is zero at t = 0, so the flag stays fixed to the mast while its middle
            // waves. The way out traces the upper edge, and the loop below comes back 3.5 pixels
            // lower for the lower edge, which closes the cloth.
            cairo_line_to(cr, fx * len * t, fy * len * t + wave * std::sin(t * kPi * 2) * 0.8);
        }
        for (int i = 6; i >= 0; --i) {
            const double t = i / 6.0;
            cairo_line_to(cr, fx * len * t, fy * len * t + 3.5 + wave * std::sin(t * kPi * 2) * 0.8);
        }
        cairo_close_path(cr);
        FillLit(cr, Rgb{0.95, 0.95, 0.95}, 0.5 - wave * 0.3);
        Outline(cr, Rgb{0.6, 0.6, 0.6}, 0.5);
    };
    bool ok = MakeFigureFile(out, sheet, flag, list);
    FigureFile sign;
    sign.name = "warnsign";
    sign.type = 34;
    sign.dirs = 1;
    sign.fps = 4;
    sign.sequences = {{0, 4}};
    sign.cellW = 16;
    sign.cellH = 20;
    sign.anchorX = 8;
    sign.anchorY = 18;
    // A light triangle with an exclamation mark, tinted red to yellow by the view.
    sign.draw = [](cairo_t* cr, const Pose& p) {
        // The triangle and the mark subtract the same lift, so the sign bobs as one piece. At the
        // highest point its tip is at -15 - 1.5 = -16.5, still inside the 18 pixels above the
        // anchor.
        const double lift = 1.5 * std::sin(2 * kPi * p.T());
        cairo_move_to(cr, 0, -15 - lift);
        cairo_line_to(cr, 6.5, -4 - lift);
        cairo_line_to(cr, -6.5, -4 - lift);
        cairo_close_path(cr);
        FillLit(cr, Rgb{1, 1, 1}, 0.6);
        Outline(cr, Rgb{0.45, 0.45, 0.45}, 0.8);
        SetColour(cr, Rgb{0.1, 0.1, 0.1});
        cairo_rectangle(cr, -0.7, -12.5 - lift, 1.4, 4.5);
        cairo_rectangle(cr, -0.7, -7 - lift, 1.4, 1.4);
        cairo_fill(cr);
    };
    return MakeFigureFile(out, sheet, sign, list) && ok;
}

// ---- birds and snow ----

bool MakeBirdsAndSnow(const fs::path& out, ContactSheet& sheet, std::vector<std::string>& list) {
    bool ok = true;
    const Rgb kBirds[2] = {{0.96, 0.96, 0.94}, {0.55, 0.56, 0.58}};
    for (int v = 0; v < 2; ++v) {
        FigureFile f;
        f.name = "gull" + std::to_string(v);
        f.type = 15;
        f.speed = 250 + 40 * v;
        f.dirs = 8;
        f.fps = 8;
        f.sequences = {{0, 2}, {1, 4}};
        // Height base and range, flap limit, wing-beat counter base and range.
        f.classBlock = {uint32_t(45 + 20 * v), 50, 0, 24, 16};
        f.cellW = 20;
        f.cellH = 14;
        f.anchorX = 10;
        f.anchorY = 7;
        const Rgb body = kBirds[v];
        f.draw = [body](cairo_t* cr, const Pose& p) {
            double fx, fy;
            Facing(p.Angle(), fx, fy);
            // Wings across the flight line, raised by the beat.
            const double lift = p.seq == 1 ? 2.5 * std::sin(kPi * (p.frame + 1) / 4.0) : 0.4 * p.frame;
            // The step to the bird's right, made from the heading: the plain cosine across and the
            // flattened sine down. The wings use it with both signs, so they stay square to the
            // flight line in all 8 directions.
            const double sx = -fy * 17.0 / 11.0, sy = fx * 11.0 / 17.0;
            const double span = 7;
            // Tip, body, tip in one stroke. The lift counts in full at the tips and not at the
            // body, so the wings bend. Over the four beat frames it is 1.77, 2.5, 1.77 and 0; in
            // the two frames of sequence 0 it is 0 and 0.4.
            cairo_move_to(cr, sx * span, sy * span - lift);
            cairo_curve_to(cr, sx * span * 0.5, sy * span * 0.5 - lift - 1.5, sx * 1.5, sy * 1.5 - 1, 0, 0);
            cairo_curve_to(cr, -sx * 1.5, -sy * 1.5 - 1, -sx * span * 0.5, -sy * span * 0.5 - lift - 1.5,
                           -sx * span, -sy * span - lift);
            cairo_set_line_width(cr, 1.4);
            SetColour(cr, body);
            cairo_stroke(cr);
            SetColour(cr, Darker(body, 0.25));
            Ellipse(cr, 0, 0, 1.6, 1.1);
            cairo_fill(cr);
            SetColour(cr, Rgb{0.95, 0.7, 0.1});
            Ellipse(cr, fx * 1.8, fy * 1.8, 0.5, 0.5);
            cairo_fill(cr);
        };
        // Flat wings, a little shorter than the drawn ones and without the lift, so the shadow
        // doesn't beat with them.
        f.shadow = [](cairo_t* cr, const Pose& p) {
            double fx, fy;
            Facing(p.Angle(), fx, fy);
            const double sx = -fy * 17.0 / 11.0, sy = fx * 11.0 / 17.0;
            SetColour(cr, Rgb{0, 0, 0}, 0.25);
            cairo_move_to(cr, sx * 5, sy * 5);
            cairo_line_to(cr, 0, 0);
            cairo_line_to(cr, -sx * 5, -sy * 5);
            cairo_set_line_width(cr, 1.6);
            cairo_stroke(cr);
        };
        ok = MakeFigureFile(out, sheet, f, list) && ok;
    }
    FigureFile snow;
    snow.name = "snowflake";
    snow.type = 29;
    snow.speed = 4000;
    snow.dirs = 1;
    snow.fps = 5;
    snow.sequences = {{0, 4}};
    // Melt chance and melt step.
    snow.classBlock = {200, 24};
    snow.cellW = 8;
    snow.cellH = 8;
    snow.anchorX = 4;
    snow.anchorY = 4;
    snow.draw = [](cairo_t* cr, const Pose& p) {
        SetColour(cr, Palette::Snow, 0.95);
        Ellipse(cr, 0, 0, 1.3, 1.3);
        cairo_fill(cr);
        SetColour(cr, Rgb{1, 1, 1}, 0.6);
        // The star of three lines looks the same after 60 degrees, so turning by 45 degrees a
        // frame shows it at 0, 45, 30 and 15 degrees. The next step is 0 again, and the four
        // frames join without a jump.
        const double a = kPi / 4 * p.frame;
        for (int k = 0; k < 3; ++k) {
            const double b = a + k * kPi / 3;
            cairo_move_to(cr, -2.2 * std::cos(b), -2.2 * std::sin(b));
            cairo_line_to(cr, 2.2 * std::cos(b), 2.2 * std::sin(b));
        }
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
    };
    return MakeFigureFile(out, sheet, snow, list) && ok;
}

// ---- performers ----

bool MakePerformers(const fs::path& out, ContactSheet& sheet, std::vector<std::string>& list) {
    bool ok = true;
    // The crier: a town servant in green with a hat, ringing a brass bell.
    Clothes crier = Dress(Rgb{0.15, 0.42, 0.25}, Rgb{0.75, 0.70, 0.55}, Rgb{0.12, 0.25, 0.15},
                          Rgb{0.85, 0.70, 0.20}, false, true, false, false);
    FigureFile c = PersonFile("crier", 5, crier, 0, {{5, 4}, {3, 4}, {4, 4}, {14, 4}}, false);
    c.classBlock = {10, 5};
    // Replaces the plain drawing from PersonFile, whose shadow stays in use. The clothes are
    // captured by value. The bell goes on after the figure and therefore in front of it, also when
    // he faces away.
    c.draw = [crier](cairo_t* cr, const Pose& p) {
        DrawPerson(cr, p, crier, false);
        double fx, fy;
        Facing(p.Angle(), fx, fy);
        // The bell swings in the raised right hand.
        const double swing = std::sin(2 * kPi * p.T()) * 1.5;
        // The bell drops by 3 pixels in sequence 14, which is how far the kneeling body has sunk
        // on its last frame.
        const double bx = 3.2 + fx * 1.5 + swing, by = -13.5 + (p.seq == 14 ? 3 : 0);
        SetColour(cr, Rgb{0.85, 0.65, 0.15});
        cairo_move_to(cr, bx - 1.3, by + 1.6);
        cairo_line_to(cr, bx + 1.3, by + 1.6);
        cairo_line_to(cr, bx + 0.6, by - 0.6);
        cairo_line_to(cr, bx - 0.6, by - 0.6);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    ok = MakeFigureFile(out, sheet, c, list) && ok;
    // The juggler: motley in red and yellow, three balls in the air.
    Clothes jester = Dress(Rgb{0.80, 0.15, 0.12}, Rgb{0.90, 0.75, 0.10}, Rgb{0.90, 0.75, 0.10},
                           Rgb{0.20, 0.20, 0.60}, false, true, false, false);
    FigureFile j = PersonFile("juggler", 6, jester, 0, {{5, 8}}, false);
    j.classBlock = {12, 8};
    // The balls rise to 17 + 6 = 23 pixels above the ground plus their radius of 0.9, so this
    // figure gets a taller cell, with 29 pixels above the anchor.
    j.cellH = 32;
    j.anchorY = 29;
    j.draw = [jester](cairo_t* cr, const Pose& p) {
        // The body is frozen in the middle frame of the gesture sequence, while p goes on timing
        // the balls. The figure's shadow still uses the unchanged p.
        Pose stand = p;
        stand.seq = 4; // arms up
        stand.frame = p.frames / 2;
        stand.frames = p.frames;
        DrawPerson(cr, stand, jester, false);
        double fx, fy;
        Facing(p.Angle(), fx, fy);
        const Rgb balls[3] = {{0.95, 0.95, 0.2}, {0.2, 0.5, 0.95}, {0.95, 0.3, 0.9}};
        for (int k = 0; k < 3; ++k) {
            // The three balls are a third of a cycle apart, and fmod brings the sum back below 1.
            // Each crosses from left to right in an arc that starts and ends at height 17.
            const double t = std::fmod(p.T() + k / 3.0, 1.0);
            const double bx = (t - 0.5) * 6 + fx, by = -17 - 6 * std::sin(kPi * t);
            SetColour(cr, balls[k]);
            Ellipse(cr, bx, by, 0.9, 0.9);
            cairo_fill(cr);
        }
    };
    ok = MakeFigureFile(out, sheet, j, list) && ok;
    // The official: a long dark robe and a round cap; he unrolls a scroll and reads from it.
    Clothes robe = Dress(Rgb{0.12, 0.14, 0.26}, Rgb{0.10, 0.10, 0.12}, Rgb{0.08, 0.08, 0.10},
                         Rgb{0.80, 0.65, 0.20}, true, true, true, false);
    FigureFile o = PersonFile("official", 7, robe, 190, {{2, 8}, {3, 4}, {4, 4}}, false);
    o.draw = [robe](cairo_t* cr, const Pose& p) {
        DrawPerson(cr, p, robe, false);
        // While he walks there is no scroll, only the person.
        if (p.seq == 2) return;
        double fx, fy;
        Facing(p.Angle(), fx, fy);
        // The scroll held in front, opening over the unrolling frames.
        const double open = p.seq == 3 ? (p.frame + 1) / 4.0 : 1.0;
        const double cx = fx * 2.5, cy = -10.5 + fy * 2;
        SetColour(cr, Palette::Parchment);
        // The sheet grows downwards from a fixed upper edge. In sequence 3 open is 0.25, 0.5, 0.75
        // and 1, so the height goes from about 2.1 to 4.7. The divisor 4 is the frame count of
        // that sequence in the list above, and the two must stay equal.
        cairo_rectangle(cr, cx - 2.2, cy - 1.2, 4.4, 1.2 + 3.5 * open);
        cairo_fill(cr);
        SetColour(cr, Palette::Ink, 0.8);
        cairo_rectangle(cr, cx - 2.4, cy - 1.5, 4.8, 0.8);
        cairo_fill(cr);
    };
    return MakeFigureFile(out, sheet, o, list) && ok;
}

// ---- animals ----

struct Beast {
    const char* name;
    int type;
    uint32_t speed;
    Rgb coat;
    // legs is the length of the legs, so the body's centre lies at legs + height / 2 above the
    // ground: 5 + 2.25 = 7.25 for the deer. length is measured along the heading. name, type and
    // speed go into the file and play no part in DrawBeast.
    double length, height, legs;
    bool bird, antlers, tusks;
};

// Draws legs, body and head in that order, so the body hides the upper ends of the legs and the
// head lies on top. Sequence 3 is standing with the head going down, 11 the run with a wider swing
// and a small hop, and other numbers give the walk. The rat is drawn with it too.
void DrawBeast(cairo_t* cr, const Pose& p, const Beast& b) {
    double fx, fy;
    Facing(p.Angle(), fx, fy);
    const double t = p.T();
    const double swing = p.seq == 3 ? 0 : std::sin(2 * kPi * t) * (p.seq == 11 ? 1.6 : 1.0);
    const double bodyY = -b.legs - b.height / 2 - (p.seq == 11 ? std::fabs(swing) * 0.5 : 0);
    const double hx = fx * b.length / 2, hy = fy * b.length / 2;
    // Legs: front and hind pairs swinging against each other.
    if (!b.bird) {
        for (int k = 0; k < 4; ++k) {
            const double along = (k < 2 ? 0.35 : -0.35) * b.length, side = (k % 2 ? 0.8 : -0.8);
            // Legs 0 and 3 are a front leg and the hind leg on the other side, so diagonal pairs
            // move together and the two pairs oppose each other.
            const double sw = (k == 0 || k == 3 ? swing : -swing) * 1.2;
            const double lx = fx * along - fy * side * 1.3, ly = fy * along + fx * side * 0.4;
            Line(cr, lx, ly + bodyY + b.height / 3, lx + fx * sw, ly - 0.3 + fy * sw, Darker(b.coat, 0.35),
                 1.0);
        }
    } else {
        Line(cr, 0, bodyY, fx * swing * 0.6, -0.3, Rgb{0.85, 0.6, 0.1}, 0.7);
    }
    // Body along the heading.
    cairo_save(cr);
    cairo_translate(cr, 0, bodyY);
    const double ang = std::atan2(fy, fx);
    cairo_rotate(cr, ang);
    // The ellipse gets shorter as the heading turns up or down the screen, as hypot falls from 1
    // for east to 0.647 for north. The deer's half length goes from 5.5 to about 3.6.
    cairo_scale(cr, b.length / 2 * std::max(std::hypot(fx, fy), 0.5), b.height / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    FillLit(cr, b.coat, 0.3);
    Outline(cr, b.coat, 0.5);
    // Head at the front, lowered while standing (grazing, pecking).
    const double drop = p.seq == 3 ? 1.5 * p.frame : 0;
    // The head sits just past the front end of the body. In sequence 3 the drop is 0 in the first
    // frame and 1.5 in the second, so two frames are enough for the nodding.
    const double headX = hx * 1.05, headY = bodyY + hy * 1.05 - b.height * 0.3 + drop;
    SetColour(cr, Darker(b.coat, 0.1));
    Ellipse(cr, headX, headY, b.bird ? 1.1 : 1.6, b.bird ? 1.1 : 1.3);
    cairo_fill(cr);
    if (b.bird) {
        SetColour(cr, Rgb{0.85, 0.1, 0.1});
        Ellipse(cr, headX, headY - 1.0, 0.6, 0.5);
        cairo_fill(cr);
    }
    if (b.antlers) {
        Line(cr, headX - 0.6, headY - 1, headX - 1.8, headY - 4, Rgb{0.85, 0.78, 0.6}, 0.6);
        Line(cr, headX + 0.6, headY - 1, headX + 1.8, headY - 4, Rgb{0.85, 0.78, 0.6}, 0.6);
    }
    if (b.tusks) {
        SetColour(cr, Rgb{0.95, 0.92, 0.85});
        Ellipse(cr, headX + fx * 1.2, headY + 0.6, 0.5, 0.4);
        cairo_fill(cr);
    }
}

bool MakeAnimals(const fs::path& out, ContactSheet& sheet, std::vector<std::string>& list) {
    const Beast beasts[5] = {{"dog", 17, 220, {0.55, 0.38, 0.20}, 8, 3.5, 3, false, false, false},
                             {"pig", 17, 120, {0.92, 0.66, 0.62}, 9, 5, 2, false, false, false},
                             {"hen", 17, 100, {0.96, 0.95, 0.90}, 4, 3, 2, true, false, false},
                             {"deer", 16, 260, {0.62, 0.42, 0.22}, 11, 4.5, 5, false, true, false},
                             {"boar", 16, 180, {0.30, 0.24, 0.20}, 10, 5.5, 2.5, false, false, true}};
    bool ok = true;
    for (const Beast& b : beasts) {
        FigureFile f;
        f.name = b.name;
        f.type = b.type;
        f.speed = b.speed;
        f.dirs = 8;
        f.fps = 10;
        f.sequences = {{2, 6}, {3, 2}, {11, 6}};
        // Counter base and range; footprints of the small kind, feet 3 apart: in the walk
        // (phases 0-5) and the run (8-13) each side prints ahead and behind once a stride.
        f.classBlock.assign(20, 255);
        // Entries not set here or in the next two lines keep the 255 they were filled with. The
        // same block goes to all five beasts.
        f.classBlock[0] = 14, f.classBlock[1] = 10, f.classBlock[2] = 0, f.classBlock[3] = 3;
        f.classBlock[4] = 1, f.classBlock[5] = 9, f.classBlock[8] = 4, f.classBlock[9] = 12;
        f.classBlock[12] = 4, f.classBlock[13] = 12, f.classBlock[16] = 1, f.classBlock[17] = 9;
        f.cellW = 20;
        f.cellH = 18;
        f.anchorX = 10;
        f.anchorY = 15;
        f.draw = [b](cairo_t* cr, const Pose& p) { DrawBeast(cr, p, b); };
        f.shadow = [b](cairo_t* cr, const Pose&) {
            SetColour(cr, Rgb{0, 0, 0}, 0.3);
            Ellipse(cr, 1.2, 0.2, b.length / 2, 1.6);
            cairo_fill(cr);
        };
        ok = MakeFigureFile(out, sheet, f, list) && ok;
    }
    return ok;
}

// ---- footprints in snow ----

bool MakeFootprints(const fs::path& out, ContactSheet& sheet, std::vector<std::string>& list) {
    bool ok = true;
    // 195 right and 196 left foot of grown-ups, 197 and 198 the smaller ones.
    for (int kind = 195; kind <= 198; ++kind) {
        FigureFile f;
        f.name = "footprint" + std::to_string(kind);
        f.type = 18;
        f.dirs = 8;
        f.fps = 1;
        f.sequences = {{2, 1}};
        f.classBlock = {uint32_t(kind)};
        f.cellW = 10;
        f.cellH = 8;
        f.anchorX = 5;
        f.anchorY = 4;
        // Odd kinds are right feet and lie 1.3 to the right of the anchor, even ones are left
        // feet. The offset is also multiplied by size when drawn, so the small prints lie closer
        // together, at 0.7 * 1.3 = 0.91.
        const double side = (kind % 2) ? 1.3 : -1.3, size = kind >= 197 ? 0.7 : 1.0;
        f.draw = [side, size](cairo_t* cr, const Pose& p) {
            double fx, fy;
            Facing(p.Angle(), fx, fy);
            const double rx = -fy * 17.0 / 11.0, ry = fx * 11.0 / 17.0;
            cairo_save(cr);
            // Shifts to the side first and rotates after, since the offset is given in screen
            // directions and the print itself is long in its own x direction. The path keeps this
            // placement after the restore, which is why it can be filled there.
            cairo_translate(cr, rx * side * size, ry * side * size);
            cairo_rotate(cr, std::atan2(fy, fx));
            cairo_scale(cr, 1.5 * size, 0.8 * size);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            SetColour(cr, Rgb{0.52, 0.58, 0.68}, 0.9);
            cairo_fill(cr);
        };
        ok = MakeFigureFile(out, sheet, f, list) && ok;
    }
    return ok;
}

// ---- fish and rats ----

bool MakeFishAndRats(const fs::path& out, ContactSheet& sheet, std::vector<std::string>& list) {
    bool ok = true;
    for (int v = 0; v < 2; ++v) {
        FigureFile f;
        f.name = "fish" + std::to_string(v);
        f.type = 27;
        f.speed = 70 + 30 * v;
        f.dirs = 8;
        f.fps = 6;
        f.sequences = {{2, 4}};
        f.classBlock = {12, 8};
        f.cellW = 16;
        f.cellH = 12;
        f.anchorX = 8;
        f.anchorY = 6;
        const double size = v ? 1.3 : 1.0;
        // Drawn light: the view darkens them by their fade.
        f.draw = [size](cairo_t* cr, const Pose& p) {
            double fx, fy;
            Facing(p.Angle(), fx, fy);
            const double wag = std::sin(2 * kPi * p.T()) * 1.2;
            cairo_save(cr);
            cairo_rotate(cr, std::atan2(fy, fx));
            cairo_scale(cr, size, size);
            cairo_move_to(cr, 4, 0);
            cairo_curve_to(cr, 2, -1.6, -2, -1.4, -3, 0);
            cairo_curve_to(cr, -2, 1.4, 2, 1.6, 4, 0);
            // The tail is a second part of the same path. It runs round in the same sense as the
            // body, so the overlap between them stays filled under cairo's winding rule. Reversing
            // one of the two would cut a gap there.
            cairo_move_to(cr, -2.6, 0);
            // The wag moves only the two outer points, sideways to the fish, and the joint at the
            // body stays still.
            cairo_line_to(cr, -5, -1.5 + wag);
            cairo_line_to(cr, -5, 1.5 + wag);
            cairo_close_path(cr);
            cairo_restore(cr);
            SetColour(cr, Rgb{0.55, 0.62, 0.66});
            cairo_fill(cr);
        };
        ok = MakeFigureFile(out, sheet, f, list) && ok;
    }
    FigureFile rat;
    rat.name = "rat";
    rat.type = 26;
    rat.speed = 160;
    rat.dirs = 8;
    rat.fps = 12;
    rat.sequences = {{2, 4}};
    rat.classBlock = {10, 6};
    rat.cellW = 14;
    rat.cellH = 10;
    rat.anchorX = 7;
    rat.anchorY = 7;
    // The measures matter here; name, type and speed repeat the values above and aren't read by
    // DrawBeast.
    const Beast body{"rat", 26, 160, {0.35, 0.30, 0.26}, 5, 2.2, 0.8, false, false, false};
    rat.draw = [body](cairo_t* cr, const Pose& p) {
        DrawBeast(cr, p, body);
        double fx, fy;
        Facing(p.Angle(), fx, fy);
        // The tail is drawn over the body and runs backwards, from just inside the rump to 5.5
        // pixels behind the middle, coming down a little on the way.
        Line(cr, -fx * 2.5, -1.6 - fy * 2.5, -fx * 5.5, -0.8 - fy * 5.5, Rgb{0.7, 0.55, 0.5}, 0.5);
    };
    return MakeFigureFile(out, sheet, rat, list) && ok;
}

// ---- fog ----

bool MakeFog(const fs::path& out, ContactSheet& sheet, std::vector<std::string>& list) {
    bool ok = true;
    for (int v = 0; v < 2; ++v) {
        FigureFile f;
        f.name = "fog" + std::to_string(v);
        f.type = 28;
        f.speed = 60 + 20 * v;
        f.dirs = 1;
        f.fps = 1;
        f.sequences = {{0, 1}};
        f.cellW = 200;
        f.cellH = 90;
        f.anchorX = 100;
        f.anchorY = 45;
        // Drawn on black: the view adds it to the scene, so black is no change.
        f.draw = [v](cairo_t* cr, const Pose&) {
            // Fills the whole cell with opaque black, so BoundsOf finds the full 200 x 90 as the
            // frame's box and the puffs have a base to add to.
            SetColour(cr, Rgb{0, 0, 0});
            cairo_rectangle(cr, -100, -45, 200, 90);
            cairo_fill(cr);
            ArtRandom rnd(91 + v);
            for (int k = 0; k < 9; ++k) {
                // The random numbers are drawn in the order cx, cy, r, as the declarations run
                // from left to right. Changing that order or adding a draw changes the picture of
                // both fog files.
                const double cx = -70 + rnd.Unit() * 140, cy = -22 + rnd.Unit() * 44,
                             r = 18 + rnd.Unit() * 20;
                cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
                cairo_pattern_add_color_stop_rgba(g, 0, 0.22, 0.23, 0.25, 1);
                cairo_pattern_add_color_stop_rgba(g, 1, 0.22, 0.23, 0.25, 0);
                cairo_set_source(cr, g);
                // With ADD, overlapping puffs get brighter instead of covering each other. The
                // operator goes back to OVER after each fill, so nothing later is added by
                // accident.
                cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
                cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
                cairo_fill(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                // cairo_set_source holds its own reference to the gradient, so this one can be
                // released at once. Leaving it out would leak a pattern for every puff.
                cairo_pattern_destroy(g);
            }
        };
        ok = MakeFigureFile(out, sheet, f, list) && ok;
    }
    // Clouds over sea battles, one of each detail kind (1 lowest, 2 first level, 3 above).
    for (int kind = 1; kind <= 3; ++kind) {
        FigureFile f;
        f.name = "cloud" + std::to_string(kind);
        f.type = 20;
        f.parameter = kind;
        f.dirs = 1;
        f.fps = 1;
        f.sequences = {{0, 1}};
        f.cellW = 120;
        f.cellH = 70;
        f.anchorX = 60;
        f.anchorY = 35;
        // Drawn light: the battle tints clouds white and their shadows black.
        f.draw = [kind](cairo_t* cr, const Pose&) {
            ArtRandom rnd(71 + kind);
            // The higher kinds are denser: 6, 8 and 10 puffs for kinds 1, 2 and 3. They are laid
            // over one another in white with falling alpha on a clear ground, unlike the fog.
            for (int k = 0; k < 4 + 2 * kind; ++k) {
                const double cx = -40 + rnd.Unit() * 80, cy = -12 + rnd.Unit() * 24, r = 12 + rnd.Unit() * 12;
                cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
                cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.8);
                cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
                cairo_set_source(cr, g);
                cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
            }
        };
        ok = MakeFigureFile(out, sheet, f, list) && ok;
    }
    return ok;
}

// ---- the prince's army ----

// The camp's tents, striped in the prince's red and white with a yellow pennant on the pole.
// (The soldiers themselves are drawn by the soldier family.)
bool MakeSiegeFigures(const fs::path& out, ContactSheet& sheet, std::vector<std::string>& list) {
    bool ok = true;
    const Rgb red{0.72, 0.10, 0.08}, yellow{0.92, 0.76, 0.18}, wood{0.45, 0.30, 0.16};
    // Four looks, each a lasting effect (kind 128) the camp picks by its class parameter 1..4.
    for (int v = 0; v < 4; ++v) {
        FigureFile f;
        f.name = "tent" + std::to_string(v);
        f.type = 18;
        f.parameter = v + 1;
        f.classBlock = {128};
        f.dirs = 1;
        f.fps = 4;
        f.sequences = {{2, 2}};
        f.cellW = 44;
        f.cellH = 44;
        f.anchorX = 22;
        f.anchorY = 36;
        const Rgb pennant = v < 2 ? yellow : Rgb{0.94, 0.92, 0.86};
        f.draw = [v, red, pennant, wood](cairo_t* cr, const Pose& p) {
            // Two sizes and two stripe orders make the four looks: v below 2 gives the larger
            // tent, and odd v swaps the colours of the stripes.
            const double w = v < 2 ? 17 : 15, h = v < 2 ? 24 : 21, base = 0;
            // Stripes of the cloth, the side towards the light lighter.
            for (int k = 0; k < 6; ++k) {
                // Each stripe is a triangle from the peak to a sixth of the base. For w = 17 the
                // first runs from -17 to about -11.3.
                const double a0 = -w + k * (2 * w / 6), a1 = a0 + 2 * w / 6;
                cairo_move_to(cr, 0, -h);
                // The lower corners lie on a half ellipse 4 pixels deep, so the base bulges
                // towards the viewer: 0 at the edges and 4 in the middle. Rounding may take a1 / w
                // slightly above 1 at the last stripe, and the max keeps the square root from
                // becoming a NaN.
                cairo_line_to(cr, a0, base + std::sqrt(std::max(0.0, 1 - (a0 / w) * (a0 / w))) * 4);
                cairo_line_to(cr, a1, base + std::sqrt(std::max(0.0, 1 - (a1 / w) * (a1 / w))) * 4);
                cairo_close_path(cr);
                const Rgb cloth = (k + v) % 2 ? red : Rgb{0.94, 0.92, 0.86};
                SetColour(cr, k < 3 ? cloth : Darker(cloth, 0.25));
                cairo_fill(cr);
            }
            // The door flap, dark.
            cairo_move_to(cr, 1, -11);
            cairo_line_to(cr, -3, 4);
            cairo_line_to(cr, 5, 4);
            cairo_close_path(cr);
            SetColour(cr, Rgb{0.18, 0.12, 0.08});
            cairo_fill(cr);
            // Pole and pennant, fluttering.
            Line(cr, 0, -h, 0, -h - 6, wood, 1.2);
            // Two frames, so the pennant's tip just switches between 1.5 down and 1 up.
            const double flutter = p.frame ? 1.5 : -1.0;
            cairo_move_to(cr, 0, -h - 6);
            cairo_line_to(cr, 7, -h - 5 + flutter);
            cairo_line_to(cr, 0, -h - 3);
            cairo_close_path(cr);
            SetColour(cr, pennant);
            cairo_fill(cr);
        };
        f.shadow = [](cairo_t* cr, const Pose&) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
            Ellipse(cr, 6, 4, 20, 6);
            cairo_fill(cr);
        };
        ok = MakeFigureFile(out, sheet, f, list) && ok;
    }
    return ok;
}

// ---- coaches and fishing boats ----

// A point on the ground plane of a figure heading at angle a: f along the heading, s to its
// right, z up.
struct Ground {
    // (fx, fy) is a step along the heading and (sx, sy) a step to its right, both flattened to the
    // screen as in ShipFrame. It is built from an angle instead of a Pose, so the turning
    // sequences can pass angles between the 8 directions.
    double fx, fy, sx, sy;
    explicit Ground(double a) {
        fx = std::sin(a), fy = -std::cos(a) * 11.0 / 17.0;
        sx = std::cos(a), sy = std::sin(a) * 11.0 / 17.0;
    }
    void At(double f, double s, double z, double& x, double& y) const {
        x = f * fx + s * sx;
        y = f * fy + s * sy - z;
    }
};

// The heading angle of a frame: turning sequences 9 (clockwise) and 10 swing a quarter turn.
double TurnAngle(const Pose& p, bool hold) {
    double a = p.Angle();
    // With hold the last frame completes the quarter turn: 4 frames give 22.5, 45, 67.5 and 90
    // degrees. Without it the frames sit in the middle of their steps: 6 frames give 7.5, 22.5 and
    // so on to 82.5, and neither end direction is repeated. The coach uses the second way and the
    // boat the first, and each shadow must pass the same flag as its body.
    const double share = hold ? double(p.frame + 1) / p.frames : (p.frame + 0.5) / p.frames;
    if (p.seq == 9) a += kPi / 2 * share;
    if (p.seq == 10) a -= kPi / 2 * share;
    return a;
}

// Paints one flat face whose corners are given as along, right and up. They must follow each other
// round the edge, or the face would cross itself.
void Quad(cairo_t* cr, const Ground& g, const double c[4][3], const Rgb& colour, double facing) {
    for (int k = 0; k < 4; ++k) {
        double x, y;
        g.At(c[k][0], c[k][1], c[k][2], x, y);
        if (k == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    FillLit(cr, colour, facing);
    Outline(cr, colour, 0.5);
}

void DrawHorse(cairo_t* cr, const Ground& g, double f, double s, double step) {
    const Rgb coat{0.42, 0.26, 0.14};
    for (int k = 0; k < 4; ++k) {
        const double along = f + (k < 2 ? 3.0 : -3.0), side = s + (k % 2 ? 0.9 : -0.9);
        // Diagonal legs share a phase, as in DrawBeast. Only the hoof at z = 0 moves, while the
        // upper end at 5.5 stays under the body, which reaches down to about 4.3 and covers it.
        const double swing = (k == 0 || k == 3 ? step : -step) * 1.5;
        double x0, y0, x1, y1;
        g.At(along, side, 5.5, x0, y0);
        g.At(along + swing, side, 0, x1, y1);
        Line(cr, x0, y0, x1, y1, Darker(coat, 0.4), 1.0);
    }
    double bx, by;
    g.At(f, s, 6.5, bx, by);
    cairo_save(cr);
    cairo_translate(cr, bx, by);
    cairo_rotate(cr, std::atan2(g.fy, g.fx));
    cairo_scale(cr, 4.6 * std::max(std::hypot(g.fx, g.fy), 0.55), 2.2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    FillLit(cr, coat, 0.3);
    Outline(cr, coat, 0.5);
    // Neck and head, raised in front; a dark mane.
    double nx, ny, hx, hy;
    g.At(f + 4.0, s, 8.0, nx, ny);
    g.At(f + 6.2, s, 9.0, hx, hy);
    // The neck starts 40 percent of the way out from the body's centre, so its thick round end
    // stays hidden inside the body's outline.
    Line(cr, bx + (nx - bx) * 0.4, by + (ny - by) * 0.4, nx, ny, coat, 2.2);
    SetColour(cr, Darker(coat, 0.15));
    Ellipse(cr, hx, hy, 1.5, 1.1);
    cairo_fill(cr);
    Line(cr, nx, ny - 1.0, bx + (nx - bx) * 0.5, by + (ny - by) * 0.5 - 1.2, Rgb{0.12, 0.08, 0.05}, 0.8);
}

// A covered wagon of the overland trade behind a pair of horses.
void DrawCoach(cairo_t* cr, const Pose& p) {
    // Paints by depth: the parts are collected with the screen y of their place on the ground,
    // sorted and drawn from far to near. The order can't be fixed in advance because it changes
    // with the heading.
    const Ground g(TurnAngle(p, false));
    const double step = p.seq == 2 ? std::sin(2 * kPi * p.T()) : 0;
    const Rgb body{0.50, 0.22, 0.14}, canvas{0.90, 0.86, 0.74}, wheel{0.22, 0.15, 0.09};
    struct Part {
        // depth is a screen y, and a larger one is nearer to the viewer. draw is kept as a closure
        // and called after the sort. The closures hold g by reference, which works because they
        // run before DrawCoach returns.
        double depth;
        std::function<void()> draw;
    };
    std::vector<Part> parts;
    auto depthOf = [&](double f, double s) {
        double x, y;
        g.At(f, s, 0, x, y);
        return y;
    };
    // Wheels, the spokes turning.
    for (double f : {-6.5, 1.5})
        for (double s : {-5.0, 5.0})
            parts.push_back({depthOf(f, s * 1.1), [&g, f, s, wheel, p, cr] {
                                 // f and s are captured by value, since the loops that own them
                                 // are over when the parts are drawn. The hub is as high as the
                                 // wheel's radius, 2.6, so the wheel touches the ground.
                                 double x, y;
                                 g.At(f, s, 2.6, x, y);
                                 SetColour(cr, wheel);
                                 // Heading east the wheel is a full circle; it narrows as the
                                 // coach turns towards or away from the viewer, but not below 0.35
                                 // of its width, so it stays visible edge on.
                                 Ellipse(cr, x, y, 2.6 * std::max(std::fabs(g.fx), 0.35), 2.6);
                                 cairo_set_line_width(cr, 0.9);
                                 cairo_stroke(cr);
                                 // Half a turn for each cycle is enough, as a straight line
                                 // through the hub looks the same after 180 degrees.
                                 const double t = 2 * kPi * p.T() / 2;
                                 Line(cr, x - std::cos(t) * 2.0 * std::fabs(g.fx), y - std::sin(t) * 2.0,
                                      x + std::cos(t) * 2.0 * std::fabs(g.fx), y + std::sin(t) * 2.0, wheel,
                                      0.6);
                             }});
    // The box and its canvas cover.
    parts.push_back(
        {depthOf(-2.5, 0), [&g, body, canvas, cr] {
             const double f0 = -9, f1 = 4, s0 = -4.2, s1 = 4.2, z0 = 3, z1 = 7.5;
             const double faces[4][4][3] = {{{f0, s0, z0}, {f1, s0, z0}, {f1, s0, z1}, {f0, s0, z1}},
                                            {{f0, s1, z0}, {f1, s1, z0}, {f1, s1, z1}, {f0, s1, z1}},
                                            {{f0, s0, z0}, {f0, s1, z0}, {f0, s1, z1}, {f0, s0, z1}},
                                            {{f1, s0, z0}, {f1, s1, z0}, {f1, s1, z1}, {f1, s0, z1}}};
             // Far faces first: a face is far when its outward normal points up the screen.
             const double normals[4][2] = {{-g.sx, -g.sy}, {g.sx, g.sy}, {-g.fx, -g.fy}, {g.fx, g.fy}};
             // The first pass paints the faces turned away and the second those turned to the
             // viewer, which then cover them. normals lists the faces in the same order as faces,
             // so the two tables must change together. A normal pointing left gets the brighter
             // shade.
             for (int pass = 0; pass < 2; ++pass)
                 for (int k = 0; k < 4; ++k)
                     if ((normals[k][1] < 0) == (pass == 0))
                         Quad(cr, g, faces[k], body, normals[k][0] < 0 ? 0.4 : -0.3);
             // The canvas: hoops over the box, lit from the north-west.
             const int n = 7;
             // The first cairo_line_to on an empty path acts as a move, so this reset is what
             // keeps the hoop from being joined to anything drawn before.
             cairo_new_path(cr);
             for (int k = 0; k <= n; ++k) {
                 const double t = kPi * k / n;
                 double x, y;
                 g.At(f0 + 0.5, -std::cos(t) * 4.4, z1 + std::sin(t) * 5.5, x, y);
                 cairo_line_to(cr, x, y);
             }
             // Comes back along the front hoop in the opposite direction, so the two hoops and the
             // lines between them form one closed outline. The cover rises from 7.5 at the edge of
             // the box to 7.5 + 5.5 = 13 at the crown.
             for (int k = n; k >= 0; --k) {
                 const double t = kPi * k / n;
                 double x, y;
                 g.At(f1 - 1, -std::cos(t) * 4.4, z1 + std::sin(t) * 5.5, x, y);
                 cairo_line_to(cr, x, y);
             }
             cairo_close_path(cr);
             FillLit(cr, canvas, 0.4);
             Outline(cr, canvas, 0.6);
             // Its open end, dark inside, on the side that faces the viewer.
             const double end = g.fy > 0 ? f1 - 1 : f0 + 0.5;
             cairo_new_path(cr);
             for (int k = 0; k <= n; ++k) {
                 const double t = kPi * k / n;
                 double x, y;
                 g.At(end, -std::cos(t) * 3.6, z1 + std::sin(t) * 4.6, x, y);
                 cairo_line_to(cr, x, y);
             }
             cairo_close_path(cr);
             SetColour(cr, Rgb{0.20, 0.14, 0.10});
             cairo_fill(cr);
         }});
    // Shafts and the pair of horses in front.
    parts.push_back({depthOf(8, 0) - 0.5, [&g, cr] {
                         for (double s : {-2.8, 2.8}) {
                             double x0, y0, x1, y1;
                             g.At(4, s * 0.6, 4, x0, y0);
                             g.At(12, s, 6, x1, y1);
                             Line(cr, x0, y0, x1, y1, Rgb{0.35, 0.24, 0.12}, 0.8);
                         }
                     }});
    // Going due east, the wheels lie at depths -3.6 and 3.6, the horses at about -1.7 and 1.7, and
    // the box at 0. The shafts would tie with the box there, so their depth is 0.5 less and they
    // go first, behind it.
    for (double s : {-2.6, 2.6})
        parts.push_back({depthOf(11, s), [&g, s, step, cr] { DrawHorse(cr, g, 11, s, step); }});
    // std::sort may leave equal depths in either order. The two wheels of one side tie when the
    // coach goes due east or west, but their hubs are 8 apart with a radius of 2.6, so they don't
    // overlap.
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.depth < b.depth; });
    for (const Part& part : parts)
        part.draw();
}

// The fisherman's rowing boat: the hull, the man at the oars, the net he casts and hauls.
void DrawFishingBoat(cairo_t* cr, const Pose& p) {
    const Ground g(TurnAngle(p, true));
    const Rgb hull{0.46, 0.30, 0.16}, shirt{0.30, 0.38, 0.52};
    // The net on the water while fishing: a pale ring of floats beside the boat.
    const bool netOut =
        p.seq == 13 || (p.seq == 12 && p.frame >= p.frames / 2) || (p.seq == 15 && p.frame < p.frames / 2);
    // Painted before the hull, so the boat covers the part of the ring that reaches it. With 4
    // frames per sequence the radius is 5 and 6 in the second half of the cast (12), about 5 while
    // fishing (13), and 5 and 4 in the first half of the haul (15).
    if (netOut) {
        double x, y;
        g.At(0, 9, 0, x, y);
        const double r = p.seq == 12   ? 3.0 + p.frame
                         : p.seq == 15 ? 5.0 - p.frame
                                       : 5.0 + 0.5 * std::sin(2 * kPi * p.T());
        SetColour(cr, Rgb{0.80, 0.78, 0.70}, 0.8);
        cairo_set_line_width(cr, 0.6);
        // The ring lies flat on the water, so its height is flattened by 11/17, and the floats
        // below use the same factor to stay on it.
        Ellipse(cr, x, y, r, r * 11.0 / 17.0);
        cairo_stroke(cr);
        for (int k = 0; k < 6; ++k) {
            SetColour(cr, Rgb{0.85, 0.30, 0.12});
            Ellipse(cr, x + r * std::cos(k * kPi / 3), y + r * 11.0 / 17.0 * std::sin(k * kPi / 3), 0.6, 0.5);
            cairo_fill(cr);
        }
    }
    // Hull: pointed at both ends, the inside darker.
    auto outline = [&](double shrink, double z) {
        // Traces the hull at a given size and height and leaves the painting to the caller. It
        // clears the old path itself, so a path left over from the last step does no harm.
        cairo_new_path(cr);
        const int n = 12;
        for (int k = 0; k <= 2 * n; ++k) {
            const double t = kPi * k / n;
            const double f = 7.5 * std::cos(t) * shrink, s = 3.0 * std::sin(t) * shrink;
            double x, y;
            g.At(f, s, z, x, y);
            cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
    };
    outline(1.0, 0);
    FillLit(cr, Darker(hull, 0.2), -0.2);
    Outline(cr, hull, 0.5);
    outline(1.0, 2.2);
    FillLit(cr, hull, 0.4);
    Outline(cr, hull, 0.6);
    // The inside is a smaller shape slightly below the rim, painted last, so a strip of the rim
    // remains around it.
    outline(0.8, 1.6);
    SetColour(cr, Darker(hull, 0.45));
    cairo_fill(cr);
    // The man, facing the stern while he rows; standing to cast and haul.
    const bool standing = p.seq == 12 || p.seq == 15;
    double bx, by;
    g.At(-0.5, 0, standing ? 4.5 : 3.0, bx, by);
    SetColour(cr, Darker(shirt, 0.1));
    Ellipse(cr, bx, by - (standing ? 2.5 : 1.5), 1.8, standing ? 3.4 : 2.2);
    cairo_fill(cr);
    SetColour(cr, kSkin);
    Ellipse(cr, bx, by - (standing ? 7.0 : 4.8), 1.3, 1.3);
    cairo_fill(cr);
    SetColour(cr, Rgb{0.55, 0.45, 0.20});
    Ellipse(cr, bx, by - (standing ? 8.0 : 5.8), 1.6, 0.7);
    cairo_fill(cr);
    // Oars swinging while he rows; shipped otherwise.
    const double sweep = p.seq == 2 ? std::sin(2 * kPi * p.T()) * 2.5 : 0;
    // The dip runs a quarter cycle apart from the sweep. While the cosine is negative the blade is
    // at z = -1 and moves from front to back; on the way forward it is lifted, up to z = 0.5.
    const double dip = p.seq == 2 ? std::max(0.0, std::cos(2 * kPi * p.T())) * 1.5 : 1.5;
    for (double side : {-1.0, 1.0}) {
        double x0, y0, x1, y1;
        g.At(-0.5, side * 2.6, 2.6, x0, y0);
        // When he isn't rowing, both oars trail 4 pixels behind their pins with the blades at z =
        // 0.5. This covers the turns, the net sequences and sequence 18, which has no case of its
        // own and shows the boat at rest.
        g.At(-0.5 + (p.seq == 2 ? sweep : -4.0), side * 8.0, dip - 1.0, x1, y1);
        Line(cr, x0, y0, x1, y1, Rgb{0.62, 0.48, 0.28}, 0.8);
    }
}

bool MakeCoachesAndBoats(const fs::path& out, ContactSheet& sheet, std::vector<std::string>& list) {
    FigureFile coach;
    coach.name = "coach";
    coach.type = 31;
    coach.speed = 200;
    coach.dirs = 8;
    coach.fps = 10;
    coach.sequences = {{2, 4}, {9, 6}, {10, 6}};
    coach.cellW = 64;
    coach.cellH = 48;
    coach.anchorX = 32;
    coach.anchorY = 32;
    coach.draw = DrawCoach;
    coach.shadow = [](cairo_t* cr, const Pose& p) {
        const Ground g(TurnAngle(p, false));
        double x, y;
        g.At(1, 0, 0, x, y);
        cairo_save(cr);
        // The offset is applied before the rotation and so stays in screen directions: the shadow
        // falls to the lower right whichever way the coach is heading.
        cairo_translate(cr, x + 2, y + 1);
        cairo_rotate(cr, std::atan2(g.fy, g.fx));
        cairo_scale(cr, 14 * std::max(std::hypot(g.fx, g.fy), 0.6), 5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetColour(cr, Rgb{0, 0, 0}, 0.3);
        cairo_fill(cr);
    };
    bool ok = MakeFigureFile(out, sheet, coach, list);
    FigureFile boat;
    boat.name = "fishingboat";
    boat.type = 24;
    boat.speed = 200;
    boat.dirs = 8;
    boat.fps = 8;
    boat.sequences = {{2, 6}, {9, 4}, {10, 4}, {12, 4}, {13, 4}, {15, 4}, {18, 4}};
    boat.cellW = 32;
    boat.cellH = 28;
    boat.anchorX = 16;
    boat.anchorY = 18;
    boat.draw = DrawFishingBoat;
    boat.shadow = [](cairo_t* cr, const Pose& p) {
        // The flag is true, as in DrawFishingBoat. With false the shadow would lag behind the hull
        // in the turning frames.
        const Ground g(TurnAngle(p, true));
        cairo_save(cr);
        cairo_translate(cr, 1, 1);
        cairo_rotate(cr, std::atan2(g.fy, g.fx));
        cairo_scale(cr, 8 * std::max(std::hypot(g.fx, g.fy), 0.5), 3.2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetColour(cr, Rgb{0.02, 0.08, 0.10}, 0.3);
        cairo_fill(cr);
    };
    return MakeFigureFile(out, sheet, boat, list) && ok;
}

// Makes the whole set in a fixed order. list starts empty and grows by one name for each file, so
// a file's number equals its place in files.lst. Inserting a figure shifts the numbers of those
// after it. The 12 townsfolk, 4 children and 2 beggars take 0 to 17, so the ships begin at 18.
bool MakeFigureArt(const fs::path& out, ContactSheet& sheet) {
    std::vector<std::string> list;
    bool ok = true;
    const std::vector<Sequence> adult = {{2, 8}, {3, 4}, {4, 4}, {5, 2}};
    const Rgb brown{0.45, 0.32, 0.20}, drab{0.50, 0.42, 0.28}, grey{0.46, 0.44, 0.40};
    const Rgb linen{0.78, 0.72, 0.58};
    // Poor: patched browns, bare-headed or a linen cap.
    const Clothes poor[4] = {
        Dress(brown, Darker(drab, 0.2), kHair, Rgb{0.30, 0.22, 0.14}, false, false, false, true),
        Dress(drab, Darker(brown, 0.2), linen, Rgb{0.35, 0.25, 0.15}, true, false, false, true),
        Dress(Mix(brown, grey, 0.4), Darker(brown, 0.3), kHair, Rgb{0.25, 0.18, 0.12}, false, false, false,
              true),
        Dress(Mix(drab, brown, 0.5), brown, linen, Rgb{0.40, 0.30, 0.18}, true, false, false, true)};
    // Wealthy: blues and greens.
    const Clothes wealthy[4] = {Dress(Rgb{0.20, 0.32, 0.62}, Rgb{0.25, 0.25, 0.30}, kHair,
                                      Rgb{0.55, 0.45, 0.25}, false, false, false, false),
                                Dress(Rgb{0.18, 0.50, 0.32}, grey, Rgb{0.92, 0.90, 0.84},
                                      Rgb{0.65, 0.55, 0.30}, true, false, false, false),
                                Dress(Rgb{0.16, 0.44, 0.40}, Rgb{0.22, 0.22, 0.26}, Rgb{0.20, 0.30, 0.50},
                                      Rgb{0.55, 0.45, 0.25}, false, true, false, false),
                                Dress(Rgb{0.28, 0.36, 0.70}, grey, Rgb{0.92, 0.90, 0.84},
                                      Rgb{0.70, 0.62, 0.35}, true, false, false, false)};
    // Rich: reds with fur collars and hats.
    const Clothes rich[4] = {Dress(Rgb{0.70, 0.10, 0.12}, Rgb{0.12, 0.10, 0.10}, Rgb{0.10, 0.08, 0.08},
                                   Rgb{0.85, 0.70, 0.20}, false, true, true, false),
                             Dress(Rgb{0.62, 0.08, 0.22}, Rgb{0.15, 0.10, 0.10}, Rgb{0.85, 0.70, 0.20},
                                   Rgb{0.90, 0.75, 0.25}, true, false, true, false),
                             Dress(Rgb{0.50, 0.06, 0.10}, Rgb{0.10, 0.10, 0.12}, Rgb{0.55, 0.10, 0.12},
                                   Rgb{0.85, 0.70, 0.20}, false, true, true, false),
                             Dress(Rgb{0.75, 0.18, 0.10}, Rgb{0.15, 0.12, 0.10}, Rgb{0.40, 0.06, 0.10},
                                   Rgb{0.90, 0.80, 0.30}, true, true, true, false)};
    // The classes alternate inside the loop: poor0, wealthy0 and rich0 get the numbers 0, 1 and 2,
    // and poor1 follows with 3.
    for (int v = 0; v < 4; ++v) {
        ok = MakeFigureFile(out, sheet, PersonFile("poor" + std::to_string(v), 0, poor[v], 200, adult, false),
                            list) &&
             ok;
        ok = MakeFigureFile(out, sheet,
                            PersonFile("wealthy" + std::to_string(v), 1, wealthy[v], 200, adult, false),
                            list) &&
             ok;
        ok = MakeFigureFile(out, sheet, PersonFile("rich" + std::to_string(v), 2, rich[v], 180, adult, false),
                            list) &&
             ok;
    }
    // Children: small and quick, in the colours of every class.
    const std::vector<Sequence> child = {{2, 8}, {6, 6}, {3, 4}, {4, 4}, {5, 2}};
    const Clothes kids[4] = {poor[0], poor[1], wealthy[1], wealthy[0]};
    for (int v = 0; v < 4; ++v) {
        // A copy, so the smaller scale and the missing patches don't touch the grown-ups' clothes.
        // Children also get the run, sequence 6, which the adult list lacks.
        Clothes c = kids[v];
        c.scale = 0.68;
        c.patched = false;
        ok = MakeFigureFile(out, sheet, PersonFile("child" + std::to_string(v), 3, c, 240, child, false),
                            list) &&
             ok;
    }
    // Beggars: grey rags, a hood, a stick.
    const std::vector<Sequence> beggar = {{2, 8}, {3, 4}, {7, 4}, {8, 4}, {14, 4}, {5, 2}};
    for (int v = 0; v < 2; ++v) {
        Clothes c = Dress(v ? Rgb{0.40, 0.38, 0.34} : Rgb{0.36, 0.32, 0.26}, Rgb{0.30, 0.28, 0.24},
                          v ? Rgb{0.30, 0.28, 0.25} : Rgb{0.42, 0.36, 0.28}, Rgb{0.25, 0.22, 0.18}, v == 1,
                          false, false, true);
        // Set after Dress, which has no parameter for it. DrawPerson then draws the hood in the
        // head colour in place of hair and eyes.
        c.hood = true;
        ok = MakeFigureFile(out, sheet, PersonFile("beggar" + std::to_string(v), 4, c, 150, beggar, true),
                            list) &&
             ok;
    }
    ok = MakeShipFiles(out, sheet, list) && ok;
    ok = MakeFlagAndSign(out, sheet, list) && ok;
    ok = MakeBirdsAndSnow(out, sheet, list) && ok;
    ok = MakePerformers(out, sheet, list) && ok;
    ok = MakeAnimals(out, sheet, list) && ok;
    ok = MakeFootprints(out, sheet, list) && ok;
    ok = MakeFishAndRats(out, sheet, list) && ok;
    ok = MakeCoachesAndBoats(out, sheet, list) && ok;
    ok = MakeFog(out, sheet, list) && ok;
    ok = MakeSiegeFigures(out, sheet, list) && ok;
    // The battle effects family runs first (families go by name) and leaves its files' names.
    if (std::ifstream effects(out / "iso/lcr/battle.lst"); effects)
        for (std::string n; std::getline(effects, n);)
            if (!n.empty()) list.push_back(n);
    // The names are joined with a zero after each and no count in front. Names from battle.lst
    // come after the figures, so they don't disturb the numbers already written into the files. If
    // battle.lst can't be opened, the list simply holds the figures alone.
    std::vector<uint8_t> names;
    for (const std::string& n : list) {
        names.insert(names.end(), n.begin(), n.end());
        names.push_back(0);
    }
    // Written even when a figure failed, so the list still has a name at each number that was
    // given out; the failure is reported through ok.
    return WriteFile(out / "iso/lcr/files.lst", names) && ok;
}

// Nothing else in this file calls MakeFigureArt; it is reached through this object. The name also
// decides when the family runs, so it must sort after the battle effects family for battle.lst to
// be there in time.
const ArtFamily kFigureArt("figures", MakeFigureArt);

} // namespace
