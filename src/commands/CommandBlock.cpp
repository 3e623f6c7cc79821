/*
 * Keeps commands in fixed-size blocks linked by next and converts a block to and from
 * little-endian packets. Append stores into the first block with room, and Advance discards the
 * front block's commands and refills it from the block behind. A block owns its chain and frees it
 * in the destructor.
 */
#include "commands/CommandBlock.h"

#include <algorithm>
#include <new>

namespace {
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
} // namespace

CommandBlock::CommandBlock() {
    Init();
}

CommandBlock::~CommandBlock() {
    FreeChain();
}

void CommandBlock::Init() {
    count = 0;
    receiver = BLOCK_NO_RECEIVER;
    for (GameCommand& c : commands)
        c.type = CMD_EMPTY;
}

bool CommandBlock::Append(const GameCommand& command) {
    // Walk down the chain rather than recursing: a long backlog must not deepen the stack.
    CommandBlock* block = this;
    while (block->count >= BLOCK_COMMANDS) {
        if (!block->next) {
            block->next = new (std::nothrow) CommandBlock;
            if (!block->next) return false;
        }
        block = block->next;
    }
    block->commands[block->count++] = command;
    return true;
}

bool CommandBlock::MergeFrom(CommandBlock& source) {
    if (count >= BLOCK_COMMANDS) return source.count != 0;
    const uint32_t moved = std::min<uint32_t>(source.count, BLOCK_COMMANDS - count);
    for (uint32_t i = 0; i < moved; ++i)
        commands[count++] = source.commands[i];
    // What did not fit slides to the front. With 50 commands here and 5 in the source, 2 move over
    // and the other 3 end at indices 0 to 2.
    const uint32_t left = source.count - moved;
    for (uint32_t i = 0; i < left; ++i)
        source.commands[i] = source.commands[moved + i];
    source.count = static_cast<uint16_t>(left);
    return left != 0;
}

void CommandBlock::Advance() {
    count = 0;
    if (!next) return;
    CommandBlock* overflow = next;
    // The count is already 0, so a whole overflow block fits and nothing is lost when it is
    // deleted.
    MergeFrom(*overflow);
    next = DeleteAndReturnNext(overflow);
}

void CommandBlock::FreeChain() {
    CommandBlock* block = next;
    next = nullptr;
    while (block)
        block = DeleteAndReturnNext(block);
}

CommandBlock* CommandBlock::DeleteAndReturnNext(CommandBlock* block) {
    if (!block) return nullptr;
    CommandBlock* after = block->next;
    // The destructor frees the chain behind a block, so the link must be cut first, or the
    // returned pointer would refer to freed memory.
    block->next = nullptr;
    delete block;
    return after;
}

uint32_t CommandBlock::TotalCount() const {
    uint32_t n = 0;
    for (const CommandBlock* b = this; b; b = b->next)
        n += b->count;
    return n;
}

uint32_t CommandBlock::WritePacket(uint8_t* out) const {
    const uint32_t n = std::min<uint32_t>(count, BLOCK_COMMANDS);
    // The reserved words go out as zero whatever they hold.
    PutU32(out, 0);
    PutU32(out + 4, 0);
    PutU32(out + 8, stamp);
    PutU16(out + 12, receiver);
    PutU16(out + 14, static_cast<uint16_t>(n));
    for (uint32_t i = 0; i < n; ++i)
        commands[i].ToBytes(out + BLOCK_HEADER_SIZE + 20 * i);
    return BLOCK_HEADER_SIZE + 20 * n;
}

bool CommandBlock::ReadPacket(const uint8_t* data, size_t size) {
    if (!data || size < BLOCK_HEADER_SIZE) return false;
    const uint16_t n = GetU16(data + 14);
    // Three commands need exactly 76 bytes. Checking before Init leaves the block unchanged on a
    // bad packet, and transfer kinds such as 0xFFFD fail here because they exceed 52.
    if (n > BLOCK_COMMANDS || size != BLOCK_HEADER_SIZE + 20u * n) return false;
    Init();
    stamp = GetU32(data + 8);
    receiver = GetU16(data + 12);
    for (uint32_t i = 0; i < n; ++i)
        commands[i] = GameCommand::FromBytes(data + BLOCK_HEADER_SIZE + 20 * i);
    count = n;
    return true;
}

uint32_t WriteTransferChunk(uint16_t kind, const uint8_t* image, uint32_t totalSize, uint32_t offset,
                            uint8_t out[BLOCK_WIRE_SIZE]) {
    // Zeroing the whole packet pads a short last chunk: a 2500-byte image at offset 2048 carries
    // just 452 bytes.
    std::fill(out, out + BLOCK_WIRE_SIZE, uint8_t{0});
    PutU16(out + 12, BLOCK_NO_RECEIVER);
    PutU16(out + 14, kind);
    PutU32(out + 16, totalSize);
    // The header and total size are already written, so a chunk without data still leaves a
    // filled-in packet.
    if (!image || offset >= totalSize) return 0;
    const uint32_t n = std::min(TRANSFER_CHUNK, totalSize - offset);
    std::copy(image + offset, image + offset + n, out + 20);
    return n;
}
