/*
 * An audio device callback locks the library, has the voices of its output add themselves into a
 * float accumulator, and then clamps the sum to 16-bit output. Each voice refills a small
 * read-ahead buffer from its source, restarts the source while loops remain, resamples by linear
 * interpolation and ramps its gains across the block. Seeking resets that buffer, the filter and
 * the gain ramp together. The handle lookups walk the library's lists without locking, so their
 * callers hold the lock.
 */
#include "Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace snd {

int32_t ClampVolume(int32_t v) {
    return std::clamp(v, 0, kMaxVolume);
}

void PanGains(int32_t pan, float& left, float& right) {
    pan = ClampVolume(pan);
    // The scale has 64 steps below the centre and 63 above it, so each half divides by its own
    // width. Pan 32 gives right 32/64 = 0.5, and pan 96 gives left 31/63, about 0.49.
    if (pan <= kCentrePan) {
        left = 1.0f;
        right = static_cast<float>(pan) / kCentrePan;
    } else {
        left = static_cast<float>(kMaxVolume - pan) / (kMaxVolume - kCentrePan);
        right = 1.0f;
    }
}

void VoiceGains(int32_t volume, int32_t pan, int32_t master, float& left, float& right) {
    PanGains(pan, left, right);
    const float gain = static_cast<float>(ClampVolume(volume)) / kMaxVolume *
                       (static_cast<float>(ClampVolume(master)) / kMaxVolume);
    left *= gain;
    right *= gain;
}

// The static is built on the first call, and C++ makes that construction thread-safe.
Library& Lib() {
    static Library library;
    return library;
}

// The handle is only compared with the addresses in the list and not dereferenced, so a handle
// that is no longer listed gives null.
AilDriver* FindDriver(HDIGDRIVER driver) {
    if (!driver) return nullptr;
    for (auto& d : Lib().drivers)
        if (d.get() == driver) return d.get();
    return nullptr;
}

AilSample* FindSample(HSAMPLE sample) {
    if (!sample) return nullptr;
    for (auto& d : Lib().drivers)
        for (auto& s : d->samples)
            if (s.get() == sample) return s.get();
    return nullptr;
}

AilStream* FindStream(HSTREAM stream) {
    if (!stream) return nullptr;
    for (auto& d : Lib().drivers)
        for (auto& s : d->streams)
            if (s.get() == stream) return s.get();
    return nullptr;
}

void SetError(const std::string& text) {
    Lib().lastError = text;
}

} // namespace snd

namespace {
// Room for one chunk plus the frames a large rate step can skip past the end of the buffer.
constexpr int32_t kBufferFrames = snd::kChunkFrames + 128;
} // namespace

// SeekFrame leaves loopsDone alone, so a plain seek keeps the count of passes already played; only
// a rewind gives the voice its full loops again.
void AilSample::Rewind() {
    SeekFrame(0);
    loopsDone = 0;
}

bool AilSample::SeekFrame(int64_t frame) {
    bufFrames = 0;
    idx = 0;
    frac = 0.0;
    lowState[0] = lowState[1] = 0.0f;
    // Negative gains mean that nothing was mixed yet: the next Mix then starts at its target gains
    // instead of ramping from old ones.
    lastLeft = lastRight = -1.0f;
    if (!source) {
        nextRead = 0;
        return false;
    }
    frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(source->Length(), 0));
    const bool ok = source->Seek(frame);
    // After a failed seek the source goes back to its start, so that nextRead and the source
    // agree.
    nextRead = ok ? frame : 0;
    if (!ok) source->Seek(0);
    return ok;
}

int64_t AilSample::Position() const {
    if (!source) return 0;
    const int64_t length = source->Length();
    // The read position is ahead by the frames still buffered. With nextRead 1024, bufFrames 1024
    // and idx 300, 724 frames are waiting and the result is 300.
    int64_t pos = nextRead - (bufFrames - std::min(idx, bufFrames));
    if (pos < 0 && length > 0) pos += length; // frames read before the sound started again
    return std::clamp<int64_t>(pos, 0, std::max<int64_t>(length, 0));
}

bool AilSample::Fill(int32_t need) {
    if (buf.size() < static_cast<size_t>(kBufferFrames) * 2)
        buf.assign(static_cast<size_t>(kBufferFrames) * 2, 0);
    bool looped = false;
    while (bufFrames < need) {
        // Drop the frames already played; a large step may have gone past the buffer.
        if (idx > 0) {
            // When idx lies past the buffer, the rest stays in idx and is skipped from the next
            // read: idx 1030 of 1024 frames drops 1024 and leaves 6.
            const int32_t drop = std::min(idx, bufFrames);
            std::memmove(buf.data(), buf.data() + 2 * drop,
                         static_cast<size_t>(bufFrames - drop) * 2 * sizeof(int16_t));
            bufFrames -= drop;
            idx -= drop;
            need -= drop;
            if (bufFrames >= need) break;
        }
        const int32_t room = kBufferFrames - bufFrames;
        if (room <= 0) return false;
        const int32_t n = source->Read(buf.data() + 2 * bufFrames, std::min(room, snd::kChunkFrames));
        if (n > 0) {
            bufFrames += n;
            nextRead += n;
            looped = false;
            continue;
        }
        // loopCount counts passes, not repeats: with 3 the source restarts at loopsDone 0 and 1,
        // and the third pass is the last.
        const bool more = loopCount == 0 || loopsDone + 1 < loopCount;
        // A sound that gives nothing right after starting over would loop for ever.
        if (!more || looped || source->Length() <= 0 || !source->Seek(0)) return false;
        ++loopsDone;
        nextRead = 0;
        looped = true;
    }
    return true;
}

void AilSample::Mix(float* accum, int32_t frames, int32_t rate, int32_t master) {
    if (!source || status != kAilPlaying || frames <= 0 || rate <= 0) return;
    float left, right;
    snd::VoiceGains(volume, pan, master, left, right);
    if (lastLeft < 0.0f) {
        lastLeft = left;
        lastRight = right;
    }
    const float stepLeft = (left - lastLeft) / static_cast<float>(frames);
    const float stepRight = (right - lastRight) / static_cast<float>(frames);
    float gainLeft = lastLeft, gainRight = lastRight;
    const double step = static_cast<double>(source->Rate()) / rate;
    // A one-pole low-pass: a cutoff of 400 at rate 44100 gives alpha of about 0.055, the share of
    // the new input taken per frame.
    const float alpha =
        filter ? 1.0f - std::exp(-2.0f * 3.14159265f * cutoff / static_cast<float>(rate)) : 1.0f;
    for (int32_t i = 0; i < frames; ++i) {
        // Interpolation needs the current frame and the one after it. Fill may move the frames and
        // lower idx, so the pointers are taken only afterwards.
        const bool pair = Fill(idx + 2);
        if (!pair && idx >= bufFrames) {
            status = kAilDone;
            break;
        }
        const int16_t* a = buf.data() + 2 * idx;
        // The last frame has no successor and is blended with itself, so it is still played before
        // the voice ends.
        const int16_t* b = pair ? a + 2 : a;
        const float f = static_cast<float>(frac);
        float l = static_cast<float>(a[0]) + (static_cast<float>(b[0]) - a[0]) * f;
        float r = static_cast<float>(a[1]) + (static_cast<float>(b[1]) - a[1]) * f;
        if (filter) {
            lowState[0] += alpha * (l - lowState[0]);
            lowState[1] += alpha * (r - lowState[1]);
            l = lowState[0];
            r = lowState[1];
        }
        gainLeft += stepLeft;
        gainRight += stepRight;
        accum[2 * i] += l * gainLeft;
        accum[2 * i + 1] += r * gainRight;
        // A 22050 source on a 44100 output steps by 0.5, so each source frame serves two output
        // frames.
        frac += step;
        const int32_t advance = static_cast<int32_t>(frac);
        idx += advance;
        frac -= advance;
    }
    lastLeft = left;
    lastRight = right;
}

void SDLCALL AilDriver::Callback(void* user, Uint8* stream, int len) {
    auto* driver = static_cast<AilDriver*>(user);
    // Clearing first leaves silence in any bytes that make no whole frame, and on the early
    // return.
    std::memset(stream, 0, static_cast<size_t>(len));
    const int32_t frameBytes = driver->channels * static_cast<int32_t>(sizeof(int16_t));
    const int32_t frames = len / frameBytes;
    if (frames <= 0) return;
    std::lock_guard<std::mutex> guard(snd::Lib().lock);
    if (driver->accum.size() < static_cast<size_t>(frames) * 2)
        driver->accum.resize(static_cast<size_t>(frames) * 2);
    std::fill(driver->accum.begin(), driver->accum.begin() + static_cast<ptrdiff_t>(frames) * 2, 0.0f);
    for (auto& sample : driver->samples)
        sample->Mix(driver->accum.data(), frames, driver->rate, driver->master);
    auto* out = reinterpret_cast<int16_t*>(stream);
    // Sums of several voices can exceed 16 bits, so the clamp comes after the mixing; a mono
    // output gets the average of both sides.
    for (int32_t i = 0; i < frames; ++i) {
        const float l = driver->accum[2 * i];
        const float r = driver->accum[2 * i + 1];
        if (driver->channels == 1) {
            out[i] = static_cast<int16_t>(std::clamp((l + r) * 0.5f, -32768.0f, 32767.0f));
        } else {
            out[2 * i] = static_cast<int16_t>(std::clamp(l, -32768.0f, 32767.0f));
            out[2 * i + 1] = static_cast<int16_t>(std::clamp(r, -32768.0f, 32767.0f));
        }
    }
}
