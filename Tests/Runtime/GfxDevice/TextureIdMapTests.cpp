/*
 * Tests the counter that hands out texture IDs and the global map from those IDs to GL texture
 * names. An ID has no GL name until UpdateTexture gives it one, and a query for an unknown ID
 * answers 0. The map outlives each test, so tests remove what they add.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

using namespace Nerra;

TEST(TextureIdMap, IDsCountUpFromTenAndDifferAcrossThreads)
{
    const TextureID first = CreateNewTextureID();
    EXPECT_GE(first.m_ID, 11u);
    EXPECT_EQ(CreateNewTextureID().m_ID, first.m_ID + 1);

    const int kPerThread = 2000;
    std::vector<uint32_t> a, b;
    // Each thread fills its own vector, so only the ID counter is shared.
    auto make = [&](std::vector<uint32_t>& out) {
        for (int i = 0; i < kPerThread; ++i)
            out.push_back(CreateNewTextureID().m_ID);
    };
    std::thread ta(make, std::ref(a)), tb(make, std::ref(b));
    ta.join();
    tb.join();
    std::set<uint32_t> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    // A set drops duplicates, so the full 4000 means no ID was given out twice.
    EXPECT_EQ(all.size(), size_t(2 * kPerThread));
    EXPECT_GT(*all.begin(), first.m_ID + 1);
}

TEST(TextureIdMap, RegisterOverwriteEraseAndRegisterAgain)
{
    TextureIdMap::Initialize();
    const TextureID id = CreateNewTextureID();
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(id), 0u);
    // Only the change in size is checked, as the map may hold other entries.
    const size_t before = TextureIdMap::Size();

    TextureIdMap::UpdateTexture(id, 7);
    TextureIdMap::UpdateTexture(id, 9);
    EXPECT_EQ(TextureIdMap::Size(), before + 1);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(id), 9u);

    TextureIdMap::RemoveTexture(id);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(id), 0u);
    EXPECT_EQ(TextureIdMap::Size(), before);
    TextureIdMap::UpdateTexture(id, 12);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(id), 12u);
    TextureIdMap::RemoveTexture(id);
}

TEST(TextureIdMap, ReservedKeysAnswerNoTexture)
{
    TextureIdMap::Initialize();
    for (uint32_t reserved : {0xFFFFFFFFu, 0xFFFFFFFEu})
    {
        const TextureID id(reserved);
        // These two keys cannot be stored: updating and removing them must do nothing harmful.
        TextureIdMap::UpdateTexture(id, 5);
        EXPECT_EQ(TextureIdMap::QueryNativeTexture(id), 0u);
        TextureIdMap::RemoveTexture(id);
    }
}

TEST(TextureIdMap, ManyIDsStayFindableWhileTheMapGrows)
{
    TextureIdMap::Initialize();
    std::vector<TextureID> ids;
    for (uint32_t i = 0; i < 1000; ++i)
    {
        ids.push_back(CreateNewTextureID());
        TextureIdMap::UpdateTexture(ids.back(), 1000 + i);
    }
    for (uint32_t i = 0; i < ids.size(); i += 2)
        TextureIdMap::RemoveTexture(ids[i]);
    // Even entries were removed, odd ones remain: index 3 answers 1003, index 4 answers 0.
    for (uint32_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(TextureIdMap::QueryNativeTexture(ids[i]), i % 2 ? 1000 + i : 0u);
    for (TextureID id : ids)
        TextureIdMap::RemoveTexture(id);
}
