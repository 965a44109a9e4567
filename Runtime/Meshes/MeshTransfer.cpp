// The mesh's serialized form: plain, or with its geometry packed by m_MeshCompression.

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCompression.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <type_traits>

using namespace Nerra;

namespace
{
    const uint32_t kVectorMetaFlag = 0x200000;
}

// The order of these calls must stay the order of the members in memory: TransferRecords can fill
// a whole array of submeshes with one memcpy, and the 44-byte check in IsFileLayout would not
// notice two members of equal size changing places.
template<>
struct SerializeTraits<SubMesh>
{
    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(SubMesh& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.firstByte, "firstByte");
        transfer.Transfer(data.indexCount, "indexCount");
        transfer.Transfer(data.topology, "topology");
        transfer.Transfer(data.firstVertex, "firstVertex");
        transfer.Transfer(data.vertexCount, "vertexCount");
        transfer.Transfer(data.localAABB, "localAABB");
    }
};

template<>
struct SerializeTraits<BoneInfluence>
{
    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(BoneInfluence& data, TransferFunction& transfer)
    {
        static const char* const kWeights[4] = { "weight[0]", "weight[1]", "weight[2]", "weight[3]" };
        static const char* const kBones[4] = { "boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]" };
        // All four weights come before the four bone indices, eight values of 4 bytes making the
        // 32 that IsFileLayout expects. Merging the two loops would interleave them and no longer
        // match the block copy.
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(data.weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
        {
            // The index is transferred as a signed 32-bit value whatever its declared type. It is
            // a reference and not a copy, so that a read lands in the element itself.
            int32_t& bone = reinterpret_cast<int32_t&>(data.boneIndex[i]);
            transfer.Transfer(bone, kBones[i]);
        }
    }
};

template<>
struct SerializeTraits<BlendShapeVertex>
{
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(BlendShapeVertex& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.vertex, "vertex", kVectorMetaFlag);
        transfer.Transfer(data.normal, "normal", kVectorMetaFlag);
        transfer.Transfer(data.tangent, "tangent", kVectorMetaFlag);
        transfer.Transfer(data.index, "index");
    }
};

template<>
struct SerializeTraits<MeshBlendShape>
{
    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(MeshBlendShape& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.firstVertex, "firstVertex");
        transfer.Transfer(data.vertexCount, "vertexCount");
        transfer.Transfer(data.hasNormals, "hasNormals");
        transfer.Transfer(data.hasTangents, "hasTangents");
        // Padding after the two flags belongs to the stored form of each shape, so these records
        // go through the ordinary array transfer and not through a block copy.
        transfer.Align();
    }
};

template<>
struct SerializeTraits<MeshBlendShapeChannel>
{
    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(MeshBlendShapeChannel& data, TransferFunction& transfer)
    {
        // The name travels as a std::string. Only a read assigns it back, under the geometry
        // memory label; a write leaves the channel untouched.
        std::string name(data.name.c_str());
        transfer.Transfer(name, "name");
        if constexpr (TransferFunction::IsReading())
            data.name.Assign(name.c_str(), kMemGeometry);
        // The hash is stored beside the name and taken as read; it is not computed again from the
        // name here.
        transfer.Transfer(data.nameHash, "nameHash");
        transfer.Transfer(data.frameIndex, "frameIndex");
        transfer.Transfer(data.frameCount, "frameCount");
    }
};

template<>
struct SerializeTraits<BlendShapeData>
{
    static const char* GetTypeString() { return "BlendShapeData"; }
    static constexpr bool IsBasicType() { return false; }
    // Only declared here, because the body calls TransferRecords, which is defined further down.
    template<class TransferFunction>
    static void Transfer(BlendShapeData& data, TransferFunction& transfer);
};

namespace
{
    // Records whose memory is their file form: read as one block when the reader holds all their bytes
    // in place, else element by element. Both give the same records.
    template<class T>
    constexpr bool IsFileLayout()
    {
        // The block copy swaps no bytes, so a big-endian machine has to go element by element. The
        // sizes below guard against padding or added members: a record that grows falls back to
        // the slower path without any error.
        if constexpr (std::endian::native != std::endian::little)
            return false;
        else if constexpr (std::is_same_v<T, SubMesh>)
            return sizeof(T) == 44;
        else if constexpr (std::is_same_v<T, BoneInfluence>)
            return sizeof(T) == 32;
        else if constexpr (std::is_same_v<T, BlendShapeVertex>)
            return sizeof(T) == 40;
        else
            return false;
    }

    template<class T, class TransferFunction>
    void TransferRecords(TransferFunction& transfer, dynamic_array<T>& data, const char* name)
    {
        // Only the plain binary reader with a matching record layout takes the block path;
        // writers, other readers and type trees use the ordinary array transfer under the given
        // name.
        if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer> && IsFileLayout<T>())
        {
            const size_t count = transfer.ReadCount(sizeof(T));
            data.clear();
            data.resize_initialized(count);
            if (count == 0)
                return;
            // Three submeshes, for example, ask for 132 bytes in one piece. A null result means
            // they are not available that way, and the elements are then read singly into the
            // array already sized above.
            if (const uint8_t* bytes = transfer.GetCachedReader().ReadInPlace(count * sizeof(T)))
                std::memcpy(static_cast<void*>(data.data()), bytes, count * sizeof(T));
            else
                for (T& element : data)
                    transfer.Transfer(element, "data");
        }
        else
            transfer.Transfer(data, name);
    }
}

// Shapes refer to ranges of vertices, and channels to ranges of shapes. Nothing is checked while
// reading; Mesh::ValidateReadData does that once the whole mesh is present.
template<class TransferFunction>
void SerializeTraits<BlendShapeData>::Transfer(BlendShapeData& data, TransferFunction& transfer)
{
    TransferRecords(transfer, data.vertices, "vertices");
    transfer.Transfer(data.shapes, "shapes");
    transfer.Transfer(data.channels, "channels");
    transfer.Transfer(data.fullWeights, "fullWeights");
}

// One body serves reading, writing and type trees, so the sequence of calls is the layout itself.
// Both geometry branches below therefore transfer the same names in the same order, whether or not
// the arrays hold anything.
template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(8);
    NamedObject::Transfer(transfer);
    // A pass that only remaps object references ends after the base class; none of the geometry
    // below is visited or packed for it.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // The file holds colours in r, g, b, a order; a mesh whose colours were swizzled for the device
        // has them converted back for the transfer and gets its flag again afterwards.
        const bool swizzled = m_VertexColorsSwizzled;
        m_VertexColorsSwizzled = false;

        TransferRecords(transfer, m_SubMeshes, "m_SubMeshes");
        transfer.Transfer(m_Shapes, "m_Shapes");
        transfer.Transfer(m_BindPose, "m_BindPose");
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes");
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash");
        transfer.Transfer(m_MeshCompression, "m_MeshCompression");
        transfer.Transfer(m_StreamCompression, "m_StreamCompression");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_KeepVertices, "m_KeepVertices");
        transfer.Transfer(m_KeepIndices, "m_KeepIndices");
        transfer.Align();

        // On a read this depends on the m_MeshCompression value transferred just above, so it
        // cannot be computed earlier. In-memory copies stay plain at any compression setting and
        // so lose no precision to packing.
        const bool plain = m_MeshCompression == 0 || transfer.IsInMemoryCopy();
        if (TransferFunction::IsTypeTreeTransfer() || plain)
        {
            transfer.Transfer(m_IndexBuffer, "m_IndexBuffer");
            transfer.Align();
            TransferRecords(transfer, m_Skin, "m_Skin");
            transfer.Transfer(m_VertexData, "m_VertexData");
        }
        else
        {
            // The geometry travels packed: these three go empty.
            dynamic_array<uint8_t> indexBuffer(kMemTempAlloc);
            // Locals keep the members out of it: a write leaves the mesh's own arrays intact for
            // CompressMesh, and a read leaves them to be filled by DecompressMesh.
            dynamic_array<BoneInfluence> skin(kMemTempAlloc);
            VertexData vertexData;
            transfer.Transfer(indexBuffer, "m_IndexBuffer");
            transfer.Align();
            TransferRecords(transfer, skin, "m_Skin");
            transfer.Transfer(vertexData, "m_VertexData");
        }
        transfer.Align();

        // Transferred even for a plain mesh, where it is simply empty, to keep the layout
        // constant. Packing has to come before the transfer and unpacking after it.
        CompressedMesh compressed;
        if constexpr (TransferFunction::IsWriting())
            if (!plain)
                CompressMesh(compressed, *this, m_MeshCompression);
        transfer.Transfer(compressed, "m_CompressedMesh");
        if constexpr (TransferFunction::IsReading())
            if (!plain)
                DecompressMesh(compressed, *this);

        // Read after unpacking, so the stored bounds are the ones that remain.
        transfer.Transfer(m_LocalAABB, "m_LocalAABB");
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");

        m_VertexColorsSwizzled = swizzled;
        // Validation comes last because it compares the arrays with each other, including those
        // that DecompressMesh has just filled.
        if constexpr (TransferFunction::IsReading())
            ValidateReadData();
    }
}

// Each damaged part is logged and dropped by itself, and the rest of the mesh is kept. Vertices
// are settled first, since the later checks measure against their count: if they are dropped,
// submeshes with indices are emptied and a skin is removed too.
void Mesh::ValidateReadData()
{
    const char* name = GetName();
    if (m_VertexData.WasDroppedOnRead())
        ErrorStringMsg("Mesh '%s': vertex data is smaller than its layout; the vertices are dropped", name);
    else if (m_VertexData.GetVertexCount() != 0 && m_VertexData.GetChannelMask() == 0)
    {
        // A count that no channel backs would let draws and users walk vertices that hold nothing.
        ErrorStringMsg("Mesh '%s': %u vertices without any channel; the vertices are dropped", name,
                       m_VertexData.GetVertexCount());
        VertexData empty;
        m_VertexData.Swap(empty);
    }
    // Taken only after the possible swap above, so a mesh that claimed 100 vertices without
    // channels counts as 0 from here on.
    const uint32_t vertexCount = m_VertexData.GetVertexCount();

    const uint16_t* indices = GetIndexData();
    for (size_t s = 0; s < m_SubMeshes.size(); ++s)
    {
        SubMesh& subMesh = m_SubMeshes[s];
        // Indices take 2 bytes each, so firstByte 12 with 6 indices ends at byte 24. The sum is
        // 64-bit because an indexCount of 0x80000000, doubled in 32 bits, would wrap to 0 and
        // pass.
        const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2;
        // An odd start is refused because the halving below would round it down and test other
        // indices than the submesh names.
        bool bad = end > m_IndexBuffer.size() || (subMesh.firstByte & 1u) != 0;
        // Testing bad first keeps the loop from touching the index buffer when the range already
        // failed. With 100 vertices, index 99 passes and 100 does not.
        for (uint32_t i = 0; !bad && i < subMesh.indexCount; ++i)
            bad = indices[subMesh.firstByte / 2 + i] >= vertexCount;
        if (bad)
        {
            ErrorStringMsg("Mesh '%s': submesh %d leaves its index buffer or its vertices and is emptied", name,
                           int(s));
            // The submesh is emptied in place and not erased, so the ones after it keep their
            // positions.
            subMesh.firstByte = 0;
            subMesh.indexCount = 0;
            subMesh.firstVertex = 0;
            subMesh.vertexCount = 0;
        }
    }

    // No skin at all is valid; otherwise there must be exactly one influence per vertex.
    if (!m_Skin.empty() && m_Skin.size() != vertexCount)
    {
        ErrorStringMsg("Mesh '%s': %d bone influences for %u vertices; the skin is dropped", name, int(m_Skin.size()),
                       vertexCount);
        m_Skin.clear();
    }

    // Each shape needs a full weight; surplus weights are accepted, and a mesh without shapes
    // passes.
    bool shapesBad = m_Shapes.fullWeights.size() < m_Shapes.shapes.size();
    for (const BlendShapeVertex& vertex : m_Shapes.vertices)
        shapesBad = shapesBad || vertex.index >= vertexCount;
    for (const MeshBlendShape& shape : m_Shapes.shapes)
        shapesBad = shapesBad || uint64_t(shape.firstVertex) + shape.vertexCount > m_Shapes.vertices.size();
    // The frame fields are signed, so negatives are refused before the range test. A channel with
    // frameIndex 2 and frameCount 3 needs at least 5 shapes.
    for (const MeshBlendShapeChannel& channel : m_Shapes.channels)
        shapesBad = shapesBad || channel.frameIndex < 0 || channel.frameCount < 0 ||
                    int64_t(channel.frameIndex) + channel.frameCount > int64_t(m_Shapes.shapes.size());
    if (shapesBad)
    {
        ErrorStringMsg("Mesh '%s': the blend shapes do not fit the mesh and are cleared", name);
        // Vertices, shapes, channels and weights refer to one another, so one bad entry clears
        // them all together.
        m_Shapes = BlendShapeData();
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Mesh, "Mesh")
