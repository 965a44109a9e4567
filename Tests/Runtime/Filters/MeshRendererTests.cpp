/*
 * Tests the mesh renderer from the mesh it is given to the pixels it draws, on the ES 2 and the ES
 * 3 device. Objects get a filter and a renderer; the filter passes its mesh on, and the helpers
 * Draw and DrawWith hand the renderer's current matrix, type and subset to DrawBatchItem. The
 * tests then read single pixels of two quads, red on the left and green on the right, or look at
 * the state behind them: scaled copies, static batch keys, stored bytes and property blocks. Game
 * objects, shaders and materials are kept in the fixture's lists and taken down in a fixed order.
 */
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    // The top edge of the mesh's first quad.
    float TopOf(const Mesh& mesh)
    {
        dynamic_array<Vector3f> vertices;
        mesh.GetVertices(vertices);
        // The quads reach from -0.25 to 0.25 in y, so this is 0.25 for the source mesh and that
        // times the y scale for a scaled copy.
        return vertices[2].y;
    }

    // Draws the _Color uniform of its program, where a property block reaches it at the draw.
    std::string ProgramTintedShader()
    {
        // The uniform's declaration is shared by both variants. The vertex stages pass the
        // position through untouched, so the quads land at their mesh coordinates whatever the
        // object's transform.
        const std::string fragment = "uniform lowp vec4 _Color;\n";
        const std::string stages = "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                   "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                   "#ifdef FRAGMENT\n" + fragment + "void main() { gl_FragColor = _Color; }\n#endif\n";
        const std::string stages3 = "#ifdef VERTEX\nin vec4 _glesVertex;\n"
                                    "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                    "#ifdef FRAGMENT\n" + fragment + "out lowp vec4 color;\n"
                                    "void main() { color = _Color; }\n#endif\n";
        return "Shader \"Test/ProgramTinted\" {\nProperties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
               "SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {\n"
               "SubProgram \"gles \" { \"!!GLES\n" + stages + "\" }\n"
               "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + stages3 + "\" }\n} } }\nFallback Off\n}\n";
    }

    // Draws the pass state's colour, read from the material only; its pass list reads _Color and _Cutoff.
    const char* const kStateTintedShader =
        "Shader \"Test/StateTinted\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) "
        "_Cutoff (\"Cutoff\", Float) = 0.5 } SubShader { Pass { Cull Off ZTest Always ZWrite Off "
        "AlphaTest Greater [_Cutoff] Color [_Color] } } Fallback Off }";

    // Turns a property's name into the integer that materials and property blocks are keyed by.
    int Name(const char* name) { return InternPropertyName(name); }

    class MeshRendererTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ES2ProgramTest::SetUp();
            // An assertion that failed in the base SetUp ends only that function, so the rest is
            // skipped here.
            if (HasFatalFailure())
                return;
            channels.Bind(kShaderChannelVertex, 1);
            channels.Bind(kShaderChannelColor, 2);
            // Made after the device, and released in TearDown before the device goes.
            mesh = NerraTest::MakeMesh();
            NerraTest::MakeTwoQuads(*mesh);
            UpdateRenderersInUpdateList();
        }
        void TearDown() override
        {
            // The order matters: objects with their renderers go first, then the mesh they draw,
            // then the materials, then the shaders those were created from, and the device last.
            for (Nerra::GameObject* gameObject : made)
                DestroyObjectChecked(gameObject);
            UpdateRenderersInUpdateList();
            mesh.reset();
            for (Material* material : materials)
                DeleteObject(material);
            shaders.clear();
            ES2ProgramTest::TearDown();
        }
        Material& NewMaterial(const std::string& shaderText, const ColorRGBAf& colour)
        {
            Material::InitializeClass();
            // The shader and its material are pushed as a pair, so right after this call
            // shaders.back() is the shader of the material returned. The returned reference is to
            // the material itself and stays valid as the lists grow.
            shaders.push_back(NerraTest::MakeObject<Shader>());
            EXPECT_TRUE(shaders.back()->SetScriptText(shaderText));
            materials.push_back(Material::CreateMaterial(shaders.back().get(), 0));
            materials.back()->SetColor(Name("_Color"), colour);
            return *materials.back();
        }
        // Sets the material's pass and draws the renderer's subset with the pass's channels.
        void DrawWith(Material& material, MeshRenderer& renderer, int subset)
        {
            // SetPass gives the channels the pass reads, and these are drawn with instead of the
            // fixture's own. A null result ends this helper but not the test that called it.
            const ChannelBindings* bindings = material.SetPass(0);
            ASSERT_NE(bindings, nullptr);
            // The box is not used; the call stands before GetTransformInfo, as it does in Draw.
            renderer.GetWorldAABB();
            const TransformInfo& info = renderer.GetTransformInfo();
            DrawBatchItem({info.worldMatrix, &renderer, subset, info.transformType}, *bindings);
        }
        Nerra::GameObject& NewObject(const char* name)
        {
            // The list takes the object over, so a test never deletes what it gets from here.
            made.push_back(NerraTest::NewGameObject(name));
            return *made.back();
        }
        MeshRenderer& AddRenderer(Nerra::GameObject& gameObject)
        {
            return *static_cast<MeshRenderer*>(
                AddComponentUnchecked(gameObject, ClassID::MeshRenderer, nullptr, nullptr));
        }
        MeshFilter& AddFilter(Nerra::GameObject& gameObject)
        {
            return *static_cast<MeshFilter*>(AddComponentUnchecked(gameObject, ClassID::MeshFilter, nullptr, nullptr));
        }
        // Draws the renderer's subset as the render loop does: world matrix and type, then Render.
        void Draw(MeshRenderer& renderer, int subset)
        {
            renderer.GetWorldAABB();
            const TransformInfo& info = renderer.GetTransformInfo();
            DrawBatchItem({info.worldMatrix, &renderer, subset, info.transformType}, channels);
        }
        // Pixel column x of row 8 of the 16x16 target: 4 is inside the left quad, 12 inside the right one.
        std::vector<uint8_t> Row(int x) { return Pixel(x, 8); }

        // Used by tests that draw without a material: position and vertex colour, so the quads'
        // own red and green show.
        ChannelBindings channels;
        NerraTest::ObjectPtr<Mesh> mesh;
        // Raw pointers that TearDown destroys.
        std::vector<Nerra::GameObject*> made;
        std::vector<NerraTest::ObjectPtr<Shader>> shaders;
        std::vector<Material*> materials;
    };
}

INSTANTIATE_TEST_SUITE_P(Devices, MeshRendererTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(MeshRendererTest, FilterFirstOrRendererFirstBothRegisterAfterAFrameAndDrawTheMesh)
{
    Nerra::GameObject& filterFirst = NewObject("filter first");
    AddFilter(filterFirst).SetSharedMesh(mesh.get());
    MeshRenderer& a = AddRenderer(filterFirst);
    Nerra::GameObject& rendererFirst = NewObject("renderer first");
    MeshRenderer& b = AddRenderer(rendererFirst);
    AddFilter(rendererFirst).SetSharedMesh(mesh.get());
    for (MeshRenderer* renderer : {&a, &b})
    {
        // The mesh arrives at once in either order of adding the components, but the scene handle
        // stays -1 until the renderers are prepared for a frame.
        EXPECT_EQ(renderer->GetCachedMesh(), mesh.get());
        EXPECT_EQ(renderer->GetSceneHandle(), -1);
    }
    PrepareRenderersForRender();
    EXPECT_NE(a.GetSceneHandle(), -1);
    EXPECT_NE(b.GetSceneHandle(), -1);

    // The left quad is red at (4, 8), the right one green at (12, 8); nothing between them.
    StartPlainFrame();
    // The frame isn't cleared between a's draw and b's, so the left quad comes from one renderer
    // and the right quad from the other.
    Draw(a, 0);
    EXPECT_EQ(Row(4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Row(8), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Row(12), (std::vector<uint8_t>{0, 0, 0, 0}));
    Draw(b, 1);
    EXPECT_EQ(Row(12), (std::vector<uint8_t>{0, 255, 0, 255}));
    // A subset past the last draws the last submesh; so does a negative one.
    StartPlainFrame();
    // The mesh has two submeshes, so 7 falls to submesh 1, the green quad. Unlike in DrawMeshNow,
    // -1 does not mean all submeshes here: the left quad stays empty.
    Draw(a, 7);
    EXPECT_EQ(Row(4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Row(12), (std::vector<uint8_t>{0, 255, 0, 255}));
    StartPlainFrame();
    Draw(a, -1);
    EXPECT_EQ(Row(4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Row(12), (std::vector<uint8_t>{0, 255, 0, 255}));

    // Bounds are the mesh's, moved with the transform.
    NerraTest::TransformOf(filterFirst).SetPosition(Vector3f(0, 0, 2));
    const AABB& bounds = a.GetWorldAABB();
    // The quads span x from -0.75 to 0.75, hence the half extent of 0.75; the move along z shows
    // in the centre.
    EXPECT_FLOAT_EQ(bounds.m_Center.z, 2.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 0.75f);
}

TEST_P(MeshRendererTest, NonUniformScaleDrawsAScaledCopyKeptUntilTheScaleChanges)
{
    Nerra::GameObject& gameObject = NewObject("scaled");
    MeshRenderer& renderer = AddRenderer(gameObject);
    AddFilter(gameObject).SetSharedMesh(mesh.get());
    Transform& transform = NerraTest::TransformOf(gameObject);

    // Scaling y alone is what makes the scale non-uniform, so the renderer has to scale the
    // vertices themselves.
    transform.SetLocalScale(Vector3f(1, 2, 1));
    Mesh* copy = renderer.GetMeshForRendering();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, mesh.get());
    EXPECT_EQ(copy->GetHideFlags(), 13u);
    // 0.25 * 2 = 0.5, so the scale is in the copy's vertices.
    EXPECT_FLOAT_EQ(TopOf(*copy), 0.5f);
    // The world matrix carries no scale: the copy drawn at it covers rows 4 to 11.
    StartPlainFrame();
    Draw(renderer, 0);
    // With its top at 0.5 the copy covers rows (1 - 0.5) * 8 = 4 up to 11. The unscaled quad would
    // begin at row 6, and a scale applied twice would reach row 0.
    EXPECT_EQ(Pixel(4, 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(4, 3), (std::vector<uint8_t>{0, 0, 0, 0}));

    // Within 1e-5 the copy stays as it was made; beyond, it is rebuilt in place.
    transform.SetLocalScale(Vector3f(1, 2.000001f, 1));
    EXPECT_EQ(renderer.GetMeshForRendering(), copy);
    // Compared exactly on purpose: a rebuild would give about 0.50000024, which EXPECT_FLOAT_EQ
    // could still take for 0.5.
    EXPECT_EQ(TopOf(*copy), 0.5f);
    transform.SetLocalScale(Vector3f(1, 2.1f, 1));
    // The same pointer with new vertices: 0.25 * 2.1 = 0.525. Whoever holds the copy sees it
    // change.
    EXPECT_EQ(renderer.GetMeshForRendering(), copy);
    EXPECT_FLOAT_EQ(TopOf(*copy), 0.525f);

    // Uniform scale drops the copy and draws the source.
    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(renderer.GetMeshForRendering(), mesh.get());
    // The copy is gone from here on, so the pointer taken above must not be read any more.
    EXPECT_EQ(renderer.GetScaledMesh(), nullptr);

    // Deactivation drops it too; a statically batched renderer never makes one.
    transform.SetLocalScale(Vector3f(1, 3, 1));
    // Asks for the mesh first so that there is a copy for the deactivation to drop.
    EXPECT_NE(renderer.GetMeshForRendering(), mesh.get());
    gameObject.Deactivate(kNormalDeactivate);
    EXPECT_EQ(renderer.GetScaledMesh(), nullptr);
    gameObject.Activate();
    // The slot has to exist before it can take a subset index. With one set the renderer counts as
    // statically batched, and the scale of (1, 4, 1) no longer leads to a copy.
    renderer.SetMaterialCount(1);
    renderer.SetSubsetIndex(0, 1);
    transform.SetLocalScale(Vector3f(1, 4, 1));
    EXPECT_EQ(renderer.GetMeshForRendering(), mesh.get());
    EXPECT_EQ(renderer.GetScaledMesh(), nullptr);
}

TEST_P(MeshRendererTest, SubsetIndicesGiveTheStaticBatchKeyAndTheUnionOfTheirBounds)
{
    Nerra::GameObject& gameObject = NewObject("batched");
    MeshRenderer& renderer = AddRenderer(gameObject);
    AddFilter(gameObject).SetSharedMesh(mesh.get());
    // Without subset indices the key is 0, which means no static batch; with them it is the
    // instance id of the shared mesh.
    EXPECT_EQ(renderer.GetStaticBatchKey(), 0);
    EXPECT_EQ(renderer.GetMeshID(), int(mesh->GetInternalMeshID()));

    // The subset of each material slot, with the centre and half extent in x of the box around
    // them.
    struct Case
    {
        std::vector<int> subsets;
        float centerX;
        float extentX;
    };
    // Submesh 0 spans -0.75 to -0.25 and submesh 1 spans 0.25 to 0.75. Together they reach from
    // -0.75 to 0.75, so centre 0 and extent 0.75, and naming one twice adds nothing.
    const Case cases[] = {
        {{0}, -0.5f, 0.25f},
        {{1}, 0.5f, 0.25f},
        {{1, 0}, 0.0f, 0.75f},
        {{1, 1}, 0.5f, 0.25f},
    };
    for (const Case& c : cases)
    {
        // The indices of the case before are dropped first, and the material count is set to the
        // number of subsets so that each has its slot.
        renderer.ClearSubsetIndices();
        renderer.SetMaterialCount(int(c.subsets.size()));
        for (size_t i = 0; i < c.subsets.size(); ++i)
            renderer.SetSubsetIndex(int(i), c.subsets[i]);
        EXPECT_EQ(renderer.GetStaticBatchKey(), mesh->GetInstanceID());
        // Static batches live in the identity space, whatever the game object's transform.
        NerraTest::TransformOf(gameObject).SetPosition(Vector3f(0, 0, 5));
        const AABB& bounds = renderer.GetWorldAABB();
        EXPECT_FLOAT_EQ(bounds.m_Center.x, c.centerX) << c.subsets.size();
        EXPECT_FLOAT_EQ(bounds.m_Extent.x, c.extentX) << c.subsets.size();
        // The object stands at z = 5, yet the box stays at 0.
        EXPECT_FLOAT_EQ(bounds.m_Center.z, 0.0f);
    }
    // Subset indices over a mesh without submeshes give the whole mesh's bounds and draw nothing.
    NerraTest::ObjectPtr<Mesh> bare = NerraTest::MakeMesh();
    const Vector3f points[2] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0)};
    bare->SetVertices(points, 2);
    // The submesh count is set to zero outright, and the assertion makes sure of it, as the case
    // depends on it.
    bare->SetSubMeshCount(0);
    ASSERT_EQ(bare->GetSubMeshCount(), 0u);
    renderer.SetSharedMesh(bare.get());
    // A new mesh empties the subset indices, so they are set again for this one. Subset 3 is named
    // although the mesh has no submesh at all.
    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(1, 3);
    EXPECT_FLOAT_EQ(renderer.GetWorldAABB().m_Extent.x, bare->GetLocalAABB().m_Extent.x);
    StartPlainFrame();
    Draw(renderer, 1);
    EXPECT_EQ(Row(8), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Goes back to the fixture's mesh, so the next change of mesh starts from the two quads again.
    renderer.SetSharedMesh(mesh.get());

    // A new mesh leaves the static batch.
    NerraTest::ObjectPtr<Mesh> other = NerraTest::MakeMesh();
    NerraTest::MakeTwoQuads(*other);
    renderer.SetSharedMesh(other.get());
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
    EXPECT_EQ(renderer.GetStaticBatchKey(), 0);
    // The local mesh is destroyed when the test returns, before TearDown destroys the renderer, so
    // the reference to it is cleared here.
    renderer.SetSharedMesh(PPtr<Mesh>());
}

TEST_P(MeshRendererTest, RenderersOnOneCombinedMeshBySubsetIndicesDrawAsOneStaticBatch)
{
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 2; ++i)
    {
        Nerra::GameObject& gameObject = NewObject("part");
        MeshRenderer& renderer = AddRenderer(gameObject);
        AddFilter(gameObject).SetSharedMesh(mesh.get());
        renderer.SetMaterialCount(1);
        // Both renderers have one material slot, and its subset picks the quad: 0 for the first
        // renderer, 1 for the second.
        renderer.SetSubsetIndex(0, i);
        renderers.push_back(&renderer);
    }
    StartPlainFrame();
    // The counters are reset after the frame is started, so they hold the batch alone.
    device->GetFrameStats().ResetFrame();
    DynamicBatchRenderer queue;
    for (int i = 0; i < 2; ++i)
        queue.Add(*renderers[size_t(i)], i, channels, Matrix4x4f::Identity(), 0);
    // The numbers are read after the flush, which sends out what the queue still holds.
    queue.Flush();
    const GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDrawStats();
    // Two queued draws become one device call: calls counts what reached the device, batchedCalls
    // what went into the batch. Pixels from both quads then show that neither part was lost.
    EXPECT_EQ(stats.calls, 1);
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedCalls, 2);
    EXPECT_EQ(Row(4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Row(12), (std::vector<uint8_t>{0, 255, 0, 255}));
}

TEST_P(MeshRendererTest, DestroyingTheMeshForgetsItAndSettingItAgainResolvesIt)
{
    Nerra::GameObject& gameObject = NewObject("forgetful");
    MeshRenderer& renderer = AddRenderer(gameObject);
    MeshFilter& filter = AddFilter(gameObject);
    NerraTest::ObjectPtr<Mesh> doomed = NerraTest::MakeMesh();
    NerraTest::MakeTwoQuads(*doomed);
    filter.SetSharedMesh(doomed.get());
    EXPECT_EQ(renderer.GetCachedMesh(), doomed.get());
    // Destroys the mesh while filter and renderer still refer to it.
    doomed.reset();
    // The renderer's cached pointer must be cleared by the mesh's destruction, since nothing else
    // tells the renderer here. Drawing in that state has to leave the frame empty.
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer.GetMeshForRendering(), nullptr);
    StartPlainFrame();
    Draw(renderer, 0);
    EXPECT_EQ(Row(4), (std::vector<uint8_t>{0, 0, 0, 0}));
    // A mesh set on the filter reaches the renderer again, with no need to add a component anew.
    filter.SetSharedMesh(mesh.get());
    EXPECT_EQ(renderer.GetCachedMesh(), mesh.get());
}

TEST_P(MeshRendererTest, TheStoredFormRoundTripsToIdenticalBytes)
{
    Nerra::GameObject& gameObject = NewObject("stored");
    MeshRenderer& source = AddRenderer(gameObject);
    // Two slots with a subset set on the second one, so the stored vector has more than one
    // element.
    source.SetMaterialCount(2);
    source.SetSubsetIndex(1, 1);
    source.SetLightmapIndex(3);
    source.SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, 0.125f, 0.0625f));
    source.SetCastShadows(false);
    source.SetUseLightProbes(true);
    // A negative order shows that the 16-bit field keeps its sign through writing and reading.
    source.SetSortingOrder(-7);

    TypeTree tree;
    GenerateTypeTree(source, tree);
    EXPECT_EQ(tree.typeName, "MeshRenderer");
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t metaFlags;
    };
    // The fields in stored order. Adding, moving or retyping a field changes the stored form, and
    // this table has to follow it.
    const Field expected[] = {{"m_GameObject", "PPtr<GameObject>", 0x10041}, {"m_Enabled", "bool", 1},
        {"m_CastShadows", "bool", 0}, {"m_ReceiveShadows", "bool", 0}, {"m_LightmapIndex", "UInt8", 0x800001},
        {"m_LightmapTilingOffset", "Vector4f", 0xA00001}, {"m_Materials", "vector", 0},
        {"m_SubsetIndices", "vector", 1}, {"m_StaticBatchRoot", "PPtr<Transform>", 1},
        {"m_UseLightProbes", "bool", 0x4000}, {"m_LightProbeAnchor", "PPtr<Transform>", 0x4000},
        {"m_SortingLayerID", "unsigned int", 1}, {"m_SortingOrder", "SInt16", 0x4001}};
    // Fatal, because the loop below indexes expected by the number of children.
    ASSERT_EQ(tree.children.size(), std::size(expected));
    size_t i = 0;
    for (const TypeTree& child : tree.children)
    {
        EXPECT_EQ(child.fieldName, expected[i].name) << i;
        EXPECT_EQ(child.typeName, expected[i].type) << i;
        EXPECT_EQ(child.metaFlags, expected[i].metaFlags) << expected[i].name;
        ++i;
    }

    // Written from one renderer and read into another on a different object, so the values checked
    // below come out of the buffer.
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBuffer(source, written);
    Nerra::GameObject& other = NewObject("loaded");
    MeshRenderer& loaded = AddRenderer(other);
    ReadObjectFromBuffer(loaded, written);
    EXPECT_EQ(loaded.GetMaterialCount(), 2);
    EXPECT_EQ(loaded.GetSubsetIndex(1), 1);
    EXPECT_EQ(loaded.GetLightmapIndex(), 3);
    EXPECT_FALSE(loaded.GetCastShadows());
    EXPECT_TRUE(loaded.GetUseLightProbes());
    EXPECT_EQ(loaded.GetSortingOrder(), -7);
    EXPECT_EQ(loaded.GetSortingLayerIndex(), 0);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBuffer(loaded, again);
    // Must hold before the comparison, which reads written.size() bytes from both buffers.
    ASSERT_EQ(again.size(), written.size());
    EXPECT_EQ(std::memcmp(again.data(), written.data(), written.size()), 0);
}

TEST_P(MeshRendererTest, DynamicBatchingTakesSmallMeshesByVerticesTimesChannels)
{
    // The vertex and channel counts asked about, the mesh's stream compression and the expected
    // answer.
    struct Case
    {
        int vertices;
        int channels;
        uint8_t compression;
        bool batches;
    };
    // The cases fix two limits: at most 300 vertices, and at most 900 for vertices times channels.
    // 300 x 3 and 225 x 4 are both exactly 900 and pass; 226 x 4 = 904 fails, and 301 fails even
    // with one channel. A compressed mesh is refused at 200 x 3, which passes uncompressed.
    const Case cases[] = {
        {200, 3, 0, true}, {200, 4, 0, true}, {300, 3, 0, true}, {301, 1, 0, false},
        {226, 4, 0, false}, {225, 4, 0, true}, {200, 3, 1, false},
    };
    for (const Case& c : cases)
    {
        mesh->SetStreamCompression(c.compression);
        // Sets the lowest bits, one for each channel: 3 channels give 8 - 1 = 7. The vertex count
        // is passed on its own and need not be the mesh's.
        const uint32_t mask = (1u << c.channels) - 1;
        EXPECT_EQ(CanDynamicBatch(*mesh, mask, c.vertices), c.batches) << c.vertices << " x " << c.channels;
    }
    mesh->SetStreamCompression(0);
    NerraTest::ObjectPtr<Mesh> empty = NerraTest::MakeMesh();
    // Four vertices and one channel are well within the limits, so it is the mesh without data
    // that is refused.
    EXPECT_FALSE(CanDynamicBatch(*empty, 1, 4));
}

TEST_P(MeshRendererTest, ABlockColourChangesTheRenderersPixelsNotTheSharedMaterials)
{
    // One material for both renderers, so a difference in colour can come only from the property
    // block.
    Material& shared = NewMaterial(ProgramTintedShader(), ColorRGBAf(1, 0, 0, 1));
    Nerra::GameObject& plainObject = NewObject("plain");
    MeshRenderer& plain = AddRenderer(plainObject);
    AddFilter(plainObject).SetSharedMesh(mesh.get());
    Nerra::GameObject& tintedObject = NewObject("tinted");
    MeshRenderer& tinted = AddRenderer(tintedObject);
    AddFilter(tintedObject).SetSharedMesh(mesh.get());
    const float blue[4] = {0, 0, 1, 1};
    // The block belongs to the tinted renderer; creating it leaves the plain one without any.
    tinted.GetOrCreateCustomProperties().ReplaceVector(Name("_Color"), blue);

    // The plain renderer draws the left quad red, the tinted one the right quad blue.
    StartPlainFrame();
    DrawWith(shared, plain, 0);
    DrawWith(shared, tinted, 1);
    EXPECT_EQ(Row(4), (std::vector<uint8_t>{255, 0, 0, 255})) << NerraTest::RGBAText(Row(4));
    EXPECT_EQ(Row(12), (std::vector<uint8_t>{0, 0, 255, 255})) << NerraTest::RGBAText(Row(12));
    // The block's blue went to the program for that draw and was not stored in the material.
    EXPECT_EQ(shared.GetColor(Name("_Color")), ColorRGBAf(1, 0, 0, 1));

    // The block does not outlive its draw: the plain renderer then draws the right quad red.
    DrawWith(shared, plain, 1);
    EXPECT_EQ(Row(12), (std::vector<uint8_t>{255, 0, 0, 255})) << NerraTest::RGBAText(Row(12));
}

TEST_P(MeshRendererTest, CustomPropertiesReadByThePassListGoIntoTheMaterialByShape)
{
    Material& material = NewMaterial(kStateTintedShader, ColorRGBAf(1, 0, 0, 1));
    // Refers to the shader and not to the list's element, so it stays valid when another shader is
    // added below.
    const Shader& shader = *shaders.back();
    Nerra::GameObject& gameObject = NewObject("applied");
    MeshRenderer& renderer = AddRenderer(gameObject);
    AddFilter(gameObject).SetSharedMesh(mesh.get());

    // Without a block nothing is written.
    renderer.ApplyCustomProperties(material, shader, 0);
    EXPECT_EQ(material.GetColor(Name("_Color")), ColorRGBAf(1, 0, 0, 1));

    MaterialPropertyBlock& block = renderer.GetOrCreateCustomProperties();
    const float green[4] = {0, 1, 0, 1};
    // Three values are neither a float, a vector nor a 4x4 matrix.
    const float odd[3] = {0, 0, 1};
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    block.AddVector(Name("_Color"), green);
    // Added after the green vector under the same name: if it were applied, it would come later
    // and replace the green.
    block.AddProperty(Name("_Color"), odd, 1, 3, 1);      // no such shape: skipped
    block.AddFloat(Name("_Cutoff"), 0.25f);
    block.AddFloat(Name("_NotRead"), 3.0f);               // not in the pass list: skipped
    block.AddProperty(Name("_Cutoff"), matrix, 4, 4, 1);  // a matrix under a listed name is set as one
    // Gives the material a value that differs from the block's 3, so the skip shows as the 1
    // staying.
    material.SetFloat(Name("_NotRead"), 1.0f);

    // Another pass list index, or a shader whose pass list reads nothing, writes nothing.
    renderer.ApplyCustomProperties(material, shader, 1);
    // This shader has no text, so there is no pass list to name a property, although the block is
    // full.
    renderer.ApplyCustomProperties(material, *shaders.emplace_back(NerraTest::MakeObject<Shader>()), 0);
    EXPECT_EQ(material.GetColor(Name("_Color")), ColorRGBAf(1, 0, 0, 1));

    renderer.ApplyCustomProperties(material, shader, 0);
    // Red has become green, so the four-value entry was applied and the three-value one was not.
    EXPECT_EQ(material.GetColor(Name("_Color")), ColorRGBAf(0, 1, 0, 1));
    // The float and the matrix under the same name are kept side by side: GetFloat gives 0.25
    // while the array below holds the matrix.
    EXPECT_EQ(material.GetFloat(Name("_Cutoff")), 0.25f);
    EXPECT_EQ(material.GetFloat(Name("_NotRead")), 1.0f);
    int words = 0;
    const float* stored = material.GetProperties()->GetFloatArray(Name("_Cutoff"), words);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(words, 16);
    // Element 5 is the second on the diagonal, 2 in the matrix above, so the values beyond the
    // first row arrived too.
    EXPECT_EQ(stored[5], 2.0f);

    // The material's pass now draws the block's colour.
    StartPlainFrame();
    // The alpha of 1 is greater than the cutoff of 0.25, so the alpha test lets the quad through,
    // and the colour is the one now stored in the material.
    DrawWith(material, renderer, 0);
    EXPECT_EQ(Row(4), (std::vector<uint8_t>{0, 255, 0, 255})) << NerraTest::RGBAText(Row(4));
}
