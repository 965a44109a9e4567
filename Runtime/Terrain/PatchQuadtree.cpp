#include "Runtime/Terrain/PatchQuadtree.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

namespace
{
    constexpr int kRendererBubbleSize = 65536;
    MemoryPool* g_RendererPool = nullptr;
    // Renderers still out of the pool; a pool asked to go while some live goes with the last of them.
    size_t g_LiveRenderers = 0;
    bool g_DestroyWhenEmpty = false;

    void FreePool()
    {
        delete g_RendererPool;
        g_RendererPool = nullptr;
        g_DestroyWhenEmpty = false;
    }

    const RuntimeInitCleanupRegistration s_PoolRegistration =
        AddRuntimeInitCleanupCallback({0}, &CreateQuadTreeNodeRendererPool, &DestroyQuadTreeNodeRendererPool, 0);

    Heightmap* HeightmapOf(const PPtr<TerrainData>& reference)
    {
        TerrainData* data = reference;
        return data != nullptr ? &data->GetHeightmap() : nullptr;
    }
}

void CreateQuadTreeNodeRendererPool()
{
    g_DestroyWhenEmpty = false;
    if (g_RendererPool == nullptr)
        g_RendererPool = new MemoryPool(true, "QuadTreeNodeRenderer", int(sizeof(QuadTreeNodeRenderer)),
            kRendererBubbleSize, kMemTerrain);
}

void DestroyQuadTreeNodeRendererPool()
{
    if (g_LiveRenderers > 0)
        g_DestroyWhenEmpty = true;
    else
        FreePool();
}

// Renderers

QuadTreeNodeRenderer::QuadTreeNodeRenderer(PatchQuadtree& quadtree, PatchNode& node)
    : m_Quadtree(&quadtree), m_Node(&node), m_QuadtreeLink(this)
{
    m_QuadtreeLink.InsertBefore(quadtree.m_Renderers);
}

QuadTreeNodeRenderer::~QuadTreeNodeRenderer() = default;

void* QuadTreeNodeRenderer::operator new(size_t size)
{
    if (g_RendererPool == nullptr)
        CreateQuadTreeNodeRendererPool();
    void* block = g_RendererPool->Allocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    ++g_LiveRenderers;
    return block;
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    if (block == nullptr || g_RendererPool == nullptr)
        return;
    g_RendererPool->Deallocate(block);
    if (--g_LiveRenderers == 0 && g_DestroyWhenEmpty)
        FreePool();
}

void QuadTreeNodeRenderer::Detach()
{
    m_QuadtreeLink.RemoveFromList();
    m_Quadtree = nullptr;
    m_Node = nullptr;
}

void QuadTreeNodeRenderer::Render(int, const Nerra::ChannelBindings& channels)
{
    if (m_Quadtree == nullptr || m_Node == nullptr)
        return;
    PatchNode& node = *m_Node;
    Heightmap* heightmap = HeightmapOf(m_Quadtree->m_TerrainData);
    if (heightmap == nullptr)
        return;
    if (node.vbo == nullptr)
        m_Quadtree->AcquirePatchVBO(node);
    if (node.vbo == nullptr)
        return;
    if ((node.flags & kPatchRefillVertices) != 0)
    {
        heightmap->UpdatePatchMesh(*node.vbo, node.drawRecord, node.x, node.z, node.level, node.edgeMask, m_Quadtree);
        node.flags &= uint8_t(~kPatchRefillVertices);
    }
    if ((node.flags & kPatchRebuildIndices) != 0)
    {
        heightmap->UpdatePatchIndices(*node.vbo, node.drawRecord, node.x, node.z, node.level, node.edgeMask);
        node.flags &= uint8_t(~kPatchRebuildIndices);
    }
    if (m_CustomProperties != nullptr)
        Nerra::GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    const PatchDrawRecord& draw = node.drawRecord;
    node.vbo->DrawVBO(channels, draw.firstIndexByte, draw.indexCount, draw.topology, draw.firstVertex,
        draw.vertexCount);
}

// Quadtree

PatchQuadtree::PatchQuadtree(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_Scale(0, 0, 0), m_Nodes(kMemTerrain), m_Position(position), m_CameraPosition(0, 0, 0),
      m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex), m_FreeVBOs(kMemTerrain)
{
    m_SplatMaterials = new SplatMaterialSet(terrainData);
    CreateNodes();
}

PatchQuadtree::~PatchQuadtree()
{
    ReleaseAllRenderers();
    delete m_SplatMaterials;
    for (PatchNode& node : m_Nodes)
    {
        if (node.vbo != nullptr)
            ReleasePatchVBO(node);
    }
    DeleteFreeVBOs();
}

void PatchQuadtree::ReleaseAllRenderers()
{
    while (m_Renderers.IsInList())
        static_cast<ListNode<QuadTreeNodeRenderer>*>(m_Renderers.GetNext())->GetData()->Detach();
}

void PatchQuadtree::CreateNodes()
{
    m_Nodes.clear();
    m_Levels = -1;
    const Heightmap* heightmap = HeightmapOf(m_TerrainData);
    // A damaged map, or one whose patch arrays do not match its levels, has nothing to draw.
    if (heightmap == nullptr || !heightmap->HasPatchData())
        return;
    m_Scale = heightmap->GetScale();
    m_Levels = heightmap->GetLevels();
    m_Nodes.reserve(size_t(heightmap->GetPatchCount()));
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int n = 1 << (m_Levels - level);
        for (int z = 0; z < n; ++z)
        {
            for (int x = 0; x < n; ++x)
            {
                PatchNode node;
                node.x = x;
                node.z = z;
                node.level = level;
                node.error = heightmap->GetPatchError(x, z, level);
                const AABB bounds = heightmap->GetPatchBounds(x, z, level);
                node.worldBounds = AABB(bounds.m_Center + m_Position, bounds.m_Extent);
                m_Nodes.push_back(node);
            }
        }
    }
}

int PatchQuadtree::NodeIndex(int x, int z, int level) const
{
    int index = 0;
    for (int l = 0; l < level; ++l)
        index += 1 << (2 * (m_Levels - l));
    return index + x + z * (1 << (m_Levels - level));
}

PatchNode* PatchQuadtree::GetParent(const PatchNode& node)
{
    if (node.level >= m_Levels)
        return nullptr;
    return &m_Nodes[size_t(NodeIndex(node.x / 2, node.z / 2, node.level + 1))];
}

PatchNode* PatchQuadtree::GetChild(const PatchNode& node, int child)
{
    if (node.level <= 0)
        return nullptr;
    return &m_Nodes[size_t(NodeIndex(2 * node.x + (child & 1), 2 * node.z + (child >> 1), node.level - 1))];
}

PatchNode* PatchQuadtree::FindPatchNode(int x, int z, int level)
{
    PatchQuadtree* owner = nullptr;
    return FindPatchNode(x, z, level, owner);
}

PatchNode* PatchQuadtree::FindPatchNode(int x, int z, int level, PatchQuadtree*& owner)
{
    PatchQuadtree* tree = this;
    // Each step moves into a neighbour and brings the coordinate inside it, so two steps end the search.
    for (int steps = 0; steps < 4; ++steps)
    {
        owner = tree;
        if (level < 0 || level > tree->m_Levels)
            return nullptr;
        const int n = 1 << (tree->m_Levels - level);
        if (x >= 0 && x < n && z >= 0 && z < n)
            return &tree->m_Nodes[size_t(tree->NodeIndex(x, z, level))];
        if (x == -1 && tree->m_Left != nullptr)
        {
            tree = tree->m_Left;
            x = (1 << (tree->m_Levels - level)) - 1;
        }
        else if (x == n && tree->m_Right != nullptr)
        {
            tree = tree->m_Right;
            x = 0;
        }
        else if (z == n && tree->m_Top != nullptr)
        {
            tree = tree->m_Top;
            z = 0;
        }
        else if (z == -1 && tree->m_Bottom != nullptr)
        {
            tree = tree->m_Bottom;
            z = (1 << (tree->m_Levels - level)) - 1;
        }
        else
            return nullptr;
    }
    return nullptr;
}

void PatchQuadtree::SetNeighbours(PatchQuadtree* top, PatchQuadtree* right, PatchQuadtree* bottom, PatchQuadtree* left)
{
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
    m_Left = left;
}

// Level of detail

void PatchQuadtree::SelectPatchLOD(const Camera& camera, int maximumLOD, float pixelError, float baseMapDistance)
{
    m_MinimumLevel = maximumLOD >= 0 ? std::min(maximumLOD, m_Levels) : 0;
    const float h = camera.GetFov() * 0.5f / 360.0f * 2.0f * 3.1415927f;
    const float nearPlane = camera.GetNear();
    const float viewportHeight = camera.GetScreenViewportRect(false).height;
    m_LODScale = nearPlane / std::fabs(nearPlane * std::tan(h)) / (2.0f * pixelError / viewportHeight);
    m_CameraPosition = camera.GetPosition();
    m_BaseMapDistanceSquared = baseMapDistance * baseMapDistance;
    if (PatchNode* root = GetRoot())
        SelectNode(*root);
}

void PatchQuadtree::MarkRendered(PatchNode& node, float distanceSquared)
{
    node.state = kPatchRendered;
    if (distanceSquared < m_BaseMapDistanceSquared)
        node.flags |= kPatchNearerThanBaseMap;
    else
        node.flags &= uint8_t(~kPatchNearerThanBaseMap);
    // Descendants to inactive, without entering subtrees that already are.
    if (node.level == 0)
        return;
    PatchNode* stack[64];
    int count = 0;
    for (int c = 0; c < 4; ++c)
        stack[count++] = GetChild(node, c);
    while (count > 0)
    {
        PatchNode* at = stack[--count];
        if (at->state == kPatchInactive)
            continue;
        at->state = kPatchInactive;
        if (at->level > 0)
        {
            for (int c = 0; c < 4; ++c)
                stack[count++] = GetChild(*at, c);
        }
    }
}

void PatchQuadtree::SelectNode(PatchNode& node)
{
    const float d2 = CalculateSqrDistance(m_CameraPosition, node.worldBounds);
    const float threshold = m_LODScale * node.error;
    if (d2 > threshold * threshold || node.level == m_MinimumLevel)
    {
        MarkRendered(node, d2);
        return;
    }
    node.state = kPatchSplit;
    for (int c = 0; c < 4; ++c)
        SelectNode(*GetChild(node, c));
}

// Balancing

void PatchQuadtree::BalancePatchQuadtree()
{
    if (PatchNode* root = GetRoot())
        BalanceNode(*root);
}

void PatchQuadtree::BalanceNode(PatchNode& node)
{
    if (node.state == kPatchInactive)
        return;
    if (node.state == kPatchSplit)
    {
        for (int c = 0; c < 4; ++c)
            BalanceNode(*GetChild(node, c));
        return;
    }
    const int dx[4] = { -1, 1, 0, 0 };
    const int dz[4] = { 0, 0, 1, -1 };
    for (int side = 0; side < 4; ++side)
    {
        PatchQuadtree* owner = nullptr;
        PatchNode* other = FindPatchNode(node.x + dx[side], node.z + dz[side], node.level, owner);
        if (other == nullptr || other->state != kPatchInactive || other == owner->GetRoot())
            continue;
        PatchNode* parent = owner->GetParent(*other);
        if (parent->state == kPatchInactive)
            ForceSplit(*owner, *parent);
    }
}

void PatchQuadtree::ForceSplit(PatchQuadtree& owner, PatchNode& node)
{
    PatchNode* parent = owner.GetParent(node);
    if (parent == nullptr)
        return;
    if (parent->state == kPatchInactive)
        ForceSplit(owner, *parent);
    if (parent->state != kPatchRendered)
        return;
    for (int c = 0; c < 4; ++c)
    {
        PatchNode& child = *owner.GetChild(*parent, c);
        owner.MarkRendered(child, CalculateSqrDistance(owner.m_CameraPosition, child.worldBounds));
    }
    for (int c = 0; c < 4; ++c)
        owner.BalanceNode(*owner.GetChild(*parent, c));
    parent->state = kPatchSplit;
}

int PatchQuadtree::ComputeEdgeMask(const PatchNode& node)
{
    const int dx[4] = { -1, 1, 0, 0 };
    const int dz[4] = { 0, 0, 1, -1 };
    int mask = 0;
    for (int side = 0; side < 4; ++side)
    {
        const PatchNode* other = FindPatchNode(node.x + dx[side], node.z + dz[side], node.level);
        if (other == nullptr || other->state != kPatchInactive)
            mask |= 1 << side;
    }
    return mask;
}

// Rendering

void PatchQuadtree::RenderPatchQuadtree(Camera* camera, int layer, bool castShadows, Nerra::Material* materialOverride)
{
    m_Layer = layer;
    m_Camera = camera;
    m_CastShadows = castShadows;
    m_PassMaterials = m_SplatMaterials->GetPassMaterials(materialOverride, m_PassCount);
    m_BaseMapMaterial = m_SplatMaterials->GetBaseMapMaterial(materialOverride);
    if (PatchNode* root = GetRoot())
        RenderNode(*root);
}

void PatchQuadtree::RenderNode(PatchNode& node)
{
    if (node.state == kPatchRendered)
    {
        const int mask = ComputeEdgeMask(node);
        if (node.previousState == kPatchRendered)
        {
            if (std::isinf(node.error) && node.error > 0)
            {
                node.flags |= kPatchRefillVertices;
                if (mask != node.edgeMask)
                    node.flags |= kPatchRefillVertices | kPatchRebuildIndices;
            }
            else if (mask != node.edgeMask)
                node.flags |= kPatchRebuildIndices;
        }
        else
        {
            if (node.vbo != nullptr)
                ReleasePatchVBO(node);
            if (const Heightmap* heightmap = HeightmapOf(m_TerrainData))
                node.drawRecord.localBounds = heightmap->GetPatchBounds(node.x, node.z, node.level);
            node.flags |= kPatchRefillVertices | kPatchRebuildIndices;
        }
        node.edgeMask = mask;
        EmitRenderers(node);
        if (node.previousState == kPatchSplit)
        {
            for (int c = 0; c < 4; ++c)
                ReleasePreviousSubtree(*GetChild(node, c));
        }
    }
    else if (node.state == kPatchSplit)
    {
        if (node.previousState == kPatchRendered && node.vbo != nullptr)
            ReleasePatchVBO(node);
        for (int c = 0; c < 4; ++c)
            RenderNode(*GetChild(node, c));
    }
    else
    {
        if (node.previousState == kPatchRendered && node.vbo != nullptr)
            ReleasePatchVBO(node);
        else if (node.previousState == kPatchSplit)
        {
            for (int c = 0; c < 4; ++c)
                ReleasePreviousSubtree(*GetChild(node, c));
        }
    }
    node.previousState = node.state;
}

void PatchQuadtree::ReleasePreviousSubtree(PatchNode& node)
{
    if (node.previousState == kPatchSplit)
    {
        for (int c = 0; c < 4; ++c)
            ReleasePreviousSubtree(*GetChild(node, c));
    }
    else if (node.previousState == kPatchRendered && node.vbo != nullptr)
        ReleasePatchVBO(node);
    node.previousState = kPatchInactive;
}

void PatchQuadtree::EmitRenderers(PatchNode& node)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    const bool splat = (node.flags & kPatchNearerThanBaseMap) != 0;
    const int count = splat ? (m_PassMaterials != nullptr ? m_PassCount : 0) : 1;
    for (int pass = 0; pass < count; ++pass)
    {
        Nerra::Material* material = splat ? m_PassMaterials[pass] : m_BaseMapMaterial;
        QuadTreeNodeRenderer* renderer = new QuadTreeNodeRenderer(*this, node);
        renderer->Initialize(matrix, node.drawRecord.localBounds, PPtr<Nerra::Material>(material), m_Layer,
            m_CastShadows, true);
        if (m_Camera != nullptr)
            m_Camera->GetIntermediateRenderers().Add(renderer, m_Layer);
        else if (CullingScene* scene = GetCullingScene())
            scene->GetIntermediateRenderers().Add(renderer, m_Layer);
        else
        {
            // Nothing would ever draw or free it.
            delete renderer;
            return;
        }
        renderer->SetLightmapIndex(m_LightmapIndex);
    }
}

// Vertex buffers

void PatchQuadtree::AcquirePatchVBO(PatchNode& node)
{
    if (!m_FreeVBOs.empty())
    {
        node.vbo = m_FreeVBOs.back();
        m_FreeVBOs.pop_back();
        return;
    }
    node.vbo = Nerra::IsGfxDevice() ? Nerra::GetGfxDevice().CreateVBO() : nullptr;
}

void PatchQuadtree::ReleasePatchVBO(PatchNode& node)
{
    if (node.vbo != nullptr)
        m_FreeVBOs.push_back(node.vbo);
    node.vbo = nullptr;
    node.flags &= uint8_t(~(kPatchRefillVertices | kPatchRebuildIndices));
}

void PatchQuadtree::DeleteFreeVBOs()
{
    // Without a device the buffers went with it.
    if (Nerra::IsGfxDevice())
    {
        for (Nerra::VBO* vbo : m_FreeVBOs)
            Nerra::GetGfxDevice().DeleteVBO(vbo);
    }
    m_FreeVBOs.clear();
}

void PatchQuadtree::Reset()
{
    // Rendered nodes hold the buffers; any other buffer goes to the free list too, as the nodes are made anew.
    for (PatchNode& node : m_Nodes)
    {
        if (node.vbo != nullptr)
            ReleasePatchVBO(node);
        node.state = kPatchInactive;
        node.previousState = kPatchInactive;
    }
    // Queued renderers point at the old nodes.
    ReleaseAllRenderers();
    m_SplatMaterials->Release();
    delete m_SplatMaterials;
    m_SplatMaterials = new SplatMaterialSet(m_TerrainData);
    m_PassMaterials = nullptr;
    m_PassCount = 0;
    m_BaseMapMaterial = nullptr;
    CreateNodes();
}

void PatchQuadtree::ReloadErrors()
{
    const Heightmap* heightmap = HeightmapOf(m_TerrainData);
    if (heightmap == nullptr || !heightmap->HasPatchData() || heightmap->GetLevels() != m_Levels)
        return;
    for (PatchNode& node : m_Nodes)
        node.error = heightmap->GetPatchError(node.x, node.z, node.level);
}

void PatchQuadtree::Unload()
{
    for (PatchNode& node : m_Nodes)
    {
        if (node.vbo != nullptr)
            ReleasePatchVBO(node);
        node.flags |= kPatchRefillVertices | kPatchRebuildIndices;
    }
    DeleteFreeVBOs();
}
