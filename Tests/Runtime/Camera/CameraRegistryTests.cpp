/*
 * Checks how the camera registry files cameras into screen and off-screen lists, picks the current
 * camera, follows the window size and holds back changes made during a render pass. Further tests
 * cover custom render objects, target displays, HDR support and the graphics settings class that
 * creates and destroys the registry. The registry is global, so the fixture gives it a known
 * window and no current camera before each test and destroys the cameras afterwards. Callbacks
 * that run during rendering are plain functions; they reach the running test through a static
 * pointer and record there what was rendered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    class CameraRegistryTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // A square window gives screen cameras an implicit aspect of 1, which the aspect test
            // counts on.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 100, 100));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            s_Registry = this;
        }
        void TearDown() override
        {
            // Game objects go before the other objects, so the cameras are gone by the time the
            // render textures they target are destroyed.
            for (Nerra::GameObject* gameObject : m_Made)
                DestroyObjectChecked(gameObject);
            for (Object* object : m_Objects)
                DestroyObjectChecked(object);
            // The window rectangle and the graphics caps outlive the test, so both are set to
            // fixed values here and changes do not carry over to the next one.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            Nerra::GetGraphicsCaps() = Nerra::GraphicsCaps();
            s_Registry = nullptr;
        }

        // The camera joins with its initial depth and SetDepth then gives it the wanted one, so
        // cameras of equal depth end up in the order of these calls. The fixture keeps the game
        // object and destroys it in TearDown.
        Camera& MakeCamera(const char* name, float depth)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            m_Made.push_back(gameObject);
            Camera* camera =
                static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
            camera->SetDepth(depth);
            return *camera;
        }
        // The size of 32 by 16 gives an aspect of 2, which tells the texture apart from the square
        // window.
        RenderTexture& MakeRenderTexture()
        {
            RenderTexture* texture = NerraTest::NewObject<RenderTexture>();
            texture->SetWidth(32);
            texture->SetHeight(16);
            m_Objects.push_back(texture);
            return *texture;
        }
        // Turns a list into instance IDs in list order, so that a test can compare order and
        // content in one step.
        static std::vector<int> IDs(const CameraRegistry::CameraList& list)
        {
            std::vector<int> ids;
            for (const PPtr<Camera>& entry : list)
                ids.push_back(entry.GetInstanceID());
            return ids;
        }

    public:
        // The running test, for hooks that are plain functions and cannot capture it. It is null
        // outside a test.
        static inline CameraRegistryTest* s_Registry = nullptr;
        std::vector<Nerra::GameObject*> m_Made;
        std::vector<Object*> m_Objects;
        std::vector<int> m_Rendered;
        // Filled together with m_Rendered, one element for each rendered camera, to show which
        // camera was current at that moment.
        std::vector<int> m_CurrentWhileRendering;
    };

    // Draws nothing; the test uses just the addresses of its instances to tell entries apart.
    class Counter : public CustomRenderObject
    {
    public:
        void RenderForCamera(Camera&) override {}
    };
}

TEST_F(CameraRegistryTest, CamerasAreListedByDepthAndEqualDepthsKeepTheirOrder)
{
    CameraRegistry& registry = GetCameraRegistry();
    Camera& a = MakeCamera("A", 1.0f);
    Camera& b = MakeCamera("B", 0.0f);
    Camera& c = MakeCamera("C", 1.0f);
    // B has the smallest depth and comes first. A and C share depth 1 and stay in the order in
    // which they were made.
    EXPECT_EQ(IDs(registry.GetOnscreenCameras()),
        (std::vector<int>{ b.GetInstanceID(), a.GetInstanceID(), c.GetInstanceID() }));

    // A camera with a target texture is off-screen, whatever its depth; it renders before every screen
    // camera, and enumeration lists it last.
    Camera& textured = MakeCamera("Textured", -10.0f);
    textured.SetTargetTexture(&MakeRenderTexture());
    EXPECT_EQ(IDs(registry.GetOffscreenCameras()), (std::vector<int>{ textured.GetInstanceID() }));
    EXPECT_EQ(registry.GetCameraCount(), 4);
    std::vector<Camera*> all;
    registry.GetAllCameras(all);
    // The depth of -10 would put the textured camera first if both lists were merged by depth.
    EXPECT_EQ(all, (std::vector<Camera*>{ &b, &a, &c, &textured }));

    // A new depth files the camera again; a disabled camera leaves.
    b.SetDepth(2.0f);
    EXPECT_EQ(IDs(registry.GetOnscreenCameras()),
        (std::vector<int>{ a.GetInstanceID(), c.GetInstanceID(), b.GetInstanceID() }));
    a.SetEnabled(false);
    EXPECT_EQ(IDs(registry.GetOnscreenCameras()), (std::vector<int>{ c.GetInstanceID(), b.GetInstanceID() }));
    // Back to the screen, the camera goes before every deeper screen camera.
    textured.SetTargetTexture(nullptr);
    EXPECT_TRUE(registry.GetOffscreenCameras().empty());
    // Its depth of -10 is now compared with the 1 and 2 of the cameras still on the screen.
    EXPECT_EQ(IDs(registry.GetOnscreenCameras()).front(), textured.GetInstanceID());
}

TEST_F(CameraRegistryTest, SettingTheSameTargetTextureAgainDoesNothing)
{
    CameraRegistry& registry = GetCameraRegistry();
    Camera& screen = MakeCamera("Screen", 0.0f);
    Camera& camera = MakeCamera("Camera", 1.0f);
    RenderTexture& texture = MakeRenderTexture();
    registry.SetCurrentCamera(&camera);
    camera.SetTargetTexture(&texture);
    EXPECT_EQ(IDs(registry.GetOffscreenCameras()), (std::vector<int>{ camera.GetInstanceID() }));
    // The current camera that moved from the screen to a texture stays current.
    EXPECT_EQ(registry.GetCurrentCamera(), &camera);
    EXPECT_EQ(camera.GetTargetBuffersTexture(), &texture);

    // Filed again, the camera would go after another of its depth: the same texture again must not move it.
    Camera& other = MakeCamera("Other", 1.0f);
    other.SetTargetTexture(&texture);
    // Another camera is made current first, so that an effect of the repeated call on the current
    // camera would show.
    registry.SetCurrentCamera(&screen);
    camera.SetTargetTexture(&texture);
    EXPECT_EQ(IDs(registry.GetOffscreenCameras()),
        (std::vector<int>{ camera.GetInstanceID(), other.GetInstanceID() }));
    EXPECT_EQ(registry.GetCurrentCamera(), &screen);
}

TEST_F(CameraRegistryTest, RemovingTheCurrentCameraMakesTheFirstScreenCameraCurrent)
{
    CameraRegistry& registry = GetCameraRegistry();
    Camera& first = MakeCamera("First", 0.0f);
    Camera& second = MakeCamera("Second", 1.0f);
    registry.SetCurrentCamera(&second);
    // Disabling takes the camera off its list, so the current camera is chosen anew from the
    // screen cameras that remain.
    second.SetEnabled(false);
    EXPECT_EQ(registry.GetCurrentCamera(), &first);
    first.SetEnabled(false);
    // With no screen camera left the current one becomes null and does not go on pointing to a
    // disabled camera.
    EXPECT_EQ(registry.GetCurrentCamera(), nullptr);
    // Removing another camera leaves the current one.
    first.SetEnabled(true);
    second.SetEnabled(true);
    registry.SetCurrentCamera(&first);
    second.SetEnabled(false);
    EXPECT_EQ(registry.GetCurrentCamera(), &first);
}

TEST_F(CameraRegistryTest, TheWindowRectangleResetsOnlyImplicitAspectsOfScreenCameras)
{
    CameraRegistry& registry = GetCameraRegistry();
    Camera& implicit = MakeCamera("Implicit", 0.0f);
    Camera& fixed = MakeCamera("Fixed", 0.0f);
    // An aspect set by hand is explicit: it stays at 3 when the window changes.
    fixed.SetAspect(3.0f);
    Camera& textured = MakeCamera("Textured", 0.0f);
    textured.SetTargetTexture(&MakeRenderTexture());
    // Called after the texture is set, so the implicit aspect comes from the texture, 32 / 16 = 2,
    // and not from the window.
    textured.ResetAspect();
    EXPECT_FLOAT_EQ(textured.GetAspect(), 2.0f);
    // Off the lists a camera's implicit aspect is not followed either.
    Camera& disabled = MakeCamera("Disabled", 0.0f);
    disabled.SetEnabled(false);

    // The new implicit aspect is 200 / 50 = 4. The disabled camera keeps the 1 it had from the 100
    // by 100 window.
    registry.SetWindowRect(Rectf(0, 0, 200, 50));
    EXPECT_FLOAT_EQ(implicit.GetAspect(), 4.0f);
    EXPECT_FLOAT_EQ(fixed.GetAspect(), 3.0f);
    EXPECT_FLOAT_EQ(textured.GetAspect(), 2.0f);
    EXPECT_FLOAT_EQ(disabled.GetAspect(), 1.0f);
    // The x scale of a projection is its y scale divided by the aspect. This shows that the matrix
    // follows the new aspect as well and is not left over from the old window.
    EXPECT_FLOAT_EQ(implicit.GetProjectionMatrix().Get(0, 0), implicit.GetProjectionMatrix().Get(1, 1) / 4.0f);
}

TEST_F(CameraRegistryTest, ChangesDuringARenderPassWaitForItsEndRemovalsFirst)
{
    CameraRegistry& registry = GetCameraRegistry();
    Camera& first = MakeCamera("First", 0.0f);
    Camera& second = MakeCamera("Second", 1.0f);
    Camera& late = MakeCamera("Late", 2.0f);
    // Late leaves the lists before the pass starts, so enabling it from the hook is a real
    // addition.
    late.SetEnabled(false);
    // Local classes cannot use the test's variables, so the hook finds its camera through the
    // watcher and the test through s_Registry.
    struct Hook
    {
        static void Render(NerraTest::RecordingComponent& watcher)
        {
            Camera& camera = *static_cast<Camera*>(watcher.GetGameObject().GetComponentExact(ClassID::Camera));
            CameraRegistryTest& test = *s_Registry;
            test.m_Rendered.push_back(camera.GetInstanceID());
            test.m_CurrentWhileRendering.push_back(GetCameraRegistry().GetCurrentCamera()->GetInstanceID());
            // Just the first camera makes changes; the hook runs for the others too and then only
            // records them.
            if (std::string(camera.GetGameObject().GetName()) != "First")
                return;
            EXPECT_TRUE(GetCameraRegistry().IsRendering());
            // Disable the next camera and enable a third one within the pass.
            Camera* next = GetCameraRegistry().GetOnscreenCameras()[1];
            // The list must not change under the running loop: the camera stays in it until the
            // pass ends, but being disabled it is passed over when its turn comes.
            next->SetEnabled(false);
            for (Nerra::GameObject* gameObject : test.m_Made)
            {
                // Late is on no list at this point, so it is looked up by name among the game
                // objects of the fixture.
                if (std::string(gameObject->GetName()) == "Late")
                    static_cast<Camera*>(gameObject->GetComponentExact(ClassID::Camera))->SetEnabled(true);
            }
        }
    };
    // All three are watched, so a camera rendered when it should not be would appear in
    // m_Rendered.
    for (Camera* camera : { &first, &second, &late })
        NerraTest::WatchPostRender(camera->GetGameObject(), &Hook::Render);
    registry.RenderCameras();
    // The second camera was still visited but, disabled, not rendered; the late one renders next frame.
    EXPECT_EQ(m_Rendered, (std::vector<int>{ first.GetInstanceID() }));
    EXPECT_EQ(m_CurrentWhileRendering, (std::vector<int>{ first.GetInstanceID() }));
    EXPECT_FALSE(registry.IsRendering());
    // The waiting changes have been applied by now: Second is out and Late is in, placed by its
    // depth of 2.
    EXPECT_EQ(IDs(registry.GetOnscreenCameras()), (std::vector<int>{ first.GetInstanceID(), late.GetInstanceID() }));
    m_Rendered.clear();
    // This time the camera after First is Late itself. The hook disables it and enables it again
    // before its turn, so it still renders in this pass.
    registry.RenderCameras();
    EXPECT_EQ(m_Rendered, (std::vector<int>{ first.GetInstanceID(), late.GetInstanceID() }));
    (void)second;
}

TEST_F(CameraRegistryTest, RenderObjectsKeepQueueThenInsertionOrder)
{
    CameraRegistry& registry = GetCameraRegistry();
    // The registry keeps plain pointers to these locals, so each has to be removed again before
    // the test ends.
    Counter halo, other, third;
    registry.AddRenderObject(3000, halo);
    registry.AddRenderObject(2000, other);
    registry.AddRenderObject(3000, third);
    registry.AddRenderObject(4000, halo);
    std::vector<std::pair<int, CustomRenderObject*>> order(
        registry.GetRenderObjects().begin(), registry.GetRenderObjects().end());
    // Entries are sorted by queue number, and within 3000 halo was added before third. One object
    // may be in several queues, as halo is in 3000 and 4000.
    const std::vector<std::pair<int, CustomRenderObject*>> expected = {
        { 2000, &other }, { 3000, &halo }, { 3000, &third }, { 4000, &halo } };
    EXPECT_EQ(order, expected);
    // One call takes the object out of every queue it is in, so both entries of halo disappear.
    registry.RemoveRenderObject(halo);
    order.assign(registry.GetRenderObjects().begin(), registry.GetRenderObjects().end());
    EXPECT_EQ(order, (std::vector<std::pair<int, CustomRenderObject*>>{ { 2000, &other }, { 3000, &third } }));
    registry.RemoveRenderObject(other);
    registry.RemoveRenderObject(third);
    EXPECT_TRUE(registry.GetRenderObjects().empty());
}

TEST_F(CameraRegistryTest, ACameraOnADisplayBeyondTheCountDisablesItself)
{
    Camera& camera = MakeCamera("Display", 0.0f);
    // The display is changed while the camera is disabled, so that enabling it is the step that
    // meets the check.
    camera.SetEnabled(false);
    // Displays count from 0 and there is one here, so 1 is the first number beyond the count.
    camera.SetTargetDisplay(1);
    camera.SetEnabled(true);
    EXPECT_FALSE(camera.GetEnabled());
    EXPECT_TRUE(GetCameraRegistry().GetOnscreenCameras().empty());
    // The refusal does not last: with a valid display the same camera can be enabled and is listed
    // again.
    camera.SetTargetDisplay(0);
    camera.SetEnabled(true);
    EXPECT_TRUE(camera.GetEnabled());
    EXPECT_EQ(GetCameraRegistry().GetCameraCount(), 1);
}

TEST_F(CameraRegistryTest, HDRIsUsedOnlyWithASupportedFormatAndWarnsOtherwise)
{
    // The quality settings are shared with other code, and this test changes the antialiasing of
    // the current level further down.
    NerraTest::ScopedQualitySettings quality;
    quality->Reset();
    Camera& camera = MakeCamera("HDR", 0.0f);
    camera.SetHDR(true);
    camera.SetRenderingPath(1);
    // Without a device no HDR format is supported.
    EXPECT_FALSE(camera.CalculateUsingHDR());
    {
        NerraTest::LogCapture log;
        camera.CheckHDRSupport();
        EXPECT_EQ(log.Count(LogType_Warning), 1u);
        EXPECT_TRUE(log.Has(LogType_Warning, "HDR RenderTexture format is not supported on this platform. This "
                                             "camera will render without HDR buffers."));
    }
    quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].antiAliasing = 2;
    NerraTest::LogCapture log;
    camera.CheckHDRSupport();
    // This capture starts empty, so both warnings come from the single call above. The two reasons
    // are reported separately: the missing format again, and now antialiasing too.
    EXPECT_EQ(log.Count(LogType_Warning), 2u);
    EXPECT_TRUE(log.Has(LogType_Warning,
        "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render without "
        "HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR."));
    // A camera loaded with HDR on checks once.
    log.Clear();
    camera.AwakeAfterLoad(1);
    // One check gives two warnings, so four here would mean that loading ran it twice.
    EXPECT_EQ(log.Count(LogType_Warning), 2u);
}

TEST(GraphicsSettingsTest, ClassCallbacksOwnTheRegistryAndShaderListsResize)
{
    NerraTest::EnsureGameObjectModel();
    ASSERT_NE(GetCameraRegistryPtr(), nullptr);
    CameraRegistry* registry = GetCameraRegistryPtr();
    // A repeated call must keep the registry that exists, since cameras may already be filed in
    // it; the pointer stays the same.
    GraphicsSettings::InitializeClass();
    EXPECT_EQ(GetCameraRegistryPtr(), registry);
    GraphicsSettings::CleanupClass();
    EXPECT_EQ(GetCameraRegistryPtr(), nullptr);
    // The camera tests reach the registry through GetCameraRegistry, so it has to exist again when
    // this test ends.
    GraphicsSettings::InitializeClass();
    // Tested just for null, because a new registry may get the address of the old one and
    // comparing pointers would prove nothing.
    EXPECT_NE(GetCameraRegistryPtr(), nullptr);

    GraphicsSettings* settings = NerraTest::NewObject<GraphicsSettings>(kMemManager);
    dynamic_array<uint8_t> empty(kMemTempAlloc);
    WriteObjectToBuffer(*settings, empty);
    ASSERT_GE(empty.size(), 4u);
    // The shader list is written last, so an empty list ends the data with a 4-byte count of 0.
    // The OR of the four bytes is 0 only if each of them is.
    EXPECT_EQ(empty[empty.size() - 4] | empty[empty.size() - 3] | empty[empty.size() - 2] | empty[empty.size() - 1], 0);

    // A reference to the list inside the settings, so what is read into the object shows here
    // without asking again.
    std::vector<PPtr<Shader>>& shaders = settings->GetAlwaysIncludedShaders();
    shaders = { PPtr<Shader>(0), PPtr<Shader>(0), PPtr<Shader>(0) };
    dynamic_array<uint8_t> three(kMemTempAlloc);
    WriteObjectToBuffer(*settings, three);
    // The count is part of the empty form already, so three references add just 3 * 8 = 24 bytes.
    EXPECT_EQ(three.size(), empty.size() + 3 * 8);
    // Leaves one element, so the first read has to grow the list to 3 and the second has to shrink
    // it to none.
    shaders.resize(1);
    ReadObjectFromBuffer(*settings, three);
    EXPECT_EQ(shaders.size(), 3u);
    ReadObjectFromBuffer(*settings, empty);
    EXPECT_TRUE(shaders.empty());
    DestroyObjectChecked(settings);
}
