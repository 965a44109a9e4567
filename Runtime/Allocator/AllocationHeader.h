#pragma once
// The header of the heap allocators' blocks: one 32-bit word just before the returned pointer,
// bit 0 = padded, bits 1-31 = requested size. When padded, the word before it holds the padding
// between the raw block and the header. A raw block of RawSize(size, align) bytes fits any placement.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace AllocationHeader
{
    inline constexpr size_t kHeaderBytes = 4;

    inline size_t RawSize(size_t size, int align) { return size + size_t(align) + 3; }

    inline size_t PaddingFor(const void* raw, int align)
    {
        return (0 - reinterpret_cast<uintptr_t>(raw) - kHeaderBytes) & uintptr_t(align - 1);
    }

    inline void WriteHeader(char* raw, size_t padding, size_t size)
    {
        const uint32_t word = uint32_t(size << 1) | (padding != 0 ? 1u : 0u);
        std::memcpy(raw + padding, &word, sizeof(word));
        if (padding != 0)
        {
            const uint32_t pad = uint32_t(padding);
            std::memcpy(raw + padding - kHeaderBytes, &pad, sizeof(pad));
        }
    }

    // Writes the header into raw and answers the pointer handed out.
    inline void* Place(void* raw, size_t size, int align)
    {
        const size_t padding = PaddingFor(raw, align);
        WriteHeader(static_cast<char*>(raw), padding, size);
        return static_cast<char*>(raw) + padding + kHeaderBytes;
    }

    inline uint32_t Word(const void* ptr)
    {
        uint32_t word;
        std::memcpy(&word, static_cast<const char*>(ptr) - kHeaderBytes, sizeof(word));
        return word;
    }

    inline size_t GetSize(const void* ptr) { return Word(ptr) >> 1; }

    inline size_t GetPadding(const void* ptr)
    {
        if ((Word(ptr) & 1u) == 0)
            return 0;
        uint32_t pad;
        std::memcpy(&pad, static_cast<const char*>(ptr) - 2 * kHeaderBytes, sizeof(pad));
        return pad;
    }

    inline void* GetRaw(const void* ptr)
    {
        return const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderBytes - GetPadding(ptr);
    }
}
