#pragma once
// Runs of fixed-width bit fields: quantised floats, integers and rotations. Values follow one another
// with no padding, each least significant bit first; a bit size of 0 stores nothing and reads back 0.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"

#include <cstdint>

// Floats quantised over [m_Start, m_Start + m_Range].
class PackedBitVector
{
public:
    // itemCountInChunk floats at the start of each of chunkCount chunks chunkStride bytes apart. With
    // adjustBitSize the bit size grows by ceil(log2(range)); it is kept within 0 to 32.
    void PackFloats(const float* data, int itemCountInChunk, int chunkStride, int chunkCount, int bitSize,
                    bool adjustBitSize);
    // From item firstItem on, into chunks laid out the same way; chunkCount -1 takes every item left.
    void UnpackFloats(float* data, int itemCountInChunk, int chunkStride, int firstItem = 0, int chunkCount = -1) const;

    uint32_t GetNumItems() const { return m_NumItems; }
    float GetRange() const { return m_Range; }
    float GetStart() const { return m_Start; }
    int GetBitSize() const { return m_BitSize; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    // Whether the bytes hold every item at the bit size (a damaged file may hold fewer).
    bool IsIntact() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

private:
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data{kMemGeometry};
};

// Integers in the smallest bit size that holds the largest.
class PackedIntVector
{
public:
    void PackInts(const uint32_t* data, int count);
    void PackInts(const uint16_t* data, int count);
    // GetNumItems() values, each masked to the bit size.
    void UnpackInts(uint32_t* data) const;
    void UnpackInts(uint16_t* data) const;

    uint32_t GetNumItems() const { return m_NumItems; }
    int GetBitSize() const { return m_BitSize; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    bool IsIntact() const;

    static const char* GetTypeString() { return "PackedIntVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

private:
    template<class T>
    void Pack(const T* data, int count);
    template<class T>
    void Unpack(T* data) const;

    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data{kMemGeometry};
};

// Unit rotations in 32 bits each: the index and sign of the largest component, then the other three.
class PackedQuatVector
{
public:
    void PackQuats(const Quaternionf* data, int count);
    void UnpackQuats(Quaternionf* data) const;

    uint32_t GetNumItems() const { return m_NumItems; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    bool IsIntact() const;

    static const char* GetTypeString() { return "PackedQuatVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }

private:
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data{kMemGeometry};
};
