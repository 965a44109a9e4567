// Reads arbitrary bytes as the body of a script with a field of every family, arrays, lists and nested
// classes. Whatever the input, the read must not crash or allocate without bound, and what it produced
// must write and read back to the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/ScriptingTestSupport.h"

namespace
{
    // The lambda runs on the first call only, so the runtime starts once per process and later
    // inputs reuse the class. A failed start is remembered too: the static then stays null and the
    // entry point aborts.
    MonoClass* ScriptClass()
    {
        static MonoClass* klass = [] {
            if (!NerraTest::StartScriptingRuntime().started)
                return static_cast<MonoClass*>(nullptr);
            return NerraTest::TestScriptClass("EveryFamily");
        }();
        return klass;
    }

    MonoObject* NewScript(MonoClass* klass)
    {
        // Mono hands back zeroed memory without running a constructor, so the constructor call
        // below is what gives the fields their initial values before a read.
        MonoObject* object = mono_object_new(mono_domain_get(), klass);
        CallDefaultConstructorLogged(object);
        return object;
    }

    bool Read(MonoObject* object, const dynamic_array<uint8_t>& bytes, std::atomic<SerializationCache*>* slot)
    {
        return ReadFromBufferWith(bytes, 0, [&](BinaryReadTransfer& transfer) {
            TransferScriptInstance(transfer, object, mono_object_get_class(object), slot);
        });
    }

    void Write(MonoObject* object, dynamic_array<uint8_t>& bytes, std::atomic<SerializationCache*>* slot)
    {
        WriteToBufferWith(bytes, 0, [&](BinaryWriteTransfer& transfer) {
            TransferScriptInstance(transfer, object, mono_object_get_class(object), slot);
        });
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MonoClass* klass = ScriptClass();
    if (klass == nullptr)
    {
        std::fprintf(stderr, "the script runtime did not start\n");
        std::abort();
    }
    // Static, so reads and writes of all inputs pass the same slot. That holds together only
    // because every object here is of the one class from ScriptClass.
    static std::atomic<SerializationCache*> slot{ nullptr };

    dynamic_array<uint8_t> input(kMemTempAlloc);
    input.assign(data, data + size);
    MonoObject* first = NewScript(klass);
    // The result is ignored on purpose of the check below: a refused or half-read body still
    // leaves an object, and that object must round-trip.
    Read(first, input, &slot);

    dynamic_array<uint8_t> written(kMemTempAlloc);
    Write(first, written, &slot);
    MonoObject* second = NewScript(klass);
    // These bytes come from Write, so here a failed read is an error.
    if (!Read(second, written, &slot))
    {
        std::fprintf(stderr, "a written body did not read back\n");
        std::abort();
    }
    dynamic_array<uint8_t> rewritten(kMemTempAlloc);
    Write(second, rewritten, &slot);
    // Compared with the first write, not with the input, which may be malformed. Sizes go first so
    // memcmp stays inside both buffers.
    if (rewritten.size() != written.size() || std::memcmp(rewritten.data(), written.data(), written.size()) != 0)
    {
        std::fprintf(stderr, "a read body did not write back to the same bytes\n");
        std::abort();
    }
    return 0;
}
