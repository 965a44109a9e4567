// Box, sphere and capsule colliders against the recording kit: where their shapes live, their scaled sizes,
// poses and bounds, enabling and activation, layers, triggers, bad sizes and materials, skeletons, transfers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"

using NerraTest::FakeActor;
using NerraTest::FakeScene;
using NerraTest::FakeShapeState;
using NerraTest::LogCapture;
using NerraTest::RecordingPhysicsKit;

namespace
{
    using ScopedPhysicsManager = NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;

    // Each test gets its own recording kit, physics manager and game objects. A test usually notes
    // kit->calls.size(), acts on a collider, then compares the calls logged after that position or
    // reads the fake shape's state. Comparing the whole list also proves that nothing else was
    // sent to the kit.
    class ColliderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The kit comes before InitializePhysics and outlives CleanupPhysics, so the SDK's
            // calls have somewhere to go for the whole test.
            kit = std::make_unique<RecordingPhysicsKit>();
            NerraTest::EnsureGameObjectModel();
            if (GetPhysicsSDK() == nullptr)
                InitializePhysics();
            // The manager is reset right after it is made, so a setting changed by one test, such
            // as SetRaycastsHitTriggers, does not carry over to the next.
            manager = std::make_unique<ScopedPhysicsManager>();
            (*manager)->Reset();
        }
        void TearDown() override
        {
            // Teardown runs in the reverse order of SetUp. The game objects go first, because
            // their colliders still hold shapes and actors in the scene, and the kit goes last.
            objects.DeleteAll();
            manager.reset();
            CleanupPhysics();
            kit.reset();
        }

        FakeScene& Main() const
        {
            // Scene ids start at 1. The search runs from the highest id down and matches by
            // pointer against the scene the engine uses for dynamics.
            for (int id = kit->SceneCount(); id >= 1; --id)
                if (kit->Scene(id) == GetDynamicsScene())
                    return *kit->Scene(id);
            throw std::logic_error("no main scene");
        }
        // Pass active = false to set up colliders before any shape exists. The shape is then made
        // once, with the final values, by Activate. With active = true the shape appears as soon
        // as the collider is added.
        Nerra::GameObject* Make(const char* name, const Vector3f& scale = Vector3f(1, 1, 1), bool active = true)
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject(name, active));
            // The scale is set before a collider can be attached, so the first shape is already
            // created with it.
            NerraTest::TransformOf(*gameObject).SetLocalScale(scale);
            return gameObject;
        }
        template<class T>
        T* Add(Nerra::GameObject& gameObject)
        {
            // The component is produced from T's own class ID, which is what makes the downcast to
            // T valid.
            return static_cast<T*>(ProduceAndAttachComponent(gameObject, T::kClassID, nullptr, nullptr, nullptr));
        }
        // Needs a live shape: with none the cast gives null and the dereference is undefined.
        // Tests therefore check GetShape() with ASSERT_NE first, or rely on a state in which the
        // shape must exist.
        static FakeShapeState& Fake(const Collider& collider)
        {
            return *dynamic_cast<FakeShapeState*>(collider.GetShape());
        }
        // The calls from a position, without the scene's "sceneN." prefix.
        std::vector<std::string> CallsFrom(size_t from) const
        {
            std::vector<std::string> calls;
            for (size_t i = from; i < kit->calls.size(); ++i)
                calls.push_back(Unprefixed(kit->calls[i]));
            return calls;
        }
        // Removes the scene name so that expectations don't depend on the scene's number:
        // "scene1.createActor static" becomes "createActor static". Calls that don't begin with
        // "scene" are returned unchanged.
        static std::string Unprefixed(const std::string& call)
        {
            if (call.compare(0, 5, "scene") != 0)
                return call;
            // Only the first dot ends the prefix; later dots, as in "actor.setGlobalPosition",
            // belong to the call.
            const size_t dot = call.find('.');
            return dot == std::string::npos ? call : call.substr(dot + 1);
        }
        // The first call from a position that starts with the text; empty when none.
        std::string FindCall(const std::string& prefix, size_t from) const
        {
            // A call shorter than the prefix compares unequal, so it is skipped. The empty result
            // lets a test assert absence by comparing with "".
            for (const std::string& call : CallsFrom(from))
                if (call.compare(0, prefix.size(), prefix) == 0)
                    return call;
            return std::string();
        }
        size_t CountCalls(const std::string& prefix, size_t from) const
        {
            size_t count = 0;
            for (const std::string& call : CallsFrom(from))
                count += call.compare(0, prefix.size(), prefix) == 0;
            return count;
        }

        // Declared in order of creation. Members are destroyed in reverse, so the objects would
        // still go before the manager and the kit.
        std::unique_ptr<RecordingPhysicsKit> kit;
        std::unique_ptr<ScopedPhysicsManager> manager;
        NerraTest::OwnedGameObjects objects;
    };

    void ExpectVec(const NxVec3& actual, const NxVec3& expected, float tolerance = 1e-6f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    // The looser default tolerance suits engine vectors, which come out of transform arithmetic;
    // the kit overload above is ten times stricter.
    void ExpectVec(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
}

TEST_F(ColliderTest, ABoxUnderAMirroredScaleGetsAStaticActorWithItsAbsoluteHalfExtents)
{
    Nerra::GameObject* go = Make("Box", Vector3f(-2, 1, 3));
    // The layer is set before the collider is added, so it has to arrive as the shape's group in
    // the creation call itself, not through a later setGroup.
    go->SetLayer(9);
    const size_t from = kit->calls.size();
    BoxCollider* box = Add<BoxCollider>(*go);
    ASSERT_NE(box->GetShape(), nullptr);
    // The half extents are |scale| * size / 2 per axis. With the default size of 1 and scale (-2,
    // 1, 3) that gives (1, 0.5, 1.5); the mirrored X must not yield a negative extent.
    EXPECT_EQ(FindCall("createActor", from),
        "createActor static group=0 density=0 shapes=1 [type=2 flags=0x120008 group=9 material=0 pos=(0,0,0) density=1 "
        "mass=-1 skinWidth=-1 dimensions=(1,0.5,1.5)]");
    EXPECT_EQ(CountCalls("createActor", from), 1u) << "one actor even though reset and fitting set the size";
    FakeShapeState& shape = Fake(*box);
    // The shape's userData leads back to the collider, while a static actor's userData stays null.
    // An actor that belongs to a body carries its Rigidbody there instead.
    EXPECT_EQ(box->GetShape()->userData, box);
    EXPECT_EQ(shape.actor.userData, nullptr);
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
    ExpectVec(shape.dims, NxVec3(1, 0.5f, 1.5f));
}

TEST_F(ColliderTest, ScaledSizesFollowEachKindsRule)
{
    // The input sizes and scale of one collider, and the dimensions the kit must receive. The
    // sphere rows leave height and direction unused.
    struct Case
    {
        const char* what;
        int kind;  // 0 sphere, 1 capsule
        Vector3f scale;
        float radius, height;
        int direction;
        float kitRadius, kitHeight;
    };
    // A sphere takes the largest axis: 0.5 * 4 = 2. A capsule's kit height excludes the end caps:
    // 3 - 2 * 0.5 = 2, and height 1 leaves 0, raised to 1e-5. Along X under (1, 5, 1) the height
    // is still scaled by Y: 5 - 1 = 4. Under (3, 1, -4) the radius is 0.5 * 4 = 2 and the height
    // 10 - 2 * 2 = 6.
    const Case cases[] = {
        { "sphere under (1, 4, 1)", 0, Vector3f(1, 4, 1), 0.5f, 0, 1, 2, 0 },
        { "sphere under zero scale", 0, Vector3f(0, 0, 0), 0.5f, 0, 1, 1e-5f, 0 },
        { "capsule of height 1 is a sphere", 1, Vector3f(1, 1, 1), 0.5f, 1, 1, 0.5f, 1e-5f },
        { "capsule of height 3", 1, Vector3f(1, 1, 1), 0.5f, 3, 1, 0.5f, 2 },
        { "capsule along X takes its height from Y", 1, Vector3f(1, 5, 1), 0.5f, 1, 0, 0.5f, 4 },
        { "capsule radius from the larger of X and Z", 1, Vector3f(3, 1, -4), 0.5f, 10, 1, 2, 6 },
    };
    for (const Case& c : cases)
    {
        // The object starts inactive so that the setters and the buffer read below run without a
        // shape; Activate then has to build it from the stored values alone.
        Nerra::GameObject* go = Make(c.what, c.scale, false);
        Collider* collider = nullptr;
        if (c.kind == 0)
        {
            SphereCollider* sphere = Add<SphereCollider>(*go);
            sphere->SetRadius(c.radius);
            collider = sphere;
        }
        else
        {
            CapsuleCollider* capsule = Add<CapsuleCollider>(*go);
            capsule->SetRadius(c.radius);
            capsule->SetHeight(c.height);
            // The axis has no setter: it is a stored field.
            dynamic_array<uint8_t> bytes;
            WriteObjectToBuffer(*capsule, bytes);
            // The capsule's stored data ends with m_Direction (4 bytes) and m_Center (12 bytes),
            // so the direction starts 16 bytes before the end. A field added after m_Radius or
            // m_Height would not move it, but one added at the end would.
            std::memcpy(bytes.data() + bytes.size() - 16, &c.direction, 4);
            ReadObjectFromBuffer(*capsule, bytes);
            collider = capsule;
        }
        EXPECT_EQ(collider->GetShape(), nullptr) << c.what << ": nothing while inactive";
        go->Activate();
        ASSERT_NE(collider->GetShape(), nullptr) << c.what;
        const FakeShapeState& shape = Fake(*collider);
        EXPECT_FLOAT_EQ(shape.dims.x, c.kitRadius) << c.what;
        // A sphere has only a radius, so the second dimension is compared for capsules alone.
        if (c.kind == 1)
        {
            EXPECT_FLOAT_EQ(shape.dims.y, c.kitHeight) << c.what;
        }
    }
}

TEST_F(ColliderTest, TheCapsuleTurnsOntoItsAxisAndAnyOtherValueIsY)
{
    struct Case
    {
        int direction;
        Quaternionf turn;
    };
    // X is a quarter turn about Z and Z a quarter turn about X. Y is a half turn about X, which
    // maps the capsule onto itself; its w is the float cosine of a quarter circle, slightly off
    // zero. The out-of-range values 7 and -1 must give the same turn as 1.
    for (const Case& c : { Case{ 0, Quaternionf(0, 0, 0.70710677f, 0.70710677f) },
             Case{ 1, Quaternionf(1, 0, 0, -4.371139e-08f) }, Case{ 2, Quaternionf(0.70710677f, 0, 0, 0.70710677f) },
             Case{ 7, Quaternionf(1, 0, 0, -4.371139e-08f) }, Case{ -1, Quaternionf(1, 0, 0, -4.371139e-08f) } })
    {
        const Quaternionf q = CapsuleCollider::DirectionTurn(c.direction);
        // The components are compared exactly, so replacing the constants with freshly computed or
        // normalized values can fail here even when the rotation is equivalent.
        EXPECT_EQ(q.x, c.turn.x) << c.direction;
        EXPECT_EQ(q.y, c.turn.y) << c.direction;
        EXPECT_EQ(q.z, c.turn.z) << c.direction;
        EXPECT_EQ(q.w, c.turn.w) << c.direction;
    }
    // A static capsule moves its actor: along X its kit Y axis lies on the world's X axis.
    Nerra::GameObject* go = Make("Capsule", Vector3f(1, 1, 1), false);
    NerraTest::TransformOf(*go).SetPosition(Vector3f(1, 2, 3));
    CapsuleCollider* capsule = Add<CapsuleCollider>(*go);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBuffer(*capsule, bytes);
    const int alongX = 0;
    std::memcpy(bytes.data() + bytes.size() - 16, &alongX, 4);
    ReadObjectFromBuffer(*capsule, bytes);
    // Noted after the direction has been patched and before activation, so the log holds just what
    // creating and posing the shape sends.
    const size_t from = kit->calls.size();
    go->Activate();
    ASSERT_NE(capsule->GetShape(), nullptr);
    EXPECT_EQ(FindCall("actor.setGlobalPosition", from), "actor.setGlobalPosition (1,2,3)");
    EXPECT_NE(FindCall("actor.setGlobalOrientationQuat", from), "");
    EXPECT_EQ(FindCall("shape.setGlobalPose", from), "") << "the capsule moves its actor";
    const NxMat34 pose = Fake(*capsule).actor.pose;
    // A quarter turn about Z takes +Y to -X. The sign makes no difference to a capsule, which is
    // symmetric along its axis.
    ExpectVec(pose.M * NxVec3(0, 1, 0), NxVec3(-1, 0, 0), 1e-6f);
    ExpectVec(pose.t, NxVec3(1, 2, 3));
}

TEST_F(ColliderTest, DisablingReleasesTheActorAndAnInactiveObjectGetsItsShapeOnActivation)
{
    Nerra::GameObject* go = Make("Box");
    BoxCollider* box = Add<BoxCollider>(*go);
    ASSERT_NE(box->GetShape(), nullptr);
    // A collider without a body owns one static actor, so the scene's actor count shows whether
    // its actor was released together with its shape.
    EXPECT_EQ(Main().actors.size(), 1u);
    box->SetEnabled(false);
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_EQ(Main().actors.size(), 0u);

    go->Deactivate();
    // A shape needs both conditions: the collider enabled and its game object active. Here they
    // are met one at a time, in the order opposite to the first half of the test, and the shape
    // must wait for the second.
    box->SetEnabled(true);
    EXPECT_EQ(box->GetShape(), nullptr) << "inactive: nothing yet";
    EXPECT_EQ(Main().actors.size(), 0u);
    go->Activate();
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(Main().actors.size(), 1u);
    go->Deactivate();
    EXPECT_EQ(box->GetShape(), nullptr);
    EXPECT_EQ(Main().actors.size(), 0u);
}

// The game object's layer is used directly as the shape's group. Keeping the same shape pointer
// matters, because recreating the shape would release its actor too.
TEST_F(ColliderTest, ALayerChangeReachesTheLiveShapeWithoutRecreation)
{
    Nerra::GameObject* go = Make("Box");
    BoxCollider* box = Add<BoxCollider>(*go);
    NxShape* shape = box->GetShape();
    const size_t from = kit->calls.size();
    go->SetLayer(5);
    EXPECT_EQ(box->GetShape(), shape);
    // The full list is compared, so a release, a creation or a second setGroup would also fail the
    // test.
    EXPECT_EQ(CallsFrom(from), std::vector<std::string>{ "shape.setGroup 5" });
    EXPECT_EQ(Fake(*box).group, 5);
}

TEST_F(ColliderTest, TriggersGetTheNoRaycastFlagOnlyWhileRaycastsSkipTriggers)
{
    // The object of the first pass stays alive during the second. That is harmless to the checks,
    // since they look only at the new box and at the calls made after it exists.
    for (bool hitTriggers : { true, false })
    {
        (*manager)->SetRaycastsHitTriggers(hitTriggers);
        Nerra::GameObject* go = Make("Trigger", Vector3f(1, 1, 1), false);
        BoxCollider* box = Add<BoxCollider>(*go);
        box->SetIsTrigger(true);
        go->Activate();
        ASSERT_NE(box->GetShape(), nullptr);
        // The base flags, the three trigger bits and, if raycasts skip triggers, bit 0x40. This
        // gives 0x12000F with hitTriggers true and 0x12004F with false.
        const NxU32 expected = 0x120008u | 0x7u | (hitTriggers ? 0 : 0x40u);
        EXPECT_EQ(Fake(*box).flags, expected) << hitTriggers;

        // On a live shape: the trigger flags, then the no-raycast flag, set to the value.
        const size_t from = kit->calls.size();
        box->SetIsTrigger(false);
        // A collider that is no trigger never needs bit 0x40, so both flags are cleared whatever
        // the manager's setting is. The second call is sent even when the bit was already clear.
        EXPECT_EQ(CallsFrom(from), (std::vector<std::string>{ "shape.setFlag 0x7 0", "shape.setFlag 0x40 0" }));
        box->SetIsTrigger(true);
        EXPECT_EQ(Fake(*box).flags, expected) << hitTriggers;
    }
}

TEST_F(ColliderTest, IllegalSizesAndAMaterialWithoutKitIndexLeaveNoShape)
{
    const std::string illegal =
        "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
    {
        LogCapture log;
        // An infinite X scale makes the box's X half extent infinite. The collider must report it
        // and stay without a shape, and no actor may be left in the scene.
        Nerra::GameObject* go = Make("Infinite", Vector3f(INFINITY, 1, 1));
        BoxCollider* box = Add<BoxCollider>(*go);
        EXPECT_EQ(box->GetShape(), nullptr);
        EXPECT_TRUE(log.HasError(illegal));
        EXPECT_FALSE(log.Has("Invalid parameter because it was infinity or nan."))
            << "the dimensions are checked first and a static collider has no pose check";
        EXPECT_EQ(Main().actors.size(), 0u);
    }
    {
        // Zero size passes.
        Nerra::GameObject* go = Make("Flat", Vector3f(1, 1, 1), false);
        BoxCollider* box = Add<BoxCollider>(*go);
        // A box keeps a zero extent as it is, unlike a sphere's radius, which is raised to 1e-5.
        // The default tolerance of 1e-6 is tight enough to tell the two apart.
        box->SetSize(Vector3f(0, 0, 0));
        go->Activate();
        ASSERT_NE(box->GetShape(), nullptr);
        ExpectVec(Fake(*box).dims, NxVec3(0, 0, 0));
    }
    {
        // A material that has no kit material yet: index -1 keeps its low 16 bits.
        auto material = NerraTest::MakeObject<PhysicMaterial>();
        // Reset alone leaves the material without a kit index; AwakeAfterLoad, used in the next
        // test, is the step that gives it one.
        material->Reset();
        ASSERT_EQ(material->GetMaterialIndex(), -1);
        Nerra::GameObject* go = Make("Unmade", Vector3f(1, 1, 1), false);
        SphereCollider* sphere = Add<SphereCollider>(*go);
        sphere->SetMaterial(PPtr<PhysicMaterial>(material->GetInstanceID()));
        // -1 cut to 16 bits is 0xFFFF. It differs from 0, the default material, so the missing kit
        // material shows up as an error instead of silently becoming the default.
        EXPECT_EQ(sphere->GetMaterialIndex(), 0xFFFF);
        // The capture starts just before activation, so the error found must come from creating
        // the shape and not from SetMaterial.
        LogCapture log;
        go->Activate();
        EXPECT_EQ(sphere->GetShape(), nullptr);
        EXPECT_TRUE(log.HasError(illegal));
        // The reference to the material is kept although no shape could be made from it.
        EXPECT_EQ(GetIPhysics()->GetColliderMaterial(*sphere), material->GetInstanceID());
        // The game object goes while the material it refers to still exists; the material ends
        // with this block.
        DestroyObjectChecked(go);
    }
}

TEST_F(ColliderTest, AMaterialIsResolvedOnEachUseAndReachesTheLiveShape)
{
    auto material = NerraTest::MakeObject<PhysicMaterial>();
    material->Reset();
    material->AwakeAfterLoad(0);
    const int index = material->GetMaterialIndex();
    // Index 0 is the default material, so a material of its own must have a higher one. Otherwise
    // the checks below could not tell the two apart.
    ASSERT_GT(index, 0);
    Nerra::GameObject* go = Make("Box");
    BoxCollider* box = Add<BoxCollider>(*go);
    const size_t from = kit->calls.size();
    box->SetMaterial(PPtr<PhysicMaterial>(material->GetInstanceID()));
    EXPECT_EQ(CallsFrom(from), std::vector<std::string>{ "shape.setMaterial " + std::to_string(index) });
    const int id = material->GetInstanceID();
    // Destroys the material behind the collider's back. The collider stores only the instance ID,
    // so it still reports that ID but finds no object when it looks up the index.
    material.reset();
    EXPECT_EQ(box->GetMaterialIndex(), 0) << "a material that is gone gives the default";
    EXPECT_EQ(box->GetMaterial().GetInstanceID(), id);
}

TEST_F(ColliderTest, TheCenterOfAStaticBoxMovesItsShape)
{
    Nerra::GameObject* go = Make("Box", Vector3f(2, 2, 2));
    Transform& transform = NerraTest::TransformOf(*go);
    // The transform is set before the collider is added, so the log below starts from a shape that
    // is already posed.
    transform.SetPosition(Vector3f(10, 0, 0));
    transform.SetRotation(Quaternionf(0, 0.70710677f, 0, 0.70710677f));  // 90 degrees about Y
    BoxCollider* box = Add<BoxCollider>(*go);
    NxShape* shape = box->GetShape();
    const size_t from = kit->calls.size();
    box->SetCenter(Vector3f(1, 0, 0));
    EXPECT_EQ(box->GetShape(), shape);
    // (1, 0, 0) scaled by 2 and turned about Y gives (0, 0, -2).
    const std::vector<std::string> calls = CallsFrom(from);
    // Changing the center must cost a single pose call: no release, no creation and no resizing.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "shape.setGlobalPose (10,0,-2)");
    ExpectVec(Fake(*box).actor.pose.t, NxVec3(10, 0, -2), 1e-5f);
    // A move of the transform follows too.
    transform.SetPosition(Vector3f(0, 1, 0));
    // The center's offset of (0, 0, -2) is kept, since scale and rotation did not change: (0, 1,
    // 0) + (0, 0, -2).
    ExpectVec(Fake(*box).actor.pose.t, NxVec3(0, 1, -2), 1e-5f);
    // A scale change resizes the shape in place.
    transform.SetLocalScale(Vector3f(4, 4, 4));
    EXPECT_EQ(box->GetShape(), shape);
    // The half extent is 1 * 4 / 2 = 2 on each axis, on the same shape as before.
    ExpectVec(Fake(*box).dims, NxVec3(2, 2, 2));
}

TEST_F(ColliderTest, BoundsOfARotatedCapsuleAndAScaledSphere)
{
    Nerra::GameObject* a = Make("Capsule");
    NerraTest::TransformOf(*a).SetPosition(Vector3f(1, 2, 3));
    NerraTest::TransformOf(*a).SetRotation(Quaternionf(0, 0, 0.70710677f, 0.70710677f));  // 90 degrees about Z
    CapsuleCollider* capsule = Add<CapsuleCollider>(*a);
    capsule->SetRadius(0.5f);
    capsule->SetHeight(3);  // kit height 2, end spheres at +-1 along the capsule's axis
    const AABB capsuleBounds = capsule->GetBounds();
    // The Y capsule turned about Z lies along X.
    ExpectVec(capsuleBounds.m_Center, Vector3f(1, 2, 3));
    // Along X the reach is half the kit height plus the radius, 1 + 0.5 = 1.5; across it is the
    // radius alone.
    ExpectVec(capsuleBounds.m_Extent, Vector3f(1.5f, 0.5f, 0.5f));

    Nerra::GameObject* b = Make("Sphere", Vector3f(1, 3, 2));
    NerraTest::TransformOf(*b).SetPosition(Vector3f(0, 1, 0));
    SphereCollider* sphere = Add<SphereCollider>(*b);
    sphere->SetCenter(Vector3f(0, 1, 0));
    const AABB sphereBounds = sphere->GetBounds();
    // The center is scaled per axis before the position is added: 1 * 3 + 1 = 4 on Y.
    ExpectVec(sphereBounds.m_Center, Vector3f(0, 4, 0));
    // The radius takes the largest scale axis, 0.5 * 3 = 1.5, so the bounds are a cube in spite of
    // the uneven scale.
    ExpectVec(sphereBounds.m_Extent, Vector3f(1.5f, 1.5f, 1.5f));

    // Without a shape: the position with zero extents.
    sphere->SetEnabled(false);
    const AABB none = sphere->GetBounds();
    ExpectVec(none.m_Center, Vector3f(0, 1, 0));
    ExpectVec(none.m_Extent, Vector3f(0, 0, 0));
}

TEST_F(ColliderTest, SkeletonsAreHalfSizeCopiesOfTheShapes)
{
    struct Case
    {
        const char* what;
        int vertices, triangles;
        NxVec3 extent;  // of the skeleton's vertices
    };
    // The object stays inactive until the end of the test, so these colliders have no kit shapes.
    // The skeletons must come from the colliders' own sizes.
    Nerra::GameObject* go = Make("Shapes", Vector3f(1, 1, 1), false);
    BoxCollider* box = Add<BoxCollider>(*go);
    SphereCollider* sphere = Add<SphereCollider>(*go);
    CapsuleCollider* capsule = Add<CapsuleCollider>(*go);
    capsule->SetHeight(3);  // r 0.5, kit height 2: a = 0.25, c = 1, tips at 1.25
    const Case cases[] = { { "box", 8, 12, NxVec3(0.25f, 0.25f, 0.25f) }, { "sphere", 6, 8, NxVec3(0.25f, 0.25f, 0.25f) },
        { "capsule", 10, 16, NxVec3(0.25f, 1.25f, 0.25f) } };
    Collider* colliders[] = { box, sphere, capsule };
    for (size_t i = 0; i < 3; ++i)
    {
        const Case& c = cases[i];
        const size_t from = kit->calls.size();
        NxCCDSkeleton* skeleton = colliders[i]->CreateCCDSkeleton(0.5f);
        ASSERT_NE(skeleton, nullptr) << c.what;
        // The skeleton's id is read back from the result because the kit assigns it. The strides
        // of 12 bytes are three floats per vertex and three 32-bit indices per triangle.
        EXPECT_EQ(kit->calls[from], "createCCDSkeleton vertices=" + std::to_string(c.vertices) +
                                         " triangles=" + std::to_string(c.triangles) +
                                         " pointStride=12 triangleStride=12 flags=0 -> " +
                                         std::to_string(static_cast<NerraTest::FakeCCDSkeleton*>(skeleton)->id));
        // Growing a box over the vertices and testing both corners checks the size and also that
        // the skeleton is centered on the origin.
        NxBounds3 bounds;
        for (NxU32 v = 0; v < skeleton->getNbVertices(); ++v)
            bounds.include(skeleton->getVertices()[v]);
        ExpectVec(bounds.max, c.extent);
        ExpectVec(bounds.min, -c.extent);
        // The caller owns the skeleton it asked for and must release it; the count after the loop
        // would show one that was left behind.
        GetPhysicsSDK()->releaseCCDSkeleton(*skeleton);
    }
    EXPECT_EQ(GetPhysicsSDK()->getNbCCDSkeletons(), 0u);
    // The box's first triangles in the stored order.
    NxCCDSkeleton* skeleton = box->CreateCCDSkeleton(0.5f);
    // Two triangles that share the edge 0-3 and together cover one face of the box. The order of
    // indices fixes the winding, so it is checked as well as the vertex set.
    const NxU32 first[6] = { 0, 1, 3, 0, 3, 2 };
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(skeleton->getTriangles()[k], first[k]);
    ExpectVec(skeleton->getVertices()[1], NxVec3(0.25f, -0.25f, 0.25f));
    GetPhysicsSDK()->releaseCCDSkeleton(*skeleton);
    // Static colliders get none.
    go->Activate();
    EXPECT_EQ(box->GetShape()->getCCDSkeleton(), nullptr);
}

TEST_F(ColliderTest, AStaticActorsGroupFollowsTheContactMessagesOfItsGameObject)
{
    Nerra::GameObject* go = Make("Box");
    NerraTest::RecordingComponent* script = NerraTest::AddRecorder(*go);
    BoxCollider* box = Add<BoxCollider>(*go);
    // The recorder is attached before the box, yet the group is still 0 here, since it has not yet
    // been given any of the contact messages tested below.
    EXPECT_EQ(Fake(*box).actor.group, 0);
    struct Case
    {
        uint32_t mask;
        int group;
    };
    // Bit 0x2 alone gives group 1 and bit 0x1 gives group 2. With both set, 0x1 wins, and a mask
    // with neither, such as 0x10, gives 0.
    for (const Case& c : { Case{ 0x2, 1 }, Case{ 0x1, 2 }, Case{ 0x3, 2 }, Case{ 0x10, 0 } })
    {
        script->supportedMessages = c.mask;
        // Changing supportedMessages has no effect by itself; the game object's mask has to be
        // recomputed before the actor's group can follow.
        go->RecomputeMessageMask();
        EXPECT_EQ(Fake(*box).actor.group, c.group) << c.mask;
    }
    // A new shape takes the mask at creation.
    script->supportedMessages = 0x1;
    go->RecomputeMessageMask();
    // Disabling releases the static actor, so enabling makes a new one. Its group must come from
    // the mask that is already there, as no recompute follows.
    box->SetEnabled(false);
    box->SetEnabled(true);
    EXPECT_EQ(Fake(*box).actor.group, 2);
}

TEST_F(ColliderTest, ARayTestSeesOnlyTheCollidersOwnShapeAndInfinityIsTheLargestFloat)
{
    Nerra::GameObject* go = Make("Box");
    BoxCollider* box = Add<BoxCollider>(*go);
    // The kit does no geometry of its own here: it returns this prepared shape and hit. The test
    // therefore covers the arguments passed down and the copying of the result, not the
    // intersection.
    kit->raycastAnswer = box->GetShape();
    kit->raycastHit.worldImpact = NxVec3(0, 0, -0.5f);
    kit->raycastHit.worldNormal = NxVec3(0, 0, -1);
    kit->raycastHit.distance = 4.5f;
    kit->raycastHit.faceID = 3;
    PhysicsManager::RaycastHit hit;
    const size_t from = kit->calls.size();
    // An infinite distance must reach the kit as a finite float, 3.40282e+38, instead of as
    // infinity.
    ASSERT_TRUE(box->Raycast(Ray{ Vector3f(0, 0, -5), Vector3f(0, 0, 1) }, INFINITY, hit));
    EXPECT_EQ(CallsFrom(from), std::vector<std::string>{ "shape.raycast orig=(0,0,-5) dir=(0,0,1) maxDist=3.40282e+38 "
                                                         "hints=0xFFFFFFFF firstHit=0" });
    EXPECT_EQ(hit.collider, box);
    EXPECT_EQ(hit.distance, 4.5f);
    EXPECT_EQ(hit.point, Vector3f(0, 0, -0.5f));
    EXPECT_EQ(hit.faceID, 3u);
    // The prepared answer is still set, so false here shows that a collider without a shape
    // reports no hit by itself.
    box->SetEnabled(false);
    EXPECT_FALSE(box->Raycast(Ray{ Vector3f(0, 0, -5), Vector3f(0, 0, 1) }, 10, hit));
}

TEST_F(ColliderTest, WriteReadWriteGivesTheSameBytesAndTheTypeTreesAreTheStoredLayout)
{
    // The object stays inactive, since storing works on the fields and needs no shapes. The values
    // set below differ from the defaults, so a field lost on the way would change the bytes.
    Nerra::GameObject* go = Make("Stored", Vector3f(1, 1, 1), false);
    BoxCollider* box = Add<BoxCollider>(*go);
    box->SetSize(Vector3f(1, 2, 3));
    box->SetCenter(Vector3f(4, 5, 6));
    box->SetIsTrigger(true);
    SphereCollider* sphere = Add<SphereCollider>(*go);
    sphere->SetRadius(0.75f);
    sphere->SetCenter(Vector3f(-1, 0, 1));
    CapsuleCollider* capsule = Add<CapsuleCollider>(*go);
    capsule->SetRadius(0.25f);
    capsule->SetHeight(4);
    capsule->SetCenter(Vector3f(0, 2, 0));
    struct Case
    {
        Collider* collider;
        size_t ownBytes;
        int version;
        std::string fields;
    };
    const std::string base = "m_GameObject m_Material m_IsTrigger m_Enabled ";
    // Own bytes: two vectors of 12 for the box, 4 + 12 for the sphere and three values of 4 plus
    // 12 for the capsule. With the shared 20 bytes this makes 44, 36 and 44 in total.
    const Case cases[] = { { box, 24, 2, base + "m_Size m_Center" }, { sphere, 16, 2, base + "m_Radius m_Center" },
        { capsule, 24, 1, base + "m_Radius m_Height m_Direction m_Center" } };
    for (const Case& c : cases)
    {
        const char* name = Object::GetClassName(*c.collider);
        dynamic_array<uint8_t> first, second;
        WriteObjectToBuffer(*c.collider, first);
        // Component (8) + material (8) + two bools aligned to 4, then the class's own fields.
        EXPECT_EQ(first.size(), 8u + 8 + 4 + c.ownBytes) << name;
        // The copy is a bare object attached to no game object, so the fixture does not own it and
        // it is deleted by hand below.
        Object* copy = Object::Produce(c.collider->GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
        ReadObjectFromBuffer(*copy, first);
        WriteObjectToBuffer(*copy, second);
        EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()))
            << name;
        DeleteObject(copy);

        TypeTree tree;
        GenerateTypeTree(*c.collider, tree);
        EXPECT_EQ(std::string(tree.typeName.c_str()), name);
        EXPECT_EQ(tree.version, c.version) << name;
        std::string fields;
        // The names are joined in the order of the tree, so swapping two fields fails even if the
        // size stays the same. Each name adds a space, hence the extra one in the comparison.
        for (const TypeTree& child : tree.children)
            fields += std::string(child.fieldName.c_str()) + " ";
        EXPECT_EQ(fields, c.fields + " ") << name;
        ASSERT_GE(tree.children.size(), 4u);
        // The children are walked one by one in stored order. The first, m_GameObject, is stepped
        // over without a check of its flags.
        auto child = tree.children.begin();
        ++child;
        EXPECT_EQ(child->metaFlags, 0x800u) << name << " m_Material";
        EXPECT_EQ(std::string(child->typeName.c_str()), "PPtr<PhysicMaterial>");
        ++child;
        EXPECT_EQ(child->metaFlags, 0x800u) << name << " m_IsTrigger";
        ++child;
        EXPECT_EQ(child->metaFlags, 0x4101u) << name << " m_Enabled, the alignment after it";
        ++child;
        EXPECT_EQ(child->metaFlags, 0x800u) << name << " first own field";
    }
    EXPECT_EQ(Object::FindClassRecord(ClassID::Collider)->isAbstract, true);
}

namespace
{
    // Attaching the body also creates its actor, so colliders added later find an actor to join.
    // Add the body before them if a test counts the createActor calls.
    Rigidbody* AddBody(Nerra::GameObject& gameObject)
    {
        Rigidbody* body = NerraTest::NewObject<Rigidbody>();
        gameObject.AttachComponent(*body);
        return body;
    }
}

TEST_F(ColliderTest, ACollidersShapeJoinsTheNearestBodyWithItsPoseRelativeToItWithoutScale)
{
    Nerra::GameObject* root = Make("Root", Vector3f(2, 2, 2));
    NerraTest::TransformOf(*root).SetPosition(Vector3f(1, 0, 0));
    Rigidbody* body = AddBody(*root);
    Nerra::GameObject* child = Make("Child");
    NerraTest::TransformOf(*child).SetParent(&NerraTest::TransformOf(*root));
    // The local position is set after the parent, so it counts in the root's space and takes on
    // the root's scale of 2.
    NerraTest::TransformOf(*child).SetLocalPosition(Vector3f(0, 1, 0));

    // On the body's own object: the identity pose plus the center.
    size_t from = kit->calls.size();
    BoxCollider* own = Add<BoxCollider>(*root);
    ASSERT_NE(own->GetShape(), nullptr);
    EXPECT_EQ(own->GetAttachedRigidbody(), body);
    EXPECT_EQ(own->GetShape()->getActor().userData, body);
    EXPECT_EQ(CountCalls("createActor", from), 0u) << "the body made its actor when it was added";
    EXPECT_EQ(FindCall("actor.createShape", from).find("pos=(0,0,0)") != std::string::npos, true);
    // The arguments are density 0 and total mass 1, so the mass is spread over the shapes instead
    // of being computed from their volume.
    EXPECT_EQ(FindCall("actor.updateMassFromShapes", from), "actor.updateMassFromShapes 0 1");
    // The pose inside the body carries no scale, so the root's scale has to go into the
    // dimensions: 1 * 2 / 2 = 1.
    ExpectVec(Fake(*own).dims, NxVec3(1, 1, 1));

    // A child's shape sits where the child is, relative to the body and in unscaled units: the child's local
    // (0, 1, 0) under scale 2 is 2 above the body.
    from = kit->calls.size();
    SphereCollider* sphere = Add<SphereCollider>(*child);
    ASSERT_NE(sphere->GetShape(), nullptr);
    EXPECT_EQ(&Fake(*sphere).actor, &Fake(*own).actor) << "one actor for the body";
    // The root's own position of (1, 0, 0) must not appear here, because the pose is relative to
    // the body and not to the world.
    ExpectVec(Fake(*sphere).localPose.t, NxVec3(0, 2, 0), 1e-5f);
    EXPECT_EQ(CountCalls("createActor", from), 0u);

    // A move of the child re-poses it inside the body and updates the mass (another game object).
    from = kit->calls.size();
    NerraTest::TransformOf(*child).SetLocalPosition(Vector3f(0, 0, 1));
    ExpectVec(Fake(*sphere).localPose.t, NxVec3(0, 0, 2), 1e-5f);
    EXPECT_NE(FindCall("actor.updateMassFromShapes", from), "");
    // A move of the body's own object with its own collider: no mass update for it.
    from = kit->calls.size();
    // The center already is (0, 0, 0), as the creation call showed. Setting it again still updates
    // the body's mass.
    own->SetCenter(Vector3f(0, 0, 0));
    EXPECT_NE(FindCall("actor.updateMassFromShapes", from), "") << "its own center changed";

    // Disabling releases the shape only; the body keeps its actor.
    from = kit->calls.size();
    sphere->SetEnabled(false);
    // The exact list shows that neither the body's actor is released nor its mass updated when a
    // shape leaves this way.
    EXPECT_EQ(CallsFrom(from), std::vector<std::string>{ "actor.releaseShape" });
    EXPECT_EQ(Main().actors.size(), 1u);

    // A trigger joins without a mass update; turning it into a trigger updates the body's mass.
    CapsuleCollider* trigger = Add<CapsuleCollider>(*child);
    from = kit->calls.size();
    trigger->SetIsTrigger(true);
    // Bit 0x40 is cleared because the manager, fresh from Reset, lets raycasts hit triggers. The
    // mass is updated last, after the shape has its new flags.
    EXPECT_EQ(CallsFrom(from), (std::vector<std::string>{ "shape.setFlag 0x7 1", "shape.setFlag 0x40 0",
                                   "actor.updateMassFromShapes 0 1" }));
    from = kit->calls.size();
    trigger->ReCreate();
    ASSERT_NE(trigger->GetShape(), nullptr);
    // The creation text is taken from the log itself, so the comparison checks the order and the
    // number of calls: one release, one creation and no mass update for a trigger.
    EXPECT_EQ(CallsFrom(from), (std::vector<std::string>{ "actor.releaseShape", FindCall("actor.createShape", from) }));
    EXPECT_EQ(Fake(*trigger).flags & 0x7u, 0x7u);
}

TEST_F(ColliderTest, ReparentingMovesAShapeBetweenABodyAndItsOwnStaticActor)
{
    Nerra::GameObject* holder = Make("Holder");
    Rigidbody* body = AddBody(*holder);
    Nerra::GameObject* loose = Make("Loose");
    BoxCollider* box = Add<BoxCollider>(*loose);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
    // Despite its name this counts the whole scene: the holder's body actor and the box's static
    // one, 2 in all. Joining the body leaves 1.
    const size_t staticActors = Main().actors.size();

    // Changing the parent is enough to move the shape; no ReCreate or re-enabling is needed from
    // the caller.
    NerraTest::TransformOf(*loose).SetParent(&NerraTest::TransformOf(*holder));
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetAttachedRigidbody(), body) << "moved into the body's actor";
    EXPECT_EQ(Main().actors.size(), staticActors - 1) << "its static actor went into the body's";

    NerraTest::TransformOf(*loose).SetParent(nullptr);
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr) << "static again";

    // The body to ignore: the collider goes to the next body up, else static.
    NerraTest::TransformOf(*loose).SetParent(&NerraTest::TransformOf(*holder));
    ASSERT_EQ(box->GetAttachedRigidbody(), body);
    EXPECT_EQ(box->FindAttachedRigidbody(body), nullptr);
    // The box is still a child of the holder, but with that body ignored and no other above it, it
    // has to become static.
    box->RecreateIfEnabled(body);
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);

    // A body releasing its actor makes its colliders again elsewhere.
    box->ReCreate();
    // Ignoring a body holds for one recreation only: a plain ReCreate finds the parent's body
    // again.
    ASSERT_EQ(box->GetAttachedRigidbody(), body);
    body->ReleaseActor(true);
    EXPECT_EQ(body->GetActor(), nullptr);
    // The Rigidbody component still exists above the box, but without an actor it can hold no
    // shapes. The collider must neither lose its shape nor keep pointing at that body.
    ASSERT_NE(box->GetShape(), nullptr);
    EXPECT_EQ(box->GetAttachedRigidbody(), nullptr);
}

TEST_F(ColliderTest, ForceRecreateColliderMakesTheShapeAgainOnlyWhenActiveAndEnabled)
{
    Nerra::GameObject* go = Make("Box");
    BoxCollider* box = Add<BoxCollider>(*go);
    size_t from = kit->calls.size();
    MessageData none;
    go->SendMessage(Messages::kForceRecreateCollider, none);
    // One release and one creation: the old actor must not stay in the scene beside the new one.
    EXPECT_EQ(CountCalls("releaseActor", from), 1u);
    EXPECT_EQ(CountCalls("createActor", from), 1u);
    ASSERT_NE(box->GetShape(), nullptr);
    box->SetEnabled(false);
    // The position is taken again after disabling, so the calls of the disabling itself are not
    // counted.
    from = kit->calls.size();
    go->SendMessage(Messages::kForceRecreateCollider, none);
    EXPECT_EQ(CountCalls("createActor", from), 0u);
    EXPECT_EQ(box->GetShape(), nullptr);
}
