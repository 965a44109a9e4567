// Run-time tree prototypes made from prefabs (sizes, material copies, the warnings of unusable prefabs) and the
// imposter texture they are pictured in, drawn on the ES 2 (false) and ES 3 (true) devices and read back:
// the layout, each box in its rectangle over the cleared background, redraws only on turns of a tenth of a
// degree, and a new texture after a colour-space change.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCreation.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Common/UnitCube.h"
#include "Tests/Runtime/Terrain/TreeTestSupport.h"

using Nerra::Material;
using NerraTest::LogCapture;

namespace
{
    constexpr float kDegree = 0.017453292f;
    using NerraTest::Box;
    using NerraTest::kTreeShader;
    constexpr const char* kImposterShader = NerraTest::kTreeImposterShader;

    class TreeImposterTest : public NerraTest::TreeDeviceTest
    {
    protected:
        void ReleaseTreeObjects() override { imposter.reset(); }

        // The imposter texture's texel (x from the left, y from the bottom).
        std::vector<uint8_t> Texel(int x, int y)
        {
            RenderTexture* previous = RenderTexture::GetActive();
            RenderTexture::SetActive(imposter->GetTexture());
            std::vector<uint8_t> rgba(4);
            device->CaptureScreenshot(x, y, 1, 1, rgba.data());
            RenderTexture::SetActive(previous);
            return rgba;
        }
        void ExpectTexel(int x, int y, const std::vector<int>& rgba, const char* what)
        {
            const std::vector<uint8_t> texel = Texel(x, y);
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(int(texel[size_t(c)]), rgba[size_t(c)], 2)
                    << what << " at (" << x << ", " << y << ") channel " << c;
        }
        // The renders of the imposter camera so far, through a recorder of "OnPostRender" on its game object.
        int Renders()
        {
            if (recorder == nullptr)
            {
                recorder = NerraTest::AddRecorder(imposter->GetCamera()->GetGameObject());
                NerraTest::ComponentEvents().clear();
            }
            int count = 0;
            for (const NerraTest::ComponentEvent& event : NerraTest::ComponentEvents())
                count += event.instanceID == recorder->GetInstanceID() && event.what == "OnPostRender" ? 1 : 0;
            return count;
        }
        NerraTest::RecordingComponent* recorder = nullptr;

        std::unique_ptr<TreeImposter> imposter;
    };
}

INSTANTIATE_TEST_SUITE_P(Devices, TreeImposterTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });

// Prototype table

// A box of 1 x 2 x 1 standing on the origin in the tree shader, with a bend factor and a cutoff of 0.25.
TEST_P(TreeImposterTest, APrototypeTakesItsPrefabsMeshSizesColoursAndHiddenMaterialCopies)
{
    Nerra::GameObject* prefab = BoxPrefab("Pine", { Vector3f(-0.5f, 0, -0.25f), Vector3f(0.5f, 2, 0.75f) },
        ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    auto* renderer = static_cast<Renderer*>(prefab->GetComponentDerived(ClassID::Renderer));
    Material* original = renderer->GetMaterial(0);
    original->SetFloat(InternPropertyName("_Cutoff"), 0.25f);
    AddTreePrototype(prefab, 0.3f);
    LogCapture log;
    data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_EQ(log.Count(), 0u);

    ASSERT_EQ(data->GetTreeDatabase().m_Prototypes.size(), 1u);
    const TreeDatabase::Prototype& p = data->GetTreeDatabase().m_Prototypes[0];
    EXPECT_EQ(p.prefab.GetInstanceID(), prefab->GetInstanceID());
    EXPECT_EQ(static_cast<Mesh*>(p.mesh), static_cast<Mesh*>(static_cast<MeshFilter*>(
        prefab->GetComponentDerived(ClassID::MeshFilter))->GetSharedMeshPPtr()));
    EXPECT_FLOAT_EQ(p.height, 2.0f);
    EXPECT_FLOAT_EQ(p.top, 2.0f);
    // The farthest reach is z + extent: 0.25 + 0.5.
    EXPECT_FLOAT_EQ(p.width, 1.9f * 0.75f);
    EXPECT_FLOAT_EQ(p.aspect, 1.9f * 0.75f / 2.0f);
    EXPECT_FLOAT_EQ(p.bounds.m_Center.z, 0.25f);
    EXPECT_FLOAT_EQ(p.bounds.m_Extent.y, 1.0f);
    EXPECT_FLOAT_EQ(p.bendFactor, 0.3f);
    ASSERT_EQ(p.materials.size(), 1u);
    ASSERT_EQ(p.billboardMaterials.size(), 1u);
    EXPECT_FLOAT_EQ(p.inverseCutoffs[0], 2.0f);
    EXPECT_FLOAT_EQ(p.baseColors[0].b, 0.75f);
    for (Material* copy : { p.materials[0], p.billboardMaterials[0] })
    {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->GetHideFlags(), 13u);
    }
    EXPECT_EQ(p.materials[0]->GetShader(), mapper->FindShader(kTreeShader));
    EXPECT_EQ(p.billboardMaterials[0]->GetShader(), mapper->FindShader(kImposterShader));
}

// Diffuse names no billboard shader and has no cutoff: the prototype warns, keeps its mesh and the copy of the
// material's own shader, and takes 1 as the inverse cutoff. Refreshing again replaces the copies.
TEST_P(TreeImposterTest, AShaderWithoutABillboardDependencyWarnsKeepsTheMeshAndRefreshingReplacesTheCopies)
{
    const int materialsBefore = Object::FindAllDerivedObjects(ClassID::Material, nullptr, false);
    Nerra::GameObject* prefab = BoxPrefab("Bush", { Vector3f(-1, 0, -1), Vector3f(1, 1, 1) }, ColorRGBAf(1, 0, 0, 1),
        "Diffuse");
    AddTreePrototype(prefab);
    const int materialsWithPrefab = Object::FindAllDerivedObjects(ClassID::Material, nullptr, false);
    EXPECT_EQ(materialsWithPrefab, materialsBefore + 1);
    LogCapture log;
    data->GetTreeDatabase().RefreshPrototypes();
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].type, LogType_Warning);
    EXPECT_EQ(log.Messages()[0].text, "The tree Bush must use the Nature/Soft Occlusion shader. Otherwise "
                                      "billboarding/lighting will not work correctly.");
    const TreeDatabase::Prototype& p = data->GetTreeDatabase().m_Prototypes[0];
    EXPECT_FALSE(p.mesh.IsNull());
    EXPECT_FLOAT_EQ(p.inverseCutoffs[0], 1.0f);
    EXPECT_EQ(p.billboardMaterials[0]->GetShader(), mapper->FindShader("Diffuse"));
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::Material, nullptr, false), materialsWithPrefab + 2);

    const int firstCopy = p.materials[0]->GetInstanceID(), firstBillboard = p.billboardMaterials[0]->GetInstanceID();
    data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_FALSE(Object::IsInstanceIDAlive(firstCopy));
    EXPECT_FALSE(Object::IsInstanceIDAlive(firstBillboard));
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::Material, nullptr, false), materialsWithPrefab + 2);

    // Without prototypes every copy goes.
    data->GetTreeDatabase().m_TreePrototypes.clear();
    data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::Material, nullptr, false), materialsWithPrefab);
}

// Prefabs the tree renderer cannot use: each problem is reported once, in its own words, and leaves the prototype
// without a mesh or materials; the users then hear 8 once.
TEST_P(TreeImposterTest, UnusablePrefabsAreReportedOnceAndLeaveThePrototypeEmpty)
{
    Mesh* mesh = BoxMesh({ { Vector3f(0, 0, 0), Vector3f(1, 1, 1) } });
    Material* gone = Material::CreateMaterial(mapper->FindShader(kTreeShader), 0);
    const PPtr<Material> missing(gone);
    DeleteObject(gone);
    const PPtr<Material> good(ColourMaterial(kTreeShader, ColorRGBAf(1, 1, 1, 1)));
    struct Case
    {
        const char* what;
        Nerra::GameObject* prefab;
        int type;
        std::string text;
    };
    const std::string noRenderer = " couldn't be instanced because the prefab contains no valid mesh renderer";
    const Case cases[] = {
        { "no prefab", nullptr, LogType_Error,
            "A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the Forest asset "
            "in a scene and make it reference only tree prefabs that exist." },
        { "no renderer", Prefab("Stump", mesh, {}, false), LogType_Warning, "The tree Stump" + noRenderer },
        { "no mesh filter", Prefab("Ghost", nullptr, { good }), LogType_Warning, "The tree Ghost" + noRenderer },
        { "a missing material", Prefab("Bare", mesh, { good, missing }), LogType_Warning,
            "The tree Bare couldn't be instanced because one of the materials is missing" },
    };
    Nerra::GameObject* user = objects.Add(NerraTest::NewGameObject("User", true));
    NerraTest::AddRecorder(*user);
    data->GetUsers().insert(user->GetInstanceID());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        data->GetTreeDatabase().m_TreePrototypes.clear();
        AddTreePrototype(c.prefab);
        NerraTest::ComponentEvents().clear();
        LogCapture log;
        data->GetTreeDatabase().RefreshPrototypes();
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(int(log.Messages()[0].type), c.type);
        EXPECT_EQ(log.Messages()[0].text, c.text);
        ASSERT_EQ(data->GetTreeDatabase().m_Prototypes.size(), 1u);
        const TreeDatabase::Prototype& p = data->GetTreeDatabase().m_Prototypes[0];
        EXPECT_EQ(p.prefab.GetInstanceID(), c.prefab != nullptr ? c.prefab->GetInstanceID() : 0);
        EXPECT_TRUE(p.materials.empty());
        EXPECT_TRUE(p.billboardMaterials.empty());
        EXPECT_FLOAT_EQ(p.aspect, 1.0f);
        // Only the missing material comes after the mesh was found.
        EXPECT_EQ(p.mesh.IsNull(), c.prefab == nullptr || std::string(c.prefab->GetName()) != "Bare");
        int heard = 0;
        for (const NerraTest::ComponentEvent& event : NerraTest::ComponentEvents())
            heard += event.what == "OnTerrainChanged" && event.value == 8 ? 1 : 0;
        EXPECT_EQ(heard, 1);
    }
    data->GetUsers().clear();
}

// Imposter layout

TEST(TreeImposterLayout, PicturesShareTheWidthByAspectInATextureOfTheNearerPowerOfTwo)
{
    struct Case
    {
        std::vector<float> aspects;
        int width;
        float sum;
    };
    const Case cases[] = {
        // 128 + 1 + 256 + 1 + 256 + 1 = 643: 512 is 131 away, 1024 is 381 away.
        { { 0.5f, 1.0f, 2.0f }, 512, 643.0f },
        // 514 is 2 past 512.
        { { 1.0f, 1.0f }, 512, 514.0f },
        // 771: 1024 is 253 away, 512 is 259 away.
        { { 1.0f, 1.0f, 1.0f }, 1024, 771.0f },
        // 5140 would round to 4096: capped at 2048, every picture narrower than its aspect asks.
        { std::vector<float>(20, 1.0f), 2048, 5140.0f },
        // A prototype without sizes (0 / 0) keeps only its one texel.
        { { std::nanf(""), 1.0f }, 256, 258.0f },
    };
    for (const Case& c : cases)
    {
        std::vector<Rectf> rectangles;
        const int width = TreeImposter::ComputeLayout(c.aspects, rectangles);
        EXPECT_EQ(width, c.width) << c.sum;
        ASSERT_EQ(rectangles.size(), c.aspects.size());
        float offset = 0.0f;
        for (size_t i = 0; i < rectangles.size(); ++i)
        {
            const float a = std::isnan(c.aspects[i]) ? 0.0f : std::min(c.aspects[i], 1.0f);
            const float share = 256.0f * a / c.sum;
            EXPECT_NEAR(rectangles[i].x, offset + 1.0f / float(c.width), 1e-6f) << c.sum << " " << i;
            EXPECT_NEAR(rectangles[i].width, share - 2.0f / float(c.width), 1e-6f) << c.sum << " " << i;
            EXPECT_EQ(rectangles[i].y, 0.0f);
            EXPECT_EQ(rectangles[i].height, 1.0f);
            offset += share;
        }
    }
    std::vector<Rectf> none;
    EXPECT_EQ(TreeImposter::ComputeLayout({}, none), 0);
    EXPECT_TRUE(none.empty());
}

// Imposter drawing

// Red: 1 x 2 x 1 on the origin (height 2, width 0.95, aspect 0.475). Green: x 0.1 .. 0.5, y 0 .. 1 (height 1,
// width 0.95, aspect 0.95). The layout sums 121.6 + 1 + 243.2 + 1 = 366.8: W = 256, red's rectangle covers
// texels 1 .. 83.9, green's 85.9 .. 253.6. Seen from straight ahead each picture spans its height exactly; the
// green one spans x -0.475 .. 0.475, so its box fills the rectangle from texel 187.3 on.
TEST_P(TreeImposterTest, EachPrototypeIsDrawnIntoItsRectangleOverTheClearedBackground)
{
    AddTreePrototype(BoxPrefab("Red", { Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 2, 0.5f) }, ColorRGBAf(1, 0, 0, 1)));
    AddTreePrototype(BoxPrefab("Green", { Vector3f(0.1f, 0, -0.2f), Vector3f(0.5f, 1, 0.2f) }, ColorRGBAf(0, 1, 0, 1)));
    data->GetTreeDatabase().RefreshPrototypes();
    imposter = std::make_unique<TreeImposter>(&data->GetTreeDatabase());
    ASSERT_TRUE(imposter->IsEnabled());
    RenderTexture* texture = imposter->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_EQ(texture->GetHeight(), 256);
    EXPECT_EQ(std::string(texture->GetName()), "Tree Imposter Texture");
    EXPECT_EQ(texture->GetHideFlags(), 4u);
    EXPECT_TRUE(texture->HasMipMap());
    Camera* camera = imposter->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(std::string(camera->GetGameObject().GetName()), "Imposter Camera");
    EXPECT_EQ(camera->GetGameObject().GetHideFlags(), 13u);
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_EQ(camera->GetTargetTexture(), texture);

    Camera& viewer = MakeViewer(Vector3f(0, 0, 0));
    GetCameraRegistry().SetCurrentCamera(&viewer);
    EXPECT_FALSE(imposter->Update(viewer));
    EXPECT_EQ(GetCurrentCamera(), &viewer);
    EXPECT_TRUE(texture->IsCreated());

    const std::vector<int> background = { 51, 51, 51, 0 };
    for (int y : { 4, 128, 250 })
    {
        ExpectTexel(40, y, { 255, 0, 0, 255 }, "red");
        ExpectTexel(220, y, { 0, 255, 0, 255 }, "green");
        ExpectTexel(130, y, background, "left of the green box");
    }
    ExpectTexel(84, 128, background, "between the rectangles");
    ExpectTexel(255, 128, background, "past the last rectangle");
    // The pictures were taken looking along +z: the camera's forward column.
    EXPECT_NEAR(imposter->GetCameraToWorldMatrix().Get(2, 2), -1.0f, 1e-5f);
}

// One render clears the texture and one per prototype draws it: a turn of 0.05 degree keeps the pictures, a
// further one that makes 0.12 degree since the redraw redraws all, across the wrap from 359.97 to 0.03 degrees
// too; a lost texture redraws without a turn.
TEST_P(TreeImposterTest, PicturesAreRedrawnOnlyWhenTheCameraTurnsATenthOfADegreeOrTheTextureWasLost)
{
    AddTreePrototype(BoxPrefab("Red", { Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 2, 0.5f) }, ColorRGBAf(1, 0, 0, 1)));
    AddTreePrototype(BoxPrefab("Green", { Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 1, 0.5f) }, ColorRGBAf(0, 1, 0, 1)));
    data->GetTreeDatabase().RefreshPrototypes();
    imposter = std::make_unique<TreeImposter>(&data->GetTreeDatabase());
    Camera& viewer = MakeViewer(Vector3f(10, -0.03f, 0));
    ASSERT_EQ(Renders(), 0);
    imposter->Update(viewer);
    EXPECT_EQ(Renders(), 3);
    EXPECT_NEAR(imposter->GetLastRotationY(), 2.0f * float(M_PI) - 0.03f * kDegree, 1e-5f);

    struct Step
    {
        Vector3f euler;
        int renders;
        const char* what;
    };
    const Step steps[] = {
        { Vector3f(10, 0.02f, 0), 3, "0.05 degree across the wrap" },
        { Vector3f(10, 0.09f, 0), 6, "0.12 degree since the redraw" },
        { Vector3f(10.05f, 0.09f, 0), 6, "0.05 degree of pitch" },
        { Vector3f(10.12f, 0.09f, 0), 9, "0.12 degree of pitch" },
        { Vector3f(10.12f, 0.09f, 0), 9, "no turn" },
    };
    for (const Step& step : steps)
    {
        Turn(viewer, step.euler);
        EXPECT_FALSE(imposter->Update(viewer));
        EXPECT_EQ(Renders(), step.renders) << step.what;
    }
    imposter->GetTexture()->Release();
    imposter->Update(viewer);
    EXPECT_EQ(Renders(), 12);
    EXPECT_TRUE(imposter->GetTexture()->IsCreated());
}

// a = 1 - cos(pitch); b rises from 0.1 over pitches of 40 to 90 degrees.
TEST_P(TreeImposterTest, TheViewParametersFollowThePitchOfTheLastRedraw)
{
    AddTreePrototype(BoxPrefab("Red", { Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 2, 0.5f) }, ColorRGBAf(1, 0, 0, 1)));
    data->GetTreeDatabase().RefreshPrototypes();
    imposter = std::make_unique<TreeImposter>(&data->GetTreeDatabase());
    Camera& viewer = MakeViewer(Vector3f(0, 0, 0));
    const struct
    {
        float pitch;
        float a;
        float b;
    } cases[] = {
        { 0.0f, 0.0f, 0.1f },
        { 30.0f, 1.0f - std::cos(30.0f * kDegree), 0.1f },
        // h = 0.5: 3h^2 - 2h^3 = 0.5.
        { 65.0f, 1.0f - std::cos(65.0f * kDegree), 0.5f },
        // Looking up: -65 degrees comes back as 295 and is brought to -65.
        { -65.0f, 1.0f - std::cos(65.0f * kDegree), 0.5f },
        // h = 0.8.
        { 80.0f, 1.0f - std::cos(80.0f * kDegree), 3 * 0.8f * 0.8f - 2 * 0.8f * 0.8f * 0.8f },
    };
    for (const auto& c : cases)
    {
        Turn(viewer, Vector3f(c.pitch, 0, 0));
        imposter->Update(viewer);
        float a = -1, b = -1;
        imposter->GetViewParameters(a, b);
        EXPECT_NEAR(a, c.a, 1e-4f) << c.pitch;
        EXPECT_NEAR(b, c.b, 1e-3f) << c.pitch;
    }
}

// Without prototypes, or without render textures, the imposter makes nothing and stays disabled.
TEST_P(TreeImposterTest, WithoutPrototypesOrRenderTexturesTheImposterMakesNothing)
{
    const int texturesBefore = Object::FindAllDerivedObjects(ClassID::RenderTexture, nullptr, false);
    const int camerasBefore = Object::FindAllDerivedObjects(ClassID::Camera, nullptr, false);
    data->GetTreeDatabase().RefreshPrototypes();
    imposter = std::make_unique<TreeImposter>(&data->GetTreeDatabase());
    EXPECT_FALSE(imposter->IsEnabled());
    EXPECT_EQ(imposter->GetTexture(), nullptr);
    EXPECT_EQ(imposter->GetCamera(), nullptr);
    Camera& viewer = MakeViewer(Vector3f(0, 0, 0));
    EXPECT_FALSE(imposter->Update(viewer));

    AddTreePrototype(BoxPrefab("Red", { Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 2, 0.5f) }, ColorRGBAf(1, 0, 0, 1)));
    data->GetTreeDatabase().RefreshPrototypes();
    bool& renderTextures = Nerra::GetGraphicsCaps().hasRenderToTexture;
    const bool saved = renderTextures;
    renderTextures = false;
    imposter = std::make_unique<TreeImposter>(&data->GetTreeDatabase());
    renderTextures = saved;
    EXPECT_FALSE(imposter->IsEnabled());
    EXPECT_EQ(imposter->GetTexture(), nullptr);
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::RenderTexture, nullptr, false), texturesBefore);
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::Camera, nullptr, false), camerasBefore + 1);

    // An enabled one takes its camera's game object and its texture with it.
    imposter = std::make_unique<TreeImposter>(&data->GetTreeDatabase());
    ASSERT_TRUE(imposter->IsEnabled());
    const int holder = imposter->GetCamera()->GetGameObject().GetInstanceID();
    imposter.reset();
    EXPECT_FALSE(Object::IsInstanceIDAlive(holder));
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::RenderTexture, nullptr, false), texturesBefore);
    EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::Camera, nullptr, false), camerasBefore + 1);
}

namespace
{
    // The player settings' colour space with a device that offers linear colour.
    class TreeImposterLinearTest : public TreeImposterTest
    {
    protected:
        void SetUp() override
        {
            linear = true;
            TreeImposterTest::SetUp();
            settings = std::make_unique<NerraTest::ScopedPlayerSettings>();
            PlayerSettings::InitializeClass();
        }
        void TearDown() override
        {
            TreeImposterTest::TearDown();
            settings.reset();
        }
        std::unique_ptr<NerraTest::ScopedPlayerSettings> settings;
    };
}

INSTANTIATE_TEST_SUITE_P(Devices, TreeImposterLinearTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });

TEST_P(TreeImposterLinearTest, SwitchingTheColourSpaceMakesTheTextureAgainAndAnswersTrueOnce)
{
    ASSERT_TRUE(Nerra::GetGraphicsCaps().hasLinearColor);
    (*settings)->m_ActiveColorSpace = 0;
    AddTreePrototype(BoxPrefab("Red", { Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 2, 0.5f) }, ColorRGBAf(1, 0, 0, 1)));
    data->GetTreeDatabase().RefreshPrototypes();
    imposter = std::make_unique<TreeImposter>(&data->GetTreeDatabase());
    Camera& viewer = MakeViewer(Vector3f(0, 0, 0));
    ASSERT_EQ(Renders(), 0);
    EXPECT_FALSE(imposter->Update(viewer));
    EXPECT_EQ(Renders(), 2);
    // One picture of aspect 0.475: 122.6 texels round to 128.
    ExpectTexel(60, 128, { 255, 0, 0, 255 }, "red");
    const int texturesBefore = Object::FindAllDerivedObjects(ClassID::RenderTexture, nullptr, false);
    for (int space : { 1, 0 })
    {
        SCOPED_TRACE(space);
        (*settings)->m_ActiveColorSpace = space;
        ASSERT_EQ(GetActiveColorSpace(), space);
        RenderTexture* old = imposter->GetTexture();
        const int oldID = old->GetInstanceID();
        const int renders = Renders();
        EXPECT_TRUE(imposter->Update(viewer));
        RenderTexture* texture = imposter->GetTexture();
        EXPECT_FALSE(Object::IsInstanceIDAlive(oldID));
        EXPECT_EQ(texture->GetSRGBReadWrite(), space == 1);
        EXPECT_EQ(texture->GetWidth(), 128);
        EXPECT_EQ(imposter->GetCamera()->GetTargetTexture(), texture);
        EXPECT_EQ(Object::FindAllDerivedObjects(ClassID::RenderTexture, nullptr, false), texturesBefore);
        // The new texture was not drawn yet: the pictures are taken again without a turn.
        EXPECT_EQ(Renders(), renders + 2);
        EXPECT_FALSE(imposter->Update(viewer));
        EXPECT_EQ(Renders(), renders + 2);
        ExpectTexel(60, 128, { 255, 0, 0, 255 }, "red");
    }
}
