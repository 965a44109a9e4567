/*
 * Checks that GetShaderTag numbers texts from 0 and that GetShaderTagName gives the text back. The
 * table outlives a test, so it is emptied before and after.
 */
#include "Runtime/Shaders/Prismal/ShaderTag.h"

#include <gtest/gtest.h>

#include <string>

using namespace Prismal;

TEST(ShaderTag, TextsInternWithoutLetterCaseInTheOrderFirstSeen)
{
    CleanupShaderTags();
    EXPECT_EQ(GetShaderTag("Queue"), 0);
    EXPECT_EQ(GetShaderTag("QUEUE"), 0);
    EXPECT_EQ(GetShaderTag("queue"), 0);
    EXPECT_EQ(GetShaderTag("True"), 1);
    EXPECT_EQ(GetShaderTag("true"), 1);
    EXPECT_EQ(GetShaderTag("Queue2"), 2);
    // Empty text takes a number too, which makes 4 the first unused one.
    EXPECT_EQ(GetShaderTag(""), 3);
    // The first spelling is the one kept.
    EXPECT_STREQ(GetShaderTagName(0), "Queue");
    EXPECT_STREQ(GetShaderTagName(2), "Queue2");
    EXPECT_STREQ(GetShaderTagName(4), "<unknown tag>");
    EXPECT_STREQ(GetShaderTagName(-1), "<unknown tag>");

    CleanupShaderTags();
    EXPECT_STREQ(GetShaderTagName(0), "<unknown tag>");
    EXPECT_EQ(GetShaderTag("LIGHTMODE"), 0);
    CleanupShaderTags();
}
