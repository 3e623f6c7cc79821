// Writes the interface sounds of the data set: short synthesised clicks and tones as 16-bit
// mono PCM WAV files at 22050 Hz, under the paths the interface sound list reads. The output
// is committed; run again only after changing a sound here.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// One voice of a sound: a tone sliding from `from` to `to` Hz, or noise when both are 0.
struct Tone {
    double from;
    double to;
    double seconds;
    double attack;  // seconds to full level
    double level;   // 0..1
    double harmony; // level of the octave above, relative
};

struct Sound {
    std::string path; // relative to the data folder
    std::vector<Tone> tones;
};

// A fixed-seed generator so that the files come out the same on every run.
uint32_t g_noise = 0x2545F491u;
double Noise() {
    g_noise = g_noise * 1664525u + 1013904223u;
    return static_cast<double>((g_noise >> 8) & 0xFFFF) / 32768.0 - 1.0;
}

void Render(const Tone& tone, std::vector<double>& out) {
    const int32_t frames = static_cast<int32_t>(tone.seconds * kRate);
    double phase = 0.0;
    for (int32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double progress = static_cast<double>(i) / frames;
        // Quick attack, then an exponential decay to silence at the end.
        const double attack = tone.attack > 0 ? std::min(1.0, t / tone.attack) : 1.0;
        const double envelope = attack * std::exp(-4.0 * progress) * (1.0 - progress);
        double value;
        if (tone.from == 0 && tone.to == 0) {
            value = Noise();
        } else {
            const double frequency = tone.from + (tone.to - tone.from) * progress;
            phase += 2.0 * kPi * frequency / kRate;
            value = std::sin(phase) + tone.harmony * std::sin(2.0 * phase);
            value /= 1.0 + tone.harmony;
        }
        if (static_cast<size_t>(i) >= out.size()) out.resize(static_cast<size_t>(i) + 1, 0.0);
        out[static_cast<size_t>(i)] += value * envelope * tone.level;
    }
}

void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

bool WriteWav(const fs::path& path, const std::vector<double>& samples) {
    std::string data;
    for (double v : samples) {
        const double clamped = std::max(-1.0, std::min(1.0, v));
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32000.0))));
    }
    std::string file = "RIFF";
    Put32(file, static_cast<uint32_t>(36 + data.size()));
    file += "WAVEfmt ";
    Put32(file, 16);
    Put16(file, 1); // PCM
    Put16(file, 1); // mono
    Put32(file, kRate);
    Put32(file, kRate * 2);
    Put16(file, 2);
    Put16(file, 16);
    file += "data";
    Put32(file, static_cast<uint32_t>(data.size()));
    file += data;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

// The music pieces, in their own file.
bool WriteMusicPieces(const fs::path& data);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesounds DATA_FOLDER\n");
        return 2;
    }
    const fs::path data = argv[1];
    std::vector<Sound> sounds = {
        // The main menu's confirm button: a bright two-step chime.
        {"musik/MenueSounds/okbottun_menu.WAV",
         {{880, 880, 0.09, 0.002, 0.6, 0.3}, {1320, 1320, 0.16, 0.002, 0.35, 0.3}}},
        // Every other button: a short wooden click.
        {"musik/MenueSounds/alleButtons.WAV",
         {{0, 0, 0.03, 0.0005, 0.35, 0}, {420, 300, 0.06, 0.001, 0.5, 0.2}}},
        // A gull's cry over the sea chart.
        {"musik/SeekarteWaves/hawk.wav", {{1800, 1100, 0.35, 0.02, 0.45, 0.4}, {0, 0, 0.35, 0.05, 0.05, 0}}},
    };
    // The sea chart's sounds (lists 1000 to 5000 of sound.ini): a ship chosen, a ship sighted,
    // the weather loops of storm, calm and ice, a ship passing, a gull.
    const std::vector<Sound> chart = {
        {"sound/seekarte/select.wav", {{0, 0, 0.05, 0.002, 0.25, 0}, {220, 180, 0.25, 0.01, 0.45, 0.3}}},
        {"sound/seekarte/sighted.wav", {{660, 660, 0.5, 0.002, 0.45, 0.6}, {990, 990, 0.6, 0.002, 0.3, 0.4}}},
        {"sound/seekarte/storm.wav", {{0, 0, 2.0, 0.3, 0.35, 0}, {70, 55, 2.0, 0.3, 0.25, 0.2}}},
        {"sound/seekarte/calm.wav", {{0, 0, 2.0, 0.5, 0.08, 0}, {110, 112, 2.0, 0.5, 0.06, 0}}},
        {"sound/seekarte/ice.wav", {{0, 0, 1.5, 0.2, 0.12, 0}, {1500, 900, 0.4, 0.05, 0.15, 0.1}}},
        {"sound/seekarte/passing.wav", {{0, 0, 0.9, 0.2, 0.22, 0}, {160, 120, 0.6, 0.1, 0.12, 0}}},
        {"sound/seekarte/gull.wav", {{1700, 1000, 0.3, 0.02, 0.35, 0.4}, {1500, 1100, 0.25, 0.02, 0.3, 0.3}}},
    };
    // The numbered interface sounds: ticks, blips and bells on a rising scale.
    for (int32_t n = 2; n <= 14; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "sound/sound%02d.wav", static_cast<int>(n));
        const double base = 330.0 * std::pow(2.0, (n - 2) / 12.0 * 2.0);
        Sound sound{path, {}};
        switch (n % 3) {
        case 0: // a tick
            sound.tones = {{0, 0, 0.025, 0.0005, 0.3, 0}, {base * 2, base * 2, 0.04, 0.001, 0.4, 0}};
            break;
        case 1: // a blip sliding up
            sound.tones = {{base, base * 1.5, 0.12, 0.003, 0.5, 0.25}};
            break;
        default: // a small bell
            sound.tones = {{base, base, 0.3, 0.002, 0.5, 0.5},
                           {base * 2.76, base * 2.76, 0.15, 0.002, 0.15, 0}};
            break;
        }
        sounds.push_back(sound);
    }
    // Last, so that the noise of the sounds before them stays as it was.
    sounds.insert(sounds.end(), chart.begin(), chart.end());
    // The town view's sounds: fire, work in the yards and workshops, ships coming and going,
    // the church bell, a collapse and the ship chosen in the harbour.
    const std::vector<Sound> town = {
        {"sound/stadt/feuer.wav", {{0, 0, 1.4, 0.05, 0.3, 0}, {90, 70, 1.4, 0.1, 0.15, 0.3}}},
        {"sound/stadt/werft.wav", {{0, 0, 0.04, 0.001, 0.4, 0}, {320, 260, 0.18, 0.001, 0.45, 0.4}}},
        {"sound/stadt/kneipe.wav", {{0, 0, 1.2, 0.2, 0.12, 0}, {180, 200, 1.0, 0.2, 0.1, 0.5}}},
        {"sound/stadt/amboss.wav", {{1250, 1250, 0.45, 0.001, 0.45, 0.7}, {0, 0, 0.03, 0.001, 0.3, 0}}},
        {"sound/stadt/saege.wav", {{0, 0, 0.8, 0.05, 0.2, 0}, {210, 190, 0.8, 0.05, 0.2, 0.6}}},
        {"sound/stadt/vieh.wav", {{160, 120, 0.9, 0.1, 0.35, 0.5}}},
        {"sound/stadt/werkstatt.wav", {{0, 0, 0.05, 0.001, 0.3, 0}, {520, 480, 0.12, 0.001, 0.3, 0.3}}},
        {"sound/stadt/ofen.wav", {{0, 0, 1.2, 0.3, 0.22, 0}, {60, 55, 1.2, 0.3, 0.2, 0.2}}},
        {"sound/stadt/schiff_ein.wav", {{196, 196, 1.2, 0.1, 0.4, 0.5}}},
        {"sound/stadt/schiff_aus.wav", {{220, 196, 1.2, 0.1, 0.4, 0.5}}},
        {"sound/stadt/glocke.wav", {{392, 392, 2.2, 0.002, 0.55, 0.8}, {1082, 1082, 1.0, 0.002, 0.12, 0}}},
        {"sound/stadt/glockenspiel.wav", {{523, 523, 0.6, 0.002, 0.4, 0.6}, {659, 659, 0.6, 0.002, 0.35, 0.6}}},
        {"sound/stadt/einsturz.wav", {{0, 0, 1.6, 0.01, 0.6, 0}, {70, 40, 1.6, 0.01, 0.4, 0.3}}},
        {"sound/stadt/schiff_wahl.wav", {{0, 0, 0.2, 0.01, 0.2, 0}, {150, 110, 0.35, 0.02, 0.3, 0.3}}},
    };
    sounds.insert(sounds.end(), town.begin(), town.end());
    // The sea battle's sounds (lists 60000 to 60100 and 61090, 61100 of sound.ini), a few
    // variants each: guns, hits, splashes, grounding, the boarding fight, a ship striking and
    // a tower hit or blown up.
    const std::vector<Sound> battle = {
        {"sound/schlacht/kanone0.wav", {{0, 0, 0.9, 0.002, 0.9, 0}, {70, 38, 0.9, 0.002, 0.8, 0.3}}},
        {"sound/schlacht/kanone1.wav", {{0, 0, 1.1, 0.002, 0.85, 0}, {62, 34, 1.1, 0.002, 0.8, 0.3}}},
        {"sound/schlacht/kanone2.wav", {{0, 0, 0.8, 0.003, 0.9, 0}, {78, 44, 0.8, 0.002, 0.75, 0.3}}},
        {"sound/schlacht/treffer0.wav", {{0, 0, 0.35, 0.001, 0.8, 0}, {240, 120, 0.3, 0.001, 0.5, 0.6}}},
        {"sound/schlacht/treffer1.wav", {{0, 0, 0.4, 0.001, 0.75, 0}, {200, 95, 0.35, 0.001, 0.5, 0.6}}},
        {"sound/schlacht/geschuetz_weg.wav",
         {{0, 0, 0.9, 0.001, 0.9, 0}, {55, 30, 0.9, 0.002, 0.7, 0.2}, {1400, 900, 0.4, 0.001, 0.25, 0.3}}},
        {"sound/schlacht/versenkt.wav",
         {{0, 0, 1.6, 0.002, 0.8, 0}, {48, 28, 1.6, 0.01, 0.8, 0.3}, {150, 90, 1.2, 0.2, 0.3, 0.5}}},
        {"sound/schlacht/platsch0.wav", {{0, 0, 0.6, 0.004, 0.55, 0}, {700, 180, 0.25, 0.002, 0.25, 0}}},
        {"sound/schlacht/platsch1.wav", {{0, 0, 0.7, 0.004, 0.5, 0}, {600, 150, 0.3, 0.002, 0.25, 0}}},
        {"sound/schlacht/rammen.wav", {{0, 0, 0.7, 0.01, 0.6, 0}, {110, 80, 0.7, 0.02, 0.5, 0.6}}},
        {"sound/schlacht/felsen.wav", {{0, 0, 1.0, 0.01, 0.75, 0}, {90, 60, 1.0, 0.02, 0.55, 0.8}}},
        {"sound/schlacht/sandbank.wav", {{0, 0, 1.2, 0.15, 0.35, 0}, {130, 110, 1.0, 0.2, 0.12, 0.2}}},
        {"sound/schlacht/entern.wav",
         {{0, 0, 1.8, 0.05, 0.35, 0}, {2200, 2200, 0.15, 0.001, 0.35, 0.4}, {2600, 2500, 0.5, 0.001, 0.3, 0.4},
          {180, 230, 1.6, 0.1, 0.3, 0.7}}},
        {"sound/schlacht/aufgeben.wav",
         {{784, 784, 0.8, 0.002, 0.5, 0.7}, {784, 784, 1.6, 0.002, 0.35, 0.7}, {2100, 2100, 0.5, 0.002, 0.1, 0}}},
        {"sound/schlacht/turm_treffer.wav", {{0, 0, 0.8, 0.001, 0.8, 0}, {85, 50, 0.8, 0.002, 0.6, 0.4}}},
        {"sound/schlacht/turm_weg.wav", {{0, 0, 2.4, 0.002, 0.95, 0}, {45, 25, 2.4, 0.01, 0.9, 0.3}}},
    };
    sounds.insert(sounds.end(), battle.begin(), battle.end());
    // The siege: cries, the twang of bows and crossbows, guns and muskets, the trebuchet's
    // beam, the ram's thud, swords, a stone landing (the crash and the splash are the battle's).
    const std::vector<Sound> siege = {
        {"sound/belagerung/schrei1.wav", {{520, 380, 0.5, 0.02, 0.35, 0.5}, {0, 0, 0.4, 0.02, 0.06, 0}}},
        {"sound/belagerung/schrei2.wav", {{440, 300, 0.6, 0.03, 0.35, 0.4}, {0, 0, 0.5, 0.03, 0.06, 0}}},
        {"sound/belagerung/armbrust.wav", {{0, 0, 0.05, 0.001, 0.4, 0}, {180, 120, 0.18, 0.001, 0.4, 0.3}}},
        {"sound/belagerung/geschuetz.wav", {{0, 0, 1.2, 0.002, 0.7, 0}, {55, 35, 1.0, 0.002, 0.5, 0.2}}},
        {"sound/belagerung/blide.wav", {{0, 0, 0.3, 0.01, 0.3, 0}, {95, 60, 0.7, 0.02, 0.45, 0.3}}},
        {"sound/belagerung/bogen.wav", {{0, 0, 0.04, 0.001, 0.3, 0}, {260, 200, 0.15, 0.001, 0.35, 0.4}}},
        {"sound/belagerung/rammbock.wav", {{0, 0, 0.12, 0.001, 0.5, 0}, {70, 45, 0.5, 0.001, 0.7, 0.2}}},
        {"sound/belagerung/muskete.wav", {{0, 0, 0.4, 0.001, 0.55, 0}, {140, 80, 0.25, 0.001, 0.3, 0.1}}},
        {"sound/belagerung/schwert1.wav", {{2400, 2300, 0.25, 0.001, 0.3, 0.2}, {3700, 3600, 0.2, 0.001, 0.15, 0}}},
        {"sound/belagerung/schwert2.wav", {{2100, 2050, 0.3, 0.001, 0.3, 0.2}, {3300, 3250, 0.2, 0.001, 0.15, 0}}},
        {"sound/belagerung/stein.wav", {{0, 0, 0.3, 0.001, 0.5, 0}, {80, 50, 0.3, 0.001, 0.5, 0.1}}},
    };
    sounds.insert(sounds.end(), siege.begin(), siege.end());
    // The tavern's sailors: one of them spits, a short wet hiss and a smack on the floor.
    sounds.push_back({"sound/kneipe/spucken.wav",
                      {{0, 0, 0.18, 0.005, 0.3, 0},
                       {900, 400, 0.12, 0.002, 0.12, 0.3},
                       {0, 0, 0.06, 0.001, 0.45, 0},
                       {150, 90, 0.08, 0.001, 0.3, 0.2}}});
    for (const Sound& sound : sounds) {
        std::vector<double> samples;
        for (const Tone& tone : sound.tones)
            Render(tone, samples);
        const fs::path path = data / sound.path;
        if (!WriteWav(path, samples)) {
            std::fprintf(stderr, "makesounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!WriteMusicPieces(data)) return 1;
    return 0;
}
