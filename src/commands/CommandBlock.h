#pragma once
// Command blocks, the unit in which commands are executed and sent, and the paged queue in
// which the transport buffers commands that do not fit into a block yet.
#include <cstddef>
#include <cstdint>

#include "commands/GameCommand.h"

constexpr uint32_t BLOCK_COMMANDS = 52;
constexpr uint32_t BLOCK_HEADER_SIZE = 16;
constexpr uint32_t BLOCK_WIRE_SIZE = BLOCK_HEADER_SIZE + BLOCK_COMMANDS * 20; // 1056
constexpr uint16_t BLOCK_NO_RECEIVER = 0xFFFF;

// Kinds of transfer packets, carried in the count field (bit 15 set).
constexpr uint16_t TRANSFER_SETTINGS = 0xFFFD;
constexpr uint16_t TRANSFER_GAME_STATE = 0xFFFE;
constexpr uint16_t TRANSFER_STATISTICS = 0xFFFF;
constexpr uint32_t TRANSFER_CHUNK = 1024;

class CommandBlock {
public:
    CommandBlock();
    ~CommandBlock();
    CommandBlock(const CommandBlock&) = delete;
    CommandBlock& operator=(const CommandBlock&) = delete;

    // Empties the block: count 0, no receiver, every command empty. Leaves the chain and stamp.
    void Init();
    // Adds a command at the end, chaining an overflow block when this one is full. False
    // only when no overflow block could be allocated; the command is then not in the block.
    bool Append(const GameCommand& command);
    // Moves commands from the front of the source to the end of this block, as many as fit;
    // true when the source still holds commands.
    bool MergeFrom(CommandBlock& source);
    // Drops this block's commands and pulls in the first overflow block.
    void Advance();
    // Frees every overflow block behind this one.
    void FreeChain();
    // Frees a block with nothing behind it and returns what was chained behind it.
    static CommandBlock* DeleteAndReturnNext(CommandBlock* block);

    bool IsFull() const { return count >= BLOCK_COMMANDS; }
    // Commands in this block and its whole chain.
    uint32_t TotalCount() const;

    // A command packet: the header and the first `count` commands (16 + 20 x count bytes).
    // Returns the bytes written; out must hold BLOCK_WIRE_SIZE bytes.
    uint32_t WritePacket(uint8_t* out) const;
    // Reads a command packet received from another machine; false (block unchanged) unless
    // the size matches the count it declares (at most 52). Transfer packets are not commands.
    bool ReadPacket(const uint8_t* data, size_t size);

    uint32_t reserved0 = 0;
    uint32_t reserved1 = 0;
    uint32_t stamp = 0;
    uint16_t receiver = BLOCK_NO_RECEIVER;
    uint16_t count = 0;
    GameCommand commands[BLOCK_COMMANDS];
    CommandBlock* next = nullptr;
};

// Builds one 1056-byte transfer packet of an image (kind TRANSFER_GAME_STATE or
// TRANSFER_STATISTICS): bytes 16..19 the total size, then the next min(1024, rest) bytes
// from `offset`. Returns the data bytes carried (0 when offset is at or past the end).
uint32_t WriteTransferChunk(uint16_t kind, const uint8_t* image, uint32_t totalSize, uint32_t offset,
                            uint8_t out[BLOCK_WIRE_SIZE]);

// A first-in first-out store of commands of any length, in pages of 256 commands linked in a
// ring. Pages 0..2 always exist; further pages are spliced in while the backlog needs them.
class CommandQueue {
public:
    static constexpr uint32_t PAGE_COMMANDS = 256;

    CommandQueue() = default;
    ~CommandQueue() { Clear(); }
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // 1 on success, 0 when memory ran out (the queue is then cleared).
    int Init();
    void Clear();
    // Appends all commands of the block and sets its count to 0. When memory runs out the
    // commands that did not fit stay at the front of the block and the result is false; the
    // queue keeps its order and stays usable.
    bool Push(CommandBlock& block);
    // Moves commands from the head into the block until it holds 52 or the queue is empty.
    void Pop(CommandBlock& block);
    bool IsEmpty() const;

    // Pages currently allocated (for checking that extra pages are returned).
    uint32_t PageCount() const;

private:
    bool Grow();

    uint32_t m_capacity = 0;
    uint32_t m_readPage = 0;
    uint32_t m_readPos = 0;
    uint32_t m_writePage = 0;
    uint32_t m_writePos = 0;
    GameCommand** m_pages = nullptr;
    uint8_t* m_links = nullptr;
};
