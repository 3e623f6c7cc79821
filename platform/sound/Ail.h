#pragma once
// The sound library: one digital output (a mixer on an SDL audio device), samples played from
// whole WAV or Ogg Vorbis images in memory, streams played from files, a low-pass filter,
// volumes 0..127, pans 0 (left) .. 127 (right) with 64 the centre.
//
// Handles are opaque pointers; a null handle, or one already released, is ignored by every
// call (queries then answer as for "nothing playing"). Every call may be made from any thread.
// When no sound device can be opened, the output can fall back to SDL's "dummy" driver: the
// program then runs silent but samples and streams still advance with time and finish.
#include <cstddef>
#include <cstdint>

struct AilDriver;
struct AilSample;
struct AilStream;
using HDIGDRIVER = AilDriver*;
using HSAMPLE = AilSample*;
using HSTREAM = AilStream*;
// A filter provider: 0 stands for none.
using HPROVIDER = uint32_t;
// Enumeration cursor of the filter enumerations: start with kAilEnumStart.
using HPROENUM = uint32_t;
inline constexpr HPROENUM kAilEnumStart = 0;

// Sample and stream states.
inline constexpr uint32_t kAilFree = 1;    // no such handle
inline constexpr uint32_t kAilDone = 2;    // finished, never started, or ended: free to play
inline constexpr uint32_t kAilPlaying = 4; // sounding
inline constexpr uint32_t kAilStopped = 8; // paused (samples stopped, streams paused or not started)

// Preference 15: 0 = only a real sound device may be opened; 1 = when none can be, the output
// falls back to an emulated (silent) device.
inline constexpr uint32_t kAilPrefUseWaveOut = 15;
inline constexpr uint32_t kAilPreferenceCount = 32;

// The stage of a sample's processing chain that AIL_set_sample_processor sets.
inline constexpr int32_t kAilFilterStage = 1;

// The output format asked for by AIL_waveOutOpen.
struct AilWaveFormat {
    uint16_t formatTag = 1; // 1: PCM
    uint16_t channels = 2;  // 1 or 2
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 44100 * 4;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16; // 8 or 16
};

// A filter attribute as AIL_enumerate_filter_sample_attributes lists it.
struct AilAttribute {
    const char* name = nullptr;
    int32_t type = 0; // 1: a float value
};
inline constexpr int32_t kAilAttributeFloat = 1;
// The low-pass filter: its name and its cutoff attribute (Hz, float).
inline constexpr const char* kAilLowPassName = "LowPass Filter";
inline constexpr const char* kAilLowPassCutoff = "Lowpass Cutoff";

// ---- Library ----------------------------------------------------------------------------------
// 1 when started (also when already started).
int32_t AIL_startup();
// Closes every output with its samples and streams. Memory blocks stay with their owners.
void AIL_shutdown();
// The text of the last failure, "" when none.
const char* AIL_last_error();
// Kept for the caller; the library needs no helper files. Returns the previous folder.
const char* AIL_set_redist_directory(const char* folder);
// Returns the previous value; unknown numbers are ignored (0).
int32_t AIL_set_preference(uint32_t number, int32_t value);
int32_t AIL_get_preference(uint32_t number);
// Mixing runs on the device's own thread; kept for callers that service the library.
void AIL_serve();

// ---- Output -----------------------------------------------------------------------------------
// Opens an output with the format (device -1: the default). 0 on success with *driver set;
// otherwise non-zero, *driver null and AIL_last_error set.
int32_t AIL_waveOutOpen(HDIGDRIVER* driver, void** waveOut, int32_t device, const AilWaveFormat* format);
void AIL_waveOutClose(HDIGDRIVER driver);
// The rate and bits in use, and the device's description (at most textSize bytes with the
// terminating zero). An emulated device's description contains "Emulated". Returns 1, 0 for a
// null driver.
int32_t AIL_digital_configuration(HDIGDRIVER driver, int32_t* rate, int32_t* format, char* text,
                                  size_t textSize);
void AIL_set_digital_master_volume(HDIGDRIVER driver, int32_t volume);
int32_t AIL_digital_master_volume(HDIGDRIVER driver);

// ---- Samples ----------------------------------------------------------------------------------
// A new handle on the output in state done, null when there is no output or too many handles.
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver);
void AIL_release_sample_handle(HSAMPLE sample);
// Ends the sample and sets its defaults: no sound, volume 127, pan 64, played once, no filter.
void AIL_init_sample(HSAMPLE sample);
// Gives the sample a whole sound file image (WAV or Ogg Vorbis). The image must lie in a block
// of AIL_mem_alloc_lock or AIL_file_read, which bounds it. The sample is ended; 1 on success,
// 0 (no sound on the sample) when the image is not a sound the library can play.
int32_t AIL_set_sample_file(HSAMPLE sample, const void* image, int32_t block);
// The same for an image of the given size; the name's extension is a hint only.
int32_t AIL_set_named_sample_file(HSAMPLE sample, const char* name, const void* image, int32_t size,
                                  int32_t block);
// From the start.
void AIL_start_sample(HSAMPLE sample);
// Pauses a playing sample; AIL_resume_sample continues it.
void AIL_stop_sample(HSAMPLE sample);
void AIL_resume_sample(HSAMPLE sample);
// Stops it for good: state done.
void AIL_end_sample(HSAMPLE sample);
// One of kAilDone, kAilPlaying, kAilStopped; kAilFree for a null or released handle.
uint32_t AIL_sample_status(HSAMPLE sample);
void AIL_set_sample_volume(HSAMPLE sample, int32_t volume);
int32_t AIL_sample_volume(HSAMPLE sample);
void AIL_set_sample_pan(HSAMPLE sample, int32_t pan);
int32_t AIL_sample_pan(HSAMPLE sample);
// 0 = endless, n = n times.
void AIL_set_sample_loop_count(HSAMPLE sample, int32_t count);
int32_t AIL_sample_loop_count(HSAMPLE sample);
// Length and position within the current pass in milliseconds (0 and 0 without a sound).
void AIL_sample_ms_position(HSAMPLE sample, int32_t* total, int32_t* current);
void AIL_set_sample_ms_position(HSAMPLE sample, int32_t ms);

// ---- Streams ----------------------------------------------------------------------------------
// Opens a WAV or Ogg Vorbis file (a game path) as a paused stream on the output; the buffer
// size is accepted for the caller and not needed. Null on failure.
HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* fileName, int32_t bufferSize);
void AIL_close_stream(HSTREAM stream);
// Plays on from the current position (from the start once it has finished).
void AIL_start_stream(HSTREAM stream);
// 1 pauses, 0 resumes.
void AIL_pause_stream(HSTREAM stream, int32_t onOff);
// kAilDone finished, kAilPlaying, kAilStopped paused or not started; kAilFree for none.
int32_t AIL_stream_status(HSTREAM stream);
void AIL_set_stream_volume(HSTREAM stream, int32_t volume);
int32_t AIL_stream_volume(HSTREAM stream);
void AIL_set_stream_pan(HSTREAM stream, int32_t pan);
int32_t AIL_stream_pan(HSTREAM stream);
// 0 = endless.
void AIL_set_stream_loop_count(HSTREAM stream, int32_t count);
int32_t AIL_stream_loop_count(HSTREAM stream);
void AIL_stream_ms_position(HSTREAM stream, int32_t* total, int32_t* current);
void AIL_set_stream_ms_position(HSTREAM stream, int32_t ms);
// The sample that plays the stream, so that filters can be put on it; it must not be released.
HSAMPLE AIL_stream_sample_handle(HSTREAM stream);
// Streams decode on the mixing thread; nothing to do.
void AIL_service_stream(HSTREAM stream, int32_t fillUp);

// ---- Filters ----------------------------------------------------------------------------------
// Lists the filters (one: kAilLowPassName). 1 while an entry was given, 0 at the end.
int32_t AIL_enumerate_filters(HPROENUM* next, HPROVIDER* provider, const char** name);
// 1 when the filter can be used on the output, 0 otherwise.
int32_t AIL_open_filter(HPROVIDER provider, HDIGDRIVER driver);
// Lists the attributes a sample gives the filter. 1 while an entry was given, 0 at the end.
int32_t AIL_enumerate_filter_sample_attributes(HPROVIDER provider, HPROENUM* next, AilAttribute* attribute);
// Puts the filter (0: none) on the sample; returns the previous one.
HPROVIDER AIL_set_sample_processor(HSAMPLE sample, int32_t stage, HPROVIDER provider);
// Sets a filter attribute of the sample (the cutoff: a float in Hz).
void AIL_set_filter_sample_preference(HSAMPLE sample, const char* name, const void* value);

// ---- Memory and files -------------------------------------------------------------------------
// A block of at least `size` bytes (zeroed), null when it cannot be had.
void* AIL_mem_alloc_lock(uint32_t size);
// Frees a block of AIL_mem_alloc_lock or AIL_file_read; null and unknown pointers are ignored.
void AIL_mem_free_lock(void* block);
// The file's size in bytes, -1 when it cannot be read.
int32_t AIL_file_size(const char* fileName);
// Reads a whole file (a game path). With a null buffer the file goes into a new block
// (free it with AIL_mem_free_lock); else into the block given, which must be a block of this
// library large enough. Returns the buffer, null on failure.
void* AIL_file_read(const char* fileName, void* buffer);
