#pragma once
// The game's own packed stream format, used by saves, statistics, map and route files
// and the game state sent to joining players. Files written by one build are read by
// every other, and the packer's choices are fixed, so every build writes the same bytes.
//
// Stream: s32 n, then for n < 0 the -n raw bytes, for n > 0 a bit stream of 32-bit
// little-endian words (the first word being n itself) holding literal and match tokens.
#include <cstdint>

class CCompressor {
public:
    // Packed sizes above this are refused: readers mask the size word with it.
    static constexpr uint32_t kMaxPackedSize = 0x3FFFFFFF;

    CCompressor() = default;
    virtual ~CCompressor();

    // Packs n bytes; destination must hold n + 4 bytes. Returns the bytes written
    // (always at most n + 4), or 0 when n is too large for any stream (above 0x7FFFFFFF).
    uint32_t Pack(const void* source, void* destination, uint32_t n);

    // Unpacks a stream of sourceLength bytes into a destination of capacity bytes.
    // Returns the unpacked size (0 for an empty stream), or -1 when the stream is
    // damaged or does not fit; it never reads or writes outside the two buffers.
    int32_t Unpack(const void* source, uint32_t sourceLength, void* destination, uint32_t capacity);

    // Unpacks only the first `count` bytes of the stream (all of it when shorter): what a
    // reader of a file's header needs. Returns the bytes written or -1 as Unpack.
    int32_t UnpackPrefix(const void* source, uint32_t sourceLength, void* destination, uint32_t count);

    // The size a destination must hold to unpack this stream, or -1 when its header
    // is short or invalid.
    static int32_t UnpackedSize(const void* source, uint32_t sourceLength);
};
