// The skinned cloth against the recording kit: its build in a cloth scene, the fade-in of its limits, the
// coefficients matched to the particles, the root's motion as acceleration, skinned frames with and without
// normals, the write-back in the root's orientation, mesh swaps, enabling and disabling, and its transfer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingCloth.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Physics/ClothTestSupport.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"

namespace
{
    using ScopedTimeManager = NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager>;

    // The fake clock's time in seconds. It is a namespace variable, so its value outlives a test
    // and SetUp must zero it again.
    double g_Now = 0;
    double FakeNow() { return g_Now; }

    // Gives each test a clock it moves by hand, meshes it owns and a character to put the cloth
    // on. Nothing here waits for real time: a frame is as long as the step that Frame adds to
    // g_Now.
    class SkinnedClothTest : public NerraTest::PhysicsComponentTest
    {
    protected:
        // The base comes first, then the fake clock, and only then the time manager, so that
        // whatever time the manager reads from ResetTime on comes from g_Now and starts at 0. The
        // loop leaves g_Now at 0.12.
        void SetUp() override
        {
            PhysicsComponentTest::SetUp();
            g_Now = 0;
            TimeManager::SetRealTimeFunction(&FakeNow);
            time = std::make_unique<ScopedTimeManager>();
            (*time)->ResetTime();
            // The clock's first frames take a default length; after these each frame is as long as the clock moved.
            for (int i = 0; i < 3; ++i)
            {
                g_Now += 0.04;
                (*time)->Update();
            }
        }
        // The manager goes while FakeNow is still installed, so it never sees another clock. The
        // hook is global and has to be taken out here, or later tests would go on reading g_Now.
        void ReleaseBeforeCleanup() override
        {
            time.reset();
            TimeManager::SetRealTimeFunction(nullptr);
            meshes.clear();
        }
        // The fixture keeps ownership; the raw pointer holds until meshes is cleared. The first
        // option is the side of a square grid unless rows is given: 3 makes 9 vertices, 4 makes
        // 16, and n 10 with rows 30 makes 300.
        Mesh* Grid(const NerraTest::ClothGridOptions& options = { 3, 2 })
        {
            meshes.push_back(NerraTest::MakeMesh());
            NerraTest::FillClothGrid(*meshes.back(), options);
            return meshes.back().get();
        }
        // A character with a skinned renderer over the mesh and its skinned cloth.
        SkinnedCloth* Character(Mesh* mesh, const std::vector<ClothConstrainCoefficients>& coefficients = {})
        {
            // Made inactive, so that the renderer, its mesh and the coefficients are all in place
            // when Activate builds the cloth. Coefficients set after that would miss the matching
            // done at the build.
            go = objects.Add(NerraTest::NewGameObject("Character", false));
            renderer = Add<SkinnedMeshRenderer>(*go);
            renderer->SetMesh(mesh);
            SkinnedCloth* cloth = Add<SkinnedCloth>(*go);
            cloth->m_Coefficients = coefficients;
            go->Activate();
            return cloth;
        }
        // Null when there is no kit cloth or it isn't the recording one, so a test asserts the
        // result before relying on the build.
        static NerraTest::FakeCloth* FakeOf(const Nerra::Cloth& cloth)
        {
            return dynamic_cast<NerraTest::FakeCloth*>(cloth.GetKitCloth());
        }
        // A frame of the given length: the clock, then the late behaviours.
        void Frame(double seconds)
        {
            // The clock has to move before the late behaviours run, since the cloth's fade and its
            // root velocity are worked out from this frame's delta time.
            g_Now += seconds;
            (*time)->Update();
            GetLateBehaviourManager().Update();
        }
        // Returns what follows the name in each matching call, with its leading space: a
        // setConstrainCoefficients call leaves " stride=16 first=0". The match is anchored at the
        // start and includes the cloth's id, so another cloth's calls don't count. Pass the size
        // of kit->calls taken earlier as from to see just the calls since then.
        std::vector<std::string> Calls(const NerraTest::FakeCloth& fake, const std::string& what, size_t from) const
        {
            const std::string prefix = "cloth" + std::to_string(fake.id) + "." + what;
            std::vector<std::string> out;
            for (size_t i = from; i < kit->calls.size(); ++i)
                if (kit->calls[i].rfind(prefix, 0) == 0)
                    out.push_back(kit->calls[i].substr(prefix.size()));
            return out;
        }

        std::unique_ptr<ScopedTimeManager> time;
        // Owns the grids that the renderers and cloths point to, including one that a swap has
        // replaced.
        std::vector<NerraTest::ObjectPtr<Mesh>> meshes;
        Nerra::GameObject* go = nullptr;
        SkinnedMeshRenderer* renderer = nullptr;
    };

    // A suite name of its own, so that these tests can be instantiated for the recording kit
    // alone; they all look into the FakeCloth.
    class FakeSkinnedClothTest : public SkinnedClothTest
    {
    };
}

INSTANTIATE_TEST_SUITE_P(Kits, FakeSkinnedClothTest, ::testing::Values(true),
    [](const ::testing::TestParamInfo<bool>&) { return "Fake"; });

TEST_P(FakeSkinnedClothTest, ABuiltSkinnedClothLivesInAClothSceneWithoutCollisionOrTearingAndHoldsTheRenderer)
{
    SkinnedCloth* cloth = Character(Grid());
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    ASSERT_NE(fake, nullptr);
    EXPECT_NE(cloth->GetClothScene(), GetDynamicsScene());
    EXPECT_EQ(cloth->GetClothScene(), GetClothSceneSlots()[0]);
    // Masking with both flags and comparing with one checks two things at once: collision is
    // disabled and tearing is not enabled.
    EXPECT_EQ(fake->desc.flags & (NX_CLF_DISABLE_COLLISION | NX_CLF_TEARABLE), NxU32(NX_CLF_DISABLE_COLLISION));
    ASSERT_FALSE(kit->clothCookCalls.empty());
    EXPECT_EQ(kit->clothCookCalls.back().flags, 0x2u) << "not tearable";
    EXPECT_EQ(renderer->GetSkinnedCloth(), cloth);
    // Particles stay in the mesh's own space; the renderer's mesh became the cloth's.
    EXPECT_EQ(cloth->GetMesh(), PPtr<Mesh>(renderer->GetMesh()));
    EXPECT_EQ(cloth->m_VertexRemap.size(), 9u);
    // Deactivating has to clear the renderer's pointer as well, or the renderer would go on
    // handing frames to a cloth that is out of play.
    cloth->GetGameObject().Deactivate(Nerra::kNormalDeactivate);
    EXPECT_EQ(renderer->GetSkinnedCloth(), nullptr);
}

TEST_P(FakeSkinnedClothTest, TheLimitsFadeInOverATenthOfASecondAndThenGoOutUnscaledOnce)
{
    SkinnedCloth* cloth = Character(Grid());
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    ASSERT_NE(fake, nullptr);
    // The build itself sends the limits once, at fade level 0, so the default distance of 0.05
    // goes out as 0.
    EXPECT_EQ(Calls(*fake, "setConstrainCoefficients", 0), std::vector<std::string>{ " stride=16 first=0" });
    size_t from = kit->calls.size();
    // 0.04 s frames: levels 0.4, 0.8, then 1 (capped), then nothing more.
    const std::vector<std::string> expected = { " stride=16 first=0.02", " stride=16 first=0.04", " stride=16 first=0.05" };
    // Each frame adds 0.04 / 0.1 = 0.4 to the level, and the distance sent is 0.05 times the
    // level: 0.02, 0.04, then 0.05 with 1.2 capped to 1. Frames four and five must send nothing.
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(0.04);
        // The expected distances hold only for this delta time, so a clock that clamps or smooths
        // it stops the test here.
        ASSERT_NEAR((*time)->GetDeltaTime(), 0.04f, 1e-6f);
    }
    EXPECT_EQ(Calls(*fake, "setConstrainCoefficients", from), expected);
    EXPECT_EQ(cloth->m_FadeLevel, 1);
    // Disabling pauses and lets the renderer go; enabling fades in again from 0.
    cloth->SetEnabled(false);
    EXPECT_EQ(renderer->GetSkinnedCloth(), nullptr);
    EXPECT_TRUE(fake->sleeping);
    cloth->SetEnabled(true);
    EXPECT_EQ(renderer->GetSkinnedCloth(), cloth);
    EXPECT_FALSE(fake->sleeping);
    // Taken after the enabling, so only the frame's own call is compared: 0.05 / 0.1 gives level
    // 0.5, and half of 0.05 is 0.025.
    from = kit->calls.size();
    Frame(0.05);
    EXPECT_EQ(Calls(*fake, "setConstrainCoefficients", from), std::vector<std::string>{ " stride=16 first=0.025" });
}

TEST_P(FakeSkinnedClothTest, CoefficientsAreMatchedToTheParticlesByIndex)
{
    // Two hundred entries for a cloth of 300 particles: the build keeps the first 200 at their
    // index and fills the other 100 with the defaults checked below.
    std::vector<ClothConstrainCoefficients> stored(200);
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = { 0.01f * float(i), 0.5f, 0.25f, 1 };
    NerraTest::ClothGridOptions grid;
    grid.n = 10;
    grid.rows = 30;
    SkinnedCloth* cloth = Character(Grid(grid), stored);
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    ASSERT_NE(fake, nullptr);
    ASSERT_EQ(cloth->m_Coefficients.size(), 300u);
    EXPECT_EQ(cloth->m_Coefficients[199].maxDistance, 0.01f * 199);
    EXPECT_EQ(cloth->m_Coefficients[199].maxDistanceBias, 0.5f);
    for (size_t i = 200; i < 300; ++i)
    {
        const ClothConstrainCoefficients& c = cloth->m_Coefficients[i];
        EXPECT_EQ(c.maxDistance, 0.05f);
        EXPECT_EQ(c.maxDistanceBias, 0);
        EXPECT_EQ(c.collisionSphereRadius, 0.5f);
        EXPECT_EQ(c.collisionSphereDistance, 0);
    }
    ASSERT_EQ(fake->coefficients.size(), 300u);
    // Entry 150 is stored as 1.5 but reaches the kit as 0, because the fade scales the distance on
    // its way out. The stored array keeps its full values and the bias is not scaled.
    EXPECT_EQ(fake->coefficients[150].maxDistance, 0) << "faded to 0 at the build";
    EXPECT_EQ(fake->coefficients[150].maxDistanceBias, 0.5f);
}

TEST_P(FakeSkinnedClothTest, TheRootsMotionPushesAgainstVelocitySquaredAndAcceleration)
{
    SkinnedCloth* cloth = Character(Grid());
    cloth->SetExternalAcceleration(Vector3f(1, 2, 3));
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    Transform& root = NerraTest::TransformOf(*go);
    struct Case
    {
        const char* name;
        Vector3f move;  // per 0.1 s frame
        Vector3f expected;
    };
    // Standing still; then 2 units/s along x: the start adds -a (20 units/s^2), the steady frames -v|v|/2.
    const std::vector<Case> cases = {
        { "still", { 0, 0, 0 }, { 1, 2, 3 } },
        { "start", { 0.2f, 0, 0 }, { 1 - 2 * 2 * 0.5f - 20, 2, 3 } },
        { "steady", { 0.2f, 0, 0 }, { 1 - 2 * 2 * 0.5f, 2, 3 } },
    };
    // A frame at rest before the cases, so that the first one already has a previous root position
    // to measure from.
    Frame(0.1);
    // The cases share one character and run in order: "steady" depends on the velocity that
    // "start" left behind. A move of 0.2 in 0.1 s is 2 units/s, so "start" gives 1 - 2 - 20 = -21
    // in x and "steady" gives 1 - 2 = -1.
    for (const Case& c : cases)
    {
        root.SetPosition(root.GetPosition() + c.move);
        Frame(0.1);
        const NxVec3 a = fake->desc.externalAcceleration;
        EXPECT_NEAR(a.x, c.expected.x, 1e-3f) << c.name;
        EXPECT_NEAR(a.y, c.expected.y, 1e-3f) << c.name;
        EXPECT_NEAR(a.z, c.expected.z, 1e-3f) << c.name;
    }
}

TEST_P(FakeSkinnedClothTest, SkinnedFramesBecomeConstraintsAndTheResultsComeBackInTheRootsOrientation)
{
    Mesh* mesh = Grid();
    SkinnedCloth* cloth = Character(mesh);
    NerraTest::FakeCloth* fake = FakeOf(*cloth);
    ASSERT_NE(fake, nullptr);
    // Skinned output: position, normal, tangent per vertex (40 bytes).
    struct Skinned
    {
        Vector3f position, normal;
        float tangent[4];
    };
    std::vector<Skinned> output(9);
    for (size_t i = 0; i < output.size(); ++i)
        output[i] = { Vector3f(float(i), 1, 0), Vector3f(0, 0, 1), { 1, 0, 0, -1 } };
    const int stride = int(sizeof(Skinned));
    // The root turned 90 degrees about y: the write-back turns by -90.
    NerraTest::TransformOf(*go).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI / 2)));
    size_t from = kit->calls.size();
    // The cloth remembers these pointers and the stride: WriteBackSkinnedVertices below takes no
    // arguments and writes into the same buffer. The output must therefore stay alive and in place
    // until the write-back is done.
    GetIPhysics()->UpdateSkinnedCloth(*cloth, &output[0].position, &output[0].normal, output[0].tangent, stride);
    EXPECT_EQ(Calls(*fake, "setPositions", from).size(), 1u) << "the first frame jumps";
    EXPECT_EQ(Calls(*fake, "setConstrainPositions", from).size(), 1u);
    EXPECT_EQ(Calls(*fake, "setConstrainNormals", from).size(), 1u);
    ASSERT_EQ(fake->constrainPositions.size(), 9u);
    EXPECT_EQ(fake->constrainPositions[4], NxVec3(4, 1, 0));
    // The kit simulates: particle 4 at (0, 0, 2); the scene's fetch writes it, the job writes it back.
    for (NxVec3& p : fake->positions)
        p = NxVec3(0, 0, 2);
    for (NxVec3& n : fake->normals)
        n = NxVec3(1, 0, 0);
    // The order matters: the fetch brings over the kit's positions and normals, and the write-back
    // then turns those into the root's space. Without the fetch the values planted above would not
    // arrive.
    cloth->GetClothScene()->simulate(0.02f);
    cloth->GetClothScene()->fetchResults(NX_RIGID_BODY_FINISHED, true);
    cloth->WriteBackSkinnedVertices();
    // -90 degrees about y takes +z to -x and +x to +z.
    EXPECT_NEAR(output[4].position.x, -2, 1e-5f);
    EXPECT_NEAR(output[4].position.z, 0, 1e-5f);
    EXPECT_NEAR(output[4].normal.z, 1, 1e-5f);
    EXPECT_NEAR(output[4].tangent[2], 1, 1e-5f) << "tangents turn too";
    EXPECT_EQ(output[4].tangent[3], -1) << "w stays";

    // A frame without normals sets positions only, and no jump after the first.
    from = kit->calls.size();
    GetIPhysics()->UpdateSkinnedCloth(*cloth, &output[0].position, nullptr, nullptr, stride);
    EXPECT_EQ(Calls(*fake, "setPositions", from).size(), 0u);
    EXPECT_EQ(Calls(*fake, "setConstrainPositions", from).size(), 1u);
    EXPECT_EQ(Calls(*fake, "setConstrainNormals", from).size(), 0u);

    // A swapped mesh rebuilds at the next skinned frame.
    renderer->SetMesh(Grid({ 4, 2 }));
    // Sized for the new mesh's 16 vertices, since the rebuilt cloth reads one entry per vertex.
    std::vector<Skinned> bigger(16, Skinned{ Vector3f(0, 0, 0), Vector3f(0, 0, 1), { 1, 0, 0, 1 } });
    // Taken after SetMesh, so the release and the creation counted below both happen inside the
    // skinned frame and not at the swap.
    from = kit->calls.size();
    GetIPhysics()->UpdateSkinnedCloth(*cloth, &bigger[0].position, &bigger[0].normal, nullptr, stride);
    EXPECT_EQ(CountCalls("releaseCloth id=", from), 1u);
    EXPECT_EQ(CountCalls("createCloth ", from), 1u);
    EXPECT_EQ(cloth->m_NumVertices, 16u);
    (void)mesh;
}

TEST_P(FakeSkinnedClothTest, WriteReadWriteGivesTheSameBytesWithSixteenByteCoefficients)
{
    SkinnedCloth* cloth = NerraTest::NewObject<SkinnedCloth>();
    cloth->Reset();
    cloth->m_WorldVelocityScale = 0.25f;
    dynamic_array<uint8_t> without, first, second;
    WriteObjectToBuffer(*cloth, without);
    cloth->m_Coefficients = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
    WriteObjectToBuffer(*cloth, first);
    // Two coefficients of four floats add 2 * 16 = 32 bytes; the element count is already part of
    // the empty array's bytes.
    EXPECT_EQ(first.size(), without.size() + 32);
    auto* copy = static_cast<SkinnedCloth*>(Object::Produce(ClassID::SkinnedCloth, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectFromBuffer(*copy, first);
    WriteObjectToBuffer(*copy, second);
    // Equal bytes alone would not show a field that is skipped in both directions, so some values
    // are also read back from the copy.
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()));
    EXPECT_EQ(copy->m_WorldVelocityScale, 0.25f);
    ASSERT_EQ(copy->m_Coefficients.size(), 2u);
    EXPECT_EQ(copy->m_Coefficients[1].collisionSphereRadius, 7);
    DeleteObject(copy);
    DeleteObject(cloth);
}
