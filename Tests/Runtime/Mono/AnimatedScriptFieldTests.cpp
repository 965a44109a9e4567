/*
 * Binds animation curves to fields of script instances through GenericAnimationBindingCache, and
 * checks which fields resolve and where written values land. ScriptCurve describes a curve by
 * script and hashed field path, BindGenericBinding resolves it against a transform, and Read
 * fetches the field through Mono, independently of the binding. The cache comes from a global
 * getter and is not rebuilt by the fixture, so tables from one test can still be there in the
 * next.
 */
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"
#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <vector>

namespace
{
    class AnimatedScriptFields : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A failure here skips the test body, and TearDown then finds no recorded objects to
            // destroy.
            ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
            root = Make("root");
        }
        void TearDown() override
        {
            // IDs are kept instead of pointers, so an object that is already gone, such as a child
            // destroyed with its parent, is simply not found.
            for (int id : made)
                if (Object* gameObject = Object::FindLoadedObject(id))
                    NerraTest::DestroyGameObjectNow(*static_cast<Nerra::GameObject*>(gameObject));
        }

        Nerra::GameObject* Make(const char* name)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name);
            made.push_back(gameObject->GetInstanceID());
            return gameObject;
        }

        // Only the CRC32 of the path is stored, not its text. A script name that is not found
        // gives ID 0, which does not bind.
        static GenericBinding ScriptCurve(const char* script, const char* attribute, int customType = 0)
        {
            GenericBinding binding;
            binding.attribute = ComputeCRC32(attribute);
            binding.classID = ClassID::MonoBehaviour;
            binding.customType = uint8_t(customType);
            MonoScript* found = NerraTest::TestScript(script);
            binding.script = PPtr<Object>(found ? found->GetInstanceID() : 0);
            return binding;
        }

        // Follows a dotted path one field at a time: "pair.b" fetches the record `pair`, then
        // reads `b` from it. T has to match the field's size, because Mono copies the raw value
        // into it; a managed bool is therefore read as uint8_t.
        template<class T>
        static T Read(MonoBehaviour& behaviour, const char* path)
        {
            MonoObject* object = behaviour.GetInstance();
            std::string rest = path;
            T value{};
            for (;;)
            {
                // Without a dot, find returns npos and substr(0, npos) gives the whole remaining
                // name, which marks the last field.
                const size_t dot = rest.find('.');
                MonoClassField* field =
                    mono_class_get_field_from_name(mono_object_get_class(object), rest.substr(0, dot).c_str());
                EXPECT_NE(field, nullptr) << path;
                // The expectation above does not leave the function, and a fatal assertion cannot
                // be used in one that returns a value, so a missing field returns a zero value
                // here.
                if (field == nullptr)
                    return value;
                if (dot == std::string::npos)
                {
                    mono_field_get_value(object, field, &value);
                    return value;
                }
                // A nested record: boxed so its fields can be read the same way.
                object = mono_field_get_value_object(mono_domain_get(), field, object);
                // The boxed record is a copy, which is enough for reading; writing to it would not
                // reach the behaviour.
                rest = rest.substr(dot + 1);
            }
        }

        // The model is set up first: the run-time initialisation makes the cache.
        GenericAnimationBindingCache& cache = (NerraTest::EnsureGameObjectModel(), *GetGenericAnimationBindingCache());
        Nerra::GameObject* root = nullptr;
        std::vector<int> made;
    };
}

TEST_F(AnimatedScriptFields, FloatAndBoolFieldsBindByPath)
{
    MonoBehaviour* behaviour = NerraTest::AddScript(*root, "DerivedAnimatedFields");
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    Transform& transform = *root->GetTransformPtr();

    struct Case
    {
        const char* script;
        const char* attribute;
        int result;
    };
    const Case cases[] = {
        { "DerivedAnimatedFields", "speed", kBindFloatValue },
        { "DerivedAnimatedFields", "extra", kBindFloatValue },
        { "DerivedAnimatedFields", "on", kBindBooleanValue },
        { "DerivedAnimatedFields", "pair.b", kBindFloatValue },
        { "AnimatedFields", "speed", kBindFloatValue },       // the behaviour runs a subclass of the script's class
        { "DerivedAnimatedFields", "small", kBindFailed },    // a byte is not shown as a boolean
        { "DerivedAnimatedFields", "pair.a", kBindFailed },   // int
        { "DerivedAnimatedFields", "b", kBindFailed },        // inner name without its record
        { "DerivedAnimatedFields", "precise", kBindFailed },  // double
        { "DerivedAnimatedFields", "m_Name", kBindFailed },   // a native field is not inside the instance
        { "DerivedAnimatedFields", "m_Enabled", kBindFailed },
        { "OtherAnimatedFields", "b", kBindFailed },          // no behaviour runs it here
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.script) + " " + c.attribute);
        // A new record for each row, so that a result left by an earlier row cannot satisfy the
        // checks.
        BoundProperty bound;
        EXPECT_EQ(cache.BindGenericBinding(ScriptCurve(c.script, c.attribute), transform, bound), c.result);
        // A failed bind has to leave the record unbound, while float and bool fields get different
        // kinds because they are written differently.
        EXPECT_EQ(bound.customType, c.result == kBindFailed ? kUnbound
                                  : c.result == kBindFloatValue ? kBoundFloatField : kBoundBoolField);
        if (c.result != kBindFailed)
        {
            EXPECT_EQ(bound.targetObject, behaviour);
        }
    }

    // These curves name the base script, yet the writes have to reach the instance of the derived
    // class.
    BoundProperty speed, flag, pairB;
    ASSERT_EQ(cache.BindGenericBinding(ScriptCurve("AnimatedFields", "speed"), transform, speed), kBindFloatValue);
    ASSERT_EQ(cache.BindGenericBinding(ScriptCurve("AnimatedFields", "on"), transform, flag), kBindBooleanValue);
    ASSERT_EQ(cache.BindGenericBinding(ScriptCurve("AnimatedFields", "pair.b"), transform, pairB), kBindFloatValue);
    SetBoundFloat(speed, 0.75f);
    SetBoundFloat(flag, 1.0f);
    SetBoundFloat(pairB, -3.5f);
    EXPECT_EQ(Read<float>(*behaviour, "speed"), 0.75f);
    EXPECT_EQ(Read<uint8_t>(*behaviour, "on"), 1);
    EXPECT_EQ(Read<float>(*behaviour, "pair.b"), -3.5f);
    // The neighbour of `pair.b` is still 0, so the write went to the right place inside the
    // record.
    EXPECT_EQ(Read<int32_t>(*behaviour, "pair.a"), 0);
    EXPECT_EQ(GetBoundFloat(pairB), -3.5f);
    // A bool is not set by just any non-zero value: 1.0 gave 1, but 0.0005 gives 0.
    SetBoundFloat(flag, 0.0005f);
    EXPECT_EQ(Read<uint8_t>(*behaviour, "on"), 0);
}

TEST_F(AnimatedScriptFields, UnresolvedScriptsClearTheRecord)
{
    NerraTest::AddScript(*root, "AnimatedFields");
    GenericBinding curve = ScriptCurve("AnimatedFields", "speed");
    // Covers an empty reference, the ID of a loaded object that is not a script, and an ID that no
    // object is expected to have. A matching behaviour is present, so only the script reference
    // can cause the failure.
    for (int script : { 0, root->GetInstanceID(), 123456789 })
    {
        SCOPED_TRACE(script);
        curve.script = PPtr<Object>(script);
        BoundProperty bound;
        // Set beforehand so that the clearing can be seen; a record that was left alone would keep
        // 5.
        bound.customType = 5;
        EXPECT_EQ(cache.BindGenericBinding(curve, *root->GetTransformPtr(), bound), kBindFailed);
        EXPECT_EQ(bound.customType, kUnbound);
    }
}

TEST_F(AnimatedScriptFields, TheEnabledFlagBindsThroughItsPlugIn)
{
    Nerra::GameObject* child = Make("child");
    child->GetTransformPtr()->SetParent(root->GetTransformPtr());
    // Another script sits on the object first, so the bind has to choose by script and not take
    // the first behaviour it meets.
    NerraTest::AddScript(*child, "OtherAnimatedFields");
    MonoBehaviour* behaviour = NerraTest::AddScript(*child, "AnimatedFields");
    BoundProperty enabled;
    // The custom type makes the difference: with 0, the name "m_Enabled" fails to bind, as the
    // table in the first test shows.
    EXPECT_EQ(cache.BindGenericBinding(ScriptCurve("AnimatedFields", "m_Enabled", 24), *child->GetTransformPtr(), enabled),
        kBindBooleanValue);
    EXPECT_EQ(enabled.customType, 24);
    EXPECT_EQ(enabled.targetObject, behaviour);
    SetBoundFloat(enabled, 0.0f);
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(GetBoundFloat(enabled), 0.0f);
    SetBoundFloat(enabled, 1.0f);
    EXPECT_TRUE(behaviour->GetEnabled());

    BoundProperty missing;
    // The child runs only the base class. A curve for a base script accepts a subclass, but a
    // curve for the subclass does not accept the base.
    EXPECT_EQ(cache.BindGenericBinding(ScriptCurve("DerivedAnimatedFields", "m_Enabled", 24), *child->GetTransformPtr(), missing),
        kBindFailed);
    EXPECT_EQ(missing.customType, kUnbound);
}

TEST_F(AnimatedScriptFields, PurgedTablesAreRebuiltFromTheCurrentBehaviour)
{
    MonoBehaviour* first = NerraTest::AddScript(*root, "OtherAnimatedFields");
    BoundProperty bound;
    ASSERT_EQ(cache.BindGenericBinding(ScriptCurve("OtherAnimatedFields", "b"), *root->GetTransformPtr(), bound),
        kBindFloatValue);
    // Only a lower bound is checked, since earlier tests may have left tables of their own. After
    // the purge the count is known exactly.
    EXPECT_GE(cache.GetScriptTableCount(), 1);

    // The hook the cache put in the engine's callback list drops every script table.
    GetGlobalCallbacks().purgeScriptTables.Invoke();
    EXPECT_EQ(cache.GetScriptTableCount(), 0);

    Nerra::GameObject* other = Make("other");
    // The first behaviour stays alive on the other object, so a rebuilt table that still led to it
    // would show in the target and in the values read at the end.
    MonoBehaviour* second = NerraTest::AddScript(*other, "OtherAnimatedFields");
    BoundProperty rebound;
    ASSERT_EQ(cache.BindGenericBinding(ScriptCurve("OtherAnimatedFields", "b"), *other->GetTransformPtr(), rebound),
        kBindFloatValue);
    EXPECT_EQ(cache.GetScriptTableCount(), 1);
    EXPECT_EQ(rebound.targetObject, second);
    SetBoundFloat(rebound, 9.0f);
    EXPECT_EQ(Read<float>(*second, "b"), 9.0f);
    EXPECT_EQ(Read<float>(*first, "b"), 0.0f);
}
