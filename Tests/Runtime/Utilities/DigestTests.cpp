/*
 * Compares ComputeSHA1Hex with known digests and checks the form of its text: 40 lower-case hex
 * digits.
 */
#include "Runtime/Utilities/Digest.h"

#include <gtest/gtest.h>

TEST(Digest, SHA1HexOfKnownInputs)
{
    struct Case
    {
        std::string input;
        const char* hex;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {std::string("a\0b", 3), "4a3dec2d1f8245280855c42db0ee4239f917fdb8"},
    };
    // The size is passed along with the pointer, so "a\0b" is hashed as three bytes rather than
    // ending at its zero.
    for (const Case& c : cases)
    {
        const std::string hex = ComputeSHA1Hex(c.input.data(), c.input.size());
        ASSERT_EQ(40u, hex.size());
        EXPECT_EQ(std::string::npos, hex.find_first_not_of("0123456789abcdef")) << hex;
        EXPECT_EQ(c.hex, hex);
    }
    EXPECT_NE(ComputeSHA1Hex("a", 1), ComputeSHA1Hex("b", 1));
}
