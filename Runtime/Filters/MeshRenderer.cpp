/*
 * Draws a mesh for its game object, alone through Render or together with queued neighbours
 * through RenderMultiple. m_CachedMesh is the resolved mesh; changes to it or to the transform's
 * scale set dirty flags, and GetMeshForRendering acts on them later, making a private copy with
 * non-uniform scale applied to its vertices when needed. RenderMultiple looks up each item's mesh
 * and buffer once, then walks the queue in order, gathers neighbours into static or dynamic
 * batches as far as the limits allow and draws the rest one by one.
 */
#include "Runtime/Filters/MeshRenderer.h"

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/Filters/Batching/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"

#include <bit>
#include <cmath>
#include <limits>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(MeshRenderer, "MeshRenderer")

namespace
{
    const int kScaleChangedBit = 8;
    const uint32_t kScaledMeshHideFlags = 13;
    const int kAwakeFromCode = 4;
    const float kScaleMatrixEpsilon = 1e-5f;

    // The negated test makes a NaN count as a difference, so such a matrix leads to a refilled
    // copy rather than to reuse.
    bool ScaleMatricesEqual(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        for (int i = 0; i < 16; ++i)
            if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < kScaleMatrixEpsilon))
                return false;
        return true;
    }
}

MeshRenderer::MeshRenderer(MemoryLabel label) : Renderer(kRendererMesh, label), m_MeshUserNode(this)
{
}

MeshRenderer::~MeshRenderer()
{
    DestroyScaledMesh();
    // The mesh's user list links to this node, so it has to leave the list before the renderer's
    // memory goes.
    m_MeshUserNode.RemoveFromList();
}

void MeshRenderer::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
        &MemberMessageHandler<MeshRenderer, &MeshRenderer::OnTransformChanged>, MessageIdentifier::kIntParameter);
    RegisterMessageHandler(kClassID, Messages::kOnDidModifyMeshBounds,
        &MemberMessageHandler<MeshRenderer, &MeshRenderer::OnDidModifyMeshBounds>, 0);
    RegisterMessageHandler(kClassID, Messages::kOnDidModifyMeshDelete,
        &MemberMessageHandler<MeshRenderer, &MeshRenderer::OnDidModifyMeshDelete>, 0);
    RegisterMessageHandler(kClassID, Messages::kOnDidModifyMesh,
        &MemberMessageHandler<MeshRenderer, &MeshRenderer::OnDidModifyMesh>, 0);
}

void MeshRenderer::AwakeAfterLoad(int awakeMode)
{
    Renderer::AwakeAfterLoad(awakeMode);
    // Loading may have filled the reference without any setter being called.
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(Nerra::DeactivateReason reason)
{
    Renderer::Deactivate(reason);
    DestroyScaledMesh();
}

void MeshRenderer::SetSubsetIndex(int index, int value)
{
    Renderer::SetSubsetIndex(index, value);
    // With subset indices set, GetMeshForRendering makes no new scaled copy but would still return
    // an old one, so it is removed.
    DestroyScaledMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(Mesh* mesh)
{
    SetSharedMesh(PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0));
}

// Brings everything derived from the mesh in line with the m_Mesh reference. When no mesh was
// cached before, the subset indices are kept, so indices that were loaded along with the mesh
// survive.
void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh == m_CachedMesh)
        return;
    // A renderer that changes mesh leaves any static batch.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    // The first flag asks for another look at the scale; the second stops a copy of the old mesh
    // from being reused when the scale matrix happens to be the same.
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    BoundsChanged();
    // The node leaves the old mesh's list before it joins the new one, so messages come from one
    // mesh at a time.
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshUserNode);
}

void MeshRenderer::OnTransformChanged(MessageData& data)
{
    // Moving or turning keeps the scaled copy, as only scale is applied to its vertices.
    if (data.data & kScaleChangedBit)
        m_ScaledMeshDirty = true;
    Renderer::OnTransformChanged(data);
}

void MeshRenderer::OnDidModifyMeshBounds(MessageData&)
{
    // Only the bounds are new here, so the scaled copy is not marked for refilling, unlike in
    // OnDidModifyMesh.
    m_TransformDirty = true;
    BoundsChanged();
}

void MeshRenderer::OnDidModifyMeshDelete(MessageData&)
{
    // The mesh is going away, so the raw pointer must not be used again. Until UpdateCachedMesh
    // finds a mesh, GetMeshForRendering returns null and nothing is drawn.
    m_CachedMesh = nullptr;
}

void MeshRenderer::OnDidModifyMesh(MessageData&)
{
    m_MeshWasModified = true;
    m_ScaledMeshDirty = true;
    m_TransformDirty = true;
    BoundsChanged();
}

// The box covers what this renderer draws: the whole mesh, or the submeshes chosen by the subset
// indices. It is taken from the shared mesh, not from the scaled copy, so the copy's scale is not
// in it.
void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        local = AABB(Vector3f::zero(), Vector3f::zero());
        return;
    }
    // A loaded renderer may name submeshes of a mesh that has none: the whole mesh's bounds then.
    if (GetSubsetIndices().empty() || m_CachedMesh->GetSubMeshCount() == 0)
    {
        local = m_CachedMesh->GetLocalAABB();
        return;
    }
    const int count = GetMaterialCount();
    if (count == 1)
    {
        local = m_CachedMesh->GetSubMeshClamped(GetSubsetIndex(0)).localAABB;
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f low(inf, inf, inf), high(-inf, -inf, -inf);
    for (int i = 0; i < count; ++i)
    {
        const AABB& box = m_CachedMesh->GetSubMeshClamped(GetSubsetIndex(i)).localAABB;
        const Vector3f boxLow = box.GetMin(), boxHigh = box.GetMax();
        for (int axis = 0; axis < 3; ++axis)
        {
            if (boxLow[axis] < low[axis])
                low[axis] = boxLow[axis];
            if (boxHigh[axis] > high[axis])
                high[axis] = boxHigh[axis];
        }
    }
    // Boxes from 0 to 2 and from 5 to 6 on an axis join to 0 to 6: centre 3, extent 3.
    local = AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

void MeshRenderer::DestroyScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    DeleteObject(m_ScaledMesh);
    m_ScaledMesh = nullptr;
    m_ScaledMeshDirty = false;
}

// Returns the mesh to draw: the shared one, or a private copy with the non-uniform scale already
// in its vertices. The renderer owns the copy and may refill or delete it on a later call, so a
// caller should ask again for each draw instead of keeping the pointer.
Mesh* MeshRenderer::GetMeshForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    // A renderer on no game object has no transform to scale by.
    if (!m_ScaledMeshDirty || !GetSubsetIndices().empty() || GetGameObjectPtr() == nullptr)
        return m_ScaledMesh != nullptr ? m_ScaledMesh : m_CachedMesh;
    // From here until the scale or the mesh changes again, calls take the early return above.
    m_ScaledMeshDirty = false;
    Matrix4x4f world, scale;
    float uniformScale = 1.0f;
    const int type = GetTransformForRendering().GetLocalToWorldMatrixNoNonUniformScale(world, scale, uniformScale);
    // Without non-uniform scale the matrix alone is enough, and a copy left from an earlier scale
    // is deleted.
    if ((type & NonUniformScale) == 0 || m_CachedMesh->GetVertexCount() == 0)
    {
        DestroyScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }
    if (m_ScaledMesh != nullptr)
    {
        // A scale that changed and came back, or that moved by less than the tolerance in each
        // element, keeps the copy as it is.
        if (ScaleMatricesEqual(m_ScaledMeshMatrix, scale) && !m_MeshWasModified)
            return m_ScaledMesh;
        m_MeshWasModified = false;
        m_ScaledMeshMatrix = scale;
        m_ScaledMesh->CopyTransformed(*m_CachedMesh, scale);
        return m_ScaledMesh;
    }
    Mesh* copy = static_cast<Mesh*>(Object::Produce(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    // An object produced in code is not loaded, so reset and awake are run by hand before it is
    // filled.
    copy->Reset();
    copy->AwakeAfterLoad(kAwakeFromCode);
    copy->SetHideFlags(kScaledMeshHideFlags);
    m_ScaledMesh = copy;
    m_MeshWasModified = false;
    m_ScaledMeshMatrix = scale;
    copy->CopyTransformed(*m_CachedMesh, scale);
    return copy;
}

int MeshRenderer::GetStaticBatchKey() const
{
    // Zero means not statically batched. Items with the same non-zero key share one mesh, so one
    // index array serves them all in DrawStaticBatch.
    return !GetSubsetIndices().empty() && m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

int MeshRenderer::GetMeshInstanceID() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetInstanceID() : 0;
}

int MeshRenderer::GetMeshID() const
{
    return m_CachedMesh != nullptr ? int(m_CachedMesh->GetInternalMeshID()) : 0;
}

void MeshRenderer::Render(int subsetIndex, const Nerra::ChannelBindings& channels)
{
    Mesh* mesh = GetMeshForRendering();
    if (mesh == nullptr)
        return;
    // Has to be set before the draw for this mesh to be drawn with its own block.
    if (m_CustomProperties != nullptr)
        Nerra::GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    Nerra::DrawMesh(channels, *mesh, subsetIndex);
}

namespace Nerra
{
    namespace
    {
        // At most 65535 vertices share a batch, so every vertex number fits a 16-bit index.
        const int kMaxDynamicBatchVertices = 0x10000;   // exclusive
        const int kMaxDynamicBatchIndices = 32000;
        const int kMaxDynamicBatchMeshVertices = 300;
        const int kMaxDynamicBatchChannelVertices = 900;

        // What one queued item draws; mesh is null when the item has nothing to draw.
        struct MeshItem
        {
            Mesh* mesh = nullptr;
            VBO* vbo = nullptr;
            const SubMesh* subMesh = nullptr;
            int staticKey = 0;
            uint32_t mask = 0;
            bool batchable = false;   // the submesh lies inside the mesh's vertices and indices
            bool bakeable = false;    // its CPU vertices can be moved into a dynamic batch
            VertexBufferData vertices;
        };

        // Looks up everything the batching tests compare. A missing mesh, submesh or buffer leaves
        // mesh null, which RenderMultiple takes as nothing to draw. The submesh pointer refers
        // into the mesh, so the item holds only while the mesh is unchanged.
        MeshItem GetMeshItem(const BatchItem& item, uint32_t channelMask)
        {
            MeshItem result;
            MeshRenderer& renderer = static_cast<MeshRenderer&>(*item.renderer);
            Mesh* mesh = renderer.GetMeshForRendering();
            if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
                return result;
            VBO* vbo = mesh->GetSharedVBO(channelMask);
            if (vbo == nullptr)
                return result;
            result.mesh = mesh;
            result.vbo = vbo;
            result.subMesh = &mesh->GetSubMeshClamped(item.subsetIndex);
            result.staticKey = renderer.GetStaticBatchKey();
            // The channels the buffer description offers (TexCoord1 may stand for TexCoord0).
            mesh->GetVertexBufferData(result.vertices, channelMask);
            uint32_t offered = 0;
            for (const StreamInfo& stream : result.vertices.streams)
                offered |= stream.channelMask;
            result.mask = offered & channelMask;
            const SubMesh& subMesh = *result.subMesh;
            // The 64-bit sums cannot wrap for large starts. Byte 12 with 6 indices means indices 6
            // to 11, so the mesh needs at least 12; an odd byte would fall inside an index.
            result.batchable = uint64_t(subMesh.firstVertex) + subMesh.vertexCount <= mesh->GetVertexCount() &&
                               (subMesh.firstByte & 1) == 0 &&
                               uint64_t(subMesh.firstByte / 2) + subMesh.indexCount <= mesh->GetTotalIndexCount();
            TransformVerticesSources sources;
            result.bakeable = GetTransformVerticesSources(result.vertices, result.mask, 0, sources);
            return result;
        }

        // A uniformly scaled batch is drawn as non-uniformly scaled: its vertices already carry the scale.
        int BatchTransformType(int transformType)
        {
            // Type 1 becomes 2 and 5 becomes 6; a type with the lowest bit clear is returned
            // unchanged.
            return (transformType & 1) ? (transformType & ~3) | 2 : transformType;
        }

        // Draws items [first, end) at their own matrices, with the inverse scale the routine found (a
        // dynamic batch before them set it to 1).
        void DrawItems(const BatchItem* items, int first, int end, const ChannelBindings& channels, float inverseScale)
        {
            GetGfxDevice().SetInverseScale(inverseScale);
            for (int i = first; i < end; ++i)
                DrawBatchItem(items[i], channels);
        }

        // The end of the static batch that starts at first; meshItems[i] is what items[i] draws.
        int FindStaticRun(const BatchItem* items, const MeshItem* meshItems, int first, int count)
        {
            const MeshItem& head = meshItems[first];
            const int topology = head.subMesh->topology;
            // The append count is given the total so far, so it is asked again for each item
            // instead of adding up the plain index counts.
            int indices = GfxDevice::GetStaticBatchAppendCount(topology, 0, int(head.subMesh->indexCount));
            int end = first + 1;
            for (; end < count; ++end)
            {
                if (items[end].transformType != items[first].transformType)
                    break;
                const MeshItem& next = meshItems[end];
                // One buffer, index array, topology and channel set serve the whole batch, so a
                // difference in any of them ends it.
                if (next.mesh == nullptr || !next.batchable || next.staticKey != head.staticKey ||
                    next.subMesh->topology != topology ||
                    next.vbo != head.vbo || next.mask != head.mask)
                    break;
                const int added = GfxDevice::GetStaticBatchAppendCount(topology, indices, int(next.subMesh->indexCount));
                if (added > GfxDevice::GetStaticBatchIndexLimit() - indices)
                    break;
                indices += added;
            }
            return end;
        }

        void DrawStaticBatch(const BatchItem* items, const MeshItem* meshItems, int first, int end,
                             const ChannelBindings& channels)
        {
            const MeshItem& head = meshItems[first];
            GfxDevice& device = GetGfxDevice();
            device.BeginStaticBatching(channels, head.subMesh->topology);
            for (int i = first; i < end; ++i)
            {
                const SubMesh& subMesh = *meshItems[i].subMesh;
                device.StaticBatchMesh(subMesh.firstVertex, subMesh.vertexCount, head.mesh->GetIndexData(), subMesh.firstByte,
                                       int(subMesh.indexCount));
            }
            // The batch has one matrix and one transform type, both taken from its first item.
            device.EndStaticBatching(*head.vbo, items[first].matrix.GetPtr(), items[first].transformType);
        }
    }

    bool CanDynamicBatch(const Mesh& mesh, uint32_t channelMask, int vertexCount)
    {
        if (mesh.GetStreamCompression() != 0 || mesh.GetTotalIndexCount() == 0 ||
            vertexCount > kMaxDynamicBatchMeshVertices)
            return false;
        // The limit is on vertices times channels: with three channels 300 vertices still pass,
        // with four only 225, with five 180.
        return vertexCount * std::popcount(channelMask) <= kMaxDynamicBatchChannelVertices;
    }

}

// Each pass of the loop handles the run that starts at first and moves first on by at least one
// item. Static runs are tried before dynamic ones, and a head that fits neither is drawn alone
// before the search goes on.
void MeshRenderer::RenderMultiple(const Nerra::BatchItem* items, int count, const Nerra::ChannelBindings& channels)
{
    using namespace Nerra;
    {
        GfxDevice& device = GetGfxDevice();
        const uint32_t channelMask = channels.GetSourceMask();
        const BuildSettings* settings = GetBuildSettings();
        const bool dynamicBatching = settings == nullptr || settings->enableDynamicBatching;
        // Read before any draw, because a dynamic batch overwrites it with 1 and later single
        // draws need it back.
        const float inverseScale = device.GetBuiltinParamValues().GetInstanceVectorParam().w;
        // The first item's property block holds for the whole run.
        if (count > 0 && items[0].renderer->GetCustomProperties() != nullptr)
            device.SetMaterialProperties(*items[0].renderer->GetCustomProperties());
        // What each item draws, looked up once.
        dynamic_array<MeshItem> meshItems(kMemTempAlloc);
        meshItems.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            meshItems.push_back(GetMeshItem(items[i], channelMask));

        int first = 0;
        while (first < count)
        {
            const MeshItem& head = meshItems[first];
            if (head.mesh == nullptr)
            {
                ++first;
                continue;
            }
            const SubMesh& subMesh = *head.subMesh;
            const int topology = subMesh.topology;
            if (!head.batchable)
            {
                // Drawn alone, where the buffer refuses a range outside its data.
                DrawItems(items, first, first + 1, channels, inverseScale);
                ++first;
                continue;
            }
            if (head.staticKey != 0)
            {
                const int end = FindStaticRun(items, meshItems.data(), first, count);
                if (end - first >= 2 && head.mesh->GetTotalIndexCount() != 0)
                    DrawStaticBatch(items, meshItems.data(), first, end, channels);
                else
                    DrawItems(items, first, end, channels, inverseScale);
                first = end;
                continue;
            }

            int indices = GfxDevice::GetStaticBatchAppendCount(topology, 0, int(subMesh.indexCount));
            // Laid end to end in one draw, line strips would be joined by an extra line. The other
            // tests keep out meshes that are too large or whose vertices cannot be moved on the
            // CPU.
            if (!dynamicBatching || topology == kPrimitiveLineStrip || indices >= kMaxDynamicBatchIndices ||
                !head.bakeable || !CanDynamicBatch(*head.mesh, head.mask, int(subMesh.vertexCount)))
            {
                DrawItems(items, first, first + 1, channels, inverseScale);
                ++first;
                continue;
            }
            int vertices = int(subMesh.vertexCount);
            int end = first + 1;
            for (; end < count; ++end)
            {
                // The batch is drawn with a single transform type, so a change of type ends the
                // run.
                if (items[end].transformType != items[first].transformType)
                    break;
                const MeshItem& next = meshItems[end];
                if (next.mesh == nullptr || !next.batchable || next.staticKey != 0 ||
                    next.subMesh->topology != topology || next.mask != head.mask ||
                    !next.bakeable || !CanDynamicBatch(*next.mesh, next.mask, int(next.subMesh->vertexCount)))
                    break;
                const int added = GfxDevice::GetStaticBatchAppendCount(topology, indices, int(next.subMesh->indexCount));
                // The vertex limit is exclusive and the index limit inclusive: 65500 + 35 vertices
                // pass and 65500 + 36 do not, while exactly 32000 indices still fit.
                if (vertices + int(next.subMesh->vertexCount) >= kMaxDynamicBatchVertices ||
                    indices + added > kMaxDynamicBatchIndices)
                    break;
                vertices += int(next.subMesh->vertexCount);
                indices += added;
            }
            // A run without vertices or indices would draw nothing, so it is passed over before
            // the device is asked for room.
            if (vertices == 0 || indices == 0)
            {
                first = end;
                continue;
            }
            // Some devices cannot batch geometry drawn with tangents.
            const bool tangentsForbidden = GetGraphicsCaps().noTangentBatching &&
                                           (channelMask & (1u << kVertexChannelTangent)) != 0;
            // BeginDynamicBatching is tested last, so it is called only for a run that may use it;
            // once it succeeds, EndDynamicBatching has to follow.
            if (end - first == 1 || tangentsForbidden ||
                !device.BeginDynamicBatching(channels, head.mask, vertices, indices, topology))
            {
                DrawItems(items, first, end, channels, inverseScale);
                first = end;
                continue;
            }
            for (int i = first; i < end; ++i)
            {
                const MeshItem& item = meshItems[i];
                // Each mesh is moved by its own matrix here, which is what lets items at different
                // places share one draw.
                device.DynamicBatchMesh(items[i].matrix, item.vertices, int(item.subMesh->firstVertex),
                                        int(item.subMesh->vertexCount), item.mesh->GetIndexData(),
                                        item.subMesh->firstByte, int(item.subMesh->indexCount));
                // The batch read the mesh's CPU vertices: its next write waits for this draw.
                item.mesh->SetRenderFence(device.NextFence());
            }
            device.SetInverseScale(1.0f);
            device.EndDynamicBatching(BatchTransformType(items[end - 1].transformType));
            first = end;
        }
    }
}
