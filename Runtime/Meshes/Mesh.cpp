/*
 * Keeps a mesh's CPU data, its device buffer and the caches derived from it in step. Changes set
 * dirty flags through SetChannelsDirty, which also tells the users; CreateOrUpdateVBO later
 * uploads what is dirty and clears the flags. Code that rewrites vertex memory waits on the render
 * fence first. Once a mesh without a skin is no longer readable, its CPU copy may be released
 * after the upload, and from then on the device buffer is used as it is.
 */
#include "Runtime/Meshes/Mesh.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/BlendShapeSkinning.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <algorithm>
#include <cstring>
#include <mutex>

using namespace Nerra;

namespace
{
    // Mesh ids: small integers handed out at awake and given back on release; main thread only.
    IndexFreeList& MeshIDs()
    {
        // Never destroyed: meshes of the built-in and loaded files give their ids back after the
        // process's static objects (and the memory manager) may have gone.
        static IndexFreeList* ids = new IndexFreeList();
        return *ids;
    }

    // Swapping with an empty array gives the memory back when the temporary dies; the label is
    // passed on so that the array keeps its allocator.
    template<class T>
    void FreeArray(dynamic_array<T>& array)
    {
        dynamic_array<T> empty(array.get_label());
        array.swap(empty);
    }

    const uint32_t kVertexBit = 1u << kVertexChannelPosition;
    const uint32_t kColorBit = 1u << kVertexChannelColor;
}

Mesh::Mesh(MemoryLabel label) : NamedObject(label)
{
    // A mesh starts with one submesh, and Clear restores one, because GetSubMeshClamped needs a
    // last element to fall back on.
    m_SubMeshes.push_back(SubMesh());
    // Skin jobs read a mesh's blend shapes through this once there is a mesh (on any thread).
    static std::once_flag s_BlendShapeSkinningInstalled;
    std::call_once(s_BlendShapeSkinningInstalled, &Nerra::InstallBlendShapeSkinning);
}

Mesh::~Mesh()
{
    // Runs while the user lists are still filled, since it sends the users their delete notice.
    Mesh::ReleaseNativeResources();
    // Users see themselves detached.
    while (m_IntermediateUsers.IsInList())
        m_IntermediateUsers.GetNext()->RemoveFromList();
    while (m_ObjectUsers.IsInList())
        m_ObjectUsers.GetNext()->RemoveFromList();
}

// ---- Layout

StreamsLayout Mesh::GetStreamsLayout() const
{
    return !m_Skin.empty() || !m_Shapes.channels.empty() ? kStreamsSkinned : kStreamsSingle;
}

// The compressed layouts apply only where the device can read half-float vertices; elsewhere the
// setting is ignored and full floats are used.
ChannelsLayout Mesh::GetChannelsLayout() const
{
    if (GetGraphicsCaps().hasHalfFloatVertex)
    {
        if (m_StreamCompression == 2)
            return kChannelsCompact;
        if (m_StreamCompression == 1)
            return kChannelsHalf;
    }
    return kChannelsFloat;
}

// Changes size, channels or layout only if something differs, so a call that changes nothing does
// not wait for the device. An existing skin is resized along with the vertices, keeping one
// influence per vertex. The result is the set of channels that were not there before, for example
// just the colour bit when colour was added. Nothing is marked dirty here; that is left to the
// caller.
uint32_t Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channelMask, const StreamsLayout& streams,
                              const ChannelsLayout& channels)
{
    const uint32_t before = m_VertexData.GetChannelMask();
    if (vertexCount != m_VertexData.GetVertexCount() || channelMask != before ||
        !m_VertexData.ConformsToStreamsLayout(streams) || !m_VertexData.ConformsToChannelsLayout(channels))
    {
        WaitOnRenderFence();
        m_VertexData.Resize(vertexCount, channelMask, streams, channels);
        if (!m_Skin.empty())
            m_Skin.resize_initialized(vertexCount, BoneInfluence{});
    }
    return m_VertexData.GetChannelMask() & ~before;
}

uint32_t Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channelMask)
{
    return ResizeVertices(vertexCount, channelMask, GetStreamsLayout(), GetChannelsLayout());
}

void Mesh::InitChannelsToDefault(uint32_t firstVertex, uint32_t count, uint32_t channelMask)
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (firstVertex >= vertexCount || m_VertexData.GetDataPtr() == nullptr)
        return;
    // Clamped by subtraction because firstVertex + count could overflow: with 100 vertices, first
    // 90 and count 50, ten are filled.
    count = std::min(count, vertexCount - firstVertex);
    WaitOnRenderFence();
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0 || !m_VertexData.HasChannel(c))
            continue;
        const ChannelInfo& info = m_VertexData.GetChannel(c);
        const size_t bytes = size_t(GetChannelFormatSize(info.format)) * info.dimension;
        const size_t stride = size_t(m_VertexData.GetChannelStride(c));
        uint8_t* out = m_VertexData.GetChannelBegin(c) + stride * firstVertex;
        const uint8_t* uv0 = nullptr;
        size_t uv0Stride = 0;
        // TexCoord0 comes first, so a copy of it holds its defaults when both are asked for.
        if (c == kVertexChannelTexCoord1 && m_VertexData.HasChannel(kVertexChannelTexCoord0))
        {
            const ChannelInfo& source = m_VertexData.GetChannel(kVertexChannelTexCoord0);
            // The copy is of raw bytes, so both UV sets need the same format and dimension;
            // otherwise the second set is zeroed.
            if (source.format == info.format && source.dimension == info.dimension)
            {
                uv0Stride = size_t(m_VertexData.GetChannelStride(kVertexChannelTexCoord0));
                uv0 = m_VertexData.GetChannelBegin(kVertexChannelTexCoord0) + uv0Stride * firstVertex;
            }
        }
        for (uint32_t v = 0; v < count; ++v, out += stride)
        {
            if (c == kVertexChannelColor)
                std::memset(out, 0xFF, bytes);
            else if (uv0 != nullptr)
                std::memcpy(out, uv0 + uv0Stride * v, bytes);
            else
                std::memset(out, 0, bytes);
        }
    }
}

void Mesh::ApplyOwnLayout()
{
    // Count and channels are passed as they are, so only a difference in layout can cause a
    // rebuild.
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    SwizzleColorsIfNeeded();
}

// ---- Changes

void Mesh::SetChannelsDirty(uint32_t changedChannels, bool indicesChanged)
{
    // The flags add up over several changes until CreateOrUpdateVBO clears them.
    m_VerticesDirty |= changedChannels != 0;
    m_IndicesDirty |= indicesChanged;
    // Collision data and bone bounds depend on positions and indices alone, so a change of colours
    // or normals keeps them.
    if ((changedChannels & kVertexBit) != 0 || indicesChanged)
    {
        m_CollisionMesh.SetDirty();
        FreeArray(m_CachedBonesAABB);
    }
    NotifyUsers(Messages::kOnDidModifyMesh);
}

// Has to run before vertex memory is rewritten or released, as device work issued earlier may
// still be reading it. The flag is dropped afterwards, so further calls cost nothing until
// SetRenderFence is called again.
void Mesh::WaitOnRenderFence()
{
    if (!m_RenderFencePending)
        return;
    if (IsGfxDevice())
        GetGfxDevice().WaitForFence(m_RenderFence);
    m_RenderFencePending = false;
}

void Mesh::SetRenderFence(GPUFence fence)
{
    m_RenderFence = fence;
    m_RenderFencePending = true;
}

void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    // A user may leave the list while it handles the message.
    for (ListElement* node = m_ObjectUsers.GetNext(); node != &m_ObjectUsers;)
    {
        // Fetched before the call because the handler may unlink its own node. It must not unlink
        // the following one, which the loop is about to visit.
        ListElement* next = node->GetNext();
        if (Object* user = static_cast<ListNode<Object>*>(node)->GetData())
        {
            MessageData data(kClassID, reinterpret_cast<intptr_t>(this));
            user->HandleMessage(message, data);
        }
        node = next;
    }
}

// A value of 0 announces deletion, any other a change. As in NotifyUsers, the next node is read
// before the call, so a user may detach itself.
void Mesh::NotifyIntermediateUsers(int changed)
{
    for (ListElement* node = m_IntermediateUsers.GetNext(); node != &m_IntermediateUsers;)
    {
        ListElement* next = node->GetNext();
        if (IntermediateMeshUser* user = static_cast<ListNode<IntermediateMeshUser>*>(node)->GetData())
        {
            if (changed == 0)
                user->OnMeshDeleted();
            else
                user->OnMeshChanged();
        }
        node = next;
    }
}

// Inserting before the head of the circular list appends at its end, so users are told in the
// order they were added.
void Mesh::AddObjectUser(ListNode<Object>& node) { node.InsertBefore(m_ObjectUsers); }

void Mesh::AddIntermediateUser(IntermediateMeshUser& user) { user.GetMeshUserNode().InsertBefore(m_IntermediateUsers); }

void Mesh::ClearSkinCaches()
{
    FreeArray(m_CachedBonesAABB);
    FreeArray(m_CachedSkin2);
    FreeArray(m_CachedSkin1);
    // -1 means not computed yet; GetMaxBoneIndex then scans the skin again.
    m_MaxBoneIndex = -1;
    m_MinBoneIndex = 0;
}

void Mesh::Clear(bool keepVertexLayout)
{
    WaitOnRenderFence();
    // Remembered now because the swap below can leave no channels, and the final notice has to
    // name those that went away.
    const uint32_t before = m_VertexData.GetChannelMask();
    m_SubMeshes.clear();
    m_SubMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    FreeArray(m_IndexBuffer);
    if (m_VertexData.GetVertexCount() > 0)
    {
        // Shrinks to zero vertices but keeps the channel set, so refilling the mesh can start from
        // the same channels.
        if (keepVertexLayout)
            ResizeVertices(0, before);
        else
        {
            VertexData empty;
            m_VertexData.Swap(empty);
        }
    }
    FreeArray(m_Skin);
    m_VertexColorsSwizzled = false;
    ClearSkinCaches();
    SetChannelsDirty(before, true);
}

// ---- The device buffer

void Mesh::SwizzleColorsIfNeeded()
{
    // The conversion between the two colour orders leaves the bytes as they are here: only the flag moves.
    if (m_VertexColorsSwizzled != GetGraphicsCaps().needsToSwizzleVertexColors)
        m_VertexColorsSwizzled = !m_VertexColorsSwizzled;
}

// Brings layout and device buffer up to date and, for a mesh that is not readable, lets go of the
// CPU copies afterwards. Skinned meshes return early on both paths: no buffer is built here and
// their CPU data stays.
void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCaches();
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    SwizzleColorsIfNeeded();
    if (m_IsReadable)
    {
        if (m_Skin.empty())
            CreateOrUpdateVBO(m_VertexData.GetChannelMask());
        return;
    }
    if (!m_Skin.empty())
        return;
    // If the vertices are about to be released, colour is uploaded as well, since it could not be
    // added later without a CPU copy.
    CreateOrUpdateVBO(m_VertexData.GetChannelMask() | (m_KeepVertices ? 0u : kColorBit));
    if (m_VBO == nullptr)
        return;
    // Released only after the upload, and only if the VBO really has a vertex buffer of its own.
    // The VBO was given a pointer into m_VertexData, so it is told to forget its source too.
    if (!m_KeepVertices && !m_VBO->HasNoVertexBuffer())
    {
        m_VertexData.Deallocate();
        m_VBO->UnloadSourceVertices();
    }
    if (!m_KeepIndices && !m_VBO->HasNoIndexBuffer())
        FreeArray(m_IndexBuffer);
}

VBO* Mesh::GetSharedVBO(uint32_t requiredChannels)
{
    if (requiredChannels == 0)
        requiredChannels = kVertexBit;
    // The CPU vertices may be gone, so the existing buffer is returned even if it lacks a
    // requested channel.
    if (!m_IsReadable && !m_KeepVertices && m_VBO != nullptr)
        return m_VBO;
    // Lost contents count as a change, which forces a new upload below.
    if (m_IsDynamic && m_VBO != nullptr && m_VBO->IsVertexBufferLost())
        m_VerticesDirty = true;
    if ((requiredChannels & ~m_ChannelsInVBO) != 0 || m_VerticesDirty || m_IndicesDirty)
        CreateOrUpdateVBO(requiredChannels);
    return m_VBO;
}

void Mesh::DeleteVBO()
{
    if (m_VBO != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
}

// Uploads only what is dirty or was not requested before. With no device or no VBO it returns
// before the flags are cleared, so the pending changes go up with a later call. A mesh without
// indices has nothing to draw and gives its buffer up.
void Mesh::CreateOrUpdateVBO(uint32_t requiredChannels)
{
    if (m_IndexBuffer.empty())
    {
        DeleteVBO();
        return;
    }
    if (!IsGfxDevice())
        return;
    if (m_VBO == nullptr)
    {
        m_VBO = GetGfxDevice().CreateVBO(uint8_t(m_VBOFlag));
        if (m_VBO == nullptr)
            return;
    }
    // Vertices whose CPU copy was released stay as they were uploaded.
    const bool hasVertices = m_VertexData.GetDataPtr() != nullptr || m_VertexData.GetVertexCount() == 0;
    if (hasVertices && (m_VerticesDirty || (requiredChannels & ~m_ChannelsInVBO) != 0))
    {
        if (m_IsDynamic)
            m_VBO->SetVertexStreamMode(0, 2);
        VertexBufferData data;
        // Channels uploaded for earlier requests are included again, because the new data replaces
        // the old and other users may still need them.
        GetVertexBufferData(data, requiredChannels | m_ChannelsInVBO);
        m_VBO->UpdateVertexData(data);
    }
    if (m_IndicesDirty)
    {
        if (m_IsDynamic)
            m_VBO->SetIndicesDynamic(true);
        IndexBufferData indices;
        GetIndexBufferData(indices);
        m_VBO->UpdateIndexData(indices);
    }
    m_VerticesDirty = false;
    m_IndicesDirty = false;
    // Records what was asked for, even channels the mesh does not have; otherwise GetSharedVBO
    // would upload again on every such request.
    m_ChannelsInVBO |= requiredChannels;
}

// Fills a buffer owned by the caller. The dirty flags and m_ChannelsInVBO describe only the mesh's
// own VBO, so they stay untouched.
bool Mesh::CopyToVBO(uint32_t requiredChannels, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData data;
    GetVertexBufferData(data, requiredChannels);
    vbo.UpdateVertexData(data);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    vbo.UpdateIndexData(indices);
    return true;
}

// Adds a white colour channel when one is requested and the mesh has none. It needs the CPU
// vertices, and it marks them dirty because the new channel changes the layout.
void Mesh::EnsureColorChannel(uint32_t requiredChannels)
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (vertexCount == 0 || (requiredChannels & kColorBit) == 0 || m_VertexData.HasChannel(kVertexChannelColor) ||
        m_VertexData.GetDataPtr() == nullptr)
        return;
    ResizeVertices(vertexCount, m_VertexData.GetChannelMask() | kColorBit);
    InitChannelsToDefault(0, vertexCount, kColorBit);
    m_VerticesDirty = true;
}

void Mesh::GetVertexBufferData(VertexBufferData& out, uint32_t requiredChannels)
{
    // Comes before the copies below, since adding a channel can move the data and change the
    // stream table.
    EnsureColorChannel(requiredChannels);
    out = VertexBufferData();
    std::copy(m_VertexData.GetChannels(), m_VertexData.GetChannels() + kVertexChannelCount, out.channels);
    std::copy(m_VertexData.GetStreams(), m_VertexData.GetStreams() + kMaxVertexStreams, out.streams);
    if (!m_VertexData.HasChannel(kVertexChannelTexCoord1) && m_VertexData.HasChannel(kVertexChannelTexCoord0))
    {
        // Passes reading the second UV set get the first.
        const ChannelInfo& uv0 = out.channels[kVertexChannelTexCoord0];
        out.channels[kVertexChannelTexCoord1] = uv0;
        out.streams[uv0.stream].channelMask |= 1u << kVertexChannelTexCoord1;
    }
    // Points into the mesh's own memory rather than to a copy, so it holds only until the vertex
    // data is next resized or released.
    out.buffer = m_VertexData.GetDataPtr();
    out.bufferSize = m_VertexData.GetDataSize();
    out.vertexCount = int(m_VertexData.GetVertexCount());
}

void Mesh::GetIndexBufferData(IndexBufferData& out) const
{
    out = IndexBufferData();
    out.indices = GetIndexData();
    out.count = int(GetTotalIndexCount());
    for (const SubMesh& subMesh : m_SubMeshes)
        if (subMesh.topology >= 0 && subMesh.topology < 32)
            out.topologyMask |= 1u << subMesh.topology;
}

// ---- Submeshes and indices

const uint16_t* Mesh::GetIndexData() const
{
    return m_IndexBuffer.empty() ? nullptr : reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
}

// The offset is in bytes, not indices. The result is null for a bad submesh number, an empty
// buffer or a start beyond its end; the length of the range is not checked here.
const uint16_t* Mesh::GetSubMeshIndexPointer(int subMesh) const
{
    if (subMesh < 0 || size_t(subMesh) >= m_SubMeshes.size() || m_IndexBuffer.empty())
        return nullptr;
    const uint32_t firstByte = m_SubMeshes[size_t(subMesh)].firstByte;
    if (firstByte >= m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + firstByte);
}

const SubMesh& Mesh::GetSubMeshClamped(int index) const
{
    // Compared unsigned: a negative index gives the last submesh too.
    const uint32_t last = uint32_t(m_SubMeshes.size()) - 1;
    return m_SubMeshes[size_t(std::min(uint32_t(index), last))];
}

// Quads count as two triangles each and leftovers are dropped: 10 quad indices give 10 / 4 * 2 =
// 4. A strip of 5 indices gives 3, and an empty strip would give -2, which the clamp below turns
// into 0.
int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    for (const SubMesh& subMesh : m_SubMeshes)
    {
        const int count = int(subMesh.indexCount);
        int primitives = 0;
        switch (subMesh.topology)
        {
        case kMeshTopologyTriangles: primitives = count / 3; break;
        case kMeshTopologyTriangleStrip: primitives = count - 2; break;
        case kMeshTopologyQuads: primitives = count / 4 * 2; break;
        case kMeshTopologyLines: primitives = count / 2; break;
        case kMeshTopologyLineStrip: primitives = count - 1; break;
        case kMeshTopologyPoints: primitives = count; break;
        default: break;
        }
        total += std::max(primitives, 0);
    }
    return total;
}

// ---- Skin

const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    switch (bonesPerVertex)
    {
    case 4: return m_Skin.data();
    case 2:
        if (m_CachedSkin2.empty())
        {
            m_CachedSkin2.resize_uninitialized(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
            {
                const BoneInfluence& in = m_Skin[v];
                BoneInfluence2& out = m_CachedSkin2[v];
                // Slots 0 and 1 are taken as they come, not the two heaviest. Rescaling makes them
                // sum to one again: 0.5 and 0.3 become 0.625 and 0.375.
                const float sum = in.weight[0] + in.weight[1];
                // Two empty slots stay empty rather than dividing by zero.
                out.weight[0] = sum > 0.0f ? in.weight[0] / sum : 0.0f;
                out.weight[1] = sum > 0.0f ? in.weight[1] / sum : 0.0f;
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_CachedSkin2.data();
    case 1:
        if (m_CachedSkin1.empty())
        {
            m_CachedSkin1.resize_uninitialized(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
                m_CachedSkin1[v] = m_Skin[v].boneIndex[0];
        }
        return m_CachedSkin1.data();
    default: return nullptr;
    }
}

// Finds both extremes in one scan and keeps them until the skin caches are cleared. The highest
// starts at 0, so a finished scan never leaves the -1 that stands for not computed.
int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex >= 0)
        return m_MaxBoneIndex;
    if (m_Skin.empty())
        return 0;
    // The lowest also starts at 0, so it turns negative only if the skin holds a negative index.
    int highest = 0, lowest = 0;
    for (const BoneInfluence& influence : m_Skin)
        for (int slot = 0; slot < 4; ++slot)
        {
            highest = std::max(highest, influence.boneIndex[slot]);
            lowest = std::min(lowest, influence.boneIndex[slot]);
        }
    m_MaxBoneIndex = highest;
    m_MinBoneIndex = lowest;
    return highest;
}

int Mesh::GetMinBoneIndex()
{
    if (m_Skin.empty())
        return 0;
    // Called for its side effect: it fills m_MinBoneIndex if the cache is empty.
    GetMaxBoneIndex();
    return m_MinBoneIndex;
}

// ---- Life cycle

void Mesh::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    // The collision cache first: the upload of a mesh that is not readable lets go of its vertices.
    m_CollisionMesh.AwakeFromLoad(awakeMode);
    // Passing the negated flag leaves m_IsReadable as it was loaded.
    UploadMeshData(!m_IsReadable);
    // An id is taken only once, so waking the mesh again keeps the one it has.
    if (m_InternalMeshID == 0)
        m_InternalMeshID = uint32_t(MeshIDs().Allocate());
}

void Mesh::PostLoadPrepare() { m_CollisionMesh.PrepareStreams(*this, m_MeshUsageFlags); }

// The shape comes from m_CollisionMesh, which SetChannelsDirty marks stale when positions or
// indices change.
void* Mesh::GetSharedTriangleMesh() { return m_CollisionMesh.GetShared(*this, CollisionMeshData::kTriangleMesh); }

void* Mesh::GetSharedConvexMesh() { return m_CollisionMesh.GetShared(*this, CollisionMeshData::kConvexMesh); }

// Waits for the device first, then tells the users while the mesh is still whole, and only then
// drops the collision data, the buffer and the id. It may run more than once, as the destructor
// calls it again: the buffer pointer and the id are reset, so neither is given back twice.
bool Mesh::ReleaseNativeResources()
{
    WaitOnRenderFence();
    NotifyUsers(Messages::kOnDidModifyMeshDelete);
    NotifyIntermediateUsers(0);
    m_CollisionMesh.Cleanup();
    DeleteVBO();
    if (m_InternalMeshID != 0)
    {
        MeshIDs().Free(int(m_InternalMeshID));
        m_InternalMeshID = 0;
    }
    return true;
}
