// Reads arbitrary bytes as vertex data. Whatever the input, every channel range must lie inside the
// block, widening to floats must stay inside both blocks, and what was read must round-trip through write
// and read.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    int Silent(int, const char*, va_list) { return 0; }

    // Reads every byte of every channel range (the sanitizers catch a range outside the block).
    uint32_t TouchChannels(const Nerra::VertexData& data)
    {
        uint32_t sum = 0;
        for (int c = 0; c < Nerra::kVertexChannelCount; ++c)
        {
            const uint8_t* begin = data.GetChannelBegin(c);
            if (begin == nullptr)
                continue;
            const Nerra::ChannelInfo& info = data.GetChannel(c);
            const size_t bytes = size_t(Nerra::GetChannelFormatSize(info.format)) * info.dimension;
            for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
                for (size_t b = 0; b < bytes; ++b)
                    sum += begin[size_t(v) * size_t(data.GetChannelStride(c)) + b];
        }
        return sum;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetConsolePrintHook(Silent);
    dynamic_array<uint8_t> input;
    input.assign(data, data + size);

    Nerra::VertexData read;
    if (!ReadDataFromBuffer(read, input))
        return 0;
    // Vertex counts a mesh can index; larger layouts are left unwidened.
    if (read.GetVertexCount() > 0x10000)
        return 0;
    volatile uint32_t sink = TouchChannels(read);
    (void)sink;

    dynamic_array<uint8_t> first;
    WriteDataToBuffer(read, first);
    Nerra::VertexData again;
    if (!ReadDataFromBuffer(again, first))
        std::abort();
    dynamic_array<uint8_t> second;
    WriteDataToBuffer(again, second);
    if (first.size() != second.size() || (first.size() != 0 && std::memcmp(first.data(), second.data(), first.size()) != 0))
        std::abort();

    again.Resize(again.GetVertexCount(), again.GetChannelMask(), Nerra::kStreamsSingle, Nerra::kChannelsFloat);
    sink = TouchChannels(again);
    return 0;
}
