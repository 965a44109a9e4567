/*
 * Checks how a mesh goes through serialization and through vertex compression. FillMesh builds one
 * known mesh of six vertices, and the tests write it to a buffer, read it into a second mesh and
 * compare bytes or single values. Other tests compare the type tree with its full text, read one
 * buffer through two kinds of cache reader, and damage meshes, bytes or packed vectors to see
 * which parts are dropped and which error is logged. The expected numbers depend on FillMesh's
 * data, so a change there reaches most of the tests.
 */
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCompression.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    const uint32_t kPosition = 1u << kVertexChannelPosition, kNormal = 1u << kVertexChannelNormal,
                   kColor = 1u << kVertexChannelColor, kUV0 = 1u << kVertexChannelTexCoord0,
                   kUV1 = 1u << kVertexChannelTexCoord1, kTangent = 1u << kVertexChannelTangent;
    const uint32_t kAllChannels = kPosition | kNormal | kColor | kUV0 | kUV1 | kTangent;
    const int kVertexCount = 6;

    // Laid out in channel order with the default sizes, 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes.
    // SetMeshVertices copies from it as raw bytes, so members must not be reordered or resized.
    struct Vertex
    {
        float position[3];
        float normal[3];
        uint8_t color[4];
        float uv0[2];
        float uv1[2];
        float tangent[4];
    };

    // Six vertices of every channel, two triangles; optionally skinned and with one blend shape.
    void FillMesh(Mesh& mesh, bool skinAndShapes)
    {
        // Makes normals such as (h, 0, h) unit length. Compression keeps x, y and a sign and works
        // z out from the length, so the normals and tangents here all have length 1.
        const float h = std::sqrt(0.5f);
        const Vertex vertices[kVertexCount] = {
            {{0, 0, 0}, {0, 0, -1}, {255, 0, 0, 255}, {0, 0}, {0.5f, 0.5f}, {0.6f, 0, 0.8f, 1}},
            {{10, 0, 0}, {0, 0, 1}, {0, 255, 0, 128}, {1, 0}, {0.75f, 0.5f}, {0, 0.6f, -0.8f, -1}},
            {{0, 5, 0}, {h, 0, h}, {0, 0, 255, 0}, {0, 1}, {0.5f, 0.75f}, {h, 0, -h, 1}},
            {{10, 5, 2}, {0, -h, -h}, {1, 2, 3, 4}, {1, 1}, {1, 1}, {0, 0, 1, 1}},
            {{3.3f, 1.7f, 0.9f}, {0.6f, 0, 0.8f}, {200, 100, 50, 25}, {0.25f, 0.75f}, {0.1f, 0.9f}, {0, h, h, -1}},
            {{7.1f, 4.2f, 1.1f}, {0.48f, 0.6f, 0.64f}, {9, 8, 7, 6}, {0.3f, 0.6f}, {0.2f, 0.3f}, {-0.8f, 0, 0.6f, 1}},
        };
        NerraTest::SetMeshVertices(mesh, kAllChannels, kVertexCount, vertices);
        // Each vertex is used once, and the largest index, 5, is what makes the packed triangles
        // three bits wide in the compression test.
        const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
        NerraTest::SetMeshIndices(mesh, indices, 6);
        NerraTest::AddMeshSubMesh(mesh, 0, 3, kMeshTopologyTriangles, 0, 3);
        NerraTest::AddMeshSubMesh(mesh, 3, 3, kMeshTopologyTriangles, 3, 3);
        mesh.SetName("Rich");
        // Covers the box from (0, 0, 0) to (10, 5, 2), which is exactly the range of the positions
        // above.
        mesh.SetLocalAABB(AABB(Vector3f(5, 2.5f, 1), Vector3f(5, 2.5f, 1)));
        mesh.SetMeshUsageFlags(0);
        if (!skinAndShapes)
            return;
        // One influence for each way the weights are packed: one bone, two bones, four uneven,
        // four equal, an empty slot between two used ones, and two uneven. Each sums to 1.
        const BoneInfluence influences[kVertexCount] = {
            {{1, 0, 0, 0}, {3, 0, 0, 0}},
            {{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}},
            {{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3}},
            {{0.25f, 0.25f, 0.25f, 0.25f}, {3, 2, 1, 0}},
            {{0.9f, 0, 0.1f, 0}, {1, 0, 2, 0}},
            {{0.7f, 0.3f, 0, 0}, {2, 3, 0, 0}},
        };
        mesh.GetSkin().assign(influences, influences + kVertexCount);
        Matrix4x4f pose;
        pose.SetIdentity();
        // Makes the first bind pose differ from the identity pushed after it, so a read that mixes
        // them up or drops a value is noticed.
        pose.GetPtr()[12] = 2;
        mesh.GetBindPose().assign(&pose, &pose + 1);
        mesh.GetBindPose().push_back(Matrix4x4f::Identity());
        const uint32_t hashes[2] = {111, 222};
        mesh.GetBoneNameHashes().assign(hashes, hashes + 2);
        mesh.SetRootBoneNameHash(111);
        BlendShapeData& shapes = mesh.GetShapes();
        BlendShapeVertex delta;
        delta.vertex = Vector3f(0, 1, 0);
        delta.normal = Vector3f(0, 0, 0.5f);
        delta.index = 1;
        shapes.vertices.push_back(delta);
        // The same record is pushed again with another index, so vertices 1 and 4 move by the same
        // deltas.
        delta.index = 4;
        shapes.vertices.push_back(delta);
        // The frame covers blend vertices 0 and 1, with normals and without tangents.
        shapes.shapes.push_back(MeshBlendShape{0, 2, true, false});
        MeshBlendShapeChannel channel;
        channel.name.Assign("smile", kMemGeometry);
        channel.nameHash = 77;
        channel.frameIndex = 0;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        // One full weight per frame. A mesh with fewer weights than frames loses its blend shapes
        // on load.
        shapes.fullWeights.push_back(100.0f);
    }

    std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& buffer)
    {
        // A standard vector is compared by value in EXPECT_EQ, and the test framework can print it
        // when the bytes differ.
        return std::vector<uint8_t>(buffer.begin(), buffer.end());
    }

    // The start of one vertex's channel, found by stride inside the mesh's own block. The pointer
    // holds until the vertices are resized. Colours are four bytes, so callers copy them out
    // instead of reading a float.
    const float* Channel(const Mesh& mesh, int channel, int vertex)
    {
        const VertexData& data = mesh.GetVertexData();
        return reinterpret_cast<const float*>(data.GetChannelBegin(channel) + data.GetChannelStride(channel) * vertex);
    }

    // One block holding the whole buffer: every array lies in place.
    class OneBlockReader : public CacheReaderBase
    {
    public:
        // Keeps a reference to the buffer, which therefore has to outlive the reader and must not
        // be resized while it reads.
        explicit OneBlockReader(const dynamic_array<uint8_t>& buffer) : m_Buffer(buffer) {}
        void DirectRead(void* buffer, size_t position, size_t size) override
        {
            std::memcpy(buffer, m_Buffer.data() + position, size);
        }
        void LockCacheBlock(int block, uint8_t** begin, uint8_t** end) override
        {
            // Block 0 spans the whole buffer. For another block begin and end are both the end of
            // the buffer, so it is empty.
            uint8_t* data = const_cast<uint8_t*>(m_Buffer.data());
            *begin = data + (block == 0 ? 0 : m_Buffer.size());
            *end = data + m_Buffer.size();
        }
        void UnlockCacheBlock(int) override {}
        // The block size is as large as the buffer, and at least 1 so that an empty buffer does
        // not give a size of zero.
        size_t GetCacheSize() const override { return std::max<size_t>(m_Buffer.size(), 1); }
        std::string GetPathName() const override { return "OneBlock"; }
        size_t GetFileLength() const override { return m_Buffer.size(); }

    private:
        const dynamic_array<uint8_t>& m_Buffer;
    };

    // Reads a mesh through a chosen cache reader, which ReadObjectFromBuffer leaves no room for.
    // Size is the number of bytes from position 0 that belong to the mesh.
    void ReadWith(CacheReaderBase& provider, size_t size, Mesh& mesh)
    {
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(provider, 0, size);
        mesh.VirtualTransferRead(transfer);
        // Asked before End closes the read, while the reader still knows whether it ran past the
        // given size.
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
        transfer.GetCachedReader().End();
    }

    // The type tree as text: a line per node, indented by depth, with its version when not 1, "align" for
    // the alignment mark and "vec" for the vector meta flag.
    void Describe(const TypeTree& node, int depth, std::ostringstream& out)
    {
        // Two spaces per level, which is the indent the expected text in the type tree test is
        // built with.
        out << std::string(size_t(depth) * 2, ' ') << node.typeName << ' ' << node.fieldName;
        if (node.version != 1)
            out << " v" << node.version;
        if ((node.metaFlags & kAlignBytesFlag) != 0)
            out << " align";
        if ((node.metaFlags & 0x200000) != 0)
            out << " vec";
        out << '\n';
        // Children follow in their own order, so the text also fixes the order in which fields are
        // written.
        for (const TypeTree& child : node.children)
            Describe(child, depth + 1, out);
    }

    class MeshTransferTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureGameObjectModel(); }
        // Puts back the capabilities that the swizzling test turns on, which would otherwise
        // change how later tests store colours.
        void TearDown() override { GetGraphicsCaps() = GraphicsCaps(); }
    };
}

TEST_F(MeshTransferTest, WriteReadWriteGivesTheSameBytes)
{
    struct Case
    {
        const char* name;
        int level;
        bool skinAndShapes;
    };
    const Case cases[] = {
        {"plain", 0, false},          {"plain, skin and shapes", 0, true}, {"level 1", 1, false},
        {"level 2", 2, false},        {"level 3", 3, false},               {"level 2, skin and shapes", 2, true},
        {"level 3, skin and shapes", 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto original = NerraTest::MakeMesh();
        FillMesh(*original, c.skinAndShapes);
        // Levels 1 to 3 lose precision, yet the second write must repeat the first: packing the
        // values just unpacked has to land on the same codes.
        original->SetMeshCompression(uint8_t(c.level));
        dynamic_array<uint8_t> first(kMemTempAlloc), second(kMemTempAlloc);
        WriteObjectToBuffer(*original, first);
        auto read = NerraTest::MakeMesh();
        // Starts after the first write, so the error count covers the read and nothing before it.
        NerraTest::LogCapture log;
        ReadObjectFromBuffer(*read, first);
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        WriteObjectToBuffer(*read, second);
        // Compares the two files, not the two meshes. At a compressed level the meshes differ in
        // precision while their bytes agree.
        EXPECT_EQ(Bytes(first), Bytes(second));

        EXPECT_EQ(read->GetVertexCount(), uint32_t(kVertexCount));
        EXPECT_EQ(read->GetAvailableChannels(), kAllChannels);
        EXPECT_EQ(read->GetTotalIndexCount(), 6u);
        ASSERT_EQ(read->GetSubMeshCount(), 2u);
        // The second submesh starts after three indices of two bytes each.
        EXPECT_EQ(read->GetSubMesh(1).firstByte, 6u);
        EXPECT_EQ(read->GetSkin().size(), c.skinAndShapes ? size_t(kVertexCount) : 0u);
        EXPECT_EQ(read->GetShapes().channels.size(), c.skinAndShapes ? 1u : 0u);
        EXPECT_EQ(read->GetBindPose().size(), c.skinAndShapes ? 2u : 0u);
        EXPECT_EQ(read->GetMeshCompression(), c.level);
        if (c.skinAndShapes)
        {
            EXPECT_STREQ(read->GetShapes().channels[0].name.c_str(), "smile");
            EXPECT_EQ(read->GetBindPose()[0].GetPtr()[12], 2.0f);
            EXPECT_EQ(read->GetRootBoneNameHash(), 111u);
        }
        if (c.level != 0)
        {
            // Fields 12 to 14 went out empty: the plain write of the read mesh is larger.
            dynamic_array<uint8_t> plain(kMemTempAlloc);
            // Compression is switched off on the mesh that was read, so the same content is now
            // written through the plain index, skin and vertex fields.
            read->SetMeshCompression(0);
            WriteObjectToBuffer(*read, plain);
            EXPECT_GT(plain.size(), first.size());
        }
    }
}

TEST_F(MeshTransferTest, ALevelTwoMeshIsQuantisedThroughAFileButNotThroughACopy)
{
    auto original = NerraTest::MakeMesh();
    FillMesh(*original, true);
    original->SetMeshCompression(2);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*original, bytes);
    auto fromFile = NerraTest::MakeMesh();
    ReadObjectFromBuffer(*fromFile, bytes);
    auto copy = NerraTest::MakeMesh();
    // A copy between objects bypasses the packed vectors even though the mesh asks for level 2, so
    // its floats stay exact.
    CopySerializedObject(*original, *copy);

    // Vertex 4 lies between the codes of 16 bits over the ranges 10, 5 and 2.
    const float* exact = Channel(*original, kVertexChannelPosition, 4);
    const float* quantised = Channel(*fromFile, kVertexChannelPosition, 4);
    const float* copied = Channel(*copy, kVertexChannelPosition, 4);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NE(quantised[axis], exact[axis]) << axis;
        // Allows one step of the widest axis, 10 / 65535 or about 0.00015, plus float error. The
        // steps of the other two axes are smaller, so one bound does for all three.
        EXPECT_NEAR(quantised[axis], exact[axis], 10.0f / 65535 + 1e-6f) << axis;
        EXPECT_EQ(copied[axis], exact[axis]) << axis;
    }
    EXPECT_EQ(copy->GetMeshCompression(), 2);
    const BoneInfluence& skinned = fromFile->GetSkin()[2];
    // 0.4 * 31 is 12.4 and is cut to 12. The last slot takes what the first three leave, 31 - 12 -
    // 9 - 6 = 4, instead of the 3 that 0.1 would give.
    EXPECT_FLOAT_EQ(skinned.weight[0], 12.0f / 31);
    EXPECT_FLOAT_EQ(skinned.weight[3], 4.0f / 31);
    EXPECT_EQ(copy->GetSkin()[2].weight[0], 0.4f);
    // Normals come back unit length with their sign; tangent w keeps its sign.
    const float* normal = Channel(*fromFile, kVertexChannelNormal, 0);
    EXPECT_NEAR(normal[2], -1.0f, 1e-3f);
    const float* slanted = Channel(*fromFile, kVertexChannelNormal, 3);
    // Vertex 3 has the normal (0, -h, -h). Its y comes from a packed value and is approximate,
    // while the sign of z is stored apart and has to be exact.
    EXPECT_NEAR(slanted[1], -std::sqrt(0.5f), 0.01f);
    EXPECT_LT(slanted[2], 0.0f);
    EXPECT_EQ(Channel(*fromFile, kVertexChannelTangent, 1)[3], -1.0f);
    uint32_t color;
    std::memcpy(&color, Channel(*fromFile, kVertexChannelColor, 4), 4);
    const uint8_t expected[4] = {200, 100, 50, 25};
    // Colours are packed without loss, so all four bytes of vertex 4 must match.
    EXPECT_EQ(std::memcmp(&color, expected, 4), 0);
}

TEST_F(MeshTransferTest, TheTypeTreeFollowsTheFieldTables)
{
    auto mesh = NerraTest::MakeMesh();
    TypeTree tree;
    GenerateTypeTree(*mesh, tree);
    std::ostringstream text;
    Describe(tree, 0, text);

    // The vectors of a blend vertex carry the vector flag on themselves and on each float. Those
    // inside bounds do not, so the aabb helper writes its own lines.
    auto vector3 = [](const std::string& indent, const char* name) {
        return indent + "Vector3f " + name + " vec\n" + indent + "  float x vec\n" + indent + "  float y vec\n" +
               indent + "  float z vec\n";
    };
    auto aabb = [&](const std::string& indent, const char* name) {
        return indent + "AABB " + name + "\n" + indent + "  Vector3f m_Center\n" + indent + "    float x\n" + indent +
               "    float y\n" + indent + "    float z\n" + indent + "  Vector3f m_Extent\n" + indent + "    float x\n" +
               indent + "    float y\n" + indent + "    float z\n";
    };
    // The element text arrives already indented by the caller, two levels below the field that
    // owns the array.
    auto array = [](const std::string& indent, const std::string& element) {
        return indent + "Array Array\n" + indent + "  int size\n" + element;
    };
    auto bytes = [&](const std::string& indent, const char* name) {
        return indent + "vector " + name + "\n" + array(indent + "  ", indent + "    UInt8 data\n");
    };
    // The indents are fixed because packed vectors appear in one place, directly inside the
    // compressed mesh. Both the data and the bit size carry an alignment mark, so each vector ends
    // on a four-byte boundary.
    auto packedFloats = [&](const char* name) {
        return std::string("    PackedBitVector ") + name + "\n      unsigned int m_NumItems\n      float m_Range\n"
               "      float m_Start\n      vector m_Data align\n" + array("        ", "          UInt8 data\n") +
               "      UInt8 m_BitSize align\n";
    };
    // Integer vectors have no range and start, which makes an empty one 12 bytes long against 20
    // for a float vector.
    auto packedInts = [&](const char* name) {
        return std::string("    PackedIntVector ") + name + "\n      unsigned int m_NumItems\n      vector m_Data align\n" +
               array("        ", "          UInt8 data\n") + "      UInt8 m_BitSize align\n";
    };
    std::string matrix = "      Matrix4x4f data\n";
    // Row first, then column: e00, e01, up to e33.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix += "        float e" + std::to_string(row) + std::to_string(column) + "\n";
    std::string channelInfo = "        ChannelInfo data\n          UInt8 stream\n          UInt8 offset\n"
                              "          UInt8 format\n          UInt8 dimension\n";
    std::string streamInfo = "        StreamInfo data\n          unsigned int channelMask\n          unsigned int offset\n"
                             "          UInt8 stride\n          UInt8 dividerOp\n          UInt16 frequency\n";

    // Versions are printed when they are not 1, so raising the version of a type changes this
    // text.
    std::string expected = "Mesh Base v8\n";
    expected += "  string m_Name\n" + array("    ", "      char data\n");
    // The string's array carries the alignment mark.
    expected.replace(expected.find("    Array Array\n"), 16, "    Array Array align\n");
    expected += "  vector m_SubMeshes\n" +
                array("    ", "      SubMesh data v2\n        unsigned int firstByte\n        unsigned int indexCount\n"
                              "        int topology\n        unsigned int firstVertex\n        unsigned int vertexCount\n" +
                                  aabb("        ", "localAABB"));
    expected += "  BlendShapeData m_Shapes\n    vector vertices\n" +
                array("      ", "        BlendShapeVertex data\n" + vector3("          ", "vertex") +
                                    vector3("          ", "normal") + vector3("          ", "tangent") +
                                    "          unsigned int index\n");
    expected += "    vector shapes\n" +
                array("      ", "        MeshBlendShape data\n          unsigned int firstVertex\n"
                                "          unsigned int vertexCount\n          bool hasNormals\n"
                                "          bool hasTangents align\n");
    expected += "    vector channels\n" +
                array("      ", "        MeshBlendShapeChannel data\n          string name\n"
                                "            Array Array align\n              int size\n              char data\n"
                                "          unsigned int nameHash\n          int frameIndex\n          int frameCount\n");
    expected += "    vector fullWeights\n" + array("      ", "        float data\n");
    expected += "  vector m_BindPose\n" + array("    ", matrix);
    expected += "  vector m_BoneNameHashes\n" + array("    ", "      unsigned int data\n");
    expected += "  unsigned int m_RootBoneNameHash\n  UInt8 m_MeshCompression\n  UInt8 m_StreamCompression\n"
                "  bool m_IsReadable\n  bool m_KeepVertices\n  bool m_KeepIndices align\n";
    expected += bytes("  ", "m_IndexBuffer");
    // The helper writes byte vectors without a mark, so it is added here. The search runs from the
    // end because this field was just appended, and 23 is the length of its line with the break.
    expected.replace(expected.rfind("  vector m_IndexBuffer\n"), 23, "  vector m_IndexBuffer align\n");
    expected += "  vector m_Skin\n" +
                array("    ", "      BoneInfluence data\n        float weight[0]\n        float weight[1]\n"
                              "        float weight[2]\n        float weight[3]\n        int boneIndex[0]\n"
                              "        int boneIndex[1]\n        int boneIndex[2]\n        int boneIndex[3]\n");
    // The vertex bytes have their size and data directly below the field, without the Array node
    // that vectors have.
    expected += "  VertexData m_VertexData align\n    unsigned int m_CurrentChannels\n    unsigned int m_VertexCount\n"
                "    vector m_Channels\n" + array("      ", channelInfo) + "    vector m_Streams\n" +
                array("      ", streamInfo) + "    TypelessData m_DataSize align\n      int size\n      UInt8 data\n";
    // The five float vectors come before the six integer ones. The damage test relies on the size
    // of this block when empty, 5 * 20 + 6 * 12 = 172 bytes.
    expected += "  CompressedMesh m_CompressedMesh\n" + packedFloats("m_Vertices") + packedFloats("m_UV") +
                packedFloats("m_BindPoses") + packedFloats("m_Normals") + packedFloats("m_Tangents") +
                packedInts("m_Weights") + packedInts("m_NormalSigns") + packedInts("m_TangentSigns") +
                packedInts("m_BoneIndices") + packedInts("m_Triangles") + packedInts("m_Colors");
    expected += aabb("  ", "m_LocalAABB") + "  int m_MeshUsageFlags\n";
    // One comparison of the whole text, so a field that is renamed, moved, added or aligned
    // differently fails here.
    EXPECT_EQ(text.str(), expected);
}

TEST_F(MeshTransferTest, SwizzledColoursAreWrittenInFileOrderAndKeepTheirFlag)
{
    auto mesh = NerraTest::MakeMesh();
    FillMesh(*mesh, false);
    dynamic_array<uint8_t> unswizzled(kMemTempAlloc), swizzled(kMemTempAlloc);
    WriteObjectToBuffer(*mesh, unswizzled);
    GetGraphicsCaps().needsToSwizzleVertexColors = true;
    // Reorders the colour bytes in the mesh's own block. The write below has to undo that in its
    // output without changing the mesh.
    mesh->SwizzleColorsIfNeeded();
    ASSERT_TRUE(mesh->AreVertexColorsSwizzled());
    WriteObjectToBuffer(*mesh, swizzled);
    EXPECT_EQ(Bytes(unswizzled), Bytes(swizzled));
    EXPECT_TRUE(mesh->AreVertexColorsSwizzled());
    // The buffer holds colours in file order. With the capability still on, reading it swizzles
    // them again, so the flag is set afterwards.
    ReadObjectFromBuffer(*mesh, unswizzled);
    EXPECT_TRUE(mesh->AreVertexColorsSwizzled());
}

TEST_F(MeshTransferTest, ABlendShapeTakesTwelveBytes)
{
    auto mesh = NerraTest::MakeMesh();
    FillMesh(*mesh, true);
    // The second weight is added before the first write, so the sizes differ by the blend shape
    // alone. It also gives the later mesh one weight per frame, without which the read would drop
    // the shapes.
    mesh->GetShapes().fullWeights.push_back(0.0f);
    dynamic_array<uint8_t> one(kMemTempAlloc), two(kMemTempAlloc);
    WriteObjectToBuffer(*mesh, one);
    // Blend vertex 1 alone, which exists, with the two flags opposite to those of the first frame
    // so that swapped flags show.
    mesh->GetShapes().shapes.push_back(MeshBlendShape{1, 1, false, true});
    WriteObjectToBuffer(*mesh, two);
    // Two 32-bit numbers make 8 bytes, and the two flags take one byte each and are padded to 4.
    EXPECT_EQ(two.size() - one.size(), 12u);
    auto read = NerraTest::MakeMesh();
    ReadObjectFromBuffer(*read, two);
    ASSERT_EQ(read->GetShapes().shapes.size(), 2u);
    EXPECT_TRUE(read->GetShapes().shapes[1].hasTangents);
    EXPECT_FALSE(read->GetShapes().shapes[1].hasNormals);
}

TEST_F(MeshTransferTest, InPlaceAndElementWiseArrayReadsGiveTheSameMesh)
{
    // Enough records that the arrays cross the 256-byte blocks of the memory reader.
    auto mesh = NerraTest::MakeMesh();
    std::vector<float> positions;
    for (int i = 0; i < 40; ++i)
        positions.insert(positions.end(), {float(i), float(i % 7), 0});
    NerraTest::SetMeshVertices(*mesh, kPosition, 40, positions.data());
    std::vector<uint16_t> indices;
    for (int i = 0; i < 39; ++i)
        indices.push_back(uint16_t(i));
    NerraTest::SetMeshIndices(*mesh, indices.data(), indices.size());
    // 13 submeshes of 44 bytes are 572 bytes, so the array spans more than two blocks of 256. The
    // 40 influences and 30 blend vertices are longer still.
    for (int s = 0; s < 13; ++s)
        NerraTest::AddMeshSubMesh(*mesh, s * 3, 3, kMeshTopologyTriangles, s * 3, 3);
    for (int v = 0; v < 40; ++v)
        mesh->GetSkin().push_back(BoneInfluence{{0.75f, 0.25f, 0, 0}, {v % 5, v % 3, 0, 0}});
    for (int v = 0; v < 30; ++v)
    {
        BlendShapeVertex delta;
        delta.vertex = Vector3f(float(v), 0, 1);
        delta.index = uint32_t(v);
        mesh->GetShapes().vertices.push_back(delta);
    }
    mesh->GetShapes().shapes.push_back(MeshBlendShape{0, 30, false, false});
    mesh->GetShapes().fullWeights.push_back(100.0f);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*mesh, bytes);
    auto inPlace = NerraTest::MakeMesh();
    auto elementWise = NerraTest::MakeMesh();
    // One reader offers the buffer as a single block, the other in small blocks, so the same
    // arrays are read once in place and once across block borders.
    OneBlockReader oneBlock(bytes);
    MemoryCacheReader blocks(bytes);
    ReadWith(oneBlock, bytes.size(), *inPlace);
    ReadWith(blocks, bytes.size(), *elementWise);
    dynamic_array<uint8_t> a(kMemTempAlloc), b(kMemTempAlloc);
    WriteObjectToBuffer(*inPlace, a);
    WriteObjectToBuffer(*elementWise, b);
    // Both results are held against the bytes first written, not just against each other, so an
    // error common to both ways of reading would also show.
    EXPECT_EQ(Bytes(a), Bytes(bytes));
    EXPECT_EQ(Bytes(b), Bytes(bytes));
    ASSERT_EQ(elementWise->GetSubMeshCount(), 13u);
    // Submesh 12 starts at index 36, which is byte 72.
    EXPECT_EQ(elementWise->GetSubMesh(12).firstByte, 72u);
    // Spot checks on the last records, where a slip at a block border would have moved everything
    // after it: 39 % 5 is 4.
    EXPECT_EQ(inPlace->GetSkin()[39].boneIndex[0], 4);
    EXPECT_EQ(inPlace->GetShapes().vertices[29].vertex.x, 29.0f);
}

TEST_F(MeshTransferTest, DamagedMeshesLoadWithTheirError)
{
    struct Case
    {
        const char* name;
        // Changes the mesh before it is written, for damage a mesh can hold in memory. Patch
        // changes the bytes afterwards, for damage that no mesh could write. A case leaves the
        // other one empty, and an empty function is skipped.
        std::function<void(Mesh&)> damage;
        std::function<void(dynamic_array<uint8_t>&)> patch;
        const char* error;
        std::function<void(Mesh&)> check;
    };
    // Plain: the vertex block is the last field before the 172 bytes of the empty packed vectors and
    // the 28 of bounds and flags.
    auto shortenVertices = [](dynamic_array<uint8_t>& bytes) {
        // 172 bytes of empty packed vectors and 28 of bounds and flags make 200, so this is where
        // the vertex bytes end.
        const size_t end = bytes.size() - 200;
        const size_t dataSize = size_t(GetDefaultVertexStride(kAllChannels)) * kVertexCount;
        // The size is a 32-bit count just before the data, here 60 * 6 = 360.
        const size_t sizeField = end - dataSize - 4;
        int32_t size;
        std::memcpy(&size, &bytes[sizeField], 4);
        // Stops if the offset no longer meets the size field, before the patch writes into some
        // other field.
        ASSERT_EQ(size_t(size), dataSize);
        size -= 4;
        std::memcpy(&bytes[sizeField], &size, 4);
        // Takes out as many bytes as the size was lowered by, 360 to 356. The fields behind stay
        // aligned and are still found, so the short vertex data is the one thing wrong.
        bytes.erase(bytes.begin() + long(end - 4), bytes.begin() + long(end));
    };
    // Damage costs the smallest part that can be dropped. A bad submesh, such as one starting at
    // byte 100 of a 12-byte index buffer, loses its indices while its neighbour keeps all 3. A
    // skin or blend shapes that do not fit go as a whole, and an index of 6 is already too large
    // for six vertices. Without usable vertex data the vertex count becomes 0.
    const Case cases[] = {
        {"vertex data shorter than its layout", nullptr, shortenVertices, "vertex data is smaller than its layout",
         [](Mesh& m) { EXPECT_EQ(m.GetVertexCount(), 0u); }},
        {"a vertex count without channels", [](Mesh& m) { m.ResizeVertices(kVertexCount, 0); }, nullptr,
         "6 vertices without any channel", [](Mesh& m) { EXPECT_EQ(m.GetVertexCount(), 0u); EXPECT_TRUE(m.GetSkin().empty()); }},
        {"a submesh past the index buffer", [](Mesh& m) { m.GetSubMeshes()[1].firstByte = 100; }, nullptr,
         "submesh 1 leaves", [](Mesh& m) { EXPECT_EQ(m.GetSubMesh(1).indexCount, 0u); EXPECT_EQ(m.GetSubMesh(0).indexCount, 3u); }},
        {"an index reaching the vertex count", [](Mesh& m) { reinterpret_cast<uint16_t*>(m.GetIndexBuffer().data())[1] = 6; },
         nullptr, "submesh 0 leaves", [](Mesh& m) { EXPECT_EQ(m.GetSubMesh(0).indexCount, 0u); EXPECT_EQ(m.GetSubMesh(1).indexCount, 3u); }},
        {"a skin of another length", [](Mesh& m) { m.GetSkin().resize_initialized(5); }, nullptr,
         "5 bone influences for 6 vertices", [](Mesh& m) { EXPECT_TRUE(m.GetSkin().empty()); }},
        {"a blend vertex index past the vertices", [](Mesh& m) { m.GetShapes().vertices[1].index = 6; }, nullptr,
         "blend shapes do not fit", [](Mesh& m) { EXPECT_TRUE(m.GetShapes().vertices.empty()); }},
        {"a frame past the blend vertices", [](Mesh& m) { m.GetShapes().shapes[0].vertexCount = 3; }, nullptr,
         "blend shapes do not fit", [](Mesh& m) { EXPECT_TRUE(m.GetShapes().shapes.empty()); }},
        {"a channel past the frames", [](Mesh& m) { m.GetShapes().channels[0].frameCount = 2; }, nullptr,
         "blend shapes do not fit", [](Mesh& m) { EXPECT_TRUE(m.GetShapes().channels.empty()); }},
        {"full weights shorter than the frames", [](Mesh& m) { m.GetShapes().fullWeights.clear(); }, nullptr,
         "blend shapes do not fit", [](Mesh& m) { EXPECT_TRUE(m.GetShapes().channels.empty()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto mesh = NerraTest::MakeMesh();
        // Skin and blend shapes are filled in for every case, since about half of them damage
        // exactly those.
        FillMesh(*mesh, true);
        if (c.damage)
            c.damage(*mesh);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*mesh, bytes);
        if (c.patch)
            c.patch(bytes);
        auto read = NerraTest::MakeMesh();
        NerraTest::LogCapture log;
        ReadObjectFromBuffer(*read, bytes);
        // The error has to name the mesh as well as the fault, and the name is the one FillMesh
        // set.
        EXPECT_TRUE(log.HasError("Mesh 'Rich'")) << c.name;
        EXPECT_TRUE(log.HasError(c.error)) << c.name;
        c.check(*read);
        // The mesh still wakes, uploads nothing it cannot and writes again.
        read->AwakeAfterLoad(1);
        dynamic_array<uint8_t> again(kMemTempAlloc);
        // Nothing is compared here; the write just has to get through with what the damaged read
        // left behind.
        WriteObjectToBuffer(*read, again);
    }
}

TEST_F(MeshTransferTest, DamagedCompressedVectorsDropTheirChannel)
{
    auto source = NerraTest::MakeMesh();
    FillMesh(*source, true);
    // Stays undamaged and is decoded at the end, which shows that the errors in the loop come from
    // the damage.
    CompressedMesh good;
    CompressMesh(good, *source, 2);
    // Enough values for five vertices where the mesh has six: ten floats at two per vertex, and
    // five integers.
    const std::vector<float> fewFloats(2 * kVertexCount - 2, 0.5f);
    const std::vector<uint32_t> fewInts(kVertexCount - 1, 1u);
    // A vector whose bytes do not hold its items, as a damaged file reads.
    auto shortBytes = [](PackedBitVector& vector, uint32_t items, uint8_t bitSize) {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteToBufferWith(bytes, 0, [&](BinaryWriteTransfer& transfer) {
            // The calls must follow the order in which a packed float vector is read: count,
            // range, start, data, bit size, with alignment after the last two.
            float range = 1, start = 0;
            // A single byte of data, far less than claimed: 18 position values of 16 bits need 36
            // bytes, and 24 UV values of 10 bits need 30.
            dynamic_array<uint8_t> data(size_t(1), uint8_t(0xFF), kMemTempAlloc);
            transfer.Transfer(items, "m_NumItems");
            transfer.Transfer(range, "m_Range");
            transfer.Transfer(start, "m_Start");
            transfer.Transfer(data, "m_Data");
            transfer.Align();
            transfer.Transfer(bitSize, "m_BitSize");
            transfer.Align();
        });
        ReadDataFromBuffer(vector, bytes);
    };
    struct Case
    {
        const char* name;
        std::function<void(CompressedMesh&)> damage;
        // The channels and skin left after decoding. A bad vector costs its own channel and leaves
        // the others.
        uint32_t channels;
        bool skin;
    };
    const uint32_t all = kAllChannels;
    // Both UV sets go together because they share one vector. Positions are the exception to
    // losing one channel: without them nothing is left, neither channels nor skin.
    const Case cases[] = {
        {"normals short", [&](CompressedMesh& m) { m.m_Normals.PackFloats(fewFloats.data(), 2, 8, kVertexCount - 1, 8, false); },
         all & ~kNormal, true},
        {"normal signs short", [&](CompressedMesh& m) { m.m_NormalSigns.PackInts(fewInts.data(), kVertexCount - 1); },
         all & ~kNormal, true},
        {"tangents short", [&](CompressedMesh& m) { m.m_Tangents.PackFloats(fewFloats.data(), 2, 8, kVertexCount - 1, 8, false); },
         all & ~kTangent, true},
        {"tangent signs short", [&](CompressedMesh& m) { m.m_TangentSigns.PackInts(fewInts.data(), kVertexCount - 1); },
         all & ~kTangent, true},
        {"UVs short", [&](CompressedMesh& m) { m.m_UV.PackFloats(fewFloats.data(), 2, 8, kVertexCount - 1, 10, true); },
         all & ~(kUV0 | kUV1), true},
        {"colours short", [&](CompressedMesh& m) { m.m_Colors.PackInts(fewInts.data(), kVertexCount - 1); },
         all & ~kColor, true},
        {"UV bytes short", [&](CompressedMesh& m) { shortBytes(m.m_UV, 4 * kVertexCount, 10); }, all & ~(kUV0 | kUV1), true},
        {"position bytes short", [&](CompressedMesh& m) { shortBytes(m.m_Vertices, 3 * kVertexCount, 16); }, 0, false},
        {"weights past the vertices", [&](CompressedMesh& m) {
             // A weight of 31 is a complete influence with one bone, so these make up 100
             // influences for six vertices.
             std::vector<uint32_t> weights(100, 31u);
             m.m_Weights.PackInts(weights.data(), 100);
             m.m_BoneIndices.PackInts(weights.data(), 100);
         }, all, false},
        {"too few bone indices", [&](CompressedMesh& m) { m.m_BoneIndices.PackInts(fewInts.data(), 3); }, all, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedMesh damaged;
        // Compressed anew for each case, so damage done by one does not reach the next.
        CompressMesh(damaged, *source, 2);
        c.damage(damaged);
        auto mesh = NerraTest::MakeMesh();
        mesh->SetName("Rich");
        NerraTest::LogCapture log;
        DecompressMesh(damaged, *mesh);
        EXPECT_TRUE(log.HasError("Mesh 'Rich'"));
        EXPECT_EQ(mesh->GetAvailableChannels(), c.channels);
        // A skin is kept whole or dropped whole, so the length is either six or zero.
        EXPECT_EQ(mesh->GetSkin().size(), c.skin ? size_t(kVertexCount) : 0u);
        mesh->AwakeAfterLoad(1);
    }
    // The untouched vectors decode every channel and the skin without a word.
    auto mesh = NerraTest::MakeMesh();
    NerraTest::LogCapture log;
    DecompressMesh(good, *mesh);
    // Counts messages of every type, so a warning would fail this too.
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(mesh->GetAvailableChannels(), kAllChannels);
    EXPECT_EQ(mesh->GetSkin().size(), size_t(kVertexCount));
}

TEST_F(MeshTransferTest, CompressionFollowsTheSkinAndUVRules)
{
    auto mesh = NerraTest::MakeMesh();
    FillMesh(*mesh, true);
    CompressedMesh compressed;
    CompressMesh(compressed, *mesh, 2);
    // Weights: 31 | 15 15+1 | 12 9 6 (+ a fourth index) | 7 7 7 (+ a fourth index) | 27 0 3+1 | 21 9+1.
    std::vector<uint32_t> weights(compressed.m_Weights.GetNumItems());
    compressed.m_Weights.UnpackInts(weights.data());
    // Weights are cut to 31sts and the last bone takes the rest, so 0.5 and 0.5 give 15 and 16. An
    // influence ends as soon as its sum reaches 31. With four bones the fourth weight is left out,
    // since it is 31 minus the other three, which is 4 for 12, 9, 6 and 10 for 7, 7, 7.
    EXPECT_EQ(weights, (std::vector<uint32_t>{31, 15, 16, 12, 9, 6, 7, 7, 7, 27, 0, 4, 21, 10}));
    std::vector<uint32_t> bones(compressed.m_BoneIndices.GetNumItems());
    compressed.m_BoneIndices.UnpackInts(bones.data());
    // Grouped by vertex: 3 | 1 2 | 0 1 2 3 | 3 2 1 0 | 1 0 2 | 2 3. The fourth bone is listed
    // although its weight is not, and the empty slot of vertex 4 keeps its bone 0 so that weights
    // and bones stay in step.
    EXPECT_EQ(bones, (std::vector<uint32_t>{3, 1, 2, 0, 1, 2, 3, 3, 2, 1, 0, 1, 0, 2, 2, 3}));
    // Decoded: (0.4, 0.3, 0.2, 0.1) gets 4/31 in slot 3; (0.9, 0, 0.1, 0) keeps its empty slot.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    mesh->SetMeshCompression(2);
    WriteObjectToBuffer(*mesh, bytes);
    auto read = NerraTest::MakeMesh();
    ReadObjectFromBuffer(*read, bytes);
    const BoneInfluence& four = read->GetSkin()[2];
    EXPECT_FLOAT_EQ(four.weight[3], 4.0f / 31);
    EXPECT_EQ(four.boneIndex[3], 3);
    const BoneInfluence& gap = read->GetSkin()[4];
    EXPECT_FLOAT_EQ(gap.weight[0], 27.0f / 31);
    EXPECT_EQ(gap.weight[1], 0.0f);
    // 0.1 * 31 is cut to 3, and the one left over from 27 + 0 + 3 = 30 goes to this last used
    // slot.
    EXPECT_FLOAT_EQ(gap.weight[2], 4.0f / 31);
    EXPECT_EQ(gap.boneIndex[2], 2);
    EXPECT_EQ(gap.weight[3], 0.0f);

    // A normal (0, 0, -1) stores x = y = 0 and sign 0 and decodes to (0, 0, -1).
    auto flat = NerraTest::MakeMesh();
    // Six floats per vertex, position then normal. The second normal is (1, 0, 0), which gives the
    // packed values a range from 0 to 1.
    const float down[2][6] = {{0, 0, 0, 0, 0, -1}, {1, 0, 0, 1, 0, 0}};
    NerraTest::SetMeshVertices(*flat, kPosition | kNormal, 2, down);
    CompressedMesh flatCompressed;
    CompressMesh(flatCompressed, *flat, 2);
    // Starts at a value no sign has, so the 0 expected below must have come from UnpackInts.
    uint32_t signs[2] = {9, 9};
    flatCompressed.m_NormalSigns.UnpackInts(signs);
    EXPECT_EQ(signs[0], 0u);
    // The range starts at exactly 0, so a stored code of 0 decodes to exactly 0 and the
    // comparisons below need no tolerance.
    EXPECT_EQ(flatCompressed.m_Normals.GetStart(), 0.0f);
    auto decoded = NerraTest::MakeMesh();
    DecompressMesh(flatCompressed, *decoded);
    const float* normal = Channel(*decoded, kVertexChannelNormal, 0);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[1], 0.0f);
    EXPECT_EQ(normal[2], -1.0f);
    // Both UV sets share one vector; the bind poses stay in the mesh's own field.
    EXPECT_EQ(compressed.m_UV.GetNumItems(), 4u * kVertexCount);
    EXPECT_EQ(compressed.m_BindPoses.GetNumItems(), 0u);
    EXPECT_EQ(compressed.m_NormalSigns.GetNumItems(), uint32_t(kVertexCount));
    // Two signs per tangent against one per normal, because the sign of w has to come back as
    // well.
    EXPECT_EQ(compressed.m_TangentSigns.GetNumItems(), 2u * kVertexCount);
    // The largest index is 5, which takes three bits.
    EXPECT_EQ(compressed.m_Triangles.GetBitSize(), 3);

    // UV1 without UV0: no UVs, and the error as it stands.
    auto second = NerraTest::MakeMesh();
    // Five floats per vertex, position then UV1, matching the mask on the next line.
    const float vertices[3][5] = {{0, 0, 0, 0.5f, 0.5f}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
    NerraTest::SetMeshVertices(*second, kPosition | kUV1, 3, vertices);
    NerraTest::LogCapture log;
    CompressMesh(compressed, *second, 1);
    EXPECT_TRUE(log.HasError("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. "
                             "UVs will be dropped."));
    // The same compressed mesh held 24 UV values from the first call, so this also shows that
    // compressing again clears what was there.
    EXPECT_EQ(compressed.m_UV.GetNumItems(), 0u);
    EXPECT_EQ(compressed.m_Vertices.GetNumItems(), 9u);
    // Level 1 packs positions in 20 bits, finer than the 16 used at level 2.
    EXPECT_EQ(compressed.m_Vertices.GetBitSize(), 20);
}
