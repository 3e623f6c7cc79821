// Memory blocks and whole-file reads. Every block is recorded with its size, so that a sound
// image handed over without its length can still be read only within its block.
#include "Ail.h"
#include "Mixer.h"
#include "Path.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {

// Sound files are small; anything larger is refused rather than loaded.
constexpr uint64_t kMaxFileSize = uint64_t{256} << 20;

std::mutex g_blockLock;
// Maps each block's start address to the size asked for. The order by address is what lets
// BlockBound find the block around an inner pointer. Use it only with g_blockLock held.
std::map<uintptr_t, size_t>& Blocks() {
    static std::map<uintptr_t, size_t> blocks;
    return blocks;
}

// Takes the library lock itself, so it must not be called with that lock held; std::mutex is not
// recursive.
void Error(const std::string& text) {
    std::lock_guard<std::mutex> guard(snd::Lib().lock);
    snd::SetError(text);
}

// The size of a plain file, -1 when it cannot be read or is too large.
int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) return -1;
    return static_cast<int64_t>(st.st_size);
}

} // namespace

bool snd::BlockBound(const void* p, size_t& available) {
    const auto address = reinterpret_cast<uintptr_t>(p);
    std::lock_guard<std::mutex> guard(g_blockLock);
    auto& blocks = Blocks();
    // Finds the first block starting beyond the address; the one before it is the only candidate.
    // For a block at 1000 of size 100, address 1040 leaves 60 bytes, while 1100 is outside.
    auto it = blocks.upper_bound(address);
    if (it == blocks.begin()) return false;
    --it;
    // A block's own start is accepted even when its size is 0, and then 0 bytes are available.
    if (address - it->first >= it->second && !(address == it->first)) return false;
    available = it->second - (address - it->first);
    return true;
}

void* AIL_mem_alloc_lock(uint32_t size) {
    // At least one byte is requested, so null can only mean that memory ran out. The recorded size
    // stays 0.
    void* block = std::calloc(size ? size : 1, 1);
    if (!block) {
        Error("out of memory");
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_blockLock);
    Blocks()[reinterpret_cast<uintptr_t>(block)] = size;
    return block;
}

void AIL_mem_free_lock(void* block) {
    if (!block) return;
    {
        std::lock_guard<std::mutex> guard(g_blockLock);
        // The record goes before the memory: once freed, the address could be given to another
        // thread, whose new record would then be erased.
        if (Blocks().erase(reinterpret_cast<uintptr_t>(block)) == 0) return; // not ours
    }
    std::free(block);
}

int32_t AIL_file_size(const char* fileName) {
    if (!fileName || !*fileName) return -1;
    // The limit of 268435456 bytes fits in 32 bits, so the cast loses nothing.
    return static_cast<int32_t>(FileSize(plat::NativePath(fileName)));
}

void* AIL_file_read(const char* fileName, void* buffer) {
    if (!fileName || !*fileName) {
        Error("no file name");
        return nullptr;
    }
    const std::string path = plat::NativePath(fileName);
    const int64_t size = FileSize(path);
    if (size < 0) {
        Error("cannot read " + std::string(fileName));
        return nullptr;
    }
    if (buffer) {
        size_t available = 0;
        if (!snd::BlockBound(buffer, available) || available < static_cast<uint64_t>(size)) {
            Error("buffer too small for " + std::string(fileName));
            return nullptr;
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Error("cannot open " + std::string(fileName));
        return nullptr;
    }
    void* target = buffer ? buffer : AIL_mem_alloc_lock(static_cast<uint32_t>(size));
    const size_t got = target ? std::fread(target, 1, static_cast<size_t>(size), f) : 0;
    std::fclose(f);
    if (!target || got != static_cast<size_t>(size)) {
        // Only a block allocated here is freed. The caller's buffer stays theirs, though it may be
        // partly overwritten.
        if (!buffer) AIL_mem_free_lock(target);
        Error("short read of " + std::string(fileName));
        return nullptr;
    }
    return target;
}
