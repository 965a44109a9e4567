#pragma once
// One terrain as one camera draws it: a node per 17 x 17 patch of every level of detail, the levels chosen
// for the camera this frame, balanced against the neighbour terrains so that adjacent patches differ by at
// most one level, and the renderers queued for the visible patches. A renderer fills its patch's vertex
// buffer when the render loop draws it; buffers of patches no longer drawn wait in a free list for reuse.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Utilities/LinkedList.h"

class Camera;
class PatchQuadtree;
class SplatMaterialSet;
class TerrainData;
namespace Nerra
{
    class Material;
    class VBO;
}

enum PatchNodeState
{
    kPatchInactive = 0,
    kPatchSplit = 1,
    kPatchRendered = 2,
};

enum PatchNodeFlags
{
    kPatchNearerThanBaseMap = 1,
    kPatchRefillVertices = 2,
    kPatchRebuildIndices = 4,
};

struct PatchNode
{
    Nerra::VBO* vbo = nullptr;
    // With the patch's bounds relative to the terrain position.
    PatchDrawRecord drawRecord;
    int32_t edgeMask = -1;
    float error = 1.0f;
    int32_t state = kPatchInactive;
    int32_t previousState = kPatchInactive;
    int32_t x = 0;
    int32_t z = 0;
    int32_t level = 0;
    AABB worldBounds = AABB(Vector3f::zero(), Vector3f::zero());
    uint8_t flags = 0;
};

// A queued draw of one rendered patch with one material; lives until its camera's list is cleared.
class QuadTreeNodeRenderer : public MeshIntermediateRenderer
{
public:
    QuadTreeNodeRenderer(PatchQuadtree& quadtree, PatchNode& node);
    ~QuadTreeNodeRenderer() override;

    // Blocks of the "QuadTreeNodeRenderer" pool.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // Fills what the node asks for, then draws its buffer; nothing once the quadtree is gone.
    void Render(int subsetIndex, const Nerra::ChannelBindings& channels) override;

    PatchQuadtree* GetQuadtree() const { return m_Quadtree; }
    PatchNode* GetNode() const { return m_Node; }
    // The quadtree lets go of its renderers when it is destroyed.
    void Detach();

private:
    friend class PatchQuadtree;
    PatchQuadtree* m_Quadtree;
    PatchNode* m_Node;
    ListNode<QuadTreeNodeRenderer> m_QuadtreeLink;
};

class PatchQuadtree
{
public:
    // The nodes of the terrain's heightmap at the position; a heightmap without patch data gives none.
    explicit PatchQuadtree(PPtr<TerrainData> terrainData, const Vector3f& position = Vector3f::zero(),
        int lightmapIndex = -1);
    ~PatchQuadtree();
    PatchQuadtree(const PatchQuadtree&) = delete;
    PatchQuadtree& operator=(const PatchQuadtree&) = delete;

    // Marks each node split, rendered or inactive for the camera.
    void SelectPatchLOD(const Camera& camera, int maximumLOD, float pixelError, float baseMapDistance);
    void SetNeighbours(PatchQuadtree* top, PatchQuadtree* right, PatchQuadtree* bottom, PatchQuadtree* left);
    // Splits coarse patches, also of the neighbours, until rendered patches across every edge differ by at
    // most one level.
    void BalancePatchQuadtree();
    // Queues one renderer per rendered patch and material into the camera's list (the scene's without one).
    void RenderPatchQuadtree(Camera* camera, int layer, bool castShadows, Nerra::Material* materialOverride);

    // After a heightmap change: the nodes made again. After a change of the errors: errors read again.
    void Reset();
    void ReloadErrors();
    // Gives up every vertex buffer; rendered patches fill new ones.
    void Unload();

    PatchNode* FindPatchNode(int x, int z, int level);
    // Also across the neighbours; owner is the quadtree the node belongs to.
    PatchNode* FindPatchNode(int x, int z, int level, PatchQuadtree*& owner);
    // The node's side (0: x - 1, 1: x + 1, 2: z + 1, 3: z - 1) bit set unless the same-level node there is
    // inactive.
    int ComputeEdgeMask(const PatchNode& node);

    void AcquirePatchVBO(PatchNode& node);
    void ReleasePatchVBO(PatchNode& node);

    PatchQuadtree* GetTop() const { return m_Top; }
    PatchQuadtree* GetRight() const { return m_Right; }
    PatchQuadtree* GetBottom() const { return m_Bottom; }
    PatchQuadtree* GetLeft() const { return m_Left; }
    const PPtr<TerrainData>& GetTerrainData() const { return m_TerrainData; }
    const Vector3f& GetPosition() const { return m_Position; }
    int GetLevels() const { return m_Levels; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    dynamic_array<PatchNode>& GetNodes() { return m_Nodes; }
    // Root last; null without nodes.
    PatchNode* GetRoot() { return m_Nodes.empty() ? nullptr : &m_Nodes.back(); }
    PatchNode* GetParent(const PatchNode& node);
    PatchNode* GetChild(const PatchNode& node, int child);
    size_t GetFreeVBOCount() const { return m_FreeVBOs.size(); }
    int GetPassCount() const { return m_PassCount; }

private:
    friend class QuadTreeNodeRenderer;
    void CreateNodes();
    void DeleteFreeVBOs();
    void ReleaseAllRenderers();
    int NodeIndex(int x, int z, int level) const;
    void MarkRendered(PatchNode& node, float distanceSquared);
    void SelectNode(PatchNode& node);
    void BalanceNode(PatchNode& node);
    static void ForceSplit(PatchQuadtree& owner, PatchNode& node);
    void RenderNode(PatchNode& node);
    void ReleasePreviousSubtree(PatchNode& node);
    void EmitRenderers(PatchNode& node);

    PatchQuadtree* m_Top = nullptr;
    PatchQuadtree* m_Right = nullptr;
    PatchQuadtree* m_Bottom = nullptr;
    PatchQuadtree* m_Left = nullptr;
    Vector3f m_Scale;
    dynamic_array<PatchNode> m_Nodes;
    int m_Levels = -1;
    SplatMaterialSet* m_SplatMaterials = nullptr;
    Vector3f m_Position;
    bool m_CastShadows = false;
    Vector3f m_CameraPosition;
    int m_MinimumLevel = 0;
    float m_LODScale = 0.0f;
    float m_BaseMapDistanceSquared = 0.0f;
    int m_Layer = 0;
    Camera* m_Camera = nullptr;
    Nerra::Material* m_BaseMapMaterial = nullptr;
    int m_PassCount = 0;
    Nerra::Material* const* m_PassMaterials = nullptr;
    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex = -1;
    dynamic_array<Nerra::VBO*> m_FreeVBOs;
    // The renderers queued and not yet destroyed.
    ListElement m_Renderers;
};

// The renderer pool, made and freed by the runtime's start-up and clean-up callbacks.
void CreateQuadTreeNodeRendererPool();
void DestroyQuadTreeNodeRendererPool();
