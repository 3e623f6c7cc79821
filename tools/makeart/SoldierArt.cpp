// The soldiers of a siege in the town view, each as a creature animation (LCR) file with its
// sprite sheet, appended to the creature folder's "files.lst": swordsmen, archers, crossbowmen
// and musketeers of both sides, the ladder soldiers, the prince and his squires.
//
// The prince's army wears his red and yellow, the town guard the town's blue and white, so a
// player tells the sides apart at a glance; the weapon tells the kind (sword and shield, bow,
// crossbow, musket). A sheet holds one row of frames per direction (north first, clockwise)
// and below them the same rows of shadows, which the files name as overlay frames. Each file's
// class block carries the variant key (0 army, 1 town guard, 2 the army's swordsmen), the two
// frames where a missile leaves and how often the shooter holds his aim.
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

// Draws every soldier of the siege as vector figures and writes each kind as a PNG sheet, an
// animation file and an entry in the shared list. MakeSoldierArt builds a table of SoldierFile
// records and hands each one to MakeFile, which makes a Pose per direction and frame and has
// DrawSoldier and DrawShadow paint it into its cell. MakeFile then measures the painted pixels to
// fill in the frame boxes, so drawing has to be finished before the bytes are put together. The
// sequence numbers tie it all together: the drawing code picks poses by them and the file records
// them with their column ranges.
constexpr double kPi = 3.14159265358979323846;

// One run of frames: the sequence number as stored in the file, and how many columns it takes in
// each direction's row.
struct Seq {
    int number, frames;
};

struct Pose {
    // dir counts 0 to 7 clockwise from north; seq is the sequence number, not a position in the
    // table; frame runs from 0 to frames - 1.
    int dir, seq, frame, frames;
    double Angle() const { return 2 * kPi * dir / 8; }
    // Progress for looping motion, which never reaches 1: frame 7 of 8 gives 0.875, so the step
    // back to frame 0 is as long as the others.
    double T() const { return frames > 0 ? double(frame) / frames : 0; }
    // Progress for motion that ends in a pose: the last frame gives exactly 1. Five frames give 0,
    // 0.25, 0.5, 0.75 and 1; a single frame counts as finished and avoids a division by zero.
    double Done() const { return frames > 1 ? double(frame) / (frames - 1) : 1; }
};

enum class Kind { Sword, Bow, Crossbow, Musket, Ladder, Prince, Squire };

// The coat is the tunic and sleeves; the trim serves for the stripe, the shield and the squire's
// cap.
struct Side {
    Rgb coat, trim, legs;
};

const Rgb kSkin{0.87, 0.68, 0.52};
const Rgb kSteel{0.72, 0.74, 0.78};
const Rgb kWood{0.48, 0.32, 0.17};
const Rgb kBoots{0.16, 0.11, 0.07};

// Appends the low byte first whatever the host's byte order: 35 becomes the bytes 35, 0, 0, 0.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The stored length counts the closing zero byte, so a name of three letters is written as length
// 4, the letters and the zero.
void PutName(std::vector<uint8_t>& out, const std::string& name) {
    Put32(out, static_cast<uint32_t>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes, bool append = false) {
    std::error_code ec;
    // The error code is not looked at, since a directory that could not be made shows up as a
    // stream that fails to open, and the function then returns false.
    fs::create_directories(path.parent_path(), ec);
    // Without app an existing file is emptied first; with it the bytes go after what is there,
    // which the shared list relies on.
    std::ofstream f(path, append ? std::ios::binary | std::ios::app : std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(f);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgb& c, double w) {
    SetColour(cr, c);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    // The scale applies only while the path is built. Restoring before the caller strokes keeps
    // the outline equally thick all round, and the path itself survives the restore.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// One soldier in one pose; the anchor (his feet) at the origin.
void DrawSoldier(cairo_t* cr, const Pose& p, Kind kind, const Side& side) {
    // His heading on the screen, with the vertical part squashed by 11/17 for the slanted view:
    // north is (0, -0.65), east (1, 0). Negative fy means he faces away from the viewer.
    const double fx = std::sin(p.Angle()), fy = -std::cos(p.Angle()) * 11.0 / 17.0;
    // Undoing the squash leaves the cosine of the angle: 1 facing north, -1 facing south, about 0
    // from the side. Multiplying by it moves things to the proper hand and brings them together in
    // side view.
    const double rx = -fy * 17.0 / 11.0; // to his right, across the screen
    const double t = p.T();
    // The fall: he sinks and tips over towards his back.
    double fall = 0;
    if (p.seq == 17) fall = p.Done();
    // The ladder soldier stays upright in this sequence; there it is his ladder that comes down,
    // further below.
    if (kind == Kind::Ladder && p.seq == 17) fall = 0;
    cairo_save(cr);
    if (fall > 0) {
        cairo_translate(cr, 0, 0);
        // The turn is about the origin, so his feet stay put. It ends at 1.35 radians, about 77
        // degrees, to the left of the screen when rx is not negative and to the right otherwise.
        // The scale after it shortens him along his own length, to 0.7 at the end.
        cairo_rotate(cr, -fall * 1.35 * (rx >= 0 ? 1 : -1));
        cairo_scale(cr, 1, 1 - 0.3 * fall);
    }
    // These are the sequences with moving legs; in all others swing and bob are 0.
    const bool walking = p.seq == 2 || p.seq == 11 || p.seq == 19;
    const double swing = walking ? std::sin(2 * kPi * t) : 0;
    // The absolute value lifts the body twice per cycle, once for each step; y grows downwards, so
    // the lift is negative.
    const double bob = walking ? -0.4 * std::fabs(std::sin(2 * kPi * t)) : 0;
    const double hipY = -7 + bob, shoulderY = -13 + bob, headY = -15.3 + bob;
    // Half the body's width: 2.7 from the front or back, 2.1 from the side.
    const double width = 2.7 - 0.6 * std::fabs(fx);
    // Legs.
    for (int s = -1; s <= 1; s += 2) {
        // The sign of s sends the two feet in opposite directions along his heading, at most 2.4 *
        // 0.7 from the middle.
        const double st = s * swing * 2.4;
        const double footX = s * 1.1 * rx + fx * st * 0.7, footY = -0.4 + fy * st * 0.7;
        // The leg for s = -1 is drawn first and darker, so the two remain distinct where they
        // cross.
        Line(cr, s * 1.0 * rx, hipY, footX, footY - 0.3, s < 0 ? Darker(side.legs, 0.2) : side.legs, 1.7);
        Line(cr, footX, footY, footX + fx * 0.9, footY + fy * 0.6, kBoots, 1.3);
    }
    // What the arms hold, by kind and pose.
    double armLift = 0, strike = 0;
    // A swing out and back within the sequence: the four frames of sequence 15 give 0, 0.71, 1 and
    // 0.71, so the blow is fullest on the third.
    if (p.seq == 15 || p.seq == 12 || p.seq == 20) strike = std::sin(kPi * t);
    if (p.seq == 13 || p.seq == 11) armLift = 0.6;
    // Facing away, the body hides what he holds, so the weapon is painted before it; otherwise it
    // is painted last, over body, arms and head. The lambda below runs once per figure either way.
    auto weaponBehind = fy < 0;
    auto weapon = [&]() {
        // The right hand: out to his side by the body's width and a little ahead. The 0.6 of
        // armLift raises it by 1.2 in the stances that use it.
        const double hx = rx * (width + 0.8) + fx * 2.0, hy = shoulderY + 3 - armLift * 2;
        switch (kind) {
        case Kind::Sword: {
            // Sword raised and brought down on the strike; a shield on the left arm.
            const double a = -1.2 + strike * 2.0 - armLift * 0.4;
            const double sx = hx + fx * 1.5, sy = hy - 1;
            // Mirroring by the sign of rx makes the blade swing over to the matching side when he
            // faces the viewer.
            Line(cr, sx, sy, sx + std::sin(a) * 7 * (rx >= 0 ? 1 : -1) + fx * 3, sy - std::cos(a) * 7, kSteel, 1.1);
            Line(cr, sx - 1, sy, sx + 1, sy, Rgb{0.55, 0.45, 0.2}, 1.0);
            const double shx = -rx * (width + 0.6) + fx * 1.5, shy = shoulderY + 3.5;
            Ellipse(cr, shx, shy, 1.6 + std::fabs(fx) * 0.8, 2.4);
            FillLit(cr, side.trim, 0.3 - fx * 0.4);
            Ellipse(cr, shx, shy, 1.6 + std::fabs(fx) * 0.8, 2.4);
            Outline(cr, side.trim, 0.6);
            break;
        }
        case Kind::Bow: {
            // The bow held out ahead, the string drawn back while aiming.
            const double bx = fx * 4.0 + rx * 0.8, by = shoulderY + 1.5 + fy * 3;
            // The string reaches full draw at half the sequence and stays there: over six frames
            // the values are 0, 0.33, 0.67, 1, 1, 1.
            const double draw = p.seq == 12 || p.seq == 15 ? std::min(1.0, 2 * t) : 0;
            // A long bow, taller than the archer's body, so the kind reads at a glance.
            cairo_set_line_width(cr, 1.4);
            SetColour(cr, Darker(kWood, 0.1));
            cairo_move_to(cr, bx, by - 7);
            // The constant 1.5 keeps a visible curve when he faces north or south and fx is 0.
            cairo_curve_to(cr, bx + fx * 3.5 + 1.5, by - 3, bx + fx * 3.5 + 1.5, by + 3, bx, by + 7);
            cairo_stroke(cr);
            Line(cr, bx, by - 7, bx - fx * draw * 3, by, Rgb{0.95, 0.93, 0.85}, 0.6);
            Line(cr, bx - fx * draw * 3, by, bx, by + 7, Rgb{0.95, 0.93, 0.85}, 0.6);
            break;
        }
        case Kind::Crossbow: {
            const double bx = fx * 3.5, by = shoulderY + 2 + fy * 2;
            // The stock along his aim and the steel bow across it.
            Line(cr, bx - fx * 3, by - fy * 3, bx + fx * 4, by + fy * 4, kWood, 1.8);
            // Seen from the side rx is about 0 and the bow would shrink to a point; the added 0.8
            // at either end leaves it 1.6 wide.
            Line(cr, bx + fx * 4 - rx * 3.5 - 0.8, by + fy * 4 - 0.8, bx + fx * 4 + rx * 3.5 + 0.8, by + fy * 4 - 0.8,
                 kSteel, 1.2);
            break;
        }
        case Kind::Musket: {
            const double aim = p.seq == 12 || p.seq == 15 ? 1 : 0;
            const double bx = rx * 1.5 + fx * 1.5, by = shoulderY + 2;
            // Aiming puts the muzzle 8 units straight ahead of the grip. At rest it is 5 ahead and
            // 6 higher, which together with the lowered butt gives a steeply carried barrel.
            const double ex = bx + fx * (5 + 3 * aim) + rx * (1 - aim) * 0.5, ey = by + fy * (5 + 3 * aim) - (1 - aim) * 6;
            Line(cr, bx, by + (1 - aim) * 3, ex, ey, Rgb{0.25, 0.25, 0.27}, 1.2);
            Line(cr, bx, by + (1 - aim) * 3, bx + (ex - bx) * 0.35, by + (ey - by) * 0.35 + (1 - aim) * 2, kWood, 1.6);
            // The flash appears in the middle frame: frame 3 of the six shooting frames and frame
            // 2 of the four striking ones. In the sheet these are columns 21 and 28, the release
            // frames set in MakeSoldierArt.
            if (aim && p.frame == p.frames / 2) {
                SetColour(cr, Rgb{1.0, 0.85, 0.3});
                Ellipse(cr, ex + fx * 1.2, ey + fy * 1.2, 1.2, 1.0);
                cairo_fill(cr);
            }
            break;
        }
        case Kind::Ladder: {
            // The ladder carried on the shoulder, raised against the wall, held.
            const bool raised = p.seq == 24 || p.seq == 25 || p.seq == 15 || p.seq == 21 || p.seq == 23;
            // From 0, carried along his heading, to 1, standing against the wall. Sequence 22 runs
            // it up, sequence 17 runs it down, and the raised sequences hold it at 1.
            double lean = 0;
            if (p.seq == 22) lean = p.Done();
            if (raised) lean = 1;
            if (p.seq == 17) lean = 1 - p.Done();
            const double bx = fx * 2, by = shoulderY + 2;
            const double len = 14 + lean * 20;
            // Raising lifts the top by len - 6, which is 28 at full lean. In the fall the last
            // term pushes it down by up to 12 more, so it finishes below the grip.
            const double tx = bx + fx * (9 - lean * 4), ty = by + fy * 9 - 4 - lean * (len - 6) + (p.seq == 17 ? p.Done() * 12 : 0);
            for (int s = -1; s <= 1; s += 2)
                Line(cr, bx + s * 1.5 * rx - fx * (1 - lean) * 6, by + (1 - lean) * 2, tx + s * 1.5 * rx, ty, kWood, 0.9);
            // Five rungs at sixths of the way from the rails' lower ends to their tops, by the
            // same end points as the rails, so a change to one must be made to both.
            for (int k = 1; k < 6; ++k) {
                const double u = k / 6.0;
                const double lx = bx - fx * (1 - lean) * 6 + (tx - bx + fx * (1 - lean) * 6) * u;
                const double ly = by + (1 - lean) * 2 + (ty - by - (1 - lean) * 2) * u;
                Line(cr, lx - 1.5 * rx, ly, lx + 1.5 * rx, ly, kWood, 0.6);
            }
            if (p.seq == 21 || p.seq == 15) {
                // A climber of the army on the rungs.
                const double u = p.seq == 21 ? 0.2 + 0.6 * p.Done() : 0.9;
                const double cx = bx + (tx - bx) * u, cy = by + (ty - by) * u;
                SetColour(cr, Rgb{0.72, 0.10, 0.08});
                cairo_rectangle(cr, cx - 1.6, cy - 4, 3.2, 4.5);
                cairo_fill(cr);
                SetColour(cr, kSteel);
                Ellipse(cr, cx, cy - 5.2, 1.5, 1.4);
                cairo_fill(cr);
                if (p.seq == 15) Line(cr, cx + 1, cy - 4, cx + 4, cy - 8 + strike * 4, kSteel, 0.9);
            }
            break;
        }
        case Kind::Prince: {
            // A sceptre with a golden head.
            const double sx = hx, sy = hy - 1;
            Line(cr, sx, sy + 2, sx + fx, sy - 6, Rgb{0.55, 0.40, 0.15}, 1.0);
            SetColour(cr, Rgb{0.95, 0.80, 0.25});
            Ellipse(cr, sx + fx, sy - 6.5, 1.0, 1.0);
            cairo_fill(cr);
            break;
        }
        case Kind::Squire: {
            // The prince's banner on a pole.
            const double sx = hx, sy = hy;
            Line(cr, sx, sy + 3, sx, sy - 15, kWood, 0.9);
            // Only the free edge of the cloth moves. Over eight frames it waves once; with two
            // frames both sines are zero and the banner hangs still.
            const double fl = std::sin(2 * kPi * t) * 0.8;
            cairo_move_to(cr, sx, sy - 15);
            cairo_line_to(cr, sx + 6, sy - 14 + fl);
            cairo_line_to(cr, sx + 6, sy - 10 + fl);
            cairo_line_to(cr, sx, sy - 11);
            cairo_close_path(cr);
            SetColour(cr, Rgb{0.92, 0.76, 0.18});
            cairo_fill_preserve(cr);
            Outline(cr, Rgb{0.72, 0.10, 0.08}, 0.6);
            break;
        }
        }
    };
    if (weaponBehind) weapon();
    // Body: a tunic in the side's colour with a band of the other.
    cairo_move_to(cr, -width, shoulderY + 0.5);
    cairo_curve_to(cr, -width, shoulderY - 0.7, width, shoulderY - 0.7, width, shoulderY + 0.5);
    cairo_line_to(cr, width + 0.3, hipY + 0.6);
    cairo_line_to(cr, -width - 0.3, hipY + 0.6);
    cairo_close_path(cr);
    FillLit(cr, side.coat, 0.4 - fx * 0.5);
    Outline(cr, side.coat, 0.5);
    SetColour(cr, side.trim);
    cairo_rectangle(cr, -0.6, shoulderY + 0.2, 1.2, hipY - shoulderY);
    cairo_fill(cr);
    // Painted after the tunic and before the arms, so it covers the coat while sleeves and hands
    // lie on top.
    if (kind == Kind::Prince) {
        // The prince's cloak, long and purple with ermine.
        cairo_move_to(cr, -width - 0.8, shoulderY + 0.4);
        cairo_line_to(cr, width + 0.8, shoulderY + 0.4);
        cairo_line_to(cr, width + 1.6, -0.8);
        cairo_line_to(cr, -width - 1.6, -0.8);
        cairo_close_path(cr);
        SetColour(cr, Rgb{0.42, 0.12, 0.45}, fy < 0 ? 1.0 : 0.55);
        cairo_fill(cr);
        SetColour(cr, Rgb{0.95, 0.93, 0.88});
        Ellipse(cr, 0, shoulderY + 0.4, width + 0.8, 1.0);
        cairo_fill(cr);
    }
    // Arms.
    for (int s = -1; s <= 1; s += 2) {
        // Each arm swings against the leg on its own side, as in a natural walk.
        const double aswing = -s * swing * 1.5;
        double hx = s * (width + 0.3) * (rx >= 0 ? 1 : -1) + fx * aswing, hy = hipY - 0.5 + fy * aswing;
        // Both hands reach forward to what is held and rise with the strike, except the
        // swordsman's left, which keeps swinging by the hip.
        if (kind != Kind::Sword || s > 0) hx += fx * 2, hy -= 2 + strike * 1.5;
        Line(cr, s * (width + 0.1) * (rx >= 0 ? 1 : -1), shoulderY + 0.8, hx, hy, Darker(side.coat, 0.15), 1.3);
        SetColour(cr, kSkin);
        Ellipse(cr, hx, hy, 0.6, 0.6);
        cairo_fill(cr);
    }
    // Head with a steel cap (the prince a golden crown, the squires a cap of the colours).
    SetColour(cr, kSkin);
    Ellipse(cr, 0, headY, 1.8, 1.9);
    cairo_fill(cr);
    if (kind == Kind::Prince) {
        SetColour(cr, Rgb{0.95, 0.80, 0.25});
        cairo_rectangle(cr, -1.8, headY - 2.6, 3.6, 1.3);
        cairo_fill(cr);
        for (int k = -1; k <= 1; ++k) {
            cairo_move_to(cr, k * 1.3 - 0.6, headY - 2.6);
            cairo_line_to(cr, k * 1.3, headY - 3.8);
            cairo_line_to(cr, k * 1.3 + 0.6, headY - 2.6);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    } else {
        const Rgb cap = kind == Kind::Squire ? side.trim : kSteel;
        // With y growing downwards, the arc from pi to twice pi is the upper half of the circle,
        // so the cap sits over the face.
        cairo_arc(cr, 0, headY - 0.2, 2.1, kPi, 2 * kPi);
        cairo_close_path(cr);
        FillLit(cr, cap, 0.5);
        cairo_arc(cr, 0, headY - 0.2, 2.1, kPi, 2 * kPi);
        Outline(cr, cap, 0.5);
        Line(cr, -2.6, headY - 0.1, 2.6, headY - 0.1, Darker(cap, 0.2), 0.7);
    }
    if (!weaponBehind) weapon();
    cairo_restore(cr);
}

// Uses the same pose as the figure so the two match frame by frame: for a falling man the half
// width grows from 3.8 to 7.8 while the centre slides 3 to the right.
void DrawShadow(cairo_t* cr, const Pose& p, Kind kind) {
    double w = 3.8;
    if (p.seq == 17 && kind != Kind::Ladder) w += 4 * p.Done();
    SetColour(cr, Rgb{0, 0, 0}, 0.35);
    Ellipse(cr, 1.5 + (p.seq == 17 ? 3 * p.Done() : 0), 0.2, w, 1.8);
    cairo_fill(cr);
}

// All that MakeFile needs for one animation. The order of seqs sets the columns in the sheet, and
// classBlock may be empty.
struct SoldierFile {
    std::string name;
    int type;
    Kind kind;
    Side side;
    uint32_t speed;
    std::vector<Seq> seqs;
    std::vector<uint32_t> classBlock;
};

bool MakeFile(const fs::path& out, ContactSheet& sheet, const SoldierFile& f, std::vector<std::string>& list) {
    // The feet stand 20 from the cell's left edge and 42 from its top, which leaves 10 below them
    // for the shadow and a fallen body.
    const int cellW = 40, cellH = 52, anchorX = 20, anchorY = 42;
    int perDir = 0;
    for (const Seq& s : f.seqs)
        perDir += s.frames;
    // Eight rows of figures over eight of shadows; the foot soldiers' 35 frames make a sheet of
    // 1400 by 832 pixels.
    Picture pic(perDir * cellW, 16 * cellH);
    cairo_t* cr = pic.cr();
    for (int d = 0; d < 8; ++d) {
        int col = 0;
        for (const Seq& s : f.seqs)
            for (int k = 0; k < s.frames; ++k, ++col) {
                const Pose p{d, s.number, k, s.frames};
                for (int layer = 0; layer < 2; ++layer) {
                    // A cairo clip can only be narrowed, so without the matching restore the next
                    // cell would be clipped away entirely. The clip also keeps wide poses out of
                    // the neighbouring cells, whose boxes are measured later.
                    cairo_save(cr);
                    const int row = layer == 0 ? d : 8 + d;
                    cairo_rectangle(cr, col * cellW, row * cellH, cellW, cellH);
                    cairo_clip(cr);
                    cairo_translate(cr, col * cellW + anchorX, row * cellH + anchorY);
                    if (layer == 0)
                        DrawSoldier(cr, p, f.kind, f.side);
                    else
                        DrawShadow(cr, p, f.kind);
                    cairo_restore(cr);
                }
            }
    }
    // Drawing must have reached the pixel memory before the measuring below reads it.
    cairo_surface_flush(pic.surface());
    const std::string texture = "iso/lcr/" + f.name + ".png";
    // The values follow one another with no offsets, so adding, dropping or reordering one shifts
    // all that come after it.
    std::vector<uint8_t> b;
    b.push_back(0);
    b.push_back(6);
    b.push_back(0);
    b.push_back(0);
    Put32(b, static_cast<uint32_t>(f.type));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, f.speed);
    Put32(b, 8);
    Put32(b, 10);
    b.push_back(0);
    // The count goes first, so an empty block is written as a single 0.
    Put32(b, static_cast<uint32_t>(f.classBlock.size()));
    for (uint32_t v : f.classBlock)
        Put32(b, v);
    Put32(b, static_cast<uint32_t>(f.seqs.size()));
    // Ranges are inclusive and counted within one direction, hence written once for all eight. For
    // the foot soldiers they begin 0 to 7, 8 to 9, 10 to 17.
    int first = 0;
    for (const Seq& s : f.seqs) {
        Put32(b, static_cast<uint32_t>(first));
        Put32(b, static_cast<uint32_t>(first + s.frames - 1));
        Put32(b, static_cast<uint32_t>(s.number));
        first += s.frames;
    }
    PutName(b, texture);
    // Frames: anchor, the shadow's box in the sheet and relative to the anchor, the figure's box.
    auto bounds = [&](int x0, int y0, int out4[4]) {
        int l = cellW, t = cellH, r = -1, bt = -1;
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x)
                if ((pic.PixelAt(x0 + x, y0 + y) >> 24) != 0)
                    l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), bt = std::max(bt, y);
        // A cell with nothing painted becomes a single pixel at the anchor, so the box never turns
        // inside out.
        if (r < 0) l = r = anchorX, t = bt = anchorY;
        out4[0] = x0 + l, out4[1] = y0 + t, out4[2] = x0 + r, out4[3] = y0 + bt;
    };
    for (int d = 0; d < 8; ++d) {
        Put32(b, static_cast<uint32_t>(perDir));
        for (int col = 0; col < perDir; ++col) {
            Put32(b, static_cast<uint32_t>(col * cellW + anchorX));
            Put32(b, static_cast<uint32_t>(d * cellH + anchorY));
            const int sy0 = (8 + d) * cellH;
            int s[4];
            bounds(col * cellW, sy0, s);
            Put32(b, static_cast<uint32_t>(s[0]));
            Put32(b, static_cast<uint32_t>(s[1]));
            // The edges are inclusive, hence the + 1: columns 12 to 27 are 16 wide. The shadow's
            // box is stored as position and size, the figure's further down as two corners.
            Put32(b, static_cast<uint32_t>(s[2] - s[0] + 1));
            Put32(b, static_cast<uint32_t>(s[3] - s[1] + 1));
            Put32(b, static_cast<uint32_t>(s[0]));
            // Moves the shadow's top from the lower half up to the figure's row, where the anchor
            // is. For direction 2 a top at 560 becomes 560 - 520 + 104 = 144, just above the
            // anchor at 146. The columns are shared, so x needs no change.
            Put32(b, static_cast<uint32_t>(s[1] - sy0 + d * cellH));
            int r[4];
            bounds(col * cellW, d * cellH, r);
            for (int v : r)
                Put32(b, static_cast<uint32_t>(v));
        }
    }
    PutName(b, texture);
    Put32(b, 0); // no trailers
    const std::string file = f.name + ".lcr";
    list.push_back(file);
    sheet.Add(f.name, pic);
    // The animation file is written only once its sheet has been saved.
    return pic.WritePng(out / texture) && WriteBytes(out / "iso/lcr" / file, b);
}

bool MakeSoldierArt(const fs::path& out, ContactSheet& sheet) {
    const Side army{Rgb{0.74, 0.11, 0.09}, Rgb{0.93, 0.77, 0.18}, Rgb{0.30, 0.22, 0.15}};
    const Side armyAlt{Rgb{0.90, 0.72, 0.16}, Rgb{0.72, 0.10, 0.08}, Rgb{0.62, 0.12, 0.10}};
    const Side guard{Rgb{0.16, 0.30, 0.66}, Rgb{0.93, 0.93, 0.90}, Rgb{0.20, 0.22, 0.30}};
    const Side guardAlt{Rgb{0.90, 0.90, 0.88}, Rgb{0.16, 0.30, 0.66}, Rgb{0.16, 0.28, 0.60}};
    const Side prince{Rgb{0.55, 0.15, 0.50}, Rgb{0.95, 0.80, 0.25}, Rgb{0.20, 0.12, 0.18}};
    // Frame ranges per direction: walk 0-7, stand 8-9, held walk 10-17, shoot 18-23,
    // stance 24-25, strike 26-29, fall 30-34.
    const std::vector<Seq> foot = {{2, 8}, {5, 2}, {11, 8}, {12, 6}, {13, 2}, {15, 4}, {17, 5}};
    // Columns within a direction's row: shooting starts at 18 and looses on its frame 3, striking
    // starts at 26 and lands on its frame 2. A changed frame count in the table above moves them.
    const uint32_t shootRelease = 21, strikeRelease = 28;
    std::vector<SoldierFile> files;
    // Swordsmen: key 2 the army's, 0 the army's wall posts, 1 the guard.
    files.push_back({"soldier_sword_army0", 8, Kind::Sword, army, 220, foot, {2, 0, 0, 0}});
    files.push_back({"soldier_sword_army1", 8, Kind::Sword, armyAlt, 220, foot, {2, 0, 0, 0}});
    files.push_back({"soldier_sword_post", 8, Kind::Sword, army, 200, foot, {0, 0, 0, 0}});
    files.push_back({"soldier_sword_guard0", 8, Kind::Sword, guard, 220, foot, {1, 0, 0, 0}});
    files.push_back({"soldier_sword_guard1", 8, Kind::Sword, guardAlt, 220, foot, {1, 0, 0, 0}});
    struct Ranged {
        const char* name;
        int type;
        Kind kind;
        uint32_t hold;
    };
    // Each shooter yields two files, army and guard, which differ in colours and in the first
    // value of the class block.
    for (const Ranged& r : {Ranged{"soldier_bow", 9, Kind::Bow, 1}, Ranged{"soldier_crossbow", 10, Kind::Crossbow, 2},
                            Ranged{"soldier_musket", 11, Kind::Musket, 1}}) {
        files.push_back({std::string(r.name) + "_army", r.type, r.kind, army, 200, foot,
                         {0, shootRelease, strikeRelease, r.hold}});
        files.push_back({std::string(r.name) + "_guard", r.type, r.kind, guard, 200, foot,
                         {1, shootRelease, strikeRelease, r.hold}});
    }
    files.push_back({"soldier_ladder", 32, Kind::Ladder, army, 180,
                     {{2, 8}, {5, 2}, {13, 2}, {15, 4}, {17, 6}, {21, 6}, {22, 5}, {23, 3}, {24, 2}, {25, 2}},
                     {}});
    files.push_back({"soldier_prince", 35, Kind::Prince, prince, 170, {{2, 8}, {5, 2}, {11, 8}, {12, 2}, {13, 2}, {17, 5}}, {}});
    files.push_back({"soldier_squire", 36, Kind::Squire, army, 190, {{2, 8}, {5, 2}, {11, 8}, {12, 2}, {13, 2}, {17, 5}}, {}});
    std::vector<std::string> list;
    bool ok = true;
    for (const SoldierFile& f : files)
        ok = MakeFile(out, sheet, f, list) && ok;
    // The figure family wrote the list before this one (families run in name order).
    std::vector<uint8_t> names;
    // Names are separated by zero bytes, with one after the last too, so that later additions can
    // simply follow.
    for (const std::string& n : list) {
        names.insert(names.end(), n.begin(), n.end());
        names.push_back(0);
    }
    // Written once after all files and appended to what is there, so the list has to be started
    // afresh earlier in each run or the names would pile up.
    return WriteBytes(out / "iso/lcr/files.lst", names, true) && ok;
}

// Constructed at program start, this object hands the family's name and function to ArtFamily;
// nothing here calls MakeSoldierArt directly.
const ArtFamily kSoldierArt("soldiers", MakeSoldierArt);

} // namespace
