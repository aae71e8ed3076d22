// The send-buffer chain: blocks of one TCP segment, reused through a free list.
#include "update/net/net_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Everything waiting, taken the way the socket sends: peek, send, remove.
std::string drain(TNetBufferHandler& h, int piece)
{
    // Collects the bytes in the order the socket would send them, so a test can compare the result
    // with everything written.
    std::string out;
    while (!h.IsEmpty()) {
        const char* p = nullptr;
        // Peek exposes only the head block's bytes and returns their count, so one call never
        // reaches past a block boundary.
        const int n = h.Peek(p);
        // Taking at most piece bytes imitates a send that accepts only part of what is offered.
        const int take = std::min(n, piece);
        out.append(p, static_cast<size_t>(take));
        // take never exceeds what Peek reported for the head block, so Remove has to report
        // exactly that count.
        EXPECT_EQ(h.Remove(take), take);
    }
    return out;
}

// A block holds 1460 bytes by default, so 3000 bytes split as 1460 + 1460 + 80, and each Peek
// shows exactly one of those blocks.
TEST(NetBufferHandler, ThreeThousandBytesFillTwoBlocksAndEightyInAThird)
{
    TNetBufferHandler h;
    std::string data(3000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    h.Write(data.data(), 3000);
    const char* p = nullptr;
    std::string got;
    for (int expected : {1460, 1460, 80}) {
        ASSERT_EQ(h.Peek(p), expected);
        got.append(p, static_cast<size_t>(expected));
        h.Remove(expected);
    }
    EXPECT_TRUE(h.IsEmpty());
    // With nothing left, Peek reports 0 instead of raising.
    EXPECT_EQ(h.Peek(p), 0);
    EXPECT_EQ(got, data);
}

TEST(NetBufferHandler, DrainedBlockIsReusedAndIsEmptyRightAfterLastByte)
{
    TNetBufferHandler h;
    h.Write("abc", 3);
    const char* first = nullptr;
    ASSERT_EQ(h.Peek(first), 3);
    const char* block = first;
    // A partial removal keeps the head block with one byte left in it.
    EXPECT_EQ(h.Remove(2), 2);
    EXPECT_FALSE(h.IsEmpty());
    EXPECT_EQ(h.Remove(5), 1); // only what the head block holds
    EXPECT_TRUE(h.IsEmpty());
    // Once its last byte is removed, the block goes back for reuse, and the next Write takes it
    // again from its start.
    h.Write("xy", 2);
    const char* again = nullptr;
    ASSERT_EQ(h.Peek(again), 2);
    EXPECT_EQ(again, block); // the same block, from its start
    EXPECT_EQ(std::string(again, 2), "xy");
}

// Both refusals are exceptions derived from std::exception, and their texts are checked word for
// word: one for an empty chain, one for a negative length.
TEST(NetBufferHandler, RemoveRefusesBadCalls)
{
    TNetBufferHandler h;
    try {
        h.Remove(1);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TNetBufferHandler.Remove: nothing to remove");
    }
    h.Write("a", 1);
    try {
        h.Remove(-1);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TNetBufferHandler.Remove: Invalid Len -1");
    }
}

TEST(NetBufferHandler, DeleteAllDataEmptiesAndZeroWriteLeavesItEmpty)
{
    TNetBufferHandler h;
    // 5000 bytes span several blocks, so DeleteAllData has to drop the whole chain, not just the
    // head.
    h.Write(std::string(5000, 'q').data(), 5000);
    h.DeleteAllData();
    EXPECT_TRUE(h.IsEmpty());
    // A zero-length write must not leave a block that IsEmpty would count.
    h.Write("", 0);
    EXPECT_TRUE(h.IsEmpty());
    h.Write("z", 1);
    EXPECT_EQ(drain(h, 100), "z");
}

TEST(NetBufferHandler, RandomWritesAndPartialSendsKeepOrder)
{
    std::mt19937 rng(12345);
    TNetBufferHandler h;
    h.BufSize = 97; // odd size, so pieces straddle blocks
    std::string model, sent;
    unsigned char next = 0;
    for (int round = 0; round < 400; ++round) {
        // Pieces run from 0 to 5000 bytes, so empty writes and writes many blocks long both occur.
        const int n = static_cast<int>(rng() % 5001);
        std::string piece(static_cast<size_t>(n), '\0');
        // next wraps at 256 and keeps counting across pieces, so any lost, repeated or reordered
        // byte breaks the match.
        for (char& c : piece)
            c = static_cast<char>(next++);
        h.Write(piece.data(), n);
        model += piece;
        for (int k = static_cast<int>(rng() % 8); k > 0 && !h.IsEmpty(); --k) {
            const char* p = nullptr;
            const int avail = h.Peek(p);
            // take runs from 0 up to the whole head block, so zero-byte removals and full-block
            // removals are both exercised.
            const int take = static_cast<int>(rng() % static_cast<unsigned>(avail + 1));
            sent.append(p, static_cast<size_t>(take));
            h.Remove(take);
        }
    }
    // Whatever the rounds left behind goes out in 33-byte sends, and the whole concatenation must
    // equal everything written.
    sent += drain(h, 33);
    EXPECT_EQ(sent, model);
}

} // namespace
