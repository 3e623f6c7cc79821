// Sounds with a place in the scene: panned by their horizontal distance from the view's
// centre, quieter with distance, re-panned when the view scrolls. Buildings are heard through
// four channels with lock times so that the town sounds busy without a din.
#include <algorithm>

#include "2DLib/FrameClock.h"
#include "app/SoundSystem.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"

namespace {

// m_sounds is one array divided by index: building channels first, then the tile slots, then the
// ship slots up to kViewSoundRecords. Each starting method scans just its own range, while
// releasing, re-panning and clearing walk the whole array, so a change to one count moves the
// ranges behind it.
constexpr int32_t kFirstTileSlot = kBuildingChannels;
constexpr int32_t kFirstShipSlot = kBuildingChannels + kTileSoundSlots;
constexpr int32_t kEventFirst = 60060, kEventLast = 60999;
constexpr uint32_t kSampleDone = 2;

uint32_t Now() {
    return g_FrameClock.frameTotal;
}

// The sample's length in milliseconds.
uint32_t SampleLength(HSAMPLE sample) {
    int32_t total = 0, current = 0;
    AIL_sample_ms_position(sample, &total, &current);
    // A negative length would turn into a huge unsigned value and push the end time far ahead; it
    // counts as 0 instead.
    return static_cast<uint32_t>(std::max(total, 0));
}

// Yields 0 to n - 1, and 0 when n is zero or negative, so a lock time of 0 in the data adds no
// delay and causes no division by zero.
int32_t RandomBelow(int32_t n) {
    return n > 0 ? ViewRandom().Next() % n : 0;
}

} // namespace

// Takes off the view's own origin and adds the scroll position: with m_sceneX 500 and GetX() 20, x
// = 120 becomes 600.
void CLightningView::ViewToScene(int32_t& x, int32_t& y) const {
    x += m_sceneX - GetX();
    y += m_sceneY - GetY();
}

// Expects scene coordinates. Pan runs from 0 (left) over 64 (centre) to 127: with panDist 800, a
// source 400 to the right gives 400 * 64 / 800 + 64 = 96, and at 800 the result 128 is clamped to
// 127.
void CLightningView::GetPanVolume(int32_t x, int32_t y, int32_t& pan, int32_t& volume) const {
    const int64_t dx = x - (m_sceneX + GetWidth() / 2), dy = y - (m_sceneY + GetHeight() / 2);
    // A distance of 0 from the data centres every sound and silences it.
    pan = m_sound.panDist > 0
              ? static_cast<int32_t>(std::clamp<int64_t>(dx * 64 / m_sound.panDist + 64, 0, 127))
              : 64;
    if (m_sound.volDist <= 0) {
        volume = 0;
        return;
    }
    // Volume falls with the square of the distance and reaches 0 at volDist. With volDist 1000, a
    // source 500 away gives q = 250000 * 127 / 1000000 = 31, so volume 96. The 64-bit type keeps
    // the squares from overflowing.
    const int64_t v = m_sound.volDist;
    const int64_t q = (dx * dx + dy * dy) * 127 / (v * v);
    volume = q < 127 ? static_cast<int32_t>(127 - q) : 0;
}

// False means that the view is hidden, that the tile slots are all taken or that an event sound
// was refused. A sound too far away to hear, or a sample that did not start, still returns true
// and occupies no slot.
bool CLightningView::PlayTileSound(int32_t x, int32_t y, int32_t id) {
    if (!IsVisible()) return false;
    if (id >= kEventFirst && id <= kEventLast) return PlayEventSound(id);
    int32_t pan, volume;
    GetPanVolume(x, y, pan, volume);
    if (volume == 0) return true;
    for (int32_t i = kFirstTileSlot; i < kFirstShipSlot; ++i) {
        ViewSoundRecord& r = m_sounds[static_cast<size_t>(i)];
        if (r.inUse) continue;
        HSAMPLE s = g_pSoundSystem ? g_pSoundSystem->PlaySample(id, false, false, volume,
                                                                static_cast<int16_t>(pan), false, false)
                                   : nullptr;
        if (s) r = ViewSoundRecord{x, y, s, Now() + SampleLength(s), id, 1, 0};
        return true;
    }
    return false;
}

bool CLightningView::PlayEventSound(int32_t id) {
    ViewSoundRecord* free = nullptr;
    for (ViewSoundRecord& r : m_eventSounds) {
        // An event sound does not overlap itself. The loop runs on after finding a free record,
        // because the same id may still be playing in a later one.
        if (r.inUse && r.id == id) return false;
        if (!r.inUse && !free) free = &r;
    }
    if (!free) return false;
    HSAMPLE s =
        g_pSoundSystem ? g_pSoundSystem->PlaySample(id, false, false, 127, 64, false, false) : nullptr;
    if (!s) return false;
    *free = ViewSoundRecord{0, 0, s, Now() + SampleLength(s), id, 1, 0};
    return true;
}

// Only files a request: a record in use but without a sample. PlayBuildingSounds starts it later,
// and until then a nearer building can take its place.
void CLightningView::RequestBuildingSound(int32_t x, int32_t y, uint32_t type) {
    if (type >= kIsoTypeCount || !g_pSoundSystem) return;
    const int32_t list = m_sound.listBase + static_cast<int32_t>(type) * m_sound.perType;
    if (g_pSoundSystem->GetSoundListSize(list) <= 0) return;
    const uint32_t now = Now();
    // The signed difference keeps the comparison right when the clock wraps: now 0xFFFFFFF0
    // against a lock of 0x10 gives -32, so the type is still locked.
    if (static_cast<int32_t>(now - m_typeLock[type]) < 0) return;
    // With few channels one is kept for the fire.
    const int32_t usable = type != 0 && m_fewBuildings ? kBuildingChannels - 1 : kBuildingChannels;
    // Free here means not yet playing; a channel holding a mere request counts, since that request
    // can still be displaced.
    bool anyFree = false;
    for (int32_t i = 0; i < usable; ++i)
        anyFree = anyFree || !m_sounds[static_cast<size_t>(i)].sample;
    if (!anyFree) return;
    const int64_t dx = x - (m_sceneX + GetWidth() / 2), dy = y - (m_sceneY + GetHeight() / 2);
    const int64_t d2 = dx * dx + dy * dy;
    if (d2 > static_cast<int64_t>(m_sound.minDist) * m_sound.minDist) return;
    const ViewSoundRecord request{x, y, nullptr, 0, static_cast<int32_t>(type), 1, d2};
    if (type != 0) {
        // Buildings of one type compete: the nearest is heard.
        for (int32_t i = 0; i < usable; ++i) {
            ViewSoundRecord& r = m_sounds[static_cast<size_t>(i)];
            if (r.inUse && !r.sample && r.id == static_cast<int32_t>(type)) {
                // The method returns whether or not the new request is nearer, so the type does
                // not spread to a second channel.
                if (d2 < r.dist2) r = request;
                return;
            }
        }
    }
    for (int32_t i = 0; i < usable; ++i) {
        ViewSoundRecord& r = m_sounds[static_cast<size_t>(i)];
        if (!r.inUse) {
            r = request;
            return;
        }
    }
    // With no empty channel left, the first waiting request that is farther away gives way.
    // Channels already playing are not interrupted.
    for (int32_t i = 0; i < usable; ++i) {
        ViewSoundRecord& r = m_sounds[static_cast<size_t>(i)];
        if (r.inUse && !r.sample && r.dist2 > d2) {
            r = request;
            return;
        }
    }
}

void CLightningView::PlayBuildingSounds() {
    const uint32_t now = Now();
    for (int32_t i = 0; i < kBuildingChannels; ++i) {
        ViewSoundRecord& r = m_sounds[static_cast<size_t>(i)];
        if (!r.inUse || r.sample) continue;
        const int32_t type = r.id;
        const int32_t list = m_sound.listBase + type * m_sound.perType;
        const int32_t size = g_pSoundSystem ? g_pSoundSystem->GetSoundListSize(list) : 0;
        int32_t pan, volume;
        // Pan and volume are worked out at the start of play, so scrolling since the request is
        // taken into account.
        GetPanVolume(r.x, r.y, pan, volume);
        HSAMPLE s = size > 0
                        ? g_pSoundSystem->PlaySample(list + (size >= 2 ? RandomBelow(size) : 0), false, false,
                                                     volume, static_cast<int16_t>(pan), false, false)
                        : nullptr;
        // A failed start frees the channel and sets no lock, so the type may ask again at once.
        if (!s) {
            r = ViewSoundRecord{};
            continue;
        }
        r.sample = s;
        const uint32_t end = now + SampleLength(s);
        r.end = end;
        // Both pauses last from half to about one and a half times their setting: 1000 gives 500
        // to 1499 ms after the sample's end. The channel and the type are locked independently.
        // Type 0 gets neither pause and can sound again directly.
        if (type != 0) {
            r.end +=
                static_cast<uint32_t>(RandomBelow(m_sound.channelLockTime) + m_sound.channelLockTime / 2);
            m_typeLock[static_cast<size_t>(type) % kIsoTypeCount] =
                end + static_cast<uint32_t>(RandomBelow(m_sound.typeLockTime) + m_sound.typeLockTime / 2);
        }
    }
}

void CLightningView::UpdateSoundSlots() {
    const uint32_t now = Now();
    auto release = [&](ViewSoundRecord& r) {
        // Requests without a sample are left for PlayBuildingSounds. A building channel's end time
        // includes its pause, so it stays taken after the sample has fallen silent.
        if (!r.inUse || !r.sample || static_cast<int32_t>(now - r.end) < 0) return;
        if (AIL_sample_status(r.sample) != kSampleDone) return;
        if (g_pSoundSystem) g_pSoundSystem->ForgetSample(r.sample);
        r = ViewSoundRecord{};
    };
    for (ViewSoundRecord& r : m_sounds)
        release(r);
    for (ViewSoundRecord& r : m_eventSounds)
        release(r);
    // Event sounds are left out below, as they play centred at full volume wherever the view
    // stands.
    if (!m_scrolled || !g_pSoundSystem) return;
    for (ViewSoundRecord& r : m_sounds) {
        if (!r.sample) continue;
        int32_t pan, volume;
        GetPanVolume(r.x, r.y, pan, volume);
        g_pSoundSystem->SetSamplePan(r.sample, static_cast<int16_t>(pan));
        g_pSoundSystem->SetSampleVolume(r.sample, volume);
    }
}

void CLightningView::PlayShipSound(int32_t x, int32_t y, int32_t offset) {
    if (!IsVisible() || !g_pSoundSystem) return;
    int32_t pan, volume;
    GetPanVolume(x, y, pan, volume);
    if (volume == 0) return;
    const uint32_t now = Now();
    // The scan covers the whole range even after a free slot turns up, so that a duplicate in a
    // later slot is still noticed.
    int32_t slot = -1;
    for (int32_t i = kFirstShipSlot; i < kViewSoundRecords; ++i) {
        const ViewSoundRecord& r = m_sounds[static_cast<size_t>(i)];
        if (!r.inUse)
            slot = i;
        else if (r.id == offset && r.dist2 == static_cast<int64_t>(now))
            return; // the same sound started this very millisecond
    }
    if (slot < 0) return;
    HSAMPLE s = g_pSoundSystem->PlaySample(m_sound.shipInOutList + offset, false, false, volume,
                                           static_cast<int16_t>(pan), false, false);
    if (!s) return;
    // The start time stands in the distance field, which ship slots do not use.
    m_sounds[static_cast<size_t>(slot)] =
        ViewSoundRecord{x, y, s, now + SampleLength(s), offset, 1, static_cast<int64_t>(now)};
}

void CLightningView::ClearSoundSlots() {
    for (ViewSoundRecord& r : m_sounds)
        r = ViewSoundRecord{};
    for (ViewSoundRecord& r : m_eventSounds)
        r = ViewSoundRecord{};
    m_typeLock.fill(0);
    if (m_bellSample && g_pSoundSystem) g_pSoundSystem->ForgetSample(m_bellSample);
    m_bellSample = nullptr;
    // Without this the rest of an interrupted peal would ring on at the next call. The remembered
    // hours stay, so the same hour is not struck afresh.
    m_bellStrokes = 0;
}

void CLightningView::RingChurchBells(int32_t hour, int32_t minute) {
    const bool town = IsTownShown() && g_pSoundSystem && m_sound.churchList > 0;
    // The remembered hour limits the chime to once although the minute lasts over many calls. It
    // is noted even when no town is shown, so opening one later in that minute stays quiet.
    if (minute == 30 && hour != m_bellHalfHour) {
        m_bellHalfHour = hour;
        if (town) g_pSoundSystem->PlaySample(m_sound.churchList + 1, false, false, 127, 64, false, false);
    }
    if (minute == 0 && hour != m_bellHour) {
        m_bellHour = hour;
        // Strokes follow a twelve-hour clock: 12 gives twelve, 15 gives three.
        if (town) m_bellStrokes = hour > 12 ? hour - 12 : hour;
    }
    if (!g_pSoundSystem) return;
    const bool ringing = m_bellSample && AIL_sample_status(m_bellSample) != kSampleDone;
    if (ringing) return;
    if (m_bellSample) g_pSoundSystem->ForgetSample(m_bellSample);
    m_bellSample = nullptr;
    if (m_bellStrokes <= 0) return;
    // Held, so that the handle still tells this stroke's end when it is asked next frame.
    m_bellSample = g_pSoundSystem->PlaySample(m_sound.churchList, false, true, 127, 64, false, false);
    // Counted down even if no sample started, so a missing sound cannot keep the peal pending.
    --m_bellStrokes;
}

void CLightningView::StopBuildingSounds(int32_t column, int32_t row) {
    for (int32_t i = 0; i < kBuildingChannels; ++i) {
        ViewSoundRecord& r = m_sounds[static_cast<size_t>(i)];
        // Only type 0 is stopped; other building sounds play out.
        if (!r.inUse || r.id != 0) continue;
        int32_t c, rr;
        // The request stands at a cell's reference point; the cell lies half a tile up from it.
        const int32_t vx = r.x - m_sceneX + m_tileW / 2, vy = r.y - m_sceneY - m_tileH / 2;
        ScreenToTile(vx + m_tileW - m_downX, vy + m_tileH - m_downY, c, rr);
        // ScreenToTile works from the view's corner, so the scroll offsets are added to reach the
        // map cell before the anchor is looked up.
        c += m_scrollCol;
        rr += m_scrollRow;
        GetBuildingAnchor(c, rr, 1);
        if (c != column || rr != row) continue;
        // A waiting request has no sample and is simply dropped. A playing one is ended while its
        // handle is still held, then forgotten.
        if (r.sample) {
            AIL_end_sample(r.sample);
            if (g_pSoundSystem) g_pSoundSystem->ForgetSample(r.sample);
        }
        r = ViewSoundRecord{};
    }
}
