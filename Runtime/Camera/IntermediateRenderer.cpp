/*
 * Builds renderers for single mesh draws and manages the pooled memory behind them.
 * DrawMeshIntermediate allocates one, links it to its mesh, fixes its transform and bounds, then
 * hands it to a camera's list or the culling scene's; Render later issues the draw. The link to
 * the mesh runs both ways, so whichever of the two dies first has to detach from the other.
 * Allocation and deletion share a live count that decides when the pools may be freed.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Batching/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <new>

namespace
{
    const float kScaleEpsilon = 0.00001f;
    // Blocks per bubble of the pools.
    const int kBlocksPerBubble = 64;

    MemoryPool* g_MeshPool = nullptr;
    MemoryPool* g_SpritePool = nullptr;
    // Renderers still in the mesh pool; a pool asked to go while some live (a camera destroyed after the
    // class clean-up) goes with the last of them.
    size_t g_LiveMeshRenderers = 0;
    bool g_DestroyWhenEmpty = false;

    void FreePools()
    {
        delete g_MeshPool;
        g_MeshPool = nullptr;
        delete g_SpritePool;
        g_SpritePool = nullptr;
        g_DestroyWhenEmpty = false;
    }
}

// Runs again from operator new, so it must be cheap and harmless when the pools exist. Clearing
// the flag first cancels a destruction still waiting for the last renderer.
void CreateIntermediateRendererPools()
{
    g_DestroyWhenEmpty = false;
    if (g_MeshPool == nullptr)
    {
        const int size = int(sizeof(MeshIntermediateRenderer));
        g_MeshPool = new MemoryPool(true, "MeshIntermediateRenderer", size, size * kBlocksPerBubble, kMemRenderer);
    }
    if (g_SpritePool == nullptr)
    {
        // Sized like the mesh kind until sprites queue their own draws.
        const int size = int(sizeof(MeshIntermediateRenderer));
        g_SpritePool = new MemoryPool(true, "SpriteIntermediateRenderer", size, size * kBlocksPerBubble, kMemRenderer);
    }
}

// Freeing the mesh pool under live renderers would leave their memory dangling, so with a count
// above 0 the work is left to operator delete.
void DestroyIntermediateRendererPools()
{
    if (g_LiveMeshRenderers > 0)
        g_DestroyWhenEmpty = true;
    else
        FreePools();
}

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediateMesh)
{
}

IntermediateRenderer::~IntermediateRenderer()
{
    // The mesh's user list would otherwise keep a node inside freed memory.
    GetMeshUserNode().RemoveFromList();
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds,
    PPtr<Nerra::Material> material, int layer, bool castShadows, bool receiveShadows)
{
    m_Material = material;
    m_Layer = layer >= 32 ? 0 : layer;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = matrix;
    info.localAABB = localBounds;
    info.worldAABB = TransformAABB(localBounds, matrix);
    float uniformScale = 1.0f;
    info.transformType = ComputeTransformScaleType(matrix, uniformScale, kScaleEpsilon);
    // A uniform scale of 2 gives 0.5; a scale of 0 gives 1 instead of a division by zero.
    info.invScale = uniformScale != 0.0f ? 1.0f / uniformScale : 1.0f;
    RendererBecameVisible();
    // The matrix and bounds above are final and UpdateTransformInfo does nothing here, so neither
    // may stay marked for recomputing.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    m_OwnedProperties.CopyFrom(block);
    // Points at the renderer's own copy, so the caller may change or drop its block before the
    // draw happens.
    m_CustomProperties = &m_OwnedProperties;
    ComputeCustomPropertiesHash();
}

MeshIntermediateRenderer::~MeshIntermediateRenderer() = default;

void* MeshIntermediateRenderer::operator new(size_t size)
{
    CreateIntermediateRendererPools();
    void* block = g_MeshPool->Allocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    // Counted after the null test, so a failed allocation does not hold back the freeing of the
    // pools.
    ++g_LiveMeshRenderers;
    return block;
}

void MeshIntermediateRenderer::operator delete(void* block)
{
    if (block == nullptr || g_MeshPool == nullptr)
        return;
    g_MeshPool->Deallocate(block);
    // The block is already back in the pool here, so the last renderer can take the pools with it.
    if (--g_LiveMeshRenderers == 0 && g_DestroyWhenEmpty)
        FreePools();
}

void MeshIntermediateRenderer::SetMesh(Mesh* mesh, int subMeshIndex)
{
    // A node can sit in one mesh's list at a time, so the old link goes before the new one is
    // made.
    GetMeshUserNode().RemoveFromList();
    m_Mesh = mesh;
    m_SubMeshIndex = subMeshIndex;
    if (mesh == nullptr)
        return;
    mesh->AddIntermediateUser(*this);
    // Submesh 3 of a mesh with 2 becomes 0. With a null mesh the index stays as given, as there is
    // no count to check against.
    if (subMeshIndex < 0 || size_t(subMeshIndex) >= mesh->GetSubMeshCount())
        m_SubMeshIndex = 0;
}

// The subset argument is ignored: the submesh chosen in SetMesh is drawn. Custom properties must
// reach the device before the draw that uses them.
void MeshIntermediateRenderer::Render(int, const Nerra::ChannelBindings& channels)
{
    if (m_Mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr && Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    Nerra::DrawMesh(channels, *m_Mesh, m_SubMeshIndex);
}

// Leaves the renderer queued but empty: Render then returns early and GetMeshInstanceID gives 0.
void MeshIntermediateRenderer::OnMeshDeleted()
{
    GetMeshUserNode().RemoveFromList();
    m_Mesh = nullptr;
}

IntermediateRenderer* DrawMeshIntermediate(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Nerra::Material> material,
    int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    const AABB bounds = mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f::zero(), Vector3f::zero());
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    renderer->SetMesh(mesh, subMeshIndex);
    renderer->Initialize(matrix, bounds, material, layer, castShadows, receiveShadows);
    if (camera != nullptr)
        camera->GetIntermediateRenderers().Add(renderer, layer);
    else if (CullingScene* scene = GetCullingScene())
        scene->GetIntermediateRenderers().Add(renderer, layer);
    else
    {
        // Nothing would ever draw or free it.
        delete renderer;
        return nullptr;
    }
    // The list now owns the renderer, so the pointer is good for further set-up, such as
    // SetPropertyBlock, until that list is cleared.
    return renderer;
}
