/*
 * Checks the native accessors for a managed wrapper's cached pointer and instance ID against the
 * layout the Mono runtime reports. The image is loaded once, a field name is turned into an
 * address inside a live object, and the test writes through the accessors and reads the raw
 * memory. Accessors that agree with each other but not with the class layout therefore still fail.
 */
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Tests/Common/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
    MonoImage* TestImage()
    {
        // The lambda runs on the first call only, and a null result from a failed start or load is
        // kept as well.
        static MonoImage* image = [] {
            // One runtime per process, shared with the other tests of the binary.
            if (!NerraTest::StartScriptingRuntime().started)
                return static_cast<MonoImage*>(nullptr);
            MonoDomain* domain = mono_get_root_domain();
            std::string path = NerraTest::ManagedDirectory() + "/MonoEmbedTestAssembly.dll";
            MonoAssembly* assembly = mono_domain_assembly_open(domain, path.c_str());
            return assembly ? mono_assembly_get_image(assembly) : nullptr;
        }();
        return image;
    }

    void* FieldAddress(MonoObject* object, const char* name)
    {
        MonoClass* klass = mono_class_from_name(TestImage(), "Nerra.Tests", "WrapperProbe");
        MonoClassField* field = mono_class_get_field_from_name(klass, name);
        // For a class instance the offset Mono returns already counts the object header, so it is
        // added to the object pointer as it is.
        return reinterpret_cast<char*>(object) + mono_field_get_offset(field);
    }
}

TEST(ScriptingObjects, CachedPointerIsTheSecondFieldOfTheRootEngineClass)
{
    ASSERT_NE(TestImage(), nullptr);
    for (const char* className : { "WrapperProbe", "DerivedWrapperProbe" })
    {
        MonoClass* klass = mono_class_from_name(TestImage(), "Nerra.Tests", className);
        ASSERT_NE(klass, nullptr) << className;
        MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
        // The test holds raw addresses into the object, so it must not move or be collected before
        // the handle is freed.
        const int handle = ScriptingGCHandleNewPinned(wrapper);
        EXPECT_NE(handle, 0);

        int native = 0;
        ManagedWrapperSetCachedPtr(wrapper, &native);
        EXPECT_EQ(*static_cast<void**>(FieldAddress(wrapper, "m_CachedPtr")), &native) << className;
        EXPECT_EQ(*static_cast<int*>(FieldAddress(wrapper, "m_InstanceID")), 0);
        ManagedWrapperSetInstanceID(wrapper, -42);
        EXPECT_EQ(*static_cast<int*>(FieldAddress(wrapper, "m_InstanceID")), -42);
        EXPECT_EQ(ManagedWrapperGetInstanceID(wrapper), -42);
        EXPECT_EQ(ManagedWrapperGetCachedPtr(wrapper), &native);
        ManagedWrapperSetCachedPtr(wrapper, nullptr);
        EXPECT_EQ(ManagedWrapperGetCachedPtr(wrapper), nullptr);
        ScriptingGCHandleFree(handle);
    }
    // A null wrapper is accepted: reads give null or 0.
    EXPECT_EQ(ManagedWrapperGetCachedPtr(nullptr), nullptr);
    ManagedWrapperSetCachedPtr(nullptr, nullptr);
    EXPECT_EQ(ManagedWrapperGetInstanceID(nullptr), 0);
}
