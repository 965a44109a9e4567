// Reads arbitrary bytes with the game's script-service readers: checked record files, binary maps,
// hexadecimal text, grouped and bracketed text, time texts, HTTP responses and the header cache form. The
// managed harness picks the reader by the first byte; whatever the input, only the error kinds each reader
// documents may escape, and what it builds stays bounded by the input's size.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <mono/metadata/assembly.h>

#include "Runtime/Mono/ScriptingUtility.h"
#include "Tests/Common/ScriptingTestSupport.h"

namespace
{
    MonoMethod* HarnessRun()
    {
        static MonoMethod* run = [] {
            NerraTest::ScriptingRuntime& runtime = NerraTest::StartScriptingRuntime();
            if (!runtime.started)
                return static_cast<MonoMethod*>(nullptr);
            const std::string managed = runtime.ManagedFolder();
            NerraTest::CopyAssemblyInto("Assembly-CSharp.dll", managed, "Assembly-CSharp.dll");
            NerraTest::CopyAssemblyInto("ScriptServicesFuzz.dll", managed, "ScriptServicesFuzz.dll");
            MonoDomain* domain = mono_domain_get();
            if (mono_domain_assembly_open(domain, (managed + "/Assembly-CSharp.dll").c_str()) == nullptr)
                return static_cast<MonoMethod*>(nullptr);
            MonoAssembly* harness = mono_domain_assembly_open(domain, (managed + "/ScriptServicesFuzz.dll").c_str());
            if (harness == nullptr)
                return static_cast<MonoMethod*>(nullptr);
            MonoClass* klass = mono_class_from_name(mono_assembly_get_image(harness), "Nerra.Fuzz", "ScriptServicesFuzz");
            return klass ? mono_class_get_method_from_name(klass, "Run", 1) : nullptr;
        }();
        return run;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MonoMethod* run = HarnessRun();
    if (run == nullptr)
    {
        std::fprintf(stderr, "the script runtime or the fuzz harness did not start\n");
        std::abort();
    }
    MonoArray* input = CreateScriptingArray(mono_get_byte_class(), static_cast<int>(size));
    if (size > 0)
        std::memcpy(ScriptingArrayElementPtr(input, 1, 0), data, size);
    void* arguments[] = { input };
    MonoObject* exception = nullptr;
    MonoObject* problem = mono_runtime_invoke(run, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        std::fprintf(stderr, "the fuzz harness raised an exception\n");
        std::abort();
    }
    if (problem != nullptr)
    {
        std::fprintf(stderr, "%s\n", ScriptingStringToCpp(reinterpret_cast<MonoString*>(problem)).c_str());
        std::abort();
    }
    return 0;
}
