// Shadow-map sizes, formats and the memory budget, cascade boundaries and tiles, caster depth keys and
// their order, the culling volumes of lights and the caster test, all without a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/SceneNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    // The size limits stay at 4096 and both capability flags stay on, so the video memory is the
    // one thing that varies between callers. A test that needs a capability absent clears its flag
    // on the returned copy.
    Nerra::GraphicsCaps Caps(float videoMemoryMB)
    {
        Nerra::GraphicsCaps caps;
        caps.videoMemoryMB = videoMemoryMB;
        caps.maxRenderTextureSize = 4096;
        caps.maxCubeMapSize = 4096;
        caps.hasNativeShadowMap = true;
        caps.hasRenderToCubemap = true;
        return caps;
    }

    // One row of the size table: the inputs of the layout calculation, then the expected width and
    // height. Whether the map is a cube isn't listed, because the loop derives it from lightType.
    struct SizeCase
    {
        const char* name;
        int lightType;
        float viewWidth, viewHeight;
        Rectf screenRect;
        int shift;
        int splits;
        float videoMemoryMB;
        int width, height;
    };
}

TEST(ShadowMapLayout, SizesFollowTheLightTypeTheShiftTheCapsAndTheMinimums)
{
    // The rectangle is a fraction of the view, so 0, 0, 1, 1 means the light covers the whole
    // screen and 0.5 by 0.5 covers half of it in each direction.
    const Rectf full(0, 0, 1, 1);
    // Rows differ from a neighbour in few inputs so that a failure points at one rule. With shift
    // 3 the directional 4096 is divided by 8 to 512, while the 8 x 8 view with the same shift
    // stops at the floor of 32. Spot and point maps have a lower floor, 16.
    const SizeCase cases[] = {
        { "directional 1024 x 768", kLightTypeDirectional, 1024, 768, full, 0, 1, 512, 4096, 4096 },
        { "two cascades halve the height", kLightTypeDirectional, 1024, 768, full, 0, 2, 512, 4096, 2048 },
        { "less memory caps at 2048", kLightTypeDirectional, 1024, 768, full, 0, 1, 256, 2048, 2048 },
        { "shift 3", kLightTypeDirectional, 1024, 768, full, 3, 1, 512, 512, 512 },
        { "directional minimum", kLightTypeDirectional, 8, 8, full, 3, 1, 512, 32, 32 },
        { "spot on half the screen", kLightTypeSpot, 1024, 768, Rectf(0, 0, 0.5f, 0.5f), 0, 1, 512, 1024, 1024 },
        { "spot cap", kLightTypeSpot, 1024, 768, full, 0, 1, 512, 2048, 2048 },
        { "spot minimum", kLightTypeSpot, 64, 64, Rectf(0, 0, 0.1f, 0.1f), 3, 1, 512, 16, 16 },
        { "point cap", kLightTypePoint, 1024, 768, full, 0, 1, 512, 1024, 1024 },
        { "point with less memory", kLightTypePoint, 1024, 768, full, 0, 1, 100, 512, 512 },
        { "point minimum", kLightTypePoint, 64, 64, Rectf(0, 0, 0.1f, 0.1f), 3, 1, 512, 16, 16 },
    };
    for (const SizeCase& c : cases)
    {
        const ShadowMapLayout layout = CalculateShadowMapLayout(c.lightType, c.viewWidth, c.viewHeight, c.screenRect,
            c.shift, c.splits, Caps(c.videoMemoryMB));
        EXPECT_TRUE(layout.usable) << c.name;
        EXPECT_EQ(layout.width, c.width) << c.name;
        EXPECT_EQ(layout.height, c.height) << c.name;
        EXPECT_EQ(layout.cube, c.lightType == kLightTypePoint) << c.name;
    }
}

TEST(ShadowMapLayout, FormatsAreTheNativeMapTheDepthTextureOrAColourCube)
{
    // The flags are cleared one after another on the same caps and never set again, so the later
    // expectations run without a native shadow map as well.
    Nerra::GraphicsCaps caps = Caps(512);
    const Rectf full(0, 0, 1, 1);
    // Format 3 is the native map, 1 the depth texture used without it, and 0 the colour cube of a
    // point light.
    EXPECT_EQ(CalculateShadowMapLayout(kLightTypeSpot, 100, 100, full, 0, 1, caps).format, 3);
    caps.hasNativeShadowMap = false;
    EXPECT_EQ(CalculateShadowMapLayout(kLightTypeSpot, 100, 100, full, 0, 1, caps).format, 1);
    EXPECT_EQ(CalculateShadowMapLayout(kLightTypePoint, 100, 100, full, 0, 1, caps).format, 0);
    caps.hasRenderToCubemap = false;
    // Losing cube rendering rules out the point light alone; the spot light with the same caps
    // keeps a usable map.
    EXPECT_FALSE(CalculateShadowMapLayout(kLightTypePoint, 100, 100, full, 0, 1, caps).usable);
    EXPECT_TRUE(CalculateShadowMapLayout(kLightTypeSpot, 100, 100, full, 0, 1, caps).usable);
}

TEST(ShadowMapLayout, TheBudgetHalvesTheMapAndNoMemoryLeavesNoShadow)
{
    // The layout is filled in by hand so that the budget is tested apart from the size
    // calculation.
    ShadowMapLayout layout;
    layout.width = layout.height = 4096;
    layout.format = 3;
    EXPECT_TRUE(FitShadowMapInBudget(layout, 512.0f, 0, 0));
    EXPECT_EQ(layout.width, 4096);
    // Memory mostly taken: 0.3 of what is left is below the 4096 map's size.
    EXPECT_TRUE(FitShadowMapInBudget(layout, 512.0f, 0, int64_t(480) * 1024 * 1024));
    // 512 MB less the 480 MB taken leaves 32 MB, and 0.3 of that is 9.6 MB. A 4096 x 4096 map
    // needs 16 MB even at one byte a texel, so it can't stay at that size.
    EXPECT_LT(layout.width, 4096);
    EXPECT_EQ(layout.width, layout.height);
    // The fit changes the layout in place, so the size has to be put back before the next call.
    layout.width = layout.height = 4096;
    // With no memory the halving runs until the map is under 5 pixels and the call then fails. The
    // layout is left at that tiny size, so a caller has to look at the result and not at the width
    // alone.
    EXPECT_FALSE(FitShadowMapInBudget(layout, 0.0f, 0, 0));
    EXPECT_LT(layout.width, 5);
}

TEST(ShadowCascadeSplits, FourAndTwoCascadesBeginWhereTheFractionsSayAndTheRestContinue)
{
    // Four cascades need five entries: entry i is where cascade i begins and the last one is where
    // the final cascade ends. The range is 149.7 long, and shares of 1/15, 3/15 and 7/15 give 0.3
    // + 9.98 = 10.28, 0.3 + 29.94 = 30.24 and 0.3 + 69.86 = 70.16.
    float distances[5] = {}, fractions[5] = {};
    CalculateShadowSplitDistances(0.3f, 150.0f, 4, distances, fractions);
    const float expected[5] = { 0.3f, 10.28f, 30.24f, 70.16f, 150.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(distances[i], expected[i], 1e-3f) << i;
    EXPECT_FLOAT_EQ(fractions[1], 1.0f / 15.0f);
    EXPECT_FLOAT_EQ(fractions[4], 1.0f);

    // The -1 entries are markers: a distance never takes that value here, so an entry that still
    // holds it was not written.
    float two[5] = { -1, -1, -1, -1, -1 }, twoFractions[5] = {};
    CalculateShadowSplitDistances(0.3f, 150.0f, 2, two, twoFractions);
    // Two cascades split at a third of the range: 0.3 + 49.9 = 50.2.
    EXPECT_NEAR(two[1], 0.3f + 149.7f / 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(two[2], 150.0f);
    EXPECT_EQ(two[3], -1.0f) << "entries past the count are left to the caller";
}

TEST(ShadowCascadeSplits, TilesSplitTheMapAndASingleCascadeKeepsAOnePixelBorder)
{
    // The integers are the tile's viewport in pixels; the floats are the scale and offset that
    // take coordinates of the whole map into the tile.
    struct TileCase
    {
        int cascade, count, width, height;
        int x, y, w, h;
        float scaleX, scaleY, offsetX, offsetY;
    };
    // Two cascades lie side by side along the width, four fill a 2 x 2 grid row by row, so cascade
    // 2 starts the second row at y = 2048 with an offset of 2048 / 4096 = 0.5. The single
    // cascade's border narrows its viewport to 1022 pixels but leaves its matrix at the identity.
    const TileCase cases[] = {
        { 0, 1, 1024, 1024, 1, 1, 1022, 1022, 1, 1, 0, 0 },
        { 0, 2, 4096, 2048, 0, 0, 2048, 2048, 0.5f, 1, 0, 0 },
        { 1, 2, 4096, 2048, 2048, 0, 2048, 2048, 0.5f, 1, 0.5f, 0 },
        { 0, 4, 4096, 4096, 0, 0, 2048, 2048, 0.5f, 0.5f, 0, 0 },
        { 1, 4, 4096, 4096, 2048, 0, 2048, 2048, 0.5f, 0.5f, 0.5f, 0 },
        { 2, 4, 4096, 4096, 0, 2048, 2048, 2048, 0.5f, 0.5f, 0, 0.5f },
        { 3, 4, 4096, 4096, 2048, 2048, 2048, 2048, 0.5f, 0.5f, 0.5f, 0.5f },
    };
    for (const TileCase& c : cases)
    {
        const ShadowCascadeTile tile = CalculateShadowCascadeTile(c.cascade, c.count, c.width, c.height);
        EXPECT_EQ(tile.x, c.x) << c.count << "/" << c.cascade;
        EXPECT_EQ(tile.y, c.y) << c.count << "/" << c.cascade;
        EXPECT_EQ(tile.width, c.w) << c.count << "/" << c.cascade;
        EXPECT_EQ(tile.height, c.h) << c.count << "/" << c.cascade;
        // Get takes the row first: the scales sit on the diagonal and the offsets in column 3.
        EXPECT_FLOAT_EQ(tile.matrix.Get(0, 0), c.scaleX);
        EXPECT_FLOAT_EQ(tile.matrix.Get(1, 1), c.scaleY);
        EXPECT_FLOAT_EQ(tile.matrix.Get(0, 3), c.offsetX);
        EXPECT_FLOAT_EQ(tile.matrix.Get(1, 3), c.offsetY);
    }
}

TEST(ShadowCasterKeys, DepthIsQuantisedIntoFourteenBitsBelowTheMeshAndTransformType)
{
    EXPECT_EQ(QuantizeShadowCasterDepth(2.0f, 1.0f), 16383u) << "beyond the far plane";
    // Both arguments are negative, so their product and quotient are +0.5, which would give 8191
    // below. The expected 0 therefore needs the sign of the second argument to be tested on its
    // own.
    EXPECT_EQ(QuantizeShadowCasterDepth(-0.5f, -1.0f), 0u) << "behind the camera";
    EXPECT_EQ(QuantizeShadowCasterDepth(-3.0f, 1.0f), 0u) << "before the near plane";
    // 0.5 * 16383 is 8191.5, and the fraction is dropped.
    EXPECT_EQ(QuantizeShadowCasterDepth(0.5f, 1.0f), 8191u);
    EXPECT_EQ(QuantizeShadowCasterDepth(1.0f, 1.0f), 16383u);
    // The fields pack to 0x12340000 + (2 << 14) + 100 = 0x12348064. With the depth in the lowest
    // bits, it orders casters just within the same mesh and transform type.
    const uint32_t key = MakeShadowCasterSortKey(0x1234, 2, 100);
    EXPECT_EQ(key >> 16, 0x1234u);
    EXPECT_EQ((key >> 14) & 3u, 2u);
    EXPECT_EQ(key & 0x3FFFu, 100u);
}

TEST(ShadowCasterKeys, KeysSortByMaterialThenMeshTransformAndDepth)
{
    // The fixed seed gives the same keys in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<ShadowCasterSortKey> keys(300);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = { uint32_t(random()), uint32_t(random() % 4), int(i), int(i) };
    SortShadowCasterKeys(keys.data(), int(keys.size()));
    for (size_t i = 1; i < keys.size(); ++i)
    {
        const ShadowCasterSortKey& a = keys[i - 1];
        const ShadowCasterSortKey& b = keys[i];
        // Checking neighbours is enough because the order is transitive. Equal pairs pass, so
        // nothing is asked about the order of identical keys.
        EXPECT_TRUE(a.materialKey < b.materialKey || (a.materialKey == b.materialKey && a.sortKey <= b.sortKey)) << i;
    }
}

namespace
{
    // A camera at the origin looking along -z (GL view space is world space): 90 degrees, near 1, far 10.
    struct Frustum
    {
        // The steps depend on each other: the inverse and the six planes are both taken from
        // worldToClip. With no view matrix in between, the projection alone goes from world to
        // clip space.
        Frustum()
        {
            Matrix4x4f projection;
            projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
            worldToClip = projection;
            worldToClip.Invert(clipToWorld);
            ExtractProjectionPlanes(worldToClip, planes);
        }
        Matrix4x4f worldToClip, clipToWorld;
        Plane planes[6];
    };

    // Builds the volume of a point-like light for the given frustum with no plane skipped. The
    // camera position passed in is the origin, which has to match the frustum's own.
    ShadowCasterCullVolume LocalVolume(const Frustum& frustum, const Vector3f& light)
    {
        const bool skip[6] = {};
        ShadowCasterCullVolume volume;
        CalculateShadowCasterCullPlanes(frustum.planes, frustum.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f,
            kShadowCullLightLocal, light, skip, volume);
        return volume;
    }
}

TEST(ShadowCasterCullVolume, LightsOnBehindAndInsideThePlanesMakeTheVolumesTheyShould)
{
    const Frustum frustum;
    // The first extracted plane is the left one, and its normal points into the view, so
    // subtracting the normal moves a point outside.
    const Plane& left = frustum.planes[0];
    // A point on the left plane at depth 5, and points moved off it along its normal.
    const Vector3f onLeft(-5, 0, -5);
    // At 90 degrees the side planes run at 45 degrees, so at depth 5 the left one passes x = -5.
    // The cases below are offsets from this point and would mean nothing if it were off the plane.
    ASSERT_NEAR(left.GetDistanceToPoint(onLeft), 0.0f, 1e-4f);
    struct Case
    {
        const char* name;
        Vector3f light;
        int planes;
        bool leftKeptThroughLight;
    };
    // The outside count of 9 is the five planes that remain plus one for each of the four edges
    // the left plane shares with the top, bottom, near and far planes.
    const Case cases[] = {
        // Inside: all six planes, no edges (every plane faces the light).
        { "inside", Vector3f(0, 0, -5), 6, false },
        // 0.005 behind the left plane: the plane moves onto the light and makes no edge.
        { "0.005 behind a plane", onLeft - left.normal * 0.005f, 6, true },
        // On the plane: kept, no edge through it.
        { "on a plane", onLeft, 6, true },
        // Well outside the left plane: the left plane leaves and the edges round it join.
        { "outside", onLeft - left.normal * 2.0f, 9, false },
    };
    for (const Case& c : cases)
    {
        const ShadowCasterCullVolume volume = LocalVolume(frustum, c.light);
        EXPECT_EQ(volume.planeCount, c.planes) << c.name;
        EXPECT_LE(volume.planeCount, ShadowCasterCullVolume::kMaxPlanes) << c.name;
        // The flag is false for the inside light too: there the left plane is kept, but it lies
        // about 3.5 from the light and must not be moved onto it.
        if (c.leftKeptThroughLight)
        {
            EXPECT_NEAR(volume.planes[0].GetDistanceToPoint(c.light), 0.0f, 1e-4f) << c.name;
        }
        // The light has to be within its own volume; a plane with the light behind it could cut
        // off casters between the light and the view.
        for (int i = 0; i < volume.planeCount; ++i)
            EXPECT_GE(volume.planes[i].GetDistanceToPoint(c.light), -1e-3f) << c.name << " plane " << i;
    }
}

TEST(ShadowCasterCullVolume, ADirectionalLightKeepsThePlanesFacingItAndEdgesAlongItsSilhouette)
{
    const Frustum frustum;
    const bool skip[6] = {};
    ShadowCasterCullVolume volume;
    // Shining down: the bottom plane faces the light, the top does not.
    CalculateShadowCasterCullPlanes(frustum.planes, frustum.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f,
        kShadowCullLightDirectional, Vector3f(0, -1, 0), skip, volume);
    EXPECT_GT(volume.planeCount, 1);
    EXPECT_LE(volume.planeCount, ShadowCasterCullVolume::kMaxPlanes);
    // A caster high above the view still throws into it; one below the view's floor does not.
    const Vector3f above(0, 50, -5), below(0, -20, -5);
    // A point is inside when no plane has it on the negative side, so one failing plane is enough
    // to clear the flag. At depth 5 the view's floor is at y = -5, which puts the lower point 15
    // beneath it.
    bool aboveInside = true, belowInside = true;
    for (int i = 0; i < volume.planeCount; ++i)
    {
        aboveInside &= volume.planes[i].GetDistanceToPoint(above) >= 0.0f;
        belowInside &= volume.planes[i].GetDistanceToPoint(below) >= 0.0f;
    }
    EXPECT_TRUE(aboveInside);
    EXPECT_FALSE(belowInside);
}

namespace
{
    // A renderer that only answers the caster test's questions.
    class CasterStub : public BaseRenderer
    {
    public:
        CasterStub() : BaseRenderer(kRendererMesh) {}
        void UpdateTransformInfo() override {}
        // Layer 3 matches node.layer, the 1u << 3 masks and the layerCullDistances entry used in
        // the test below.
        int GetLayer() const override { return 3; }
        int GetMaterialCount() const override { return 0; }
        PPtr<Nerra::Material> GetMaterial(int) const override { return PPtr<Nerra::Material>(); }
        void Render(int, const Nerra::ChannelBindings&) override {}
    };
}

TEST(ShadowCasterTest, CastingLightmapsLayersAndLayerDistancesDecideInOrder)
{
    ShadowCullData data{};
    data.cameraPosition = Vector3f(0, 0, 0);
    data.baseFarDistance = 0.0f;
    // The far plane faces back towards the camera, which looks along +z here.
    data.shadowCullPlanes[5].normal = Vector3f(0, 0, -1);
    // With the camera at the origin this puts the layer's far plane at z = 10: the box from 8.5 to
    // 9.5 is in front of it, and the box from 11.5 to 12.5 is wholly behind.
    data.layerCullDistances[3] = 10.0f;
    CasterStub renderer;
    SceneNode node;
    node.renderer = &renderer;
    node.layer = 3;
    const AABB nearBox(Vector3f(0, 0, 9), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB farBox(Vector3f(0, 0, 12), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB atDistance(Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f));
    // The two contexts share the data and the mask and differ in the flag that excludes
    // lightmapped casters. Both point at data, so the changes made to it below reach them.
    const ShadowCasterCullContext context{ &data, false, 1u << 3 };
    const ShadowCasterCullContext excluding{ &data, true, 1u << 3 };

    EXPECT_TRUE(IsShadowCasterVisible(context, node, nearBox));
    EXPECT_FALSE(IsShadowCasterVisible(context, node, farBox)) << "behind the layer's far plane";
    EXPECT_FALSE(IsShadowCasterVisible(ShadowCasterCullContext{ &data, false, 1u << 4 }, node, nearBox))
        << "layer outside the mask";
    // From here the centre's distance to the camera is compared instead of the plane: 10 against
    // 10 passes and 12 against 10 fails.
    data.layerCullSpherical = true;
    EXPECT_TRUE(IsShadowCasterVisible(context, node, atDistance)) << "a centre exactly at the distance is accepted";
    EXPECT_FALSE(IsShadowCasterVisible(context, node, farBox));
    data.layerCullDistances[3] = 0.0f;
    EXPECT_TRUE(IsShadowCasterVisible(context, node, farBox)) << "a distance of 0 never rejects";

    // The layer distance is 0 by now, so the rejection that follows can come from the lightmap
    // alone.
    renderer.SetLightmapIndex(2);
    EXPECT_TRUE(IsShadowCasterVisible(context, node, nearBox));
    EXPECT_FALSE(IsShadowCasterVisible(excluding, node, nearBox)) << "lightmapped, excluded";
    renderer.SetCastShadows(false);
    EXPECT_FALSE(IsShadowCasterVisible(context, node, nearBox));
}

