/*
 * Checks one-shot CRC-32 results against known values, then checks that a running state built from
 * kCRC32Start and closed with CRC32Finish gives the same numbers.
 */
#include "Runtime/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CRC32, StandardCheckValues)
{
    InitializeCRC32Table();
    EXPECT_EQ(ComputeCRC32("123456789"), 0xCBF43926u);
    EXPECT_EQ(ComputeCRC32(""), 0u);
    EXPECT_EQ(ComputeCRC32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    const unsigned char bytes[4] = {0x00, 0xFF, 0x80, 0x7F};
    // Splitting the four bytes two and two must not change the result, since the unfinished state
    // carries over from one update to the next.
    EXPECT_EQ(ComputeCRC32(bytes, sizeof(bytes)), CRC32Finish(CRC32Update(CRC32Update(kCRC32Start, bytes, 2), bytes + 2, 2)));
    EXPECT_EQ(GetCRC32Table()[1], 0x77073096u);
}

// Names joined from the running state hash as the joined text does.
TEST(CRC32, RunningPathsAndFields)
{
    uint32_t path = kCRC32Start;
    path = CRC32AppendPathName(path, "Hips");
    // CRC32Finish leaves path itself untouched, so the unfinished state can go on taking names.
    EXPECT_EQ(CRC32Finish(path), ComputeCRC32("Hips"));
    path = CRC32AppendPathName(path, "Spine");
    path = CRC32AppendPathName(path, "Chest");
    EXPECT_EQ(CRC32Finish(path), ComputeCRC32("Hips/Spine/Chest"));

    uint32_t field = CRC32AppendFieldName(kCRC32Start, "m_Color");
    field = CRC32AppendFieldName(field, "r");
    EXPECT_EQ(CRC32Finish(field), ComputeCRC32("m_Color.r"));

    // A state still at the start takes no separator, whatever comes after.
    EXPECT_EQ(CRC32Finish(CRC32AppendFieldName(kCRC32Start, "x")), ComputeCRC32("x"));
    EXPECT_EQ(CRC32Update(kCRC32Start, static_cast<const char*>(nullptr)), kCRC32Start);
}
