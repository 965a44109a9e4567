#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // A component reporting any listed class id, for rules of classes whose code lives elsewhere.
    class StandInComponent : public Nerra::Component
    {
    public:
        explicit StandInComponent(MemoryLabel label) : Nerra::Component(label) {}
        int GetClassID() const override { return reportedClassID; }
        // GetClassID returns whatever is stored here, so the wanted id must be set before the
        // component is attached and listed under its class.
        int reportedClassID = ClassID::Component;
    };

    class ComponentRulesTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureGameObjectModel(); }

        Nerra::GameObject* Make(const char* name) { return owned.Add(NerraTest::NewGameObject(name)); }

        StandInComponent* AddStandIn(Nerra::GameObject& gameObject, const char* className)
        {
            StandInComponent* component = NerraTest::NewObject<StandInComponent>();
            // FindClassIDByName gives -1 for a name it doesn't know, so className has to be a
            // registered class.
            component->reportedClassID = Object::FindClassIDByName(className);
            gameObject.AttachComponent(*component);
            return component;
        }

        // Returns the message of a refused request. The helper returns a value, so it can use
        // EXPECT but not ASSERT, which needs a void function; after a wrong acceptance it still
        // returns whatever text there is and the caller's comparison runs too.
        std::string Refusal(Nerra::GameObject& gameObject, const char* className)
        {
            dynamic_array<PlannedComponent> add(kMemTempAlloc);
            dynamic_array<PlannedComponent> considered(kMemTempAlloc);
            std::string error;
            const int classID = Object::FindClassIDByName(className);
            EXPECT_EQ(PlanComponentAddition(gameObject, classID, nullptr, add, considered, &error), 0) << className;
            return error;
        }

        // Returns the class ids to add, in order, with the requested class last: FlareLayer on a
        // bare game object gives Camera, FlareLayer. The result 1 stands for acceptance, as 0 does
        // for refusal above.
        std::vector<int> Plan(Nerra::GameObject& gameObject, const char* className)
        {
            dynamic_array<PlannedComponent> add(kMemTempAlloc);
            dynamic_array<PlannedComponent> considered(kMemTempAlloc);
            std::string error;
            EXPECT_EQ(PlanComponentAddition(gameObject, Object::FindClassIDByName(className), nullptr, add, considered,
                          &error), 1) << error;
            std::vector<int> ids;
            for (const PlannedComponent& planned : add)
                ids.push_back(planned.classID);
            return ids;
        }

        NerraTest::OwnedGameObjects owned;
    };
}

TEST_F(ComponentRulesTest, TheTablesFollowDerivationAndSkipClassesThePlayerLacks)
{
    const dynamic_array<int>& boxCollider = RequiredComponentsOf(ClassID::BoxCollider);
    ASSERT_EQ(boxCollider.size(), 1u);  // inherited from the Collider rule
    EXPECT_EQ(boxCollider[0], ClassID::Transform);

    const dynamic_array<int>& conflicts = ConflictingComponentsOf(ClassID::Rigidbody2D);
    const std::vector<int> expected = { ClassID::Rigidbody, ClassID::Collider, ClassID::Joint, ClassID::ConstantForce };
    std::vector<int> sortedExpected = expected;
    // The table is compared element by element and is kept in ascending id order, so the
    // expectation is sorted too and doesn't depend on the numbers behind the constants.
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(std::vector<int>(conflicts.begin(), conflicts.end()), sortedExpected);

    EXPECT_TRUE(AllowsMultipleInstances(ClassID::BoxCollider));
    EXPECT_TRUE(AllowsMultipleInstances(ClassID::MonoBehaviour));
    EXPECT_FALSE(AllowsMultipleInstances(ClassID::Collider));  // exact ids only
    EXPECT_FALSE(AllowsMultipleInstances(ClassID::Camera));
    EXPECT_EQ(Object::FindClassIDByName("TextMesh"), -1);
}

TEST_F(ComponentRulesTest, RefusalsCarryTheirExactTexts)
{
    Nerra::GameObject* go = Make("Player");
    // The Rigidbody2D rule names Collider, not BoxCollider, so this conflict is found only through
    // derivation, and the message names the class actually present.
    AddStandIn(*go, "BoxCollider");
    AddStandIn(*go, "Camera");
    EXPECT_EQ(Refusal(*go, "Rigidbody2D"),
        "Can't add component 'Rigidbody2D' to Player because it conflicts with the existing 'BoxCollider' derived component!");
    EXPECT_EQ(Refusal(*go, "Camera"),
        "Can't add component 'Camera' to Player because such a component is already added to the game object!");
    EXPECT_EQ(Refusal(*go, "Renderer"),
        "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from 'Renderer' instead.");
    // TimeManager is a known class, so the lookup succeeds and the refusal comes from its not
    // being a component.
    EXPECT_EQ(Refusal(*go, "TimeManager"), "Can't add component because 'TimeManager' is not derived from Component.");

    // Accepted: the multiple-allowed classes.
    EXPECT_EQ(Plan(*go, "BoxCollider"), std::vector<int>{ ClassID::BoxCollider });
    EXPECT_EQ(Plan(*go, "AudioSource"), std::vector<int>{ ClassID::AudioSource });
}

TEST_F(ComponentRulesTest, RequirementsArePlannedFirstAndAbstractOnesListTheirConcreteClasses)
{
    Nerra::GameObject* go = Make("Filter");
    EXPECT_EQ(Plan(*go, "FlareLayer"), (std::vector<int>{ ClassID::Camera, ClassID::FlareLayer }));
    // A filter needs an AudioBehaviour, which is abstract: the message names its concrete classes.
    const std::string error = Refusal(*go, "AudioLowPassFilter");
    EXPECT_EQ(error, "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'Filter' first.");
    // Any derived component meets the requirement (a real source: its class has its own message handlers).
    ASSERT_NE(AddComponentUnchecked(*go, ClassID::AudioSource, nullptr, nullptr), nullptr);
    // With the AudioSource in place the requirement is met, so the plan shrinks to the filter
    // alone.
    EXPECT_EQ(Plan(*go, "AudioLowPassFilter"), std::vector<int>{ Object::FindClassIDByName("AudioLowPassFilter") });
    // The conflict sets come from the base classes' rules.
    Nerra::GameObject* joint = Make("Joint");
    AddStandIn(*joint, "Rigidbody2D");
    EXPECT_EQ(Refusal(*joint, "HingeJoint"),
        "Can't add component 'HingeJoint' to Joint because it conflicts with the existing 'Rigidbody2D' derived component!");
}

TEST_F(ComponentRulesTest, AddingByNameCreatesRequiredComponentsFirst)
{
    Nerra::GameObject* go = Make("Cam");
    std::string error;
    Nerra::Component* flare = AddComponentByName(*go, "FlareLayer", &error);
    ASSERT_NE(flare, nullptr) << error;
    EXPECT_EQ(flare->GetClassID(), ClassID::FlareLayer);
    // The Transform that comes with the game object holds index 0, so the required Camera lands at
    // 1 and the FlareLayer at 2.
    ASSERT_EQ(go->GetComponentCount(), 3);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(1), ClassID::Camera);
    EXPECT_EQ(go->GetComponentClassIDAtIndex(2), ClassID::FlareLayer);

    Nerra::GameObject* other = Make("Other");
    EXPECT_NE(AddComponentByName(*other, "NerraEngine.Camera", &error), nullptr);
    EXPECT_EQ(AddComponentByName(*other, "TextMesh", &error), nullptr);
    // The same string is reused for each failure and compared whole, so a new message must replace
    // the old one.
    EXPECT_EQ(error, "Can't add component because class 'TextMesh' doesn't exist!");
    EXPECT_EQ(AddComponentByName(*other, "TimeManager", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because 'TimeManager' is not derived from Component.");
    // A component class without a factory cannot be produced.
    EXPECT_EQ(AddComponentByName(*other, "RecordingComponent", &error), nullptr);
    EXPECT_EQ(error, "Can't add component because the component 'RecordingComponent' can't be produced.");
}

TEST_F(ComponentRulesTest, RefusalsForScriptsAreLoggedAsPlainMessages)
{
    Nerra::GameObject* go = Make("Scripted");
    NerraTest::LogCapture log;
    // A new game object already has its Transform, so a second one is refused without any setup.
    EXPECT_EQ(AddComponentForScriptByName(*go, "Transform"), nullptr);
    const std::vector<NerraTest::LogCapture::Message> messages = log.Messages();
    // Stops here if nothing was logged, since messages[0] is read next.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, LogType_Log);
    EXPECT_EQ(messages[0].text,
        "Can't add component 'Transform' to Scripted because such a component is already added to the game object!");
}
