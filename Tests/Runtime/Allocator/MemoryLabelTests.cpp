/*
 * Checks for a sample of labels that the numeric identifier and the printed name agree, and that
 * identifiers outside the table are named Custom.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryLabels.h"

TEST(MemoryLabels, NamesFollowTheConstantTable)
{
    const struct { MemoryLabel label; int id; const char* name; } cases[] = {
        { kMemDefault, 0, "Default" }, { kMemNewDelete, 2, "NewDelete" }, { kMemTexture, 13, "Texture" },
        { kMemIO2, 31, "IO2" }, { kMemTempOverflow, 44, "TempOverflow" }, { kMemStaticString, 56, "StaticString" },
        { kMemDynamicArray, 57, "DynamicArray" }, { kMemTempAlloc, 78, "TempAlloc" }, { kMemWinRTTLS, 85, "WinRTTLS" },
        { kMemUI, 86, "UI" }, { MemoryLabel(87), 87, "Custom" }, { MemoryLabel(90), 90, "Custom" }, { MemoryLabel(-1), -1, "Custom" },
    };
    // The count of 87 makes 86 the last named label; 87, 90 and -1 probe both sides of that range.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.id, c.label.identifier);
        EXPECT_STREQ(c.name, GetMemoryLabelName(c.label));
    }
    EXPECT_EQ(87, kMemLabelCount);
}
