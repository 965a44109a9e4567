/*
 * Keeps a byte buffer with two separate cursors: stores append at m_Size, and reads advance
 * m_ReadPosition through the same bytes. The typed stores all go through storeBuffer and the typed
 * reads through readBuffer to Read, so the growth rule and the bounds rule each live in one place.
 * Values are copied in the machine's own byte order.
 */
#include "Runtime/Physics/MemoryStream.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"

namespace
{
    constexpr int kStreamAlignment = 16;
    constexpr NxU32 kSmallGrowth = 4096;

    NxU8* AllocateBuffer(NxU32 capacity)
    {
        return capacity == 0 ? nullptr
                             : static_cast<NxU8*>(AllocateMemory(capacity, kMemFile, kStreamAlignment, __FILE__, __LINE__));
    }

    void FreeBuffer(NxU8* buffer)
    {
        if (buffer != nullptr)
            FreeMemory(buffer, kMemFile);
    }

    // The value starts zeroed because readBuffer reports no failure to its caller.
    template<class T>
    T ReadValue(const MemoryStream& stream)
    {
        T value{};
        stream.readBuffer(&value, sizeof value);
        return value;
    }
}

// Caller memory counts as full, with m_Size equal to m_Capacity, so a store never writes into it:
// storeBuffer moves the bytes to an owned buffer first.
MemoryStream::MemoryStream(NxU8* data, NxU32 length)
    : m_OwnsBuffer(data == nullptr), m_ReadPosition(0), m_Size(data != nullptr ? length : 0), m_Capacity(length),
      m_Buffer(data != nullptr ? data : AllocateBuffer(length))
{
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        FreeBuffer(m_Buffer);
}

// The sum is taken in 64 bits: at position 8, a size of 0xFFFFFFFF would wrap to 7 and pass.
bool MemoryStream::Read(void* destination, NxU32 size) const
{
    // Against the bytes held, not the buffer: the rest of a grown buffer was never written.
    if (uint64_t(m_ReadPosition) + size > m_Size)
        return false;
    if (size != 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
    return true;
}

NxU8 MemoryStream::readByte() const { return ReadValue<NxU8>(*this); }
NxU16 MemoryStream::readWord() const { return ReadValue<NxU16>(*this); }
NxU32 MemoryStream::readDword() const { return ReadValue<NxU32>(*this); }
NxF32 MemoryStream::readFloat() const { return ReadValue<NxF32>(*this); }
NxF64 MemoryStream::readDouble() const { return ReadValue<NxF64>(*this); }
void MemoryStream::readBuffer(void* buffer, NxU32 size) const { Read(buffer, size); }

NxStream& MemoryStream::storeBuffer(const void* buffer, NxU32 size)
{
    // A store that would exactly fill the buffer grows it too: with 4092 of 4096 bytes used, 4
    // more raise the capacity to 8192.
    if (uint64_t(m_Size) + size >= m_Capacity)
    {
        // The growth is never below size, so one step makes enough room: 5000 bytes into an empty
        // 4096-byte buffer add 10000, giving 14096.
        const uint64_t growth = size <= kSmallGrowth ? kSmallGrowth : 2 * uint64_t(size);
        const uint64_t capacity = m_Capacity + growth;
        // Cooked meshes stay far below 4 GB; a store that would pass it is dropped.
        if (capacity > 0xFFFFFFFFu)
            return *this;
        NxU8* grown = AllocateBuffer(NxU32(capacity));
        if (m_Size != 0)
            std::memcpy(grown, m_Buffer, m_Size);
        // The old buffer may go only after its bytes were copied, and caller memory is left alone.
        if (m_OwnsBuffer)
            FreeBuffer(m_Buffer);
        m_Buffer = grown;
        m_Capacity = NxU32(capacity);
        m_OwnsBuffer = true;
    }
    if (size != 0)
        std::memcpy(m_Buffer + m_Size, buffer, size);
    m_Size += size;
    return *this;
}

NxStream& MemoryStream::storeByte(NxU8 b) { return storeBuffer(&b, sizeof b); }
NxStream& MemoryStream::storeWord(NxU16 w) { return storeBuffer(&w, sizeof w); }
NxStream& MemoryStream::storeDword(NxU32 d) { return storeBuffer(&d, sizeof d); }
NxStream& MemoryStream::storeFloat(NxF32 f) { return storeBuffer(&f, sizeof f); }
NxStream& MemoryStream::storeDouble(NxF64 f) { return storeBuffer(&f, sizeof f); }
