// Reads arbitrary bytes as a small class through the binary read transfer. Whatever the input, the read
// must not crash or allocate without bound, and what it produced must round-trip through write and read.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    struct Element
    {
        float weight = 0;
        uint16_t id = 0;
        bool enabled = false;
        static const char* GetTypeString() { return "Element"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(weight, "weight");
            transfer.Transfer(id, "id");
            transfer.Transfer(enabled, "enabled");
            // The members add up to 4 + 2 + 1 = 7 bytes, so this brings the stream back to a
            // boundary before the next element.
            transfer.Align();
        }
    };

    // One Transfer serves reading and writing, so the order of its calls is the layout of the
    // bytes. A field added or moved there changes both directions together.
    struct FuzzSubject
    {
        int32_t count = 0;
        std::string name;
        std::vector<Element> elements;
        std::map<std::string, std::vector<int32_t>> table;
        dynamic_array<uint8_t> raw;
        double value = 0;
        std::vector<std::string> tags;

        static const char* GetTypeString() { return "FuzzSubject"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(count, "count");
            transfer.Transfer(name, "name");
            transfer.Transfer(elements, "elements");
            transfer.Transfer(table, "table");
            // When writing, this is the length that goes out; when reading, the length in the
            // stream takes its place.
            int32_t size = int32_t(raw.size());
            transfer.TransferTypelessDataSize(size);
            // Reading needs the room before the bytes arrive, and raw.data() must be fetched after
            // the resize, which may move the block.
            if constexpr (TransferFunction::IsReading())
                raw.resize_initialized(size_t(size));
            transfer.TransferTypelessData(uint32_t(size), raw.data());
            transfer.Transfer(value, "value");
            transfer.Transfer(tags, "tags");
        }
    };

    int Silent(int, const char*, va_list) { return 0; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetConsolePrintHook(Silent);
    dynamic_array<uint8_t> input;
    input.assign(data, data + size);

    FuzzSubject subject;
    // The result is ignored: whatever a refused read left in the fields must still survive the
    // round trip.
    ReadDataFromBuffer(subject, input);

    dynamic_array<uint8_t> first;
    WriteDataToBuffer(subject, first);
    FuzzSubject again;
    // The bytes were just written from a live object, so a refusal here is an error.
    if (!ReadDataFromBuffer(again, first))
        std::abort();
    dynamic_array<uint8_t> second;
    WriteDataToBuffer(again, second);
    // The first write is the reference, as the input may hold bytes that were never accepted. The
    // size test keeps memcmp from being called on empty arrays.
    if (first.size() != second.size() || (first.size() != 0 && std::memcmp(first.data(), second.data(), first.size()) != 0))
        std::abort();
    return 0;
}
