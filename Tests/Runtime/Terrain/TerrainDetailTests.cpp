// Detail prototypes and their atlas (on the main thread and after a loading-thread pack), and detail patches
// baked into meshes: hand-checked instances of one cell in each render mode, the dither and density counts,
// the vertex budget, repeatability, and layers the data cannot place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCreation.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace
{
    // The cell's generator draws for patch (0, 0) of a one-patch, one-sample terrain: the reseed gives
    // x = 0, y = 1, z = 1812433254, w = 1812433254 x 1812433253 + 1; three xorshift steps then give w =
    // 1900725526, 1900725046 and 559298752, masked to 23 bits and scaled by 1 / 8388607.
    constexpr float kFu = 0.58413964f;
    constexpr float kFv = 0.58408242f;
    constexpr float kYaw = 0.67360693f;
    // Noise 0 (spread 0 puts every instance on a lattice point): t = 0.69 / 1.483.
    constexpr float kT = 0.46527308f;
    // Healthy red, dry blue: r = t, b = 1 - t as bytes.
    constexpr uint8_t kRed = 119, kBlue = 136;

    // Fixture for the detail tests: a terrain data object with a tiny flat heightmap, plus helpers
    // that append prototypes and fill patches by hand. A test adds prototypes and patches first
    // and then calls Build, which brings the prototype arrays and atlas up to date before baking.
    class DetailTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            data = NerraTest::MakeObject<TerrainData>();
            // Two samples a side make one cell, and the scale of 10 makes that cell 10 units wide.
            // A draw of 0.584 therefore lands at 5.84 along an axis, and zero heights give y = 0
            // and a normal of (0, 1, 0).
            Heightmap& map = data->GetHeightmap();
            map.SetResolution(2, 2, 0);
            map.SetScale(Vector3f(10, 1, 10));
            map.GetHeights().resize_initialized(4, 0);
        }
        void TearDown() override
        {
            // The data goes first because its prototypes refer to the prefabs and textures deleted
            // after it.
            data.reset();
            objects.DeleteAll();
            for (auto it = owned.rbegin(); it != owned.rend(); ++it)
                DeleteObject(*it);
        }

        DetailDatabase& Details() { return data->GetDetailDatabase(); }
        // Fills 4 x 4 texels of four bytes each straight into the texture's memory, in the order
        // r, g, b, a. The texture joins the owned list, so callers must not delete it.
        Texture2D* SolidTexture(const ColorRGBA32& colour)
        {
            Texture2D* texture = CreateTexture2DObject(kMemTexture, 0);
            texture->InitTexture(4, 4, 4, 0, 1, 0);
            uint8_t* bytes = texture->GetRawImageData();
            for (int i = 0; i < 16; ++i)
            {
                bytes[i * 4 + 0] = colour.r;
                bytes[i * 4 + 1] = colour.g;
                bytes[i * 4 + 2] = colour.b;
                bytes[i * 4 + 3] = colour.a;
            }
            owned.push_back(texture);
            return texture;
        }
        // Appends a prototype and returns a reference into the container. Adding another prototype
        // may move the elements, so finish with one reference before asking for the next.
        DetailPrototype& Prototype(int renderMode)
        {
            Details().m_DetailPrototypes.emplace_back();
            DetailPrototype& prototype = Details().m_DetailPrototypes.back();
            prototype.renderMode = renderMode;
            prototype.noiseSpread = 0;
            prototype.healthyColor = ColorRGBAf(1, 0, 0, 1);
            prototype.dryColor = ColorRGBAf(0, 0, 1, 1);
            // The width and height ranges differ so that a swap of the two would show. With t =
            // 0.46527, the width is 1 + t = 1.46527 and the height is 1 + 2t = 1.93055.
            prototype.minWidth = 1;
            prototype.maxWidth = 2;
            prototype.minHeight = 1;
            prototype.maxHeight = 3;
            return prototype;
        }
        DetailPrototype& Billboard(int renderMode, Texture2D* texture)
        {
            DetailPrototype& prototype = Prototype(renderMode);
            prototype.prototypeTexture = PPtr<Texture2D>(texture);
            return prototype;
        }
        // One triangle (1, 0, 0), (0, 1, 0), (0, 0, 1) with normal (1, 0, 0) on its first vertex.
        Mesh* TriangleMesh(bool withNormals, bool withColours)
        {
            Mesh* mesh = CreateMeshObject(kMemGeometry, 4);
            owned.push_back(mesh);
            const Vector3f positions[3] = { Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) };
            mesh->SetVertices(positions, 3);
            const Vector2f uvs[3] = { Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1) };
            mesh->SetUv(0, uvs, 3);
            if (withNormals)
            {
                const Vector3f normals[3] = { Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0) };
                mesh->SetNormals(normals, 3);
            }
            if (withColours)
            {
                // Unequal channels and alphas on vertices 1 and 2 show that each channel is scaled
                // on its own and that a vertex's alpha survives an instance alpha of 255.
                const ColorRGBA32 colours[3] = { ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 128, 255, 64),
                    ColorRGBA32(10, 20, 30, 40) };
                mesh->SetColors32(colours, 3);
            }
            const uint16_t indices[3] = { 0, 1, 2 };
            mesh->SetIndices(indices, 3, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
            return mesh;
        }
        // A prefab with a mesh renderer of the given materials and a mesh filter of the mesh.
        Nerra::GameObject* Prefab(Mesh* mesh, const std::vector<Nerra::Material*>& materials)
        {
            Nerra::GameObject* object = objects.Add(NerraTest::NewGameObject("Rock", false));
            auto* renderer = static_cast<Renderer*>(AddComponentUnchecked(*object, ClassID::MeshRenderer, nullptr, nullptr));
            // The slots are sized before the loop fills them. The number of materials matters to
            // the prototype build: a prefab with two of them is refused.
            renderer->SetMaterialCount(int(materials.size()));
            for (size_t i = 0; i < materials.size(); ++i)
                renderer->SetMaterial(PPtr<Nerra::Material>(materials[i]), int(i));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*object, ClassID::MeshFilter, nullptr, nullptr));
            filter->SetSharedMesh(mesh);
            return object;
        }
        Nerra::Material* MaterialWith(Texture2D* texture)
        {
            Nerra::Material* material = Nerra::Material::CreateMaterial(nullptr, 0);
            // Put at the front, so the backward walk in TearDown reaches materials after the
            // textures and meshes that were pushed to the back.
            owned.insert(owned.begin(), material);
            material->SetTexture(InternPropertyName("_MainTex"), texture);
            return material;
        }
        DetailPrototype& MeshPrototype(int renderMode, Mesh* mesh)
        {
            DetailPrototype& prototype = Prototype(renderMode);
            prototype.usePrototypeMesh = 1;
            // The prefab gets exactly one material, without a texture. Building it adds no
            // prototype, so the reference taken above stays valid.
            prototype.prototype = PPtr<Nerra::GameObject>(Prefab(mesh, { MaterialWith(nullptr) }));
            return prototype;
        }
        // patchCount x patchCount patches of samples x samples cells; every patch holds the layers with the
        // count in each cell.
        void Patches(int patchCount, int samples, const std::vector<uint8_t>& layers, uint8_t count)
        {
            // Replaces all patches of the database. Counts are stored layer after layer, samples x
            // samples bytes for each: two layers of 2 x 2 cells take 8 entries, the first 4 of
            // them for the first layer.
            DetailDatabase& details = Details();
            details.m_PatchCount = patchCount;
            details.m_PatchSamples = samples;
            details.m_Patches.assign(size_t(patchCount) * size_t(patchCount), DetailPatch());
            for (DetailPatch& patch : details.m_Patches)
            {
                patch.layerIndices = layers;
                patch.numberOfObjects.assign(layers.size() * size_t(samples) * size_t(samples), count);
            }
        }
        Mesh* Build(int mode, float density, int x = 0, int z = 0)
        {
            // Baking reads the prototype arrays and atlas rectangles, so they are refreshed first.
            // A test that changes prototypes after an earlier Build must call SetDirty, or this
            // line leaves the old arrays in place.
            Details().RebuildIfDirty();
            Mesh* mesh = Details().BuildPatchMesh(x, z, data->GetHeightmap().GetSize(), 0, mode, density);
            // A null mesh is a valid result, meaning that nothing was placed. It is kept out of
            // the owned list because TearDown deletes each entry.
            if (mesh != nullptr)
                owned.push_back(mesh);
            return mesh;
        }

        NerraTest::ObjectPtr<TerrainData> data;
        NerraTest::OwnedGameObjects objects;
        // Textures, meshes and materials that TearDown deletes from back to front.
        std::vector<Object*> owned;
    };

    // Compares each axis on its own within 1e-4, which leaves room for float rounding in the
    // rotated and scaled positions.
    void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
    }

    // Compares exactly, since the expected bytes follow the same integer arithmetic. The casts to
    // int make a failure print numbers instead of characters.
    void ExpectColour(const ColorRGBA32& actual, int r, int g, int b, int a)
    {
        EXPECT_EQ(int(actual.r), r);
        EXPECT_EQ(int(actual.g), g);
        EXPECT_EQ(int(actual.b), b);
        EXPECT_EQ(int(actual.a), a);
    }
}

// Prototypes and atlas

TEST_F(DetailTest, AGrassPrototypeIsTheQuadMovedIntoItsRectangleAndASharedTextureIsPackedOnce)
{
    Texture2D* red = SolidTexture(ColorRGBA32(255, 0, 0, 255));
    Texture2D* green = SolidTexture(ColorRGBA32(0, 255, 0, 255));
    // Prototypes 0 and 2 share the red texture, while prototype 1 has its own and another render
    // mode.
    Billboard(0, red);
    Billboard(2, green);
    Billboard(0, red);
    Details().RebuildIfDirty();
    EXPECT_FALSE(Details().IsDirty());

    Texture2D* atlas = Details().GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    // A non-zero instance ID shows that the atlas is registered as an object. An atlas packed on
    // the loading thread still has 0 until the main thread takes it over.
    EXPECT_NE(atlas->GetInstanceID(), 0);
    EXPECT_EQ(atlas->GetHideFlags(), 13u);
    const auto& prototypes = Details().m_DetailPrototypes;
    const DetailPrototype& grass = prototypes[0];
    ASSERT_EQ(grass.vertices.size(), 4u);
    ExpectNear(grass.vertices[0], Vector3f(-0.5f, 0, 0), "vertex 0");
    ExpectNear(grass.vertices[2], Vector3f(0.5f, 1, 0), "vertex 2");
    // Vertex 0 is at the foot of the blade and vertex 1 at its top: the foot is darker and has
    // alpha 0, the top is white with alpha 255.
    ExpectColour(grass.colors[0], 160, 160, 160, 0);
    ExpectColour(grass.colors[1], 255, 255, 255, 255);
    EXPECT_EQ(grass.triangles, (std::vector<uint16_t>{ 0, 1, 2, 2, 3, 0 }));
    EXPECT_TRUE(grass.normals.empty());

    // Two 4 x 4 textures: the red one's rectangle is one of the two halves, and the same for both users.
    const Rectf red0(grass.uvs[0].x, grass.uvs[0].y, grass.uvs[2].x - grass.uvs[0].x, grass.uvs[2].y - grass.uvs[0].y);
    EXPECT_GT(red0.width, 0.0f);
    // Untouched uvs would span the whole unit square with an area of 1. An area under 0.75 shows
    // that the quad was moved into a part of the atlas.
    EXPECT_LT(red0.width * red0.height, 0.75f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(prototypes[2].uvs[i].x, grass.uvs[i].x);
        EXPECT_EQ(prototypes[2].uvs[i].y, grass.uvs[i].y);
    }
    // Rectangles that lie side by side or one above the other share one coordinate of their lower
    // corner, so comparing the sum of both finds the difference either way.
    EXPECT_NE(prototypes[1].uvs[0].x + prototypes[1].uvs[0].y, grass.uvs[0].x + grass.uvs[0].y);

    // The atlas holds red at the centre of the red rectangle and green at the centre of the green one.
    const int w = atlas->GetDataWidth(), h = atlas->GetDataHeight();
    std::vector<ColorRGBA32> pixels(size_t(w) * size_t(h));
    ASSERT_TRUE(atlas->GetPixels32(0, pixels.data()));
    // Averages the opposite corners 0 and 2 to reach the middle of the rectangle, away from its
    // edges, and turns that uv into a row and column of the atlas pixels.
    auto at = [&](const DetailPrototype& p) {
        const float u = (p.uvs[0].x + p.uvs[2].x) / 2, v = (p.uvs[0].y + p.uvs[2].y) / 2;
        return pixels[size_t(int(v * h)) * size_t(w) + size_t(int(u * w))];
    };
    ExpectColour(at(grass), 255, 0, 0, 255);
    ExpectColour(at(prototypes[1]), 0, 255, 0, 255);
}

TEST_F(DetailTest, MeshPrototypesGetWhiteColoursUpNormalsAndNarrowedTrianglesOrEmptyArrays)
{
    Texture2D* blue = SolidTexture(ColorRGBA32(0, 0, 255, 255));
    // The material's texture reaches the atlas in the device tests (materials hold properties there).
    MeshPrototype(1, TriangleMesh(false, false));
    // A prefab with two materials is refused. The stale vertex and uv set below must be gone
    // afterwards, which shows that a refused prototype is emptied and not just skipped.
    DetailPrototype& twoMaterials = Prototype(1);
    twoMaterials.usePrototypeMesh = 1;
    twoMaterials.prototype =
        PPtr<Nerra::GameObject>(Prefab(TriangleMesh(true, true), { MaterialWith(blue), MaterialWith(blue) }));
    twoMaterials.vertices = { Vector3f(9, 9, 9) };
    twoMaterials.uvs = { Vector2f(9, 9) };
    // Asks for a mesh but names no prefab. Adding it may move the prototypes, so twoMaterials is
    // not used after this line.
    DetailPrototype& missing = Prototype(1);
    missing.usePrototypeMesh = 1;

    std::vector<Texture2D*> textures;
    // Calls the mesh step directly, without the packing that RebuildIfDirty would add. The list
    // gets one entry for each prototype, null for the two that give no mesh, so its indices keep
    // matching the prototypes.
    Details().BuildPrototypeMeshes(textures);
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[1], nullptr);
    EXPECT_EQ(textures[2], nullptr);

    const DetailPrototype& built = Details().m_DetailPrototypes[0];
    ASSERT_EQ(built.vertices.size(), 3u);
    ASSERT_EQ(built.colors.size(), 3u);
    // The source mesh has neither normals nor colours, so these arrays are filled in, one entry
    // for each of the 3 vertices.
    ASSERT_EQ(built.normals.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        ExpectColour(built.colors[i], 255, 255, 255, 255);
        ExpectNear(built.normals[i], Vector3f(0, 1, 0), "normal");
    }
    EXPECT_EQ(built.triangles, (std::vector<uint16_t>{ 0, 1, 2 }));
    const DetailPrototype& refused = Details().m_DetailPrototypes[1];
    EXPECT_TRUE(refused.vertices.empty());
    EXPECT_TRUE(refused.uvs.empty());
    EXPECT_TRUE(refused.colors.empty());
    EXPECT_TRUE(refused.triangles.empty());
}

TEST_F(DetailTest, AfterALoadingThreadPackTheMainThreadRegistersRemapsAndUploadsWithoutPackingAgain)
{
    Texture2D* red = SolidTexture(ColorRGBA32(255, 0, 0, 255));
    Texture2D* green = SolidTexture(ColorRGBA32(0, 255, 0, 255));
    Billboard(0, red);
    Billboard(0, green);
    Billboard(0, green);
    // Fewer preloaded textures than prototypes: the third keeps its uvs.
    Details().m_PreloadTextureAtlasData = { PPtr<Texture2D>(red), PPtr<Texture2D>(green) };
    // The join comes straight after the start, so the pack runs on another thread but never at the
    // same time as the main thread's calls.
    std::thread loader([&] { Details().PackPreloadedAtlas(); });
    loader.join();
    Texture2D* atlas = Details().GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    // The pack leaves its texture unregistered. The instance ID and hide flags appear only after
    // RebuildIfDirty on the main thread.
    EXPECT_EQ(atlas->GetInstanceID(), 0);
    ASSERT_EQ(Details().m_AtlasRects.size(), 2u);
    EXPECT_GT(Details().m_AtlasRects[0].width, 0.0f);

    // Rectangles no pack would make: a second pack would overwrite them.
    Details().m_AtlasRects = { Rectf(0.25f, 0.5f, 0.5f, 0.25f), Rectf(0.0f, 0.0f, 0.125f, 0.5f) };
    // Forces a full rebuild, so that an unchanged atlas pointer and the planted rectangles prove
    // reuse and not just an early return.
    Details().SetDirty();
    Details().RebuildIfDirty();
    EXPECT_EQ(Details().GetAtlasTexture(), atlas);
    EXPECT_NE(atlas->GetInstanceID(), 0);
    EXPECT_EQ(atlas->GetHideFlags(), 13u);
    const auto& prototypes = Details().m_DetailPrototypes;
    // A quad's far corner (1, 1) maps to the rectangle's origin plus its size: 0.25 + 0.5 = 0.75
    // across and 0.5 + 0.25 = 0.75 up for the first, 0.125 and 0.5 for the second.
    EXPECT_FLOAT_EQ(prototypes[0].uvs[2].x, 0.75f);
    EXPECT_FLOAT_EQ(prototypes[0].uvs[2].y, 0.75f);
    EXPECT_FLOAT_EQ(prototypes[1].uvs[2].x, 0.125f);
    EXPECT_FLOAT_EQ(prototypes[1].uvs[2].y, 0.5f);
    // There is no rectangle at index 2, so the third prototype keeps the unmapped corner at 1.
    EXPECT_FLOAT_EQ(prototypes[2].uvs[2].x, 1.0f);
    EXPECT_FALSE(Details().IsDirty());
}

TEST_F(DetailTest, APreloadedTextureThatIsMissingLeavesTheAtlasToTheMainThread)
{
    Texture2D* red = SolidTexture(ColorRGBA32(255, 0, 0, 255));
    Billboard(0, red);
    // One empty entry is enough to make the early pack give up altogether, even though the red
    // texture is there.
    Details().m_PreloadTextureAtlasData = { PPtr<Texture2D>(red), PPtr<Texture2D>() };
    Details().PackPreloadedAtlas();
    EXPECT_EQ(Details().GetAtlasTexture(), nullptr);
    Details().RebuildIfDirty();
    ASSERT_NE(Details().GetAtlasTexture(), nullptr);
    EXPECT_NE(Details().GetAtlasTexture()->GetInstanceID(), 0);
    // The main thread packs just the one texture, which fills the atlas, so the far corner stays
    // at 1.
    EXPECT_FLOAT_EQ(Details().m_DetailPrototypes[0].uvs[2].x, 1.0f);
}

TEST_F(DetailTest, TexturesThatDoNotFitLeaveTheUvsAsTheyWereOnBothThreads)
{
    // Five 8 x 8 textures never fit an 8 x 8 atlas.
    const int previous = Nerra::GetGraphicsCaps().maxTextureSize;
    // The limit is global state shared with other tests, so the old value is kept and put back
    // below.
    Nerra::GetGraphicsCaps().maxTextureSize = 8;
    for (int i = 0; i < 5; ++i)
    {
        Texture2D* texture = CreateTexture2DObject(kMemTexture, 0);
        texture->InitTexture(8, 8, 4, 0, 1, 0);
        owned.push_back(texture);
        Billboard(0, texture);
        Details().m_PreloadTextureAtlasData.push_back(PPtr<Texture2D>(texture));
    }
    std::thread loader([&] { Details().PackPreloadedAtlas(); });
    loader.join();
    // On the loading thread a failed pack leaves no atlas at all. The main thread's rebuild still
    // ends with an atlas texture, but with the uvs unmapped.
    EXPECT_EQ(Details().GetAtlasTexture(), nullptr);
    Details().RebuildIfDirty();
    // Restored ahead of the assertion below, because a failing ASSERT returns at once and would
    // leave the limit at 8 for later tests.
    Nerra::GetGraphicsCaps().maxTextureSize = previous;
    ASSERT_NE(Details().GetAtlasTexture(), nullptr);
    for (const DetailPrototype& prototype : Details().m_DetailPrototypes)
    {
        EXPECT_EQ(prototype.uvs[0].x, 0.0f);
        EXPECT_EQ(prototype.uvs[2].x, 1.0f);
        EXPECT_EQ(prototype.uvs[2].y, 1.0f);
    }
}

TEST(DetailColors, ModulateScalesEachChannelByTheColourPlusOne)
{
    const ColorRGBA32 source[2] = { ColorRGBA32(255, 160, 0, 255), ColorRGBA32(100, 200, 50, 0) };
    ColorRGBA32 out[2];
    // Each channel becomes source x (colour + 1) >> 8, so 255 keeps a value as it is and 0 clears
    // it. For example 160 x 120 >> 8 = 75, 200 x 120 >> 8 = 93 and 255 x 128 >> 8 = 127.
    ModulateColors(source, out, ColorRGBA32(255, 119, 0, 127), 2);
    ExpectColour(out[0], 255, 75, 0, 127);
    ExpectColour(out[1], 100, 93, 0, 0);
}

// Patch meshes

TEST_F(DetailTest, OneCellOfBillboardGrassHoldsTheHandComputedQuad)
{
    Billboard(0, SolidTexture(ColorRGBA32(255, 255, 255, 255)));
    // One patch with one cell and one object, so the instance uses the generator's first draws and
    // can be worked out by hand.
    Patches(1, 1, { 0 }, 1);
    Mesh* mesh = Build(0, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(mesh->GetInstanceID(), 0);
    EXPECT_EQ(mesh->GetHideFlags(), 13u);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);

    dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colours(kMemTempAlloc);
    dynamic_array<Vector2f> uv1(kMemTempAlloc);
    mesh->GetVertices(positions);
    mesh->GetNormals(normals);
    mesh->GetTangents(tangents);
    mesh->GetColors32(colours);
    mesh->GetUv(1, uv1);
    // Half the width is (1 + t) / 2 = 0.73264 and the height is 1 + 2t = 1.93055.
    const float hw = 0.5f + 0.5f * kT, h = 1 + 2 * kT;
    const float corners[4][2] = { { -hw, 0 }, { -hw, h }, { hw, h }, { hw, 0 } };
    for (int i = 0; i < 4; ++i)
    {
        // All four vertices sit on the same base point. The corner offsets are in the tangents' x
        // and y, so the positions alone describe a quad without area.
        ExpectNear(positions[i], Vector3f(kFu * 10, 0, kFv * 10), "base point");
        ExpectNear(normals[i], Vector3f(0, 1, 0), "terrain normal");
        EXPECT_NEAR(tangents[i].x, corners[i][0], 1e-5f);
        EXPECT_NEAR(tangents[i].y, corners[i][1], 1e-5f);
        EXPECT_EQ(tangents[i].z, 0.0f);
        EXPECT_EQ(tangents[i].w, 0.0f);
        // The second uv set holds the base point as a fraction of the terrain, here the two draws
        // themselves.
        EXPECT_NEAR(uv1[i].x, kFu, 1e-6f);
        EXPECT_NEAR(uv1[i].y, kFv, 1e-6f);
    }
    // (160, 160, 160, 0) and white times the instance colour (119, 0, 136, 255).
    ExpectColour(colours[0], 160 * 120 >> 8, 0, 160 * 137 >> 8, 0);
    // White scaled by the instance colour: 255 x 120 >> 8 = 119 and 255 x 137 >> 8 = 136. Green is
    // 0 in the instance colour, which gives 255 x 1 >> 8 = 0.
    ExpectColour(colours[1], kRed, 0, kBlue, 255);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    ASSERT_TRUE(mesh->GetTriangles(triangles));
    EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.end()), (std::vector<uint32_t>{ 0, 1, 2, 2, 3, 0 }));

    // The bounds widened by the largest half width or height across and half the height up.
    const AABB& bounds = mesh->GetLocalAABB();
    // The four equal positions span nothing, so the extent is the widening alone: the height
    // 1.93055, being larger than the half width 0.73264.
    EXPECT_NEAR(bounds.m_Extent.x, h, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.z, h, 1e-5f);
    EXPECT_NEAR(bounds.m_Center.y, h / 2, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.y, h / 2, 1e-5f);
}

TEST_F(DetailTest, OneCellOfMeshesInModesOneAndTwoIsTurnedScaledAndMovedByTheDraws)
{
    for (int mode : { 1, 2 })
    {
        SCOPED_TRACE(mode);
        // MeshPrototype appends, but the patch's layer refers to prototype 0, so the previous
        // mode's prototype has to go. SetDirty is needed because the first round's Build left the
        // database clean.
        Details().m_DetailPrototypes.clear();
        Details().SetDirty();
        MeshPrototype(mode, TriangleMesh(true, true));
        Patches(1, 1, { 0 }, 1);
        Mesh* mesh = Build(mode, 1.0f);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetVertexCount(), 3u);
        dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
        dynamic_array<ColorRGBA32> colours(kMemTempAlloc);
        mesh->GetVertices(positions);
        mesh->GetNormals(normals);
        mesh->GetColors32(colours);

        // The yaw draw is a fraction of a full turn: 0.673607 x 6.283185 = 4.2324 radians, with a
        // cosine of about -0.462 and a sine of about -0.887.
        const float a = kYaw * 6.283185f, cosA = std::cos(a), sinA = std::sin(a);
        const float width = kT * 2 + (1 - kT) * 1, height = kT * 3 + (1 - kT) * 1;
        const Vector3f p(kFu * 10, 0, kFv * 10);
        // A turn by a about y: (x, z) becomes (x cos a + z sin a, -x sin a + z cos a).
        ExpectNear(positions[0], p + Vector3f(width * cosA, 0, -width * sinA), "vertex 0");
        ExpectNear(positions[1], p + Vector3f(0, height, 0), "vertex 1");
        ExpectNear(positions[2], p + Vector3f(width * sinA, 0, width * cosA), "vertex 2");
        // Mode 1 turns the mesh's own normals with the instance, without scaling them. Mode 2
        // replaces them with the terrain's normal, which is straight up here.
        if (mode == 1)
        {
            ExpectNear(normals[0], Vector3f(cosA, 0, -sinA), "turned normal 0");
            ExpectNear(normals[1], Vector3f(sinA, 0, cosA), "turned normal 1");
            ExpectNear(normals[2], Vector3f(0, 1, 0), "turned normal 2");
        }
        else
        {
            for (int i = 0; i < 3; ++i)
                ExpectNear(normals[i], Vector3f(0, 1, 0), "terrain normal");
        }
        ExpectColour(colours[0], kRed, 0, kBlue, 255);
        // The vertex colour times the instance colour: blue 255 x 137 >> 8 = 136, green 128 x 1 >>
        // 8 = 0, and alpha 64 x 256 >> 8 = 64.
        ExpectColour(colours[1], 0, 0, 255 * 137 >> 8, 64);
        ExpectColour(colours[2], 10 * 120 >> 8, 0, 30 * 137 >> 8, 40);
    }
}

TEST_F(DetailTest, DensityAndDitherDecideTheObjectsOfEachCell)
{
    Billboard(0, SolidTexture(ColorRGBA32(255, 255, 255, 255)));
    Patches(1, 8, { 0 }, 3);
    // At density 0 no cell places an object, and the result is a null mesh, not an empty one.
    EXPECT_EQ(Build(0, 0.0f), nullptr);
    Mesh* full = Build(0, 1.0f);
    ASSERT_NE(full, nullptr);
    // 64 cells with 3 objects each make 192 quads: 768 vertices and 1152 indices.
    EXPECT_EQ(full->GetVertexCount(), 64u * 3u * 4u);
    EXPECT_EQ(full->GetTotalIndexCount(), 64u * 3u * 6u);
    // No mode-2 layer: nothing for mode 2.
    EXPECT_EQ(Build(2, 1.0f), nullptr);

    // One object a cell at half density: the cells whose dither index is 32 or more, half of them.
    Patches(1, 8, { 0 }, 1);
    // Each cell asks for 1 x 0.5 = 0.5 objects. The dither turns that fraction into one object or
    // none, depending on the cell's index.
    Mesh* half = Build(0, 0.5f);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetVertexCount(), 32u * 4u);
    dynamic_array<Vector2f> uv1(kMemTempAlloc);
    half->GetUv(1, uv1);
    // Cell (1, 0) has index 32 and cell (0, 0) index 0: only the first holds an object.
    int inCell10 = 0, inCell00 = 0;
    // Steps by 4 because the vertices of a quad share one base point. The single patch covers the
    // whole terrain, so a uv times 8, rounded down, is the cell's column or row.
    for (size_t i = 0; i < uv1.size(); i += 4)
    {
        const int c = int(uv1[i].x * 8), r = int(uv1[i].y * 8);
        inCell10 += c == 1 && r == 0;
        inCell00 += c == 0 && r == 0;
    }
    EXPECT_EQ(inCell10, 1);
    EXPECT_EQ(inCell00, 0);
}

TEST_F(DetailTest, TheBudgetStopsAtFiftyThousandVerticesAndTwoBuildsAreTheSame)
{
    Billboard(0, SolidTexture(ColorRGBA32(255, 255, 255, 255)));
    Billboard(0, SolidTexture(ColorRGBA32(0, 0, 0, 255)));
    // One layer alone asks for 64 x 255 = 16320 quads, or 65280 vertices, so the budget runs out
    // inside the first layer. It stops at 12500 quads: 50000 vertices and 75000 indices.
    Patches(1, 8, { 0, 1 }, 255);
    int vertices = 0, indices = 0;
    // CountPatchGeometry is called directly here, without Build's refresh, so the prototype arrays
    // have to be built first.
    Details().RebuildIfDirty();
    Details().CountPatchGeometry(Details().m_Patches[0], 0, 1.0f, vertices, indices);
    EXPECT_EQ(vertices, 50000);
    EXPECT_EQ(indices, 75000);
    Mesh* first = Build(0, 1.0f);
    Mesh* second = Build(0, 1.0f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetVertexCount(), 50000u);
    // The second layer's atlas rectangle is not the first's: none of its uvs made it in.
    const Vector2f secondLayerUV = Details().m_DetailPrototypes[1].uvs[2];
    dynamic_array<Vector2f> uv0(kMemTempAlloc);
    first->GetUv(0, uv0);
    bool secondLayerPlaced = false;
    for (const Vector2f& uv : uv0)
        secondLayerPlaced = secondLayerPlaced || (uv.x == secondLayerUV.x && uv.y == secondLayerUV.y);
    EXPECT_FALSE(secondLayerPlaced);

    const Nerra::VertexData& a = first->GetVertexData();
    const Nerra::VertexData& b = second->GetVertexData();
    // The sizes must match before memcmp reads both buffers. Equal bytes show that the generator
    // starts from the same state in each build.
    ASSERT_EQ(a.GetDataSize(), b.GetDataSize());
    EXPECT_EQ(std::memcmp(a.GetDataPtr(), b.GetDataPtr(), a.GetDataSize()), 0);
    ASSERT_EQ(first->GetTotalIndexCount(), second->GetTotalIndexCount());
    // Two bytes an index: the 50000 vertices fit in 16 bits.
    EXPECT_EQ(std::memcmp(first->GetIndexData(), second->GetIndexData(), first->GetTotalIndexCount() * 2), 0);
}

TEST_F(DetailTest, LayersWithoutAPrototypeOrCountsAndBillboardsThatAreNoQuadPlaceNothing)
{
    Billboard(2, SolidTexture(ColorRGBA32(255, 255, 255, 255)));
    // Layer 5 has no prototype; layer 0 is fine.
    Patches(1, 2, { 5, 0 }, 1);
    Mesh* mesh = Build(2, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 4u * 4u);

    // Counts for the first layer only: the second places nothing.
    Patches(1, 2, { 0, 0 }, 1);
    // Keeps the 4 counts of the first layer and cuts off those of the second, so the array is
    // shorter than the layer list calls for.
    Details().m_Patches[0].numberOfObjects.resize(4);
    mesh = Build(2, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 4u * 4u);

    // A mesh prototype drawn as billboard grass needs the quad.
    MeshPrototype(0, TriangleMesh(true, true));
    Details().SetDirty();
    // Layer 1 is the mesh prototype just added, whose triangle has 3 vertices where billboard
    // grass needs 4.
    Patches(1, 2, { 1 }, 1);
    EXPECT_EQ(Build(0, 1.0f), nullptr);
    // Emptiness goes by the patch's counts and not by what can be drawn: the mesh above was null,
    // yet the patch is not empty until its counts are cleared.
    EXPECT_FALSE(Details().IsPatchEmpty(0, 0));
    Details().m_Patches[0].numberOfObjects.clear();
    EXPECT_TRUE(Details().IsPatchEmpty(0, 0));
}

TEST(DetailPatchNodes, TheCachesTakeTheirNodesFromOnePoolMadeOnceAcrossThreads)
{
    NerraTest::EnsureGameObjectModel();
    // Each thread writes its own element and the main thread reads them after the joins, so the
    // array needs no lock.
    MemoryPool* seen[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &GetDetailPatchNodePool<64>(); });
    for (std::thread& thread : threads)
        thread.join();
    for (MemoryPool* pool : seen)
        EXPECT_EQ(pool, seen[0]);
    EXPECT_STREQ(seen[0]->GetName(), "mempoolalloc");
    EXPECT_EQ(seen[0]->GetBubbleSize(), 32768);
    // The block size is the template argument, so each node size has its own pool.
    EXPECT_EQ(seen[0]->GetBlockSize(), 64);
    // Adding and erasing an entry takes a node from the pool and gives it back.
    DetailRenderSet::PatchCache cache;
    cache[7].x = 1;
    cache.erase(7);
}
