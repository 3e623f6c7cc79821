/*
 * Decides when the next music title or ambience loop starts and which one it is, and leaves the
 * playing to the sound system. Two points on the millisecond clock drive it: Update draws a title
 * once m_nextTitleTime has passed and looks for an ambience once m_ambienceCheckTime has passed.
 * Switch, KeepMusic and PlayTownTitle move both when the place changes, usually from the length or
 * remaining time of what is playing. Titles are drawn as indices into the loaded tables, using a
 * random generator that belongs to the music alone.
 */
#include "gamescreen/MusicChoice.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/FrameClock.h"
#include "2DLib/IniCache.h"
#include "Rand.h"
#include "app/SoundSystem.h"

namespace {

constexpr uint32_t kIniText = 4096;
// Before a fading title ends, the ambience takes over.
constexpr int32_t kAmbienceLeadMs = 5000;
constexpr uint32_t kRepeatWaitMs = 20000;

// "has passed", safe across the wrap of the millisecond clock.
bool Passed(uint32_t now, uint32_t time) {
    // The unsigned difference is read as signed: now 5 and time 0xFFFFFFFB give 10, so the time
    // has passed although its number is larger. Equal times have not passed. This holds only while
    // the two lie less than 2^31 ms, about 24 days, apart.
    return static_cast<int32_t>(now - time) > 0;
}

// The offset may be negative. A length of 0 less the lead of 5000 gives a time five seconds ago,
// which Passed accepts at once.
uint32_t After(uint32_t now, int64_t ms) {
    return now + static_cast<uint32_t>(ms);
}

MusicTitle ReadTitle(const char* section, int32_t i, const char* file) {
    char key[32];
    std::vector<char> text(kIniText);
    std::snprintf(key, sizeof key, "Titel%i", i);
    g_IniCache.GetString(section, key, "", text.data(), kIniText, file);
    MusicTitle title;
    title.file.assign(text.data());
    std::snprintf(key, sizeof key, "Loudness%i", i);
    // The cast keeps only the low eight bits, so 300 in the file would become 44.
    title.loudness = static_cast<uint8_t>(g_IniCache.GetInt(section, key, 100, file));
    return title;
}

bool IsDecemberOrJanuary(uint8_t month) {
    // Months count from 0, so 11 is December and 0 is January.
    return month == 11 || month == 0;
}

} // namespace

namespace {

uint32_t g_musicState = 0;
bool g_musicSeeded = false;

// The C library's sequence (0..32767), from the music's own state.
int32_t MusicRand() {
    if (!g_musicSeeded) SeedMusicRandom(g_FrameClock.frameTime);
    // The multiplication wraps at 32 bits by design, and bits 16 to 30 form the result. From seed
    // 1 the state becomes 2745024 and the first number is 41.
    g_musicState = g_musicState * 214013u + 2531011u;
    return static_cast<int32_t>((g_musicState >> 16) & 0x7FFF);
}

} // namespace

void SeedMusicRandom(uint32_t seed) {
    g_musicState = seed;
    g_musicSeeded = true;
}

int32_t DrawMusicFraction(int32_t n) {
    // An empty range gives 0 without using up a random number.
    if (n <= 0) return 0;
    // The product needs 64 bits: 32767 times a stream length of 300000 ms is far beyond 32. With n
    // = 3 a random 20000 gives 60000 / 32768, thus 1; n itself is never reached.
    return static_cast<int32_t>(static_cast<int64_t>(MusicRand()) * n / (crt::RAND_MAX_VALUE + 1));
}

// ---- Tables -------------------------------------------------------------------------------------

void MusicTables::Load(const char* file) {
    // The title lists are filled by appending, so a second load without this would add to the
    // first.
    Clear();
    const int32_t n = std::clamp(g_IniCache.GetInt("Region", "Titel", 0, file), 0, kMusicMaxTitles);
    char key[32];
    for (int32_t i = 0; i < kMusicRegions; ++i) {
        std::snprintf(key, sizeof key, "Region%i", i);
        // The counts cut the one flat title list into regions and are not compared with its
        // length. An index drawn past the end makes RegionTitle return null, and nothing is
        // played.
        regionCounts[i] = static_cast<uint8_t>(g_IniCache.GetInt("Region", key, 0, file));
    }
    for (int32_t i = 0; i < n; ++i)
        regionTitles.push_back(ReadTitle("Region", i, file));
    for (int32_t i = 0; i < kTownAtmoCount; ++i)
        townAtmo[i] = ReadTitle("TownMapAtmo", i, file);
    const int32_t sea = static_cast<uint8_t>(g_IniCache.GetInt("SeaMap", "Titel", 0, file));
    for (int32_t i = 0; i < sea; ++i)
        seaTitles.push_back(ReadTitle("SeaMap", i, file));
    for (int32_t i = 0; i < kSeaAtmoCount; ++i)
        seaAtmo[i] = ReadTitle("SeaMapAtmo", i, file);
    battleAtmo = ReadTitle("SeeschlachtAtmo", 0, file);
}

void MusicTables::Clear() {
    *this = MusicTables{};
}

const MusicTitle* MusicTables::RegionTitle(int32_t p) const {
    return p >= 0 && static_cast<size_t>(p) < regionTitles.size() ? &regionTitles[static_cast<size_t>(p)]
                                                                  : nullptr;
}

const MusicTitle* MusicTables::SeaTitle(int32_t p) const {
    return p >= 0 && static_cast<size_t>(p) < seaTitles.size() ? &seaTitles[static_cast<size_t>(p)] : nullptr;
}

// With counts of 4, 3 and 5, region 2 starts at 7.
int32_t MusicTables::RegionStart(int32_t k) const {
    int32_t start = 0;
    for (int32_t i = 0; i < k && i < kMusicRegions; ++i)
        start += regionCounts[i];
    return start;
}

// ---- Choice -------------------------------------------------------------------------------------

void CMusicChoice::LoadTables(const char* file) {
    m_tables.Load(file);
    Reset();
}

void CMusicChoice::FreeTables() {
    m_tables.Clear();
    Reset();
}

void CMusicChoice::Reset() {
    // No draw returns -1, so the first title after a reset is never taken for a repetition.
    m_currentTitle = -1;
    m_nextTitleTime = 0;
    m_ambienceCheckTime = 0;
    m_ambienceLength = 0;
    m_ambienceStart = 0;
}

int32_t CMusicChoice::DrawRegion(int32_t k) const {
    // A region without titles would otherwise draw the first title of the region after it.
    if (m_tables.regionCounts[k] == 0) return kNoMusicTitle;
    // With counts of 4 and 3, region 1 draws 0 to 2 and adds 4, giving 4 to 6.
    return DrawMusicFraction(m_tables.regionCounts[k]) + m_tables.RegionStart(k);
}

// The sea screen takes precedence over the town, and a view without a valid town falls to the
// battle titles. Although const, each draw from a list that has titles moves the music's random
// state on.
int32_t CMusicChoice::DrawTitle(const MusicPlace& place) const {
    if (place.seaScreen) {
        if (m_tables.seaTitles.empty()) return kNoMusicTitle;
        return DrawMusicFraction(static_cast<int32_t>(m_tables.seaTitles.size()));
    }
    if (place.viewTown < place.townCount) {
        if (place.townRegion >= kMusicTownRegions) return 0;
        return DrawRegion(static_cast<int32_t>(place.townRegion));
    }
    return DrawRegion(kMusicBattleRegion);
}

// The order sets the precedence: rain beats winter, and both beat the tint, so a dark sky silences
// only a dry town outside winter stages 2 to 5.
const MusicTitle* CMusicChoice::ChooseTownAmbience(const MusicPlace& place) const {
    if (place.rainShown) return &m_tables.townAtmo[kTownAtmoRain];
    if (place.winterStage >= 2 && place.winterStage <= 5) return &m_tables.townAtmo[kTownAtmoWinter];
    // Under a dark or foggy sky the town keeps quiet.
    if (place.tinted) return nullptr;
    return &m_tables.townAtmo[kTownAtmoNormal];
}

const MusicTitle& CMusicChoice::SeaAmbience(uint8_t month) const {
    return m_tables.seaAtmo[IsDecemberOrJanuary(month) ? 1 : 0];
}

const MusicTitle* CMusicChoice::ChooseAmbience(const MusicPlace& place) const {
    if (!place.viewVisible) return &SeaAmbience(place.month);
    if (place.battleShown) return &m_tables.battleAtmo;
    return ChooseTownAmbience(place);
}

int32_t CMusicChoice::PlayFadedIn(const MusicTitle* title) {
    if (!g_pSoundSystem || !title || title->file.empty()) return 0;
    return g_pSoundSystem->PlayMusic(title->file.c_str(), title->loudness, false, false, false);
}

int32_t CMusicChoice::LengthOf(const MusicTitle* title) {
    if (!g_pSoundSystem || !title || title->file.empty()) return 0;
    return g_pSoundSystem->GetStreamLengthMs(title->file.c_str());
}

int32_t CMusicChoice::DrawAmbienceStart(int32_t length, int32_t needed) {
    // A loop shorter than the wait admits no offset that lasts: it starts from its beginning.
    if (length <= needed) return 0;
    // The same spread as drawing offsets over the whole loop until one leaves enough, without
    // the unbounded loop.
    return DrawMusicFraction(length - needed);
}

void CMusicChoice::Update(const MusicPlace& place, uint32_t now) {
    CSoundSystem* sound = g_pSoundSystem;
    if (!sound) return;
    if (sound->IsVideoSoundPlaying()) {
        sound->CheckVideoSoundEnded();
        return;
    }
    sound->UpdateFades();

    if (place.musicOn && Passed(now, m_nextTitleTime)) {
        const int32_t p = DrawTitle(place);
        if (p == m_currentTitle || p == kNoMusicTitle) {
            // The same title never plays twice in a row, and a place without titles stays
            // silent: wait and draw again.
            m_nextTitleTime = now + kRepeatWaitMs;
            m_ambienceCheckTime = now - 1;
        } else {
            const MusicTitle* title = place.seaScreen ? m_tables.SeaTitle(p) : m_tables.RegionTitle(p);
            const int32_t length = PlayFadedIn(title);
            m_ambienceCheckTime = After(now, int64_t{length} - kAmbienceLeadMs);
            m_currentTitle = p;
            m_nextTitleTime = After(now, int64_t{length} + 40000 + DrawMusicFraction(15000));
        }
    }

    if (!Passed(now, m_ambienceCheckTime)) return;
    const int32_t remaining = sound->GetMusicRemainingMs();
    if (remaining > kAmbienceLeadMs) {
        m_ambienceCheckTime += static_cast<uint32_t>(remaining - kAmbienceLeadMs);
        return;
    }
    const MusicTitle* ambience = ChooseAmbience(place);
    const int32_t length = LengthOf(ambience);
    if (length == 0) return;
    m_ambienceLength = length;
    m_ambienceStart = place.musicOn ? DrawMusicFraction(length) : 0;
    const int32_t left = sound->PlayAmbience(ambience->file.c_str(), m_ambienceStart, ambience->loudness);
    m_ambienceCheckTime = After(now, int64_t{left} - kAmbienceLeadMs);
}

void CMusicChoice::KeepMusic(uint32_t now) {
    const int32_t remaining = g_pSoundSystem ? g_pSoundSystem->GetMusicRemainingMs() : 0;
    m_ambienceCheckTime = After(now, int64_t{remaining} - kAmbienceLeadMs);
    m_nextTitleTime = After(now, int64_t{remaining} + 10000 + DrawMusicFraction(10000));
}

void CMusicChoice::Switch(int32_t situation, bool stopSamples, bool force, const MusicPlace& place,
                          uint32_t now) {
    CSoundSystem* sound = g_pSoundSystem;
    if (!sound) return;
    if (situation < kMusicSituationTown || situation > kMusicSituationBattle) return;
    if (stopSamples) sound->StopAllSamples();

    if (situation == kMusicSituationBattle) {
        const int32_t p = DrawRegion(kMusicBattleRegion);
        const MusicTitle* title = m_tables.RegionTitle(p);
        int32_t length = 0;
        if (title && !title->file.empty())
            length = sound->PlayMusic(title->file.c_str(), title->loudness, true, false, false);
        m_ambienceCheckTime = After(now, int64_t{length} - kAmbienceLeadMs);
        if (p != kNoMusicTitle) m_currentTitle = p;
        m_nextTitleTime = After(now, int64_t{length} + 15000 + DrawMusicFraction(5000));
        return;
    }

    if (situation == kMusicSituationSea) {
        const MusicTitle& ambience = SeaAmbience(place.month);
        const int32_t length = LengthOf(&ambience);
        if (!sound->IsMusicPlaying() || place.viewTown > place.townCount || force) {
            const int32_t wait = 15000 + DrawMusicFraction(5000);
            m_nextTitleTime = now + static_cast<uint32_t>(wait);
            if (length == 0) return;
            m_ambienceLength = length;
            m_ambienceStart = DrawAmbienceStart(length, wait);
            const int32_t left =
                sound->PlayAmbience(ambience.file.c_str(), m_ambienceStart, ambience.loudness);
            m_ambienceCheckTime = After(now, left);
            return;
        }
        KeepMusic(now);
        return;
    }

    // Town.
    if (!sound->IsMusicPlaying() || force) {
        const int32_t wait = 15000 + DrawMusicFraction(5000);
        m_nextTitleTime = now + static_cast<uint32_t>(wait);
        const MusicTitle* ambience = ChooseTownAmbience(place);
        const int32_t length = LengthOf(ambience);
        if (length == 0) {
            // An empty ambience fades out whatever loop ran before.
            sound->PlayAmbience("", 0, 100);
            return;
        }
        m_ambienceLength = length;
        m_ambienceStart = place.musicOn ? DrawAmbienceStart(length, wait) : 0;
        const int32_t left = sound->PlayAmbience(ambience->file.c_str(), m_ambienceStart, ambience->loudness);
        m_ambienceCheckTime = After(now, int64_t{left} - kAmbienceLeadMs);
        return;
    }
    KeepMusic(now);
}

void CMusicChoice::PlayTownTitle(const MusicTitle& title, uint32_t now) {
    const int32_t length = PlayFadedIn(&title);
    m_ambienceCheckTime = After(now, int64_t{length} - kAmbienceLeadMs);
    m_nextTitleTime = After(now, int64_t{length} + 15000 + DrawMusicFraction(5000));
}
