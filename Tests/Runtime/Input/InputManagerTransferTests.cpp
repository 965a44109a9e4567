/*
 * Checks the stored form of the input axes, where keys are written as names and not as codes. One
 * test changes two axes, writes the manager to a buffer and reads it into a second manager; the
 * other builds the type tree and walks it with the helpers to compare field names, order and
 * flags. A change to the names or order of the fields changes the stored layout and shows up here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Input/KeyNames.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Runtime/Input/InputTestSupport.h"

namespace
{
    // Searches depth first, a node before its children, and returns the first match or null. The
    // result points into the tree and is valid only as long as the tree is.
    const TypeTree* FindNode(const TypeTree& tree, const std::string& name)
    {
        if (tree.fieldName == name.c_str())
            return &tree;
        for (const TypeTree& child : tree.children)
        {
            if (const TypeTree* found = FindNode(child, name))
                return found;
        }
        return nullptr;
    }

    // Lists a node before its children, which makes the result follow the stored order.
    void CollectNames(const TypeTree& tree, std::vector<std::string>& names)
    {
        names.push_back(tree.fieldName.c_str());
        for (const TypeTree& child : tree.children)
            CollectNames(child, names);
    }

    typedef InputManagerFixture InputManagerTransferTest;
}

TEST_F(InputManagerTransferTest, AxesAreStoredWithButtonNamesAndReadBackAsCodes)
{
    std::vector<InputAxis>& axes = input->GetAxes();
    // Keeps the built-in "Horizontal" and "Vertical", so fields not set below still hold their
    // defaults.
    axes.resize(2);
    axes[0].positiveButton = KeyNameToKeyCode("joystick 3 button 7");
    axes[0].altNegativeButton = 37; // no name: stored empty, read back as 0
    axes[0].gravity = 2.5f;
    axes[0].invert = true;
    axes[0].type = InputAxis::kJoystickAxis;
    axes[0].axis = 4;
    axes[0].joyNum = 3;
    axes[0].descriptiveName = "Steer";

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(*input, buffer);
    // A new manager starts with the 15 built-in axes, so finding 2 after the read shows that the
    // list is replaced, not extended.
    InputManager* copy = NerraTest::NewObject<InputManager>(kMemManager);
    ReadObjectFromBuffer(*copy, buffer);

    const std::vector<InputAxis>& read = copy->GetAxes();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].m_Name, "Horizontal");
    EXPECT_EQ(read[0].descriptiveName, "Steer");
    // Joystick 3 starts at code 390, and button 7 makes 397.
    EXPECT_EQ(read[0].positiveButton, 397);
    EXPECT_EQ(read[0].negativeButton, KeyNameToKeyCode("left"));
    EXPECT_EQ(read[0].altPositiveButton, 'd');
    EXPECT_EQ(read[0].altNegativeButton, 0);
    EXPECT_EQ(read[0].gravity, 2.5f);
    EXPECT_TRUE(read[0].invert);
    EXPECT_TRUE(read[0].snap);
    EXPECT_EQ(read[0].type, 2);
    EXPECT_EQ(read[0].axis, 4);
    EXPECT_EQ(read[0].joyNum, 3);
    EXPECT_EQ(read[1].m_Name, "Vertical");
    // The copy was not put into a manager slot, so the fixture's TearDown does not delete it.
    DeleteObject(copy);
}

TEST_F(InputManagerTransferTest, TypeTreeNamesTheAxisFieldsInStoredOrder)
{
    TypeTree tree;
    GenerateTypeTree(*input, tree);
    const TypeTree* axes = FindNode(tree, "m_Axes");
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->typeName, "vector");
    EXPECT_NE(axes->metaFlags & 0x800u, 0u);
    std::vector<std::string> names;
    CollectNames(*axes, names);
    std::vector<std::string> fields;
    const std::vector<std::string> expected = { "m_Name", "descriptiveName", "descriptiveNegativeName",
        "negativeButton", "positiveButton", "altNegativeButton", "altPositiveButton", "gravity", "dead",
        "sensitivity", "snap", "invert", "type", "axis", "joyNum" };
    // The walk also meets nodes inside the vector and the strings, so only known names are kept.
    // Repeats are kept too, and a field stored twice fails the comparison.
    for (const std::string& name : names)
    {
        for (const std::string& field : expected)
        {
            if (name == field)
                fields.push_back(name);
        }
    }
    EXPECT_EQ(fields, expected);
    const TypeTree* positive = FindNode(*axes, "positiveButton");
    ASSERT_NE(positive, nullptr);
    // The button is an int in memory but stored as text.
    EXPECT_EQ(positive->typeName, "string");
    EXPECT_NE(positive->metaFlags & 0x800u, 0u);
}
