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

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
    if (name.empty()) {
        Put32(out, 0);
        return;
    }
    Put32(out, static_cast<uint32_t>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(f);
}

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
    double Angle() const { return 2 * kPi * dir / dirs; }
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
};

// The tight box of the opaque pixels of a cell, or a one-pixel box at `fallback`.
void BoundsOf(const Picture& pic, int x0, int y0, int w, int h, int fx, int fy, int out[4]) {
    int l = w, t = h, r = -1, b = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((pic.PixelAt(x0 + x, y0 + y) >> 24) != 0) {
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
            }
    if (r < 0) l = r = fx, t = b = fy;
    out[0] = x0 + l, out[1] = y0 + t, out[2] = x0 + r, out[3] = y0 + b;
}

bool MakeFigureFile(const fs::path& out, ContactSheet& sheet, const FigureFile& f,
                    std::vector<std::string>& list) {
    int perDir = 0;
    for (const Sequence& s : f.sequences)
        perDir += s.frames;
    const bool shadows = static_cast<bool>(f.shadow);
    const int rows = f.dirs * (shadows ? 2 : 1);
    Picture pic(perDir * f.cellW, rows * f.cellH);
    cairo_t* cr = pic.cr();
    for (int d = 0; d < f.dirs; ++d) {
        int col = 0;
        for (const Sequence& s : f.sequences)
            for (int k = 0; k < s.frames; ++k, ++col) {
                Pose p{d, f.dirs, s.number, k, s.frames};
                for (int layer = 0; layer < (shadows ? 2 : 1); ++layer) {
                    cairo_save(cr);
                    const int row = layer == 0 ? d : f.dirs + d;
                    cairo_rectangle(cr, col * f.cellW, row * f.cellH, f.cellW, f.cellH);
                    cairo_clip(cr);
                    cairo_translate(cr, col * f.cellW + f.anchorX, row * f.cellH + f.anchorY);
                    (layer == 0 ? f.draw : f.shadow)(cr, p);
                    cairo_restore(cr);
                }
            }
    }
    cairo_surface_flush(pic.surface());
    const std::string texture = "iso/lcr/" + f.name + ".png";
    std::vector<uint8_t> b;
    b.push_back(0);
    b.push_back(6);
    b.push_back(static_cast<uint8_t>(list.size()));
    b.push_back(static_cast<uint8_t>(list.size() >> 8));
    Put32(b, static_cast<uint32_t>(f.type));
    Put32(b, 0); // no colour key: the sheets carry alpha
    Put32(b, static_cast<uint32_t>(f.parameter));
    Put32(b, f.speed);
    Put32(b, static_cast<uint32_t>(f.dirs));
    Put32(b, static_cast<uint32_t>(f.fps));
    b.push_back(0); // no part strips
    Put32(b, static_cast<uint32_t>(f.classBlock.size()));
    for (uint32_t v : f.classBlock)
        Put32(b, v);
    Put32(b, static_cast<uint32_t>(f.sequences.size()));
    int first = 0;
    for (const Sequence& s : f.sequences) {
        Put32(b, static_cast<uint32_t>(first));
        Put32(b, static_cast<uint32_t>(first + s.frames - 1));
        Put32(b, static_cast<uint32_t>(s.number));
        first += s.frames;
    }
    PutName(b, shadows ? texture : std::string());
    for (int d = 0; d < f.dirs; ++d) {
        Put32(b, static_cast<uint32_t>(perDir));
        for (int col = 0; col < perDir; ++col) {
            const int ax = col * f.cellW + f.anchorX, ay = d * f.cellH + f.anchorY;
            Put32(b, static_cast<uint32_t>(ax));
            Put32(b, static_cast<uint32_t>(ay));
            if (shadows) {
                const int sy0 = (f.dirs + d) * f.cellH;
                int s[4];
                BoundsOf(pic, col * f.cellW, sy0, f.cellW, f.cellH, f.anchorX, f.anchorY, s);
                Put32(b, static_cast<uint32_t>(s[0]));
                Put32(b, static_cast<uint32_t>(s[1]));
                Put32(b, static_cast<uint32_t>(s[2] - s[0] + 1));
                Put32(b, static_cast<uint32_t>(s[3] - s[1] + 1));
                // Left and top in the frame's own coordinates (the anchor's).
                Put32(b, static_cast<uint32_t>(s[0]));
                Put32(b, static_cast<uint32_t>(s[1] - sy0 + d * f.cellH));
            }
            int r[4];
            BoundsOf(pic, col * f.cellW, d * f.cellH, f.cellW, f.cellH, f.anchorX, f.anchorY, r);
            for (int v : r)
                Put32(b, static_cast<uint32_t>(v));
        }
    }
    PutName(b, texture);
    Put32(b, 0); // no trailers
    const std::string file = f.name + ".lcr";
    list.push_back(file);
    sheet.Add(f.name, pic);
    return pic.WritePng(out / texture) && WriteFile(out / "iso/lcr" / file, b);
}

// ---- people ----

struct Clothes {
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
    fx = std::sin(a);
    fy = -std::cos(a) * 11.0 / 17.0;
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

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
    double swing = 0, arm = 0, drop = 0, turn = 0, stride = 2.2;
    bool sitting = false, begging = false;
};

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
        a.drop = 0.5 * std::fabs(std::sin(2 * kPi * t));
        break;
    case 3: // look round
        a.turn = std::sin(2 * kPi * t) * 0.9;
        break;
    case 4: // gesture
        a.arm = std::sin(kPi * t) * 4.0;
        break;
    case 7: // begging: sitting, a bowl held out, rocking
        a.sitting = true;
        a.begging = true;
        a.drop = 5;
        a.arm = 2 + std::sin(2 * kPi * t);
        break;
    case 8: // sitting down
        a.drop = 5.0 * (p.frames > 1 ? double(p.frame) / (p.frames - 1) : 1);
        a.sitting = a.drop > 3;
        break;
    case 14: // kneeling
        a.drop = 3.0 * (p.frames > 1 ? double(p.frame) / (p.frames - 1) : 1);
        a.arm = a.drop;
        break;
    default: // standing
        a.swing = 0;
        break;
    }
    return a;
}

void DrawPerson(cairo_t* cr, const Pose& p, const Clothes& c, bool stick) {
    cairo_save(cr);
    cairo_scale(cr, c.scale, c.scale);
    const Attitude at = AttitudeOf(p);
    double fx, fy;
    Facing(p.Angle(), fx, fy);
    // Across the body: to the figure's right.
    const double rx = -fy * 17.0 / 11.0 * 0.9;
    const double hipY = -7 + at.drop, waistY = -9 + at.drop, shoulderY = -13 + at.drop, headY = -15 + at.drop;
    const double width = 2.6 - 0.7 * std::fabs(fx);
    const Rgb legs = c.legs;
    // Legs and feet.
    if (at.sitting) {
        Line(cr, -1.2 * rx, hipY, fx * 3 - 1.2 * rx, hipY + 0.8, legs, 1.5);
        Line(cr, 1.2 * rx, hipY, fx * 3 + 1.2 * rx, hipY + 0.8, legs, 1.5);
    } else if (!c.skirt) {
        for (int side = -1; side <= 1; side += 2) {
            const double s = side * at.swing * at.stride;
            const double footX = side * 1.1 * rx + fx * s * 0.7, footY = -0.5 + fy * s * 0.7;
            Line(cr, side * 1.0 * rx, hipY, footX, footY - 0.3, side < 0 ? Darker(legs, 0.15) : legs, 1.6);
            Line(cr, footX, footY, footX + fx * 0.9, footY + fy * 0.6, Rgb{0.18, 0.12, 0.08}, 1.2);
        }
    } else {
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
        for (int side = -1; side <= 1; side += 2) {
            const double swing = -side * at.swing * 1.6;
            double hx = side * (width + 0.4) + fx * swing, hy = hipY - 0.5 + fy * swing;
            if (side > 0 && at.arm > 0) {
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
    if (fy < 0) arms();
    // Body.
    cairo_move_to(cr, -width, shoulderY + 0.5);
    cairo_curve_to(cr, -width, shoulderY - 0.6, width, shoulderY - 0.6, width, shoulderY + 0.5);
    cairo_line_to(cr, width + (c.skirt ? 0 : 0.2), c.skirt ? waistY : hipY);
    cairo_line_to(cr, -width - (c.skirt ? 0 : 0.2), c.skirt ? waistY : hipY);
    cairo_close_path(cr);
    FillLit(cr, c.coat, 0.4 - fx * 0.5);
    Outline(cr, c.coat, 0.5);
    if (c.patched) {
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
        if (fy < 0) {
            cairo_new_path(cr);
            Ellipse(cr, hx, headY, 2.2, 2.2);
        }
        cairo_fill(cr);
    } else {
        SetColour(cr, c.skirt ? c.head : kHair);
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
        const double sx = -(width + 1.2) + fx * 1.5, sy = hipY + 1;
        Line(cr, sx, sy - 7 + at.drop * 0.2, sx + fx * 0.8, -0.3, Rgb{0.42, 0.30, 0.16}, 0.8);
    }
    cairo_restore(cr);
}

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

Clothes Dress(Rgb coat, Rgb legs, Rgb head, Rgb trim, bool skirt, bool hat, bool fur, bool patched) {
    Clothes c;
    c.coat = coat, c.legs = legs, c.head = head, c.trim = trim;
    c.skirt = skirt, c.hat = hat, c.fur = fur, c.patched = patched;
    return c;
}

FigureFile PersonFile(const std::string& name, int type, const Clothes& c, uint32_t speed,
                      std::vector<Sequence> sequences, bool stick) {
    FigureFile f;
    f.name = name;
    f.type = type;
    f.speed = speed;
    f.dirs = 8;
    f.fps = 10;
    f.sequences = std::move(sequences);
    f.draw = [c, stick](cairo_t* cr, const Pose& p) { DrawPerson(cr, p, c, stick); };
    const double s = c.scale;
    f.shadow = [s](cairo_t* cr, const Pose& p) { DrawPersonShadow(cr, p, s); };
    return f;
}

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
        c.hood = true;
        ok = MakeFigureFile(out, sheet, PersonFile("beggar" + std::to_string(v), 4, c, 150, beggar, true),
                            list) &&
             ok;
    }
    std::vector<uint8_t> names;
    for (const std::string& n : list) {
        names.insert(names.end(), n.begin(), n.end());
        names.push_back(0);
    }
    return WriteFile(out / "iso/lcr/files.lst", names) && ok;
}

const ArtFamily kFigureArt("figures", MakeFigureArt);

} // namespace
