/*
 * Exercises particle systems through stored files, memory buffers and direct calls, on game
 * objects the fixture deletes after a test. The loading tests fill a system, write it out, read it
 * into a second one and compare values, bytes and layout. The others drive awake, play, emission,
 * gravity and mesh changes by hand and look at the runtime state that results. The world-playing
 * flag, the physics pointer, the automatic seed counter and the static update list are shared by
 * the whole process. Tests therefore put the first two back at the end and measure the last two
 * against a baseline.
 */
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/StubPhysics.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
    // Common ground for the tests: it remembers the process-wide settings a test may change and
    // owns the game objects the test creates, so that one test leaves nothing behind for the next.
    class ParticleSystemTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { NerraTest::EnsureGameObjectModel(); }
        // Several tests flip this flag, so the value found at the start is kept for TearDown.
        void SetUp() override { wasPlaying = IsWorldPlaying(); }
        void TearDown() override
        {
            SetIsWorldPlaying(wasPlaying);
            // The gravity test registers a stub that is a local of its own body. The pointer is
            // dropped here, before the objects are deleted and before another test can ask for
            // gravity.
            SetIPhysics(nullptr);
            owned.DeleteAll();
        }

        // A system made as code makes one; the renderer it asks for cannot be added yet.
        ParticleSystem& NewSystem(bool active = true)
        {
            // The object is handed to owned at once, so it is deleted in TearDown even when a
            // later check ends the test early.
            Nerra::GameObject* gameObject = owned.Add(NerraTest::NewGameObject("particles", active));
            std::string error;
            Nerra::Component* added = AddComponentByName(*gameObject, "ParticleSystem", &error);
            // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used
            // in a function that returns a reference.
            EXPECT_NE(added, nullptr) << error;
            return *static_cast<ParticleSystem*>(added);
        }

        NerraTest::OwnedGameObjects owned;
        // Overwritten in SetUp before a test body runs; the initial value is just a placeholder.
        bool wasPlaying = true;
    };

    // A curve whose value is random between 0 and scalar when its minimum and maximum are left at
    // their defaults. The seed test relies on this: TwoConstants(2.0f) with a draw of 0.49 gives a
    // size of 0.98.
    MinMaxCurve TwoConstants(float scalar)
    {
        MinMaxCurve curve;
        curve.minMaxState = kMMCTwoConstants;
        curve.scalar = scalar;
        // Has to come after the mode and the scalar are set, since evaluation works from what is
        // built here. Code that changes scalar later must call it again, as the emission test
        // does.
        curve.BuildPolynomials();
        return curve;
    }

    // A curve with one key at time 0 and one at time 1. The scalar is kept apart from the key
    // values, so a test can tell a lost scalar from lost keys.
    MinMaxCurve Keyed(float scalar, float first, float last)
    {
        MinMaxCurve curve;
        curve.minMaxState = kMMCCurve;
        curve.scalar = scalar;
        AnimationCurve keys;
        keys.AddKey(Keyframe(0.0f, first));
        keys.AddKey(Keyframe(1.0f, last));
        // The keys are collected first and assigned whole; the polynomials are built after that,
        // from the finished curve.
        curve.maxCurve = keys;
        curve.BuildPolynomials();
        return curve;
    }

    // Unlike the curves above, a gradient is ready once its fields are set, with no build step.
    MinMaxGradient TwoColors(ColorRGBA32 min, ColorRGBA32 max)
    {
        MinMaxGradient gradient;
        gradient.minMaxState = kMMGRandomBetweenTwoColors;
        gradient.minColor = min;
        gradient.maxColor = max;
        return gradient;
    }

    // Every stored field away from its default.
    void MakeEveryFieldNonDefault(ParticleSystem& system, PPtr<Transform> plane, PPtr<ParticleSystem> child)
    {
        // The values below are not defaults, yet they stay inside the ranges that reading
        // enforces. A value outside them would be clamped on load, and the byte comparison with
        // the stored form would then fail.
        ParticleSystemMainSettings& main = system.GetMainSettings();
        main.lengthInSec = 3.5f;
        main.startDelay = 0.25f;
        main.speed = 1.5f;
        main.randomSeed = 77;
        main.looping = false;
        main.prewarm = true;
        main.playOnAwake = false;
        // Puts the simulation in world space, one of the reasons the loaded system reports no
        // support for procedural evaluation.
        main.moveWithTransform = false;

        InitialModule& initial = system.GetInitialModule();
        initial.startLifetime = Keyed(2.0f, 1.0f, 3.0f);
        initial.startSpeed = TwoConstants(4.0f);
        initial.startColor = TwoColors(ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8));
        initial.startSize = TwoConstants(0.5f);
        initial.startRotation = Keyed(1.0f, -1.0f, 2.0f);
        initial.gravityModifier = 0.75f;
        initial.inheritVelocity = 0.25f;
        initial.maxNumParticles = 321;

        ShapeModule& shape = system.GetShapeModule();
        shape.SetEnabled(false);
        shape.type = kShapeConeVolume;
        shape.radius = 2.5f;
        shape.angle = 40.0f;
        shape.length = 7.0f;
        shape.boxX = 2.0f;
        shape.boxY = 3.0f;
        shape.boxZ = 4.0f;
        shape.placementMode = kPlaceTriangle;
        shape.randomDirection = true;

        EmissionModule& emission = system.GetEmissionModule();
        emission.SetEnabled(false);
        emission.type = EmissionModule::kDistance;
        emission.rate = TwoConstants(12.0f);
        for (int i = 0; i < 4; ++i)
        {
            // Gives times 0.5, 1.0, 1.5 and 2.0 with counts 10, 11, 12 and 13, so a swap of two
            // slots would show.
            emission.burstTimes[i] = 0.5f * float(i + 1);
            emission.burstCounts[i] = uint16_t(10 + i);
        }
        // One less than the four slots filled above. The fourth count, 13, is still expected after
        // loading, which proves that slots not in use are stored too.
        emission.burstCount = 3;

        system.GetSizeModule().SetEnabled(true);
        system.GetSizeModule().curve = Keyed(1.0f, 0.0f, 1.0f);
        system.GetRotationModule().SetEnabled(true);
        system.GetRotationModule().curve = TwoConstants(3.0f);
        system.GetColorModule().SetEnabled(true);
        system.GetColorModule().gradient = TwoColors(ColorRGBA32(9, 9, 9, 9), ColorRGBA32(200, 100, 50, 25));
        UVModule& uv = system.GetUVModule();
        uv.SetEnabled(true);
        uv.frameOverTime = Keyed(1.0f, 0.0f, 0.5f);
        uv.tilesX = 4;
        uv.tilesY = 3;
        uv.animationType = 1;
        // The last row that three tile rows allow; 3 would be pulled back to 2 on read.
        uv.rowIndex = 2;
        // A whole number on purpose, because reading drops the fraction of cycles (2.7 becomes 2).
        uv.cycles = 3.0f;
        uv.randomRow = false;
        VelocityModule& velocity = system.GetVelocityModule();
        velocity.SetEnabled(true);
        velocity.x = TwoConstants(1.0f);
        velocity.y = Keyed(2.0f, 0.0f, 1.0f);
        velocity.z = TwoConstants(-3.0f);
        velocity.inWorldSpace = true;
        ForceModule& force = system.GetForceModule();
        force.SetEnabled(true);
        force.x = TwoConstants(0.5f);
        force.y = TwoConstants(-10.0f);
        force.z = Keyed(1.0f, 1.0f, 0.0f);
        force.inWorldSpace = true;
        force.randomizePerFrame = true;
        system.GetExternalForcesModule().SetEnabled(true);
        system.GetExternalForcesModule().multiplier = 2.5f;
        ClampVelocityModule& clamp = system.GetClampVelocityModule();
        clamp.SetEnabled(true);
        clamp.x = TwoConstants(1.0f);
        clamp.y = TwoConstants(2.0f);
        clamp.z = TwoConstants(3.0f);
        clamp.magnitude = Keyed(4.0f, 1.0f, 0.5f);
        clamp.inWorldSpace = true;
        clamp.separateAxis = false;
        clamp.dampen = 0.5f;
        system.GetSizeBySpeedModule().SetEnabled(true);
        system.GetSizeBySpeedModule().curve = TwoConstants(2.0f);
        // The two ends differ in this and the other speed ranges. Equal ends would be moved apart
        // by 0.001 on read and change the bytes.
        system.GetSizeBySpeedModule().range = Vector2f(1.0f, 5.0f);
        system.GetRotationBySpeedModule().SetEnabled(true);
        system.GetRotationBySpeedModule().curve = TwoConstants(6.0f);
        system.GetRotationBySpeedModule().range = Vector2f(2.0f, 8.0f);
        system.GetColorBySpeedModule().SetEnabled(true);
        system.GetColorBySpeedModule().gradient = TwoColors(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(255, 0, 0, 255));
        system.GetColorBySpeedModule().range = Vector2f(0.5f, 1.5f);
        CollisionModule& collision = system.GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = 1;
        collision.dampen = 0.2f;
        collision.bounce = 0.8f;
        collision.energyLossOnCollision = 0.1f;
        collision.minKillSpeed = 0.3f;
        collision.particleRadius = 0.05f;
        // Bits are set in three different bytes, so a mask cut to 8 or 16 bits would not compare
        // equal.
        collision.collidesWith.m_Bits = 0x00F0F0F0u;
        collision.quality = 2;
        collision.voxelSize = 0.75f;
        collision.collisionMessages = true;
        // The first and the last of the six planes are set and the four between stay empty, which
        // lets the test see a shifted index.
        collision.planes[0] = plane;
        collision.planes[5] = plane;
        SubModule& sub = system.GetSubModule();
        sub.SetEnabled(true);
        // Two slots name the same child. Together with the two planes and the owning game object
        // this makes the five references the byte comparison allows for.
        sub.subEmitterBirth = child;
        sub.subEmitterDeath1 = child;
    }

    // "type name" of each direct child of a node.
    std::vector<std::string> ChildFields(const TypeTree& node)
    {
        // The order of the children is kept, so comparing the result with a list checks stored
        // order as well as names and types. It does not descend into grandchildren.
        std::vector<std::string> out;
        for (const TypeTree& child : node.children)
            out.push_back(std::string(child.typeName.c_str()) + " " + child.fieldName.c_str());
        return out;
    }

    // Turns the low 23 bits of a random word into a float from 0 to 1, dropping the top nine bits.
    // For 0x5c3ebf32 the low bits are 4112178, and divided by 8388607 that gives about 0.4902.
    float Float23(uint32_t w) { return float(w & 0x7FFFFFu) * (1.0f / 8388607.0f); }
}

// Takes one system through a level file and back, then through a plain buffer twice, and last
// compares its type tree with the expected field lists. The parts run in this order because the
// later ones use the loaded system.
TEST_F(ParticleSystemTest, ASystemWithEveryModuleChangedLoadsWritesBackTheSameBytesAndHasItsStoredLayout)
{
    NerraTest::PersistentManagerFixture files;
    const std::string path = files.folder.Join("particles level");
    Nerra::GameObject* gameObject = files.MakeStored<Nerra::GameObject>(path, 1);
    gameObject->Reset();
    gameObject->SetName("emitter");
    Transform* transform = files.MakeStored<Transform>(path, 2);
    transform->Reset();
    gameObject->AttachComponentSilently(*transform);
    ParticleSystem* stored = files.MakeStored<ParticleSystem>(path, 3);
    stored->Reset();
    gameObject->AttachComponentSilently(*stored);
    // The system is given as its own sub-emitter and its own transform as the plane, so the
    // references can be resolved with just the three objects of this level.
    MakeEveryFieldNonDefault(*stored, PPtr<Transform>(transform), PPtr<ParticleSystem>(stored));
    // The system's body in file form, references as local ids of the level.
    auto body = [&files, &path](ParticleSystem& system) {
        // Writes the system alone under local id 3, whichever instance is passed. The reference
        // scope must be open while the object is added, as the references are turned into ids of
        // this level then.
        SerializedFileWriter writer;
        writer.BeginReferences(*files.manager, path);
        writer.AddObject(3, system);
        writer.EndReferences();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        EXPECT_TRUE(writer.WriteToBuffer(bytes));
        // Copied into a string, since the byte array ends with the lambda.
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    // Taken before the stored objects are forgotten; it is the reference the loaded system is
    // measured against.
    const std::string storedBody = body(*stored);
    files.WriteFile(path, { { 1, gameObject }, { 2, transform }, { 3, stored } });
    NerraTest::PersistentManagerFixture::Forget({ stored, transform, gameObject });

    // The ids come back in local id order: ids[0] is the game object, ids[1] the transform and
    // ids[2] the system.
    const std::vector<int> ids = files.LoadFileAndAwake(path, 3);
    ParticleSystem* loaded = dynamic_cast<ParticleSystem*>(Object::FindLoadedObject(ids[2]));
    ASSERT_NE(loaded, nullptr);
    // References point at the loaded objects.
    EXPECT_EQ(loaded->GetCollisionModule().planes[0].GetInstanceID(), ids[1]);
    EXPECT_EQ(loaded->GetCollisionModule().planes[5].GetInstanceID(), ids[1]);
    // A plane left empty must stay a null reference and not pick up a neighbour's id.
    EXPECT_EQ(loaded->GetCollisionModule().planes[1].GetInstanceID(), 0);
    EXPECT_EQ(loaded->GetSubModule().subEmitterBirth.GetInstanceID(), ids[2]);
    EXPECT_EQ(loaded->GetSubModule().subEmitterDeath1.GetInstanceID(), ids[2]);
    // A few values of each kind came through.
    EXPECT_EQ(loaded->GetMainSettings().lengthInSec, 3.5f);
    EXPECT_FALSE(loaded->GetMainSettings().moveWithTransform);
    EXPECT_EQ(loaded->GetInitialModule().maxNumParticles, 321);
    EXPECT_TRUE(loaded->GetInitialModule().GetEnabled());
    EXPECT_FALSE(loaded->GetShapeModule().GetEnabled());
    EXPECT_EQ(loaded->GetShapeModule().type, kShapeConeVolume);
    EXPECT_EQ(loaded->GetEmissionModule().burstCount, 3);
    EXPECT_EQ(loaded->GetEmissionModule().burstCounts[3], 13);
    EXPECT_EQ(loaded->GetCollisionModule().collidesWith.m_Bits, 0x00F0F0F0u);
    EXPECT_TRUE(loaded->GetCollisionModule().collisionMessages);
    EXPECT_EQ(loaded->GetClampVelocityModule().dampen, 0.5f);
    EXPECT_TRUE(loaded->GetClampVelocityModule().inWorldSpace);
    EXPECT_FALSE(loaded->GetClampVelocityModule().separateAxis);
    EXPECT_EQ(loaded->GetUVModule().rowIndex, 2);
    // World space, random lifetimes and the unsupported modules: no closed form.
    EXPECT_EQ(loaded->GetState().supportsProcedural, 0);
    // Not playing on awake: out of the list.
    EXPECT_FALSE(loaded->IsPlaying());
    // An index of -1 is how a system says that it is not in the update list.
    EXPECT_EQ(loaded->GetUpdateListIndex(), -1);

    // Written back: the same bytes as stored, but for the five references, which the loaded objects'
    // ids cannot give back in this level's form; read and written again, the same bytes.
    const std::string loadedBody = body(*loaded);
    // Fatal when it fails, because the loop below indexes both strings with the length of one of
    // them.
    ASSERT_EQ(loadedBody.size(), storedBody.size());
    size_t differing = 0;
    for (size_t i = 0; i < loadedBody.size(); ++i)
        differing += loadedBody[i] != storedBody[i];
    // Counts bytes, not fields: each of the five references may differ in a single byte. A sixth
    // differing byte means that some ordinary value changed on the way.
    EXPECT_LE(differing, 5u);
    dynamic_array<uint8_t> once(kMemTempAlloc), twice(kMemTempAlloc);
    WriteObjectToBuffer(*loaded, once);
    // Starts with default values, so whatever equals the loaded system's bytes afterwards must
    // have come from the read.
    ParticleSystem& copy = NewSystem();
    ReadObjectFromBuffer(copy, once);
    WriteObjectToBuffer(copy, twice);
    // memcmp is given one length for both buffers, so the sizes have to agree first.
    ASSERT_EQ(once.size(), twice.size());
    EXPECT_EQ(std::memcmp(once.data(), twice.data(), once.size()), 0);

    // The layout: the main settings, then the modules named by their types.
    TypeTree tree;
    GenerateTypeTree(*loaded, tree);
    EXPECT_EQ(tree.typeName, "ParticleSystem");
    EXPECT_EQ(tree.fieldName, "Base");
    const std::vector<std::string> top = { "PPtr<GameObject> m_GameObject", "float lengthInSec", "float startDelay",
        "float speed", "unsigned int randomSeed", "bool looping", "bool prewarm", "bool playOnAwake",
        "bool moveWithTransform", "InitialModule InitialModule", "ShapeModule ShapeModule",
        "EmissionModule EmissionModule", "SizeModule SizeModule", "RotationModule RotationModule",
        "ColorModule ColorModule", "UVModule UVModule", "VelocityModule VelocityModule", "ForceModule ForceModule",
        "ExternalForcesModule ExternalForcesModule", "ClampVelocityModule ClampVelocityModule",
        "SizeBySpeedModule SizeBySpeedModule", "RotationBySpeedModule RotationBySpeedModule",
        "ColorBySpeedModule ColorBySpeedModule", "CollisionModule CollisionModule", "SubModule SubModule" };
    EXPECT_EQ(ChildFields(tree), top);
    // The bit is the one the module loop below calls aligned. moveWithTransform is the last of the
    // four bools that stand before the first module.
    EXPECT_NE(FindFieldByPath(tree, "moveWithTransform")->metaFlags & 0x4000u, 0u);

    // Expected layout of one module. alignedAfter names the fields that must carry the alignment
    // bit; a field left out of it must not carry it.
    struct ModuleLayout
    {
        const char* module;
        std::vector<std::string> fields;
        std::vector<std::string> alignedAfter;
    };
    // Order matters in fields, because it is the order of the stored data. The table also pins
    // where storage differs from the members: the emission arrays become single fields, with the
    // four counts before the four times, and the planes become plane0 to plane5.
    const ModuleLayout layouts[] = {
        { "InitialModule", { "bool enabled", "MinMaxCurve startLifetime", "MinMaxCurve startSpeed",
            "MinMaxGradient startColor", "MinMaxCurve startSize", "MinMaxCurve startRotation", "float gravityModifier",
            "float inheritVelocity", "int maxNumParticles" }, { "enabled" } },
        { "ShapeModule", { "bool enabled", "int type", "float radius", "float angle", "float length", "float boxX",
            "float boxY", "float boxZ", "int placementMode", "PPtr<Mesh> m_Mesh", "bool randomDirection" },
            { "enabled", "randomDirection" } },
        { "EmissionModule", { "bool enabled", "int m_Type", "MinMaxCurve rate", "UInt16 cnt0", "UInt16 cnt1",
            "UInt16 cnt2", "UInt16 cnt3", "float time0", "float time1", "float time2", "float time3",
            "UInt8 m_BurstCount" }, { "enabled", "m_BurstCount" } },
        { "SizeModule", { "bool enabled", "MinMaxCurve curve" }, { "enabled" } },
        { "RotationModule", { "bool enabled", "MinMaxCurve curve" }, { "enabled" } },
        { "ColorModule", { "bool enabled", "MinMaxGradient gradient" }, { "enabled" } },
        { "UVModule", { "bool enabled", "MinMaxCurve frameOverTime", "int tilesX", "int tilesY", "int animationType",
            "int rowIndex", "float cycles", "bool randomRow" }, { "enabled", "randomRow" } },
        { "VelocityModule", { "bool enabled", "MinMaxCurve x", "MinMaxCurve y", "MinMaxCurve z",
            "bool inWorldSpace" }, { "enabled", "inWorldSpace" } },
        { "ForceModule", { "bool enabled", "MinMaxCurve x", "MinMaxCurve y", "MinMaxCurve z", "bool inWorldSpace",
            "bool randomizePerFrame" }, { "enabled", "randomizePerFrame" } },
        { "ExternalForcesModule", { "bool enabled", "float multiplier" }, { "enabled" } },
        { "ClampVelocityModule", { "bool enabled", "MinMaxCurve x", "MinMaxCurve y", "MinMaxCurve z",
            "MinMaxCurve magnitude", "bool separateAxis", "bool inWorldSpace", "float dampen" },
            { "enabled", "inWorldSpace" } },
        { "SizeBySpeedModule", { "bool enabled", "MinMaxCurve curve", "Vector2f range" }, { "enabled" } },
        { "RotationBySpeedModule", { "bool enabled", "MinMaxCurve curve", "Vector2f range" }, { "enabled" } },
        { "ColorBySpeedModule", { "bool enabled", "MinMaxGradient gradient", "Vector2f range" }, { "enabled" } },
        { "CollisionModule", { "bool enabled", "int type", "PPtr<Transform> plane0", "PPtr<Transform> plane1",
            "PPtr<Transform> plane2", "PPtr<Transform> plane3", "PPtr<Transform> plane4", "PPtr<Transform> plane5",
            "float dampen", "float bounce", "float energyLossOnCollision", "float minKillSpeed", "float particleRadius",
            "BitField collidesWith", "int quality", "float voxelSize", "bool collisionMessages" },
            { "enabled", "particleRadius", "quality" } },
        { "SubModule", { "bool enabled", "PPtr<ParticleSystem> subEmitterBirth", "PPtr<ParticleSystem> subEmitterBirth1",
            "PPtr<ParticleSystem> subEmitterCollision", "PPtr<ParticleSystem> subEmitterCollision1",
            "PPtr<ParticleSystem> subEmitterDeath", "PPtr<ParticleSystem> subEmitterDeath1" }, { "enabled" } },
    };
    for (const ModuleLayout& layout : layouts)
    {
        SCOPED_TRACE(layout.module);
        const TypeTree* module = FindFieldByPath(tree, layout.module);
        // Stops the test here when a module is missing, as the next lines dereference it.
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(ChildFields(*module), layout.fields);
        for (const TypeTree& field : module->children)
        {
            const bool aligned = (field.metaFlags & 0x4000u) != 0;
            // Worked out for every child of the module, so the check fails both for a missing
            // alignment and for one too many. Either would shift the data that follows in a stored
            // file.
            const bool expected = std::find(layout.alignedAfter.begin(), layout.alignedAfter.end(),
                std::string(field.fieldName.c_str())) != layout.alignedAfter.end();
            EXPECT_EQ(aligned, expected) << field.fieldName;
        }
    }
    EXPECT_EQ(FindFieldByPath(tree, "ShapeModule")->version, 2);
    // The dotted path walks down through nested nodes, here to the two halves of a stored
    // reference.
    EXPECT_EQ(FindFieldByPath(tree, "SubModule.subEmitterBirth.m_FileID")->typeName, "int");
    EXPECT_EQ(FindFieldByPath(tree, "SubModule.subEmitterBirth.m_PathID")->typeName, "int");
    EXPECT_EQ(FindFieldByPath(tree, "SizeBySpeedModule.range.y")->typeName, "float");
}

// Each case puts a bad value straight into a field, writes the system and reads the bytes into
// another one. Reading is the step that clamps, so the check looks at the second system.
TEST_F(ParticleSystemTest, StoredValuesOutsideTheirRangesAreClampedOnRead)
{
    struct Case
    {
        const char* name;
        // Plain function pointers suffice because the lambdas capture nothing, which keeps the
        // table a simple constant array.
        void (*store)(ParticleSystem&);
        bool (*check)(ParticleSystem&);
    };
    // The expected results show some less obvious rules. NaN ends at the lower bound, so a NaN
    // length becomes 0.1. Where both ends of a speed range are equal, size and colour lower the
    // first, (3, 3) to (2.999, 3), while rotation raises the second, to (3, 3.001).
    const Case cases[] = {
        { "length 0", [](ParticleSystem& s) { s.GetMainSettings().lengthInSec = 0.0f; },
            [](ParticleSystem& s) { return s.GetMainSettings().lengthInSec == 0.1f; } },
        { "length 1e9", [](ParticleSystem& s) { s.GetMainSettings().lengthInSec = 1e9f; },
            [](ParticleSystem& s) { return s.GetMainSettings().lengthInSec == 100000.0f; } },
        { "length NaN", [](ParticleSystem& s) { s.GetMainSettings().lengthInSec = std::nanf(""); },
            [](ParticleSystem& s) { return s.GetMainSettings().lengthInSec == 0.1f; } },
        { "speed -1", [](ParticleSystem& s) { s.GetMainSettings().speed = -1.0f; },
            [](ParticleSystem& s) { return s.GetMainSettings().speed == 0.0f; } },
        { "delay -2", [](ParticleSystem& s) { s.GetMainSettings().startDelay = -2.0f; },
            [](ParticleSystem& s) { return s.GetMainSettings().startDelay == 0.0f; } },
        { "start lifetime 0.01", [](ParticleSystem& s) { s.GetInitialModule().startLifetime.scalar = 0.01f; },
            [](ParticleSystem& s) {
                // Evaluating as well shows that the clamped scalar also reaches the values the
                // curve hands out, not just the stored field.
                return s.GetInitialModule().startLifetime.scalar == 0.05f &&
                       s.GetInitialModule().startLifetime.Evaluate(0.5f, 0.5f) == 0.05f;
            } },
        { "start size -3", [](ParticleSystem& s) { s.GetInitialModule().startSize.scalar = -3.0f; },
            [](ParticleSystem& s) { return s.GetInitialModule().startSize.scalar == 0.0f; } },
        { "max particles -5", [](ParticleSystem& s) { s.GetInitialModule().maxNumParticles = -5; },
            [](ParticleSystem& s) { return s.GetInitialModule().maxNumParticles == 0; } },
        { "initial stored off", [](ParticleSystem& s) { s.GetInitialModule().SetEnabled(false); },
            [](ParticleSystem& s) { return s.GetInitialModule().GetEnabled(); } },
        { "burst count 9", [](ParticleSystem& s) { s.GetEmissionModule().burstCount = 9; },
            [](ParticleSystem& s) { return s.GetEmissionModule().burstCount == 4; } },
        { "negative rate", [](ParticleSystem& s) { s.GetEmissionModule().rate.scalar = -4.0f; },
            [](ParticleSystem& s) { return s.GetEmissionModule().rate.scalar == 0.0f; } },
        { "negative burst time",
            [](ParticleSystem& s) {
                // With two bursts in use, index 1 is the last one that gets clamped and index 2
                // the first that is left alone.
                s.GetEmissionModule().burstCount = 2;
                s.GetEmissionModule().burstTimes[1] = -1.0f;
                s.GetEmissionModule().burstTimes[2] = -1.0f;  // not in use: kept
            },
            [](ParticleSystem& s) {
                return s.GetEmissionModule().burstTimes[1] == 0.0f && s.GetEmissionModule().burstTimes[2] == -1.0f;
            } },
        { "shape type 12", [](ParticleSystem& s) { s.GetShapeModule().type = 12; },
            [](ParticleSystem& s) { return s.GetShapeModule().type == 9; } },
        { "radius 0", [](ParticleSystem& s) { s.GetShapeModule().radius = 0.0f; },
            [](ParticleSystem& s) { return s.GetShapeModule().radius == 0.01f; } },
        { "angle 120 and box -1",
            [](ParticleSystem& s) {
                // Four bad values in one case; they are independent fields, so one clamp cannot
                // hide another.
                s.GetShapeModule().angle = 120.0f;
                s.GetShapeModule().boxY = -1.0f;
                s.GetShapeModule().length = -2.0f;
                s.GetShapeModule().placementMode = 7;
            },
            [](ParticleSystem& s) {
                return s.GetShapeModule().angle == 90.0f && s.GetShapeModule().boxY == 0.0f &&
                       s.GetShapeModule().length == 0.0f && s.GetShapeModule().placementMode == 2;
            } },
        { "colour by speed (3, 3)", [](ParticleSystem& s) { s.GetColorBySpeedModule().range = Vector2f(3, 3); },
            [](ParticleSystem& s) { return s.GetColorBySpeedModule().range == Vector2f(3.0f - 0.001f, 3.0f); } },
        { "size by speed (3, 3)", [](ParticleSystem& s) { s.GetSizeBySpeedModule().range = Vector2f(3, 3); },
            [](ParticleSystem& s) { return s.GetSizeBySpeedModule().range == Vector2f(3.0f - 0.001f, 3.0f); } },
        { "rotation by speed (3, 3)", [](ParticleSystem& s) { s.GetRotationBySpeedModule().range = Vector2f(3, 3); },
            [](ParticleSystem& s) { return s.GetRotationBySpeedModule().range == Vector2f(3.0f, 3.0f + 0.001f); } },
        { "uv cycles 2.7", [](ParticleSystem& s) { s.GetUVModule().cycles = 2.7f; },
            [](ParticleSystem& s) { return s.GetUVModule().cycles == 2.0f; } },
        { "uv tiles and row",
            [](ParticleSystem& s) {
                // The row limit follows from the tiles: with tilesY at 3 the rows are 0 to 2, so
                // row 7 becomes 2.
                s.GetUVModule().tilesX = 0;
                s.GetUVModule().tilesY = 3;
                s.GetUVModule().rowIndex = 7;
                s.GetUVModule().animationType = 5;
                // Dropping the fraction alone would give 0; the expected value is 1, so a lower
                // bound applies as well.
                s.GetUVModule().cycles = 0.4f;
                s.GetUVModule().frameOverTime.scalar = 2.0f;
            },
            [](ParticleSystem& s) {
                const UVModule& uv = s.GetUVModule();
                return uv.tilesX == 1 && uv.rowIndex == 2 && uv.animationType == 1 && uv.cycles == 1.0f &&
                       uv.frameOverTime.scalar == 1.0f;
            } },
        { "bounce 3", [](ParticleSystem& s) { s.GetCollisionModule().bounce = 3.0f; },
            [](ParticleSystem& s) { return s.GetCollisionModule().bounce == 2.0f; } },
        { "collision dampen, loss and radius",
            [](ParticleSystem& s) {
                // One value below its range, one above and one at an excluded zero; the results
                // are 0, 1 and the smallest radius, 0.01.
                s.GetCollisionModule().dampen = -1.0f;
                s.GetCollisionModule().energyLossOnCollision = 4.0f;
                s.GetCollisionModule().particleRadius = 0.0f;
            },
            [](ParticleSystem& s) {
                const CollisionModule& c = s.GetCollisionModule();
                return c.dampen == 0.0f && c.energyLossOnCollision == 1.0f && c.particleRadius == 0.01f;
            } },
        { "velocity limit",
            [](ParticleSystem& s) {
                s.GetClampVelocityModule().dampen = 2.0f;
                s.GetClampVelocityModule().magnitude.scalar = -1.0f;
                s.GetClampVelocityModule().y.scalar = -2.0f;
            },
            [](ParticleSystem& s) {
                const ClampVelocityModule& c = s.GetClampVelocityModule();
                // The evaluated magnitude is checked beside its scalar, for the same reason as the
                // start lifetime above.
                return c.dampen == 1.0f && c.magnitude.scalar == 0.0f && c.y.scalar == 0.0f &&
                       c.magnitude.Evaluate(0.5f, 0.5f) == 0.0f;
            } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Two new systems per case, so a value left by an earlier case can neither cause nor hide
        // a failure.
        ParticleSystem& source = NewSystem();
        c.store(source);
        // The written bytes keep the stored value; the read clamps it.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(source, bytes);
        ParticleSystem& read = NewSystem();
        ReadObjectFromBuffer(read, bytes);
        EXPECT_TRUE(c.check(read));
    }
}

// Loads the same small level twice, with playOnAwake on and then off, and expects the playing
// flag, the list entry and the start delay to follow it. The matrices and the procedural flag must
// be set in both rounds.
TEST_F(ParticleSystemTest, ALoadedLoopingSystemThatPlaysOnAwakeIsPlayingAndListed)
{
    SetIsWorldPlaying(true);
    for (bool playOnAwake : { true, false })
    {
        SCOPED_TRACE(playOnAwake);
        NerraTest::PersistentManagerFixture files;
        const std::string path = files.folder.Join("level");
        Nerra::GameObject* gameObject = files.MakeStored<Nerra::GameObject>(path, 1);
        gameObject->Reset();
        // Needed for the playing round: a system on an inactive object does not start on awake.
        gameObject->Activate();
        Transform* transform = files.MakeStored<Transform>(path, 2);
        transform->Reset();
        transform->SetLocalPosition(Vector3f(1, 2, 3));
        gameObject->AttachComponentSilently(*transform);
        ParticleSystem* stored = files.MakeStored<ParticleSystem>(path, 3);
        stored->Reset();
        stored->GetMainSettings().playOnAwake = playOnAwake;
        // Shows whether the awake really started the system: the delay is copied to delayRemaining
        // on a start and stays 0 otherwise.
        stored->GetMainSettings().startDelay = 0.5f;
        gameObject->AttachComponentSilently(*stored);
        files.WriteFile(path, { { 1, gameObject }, { 2, transform }, { 3, stored } });
        NerraTest::PersistentManagerFixture::Forget({ stored, transform, gameObject });

        const std::vector<int> ids = files.LoadFileAndAwake(path, 3);
        ParticleSystem* system = dynamic_cast<ParticleSystem*>(Object::FindLoadedObject(ids[2]));
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->IsPlaying(), playOnAwake);
        EXPECT_EQ(system->GetUpdateListIndex() >= 0, playOnAwake);
        EXPECT_EQ(system->GetState().delayRemaining, playOnAwake ? 0.5f : 0.0f);
        EXPECT_EQ(system->GetState().localToWorld.GetPosition(), Vector3f(1, 2, 3));
        // With no rotation or scale the inverse matrix is the opposite translation, so the
        // position is simply negated.
        EXPECT_EQ(system->GetState().worldToLocal.GetPosition(), Vector3f(-1, -2, -3));
        // Apart from the delay and playOnAwake the system has default settings, and those can be
        // evaluated in closed form.
        EXPECT_EQ(system->GetState().supportsProcedural, 1);
        if (playOnAwake)
        {
            size_t count = 0;
            ParticleSystem* const* list = ParticleSystem::GetUpdateList(count);
            // The index is checked against the list length before it is used to read the list.
            ASSERT_LT(size_t(system->GetUpdateListIndex()), count);
            EXPECT_EQ(list[system->GetUpdateListIndex()], system);
        }
        // The loaded object was not made through NewSystem, so it is put under the fixture's
        // ownership here. It is deleted at once, while files still exists, and the second round
        // starts without it.
        owned.Add(system->GetGameObjectPtr());
        owned.DeleteAll();
    }
}

// A system starts on awake when three things hold together: the right awake mode, a playing world
// and an active game object. The first case has all three; each of the others takes one away.
TEST_F(ParticleSystemTest, AwakeModesAndWorldStateThatKeepASystemStill)
{
    struct Case
    {
        const char* name;
        int mode;
        bool worldPlaying;
        bool active;
        bool plays;
    };
    const Case cases[] = {
        { "mode 4", 4, true, true, true },
        { "mode 0", 0, true, true, false },
        { "mode 16", 16, true, true, false },
        { "world not playing", 4, false, true, false },
        { "inactive game object", 4, true, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = NewSystem(c.active);
        // Brings the system to rest first, since creating it may already have started it. Stop
        // comes before Clear because clearing a stopped system also takes it out of the update
        // list.
        system.Stop();
        system.Clear(true);
        // Set by hand so that a true result afterwards can come from the awake alone.
        system.GetState().playing = 0;
        SetIsWorldPlaying(c.worldPlaying);
        system.AwakeAfterLoad(c.mode);
        EXPECT_EQ(system.IsPlaying(), c.plays);
        // Playing and being listed must go together here, so both are compared with the same
        // expected value.
        EXPECT_EQ(system.GetUpdateListIndex() >= 0, c.plays);
        // Back to a playing world, so that the next case creates its system under the same
        // conditions.
        SetIsWorldPlaying(true);
    }
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameStartValuesAndAutomaticSeedsCountUp)
{
    // Two systems with seed 7: sizes and lifetimes random between 0 and twice, colours between two colours.
    const uint32_t draws[3][2] = { { 0x5c3ebf32u, 0x0e566f90u }, { 0x6c58fcf1u, 0xc4aa772cu },
        { 0x6dc487a4u, 0xd0534f63u } };
    // These are pinned results of the module's own colour blend, not of a float one. For the first
    // particle r is about 0.4902 and a float blend of red would give 10 + 200 * 0.4902 = 108.04,
    // but 107 is expected.
    const ColorRGBA32 colors[3] = { ColorRGBA32(107, 117, 127, 137), ColorRGBA32(148, 158, 168, 178),
        ColorRGBA32(117, 127, 137, 147) };
    for (int system = 0; system < 2; ++system)
    {
        SCOPED_TRACE(system);
        ParticleSystem& s = NewSystem();
        // Has to be set before the awake, which seeds the generators of the modules from it.
        s.GetMainSettings().randomSeed = 7;
        s.GetInitialModule().startSize = TwoConstants(2.0f);
        s.GetInitialModule().startLifetime = TwoConstants(4.0f);
        s.GetInitialModule().startColor = TwoColors(ColorRGBA32(10, 20, 30, 40), ColorRGBA32(210, 220, 230, 240));
        s.AwakeAfterLoad(4);
        const ParticleRandom& random = s.GetInitialModule().random;
        // The seed itself becomes the first word and the other three are derived from it. Pinning
        // all four fixes the whole later sequence.
        EXPECT_EQ(random.x, 7u);
        EXPECT_EQ(random.y, 4097098180u);
        EXPECT_EQ(random.z, 2430490197u);
        EXPECT_EQ(random.w, 1547603082u);
        // With a seed other than 0 the shape module starts from the same seed as the initial
        // module.
        EXPECT_EQ(s.GetShapeModule().random.x, 7u);

        // A buffer apart from the system's own, so particles the system may hold do not mix with
        // the three made here.
        ParticleBuffer buffer;
        buffer.Resize(3);
        Matrix4x4f matrix = Matrix4x4f::Identity();
        // Element 12 is the x translation, so the particles are expected at (5, 0, 0).
        matrix.m_Data[12] = 5.0f;
        s.GetInitialModule().Start(s.GetMainSettings(), s.GetState(), buffer, matrix, 0, 0.0f);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            // One draw per particle serves both size and lifetime. For the first particle r is
            // about 0.4902, so the size is 0.980 and the lifetime 1.961.
            const float r = Float23(draws[i][0]);
            EXPECT_FLOAT_EQ(buffer.size[i], 2.0f * r);
            EXPECT_FLOAT_EQ(buffer.lifetime[i], 4.0f * r);
            EXPECT_EQ(buffer.startLifetime[i], buffer.lifetime[i]);
            EXPECT_EQ(buffer.rotation[i], 1.0f);
            EXPECT_EQ(buffer.color[i], colors[i]);
            // The second draw of the particle becomes its stored seed. An extra draw anywhere
            // would move the values of the particles that follow.
            EXPECT_EQ(buffer.randomSeed[i], draws[i][1]);
            EXPECT_EQ(buffer.position[i], Vector3f(5, 0, 0));
            EXPECT_EQ(buffer.velocity[i], Vector3f(0, 0, 1));
            EXPECT_EQ(buffer.animatedVelocity[i], Vector3f(0, 0, 0));
        }
    }

    // Seed 0: the initial module takes the next automatic seed, the shape module the one after.
    ParticleSystem& first = NewSystem();
    ParticleSystem& second = NewSystem();
    // This call uses up one seed itself, hence the count from before + 1. It comes after both
    // systems are made, so that just the two awakes below can advance the counter.
    const uint32_t before = NextAutoRandomSeed();
    first.AwakeAfterLoad(4);
    second.AwakeAfterLoad(4);
    EXPECT_EQ(first.GetInitialModule().random.x, before + 1);
    EXPECT_EQ(first.GetShapeModule().random.x, before + 2);
    EXPECT_EQ(second.GetInitialModule().random.x, before + 3);
    EXPECT_EQ(second.GetShapeModule().random.x, before + 4);
}

// Walks through the life of a system by hand: start, restart, stop, clear, the setters, then a
// sub-emitter, a deactivated system and an inactive one. The state reference taken early stays in
// use, so the order of the steps matters.
TEST_F(ParticleSystemTest, PlayStopClearAndTheOperationsScriptsReach)
{
    ParticleSystem& system = NewSystem();
    system.Play();
    ASSERT_TRUE(system.IsPlaying());
    ParticleSystemRuntimeState& state = system.GetState();
    // Values a fresh start would not have, so the zeroes checked after the second Play prove that
    // it reset them.
    state.time = 1.5f;
    state.loopCount = 2;
    state.accumulatedTime = 0.01f;
    state.emissionAccumulator = 0.5f;
    state.emissionInterval = 0.25f;
    system.GetParticles().Resize(3);
    // Playing again restarts the cycle and keeps the particles.
    system.Play();
    EXPECT_EQ(state.time, 0.0f);
    EXPECT_EQ(state.loopCount, 0);
    EXPECT_EQ(state.accumulatedTime, 0.0f);
    EXPECT_EQ(state.emissionAccumulator, 0.0f);
    EXPECT_EQ(state.emissionInterval, 0.0f);
    EXPECT_EQ(system.GetParticleCount(), 3u);

    // Stopped with particles left: alive, still playing until the frame prunes it.
    system.Stop();
    EXPECT_TRUE(system.IsAlive());
    // Stop sets just this flag while particles remain; they live on and IsAlive stays true.
    EXPECT_EQ(state.stopEmitting, 1);
    // Cleared while stopped: no particles, not playing, out of the list.
    system.Clear(true);
    // The particles are gone and emission had been stopped before, so nothing keeps the system
    // playing. This is why it also leaves the update list.
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_TRUE(system.IsStopped());
    EXPECT_FALSE(system.IsAlive());
    EXPECT_EQ(system.GetUpdateListIndex(), -1);

    // Setters.
    system.SetPlaybackSpeed(-2.0f);
    EXPECT_EQ(system.GetMainSettings().speed, -2.0f);  // unclamped
    // Put back to 0 before a setter is tried, so that the 1 found afterwards must come from that
    // setter.
    state.proceduralInvalid = 0;
    system.SetEmissionRate(7.0f);
    EXPECT_EQ(state.proceduralInvalid, 1);
    // A constant rate gives 7 whatever the two arguments are; the values passed are arbitrary.
    EXPECT_EQ(system.GetEmissionModule().rate.Evaluate(0.5f, 1.0f), 7.0f);
    state.proceduralInvalid = 0;
    system.SetEnableEmission(false);
    EXPECT_EQ(state.proceduralInvalid, 1);
    EXPECT_FALSE(system.GetEmissionModule().GetEnabled());
    state.proceduralInvalid = 0;
    system.SetStartLifetime(3.0f);
    EXPECT_EQ(state.proceduralInvalid, 1);
    EXPECT_EQ(system.GetInitialModule().startLifetime.Evaluate(0.2f, 0.2f), 3.0f);
    system.SetStartSize(0.5f);
    EXPECT_EQ(system.GetStartSize(), 0.5f);
    system.SetStartColor(ColorRGBAf(2.0f, 0.5f, -1.0f, 1.0f));
    // Components are limited to 0 to 1 and rounded: 2.0 gives 255, 0.5 gives 127.5 and so 128, and
    // -1.0 gives 0.
    EXPECT_EQ(system.GetInitialModule().startColor.maxColor, ColorRGBA32(255, 128, 0, 255));
    int tilesX = 0, tilesY = 0;
    system.GetNumTiles(tilesX, tilesY);
    // Packs both counts into one number: 11 means 1 by 1, the answer while the texture sheet
    // module is off, and 42 below means 4 by 2.
    EXPECT_EQ(tilesX * 10 + tilesY, 11);
    system.GetUVModule().tilesX = 4;
    system.GetUVModule().tilesY = 2;
    system.GetUVModule().SetEnabled(true);
    system.GetNumTiles(tilesX, tilesY);
    EXPECT_EQ(tilesX * 10 + tilesY, 42);

    // A sub-emitter only starts playing.
    ParticleSystem& sub = NewSystem();
    sub.Stop();
    sub.Clear(true);
    ASSERT_FALSE(sub.IsPlaying());
    // Marked after it was brought to rest, so the Play below starts it as a sub-emitter from a
    // standstill.
    sub.GetState().isSubEmitter = 1;
    sub.GetState().time = 0.75f;
    sub.Play();
    EXPECT_TRUE(sub.IsPlaying());
    // The time is not reset as it is for an ordinary system, and the system does not enter the
    // update list.
    EXPECT_EQ(sub.GetState().time, 0.75f);
    EXPECT_EQ(sub.GetUpdateListIndex(), -1);

    // Deactivation stops, empties and unlists.
    ParticleSystem& other = NewSystem();
    other.Play();
    other.GetParticles().Resize(2);
    // Unlike Stop, this removes the particles at once, so the system is not left playing until
    // they die.
    other.Deactivate(Nerra::kNormalDeactivate);
    EXPECT_EQ(other.GetParticleCount(), 0u);
    EXPECT_FALSE(other.IsPlaying());
    EXPECT_EQ(other.GetUpdateListIndex(), -1);

    // Play on an inactive object does nothing.
    ParticleSystem& inactive = NewSystem(false);
    inactive.Play();
    EXPECT_FALSE(inactive.IsPlaying());
}

TEST_F(ParticleSystemTest, ANewSystemAddsItsRendererWithTheDefaultSettingsAndOneEmptyMaterialSlot)
{
    // Started before the system is made, because adding the renderer is part of that and must not
    // log anything.
    NerraTest::LogCapture log;
    ParticleSystem& system = NewSystem();
    EXPECT_TRUE(log.Messages().empty());
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        system.GetGameObject().GetComponentDerived(ClassID::ParticleSystemRenderer));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetRendererType(), kRendererParticleSystem);
    // Fatal when it fails, since slot 0 is read next. The slot exists but its reference is null.
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), 0);
    const ParticleRendererSettings& settings = renderer->GetSettings();
    EXPECT_EQ(settings.renderMode, 0);
    EXPECT_EQ(settings.sortMode, 0);
    EXPECT_EQ(settings.maxParticleSize, 0.5f);
    EXPECT_EQ(settings.cameraVelocityScale, 0.0f);
    EXPECT_EQ(settings.velocityScale, 0.0f);
    EXPECT_EQ(settings.lengthScale, 2.0f);
    EXPECT_EQ(settings.sortingFudge, 0.0f);
    EXPECT_EQ(settings.normalDirection, 1.0f);
    AABB box;
    // Without particles the box has no extent.
    renderer->GetLocalAABB(box);
    EXPECT_EQ(box.m_Extent, Vector3f(0, 0, 0));
    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GE(system.GetUpdateListIndex(), 0);
}

// Makes 100 random joins and leaves and checks after each one that a listed system's index still
// leads to that system. A removal that moves other entries without updating their indices would
// fail here.
TEST_F(ParticleSystemTest, RandomJoinsAndLeavesKeepEveryListIndexRight)
{
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 40; ++i)
    {
        systems.push_back(&NewSystem());
        // They all start outside the list, so the baseline below counts just the entries that do
        // not belong to this test.
        systems.back()->RemoveFromUpdateList();
    }
    size_t baseline = 0;
    ParticleSystem::GetUpdateList(baseline);
    // A fixed seed, so a failing round can be repeated exactly.
    std::mt19937 random(1234);
    for (int round = 0; round < 100; ++round)
    {
        ParticleSystem* system = systems[random() % systems.size()];
        // The system is picked without regard to its state, so joining twice and leaving while not
        // listed are covered too.
        if (random() % 2)
            system->AddToUpdateList();
        else
            system->RemoveFromUpdateList();
        size_t count = 0;
        ParticleSystem* const* list = ParticleSystem::GetUpdateList(count);
        size_t listed = 0;
        for (ParticleSystem* s : systems)
        {
            if (s->GetUpdateListIndex() < 0)
                continue;
            ++listed;
            ASSERT_LT(size_t(s->GetUpdateListIndex()), count);
            ASSERT_EQ(list[s->GetUpdateListIndex()], s) << "round " << round;
        }
        // Catches what the index check cannot: a system entered twice, or an entry left behind,
        // makes the list longer than the number of systems that claim a place.
        ASSERT_EQ(count, baseline + listed);
    }
    // Deleting a listed system takes it out.
    systems[0]->AddToUpdateList();
    size_t before = 0;
    ParticleSystem::GetUpdateList(before);
    // Deletes all forty systems, listed or not, and the list must shrink to exactly the baseline.
    owned.DeleteAll();
    size_t after = 0;
    ParticleSystem::GetUpdateList(after);
    EXPECT_EQ(after, baseline);
}

// Checks the gravity vector in local and in world space, then how a step applies it to a range of
// particles. Gravity is read through the registered physics module when asked for, so that pointer
// decides between zero and a real value.
TEST_F(ParticleSystemTest, GravityComesFromThePhysicsModuleInTheSimulationSpace)
{
    ParticleSystem& system = NewSystem();
    InitialModule& initial = system.GetInitialModule();
    initial.gravityModifier = 1.0f;
    // No physics module: no gravity.
    EXPECT_EQ(initial.GetGravity(system.GetMainSettings(), system.GetState()), Vector3f(0, 0, 0));

    NerraTest::StubPhysics physics(Vector3f(0, -9.81f, 0));
    SetIPhysics(&physics);
    // A quarter turn about z. World down, (0, -9.81, 0), seen from the turned object is (-9.81, 0,
    // 0), which is what the local result must be.
    NerraTest::TransformOf(system.GetGameObject()).SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707963f));
    // The awake renews the matrices in the state after the rotation; GetGravity is given that
    // state and converts with it.
    system.AwakeAfterLoad(4);
    const Vector3f local = initial.GetGravity(system.GetMainSettings(), system.GetState());
    EXPECT_NEAR(local.x, -9.81f, 1e-5f);
    EXPECT_NEAR(local.y, 0.0f, 1e-5f);
    EXPECT_NEAR(local.z, 0.0f, 1e-5f);

    // A step of 0.5 s accelerates along local -x and zeroes the per-step outputs.
    ParticleBuffer& buffer = system.GetParticles();
    // Switched on before the resize and the writes below, which index rotationalSpeed.
    buffer.SetUsesRotationalSpeed();
    buffer.Resize(2);
    for (size_t i = 0; i < 2; ++i)
    {
        buffer.velocity[i] = Vector3f(1, 2, 3);
        buffer.animatedVelocity[i] = Vector3f(4, 4, 4);
        buffer.rotationalSpeed[i] = 9.0f;
    }
    // Updates the range from 1 up to but not including 2, so particle 0 keeps its values and shows
    // that the bounds are respected.
    initial.Update({ system.GetMainSettings(), system.GetState(), buffer, 1, 2, 0.5f });
    EXPECT_EQ(buffer.velocity[0], Vector3f(1, 2, 3));  // outside the range
    // The change is -9.81 * 0.5 = -4.905, so x goes from 1 to -3.905.
    EXPECT_NEAR(buffer.velocity[1].x, 1.0f - 4.905f, 1e-5f);
    EXPECT_NEAR(buffer.velocity[1].y, 2.0f, 1e-5f);
    EXPECT_EQ(buffer.animatedVelocity[1], Vector3f(0, 0, 0));
    EXPECT_EQ(buffer.rotationalSpeed[1], 0.0f);
    EXPECT_EQ(buffer.rotationalSpeed[0], 9.0f);

    // World space: unrotated and scaled by the modifier; a step too small to count adds nothing.
    system.GetMainSettings().moveWithTransform = false;
    initial.gravityModifier = 2.0f;
    const Vector3f world = initial.GetGravity(system.GetMainSettings(), system.GetState());
    // The modifier scales gravity: -9.81 * 2 = -19.62, along world y despite the object's
    // rotation.
    EXPECT_NEAR(world.y, -19.62f, 1e-5f);
    EXPECT_NEAR(world.x, 0.0f, 1e-5f);
    const Vector3f velocityBefore = buffer.velocity[1];
    initial.Update({ system.GetMainSettings(), system.GetState(), buffer, 0, 2, 1e-6f });
    // Exact equality is meant. Gravity over 1e-6 s would change y by about 2e-5, which a float
    // near 2 can hold, so an unchanged value means the step was skipped and not rounded away.
    EXPECT_EQ(buffer.velocity[1], velocityBefore);
}

// The module keeps its own triangle and vertex tables made from the mesh. The test follows them
// from the first build, through a changed index buffer, to the deletion of the mesh.
TEST_F(ParticleSystemTest, TheShapeModuleFollowsItsMeshThroughTheMeshMessages)
{
    ParticleSystem& system = NewSystem();
    Mesh* mesh = NerraTest::NewObject<Mesh>();
    const Vector3f positions[4] = { Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 1) };
    mesh->SetVertices(positions, 4);
    // The smaller triangle comes first: 0, 1, 3 has area 2 * 1 / 2 = 1 and 0, 1, 2 has 2 * 2 / 2 =
    // 2. The table must therefore be sorted to pass.
    const uint16_t triangles[6] = { 0, 1, 3, 0, 1, 2 };
    ASSERT_TRUE(mesh->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit));
    // Setting the reference builds nothing by itself; the awake that follows finds the mesh and
    // fills the tables.
    system.GetShapeModule().m_Mesh = PPtr<Mesh>(mesh);
    system.AwakeAfterLoad(4);
    ShapeModule& shape = system.GetShapeModule();
    EXPECT_EQ(shape.GetCachedMesh(), mesh);
    ASSERT_EQ(shape.GetTriangles().size(), 2u);
    // Largest first; no normals or colours in the mesh.
    EXPECT_FLOAT_EQ(shape.GetTriangles()[0].area, 2.0f);
    EXPECT_FLOAT_EQ(shape.GetTriangles()[1].area, 1.0f);
    // Vertex 2 belongs to the larger triangle alone, so this shows that the indices moved together
    // with the area.
    EXPECT_EQ(shape.GetTriangles()[0].indices[2], 2);
    EXPECT_FLOAT_EQ(shape.GetTotalArea(), 3.0f);
    ASSERT_EQ(shape.GetVertices().size(), 4u);
    // Data the mesh lacks gets a neutral value: a zero normal and opaque white.
    EXPECT_EQ(shape.GetVertices()[1].normal, Vector3f(0, 0, 0));
    EXPECT_EQ(shape.GetVertices()[1].color, ColorRGBA32(255, 255, 255, 255));

    // A change of the mesh rebuilds the tables.
    const uint16_t one[3] = { 0, 1, 2 };
    ASSERT_TRUE(mesh->SetIndices(one, 3, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit));
    // No awake in between: the module hears of the change from the mesh itself.
    EXPECT_EQ(shape.GetTriangles().size(), 1u);

    // Deleting the mesh leaves the module without one.
    DeleteObject(mesh);
    // The cached pointer has to be cleared together with the tables, since the mesh it named is
    // gone.
    EXPECT_EQ(shape.GetCachedMesh(), nullptr);
    EXPECT_TRUE(shape.GetTriangles().empty());
    EXPECT_TRUE(shape.GetVertices().empty());
}

namespace
{
    // Holds the two values that emission carries from one step to the next, so a case can start
    // fresh or go on from the last step.
    struct EmissionRun
    {
        float interval = 0.0f;
        float accumulator = 0.0f;
        // The state refers to the two fields rather than copying them, which is how the results
        // get back here. The run must therefore outlive the state made from it.
        EmissionState State() { return { interval, accumulator }; }
    };
}

// Tests the emission module on its own, without a system. The cases share one module and change it
// as they go, so a case depends on the rate, type and bursts that the ones before it left.
TEST_F(ParticleSystemTest, EmissionCountsRatesBurstsAndDistance)
{
    EmissionModule emission;
    emission.rate.scalar = 2.5f;
    emission.rate.BuildPolynomials();
    EmissionRun run;
    // Starts with a value no case expects, so a count that is not written would be noticed.
    uint32_t rateCount = 99;
    // At 2.5 particles a second the first second gives 2 and carries 0.5; the next has 3.0 to
    // give, emits 3 and carries nothing. The pattern then repeats.
    const uint32_t expected[] = { 2, 3, 2, 3 };
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t count = emission.GetEmissionCount(run.State(), rateCount, Vector3f(), float(i), float(i + 1), 1.0f, 5.0f);
        EXPECT_EQ(count, expected[i]) << i;
        EXPECT_EQ(rateCount, expected[i]);
        EXPECT_EQ(run.accumulator, i % 2 == 0 ? 0.5f : 0.0f);
        // The time between two particles, 1 / 2.5.
        EXPECT_EQ(run.interval, 0.4f);
    }

    // A tiny rate: interval 1, nothing yet.
    emission.rate.scalar = 0.0001f;
    emission.rate.BuildPolynomials();
    EmissionRun slow;
    EXPECT_EQ(emission.GetEmissionCount(slow.State(), rateCount, Vector3f(), 0.0f, 0.5f, 0.5f, 5.0f), 0u);
    // The plain quotient would be 10000 s; the interval is capped at 1.
    EXPECT_EQ(slow.interval, 1.0f);

    // Bursts at 0 and at the duration of a 2 s cycle.
    emission.rate.scalar = 0.0f;
    emission.rate.BuildPolynomials();
    emission.burstCount = 2;
    emission.burstTimes[0] = 0.0f;
    emission.burstCounts[0] = 30;
    emission.burstTimes[1] = 2.0f;
    emission.burstCounts[1] = 7;
    struct BurstCase
    {
        float from, to;
        uint32_t count;
    };
    // The last argument of the call, 2 s, is the cycle length. A step whose end lies before its
    // start has passed the end of the cycle. The burst at exactly 2 s fires in such a step, 30 + 7
    // = 37, and not in one that merely ends at 2.
    const BurstCase bursts[] = {
        { 1.99f, 0.01f, 37 },  // wrapped: the start of the cycle and its end
        { 0.0f, 0.01f, 30 },
        { 0.01f, 1.0f, 0 },
        { 1.5f, 2.0f, 0 },     // the end itself is not in [from, to)
    };
    for (const BurstCase& b : bursts)
    {
        EmissionRun r;
        EXPECT_EQ(emission.GetEmissionCount(r.State(), rateCount, Vector3f(), b.from, b.to, 0.02f, 2.0f), b.count)
            << b.from << " -> " << b.to;
        // Burst particles are part of the returned total but not of rateCount, which reports those
        // owed to the rate.
        EXPECT_EQ(rateCount, 0u);
    }
    EXPECT_EQ(emission.CountBursts(0.0f, 0.01f), 30u);
    // Only the bursts in use count.
    emission.burstCount = 0;
    EXPECT_EQ(emission.CountBursts(-1.0f, 10.0f), 0u);

    // Distance: rate 10 over 0.3 units of travel.
    emission.type = EmissionModule::kDistance;
    emission.rate.scalar = 10.0f;
    emission.rate.BuildPolynomials();
    // A burst at time 0 lies inside the step below, yet 3 is expected and not 33: bursts do not
    // fire when emission goes by distance.
    emission.burstCount = 1;
    EmissionRun moving;
    // A velocity of 3 for 0.1 s covers 0.3 units, and 10 per unit makes 3 particles.
    EXPECT_EQ(emission.GetEmissionCount(moving.State(), rateCount, Vector3f(0, 3, 0), 0.0f, 0.5f, 0.1f, 5.0f), 3u);
    EXPECT_EQ(rateCount, 3u);

    // A rate from data too large for a count saturates.
    emission.type = EmissionModule::kTime;
    emission.burstCount = 0;
    emission.rate.scalar = 1e30f;
    emission.rate.BuildPolynomials();
    EmissionRun flood;
    // The largest float below 2^32 is 2^32 - 256 = 4294967040; the next one would not fit the
    // 32-bit count. The excess is dropped, not carried over, so the accumulator is 0 afterwards.
    EXPECT_EQ(emission.GetEmissionCount(flood.State(), rateCount, Vector3f(), 0.0f, 1.0f, 1.0f, 5.0f), 4294967040u);
    EXPECT_EQ(flood.accumulator, 0.0f);
}

// Overwrites stored data with random words, reads it and runs a few frames. The values that bound
// loops, sizes and indices must come out in range whatever the bytes say.
TEST_F(ParticleSystemTest, DamagedStoredSystemsReadWithoutHarmAndStillRun)
{
    ParticleSystem& source = NewSystem();
    source.GetEmissionModule().burstCount = 4;
    // Children a damaged copy may still name.
    ParticleSystem& child = NewSystem();
    // A damaged system may still emit into this child, so it gets the same cap of 64 that the
    // count check at the end uses.
    child.GetInitialModule().maxNumParticles = 64;
    source.GetSubModule().subEmitterBirth = &child;
    source.GetSubModule().subEmitterDeath = &child;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(source, bytes);
    // The fixed seed gives the same damage in every run, so a failing round number can be looked
    // into.
    std::mt19937 random(77);
    NerraTest::LogCapture log;
    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE(round);
        // A new copy per round; damage does not build up from one round to the next.
        dynamic_array<uint8_t> damaged = bytes;
        // Random words over everything after the game object reference.
        for (size_t i = 8; i + 4 <= damaged.size(); i += 4)
        {
            // About one word in three is replaced, so much of the structure survives and reading
            // gets past the first fields.
            if (random() % 3 == 0)
            {
                const uint32_t word = random();
                // Copied as bytes, because the buffer is a byte array and makes no promise about
                // holding integers.
                std::memcpy(damaged.data() + i, &word, 4);
            }
        }
        ParticleSystem& read = NewSystem();
        ReadObjectFromBuffer(read, damaged);
        const ParticleSystemMainSettings& main = read.GetMainSettings();
        // Written as two comparisons, so a NaN length fails the check as well.
        EXPECT_TRUE(main.lengthInSec >= 0.1f && main.lengthInSec <= 100000.0f);
        EXPECT_GE(main.speed, 0.0f);
        EXPECT_LE(read.GetEmissionModule().burstCount, 4);
        EXPECT_TRUE(read.GetShapeModule().type >= 0 && read.GetShapeModule().type <= 9);
        EXPECT_GE(read.GetInitialModule().maxNumParticles, 0);
        // Whatever it holds, a few frames run; the cap keeps the buffer small.
        read.GetInitialModule().maxNumParticles = std::min(read.GetInitialModule().maxNumParticles, 64);
        // A damaged reference can hold any id. It is emptied before the awake, the step in which
        // the shape module looks up its mesh.
        read.GetShapeModule().m_Mesh = PPtr<Mesh>();
        read.AwakeAfterLoad(4);
        read.Play();
        for (int frame = 0; frame < 3; ++frame)
        {
            // A frame as the jobs run it, with what the renderer asks for afterwards.
            read.GetState().threaded = frame % 2;
            // The three calls must stay in this order: preparation, the update of the buffer, then
            // the closing step. The threaded flag set above alternates, so both settings are run.
            read.PreUpdate(0.05f, false);
            read.Update(read.GetParticles(), 0.05f, false);
            read.EndUpdate();
            const size_t count = read.GetParticleCount();
            // One element more than needed, so the vectors are not empty and data() gives a usable
            // pointer even with no particles.
            std::vector<ColorRGBA32> colors(count + 1);
            std::vector<float> sizes(count + 1);
            ParticleRenderData out;
            out.colors = colors.data();
            out.sizes = sizes.data();
            // The true count without the spare element, matching the range passed to the call
            // below.
            out.capacity = count;
            read.UpdateModulesNonIncremental(read.GetParticles(), out, 0, count);
        }
        EXPECT_LE(read.GetParticleCount(), 64u);
        // The child is shared by all rounds and is not emptied between them, so its cap has to
        // hold over the whole test.
        EXPECT_LE(child.GetParticleCount(), 64u);
    }
}
