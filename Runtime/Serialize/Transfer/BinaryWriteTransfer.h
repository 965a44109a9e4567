/*
 * Writes fields in a plain binary layout: basic values as their raw bytes, containers as an int32
 * count followed by the elements. Transfer passes each field to SerializeTraits together with this
 * object, and the other methods push the resulting values into one StreamCacheWriter. Nothing here
 * attaches that writer, so InitWrite has to be called through GetCachedWriter before the first
 * transfer, and CompleteWriting after the last.
 */
#pragma once
// Writes the fields of a class routine to a StreamCacheWriter.

#include "Runtime/Serialize/Transfer/CacheReader.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

class BinaryWriteTransfer : public TransferBase
{
public:
    BinaryWriteTransfer(uint32_t flags = 0, int targetPlatform = kNoBuildTarget)
        : TransferBase(flags), m_TargetPlatform(targetPlatform) {}

    StreamCacheWriter& GetCachedWriter() { return m_Cache; }
    int GetBuildingTarget() const { return m_TargetPlatform; }

    static constexpr bool IsWriting() { return true; }

    template<class T>
    void Transfer(T& data, const char*, uint32_t = 0) { SerializeTraits<T>::Transfer(data, *this); }

    template<class T>
    void TransferBasicData(T& data) { m_Cache.Write(data); }
    // Stored as one byte, exactly 0 or 1; the reader takes any non-zero byte as true.
    void TransferBasicData(bool& data) { m_Cache.Write(uint8_t(data ? 1 : 0)); }

    template<class C>
    void TransferSTLStyleArray(C& data, uint32_t = 0)
    {
        typedef typename C::value_type T;
        const int32_t count = int32_t(data.size());
        m_Cache.Write(count);
        if constexpr (ContiguousContainer<C> && IsBlockCopyable<T>())
        {
            // An empty container writes just its count, and its data pointer, which may be null,
            // is not used.
            if (count != 0)
                m_Cache.Write(data.data(), size_t(count) * sizeof(T));
        }
        else
            for (auto& element : data)
                Transfer(element, "data");
    }

    template<class C>
    void TransferSTLStyleSet(C& data, uint32_t = 0)
    {
        const int32_t count = int32_t(data.size());
        m_Cache.Write(count);
        for (const auto& element : data)
        {
            // Set elements are const, but Transfer takes a mutable reference, hence the copy.
            typename C::value_type copy = element;
            Transfer(copy, "data");
        }
    }

    template<class C>
    void TransferSTLStyleMap(C& data, uint32_t = 0)
    {
        const int32_t count = int32_t(data.size());
        m_Cache.Write(count);
        for (auto& element : data)
        {
            // The map's own pairs have a const key; this pair type drops the const so that
            // Transfer can bind to it.
            std::pair<typename C::key_type, typename C::mapped_type> copy = element;
            Transfer(copy, "data");
        }
    }

    void TransferPPtrInstanceID(int32_t& instanceID);

    void WriteBytes(const void* data, size_t size) { m_Cache.Write(data, size); }
    void Align() { m_Cache.Align(); }

    // Writes one int32.
    void TransferTypelessDataSize(int32_t& size) { m_Cache.Write(size); }
    // Writes size bytes, then aligns (also when size is 0).
    void TransferTypelessData(uint32_t size, const void* data, uint32_t metaFlags = 0);

private:
    StreamCacheWriter m_Cache;
    int m_TargetPlatform;
};
