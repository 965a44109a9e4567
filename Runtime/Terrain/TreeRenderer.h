#pragma once
// The trees of one terrain for one camera. Near trees draw as their prototype meshes through one mesh renderer per
// tree and submesh, made once with the set (from one chunk allocator reset in one step) and handed to the camera's
// culling each frame; trees in the cross-fade zone draw as single camera-facing quads; farther trees draw as one
// billboard mesh per leaf of a partition of the trees by repeated two-way splits (at most 500 trees a leaf).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Renderers/SceneNode.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Utilities/MemoryPool.h"

class Camera;
class Light;
class Mesh;
class TreeDatabase;
class TreeImposter;
namespace Nerra
{
    class Material;
}

// A tree's mesh renderer: its memory belongs to the set's allocator, so deleting one only runs the destructors.
class TreeMeshIntermediateRenderer : public MeshIntermediateRenderer
{
public:
    TreeMeshIntermediateRenderer() = default;
    ~TreeMeshIntermediateRenderer() override = default;
    static void* operator new(size_t, void* where) { return where; }
    static void operator delete(void*, void*) {}
    static void operator delete(void*) {}
    // Each pass gives the renderer the terrain's layer (32 and above become 0).
    void SetLayer(int layer) { m_Layer = layer >= 0 && layer < 32 ? layer : 0; }
};

struct TreeBinNode
{
    explicit TreeBinNode(TreeDatabase* owner) : database(owner) {}
    // Deletes the children and the billboard mesh.
    ~TreeBinNode();
    TreeBinNode(const TreeBinNode&) = delete;
    TreeBinNode& operator=(const TreeBinNode&) = delete;

    TreeDatabase* database;
    // Empty for inner nodes.
    std::vector<int> instances;
    // World space, around every tree box of the node.
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Mesh* mesh = nullptr;
    // The class the mesh's indices were ordered for; -1 after the mesh is built.
    int meshSortClass = -1;
    int sortClass = -1;
    // 0 no mesh, 1 used this frame, -1 used last frame only.
    int meshState = 0;
    Vector3f planeNormal = Vector3f(0, 0, 0);
    float planeDistance = 0.0f;
    // Ascending, no repeats.
    std::vector<int> prototypes;
    TreeBinNode* positive = nullptr;
    TreeBinNode* negative = nullptr;
};

class TreeRenderSet
{
public:
    static constexpr int kTreesPerLeaf = 500;
    // Empty (draws and collects nothing) without run-time prototypes or when none has a material.
    TreeRenderSet(TreeDatabase* database, const Vector3f& position, int lightmapIndex);
    ~TreeRenderSet();
    TreeRenderSet(const TreeRenderSet&) = delete;
    TreeRenderSet& operator=(const TreeRenderSet&) = delete;

    // After the instances or prototypes changed: bins and renderers anew.
    void RebuildTreeRenderers();
    // The tree pass for the camera about to cull: decides each tree's form, sets the tree lights, queues the
    // billboard meshes and configures the near trees' renderers. Distances are horizontal.
    void RenderTrees(Camera& camera, const std::vector<Light*>& lights, float billboardStart, float treeDistance,
        float crossFadeLength, int layer);
    // The culling nodes and world bounds of the renderers of this frame's mesh trees, in renderer order.
    void AddTreeMeshesToCulling(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds) const;
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

    // Four vertices per listed tree facing the camera in the shader, with the triangles when asked; the first
    // 16250 trees only, as a mesh holds at most 65000 vertices.
    void BuildBillboardMesh(Mesh& mesh, const std::vector<int>& trees, bool withIndices) const;

    Vector3f TreeWorldPosition(int instance) const;
    // The tree's prototype mesh bounds placed and scaled.
    AABB TreeBox(int instance) const;

    TreeBinNode* GetBinTree() const { return m_BinTree.get(); }
    TreeImposter* GetImposter() const { return m_Imposter.get(); }
    Nerra::Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const std::vector<int>& GetMeshTrees() const { return m_MeshTrees; }
    const std::vector<TreeBinNode*>& GetUsedBins() const { return m_UsedBins; }
    const std::vector<int>& GetNearBillboards() const { return m_NearBillboards; }
    Mesh* GetNearBillboardMesh() const { return m_NearBillboardMesh; }
    const dynamic_array<SceneNode>& GetCullingNodes() const { return m_CullingNodes; }
    const dynamic_array<AABB>& GetRendererBounds() const { return m_RendererBounds; }
    const dynamic_array<std::pair<int, int>>& GetInstanceRanges() const { return m_InstanceRanges; }
    const MaterialPropertyBlock& GetPropertyBlock() const { return m_PropertyBlock; }
    // How often a bin's indices were ordered for a new class (for the tests of the sorting).
    int GetIndexRebuildCount() const { return m_IndexRebuilds; }
    // How often the renderers were rebuilt after the set was made.
    int GetRendererRebuildCount() const { return m_RendererRebuilds; }

private:
    void AddTreeMeshRenderers(int instance);
    void DestroyTreeMeshRenderers();
    void BuildTreeBinTree(int maximumPerLeaf);
    void SplitBin(TreeBinNode& node, int maximumPerLeaf);
    void CullTreeBins(TreeBinNode* node);
    void UseBinBillboardMesh(TreeBinNode& node);
    void DrawBillboardMesh(Mesh& mesh, int layer, Camera& camera);
    void SetBillboardCameraProperties();
    float HorizontalSqrDistance(const Vector3f& point) const;

    TreeDatabase* m_Database;
    Nerra::Material* m_BillboardMaterial = nullptr;
    MaterialPropertyBlock m_PropertyBlock;
    Vector3f m_TerrainSize = Vector3f(0, 0, 0);
    Vector3f m_TerrainPosition = Vector3f(0, 0, 0);
    std::unique_ptr<TreeBinNode> m_BinTree;
    float m_TreeDistanceSqr = 0.0f;
    float m_CrossFadeLength = 0.0f;
    float m_MeshEndSqr = 0.0f;
    int m_LightmapIndex;
    Mesh* m_NearBillboardMesh = nullptr;
    std::vector<int> m_MeshTrees;
    std::vector<TreeBinNode*> m_UsedBins;
    std::unique_ptr<TreeImposter> m_Imposter;
    ChunkedArena m_RendererAllocator;
    dynamic_array<SceneNode> m_CullingNodes;
    dynamic_array<AABB> m_RendererBounds;
    dynamic_array<std::pair<int, int>> m_InstanceRanges;

    // This pass's camera and frustum, and the trees of the cross-fade zone.
    Vector3f m_CameraPosition = Vector3f(0, 0, 0);
    Plane m_Planes[6];
    std::vector<int> m_NearBillboards;
    int m_IndexRebuilds = 0;
    int m_RendererRebuilds = 0;
};
