// The game object rules, searches, cloning and destruction acting on script behaviours.
#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"

namespace
{
    // Starts the script runtime and empties the shared journal before and after each test, so that
    // the text one test expects is not mixed with lines from another.
    class ScriptBehaviourRules : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
            NerraTest::Journal().Clear();
        }
        void TearDown() override { NerraTest::Journal().Clear(); }

        // Refers straight into the managed object. Mono counts a field's offset from the start of
        // the object, header included, so it is added to the instance pointer as it is. The class
        // must have a 32-bit integer field called count, and the reference is good only while the
        // instance lives.
        int32_t& Count(MonoBehaviour& behaviour)
        {
            MonoObject* instance = behaviour.GetInstance();
            MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), "count");
            return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(instance) + mono_field_get_offset(field));
        }

        NerraTest::DrivenFrameLoop loop;
    };
}

TEST_F(ScriptBehaviourRules, AddingByClassGivesTheBehaviourItsScriptAndWakesIt)
{
    MonoClass* klass = NerraTest::TestScriptClass("Lifecycle");
    MonoScript* script = NerraTest::TestScript("Lifecycle");
    Nerra::GameObject* gameObject = CreateGameObjectWithComponents("Hooked", "Transform", nullptr);
    std::string error;
    // The class id says only which native type to add; the managed class picks the script. The
    // search below uses the same pair.
    Nerra::Component* added = AddComponentChecked(*gameObject, ClassID::MonoBehaviour, klass, &error);
    ASSERT_NE(added, nullptr) << error;
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*added);
    EXPECT_EQ(behaviour.GetScript().GetInstanceID(), script->GetInstanceID());
    EXPECT_EQ(GetComponentOfClassOrScript(*gameObject, ClassID::MonoBehaviour, klass), added);
    EXPECT_EQ(GetManagedClassOfComponent(*added), klass);
    // No frame has run yet, so both calls came from the adding itself, Awake before OnEnable.
    EXPECT_EQ(NerraTest::Journal().Joined(), "Hooked:Awake\nHooked:OnEnable\n");
    DestroyObjectChecked(gameObject);
}

TEST_F(ScriptBehaviourRules, AnUnusableScriptIsRefusedWithItsText)
{
    // Scripts read from a file carry their asset name; the refusal names the script by it.
    NerraTest::TestScript("AbstractScript")->SetName("AbstractScript");
    Nerra::GameObject* gameObject = CreateGameObjectWithComponents("Refusing", "Transform", nullptr);
    std::string error;
    EXPECT_EQ(AddComponentChecked(*gameObject, ClassID::MonoBehaviour, NerraTest::TestScriptClass("AbstractScript"), &error),
        nullptr);
    // The ending is the second sentence of the type warning for abstract classes, with the
    // script's name put in front.
    EXPECT_EQ(error, "Can't add script behaviour AbstractScript. The script class can't be abstract!");
    // The one component is the Transform, so the refusal left no half-added behaviour behind.
    EXPECT_EQ(gameObject->GetComponentCount(), 1);
    DestroyObjectChecked(gameObject);
}

TEST_F(ScriptBehaviourRules, AClonedBehaviourKeepsItsScriptAndCopiesItsFields)
{
    Nerra::GameObject* gameObject = CreateGameObjectWithComponents("Counter", "Transform", nullptr);
    std::string error;
    Nerra::Component* added =
        AddComponentChecked(*gameObject, ClassID::MonoBehaviour, NerraTest::TestScriptClass("BenchUpdater"), &error);
    ASSERT_NE(added, nullptr) << error;
    MonoBehaviour& source = static_cast<MonoBehaviour&>(*added);
    // Written before cloning, so that the clone's 7 can be traced to copying.
    Count(source) = 7;

    Nerra::GameObject* clone = static_cast<Nerra::GameObject*>(CloneObject(*gameObject));
    ASSERT_NE(clone, nullptr);
    Nerra::Component* copied = clone->GetComponentDerived(ClassID::MonoBehaviour);
    ASSERT_NE(copied, nullptr);
    MonoBehaviour& copy = static_cast<MonoBehaviour&>(*copied);
    EXPECT_EQ(copy.GetScript().GetInstanceID(), source.GetScript().GetInstanceID());
    ASSERT_NE(copy.GetInstance(), nullptr);
    // Needed for the next check to mean anything: with a shared instance, the 7 would be the
    // source's own field.
    EXPECT_NE(copy.GetInstance(), source.GetInstance());
    EXPECT_EQ(Count(copy), 7);
    // The brackets hold the script's full class name and not the native type.
    EXPECT_EQ(ObjectToString(copied), "Counter(Clone) (Nerra.Tests.BenchUpdater)");
    DestroyObjectChecked(clone);
    DestroyObjectChecked(gameObject);
}
