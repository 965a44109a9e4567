/*
 * Draws a terrain's trees, near ones as meshes and farther ones as billboards that show the
 * imposter's pictures. The constructor sorts the instances into a tree of bins and makes one
 * renderer for each usable submesh of a tree. RenderTrees then walks the bins and splits the trees
 * into mesh trees, single billboards sorted in each pass, and whole bins whose billboard meshes
 * are kept while they stay in use. AddTreeMeshesToCulling hands out the renderers of the mesh
 * trees found by the last RenderTrees, so it belongs after it. Distances are horizontal and mostly
 * squared, and instance numbers index the database's list, so a changed list needs a rebuild.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Meshes/GradientNoise.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCreation.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/WindSources.h"
#include "Runtime/Utilities/Log.h"

using Nerra::Material;

namespace
{
    constexpr uint32_t kHideAndDontSave = 13;
    constexpr uint32_t kDontSave = 4;
    constexpr size_t kRendererChunkSize = 8192;
    // A mesh holds at most 65000 vertices.
    constexpr size_t kMaxQuads = 65000 / 4;
    const char* const kBillboardShaderName = "Hidden/TerrainEngine/BillboardTree";

    // Interned when a set is made: a clean-up of the names table gives names new ids.
    struct TreePropertyNames
    {
        int mainTex = -1;
        int lightDirections[4] = { -1, -1, -1, -1 };
        int lightColors[4] = { -1, -1, -1, -1 };
        int cameraRight = -1;
        int cameraUp = -1;
        int cameraFront = -1;
        int cameraPos = -1;
        int distances = -1;
        int bendTree = -1;
        int color = -1;
        int cutoff = -1;
        int scale = -1;
        int squashPlaneNormal = -1;
        int squashAmount = -1;
        int wind = -1;

        void Intern()
        {
            mainTex = InternPropertyName("_MainTex");
            const char* const directions[4] = { "_TerrainTreeLightDirections0", "_TerrainTreeLightDirections1",
                "_TerrainTreeLightDirections2", "_TerrainTreeLightDirections3" };
            const char* const colors[4] = { "_TerrainTreeLightColors0", "_TerrainTreeLightColors1",
                "_TerrainTreeLightColors2", "_TerrainTreeLightColors3" };
            for (int i = 0; i < 4; ++i)
            {
                lightDirections[i] = InternPropertyName(directions[i]);
                lightColors[i] = InternPropertyName(colors[i]);
            }
            cameraRight = InternPropertyName("_TreeBillboardCameraRight");
            cameraUp = InternPropertyName("_TreeBillboardCameraUp");
            cameraFront = InternPropertyName("_TreeBillboardCameraFront");
            cameraPos = InternPropertyName("_TreeBillboardCameraPos");
            distances = InternPropertyName("_TreeBillboardDistances");
            bendTree = InternPropertyName("_TerrainEngineBendTree");
            color = InternPropertyName("_Color");
            cutoff = InternPropertyName("_Cutoff");
            scale = InternPropertyName("_Scale");
            squashPlaneNormal = InternPropertyName("_SquashPlaneNormal");
            squashAmount = InternPropertyName("_SquashAmount");
            wind = InternPropertyName("_Wind");
        }
    };

    // One table serves all sets; each new set refreshes the ids for the others too.
    TreePropertyNames s_Names;

    // Null stands for an index outside the prototype list, and callers treat such a tree as one
    // without size or mesh. The pointer leads into the vector and lasts only until the prototypes
    // change.
    const TreeDatabase::Prototype* PrototypeOf(const TreeDatabase& database, const TreeInstance& tree)
    {
        if (tree.index < 0 || size_t(tree.index) >= database.m_Prototypes.size())
            return nullptr;
        return &database.m_Prototypes[size_t(tree.index)];
    }

    // The sort directions of the nine classes around a bin (x class + 3 x z class).
    const Vector3f kSortDirections[9] = {
        Vector3f(-1, 0, 1), Vector3f(0, 0, 1), Vector3f(1, 0, 1),
        Vector3f(-1, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0),
        Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1),
    };

    // Height is ignored, and a point over or inside the box has distance 0. With x from 0 to 10
    // and the point at x = 13, level with the box in z, the result is 9.
    float HorizontalSqrDistanceToBox(const Vector3f& point, const AABB& box)
    {
        const Vector3f lo = box.GetMin(), hi = box.GetMax();
        const float dx = point.x < lo.x ? lo.x - point.x : (point.x > hi.x ? point.x - hi.x : 0.0f);
        const float dz = point.z < lo.z ? lo.z - point.z : (point.z > hi.z ? point.z - hi.z : 0.0f);
        return dx * dx + dz * dz;
    }

    AABB FromMinMax(const Vector3f& lo, const Vector3f& hi)
    {
        // AABB takes a centre and half sizes, hence both halves.
        return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }

    Vector3f Min(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    }
    Vector3f Max(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    }
}

// Frees the whole subtree, as each node deletes its children. A node that has given up its mesh
// must hold null here, or the mesh would be deleted twice.
TreeBinNode::~TreeBinNode()
{
    delete positive;
    delete negative;
    if (mesh != nullptr)
        DeleteObject(mesh);
}

// Create and destroy

TreeRenderSet::TreeRenderSet(TreeDatabase* database, const Vector3f& position, int lightmapIndex)
    : m_Database(database), m_LightmapIndex(lightmapIndex), m_RendererAllocator(kRendererChunkSize, kMemTerrain),
      m_CullingNodes(kMemTerrain), m_RendererBounds(kMemTerrain), m_InstanceRanges(kMemTerrain)
{
    s_Names.Intern();
    if (m_Database == nullptr)
        return;
    bool anyMaterial = false;
    for (const TreeDatabase::Prototype& prototype : m_Database->m_Prototypes)
        anyMaterial = anyMaterial || !prototype.materials.empty();
    // Without any material the set stays empty: no imposter and no bin tree, which is what
    // RenderTrees and RebuildTreeRenderers test for.
    if (!anyMaterial)
        return;
    m_TerrainSize = m_Database->m_Owner != nullptr ? m_Database->m_Owner->GetHeightmap().GetSize() : Vector3f(0, 0, 0);
    m_TerrainPosition = position;
    // Made before the billboard material, which takes its texture, and before billboard meshes,
    // which take its rectangles.
    m_Imposter = std::make_unique<TreeImposter>(m_Database);

    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kBillboardShaderName) : nullptr;
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                    "shader in Graphics settings.");
        // The fallback need not have the same properties, so the texture is set only after a
        // HasProperty test.
        shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
    }
    m_BillboardMaterial = Material::CreateMaterial(shader, kHideAndDontSave);
    if (m_BillboardMaterial->HasProperty(s_Names.mainTex))
        m_BillboardMaterial->SetTexture(s_Names.mainTex, m_Imposter->GetTexture());

    if (!m_Database->m_TreeInstances.empty())
    {
        BuildTreeBinTree(kTreesPerLeaf);
        // Has to run for each instance in order, because the position in m_InstanceRanges is the
        // instance number.
        for (size_t i = 0; i < m_Database->m_TreeInstances.size(); ++i)
            AddTreeMeshRenderers(int(i));
    }
}

TreeRenderSet::~TreeRenderSet()
{
    for (TreeBinNode* bin : m_UsedBins)
    {
        if (bin->mesh != nullptr)
            DeleteObject(bin->mesh);
        // Cleared because the bin tree is destroyed further down and its nodes delete any mesh
        // they still hold.
        bin->mesh = nullptr;
        bin->meshState = 0;
    }
    m_UsedBins.clear();
    if (m_NearBillboardMesh != nullptr)
        DeleteObject(m_NearBillboardMesh);
    if (m_BillboardMaterial != nullptr)
        DeleteObject(m_BillboardMaterial);
    DestroyTreeMeshRenderers();
    m_Imposter.reset();
    m_BinTree.reset();
}

void TreeRenderSet::DestroyTreeMeshRenderers()
{
    // The renderers were built in place in the allocator's memory, so their destructors are called
    // by hand before Reset gives up that memory. Node copies handed out by AddTreeMeshesToCulling
    // are invalid from here on.
    for (SceneNode& node : m_CullingNodes)
        static_cast<TreeMeshIntermediateRenderer*>(node.renderer)->~TreeMeshIntermediateRenderer();
    m_CullingNodes.clear();
    m_RendererBounds.clear();
    m_InstanceRanges.clear();
    m_RendererAllocator.Reset(false);
}

// Placement

Vector3f TreeRenderSet::TreeWorldPosition(int instance) const
{
    // Instance positions are fractions of the terrain's size: x = 0.25 on a terrain 1000 wide lies
    // 250 from its corner.
    return m_TerrainPosition + Scale(m_TerrainSize, m_Database->m_TreeInstances[size_t(instance)].position);
}

AABB TreeRenderSet::TreeBox(int instance) const
{
    const TreeInstance& tree = m_Database->m_TreeInstances[size_t(instance)];
    const Vector3f position = TreeWorldPosition(instance);
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
    // A tree without a prototype still counts with its position, as a box of size zero.
    if (prototype == nullptr)
        return AABB(position, Vector3f(0, 0, 0));
    const Vector3f s(tree.widthScale, tree.heightScale, tree.widthScale);
    // Centre and extent are both scaled, so the box grows from the tree's origin: centre 5 and
    // extent 5 in y at height scale 2 give 10 and 10, from 0 to 20.
    return AABB(position + Scale(s, prototype->bounds.m_Center), Scale(s, prototype->bounds.m_Extent));
}

// Reads m_CameraPosition, so RenderTrees has to set that before any culling.
float TreeRenderSet::HorizontalSqrDistance(const Vector3f& point) const
{
    const float dx = point.x - m_CameraPosition.x, dz = point.z - m_CameraPosition.z;
    return dx * dx + dz * dz;
}

void TreeRenderSet::AddTreeMeshRenderers(int instance)
{
    // The entry is added even if the tree gets no renderers. Otherwise later trees would slip to
    // wrong numbers, and the size test in RenderTrees would ask for a rebuild each time.
    m_InstanceRanges.push_back(std::make_pair(-1, 0));
    const TreeInstance& tree = m_Database->m_TreeInstances[size_t(instance)];
    const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
    Mesh* mesh = prototype != nullptr ? static_cast<Mesh*>(prototype->mesh) : nullptr;
    if (mesh == nullptr)
        return;
    Matrix4x4f matrix;
    // Only the position goes into the matrix; the tree's scale reaches the shader through _Scale
    // in RenderTrees.
    matrix.SetTranslate(TreeWorldPosition(instance));
    // A submesh without a material, or a material without a submesh, gets no renderer.
    const int count = int(std::min(prototype->materials.size(), mesh->GetSubMeshCount()));
    m_InstanceRanges.back() = std::make_pair(int(m_CullingNodes.size()), count);
    const Vector3f& c = prototype->bounds.m_Center;
    const Vector3f& e = prototype->bounds.m_Extent;
    const float W = tree.widthScale, H = tree.heightScale;
    // Scaling height this way keeps the bottom of the box in place. With centre 4, extent 5 and H
    // = 2 the centre becomes 9 and the extent 10, so the box runs from -1 to 19 and its bottom
    // stays at -1.
    const AABB local(Vector3f(c.x, c.y + e.y * (H - 1.0f), c.z), Vector3f(e.x * W, e.y * H, e.z * W));
    for (int k = 0; k < count; ++k)
    {
        void* memory = m_RendererAllocator.Allocate(sizeof(TreeMeshIntermediateRenderer),
            alignof(TreeMeshIntermediateRenderer));
        auto* renderer = new (memory) TreeMeshIntermediateRenderer();
        renderer->SetMesh(mesh, k);
        renderer->Initialize(matrix, local, PPtr<Material>(prototype->materials[size_t(k)]), 0, false, false);
        SceneNode node;
        node.renderer = renderer;
        node.layer = 0;
        node.staticIndex = -1;
        m_CullingNodes.push_back(node);
        // Nodes and bounds are filled in step, so one range addresses both arrays.
        m_RendererBounds.push_back(renderer->GetWorldAABB());
    }
}

// The bin tree

void TreeRenderSet::BuildTreeBinTree(int maximumPerLeaf)
{
    // Replacing the root deletes the old nodes, so m_UsedBins must not be read afterwards until it
    // is cleared.
    m_BinTree = std::make_unique<TreeBinNode>(m_Database);
    m_BinTree->instances.resize(m_Database->m_TreeInstances.size());
    for (size_t i = 0; i < m_BinTree->instances.size(); ++i)
        m_BinTree->instances[i] = int(i);
    SplitBin(*m_BinTree, maximumPerLeaf);
}

// Works out bounds and prototypes for each bin, then splits it until it is small enough or cannot
// be divided. Afterwards only leaves hold instances, and a tree is in exactly one leaf.
void TreeRenderSet::SplitBin(TreeBinNode& node, int maximumPerLeaf)
{
    if (node.instances.empty())
        return;
    const Vector3f first = TreeWorldPosition(node.instances[0]);
    Vector3f lo = first, hi = first, positionsLo = first, positionsHi = first;
    node.prototypes.clear();
    for (int instance : node.instances)
    {
        // Two boxes are gathered: the trees' full boxes for culling, and their bare positions for
        // the split, so that a wide crown does not shift the plane.
        const AABB box = TreeBox(instance);
        lo = Min(lo, box.GetMin());
        hi = Max(hi, box.GetMax());
        const Vector3f position = TreeWorldPosition(instance);
        positionsLo = Min(positionsLo, position);
        positionsHi = Max(positionsHi, position);
        node.prototypes.push_back(m_Database->m_TreeInstances[size_t(instance)].index);
    }
    // Sorted first because unique removes only neighbouring duplicates.
    std::sort(node.prototypes.begin(), node.prototypes.end());
    node.prototypes.erase(std::unique(node.prototypes.begin(), node.prototypes.end()), node.prototypes.end());
    node.bounds = FromMinMax(lo, hi);
    if (int(node.instances.size()) <= maximumPerLeaf)
        return;

    const AABB positions = FromMinMax(positionsLo, positionsHi);
    // Trees on one spot cannot be told apart by a plane, so the bin stays a leaf whatever its
    // size.
    if (positions.m_Extent.x < 0.000001f && positions.m_Extent.z < 0.000001f)
        return;
    // Cuts across the longer side. Positions from 0 to 100 in x and 0 to 40 in z give normal (1,
    // 0, 0) and distance -50; a tree at x = 70 yields 20 and is positive, one at exactly 50 yields
    // 0 and is negative.
    node.planeNormal = positions.m_Extent.x > positions.m_Extent.z ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    node.planeDistance = -Dot(node.planeNormal, positions.m_Center);
    std::vector<int> positive, negative;
    for (int instance : node.instances)
    {
        if (Dot(node.planeNormal, TreeWorldPosition(instance)) + node.planeDistance > 0.0f)
            positive.push_back(instance);
        else
            negative.push_back(instance);
    }
    // Rounding can put all trees on one side. Splitting then would repeat the same bin without
    // end, so it stays a leaf.
    if (positive.empty() || negative.empty())
        return;
    node.instances.clear();
    node.positive = new TreeBinNode(m_Database);
    node.positive->instances = std::move(positive);
    node.negative = new TreeBinNode(m_Database);
    node.negative->instances = std::move(negative);
    SplitBin(*node.positive, maximumPerLeaf);
    SplitBin(*node.negative, maximumPerLeaf);
}

void TreeRenderSet::RebuildTreeRenderers()
{
    if (m_Database == nullptr || m_Imposter == nullptr)
        return;
    ++m_RendererRebuilds;
    // The nodes delete their own billboard meshes, so m_UsedBins only has to be emptied below,
    // without touching its dead pointers.
    m_BinTree.reset();
    if (!m_Database->m_TreeInstances.empty())
        BuildTreeBinTree(kTreesPerLeaf);
    m_UsedBins.clear();
    DestroyTreeMeshRenderers();
    // These are numbers into the old instance list and could point past the new one.
    m_MeshTrees.clear();
    for (size_t i = 0; i < m_Database->m_TreeInstances.size(); ++i)
        AddTreeMeshRenderers(int(i));
}

// Copies nodes and bounds in step, so the caller's two arrays stay parallel if they were before.
// The nodes refer to renderers owned here and must be used before the next rebuild.
void TreeRenderSet::AddTreeMeshesToCulling(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds) const
{
    for (int instance : m_MeshTrees)
    {
        if (instance < 0 || size_t(instance) >= m_InstanceRanges.size())
            continue;
        const std::pair<int, int>& range = m_InstanceRanges[size_t(instance)];
        if (range.first == -1)
            continue;
        for (int k = 0; k < range.second; ++k)
        {
            nodes.push_back(m_CullingNodes[size_t(range.first + k)]);
            bounds.push_back(m_RendererBounds[size_t(range.first + k)]);
        }
    }
}

// The pass

void TreeRenderSet::CullTreeBins(TreeBinNode* node)
{
    if (node == nullptr)
        return;
    const float d2 = HorizontalSqrDistanceToBox(m_CameraPosition, node->bounds);
    // A bin beyond the limit drops out with everything below it, without a look at its trees.
    if (d2 > m_TreeDistanceSqr)
        return;
    if (node->positive != nullptr || node->negative != nullptr)
    {
        // The child on the camera's far side first.
        if (node->planeNormal.x * m_CameraPosition.x + node->planeNormal.y * m_CameraPosition.y +
                node->planeNormal.z * m_CameraPosition.z + node->planeDistance > 0.0f)
        {
            CullTreeBins(node->negative);
            CullTreeBins(node->positive);
        }
        else
        {
            CullTreeBins(node->positive);
            CullTreeBins(node->negative);
        }
        return;
    }
    // A bin that reaches into the mesh range is sorted out tree by tree; one wholly beyond it is
    // drawn as a single mesh.
    if (d2 <= m_MeshEndSqr)
    {
        for (int instance : node->instances)
        {
            TreeInstance& tree = m_Database->m_TreeInstances[size_t(instance)];
            const float t2 = HorizontalSqrDistance(TreeWorldPosition(instance));
            // The squared distance is kept for the far-to-near sort and the cross-fade in
            // RenderTrees. Trees in bins drawn whole do not get it.
            tree.temporaryDistance = t2;
            if (t2 >= m_TreeDistanceSqr)
                continue;
            // With meshes ending at 60, a tree at 55 (3025 < 3600) is a mesh and one at exactly 60
            // a billboard. Mesh trees skip the frustum test, which is left to the culling they are
            // handed to.
            if (t2 < m_MeshEndSqr)
                m_MeshTrees.push_back(instance);
            else if (IntersectAABBFrustumFull(TreeBox(instance), m_Planes))
                m_NearBillboards.push_back(instance);
        }
        return;
    }
    if (!IntersectAABBFrustumFull(node->bounds, m_Planes))
        return;
    const Vector3f lo = node->bounds.GetMin(), hi = node->bounds.GetMax();
    // Finds where the camera stands around the bin. Beyond its high x side and level with it in z
    // gives 2 + 3 * 1 = 5, whose sort direction is (1, 0, 0).
    const int xClass = m_CameraPosition.x > hi.x ? 2 : (m_CameraPosition.x > lo.x ? 1 : 0);
    const int zClass = m_CameraPosition.z > hi.z ? 0 : (m_CameraPosition.z > lo.z ? 1 : 2);
    node->sortClass = xClass + 3 * zClass;
    UseBinBillboardMesh(*node);
}

// meshState is 0 without a mesh, 1 when used in this pass and -1 when used in the last pass but
// not yet in this one. A bin at -1 gets its mesh back simply by becoming 1 again.
void TreeRenderSet::UseBinBillboardMesh(TreeBinNode& node)
{
    if (node.meshState == 0)
    {
        node.mesh = CreateMeshObject(kMemTerrain, 0);
        node.mesh->SetHideFlags(kDontSave);
        node.mesh->SetName("tree billboard");
        BuildBillboardMesh(*node.mesh, node.instances, false);
        // The mesh was built without indices; -1 matches no class, so they are made below.
        node.meshSortClass = -1;
    }
    node.meshState = 1;
    m_UsedBins.push_back(&node);
    // The vertices do not depend on the view, only the drawing order does. While the camera stays
    // in the same class, nothing is rebuilt.
    if (node.sortClass == node.meshSortClass)
        return;
    node.meshSortClass = node.sortClass;
    ++m_IndexRebuilds;
    const Vector3f direction = kSortDirections[node.sortClass];
    // Cut to the same first trees as in BuildBillboardMesh, so each number here has its quad in
    // the mesh.
    std::vector<std::pair<float, int>> order(std::min(node.instances.size(), kMaxQuads));
    for (size_t j = 0; j < order.size(); ++j)
        order[j] = std::make_pair(Dot(direction, m_Database->m_TreeInstances[size_t(node.instances[j])].position), int(j));
    // Class 4 has a zero direction and thus equal keys, so there is nothing to sort. For the
    // others the direction points towards the camera, so the smallest product is farthest away and
    // is drawn first.
    if (node.sortClass != 4)
        std::stable_sort(order.begin(), order.end(),
            [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
    std::vector<uint16_t> indices(order.size() * 6);
    for (size_t q = 0; q < order.size(); ++q)
    {
        // Quad 3 gives 12, 13, 14 and 14, 13, 15. At most 16250 quads make 64999 the highest
        // vertex, which fits 16 bits.
        const uint16_t base = uint16_t(4 * order[q].second);
        const uint16_t quad[6] = { base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2),
            uint16_t(base + 1), uint16_t(base + 3) };
        std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(q * 6));
    }
    node.mesh->SetIndices(indices.data(), indices.size(), 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
}

// All four vertices of a tree lie at its position. The corner offsets travel in the texture
// coordinates and are left to the shader, so a bin's mesh stays usable when the camera turns.
void TreeRenderSet::BuildBillboardMesh(Mesh& mesh, const std::vector<int>& allTrees, bool withIndices) const
{
    // Trees on one spot are never split: a leaf can hold more than one mesh does.
    const std::vector<int> trees(allTrees.begin(), allTrees.begin() + std::ptrdiff_t(std::min(allTrees.size(), kMaxQuads)));
    const size_t count = trees.size() * 4;
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colours(count);
    std::vector<Vector2f> uv0(count), uv1(count);
    Vector3f lo(0, 0, 0), hi(0, 0, 0);
    const std::vector<Rectf>* rectangles = m_Imposter != nullptr ? &m_Imposter->GetRectangles() : nullptr;
    for (size_t j = 0; j < trees.size(); ++j)
    {
        const TreeInstance& tree = m_Database->m_TreeInstances[size_t(trees[j])];
        const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
        const Vector3f P = TreeWorldPosition(trees[j]);
        const float W = tree.widthScale, H = tree.heightScale;
        // A tree without a prototype becomes a quad of size zero. It still takes four vertices, so
        // quad numbers keep matching tree numbers.
        const float h = prototype != nullptr ? prototype->height : 0.0f;
        const float p = prototype != nullptr ? prototype->top : 0.0f;
        const float b = prototype != nullptr ? prototype->width : 0.0f;
        // The larger of height and width, which is also the height of the view RenderPrototype
        // pictures.
        const float M = std::max(h, b);
        Rectf r;
        if (rectangles != nullptr && size_t(tree.index) < rectangles->size() && tree.index >= 0)
            r = (*rectangles)[size_t(tree.index)];
        // Integer product of two colours, rounded down: 200 * 128 / 255 gives 100.
        const ColorRGBA32 colour(uint8_t(tree.color.r * tree.lightmapColor.r / 255),
            uint8_t(tree.color.g * tree.lightmapColor.g / 255), uint8_t(tree.color.b * tree.lightmapColor.b / 255),
            uint8_t(tree.color.a * tree.lightmapColor.a / 255));
        // The quad covers the whole picture, margins included. With h = 10, p = 9, b = 14 and H =
        // 1, M is 14 and adds 2 at each end: bottom is -3 and top 11, which is 14 high around the
        // same middle the picture was aimed at.
        const float bottom = -H * (h - p + 0.5f * (M - h)), top = H * (p + 0.5f * (M - h));
        const Vector2f corners0[4] = { Vector2f(r.x, -0.5f * W * M), Vector2f(r.x + r.width, -0.5f * W * M),
            Vector2f(r.x, 0.5f * W * M), Vector2f(r.x + r.width, 0.5f * W * M) };
        const Vector2f corners1[4] = { Vector2f(-0.5f * b * W, bottom), Vector2f(0.5f * b * W, bottom),
            Vector2f(-0.5f * b * W, top), Vector2f(0.5f * b * W, top) };
        for (int v = 0; v < 4; ++v)
        {
            positions[4 * j + size_t(v)] = P;
            colours[4 * j + size_t(v)] = colour;
            uv0[4 * j + size_t(v)] = corners0[v];
            uv1[4 * j + size_t(v)] = corners1[v];
        }
        const Vector3f centre(P.x, P.y + H * (p - 0.5f * h), P.z);
        const Vector3f extent(0.5f * b * W, 0.5f * h * H, 0.5f * b * W);
        if (j == 0)
        {
            // Starts from the first tree instead of the zero values above, which would pull the
            // world origin into the bounds.
            lo = centre - extent;
            hi = centre + extent;
        }
        else
        {
            lo = Min(lo, centre - extent);
            hi = Max(hi, centre + extent);
        }
    }
    // The old triangles would point past fewer vertices.
    mesh.SetIndices(nullptr, 0, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
    mesh.SetVertices(positions.data(), count);
    mesh.SetColors32(colours.data(), count);
    mesh.SetUv(0, uv0.data(), count);
    mesh.SetUv(1, uv1.data(), count);
    // The caller's list is used in its own order, so it must already run from far to near. Bins
    // pass false and get their indices from UseBinBillboardMesh.
    if (withIndices)
    {
        std::vector<uint16_t> indices(trees.size() * 6);
        for (size_t j = 0; j < trees.size(); ++j)
        {
            const uint16_t base = uint16_t(4 * j);
            const uint16_t quad[6] = { base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2),
                uint16_t(base + 1), uint16_t(base + 3) };
            std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(j * 6));
        }
        mesh.SetIndices(indices.data(), indices.size(), 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
    }
    // Set by hand, because the vertices lie on the trees' positions and bounds computed from them
    // would miss the trees' height and width.
    mesh.SetBounds(FromMinMax(lo, hi));
}

void TreeRenderSet::DrawBillboardMesh(Mesh& mesh, int layer, Camera& camera)
{
    // The vertices are already in world space, hence the identity matrix.
    IntermediateRenderer* renderer = DrawMeshIntermediate(Matrix4x4f::Identity(), &mesh,
        PPtr<Material>(m_BillboardMaterial), layer, true, true, 0, &camera);
    // The block must have been filled by SetBillboardCameraProperties in this pass.
    if (renderer != nullptr)
        renderer->SetPropertyBlock(m_PropertyBlock);
}

void TreeRenderSet::SetBillboardCameraProperties()
{
    float a = 0, b = 0;
    // Taken from the imposter's last redraw, not from the current camera: the quads have to face
    // the way the pictures were taken, even if the view has since turned by less than the redraw
    // angle.
    m_Imposter->GetViewParameters(a, b);
    const Matrix4x4f& m = m_Imposter->GetCameraToWorldMatrix();
    m_PropertyBlock.Clear();
    // The matrix columns are the camera's axes. The spare fourth components carry the two pitch
    // values, b with the up axis and a with the position.
    const float right[4] = { m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0.0f };
    const float up[4] = { m.Get(0, 1), m.Get(1, 1), m.Get(2, 1), b };
    const float front[4] = { m.Get(0, 2), m.Get(1, 2), m.Get(2, 2), 0.0f };
    const float position[4] = { m_CameraPosition.x, m_CameraPosition.y, m_CameraPosition.z, a };
    const float distances[4] = { m_TreeDistanceSqr, 0.0f, 0.0f, 0.0f };
    m_PropertyBlock.AddVector(s_Names.cameraRight, right);
    m_PropertyBlock.AddVector(s_Names.cameraUp, up);
    m_PropertyBlock.AddVector(s_Names.cameraFront, front);
    m_PropertyBlock.AddVector(s_Names.cameraPos, position);
    m_PropertyBlock.AddVector(s_Names.distances, distances);
}

// The order matters: distances and camera first, then the culling that reads them, then the
// imposter update, and only then the billboards that use its texture and axes. Shader values for
// mesh trees come last and wait in their renderers for the culling.
void TreeRenderSet::RenderTrees(Camera& camera, const std::vector<Light*>& lights, float billboardStart,
    float treeDistance, float crossFadeLength, int layer)
{
    // 1. Nothing to draw.
    if (m_BinTree == nullptr || m_Database == nullptr || m_Imposter == nullptr)
        return;
    // Trees added or removed without a reload: the bins would name trees that are gone.
    if (m_InstanceRanges.size() != m_Database->m_TreeInstances.size())
    {
        RebuildTreeRenderers();
        // The rebuild makes no bin tree when the last trees are gone.
        if (m_BinTree == nullptr)
            return;
    }

    // 2. The imposter follows the render-texture support.
    if (RenderTexture::IsEnabled() != m_Imposter->IsEnabled())
    {
        // The texture goes with the old imposter, so the material is given the new one at once, or
        // null when pictures are now unavailable.
        m_Imposter = std::make_unique<TreeImposter>(m_Database);
        if (m_BillboardMaterial->HasProperty(s_Names.mainTex))
            m_BillboardMaterial->SetTexture(s_Names.mainTex, m_Imposter->GetTexture());
    }
    const bool useImposter = m_Imposter->IsEnabled();

    // 3. Distances.
    float start, fade, limit;
    if (useImposter)
    {
        // The fade is cut so that meshes do not reach past the tree distance. Start 50, fade 20
        // and distance 200 give meshes up to 70; with distance 60 the fade shrinks to 10 and they
        // end at 60.
        start = std::min(billboardStart, treeDistance);
        fade = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - start);
        limit = treeDistance;
    }
    else
    {
        // Without pictures the mesh range and the limit are equal, so CullTreeBins finds no
        // billboards and trees beyond the start are not drawn.
        start = billboardStart;
        fade = 0.0f;
        limit = billboardStart;
    }
    m_TreeDistanceSqr = limit * limit;
    m_CrossFadeLength = fade;
    m_MeshEndSqr = (start + fade) * (start + fade);

    // 4. Camera and frustum.
    Transform* eye = camera.GetGameObject().GetTransformPtr();
    m_CameraPosition = eye != nullptr ? eye->GetPosition() : Vector3f(0, 0, 0);
    const Vector3f forward = eye != nullptr ? eye->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), m_Planes);

    // 5, 6. The bins of this frame; those of last frame not used again lose their meshes.
    std::vector<TreeBinNode*> previous;
    // The swap keeps last pass's bins at hand and leaves an empty list for CullTreeBins to fill.
    previous.swap(m_UsedBins);
    // Marks last pass's bins as unused; culling turns those it needs back to 1, and what is still
    // -1 afterwards loses its mesh.
    for (TreeBinNode* bin : previous)
        if (bin->meshState == 1)
            bin->meshState = -1;
    m_MeshTrees.clear();
    m_NearBillboards.clear();
    CullTreeBins(m_BinTree.get());
    for (TreeBinNode* bin : previous)
    {
        if (bin->meshState != -1)
            continue;
        if (bin->mesh != nullptr)
            DeleteObject(bin->mesh);
        // Null and state 0 together let the bin build a new mesh later and keep its destructor
        // from deleting this one again.
        bin->mesh = nullptr;
        bin->meshState = 0;
    }

    // 7. Near billboards far to near; beyond what one mesh holds the farthest go.
    std::vector<TreeInstance>& instances = m_Database->m_TreeInstances;
    // Uses the squared distances CullTreeBins has just stored; the stable sort keeps trees at
    // equal distance in the same order.
    std::stable_sort(m_NearBillboards.begin(), m_NearBillboards.end(), [&instances](int a, int b) {
        return instances[size_t(a)].temporaryDistance > instances[size_t(b)].temporaryDistance;
    });
    if (m_NearBillboards.size() > kMaxQuads)
        m_NearBillboards.erase(m_NearBillboards.begin(),
            m_NearBillboards.begin() + std::ptrdiff_t(m_NearBillboards.size() - kMaxQuads));

    // 8. The tree lights.
    Prismal::PropertySheet* globals = Prismal::GetGlobalProperties();
    const bool linear = GetActiveColorSpace() == 1;
    const size_t lightCount = std::min<size_t>(4, lights.size());
    for (size_t i = 0; i < lightCount && globals != nullptr; ++i)
    {
        const Light& light = *lights[i];
        const Transform* transform = light.GetGameObject().GetTransformPtr();
        // A light shines along its z axis, so the negated axis points towards the light. Without a
        // transform it counts as unrotated.
        const Vector3f direction = transform != nullptr ? -RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, 1)) : Vector3f(0, 0, -1);
        globals->SetVectorValues(s_Names.lightDirections[i], direction.x, direction.y, direction.z, 0.0f);
        const ColorRGBAf& lit = light.GetColor();
        const float intensity = light.GetIntensity();
        ColorRGBAf colour(lit.r * intensity, lit.g * intensity, lit.b * intensity, lit.a * intensity);
        // Converted after the intensity is multiplied in; alpha is left as it is.
        if (linear)
            colour = ColorRGBAf(GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g),
                GammaToLinearSpace(colour.b), colour.a);
        globals->SetVectorValues(s_Names.lightColors[i], colour.r, colour.g, colour.b, colour.a);
    }
    // Global properties outlive the pass, so a direction from an earlier camera would otherwise
    // stay in the unused slots.
    for (size_t i = lightCount; i < 4 && globals != nullptr; ++i)
        globals->SetVectorValues(s_Names.lightDirections[i], 0.0f, 0.0f, 0.0f, 0.0f);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->ApplyAmbient();

    // 9, 10. The pictures and the billboards' view of them.
    if (useImposter)
    {
        // True means the old texture has been deleted, so the material must not keep it.
        if (m_Imposter->Update(camera) && m_BillboardMaterial->HasProperty(s_Names.mainTex))
            m_BillboardMaterial->SetTexture(s_Names.mainTex, m_Imposter->GetTexture());
        // Has to follow Update, whose redraw may have changed the axes and the pitch.
        SetBillboardCameraProperties();
    }

    // 11, 12. Billboard draws.
    for (TreeBinNode* bin : m_UsedBins)
        if (bin->mesh != nullptr)
            DrawBillboardMesh(*bin->mesh, layer, camera);
    if (useImposter && !m_NearBillboards.empty())
    {
        // Made once and refilled in each pass that has near billboards, which is why it is marked
        // dynamic.
        if (m_NearBillboardMesh == nullptr)
        {
            m_NearBillboardMesh = CreateMeshObject(kMemTerrain, 0);
            m_NearBillboardMesh->SetHideFlags(kDontSave);
            m_NearBillboardMesh->MarkDynamic();
        }
        BuildBillboardMesh(*m_NearBillboardMesh, m_NearBillboards, true);
        DrawBillboardMesh(*m_NearBillboardMesh, layer, camera);
    }

    // 13. The mesh trees' renderers.
    float a = 0, q = 1;
    // q takes the pitch value b, and stays 1 without pictures.
    if (useImposter)
        m_Imposter->GetViewParameters(a, q);
    m_MeshTrees.erase(std::remove_if(m_MeshTrees.begin(), m_MeshTrees.end(),
                          [&](int instance) { return !(instances[size_t(instance)].temporaryDistance < m_MeshEndSqr); }),
        m_MeshTrees.end());
    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    MaterialPropertyBlock block;
    for (int instance : m_MeshTrees)
    {
        const std::pair<int, int>& range = m_InstanceRanges[size_t(instance)];
        const TreeInstance& tree = instances[size_t(instance)];
        const TreeDatabase::Prototype* prototype = PrototypeOf(*m_Database, tree);
        Mesh* mesh = prototype != nullptr ? static_cast<Mesh*>(prototype->mesh) : nullptr;
        if (range.first == -1 || mesh == nullptr)
            continue;
        // f is 1 for a full mesh and falls to 0 where the billboard takes over.
        float f = 1.0f;
        // Also keeps the next step from dividing by a fade of zero.
        if (std::fabs(fade) >= 0.000001f)
        {
            // The stored distance is squared, hence the root. With start 50 and fade 20, a tree at
            // 55 gives x = 0.75 and f = 0.84, one at 60 gives 0.5 and 0.5.
            const float x = std::clamp(((start + fade) - std::sqrt(tree.temporaryDistance)) / fade, 0.0f, 1.0f);
            f = 3.0f * x * x - 2.0f * x * x * x;
        }
        const Vector3f P = TreeWorldPosition(instance);
        const float W = tree.widthScale, H = tree.heightScale;
        const Vector3f& e = prototype->bounds.m_Extent;
        const Vector4f w = ComputeWindForceSum(GetWindSourceList(), AABB(P, Vector3f(W * e.x, H * e.y, W * e.z)), t);
        // The wind's effect fades along with f, so the tree comes to rest before its still picture
        // replaces it.
        const float B = f * prototype->bendFactor;
        const float L = std::sqrt(w.x * w.x + w.z * w.z);
        const float k = B * 3.1415927f / 180.0f * w.w;
        // The position goes into the noise so that trees sway differently; the time moves them
        // through it.
        const float nx = GradientNoise2D(P.x * 0.22f - t * 4.7f, P.x * 9.005f);
        const float nz = GradientNoise2D(P.z * 0.22f - t * 4.3f, P.z * 9.005f);
        // The constants map noise from -0.69 to 0.793 onto 0 to 1, so within that range the
        // flutter leans one way by up to 0.7 k and 0.5 k.
        const Quaternionf flutter = EulerToQuaternion(
            Vector3f(0.7f * (nx + 0.69f) / 1.483f * k, 0.0f, 0.5f * (nz + 0.69f) / 1.483f * k));
        Quaternionf bend = Quaternionf::identity();
        // The axis is horizontal and at right angles to the wind, so the top leans downwind: wind
        // along x gives axis (0, 0, -1). A force of 1 with B = 1 bends by 7 degrees. The test
        // avoids dividing by zero in still air.
        if (L > 0.00001f)
            bend = AxisAngleToQuaternion(Vector3f(w.z, 0.0f, -w.x) / L, B * 7.0f * 3.1415927f / 180.0f * L);
        Matrix4x4f bendMatrix;
        // The flutter turns the tree first, then the bend.
        QuaternionToMatrix4x4(bend * flutter, bendMatrix);
        // Adding 1 to the lightmap colour keeps full white exact: 255 * 256 / 256 is 255, which
        // becomes 1.
        const float K[4] = { float(int(tree.color.r) * (int(tree.lightmapColor.r) + 1) / 256) / 255.0f,
            float(int(tree.color.g) * (int(tree.lightmapColor.g) + 1) / 256) / 255.0f,
            float(int(tree.color.b) * (int(tree.lightmapColor.b) + 1) / 256) / 255.0f,
            float(int(tree.color.a) * (int(tree.lightmapColor.a) + 1) / 256) / 255.0f };
        // The range was fixed when the renderers were made; the mesh or materials may have fewer
        // parts by now.
        const int count = std::min({ int(mesh->GetSubMeshCount()), int(prototype->materials.size()), range.second });
        // A tree that is being flattened in the cross-fade neither casts nor receives shadows.
        const bool solid = f >= 1.0f;
        for (int s = 0; s < count; ++s)
        {
            block.Clear();
            block.AddMatrix(s_Names.bendTree, bendMatrix);
            const ColorRGBAf& base = prototype->baseColors[size_t(s)];
            block.AddColor(s_Names.color, ColorRGBAf(base.r * K[0], base.g * K[1], base.b * K[2], base.a * K[3]));
            // Turns the stored value, which the billboards use as _HalfOverCutoff, back into a
            // cutoff: 1.25 gives 0.4.
            block.AddFloat(s_Names.cutoff, 0.5f / prototype->inverseCutoffs[size_t(s)]);
            const float scale[4] = { W, H, W, 1.0f };
            block.AddVector(s_Names.scale, scale);
            // The tree is squashed along the view direction. The fourth value moves the plane by a
            // part of the half width: q = 0.1, width 6 and W = 1 give 0.3.
            const float squash[4] = { forward.x, forward.y, forward.z, q * 0.5f * prototype->width * W };
            block.AddVector(s_Names.squashPlaneNormal, squash);
            // Runs from 1 for the full mesh to 0.04 at the end of the fade, so the tree becomes
            // thin but not completely flat.
            block.AddFloat(s_Names.squashAmount, f + 0.04f * (1.0f - f));
            const float wind[4] = { w.x, w.y, w.z, w.w };
            block.AddVector(s_Names.wind, wind);
            SceneNode& node = m_CullingNodes[size_t(range.first + s)];
            auto* renderer = static_cast<TreeMeshIntermediateRenderer*>(node.renderer);
            renderer->SetCastShadows(solid);
            renderer->SetReceiveShadows(solid);
            renderer->SetLightmapIndex(m_LightmapIndex == -1 ? -1 : 254);
            renderer->SetPropertyBlock(block);
            renderer->SetLayer(layer);
            // The culling works on copies of the node, so the layer is needed here as well as in
            // the renderer.
            node.layer = layer;
        }
    }
}
