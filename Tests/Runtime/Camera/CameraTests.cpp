/*
 * Checks a camera's defaults, stored layout, matrices, coordinate conversions, render validity and
 * path choice against values worked out by hand. A typical test makes a camera, changes it through
 * its setters and reads a derived result, which has to reflect the change. Active cameras also
 * land in the global registry, whose window rectangle gives them their pixel size and implicit
 * aspect. That registry and the graphics caps are shared state, so the fixture sets a 100 x 100
 * window before each test and resets both afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // An absolute tolerance: neighbouring floats near 70, a typical screen coordinate here, are
    // about 7.6e-6 apart, so this leaves room for several rounding steps. Checks that need more or
    // less slack give their own value.
    constexpr float kTolerance = 1e-4f;

    // Compares component by component, so a failure shows which axis is off. The label matters
    // because gtest reports the line inside this helper, not the line of the caller.
    void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
    }

    // Owns what the tests make: the Make methods record raw pointers and TearDown destroys them.
    // Tests therefore hold plain references that last until the test ends, and must not destroy
    // the objects themselves.
    class CameraTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // With 100 x 100 pixels, viewport 0.7 is pixel 70 and the implicit aspect is 1, which
            // keeps the hand-computed numbers below simple. It has to be set before a camera is
            // made, since a camera takes its aspect from it on joining.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 100, 100));
            GetCameraRegistry().SetCurrentCamera(nullptr);
        }
        void TearDown() override
        {
            // Cameras go first, because a camera may still have one of the render textures in
            // m_Objects as its target.
            for (Nerra::GameObject* gameObject : m_Made)
                DestroyObjectChecked(gameObject);
            for (Object* object : m_Objects)
                DestroyObjectChecked(object);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            // Assigning through the returned reference overwrites the global caps with a
            // default-constructed set, so the capabilities faked by the rendering path test do not
            // leak into later tests.
            Nerra::GetGraphicsCaps() = Nerra::GraphicsCaps();
        }

        // An active game object with a Transform and a Camera (which joins the registry).
        Camera& MakeCamera(const char* name, float depth = 0.0f, bool active = true)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, active);
            m_Made.push_back(gameObject);
            // The cast is unchecked and holds only because the class asked for is ClassID::Camera.
            // Just the game object is recorded for TearDown.
            Camera* camera =
                static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
            // The depth is set after the component has been added, so an active camera changes its
            // depth while it is already registered.
            camera->SetDepth(depth);
            return *camera;
        }
        RenderTexture& MakeRenderTexture(int width, int height)
        {
            RenderTexture* texture = NerraTest::NewObject<RenderTexture>();
            texture->SetWidth(width);
            texture->SetHeight(height);
            m_Objects.push_back(texture);
            return *texture;
        }
        // Camera at (1, 2, 3) turned 90 degrees about y: it looks along +x, its right is -z, its up +y.
        static void Place(Camera& camera)
        {
            Transform& transform = NerraTest::TransformOf(camera.GetGameObject());
            transform.SetPosition(Vector3f(1, 2, 3));
            // A quaternion stores the sine and cosine of half the angle: for 90 degrees both are
            // those of 45 degrees, the square root of 0.5, about 0.7071. The sine sits in y
            // because y is the axis.
            const float half = std::sqrt(0.5f);
            transform.SetRotation(Quaternionf(0.0f, half, 0.0f, half));
        }
        // Copies the IDs out in list order. The result is a snapshot that later registry changes
        // cannot touch, so it can be compared with the list after an operation.
        static std::vector<int> IDs(const CameraRegistry::CameraList& list)
        {
            std::vector<int> ids;
            for (const PPtr<Camera>& entry : list)
                ids.push_back(entry.GetInstanceID());
            return ids;
        }

        std::vector<Nerra::GameObject*> m_Made;
        std::vector<Object*> m_Objects;
    };
}

TEST_F(CameraTest, ConstructionGivesTheDefaults)
{
    Camera& camera = MakeCamera("Defaults");
    EXPECT_EQ(camera.GetClearFlags(), 1u);
    const ColorRGBAf& color = camera.GetBackgroundColor();
    // The default colour is given in 8-bit steps: 49 / 255 is about 0.192. The alpha is 5 / 255,
    // so the default background is neither opaque nor fully transparent.
    EXPECT_FLOAT_EQ(color.r, 49.0f / 255.0f);
    EXPECT_FLOAT_EQ(color.g, 77.0f / 255.0f);
    EXPECT_FLOAT_EQ(color.b, 121.0f / 255.0f);
    EXPECT_FLOAT_EQ(color.a, 5.0f / 255.0f);
    // Every bit is set, so by default no layer is masked out, and the same holds for the event
    // mask.
    EXPECT_EQ(camera.GetCullingMask(), ~0u);
    EXPECT_EQ(camera.GetEventMask(), ~0u);
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);
    EXPECT_FLOAT_EQ(camera.GetOrthographicSize(), 5.0f);
    EXPECT_EQ(camera.GetRenderingPath(), -1);
    EXPECT_TRUE(camera.GetOcclusionCulling());
    EXPECT_FALSE(camera.GetHDR());
    EXPECT_EQ(camera.GetCubemapFace(), -1);
    EXPECT_FLOAT_EQ(camera.GetStereoSeparation(), 0.022f);
    EXPECT_FLOAT_EQ(camera.GetStereoConvergence(), 10.0f);
    EXPECT_EQ(camera.GetTargetColorSurfaceCount(), 1);
    EXPECT_TRUE(camera.IsImplicitAspect());
    // The aspect follows the 100 x 100 window once the camera joined the registry.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
}

TEST_F(CameraTest, TheTypeTreeIsTheVersionTwoLayout)
{
    Camera& camera = MakeCamera("Tree");
    TypeTree tree;
    GenerateTypeTree(camera, tree);
    EXPECT_EQ(tree.typeName, "Camera");
    EXPECT_EQ(tree.version, 2);
    struct Field
    {
        const char* name;
        const char* type;
    };
    // Entry i must match child i, so adding, removing, renaming or reordering a stored field
    // breaks this table. Names with spaces, such as "near clip plane", are the literal stored
    // names and not labels.
    const Field expected[] = { { "m_GameObject", "PPtr<GameObject>" }, { "m_Enabled", "UInt8" },
        { "m_ClearFlags", "unsigned int" }, { "m_BackGroundColor", "ColorRGBA" },
        { "m_NormalizedViewPortRect", "Rectf" }, { "near clip plane", "float" }, { "far clip plane", "float" },
        { "field of view", "float" }, { "orthographic", "bool" }, { "orthographic size", "float" },
        { "m_Depth", "float" }, { "m_CullingMask", "BitField" }, { "m_RenderingPath", "int" },
        { "m_TargetTexture", "PPtr<RenderTexture>" }, { "m_TargetDisplay", "unsigned int" }, { "m_HDR", "bool" },
        { "m_OcclusionCulling", "bool" }, { "m_StereoConvergence", "float" }, { "m_StereoSeparation", "float" } };
    // An assertion and not an expectation, because the loop below indexes the table by child and
    // would run past its end if the tree had more fields.
    ASSERT_EQ(tree.children.size(), std::size(expected));
    size_t i = 0;
    for (const TypeTree& child : tree.children)
    {
        EXPECT_EQ(child.fieldName, expected[i].name) << i;
        EXPECT_EQ(child.typeName, expected[i].type) << i;
        // m_HDR and m_OcclusionCulling are neighbouring bools and only the second carries the
        // alignment bit, so the two are packed together before the padding. "orthographic" is
        // followed directly by a float and is aligned on its own.
        const bool aligned = child.fieldName == "orthographic" || child.fieldName == "m_OcclusionCulling" ||
                             child.fieldName == "m_Enabled";
        EXPECT_EQ((child.metaFlags & 0x4000) != 0, aligned) << child.fieldName;
        ++i;
    }
    const TypeTree* rect = FindFieldByPath(tree, "m_NormalizedViewPortRect");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->version, 2);
    const char* rectFields[] = { "x", "y", "width", "height" };
    i = 0;
    for (const TypeTree& child : rect->children)
    {
        EXPECT_EQ(child.fieldName, rectFields[i++]);
        EXPECT_EQ(child.typeName, "float");
    }
    const TypeTree* bits = FindFieldByPath(tree, "m_CullingMask.m_Bits");
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->typeName, "unsigned int");
    EXPECT_NE(FindFieldByPath(tree, "m_TargetTexture.m_FileID"), nullptr);
    EXPECT_NE(FindFieldByPath(tree, "m_TargetTexture.m_PathID"), nullptr);

    // The old field name is accepted for "orthographic".
    const SerializationRenames& renames = GetSerializationRenames();
    // The key is the type name with the current field name, and the value holds the accepted old
    // names. The assertion after it keeps the end iterator from being dereferenced.
    auto found = renames.fieldNames.find({ "Camera", "orthographic" });
    ASSERT_NE(found, renames.fieldNames.end());
    EXPECT_EQ(found->second.count("is ortho graphic"), 1u);
}

TEST_F(CameraTest, EveryStoredFieldRoundTripsAndOnlyTheTargetTextureIsRemapped)
{
    Camera& source = MakeCamera("Source");
    RenderTexture& texture = MakeRenderTexture(64, 32);
    // Values such as a field of view of 45 instead of 60, or occlusion culling off instead of on,
    // differ from the constructor's defaults. A field lost on the way would come back as its
    // default and be noticed.
    source.SetClearFlags(2);
    source.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.5f, 0.6f));
    source.SetNear(0.5f);
    source.SetFar(200.0f);
    source.SetFov(45.0f);
    source.SetOrthographic(true);
    source.SetOrthographicSize(7.5f);
    source.SetDepth(3.0f);
    source.SetCullingMask(0x00F0F00Fu);
    source.SetRenderingPath(2);
    source.SetTargetTexture(&texture);
    source.SetTargetDisplay(0);
    source.SetHDR(true);
    source.SetOcclusionCulling(false);
    source.SetStereoConvergence(12.0f);
    source.SetStereoSeparation(0.05f);

    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBuffer(source, written);
    // This camera starts with the defaults, so the values checked below must have come from the
    // buffer.
    Camera& loaded = MakeCamera("Loaded");
    {
        NerraTest::LogCapture quiet;   // HDR support is checked at load
        ReadObjectFromBuffer(loaded, written);
    }
    EXPECT_EQ(loaded.GetClearFlags(), 2u);
    EXPECT_FLOAT_EQ(loaded.GetBackgroundColor().b, 0.3f);
    EXPECT_FLOAT_EQ(loaded.GetNormalizedViewportRect().height, 0.6f);
    EXPECT_TRUE(loaded.GetOrthographic());
    EXPECT_FLOAT_EQ(loaded.GetDepth(), 3.0f);
    EXPECT_EQ(loaded.GetCullingMask(), 0x00F0F00Fu);
    EXPECT_EQ(loaded.GetTargetTexture(), &texture);
    EXPECT_FALSE(loaded.GetOcclusionCulling());
    EXPECT_FLOAT_EQ(loaded.GetStereoSeparation(), 0.05f);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBuffer(loaded, again);
    // The game object reference differs; everything after it is the same bytes.
    ASSERT_EQ(again.size(), written.size());
    // The first 8 bytes are the file and path IDs of m_GameObject, the first stored field.
    // Comparing the rest also covers fields without a check of their own, such as the field of
    // view and the clip planes. The size assertion above keeps the comparison inside both buffers.
    EXPECT_EQ(std::memcmp(again.data() + 8, written.data() + 8, written.size() - 8), 0);

    struct Recorder : GenerateIDFunctor
    {
        // Returning the same ID makes the remap a pure recording: the camera keeps its references,
        // which the lines below still use.
        int32_t MapInstanceID(int32_t id, uint32_t) override
        {
            seen.push_back(id);
            return id;
        }
        std::vector<int32_t> seen;
    } recorder;
    PPtrRemapTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&recorder);
    loaded.VirtualTransferRemap(transfer);
    // The comparison is exact and ordered: the game object comes first because its field is stored
    // first, then the texture. A third recorded ID would fail the test as well.
    const std::vector<int32_t> expected = { loaded.GetGameObject().GetInstanceID(), texture.GetInstanceID() };
    EXPECT_EQ(recorder.seen, expected);
}

TEST_F(CameraTest, ConsistencyRepairsPathsAndPlanes)
{
    struct Case
    {
        bool orthographic;
        float nearClip, farClip;
        int path;
        float expectedNear, expectedFar;
        int expectedPath;
    };
    // Traced for the first row: a perspective near plane of 0.001 is raised to 0.01, the far plane
    // 0.005 then lies before it and becomes near + 0.01 = 0.02, and path 7 is cut to 2. In the
    // second row an orthographic near plane may stay negative, so far becomes -5 + 0.01 = -4.99
    // and path -3 rises to -1. The third row is valid and must come back unchanged, while equal
    // planes, as in the last row, count as needing repair.
    const Case cases[] = {
        { false, 0.001f, 0.005f, 7, 0.01f, 0.02f, 2 },
        { true, -5.0f, -6.0f, -3, -5.0f, -4.99f, -1 },
        { false, 0.3f, 1000.0f, 1, 0.3f, 1000.0f, 1 },
        { true, 2.0f, 2.0f, -1, 2.0f, 2.01f, -1 },
    };
    Camera& camera = MakeCamera("Consistency");
    for (const Case& c : cases)
    {
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetRenderingPath(c.path);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.expectedNear) << c.nearClip;
        // The repaired far plane is a sum, near + 0.01, so it is compared with a small tolerance.
        EXPECT_NEAR(camera.GetFar(), c.expectedFar, 1e-5f) << c.farClip;
        EXPECT_EQ(camera.GetRenderingPath(), c.expectedPath) << c.path;
    }
}

TEST_F(CameraTest, PerspectiveMatricesAndConversionsMatchHandComputedValues)
{
    Camera& camera = MakeCamera("Perspective");
    Place(camera);
    camera.SetFov(90.0f);
    camera.SetNear(1.0f);
    camera.SetFar(101.0f);

    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // Listed column by column. With 90 degrees and aspect 1 the scale is 1 / tan 45 = 1. The depth
    // terms are -(101 + 1) / (101 - 1) = -1.02 and -2 x 101 x 1 / 100 = -2.02. The -1 at index 11
    // is row 3, column 2, which makes w the distance in front of the camera.
    const float expectedProjection[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.02f, -1, 0, 0, -2.02f, 0 };
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projection[i], expectedProjection[i], kTolerance) << i;

    // 5 ahead, 2 to the right and 1 up: camera space (2, 1, -5).
    const Vector3f point(6, 3, 1);
    ExpectNear(camera.GetWorldToCameraMatrix().MultiplyPoint3(point), Vector3f(2, 1, -5), "view");
    const Matrix4x4f& clip = camera.GetWorldToClipMatrix();
    // Multiplied out by hand to see the values before the perspective divide: w is the view
    // distance 5 and x is still 2.
    const float w = clip.Get(3, 0) * point.x + clip.Get(3, 1) * point.y + clip.Get(3, 2) * point.z + clip.Get(3, 3);
    const float x = clip.Get(0, 0) * point.x + clip.Get(0, 1) * point.y + clip.Get(0, 2) * point.z + clip.Get(0, 3);
    EXPECT_NEAR(w, 5.0f, kTolerance);
    EXPECT_NEAR(x, 2.0f, kTolerance);
    ExpectNear(camera.GetCameraToWorldMatrix().GetPosition(), Vector3f(1, 2, 3), "camera to world");

    bool projected = false;
    // Dividing by w gives 2 / 5 = 0.4 and 1 / 5 = 0.2. Mapping from -1..1 to 0..1 gives 0.7 and
    // 0.6, which is pixel (70, 60). The z result is the distance 5 and not a depth-buffer value,
    // which is why the inverse calls below take 5 too.
    ExpectNear(camera.WorldToScreenPoint(point, &projected), Vector3f(70, 60, 5), "world to screen");
    EXPECT_TRUE(projected);
    ExpectNear(camera.WorldToViewportPoint(point), Vector3f(0.7f, 0.6f, 5), "world to viewport");
    ExpectNear(camera.ScreenToWorldPoint(Vector3f(70, 60, 5)), point, "screen to world");
    ExpectNear(camera.ViewportToWorldPoint(Vector3f(0.7f, 0.6f, 5)), point, "viewport to world");
    ExpectNear(camera.ScreenToViewportPoint(Vector3f(70, 60, 9)), Vector3f(0.7f, 0.6f, 9), "screen to viewport");
    // The ray through the centre starts on the near plane, 1 unit along +x from the camera at (1,
    // 2, 3), and not at the camera itself.
    const Ray ray = camera.ScreenPointToRay(Vector2f(50, 50));
    ExpectNear(ray.origin, Vector3f(2, 2, 3), "ray origin");
    ExpectNear(ray.direction, Vector3f(1, 0, 0), "ray direction");
    // (0.4, 0.2, 2 (5 - 1) / 101 - 1, 1) through the inverse projection, divided by its w.
    const Vector3f cameraPoint = camera.ViewportToCameraPoint(Vector3f(0.7f, 0.6f, 5));
    // The depth term is 8 / 101 - 1 = -0.920792. The inverse projection gives w = (-0.920792 -
    // 1.02) / -2.02 = 1.940792 / 2.02, so dividing by w multiplies by 2.02 / 1.940792. The z
    // passed in comes back as it was.
    ExpectNear(cameraPoint, Vector3f(0.4f * 2.02f / 1.940792f, 0.2f * 2.02f / 1.940792f, 5), "viewport to camera");
    // At the far plane the 90 degree view is 2 x 101 wide.
    EXPECT_NEAR(camera.GetFarPlaneWorldWidth(), 202.0f, 1e-2f);

    // A point on the camera's plane cannot be projected.
    EXPECT_EQ(camera.WorldToScreenPoint(Vector3f(1, 5, 3), &projected).x, 0.0f);
    EXPECT_FALSE(projected);
}

TEST_F(CameraTest, OrthographicMatricesAndConversionsMatchHandComputedValues)
{
    Camera& camera = MakeCamera("Orthographic");
    Place(camera);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    camera.SetNear(1.0f);
    camera.SetFar(101.0f);

    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // The size is half the view's height, so the scale is 1 / 5 = 0.2, and aspect 1 gives x the
    // same. Depth is linear: -2 / (101 - 1) = -0.02, with offset -(101 + 1) / 100 = -1.02. The
    // last row leaves w at 1.
    EXPECT_NEAR(projection.Get(0, 0), 0.2f, kTolerance);
    EXPECT_NEAR(projection.Get(1, 1), 0.2f, kTolerance);
    EXPECT_NEAR(projection.Get(2, 2), -0.02f, kTolerance);
    EXPECT_NEAR(projection.Get(2, 3), -1.02f, kTolerance);
    EXPECT_NEAR(projection.Get(3, 3), 1.0f, kTolerance);

    const Vector3f point(6, 3, 1);
    // The same pixel as in the perspective test: at distance 5 a 90 degree view is also 5 units
    // high on each side of its axis.
    ExpectNear(camera.WorldToScreenPoint(point), Vector3f(70, 60, 5), "world to screen");
    ExpectNear(camera.ScreenToWorldPoint(Vector3f(70, 60, 5)), point, "screen to world");
    // Without perspective, going from depth 5 to 9 moves the point only along the view direction,
    // from x = 6 to 1 + 9 = 10, while y and z stay.
    ExpectNear(camera.ScreenToWorldPoint(Vector3f(70, 60, 9)), Vector3f(10, 3, 1), "deeper");
    ExpectNear(camera.ViewportToWorldPoint(Vector3f(0.7f, 0.6f, 5)), point, "viewport to world");
    const Ray ray = camera.ScreenPointToRay(Vector2f(70, 60));
    // The rays are parallel, so the origin shifts with the pixel: right 2 and up 1 from the
    // camera, then 1 ahead to the near plane.
    ExpectNear(ray.origin, Vector3f(2, 3, 1), "ray origin");
    ExpectNear(ray.direction, Vector3f(1, 0, 0), "ray direction");
    EXPECT_NEAR(camera.GetFarPlaneWorldWidth(), 10.0f, 1e-3f);
}

TEST_F(CameraTest, MovingTheTransformRecomputesTheViewAndSettingsRecomputeTheProjection)
{
    Camera& camera = MakeCamera("Moving");
    camera.SetNear(1.0f);
    camera.SetFar(101.0f);
    ExpectNear(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0, 0, 5)), Vector3f(0, 0, -5), "before");
    // This read happens before the move, so the clip matrix has already been computed once. The
    // later inequality then shows that the move made it recompute and did not hand back the old
    // result.
    const float before = camera.GetWorldToClipMatrix().Get(0, 3);
    NerraTest::TransformOf(camera.GetGameObject()).SetPosition(Vector3f(3, 0, 0));
    // The camera moved 3 along +x, so a fixed point shifts by -3 in camera space.
    ExpectNear(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0, 0, 5)), Vector3f(-3, 0, -5), "after");
    EXPECT_NE(camera.GetWorldToClipMatrix().Get(0, 3), before);

    camera.SetFov(90.0f);
    EXPECT_NEAR(camera.GetProjectionMatrix().Get(1, 1), 1.0f, kTolerance);
    // The x scale is the y scale divided by the aspect, 1 / 2 = 0.5. Setting an aspect also stops
    // it following the window, until ResetAspect brings back the window's 1.0.
    camera.SetAspect(2.0f);
    EXPECT_NEAR(camera.GetProjectionMatrix().Get(0, 0), 0.5f, kTolerance);
    EXPECT_FALSE(camera.IsImplicitAspect());
    camera.ResetAspect();
    EXPECT_NEAR(camera.GetProjectionMatrix().Get(0, 0), 1.0f, kTolerance);

    // An explicit view stays until reset.
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -7));
    camera.SetWorldToCameraMatrix(view);
    // This move must have no effect while the explicit view is set. After the reset the view
    // follows the transform at (9, 9, 9), so its x translation is -9.
    NerraTest::TransformOf(camera.GetGameObject()).SetPosition(Vector3f(9, 9, 9));
    EXPECT_FLOAT_EQ(camera.GetWorldToCameraMatrix().Get(2, 3), -7.0f);
    camera.ResetWorldToCameraMatrix();
    EXPECT_FLOAT_EQ(camera.GetWorldToCameraMatrix().Get(0, 3), -9.0f);
}

TEST_F(CameraTest, ExplicitProjectionsGiveTheirPlanesAndTheOffCentreOneBecomesTheBase)
{
    Camera& camera = MakeCamera("Projection");
    camera.SetNear(1.0f);
    camera.SetFar(101.0f);

    // A plain perspective matrix for other planes: the planes come from its rows.
    Matrix4x4f other;
    // For planes 2 and 50 the depth terms are C = -52 / 48 and D = -200 / 48. They give back near
    // = D / (C - 1) = 2 and far = D / (C + 1) = 50, although the camera's own planes are 1 and
    // 101.
    other.SetPerspective(60.0f, 1.0f, 2.0f, 50.0f);
    camera.SetProjectionMatrix(other);
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-3f);
    EXPECT_NEAR(camera.GetProjectionFar(), 50.0f, 1e-2f);

    // Off-centre: elements 8 and 9 set, 2 and 6 zero.
    Matrix4x4f offCentre;
    offCentre.SetPerspective(90.0f, 1.0f, 1.0f, 101.0f);
    // Elements 8 and 9 are column 2 of rows 0 and 1. They are multiplied by z and so shift the
    // view sideways after the divide.
    offCentre[8] = 0.2f;
    offCentre[9] = 0.1f;
    camera.SetProjectionMatrix(offCentre);
    EXPECT_FALSE(camera.IsImplicitProjectionMatrix());
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 1.0f);
    EXPECT_FLOAT_EQ(camera.GetProjectionFar(), 101.0f);
    Matrix4x4f forNear;
    // Only the depth terms are worked out again, for near 2 and far 101: -(101 + 2) / 99 = -103 /
    // 99 and -2 x 101 x 2 / 99 = -404 / 99. The scales and the off-centre terms are carried over.
    camera.CalculateProjectionForNear(2.0f, forNear);
    EXPECT_NEAR(forNear.Get(0, 0), 1.0f, kTolerance);
    EXPECT_NEAR(forNear.Get(0, 2), 0.2f, kTolerance);
    EXPECT_NEAR(forNear.Get(1, 1), 1.0f, kTolerance);
    EXPECT_NEAR(forNear.Get(1, 2), 0.1f, kTolerance);
    EXPECT_NEAR(forNear.Get(2, 2), -103.0f / 99.0f, kTolerance);
    EXPECT_NEAR(forNear.Get(2, 3), -404.0f / 99.0f, kTolerance);
    EXPECT_FLOAT_EQ(forNear.Get(3, 2), -1.0f);
    EXPECT_FLOAT_EQ(forNear.Get(3, 3), 0.0f);

    // A skewed matrix (element 2 set) is not a base; back to implicit, the near plane is the camera's own.
    Matrix4x4f skewed = offCentre;
    skewed[2] = 0.5f;
    camera.SetProjectionMatrix(skewed);
    camera.CalculateProjectionForNear(2.0f, forNear);
    EXPECT_NEAR(forNear.Get(0, 2), 0.2f, kTolerance);
    camera.ResetProjectionMatrix();
    camera.CalculateProjectionForNear(2.0f, forNear);
    // After the reset the off-centre term is gone, so the earlier explicit matrix no longer takes
    // part in the result.
    EXPECT_FLOAT_EQ(forNear.Get(0, 2), 0.0f);
    EXPECT_NEAR(camera.GetProjectionMatrix().Get(2, 2), -1.02f, kTolerance);
}

TEST_F(CameraTest, PixelRectanglesAreClippedToTheTarget)
{
    Camera& camera = MakeCamera("Rectangles");
    struct Case
    {
        Rectf viewport;
        Rectf expected;
    };
    // On 100 x 100 pixels the first case spans -50 to 50 and keeps 0 to 50, and the second reaches
    // 150 in y and is cut at 100. The third starts beyond the right edge: its width drops to 0 but
    // its x stays at 150. The zero-height case must stay last, because the aspect check after the
    // loop relies on it.
    for (const Case& c : { Case{ Rectf(-0.5f, 0, 1, 1), Rectf(0, 0, 50, 100) },
             Case{ Rectf(0.25f, 0.5f, 0.5f, 1), Rectf(25, 50, 50, 50) },
             Case{ Rectf(1.5f, 0, 1, 1), Rectf(150, 0, 0, 100) }, Case{ Rectf(0, 0, 1, 0), Rectf(0, 0, 100, 0) } })
    {
        camera.SetNormalizedViewportRect(c.viewport);
        const Rectf rect = camera.GetScreenViewportRect(true);
        EXPECT_FLOAT_EQ(rect.x, c.expected.x) << c.viewport.x;
        EXPECT_FLOAT_EQ(rect.y, c.expected.y) << c.viewport.y;
        EXPECT_FLOAT_EQ(rect.width, c.expected.width) << c.viewport.width;
        EXPECT_FLOAT_EQ(rect.height, c.expected.height) << c.viewport.height;
    }
    // A zero-height rectangle gives aspect 1.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);

    // The window's origin is kept unless asked for zero; a render texture is its own target.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    // The camera already exists here, so the aspect of 50 / 100 = 0.5 below shows that a
    // registered camera follows a window change.
    GetCameraRegistry().SetWindowRect(Rectf(10, 20, 100, 100));
    EXPECT_FLOAT_EQ(camera.GetScreenViewportRect(false).x, 10.0f);
    EXPECT_FLOAT_EQ(camera.GetScreenViewportRect(true).x, 0.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 0.5f);
    RenderTexture& texture = MakeRenderTexture(64, 32);
    camera.SetTargetTexture(&texture);
    const Rectf onTexture = camera.GetScreenViewportRect(false);
    EXPECT_FLOAT_EQ(onTexture.x, 0.0f);
    // Half of the texture's 64 pixels; neither the window's size nor its origin plays a part any
    // more.
    EXPECT_FLOAT_EQ(onTexture.width, 32.0f);
    EXPECT_FLOAT_EQ(onTexture.height, 32.0f);
}

TEST_F(CameraTest, DegenerateSetupsAreNotValidToRender)
{
    struct Case
    {
        const char* name;
        Rectf viewport;
        float nearClip, farClip;
        bool orthographic;
        float size, fov;
        bool valid;
    };
    // The first row is the valid reference, and the others change it in the setting they are named
    // after. The rectangles at x = 1 and x = -1 only touch the target's edge, which leaves no
    // width to draw. A near plane of 0 is refused for a perspective view, which divides by
    // distance, but is fine for an orthographic one.
    const Case cases[] = {
        { "default", Rectf(0, 0, 1, 1), 0.3f, 1000, false, 5, 60, true },
        { "zero width", Rectf(0, 0, 0, 1), 0.3f, 1000, false, 5, 60, false },
        { "right of the target", Rectf(1, 0, 1, 1), 0.3f, 1000, false, 5, 60, false },
        { "left of the target", Rectf(-1, 0, 1, 1), 0.3f, 1000, false, 5, 60, false },
        { "below the target", Rectf(0, -2, 1, 1), 0.3f, 1000, false, 5, 60, false },
        { "near equals far", Rectf(0, 0, 1, 1), 5, 5, false, 5, 60, false },
        { "perspective near 0", Rectf(0, 0, 1, 1), 0, 10, false, 5, 60, false },
        { "orthographic near 0", Rectf(0, 0, 1, 1), 0, 10, true, 5, 60, true },
        { "orthographic size 0", Rectf(0, 0, 1, 1), 0.3f, 10, true, 0, 60, false },
        { "field of view 0", Rectf(0, 0, 1, 1), 0.3f, 10, false, 5, 0, false },
    };
    Camera& camera = MakeCamera("Validity");
    for (const Case& c : cases)
    {
        // Every setting is written for every row, so nothing carries over from the row before.
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetOrthographic(c.orthographic);
        camera.SetOrthographicSize(c.size);
        camera.SetFov(c.fov);
        EXPECT_EQ(camera.IsValidToRender(), c.valid) << c.name;
    }
}

TEST_F(CameraTest, CopyFromTakesTheTransformAndSettingsButNotTheRegistryPlace)
{
    Camera& first = MakeCamera("First", 0.0f);
    Camera& second = MakeCamera("Second", 5.0f);
    Place(second);
    NerraTest::TransformOf(second.GetGameObject()).SetLocalScale(Vector3f(2, 2, 2));
    second.GetGameObject().SetLayer(4);
    second.SetFov(30.0f);
    second.SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    second.SetAspect(3.0f);
    // Taken before the copy. The comparison at the end includes order, so the list must stay as it
    // was even though the first camera's depth changes from 0 to 5.
    const std::vector<int> before = IDs(GetCameraRegistry().GetOnscreenCameras());

    first.CopyFrom(second);
    EXPECT_FLOAT_EQ(first.GetFov(), 30.0f);
    EXPECT_FLOAT_EQ(first.GetDepth(), 5.0f);
    EXPECT_FLOAT_EQ(first.GetAspect(), 3.0f);
    // An explicit aspect is copied together with the fact that it is explicit; otherwise the
    // window would soon replace the 3.0.
    EXPECT_FALSE(first.IsImplicitAspect());
    EXPECT_FLOAT_EQ(first.GetBackgroundColor().r, 1.0f);
    EXPECT_EQ(first.GetGameObject().GetLayer(), 4u);
    ExpectNear(first.GetPosition(), Vector3f(1, 2, 3), "position");
    ExpectNear(NerraTest::TransformOf(first.GetGameObject()).GetLocalScale(), Vector3f(2, 2, 2), "scale");
    // Compares the whole chain of view, projection and viewport at once, for a point that is off
    // both axes of the view.
    ExpectNear(first.WorldToScreenPoint(Vector3f(6, 3, 1)), second.WorldToScreenPoint(Vector3f(6, 3, 1)), "view");
    EXPECT_EQ(IDs(GetCameraRegistry().GetOnscreenCameras()), before);
}

TEST_F(CameraTest, RenderingPathFollowsTheDeviceCapabilities)
{
    struct Case
    {
        const char* name;
        int path;
        bool prePass, orthographic;
        int shaderLevel;
        int expected;
    };
    // The limits apply one after another: path 2 drops to 1 without support or with an
    // orthographic view, and path 1 drops to 0 at shader level 10. The fifth row goes through both
    // steps, 2 to 1 to 0. A path is never raised, so 0 stays 0 on a capable device.
    const Case cases[] = {
        { "pre-pass without support", 2, false, false, 30, 1 },
        { "pre-pass orthographic", 2, true, true, 30, 1 },
        { "pre-pass supported", 2, true, false, 30, 2 },
        { "forward at level 10", 1, true, false, 10, 0 },
        { "pre-pass falling to level 10", 2, false, false, 10, 0 },
        { "vertex-lit", 0, true, false, 30, 0 },
        { "forward at level 20", 1, false, false, 20, 1 },
    };
    Camera& camera = MakeCamera("Path");
    for (const Case& c : cases)
    {
        // Writes into the global caps, which CalculateRenderingPath reads at the call, so they
        // must be set before it in each round.
        Nerra::GetGraphicsCaps().hasFullFeatureSet = c.prePass;
        Nerra::GetGraphicsCaps().shaderCaps = c.shaderLevel;
        Nerra::GetGraphicsCaps().hasRenderToTexture = true;
        camera.SetRenderingPath(c.path);
        camera.SetOrthographic(c.orthographic);
        EXPECT_EQ(camera.CalculateRenderingPath(), c.expected) << c.name;
    }
}
