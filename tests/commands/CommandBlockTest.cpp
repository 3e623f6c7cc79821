/*
 * Commands are followed from the single record to the queue that buffers them. A record is 20
 * bytes, a type and four words; a block holds 52 of them, chains further blocks when full and
 * turns into a packet for the wire. The queue takes blocks in and hands commands back in order,
 * packed anew, from a ring of pages that grows under a backlog and shrinks again. Numbered
 * commands make a lost, doubled or misplaced record visible.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "commands/CommandBlock.h"
#include "commands/CommandExecutor.h"
#include "commands/GameCommand.h"

namespace {

// The first parameter identifies the command, and the last one holds its complement, so a
// comparison also notices a record whose tail was not copied.
GameCommand Numbered(uint32_t n) {
    GameCommand c;
    c.type = n % 193;
    c.params[0] = n;
    c.params[3] = ~n;
    return c;
}

// Offsets count from the start of the record, type included: the type is at 0, params[1] at 8.
// GetU16(8) is therefore the low half of params[1] and GetU16(10) the high half.
TEST(GameCommandTest, RecordBytesAreLittleEndian) {
    GameCommand c;
    EXPECT_EQ(c.type, CMD_EMPTY);
    c.type = 0x01020304;
    c.params[1] = 0xA1B2C3D4;
    uint8_t raw[20];
    c.ToBytes(raw);
    EXPECT_EQ(raw[0], 0x04);
    EXPECT_EQ(raw[3], 0x01);
    EXPECT_EQ(raw[8], 0xD4);
    EXPECT_EQ(raw[11], 0xA1);
    EXPECT_EQ(c.GetU16(8), 0xC3D4);
    EXPECT_EQ(c.GetU16(10), 0xA1B2);
    EXPECT_EQ(GameCommand::FromBytes(raw), c);
}

// Two bytes follow the type, then seven words from offset 6. The last word is at 6 + 6 * 2 = 18
// and fills the record to its end.
TEST(GameCommandTest, ShipGroupListPacksBytesInOrder) {
    const uint16_t ships[7] = {0x0102, 0x0304, 5, 6, 7, 8, 0xFFFF};
    GameCommand c = MakeShipGroupListCommand(0x83, 0x05, ships);
    EXPECT_EQ(c.type, CMD_SHIP_GROUP_LIST);
    EXPECT_EQ(c.GetByte(4), 0x83);
    EXPECT_EQ(c.GetByte(5), 0x05);
    EXPECT_EQ(c.GetByte(6), 0x02);
    EXPECT_EQ(c.GetByte(7), 0x01);
    EXPECT_EQ(c.GetU16(8), 0x0304);
    EXPECT_EQ(c.GetU16(18), 0xFFFF);
}

// The name has the 12 bytes of the last three parameters, so 14 letters are cut to 12. A full name
// leaves no room for a terminator in the record, which is why the reader's buffer has one byte
// more.
TEST(GameCommandTest, SaveNameIsCutAndPadded) {
    char name[SAVE_NAME_MAX + 1];
    GetSaveMessageName(MakeSaveMessage(-1, "AUTO"), name);
    EXPECT_STREQ(name, "AUTO");
    GameCommand longName = MakeSaveMessage(3, "ABCDEFGHIJKLMN");
    GetSaveMessageName(longName, name);
    EXPECT_STREQ(name, "ABCDEFGHIJKL");
    // The long name must not run into the first parameter.
    EXPECT_EQ(longName.params[0], 3u);
}

// Unused numbers between the handlers give null, and so does a number far beyond any table, so the
// lookup has to check its range.
TEST(GameCommandTest, TypesWithoutHandlerAndSessionMessagesDoNothing) {
    for (uint32_t type : {20u, 115u, 156u, 157u, 158u, 161u, 185u, 186u, 187u, 188u, 190u, 193u, 196u, 212u,
                          213u, 0xFFFFFFFFu})
        EXPECT_EQ(GetCommandHandler(type), nullptr) << type;
    GameCommand c = MakeClockMessage(0, 1000, 0);
    c.Execute(); // a session message is never the executor's
    EXPECT_EQ(c, MakeClockMessage(0, 1000, 0));
}

// Advance drops the 52 commands of the first block and moves the next block's content into it. The
// caller keeps using the same object, and the chain is one block shorter.
TEST(CommandBlockTest, FiftyThirdCommandOverflowsAndAdvanceBringsItBack) {
    CommandBlock block;
    EXPECT_EQ(block.receiver, 0xFFFF);
    for (uint32_t i = 0; i < 53; ++i)
        ASSERT_TRUE(block.Append(Numbered(i)));
    EXPECT_EQ(block.count, 52);
    ASSERT_NE(block.next, nullptr);
    EXPECT_EQ(block.next->count, 1);
    EXPECT_EQ(block.TotalCount(), 53u);
    block.Advance();
    EXPECT_EQ(block.count, 1);
    EXPECT_EQ(block.commands[0], Numbered(52));
    EXPECT_EQ(block.next, nullptr);
}

TEST(CommandBlockTest, LongChainsKeepOrderThroughAdvance) {
    CommandBlock block;
    for (uint32_t i = 0; i < 52 * 5 + 7; ++i)
        ASSERT_TRUE(block.Append(Numbered(i)));
    std::vector<uint32_t> seen;
    // A count of 0 after Advance is the sign that the chain is used up. Here 267 commands make
    // five full blocks and one of 7.
    while (block.count) {
        for (uint32_t i = 0; i < block.count; ++i)
            seen.push_back(block.commands[i].params[0]);
        block.Advance();
    }
    ASSERT_EQ(seen.size(), 52u * 5 + 7);
    for (uint32_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i);
}

// With 50 of 52 places taken, two of the five commands move and the other three close up to the
// front of the source.
TEST(CommandBlockTest, MergeMovesWhatFitsAndKeepsTheRestInOrder) {
    CommandBlock target;
    CommandBlock source;
    for (uint32_t i = 0; i < 50; ++i)
        target.Append(Numbered(i));
    for (uint32_t i = 100; i < 105; ++i)
        source.Append(Numbered(i));
    EXPECT_TRUE(target.MergeFrom(source));
    EXPECT_EQ(target.count, 52);
    EXPECT_EQ(target.commands[50], Numbered(100));
    EXPECT_EQ(target.commands[51], Numbered(101));
    ASSERT_EQ(source.count, 3);
    EXPECT_EQ(source.commands[0], Numbered(102));
    EXPECT_EQ(source.commands[2], Numbered(104));
    // A full target takes nothing.
    EXPECT_TRUE(target.MergeFrom(source));
    EXPECT_EQ(source.count, 3);
    CommandBlock empty;
    EXPECT_FALSE(target.MergeFrom(empty));
}

// A packet is a header of 16 bytes and 20 for each command, so two commands make 56. A refused
// packet must leave the receiving block as it was.
TEST(CommandBlockTest, PacketSizeFollowsCountAndBadPacketsAreRefused) {
    CommandBlock block;
    uint8_t wire[BLOCK_WIRE_SIZE];
    EXPECT_EQ(block.WritePacket(wire), 16u);
    block.stamp = 77;
    block.receiver = 3;
    block.Append(Numbered(5));
    block.Append(Numbered(6));
    ASSERT_EQ(block.WritePacket(wire), 56u);

    CommandBlock received;
    ASSERT_TRUE(received.ReadPacket(wire, 56));
    EXPECT_EQ(received.count, 2);
    EXPECT_EQ(received.stamp, 77u);
    EXPECT_EQ(received.receiver, 3);
    EXPECT_EQ(received.commands[1], Numbered(6));

    CommandBlock untouched;
    untouched.Append(Numbered(9));
    EXPECT_FALSE(untouched.ReadPacket(wire, 55)); // size disagrees with the count
    EXPECT_FALSE(untouched.ReadPacket(wire, 10)); // shorter than a header
    // Bytes 14 and 15 are the count, low byte first. The size passed below agrees with 53, so the
    // limit of 52 is what refuses it.
    wire[14] = 53;
    wire[15] = 0;
    EXPECT_FALSE(untouched.ReadPacket(wire, 16 + 20 * 53)); // more than a block holds
    EXPECT_EQ(untouched.count, 1);
    EXPECT_EQ(untouched.commands[0], Numbered(9));
}

TEST(CommandBlockTest, TransferOfAnImageGoesInChunksOf1024) {
    std::vector<uint8_t> image(2500);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7);
    uint8_t wire[BLOCK_WIRE_SIZE];
    uint32_t offset = 0;
    std::vector<uint32_t> sizes;
    // A chunk of 0 bytes at offset 2500 ends the transfer; before that come 1024, 1024 and the
    // remaining 452.
    while (uint32_t n = WriteTransferChunk(TRANSFER_GAME_STATE, image.data(), 2500, offset, wire)) {
        // The transfer kind stands where a command packet has its count. The total size follows at
        // 16 and the data at 20.
        EXPECT_EQ(wire[14] | (wire[15] << 8), TRANSFER_GAME_STATE);
        EXPECT_EQ(wire[16] | (wire[17] << 8), 2500);
        EXPECT_EQ(wire[20], image[offset]);
        EXPECT_EQ(wire[20 + n - 1], image[offset + n - 1]);
        sizes.push_back(n);
        offset += n;
    }
    EXPECT_EQ(sizes, (std::vector<uint32_t>{1024, 1024, 452}));
}

// Pushes `total` numbered commands in blocks of `perBlock` and pops them all back.
std::vector<uint32_t> PushThenPop(CommandQueue& queue, uint32_t total, uint32_t perBlock) {
    for (uint32_t start = 0; start < total; start += perBlock) {
        CommandBlock block;
        for (uint32_t i = start; i < total && i < start + perBlock; ++i)
            block.Append(Numbered(i));
        EXPECT_TRUE(queue.Push(block));
        // Push takes the commands over and leaves the block empty.
        EXPECT_EQ(block.count, 0);
    }
    std::vector<uint32_t> out;
    while (!queue.IsEmpty()) {
        CommandBlock block;
        queue.Pop(block);
        EXPECT_GT(block.count, 0);
        for (uint32_t i = 0; i < block.count; ++i)
            out.push_back(block.commands[i].params[0]);
    }
    return out;
}

// Pop does not keep the borders of the pushed blocks: six blocks of 50 come back as five of 52 and
// the remaining 40.
TEST(CommandQueueTest, ThreeHundredCommandsComeBackInBlocksOf52) {
    CommandQueue queue;
    ASSERT_EQ(queue.Init(), 1);
    for (uint32_t start = 0; start < 300; start += 50) {
        CommandBlock block;
        for (uint32_t i = start; i < start + 50; ++i)
            block.Append(Numbered(i));
        ASSERT_TRUE(queue.Push(block));
    }
    std::vector<uint32_t> counts;
    uint32_t expected = 0;
    while (!queue.IsEmpty()) {
        CommandBlock block;
        queue.Pop(block);
        counts.push_back(block.count);
        for (uint32_t i = 0; i < block.count; ++i)
            EXPECT_EQ(block.commands[i].params[0], expected++);
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{52, 52, 52, 52, 52, 40}));
}

TEST(CommandQueueTest, BacklogSplicesPagesInAndReturnsThem) {
    CommandQueue queue;
    ASSERT_EQ(queue.Init(), 1);
    EXPECT_EQ(queue.PageCount(), 3u);
    // 1000 commands need four pages, so an extra page is spliced into the ring.
    std::vector<uint32_t> out = PushThenPop(queue, 1000, 52);
    ASSERT_EQ(out.size(), 1000u);
    for (uint32_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i);
    // Emptying the queue does not give the extra page back; that waits for later pushes.
    EXPECT_GT(queue.PageCount(), 3u);
    // Once the writer passes the extra pages again they go back.
    for (int cycle = 0; cycle < 4; ++cycle) {
        // Four rounds of 300 commands carry the writer around the ring.
        out = PushThenPop(queue, 300, 52);
        EXPECT_EQ(out.size(), 300u);
        EXPECT_EQ(out.back(), 299u);
    }
    EXPECT_EQ(queue.PageCount(), 3u);
}

// Odd rounds pop a single block while every round pushes, so a backlog builds up and reads and
// writes meet page edges at changing places. After round 1, 52 + 18 = 70 commands went in and 52
// came out, leaving 18.
TEST(CommandQueueTest, InterleavedPushAndPopKeepOrderAcrossPageEdges) {
    CommandQueue queue;
    ASSERT_EQ(queue.Init(), 1);
    uint32_t next = 0;
    uint32_t expected = 0;
    // Exactly filled pages and partial pops in turn.
    for (uint32_t round = 0; round < 40; ++round) {
        CommandBlock in;
        const uint32_t n = round % 3 == 0 ? 52 : 17 + round;
        for (uint32_t i = 0; i < n && i < 52; ++i)
            in.Append(Numbered(next++));
        ASSERT_TRUE(queue.Push(in));
        if (round % 2) {
            CommandBlock out;
            queue.Pop(out);
            for (uint32_t i = 0; i < out.count; ++i)
                ASSERT_EQ(out.commands[i].params[0], expected++);
        }
    }
    while (!queue.IsEmpty()) {
        CommandBlock out;
        queue.Pop(out);
        for (uint32_t i = 0; i < out.count; ++i)
            ASSERT_EQ(out.commands[i].params[0], expected++);
    }
    // Order alone would not show commands missing at the end, so the totals are compared as well.
    EXPECT_EQ(expected, next);
}

} // namespace
