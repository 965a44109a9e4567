#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/CreatePrimitive.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/StubPhysics.h"

namespace
{
    // Stand-ins for the mesh, renderer and collider classes whose code lives with their modules.
    class StandInBase : public Nerra::Component
    {
    public:
        explicit StandInBase(MemoryLabel label) : Nerra::Component(label) {}
        void Reset() override
        {
            Nerra::Component::Reset();
            // The count separates a component that was only added from one that was also fitted to
            // the mesh, which is reset once more.
            ++resets;
        }
        int resets = 0;
    };

    template<int ID>
    class StandIn : public StandInBase
    {
    public:
        static constexpr int kClassID = ID;
        explicit StandIn(MemoryLabel label) : StandInBase(label) {}
        int GetClassID() const override { return ID; }
    };

    class RecordingPhysics : public NerraTest::StubPhysics
    {
    public:
        void SetCapsuleColliderHeight(CapsuleCollider& collider, float height) override
        {
            // The object behind the reference is a StandIn, so it is viewed as a Component and
            // just its instance ID is kept. The test later compares that ID with the collider
            // found on the game object.
            heights.emplace_back(reinterpret_cast<Nerra::Component*>(&collider)->GetInstanceID(), height);
        }

        std::vector<std::pair<int, float>> heights;
    };

    // The part of a class record that Give overwrites, kept so that TearDown can write it back.
    struct SavedFactory
    {
        int classID;
        Object::FactoryFunction factory;
        int size;
    };

    class CreatePrimitiveTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { NerraTest::EnsureGameObjectModel(); }

        void SetUp() override
        {
            // The shared recording component is the mesh filter stand-in of the game-object tests.
            Give<NerraTest::RecordingComponent>();
            Give<StandIn<ClassID::MeshRenderer>>();
            Give<StandIn<ClassID::SphereCollider>>();
            Give<StandIn<ClassID::CapsuleCollider>>();
            Give<StandIn<ClassID::BoxCollider>>();
            Give<StandIn<ClassID::MeshCollider>>();
        }
        void TearDown() override
        {
            owned.DeleteAll();
            // Leaves no module behind for the next test, since a test installs a module that lives
            // on its own stack.
            SetIPhysics(nullptr);
            for (const SavedFactory& saved : m_Saved)
                SetFactory(saved.classID, saved.factory, saved.size);
        }

        static void SetFactory(int classID, Object::FactoryFunction factory, int size)
        {
            // The lookup hands out a const record, but a swapped factory has to change the shared
            // one. The callers pass class IDs that Give has already looked up and found.
            ClassRecord* record = const_cast<ClassRecord*>(Object::FindClassRecord(classID));
            record->factory = factory;
            record->size = size;
        }

        template<class T>
        void Give()
        {
            const ClassRecord* record = Object::FindClassRecord(T::kClassID);
            ASSERT_NE(record, nullptr);
            // The old values are saved before they are overwritten. If the record is missing, the
            // assertion above leaves Give early and nothing is saved or changed for that class.
            m_Saved.push_back({ T::kClassID, record->factory, record->size });
            SetFactory(T::kClassID, &ProduceObjectOfClass<T>, int(sizeof(T)));
        }

        static std::vector<int> ComponentClasses(Nerra::GameObject& gameObject)
        {
            // Keeps the order of the components, so that the tests also notice a component added
            // in another place.
            std::vector<int> classes;
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
            return classes;
        }

        NerraTest::OwnedGameObjects owned;
        std::vector<SavedFactory> m_Saved;
    };
}

TEST_F(CreatePrimitiveTest, EachKindHasItsNameColliderAndSetUp)
{
    RecordingPhysics physics;
    SetIPhysics(&physics);
    struct Case
    {
        int kind;
        const char* name;
        int collider;
        bool fitted;
        const char* mesh;
    };
    // The capsule and the cylinder share the capsule collider, so two of the six kinds should set
    // a capsule height. The last three kinds are the fitted ones.
    const Case cases[] = {
        { kPrimitiveSphere, "Sphere", ClassID::SphereCollider, false, "New-Sphere.fbx" },
        { kPrimitiveCapsule, "Capsule", ClassID::CapsuleCollider, false, "New-Capsule.fbx" },
        { kPrimitiveCylinder, "Cylinder", ClassID::CapsuleCollider, false, "New-Cylinder.fbx" },
        { kPrimitiveCube, "Cube", ClassID::BoxCollider, true, "Cube.fbx" },
        { kPrimitivePlane, "Plane", ClassID::MeshCollider, true, "New-Plane.fbx" },
        { kPrimitiveQuad, "Quad", ClassID::MeshCollider, true, "Quad.fbx" },
    };
    std::vector<int> capsules;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(GetPrimitiveMeshName(c.kind), c.mesh);
        Nerra::GameObject* gameObject = CreatePrimitive(c.kind);
        ASSERT_NE(gameObject, nullptr);
        owned.Add(gameObject);
        EXPECT_STREQ(gameObject->GetName(), c.name);
        EXPECT_TRUE(gameObject->IsActive());
        EXPECT_EQ(ComponentClasses(*gameObject),
            (std::vector<int>{ ClassID::Transform, ClassID::MeshFilter, c.collider, ClassID::MeshRenderer }));
        const StandInBase* renderer = static_cast<StandInBase*>(gameObject->GetComponentExact(ClassID::MeshRenderer));
        const StandInBase* collider = static_cast<StandInBase*>(gameObject->GetComponentExact(c.collider));
        ASSERT_NE(collider, nullptr);
        // Fitted colliders are reset once more than components that are only added.
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(collider->resets, renderer->resets + (c.fitted ? 1 : 0));
        if (c.collider == ClassID::CapsuleCollider)
            capsules.push_back(collider->GetInstanceID());
    }
    // Six kinds were created, but only the capsule and the cylinder may have called the physics
    // module, in the order of the cases and with the height 2 each.
    ASSERT_EQ(physics.heights.size(), 2u);
    EXPECT_EQ(physics.heights[0], std::make_pair(capsules[0], 2.0f));
    EXPECT_EQ(physics.heights[1], std::make_pair(capsules[1], 2.0f));
}

TEST_F(CreatePrimitiveTest, TheCubeHoldsItsBuiltinMeshAndTheDefaultMaterial)
{
    // The real renderer is needed here because the test reads its mesh and material. SetUp has
    // already saved the original record, so TearDown still restores it.
    SetFactory(ClassID::MeshRenderer, &ProduceObjectOfClass<MeshRenderer>, int(sizeof(MeshRenderer)));
    Nerra::GameObject* cube = owned.Add(CreatePrimitive(kPrimitiveCube));
    MeshFilter* filter = dynamic_cast<MeshFilter*>(cube->GetComponentExact(ClassID::MeshFilter));
    MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(cube->GetComponentExact(ClassID::MeshRenderer));
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);
    // Fetches the resource under the name that GetPrimitiveMeshName gives for a cube, so that
    // filter and renderer can be compared with the very same mesh.
    Mesh* builtin = static_cast<Mesh*>(GetBuiltinResources().GetResource(ClassID::Mesh, "Cube.fbx"));
    EXPECT_EQ(filter->GetSharedMeshPPtr(), PPtr<Mesh>(builtin));
    EXPECT_EQ(renderer->GetSharedMeshPPtr(), PPtr<Mesh>(builtin));
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0), PPtr<Nerra::Material>(Nerra::Material::GetDefaultMaterial()));
}

TEST_F(CreatePrimitiveTest, KindsOutsideTheTableCreateNothing)
{
    EXPECT_EQ(GetPrimitiveMeshName(6), nullptr);
    // An unchanged number of live objects shows that a refused kind leaves no half-built game
    // object behind, which the null result alone would not tell.
    const size_t before = GetInstanceIDToObjectMapSize();
    EXPECT_EQ(CreatePrimitive(6), nullptr);
    EXPECT_EQ(CreatePrimitive(-1), nullptr);
    EXPECT_EQ(GetInstanceIDToObjectMapSize(), before);
}

TEST_F(CreatePrimitiveTest, ComponentsWithoutCodeAndAMissingPhysicsModuleAreLeftOut)
{
    // A null factory with size 0 is a class without code. The capsule must then come out with its
    // other three components in their usual order.
    SetFactory(ClassID::CapsuleCollider, nullptr, 0);
    Nerra::GameObject* capsule = owned.Add(CreatePrimitive(kPrimitiveCapsule));
    EXPECT_EQ(ComponentClasses(*capsule),
        (std::vector<int>{ ClassID::Transform, ClassID::MeshFilter, ClassID::MeshRenderer }));
    for (const SavedFactory& saved : m_Saved)
        if (saved.classID == ClassID::CapsuleCollider)
            SetFactory(ClassID::CapsuleCollider, &ProduceObjectOfClass<StandIn<ClassID::CapsuleCollider>>,
                int(sizeof(StandIn<ClassID::CapsuleCollider>)));
    // No physics module: the capsule keeps its collider's defaults.
    Nerra::GameObject* withCollider = owned.Add(CreatePrimitive(kPrimitiveCylinder));
    EXPECT_NE(withCollider->GetComponentExact(ClassID::CapsuleCollider), nullptr);
}
