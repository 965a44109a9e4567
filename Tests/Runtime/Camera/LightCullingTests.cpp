// Light culling and shadow culling set-up: the visible-light list of a camera (skips, groups, order, fade
// band, screen rectangles, the main light, shadows), the lights of each renderer, and the per-camera
// shadow record with its stable-fit sphere and receiver range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightRegistry.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // Fixture for the light and shadow culling tests. The tests create objects through the Make
    // helpers, call Cull, then read the members it filled. Those members are reused, so a second
    // Cull in the same test overwrites the first result, and pointers got from Find before it must
    // not be used afterwards.
    class LightCullingTest : public ::testing::Test
    {
    protected:
        // The square 100×100 window gives the camera an aspect of 1, so the expected rectangles
        // use the same cot(30°) factor for x and y.
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 100, 100));
            // The tests compare whole lists and exact counts, so a light left registered by an
            // earlier test would break them; stop here rather than in a confusing place later.
            ASSERT_TRUE(GetLightRegistry().IsEmpty());
            quality->Reset();
        }
        // Order matters: the game objects go first, then the renderer and scene updates run so
        // that the scene can drop its renderers, and only then is the mesh they shared deleted.
        void TearDown() override
        {
            // Several tests destroy their own lights between cases. Looking objects up by instance
            // ID lets those be skipped, where a stored pointer would dangle.
            for (int id : made)
            {
                if (Object* gameObject = Object::FindLoadedObject(id))
                    DestroyObjectChecked(gameObject);
            }
            UpdateRenderersInUpdateList();
            if (CullingScene* scene = GetCullingScene())
            {
                scene->ProcessPendingRemovals();
                CullingSceneFrameEnd();
            }
            if (mesh != nullptr)
                DeleteObject(mesh);
            // The window rectangle lives in the global camera registry, so the 100×100 size set
            // for these tests must not leak into later ones.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
        }

        // At the origin looking along +z: field of view 60, near 0.3, far 100.
        Camera& MakeCamera()
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject("eye", true);
            made.push_back(gameObject->GetInstanceID());
            // From this line on the local camera pointer hides the fixture's list of the same
            // name, so the instance ID has to be recorded before it.
            Camera* made = static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
            made->SetFov(60.0f);
            made->SetNear(0.3f);
            made->SetFar(100.0f);
            return *made;
        }

        // Sets only position, type and range; everything else stays as the new component has it,
        // and tests override it through the returned reference. The reference is good until the
        // game object is destroyed. Creation order matters to callers, because list order within a
        // group follows it.
        Light& MakeLight(const char* name, int type, const Vector3f& position, float range = 10.0f)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            made.push_back(gameObject->GetInstanceID());
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            Light* light = static_cast<Light*>(AddComponentUnchecked(*gameObject, ClassID::Light, nullptr, nullptr));
            light->SetType(type);
            light->SetRange(range);
            return *light;
        }

        // All renderers of a test share one mesh, built on first use. Its two triangles form a
        // diagonal sheet whose corners reach -0.5 and 0.5 on each axis, so the recalculated bounds
        // are a unit cube around the position.
        MeshRenderer& MakeRenderer(const char* name, const Vector3f& position, int layer = 0)
        {
            if (mesh == nullptr)
            {
                mesh = NerraTest::NewObject<Mesh>();
                const Vector3f corners[4] = { { -0.5f, -0.5f, -0.5f }, { 0.5f, 0.5f, 0.5f }, { 0.5f, -0.5f, 0.5f },
                    { -0.5f, 0.5f, -0.5f } };
                mesh->SetVertices(corners, 4);
                const uint32_t indices[6] = { 0, 1, 2, 0, 3, 1 };
                mesh->SetIndices(indices, 6, 0, 0, 0);
                mesh->RecalculateBounds();
            }
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            made.push_back(gameObject->GetInstanceID());
            gameObject->SetLayer(uint32_t(layer));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            MeshRenderer* renderer =
                static_cast<MeshRenderer*>(AddComponentUnchecked(*gameObject, ClassID::MeshRenderer, nullptr, nullptr));
            renderer->SetSharedMesh(mesh);
            return *renderer;
        }

        // The camera's parameters and shadow record, then the lights culled.
        void Cull(Camera& camera)
        {
            // The three steps depend on each other: the shadow record is set up from these
            // parameters, and the light culling takes both. Changes to the camera, the lights or
            // the quality level show up only after another call.
            camera.CalculateCullingParameters(parameters);
            ShaderReplaceData replace;
            // Clears what a previous call left in the record, so that fields the set-up doesn't
            // fill read as zero. The close-fit case relies on this after a stable-fit call has
            // stored a radius of 32.
            std::memset(static_cast<void*>(&shadow), 0, sizeof(shadow));
            SetupShadowCullData(camera, camera.GetPosition(), replace, &parameters, shadow);
            CullLights(parameters, shadow, lights);
        }

        // Keeps the list's order, so comparing the result checks grouping and order as well as
        // membership.
        static std::vector<std::string> Names(const VisibleLightList& list)
        {
            std::vector<std::string> names;
            for (size_t i = 0; i < list.size(); ++i)
                names.push_back(list[i].light->GetGameObject().GetName());
            return names;
        }

        // Returns the first entry with that name, or null if the light was dropped. Tests that
        // dereference the result directly therefore depend on the light being listed. The pointer
        // refers into the fixture's list.
        const VisibleLight* Find(const char* name) const
        {
            for (size_t i = 0; i < lights.size(); ++i)
            {
                if (lights[i].light->GetGameObject().GetName() == std::string(name))
                    return &lights[i];
            }
            return nullptr;
        }

        NerraTest::ScopedQualitySettings quality;
        SceneCullingParameters parameters;
        ShadowCullData shadow;
        VisibleLightList lights;
        // Owned by the fixture: created by the first MakeRenderer call and deleted in TearDown;
        // null in tests without renderers.
        Mesh* mesh = nullptr;
        // Instance IDs of game objects, not of their components; destroying the object takes the
        // component with it.
        std::vector<int> made;
    };

    // Compares bits, not values, so it tells a matrix that was taken over unchanged from one that
    // was recomputed and came out nearly equal. Even 0 and -0 count as different.
    bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
    }

    // Describes an unrotated, unscaled renderer: the world and local boxes have the same
    // half-size, and the inverse scale of 1 agrees with the pure translation.
    TransformInfo BoxAt(const Vector3f& center, float halfSize)
    {
        TransformInfo info;
        info.worldMatrix.SetTranslate(center);
        info.worldAABB = AABB(center, Vector3f(halfSize, halfSize, halfSize));
        info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(halfSize, halfSize, halfSize));
        info.invScale = 1.0f;
        return info;
    }
}

TEST_F(LightCullingTest, AnEmptyRegistryGivesAnEmptyList)
{
    Camera& camera = MakeCamera();
    // Stale values are planted here so that the test proves culling resets the flag and the
    // counts, even when there is no light to process.
    lights.hasMainLight = true;
    lights.directionalCount = 3;
    Cull(camera);
    EXPECT_EQ(lights.size(), 0u);
    EXPECT_FALSE(lights.hasMainLight);
    EXPECT_EQ(lights.directionalCount + lights.onScreenSpotCount + lights.onScreenPointCount +
                  lights.offScreenSpotCount + lights.offScreenPointCount, 0);
}

// Expected group order: directional, on-screen spots, on-screen points, off-screen spots,
// off-screen points. Within a group, lights keep the order they were created in, apart from the
// main light, which must come first.
TEST_F(LightCullingTest, LightsAreGroupedByTypeAndVisibilityInRegistryOrder)
{
    Camera& camera = MakeCamera();
    // Registry order mixes the kinds; the list groups them.
    MakeLight("PointA", kLightTypePoint, Vector3f(0, 0, 10), 2.0f);
    MakeLight("Sun", kLightTypeDirectional, Vector3f(0, 0, 0));
    MakeLight("SpotA", kLightTypeSpot, Vector3f(1, 0, 5), 4.0f);
    // 1.5 radii beyond the far plane: the fade band.
    MakeLight("PointFade", kLightTypePoint, Vector3f(0, 0, 106), 4.0f);
    MakeLight("PointB", kLightTypePoint, Vector3f(-1, 0, 20), 3.0f);
    // Wholly behind the near plane but reaching into the frustum: no rectangle, off screen at full fade.
    MakeLight("PointBehind", kLightTypePoint, Vector3f(0, 0, -5.1f), 5.0f);
    // Far behind the camera: dropped.
    MakeLight("PointGone", kLightTypePoint, Vector3f(0, 0, -50), 2.0f);
    // The reference is kept because the expected fade is computed from this light's own inverse
    // cosine rather than from a copied constant.
    Light& spotOff = MakeLight("SpotFade", kLightTypeSpot, Vector3f(0, 0, 107), 4.0f);
    Light& moon = MakeLight("Moon", kLightTypeDirectional, Vector3f(0, 0, 0));
    // Eight times brighter than the default would suggest a leader, but a light marked not
    // important can't become the main one, so Sun stays in front.
    moon.SetRenderMode(kLightRenderNotImportant);
    moon.SetIntensity(8.0f);
    Cull(camera);

    EXPECT_EQ(Names(lights), (std::vector<std::string>{ "Sun", "Moon", "SpotA", "PointA", "PointB", "SpotFade",
                                 "PointFade", "PointBehind" }));
    EXPECT_TRUE(lights.hasMainLight);
    // The counts also cut the list into ranges, in group order: entries 0-1 are directional, 2 is
    // the on-screen spot, 3-4 the on-screen points, 5 the off-screen spot and 6-7 the off-screen
    // points.
    EXPECT_EQ(lights.directionalCount, 2);
    EXPECT_EQ(lights.onScreenSpotCount, 1);
    EXPECT_EQ(lights.onScreenPointCount, 2);
    EXPECT_EQ(lights.offScreenSpotCount, 1);
    EXPECT_EQ(lights.offScreenPointCount, 2);

    // The centre is 6 beyond the far plane with a range of 4, which is 1.5 radii, and the fade is
    // 2 - 1.5 = 0.5. An off-screen light gets an empty rectangle.
    const VisibleLight& fade = *Find("PointFade");
    EXPECT_NEAR(fade.fade, 0.5f, 1e-5f);
    EXPECT_TRUE(fade.offScreen);
    EXPECT_FALSE(fade.onScreen);
    EXPECT_EQ(fade.screenRect.width, 0.0f);
    // The spot's sphere is its range over the half-angle's cosine: 4 × 1.0352762 from 7 behind the far plane.
    EXPECT_NEAR(Find("SpotFade")->fade, 1.0f - (7.0f - 4.0f * spotOff.GetSpotInvCosine()) /
                                                  (4.0f * spotOff.GetSpotInvCosine()), 1e-4f);
    // The sphere ends at z = -0.1, short of the near plane at 0.3. A fade of 1 shows that being
    // off screen doesn't by itself dim a light.
    EXPECT_EQ(Find("PointBehind")->fade, 1.0f);
    EXPECT_TRUE(Find("PointBehind")->offScreen);

    // A directional light reaches everywhere, so it gets the whole viewport as its rectangle and
    // infinite bounds; code that uses the bounds must cope with infinite extents.
    const VisibleLight& sun = lights[0];
    EXPECT_TRUE(sun.onScreen);
    EXPECT_TRUE(sun.castsShadows);
    EXPECT_EQ(sun.screenRect.width, 1.0f);
    EXPECT_EQ(sun.screenRect.height, 1.0f);
    EXPECT_TRUE(std::isinf(sun.bounds.m_Extent.x));

    const VisibleLight& point = *Find("PointA");
    EXPECT_TRUE(point.onScreen);
    EXPECT_FALSE(point.offScreen);
    // A point light's bounds are the cube of half-size range around its position, so these compare
    // exactly.
    EXPECT_EQ(point.bounds.m_Center, Vector3f(0, 0, 10));
    EXPECT_EQ(point.bounds.m_Extent, Vector3f(2, 2, 2));
    // Centred: the rectangle is symmetric about the middle of the viewport.
    EXPECT_NEAR(point.screenRect.x + point.screenRect.width * 0.5f, 0.5f, 1e-4f);
    EXPECT_NEAR(point.screenRect.y + point.screenRect.height * 0.5f, 0.5f, 1e-4f);
    // The cube's near face is at depth 8, so the width should be about 2 / 8 × 1.732 = 0.433; the
    // check only needs it to be clearly larger than nothing.
    EXPECT_GT(point.screenRect.width, 0.2f);
}

// The fade is 2 minus the distance beyond the far plane in radii, held at 1 up to one radius. At
// 1.9 radii a light of range 4 sits at z = 107.6 and fades to 0.1; at exactly 2 it is dropped.
TEST_F(LightCullingTest, TheFadeBandEndsAtTwoRadii)
{
    Camera& camera = MakeCamera();
    struct Case
    {
        float outside;   // beyond the far plane, in radii
        bool kept;
        float fade;
    };
    const Case cases[] = { { 0.5f, true, 1.0f }, { 1.0f, true, 1.0f }, { 1.5f, true, 0.5f }, { 1.9f, true, 0.1f },
        { 2.0f, false, 0.0f }, { 2.5f, false, 0.0f } };
    for (const Case& c : cases)
    {
        Light& light = MakeLight("Band", kLightTypePoint, Vector3f(0, 0, 100 + 4.0f * c.outside), 4.0f);
        Cull(camera);
        ASSERT_EQ(lights.size(), c.kept ? 1u : 0u) << c.outside;
        // At half a radius the sphere still crosses the far plane, so that light isn't in the band
        // and only its presence is checked.
        if (c.kept && c.outside >= 1.0f)
        {
            EXPECT_TRUE(lights[0].offScreen) << c.outside;
            EXPECT_NEAR(lights[0].fade, c.fade, 1e-4f) << c.outside;
        }
        // Each case expects a list of at most one light, so this one has to leave the registry
        // before the next is made.
        DestroyObjectChecked(light.GetGameObjectPtr());
    }
}

TEST_F(LightCullingTest, SkippedLightsNeverEnterTheList)
{
    Camera& camera = MakeCamera();
    // The camera sees every layer but 5, and the light named Masked lights nothing but layer 5.
    // They share no layer, so that light is skipped.
    camera.SetCullingMask(~(1u << 5));
    MakeLight("Kept", kLightTypePoint, Vector3f(0, 0, 10), 2.0f);
    MakeLight("Area", kLightTypeArea, Vector3f(0, 0, 10), 2.0f);
    Light& baked = MakeLight("Baked", kLightTypePoint, Vector3f(0, 0, 10), 2.0f);
    // Both settings are needed for the skip: the mode says baked only, and the flag says that a
    // bake took place. With the mode alone the light is kept, or it would light nothing at all.
    baked.SetLightmappingMode(kLightmappingBakedOnly);
    baked.SetActuallyLightmapped(true);
    // Baked only but never baked: kept.
    MakeLight("NotBaked", kLightTypePoint, Vector3f(0, 0, 10), 2.0f).SetLightmappingMode(kLightmappingBakedOnly);
    MakeLight("Masked", kLightTypePoint, Vector3f(0, 0, 10), 2.0f).SetCullingMask(1u << 5);
    MakeLight("Dim", kLightTypePoint, Vector3f(0, 0, 10), 2.0f).SetIntensity(0.005f);
    MakeLight("Empty", kLightTypePoint, Vector3f(0, 0, 10), 0.0f);
    MakeLight("Odd", kLightTypePoint, Vector3f(0, 0, 10), 2.0f).SetType(7);
    // Capturing starts once the lights exist, so the count covers messages from culling only.
    // Exactly one error is expected, from the unknown type; the other skips must be silent.
    NerraTest::LogCapture log;
    Cull(camera);
    EXPECT_EQ(Names(lights), (std::vector<std::string>{ "Kept", "NotBaked" }));
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_TRUE(log.HasError("Unsupported light type"));
}

// Directional lights compete by intensity, multiplied by 16 when they have shadows, and a later
// light must be strictly better to take the lead. Lights marked not important are left out of the
// contest, even at 8 against 0.1.
TEST_F(LightCullingTest, TheMainLightIsTheFirstOfTheMostImportantDirectionalLights)
{
    Camera& camera = MakeCamera();
    struct Case
    {
        const char* what;
        float intensityA, intensityB;
        int shadowsB;
        int modeA;
        const char* first;
    };
    const Case cases[] = {
        { "tie goes to the earlier", 1.0f, 1.0f, 0, kLightRenderAuto, "A" },
        { "brighter wins", 1.0f, 1.5f, 0, kLightRenderAuto, "B" },
        // 0.5 × 16 = 8 beats 2.
        { "shadows count sixteen times", 2.0f, 0.5f, 1, kLightRenderAuto, "B" },
        { "not important never leads", 8.0f, 0.1f, 0, kLightRenderNotImportant, "B" },
    };
    for (const Case& c : cases)
    {
        // A has to be created before B, since the tie case tests that the earlier light in the
        // registry wins.
        Light& a = MakeLight("A", kLightTypeDirectional, Vector3f(0, 0, 0));
        Light& b = MakeLight("B", kLightTypeDirectional, Vector3f(0, 0, 0));
        a.SetIntensity(c.intensityA);
        a.SetRenderMode(c.modeA);
        b.SetIntensity(c.intensityB);
        b.GetShadowSettings().m_Type = c.shadowsB;
        Cull(camera);
        // The loser stays in the list behind the winner; choosing a main light changes the order,
        // not the membership.
        ASSERT_EQ(lights.size(), 2u) << c.what;
        EXPECT_TRUE(lights.hasMainLight) << c.what;
        EXPECT_EQ(Names(lights)[0], c.first) << c.what;
        EXPECT_EQ(lights.directionalCount, 2) << c.what;
        DestroyObjectChecked(a.GetGameObjectPtr());
        DestroyObjectChecked(b.GetGameObjectPtr());
    }
    // Only unimportant ones: no main light, but they are listed.
    MakeLight("Lone", kLightTypeDirectional, Vector3f(0, 0, 0)).SetRenderMode(kLightRenderNotImportant);
    Cull(camera);
    // Here the list does start with a directional light although none leads, so the flag must be
    // checked before the first entry is treated as the main light.
    EXPECT_FALSE(lights.hasMainLight);
    EXPECT_EQ(lights.directionalCount, 1);
}

// The limit is a width of 1e-5 of the viewport. At depth 10 the width is about range × 0.1732: a
// range of 5.7e-5 gives 9.9e-6 and is dropped, while 6e-5 gives 1.04e-5 and is kept.
TEST_F(LightCullingTest, ARectangleOfTenMillionthsOrLessDropsTheLight)
{
    Camera& camera = MakeCamera();
    // A cube of half-size r at depth 10 spans r × cot(30°) / 10 of the normalised width on each side.
    struct Case
    {
        float range;
        bool kept;
    };
    const Case cases[] = { { 5e-5f, false }, { 5.7e-5f, false }, { 6e-5f, true }, { 2e-4f, true } };
    for (const Case& c : cases)
    {
        Light& light = MakeLight("Tiny", kLightTypePoint, Vector3f(0, 0, 10), c.range);
        Cull(camera);
        ASSERT_EQ(lights.size(), c.kept ? 1u : 0u) << c.range;
        if (c.kept)
        {
            EXPECT_GT(lights[0].screenRect.width, 1e-5f);
            EXPECT_EQ(lights.onScreenPointCount, 1);
        }
        DestroyObjectChecked(light.GetGameObjectPtr());
    }
}

TEST_F(LightCullingTest, ScreenRectanglesOfSpotAndPointVolumes)
{
    Camera& camera = MakeCamera();
    // The rectangle function is called directly, so only the parameters and the shadow record are
    // prepared; the visible-light list isn't needed.
    camera.CalculateCullingParameters(parameters);
    ShaderReplaceData replace;
    SetupShadowCullData(camera, camera.GetPosition(), replace, &parameters, shadow);

    // A point light's cube in the right half of the view.
    Light& point = MakeLight("Point", kLightTypePoint, Vector3f(3, 0, 10), 1.0f);
    // The pose is passed separately from the light, so the cases below move the volume by changing
    // this matrix and leave the light's own transform alone.
    Matrix4x4f pose;
    pose.SetTranslate(Vector3f(3, 0, 10));
    Rectf rect;
    // With the cube spanning x 2 to 4 and z 9 to 11, the rectangle should run from about 0.657 to
    // 0.885 horizontally, and start at about 0.404 vertically.
    ASSERT_TRUE(CalculateLightScreenRect(shadow, point, pose, rect));
    // x / depth × cot(30°) in clip space: the far face's inner edge is the leftmost, the near face's outer
    // edge the rightmost.
    const float cot = 1.7320508f;
    EXPECT_NEAR(rect.x, (2.0f / 11.0f * cot + 1.0f) * 0.5f, 1e-4f);
    EXPECT_NEAR(rect.x + rect.width, (4.0f / 9.0f * cot + 1.0f) * 0.5f, 1e-4f);
    EXPECT_NEAR(rect.y, (-1.0f / 9.0f * cot + 1.0f) * 0.5f, 1e-4f);

    // A cube straddling the near plane is clamped to the whole view.
    pose.SetTranslate(Vector3f(0, 0, 0));
    // The cube spans z -1 to 1 and the near plane cuts it at 0.3, where the view is only about
    // 0.17 wide to each side. The cut face of half-size 1 covers all of that.
    ASSERT_TRUE(CalculateLightScreenRect(shadow, point, pose, rect));
    EXPECT_NEAR(rect.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rect.width, 1.0f, 1e-6f);

    // Wholly behind the near plane: no rectangle.
    pose.SetTranslate(Vector3f(0, 0, -2));
    // The cube now ends at z = -1. The return value is what tells callers that no rectangle
    // exists, so it must be checked before the rectangle is read.
    EXPECT_FALSE(CalculateLightScreenRect(shadow, point, pose, rect));

    // A spot along +z: the pyramid's base at its range.
    Light& spot = MakeLight("Spot", kLightTypeSpot, Vector3f(0, 0, 5), 5.0f);
    spot.SetSpotAngle(90.0f);
    pose.SetTranslate(Vector3f(0, 0, 5));
    // The apex is at depth 5 and the base at 10. The base's half-width of 5 gives a width of 5 /
    // 10 × 1.732 = 0.866, centred because the spot lies on the view axis.
    ASSERT_TRUE(CalculateLightScreenRect(shadow, spot, pose, rect));
    // Base half-width 5 / cot(45°) = 5 at depth 10.
    EXPECT_NEAR(rect.width, 5.0f / 10.0f * cot, 1e-4f);
    EXPECT_NEAR(rect.x + rect.width * 0.5f, 0.5f, 1e-5f);

    // Directional and area lights have no volume.
    Light& sun = MakeLight("Sun", kLightTypeDirectional, Vector3f(0, 0, 0));
    EXPECT_FALSE(CalculateLightScreenRect(shadow, sun, pose, rect));
}

TEST_F(LightCullingTest, NearAndFarCrossingsAndASpotBeyondTheFarDistance)
{
    Camera& camera = MakeCamera();
    // The sphere (depth 1.5 ± 1) stays clear of the near plane at 0.3; 1.27 radii reach it.
    MakeLight("Close", kLightTypePoint, Vector3f(0, 0, 1.5f), 1.0f);
    // A point light counts as crossing the near plane within 1.27 radii of it, not just within its
    // own radius. Close is 1.2 away and crosses; this one is 1.7 away and doesn't.
    MakeLight("Clear", kLightTypePoint, Vector3f(0, 0, 2.0f), 1.0f);
    MakeLight("Deep", kLightTypePoint, Vector3f(0, 0, 99.0f), 1.0f);
    // Pointing away beyond the far plane but within its sphere's reach: listed, not on screen.
    MakeLight("Beyond", kLightTypeSpot, Vector3f(0, 0, 105), 10.0f);
    // A spot lighting towards the camera from inside the view.
    Light& facing = MakeLight("Facing", kLightTypeSpot, Vector3f(0, 0, 5), 4.5f);
    // Half a turn about y makes the spot shine along -z, back at the camera.
    facing.GetGameObject().GetTransformPtr()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.1415927f));
    Cull(camera);
    EXPECT_TRUE(Find("Close")->crossesNearPlane);
    EXPECT_FALSE(Find("Clear")->crossesNearPlane);
    EXPECT_FALSE(Find("Clear")->crossesFarPlane);
    EXPECT_TRUE(Find("Deep")->crossesFarPlane);
    // A light can be neither on screen nor off screen. This spot's sphere still reaches over the
    // far plane, so it isn't in the fade band, but its cone lies wholly beyond the plane, so there
    // is no rectangle.
    const VisibleLight& beyond = *Find("Beyond");
    EXPECT_FALSE(beyond.onScreen);
    EXPECT_FALSE(beyond.offScreen);
    EXPECT_EQ(beyond.screenRect.width, 0.0f);
    // The two are Facing and Beyond. The on-screen counts cover the whole group, including entries
    // whose onScreen flag is false, so they must not be read as the number of lights with a
    // rectangle.
    EXPECT_EQ(lights.onScreenSpotCount, 2);
    // The facing spot's apex is at depth 5, its base at 0.5: it crosses the near plane only within 1.27 r
    // of the sphere, not by its points.
    const VisibleLight& toward = *Find("Facing");
    EXPECT_TRUE(toward.onScreen);
    EXPECT_FALSE(toward.crossesNearPlane);
    // The box runs from the base at z = 0.5 to the apex at 5, hence the centre at 2.75. Its
    // nearest depth, 0.5, is still ahead of the near plane at 0.3.
    EXPECT_NEAR(toward.bounds.m_Center.z, 2.75f, 1e-4f);
}

TEST_F(LightCullingTest, ShadowsThisFrameAndTheAutoLightmappedRule)
{
    Camera& camera = MakeCamera();
    // Good: shadow distance 40, stable fit.
    MakeLight("Near", kLightTypePoint, Vector3f(0, 0, 10), 2.0f);
    MakeLight("Far", kLightTypePoint, Vector3f(0, 0, 60), 2.0f);
    Light& autoNear = MakeLight("AutoNear", kLightTypePoint, Vector3f(1, 0, 10), 2.0f);
    // Only the baked flag is set; the mode stays auto, as checked below. The pair AutoNear and
    // AutoFar differs only in depth, and so in whether shadows apply.
    autoNear.SetActuallyLightmapped(true);
    Light& autoFar = MakeLight("AutoFar", kLightTypePoint, Vector3f(1, 0, 60), 2.0f);
    autoFar.SetActuallyLightmapped(true);
    Light& realtime = MakeLight("RealtimeFar", kLightTypePoint, Vector3f(2, 0, 60), 2.0f);
    realtime.SetActuallyLightmapped(true);
    // Same depth and baked flag as AutoFar, but a different mode, which shows that the rule
    // dropping the rectangle applies to auto lights only.
    realtime.SetLightmappingMode(kLightmappingRealtimeOnly);
    Cull(camera);
    // The flag follows the distance: at depth 10 the light is within the shadow distance of 40, at
    // 60 with range 2 it is past it. The test sets no shadow type on the lights, so the flag alone
    // doesn't mean that one was asked for.
    EXPECT_TRUE(Find("Near")->castsShadows);
    EXPECT_FALSE(Find("Far")->castsShadows);
    EXPECT_TRUE(Find("Far")->onScreen);
    EXPECT_EQ(Find("AutoNear")->lightmapping, kLightmappingAuto);
    EXPECT_TRUE(Find("AutoNear")->onScreen);
    // Auto-lightmapped without shadows: baked light covers it, so it has no rectangle.
    EXPECT_FALSE(Find("AutoFar")->onScreen);
    EXPECT_EQ(Find("AutoFar")->screenRect.width, 0.0f);
    // AutoFar is counted although it has no rectangle: it stays in the on-screen group.
    EXPECT_EQ(lights.onScreenPointCount, 5);
    EXPECT_EQ(Find("RealtimeFar")->lightmapping, kLightmappingRealtimeOnly);
    EXPECT_TRUE(Find("RealtimeFar")->onScreen);

    // A shadow distance no further than the near plane: nothing casts.
    quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].shadowDistance = 0.2f;
    Cull(camera);
    EXPECT_FALSE(Find("Near")->castsShadows);
}

// Checks the per-renderer light lists, which hold ascending indices into the visible-light list.
// The lights are filtered by layer, by baked state and by whether their volume reaches the
// renderer.
TEST_F(LightCullingTest, ObjectLightListsAscendAndFollowEachLightsReach)
{
    Camera& camera = MakeCamera();
    // Baked as well (auto): a lightmapped renderer does not take them.
    MakeLight("Sun", kLightTypeDirectional, Vector3f(0, 0, 0)).SetActuallyLightmapped(true);
    MakeLight("Layer2Sun", kLightTypeDirectional, Vector3f(0, 0, 0)).SetCullingMask(1u << 2);
    MakeLight("Point", kLightTypePoint, Vector3f(0, 0, 10), 2.0f).SetActuallyLightmapped(true);
    Light& spot = MakeLight("Spot", kLightTypeSpot, Vector3f(0, 0, 5), 8.0f);
    spot.SetSpotAngle(30.0f);
    spot.SetActuallyLightmapped(true);
    MakeLight("FadePoint", kLightTypePoint, Vector3f(0, 0, 105), 4.0f);
    Cull(camera);
    // The expected lists below are plain indices: 0 Sun, 1 Layer2Sun, 2 Spot, 3 Point, 4
    // FadePoint. They mean nothing if this order changes, so the test stops here.
    ASSERT_EQ(Names(lights), (std::vector<std::string>{ "Sun", "Layer2Sun", "Spot", "Point", "FadePoint" }));

    struct Case
    {
        const char* what;
        TransformInfo info;
        int rendererType;
        // A bit for the renderer's layer, not the layer number: 1 stands for layer 0 and 1 << 2
        // for layer 2.
        uint32_t layerMask;
        bool lightmapped;
        bool dual;
        std::vector<int> expected;
    };
    // In the cone case the box is 1 past the apex, where the cone's radius is about 0.27, yet lies
    // 2 to the side. In the corner cases the box is 1.8 off the point light on each axis: within
    // its cube of half-size 2, but about 3.1 from the centre, outside the sphere.
    const Case cases[] = {
        { "inside the point and the spot", BoxAt(Vector3f(0, 0, 10), 0.5f), kRendererMesh, 1u, false, false,
            { 0, 2, 3 } },
        { "layer 2 takes the second sun", BoxAt(Vector3f(0, 0, 10), 0.5f), kRendererMesh, 1u << 2, false, false,
            { 0, 1, 2, 3 } },
        // Inside the spot's box but beside its cone.
        { "outside the cone", BoxAt(Vector3f(2.0f, 2.0f, 6), 0.1f), kRendererMesh, 1u, false, false, { 0 } },
        // Inside the point light's box, outside its sphere (and the spot's cone): only a sprite stops at the box.
        { "mesh in the box corner", BoxAt(Vector3f(-1.8f, -1.8f, 8.2f), 0.1f), kRendererMesh, 1u, false, false, { 0 } },
        { "sprite in the box corner", BoxAt(Vector3f(-1.8f, -1.8f, 8.2f), 0.1f), kRendererSprite, 1u, false, false,
            { 0, 3 } },
        { "near the fade-band light", BoxAt(Vector3f(0, 0, 102), 1.0f), kRendererMesh, 1u, false, false, { 0, 4 } },
        // Auto lights are baked into a lightmapped renderer, unless the level has dual lightmaps.
        { "lightmapped", BoxAt(Vector3f(0, 0, 10), 0.5f), kRendererMesh, 1u, true, false, {} },
        { "lightmapped, dual", BoxAt(Vector3f(0, 0, 10), 0.5f), kRendererMesh, 1u, true, true, { 0, 2, 3 } },
    };
    for (const Case& c : cases)
    {
        dynamic_array<int> out(kMemTempAlloc);
        // The placeholder shows that results are appended and that existing content isn't cleared.
        // It is skipped when the result is copied out, so a list that had been cleared first would
        // lose a real index and fail.
        out.push_back(99);
        CullObjectLights(lights, c.info, c.rendererType, c.layerMask, c.lightmapped, c.dual, out);
        std::vector<int> got(out.begin() + 1, out.end());
        EXPECT_EQ(got, c.expected) << c.what;
    }

    // Every light realtime only: lightmapped renderers keep them.
    for (size_t i = 0; i < lights.size(); ++i)
        lights[i].lightmapping = 0;
    dynamic_array<int> out(kMemTempAlloc);
    // The mode is read from the list entries, so editing those is enough. The same lightmapped
    // renderer without dual lightmaps got an empty list in the table above, and now gets the full
    // set for its position.
    CullObjectLights(lights, BoxAt(Vector3f(0, 0, 10), 0.5f), kRendererMesh, 1u, true, false, out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{ 0, 2, 3 }));
}

TEST_F(LightCullingTest, CullingFillsTheResultsLightsPerObjectListsAndShadowSlots)
{
    Camera& camera = MakeCamera();
    Light& sun = MakeLight("Sun", kLightTypeDirectional, Vector3f(0, 0, 0));
    sun.GetShadowSettings().m_Type = 1;
    // The sun lights every layer but 3, which is the layer of the renderer named Masked.
    sun.SetCullingMask(~(1u << 3));
    Light& point = MakeLight("Point", kLightTypePoint, Vector3f(0, 0, 10), 3.0f);
    point.GetShadowSettings().m_Type = 2;
    // Baked as well: the lightmapped renderer leaves it out.
    MakeLight("Plain", kLightTypePoint, Vector3f(2, 0, 10), 3.0f).SetActuallyLightmapped(true);
    MakeRenderer("Lit", Vector3f(0, 0, 10));
    MakeRenderer("Sunlit", Vector3f(0, 0, 50));
    MakeRenderer("Masked", Vector3f(0, 0, 10), 3).SetLightmapIndex(2);
    // Runs after the renderers are set up and before the cull, which has to find all three of
    // them.
    UpdateRenderersInUpdateList();

    CameraCullingResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    ASSERT_NE(results.shadowCullData, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(results.shadowCullData) % 16, 0u);
    EXPECT_EQ(results.shadowCullData->camera, &camera);
    ASSERT_EQ(results.visibleLights.size(), 3u);
    ASSERT_EQ(results.visibleNodes.size(), 3u);
    // There is one more offset than there are nodes: node i owns the indices from offset i up to,
    // but not including, offset i + 1, so the last node needs the extra end value.
    ASSERT_EQ(results.perObjectLightOffsets.size(), 4u);
    std::vector<std::vector<int>> perObject;
    for (size_t i = 0; i < results.visibleNodes.size(); ++i)
    {
        const int* begin = results.perObjectLightIndices.data() + results.perObjectLightOffsets[i];
        const int* end = results.perObjectLightIndices.data() + results.perObjectLightOffsets[i + 1];
        perObject.emplace_back(begin, end);
    }
    // The test doesn't rely on the order of the visible nodes, so the lists are sorted before
    // comparing and no longer line up with the nodes.
    std::sort(perObject.begin(), perObject.end());
    // Sunlit far away, Lit by all three, Masked (layer 3, lightmapped) by the unbaked point only.
    EXPECT_EQ(perObject, (std::vector<std::vector<int>>{ { 0 }, { 0, 1, 2 }, { 1 } }));

    // Good allows shadows: the sun and the shadowed point get slots, the plain point none.
    ASSERT_EQ(results.shadowedLights.size(), 2u);
    // A slot is a pointer into the results' own array, and the array entry is the light's index in
    // the visible list. The array must therefore not be reallocated or moved while the slots are
    // in use.
    EXPECT_EQ(results.visibleLights[0].shadowSlot, &results.shadowedLights[0]);
    EXPECT_EQ(results.shadowedLights[0], 0);
    EXPECT_EQ(results.visibleLights[1].shadowSlot, &results.shadowedLights[1]);
    EXPECT_EQ(results.shadowedLights[1], 1);
    EXPECT_EQ(results.visibleLights[2].shadowSlot, nullptr);

    // A level without shadows: no slots.
    quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].shadows = 0;
    CameraCullingResults again;
    camera.Cull(again);
    EXPECT_TRUE(again.shadowedLights.empty());
    EXPECT_EQ(again.visibleLights[0].shadowSlot, nullptr);

    // Culled again without lighting: none of the lights stay in the results.
    CullingRequest unlit;
    unlit.camera = &camera;
    // The results of the previous cull are reused on purpose: they still hold three lights, which
    // must be gone afterwards while the results remain valid.
    camera.CustomCull(unlit, again);
    EXPECT_TRUE(again.isValid);
    EXPECT_EQ(again.visibleLights.size(), 0u);
    EXPECT_TRUE(again.perObjectLightIndices.empty());
    EXPECT_TRUE(again.perObjectLightOffsets.empty());
}

// The shadow distance is the smaller of the quality level's distance and the camera's far plane:
// 40 against 100 gives 40, and 40 against 30 gives 30. The camera stands at z = 5 so that
// distances from it can't be mixed up with world positions.
TEST_F(LightCullingTest, ShadowRecordTakesTheShadowDistanceAndTheProjectionPlanes)
{
    Camera& camera = MakeCamera();
    camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, 5));
    struct Case
    {
        float far;
        float quality;
        float expected;
    };
    const Case cases[] = { { 100.0f, 40.0f, 40.0f }, { 30.0f, 40.0f, 30.0f }, { 30.0f, 30.0f, 30.0f } };
    for (const Case& c : cases)
    {
        camera.SetFar(c.far);
        quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].shadowDistance = c.quality;
        Cull(camera);
        EXPECT_EQ(shadow.shadowDistance, c.expected) << c.far;
        EXPECT_EQ(shadow.projectionNear, 0.3f);
        EXPECT_EQ(shadow.projectionFar, c.far);
        // The share of the view depth that shadows cover: 40 / 100 = 0.4 in the first case, 1 when
        // the far plane is the limit.
        EXPECT_FLOAT_EQ(shadow.farPlaneScale, c.expected / c.far);
        EXPECT_EQ(shadow.viewDir, Vector3f(0, 0, 1));
        EXPECT_EQ(shadow.cameraPosition, Vector3f(0, 0, 5));
        // The far planes face the camera at the shadow distance and the far clip.
        EXPECT_FLOAT_EQ(shadow.baseFarDistance, 5.0f);
        // In both plane sets index 4 is the near plane and 5 the far one, with normals pointing
        // into the view. The sets differ in the far plane: one stops at the shadow distance, the
        // other at the camera's far clip.
        EXPECT_EQ(shadow.shadowCullPlanes[5].normal, Vector3f(0, 0, -1));
        EXPECT_FLOAT_EQ(shadow.shadowCullPlanes[5].GetDistanceToPoint(Vector3f(0, 0, 5 + c.expected)), 0.0f);
        EXPECT_FLOAT_EQ(shadow.cameraFrustumPlanes[5].GetDistanceToPoint(Vector3f(0, 0, 5 + c.far)), 0.0f);
        EXPECT_FLOAT_EQ(shadow.shadowCullPlanes[4].GetDistanceToPoint(Vector3f(0, 0, 5.3f)), 0.0f);
        // An unchanged projection is used as it is.
        EXPECT_TRUE(SameMatrix(shadow.worldToClip, shadow.cameraWorldToClip));
    }
    EXPECT_EQ(shadow.viewWidth, 100.0f);
    EXPECT_EQ(shadow.viewHeight, 100.0f);

    // A custom projection: its planes are read back from the matrix.
    Matrix4x4f projection;
    // These planes differ from the camera's own near of 0.3 and far of 30, so matching values can
    // only have come from the matrix.
    projection.SetPerspective(60.0f, 1.0f, 0.5f, 40.0f);
    camera.SetProjectionMatrix(projection);
    Cull(camera);
    EXPECT_NEAR(shadow.projectionNear, 0.5f, 1e-4f);
    // The tolerance is wider than for the near plane, because recovering a far distance from a
    // float projection matrix divides by a small difference and magnifies rounding.
    EXPECT_NEAR(shadow.projectionFar, 40.0f, 1e-2f);
    EXPECT_TRUE(SameMatrix(shadow.worldToClip, shadow.cameraWorldToClip));

    // Off-centre: the shadow work takes the camera's plain projection instead.
    projection.Get(0, 2) = 0.4f;
    camera.SetProjectionMatrix(projection);
    Cull(camera);
    EXPECT_FALSE(SameMatrix(shadow.worldToClip, shadow.cameraWorldToClip));
    Matrix4x4f plain;
    // The expected matrix is built from the camera's own near and far, not from the custom
    // projection that is still set on it.
    camera.CalculateProjection(camera.GetNear(), camera.GetFar(), plain);
    const Matrix4x4f expected = plain * camera.GetWorldToCameraMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(shadow.worldToClip.GetPtr()[i], expected.GetPtr()[i]) << i;
    // The two stored matrices must be inverses of each other. A diagonal and an off-diagonal
    // element of the product are sampled against the identity.
    Matrix4x4f product = shadow.worldToClip * shadow.clipToWorld;
    EXPECT_NEAR(product.Get(0, 0), 1.0f, 1e-4f);
    EXPECT_NEAR(product.Get(1, 2), 0.0f, 1e-4f);
}

TEST_F(LightCullingTest, TheStableFitSphereAndTheReceiverRange)
{
    Camera& camera = MakeCamera();
    struct OffsetCase
    {
        float fov;
        float offset;
    };
    // The offset falls in a straight line from 0.4 at a field of view of 0 to 0 at 180, as 0.4 ×
    // (1 - 90 / 180) = 0.2 shows, and doesn't go negative beyond that.
    for (const OffsetCase& c : { OffsetCase{ 0.0f, 0.4f }, OffsetCase{ 90.0f, 0.2f }, OffsetCase{ 180.0f, 0.0f },
             OffsetCase{ 200.0f, 0.0f } })
    {
        camera.SetFov(c.fov);
        EXPECT_NEAR(CalculateShadowSphereOffset(camera), c.offset, 1e-6f) << c.fov;
    }
    camera.SetFov(90.0f);
    Vector3f center;
    float radius = 0.0f;
    ASSERT_TRUE(CalculateShadowSphere(camera, center, radius));
    // Shadow distance 40: centre 0.2 × 40 ahead, radius 0.8 × 40.
    EXPECT_NEAR(center.z, 8.0f, 1e-4f);
    EXPECT_NEAR(radius, 32.0f, 1e-4f);

    Cull(camera);
    EXPECT_TRUE(shadow.useSphereCulling);
    EXPECT_NEAR(shadow.shadowCullSquareRadius, 32.0f * 32.0f, 1e-2f);
    struct RangeCase
    {
        const char* what;
        AABB bounds;
        bool sphere;
        bool inRange;
    };
    // The sphere spans z -24 to 40. A box at 41 ± 2 starts at 39 and is in; one at 45 ± 1 starts
    // at 44 and is out. Without the sphere only the far plane decides: the box at x = 30 passes
    // although it lies outside the sphere.
    const RangeCase cases[] = {
        { "centre inside the sphere", AABB(Vector3f(0, 0, 30), Vector3f(1, 1, 1)), true, true },
        { "box reaching in", AABB(Vector3f(0, 0, 41), Vector3f(2, 2, 2)), true, true },
        { "beyond the sphere", AABB(Vector3f(0, 0, 45), Vector3f(1, 1, 1)), true, false },
        { "before the shadow far plane", AABB(Vector3f(30, 0, 39), Vector3f(1, 1, 1)), false, true },
        { "straddling the shadow far plane", AABB(Vector3f(0, 0, 40.5f), Vector3f(1, 1, 1)), false, true },
        { "behind the shadow far plane", AABB(Vector3f(0, 0, 42), Vector3f(1, 1, 1)), false, false },
    };
    for (const RangeCase& c : cases)
    {
        // A copy, so that a case changes only the flag and the record from the last cull stays as
        // it was for the next one.
        ShadowCullData data = shadow;
        data.useSphereCulling = c.sphere;
        EXPECT_EQ(IsReceiverInShadowRange(data, c.bounds), c.inRange) << c.what;
    }

    // Close fit: no sphere, and the record keeps zeros.
    quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())].shadowProjection = 0;
    EXPECT_FALSE(CalculateShadowSphere(camera, center, radius));
    Cull(camera);
    EXPECT_FALSE(shadow.useSphereCulling);
    // The earlier cull in this test stored a radius of 32, so a zero here shows that nothing was
    // carried over.
    EXPECT_EQ(shadow.shadowCullRadius, 0.0f);
    EXPECT_EQ(shadow.shadowCullCenter, Vector3f(0, 0, 0));
}

TEST_F(LightCullingTest, TheShadowRecordStartsZeroedAndAligned)
{
    ShadowCullData* data = CreateShadowCullData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
    // Looks at raw bytes rather than fields, so padding has to be zero as well, and a newly added
    // field is covered without changing the test.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    size_t nonZero = 0;
    for (size_t i = 0; i < sizeof(ShadowCullData); ++i)
        nonZero += bytes[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    DestroyShadowCullData(data);
    // Destroying a null record must be accepted.
    DestroyShadowCullData(nullptr);
}

// The test doesn't say which of these lights survive, only that the counts still add up to the
// list's size, that rectangles stay inside the viewport and that index lists stay in order.
TEST_F(LightCullingTest, ExtremeLightsKeepTheListConsistent)
{
    Camera& camera = MakeCamera();
    const float nan = std::nanf("");
    MakeLight("Lost", kLightTypePoint, Vector3f(nan, 0, 10), 2.0f);
    // Squaring this range overflows a float to infinity, so sphere tests have to cope with a
    // radius that has no finite square.
    MakeLight("Huge", kLightTypePoint, Vector3f(0, 0, 10), 1e30f);
    // The half-angle is 90 degrees, whose cosine is practically zero, so the inverse cosine used
    // for the spot's sphere is enormous. At 179.9 degrees the factor is still about 1146.
    MakeLight("Flat", kLightTypeSpot, Vector3f(0, 0, 5), 5.0f).SetSpotAngle(180.0f);
    MakeLight("Wide", kLightTypeSpot, Vector3f(0, 0, -1), 5.0f).SetSpotAngle(179.9f);
    MakeLight("Glare", kLightTypePoint, Vector3f(0, 0, 3), 2.0f).SetColor(ColorRGBAf(1e30f, 1e30f, 1e30f, 1));
    Cull(camera);
    EXPECT_EQ(size_t(lights.directionalCount + lights.onScreenSpotCount + lights.onScreenPointCount +
                     lights.offScreenSpotCount + lights.offScreenPointCount),
        lights.size());
    for (size_t i = 0; i < lights.size(); ++i)
    {
        const Rectf& rect = lights[i].screenRect;
        // Comparisons with NaN are false, so these checks fail for a NaN rectangle too, not just
        // for one outside the viewport.
        EXPECT_GE(rect.x, 0.0f) << i;
        EXPECT_LE(rect.x + rect.width, 1.0f + 1e-5f) << i;
        EXPECT_GE(rect.y, 0.0f) << i;
        EXPECT_LE(rect.y + rect.height, 1.0f + 1e-5f) << i;
    }
    dynamic_array<int> out(kMemTempAlloc);
    CullObjectLights(lights, BoxAt(Vector3f(0, 0, 10), 0.5f), kRendererMesh, 1u, false, false, out);
    // An empty list would pass as well; only the ascending order matters here.
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
}
