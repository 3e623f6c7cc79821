#pragma once
// The hub's choice of music titles and ambience loops while a game runs: region titles for the
// shown town, sea titles while a map, the options or the fast-forward screen is in front,
// battle titles for sea battles and scenes without a town, and an ambience loop beneath them.
// The sound system plays, cross-fades and measures the streams; this only decides what plays
// and when.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kMusicIniFile = "./scripts/sound.ini";
// Regions 0..4 are towns, 5 holds the battle titles; the count of 6 is read and not used.
inline constexpr int32_t kMusicRegions = 7;
inline constexpr int32_t kMusicTownRegions = 5;
inline constexpr int32_t kMusicBattleRegion = 5;
// A title count from the file is bounded before it sizes a list.
inline constexpr int32_t kMusicMaxTitles = 1024;
// The draw of a list without titles (a region or the sea with count 0).
inline constexpr int32_t kNoMusicTitle = -2;

enum MusicSituation : int32_t {
    kMusicSituationTown = 0,
    kMusicSituationSea = 1,
    kMusicSituationBattle = 2,
};

// Town ambiences.
enum TownAtmo : int32_t { kTownAtmoNormal, kTownAtmoWinter, kTownAtmoRain, kTownAtmoCount };
inline constexpr int32_t kSeaAtmoCount = 2;

struct MusicTitle {
    std::string file; // empty: nothing to play
    uint8_t loudness = 100;
};

// The tables of "./scripts/sound.ini" the choice draws from.
struct MusicTables {
    std::vector<MusicTitle> regionTitles;
    uint8_t regionCounts[kMusicRegions] = {};
    MusicTitle townAtmo[kTownAtmoCount];
    std::vector<MusicTitle> seaTitles;
    MusicTitle seaAtmo[kSeaAtmoCount];
    MusicTitle battleAtmo;

    void Load(const char* file);
    void Clear();
    // The region title at index p, or null beyond the list.
    const MusicTitle* RegionTitle(int32_t p) const;
    const MusicTitle* SeaTitle(int32_t p) const;
    // Index of the first title of region k: the counts of the regions before it.
    int32_t RegionStart(int32_t k) const;
};

// What the choice looks at of the place shown, read once per call.
struct MusicPlace {
    // The options or the fast-forward screen is in front, or the navigation map is shown.
    bool seaScreen = false;
    bool viewVisible = true;
    uint32_t viewTown = 0xFF; // the town view's location
    uint32_t townCount = 0;
    // Region of the shown town's description record (0..4; others draw title 0).
    uint32_t townRegion = 0;
    bool battleShown = false;
    bool rainShown = false;
    uint8_t winterStage = 0;
    bool tinted = false; // the view's atmosphere tint (current or target) has alpha
    uint8_t month = 0;   // 0..11
    bool musicOn = true; // the music volume option of the game settings is not 0
};

// A random number scaled to 0..n-1: rand / 32768 x n, truncated. The music draws from a
// generator of its own: which title plays, and when, depends on the screens shown and the
// time passing, and must not change what the game's own generator gives the world next.
int32_t DrawMusicFraction(int32_t n);
// Seeds the music's generator (else the frame clock seeds it at its first draw).
void SeedMusicRandom(uint32_t seed);

class CMusicChoice {
public:
    void LoadTables(const char* file = kMusicIniFile);
    void FreeTables();
    const MusicTables& GetTables() const { return m_tables; }

    // Every frame: fades, the next title once its time has come, the ambience beneath it.
    void Update(const MusicPlace& place, uint32_t now);
    // The place changed: situation 0 town, 1 sea map, 2 sea battle; others do nothing.
    void Switch(int32_t situation, bool stopSamples, bool force, const MusicPlace& place, uint32_t now);
    // A town was entered: its own title, faded in.
    void PlayTownTitle(const MusicTitle& title, uint32_t now);

    // The title index the next music draw would give for the place (in the sea list when the
    // place is at sea), or kNoMusicTitle when the list drawn from is empty.
    int32_t DrawTitle(const MusicPlace& place) const;
    // The ambience for the place (town view visible or not); null for none.
    const MusicTitle* ChooseAmbience(const MusicPlace& place) const;
    const MusicTitle* ChooseTownAmbience(const MusicPlace& place) const;
    const MusicTitle& SeaAmbience(uint8_t month) const;

    int32_t GetCurrentTitle() const { return m_currentTitle; }
    uint32_t GetNextTitleTime() const { return m_nextTitleTime; }
    uint32_t GetAmbienceCheckTime() const { return m_ambienceCheckTime; }
    int32_t GetAmbienceLength() const { return m_ambienceLength; }
    int32_t GetAmbienceStart() const { return m_ambienceStart; }
    // The options screen restarts the choice when the music is switched off or on again.
    void SetTimes(uint32_t nextTitle, uint32_t ambienceCheck) {
        m_nextTitleTime = nextTitle;
        m_ambienceCheckTime = ambienceCheck;
    }
    void Reset();

private:
    // Plays title p of a list faded in; the title's length, 0 when nothing started.
    static int32_t PlayFadedIn(const MusicTitle* title);
    // A start offset into an ambience of length `length` that leaves at least `needed` ms.
    static int32_t DrawAmbienceStart(int32_t length, int32_t needed);
    static int32_t LengthOf(const MusicTitle* title);
    int32_t DrawRegion(int32_t k) const;
    void KeepMusic(uint32_t now);

    MusicTables m_tables;
    int32_t m_currentTitle = -1;
    uint32_t m_nextTitleTime = 0;
    uint32_t m_ambienceCheckTime = 0;
    int32_t m_ambienceLength = 0;
    int32_t m_ambienceStart = 0;
};

// The place as the hub sees it now: screens in front, the town view, the world's date and the
// game settings.
MusicPlace ReadMusicPlace();
