// The cloth base and the interactive cloth against the recording kit: setters, wake-ups, the descriptor,
// pausing, mesh set-up, tearing, attachments, the random acceleration and the transfer. (The cloth on
// Bullet runs through the player loop in Tests/Runtime/Player/ClothFrameTests.cpp.)
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingCloth.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Physics/ClothTestSupport.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"

using NerraTest::LogCapture;

namespace
{
    using ScopedTimeManager = NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager>;

    // Error texts expected from the setters. kAboveZero also accompanies values that are then
    // stored as 0: a thickness of 0 and one of -1 both report it and both end as 0.
    const char* const kAtLeastZero = "value must be greater than or equal to 0";
    const char* const kAboveZero = "value must be greater than 0";
    const char* const kAtMostOne = "value must be smaller than or equal to 1";

    // The shared fixture. It supplies meshes, game objects and cloths, and gives access to the
    // recording kit's side of a cloth. A typical test builds a cloth with MakeCloth, notes the
    // length of kit->calls, acts on the component and then checks both the component's state and
    // the calls recorded since. Nothing steps by itself: tests call FixedUpdate, the simulate hook
    // or ProcessSimulationResults in the order they need.
    class ClothTest : public NerraTest::PhysicsComponentTest
    {
    protected:
        // The base set-up runs first; the time manager then gets a fixed step of 0.02, so that
        // results do not depend on whatever step was set before.
        void SetUp() override
        {
            PhysicsComponentTest::SetUp();
            time = std::make_unique<ScopedTimeManager>();
            (*time)->SetFixedDeltaTime(0.02f);
        }
        void ReleaseBeforeCleanup() override
        {
            time.reset();
            meshes.clear();
        }
        Nerra::GameObject* Make(const char* name, bool active = true)
        {
            return objects.Add(NerraTest::NewGameObject(name, active));
        }
        // Returns a borrowed pointer. The mesh belongs to the fixture and lives until
        // ReleaseBeforeCleanup, so several cloths of one test may share it.
        Mesh* Grid(const NerraTest::ClothGridOptions& options = NerraTest::ClothGridOptions())
        {
            meshes.push_back(NerraTest::MakeMesh());
            NerraTest::FillClothGrid(*meshes.back(), options);
            return meshes.back().get();
        }
        // A cloth on a new game object, its mesh set before it is added (as a loaded one has it).
        Nerra::InteractiveCloth* MakeCloth(Mesh* mesh, const std::function<void(Nerra::InteractiveCloth&)>& before = {},
            bool active = true)
        {
            // The object starts inactive so that adding the component builds nothing yet. The mesh
            // and the settings from the callback are in place when Activate triggers the one
            // build, which is why tests can expect exactly one cook call per cloth.
            Nerra::GameObject* go = Make("Cloth", false);
            auto* cloth = Add<Nerra::InteractiveCloth>(*go);
            cloth->SetMesh(PPtr<Mesh>(mesh));
            if (before)
                before(*cloth);
            if (active)
                go->Activate();
            return cloth;
        }
        static NerraTest::FakeCloth* FakeOf(const Nerra::Cloth& cloth)
        {
            // Gives null when the component has no kit cloth. Tests that look into the fake after
            // a build that might fail assert on this first.
            return dynamic_cast<NerraTest::FakeCloth*>(cloth.GetKitCloth());
        }
        std::string LastCreate() const
        {
            // Only the latest creation counts, as a test may build several cloths. With none
            // recorded the result is an empty string, so a comparison fails normally instead of
            // calling back() on an empty vector.
            const auto creates = kit->CallsStartingWith("scene2.createCloth");
            return creates.empty() ? std::string() : creates.back();
        }

        // Null until SetUp; released together with the meshes in ReleaseBeforeCleanup.
        std::unique_ptr<ScopedTimeManager> time;
        std::vector<NerraTest::ObjectPtr<Mesh>> meshes;
    };

    // Adds nothing to ClothTest. It is a suite name of its own, so the instantiation below applies
    // to the tests that rely on the recording kit.
    class FakeClothTest : public ClothTest
    {
    };
}

INSTANTIATE_TEST_SUITE_P(Kits, FakeClothTest, ::testing::Values(true),
    [](const ::testing::TestParamInfo<bool>&) { return "Fake"; });

// ---- Building ------------------------------------------------------------------------------------------

TEST_P(FakeClothTest, ACreatedClothCooksATearableMeshAndHandsTheKitTheDefaultsAndItsSettings)
{
    // Three vertices per side and a side length of 2: 9 vertices, 2 x 2 cells of two triangles,
    // thus 8 triangles and 24 indices. The counts below all come from this.
    Mesh* mesh = Grid({ 3, 2 });
    Nerra::InteractiveCloth* cloth = MakeCloth(mesh);
    ASSERT_NE(FakeOf(*cloth), nullptr);
    ASSERT_EQ(kit->clothCookCalls.size(), 1u);
    const NerraTest::FakeCookCall& cook = kit->clothCookCalls[0];
    EXPECT_EQ(cook.numVertices, 9u);
    EXPECT_EQ(cook.numTriangles, 8u);
    // Tightly packed input: three floats per position make 12 bytes, three 16-bit indices per
    // triangle make 6.
    EXPECT_EQ(cook.pointStrideBytes, 12u);
    EXPECT_EQ(cook.triangleStrideBytes, 6u);
    EXPECT_EQ(cook.flags, 0x102u) << "16-bit and tearable though the tear factor is 0";
    // The defaults of the kit with the cloth's own values; flags: gravity only.
    EXPECT_EQ(LastCreate(),
        "scene2.createCloth thickness=0.2 selfCollisionThickness=0.2 density=1 bending=0 stretching=1 damping=0 "
        "friction=0.5 pressure=0 tearFactor=1.5 collisionResponse=0 attachmentResponse=0.2 attachmentTearFactor=1.5 "
        "group=0 flags=0x20 maxVertices=9 maxIndices=24 maxParents=0");
    const NxClothDesc& desc = FakeOf(*cloth)->desc;
    EXPECT_EQ(desc.userData, cloth);
    EXPECT_EQ(desc.solverIterations, 5u);
    EXPECT_EQ(desc.wakeUpCounter, NX_DEFAULT_WAKE_COUNTER);
    EXPECT_EQ(desc.meshData.flags, 1u);
    // The kit is given the component's own buffers to write into, so the vectors must not
    // reallocate while the kit cloth exists. This is why they are sized for the maximum count at
    // build time.
    EXPECT_EQ(desc.meshData.verticesPosBegin, cloth->m_Vertices.data());
    EXPECT_EQ(desc.meshData.verticesNormalBegin, cloth->m_Normals.data());
    // A cloth that cannot tear never splits particles, so it has no parent list and maxParents is
    // 0.
    EXPECT_EQ(desc.meshData.parentIndicesBegin, nullptr);
    EXPECT_TRUE(cloth->m_ParentIndices.empty());
    // The set-up data counts as fresh results in world space.
    EXPECT_EQ(cloth->m_NumVertices, 9u);
    EXPECT_EQ(cloth->m_NumVerticesFromPhysics, 9u);
    EXPECT_EQ(cloth->m_NumIndices, 24u);
}

// Each row changes settings before the build and looks for fragments in the recorded createCloth
// call. The kit's tear factors are the component's plus 1: 0.5 becomes 1.5 and 2 becomes 3. The
// second tear row is needed because 1.5 is also what a cloth that does not tear shows.
TEST_P(FakeClothTest, DescriptorValuesFollowTheSettingsAsTheTableSays)
{
    struct Case
    {
        const char* name;
        std::function<void(Nerra::InteractiveCloth&)> set;
        // Some texts end in a space, which makes the value match whole: "flags=0x21 " cannot be
        // found in a longer number such as 0x210.
        std::vector<std::string> expected;  // texts in the createCloth call
        uint32_t cookFlags;
        // A tearable cloth reserves two slots per particle, 2 x 9 = 18, and likewise 2 x 24 = 48
        // indices. The others get exactly 9.
        uint32_t capacity;  // maxVertices for 9 particles
    };
    const std::vector<Case> cases = {
        { "tear 0.5", [](Nerra::InteractiveCloth& c) { c.SetTearFactor(0.5f); },
            { "tearFactor=1.5", "flags=0x1020", "maxParents=18", "maxIndices=48" }, 0x102, 18 },
        { "tear 2", [](Nerra::InteractiveCloth& c) { c.SetTearFactor(2); }, { "tearFactor=3 " }, 0x102, 18 },
        { "attachment tear 0", [](Nerra::InteractiveCloth& c) { c.SetAttachmentTearFactor(0); },
            { "attachmentTearFactor=1 " }, 0x102, 9 },
        { "pressure", [](Nerra::InteractiveCloth& c) { c.SetPressure(2); }, { "pressure=2", "flags=0x21 " }, 0x102, 9 },
        { "response", [](Nerra::InteractiveCloth& c) { c.SetCollisionResponse(0.5f); },
            { "collisionResponse=0.5", "flags=0x220 " }, 0x102, 9 },
        { "bending, damping, self, no gravity",
            [](Nerra::InteractiveCloth& c) {
                // Four changes in one row. From gravity's 0x20, bending adds 0x40 and damping
                // 0x100 (the setter table shows both alone); without gravity that leaves 0x140,
                // and self-collision brings it to 0x148.
                c.SetBendingStiffness(0.5f);
                c.SetDamping(0.25f);
                c.SetSelfCollision(true);
                c.SetUseGravity(false);
            },
            { "bending=0.5", "damping=0.25", "flags=0x148 " }, 0x102, 9 },
    };
    for (const Case& c : cases)
    {
        // Earlier cloths stay alive during the loop, so the cook record is emptied to make the
        // single entry below belong to this row.
        kit->clothCookCalls.clear();
        Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }), c.set);
        const std::string create = LastCreate();
        for (const std::string& text : c.expected)
            EXPECT_NE(create.find(text), std::string::npos) << c.name << ": " << text << " in " << create;
        ASSERT_EQ(kit->clothCookCalls.size(), 1u) << c.name;
        EXPECT_EQ(kit->clothCookCalls[0].flags, c.cookFlags) << c.name;
        // The vector's size is its capacity here, not the number of particles in use; that is
        // m_NumVertices.
        EXPECT_EQ(cloth->m_Vertices.size(), c.capacity) << c.name;
    }
}

// The kit's counters run through the whole test, so the order of the blocks matters: the release
// count must still be 0 after the failed cooking for the 1 in the last block to mean that one mesh
// was returned.
TEST_P(FakeClothTest, FailuresLeaveNoClothAndNothingToRelease)
{
    {
        // No mesh.
        Nerra::InteractiveCloth* cloth = MakeCloth(nullptr);
        EXPECT_EQ(cloth->GetKitCloth(), nullptr);
        EXPECT_EQ(kit->Count("NxCookClothMesh"), 0u);
    }
    {
        // Cooking fails before a mesh exists, so there is nothing to give back. The switch is
        // reset at the end of the block, or the next one would fail at cooking too and never reach
        // the scene.
        kit->failClothCooking = true;
        LogCapture log;
        Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }));
        EXPECT_EQ(cloth->GetKitCloth(), nullptr);
        EXPECT_TRUE(log.HasError("Failed cooking cloth"));
        EXPECT_EQ(kit->Count("releaseClothMesh"), 0u);
        kit->failClothCooking = false;
    }
    {
        // Here cooking succeeds and the scene refuses the cloth, so the build already owns a
        // cooked mesh when it fails and has to release it.
        kit->Scene(2)->refuseCloths = true;
        Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }));
        EXPECT_EQ(cloth->GetKitCloth(), nullptr);
        EXPECT_EQ(kit->Count("releaseClothMesh"), 1u) << "the cooked mesh goes back";
        EXPECT_TRUE(kit->sdk()->clothMeshes.empty());
        kit->Scene(2)->refuseCloths = false;
        // The component stays usable: the next build succeeds.
        cloth->Create();
        EXPECT_NE(cloth->GetKitCloth(), nullptr);
    }
}

TEST_P(FakeClothTest, AMeshNeedingMoreThan65536ParticleSlotsBuildsNoClothWithAnError)
{
    // 200 x 200 particles: enough for one slot each, too many for the two of a tearable cloth.
    Mesh* mesh = Grid({ 200, 10, true, false });
    {
        LogCapture log;
        Nerra::InteractiveCloth* cloth = MakeCloth(mesh);
        EXPECT_NE(cloth->GetKitCloth(), nullptr);
        EXPECT_EQ(log.Count(LogType_Error), 0u);
    }
    LogCapture log;
    // One slot each gives 200 x 200 = 40000, below the limit; two each give 80000, above it. The
    // size is checked before cooking, so the cook count stays at 1.
    Nerra::InteractiveCloth* tearable = MakeCloth(mesh, [](Nerra::InteractiveCloth& c) { c.SetTearFactor(1); });
    EXPECT_EQ(tearable->GetKitCloth(), nullptr);
    EXPECT_TRUE(log.HasError("Cloth mesh needs more than 65536 particles; the cloth is not created."));
    EXPECT_EQ(kit->Count("NxCookClothMesh"), 1u) << "only the first cloth was cooked";
}

TEST_P(FakeClothTest, AMeshWithoutNormalsStillGivesAClothWithZeroNormalsAndAWarning)
{
    LogCapture log;
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2, false }));
    EXPECT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_TRUE(log.Has(LogType_Warning, "Cloth simulation requires normals!"));
    // The normals buffer is still filled, with zeros, so code that reads one normal per vertex
    // needs no special case.
    for (const Vector3f& n : cloth->m_Normals)
        EXPECT_EQ(n, Vector3f(0, 0, 0));
}

TEST_P(FakeClothTest, TheRemapIsDroppedForSeamsOfEqualAttributesAndKeptForDifferentOnes)
{
    // A quad of two triangles, its four corners first and two of them again: 6 vertices, 4 particles.
    const Vector3f positions[6] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, -1, 0 }, { 1, -1, 0 }, { 1, 0, 0 }, { 0, -1, 0 } };
    const Vector3f normals[6] = { { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 } };
    // The second triangle uses vertices 4 and 5, which repeat the positions of 1 and 2. The
    // simulation needs them welded, or the two triangles would hang as separate pieces.
    const uint16_t indices[6] = { 0, 2, 1, 4, 5, 3 };
    for (bool seam : { false, true })
    {
        // Only vertex 4 differs between the two passes: its u is 1.0, equal to vertex 1, or 0.5,
        // which makes a texture seam. Vertex 5 matches vertex 2 in both.
        const Vector2f uvs[6] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { seam ? 0.5f : 1.0f, 0 }, { 0, 1 } };
        meshes.push_back(NerraTest::MakeMesh());
        Mesh& mesh = *meshes.back();
        mesh.SetVertices(positions, 6);
        mesh.SetNormals(normals, 6);
        mesh.SetUv(0, uvs, 6);
        mesh.SetSubMeshCount(1);
        mesh.SetIndices(indices, 6, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
        Nerra::InteractiveCloth* cloth = MakeCloth(&mesh);
        ASSERT_NE(cloth->GetKitCloth(), nullptr);
        EXPECT_EQ(cloth->m_NumVertices, 4u);
        if (!seam)
        {
            // Welded vertices with equal attributes draw the same, so the particles are drawn
            // directly and no remap is kept.
            EXPECT_TRUE(cloth->m_VertexRemap.empty());
            EXPECT_EQ(cloth->m_RenderVertices, &cloth->m_Vertices);
            EXPECT_EQ(cloth->m_NumRenderVertices, 4u);
            continue;
        }
        // One differing vertex is enough to keep the remap, and it then covers all 6 mesh
        // vertices, including vertex 5, whose attributes equal those of vertex 2.
        ASSERT_EQ(cloth->m_VertexRemap.size(), 6u);
        EXPECT_EQ(cloth->m_RenderVertices, &cloth->m_RemappedVertices);
        EXPECT_EQ(cloth->m_RenderIndices, &cloth->m_RemappedIndices);
        EXPECT_EQ(cloth->m_NumRenderVertices, 6u);
        EXPECT_EQ(cloth->m_NumRenderIndices, 6u);
        EXPECT_EQ(std::vector<uint16_t>(cloth->m_RemappedIndices.begin(), cloth->m_RemappedIndices.begin() + 6),
            std::vector<uint16_t>(indices, indices + 6));
        EXPECT_EQ(cloth->m_UV[4].x, 0.5f);
        // The renderer's processing fills each drawn vertex from its particle.
        cloth->ProcessSimulationResults();
        // Nothing was simulated, so each drawn vertex must land on its original mesh position.
        // Vertices 1 and 4 read the same particle and get the same point.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(cloth->m_RemappedVertices[size_t(i)], positions[i]) << i;
    }
}

TEST_P(FakeClothTest, CleanupWithoutAClothOnlyZeroesTheCountsAndKeepsTheBuffers)
{
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }));
    cloth->Cleanup();
    EXPECT_EQ(kit->Count("scene2.releaseCloth"), 1u);
    EXPECT_EQ(kit->Count("releaseClothMesh"), 1u);
    const size_t capacity = cloth->m_Vertices.size();
    // The first Cleanup already released the kit cloth. Made-up counts are put in so that the
    // zeros below can only come from the second call.
    cloth->m_NumVertices = cloth->m_NumIndices = cloth->m_NumRenderVertices = 5;
    const size_t calls = kit->calls.size();
    cloth->Cleanup();
    EXPECT_EQ(kit->calls.size(), calls);
    EXPECT_EQ(cloth->m_NumVertices, 0u);
    EXPECT_EQ(cloth->m_NumIndices, 0u);
    EXPECT_EQ(cloth->m_NumRenderVertices, 0u);
    // The buffers keep their size, so only the counts tell how much of them is valid after a
    // Cleanup.
    EXPECT_EQ(cloth->m_Vertices.size(), capacity);
}

// ---- Settings ------------------------------------------------------------------------------------------

TEST_P(FakeClothTest, SettersBringValuesIntoRangeWithTheirMessagesAndPushThemToTheKit)
{
    struct Case
    {
        const char* name;
        std::function<void(Nerra::InteractiveCloth&)> set;
        std::function<float(const Nerra::InteractiveCloth&)> get;
        float stored;
        const char* message;  // null: none
        // The list is compared whole and in order, so an additional call fails a row as much as a
        // missing one.
        std::vector<std::string> calls;  // the kit calls, in order, after the set
    };
    using C = Nerra::InteractiveCloth;
    // Settings that own a flag push their coefficient only when it is above 0, followed by the
    // flags. Bending 1.5 is stored as 1 and sends the value and 0x60, while bending 0 sends only
    // 0x20. Thickness goes out twice because it also serves as the self-collision thickness.
    const std::vector<Case> cases = {
        { "thickness 0", [](C& c) { c.SetThickness(0); }, [](const C& c) { return c.GetThickness(); }, 0, kAboveZero,
            { "setThickness 0", "setSelfCollisionThickness 0" } },
        { "thickness -1", [](C& c) { c.SetThickness(-1); }, [](const C& c) { return c.GetThickness(); }, 0, kAboveZero,
            { "setThickness 0", "setSelfCollisionThickness 0" } },
        { "bending 1.5", [](C& c) { c.SetBendingStiffness(1.5f); }, [](const C& c) { return c.GetBendingStiffness(); }, 1,
            kAtMostOne, { "setBendingStiffness 1", "setFlags 0x60" } },
        { "bending 0", [](C& c) { c.SetBendingStiffness(0); }, [](const C& c) { return c.GetBendingStiffness(); }, 0,
            nullptr, { "setFlags 0x20" } },
        { "stretching 0", [](C& c) { c.SetStretchingStiffness(0); },
            [](const C& c) { return c.GetStretchingStiffness(); }, 0, kAboveZero, { "setStretchingStiffness 0" } },
        { "damping -0.5", [](C& c) { c.SetDamping(-0.5f); }, [](const C& c) { return c.GetDamping(); }, 0, kAtLeastZero,
            { "setFlags 0x20" } },
        { "damping 0.3", [](C& c) { c.SetDamping(0.3f); }, [](const C& c) { return c.GetDamping(); }, 0.3f, nullptr,
            { "setDampingCoefficient 0.3", "setFlags 0x120" } },
        { "friction 2", [](C& c) { c.SetFriction(2); }, [](const C& c) { return c.GetFriction(); }, 1, kAtMostOne,
            { "setFriction 1" } },
        { "pressure -1", [](C& c) { c.SetPressure(-1); }, [](const C& c) { return c.GetPressure(); }, 0, kAtLeastZero,
            { "setFlags 0x20" } },
        { "pressure 3", [](C& c) { c.SetPressure(3); }, [](const C& c) { return c.GetPressure(); }, 3, nullptr,
            { "setPressure 3", "setFlags 0x21" } },
        { "response 0.5", [](C& c) { c.SetCollisionResponse(0.5f); },
            [](const C& c) { return c.GetCollisionResponse(); }, 0.5f, nullptr,
            { "setCollisionResponseCoefficient 0.5", "setFlags 0x220" } },
        { "attachment tear 0", [](C& c) { c.SetAttachmentTearFactor(0); },
            [](const C& c) { return c.GetAttachmentTearFactor(); }, 0, nullptr, {} },
        { "attachment tear 2", [](C& c) { c.SetAttachmentTearFactor(2); },
            [](const C& c) { return c.GetAttachmentTearFactor(); }, 2, nullptr, { "setAttachmentTearFactor 3" } },
        { "attachment response 1.5", [](C& c) { c.SetAttachmentResponse(1.5f); },
            [](const C& c) { return c.GetAttachmentResponse(); }, 1, kAtMostOne,
            { "setAttachmentResponseCoefficient 1" } },
        { "tear -2 on a cloth that does not tear", [](C& c) { c.SetTearFactor(-2); },
            [](const C& c) { return c.GetTearFactor(); }, 0, kAtLeastZero, {} },
    };
    for (const Case& c : cases)
    {
        Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }));
        NerraTest::FakeCloth* fake = FakeOf(*cloth);
        ASSERT_NE(fake, nullptr) << c.name;
        // The dot belongs to the prefix: without it the calls of cloth10 would also count for
        // cloth1.
        const std::string prefix = "cloth" + std::to_string(fake->id) + ".";
        const size_t from = kit->calls.size();
        // Opened after the build, so that only messages of the setter itself are counted.
        LogCapture log;
        c.set(*cloth);
        EXPECT_EQ(c.get(*cloth), c.stored) << c.name;
        if (c.message)
        {
            EXPECT_TRUE(log.HasError(c.message)) << c.name;
            EXPECT_EQ(log.Count(), 1u) << c.name;
        }
        else
            EXPECT_EQ(log.Count(), 0u) << c.name;
        std::vector<std::string> calls;
        // rfind with position 0 can match only at the start of the string, so this is a prefix
        // test. Calls made on the scene or on other cloths are left out.
        for (size_t i = from; i < kit->calls.size(); ++i)
            if (kit->calls[i].rfind(prefix, 0) == 0)
                calls.push_back(kit->calls[i].substr(prefix.size()));
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST_P(FakeClothTest, SettersWithoutAKitClothOnlyStore)
{
    Nerra::InteractiveCloth* cloth = MakeCloth(nullptr);
    const size_t from = kit->calls.size();
    LogCapture log;
    // Range checks apply without a kit cloth too: 2 is stored as 1. The tear factor and density,
    // which can force a rebuild on a built cloth, must not start one here, so the number of calls
    // stays the same.
    cloth->SetBendingStiffness(2);
    cloth->SetThickness(0.5f);
    cloth->SetDensity(3);
    cloth->SetTearFactor(1);
    EXPECT_EQ(cloth->GetBendingStiffness(), 1);
    EXPECT_EQ(cloth->GetDensity(), 3);
    EXPECT_EQ(kit->calls.size(), from);
    // The request stays pending, since no FixedUpdate has run to consume it.
    EXPECT_TRUE(cloth->GetNeedsWakeUp());
}

TEST_P(FakeClothTest, OnlyAChangedValueAsksForAWakeUpAndTheComponentsOwnPauseBlocksIt)
{
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }));
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    const std::string wake = "cloth" + std::to_string(fake->id) + ".wakeUp";
    // Building leaves a wake-up request of its own. It is consumed here, or the checks below would
    // see it and take it for one made by the setters.
    cloth->FixedUpdate();  // the build's own request
    size_t from = kit->calls.size();
    // Both setters receive the value already stored; gravity is on by default.
    cloth->SetFriction(cloth->GetFriction());
    cloth->SetUseGravity(true);
    EXPECT_FALSE(cloth->GetNeedsWakeUp());
    cloth->FixedUpdate();
    EXPECT_EQ(CountCalls(wake, from), 0u);

    cloth->SetFriction(0.25f);
    EXPECT_TRUE(cloth->GetNeedsWakeUp());
    from = kit->calls.size();
    cloth->FixedUpdate();
    EXPECT_EQ(CountCalls(wake + " 0.4", from), 1u);
    EXPECT_FALSE(cloth->GetNeedsWakeUp());

    // Paused by the component: the request is dropped, not kept for later.
    cloth->ChangePauseCount(true);
    // The component marks the pause as its own because the cloth was awake when paused. For a
    // cloth that already slept the mark stays off, as a later test shows.
    ASSERT_TRUE(cloth->GetPausedByCloth());
    // The value still changes and is stored while paused; only the wake-up is suppressed. A
    // wake-up here would undo the pause while the count still holds it.
    cloth->SetFriction(0.75f);
    from = kit->calls.size();
    cloth->FixedUpdate();
    EXPECT_EQ(CountCalls(wake, from), 0u);
    EXPECT_FALSE(cloth->GetNeedsWakeUp());
}

// ---- Pausing -------------------------------------------------------------------------------------------

TEST_P(FakeClothTest, DisablingAndAnInvisibleRendererGivePauseCountTwoAndTheClothResumesOnlyAfterBoth)
{
    // Disabling and being out of view each hold one request in the same counter, which goes 1, 2,
    // 1, 0 through this test. The kit cloth is touched on leaving and reaching 0, so enabling at
    // count 2 must leave it asleep.
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }));
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    cloth->SetEnabled(false);
    EXPECT_TRUE(fake->sleeping);
    EXPECT_EQ(fake->desc.flags & 0x6u, 0x6u) << "static and without collision while paused";
    cloth->ChangePauseCount(true);  // the renderer went out of view
    EXPECT_EQ(cloth->GetPauseCount(), 2);
    cloth->SetEnabled(true);
    EXPECT_EQ(cloth->GetPauseCount(), 1);
    EXPECT_TRUE(fake->sleeping);
    // The last release undoes everything the pause did: the two flag bits are cleared, the cloth
    // is woken and the mark is reset.
    cloth->ChangePauseCount(false);
    EXPECT_EQ(cloth->GetPauseCount(), 0);
    EXPECT_FALSE(fake->sleeping);
    EXPECT_EQ(fake->desc.flags & 0x6u, 0u);
    EXPECT_FALSE(cloth->GetPausedByCloth());
}

TEST_P(FakeClothTest, AClothLoadedDisabledAndOutOfViewResumesOnlyOnceEnabledAndVisible)
{
    // The callback disables the component before activation, so the build itself has to produce a
    // paused cloth; there is no later SetEnabled call to do it.
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }), [](Nerra::InteractiveCloth& c) { c.SetEnabled(false); });
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(cloth->GetPauseCount(), 1) << "the disabled component's one request";
    EXPECT_TRUE(fake->sleeping);
    // Loading again over the same state counts nothing more.
    cloth->AwakeAfterLoad(0);
    // A second request for the same disabled state would make this 2. Enabling gives back only
    // one, so the cloth could then never resume.
    EXPECT_EQ(cloth->GetPauseCount(), 1);
    cloth->ChangePauseCount(true);  // out of view
    cloth->SetEnabled(true);
    EXPECT_EQ(cloth->GetPauseCount(), 1);
    EXPECT_TRUE(fake->sleeping) << "still out of view";
    cloth->ChangePauseCount(false);
    EXPECT_EQ(cloth->GetPauseCount(), 0);
    EXPECT_FALSE(fake->sleeping);
}

TEST_P(FakeClothTest, AnAsleepClothPausedIsMadeStaticButNotMarkedAndResumingDoesNotWakeIt)
{
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }));
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    fake->sleeping = true;  // the kit put it to sleep by itself
    const std::string prefix = "cloth" + std::to_string(fake->id) + ".";
    const size_t from = kit->calls.size();
    cloth->ChangePauseCount(true);
    // The mark records whether the component put the cloth to sleep. It stays false for one that
    // slept by itself, and so resuming knows not to wake it.
    EXPECT_FALSE(cloth->GetPausedByCloth());
    EXPECT_EQ(CountCalls(prefix + "putToSleep", from), 0u);
    EXPECT_EQ(fake->desc.flags & 0x6u, 0x6u);
    cloth->ChangePauseCount(false);
    EXPECT_EQ(CountCalls(prefix + "wakeUp", from), 0u);
    EXPECT_TRUE(fake->sleeping);
    // The flags follow the pause count whether or not the cloth slept, so they are restored even
    // without a wake-up.
    EXPECT_EQ(fake->desc.flags & 0x6u, 0u);
}

// ---- Rebuilds, tearing and attachments -----------------------------------------------------------------

TEST_P(FakeClothTest, TearFactorAndDensityChangesRebuildOnlyWhenTheKitCannotFollow)
{
    struct Case
    {
        const char* name;
        float before;
        std::function<void(Nerra::InteractiveCloth&)> change;
        bool rebuilds;
        std::string call;  // a call made on the kept cloth; empty: none expected
    };
    using C = Nerra::InteractiveCloth;
    // Going between 0 and a positive tear factor rebuilds, as tearing changes the creation flags
    // and the buffer sizes. From 1 to 2 both stay the same and the new value is simply pushed, as
    // 2 + 1 = 3. Density goes to the kit through the descriptor, so a change rebuilds while
    // setting the same value does nothing.
    const std::vector<Case> cases = {
        { "tear 0 to 1", 0, [](C& c) { c.SetTearFactor(1); }, true, "" },
        { "tear 1 to 2", 1, [](C& c) { c.SetTearFactor(2); }, false, "setTearFactor 3" },
        { "tear 1 to 0", 1, [](C& c) { c.SetTearFactor(0); }, true, "" },
        { "same density", 0, [](C& c) { c.SetDensity(1); }, false, "" },
        { "other density", 0, [](C& c) { c.SetDensity(2); }, true, "" },
    };
    for (const Case& c : cases)
    {
        Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }), [&](C& x) { x.SetTearFactor(c.before); });
        NerraTest::FakeCloth* fake = FakeOf(*cloth);
        // Read before the change: a rebuild releases this cloth, after which the fake must not be
        // used.
        const int id = fake->id;
        const size_t from = kit->calls.size();
        c.change(*cloth);
        EXPECT_EQ(CountCalls("scene2.releaseCloth", from), c.rebuilds ? 1u : 0u) << c.name;
        EXPECT_EQ(CountCalls("scene2.createCloth", from), c.rebuilds ? 1u : 0u) << c.name;
        if (!c.call.empty())
        {
            EXPECT_EQ(CountCalls("cloth" + std::to_string(id) + "." + c.call, from), 1u) << c.name;
        }
    }
    // Density 0: the message, stored as 0 and handed to the kit by a rebuild.
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }));
    LogCapture log;
    const size_t from = kit->calls.size();
    cloth->SetDensity(0);
    EXPECT_TRUE(log.HasError(kAboveZero));
    EXPECT_EQ(cloth->GetDensity(), 0);
    // The trailing space keeps other values that begin with 0, such as 0.5, from matching.
    EXPECT_EQ(CountCalls("density=0 ", from), 1u);
}

TEST_P(FakeClothTest, AKitThatTearsTheClothMarksItTornSwitchesPressureOffAndExtendsTheDrawnData)
{
    // Tearing must be on from the start, since it reserves the 18 slots that leave room for
    // particle 9. Pressure is on so that its removal can be seen.
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }), [](Nerra::InteractiveCloth& c) {
        c.SetTearFactor(0.5f);
        c.SetPressure(2);
    });
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    ASSERT_NE(fake, nullptr);
    ASSERT_EQ(fake->desc.flags & 0x1u, 0x1u);
    // The kit splits particle 4 into particle 9 and gives it triangle 0's corner.
    fake->positions.push_back(fake->positions[4]);
    fake->parents.push_back(4);
    fake->indices[0] = 9;
    // A recognizable value, so that the check at the end shows the new vertex took it from its
    // parent.
    cloth->m_UV[4] = Vector2f(0.25f, 0.75f);
    // Results arrive in stages. The simulate hook brings the kit's new counts and parents into the
    // component, FixedUpdate notices the tear, and ProcessSimulationResults extends the drawn
    // data. Until that last step m_NumVertices is not checked against the new count.
    GetPlayerLoopHooks().physicsSimulate();
    EXPECT_EQ(cloth->m_NumVerticesFromPhysics, 10u);
    EXPECT_EQ(cloth->m_NumParentIndicesFromPhysics, 10u);
    // Particles 0 to 8 were there at the start, so the new one has index 9, and its entry names
    // the particle it was split from.
    EXPECT_EQ(cloth->m_ParentIndices[9], 4u);
    cloth->FixedUpdate();
    EXPECT_TRUE(cloth->IsTorn());
    EXPECT_EQ(fake->desc.flags & 0x1u, 0u);
    cloth->ProcessSimulationResults();
    EXPECT_EQ(cloth->m_NumVertices, 10u);
    EXPECT_EQ(cloth->m_NumRenderVertices, 10u);
    EXPECT_EQ(cloth->m_UV[9], Vector2f(0.25f, 0.75f)) << "the new vertex draws like its parent";
    EXPECT_EQ(cloth->m_Indices[0], 9u);
    // Pressure stays off until a rebuild.
    cloth->SetPressure(3);
    EXPECT_EQ(fake->desc.flags & 0x1u, 0u);
}

TEST_P(FakeClothTest, AttachmentsAreMadeInOrderWithTheirFlagsAndSkipColliderlessOnes)
{
    Nerra::GameObject* a = Make("A");
    // The object is inactive, so its collider has no shape to attach to.
    Nerra::GameObject* hidden = Make("Hidden", false);
    Nerra::GameObject* b = Make("B");
    auto* first = Add<BoxCollider>(*a);
    auto* skipped = Add<BoxCollider>(*hidden);
    auto* second = Add<BoxCollider>(*b);
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }), [&](Nerra::InteractiveCloth& c) {
        // The entries give the collider, two-way and tearable, in this order. The two unusable
        // ones stand between the usable ones, so stopping at the first failure would lose the last
        // attachment.
        c.m_AttachedColliders.push_back({ PPtr<Collider>(first), true, true });
        c.m_AttachedColliders.push_back({ PPtr<Collider>(skipped), true, false });
        c.m_AttachedColliders.push_back({ PPtr<Collider>(nullptr), false, false });
        c.m_AttachedColliders.push_back({ PPtr<Collider>(second), false, true });
    });
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    ASSERT_EQ(fake->attachments.size(), 2u);
    EXPECT_EQ(fake->attachments[0].first, first->GetShape());
    EXPECT_EQ(fake->attachments[0].second, 0x3u) << "two-way and tearable";
    EXPECT_EQ(fake->attachments[1].first, second->GetShape());
    EXPECT_EQ(fake->attachments[1].second, 0x2u);
    // Called directly, the method reports by its result that nothing was attached, both for a
    // collider without a shape and for null.
    EXPECT_FALSE(cloth->AttachToCollider(skipped, false, false));
    EXPECT_FALSE(cloth->AttachToCollider(nullptr, false, false));
}

// ---- Random acceleration -------------------------------------------------------------------------------

TEST(ClothRandom, SeedOneGivesTheHandComputedWordsAndDraw)
{
    ClothRandom::Seed(1);
    // x = 1, y = 0x6C078966, z = 0x714ACB3F, w = 0xDBFFE6DC; t = 1 ^ (1 << 11) = 0x801;
    // w' = w ^ (w >> 19) ^ t ^ (t >> 8) = 0xDBFFE6DC ^ 0x1B7F ^ 0x801 ^ 0x8 = 0xDBFFF5AA.
    EXPECT_EQ(ClothRandom::Next(), 0xDBFFF5AAu);
    // Next has advanced the state, so the seed is set again and Draw sees the same first word.
    // Draw keeps the low 23 bits, 0xDBFFF5AA & 0x7FFFFF = 0x7FF5AA, and scales them by about 1 /
    // 2^23 to a value just under 1.
    ClothRandom::Seed(1);
    EXPECT_EQ(ClothRandom::Draw(), float(0x7FF5AA) * 1.192093e-7f);
}

TEST_P(FakeClothTest, RandomAccelerationAddsOneMinusTwoDrawsPerAxisAndRepeatsAfterALevelLoad)
{
    // Three different external components show mixed-up axes, and randomness on x alone lets y and
    // z be compared exactly.
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }), [](Nerra::InteractiveCloth& c) {
        c.SetExternalAcceleration(Vector3f(2, 3, 4));
        c.SetRandomAcceleration(Vector3f(1, 0, 0));
    });
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    // Each step is one fixed update. The vector is copied out of the descriptor at once, because
    // the next step overwrites it.
    auto run = [&](int steps) {
        std::vector<NxVec3> seen;
        for (int i = 0; i < steps; ++i)
        {
            GetFixedBehaviourManager().Update();
            seen.push_back(fake->desc.externalAcceleration);
        }
        return seen;
    };
    // Loading a level reseeds the generator, which gives the run a known start whatever was drawn
    // before.
    GetGlobalCallbacks().didLoadLevel.Invoke();
    const std::vector<NxVec3> first = run(4);
    // The first draw of seed 1 is 0x7FF5AA / 2^23.
    const float u1 = float(0x7FF5AA) * 1.192093e-7f;
    // u1 is about 0.99968, so x is about 2 + 1 - 1.99937 = 1.00063. The tolerance allows for
    // rounding in the component's arithmetic.
    EXPECT_NEAR(first[0].x, 2 + 1 - 2 * u1, 1e-6f);
    EXPECT_EQ(first[0].y, 3);
    EXPECT_EQ(first[0].z, 4);
    for (const NxVec3& a : first)
    {
        // A draw u lies between 0 and 1, so 1 - 2u lies between -1 and 1, which puts x around the
        // external 2 within 1 to 3.
        EXPECT_GT(a.x, 1);
        EXPECT_LE(a.x, 3);
    }
    EXPECT_NE(first[1].x, first[2].x);
    GetGlobalCallbacks().didLoadLevel.Invoke();
    const std::vector<NxVec3> again = run(4);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(again[i].x, first[i].x) << i;
    // Without a random part the kit gets exactly the external acceleration.
    cloth->SetRandomAcceleration(Vector3f(0, 0, 0));
    // Setting the random part to zero has to take effect on the next step, with nothing left of
    // the last random offset.
    EXPECT_EQ(run(1)[0], NxVec3(2, 3, 4));
}

// ---- Transfer ------------------------------------------------------------------------------------------

TEST_P(FakeClothTest, WriteReadWriteGivesTheSameBytesWithTenByteAttachments)
{
    Nerra::GameObject* holder = Make("Holder");
    auto* box = Add<BoxCollider>(*holder);
    // Made directly and not added to a game object, so the fixture's object list does not own it;
    // it is deleted by hand at the end, as is the copy.
    Nerra::InteractiveCloth* cloth = NerraTest::NewObject<Nerra::InteractiveCloth>();
    cloth->Reset();
    cloth->SetMesh(PPtr<Mesh>(Grid({ 3, 2 })));
    cloth->SetBendingStiffness(0.25f);
    cloth->SetSelfCollision(true);
    cloth->SetExternalAcceleration(Vector3f(1, 2, 3));
    cloth->SetTearFactor(0.75f);
    cloth->SetAttachmentResponse(0.5f);
    dynamic_array<uint8_t> without, first, second;
    // Written before the colliders are added, as the baseline for the size of the attachment list.
    WriteObjectToBuffer(*cloth, without);
    cloth->m_AttachedColliders.push_back({ PPtr<Collider>(box), true, false });
    // A null collider has to keep its place and its flags in the list; the two entries carry
    // opposite flags so that a swap would show.
    cloth->m_AttachedColliders.push_back({ PPtr<Collider>(nullptr), false, true });
    WriteObjectToBuffer(*cloth, first);
    EXPECT_EQ(first.size(), without.size() + 20) << "two elements of 10 bytes, no alignment";
    auto* copy = static_cast<Nerra::InteractiveCloth*>(
        Object::Produce(ClassID::InteractiveCloth, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectFromBuffer(*copy, first);
    // Equal bytes cover all transferred fields at once; the single checks below show that the
    // values also reached the right members.
    WriteObjectToBuffer(*copy, second);
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()));
    EXPECT_EQ(copy->GetTearFactor(), 0.75f);
    EXPECT_EQ(copy->GetAttachmentResponse(), 0.5f);
    EXPECT_TRUE(copy->GetSelfCollision());
    ASSERT_EQ(copy->m_AttachedColliders.size(), 2u);
    EXPECT_EQ(copy->m_AttachedColliders[0].m_Collider, PPtr<Collider>(box));
    EXPECT_TRUE(copy->m_AttachedColliders[0].m_TwoWayInteraction);
    EXPECT_TRUE(copy->m_AttachedColliders[1].m_Tearable);
    EXPECT_EQ(copy->GetMesh(), cloth->GetMesh());
    DeleteObject(copy);
    DeleteObject(cloth);
}

// ---- Life cycle ----------------------------------------------------------------------------------------

TEST_P(FakeClothTest, AwakeningRebuildsOnlyForAChangedMeshAndDeactivationReleasesTheCloth)
{
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    size_t from = kit->calls.size();
    // The mesh is unchanged, so the kit cloth is kept and only brought up to date with the
    // settings.
    cloth->AwakeAfterLoad(0);
    EXPECT_EQ(CountCalls("scene2.createCloth", from), 0u);
    // The settings are pushed again in their order: the subclass's, then the base's.
    const std::string prefix = "cloth" + std::to_string(FakeOf(*cloth)->id) + ".";
    EXPECT_LT(kit->Find(prefix + "setFriction", int(from)), kit->Find(prefix + "setThickness", int(from)));
    EXPECT_TRUE(cloth->GetNeedsWakeUp());

    cloth->SetMesh(PPtr<Mesh>(Grid({ 4, 2 })));
    // Taken after SetMesh, so the one release and one creation below are those of AwakeAfterLoad.
    from = kit->calls.size();
    cloth->AwakeAfterLoad(0);
    EXPECT_EQ(CountCalls("scene2.releaseCloth", from), 1u);
    EXPECT_EQ(CountCalls("scene2.createCloth", from), 1u);
    // The new grid has 4 x 4 vertices.
    EXPECT_EQ(cloth->m_NumVertices, 16u);

    from = kit->calls.size();
    // Deactivation gives back the kit cloth and the cooked mesh, so pointers to the old fake must
    // not be used after this. Activation cooks and creates again from the mesh the component still
    // refers to.
    cloth->GetGameObject().Deactivate(Nerra::kNormalDeactivate);
    EXPECT_EQ(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(CountCalls("scene2.releaseCloth", from), 1u);
    EXPECT_EQ(CountCalls("releaseClothMesh", from), 1u);
    cloth->GetGameObject().Activate();
    EXPECT_NE(cloth->GetKitCloth(), nullptr) << "built again when its object is active again";
}

TEST_P(FakeClothTest, ALevelThatLeavesOnlyAClothKeepsTheMainSceneAndTheClothsOwn)
{
    Nerra::InteractiveCloth* cloth = MakeCloth(Grid({ 3, 2 }));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    NxScene* scene = GetDynamicsScene();
    const size_t from = kit->calls.size();
    // The cloth lives in a scene of its own, so the main scene may look empty although something
    // still depends on physics. The call must count the cloth as content and leave both scenes in
    // place.
    PhysicsManager::RecreateSceneIfEmpty();
    EXPECT_EQ(GetDynamicsScene(), scene);
    EXPECT_EQ(CountCalls("releaseScene", from), 0u);
    EXPECT_EQ(kit->Scene(2)->getNbCloths(), 1u);
}
