// Detail prototypes (their meshes and the shared atlas) and the baking of one detail patch into one mesh.
#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Meshes/GradientNoise.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCreation.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureAtlas.h"

namespace
{
    constexpr int kHideAndDontSave = 13;
    constexpr int kWrapClamp = 1;
    constexpr int kFormatARGB32 = 5;
    constexpr int kAtlasMaximumSize = 2048;
    // Indices are 16-bit, so the vertices of one patch mesh must stay below 65536; with this
    // budget every sum of a base vertex and a prototype index still fits.
    constexpr uint32_t kVertexBudget = 50000;
    constexpr uint32_t kSeedMultiplier = 1013;
    constexpr uint32_t kStepConstant = 1812433253u;
    // Xorshift::Next keeps 23 bits, whose largest value is 8388607, so the scaled result runs from
    // 0 to 1 with both ends possible.
    constexpr float kRandomScale = 1.0f / 8388607.0f;
    constexpr float kTwoPi = 6.283185f;

    // Holds each value from 0 to 63 once, spread so that neighbouring cells get thresholds far
    // apart. Dither turns an entry into a fraction.
    const int kBayer[8][8] = {
        { 0, 32, 8, 40, 2, 34, 10, 42 },
        { 48, 16, 56, 24, 50, 18, 58, 26 },
        { 12, 44, 4, 36, 14, 46, 6, 38 },
        { 60, 28, 52, 20, 62, 30, 54, 22 },
        { 3, 35, 11, 43, 1, 33, 9, 41 },
        { 51, 19, 59, 27, 49, 17, 57, 25 },
        { 15, 47, 7, 39, 13, 45, 5, 37 },
        { 63, 31, 55, 23, 61, 29, 53, 21 },
    };

    // A temporary array on the stack up to 1984 bytes, else in temporary heap memory.
    template<class T>
    class TempArray
    {
    public:
        explicit TempArray(size_t count) : m_Heap(kMemTempAlloc)
        {
            // Neither branch initialises the elements, so each must be written before it is read.
            // For uint16_t, 992 elements fit on the stack and 993 go to the heap.
            if (count * sizeof(T) <= sizeof(m_Stack))
                m_Data = reinterpret_cast<T*>(m_Stack);
            else
            {
                m_Heap.resize_uninitialized(count);
                m_Data = m_Heap.data();
            }
        }
        T* data() { return m_Data; }
        T& operator[](size_t i) { return m_Data[i]; }

    private:
        alignas(16) unsigned char m_Stack[1984];
        dynamic_array<T> m_Heap;
        // May point into m_Stack of this same object, so an instance has to stay where it was
        // constructed.
        T* m_Data = nullptr;
    };

    void ClearPrototypeArrays(DetailPrototype& prototype)
    {
        // An empty vertex array is what LayerPrototype takes as "places nothing", so clearing it
        // keeps a prototype that failed to build out of the patches while its slot and index stay.
        prototype.vertices.clear();
        prototype.uvs.clear();
        prototype.colors.clear();
        prototype.triangles.clear();
    }

    // Fills the arrays from the prototype's game object; false at the first thing missing.
    bool BuildFromObject(DetailPrototype& prototype, Nerra::GameObject& object, Texture2D*& outTexture)
    {
        auto* renderer = static_cast<Renderer*>(object.GetComponentDerived(ClassID::Renderer));
        // Exactly one material is accepted because a prototype has a single slot in the shared
        // atlas. A false return here or further down can leave the arrays partly filled;
        // BuildPrototypeMeshes clears them.
        if (renderer == nullptr || renderer->GetMaterialCount() != 1)
            return false;
        Nerra::Material* material = renderer->GetMaterial(0);
        if (material == nullptr)
            return false;
        auto* filter = static_cast<MeshFilter*>(object.GetComponentDerived(ClassID::MeshFilter));
        if (filter == nullptr)
            return false;
        Mesh* mesh = filter->GetSharedMeshPPtr();
        if (mesh == nullptr)
            return false;

        dynamic_array<Vector3f> positions(kMemTempAlloc);
        mesh->GetVertices(positions);
        if (positions.empty())
            return false;
        const size_t count = positions.size();
        prototype.vertices.assign(positions.begin(), positions.end());

        dynamic_array<ColorRGBA32> colours(kMemTempAlloc);
        mesh->GetColors32(colours);
        // A colour array that does not match the vertex count is replaced by opaque white, which
        // ModulateColors turns into exactly the instance tint: 255 * (160 + 1) >> 8 is 160.
        if (colours.size() == count)
            prototype.colors.assign(colours.begin(), colours.end());
        else
            prototype.colors.assign(count, ColorRGBA32(255, 255, 255, 255));

        dynamic_array<Vector3f> normals(kMemTempAlloc);
        mesh->GetNormals(normals);
        if (normals.size() == count)
            prototype.normals.assign(normals.begin(), normals.end());
        else
            prototype.normals.assign(count, Vector3f(0, 1, 0));

        dynamic_array<Vector2f> uvs(kMemTempAlloc);
        mesh->GetUv(0, uvs);
        // Unlike colours and normals, UVs have no fallback: without one per vertex the mesh cannot
        // be mapped into the atlas, so the build fails.
        if (uvs.size() != count)
            return false;
        prototype.uvs.assign(uvs.begin(), uvs.end());

        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        if (!mesh->GetTriangles(triangles) || triangles.empty())
            return false;
        prototype.triangles.resize(triangles.size());
        for (size_t i = 0; i < triangles.size(); ++i)
            prototype.triangles[i] = uint16_t(triangles[i]);

        // Interned here: a clean-up of the names table gives names new ids.
        outTexture = dynamic_cast<Texture2D*>(material->GetTexture(InternPropertyName("_MainTex")));
        // The texture does not decide success. If the material has no Texture2D under that name
        // the cast gives null and the prototype still keeps its geometry.
        return true;
    }

    void BuildBillboard(DetailPrototype& prototype)
    {
        // Zero alpha at the bottom survives any tint in ModulateColors, while the top vertices
        // take the tint's own alpha, so the two edges stay distinguishable after tinting.
        const ColorRGBA32 dark(160, 160, 160, 0), white(255, 255, 255, 255);
        // The order is bottom left, top left, top right, bottom right, with the origin in the
        // middle of the bottom edge. The corner offsets in FillPatchMesh follow the same order and
        // must change together with this one.
        prototype.vertices = { Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
            Vector3f(0.5f, 0, 0) };
        prototype.uvs = { Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0) };
        prototype.colors = { dark, white, white, dark };
        prototype.triangles = { 0, 1, 2, 2, 3, 0 };
    }

    void RemapUVs(DetailPrototype& prototype, const Rectf& rect)
    {
        // Rewrites the UVs in place, so it may run only once per build of the arrays; a second
        // pass would shrink them into the rectangle again. With x 0.5 and width 0.25, a u of 1
        // becomes 0.75, and the rectangle (0, 0, 1, 1) changes nothing.
        for (Vector2f& uv : prototype.uvs)
        {
            uv.x = rect.x + uv.x * rect.width;
            uv.y = rect.y + uv.y * rect.height;
        }
    }

    // Added to a scaled count before truncation, it rounds a fraction up in a matching share of
    // cells. A count of 1 at density 0.5 gives 0.5 + 0.492 = 0 for entry 31 but 0.5 + 0.508 = 1
    // for entry 32, so half of an 8 by 8 block keeps its object. The result stays below 1, so
    // whole counts are unchanged.
    float Dither(int c, int r) { return (float(kBayer[r & 7][c & 7]) + 0.5f) / 64.0f; }

    // The prototype of layer slot k when it draws in the mode and the patch holds the slot's counts: an index
    // without a prototype or too few counts place nothing. Billboards need the four-vertex quad.
    const DetailPrototype* LayerPrototype(const std::vector<DetailPrototype>& prototypes, const DetailPatch& patch,
        size_t k, int samples, int renderMode)
    {
        // CountPatchGeometry and FillPatchMesh both select layers here, so the arrays sized by the
        // first match what the second writes. A condition added to only one of them would break
        // that.
        const size_t layer = patch.layerIndices[k];
        if (layer >= prototypes.size() || samples < 1)
            return nullptr;
        const size_t cells = size_t(samples) * size_t(samples);
        // Counts lie layer after layer, one byte per cell, so slot k starts at k * cells. With 16
        // samples a side, slot 2 needs at least 768 bytes.
        if (patch.numberOfObjects.size() < (k + 1) * cells)
            return nullptr;
        const DetailPrototype& prototype = prototypes[layer];
        // Rejecting an empty vertex array also lets the callers divide by the vertex count of
        // whatever is returned.
        if (prototype.renderMode != renderMode || prototype.vertices.empty())
            return nullptr;
        // In this mode FillPatchMesh writes exactly four corners per instance but advances by the
        // prototype's vertex count, so the two have to agree.
        if (renderMode == 0 && prototype.vertices.size() != 4)
            return nullptr;
        return &prototype;
    }

    struct Xorshift
    {
        // Borrowed, not owned: FillPatchMesh passes the database's own m_Random, so each draw
        // changes the state stored there.
        uint32_t* s;
        float Next()
        {
            const uint32_t t = s[0] ^ (s[0] << 11);
            s[0] = s[1];
            s[1] = s[2];
            s[2] = s[3];
            s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
            return float(s[3] & 0x7FFFFFu) * kRandomScale;
        }
    };

    template<class T>
    void WriteChannel(const Nerra::VertexData& data, int channel, const T* values, uint32_t count)
    {
        // A channel the mesh does not have is skipped. Values are copied as raw bytes, so T must
        // have the layout in which the channel is stored.
        uint8_t* out = data.GetChannelBegin(channel);
        if (out == nullptr)
            return;
        const size_t stride = size_t(data.GetChannelStride(channel));
        // A stride equal to the element size means the channel is packed alone and one copy is
        // enough; otherwise other channels lie in between and each vertex is written at its own
        // offset.
        if (stride == sizeof(T))
        {
            std::memcpy(out, values, sizeof(T) * count);
            return;
        }
        for (uint32_t v = 0; v < count; ++v)
            std::memcpy(out + stride * v, &values[v], sizeof(T));
    }
}

void ModulateColors(const ColorRGBA32* source, ColorRGBA32* destination, const ColorRGBA32& colour, int count)
{
    // Adding 1 makes 255 a factor of exactly one, since s * 256 >> 8 is s, and lets the division
    // by 256 be a shift. A channel of 160 with a tint of 127 gives 160 * 128 >> 8 = 80, and a tint
    // of 0 gives 0.
    const uint32_t r = uint32_t(colour.r) + 1, g = uint32_t(colour.g) + 1, b = uint32_t(colour.b) + 1,
                   a = uint32_t(colour.a) + 1;
    for (int i = 0; i < count; ++i)
    {
        const ColorRGBA32& s = source[i];
        destination[i] = ColorRGBA32(uint8_t((s.r * r) >> 8), uint8_t((s.g * g) >> 8), uint8_t((s.b * b) >> 8),
            uint8_t((s.a * a) >> 8));
    }
}

void SetAtlasColorSpace(Texture2D& atlas, Texture2D* const* textures, int count)
{
    // The atlas has one colour space for all its textures, so a single texture with a non-zero one
    // decides it. Null entries are skipped, and a list without such a texture gives 0. Both
    // callers set this before packing.
    int colourSpace = 0;
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] != nullptr && textures[i]->GetStoredColorSpace() != 0)
            colourSpace = 1;
    }
    atlas.SetStoredColorSpace(colourSpace);
}

// Prototypes and atlas

void DetailDatabase::BuildPrototypeMeshes(std::vector<Texture2D*>& outTextures)
{
    // One entry per prototype, null where there is no texture, so that index i means the same
    // prototype here, in the packed rectangles and in m_DetailPrototypes.
    outTextures.assign(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        bool built = false;
        Texture2D* texture = nullptr;
        Nerra::GameObject* object = prototype.usePrototypeMesh != 0 ? static_cast<Nerra::GameObject*>(prototype.prototype)
                                                                    : nullptr;
        // A mesh prototype whose object is gone does not fall back to a billboard: neither branch
        // builds it and its arrays are cleared below.
        if (object != nullptr)
            built = BuildFromObject(prototype, *object, texture);
        else if (prototype.usePrototypeMesh == 0)
        {
            if (Texture2D* billboard = prototype.prototypeTexture)
            {
                BuildBillboard(prototype);
                texture = billboard;
                built = true;
            }
        }
        if (!built)
        {
            // BuildFromObject may have stored vertices before it found something missing, so
            // leftovers are removed; otherwise the prototype would still be placed.
            ClearPrototypeArrays(prototype);
            texture = nullptr;
        }
        outTextures[i] = texture;
    }
}

void DetailDatabase::RebuildIfDirty()
{
    if (m_PrototypesDirty)
        RebuildPrototypesAndAtlas();
}

void DetailDatabase::RebuildPrototypesAndAtlas()
{
    std::vector<Texture2D*> textures;
    // Runs first on every path, because RemapUVs needs fresh 0 to 1 UVs and not those already
    // moved into an earlier atlas.
    BuildPrototypeMeshes(textures);
    const size_t count = m_DetailPrototypes.size();
    if (m_AtlasTexture == nullptr)
    {
        m_AtlasTexture = CreateTexture2DObject(kMemTerrain, 4);
        m_AtlasTexture->SetHideFlags(kHideAndDontSave);
        m_AtlasTexture->InitTexture(2, 2, kFormatARGB32, Texture2D::kMipmapMask, 1, 0);
        m_AtlasTexture->SetWrapMode(kWrapClamp);
    }
    else if (m_AtlasTexture->GetInstanceID() == 0)
    {
        // Packed on the loading thread: register, remap with the stored rectangles and upload.
        m_AtlasTexture->AssignNewInstanceID();
        m_AtlasTexture->SetHideFlags(kHideAndDontSave);
        m_AtlasTexture->SetWrapMode(kWrapClamp);
        // Bounded by both sizes, since the rectangles were made from the preload list and the
        // prototypes may differ in number.
        for (size_t i = 0; i < count && i < m_AtlasRects.size(); ++i)
            RemapUVs(m_DetailPrototypes[i], m_AtlasRects[i]);
        m_AtlasTexture->AwakeAfterLoad(0);
        m_PrototypesDirty = false;
        // Leaves before PackTextures, because this atlas already holds its packed pixels.
        return;
    }
    SetAtlasColorSpace(*m_AtlasTexture, textures.data(), int(count));
    // Starts as the full rectangle, so a slot the pack does not write keeps its UVs. If the pack
    // fails, no UVs are remapped at all.
    std::vector<Rectf> rects(count, Rectf(0, 0, 1, 1));
    if (count > 0 &&
        PackTextures(*m_AtlasTexture, kAtlasMaximumSize, int(count), textures.data(), rects.data(), 0, true, false))
    {
        for (size_t i = 0; i < count; ++i)
            RemapUVs(m_DetailPrototypes[i], rects[i]);
    }
    // Cleared even when packing failed, so RebuildIfDirty does not repeat the whole rebuild on
    // every call.
    m_PrototypesDirty = false;
}

void DetailDatabase::PackPreloadedAtlas()
{
    // An atlas made before is the main thread's to repack.
    if (m_PreloadTextureAtlasData.empty() || m_AtlasTexture != nullptr)
        return;
    std::vector<Texture2D*> textures(m_PreloadTextureAtlasData.size(), nullptr);
    for (size_t i = 0; i < textures.size(); ++i)
    {
        // One texture that cannot be found abandons the preload before an atlas exists.
        // m_AtlasTexture then stays null and RebuildPrototypesAndAtlas creates one itself.
        textures[i] = dynamic_cast<Texture2D*>(InstanceIDToObjectThreadSafe(m_PreloadTextureAtlasData[i].GetInstanceID()));
        if (textures[i] == nullptr)
            return;
    }
    Texture2D* atlas = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, 0));
    atlas->Reset();
    atlas->PostLoadPrepare();
    // Rectangles the pack does not write leave the uvs as they are.
    m_AtlasRects.assign(textures.size(), Rectf(0, 0, 1, 1));
    SetAtlasColorSpace(*atlas, textures.data(), int(textures.size()));
    std::vector<Rectf> rects(m_AtlasRects);
    if (!PackTextures(*atlas, kAtlasMaximumSize, int(textures.size()), textures.data(), rects.data(), 0, false, false))
    {
        // Never registered: the main thread makes and packs its own.
        DeleteObject(atlas);
        return;
    }
    // Rectangles and atlas are stored together and only on success, because the rebuild applies
    // m_AtlasRects whenever it finds an atlas with ID 0.
    m_AtlasRects = rects;
    m_AtlasTexture = atlas;
}

bool DetailDatabase::IsPatchEmpty(int x, int z) const
{
    // Patches are stored row by row: with 4 per side, x 1 and z 2 give index 9. Widening before
    // the multiplication keeps large coordinates from overflowing ahead of the range test.
    const int64_t index = int64_t(x) + int64_t(z) * m_PatchCount;
    // Coordinates past the end and a damaged database count as empty, so callers need no separate
    // test for them.
    if (x < 0 || z < 0 || index >= int64_t(m_Patches.size()) || m_Damaged)
        return true;
    return m_Patches[size_t(index)].numberOfObjects.empty();
}

// Patch meshes

void DetailDatabase::CountPatchGeometry(const DetailPatch& patch, int renderMode, float density,
    int& outVertexCount, int& outIndexCount) const
{
    uint32_t vertices = 0, indices = 0;
    const int S = m_PatchSamples;
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        const DetailPrototype* prototype = LayerPrototype(m_DetailPrototypes, patch, k, S, renderMode);
        if (prototype == nullptr)
            continue;
        const uint8_t* counts = patch.numberOfObjects.data() + k * size_t(S) * size_t(S);
        uint32_t total = 0;
        for (int r = 0; r < S; ++r)
            for (int c = 0; c < S; ++c)
            {
                const uint8_t n = counts[size_t(r) * size_t(S) + size_t(c)];
                // With 3 objects at density 0.5 the sum is 1.5 plus the threshold, so the cell
                // gets 1 or 2 depending on its place in the pattern. FillPatchMesh uses the same
                // expression, which keeps both totals in step.
                if (n > 0)
                    total += uint32_t(float(n) * density + Dither(c, r));
            }
        const uint32_t per = uint32_t(prototype->vertices.size());
        // Only whole instances count. A prototype of 24 vertices gets at most 2083 of them, or
        // 49992 vertices, and the 8 left over may still serve a smaller prototype in a later
        // layer.
        const uint32_t room = vertices < kVertexBudget ? (kVertexBudget - vertices) / per : 0;
        const uint32_t instances = std::min(total, room);
        vertices += instances * per;
        indices += instances * uint32_t(prototype->triangles.size());
    }
    outVertexCount = int(vertices);
    outIndexCount = int(indices);
}

Mesh* DetailDatabase::BuildPatchMesh(int x, int z, const Vector3f& terrainSize, int lightmapIndex, int renderMode,
    float density)
{
    (void)lightmapIndex;
    // FillPatchMesh indexes m_Patches without checking, so the range test has to happen here. The
    // prototype arrays are used as they were last built; dirty prototypes are not rebuilt on this
    // path.
    const int64_t index = int64_t(x) + int64_t(z) * m_PatchCount;
    if (x < 0 || z < 0 || index >= int64_t(m_Patches.size()) || m_Damaged)
        return nullptr;
    int vertexCount = 0, indexCount = 0;
    CountPatchGeometry(m_Patches[size_t(index)], renderMode, density, vertexCount, indexCount);
    // Null means there is nothing to draw, and returning before the mesh is created leaves no
    // empty object behind.
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = CreateMeshObject(kMemTerrain, 4);
    mesh->SetHideFlags(kHideAndDontSave);
    FillPatchMesh(*mesh, x, z, terrainSize, renderMode, density, vertexCount, indexCount);
    return mesh;
}

void DetailDatabase::FillPatchMesh(Mesh& mesh, int x, int z, const Vector3f& terrainSize, int renderMode,
    float density, int vertexCount, int indexCount)
{
    const DetailPatch& patch = m_Patches[size_t(x) + size_t(z) * size_t(m_PatchCount)];
    const Heightmap& heightmap = m_Owner->GetHeightmap();
    const int S = m_PatchSamples;
    // The number of cells along one side of the whole terrain, so 1 / N is the width of a cell in
    // normalised coordinates.
    const float N = float(m_PatchCount * S);
    const bool billboards = renderMode == 0;

    TempArray<Vector3f> positions{size_t(vertexCount)};
    TempArray<Vector3f> normals{size_t(vertexCount)};
    TempArray<ColorRGBA32> colours{size_t(vertexCount)};
    TempArray<Vector2f> uv0{size_t(vertexCount)};
    TempArray<Vector2f> uv1{size_t(vertexCount)};
    TempArray<uint16_t> indices{size_t(indexCount)};
    // Only billboards carry corner offsets in the tangent; other modes ask for zero elements and
    // never touch this array.
    TempArray<Vector4f> tangents{billboards ? size_t(vertexCount) : 0};

    uint32_t v = 0, placedIndices = 0, baseVertex = 0;
    float largestHalfWidth = 0, largestHeight = 0;
    Xorshift random{ m_Random };
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        const DetailPrototype* found = LayerPrototype(m_DetailPrototypes, patch, k, S, renderMode);
        if (found == nullptr)
            continue;
        const DetailPrototype& P = *found;
        const uint32_t per = uint32_t(P.vertices.size());
        const uint32_t perIndices = uint32_t(P.triangles.size());
        const bool hasNormals = P.normals.size() == P.vertices.size();
        const uint8_t* counts = patch.numberOfObjects.data() + k * size_t(S) * size_t(S);
        for (int r = 0; r < S; ++r)
        {
            for (int c = 0; c < S; ++c)
            {
                const uint8_t n = counts[size_t(r) * size_t(S) + size_t(c)];
                if (n == 0)
                    continue;
                // Seeding anew for each cell makes its objects independent of the other cells, and
                // a lower density drops the last ones without moving the rest. With 4 patches a
                // side and 16 samples, patch (1, 2), slot 1, row 0, column 3 give 6 * 1013 + 259 =
                // 6337. Changing any term moves the placed objects.
                m_Random[0] = (uint32_t(m_PatchCount) * uint32_t(x) + uint32_t(z)) * kSeedMultiplier +
                              uint32_t((int(k) * S + r) * S + c);
                // The added 1 keeps the four words from all being zero, a state xorshift never
                // leaves: a first word of 0 is followed by 1 and 1812433254.
                m_Random[1] = m_Random[0] * kStepConstant + 1;
                m_Random[2] = m_Random[1] * kStepConstant + 1;
                m_Random[3] = m_Random[2] * kStepConstant + 1;
                const uint32_t room = v < kVertexBudget ? (kVertexBudget - v) / per : 0;
                const uint32_t cap = std::min(uint32_t(n), room);
                uint32_t count = uint32_t(float(cap) * density + Dither(c, r));
                // The count can pass what was counted only with a density above 1.
                count = std::min(count, (uint32_t(vertexCount) - v) / per);
                // These limits keep the writes inside the arrays sized by the caller, and v never
                // passes vertexCount, so the unsigned subtractions cannot wrap. The max avoids
                // dividing by zero for a prototype without triangles.
                count = std::min(count, (uint32_t(indexCount) - placedIndices) / std::max(perIndices, 1u));
                for (uint32_t i = 0; i < count; ++i)
                {
                    // The order of the draws is part of the result: two for the position, then a
                    // third for the rotation in the mesh modes. Adding or swapping a draw shifts
                    // everything after it in the cell.
                    const float fu = random.Next();
                    const float fv = random.Next();
                    // Patch, cell and jitter add up to a 0 to 1 position on the terrain. With 4
                    // patches of 16 samples, patch 1, column 3 and a draw of 0.5 give 0.25 +
                    // 0.046875 + 0.0078125 = 0.3046875.
                    const float u = float(x) / float(m_PatchCount) + float(c) / N + fu / N;
                    const float w = float(z) / float(m_PatchCount) + float(r) / N + fv / N;
                    const Vector3f p(u * terrainSize.x, heightmap.GetInterpolatedHeight(u, w), w * terrainSize.z);
                    const float noise = GradientNoise2D(p.x * P.noiseSpread, p.z * P.noiseSpread);
                    // Maps noise of -0.69 to 0 and 0.793 to 1, without clamping. The same t blends
                    // the colour from dry to healthy and the size from minimum to maximum, so
                    // healthier objects are also larger when the maximum exceeds the minimum.
                    const float t = (noise + 0.69f) / 1.483f;
                    const ColorRGBAf mixed(P.healthyColor.r * t + P.dryColor.r * (1 - t),
                        P.healthyColor.g * t + P.dryColor.g * (1 - t), P.healthyColor.b * t + P.dryColor.b * (1 - t),
                        P.healthyColor.a * t + P.dryColor.a * (1 - t));
                    const ColorRGBA32 colour = ToColorRGBA32(mixed);
                    const uint32_t first = v;
                    for (uint32_t j = 0; j < per; ++j)
                    {
                        // Every vertex of an instance gets the same second UV, the terrain
                        // position of its root, so the whole object samples one point there.
                        uv1[first + j] = Vector2f(u, w);
                        uv0[first + j] = P.uvs[j];
                    }
                    if (billboards)
                    {
                        // Half of the interpolated width: a minimum of 1, a maximum of 2 and a t
                        // of 0.5 give 0.75, half of 1.5.
                        const float hw = P.minWidth * 0.5f + (P.maxWidth - P.minWidth) * 0.5f * t;
                        const float h = P.minHeight + (P.maxHeight - P.minHeight) * t;
                        largestHalfWidth = std::max(largestHalfWidth, hw);
                        largestHeight = std::max(largestHeight, h);
                        const Vector3f normal = heightmap.GetInterpolatedNormal(u, w);
                        const Vector4f corners[4] = { Vector4f(-hw, 0, 0, 0), Vector4f(-hw, h, 0, 0),
                            Vector4f(hw, h, 0, 0), Vector4f(hw, 0, 0, 0) };
                        for (uint32_t j = 0; j < 4; ++j)
                        {
                            // All four vertices sit at the root and the corner offsets travel in
                            // the tangent, so by position alone the quad has no area. The bounds
                            // have to be enlarged at the end for that reason.
                            positions[first + j] = p;
                            tangents[first + j] = corners[j];
                            normals[first + j] = normal;
                        }
                    }
                    else
                    {
                        const float a = random.Next() * kTwoPi;
                        // A turn about the vertical axis only, built from the half angle, so
                        // objects stay upright. The scale below uses width for both x and z, which
                        // keeps the footprint's proportions.
                        const Quaternionf q(0, std::sin(a / 2), 0, std::cos(a / 2));
                        const float width = t * P.maxWidth + (1 - t) * P.minWidth;
                        const float height = t * P.maxHeight + (1 - t) * P.minHeight;
                        Matrix4x4f matrix;
                        matrix.SetTRS(p, q, Vector3f(width, height, width));
                        for (uint32_t j = 0; j < per; ++j)
                            positions[first + j] = matrix.MultiplyPoint3(P.vertices[j]);
                        if (renderMode == 1 && hasNormals)
                        {
                            // Rotated by the quaternion alone: the matrix would also bring in the
                            // scale and the translation.
                            for (uint32_t j = 0; j < per; ++j)
                                normals[first + j] = RotateVectorByQuat(q, P.normals[j]);
                        }
                        else
                        {
                            // Waving grass, and vertex-lit billboards (which have no normals of their own).
                            const Vector3f normal = heightmap.GetInterpolatedNormal(u, w);
                            for (uint32_t j = 0; j < per; ++j)
                                normals[first + j] = normal;
                        }
                    }
                    ModulateColors(P.colors.data(), colours.data() + first, colour, int(per));
                    // Prototype indices start at 0 and are shifted by the vertices already placed,
                    // so the second quad becomes 4, 5, 6, 6, 7, 4.
                    for (uint32_t j = 0; j < perIndices; ++j)
                        indices[placedIndices + j] = uint16_t(P.triangles[j] + baseVertex);
                    baseVertex += per;
                    v += per;
                    placedIndices += perIndices;
                }
            }
        }
    }

    mesh.Clear(false);
    uint32_t mask = (1u << Nerra::kVertexChannelPosition) | (1u << Nerra::kVertexChannelNormal) | (1u << Nerra::kVertexChannelColor) |
                    (1u << Nerra::kVertexChannelTexCoord0) | (1u << Nerra::kVertexChannelTexCoord1);
    if (billboards)
        mask |= 1u << Nerra::kVertexChannelTangent;
    // Sized by v, the vertices actually placed, because the loops can place fewer than were
    // counted; the unwritten tail of the arrays never reaches the mesh. The vertex data is fetched
    // after this call so that the channel pointers belong to the new size.
    mesh.ResizeVertices(v, mask, mesh.GetStreamsLayout(), Nerra::kChannelsFloat);
    const Nerra::VertexData& data = mesh.GetVertexData();
    WriteChannel(data, Nerra::kVertexChannelPosition, positions.data(), v);
    WriteChannel(data, Nerra::kVertexChannelNormal, normals.data(), v);
    WriteChannel(data, Nerra::kVertexChannelColor, colours.data(), v);
    WriteChannel(data, Nerra::kVertexChannelTexCoord0, uv0.data(), v);
    WriteChannel(data, Nerra::kVertexChannelTexCoord1, uv1.data(), v);
    if (billboards)
        WriteChannel(data, Nerra::kVertexChannelTangent, tangents.data(), v);
    mesh.SetVertexColorsSwizzled(false);
    mesh.SetIndices(indices.data(), placedIndices, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
    mesh.SetChannelsDirty(mask, true);
    mesh.RecalculateBounds();
    if (billboards)
    {
        // The bounds just computed cover only the roots. A quad may face any horizontal direction,
        // so x and z both grow by the larger of half width and height: 0.75 and 2 give 2.
        const float m = std::max(largestHalfWidth, largestHeight);
        AABB bounds = mesh.GetLocalAABB();
        Vector3f centre = bounds.m_Center, extent = bounds.m_Extent;
        extent.x += m;
        extent.z += m;
        // Raising centre and extent by the same half height keeps the bottom in place and moves
        // only the top. For a height of 2 both grow by 1, and the top rises by 2.
        centre.y += largestHeight / 2;
        extent.y += largestHeight / 2;
        mesh.SetBounds(AABB(centre, extent));
    }
}
