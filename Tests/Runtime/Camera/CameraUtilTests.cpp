/*
 * Checks the helpers that convert rectangles, extract clip planes and load matrices into a
 * graphics device. The rectangle and plane helpers are tested with plain values. The others run on
 * a real device, once as ES 2 and once as ES 3, where a test loads matrices and then reads back
 * device state or drawn pixels. The device, the screen size and the camera registry's window are
 * shared, so the fixture sets them up in a fixed order and resets them after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

namespace
{
    // The device hands out its matrices as 16 raw floats, compared here in the matrix's own
    // element order. The index in the message gives the column (index / 4) and the row (index %
    // 4).
    void ExpectMatrix(const float* actual, const Matrix4x4f& expected, const char* what)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " element " << i;
    }

    // The ES 2 device as it would be on a platform that flips rectangles into top-down space.
    class TopDownDevice : public Nerra::GfxDeviceGLES20
    {
    public:
        // Clearing this inherited flag is enough to make FlipRectForDevice take its flipping
        // branch; the rest stays the ES 2 device.
        TopDownDevice() { m_UsesOpenGLTextureCoords = false; }
    };

    // The bool parameter picks the device: true for ES 3, false for ES 2, handed to the base
    // fixture through UsesES3.
    class DeviceMatrixTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // The screen manager is created only if there is none yet, and before the screen size
            // is set. The height of 480 is what the back-buffer flip below counts from, while the
            // 16 x 16 window serves the pixel tests.
            if (Nerra::GetScreenManagerPtr() == nullptr)
                Nerra::CreateScreenManager();
            Nerra::ScreenManagerIPhone::SetScreenSizeFromSurface(320, 480);
            ES2ProgramTest::SetUp();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 16, 16));
        }
        void TearDown() override
        {
            // The render texture is unbound while the device still exists, so this has to come
            // before the base TearDown.
            device->SetActiveRenderTexture(nullptr);
            ES2ProgramTest::TearDown();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            Nerra::ScreenManagerIPhone::ResetPlatformState();
        }
        bool UsesES3() const override { return GetParam(); }

        // A quad of the colour between two corners, at z 0.
        void Quad(float x0, float y0, float x1, float y1, const float color[4])
        {
            device->ImmediateBegin(Nerra::kPrimitiveQuads);
            const float corners[4][2] = { { x0, y0 }, { x0, y1 }, { x1, y1 }, { x1, y0 } };
            for (const float* corner : corners)
            {
                // In immediate mode a vertex takes the colour current at that moment, so the
                // colour goes before the position. The corners run around the outline, as a quad
                // needs.
                device->ImmediateColor(color[0], color[1], color[2], color[3]);
                device->ImmediateVertex(corner[0], corner[1], 0.0f);
            }
            device->ImmediateEnd();
        }
        bool IsRed(int x, int y)
        {
            const std::vector<uint8_t> rgba = Pixel(x, y);
            // An exact match, so a blended or partly covered pixel does not count as red. Alpha is
            // ignored.
            return rgba[0] == 255 && rgba[1] == 0 && rgba[2] == 0;
        }
    };
}

TEST(RectfToRectInt, RoundsTheOriginAndTruncatesTheEdges)
{
    struct Case
    {
        Rectf in;
        RectInt out;
    };
    // The origin is v + 0.5 rounded down, while the far edge is v + 0.5 cut towards zero, and the
    // size is their difference. In the first row x is 0 and the right edge 10.6 gives 11, so the
    // width is 11. The two differ below zero: in the third row x = -3.2 gives -3, but the right
    // edge -2.2 gives -1.7 cut to -1, so the width is 2.
    const Case cases[] = {
        { Rectf(0.4f, 0.5f, 10.2f, 10.2f), RectInt{ 0, 1, 11, 10 } },
        { Rectf(-1.5f, 0.0f, 1.0f, 1.0f), RectInt{ -1, 0, 1, 1 } },
        { Rectf(-3.2f, -0.6f, 1.0f, 0.2f), RectInt{ -3, -1, 2, 1 } },
        { Rectf(2.5f, 7.49f, 0.0f, 3.0f), RectInt{ 3, 7, 0, 3 } },
        { Rectf(0.0f, 0.0f, 1920.0f, 1080.0f), RectInt{ 0, 0, 1920, 1080 } },
    };
    for (const Case& c : cases)
    {
        const RectInt r = RectfToRectInt(c.in);
        EXPECT_EQ(r.x, c.out.x) << c.in.x;
        EXPECT_EQ(r.y, c.out.y) << c.in.y;
        EXPECT_EQ(r.width, c.out.width) << c.in.width;
        EXPECT_EQ(r.height, c.out.height) << c.in.height;
    }
}

TEST(ExtractProjectionPlanes, GivesNormalisedPlanesLeftToFar)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 2, -1, 1, 1, 11);
    Plane planes[6];
    ExtractProjectionPlanes(ortho, planes);
    struct Expected
    {
        Vector3f normal;
        float distance;
    };
    // Inside is in front: x >= -2, x <= 2, y >= -1, y <= 1, -z >= 1, -z <= 11.
    const Expected expected[6] = { { Vector3f(1, 0, 0), 2 }, { Vector3f(-1, 0, 0), 2 }, { Vector3f(0, 1, 0), 1 },
        { Vector3f(0, -1, 0), 1 }, { Vector3f(0, 0, -1), -1 }, { Vector3f(0, 0, 1), 11 } };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(planes[i].normal.x, expected[i].normal.x, 1e-5f) << i;
        EXPECT_NEAR(planes[i].normal.y, expected[i].normal.y, 1e-5f) << i;
        EXPECT_NEAR(planes[i].normal.z, expected[i].normal.z, 1e-5f) << i;
        EXPECT_NEAR(planes[i].distance, expected[i].distance, 1e-5f) << i;
    }
    // A perspective matrix's planes are unit length too.
    Matrix4x4f perspective;
    perspective.SetPerspective(90, 1, 1, 100);
    ExtractProjectionPlanes(perspective, planes);
    for (const Plane& plane : planes)
        EXPECT_NEAR(Magnitude(plane.normal), 1.0f, 1e-5f);
    // The left side of a 90 degree view is x >= z with the camera looking down -z. That is the
    // normal (1, 0, -1), scaled to unit length.
    EXPECT_NEAR(planes[0].normal.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(planes[0].normal.z, -std::sqrt(0.5f), 1e-5f);
}

TEST(FlipRectOverHeight, MapsBottomUpRectanglesIntoTopDownSpace)
{
    struct Case
    {
        RectInt in;
        int height;
        RectInt out;
    };
    // The new y is the height minus the rectangle's top edge: 480 - (0 + 50) = 430. In the second
    // row the top edge is 490, so y would be -10; it is set to 0 and the height shrinks from 20 to
    // 10. A rectangle of full height maps onto itself.
    const Case cases[] = {
        { RectInt{ 0, 0, 100, 50 }, 480, RectInt{ 0, 430, 100, 50 } },
        { RectInt{ 5, 470, 10, 20 }, 480, RectInt{ 5, 0, 10, 10 } },
        { RectInt{ 0, 0, 16, 16 }, 16, RectInt{ 0, 0, 16, 16 } },
    };
    for (const Case& c : cases)
    {
        RectInt r = c.in;
        FlipRectOverHeight(c.height, r);
        EXPECT_EQ(r.x, c.out.x);
        EXPECT_EQ(r.y, c.out.y) << c.in.y;
        EXPECT_EQ(r.height, c.out.height) << c.in.y;
    }
}

TEST_P(DeviceMatrixTest, TheGLESDevicesNeverFlipAndATopDownDeviceFlipsOnlyTheBackBuffer)
{
    EXPECT_EQ(int(device->GetRenderer()), GetParam() ? 11 : 8);
    EXPECT_TRUE(device->UsesOpenGLTextureCoords());
    RectInt rect{ 0, 0, 100, 50 };
    FlipRectForDevice(*device, rect);
    EXPECT_EQ(rect.y, 0);

    if (GetParam())
        return;   // the top-down stand-in is made on the ES 2 device
    // The global device pointer is cleared before the old device is destroyed, so it does not
    // point to a dead object while the new one is installed.
    Nerra::SetGfxDevice(nullptr);
    device.reset();
    InstallDevice(new TopDownDevice());
    FlipRectForDevice(*device, rect);
    // The previous call left the rectangle unchanged, so this is again 480 - 50, counted from the
    // screen height set in SetUp and not from the 16 pixel window.
    EXPECT_EQ(rect.y, 430);
    EXPECT_EQ(rect.height, 50);
    RenderTexture* texture = NerraTest::NewObject<RenderTexture>();
    device->SetActiveRenderTexture(texture);
    RectInt onTexture{ 0, 0, 100, 50 };
    FlipRectForDevice(*device, onTexture);
    EXPECT_EQ(onTexture.y, 0);
    // The texture must be unbound before it is deleted, or the device would be left with a
    // dangling active target.
    device->SetActiveRenderTexture(nullptr);
    DeleteObject(texture);
    // The GLES devices never invert their projection, so they never flip.
    CreateDevice(false);
    device->SetInvertProjectionMatrix(true);
    EXPECT_FALSE(device->GetInvertProjectionMatrix());
    RectInt again{ 0, 0, 100, 50 };
    FlipRectForDevice(*device, again);
    EXPECT_EQ(again.y, 0);
}

TEST_P(DeviceMatrixTest, PixelMatricesAreThePlainOrthographicOnesWithoutHalfTexelOffsets)
{
    const Vector2f offset = GetHalfTexelOffset();
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_EQ(offset.y, 0.0f);

    device->SetViewMatrix(Matrix4x4f().SetTranslate(Vector3f(1, 2, 3)).GetPtr());
    // With the third argument false the view set above has to survive, which is checked through
    // element 12, its x translation. With true, as in the second call, the view becomes identity.
    LoadPixelMatrix(Rectf(2, 4, 16, 8), *device, false, true);
    Matrix4x4f expected;
    // The rectangle is given as origin and size but the matrix takes edges: 2 + 16 = 18 and 4 + 8
    // = 12.
    expected.SetOrtho(2, 18, 4, 12, -1, 100);
    ExpectMatrix(device->GetProjectionMatrix(), expected, "pixel");
    EXPECT_FLOAT_EQ(device->GetViewMatrix()[12], 1.0f);
    LoadPixelMatrix(Rectf(2, 4, 16, 8), *device, true, false);
    ExpectMatrix(device->GetViewMatrix(), Matrix4x4f::Identity(), "identity view");

    LoadFullScreenOrthoMatrix(-1, 100, false, *device);
    expected.SetOrtho(0, 1, 0, 1, -1, 100);
    ExpectMatrix(device->GetProjectionMatrix(), expected, "full screen");

    // Uses the same rounding as RectfToRectInt: the origin becomes (2, 4), and the edges 11.0 and
    // 7.9 become 11 and 8, which leaves 9 x 4.
    SetViewportFromRect(Rectf(2.4f, 3.5f, 8.6f, 4.4f));
    int viewport[4];
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[0], 2);
    EXPECT_EQ(viewport[1], 4);
    EXPECT_EQ(viewport[2], 9);
    EXPECT_EQ(viewport[3], 4);
}

TEST_P(DeviceMatrixTest, PixelCorrectCoordinatesDrawWhereThePixelsAre)
{
    StartPlainFrame();
    SetupPixelCorrectCoordinates();
    int viewport[4];
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 16);
    const float red[4] = { 1, 0, 0, 1 };
    // One unit is one pixel, and a pixel is covered when its centre lies inside. The quad
    // therefore fills columns 4 to 11 and rows 2 to 5, and the checks sit just inside and just
    // outside those edges.
    Quad(4, 2, 12, 6, red);
    EXPECT_TRUE(IsRed(4, 2));
    EXPECT_TRUE(IsRed(11, 5));
    EXPECT_FALSE(IsRed(3, 2));
    EXPECT_FALSE(IsRed(12, 5));
    EXPECT_FALSE(IsRed(4, 6));
    EXPECT_FALSE(IsRed(4, 1));

    // The full-screen matrix spans the viewport from 0 to 1.
    StartPlainFrame();
    LoadFullScreenOrthoMatrix(-1, 100, false, *device);
    // Half of the 16 pixel viewport ends at 8, so column 7 is the last red one.
    Quad(0, 0, 0.5f, 1, red);
    EXPECT_TRUE(IsRed(0, 0));
    EXPECT_TRUE(IsRed(7, 15));
    EXPECT_FALSE(IsRed(8, 0));
}

TEST_P(DeviceMatrixTest, ClipPlanesFollowTheMatricesThatTheSavedStatesRestore)
{
    int first = -1;
    ASSERT_TRUE(Nerra::GetBuiltinVectorParamIndex("nerra_CameraWorldClipPlanes0", first));
    int far = -1;
    ASSERT_TRUE(Nerra::GetBuiltinVectorParamIndex("nerra_CameraWorldClipPlanes5", far));
    // Looks the value up again on every call, so each check sees what the device holds at that
    // moment.
    auto planeValue = [&](int index) { return device->GetBuiltinParamValues().GetVectorParam(index); };

    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(5, 0, 0));
    view.SetTranslate(Vector3f(0, 0, -2));
    projection.SetOrtho(-1, 1, -1, 1, 1, 11);
    // Setting the view resets the world matrix: the view goes first.
    device->SetViewMatrix(view.GetPtr());
    device->SetWorldMatrix(world.GetPtr());
    device->SetProjectionMatrix(projection);
    SetCameraWorldClipPlanes(*device);
    // The left plane x >= -1 and the far plane: view z = world z - 2 >= -11, so world z >= -9.
    EXPECT_NEAR(planeValue(first).x, 1.0f, 1e-5f);
    // The world matrix is moved by 5 in x, yet the plane stays at x >= -1: the planes depend on
    // view and projection only.
    EXPECT_NEAR(planeValue(first).w, 1.0f, 1e-5f);
    EXPECT_NEAR(planeValue(far).z, 1.0f, 1e-5f);
    EXPECT_NEAR(planeValue(far).w, 9.0f, 1e-5f);

    // Both states are captured before anything changes, so each can restore the original setup on
    // its own.
    DeviceMatrixState saved(*device);
    DeviceViewProjState savedViewProj(*device);
    Matrix4x4f other;
    other.SetTranslate(Vector3f(0, 0, -100));
    LoadPixelMatrix(Rectf(0, 0, 16, 16), *device, true, false);
    // Comes after LoadPixelMatrix, which replaces the view and would reset a world matrix set
    // earlier.
    device->SetWorldMatrix(other.GetPtr());
    SetCameraWorldClipPlanes(*device);
    EXPECT_NE(planeValue(far).w, 9.0f);

    savedViewProj.Restore();
    ExpectMatrix(device->GetViewMatrix(), view, "view");
    ExpectMatrix(device->GetProjectionMatrix(), projection, "projection");
    // Setting the view reset the world: only the full state puts it back.
    ExpectMatrix(device->GetWorldMatrix(), Matrix4x4f::Identity(), "world after the view-projection state");
    // Restoring brings the clip planes back as well, without another call to
    // SetCameraWorldClipPlanes.
    EXPECT_NEAR(planeValue(far).w, 9.0f, 1e-5f);
    saved.Restore();
    ExpectMatrix(device->GetWorldMatrix(), world, "world");
    EXPECT_NEAR(planeValue(far).w, 9.0f, 1e-5f);
}

TEST_P(DeviceMatrixTest, RenderingPathAndHDRFollowTheRealDevice)
{
    // llvmpipe meets the pre-pass needs on both devices (derived as the player's graphics start-up does);
    // both have an HDR render-texture format.
    Nerra::ComputeDerivedCaps(Nerra::GetGraphicsCaps(), GetPhysicalMemoryMB());
    EXPECT_TRUE(Nerra::GetGraphicsCaps().hasFullFeatureSet);
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("Device camera");
    Camera* camera =
        static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
    // Path 2 is kept while the view is perspective and falls to 1 once it is orthographic, the
    // same rule the faked capabilities test for Camera.
    camera->SetRenderingPath(2);
    EXPECT_EQ(camera->CalculateRenderingPath(), 2);
    camera->SetOrthographic(true);
    EXPECT_EQ(camera->CalculateRenderingPath(), 1);
    camera->SetHDR(true);
    EXPECT_TRUE(camera->CalculateUsingHDR());
    NerraTest::LogCapture log;
    camera->CheckHDRSupport();
    EXPECT_EQ(log.Count(LogType_Warning), 0u);
    // The camera drew into the device's back buffer from its construction.
    EXPECT_EQ(camera->GetTargetColorSurface(0), device->GetBackBufferColorSurface());
    // This fixture keeps no list of objects, so the test destroys its game object itself while the
    // device is still alive.
    DestroyObjectChecked(gameObject);
}

// Runs every DeviceMatrixTest twice; the lambda gives the two runs readable name endings instead
// of indices.
INSTANTIATE_TEST_SUITE_P(BothDevices, DeviceMatrixTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
