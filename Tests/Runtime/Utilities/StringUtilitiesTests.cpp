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
