/*
 * Checks NavMeshLayers, a table of 32 navigation layers that each hold a name, a cost and an edit
 * type. The tests cover what Reset restores, how a bad index is answered, how the edit type of an
 * entry shapes its type tree flags, and the byte layout written by the serializer. The last test
 * finds the object through its manager slot and makes one by class id. Apart from the registration
 * test, they call Reset first, so that later checks start from known built-in values.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using NerraTest::LogCapture;
using NerraTest::MakeObject;
using NerraTest::ObjectPtr;

// Names are restored for the built-in layers 0 to 2 only, while costs are restored for user layers
// as well. Layer 7 therefore keeps "Water" but its cost drops from 9 back to 1, and "Renamed" on
// layer 0 is overwritten.
TEST(NavMeshLayers, ResetSetsBuiltInLayersAndKeepsUserNames)
{
    ObjectPtr<NavMeshLayers> layers = MakeObject<NavMeshLayers>();
    layers->GetLayer(7).name = "Water";
    layers->GetLayer(7).cost = 9.0f;
    layers->GetLayer(0).name = "Renamed";
    layers->Reset();
    struct Case
    {
        int index;
        const char* name;
        float cost;
        // A bit mask: 1 lets the name be edited and 2 lets the cost be edited. User layers have 3
        // for both, "Default" and "Jump" have 2 for the cost alone, and "Not Walkable" has 0.
        int editType;
    } cases[] = {
        {0, "Default", 1.0f, 2},
        {1, "Not Walkable", 1.0f, 0},
        {2, "Jump", 2.0f, 2},
        {3, "", 1.0f, 3},
        {7, "Water", 1.0f, 3},
        {31, "", 1.0f, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(layers->GetLayer(c.index).name, c.name);
        EXPECT_EQ(layers->GetLayer(c.index).editType, c.editType);
        EXPECT_EQ(layers->GetLayerCost(c.index), c.cost);
    }
}

TEST(NavMeshLayers, CostOutsideTheLayersLogsAndAnswersZero)
{
    ObjectPtr<NavMeshLayers> layers = MakeObject<NavMeshLayers>();
    layers->Reset();
    // The valid range is 0 to 31, so 32 is the first index past the end and -1 covers the negative
    // side.
    for (int index : {32, 33, -1})
    {
        SCOPED_TRACE(index);
        LogCapture log;
        EXPECT_EQ(layers->GetLayerCost(index), 0.0f);
        EXPECT_TRUE(log.HasError("Index out of bounds"));
    }
    // A fresh capture shows that the last valid index, 31, is answered without any message.
    LogCapture log;
    EXPECT_EQ(layers->GetLayerCost(31), 1.0f);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(NavMeshLayers, TypeTreeNamesEntriesAndMarksFixedFields)
{
    ObjectPtr<NavMeshLayers> layers = MakeObject<NavMeshLayers>();
    layers->Reset();
    // Index 8 is user layer 5, because three built-in layers come first. The change has to precede
    // GenerateTypeTree, which derives the flags from the current values of this object.
    layers->GetLayer(3 + 5).editType = 1;
    TypeTree tree;
    GenerateTypeTree(*layers, tree);
    EXPECT_EQ(std::string(tree.typeName.c_str()), "NavMeshLayers");
    // Stops the test on a wrong count, since the loop below advances the iterator 32 times without
    // checking for the end.
    ASSERT_EQ(tree.children.size(), 32u);
    auto entryIt = tree.children.begin();
    for (int i = 0; i < 32; ++i, ++entryIt)
    {
        const std::string label = i < 3 ? FormatString("Built-in Layer %d", i) : FormatString("User Layer %d", i - 3);
        SCOPED_TRACE(label);
        const TypeTree& entry = *entryIt;
        EXPECT_EQ(std::string(entry.fieldName.c_str()), label);
        EXPECT_EQ(std::string(entry.typeName.c_str()), "NavMeshLayerData");
        ASSERT_EQ(entry.children.size(), 3u);
        const int editType = layers->GetLayer(i).editType;
        auto field = entry.children.begin();
        EXPECT_EQ(std::string(field->fieldName.c_str()), "name");
        // Flag 0x10 marks a field as not editable, so it is set exactly when the matching bit of
        // the edit type is clear.
        EXPECT_EQ(field->metaFlags & 0x10u, (editType & 1) ? 0u : 0x10u);
        ++field;
        EXPECT_EQ(std::string(field->fieldName.c_str()), "cost");
        EXPECT_EQ(field->metaFlags & 0x10u, (editType & 2) ? 0u : 0x10u);
        ++field;
        EXPECT_EQ(std::string(field->fieldName.c_str()), "editType");
        EXPECT_EQ(field->metaFlags & 0x11u, 0x11u);
    }
    // Golden form of user layer 5 (edit type 1): the name is editable, the cost is not.
    const TypeTree* user5 = FindFieldByPath(tree, "User Layer 5");
    ASSERT_NE(user5, nullptr);
    // The root has index 0 and an entry takes 7 nodes: itself, the name with its three array
    // nodes, the cost and the edit type. Entry 8 therefore starts at 1 + 8 * 7 = 57.
    EXPECT_EQ(TypeTreeToString(*user5),
              "NavMeshLayerData User Layer 5 // ByteSize{-1}, Index{57}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
              "  string name // ByteSize{-1}, Index{58}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
              "    Array Array // ByteSize{-1}, Index{59}, IsArray{1}, Version{1}, MetaFlag{4001}\n"
              "      int size // ByteSize{4}, Index{60}, IsArray{0}, Version{1}, MetaFlag{1}\n"
              "      char data // ByteSize{1}, Index{61}, IsArray{0}, Version{1}, MetaFlag{1}\n"
              "  float cost // ByteSize{4}, Index{62}, IsArray{0}, Version{1}, MetaFlag{10}\n"
              "  int editType // ByteSize{4}, Index{63}, IsArray{0}, Version{1}, MetaFlag{11}\n");
    EXPECT_EQ(FindFieldByPath(tree, "User Layer 5.name")->metaFlags & 0x10u, 0u);
    EXPECT_EQ(FindFieldByPath(tree, "User Layer 5.cost")->metaFlags & 0x10u, 0x10u);
    EXPECT_EQ(std::string(FindFieldByPath(tree, "User Layer 5.name")->typeName.c_str()), "string");
    EXPECT_EQ(FindFieldByPath(tree, "User Layer 5.name.Array.data")->byteSize, 1);
    EXPECT_EQ(FindFieldByPath(tree, "User Layer 5.cost")->byteSize, 4);
    EXPECT_EQ(FindFieldByPath(tree, "User Layer 5.editType")->byteSize, 4);
    EXPECT_NE(FindFieldByPath(tree, "User Layer 5.name.Array")->metaFlags & kAlignBytesFlag, 0u);
    // Built-in layer 1 can edit nothing.
    EXPECT_EQ(FindFieldByPath(tree, "Built-in Layer 1.name")->metaFlags & 0x10u, 0x10u);
    EXPECT_EQ(FindFieldByPath(tree, "Built-in Layer 1.cost")->metaFlags & 0x10u, 0x10u);
}

TEST(NavMeshLayers, BinaryFormIsStringAlignCostEditTypeAndRoundTrips)
{
    ObjectPtr<NavMeshLayers> layers = MakeObject<NavMeshLayers>();
    layers->Reset();
    layers->GetLayer(4).name = "Road";
    layers->GetLayer(4).cost = 0.5f;
    dynamic_array<uint8_t> bytes;
    // The entries are written in index order, so the bytes checked below belong to layer 0.
    WriteObjectToBuffer(*layers, bytes);
    // "Default": 4 + 7 padded to 12, cost, edit type.
    ASSERT_GE(bytes.size(), 20u);
    int32_t length = 0;
    std::memcpy(&length, &bytes[0], 4);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4]), 7), "Default");
    float cost = 0;
    int32_t editType = 0;
    std::memcpy(&cost, &bytes[12], 4);
    std::memcpy(&editType, &bytes[16], 4);
    EXPECT_EQ(cost, 1.0f);
    EXPECT_EQ(editType, 2);

    ObjectPtr<NavMeshLayers> loaded = MakeObject<NavMeshLayers>();
    ReadObjectFromBuffer(*loaded, bytes);
    EXPECT_EQ(loaded->GetLayer(4).name, "Road");
    EXPECT_EQ(loaded->GetLayerCost(4), 0.5f);
    EXPECT_EQ(loaded->GetLayerCost(2), 2.0f);
    dynamic_array<uint8_t> again;
    WriteObjectToBuffer(*loaded, again);
    // The sizes must match first, because memcmp reads the same number of bytes from both buffers.
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(&again[0], &bytes[0], bytes.size()), 0);
}

TEST(NavMeshLayers, FoundThroughItsManagerSlotAndRegistered)
{
    ObjectPtr<NavMeshLayers> layers = MakeObject<NavMeshLayers>();
    EXPECT_EQ(GetNavMeshLayers(), nullptr);
    SetManagerInContext(ManagerContext::kNavMeshLayers, layers.get());
    EXPECT_EQ(GetNavMeshLayers(), layers.get());
    // The slot holds a plain pointer, so it is emptied before the object goes away at the end of
    // the test.
    SetManagerInContext(ManagerContext::kNavMeshLayers, nullptr);
    EXPECT_NE(Object::FindClassRecord(ClassID::NavMeshLayers), nullptr);
    Object* produced = Object::Produce(ClassID::NavMeshLayers, 0, kMemBaseObject, 0);
    ASSERT_NE(produced, nullptr);
    EXPECT_EQ(produced->GetClassID(), ClassID::NavMeshLayers);
    // Produce returns a raw pointer that no ObjectPtr owns, so the test has to delete it.
    DeleteObject(produced);
}
