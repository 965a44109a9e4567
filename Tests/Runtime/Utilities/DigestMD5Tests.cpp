/*
 * Compares ComputeMD5 with known digests, after turning the 16 raw bytes into lower-case hex.
 */
#include "Runtime/Utilities/Digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
    std::string Hex(const unsigned char* bytes)
    {
        // 32 digits plus the terminator. Each snprintf writes two digits and a null, which the
        // next one overwrites.
        char text[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
        return text;
    }
}

TEST(ComputeMD5, KnownDigests)
{
    struct Case
    {
        // A std::string with its own length keeps the zero byte inside "a\0b".
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const Case& c : cases)
    {
        unsigned char out[16];
        EXPECT_EQ(ComputeMD5(c.input.data(), c.input.size(), out), 1);
        EXPECT_EQ(Hex(out), c.digest) << c.input;
    }
}
