#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>

namespace
{
    int NativeAdd(int a, int b) { return a + b; }

    struct Runtime
    {
        MonoDomain* domain = nullptr;
        MonoImage* image = nullptr;
    };

    // The runtime lives for the whole process: ctest runs every test in a process of its own.
    Runtime& StartedRuntime()
    {
        static Runtime runtime = [] {
            Runtime r;
            r.domain = Nerra::StartMonoRuntime();
            if (r.domain == nullptr)
                return r;
            mono_add_internal_call("Nerra.Tests.EmbedProbe::NativeAdd", reinterpret_cast<const void*>(&NativeAdd));
            std::string path = NerraTest::ManagedDirectory() + "/MonoEmbedTestAssembly.dll";
            MonoAssembly* assembly = mono_domain_assembly_open(r.domain, path.c_str());
            r.image = assembly ? mono_assembly_get_image(assembly) : nullptr;
            return r;
        }();
        return runtime;
    }

    MonoMethod* FindMethod(const char* name, int params)
    {
        MonoClass* klass = mono_class_from_name(StartedRuntime().image, "Nerra.Tests", "EmbedProbe");
        return klass ? mono_class_get_method_from_name(klass, name, params) : nullptr;
    }
}

TEST(MonoRuntimeStart, CreatesTheRootDomainAndFallsBackToTheInstalledProfile)
{
    Runtime& runtime = StartedRuntime();
    ASSERT_NE(runtime.domain, nullptr);
    EXPECT_STREQ(mono_domain_get_friendly_name(runtime.domain), "Nerra Root Domain");
    // Only the 4.x profile is installed: the 2.0 request runs on mscorlib 4.0.
    EXPECT_EQ(Nerra::GetMonoRuntimeVersion(runtime.domain), "4.0.0.0");
}

TEST(MonoRuntimeStart, ManagedCodeCallsARegisteredInternalCall)
{
    ASSERT_NE(StartedRuntime().image, nullptr);
    MonoMethod* method = FindMethod("AddThroughNative", 2);
    ASSERT_NE(method, nullptr);
    int a = 4, b = 5;
    void* args[] = {&a, &b};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(result)), 90);
}

TEST(MonoRuntimeStart, AManagedExceptionComesBackAsAValue)
{
    ASSERT_NE(StartedRuntime().image, nullptr);
    MonoMethod* method = FindMethod("Throw", 1);
    ASSERT_NE(method, nullptr);
    MonoString* message = mono_string_new(StartedRuntime().domain, "broken on purpose");
    void* args[] = {message};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
    EXPECT_EQ(result, nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(exception)), "InvalidOperationException");
    // mono_object_to_string aborts on a caught exception in Mono 6.8: call the virtual ToString instead.
    MonoMethod* toString = mono_class_get_method_from_name(mono_get_object_class(), "ToString", 0);
    MonoObject* nested = nullptr;
    MonoObject* text = mono_runtime_invoke(mono_object_get_virtual_method(exception, toString), exception, nullptr, &nested);
    ASSERT_EQ(nested, nullptr);
    ASSERT_NE(text, nullptr);
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
    EXPECT_NE(std::string(utf8).find("broken on purpose"), std::string::npos);
    mono_free(utf8);
}
