// The mesh particles' vertex writers, layout choice and mesh choice, and the renderer's mesh cache.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ParticleSystem/ParticleMeshes.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestSupport.h"

namespace
{
    // Checks mesh particles from the bytes of a single vertex up to the renderer's cached meshes.
    // The first two tests call free functions: a hand-built record goes through the vertex writer
    // in each layout, then channel masks and fractions go through the layout and mesh choices. The
    // fixture tests work on a live system, where mesh references are set first and a load or
    // explicit update then fills the cache and joins each mesh's user list. Destroying either side
    // must undo that link, and switching to mesh mode must equip particles that already exist.
    struct OneVertex
    {
        float position[3] = { 1, 0, 0 };
        float normal[3] = { 0, 0, 1 };
        float tangent[4] = { 1, 0, 0, -1 };
        uint8_t color[4] = { 255, 0, 128, 255 };
        float uv[2] = { 0.25f, 0.75f };
    };

    // The record points into v and copies nothing, so v has to outlive it.
    ParticleMeshRecord RecordOf(const OneVertex& v)
    {
        ParticleMeshRecord r;
        r.vertexCount = 1;
        r.position = reinterpret_cast<const uint8_t*>(v.position);
        r.normal = reinterpret_cast<const uint8_t*>(v.normal);
        r.tangent = reinterpret_cast<const uint8_t*>(v.tangent);
        r.color = v.color;
        r.uv = reinterpret_cast<const uint8_t*>(v.uv);
        return r;
    }

    // Copies with memcpy because a byte buffer promises no float alignment.
    std::vector<float> Floats(const uint8_t* p, size_t n)
    {
        std::vector<float> out(n);
        std::memcpy(out.data(), p, n * sizeof(float));
        return out;
    }
}

TEST(MeshParticles, TheThreeLayoutsWriteTurnedScaledVerticesWithMixedColours)
{
    const OneVertex vertex;
    const ParticleMeshRecord record = RecordOf(vertex);
    // A quarter turn about z at (0, 0, 5), size 2.
    Matrix4x4f rotation;
    rotation.SetTR(Vector3f(0, 0, 5), Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    Matrix4x4f shape = rotation;
    // Scales the 3x3 part alone. The translation stays at z = 5, so (1, 0, 0) lands on (0, 2, 5);
    // scaling the whole matrix would put it at z = 10.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            shape.Get(r, c) *= 2.0f;
    const ColorRGBA32 particle(128, 64, 0, 255);
    const struct
    {
        uint32_t mask;
        size_t bytes;
    } layouts[] = { { 0, 24 }, { 2, 36 }, { 0x22, 52 } };
    for (const auto& layout : layouts)
    {
        uint8_t out[64] = {};
        uint8_t* cursor = out;
        ASSERT_TRUE(WriteMeshParticleVertices(record, particle, shape, rotation, cursor, layout.mask));
        // The writer advances the cursor by what it wrote. A wrong size stops the test here, since
        // the offsets read below depend on the layout.
        ASSERT_EQ(size_t(cursor - out), layout.bytes) << layout.mask;
        const std::vector<float> position = Floats(out, 3);
        EXPECT_NEAR(position[0], 0.0f, 1e-6f);
        EXPECT_NEAR(position[1], 2.0f, 1e-6f);
        EXPECT_NEAR(position[2], 5.0f, 1e-6f);
        // Colour follows the position directly, or the normal when there is one. The tangent comes
        // last, after the uv, at 24 + 4 + 8 = 36.
        const size_t colorAt = layout.mask == 0 ? 12 : 24;
        // The one added to the vertex channel lets a full 255 leave the particle's value
        // unchanged; without it 255 * 128 >> 8 would give 127.
        EXPECT_EQ(out[colorAt + 0], 128) << "(255 + 1) * 128 >> 8";
        EXPECT_EQ(out[colorAt + 1], 0) << "(0 + 1) * 64 >> 8";
        EXPECT_EQ(out[colorAt + 2], 0);
        EXPECT_EQ(out[colorAt + 3], 255);
        EXPECT_EQ(Floats(out + colorAt + 4, 2), (std::vector<float>{ 0.25f, 0.75f }));
        if (layout.mask != 0)
        {
            const std::vector<float> normal = Floats(out + 12, 3);
            EXPECT_NEAR(normal[2], 1.0f, 1e-6f) << "turned, not scaled";
        }
        if (layout.mask == 0x22)
        {
            const std::vector<float> tangent = Floats(out + 36, 4);
            EXPECT_NEAR(tangent[0], 0.0f, 1e-6f);
            EXPECT_NEAR(tangent[1], 1.0f, 1e-6f);
            EXPECT_EQ(tangent[3], -1.0f) << "w kept";
        }
    }
    NerraTest::LogCapture log;
    uint8_t out[64] = {};
    uint8_t* cursor = out;
    // Tangents without normals is no valid layout: the call must fail, log once and leave the
    // cursor where it was, so a caller's write position survives.
    EXPECT_FALSE(WriteMeshParticleVertices(record, particle, shape, rotation, cursor, 0x20));
    EXPECT_EQ(cursor, out);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].text, "Invalid normalTangentMask");
}

TEST(MeshParticles, APassReadingTangentsGetsNormalsAndTheChoiceSplitsTheUnitRange)
{
    EXPECT_EQ(GetParticleMeshNormalTangentMask(0x0D), 0u);
    EXPECT_EQ(GetParticleMeshNormalTangentMask(0x0F), 2u);
    // 0x2D has the tangent bit 0x20 but not the normal bit 2, yet both come back, because the
    // writer refuses 0x20 alone.
    EXPECT_EQ(GetParticleMeshNormalTangentMask(0x2D), 0x22u);
    EXPECT_EQ(GetParticleMeshNormalTangentMask(0x3F), 0x22u);
    EXPECT_EQ(ChooseParticleMesh(0.0f, 2), 0);
    EXPECT_EQ(ChooseParticleMesh(0.49f, 2), 0);
    EXPECT_EQ(ChooseParticleMesh(0.5f, 2), 0) << "the first whose share holds it";
    EXPECT_EQ(ChooseParticleMesh(0.51f, 2), 1);
    EXPECT_EQ(ChooseParticleMesh(1.0f, 2), 1);
    // Three meshes have shares ending at 1/3, 2/3 and 1, so 0.7 falls in the third.
    EXPECT_EQ(ChooseParticleMesh(0.7f, 3), 2);
    // NaN compares false with every bound, and the result must still be a usable index.
    EXPECT_EQ(ChooseParticleMesh(std::nanf(""), 3), 0);
}

namespace
{
    class MeshCacheTest : public ParticleTest::SystemTest
    {
    protected:
        ParticleSystemRenderer& Renderer(ParticleSystem& system)
        {
            return *static_cast<ParticleSystemRenderer*>(
                system.GetGameObject().GetComponentDerived(ClassID::ParticleSystemRenderer));
        }
        // Counts nodes rather than testing for presence, so a duplicate registration shows up as
        // 2.
        int UsersNamingRenderer(Mesh& mesh, const ParticleSystemRenderer& renderer)
        {
            int count = 0;
            ListElement& users = mesh.GetObjectUsers();
            // The list is circular and its head carries no object, so the walk ends on returning
            // to the head; an empty list gives 0.
            for (ListElement* node = users.GetNext(); node != &users; node = node->GetNext())
                count += static_cast<ListNode<Object>*>(node)->GetData() == &renderer ? 1 : 0;
            return count;
        }
    };

    void FillStrip(Mesh& mesh)
    {
        const Vector3f positions[5] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, { 2, 1, 0 } };
        // Five vertices with a repeated one: (0 1 2), (2 1 3) kept, (2 3 3) and (3 3 4) dropped.
        const uint32_t strip[6] = { 0, 1, 2, 3, 3, 4 };
        mesh.SetVertices(positions, 5);
        mesh.SetSubMeshCount(1);
        mesh.SetIndices(strip, 6, 0, kMeshTopologyTriangleStrip, 0);
    }
}

TEST_F(MeshCacheTest, StripsBecomeTriangleListsAtLoadAndTheRendererJoinsEachMeshOnce)
{
    ParticleSystem& system = NewSystem(1);
    ParticleSystemRenderer& renderer = Renderer(system);
    NerraTest::ObjectPtr<Mesh> strip = NerraTest::MakeObject<Mesh>();
    FillStrip(*strip);
    renderer.SetMeshReference(0, PPtr<Mesh>(strip.get()));
    renderer.SetMeshReference(2, PPtr<Mesh>(strip.get()));
    renderer.AwakeAfterLoad(0);
    EXPECT_EQ(renderer.GetCachedMesh(0), strip.get());
    // Slot 1 was never set, so the reference from slot 2 moves down: filling the cache closes
    // gaps.
    EXPECT_EQ(renderer.GetCachedMesh(1), strip.get());
    EXPECT_EQ(renderer.GetCachedMesh(2), nullptr);
    const dynamic_array<uint16_t>& indices = renderer.GetCachedIndices(0);
    // The second triangle of the strip, (1 2 3), has its first two indices swapped to keep the
    // winding of the first.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{ 0, 1, 2, 2, 1, 3 }));
    EXPECT_EQ(indices.get_label().identifier, kMemDynamicArray.identifier);
    EXPECT_EQ(UsersNamingRenderer(*strip, renderer), 1) << "one membership for two slots";
    // A repeated update must not add a second node for the same mesh.
    renderer.UpdateCachedMeshes();
    EXPECT_EQ(UsersNamingRenderer(*strip, renderer), 1);

    // Changing the mesh later changes nothing until the next load.
    const uint32_t triangle[3] = { 0, 1, 2 };
    strip->SetIndices(triangle, 3, 0, kMeshTopologyTriangles, 0);
    EXPECT_EQ(renderer.GetCachedIndices(0).size(), 6u);
}

TEST_F(MeshCacheTest, ADestroyedMeshLeavesItsSlotsAndARendererDestroyedFirstLeavesTheMesh)
{
    ParticleSystem& system = NewSystem(1);
    ParticleSystemRenderer& renderer = Renderer(system);
    // A raw pointer, because the test destroys this mesh itself while the renderer still refers to
    // it.
    Mesh* mesh = NerraTest::NewObject<Mesh>();
    FillStrip(*mesh);
    NerraTest::ObjectPtr<Mesh> kept = NerraTest::MakeObject<Mesh>();
    FillStrip(*kept);
    renderer.SetMeshReference(0, PPtr<Mesh>(mesh));
    renderer.SetMeshReference(1, PPtr<Mesh>(kept.get()));
    renderer.UpdateCachedMeshes();
    DestroyObjectChecked(mesh);
    // Destruction empties the slot in place: the other mesh stays in slot 1, and the old indices
    // remain, so the null mesh is what marks the slot as gone.
    EXPECT_EQ(renderer.GetCachedMesh(0), nullptr);
    EXPECT_EQ(renderer.GetCachedMesh(1), kept.get());
    EXPECT_EQ(renderer.GetCachedIndices(0).size(), 6u);
    // The list ends at the emptied slot.
    ParticleMeshRecord records[4];
    // The result is 0 even though slot 1 still holds a live mesh.
    EXPECT_EQ(BuildParticleMeshRecords(renderer, records), 0);

    // The renderer goes first: the surviving mesh keeps no node of it.
    DestroyObjectChecked(&system.GetGameObject());
    ListElement& users = kept->GetObjectUsers();
    EXPECT_EQ(users.GetNext(), &users);
}

TEST_F(MeshCacheTest, AMeshRendererGivesBothBuffersTheirAxesBeforeTheFrame)
{
    ParticleSystem& system = NewSystem(1);
    system.Emit(3);
    ASSERT_EQ(system.GetParticleCount(), 3u);
    system.PreUpdate(0.02f, false);
    EXPECT_FALSE(system.GetParticles().usesAxisOfRotation) << "billboards need no axes";
    Renderer(system).SetRenderMode(kParticleMesh);
    // The three particles were emitted before the mode changed, so this update has to supply axes
    // for existing particles, not just for new ones.
    system.PreUpdate(0.02f, false);
    EXPECT_TRUE(system.GetParticles().usesAxisOfRotation);
    EXPECT_TRUE(system.GetSecondaryParticles().usesAxisOfRotation);
    EXPECT_EQ(system.GetParticles().axisOfRotation.size(), 3u);
    // Checking the last particle shows that the added elements are filled with the y axis, not
    // merely allocated.
    EXPECT_EQ(system.GetParticles().axisOfRotation[2], Vector3f(0, 1, 0));
}
