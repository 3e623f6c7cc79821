#include "app/VideoParchment.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "2DLib/IniCache.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"

namespace {
constexpr const char* kSection = "Video";
constexpr const char* kSoundFile = "scripts/sound.ini";
constexpr size_t kNameMax = 4096;
} // namespace

bool CVideoParchment::Load(const char* file, int32_t /*number*/) {
    if (!file) return true;
    const int32_t entries = std::clamp(g_IniCache.GetInt(kSection, "Anims", 0, file), 0, kVideoMaxEntries);
    m_backgroundTexture = g_IniCache.GetInt(kSection, "BGID", 0, file);
    m_frameTexture = g_IniCache.GetInt(kSection, "RahmenID", 0, file);
    m_parchmentTexture = g_IniCache.GetInt(kSection, "PergamentID", 0, file);
    m_videoNames.assign(static_cast<size_t>(entries), std::string());
    m_closingPictures.assign(static_cast<size_t>(entries), 0);
    std::vector<char> buffer(kNameMax);
    for (int32_t i = 0; i < entries; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "Name%i", i);
        g_IniCache.GetString(kSection, key, "", buffer.data(), static_cast<uint32_t>(buffer.size()), file);
        m_videoNames[static_cast<size_t>(i)] = buffer.data();
        std::snprintf(key, sizeof key, "Schluss%i", i);
        m_closingPictures[static_cast<size_t>(i)] = g_IniCache.GetInt(kSection, key, 0, file);
    }
    for (int32_t i = 0; i < kVideoKinds; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "Video%i", i);
        g_IniCache.GetString("Videos", key, "", buffer.data(), static_cast<uint32_t>(buffer.size()),
                             kSoundFile);
        m_soundNames[i] = buffer.data();
    }
    m_volume = static_cast<uint8_t>(
        std::clamp(g_IniCache.GetInt("Videos", "Volume", kVideoDefaultVolume, kSoundFile), 0, 255));
    return true;
}

void CVideoParchment::Update() {
    CParchmentBase::Update();
}

void CVideoParchment::Close() {
    CParchmentBase::Close();
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (screen) screen->RemoveChild(this);
    SetVisible(false);
    m_kind = kVideoNoKind;
    m_playing = 0;
}

void CVideoParchment::RequestEventVideo(int32_t kind, uint16_t first, uint16_t second) {
    if (kind < 0 || kind >= kVideoKinds || m_queue.size() >= static_cast<size_t>(kVideoMaxEntries)) return;
    Request r;
    r.kind = kind;
    r.first = first;
    r.second = second;
    m_queue.push_back(std::move(r));
}

void CVideoParchment::PlayQueued() {
    if (m_queue.empty() || CParchmentBase::IsAnyOpen()) return;
    // The event films are not part of the data set yet: the oldest request is taken as shown,
    // so the queue never holds back the ones after it.
    m_kind = m_queue.front().kind;
    m_queue.erase(m_queue.begin());
}
