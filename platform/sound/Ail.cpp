// The library's calls: start-up, outputs, samples, streams and filters.
#include "Ail.h"
#include "Mixer.h"
#include "Path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

using snd::Lib;

namespace {

// Music files may be long; still, nothing beyond this is read into memory.
constexpr std::streamoff kMaxStreamFile = std::streamoff{512} << 20;
// The handle both enumerations and AIL_open_filter know the low-pass by. It must not be 0, which a
// sample's filter field uses for none.
constexpr HPROVIDER kLowPassProvider = 1;
constexpr int32_t kDeviceFrames = 1024;

// Opening and closing SDL's audio happens one at a time, outside the mixing lock (closing a
// device waits for its callback, which takes that lock).
std::mutex g_backendLock;

// SDL reports a null name until audio is initialised, and that counts as not emulated. The answer
// therefore means something only after EnsureBackend has succeeded.
bool IsEmulatedBackend() {
    const char* name = SDL_GetCurrentAudioDriver();
    return name && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "disk") == 0);
}

// Undoes only what EnsureBackend recorded as its own doing, so audio that the host program
// initialised stays up. Each flag is paired with the matching SDL call, since SDL_InitSubSystem
// counts references and SDL_AudioInit does not. Clearing both makes a second call harmless.
// Callers hold g_backendLock.
void ReleaseBackend() {
    snd::Library& lib = Lib();
    if (lib.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (lib.directInit) SDL_AudioQuit();
    lib.ownsSubsystem = lib.directInit = false;
}

// SDL's audio with the driver it chooses, or its silent dummy driver.
bool EnsureBackend(bool dummy, bool driversOpen) {
    snd::Library& lib = Lib();
    const char* current = SDL_GetCurrentAudioDriver();
    if (!dummy) {
        // A driver that is already current is taken as it is and not recorded as owned, so
        // ReleaseBackend will leave it alone.
        if (current) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        lib.ownsSubsystem = true;
        return true;
    }
    if (current && std::strcmp(current, "dummy") == 0) return true;
    if (driversOpen) return false; // switching drivers would close the open devices
    // The dummy driver can only be chosen by name through SDL_AudioInit, so the library's own hold
    // on the present driver is given up first.
    ReleaseBackend();
    if (SDL_AudioInit("dummy") != 0) return false;
    lib.directInit = true;
    return true;
}

// Null and 0 ask SDL for the default playback device. Only the frequency may come back different
// in `have`; other differences are converted by SDL, so the callback can rely on 16-bit samples
// and the channel count asked for. The driver is the callback's user data and must stay at its
// address until the device is closed.
SDL_AudioDeviceID OpenDevice(AilDriver* driver, const AilWaveFormat& format, SDL_AudioSpec& have) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSec);
    want.format = AUDIO_S16SYS; // the mixer writes 16 bits; SDL converts for the device
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = kDeviceFrames;
    want.callback = &AilDriver::Callback;
    want.userdata = driver;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
}

// Takes the driver out of the library; the caller closes its device outside the lock.
std::unique_ptr<AilDriver> DetachDriver(HDIGDRIVER handle) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    auto& drivers = Lib().drivers;
    for (auto it = drivers.begin(); it != drivers.end(); ++it) {
        // The handle is only compared, not dereferenced, so a handle that was already closed
        // matches nothing and gives null.
        if (it->get() == handle) {
            // Ownership moves out before the erase; the list then drops an empty pointer and the
            // driver lives on for CloseDriver.
            std::unique_ptr<AilDriver> driver = std::move(*it);
            drivers.erase(it);
            return driver;
        }
    }
    return nullptr;
}

// Takes ownership, so the driver is destroyed only after SDL_CloseAudioDevice has returned and its
// callback can no longer use it. Must be called without the library lock, or the wait for the
// callback would not end.
void CloseDriver(std::unique_ptr<AilDriver> driver) {
    if (driver && driver->device) SDL_CloseAudioDevice(driver->device);
}

int32_t MsOf(int64_t frames, int32_t rate) {
    if (rate <= 0 || frames <= 0) return 0;
    // The product is formed in 64 bits and the division rounds down: 1000 frames at 44100 Hz give
    // 22 ms, 66150 frames give 1500 ms.
    const int64_t ms = frames * 1000 / rate;
    return static_cast<int32_t>(std::min<int64_t>(ms, INT32_MAX));
}

// Serves samples and streams alike. Both results start at 0 and are written at the end, so a null
// sample or one without a source still fills them in; either pointer may be null. The caller holds
// the library lock.
void MsPosition(const AilSample* s, int32_t* total, int32_t* current) {
    int32_t t = 0, c = 0;
    if (s && s->source) {
        t = MsOf(s->source->Length(), s->source->Rate());
        c = MsOf(s->Position(), s->source->Rate());
    }
    if (total) *total = t;
    if (current) *current = c;
}

void SetMsPosition(AilSample* s, int32_t ms) {
    if (!s || !s->source) return;
    // Negative times count as 0. The widening comes before the multiplication, because 60000 ms at
    // 44100 Hz is already 2646000000, more than 32 bits signed can hold. The reverse of MsOf: 1500
    // ms becomes frame 66150.
    const int64_t frame = static_cast<int64_t>(std::max(ms, 0)) * s->source->Rate() / 1000;
    s->SeekFrame(frame);
}

// Decodes an image outside the lock and gives it to the sample.
int32_t GiveSampleSound(HSAMPLE handle, const uint8_t* image, size_t size) {
    std::string error;
    snd::PcmData pcm;
    // Decoding can take long, and the mixing callback needs the library lock, so holding it here
    // would stall the output. The image must stay valid until the call returns.
    const bool ok = image && snd::DecodeSound(image, size, pcm, &error);
    std::lock_guard<std::mutex> guard(Lib().lock);
    // Looked up only now, since another thread may have released the handle during decoding. A
    // stream's voice is refused: its source belongs to the open stream.
    AilSample* s = snd::FindSample(handle);
    if (!s || s->streamVoice) return 0;
    // Done before the result is examined, so a failed load also ends the sample and removes its
    // former sound.
    s->status = kAilDone;
    s->source.reset();
    if (!ok) {
        snd::SetError(image ? error : "no sound image");
        s->Rewind();
        return 0;
    }
    s->source = std::make_unique<snd::MemorySource>(std::move(pcm));
    s->Rewind();
    return 1;
}

} // namespace

// ---- Library ----------------------------------------------------------------------------------

int32_t AIL_startup() {
    std::lock_guard<std::mutex> guard(Lib().lock);
    Lib().started = true;
    return 1;
}

void AIL_shutdown() {
    // The backend lock is taken before the library lock wherever both are held. Taking them in the
    // opposite order elsewhere could deadlock.
    std::lock_guard<std::mutex> backend(g_backendLock);
    std::vector<std::unique_ptr<AilDriver>> drivers;
    {
        std::lock_guard<std::mutex> guard(Lib().lock);
        // The drivers leave the list under the lock, so no later lookup finds them, and are closed
        // after it is released because closing waits for a callback that wants the same lock.
        drivers = std::move(Lib().drivers);
        Lib().drivers.clear();
        Lib().started = false;
    }
    for (auto& driver : drivers)
        CloseDriver(std::move(driver));
    // Comes after the devices are closed, as quitting the audio subsystem would pull it from under
    // them.
    ReleaseBackend();
}

const char* AIL_last_error() {
    std::lock_guard<std::mutex> guard(Lib().lock);
    return Lib().lastError.c_str();
}

const char* AIL_set_redist_directory(const char* folder) {
    // Keeps the returned text alive after the library's own copy is replaced; the next call
    // overwrites it.
    static std::string previous;
    std::lock_guard<std::mutex> guard(Lib().lock);
    previous = Lib().redist;
    Lib().redist = folder ? folder : "";
    return previous.c_str();
}

int32_t AIL_set_preference(uint32_t number, int32_t value) {
    // The number indexes the preference array directly, so 32 and above must stop here.
    if (number >= kAilPreferenceCount) return 0;
    std::lock_guard<std::mutex> guard(Lib().lock);
    return std::exchange(Lib().preferences[number], value);
}

int32_t AIL_get_preference(uint32_t number) {
    if (number >= kAilPreferenceCount) return 0;
    std::lock_guard<std::mutex> guard(Lib().lock);
    return Lib().preferences[number];
}

void AIL_serve() {}

// ---- Output -----------------------------------------------------------------------------------

int32_t AIL_waveOutOpen(HDIGDRIVER* driver, void** waveOut, int32_t /*device*/, const AilWaveFormat* format) {
    if (waveOut) *waveOut = nullptr;
    // Results are -1 for no place to put the handle, 1 for a library not started, 2 for a refused
    // format and 3 when no device opens.
    if (!driver) return -1;
    *driver = nullptr;
    bool started, fallback, driversOpen;
    {
        // The state is copied under the lock and the lock dropped again, because opening a device
        // below is slow and must happen under g_backendLock instead.
        std::lock_guard<std::mutex> guard(Lib().lock);
        started = Lib().started;
        fallback = Lib().preferences[kAilPrefUseWaveOut] != 0;
        driversOpen = !Lib().drivers.empty();
        if (!started) snd::SetError("the sound library is not started");
        if (started && (!format || format->channels < 1 || format->channels > 2 ||
                        (format->bitsPerSample != 8 && format->bitsPerSample != 16) ||
                        format->samplesPerSec < 4000 || format->samplesPerSec > 192000)) {
            snd::SetError("unsupported output format");
            return 2;
        }
    }
    if (!started) return 1;

    std::lock_guard<std::mutex> backend(g_backendLock);
    auto opened = std::make_unique<AilDriver>();
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = 0;
    if (EnsureBackend(false, driversOpen)) device = OpenDevice(opened.get(), *format, have);
    // The message is taken before the fallback runs, so that if both attempts fail, the text
    // reported is that of the real device and not of the dummy driver.
    std::string error = device ? "" : SDL_GetError();
    // Reached only with preference 15 set. EnsureBackend refuses to switch drivers while other
    // outputs are open, and then the open fails as a whole.
    if (!device && fallback && EnsureBackend(true, driversOpen))
        device = OpenDevice(opened.get(), *format, have);
    if (!device) {
        std::lock_guard<std::mutex> guard(Lib().lock);
        snd::SetError("no sound device could be opened" + (error.empty() ? std::string() : ": " + error));
        return 3;
    }
    opened->device = device;
    // SDL may have picked another rate than the one asked for; the mixer must work at the rate the
    // device really runs at, or everything would play at the wrong pitch.
    opened->rate = have.freq > 0 ? have.freq : static_cast<int32_t>(format->samplesPerSec);
    opened->channels = have.channels == 1 ? 1 : 2;
    // Only remembered for AIL_digital_configuration. The device is fed 16-bit samples even when 8
    // bits were asked for.
    opened->bits = format->bitsPerSample;
    // Read after the device is open, since the fallback may have changed the current driver.
    opened->emulated = IsEmulatedBackend();
    const char* backendName = SDL_GetCurrentAudioDriver();
    char text[160];
    if (opened->emulated)
        std::snprintf(text, sizeof text, "Emulated output (SDL %s driver, silent), %d Hz",
                      backendName ? backendName : "?", opened->rate);
    else
        std::snprintf(text, sizeof text, "SDL %s output, %d Hz", backendName ? backendName : "?",
                      opened->rate);
    opened->description = text;
    // Room for 1024 * 4 = 4096 entries, set up while the device is still paused and no callback
    // can be running.
    opened->accum.resize(static_cast<size_t>(kDeviceFrames) * 4);
    // The raw pointer is taken before the move below empties `opened`; it becomes the caller's
    // handle while the library's list owns the driver.
    AilDriver* handle = opened.get();
    {
        std::lock_guard<std::mutex> guard(Lib().lock);
        Lib().drivers.push_back(std::move(opened));
    }
    // SDL opens devices paused. Starting it last means the callback first runs on a driver that is
    // filled in and listed.
    SDL_PauseAudioDevice(device, 0);
    *driver = handle;
    return 0;
}

void AIL_waveOutClose(HDIGDRIVER driver) {
    // Held across detaching and closing, so that an open on another thread cannot switch or start
    // the backend in between.
    std::lock_guard<std::mutex> backend(g_backendLock);
    CloseDriver(DetachDriver(driver));
}

int32_t AIL_digital_configuration(HDIGDRIVER driver, int32_t* rate, int32_t* format, char* text,
                                  size_t textSize) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    const AilDriver* d = snd::FindDriver(driver);
    if (!d) {
        // Leaves the caller with an empty string rather than whatever the buffer held; rate and
        // format stay untouched.
        if (text && textSize) text[0] = '\0';
        return 0;
    }
    if (rate) *rate = d->rate;
    if (format) *format = d->bits;
    if (text && textSize) std::snprintf(text, textSize, "%s", d->description.c_str());
    return 1;
}

void AIL_set_digital_master_volume(HDIGDRIVER driver, int32_t volume) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    if (AilDriver* d = snd::FindDriver(driver)) d->master = snd::ClampVolume(volume);
}

int32_t AIL_digital_master_volume(HDIGDRIVER driver) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    const AilDriver* d = snd::FindDriver(driver);
    return d ? d->master : 0;
}

// ---- Samples ----------------------------------------------------------------------------------

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilDriver* d = snd::FindDriver(driver);
    if (!d) return nullptr;
    // Stream voices sit in the same list but are not counted, so open streams do not use up the
    // sample handles.
    const auto count =
        std::count_if(d->samples.begin(), d->samples.end(), [](auto& s) { return !s->streamVoice; });
    if (count >= snd::kMaxSamplesPerDriver) {
        snd::SetError("out of sample handles");
        return nullptr;
    }
    auto sample = std::make_unique<AilSample>();
    sample->driver = d;
    AilSample* handle = sample.get();
    d->samples.push_back(std::move(sample));
    return handle;
}

void AIL_release_sample_handle(HSAMPLE sample) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilSample* s = snd::FindSample(sample);
    // A stream keeps a plain pointer to its voice, which would dangle if the voice were released
    // here. AIL_close_stream removes both together.
    if (!s || s->streamVoice) return;
    auto& samples = s->driver->samples;
    // The search cannot miss: a sample is added to the list of the very driver stored in it.
    // Erasing the entry destroys the sample, and the lock keeps the mixer out meanwhile.
    samples.erase(std::find_if(samples.begin(), samples.end(), [s](auto& p) { return p.get() == s; }));
}

void AIL_init_sample(HSAMPLE sample) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilSample* s = snd::FindSample(sample);
    if (!s || s->streamVoice) return;
    s->status = kAilDone;
    s->source.reset();
    s->volume = snd::kMaxVolume;
    s->pan = snd::kCentrePan;
    s->loopCount = 1;
    s->filter = 0;
    s->cutoff = snd::kDefaultCutoff;
    s->Rewind();
}

int32_t AIL_set_sample_file(HSAMPLE sample, const void* image, int32_t /*block*/) {
    size_t available = 0;
    // Without a size from the caller, the bytes from the image to the end of its block are the
    // limit for the decoder. An image outside the blocks goes on as null, so the sample still
    // loses its old sound.
    if (image && !snd::BlockBound(image, available)) {
        std::lock_guard<std::mutex> guard(Lib().lock);
        snd::SetError("the sound image is not in a block of the library");
        image = nullptr;
    }
    return GiveSampleSound(sample, static_cast<const uint8_t*>(image), available);
}

int32_t AIL_set_named_sample_file(HSAMPLE sample, const char* /*name*/, const void* image, int32_t size,
                                  int32_t /*block*/) {
    size_t available = 0;
    const bool known = image && snd::BlockBound(image, available);
    // A positive size can only shrink a known block's bound: with 500 bytes left in the block, 800
    // gives 500 and 300 gives 300. For memory the library did not hand out, the caller's size is
    // the only bound. With neither a block nor a positive size the image is dropped.
    if (size > 0)
        available = known ? std::min(available, static_cast<size_t>(size)) : static_cast<size_t>(size);
    else if (!known)
        image = nullptr;
    return GiveSampleSound(sample, static_cast<const uint8_t*>(image), available);
}

void AIL_start_sample(HSAMPLE sample) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilSample* s = snd::FindSample(sample);
    if (!s || !s->source) return;
    // Rewinding makes this a restart, also for a sample that is playing or paused;
    // AIL_resume_sample is the call that keeps the position.
    s->Rewind();
    s->status = kAilPlaying;
}

void AIL_stop_sample(HSAMPLE sample) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilSample* s = snd::FindSample(sample);
    // Only a playing sample can be paused. A finished one stays done, so a later resume does not
    // bring it back.
    if (s && s->status == kAilPlaying) s->status = kAilStopped;
}

void AIL_resume_sample(HSAMPLE sample) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilSample* s = snd::FindSample(sample);
    if (s && s->source && s->status == kAilStopped) s->status = kAilPlaying;
}

void AIL_end_sample(HSAMPLE sample) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilSample* s = snd::FindSample(sample);
    if (!s) return;
    // The source is kept, so AIL_start_sample can play the same sound again without another load.
    s->status = kAilDone;
    s->Rewind();
}

uint32_t AIL_sample_status(HSAMPLE sample) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    const AilSample* s = snd::FindSample(sample);
    return s ? s->status : kAilFree;
}

void AIL_set_sample_volume(HSAMPLE sample, int32_t volume) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    if (AilSample* s = snd::FindSample(sample)) s->volume = snd::ClampVolume(volume);
}

int32_t AIL_sample_volume(HSAMPLE sample) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    const AilSample* s = snd::FindSample(sample);
    return s ? s->volume : 0;
}

void AIL_set_sample_pan(HSAMPLE sample, int32_t pan) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    // Pan and volume share the range 0 to 127, hence the one clamp for both.
    if (AilSample* s = snd::FindSample(sample)) s->pan = snd::ClampVolume(pan);
}

int32_t AIL_sample_pan(HSAMPLE sample) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    const AilSample* s = snd::FindSample(sample);
    return s ? s->pan : snd::kCentrePan;
}

void AIL_set_sample_loop_count(HSAMPLE sample, int32_t count) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    // Negative counts become 0, so -1 also means endless.
    if (AilSample* s = snd::FindSample(sample)) s->loopCount = std::max(count, 0);
}

int32_t AIL_sample_loop_count(HSAMPLE sample) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    const AilSample* s = snd::FindSample(sample);
    return s ? s->loopCount : 0;
}

void AIL_sample_ms_position(HSAMPLE sample, int32_t* total, int32_t* current) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    MsPosition(snd::FindSample(sample), total, current);
}

void AIL_set_sample_ms_position(HSAMPLE sample, int32_t ms) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    SetMsPosition(snd::FindSample(sample), ms);
}

// ---- Streams ----------------------------------------------------------------------------------

HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* fileName, int32_t /*bufferSize*/) {
    {
        std::lock_guard<std::mutex> guard(Lib().lock);
        // An early check that saves reading the file for a dead handle. It is repeated below,
        // because the lock is not held while the file is read.
        if (!snd::FindDriver(driver)) return nullptr;
    }
    if (!fileName || !*fileName) return nullptr;
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(plat::NativePath(fileName), std::ios::binary | std::ios::ate);
        // Opened at its end, the file tells its size as the position. A file that does not open
        // gives -1 and fails the range check.
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        if (size >= 0 && size <= kMaxStreamFile) {
            bytes.resize(static_cast<size_t>(size));
            in.seekg(0);
            // A short read is treated like an unreadable file. Empty `bytes`, whether from that,
            // an empty file or one over the limit, leads to a null source.
            if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) bytes.clear();
        }
    }
    std::string error;
    std::unique_ptr<snd::Source> source = bytes.empty() ? nullptr : snd::OpenSource(std::move(bytes), &error);
    std::lock_guard<std::mutex> guard(Lib().lock);
    if (!source) {
        snd::SetError("cannot open the stream " + std::string(fileName) +
                      (error.empty() ? "" : ": " + error));
        return nullptr;
    }
    // The output may have been closed while the file was being read, so the earlier answer no
    // longer counts.
    AilDriver* d = snd::FindDriver(driver);
    if (!d) return nullptr;
    // A stream is played by an ordinary sample marked as its voice. It goes into the driver's
    // sample list, while the stream object only points to it.
    auto voice = std::make_unique<AilSample>();
    voice->driver = d;
    voice->streamVoice = true;
    voice->source = std::move(source);
    voice->status = kAilStopped;
    voice->Rewind();
    auto stream = std::make_unique<AilStream>();
    stream->voice = voice.get();
    AilStream* handle = stream.get();
    d->samples.push_back(std::move(voice));
    d->streams.push_back(std::move(stream));
    return handle;
}

void AIL_close_stream(HSTREAM stream) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilStream* s = snd::FindStream(stream);
    if (!s) return;
    // Driver and voice are copied out first: the driver pointer lives in the voice, which the
    // first erase destroys, and the voice pointer lives in the stream, which the second one
    // destroys.
    AilDriver* d = s->voice->driver;
    AilSample* voice = s->voice;
    d->samples.erase(
        std::find_if(d->samples.begin(), d->samples.end(), [voice](auto& p) { return p.get() == voice; }));
    d->streams.erase(
        std::find_if(d->streams.begin(), d->streams.end(), [s](auto& p) { return p.get() == s; }));
}

void AIL_start_stream(HSTREAM stream) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilStream* s = snd::FindStream(stream);
    if (!s) return;
    // Only a finished stream goes back to the start; a paused one, or one given a position before
    // its start, continues from where it is.
    if (s->voice->status == kAilDone) s->voice->Rewind();
    s->voice->status = kAilPlaying;
    s->started = true;
}

void AIL_pause_stream(HSTREAM stream, int32_t onOff) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilStream* s = snd::FindStream(stream);
    if (!s) return;
    if (onOff && s->voice->status == kAilPlaying) s->voice->status = kAilStopped;
    // Requiring `started` keeps a resume from setting off a stream that was opened but not yet
    // started, as both share the state kAilStopped.
    if (!onOff && s->voice->status == kAilStopped && s->started) s->voice->status = kAilPlaying;
}

int32_t AIL_stream_status(HSTREAM stream) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    const AilStream* s = snd::FindStream(stream);
    return static_cast<int32_t>(s ? s->voice->status : kAilFree);
}

void AIL_set_stream_volume(HSTREAM stream, int32_t volume) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    if (AilStream* s = snd::FindStream(stream)) s->voice->volume = snd::ClampVolume(volume);
}

int32_t AIL_stream_volume(HSTREAM stream) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    const AilStream* s = snd::FindStream(stream);
    return s ? s->voice->volume : 0;
}

void AIL_set_stream_pan(HSTREAM stream, int32_t pan) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    if (AilStream* s = snd::FindStream(stream)) s->voice->pan = snd::ClampVolume(pan);
}

int32_t AIL_stream_pan(HSTREAM stream) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    const AilStream* s = snd::FindStream(stream);
    return s ? s->voice->pan : snd::kCentrePan;
}

void AIL_set_stream_loop_count(HSTREAM stream, int32_t count) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    if (AilStream* s = snd::FindStream(stream)) s->voice->loopCount = std::max(count, 0);
}

int32_t AIL_stream_loop_count(HSTREAM stream) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    const AilStream* s = snd::FindStream(stream);
    return s ? s->voice->loopCount : 0;
}

void AIL_stream_ms_position(HSTREAM stream, int32_t* total, int32_t* current) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    const AilStream* s = snd::FindStream(stream);
    // A null voice makes MsPosition answer 0 and 0 for an unknown stream.
    MsPosition(s ? s->voice : nullptr, total, current);
}

void AIL_set_stream_ms_position(HSTREAM stream, int32_t ms) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    if (AilStream* s = snd::FindStream(stream)) SetMsPosition(s->voice, ms);
}

HSAMPLE AIL_stream_sample_handle(HSTREAM stream) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilStream* s = snd::FindStream(stream);
    // The handle works with the volume, pan, state and filter calls. Releasing, initialising and
    // loading a sound check streamVoice and refuse it.
    return s ? s->voice : nullptr;
}

void AIL_service_stream(HSTREAM, int32_t) {}

// ---- Filters ----------------------------------------------------------------------------------

int32_t AIL_enumerate_filters(HPROENUM* next, HPROVIDER* provider, const char** name) {
    // The cursor goes from 0 to 1 with the single entry, so the second call of a caller's loop
    // ends it. Provider and name are each optional.
    if (!next || *next != kAilEnumStart) return 0;
    *next = 1;
    if (provider) *provider = kLowPassProvider;
    if (name) *name = kAilLowPassName;
    return 1;
}

int32_t AIL_open_filter(HPROVIDER provider, HDIGDRIVER driver) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    // Opening creates nothing and needs no closing; the filter's state is held in each sample.
    return provider == kLowPassProvider && snd::FindDriver(driver) ? 1 : 0;
}

int32_t AIL_enumerate_filter_sample_attributes(HPROVIDER provider, HPROENUM* next, AilAttribute* attribute) {
    if (provider != kLowPassProvider || !next || *next != kAilEnumStart) return 0;
    *next = 1;
    if (attribute) {
        attribute->name = kAilLowPassCutoff;
        attribute->type = kAilAttributeFloat;
    }
    return 1;
}

HPROVIDER AIL_set_sample_processor(HSAMPLE sample, int32_t stage, HPROVIDER provider) {
    std::lock_guard<std::mutex> guard(Lib().lock);
    AilSample* s = snd::FindSample(sample);
    if (!s || stage != kAilFilterStage) return 0;
    const HPROVIDER previous = s->filter;
    // An unknown provider leaves the filter as it is, and the return value is then the one still
    // in place.
    if (provider == 0 || provider == kLowPassProvider) {
        s->filter = provider;
        // The filter's memory is cleared so that values left from earlier audio do not run into
        // the newly set filter.
        s->lowState[0] = s->lowState[1] = 0.0f;
    }
    return previous;
}

void AIL_set_filter_sample_preference(HSAMPLE sample, const char* name, const void* value) {
    if (!name || !value || std::strcmp(name, kAilLowPassCutoff) != 0) return;
    float cutoff;
    // The value arrives as an untyped pointer, so its bytes are copied rather than read through a
    // cast, which would demand a suitably aligned float.
    std::memcpy(&cutoff, value, sizeof cutoff);
    // NaN fails every comparison, so std::clamp would let it through and it would end up in the
    // filter.
    if (!(cutoff == cutoff)) return; // NaN
    std::lock_guard<std::mutex> guard(Lib().lock);
    // 5 Hz is stored as 10 and 48000 Hz as 20000. The cutoff is kept even while no filter is set,
    // so cutoff and filter may be set in either order.
    if (AilSample* s = snd::FindSample(sample)) s->cutoff = std::clamp(cutoff, 10.0f, 20000.0f);
}
