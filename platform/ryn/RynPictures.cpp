// Pictures decoded when first needed: a load keeps the file's bytes and its size, the first
// draw or read decodes it, and a hint (or the first use of a picture of the same set) lets a
// few worker threads decode others meanwhile.
#include "RynCore.h"

#include <malloc.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace ryn {

// One decode: queued, taken by a worker or by the thread that needs the pixels, done.
struct PictureJob {
    std::shared_ptr<const EncodedPicture> source;
    uint32_t flags = 0, key = 0;
    std::mutex mutex;
    std::condition_variable done;
    enum class State { Waiting, Running, Done } state = State::Waiting;
    Surface out;
    bool ok = false;

    // Decodes unless another thread took it first; true when this thread decoded it.
    bool Run() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (state != State::Waiting) return false;
            state = State::Running;
        }
        Surface s;
        const std::shared_ptr<const std::vector<uint8_t>> bytes = source->Bytes();
        const bool decoded = bytes && DecodePicture(bytes->data(), bytes->size(), flags, key, s);
        {
            std::lock_guard<std::mutex> lock(mutex);
            out = std::move(s);
            ok = decoded;
            state = State::Done;
        }
        done.notify_all();
        return true;
    }

    void Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [this] { return state == State::Done; });
    }
};

namespace {

class DecodePool {
public:
    ~DecodePool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    void Add(const std::shared_ptr<PictureJob>& job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (threads_.empty()) Start();
            if (threads_.empty()) return;
            queue_.push_back(job);
        }
        wake_.notify_one();
    }

private:
    void Start() {
        // Decoding is arithmetic: a few threads beside the drawing ones.
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned workers = cores > 2 ? std::min(cores - 1, 4u) : 0u;
        for (unsigned i = 0; i < workers; ++i)
            threads_.emplace_back([this] { Work(); });
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            std::shared_ptr<PictureJob> job = queue_.front().lock();
            queue_.pop_front();
            if (!job) continue;
            lock.unlock();
            job->Run();
            lock.lock();
        }
    }

    std::vector<std::thread> threads_;
    // A picture freed before its turn is skipped.
    std::deque<std::weak_ptr<PictureJob>> queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

DecodePool& Pool() {
    static DecodePool pool;
    return pool;
}

void Pend(Surface& s) {
    auto job = std::make_shared<PictureJob>();
    job->source = s.encoded;
    job->flags = s.encodedFlags;
    job->key = s.encodedKey;
    s.job = std::move(job);
    s.ahead = false;
}

} // namespace

namespace {

// A whole PNG file: its signature first and its closing chunk last. A file cut short is
// refused at its load, as before any picture decoded later.
bool WholePng(const std::vector<uint8_t>& b) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return b.size() >= 8 + 12 && std::memcmp(b.data(), kSignature, 8) == 0 &&
           std::memcmp(b.data() + b.size() - 12, kEnd, 12) == 0;
}

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The checksums of the file's header chunk and of its last chunk before the end: the
// compressed pixels of another picture give others.
uint64_t Fingerprint(const std::vector<uint8_t>& b) {
    if (b.size() < 33) return 0;
    return uint64_t(BigEndian(b.data() + 29)) << 32 | BigEndian(b.data() + b.size() - 16);
}

} // namespace

std::shared_ptr<const std::vector<uint8_t>> EncodedPicture::Bytes() const {
    if (bytes) return bytes;
    auto read = std::make_shared<std::vector<uint8_t>>();
    if (!ReadArchiveFile(archive, member.c_str(), *read) || read->size() != size || !WholePng(*read) ||
        Fingerprint(*read) != fingerprint)
        return nullptr;
    return read;
}

bool LoadPicture(std::shared_ptr<const std::vector<uint8_t>> bytes, uint32_t flags, uint32_t archive,
                 const char* member, Surface& out) {
    if (!bytes) return false;
    // Other kinds of image decode at once.
    if (!WholePng(*bytes)) return DecodeImage(bytes->data(), bytes->size(), flags, out);
    int32_t w = 0, h = 0;
    if (!ImageSize(bytes->data(), bytes->size(), w, h)) return false;
    Surface s;
    s.width = w;
    s.height = h;
    s.flags = flags;
    auto encoded = std::make_shared<EncodedPicture>();
    if (archive && member && *member) {
        encoded->archive = archive;
        encoded->member = member;
        encoded->size = bytes->size();
        encoded->fingerprint = Fingerprint(*bytes);
    } else {
        encoded->bytes = std::move(bytes);
    }
    s.encoded = std::move(encoded);
    s.encodedFlags = flags;
    s.encodedKey = Lib().colourKey;
    Pend(s);
    out = std::move(s);
    return true;
}

void PrefetchPicture(Surface& s) {
    if (!s.job) return;
    // Asked for again, the decode counts as wanted from now on.
    s.ahead = true;
    s.aheadSince = Lib().presents;
    std::unique_lock<std::mutex> lock(s.job->mutex);
    if (s.job->state != PictureJob::State::Waiting) return;
    lock.unlock();
    Pool().Add(s.job);
}

void FinishPicture(Surface& s) {
    if (!s.job) return;
    const std::shared_ptr<PictureJob> job = std::move(s.job);
    s.ahead = false;
    if (!job->Run()) job->Wait();
    if (job->ok && job->out.width == s.width && job->out.height == s.height) {
        s.pixels = std::move(job->out.pixels);
        s.packed = std::move(job->out.packed);
        s.kind = job->out.kind;
        s.kindKnown = job->out.kindKnown;
        s.runs = std::move(job->out.runs);
        s.kindFrom.clear();
        s.kindFromAll = true;
        return;
    }
    // The file's body is damaged although its header was sound: the picture shows nothing.
    s.pixels.Release();
    s.runs.reset();
    s.width = s.height = 0;
    s.encoded.reset();
}

namespace {

// Freed pixels sit in the allocator's arenas (the decoders' threads have their own): a drop
// that freed much hands the pages back.
void GiveBack(size_t bytes) {
    if (bytes >= 1024 * 1024) malloc_trim(0);
}

} // namespace

void DropUnclaimedPictures(uint64_t before) {
    size_t freed = 0;
    for (auto& [handle, surface] : Lib().textures) {
        Surface& s = *surface;
        if (!s.ahead || !s.job || s.aheadSince >= before) continue;
        {
            // One still waiting or being decoded is looked at again later.
            std::lock_guard<std::mutex> lock(s.job->mutex);
            if (s.job->state != PictureJob::State::Done) continue;
            freed += s.job->out.pixels.size() * sizeof(uint32_t);
        }
        Pend(s);
    }
    GiveBack(freed);
}

void DropUnusedPictures(uint64_t before) {
    size_t freed = 0;
    for (auto& [handle, surface] : Lib().textures) {
        Surface& s = *surface;
        if (s.job || !s.encoded || s.lastUse >= before || !s.Decoded()) continue;
        freed +=
            s.pixels.size() * sizeof(uint32_t) + (s.packed ? s.packed->pixels.size() * sizeof(uint32_t) : 0);
        s.pixels.Release();
        s.packed.reset();
        s.runs.reset();
        Pend(s);
    }
    GiveBack(freed);
}

} // namespace ryn
