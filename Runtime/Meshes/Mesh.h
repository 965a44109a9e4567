#pragma once
// The engine's geometry asset: vertex data, 16-bit indices cut into submeshes, skin and blend shapes,
// bounds, and the device buffer renderers draw from, uploaded lazily part by part.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Meshes/BlendShapeData.h"
#include "Runtime/Meshes/CollisionMeshData.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class Mesh;

enum MeshTopology
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5,
};

struct SubMesh
{
    uint32_t firstByte = 0;     // of the first index in the index buffer
    uint32_t indexCount = 0;
    int32_t topology = kMeshTopologyTriangles;
    uint32_t firstVertex = 0;   // smallest index used
    uint32_t vertexCount = 0;   // largest - smallest + 1
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
};

// A user called directly by the mesh (the queued mesh draws): told when the mesh goes away or changes.
class IntermediateMeshUser
{
public:
    IntermediateMeshUser() : m_MeshUserNode(this) {}
    virtual ~IntermediateMeshUser() = default;
    IntermediateMeshUser(const IntermediateMeshUser&) = delete;
    IntermediateMeshUser& operator=(const IntermediateMeshUser&) = delete;

    virtual void OnMeshDeleted() = 0;
    virtual void OnMeshChanged() {}

    // The node in the mesh's intermediate user list (Mesh::AddIntermediateUser links it).
    ListNode<IntermediateMeshUser>& GetMeshUserNode() { return m_MeshUserNode; }

private:
    ListNode<IntermediateMeshUser> m_MeshUserNode;
};

class Mesh : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::Mesh;

    explicit Mesh(MemoryLabel label);
    ~Mesh() override;

    int GetClassID() const override { return kClassID; }
    bool ReleaseNativeResources() override;
    void AwakeAfterLoad(int awakeMode) override;

    // Layout
    Nerra::StreamsLayout GetStreamsLayout() const;
    Nerra::ChannelsLayout GetChannelsLayout() const;
    // Lays the vertices out anew when the count or the mask changes or the data does not conform to
    // the layouts; answers the channels that were not there before.
    uint32_t ResizeVertices(uint32_t vertexCount, uint32_t channelMask, const Nerra::StreamsLayout& streams,
                            const Nerra::ChannelsLayout& channels);
    uint32_t ResizeVertices(uint32_t vertexCount, uint32_t channelMask);
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    // Defaults for vertices [first, first + count) of the mask's channels.
    void InitChannelsToDefault(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    void ApplyOwnLayout();

    // Changes: the writer waits on the render fence first and marks what changed afterwards.
    void SetChannelsDirty(uint32_t changedChannels, bool indicesChanged);
    void WaitOnRenderFence();
    // A draw read the CPU data: later writes wait for the fence.
    void SetRenderFence(Nerra::GPUFence fence);
    void NotifyUsers(const MessageIdentifier& message);
    void NotifyIntermediateUsers(int changed);
    void Clear(bool keepVertexLayout);

    // The device buffer
    void UploadMeshData(bool markNoLongerReadable);
    Nerra::VBO* GetSharedVBO(uint32_t requiredChannels);
    void CreateOrUpdateVBO(uint32_t requiredChannels);
    bool CopyToVBO(uint32_t requiredChannels, Nerra::VBO& vbo);
    void GetVertexBufferData(Nerra::VertexBufferData& out, uint32_t requiredChannels);
    void GetIndexBufferData(Nerra::IndexBufferData& out) const;
    void EnsureColorChannel(uint32_t requiredChannels);
    void SwizzleColorsIfNeeded();
    void MarkDynamic() { m_IsDynamic = true; }
    void SetVBOFlag(bool flag) { m_VBOFlag = flag; }

    // Submeshes and indices
    const uint16_t* GetSubMeshIndexPointer(int subMesh) const;
    size_t GetSubMeshCount() const { return m_SubMeshes.size(); }
    const SubMesh& GetSubMesh(size_t index) const { return m_SubMeshes[index]; }
    // Submesh min(index, count - 1), 0 below; the mesh always has a submesh unless emptied by hand.
    const SubMesh& GetSubMeshClamped(int index) const;
    size_t GetTotalIndexCount() const { return m_IndexBuffer.size() / 2; }
    const uint16_t* GetIndexData() const;
    int GetPrimitiveCount() const;

    // Skin
    const void* GetSkinInfluence(int bonesPerVertex);
    int GetMaxBoneIndex();
    // The lowest bone index of any slot (0 or below; 0 without skin).
    int GetMinBoneIndex();

    // Users
    void AddObjectUser(ListNode<Object>& node);
    void AddIntermediateUser(IntermediateMeshUser& user);
    ListElement& GetObjectUsers() { return m_ObjectUsers; }

    // The data, filled in bulk by its writers, who then call SetChannelsDirty.
    Nerra::VertexData& GetVertexData() { return m_VertexData; }
    const Nerra::VertexData& GetVertexData() const { return m_VertexData; }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    dynamic_array<uint8_t>& GetIndexBuffer() { return m_IndexBuffer; }
    dynamic_array<SubMesh>& GetSubMeshes() { return m_SubMeshes; }
    dynamic_array<Nerra::BoneInfluence>& GetSkin() { return m_Skin; }
    BlendShapeData& GetShapes() { return m_Shapes; }
    CollisionMeshData& GetCollisionMesh() { return m_CollisionMesh; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& bounds) { m_LocalAABB = bounds; }

    // ---- Derived data (MeshDerivedData.cpp)
    // The mesh box over every position and every blend shape fully applied, then every submesh's box.
    void RecalculateBoundsInternal();
    // The same, then the users are told.
    void RecalculateBounds();
    // The box of the positions the submesh's indices reference.
    void RecalculateSubMeshBounds(size_t subMesh);
    void RecalculateNormals();
    // One box per bind pose in that bone's space, rebuilt when its count differs from the bind poses'.
    const dynamic_array<MinMaxAABB>& GetCachedBonesBounds();
    // This mesh becomes a copy of the source baked through the matrix.
    void CopyTransformed(const Mesh& source, const Matrix4x4f& transform);

    // ---- Script operations (MeshScriptOperations.cpp); failures are logged and leave the mesh as it was.
    enum
    {
        kIndices16Bit = 1,
        kIndicesDirtyCollision = 4,
        kIndicesReserveOnly = 8,
        kIndicesCoverWholeMesh = 0x10,
    };
    void SetVertices(const Vector3f* positions, size_t count);
    void SetNormals(const Vector3f* normals, size_t count);
    void SetTangents(const Vector4f* tangents, size_t count);
    void SetUv(int uvSet, const Vector2f* uvs, size_t count);
    void SetColors(const ColorRGBAf* colors, size_t count);
    void SetColors32(const ColorRGBA32* colors, size_t count);
    // The readers fill vertex-count elements; an absent channel leaves out empty.
    void GetVertices(dynamic_array<Vector3f>& out) const;
    void GetNormals(dynamic_array<Vector3f>& out) const;
    void GetTangents(dynamic_array<Vector4f>& out) const;
    void GetUv(int uvSet, dynamic_array<Vector2f>& out) const;
    void GetColors(dynamic_array<ColorRGBAf>& out) const;
    void GetColors32(dynamic_array<ColorRGBA32>& out) const;
    void SetBounds(const AABB& bounds);
    // Every submesh's triangles in order (strips and quads converted); false when one failed.
    bool GetTriangles(dynamic_array<uint32_t>& out) const;
    bool GetTriangles(dynamic_array<uint32_t>& out, unsigned subMesh) const;
    // Appends the submesh's triangles behind what out holds.
    bool AppendTriangles(dynamic_array<uint32_t>& out, unsigned subMesh) const;
    bool GetIndices(dynamic_array<uint32_t>& out, unsigned subMesh) const;
    // indices are 32-bit unless kIndices16Bit; options are the kIndices flags.
    bool SetIndices(const void* indices, size_t count, unsigned subMesh, int topology, int options);
    void SetSubMeshCount(size_t count);
    bool SetBoneWeights(const Nerra::BoneInfluence* weights, size_t count);
    void SetBindPoses(const Matrix4x4f* poses, size_t count);
    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_BindPose; }
    const char* GetBlendShapeName(int index) const;
    int GetBlendShapeIndex(const char* name) const;
    // The object this mesh was made for by GetInstantiatedMesh (0 = none).
    int32_t GetOwner() const { return m_Owner; }
    void SetOwner(int32_t instanceID) { m_Owner = instanceID; }

    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    uint8_t GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(uint8_t compression) { m_StreamCompression = compression; }
    uint32_t GetInternalMeshID() const { return m_InternalMeshID; }
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
    bool AreVerticesDirty() const { return m_VerticesDirty; }
    bool AreIndicesDirty() const { return m_IndicesDirty; }
    bool AreVertexColorsSwizzled() const { return m_VertexColorsSwizzled; }
    void SetVertexColorsSwizzled(bool swizzled) { m_VertexColorsSwizzled = swizzled; }
    Nerra::VBO* GetVBO() const { return m_VBO; }

    // ---- Serialized form and collision cache (MeshTransfer.cpp, CollisionMeshData.cpp)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS
    // Loading thread: cooks the collision streams m_MeshUsageFlags asks for (bit 4 triangle, 2 convex).
    void PostLoadPrepare() override;
    // The shared physics-kit meshes, made through the physics module on first request (null without one).
    void* GetSharedTriangleMesh();
    void* GetSharedConvexMesh();
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    dynamic_array<Matrix4x4f>& GetBindPose() { return m_BindPose; }
    dynamic_array<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }

private:
    // End of a binary read: data whose counts disagree is dropped with an error naming the mesh.
    void ValidateReadData();

    void DeleteVBO();
    void ClearSkinCaches();
    // The attribute setters' common steps for one channel of count elements of elementBytes each.
    void SetAttribute(int channel, const char* name, const void* values, size_t count, size_t elementBytes);

    Nerra::VertexData m_VertexData;
    uint8_t m_MeshCompression = 0;
    uint8_t m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t m_InternalMeshID = 0;
    int32_t m_MeshUsageFlags = 0;
    dynamic_array<uint8_t> m_IndexBuffer{kMemVertexData};
    dynamic_array<SubMesh> m_SubMeshes{kMemGeometry};
    dynamic_array<Matrix4x4f> m_BindPose{kMemGeometry};
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes{kMemGeometry};
    uint32_t m_RootBoneNameHash = 0;
    dynamic_array<MinMaxAABB> m_CachedBonesAABB{kMemGeometry};
    dynamic_array<Nerra::BoneInfluence> m_Skin{kMemGeometry};
    dynamic_array<Nerra::BoneInfluence2> m_CachedSkin2{kMemGeometry};
    dynamic_array<int32_t> m_CachedSkin1{kMemGeometry};
    int32_t m_MaxBoneIndex = -1;
    int32_t m_MinBoneIndex = 0;
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    CollisionMeshData m_CollisionMesh;
    ListElement m_ObjectUsers;
    ListElement m_IntermediateUsers;
    Nerra::GPUFence m_RenderFence = 0;
    bool m_RenderFencePending = false;
    int32_t m_Owner = 0;
    Nerra::VBO* m_VBO = nullptr;
    uint32_t m_ChannelsInVBO = 0;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    bool m_IsDynamic = false;
    bool m_VBOFlag = false;
    bool m_VertexColorsSwizzled = false;
};
