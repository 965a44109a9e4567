#include "Runtime/Utilities/CRC32.h"

#include <array>
#include <cstring>

namespace
{
    constexpr std::array<uint32_t, 256> MakeTable()
    {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }

    constexpr std::array<uint32_t, 256> kTable = MakeTable();
    static_assert(kTable[1] == 0x77073096u && kTable[255] == 0x2D02EF8Du);

    uint32_t AppendName(uint32_t state, char separator, const char* name)
    {
        if (state != kCRC32Start)
            state = CRC32Update(state, &separator, 1);
        return CRC32Update(state, name);
    }
}

void InitializeCRC32Table() {}

const uint32_t* GetCRC32Table() { return kTable.data(); }

uint32_t CRC32Update(uint32_t state, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        state = kTable[(state ^ bytes[i]) & 0xFFu] ^ (state >> 8);
    return state;
}

uint32_t CRC32Update(uint32_t state, const char* text)
{
    return text == nullptr ? state : CRC32Update(state, text, std::strlen(text));
}

uint32_t CRC32AppendPathName(uint32_t state, const char* name) { return AppendName(state, '/', name); }

uint32_t CRC32AppendFieldName(uint32_t state, const char* name) { return AppendName(state, '.', name); }

uint32_t ComputeCRC32(const void* data, size_t size) { return CRC32Finish(CRC32Update(kCRC32Start, data, size)); }

uint32_t ComputeCRC32(const char* text) { return CRC32Finish(CRC32Update(kCRC32Start, text)); }
