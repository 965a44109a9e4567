// The particle renderer's work on the CPU: the vertices of each quad mode, the context's constants, the
// depth and age sort, the stored form, and the box the renderer takes from its systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleQuads.h"
#include "Runtime/ParticleSystem/ParticleRenderData.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestSupport.h"

namespace
{
    const float kPi = 3.14159265f;

    // The view matrix of an unrotated camera at the origin: world z flipped.
    Matrix4x4f FlipView()
    {
        Matrix4x4f view;
        // A particle at world z 10 lands at view z -10, which is the z in the corner expectations
        // of the tests that use this matrix.
        view.SetScale(Vector3f(1, 1, -1));
        return view;
    }

    // Entry i of colors, sizes and frames belongs to particle i of buffer, and Add grows them
    // together. Generate points data at these vectors, so data borrows their memory.
    struct QuadFixture
    {
        ParticleBuffer buffer;
        std::vector<ColorRGBA32> colors;
        std::vector<float> sizes;
        std::vector<float> frames;
        ParticleRenderData data;
        // Generate returns a pointer into this vector. The next call overwrites the contents, so
        // tests take the pointer again after each call.
        std::vector<ParticleVertex> vertices;

        void Add(const Vector3f& position, float size, float rotation = 0.0f, const Vector3f& velocity = Vector3f(0, 0, 0))
        {
            // The count before the resize is the index of the new last slot. axisOfRotation is not
            // written here; a test that switches it on fills it itself.
            const size_t i = buffer.GetParticleCount();
            buffer.Resize(i + 1);
            buffer.position[i] = position;
            buffer.velocity[i] = velocity;
            buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
            buffer.rotation[i] = rotation;
            buffer.size[i] = size;
            buffer.color[i] = ColorRGBA32(10, 20, 30, 40);
            buffer.randomSeed[i] = 1;
            // Both lifetime itself and startLifetime - lifetime are 1, which gives the age keys in
            // the sort test the magnitude 1 * 40000.
            buffer.lifetime[i] = 1.0f;
            buffer.startLifetime[i] = 2.0f;
            colors.push_back(buffer.color[i]);
            sizes.push_back(size);
            frames.push_back(0.0f);
        }
        // Sets up the context, inverts the view matrix and writes four vertices per particle.
        // frames reaches the generator only when withFrames is set, and tilesX and tilesY matter
        // to the sheet test alone.
        const ParticleVertex* Generate(const ParticleRendererSettings& settings, const ParticleCameraInfo& camera,
            int tilesX = 1, int tilesY = 1, bool withFrames = false, const Matrix4x4f& view = FlipView())
        {
            data.colors = colors.data();
            data.sizes = sizes.data();
            data.frames = withFrames ? frames.data() : nullptr;
            data.capacity = colors.size();
            ParticleRenderContext context;
            SetupParticleRenderContext(context, view, camera, settings, tilesX, tilesY, withFrames);
            Matrix4x4f cameraToWorld;
            view.InvertAffine(cameraToWorld);
            // Value-initialised vertices make untouched output visible: the unknown-mode test
            // expects to find these zeros again.
            vertices.assign(4 * buffer.GetParticleCount(), ParticleVertex());
            GenerateParticleQuads(context, settings, view, cameraToWorld, buffer, data, vertices.data(), 0,
                buffer.GetParticleCount(), settings.renderMode);
            data.frames = nullptr;
            return vertices.data();
        }
        // The body runs before the members are destroyed, so data's own destruction meets a null
        // frames pointer and not memory that belongs to the vector.
        ~QuadFixture() { data.frames = nullptr; }
    };

    // The default limit of 100 is too large to matter here: at depth 10 it allows 100 * 20 * 10 /
    // 100 = 200 units. Fields not set keep their defaults, and tests rely on some of them, such as
    // a normal direction of 1.
    ParticleRendererSettings Settings(int mode, float maxSize = 100.0f)
    {
        ParticleRendererSettings settings;
        settings.renderMode = mode;
        settings.maxParticleSize = maxSize;
        return settings;
    }

    // The far plane is 20 units wide at distance 100, so the view is 20 * d / 100 wide at depth d:
    // 2 units at depth 10.
    ParticleCameraInfo PerspectiveCamera() { return { Vector3f(0, 0, 0), 20.0f, 100.0f, false }; }

    void ExpectNear(const Vector3f& a, const Vector3f& b, const char* what, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(a.x, b.x, tolerance) << what;
        EXPECT_NEAR(a.y, b.y, tolerance) << what;
        EXPECT_NEAR(a.z, b.z, tolerance) << what;
    }
}

// Each offset is the sum of the fields before it: 12 bytes of position, 12 of normal, 4 of colour,
// 8 of uv. Four tangent floats from byte 36 end at 52.
TEST(ParticleQuads, TheVertexIsFiftyTwoBytesInChannelOrder)
{
    EXPECT_EQ(offsetof(ParticleVertex, normal), 12u);
    EXPECT_EQ(offsetof(ParticleVertex, color), 24u);
    EXPECT_EQ(offsetof(ParticleVertex, uv), 28u);
    EXPECT_EQ(offsetof(ParticleVertex, tangent), 36u);
    EXPECT_EQ(kParticleVertexChannels, 0x2Fu);
}

TEST(ParticleQuads, ABillboardsCornersTurnClockwiseWithItsRotation)
{
    QuadFixture f;
    f.Add(Vector3f(0, 0, 10), 2.0f);
    f.Add(Vector3f(0, 0, 10), 2.0f, kPi / 2);
    const ParticleVertex* v = f.Generate(Settings(kParticleBillboard), PerspectiveCamera());
    // Size 2 means 1 unit to each side of the centre. The order is top left, top right, bottom
    // right, bottom left, and the other quad tests index vertices by it.
    const Vector3f corners[4] = { { -1, 1, -10 }, { 1, 1, -10 }, { 1, -1, -10 }, { -1, -1, -10 } };
    const Vector2f uvs[4] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } };
    for (int j = 0; j < 4; ++j)
    {
        ExpectNear(v[j].position, corners[j], "corner");
        EXPECT_EQ(v[j].uv.x, uvs[j].x);
        EXPECT_EQ(v[j].uv.y, uvs[j].y);
        EXPECT_EQ(v[j].color.GetUInt32(), ColorRGBA32(10, 20, 30, 40).GetUInt32());
        // Normal direction 1: towards the camera in world orientation.
        ExpectNear(v[j].normal, Vector3f(0, 0, -1), "normal");
    }
    // Vertices 4 to 7 belong to the second particle. Its top left corner (-1, 1) has moved to the
    // top right (1, 1), and the top right one to the bottom right.
    ExpectNear(v[4].position, Vector3f(1, 1, -10), "vertex 0 after a quarter turn");
    ExpectNear(v[5].position, Vector3f(1, -1, -10), "vertex 1 after a quarter turn");
}

TEST(ParticleQuads, TheSizeLimitFollowsDepthForPerspectiveAndIsFixedForOrthographicCameras)
{
    QuadFixture f;
    f.Add(Vector3f(0, 0, 10), 5.0f);
    f.Add(Vector3f(0, 0, 40), 5.0f);
    // Both particles ask for size 5, so the widths measured below are the limit and not the
    // particle's own size.
    const ParticleVertex* v = f.Generate(Settings(kParticleBillboard, 0.5f), PerspectiveCamera());
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 1.0f, 1e-5f) << "0.5 * 20 * 10 / 100";
    EXPECT_NEAR(v[5].position.x - v[4].position.x, 4.0f, 1e-5f) << "0.5 * 20 * 40 / 100";
    ParticleCameraInfo ortho = PerspectiveCamera();
    ortho.orthographic = true;
    // The limit is now 0.5 * 6 = 3 with no depth in it, so the particles at 10 and 40 get the same
    // width.
    ortho.farPlaneWorldWidth = 6.0f;
    v = f.Generate(Settings(kParticleBillboard, 0.5f), ortho);
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(v[5].position.x - v[4].position.x, 3.0f, 1e-5f);
    // A repaired max size of 0 collapses every quad.
    v = f.Generate(Settings(kParticleBillboard, 0.0f), PerspectiveCamera());
    // Vertices 0 and 2 are opposite corners; when they coincide, the quad has neither width nor
    // height.
    ExpectNear(v[0].position, v[2].position, "collapsed");
}

TEST(ParticleQuads, SheetTilesGiveTheCornerUvsOfTheTileAndTheNextOneWithTheBlend)
{
    QuadFixture f;
    f.Add(Vector3f(0, 0, 10), 2.0f);
    f.Add(Vector3f(0, 0, 10), 2.0f);
    // With 4 * 2 = 8 tiles, 0.3 * 8 = 2.4 selects tile 2 with blend 0.4, and 7.5 / 8 * 8 = 7.5
    // selects tile 7 with blend 0.5.
    f.frames = { 0.3f, 7.5f / 8.0f };
    const ParticleVertex* v = f.Generate(Settings(kParticleBillboard), PerspectiveCamera(), 4, 2, true);
    // Tile 2 is column 2 of the top row: u runs from 0.5 to 0.75 and v from 0.5 to 1. Vertex 3 is
    // its bottom left corner; tangent.xy holds the same corner of tile 3 and tangent.z the blend.
    EXPECT_FLOAT_EQ(v[3].uv.x, 0.5f);
    EXPECT_FLOAT_EQ(v[3].uv.y, 0.5f);
    EXPECT_FLOAT_EQ(v[3].tangent.x, 0.75f);
    EXPECT_FLOAT_EQ(v[3].tangent.y, 0.5f);
    EXPECT_NEAR(v[3].tangent.z, 0.4f, 1e-6f);
    EXPECT_EQ(v[3].tangent.w, 0.0f);
    EXPECT_FLOAT_EQ(v[1].tangent.x, 1.0f) << "vertex 1: the next tile's top right";
    EXPECT_FLOAT_EQ(v[1].tangent.y, 1.0f);
    // Tile 7 and the next one, tile 8, a row below the sheet.
    EXPECT_FLOAT_EQ(v[7].uv.x, 0.75f);
    EXPECT_FLOAT_EQ(v[7].uv.y, 0.0f);
    EXPECT_FLOAT_EQ(v[7].tangent.x, 0.0f);
    // Tile 8 would be column 0 of row 2, whose bottom edge is 1 - 3 * 0.5 = -0.5. The value is
    // neither wrapped nor clamped.
    EXPECT_FLOAT_EQ(v[7].tangent.y, -0.5f);
    EXPECT_FLOAT_EQ(v[7].tangent.z, 0.5f);
}

TEST(ParticleQuads, NormalsBlendFromTheCornersToTheCameraWithTheNormalDirection)
{
    QuadFixture f;
    f.Add(Vector3f(0, 0, 10), 2.0f);
    ParticleRendererSettings settings = Settings(kParticleBillboard);
    settings.normalDirection = 0.0f;
    const ParticleVertex* v = f.Generate(settings, PerspectiveCamera());
    // The x and y parts of a unit vector along the diagonal, which is where a corner lies as seen
    // from the centre.
    const float r = std::sqrt(0.5f);
    ExpectNear(v[0].normal, Vector3f(-r, r, 0), "vertex 0 outwards", 1e-6f);
    ExpectNear(v[2].normal, Vector3f(r, -r, 0), "vertex 2 outwards", 1e-6f);
    settings.normalDirection = 0.5f;
    v = f.Generate(settings, PerspectiveCamera());
    // Halfway between (r, r, 0) and (0, 0, -1) is a vector of length 0.707. A length of 1 shows
    // that the blend is normalised again, which turns z from -0.5 into -r.
    EXPECT_NEAR(Magnitude(v[1].normal), 1.0f, 1e-5f);
    EXPECT_NEAR(v[1].normal.z, -r, 1e-5f);
}

TEST(ParticleQuads, StretchedQuadsTrailBehindTheMotionAndCollapseAtRest)
{
    QuadFixture f;
    f.Add(Vector3f(0, 0, 10), 1.0f, 0.0f, Vector3f(3, 0, 0));
    f.Add(Vector3f(0, 0, 10), 1.0f);
    // The particle's position is the head. The tail lies length scale 2 * size 1 = 2 units against
    // the velocity, and the speed of 3 adds nothing to it. The size also gives the width, half a
    // unit to each side.
    const ParticleVertex* v = f.Generate(Settings(kParticleStretch), PerspectiveCamera());
    ExpectNear(v[0].position, Vector3f(0, -0.5f, -10), "head");
    ExpectNear(v[1].position, Vector3f(-2, -0.5f, -10), "tail, 2 units behind");
    ExpectNear(v[2].position, Vector3f(-2, 0.5f, -10), "tail, other side");
    ExpectNear(v[3].position, Vector3f(0, 0.5f, -10), "head, other side");
    // At rest: a segment of length size through the centre.
    ExpectNear(v[4].position, Vector3f(0.5f, 0, -10), "rest 0");
    // Vertices 4 and 5 share one end of the segment, so the quad has length but no area.
    ExpectNear(v[5].position, Vector3f(0.5f, 0, -10), "rest 1");
    ExpectNear(v[6].position, Vector3f(-0.5f, 0, -10), "rest 2");
    // A camera moving with the particle and fully subtracted: at rest too.
    ParticleRendererSettings settings = Settings(kParticleStretch);
    // The camera's velocity is subtracted in full, 3 - 3 = 0, so the moving particle takes the
    // shape of the resting one.
    settings.cameraVelocityScale = 1.0f;
    ParticleCameraInfo moving = PerspectiveCamera();
    moving.velocity = Vector3f(3, 0, 0);
    v = f.Generate(settings, moving);
    ExpectNear(v[1].position, Vector3f(0.5f, 0, -10), "moving with the camera");
}

TEST(ParticleQuads, AxisBillboardsLieInTheGroundPlaneOrStandAlongTheUpAxis)
{
    QuadFixture f;
    f.Add(Vector3f(0, 0, 0), 2.0f);
    // From above: view = flip z of the camera turned down about x.
    Matrix4x4f cameraToWorld;
    // The quaternion is a quarter turn about x, which points the camera's forward axis straight
    // down from a height of 10.
    cameraToWorld.SetTR(Vector3f(0, 10, 0), Quaternionf(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)));
    Matrix4x4f worldToCamera;
    cameraToWorld.InvertAffine(worldToCamera);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    // The flip comes after the world-to-camera step, so it negates z in camera space, as FlipView
    // does for the unrotated camera.
    const Matrix4x4f view = flip * worldToCamera;
    const ParticleVertex* v = f.Generate(Settings(kParticleHorizontalBillboard), PerspectiveCamera(), 1, 1, false, view);
    // The size is the diagonal for these modes: a square with half side r has a diagonal of 2 * r
    // * sqrt(2) = 2.
    const float r = std::sqrt(0.5f);
    const Vector3f world[4] = { { -r, 0, r }, { r, 0, r }, { r, 0, -r }, { -r, 0, -r } };
    // Negating z undoes the flip, and cameraToWorld then takes the vertex back to world space,
    // where the expected corners are easy to state.
    for (int j = 0; j < 4; ++j)
        ExpectNear(cameraToWorld.MultiplyPoint3(Vector3f(v[j].position.x, v[j].position.y, -v[j].position.z)), world[j],
            "on the ground", 1e-4f);
    // The sheet faces up.
    ExpectNear(v[0].normal, Vector3f(0, 1, 0), "up", 1e-5f);

    // A fixture of its own, because f still holds the particle on the ground and Generate would
    // write that one first.
    QuadFixture g;
    g.Add(Vector3f(0, 0, 10), 2.0f);
    v = g.Generate(Settings(kParticleVerticalBillboard), PerspectiveCamera());
    ExpectNear(v[0].position, Vector3f(-r, r, -10), "upright 0");
    ExpectNear(v[1].position, Vector3f(r, r, -10), "upright 1");
    ExpectNear(v[0].normal, Vector3f(0, 0, -1), "facing the camera");
}

TEST(ParticleQuads, AnUnknownModeWritesNothing)
{
    QuadFixture f;
    f.Add(Vector3f(0, 0, 10), 2.0f);
    const ParticleVertex* v = f.Generate(Settings(7), PerspectiveCamera());
    // These are the zeros that Generate put there before calling the generator.
    EXPECT_EQ(v[0].position, Vector3f(0, 0, 0));
    EXPECT_EQ(v[3].uv.y, 0.0f);
}

TEST(ParticleSort, KeysAreScaledDepthsOrAges)
{
    QuadFixture f;
    f.Add(Vector3f(0, 0, 5), 1.0f);
    f.Add(Vector3f(100, 0, 1), 1.0f);
    ParticleSortKey keys[2];
    Matrix4x4f view = FlipView();
    // If the translation counted, depth 5 would give (50 - 5) * 40000 = 1800000 and not the
    // expected -200000.
    view.Get(2, 3) = 50.0f;  // a translation the key leaves out
    ASSERT_EQ(ComputeParticleSortKeys(keys, view, f.buffer, kParticleSortByDistance), 2u);
    // The key is view z times 40000, here -5 * 40000. The x of 100 on the second particle has no
    // effect. Farther particles get smaller keys, so ascending order is far to near.
    EXPECT_EQ(keys[0].key, -200000);
    EXPECT_EQ(keys[1].key, -40000);
    EXPECT_EQ(keys[1].index, 1);
    ComputeParticleSortKeys(keys, view, f.buffer, kParticleOldestInFront);
    EXPECT_EQ(keys[0].key, 40000);
    ComputeParticleSortKeys(keys, view, f.buffer, kParticleYoungestInFront);
    EXPECT_EQ(keys[0].key, -40000);
    // Far beyond the key range: the extreme key, not an undefined conversion.
    f.buffer.position[0] = Vector3f(0, 0, 1e9f);
    // A NaN depth has no place in the order and gets key 0. The 1e9 depth would scale to -4e13,
    // far below the 32-bit range, and is held at its lower end.
    f.buffer.position[1] = Vector3f(0, 0, std::nanf(""));
    ComputeParticleSortKeys(keys, view, f.buffer, kParticleSortByDistance);
    EXPECT_EQ(keys[0].key, INT32_MIN);
    EXPECT_EQ(keys[1].key, 0);
}

TEST(ParticleSort, TheKeySortMatchesAnOrderedSortOnEveryShape)
{
    std::mt19937 random(12);
    // The sizes include empty and single-element input and the neighbours 16/17 and 248/249, so
    // the sort is run on both sides of those two lengths.
    for (size_t n : { 0u, 1u, 2u, 16u, 17u, 248u, 249u, 5000u })
    {
        for (int shape = 0; shape < 4; ++shape)
        {
            std::vector<ParticleSortKey> keys(n);
            for (size_t i = 0; i < n; ++i)
            {
                // The four shapes are random keys over a wide range, ascending, descending, and
                // many duplicates from just three values.
                const int32_t value = shape == 0 ? int32_t(random() % 100000) - 50000
                                    : shape == 1 ? int32_t(i)
                                    : shape == 2 ? -int32_t(i)
                                                 : int32_t(random() % 3);
                keys[i] = { int32_t(i), value };
            }
            std::vector<ParticleSortKey> expected = keys;
            std::stable_sort(expected.begin(), expected.end(),
                [](const ParticleSortKey& a, const ParticleSortKey& b) { return a.key < b.key; });
            // Equal keys may come out in another order than stable_sort gives them, so the loop
            // compares keys alone and checks the indices separately.
            SortParticleKeys(keys.data(), keys.size());
            std::vector<int> seen(n, 0);
            for (size_t i = 0; i < n; ++i)
            {
                ASSERT_EQ(keys[i].key, expected[i].key) << n << " " << shape << " at " << i;
                // Counting each index shows that none was lost or doubled, which matching keys
                // alone would not reveal among duplicates.
                ++seen[size_t(keys[i].index)];
            }
            EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int c) { return c == 1; })) << "a permutation";
        }
    }
}

TEST(ParticleSort, SortingPermutesEveryArrayAndTheRenderDataTogether)
{
    for (size_t n : { 3u, 300u })
    {
        QuadFixture f;
        f.buffer.SetUsesAxisOfRotation();
        std::mt19937 random(5);
        for (size_t i = 0; i < n; ++i)
        {
            // x and size both carry the particle's original index. After the sort x tells which
            // particle sits in a slot, and the other arrays must agree with it.
            f.Add(Vector3f(float(i), 0, float(random() % 1000) * 0.01f), float(i));
            f.buffer.axisOfRotation[i] = Vector3f(float(i), 0, 0);
            f.buffer.color[i] = ColorRGBA32(uint8_t(i), 0, 0, 0);
            // Add copied the colour before this loop changed it in the buffer, so the render copy
            // has to be written again.
            f.colors[i] = f.buffer.color[i];
            f.frames[i] = float(i);
        }
        // The pointers are taken once the loop is done, because a push_back inside Add can move
        // the vectors.
        f.data.colors = f.colors.data();
        f.data.sizes = f.sizes.data();
        f.data.frames = f.frames.data();
        SortParticles(FlipView(), f.buffer, kParticleSortByDistance, &f.data, true);
        f.data.frames = nullptr;
        for (size_t i = 0; i < n; ++i)
        {
            const float original = f.buffer.position[i].x;
            if (i > 0)
            {
                // A key step is 1 / 40000 = 0.000025 units of depth. Particles closer together
                // than that can share a key and keep either order, so the comparison allows a
                // small slack.
                EXPECT_LE(-f.buffer.position[i - 1].z, -f.buffer.position[i].z + 1e-4f) << "far first";
            }
            EXPECT_EQ(f.buffer.axisOfRotation[i].x, original);
            EXPECT_EQ(f.buffer.size[i], original);
            EXPECT_EQ(f.buffer.color[i].r, uint8_t(original));
            EXPECT_EQ(f.colors[i].r, uint8_t(original));
            EXPECT_EQ(f.sizes[i], original);
            EXPECT_EQ(f.frames[i], original);
        }
    }
}

namespace
{
    class ParticleRendererObjectTest : public ParticleTest::SystemTest
    {
    };
}

TEST_F(ParticleRendererObjectTest, TheStoredFormReadsBackAsWrittenAndIsRepairedOnCheck)
{
    ParticleSystem& system = NewSystem(1);
    auto& renderer = *static_cast<ParticleSystemRenderer*>(
        system.GetGameObject().GetComponentDerived(ClassID::ParticleSystemRenderer));
    // This refers to the renderer's own settings, so the values assigned further down reach
    // CheckConsistency without a setter.
    ParticleRendererSettings& settings = renderer.GetSettings();
    // The values follow the member order, where the sort mode is second. In the stored form it
    // comes after the normal direction, as the type tree below shows.
    settings = { 1, 3, 0.25f, 0.5f, 1.5f, 3.0f, 0.75f, 0.6f };
    dynamic_array<uint8_t> first;
    WriteObjectToBuffer(renderer, first);
    NerraTest::ObjectPtr<ParticleSystemRenderer> loaded = NerraTest::MakeObject<ParticleSystemRenderer>();
    ReadObjectFromBuffer(*loaded, first);
    EXPECT_EQ(loaded->GetSettings().renderMode, 1);
    EXPECT_EQ(loaded->GetSettings().sortMode, 3);
    EXPECT_EQ(loaded->GetSettings().lengthScale, 3.0f);
    EXPECT_EQ(loaded->GetSortingFudge(), 0.75f);
    dynamic_array<uint8_t> second;
    WriteObjectToBuffer(*loaded, second);
    // Comparing the bytes of a second write also covers the fields that are not checked one by one
    // above.
    EXPECT_TRUE(first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin()));

    TypeTree tree;
    GenerateTypeTree(renderer, tree);
    EXPECT_EQ(tree.typeName, "ParticleSystemRenderer");
    std::vector<std::string> tail;
    for (const TypeTree& child : tree.children)
        tail.push_back(std::string(child.fieldName.c_str()) + " " + child.typeName.c_str());
    // The erase below steps back 12 entries from the end, which needs at least that many to exist.
    // Fields stored before these 12 are left out of the comparison.
    ASSERT_GE(tail.size(), 12u);
    tail.erase(tail.begin(), tail.end() - 12);
    EXPECT_EQ(tail, (std::vector<std::string>{ "m_RenderMode int", "m_MaxParticleSize float",
                        "m_CameraVelocityScale float", "m_VelocityScale float", "m_LengthScale float",
                        "m_SortingFudge float", "m_NormalDirection float", "m_SortMode int", "m_Mesh PPtr<Mesh>",
                        "m_Mesh1 PPtr<Mesh>", "m_Mesh2 PPtr<Mesh>", "m_Mesh3 PPtr<Mesh>" }));

    // One value below its range and one above: the size is raised to 0 and the direction is held
    // between 0 and 1, with its lower end tried afterwards.
    settings.maxParticleSize = -1.0f;
    settings.normalDirection = 1.5f;
    renderer.CheckConsistency();
    EXPECT_EQ(settings.maxParticleSize, 0.0f);
    EXPECT_EQ(settings.normalDirection, 1.0f);
    settings.normalDirection = -0.5f;
    renderer.CheckConsistency();
    EXPECT_EQ(settings.normalDirection, 0.0f);
}

TEST_F(ParticleRendererObjectTest, AWorldSpaceChildsBoxEntersTheParentRenderersBoxInItsLocalSpace)
{
    // The parent at (10, 0, 0) turned a quarter about y.
    ParticleSystem& parent = NewSystem(1, Vector3f(10, 0, 0));
    Transform& parentTransform = *parent.GetGameObject().GetTransformPtr();
    parentTransform.SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    parent.GetMainSettings().moveWithTransform = true;
    ParticleSystem& child = NewSystem(2);
    child.GetMainSettings().moveWithTransform = false;
    Nerra::GameObject& childObject = child.GetGameObject();
    // Without a renderer of its own the child falls to the parent's renderer, which is why its box
    // has to count there.
    DestroyObjectChecked(childObject.GetComponentDerived(ClassID::ParticleSystemRenderer));
    childObject.GetTransformPtr()->SetParent(&parentTransform);
    // The parent simulates in local space, so these bounds are already in the frame of the
    // renderer's local box.
    parent.GetState().boundsMin = Vector3f(-1, -1, -1);
    parent.GetState().boundsMax = Vector3f(1, 1, 1);
    // The child's world box: x in [11, 13], y in [0, 1], z in [-1, 1].
    child.GetState().boundsMin = Vector3f(11, 0, -1);
    child.GetState().boundsMax = Vector3f(13, 1, 1);
    // The child's own EndUpdate is not called; the parent's reads the child's box from the state
    // set above.
    parent.EndUpdate();
    auto& renderer = *static_cast<ParticleSystemRenderer*>(
        parent.GetGameObject().GetComponentDerived(ClassID::ParticleSystemRenderer));
    AABB box;
    renderer.GetLocalAABB(box);
    // In the parent's frame the child's box is z in [1, 3] (world +x is local +z), x in [-1, 1].
    ExpectNear(box.GetMin(), Vector3f(-1, -1, -1), "min", 1e-5f);
    // Relative to the parent the child covers world x 1 to 3, which is local z 1 to 3. Joined with
    // the parent's cube, that moves just the maximum z, from 1 to 3.
    ExpectNear(box.GetMax(), Vector3f(1, 1, 3), "max", 1e-5f);
    EXPECT_TRUE(renderer.IsInUpdateList()) << "the new box queues the scene registration";
    AABB world;
    renderer.GetWorldAABB(world);
    // The local z range of -1 to 3 becomes world x 10 - 1 = 9 to 10 + 3 = 13.
    ExpectNear(world.GetMin(), Vector3f(9, -1, -1), "world min", 1e-5f);
    ExpectNear(world.GetMax(), Vector3f(13, 1, 1), "world max", 1e-5f);
}
