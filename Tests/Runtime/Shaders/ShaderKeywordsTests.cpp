/*
 * Checks the table that gives each shader keyword name an index, and the 64-bit set that those
 * indices switch on and off. The table is shared by the whole process, so the fixture empties it
 * before and after each test.
 */
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    class ShaderKeywords : public ::testing::Test
    {
    protected:
        void SetUp() override { CleanupShaderKeywords(); }
        void TearDown() override { CleanupShaderKeywords(); }
    };
}

TEST_F(ShaderKeywords, BuiltinsComeFirstThenNamesInTheOrderAsked)
{
    struct Case
    {
        const char* name;
        int index;
    };
    // Order matters: each unknown name takes the next free index after the built-ins 0 to 18, and
    // a repeated name gets its old one.
    const Case cases[] = {
        {"SPOT", 0}, {"POINT_COOKIE", 4}, {"SHADOWS_NATIVE", 11}, {"HDR_LIGHT_PREPASS_ON", 18},
        {"MY_FIRST", 19}, {"spot", 20}, {"MY_FIRST", 19}, {"", 21}, {"SPOT", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetShaderKeywordIndex(c.name), c.index) << c.name;
}

TEST_F(ShaderKeywords, PastSixtyFourNamesEveryNewOneAnswersSixtyFourAndIsNotStored)
{
    for (int i = 19; i < 64; ++i)
        ASSERT_EQ(GetShaderKeywordIndex(("K" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(GetShaderKeywordIndex("K64"), 64);
    EXPECT_EQ(GetShaderKeywordIndex("K65"), 64);
    EXPECT_EQ(GetShaderKeywordIndex("K64"), 64);
    EXPECT_EQ(GetShaderKeywordIndex("K63"), 63);

    ShaderKeywordSet set;
    // The overflow index is ignored by the set, so it cannot alias a real keyword's bit.
    set.Enable(64);
    EXPECT_EQ(set.GetMask(), 0u);

    // A clean-up starts over with the built-ins.
    CleanupShaderKeywords();
    EXPECT_EQ(GetShaderKeywordIndex("K64"), 19);
    EXPECT_EQ(GetShaderKeywordIndex("DIRLIGHTMAP_ON"), 15);
}

TEST(ShaderKeywordSet, BitsSplitOverTwoWords)
{
    ShaderKeywordSet set;
    for (int index : {0, 31, 32, 63})
        set.Enable(index);
    // Indices 0 and 31 fill the ends of the low word, 32 and 63 those of the high word.
    EXPECT_EQ(set.low, 0x80000001u);
    EXPECT_EQ(set.high, 0x80000001u);
    EXPECT_TRUE(set.IsEnabled(32));
    EXPECT_FALSE(set.IsEnabled(33));
    EXPECT_FALSE(set.IsEnabled(-1));

    set.Disable(31);
    set.Disable(63);
    set.Disable(70);
    EXPECT_EQ(set.GetMask(), 0x0000000100000001ull);

    ShaderKeywordSet other;
    other.Enable(5);
    const ShaderKeywordSet saved = set;
    set.Union(other);
    // Bit 0 was set already and bit 5 joins it: 0x01 | 0x20.
    EXPECT_EQ(set.low, 0x21u);
    set = saved;
    EXPECT_EQ(set, saved);
    set.Clear();
    EXPECT_EQ(set.GetMask(), 0u);
}
