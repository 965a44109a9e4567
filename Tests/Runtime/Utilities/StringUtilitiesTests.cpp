#include "Runtime/Utilities/StringUtilities.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    TEST(FormatStringTest, FormatsAndCutsAtTheBufferSize)
    {
        EXPECT_EQ("a 12 b -3 c", FormatString("a %d b %i %s", 12, -3, "c"));
        EXPECT_EQ("", FormatString("%s", ""));
        std::string big(12000, 'q');
        std::string cut = FormatString("%s", big.c_str());
        EXPECT_EQ(10239u, cut.size());
        EXPECT_EQ(big.substr(0, 10239), cut);
        std::string exact(10239, 'r');
        EXPECT_EQ(exact, FormatString("%s", exact.c_str()));
    }
}

namespace
{
    TEST(StringConversionTest, ParseNumericVersionPacksNibbles)
    {
        struct Case
        {
            const char* text;
            uint32_t expected;
        };
        const Case cases[] = {
            {"", 0},
            {"4.5.5z1", 0x04550001}, // unlisted letter: code 0
            {"4.5.5f1", 0x04558001},
            {"4.5.5x1", 0x04550001},
            {"4.5.5r1", 0x04558001},
            {"4.5.5a12", 0x04554012},
            {"4.5.5B123", 0x04556123},
            {"4.5.5p1234", 0x0455A123},
            {"4.5.5d", 0x04552000},
            {"19.1", 0x19108000},
            {"4.10", 0x04100000},
            {"4.5", 0x04508000},
            {"4.", 0x04008000},
            {"4", 0x04008000},
            {"3.5.7", 0x03578000},
            {"4f2", 0x04008002},
            {"123.4", 0x12000000},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, ParseNumericVersion(c.text)) << c.text << " got " << std::hex
                                                               << ParseNumericVersion(c.text);
        EXPECT_LT(ParseNumericVersion("4.5.5b9"), ParseNumericVersion("4.5.5f1"));
        EXPECT_LT(ParseNumericVersion("4.5.5p3"), ParseNumericVersion("4.6.0a1"));
        EXPECT_LT(ParseNumericVersion("9.9.9f9"), ParseNumericVersion("10.0.0a1"));
    }

    TEST(StringConversionTest, StringToFloatHasNoExponent)
    {
        struct Case
        {
            const char* text;
            float value;
            int consumed;
        };
        const Case cases[] = {
            {"-12.5e3", -12.5f, 5},
            {"+3", 3.0f, 2},
            {"0.25xyz", 0.25f, 4},
            {"7.", 7.0f, 2},
            {".5", 0.5f, 2},
            {"-", 0.0f, 1},
            {"abc", 0.0f, 0},
            {"", 0.0f, 0},
            {"-.", 0.0f, 2},
        };
        for (const Case& c : cases)
        {
            int consumed = -1;
            EXPECT_FLOAT_EQ(c.value, StringToFloat(c.text, &consumed)) << c.text;
            EXPECT_EQ(c.consumed, consumed) << c.text;
        }
        EXPECT_FLOAT_EQ(1.5f, StringToFloat("1.5"));
        EXPECT_EQ(42, StringToInt("42abc"));
        EXPECT_EQ(0, StringToInt("x"));
        EXPECT_EQ(-17, StringToInt(std::string("-17")));
        EXPECT_EQ("-2147483648", IntToString(-2147483647 - 1));
        EXPECT_EQ("0", IntToString(0));
    }

    TEST(StringConversionTest, HexAndGuidDigitOrder)
    {
        unsigned char a = 0, b = 0;
        HexStringToBytes("0A", 1, &a);
        HexStringToBytes("0a", 1, &b);
        EXPECT_EQ(0x0a, a);
        EXPECT_EQ(0x0a, b);
        unsigned char bytes[4];
        HexStringToBytes("DEADbeef", 4, bytes);
        EXPECT_EQ(0xde, bytes[0]);
        EXPECT_EQ(0xef, bytes[3]);
        EXPECT_EQ("deadbeef", BytesToHexString(bytes, 4));
        char out[5] = {'x', 'x', 'x', 'x', 'x'};
        BytesToHex(bytes, 2, out);
        EXPECT_EQ(std::string("deadx"), std::string(out, 5));

        NerraGUID guid = {};
        guid.bytes[0] = 0x12;
        guid.bytes[1] = 0x34;
        std::string text = GUIDToString(guid);
        EXPECT_EQ("2143" + std::string(28, '0'), text);

        NerraGUID first, second;
        CreateGUID(first);
        CreateGUID(second);
        EXPECT_NE(GUIDToString(first), GUIDToString(second));
        EXPECT_EQ(0x40, first.bytes[6] & 0xF0);
    }

    TEST(StringComparisonTest, CaseFoldingCoversOnlyAsciiLetters)
    {
        EXPECT_LT(StrICmp("ABC", "abd"), 0);
        EXPECT_EQ(0, StrICmp("HeLLo", "hello"));
        EXPECT_NE(0, StrICmp("\x5B", "\x7B"));
        EXPECT_EQ(0x5B - 0x7B, StrICmp("\x5B", "\x7B"));
        EXPECT_GT(StrICmp("abc", "ab"), 0);
        EXPECT_EQ(0x61 - (int)(signed char)0xC0, StrICmp("a", "\xC0"));
        EXPECT_NE(0, StrCmp("ABC", "abc"));
        EXPECT_EQ(0, StrCmp("abc", "abc"));
        EXPECT_EQ("mixed[case]\xC3\x84", ToLower("MiXeD[CASE]\xC3\x84"));
        EXPECT_TRUE(BeginsWith("anything", ""));
        EXPECT_TRUE(BeginsWith("prefix-rest", "prefix"));
        EXPECT_FALSE(BeginsWith("pre", "prefix"));
        EXPECT_EQ("abcdef", ConcatStrings("abc", "def"));
        EXPECT_EQ("abcdef", ConcatStrings(std::string("abc"), "def"));
    }

    TEST(StringHashTest, MurmurHash2AValues)
    {
        struct Case
        {
            const char* text;
            uint32_t seed;
            uint32_t expected;
        };
        const Case cases[] = {
            {"", 0, 0x0},
            {"a", 0, 0x803888b},
            {"ab", 1, 0x4a6470b5},
            {"abc", 0x9747b28c, 0x4e0e2aa7},
            {"abcd", 0, 0x5c193c47},
            {"_MainTex", 0, 0x13b51c76},
            {"hello world", 42, 0x8dd4ce78},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, GetStringHash(c.text, strlen(c.text), c.seed)) << c.text;
    }

    TEST(StringHashTest, MurmurHash64AValues)
    {
        const unsigned char cell[12] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
        struct Case
        {
            const void* bytes;
            size_t length;
            uint64_t seed;
            uint64_t expected;
        };
        const Case cases[] = {
            {"", 0, 0, 0x0ull},
            {"a", 1, 0, 0x071717d2d36b6b11ull},
            {"hello world", 11, 0x1234, 0x45bdb14ed628cadeull},
            {cell, 12, 0xDEADBEEF186726FEull, 0xb751efecce2703a6ull},
            {"0123456789abcdef", 16, 1, 0x80b0ccb48691679eull},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, MurmurHash64A(c.bytes, c.length, c.seed)) << c.length;
    }
}
