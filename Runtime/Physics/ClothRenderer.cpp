/*
 * Keeps a GPU copy of a cloth's mesh and draws it. Render drives the work: it has
 * UpdateClothVertices take new simulation results and recompute the bounds, then UpdateVBO choose
 * the channels, size the buffer and fill it through WriteVertices. The cloth's
 * m_NumVerticesFromPhysics is the signal for fresh results and m_ChannelsInVBO records what the
 * buffer holds, so a draw that finds no fresh results, no missing channel and no lost buffer
 * reuses the old contents. AwakeAfterLoad has to create the buffer first, since Render returns
 * without one.
 */
#include "Runtime/Physics/ClothRenderer.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(ClothRenderer, "ClothRenderer")

namespace
{
    const int kStreamModeNoAccess = 1;
    const int kStreamModeDynamic = 2;

    template<class T>
    void CopyOne(uint8_t*& out, const T& value)
    {
        // Channels are packed back to back, so out may not be aligned for T; memcpy works at any
        // byte address where a typed store might not.
        std::memcpy(out, &value, sizeof(T));
        out += sizeof(T);
    }
}

ClothRenderer::ClothRenderer(MemoryLabel label) : Renderer(kRendererCloth, label) {}

ClothRenderer::~ClothRenderer()
{
    DeleteVBO();
}

void ClothRenderer::DeleteVBO()
{
    if (m_VBO != nullptr && Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().DeleteVBO(m_VBO);
    // Cleared even when there is no device to free the buffer, so a repeated call finds nothing to
    // delete.
    m_VBO = nullptr;
}

void ClothRenderer::AwakeAfterLoad(int awakeMode)
{
    Renderer::AwakeAfterLoad(awakeMode);
    DeleteVBO();
    if (Nerra::IsGfxDevice())
    {
        m_VBO = Nerra::GetGfxDevice().CreateVBO();
        if (m_VBO != nullptr)
        {
            m_VBO->SetVertexStreamMode(0, kStreamModeDynamic);
            m_VBO->SetIndicesDynamic(true);
        }
    }
    // The new buffer is still empty. With no channels on record, the next Render that requests one
    // has to fill it.
    m_ChannelsInVBO = 0;
    m_UnavailableChannels = 0;
}

void ClothRenderer::Reset()
{
    Renderer::Reset();
    m_PauseWhenNotVisible = true;
}

Nerra::Cloth* ClothRenderer::FindCloth() const
{
    Nerra::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    return static_cast<Nerra::Cloth*>(go->GetComponentDerived(ClassID::InteractiveCloth));
}

void ClothRenderer::RendererBecameInvisible()
{
    Renderer::RendererBecameInvisible();
    if (!m_PauseWhenNotVisible)
        return;
    Nerra::Cloth* cloth = FindCloth();
    if (cloth == nullptr)
        return;
    // One outstanding request at most, whatever culling reports.
    if (!m_PausedWhileInvisible)
    {
        // Set only once a cloth was found, so the flag stands for a pause request that was really
        // made.
        m_PausedWhileInvisible = true;
        cloth->ChangePauseCount(true);
    }
}

void ClothRenderer::RendererBecameVisible()
{
    Renderer::RendererBecameVisible();
    // Tests the flag and not m_PauseWhenNotVisible: a pause made earlier is still undone if that
    // setting was switched off while the cloth was hidden.
    if (!m_PausedWhileInvisible)
        return;
    m_PausedWhileInvisible = false;
    if (Nerra::Cloth* cloth = FindCloth())
        cloth->ChangePauseCount(false);
}

void ClothRenderer::UpdateClothVertices()
{
    Nerra::Cloth* cloth = FindCloth();
    if (cloth == nullptr)
        return;
    cloth->ProcessSimulationResults();
    // Marks the results as used. Render reads zero here as nothing fresh.
    cloth->m_NumVerticesFromPhysics = 0;
    UpdateAABB();
}

void ClothRenderer::UpdateAABB()
{
    Nerra::Cloth* cloth = FindCloth();
    if (cloth == nullptr)
        return;
    const dynamic_array<Vector3f>* vertices = cloth->m_RenderVertices;
    const size_t count = vertices != nullptr ? std::min<size_t>(cloth->m_NumVertices, vertices->size()) : 0;
    if (count != 0)
    {
        // Starts from the first vertex, because a box started at zero would also take in the world
        // origin. Vertices (2,0,0) and (4,2,0) give center (3,1,0) and extents (1,1,0).
        m_AABB = AABB((*vertices)[0], Vector3f::zero());
        for (size_t i = 0; i < count; ++i)
            m_AABB.Encapsulate((*vertices)[i]);
    }
    else
        m_AABB = AABB(Vector3f::zero(), Vector3f::zero());
    BoundsChanged();
    m_AABBDirty = false;
}

void ClothRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix.SetIdentity();
    info.invScale = 1.0f;
    info.transformType = 0;
    // The flag starts out true, so the first call works out the bounds; without a cloth it stays
    // set and the next call tries again.
    if (m_AABBDirty)
        UpdateClothVertices();
    info.worldAABB = m_AABB;
    Matrix4x4f worldToLocal;
    worldToLocal.SetIdentity();
    if (Nerra::GameObject* go = GetGameObjectPtr())
        if (Transform* transform = go->GetTransformPtr())
            transform->GetWorldToLocalMatrixNoScale(worldToLocal);
    // The world bounds are brought into the transform's unscaled space; without a transform the
    // matrix stays identity and both boxes are equal.
    info.localAABB = TransformAABB(m_AABB, worldToLocal);
}

void ClothRenderer::Render(int, const Nerra::ChannelBindings& channels)
{
    Nerra::Cloth* cloth = FindCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    if (cloth->m_NumVertices == 0 && cloth->m_NumVerticesFromPhysics == 0)
        return;
    const uint32_t requested = channels.GetSourceMask();
    const bool fresh = cloth->m_NumVerticesFromPhysics != 0;
    // The mask test asks whether a requested bit is absent from the buffer: with 0b111 requested
    // and 0b011 held, 0b100 remains and forces a refill.
    if ((requested & ~m_ChannelsInVBO) != 0 || fresh || m_VBO->IsVertexBufferLost())
    {
        if (fresh)
            UpdateClothVertices();
        UpdateVBO(requested);
    }
    if (m_CustomProperties != nullptr)
        Nerra::GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    m_VBO->DrawVBO(channels, 0, int(cloth->m_NumIndices), Nerra::kPrimitiveTriangles, 0,
                   int(cloth->m_NumRenderVertices));
}

void ClothRenderer::UpdateVBO(uint32_t requested)
{
    Nerra::Cloth* cloth = FindCloth();
    if (cloth == nullptr || m_VBO == nullptr || cloth->m_RenderVertices == nullptr)
        return;
    using namespace Nerra;
    const size_t renderCount = cloth->m_RenderVertices->size();
    uint32_t available = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelColor);
    // An optional array counts only with exactly one entry per render vertex, because
    // WriteVertices indexes it without a bounds check of its own.
    if (cloth->m_UV.size() == renderCount)
        available |= 1u << kVertexChannelTexCoord0;
    if (cloth->m_UV1.size() == renderCount)
        available |= 1u << kVertexChannelTexCoord1;
    if (cloth->m_Tangents.size() == renderCount)
        available |= 1u << kVertexChannelTangent;
    // Color is always offered as available, so the array must match the vertex count before
    // WriteVertices reads it; white is the fill value.
    if (cloth->m_Colors.size() != renderCount)
        cloth->m_Colors.resize_initialized(renderCount, ColorRGBA32(255, 255, 255, 255));
    // If a pass wants position and tangent but the cloth has no tangents, only position is written
    // and the tangent bit is recorded here.
    m_UnavailableChannels = requested & ~available;
    const uint32_t used = requested & available;

    VertexBufferData data;
    const int stride = FillDefaultChannelLayout(used, data.channels);
    data.streams[0].channelMask = used;
    data.streams[0].stride = uint8_t(stride);
    // Never past the buffers the vertices are read from.
    data.vertexCount = int(std::min<size_t>(cloth->m_NumRenderVertices, renderCount));
    data.bufferSize = size_t(stride) * size_t(data.vertexCount);
    m_VBO->SetVertexStreamMode(0, kStreamModeNoAccess);
    m_VBO->UpdateVertexData(data);
    VertexStreamData mapped;
    if (!m_VBO->MapVertexStream(mapped, 0))
        return;
    WriteVertices(*cloth, used, mapped.buffer);
    m_VBO->UnmapVertexStream(0);
    // Replaces the old mask instead of adding to it, since the buffer was just laid out for this
    // request alone.
    m_ChannelsInVBO = used;
    IndexBufferData indices;
    indices.indices = cloth->m_RenderIndices != nullptr ? cloth->m_RenderIndices->data() : nullptr;
    indices.count = indices.indices != nullptr
        ? int(std::min<size_t>(cloth->m_NumRenderIndices, cloth->m_RenderIndices->size())) : 0;
    indices.topologyMask = 1;
    m_VBO->UpdateIndexData(indices);
}

void ClothRenderer::WriteVertices(const Nerra::Cloth& cloth, uint32_t channels, uint8_t* out) const
{
    using namespace Nerra;
    // The vertices are interleaved, so the order of the tests below must match the layout that
    // FillDefaultChannelLayout gave the buffer. With position and normal alone, each vertex takes
    // 24 bytes and vertex 2 starts at byte 48.
    const size_t count = std::min<size_t>(cloth.m_NumRenderVertices, cloth.m_RenderVertices->size());
    const dynamic_array<Vector3f>* normals = cloth.m_RenderNormals;
    for (size_t i = 0; i < count; ++i)
    {
        if (channels & (1u << kVertexChannelPosition))
            CopyOne(out, (*cloth.m_RenderVertices)[i]);
        if (channels & (1u << kVertexChannelNormal))
            CopyOne(out, normals != nullptr && i < normals->size() ? (*normals)[i] : Vector3f(0, 1, 0));
        if (channels & (1u << kVertexChannelColor))
            CopyOne(out, cloth.m_Colors[i]);
        if (channels & (1u << kVertexChannelTexCoord0))
            CopyOne(out, cloth.m_UV[i]);
        if (channels & (1u << kVertexChannelTexCoord1))
            CopyOne(out, cloth.m_UV1[i]);
        if (channels & (1u << kVertexChannelTangent))
            CopyOne(out, cloth.m_Tangents[i]);
    }
}
