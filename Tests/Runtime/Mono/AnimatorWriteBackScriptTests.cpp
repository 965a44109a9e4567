/*
 * Checks how animated values reach a script on a child object, from the clip's curves to the
 * behaviour's fields. The test builds a two-curve clip, wraps it in a controller without a state
 * machine, and binds that controller to the root's transform. It then fills a value array by hand
 * and writes it through the binding, so no clip is sampled. The script's own counter shows how
 * often a write notified it. Everything made through the allocator is released by hand at the end.
 */
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorTransformBinding.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"
#include "Tools/SampleClips/SampleClips.h"
#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

using namespace kintra;
using namespace kintra::animation;

namespace
{
    // T must have the size of the managed field, because Mono copies the field's raw bytes into
    // value. A missing field records a failure and yields zero instead of ending the test.
    template<class T>
    T ReadField(MonoBehaviour& behaviour, const char* name)
    {
        MonoObject* instance = behaviour.GetInstance();
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), name);
        T value{};
        EXPECT_NE(field, nullptr) << name;
        if (field != nullptr)
            mono_field_get_value(instance, field, &value);
        return value;
    }

    // Path and script are the same for both curves, so the two records differ just in attribute
    // and custom type.
    GenericBinding ScriptCurve(const char* attribute, int customType)
    {
        GenericBinding binding;
        binding.attribute = ComputeCRC32(attribute);
        binding.path = ComputeCRC32("Child");
        binding.classID = ClassID::MonoBehaviour;
        binding.customType = uint8_t(customType);
        MonoScript* script = NerraTest::TestScript("AnimatedNotifyCounter");
        binding.script = PPtr<Object>(script != nullptr ? script->GetInstanceID() : 0);
        return binding;
    }
}

// A script's field and its enabled flag, bound from one clip below an animator's root, are consecutive
// records of one target: the write notifies the behaviour once.
TEST(AnimatorWriteBackScripts, AFieldAndTheEnabledFlagNotifyTheBehaviourOnce)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    Nerra::GameObject* root = NerraTest::NewGameObject("Root");
    Nerra::GameObject* child = NerraTest::NewGameObject("Child");
    child->GetTransformPtr()->SetParent(root->GetTransformPtr());
    MonoBehaviour* behaviour = NerraTest::AddScript(*child, "AnimatedNotifyCounter");
    ASSERT_NE(behaviour, nullptr);
    ASSERT_NE(behaviour->GetInstance(), nullptr);

    auto clip = NerraTest::MakeObject<AnimationClip>();
    SampleClips::ClipCurves curves;
    // This order fixes the indices used below: the speed field is record 0 and the enabled flag
    // record 1.
    curves.bindings = { ScriptCurve("speed", 0), ScriptCurve("m_Enabled", 24) };
    curves.dense.curveCount = 2;
    curves.dense.samples = { 0.0f, 1.0f, 1.0f, 1.0f };
    ASSERT_TRUE(SampleClips::BuildClipBlob(*clip, curves));

    memory::KintraAllocator allocator(kMemAnimation);
    LayerConstant* layer = CreateLayerConstant(kNoStateMachine, 0, allocator);
    ControllerConstant* controller = CreateControllerConstant(1, &layer, 0, nullptr, nullptr, nullptr, allocator);
    ControllerBindingSet* set = CreateControllerBindingSet(controller, { PPtr<AnimationClip>(clip.get()) }, allocator);
    ASSERT_NE(set, nullptr);
    AnimatorPropertyBinding* binding =
        CreateAnimatorPropertyBinding(*set, *root->GetTransformPtr(), nullptr, controller, false, allocator);
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->m_GenericCount, 2u);
    EXPECT_EQ(binding->m_GenericBindings[0].customType, kBoundFloatField);
    EXPECT_EQ(binding->m_GenericBindings[1].customType, 24);
    EXPECT_EQ(binding->m_GenericBindings[1].targetObject, behaviour);
    // The enabled flag's default is the behaviour's current state.
    EXPECT_EQ(binding->m_ControllerAvatarBinding->m_DynamicValuesDefault->m_FloatValues[1], 1.0f);

    // The value array is laid out by the binding's own constant, so its float slots line up with
    // the records. The 2.5 occurs nowhere in the clip, so reading it back proves that it came from
    // this array.
    ValueArray* values = CreateValueArray(binding->m_ControllerAvatarBinding->m_DynamicValuesConstant, allocator);
    values->m_FloatValues[0] = 2.5f;
    values->m_FloatValues[1] = 1.0f;
    WriteGenericValues(*binding, *values);
    EXPECT_EQ(ReadField<float>(*behaviour, "speed"), 2.5f);
    // Two records were written but the counter stands at 1, so the notification belongs to the
    // target and not to the record.
    EXPECT_EQ(ReadField<int32_t>(*behaviour, "applied"), 1);
    // Writing unchanged values notifies again: the count goes from 1 to 2.
    WriteGenericValues(*binding, *values);
    EXPECT_EQ(ReadField<int32_t>(*behaviour, "applied"), 2);

    // Destroying the behaviour unbinds both records; writing afterwards touches nothing.
    NerraTest::DestroyComponentNow(*behaviour);
    EXPECT_EQ(binding->m_GenericBindings[0].customType, kUnbound);
    EXPECT_EQ(binding->m_GenericBindings[1].customType, kUnbound);
    WriteGenericValues(*binding, *values);

    // Released in reverse order of creation, with the allocator that made them.
    DestroyValueArray(values, allocator);
    DestroyAnimatorPropertyBinding(binding, allocator);
    DestroyControllerBindingSet(set, allocator);
    DestroyControllerConstant(controller, allocator);
    DestroyLayerConstant(layer, allocator);
    NerraTest::DestroyGameObjectNow(*root);
}
