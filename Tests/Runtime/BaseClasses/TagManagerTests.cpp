/*
 * Checks that the tag manager numbers tags, names layers and places sorting layers as expected
 * after loading stored data, and that it writes them back. Tests fill a plain struct, encode it to
 * bytes and load those bytes into a live manager; for the way back they decode the manager's
 * output into the same struct. The lookup functions take no manager argument, so the fixture makes
 * a new manager and puts it in the manager context before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    struct StoredTagManager
    {
        std::vector<std::string> tags;
        // The names are stored without a count, so the vector needs its 32 elements before Decode
        // loops over it. An empty one would read no layer and the sorting layers would start at
        // the wrong byte.
        std::vector<std::string> layers = std::vector<std::string>(32);
        std::vector<SortingLayerEntry> sortingLayers;
    };

    // Lays out the fields in the order the manager reads them: counted tags, 32 bare layer names,
    // counted sorting layers, then alignment. Decode must follow the same order.
    dynamic_array<uint8_t> Encode(StoredTagManager& stored)
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteToBufferWith(buffer, 0, [&](BinaryWriteTransfer& transfer) {
            transfer.Transfer(stored.tags, "tags");
            for (std::string& layer : stored.layers)
                transfer.Transfer(layer, "layer");
            transfer.Transfer(stored.sortingLayers, "m_SortingLayers");
            transfer.Align();
        });
        return buffer;
    }

    StoredTagManager Decode(const dynamic_array<uint8_t>& buffer)
    {
        StoredTagManager stored;
        ReadFromBufferWith(buffer, 0, [&](BinaryReadTransfer& transfer) {
            transfer.Transfer(stored.tags, "tags");
            for (std::string& layer : stored.layers)
                transfer.Transfer(layer, "layer");
            transfer.Transfer(stored.sortingLayers, "m_SortingLayers");
            transfer.Align();
        });
        return stored;
    }

    SortingLayerEntry Layer(const char* name, uint32_t userID, uint32_t uniqueID)
    {
        SortingLayerEntry entry;
        entry.name = name;
        entry.userID = userID;
        entry.uniqueID = uniqueID;
        return entry;
    }

    class TagManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureObjectModel();
            InitializeManagerContextClassIDs();
            manager = NerraTest::NewObject<TagManager>(kMemManager);
            SetManagerInContext(ManagerContext::kTagManager, manager);
        }
        void TearDown() override { DeleteObject(manager); }

        // Each call replaces the tags and sorting layers of the call before, so one test can load
        // several cases into the same manager.
        void Read(StoredTagManager& stored) { ReadObjectFromBuffer(*manager, Encode(stored)); }

        TagManager* manager = nullptr;
    };
}

TEST_F(TagManagerTest, UserTagsAreNumberedFromTwentyThousandAndWrittenBackWithOneTrailingEmptyName)
{
    struct Case
    {
        std::vector<std::string> stored;
        std::vector<std::string> written;
    };
    // The trailing empty name is added just when it is missing: three stored names come back as
    // three, two come back as three, and none comes back as one.
    const Case cases[] = {
        { { "Enemy", "Pickup", "" }, { "Enemy", "Pickup", "" } },
        { { "Enemy", "Pickup" }, { "Enemy", "Pickup", "" } },
        { {}, { "" } },
    };
    for (const Case& c : cases)
    {
        StoredTagManager stored;
        stored.tags = c.stored;
        Read(stored);
        for (size_t i = 0; i < c.stored.size(); ++i)
        {
            // An empty name still takes a number but cannot be looked up by name. In the first
            // case the numbers are 20000, 20001 and 20002, and the last gives back an empty
            // string.
            if (!c.stored[i].empty())
            {
                EXPECT_EQ(StringToTag(c.stored[i]), int(20000 + i));
            }
            EXPECT_EQ(TagToString(uint32_t(20000 + i)), c.stored[i]);
        }
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteObjectToBuffer(*manager, buffer);
        EXPECT_EQ(Decode(buffer).tags, c.written);
    }
    // Built-in tags are still there after a load without user tags. An unknown number gives an
    // empty name, and an unknown name gives -1.
    EXPECT_EQ(StringToTag("MainCamera"), 5);
    EXPECT_EQ(TagToString(6), "Player");
    EXPECT_EQ(TagToString(12345), "");
    EXPECT_EQ(StringToTag("Nothing"), -1);
}

TEST_F(TagManagerTest, BuiltinLayerNamesAlwaysWinAndDuplicatesAreLogged)
{
    StoredTagManager stored;
    stored.layers[0] = "Renamed";
    // Water is already the built-in layer 4. Slot 8 keeps the name when asked by index, but the
    // name goes on mapping to 4.
    stored.layers[8] = "Water";
    stored.layers[9] = "Enemies";
    NerraTest::LogCapture log;
    Read(stored);
    EXPECT_TRUE(log.Has(LogType_Log, "Default GameObject BitMask: Water already registered"));
    // Counted before the lookup of layer 32 further down, which logs the one error this test
    // expects.
    EXPECT_EQ(log.Count(LogType_Error), 0u);
    EXPECT_EQ(LayerToString(0), "Default");
    EXPECT_EQ(LayerToString(8), "Water");
    EXPECT_EQ(LayerNameToIndex("Water"), 4);
    EXPECT_EQ(LayerNameToIndex("Enemies"), 9);
    EXPECT_EQ(LayerNameToIndex("Renamed"), -1);
    EXPECT_EQ(LayerNameToIndex(""), -1) << "the unnamed layers";
    EXPECT_EQ(LayerToString(32), "");
    EXPECT_TRUE(log.HasError("Layer index out of bounds"));
}

TEST_F(TagManagerTest, SortingLayersGainADefaultAndValuesAreRelativeToIt)
{
    StoredTagManager stored;
    stored.sortingLayers = { Layer("A", 5, 11), Layer("B", 7, 13) };
    Read(stored);
    // Neither stored entry is the default, so one is put in front and two layers become three.
    ASSERT_EQ(manager->GetSortingLayers().size(), 3u);
    EXPECT_EQ(manager->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(manager->GetDefaultSortingLayerIndex(), 0);

    // Here the default is stored in the middle, so none is added and it keeps position 1.
    stored.sortingLayers = { Layer("A", 5, 11), Layer("Default", 0, 0), Layer("B", 7, 13) };
    Read(stored);
    EXPECT_EQ(manager->GetDefaultSortingLayerIndex(), 1);
    // Lookup goes by uniqueID and gives the distance from the default: B at position 2 gives 2 - 1
    // = 1, and A at position 0 gives -1. The unknown ID 99 gives 0, just like the default itself.
    EXPECT_EQ(TagManager::GetSortingLayerIndexFromID(13), 1);
    EXPECT_EQ(TagManager::GetSortingLayerIndexFromID(11), -1);
    EXPECT_EQ(TagManager::GetSortingLayerIndexFromID(0), 0);
    EXPECT_EQ(TagManager::GetSortingLayerIndexFromID(99), 0);

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(*manager, buffer);
    const StoredTagManager written = Decode(buffer);
    ASSERT_EQ(written.sortingLayers.size(), 3u);
    EXPECT_EQ(written.sortingLayers[2].name, "B");
    EXPECT_EQ(written.sortingLayers[2].uniqueID, 13u);
    // No layer names were stored, yet the built-in name is written out in its slot.
    EXPECT_EQ(written.layers[4], "Water");
}

TEST_F(TagManagerTest, DuplicateRegistrationsKeepTheFirst)
{
    RegisterDefaultTagsAndLayerMasks();
    EXPECT_EQ(StringToTag("Untagged"), 0);
    NerraTest::LogCapture log;
    // Tag 5 is taken by MainCamera, so the new name is turned down with a log line and the first
    // one stays.
    RegisterTag(5, "Other");
    EXPECT_TRUE(log.Has(LogType_Log, "Default GameObject Tag for name: Other already registered"));
    EXPECT_EQ(TagToString(5), "MainCamera");
}
