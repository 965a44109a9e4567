#pragma once
// Reads the fields of a class routine from a StreamCacheReader.

#include "Runtime/Serialize/Transfer/CacheReader.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

class BinaryReadTransfer : public TransferBase
{
public:
    explicit BinaryReadTransfer(uint32_t flags = 0) : TransferBase(flags) {}

    StreamCacheReader& GetCachedReader() { return m_Cache; }

    static constexpr bool IsReading() { return true; }

    template<class T>
    void Transfer(T& data, const char*, uint32_t = 0) { SerializeTraits<T>::Transfer(data, *this); }

    template<class T>
    void TransferBasicData(T& data) { m_Cache.Read(data); }
    void TransferBasicData(bool& data)
    {
        uint8_t byte;
        m_Cache.Read(byte);
        data = byte != 0;
    }

    template<class C>
    void TransferSTLStyleArray(C& data, uint32_t = 0)
    {
        typedef typename C::value_type T;
        if constexpr (ContiguousContainer<C> && IsBlockCopyable<T>())
        {
            if (m_Cache.GetActiveResourceImage() != nullptr)
            {
                ReadArrayFromResourceImage(data);
                return;
            }
        }
        const size_t count = ReadCount(MinimumSerializedSize<T>());
        if constexpr (ContiguousContainer<C>)
        {
            // The read below writes every byte (zeros where the data ends early): no filling first.
            if constexpr (IsBlockCopyable<T>() && requires { data.resize_uninitialized(count); })
                data.resize_uninitialized(count);
            else
                ResizeContainer(data, count);
            if constexpr (IsBlockCopyable<T>())
            {
                if (count != 0)
                    m_Cache.Read(&data[0], count * sizeof(T));
            }
            else
                for (T& element : data)
                    Transfer(element, "data");
        }
        else
            ReadElementsInto<T>(data, count);
    }

    template<class C>
    void TransferSTLStyleSet(C& data, uint32_t = 0)
    {
        typedef typename C::value_type T;
        ReadElementsInto<T>(data, ReadCount(MinimumSerializedSize<T>()));
    }

    template<class C>
    void TransferSTLStyleMap(C& data, uint32_t = 0)
    {
        typedef std::pair<typename C::key_type, typename C::mapped_type> Pair;
        ReadElementsInto<Pair>(data, ReadCount(MinimumSerializedSize<typename C::key_type>()));
    }

    // A reference as two int32 (m_FileID, m_PathID); without file form m_FileID is the instance id.
    void TransferPPtrInstanceID(int32_t& instanceID);

    void ReadBytes(void* buffer, size_t size) { m_Cache.Read(buffer, size); }
    void Align() { m_Cache.Align(); }

    // Reads one int32; a size that is negative or larger than what remains is refused (0, the error flag, the log).
    void TransferTypelessDataSize(int32_t& size);
    // Reads size bytes into buffer, or skips them when buffer is null, then aligns; size 0 does nothing.
    void TransferTypelessData(uint32_t size, void* buffer, uint32_t metaFlags = 0);

    // Reads an element count and checks that count * elementSize bytes remain; a refused count is 0.
    size_t ReadCount(size_t elementSize)
    {
        int32_t count = 0;
        m_Cache.Read(count);
        // The cursor's block ends within the range and the stream: what it holds is certainly there.
        if (!m_Cache.IsOutOfBounds() && count >= 0 && size_t(uint32_t(count)) * elementSize <= m_Cache.GetBytesLeftInBlock())
            return size_t(count);
        return CheckCount(count, elementSize);
    }

    // What the last array read from a streamed image recorded.
    const StreamedResource& GetStreamedResource() const { return m_StreamedResource; }

private:
    // ReadCount's answer for a count that may reach past the cursor's block.
    size_t CheckCount(int32_t count, size_t elementSize);
    // Replaces the contents with count elements read one by one, for containers that are not one block.
    template<class Element, class C>
    void ReadElementsInto(C& data, size_t count)
    {
        data.clear();
        for (size_t i = 0; i < count; ++i)
        {
            Element element{};
            Transfer(element, "data");
            data.insert(data.end(), std::move(element));
        }
    }

    // The object data holds size then offset; the elements lie in the active image (or, streamed, stay there).
    template<class C>
    void ReadArrayFromResourceImage(C& data)
    {
        typedef typename C::value_type T;
        uint32_t size = 0;
        uint32_t offset = 0;
        m_Cache.Read(size);
        m_Cache.Read(offset);
        if (m_Cache.GetActiveResourceImage()->IsStreamed())
        {
            m_Cache.GetStreamedResourceInfo(offset, size, m_StreamedResource);
            ResizeContainer(data, 0);
            return;
        }
        const uint64_t bytes = uint64_t(size) * sizeof(T);
        const uint8_t* source = m_Cache.GetResourceImageData(offset, bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes));
        if (source == nullptr)
        {
            ResizeContainer(data, 0);
            return;
        }
        ResizeContainer(data, size);
        if (size != 0)
            std::memcpy(&data[0], source, size_t(bytes));
    }

    StreamCacheReader m_Cache;
    StreamedResource m_StreamedResource;
};
