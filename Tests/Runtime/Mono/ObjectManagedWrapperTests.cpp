// The object model's managed wrapper under the script runtime: pinned while attached, its cached
// pointer cleared when it leaves.

#include <gtest/gtest.h>

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Tests/Common/ScriptingTestSupport.h"

TEST(ObjectManagedWrapper, ManagedWrapperIsPinnedAndLosesItsPointerOnDetach)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    MonoDomain* domain = mono_get_root_domain();
    MonoAssembly* assembly = mono_domain_assembly_open(domain,
        (NerraTest::ManagedDirectory() + "/MonoEmbedTestAssembly.dll").c_str());
    ASSERT_NE(assembly, nullptr);
    MonoClass* klass = mono_class_from_name(mono_assembly_get_image(assembly), "Nerra.Tests", "WrapperProbe");
    ASSERT_NE(klass, nullptr);

    // The wrapper is detached in two ways, by clearing it on the object and by deleting the object
    // with it still attached. Both have to reset the pointer on the managed side.
    for (bool detachByDelete : { false, true })
    {
        MonoObject* wrapper = mono_object_new(domain, klass);
        EditorExtension* object = NerraTest::NewObject<EditorExtension>();
        // Set by hand before attaching. Without it the last check of the round would pass on a
        // pointer that had not been set at all.
        ManagedWrapperSetCachedPtr(wrapper, object);
        object->SetManagedWrapper(wrapper);
        EXPECT_EQ(object->GetManagedWrapper(), wrapper);
        EXPECT_NE(object->GetManagedWrapperHandle(), 0);
        EXPECT_EQ(mono_gchandle_get_target(uint32_t(object->GetManagedWrapperHandle())), wrapper);

        if (detachByDelete)
        {
            DeleteObject(object);
        }
        else
        {
            object->SetManagedWrapper(nullptr);
            EXPECT_EQ(object->GetManagedWrapper(), nullptr);
            EXPECT_EQ(object->GetManagedWrapperHandle(), 0);
            DeleteObject(object);
        }
        // Read through the managed object, which is still there after the native one has been
        // deleted in both rounds. A pointer left in it would lead to freed memory.
        EXPECT_EQ(ManagedWrapperGetCachedPtr(wrapper), nullptr);
    }
}
