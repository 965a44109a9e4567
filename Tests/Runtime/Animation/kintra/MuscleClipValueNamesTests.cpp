/*
 * Checks the table of muscle value names, the hash index over it and the lookup from a name's
 * CRC32 back to its value. The fixture fills the CRC table and then the names once for the whole
 * suite, and the tests share that global state. Together they establish that names are distinct,
 * that hashes are sorted without collisions and that the lookup inverts the naming.
 */
#include "Runtime/Animation/kintra/MuscleClipValueNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Runtime/Utilities/CRC32.h"

using namespace kintra;

namespace
{
    class KintraMuscleClipValueNames : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            // The CRC table comes first because the value index is made of CRC32 hashes of the
            // names.
            InitializeCRC32Table();
            InitializeMuscleClipValueNames();
        }
    };
}

TEST_F(KintraMuscleClipValueNames, NamesInValueOrder)
{
    struct Case
    {
        int value;
        const char* name;
    };
    // The cases sit mostly at the edges of groups, where a shifted table would show. Each position
    // and rotation pair takes seven values (0 to 6, 7 to 13, and so on), and each hand's fingers
    // take twenty: 94 to 113 and 114 to 133.
    const Case cases[] = {
        {0, "MotionT.x"}, {6, "MotionQ.w"}, {7, "RootT.x"}, {13, "RootQ.w"}, {14, "LeftFootT.x"}, {20, "LeftFootQ.w"},
        {21, "RightFootT.x"}, {28, "LeftHandT.x"}, {41, "RightHandQ.w"}, {42, "Spine Front-Back"},
        {93, "Right Hand In-Out"}, {94, "LeftHand.Thumb.1 Stretched"}, {95, "LeftHand.Thumb.Spread"},
        {98, "LeftHand.Index.1 Stretched"}, {113, "LeftHand.Little.3 Stretched"}, {114, "RightHand.Thumb.1 Stretched"},
        {133, "RightHand.Little.3 Stretched"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetMuscleClipValueName(c.value), c.name) << c.value;

    // Pins the longest name at 28 characters, without the terminator, so a longer name fails here.
    size_t longest = 0;
    std::set<std::string> distinct;
    for (int i = 0; i < kMuscleClipValueCount; ++i)
    {
        const size_t length = std::strlen(GetMuscleClipValueName(i));
        EXPECT_GT(length, 0u) << i;
        longest = std::max(longest, length);
        distinct.insert(GetMuscleClipValueName(i));
    }
    EXPECT_EQ(longest, 28u);
    EXPECT_EQ(std::strlen("Right Upper Leg Twist In-Out"), 28u);
    EXPECT_EQ(distinct.size(), size_t(kMuscleClipValueCount));
}

TEST_F(KintraMuscleClipValueNames, HashIndexIsASortedPermutation)
{
    const MuscleClipValueHash* index = GetMuscleClipValueHashIndex();
    std::set<int32_t> values;
    for (int i = 0; i < kMuscleClipValueCount; ++i)
    {
        // These two stop the test on failure, because the value is used next to fetch a name and
        // must be in range.
        ASSERT_GE(index[i].m_Value, 0);
        ASSERT_LT(index[i].m_Value, kMuscleClipValueCount);
        values.insert(index[i].m_Value);
        EXPECT_EQ(index[i].m_Hash, ComputeCRC32(GetMuscleClipValueName(index[i].m_Value)));
        if (i > 0)
        {
            // Strictly less, not just sorted: two names with an equal hash would make the lookup
            // ambiguous.
            EXPECT_LT(index[i - 1].m_Hash, index[i].m_Hash) << i;
        }
    }
    // As many distinct values as entries, all in range, means each value appears exactly once.
    EXPECT_EQ(values.size(), size_t(kMuscleClipValueCount));
}

TEST_F(KintraMuscleClipValueNames, FindByNameHash)
{
    for (int i = 0; i < kMuscleClipValueCount; ++i)
        EXPECT_EQ(FindMuscleClipValue(ComputeCRC32(GetMuscleClipValueName(i))), i) << i;
    EXPECT_EQ(FindMuscleClipValue(ComputeCRC32("Spine Front-Back")), 42);
    // A name that is not in the table gives -1, not the nearest entry.
    EXPECT_EQ(FindMuscleClipValue(ComputeCRC32("Tail Wag")), -1);

    // A second initialisation rebuilds the same contents.
    MuscleClipValueHash before[kMuscleClipValueCount];
    // Copied rather than kept as a pointer, so that the comparison is against the contents from
    // before the rebuild.
    std::memcpy(before, GetMuscleClipValueHashIndex(), sizeof(before));
    InitializeMuscleClipValueNames();
    EXPECT_EQ(std::memcmp(before, GetMuscleClipValueHashIndex(), sizeof(before)), 0);
    EXPECT_STREQ(GetMuscleClipValueName(133), "RightHand.Little.3 Stretched");
}
