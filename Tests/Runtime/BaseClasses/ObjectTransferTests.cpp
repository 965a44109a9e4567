/*
 * Checks how named objects, object references and manager bases describe and store themselves
 * through the virtual transfer calls. One test builds type trees and compares them as indented
 * text; the other writes an object to a buffer, reads that buffer into a second object and
 * compares the two. The asset-like class used here lists its fields once in a templated Transfer,
 * so the tree, the bytes written and the bytes read share one field order. The fixture prepares
 * the object model before each test, and each test deletes the objects it makes.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace
{
    // A concrete named class with a reference, standing in for an asset class.
    class MaterialStandIn : public NamedObject
    {
    public:
        explicit MaterialStandIn(MemoryLabel label) : NamedObject(label) {}
        int GetClassID() const override { return ClassID::Material; }

        // The base goes first, so the name comes before the two references in the tree and in the
        // buffer. The expected tree text and buffer sizes below depend on this order.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            NamedObject::Transfer(transfer);
            transfer.Transfer(m_Shader, "m_Shader");
            transfer.Transfer(m_Lazy, "m_Lazy");
        }

        NERRA_DECLARE_OBJECT_TRANSFERS

        PPtr<EditorExtension> m_Shader;
        // Stored in the same 8-byte form as m_Shader, but after a read it is still unresolved
        // until Get looks the object up.
        LazyPPtr<EditorExtension> m_Lazy;
    };
    NERRA_IMPLEMENT_OBJECT_TRANSFERS(MaterialStandIn, "Material")

    class ObjectTransferTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureObjectModel(); }
    };

    // Gives one line per node, parents before children, indented by two spaces per depth, so a
    // whole tree can be compared with one string. The size node of the name sits at depth 3 and
    // gives six spaces and "int size 4".
    std::string Describe(const TypeTree& node, int depth = 0)
    {
        std::string text = std::string(size_t(depth) * 2, ' ') + node.typeName.c_str() + " " + node.fieldName.c_str() + " " +
                           std::to_string(node.byteSize) + "\n";
        for (const TypeTree& child : node.children)
            text += Describe(child, depth + 1);
        return text;
    }
}

TEST_F(ObjectTransferTest, TypeTreesOfNamesReferencesAndManagerBases)
{
    MaterialStandIn* material = NerraTest::NewObject<MaterialStandIn>();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, material, int32_t(sizeof(MaterialStandIn)));
    material->VirtualTransferTypeTree(transfer);
    // A string has no fixed length, so its array, the string itself and the root report -1. A
    // reference is two 4-byte ints, hence 8. The lazy reference has the same type name as the
    // plain one.
    EXPECT_EQ(Describe(tree),
        "Material Base -1\n"
        "  string m_Name -1\n"
        "    Array Array -1\n"
        "      int size 4\n"
        "      char data 1\n"
        "  PPtr<EditorExtension> m_Shader 8\n"
        "    int m_FileID 4\n"
        "    int m_PathID 4\n"
        "  PPtr<EditorExtension> m_Lazy 8\n"
        "    int m_FileID 4\n"
        "    int m_PathID 4\n");
    DeleteObject(material);

    struct Case
    {
        GameManager* manager;
        const char* typeName;
    };
    // Adds no transfer code of its own, so the tree carries the name of the base class and has no
    // children.
    struct Level : LevelGameManager
    {
        using LevelGameManager::LevelGameManager;
    };
    struct Global : GlobalGameManager
    {
        using GlobalGameManager::GlobalGameManager;
    };
    const Case cases[] = {
        { NerraTest::NewObject<Level>(kMemManager), "LevelGameManager" },
        { NerraTest::NewObject<Global>(kMemManager), "GlobalGameManager" },
    };
    for (const Case& c : cases)
    {
        TypeTree managerTree;
        TypeTreeTransfer managerTransfer(managerTree, 0, c.manager, 16);
        c.manager->VirtualTransferTypeTree(managerTransfer);
        EXPECT_EQ(managerTree.typeName, c.typeName);
        EXPECT_EQ(managerTree.fieldName, "Base");
        EXPECT_TRUE(managerTree.children.empty());
        DeleteObject(c.manager);
    }
}

TEST_F(ObjectTransferTest, NamesAndReferencesRoundTripThroughBinaryTransfers)
{
    MaterialStandIn* source = NerraTest::NewObject<MaterialStandIn>(kMemResource);
    EditorExtension* shader = NerraTest::NewObject<EditorExtension>();
    source->SetName("Skin");
    source->m_Shader = shader;
    source->m_Lazy = shader;

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    ASSERT_TRUE(WriteToBufferWith(buffer, 0, [&](BinaryWriteTransfer& t) { source->VirtualTransferWrite(t); }));
    // "Skin" is 4 bytes after its count, so no padding; then two (id, 0) pairs.
    EXPECT_EQ(buffer.size(), 4u + 4u + 8u + 8u);

    MaterialStandIn* copy = NerraTest::NewObject<MaterialStandIn>(kMemResource);
    ASSERT_TRUE(ReadFromBufferWith(buffer, 0, [&](BinaryReadTransfer& t) { copy->VirtualTransferRead(t); }));
    EXPECT_STREQ(copy->GetName(), "Skin");
    // The name read from the buffer must be allocated under the label the copy was created with,
    // not under the buffer's temporary label.
    EXPECT_EQ(copy->GetNameString().GetHeapLabelIdentifier(), kMemResourceId);
    EXPECT_EQ(copy->m_Shader.GetInstanceID(), shader->GetInstanceID());
    // Has to be checked before the call to Get below, which looks the object up.
    EXPECT_FALSE(copy->m_Lazy.IsResolved());
    EXPECT_EQ(copy->m_Lazy.Get(), shader);

    // A name whose length is not a multiple of 4 is padded.
    source->SetName("Hair1");
    ASSERT_TRUE(WriteToBufferWith(buffer, 0, [&](BinaryWriteTransfer& t) { source->VirtualTransferWrite(t); }));
    // "Hair1" has 5 bytes and takes 8 with padding, so the total is 28. The second write replaces
    // the first 24 bytes in the buffer; appending would give 52.
    EXPECT_EQ(buffer.size(), 4u + 8u + 8u + 8u);

    DeleteObject(source);
    DeleteObject(copy);
    DeleteObject(shader);
}
