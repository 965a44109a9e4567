/*
 * Holds the named id table to the standard CRC-32 by recomputing ids with zlib, an independent
 * implementation. One test checks ids, names at fixed positions and uniqueness; the other has
 * several threads fetch the table at once.
 */
#include "Runtime/Animation/kintra/NamedIds.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

using namespace kintra;

namespace
{
    // The inner call with a null buffer returns zlib's starting value. The hash covers the
    // characters without the terminator.
    uint32_t ZlibCRC(const char* text)
    {
        return uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
    }
}

TEST(KintraNamedIds, IdsAreTheStandardCRCOfTheNames)
{
    InitCrc32Table();
    EXPECT_EQ(GetNamedId(kGravityWeightNamedId), ZlibCRC("GravityWeight"));
    EXPECT_EQ(GetNamedId(0), ZlibCRC("T"));
    const NamedId* table = GetNamedIdTable();
    EXPECT_STREQ(table[43].m_Name, "GravityWeight");
    EXPECT_STREQ(table[67].m_Name, "LeftFoot.WeightT");
    EXPECT_EQ(table[67].m_ID, ZlibCRC("LeftFoot.WeightT"));
    EXPECT_STREQ(table[102].m_Name, "DynamicCurve");
    std::set<uint32_t> distinct;
    for (int i = 0; i < kNamedIdCount; ++i)
    {
        EXPECT_EQ(table[i].m_ID, ZlibCRC(table[i].m_Name)) << i;
        distinct.insert(table[i].m_ID);
    }
    // Equal sizes mean no two names share an id.
    EXPECT_EQ(distinct.size(), size_t(kNamedIdCount));
}

// Several threads asking at once, possibly first: one table, every entry filled, for all of them.
TEST(KintraNamedIds, ConcurrentCallersShareOneFilledTable)
{
    // Sized before the threads start, so each thread writes only its own slot and needs no lock.
    std::vector<const NamedId*> seen(4, nullptr);
    std::vector<int> filled(4, 0);
    std::vector<std::thread> threads;
    // The thread number is captured by value, because the loop changes t while threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &seen, &filled] {
            const NamedId* table = GetNamedIdTable();
            seen[t] = table;
            // Adds 1 per correct entry. The null test comes first and keeps an unfilled name out
            // of the hash.
            for (int i = 0; i < kNamedIdCount; ++i)
                filled[t] += table[i].m_Name != nullptr && table[i].m_ID == ZlibCRC(table[i].m_Name);
        });
    // Results may be read only after every thread has been joined.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ(seen[t], seen[0]);
        EXPECT_EQ(filled[t], kNamedIdCount);
    }
}
