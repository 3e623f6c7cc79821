// The streamed sounds of the data set: short looping music pieces, ambiences and building
// titles, synthesised as 8-bit mono PCM WAV files at 11025 Hz so that they stay small. They
// lie in musik/Streams/, which the packer leaves as plain files: streams are read from disk.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kRate = 11025;
constexpr double kPi = 3.14159265358979323846;

uint32_t g_seed = 0x1234567u;
double Noise() {
    g_seed = g_seed * 1664525u + 1013904223u;
    return static_cast<double>((g_seed >> 8) & 0xFFFF) / 32768.0 - 1.0;
}

double Midi(int32_t note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Adds a plucked note: a few harmonics under a fast attack and an exponential decay.
void Note(std::vector<double>& out, double start, double seconds, int32_t note, double level, double bright) {
    const size_t first = static_cast<size_t>(start * kRate);
    const size_t frames = static_cast<size_t>(seconds * kRate);
    const double f = Midi(note);
    for (size_t i = 0; i < frames && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / seconds);
        const double v = std::sin(2 * kPi * f * t) + bright * std::sin(4 * kPi * f * t) +
                         bright * 0.5 * std::sin(6 * kPi * f * t);
        out[first + i] += level * env * v / (1.0 + 1.5 * bright);
    }
}

// A tune: a drone on the root, chords every bar and a melody walking a minor scale.
std::vector<double> Tune(double seconds, int32_t root, double tempo, uint32_t seed, double bright) {
    g_seed = seed;
    std::vector<double> out(static_cast<size_t>(seconds * kRate), 0.0);
    static const int32_t kScale[] = {0, 2, 3, 5, 7, 8, 10, 12, 14, 15};
    static const int32_t kChords[][3] = {{0, 3, 7}, {5, 8, 12}, {-2, 3, 7}, {7, 10, 14}};
    const double beat = 60.0 / tempo;
    const int32_t beats = static_cast<int32_t>(seconds / beat);
    int32_t degree = 4;
    for (int32_t b = 0; b < beats; ++b) {
        const double start = b * beat;
        if (b % 4 == 0) {
            const int32_t* chord = kChords[(b / 4) % 4];
            for (int32_t k = 0; k < 3; ++k)
                Note(out, start, beat * 4, root - 12 + chord[k], 0.12, 0.2);
            Note(out, start, beat * 4, root - 24, 0.15, 0.1);
        }
        degree = std::clamp(degree + static_cast<int32_t>(std::lround(Noise() * 2.0)), 0, 9);
        Note(out, start, beat * (b % 2 ? 0.9 : 1.4), root + kScale[degree], 0.3, bright);
    }
    return out;
}

// Filtered noise: wind, waves and a crowd's murmur, with a slow swell.
std::vector<double> Ambience(double seconds, double smooth, double swell, uint32_t seed, double level) {
    g_seed = seed;
    std::vector<double> out(static_cast<size_t>(seconds * kRate), 0.0);
    double low = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        low += (Noise() - low) * smooth;
        const double wave = 0.6 + 0.4 * std::sin(2 * kPi * t / swell);
        out[i] = low * wave * level * 4.0;
    }
    return out;
}

// Fades the ends so that a loop joins without a click.
void SoftEnds(std::vector<double>& out) {
    const size_t fade = std::min<size_t>(out.size() / 2, kRate / 20);
    for (size_t i = 0; i < fade; ++i) {
        const double g = static_cast<double>(i) / fade;
        out[i] *= g;
        out[out.size() - 1 - i] *= g;
    }
}

void Put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool WriteWav8(const fs::path& path, std::vector<double> samples) {
    SoftEnds(samples);
    std::string data;
    for (double v : samples)
        data += static_cast<char>(static_cast<uint8_t>(std::lround(std::clamp(v, -1.0, 1.0) * 120.0) + 128));
    if (data.size() & 1) data += static_cast<char>(128);
    std::string file = "RIFF";
    Put(file, static_cast<uint32_t>(36 + data.size()), 4);
    file += "WAVEfmt ";
    Put(file, 16, 4);
    Put(file, 1, 2); // PCM
    Put(file, 1, 2); // mono
    Put(file, kRate, 4);
    Put(file, kRate, 4);
    Put(file, 1, 2);
    Put(file, 8, 2);
    file += "data";
    Put(file, static_cast<uint32_t>(data.size()), 4);
    file += data;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

// Writes every streamed piece under DATA/musik/Streams; false when a file cannot be written.
bool WriteMusicPieces(const fs::path& data) {
    struct Piece {
        const char* name;
        std::vector<double> samples;
    };
    const Piece pieces[] = {
        {"menu.wav", Tune(20.0, 62, 84, 11, 0.35)},
        {"ende.wav", Tune(16.0, 57, 66, 12, 0.25)},
        {"stadt1.wav", Tune(20.0, 64, 96, 13, 0.4)},
        {"stadt2.wav", Tune(20.0, 60, 76, 14, 0.3)},
        {"schlacht.wav", Tune(16.0, 55, 132, 15, 0.6)},
        {"see.wav", Tune(20.0, 59, 70, 16, 0.2)},
        // Shorter pieces so that every region and the sea have two titles to alternate.
        {"stadt3.wav", Tune(10.0, 62, 88, 17, 0.45)},
        {"stadt4.wav", Tune(10.0, 65, 72, 18, 0.3)},
        {"schlacht2.wav", Tune(10.0, 57, 140, 19, 0.55)},
        {"see2.wav", Tune(10.0, 57, 64, 20, 0.25)},
        {"atmo_stadt.wav", Ambience(12.0, 0.08, 3.0, 21, 0.4)},
        {"atmo_regen.wav", Ambience(12.0, 0.5, 1.5, 22, 0.2)},
        {"atmo_see.wav", Ambience(12.0, 0.03, 4.0, 23, 0.6)},
        {"atmo_schlacht.wav", Ambience(12.0, 0.15, 0.8, 24, 0.35)},
        {"atmo_winter.wav", Ambience(10.0, 0.02, 5.0, 25, 0.5)},
        {"kneipe.wav", Tune(12.0, 67, 120, 31, 0.5)},
        {"kirche.wav", Tune(12.0, 55, 52, 32, 0.05)},
    };
    for (const Piece& piece : pieces) {
        const fs::path path = data / "musik" / "Streams" / piece.name;
        if (!WriteWav8(path, piece.samples)) {
            std::fprintf(stderr, "makesounds: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
