#pragma once
// The terrain asset: texture layers, details, trees and the heightmap, read from the asset files and never
// changed here. Its users (game objects) hear "OnTerrainChanged" with flags: 8 after the tree prototypes were
// rebuilt, 256 when the asset is being destroyed.

#include <set>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Serialize/Transfer/TransferFlags.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Terrain/Heightmap.h"

class Mesh;
class Texture2D;
namespace Nerra
{
    class GameObject;
    class Material;
}

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15, 15);
    Vector2f tileOffset = Vector2f(0, 0);

    static const char* GetTypeString() { return "SplatPrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class TerrainData;

// The painted layers: one alpha (control) texture per four layers, whose red, green, blue and alpha are the
// layers' weights, and the base map, all layers blended into one low-resolution texture.
class SplatDatabase
{
public:
    explicit SplatDatabase(TerrainData* owner) : m_Owner(owner) {}
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    // Main thread. Without load flag 2 it makes the missing alpha textures (layer 0 everywhere) and marks
    // the base map dirty; with it (the loading thread built the base map) it does nothing.
    void AwakeAfterLoad(int awakeMode);
    // Rebuilds the base map's pixels; the loading thread passes false, the upload is left to the main thread.
    void RebuildBaseMap(bool upload);
    bool RebuildBaseMapIfDirty();
    // Gives the base map an instance id when it has none and uploads it.
    void UploadBaseMap();
    // The weights of every layer, pixel-major and layer-minor: layer l at alpha pixel (x, y) is byte
    // (y R + x) L + l. An alpha texture that is missing or of another size gives its layers weight 0.
    void ReadAlphaWeights(dynamic_array<uint8_t>& weights);
    // A new alpha texture of m_AlphamapResolution filled with the colour; null when it cannot be made.
    Texture2D* CreateAlphaTexture(const ColorRGBAf& colour);
    // Null for an empty entry and past the list's end.
    Texture2D* GetAlphaTexture(int index) const;
    Texture2D* GetBaseMap() const { return m_BaseMap; }
    bool IsBaseMapDirty() const { return m_BaseMapDirty; }

    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    Texture2D* m_BaseMap = nullptr;
    TerrainData* m_Owner;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
    bool m_BaseMapDirty = true;

    static const char* GetTypeString() { return "SplatDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TreePrototype
{
    PPtr<Nerra::GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TreeInstance
{
    Vector3f position = Vector3f(0, 0, 0);
    float widthScale = 0;
    float heightScale = 0;
    ColorRGBA32 color = ColorRGBA32(0, 0, 0, 0);
    ColorRGBA32 lightmapColor = ColorRGBA32(0, 0, 0, 0);
    int index = 0;
    float temporaryDistance = 0;  // the tree pass's squared horizontal distance to the camera, never serialized

    static const char* GetTypeString() { return "TreeInstance"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class TreeDatabase
{
public:
    // The tree renderer's view of one prototype: the prefab's mesh, private copies of its materials (one per
    // renderer slot) with their billboard variants, and the sizes the billboards are made from. It owns the
    // copies and deletes them when it goes; it can be moved, not copied.
    struct Prototype
    {
        Prototype() = default;
        ~Prototype();
        Prototype(Prototype&& other) noexcept;
        Prototype& operator=(Prototype&& other) noexcept;
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;
        // Deletes the copies and empties the four per-material vectors.
        void ReleaseMaterials();

        PPtr<Nerra::GameObject> prefab;
        // Set only when the prefab is usable.
        PPtr<Mesh> mesh;
        // 0.5 / the material's "_Cutoff", or 1 without one.
        std::vector<float> inverseCutoffs;
        std::vector<Nerra::Material*> materials;
        // Each material's "_Color", or white.
        std::vector<ColorRGBAf> baseColors;
        // Copies drawing with the material shader's "BillboardShader" dependency (the material's own shader
        // when it names none).
        std::vector<Nerra::Material*> billboardMaterials;
        // 2 x the bounds' y extent.
        float height = 1.0f;
        // The bounds' top, centre y + extent y.
        float top = 1.0f;
        // 1.9 x the farthest the bounds reach from the axis along x or z.
        float width = 1.0f;
        // width / height.
        float aspect = 1.0f;
        AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        float bendFactor = 0.0f;
    };

    explicit TreeDatabase(TerrainData* owner) : m_Owner(owner) {}
    // Destroys the run-time prototypes, makes one per tree prototype from its prefab and bend factor, then the
    // users hear 8.
    void RefreshPrototypes();
    // Clamps tree positions to 0..1 and removes trees of a prototype index that does not exist, reporting each
    // distinct bad index once, in ascending order.
    void ValidateTrees();

    TerrainData* m_Owner;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_TreeInstances;
    std::vector<Prototype> m_Prototypes;
};

// Fills the prototype from the source's prefab. A prefab that does not resolve is an error of the terrain data
// (its name in the text, the data as context); a prefab without a mesh filter, renderer and mesh, or with a
// material that does not resolve, warns (the prefab as context) and leaves the prototype without sizes; a
// material whose shader names no "BillboardShader" warns and is kept.
void SetupTreePrototype(TreeDatabase::Prototype& prototype, const TreePrototype& source, float bendFactor,
    TerrainData& terrainData);
// Takes the material's colour and cutoff into the slot and replaces the slot's copies with new hidden ones;
// false when the billboard copy found no "BillboardShader". A slot beyond the prototype's materials answers
// true and changes nothing.
bool SetupTreeMaterial(TreeDatabase::Prototype& prototype, int slot, Nerra::Material& material);

struct DetailPatch
{
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;

    static const char* GetTypeString() { return "DetailPatch"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct DetailPrototype
{
    PPtr<Nerra::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int renderMode = 2;
    int usePrototypeMesh = 0;
    // Filled from the prototype object by the detail code; never serialized.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class DetailDatabase
{
public:
    DetailDatabase(TerrainData* owner, TreeDatabase* trees) : m_Owner(owner), m_Trees(trees) {}
    ~DetailDatabase();
    void SetDirty() { m_PrototypesDirty = true; }
    bool IsDirty() const { return m_PrototypesDirty; }
    // Loading thread: packs the preloaded textures into a new atlas without an instance id; nothing when one of
    // them does not resolve (the main thread packs later).
    void PackPreloadedAtlas();
    // Main thread: the prototypes' meshes and the atlas, when marked dirty.
    void RebuildIfDirty();
    void RebuildPrototypesAndAtlas();
    // Fills every prototype's run-time arrays and one texture per prototype (null when it failed or has none);
    // a failed prototype has no vertices, uvs, colours or triangles.
    void BuildPrototypeMeshes(std::vector<Texture2D*>& outTextures);
    bool IsPatchEmpty(int x, int z) const;
    // One patch's details of one render mode as a new hidden mesh; null when it places nothing. Density in 0..1.
    Mesh* BuildPatchMesh(int x, int z, const Vector3f& terrainSize, int lightmapIndex, int renderMode, float density);
    void CountPatchGeometry(const DetailPatch& patch, int renderMode, float density, int& outVertexCount,
        int& outIndexCount) const;
    void FillPatchMesh(Mesh& mesh, int x, int z, const Vector3f& terrainSize, int renderMode, float density,
        int vertexCount, int indexCount);
    Texture2D* GetAtlasTexture() const { return m_AtlasTexture; }
    // Checks the read sizes once: patches other than m_PatchCount squared, a patch whose object counts are not
    // one per sample cell of each of its layers, or a layer of a prototype that does not exist log that the
    // details are damaged; such a database holds no details for the detail code.
    void CheckData(int contextInstanceID);
    bool IsDamaged() const { return m_Damaged; }

    bool m_PrototypesDirty = true;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    TerrainData* m_Owner;
    TreeDatabase* m_Trees;
    int m_PatchCount = 0;
    int m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    Texture2D* m_AtlasTexture = nullptr;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    uint32_t m_Random[4] = { 0, 1, 1812433254u, 1900727103u };
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    std::vector<Rectf> m_AtlasRects;
    bool m_Damaged = false;

    static const char* GetTypeString() { return "DetailDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class TerrainData : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::TerrainData;
    enum ChangeFlags
    {
        kTreePrototypesChanged = 8,
        kWillBeDestroyed = 256,
    };

    explicit TerrainData(MemoryLabel label);
    ~TerrainData() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void PostLoadPrepare() override;
    void CheckConsistency() override;

    // Makes the terrain manager and stores it as the module; the clean-up deletes it.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    // Sends "OnTerrainChanged" with the flags to every user that still exists, in ascending id order.
    void UpdateUsers(int flags);
    std::set<int>& GetUsers() { return m_Users; }

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int> m_Users;
};

template<class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize");
    transfer.Transfer(tileOffset, "tileOffset");
}

template<class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
}

template<class TransferFunction>
void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}

template<class TransferFunction>
void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    transfer.Transfer(layerIndices, "layerIndices");
    transfer.Align();
    transfer.Transfer(numberOfObjects, "numberOfObjects");
    transfer.Align();
}

template<class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
}

template<class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    transfer.Transfer(m_Trees->m_TreeInstances, "m_TreeInstances");
    transfer.Transfer(m_Trees->m_TreePrototypes, "m_TreePrototypes");
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
}

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kHideInEditorMask);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHideInEditorMask);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kHideInEditorMask);
}
