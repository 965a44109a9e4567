#pragma once
// Block-cached cursors over a stream served by a provider in equal-sized blocks.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Serialize/Transfer/ResourceImage.h"

// Read provider: the stream as a sequence of cache blocks.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    // Copies size bytes at position into buffer, bypassing the cache.
    virtual void DirectRead(void* buffer, size_t position, size_t size) = 0;
    // Makes the block resident and pinned; end is the end of its valid bytes (begin == end for an empty block).
    virtual void LockCacheBlock(int block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // Address of the first byte when the whole stream lies in memory; the base logs and answers null.
    virtual void* GetAddressOfMemory();
};

// Write provider.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    virtual bool CompleteWriting(size_t length) = 0;
    virtual bool IsFileBacked() const { return false; }
    virtual void LockCacheBlock(int block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual void* GetAddressOfMemory();
};

// Reads any byte range through LockCacheBlock / UnlockCacheBlock alone.
void ReadFileCache(CacheReaderBase& provider, void* buffer, size_t position, size_t size);

class StreamCacheReader
{
public:
    StreamCacheReader() = default;
    StreamCacheReader(const StreamCacheReader&) = delete;
    StreamCacheReader& operator=(const StreamCacheReader&) = delete;

    // Attaches to a provider and allows the range [position, position + size).
    void InitRead(CacheReaderBase& provider, size_t position, size_t size);
    // Releases the locked block; answers the absolute position.
    size_t End();

    void SetPosition(size_t position)
    {
        CheckBounds(position, 0);
        if (m_OutOfBounds)
            return;
        const int block = int(position / m_BlockSize);
        if (block != m_Block)
            MoveToBlock(block);
        m_Cursor = m_BlockBegin + (position - size_t(m_Block) * m_BlockSize);
    }
    size_t GetPosition() const { return size_t(m_Cursor - m_BlockBegin) + size_t(m_Block) * m_BlockSize; }

    void Read(void* buffer, size_t size);
    void ReadAcrossBlocks(void* buffer, size_t size);
    void Skip(size_t count);
    void Align();

    // Logs the corrupted-file message and sets the out-of-bounds flag when [position, position + size)
    // leaves the allowed range or the stream; computed so that nothing wraps.
    void CheckBounds(size_t position, size_t size)
    {
        // The in-range case stays inline: it runs several times for every object read.
        if (m_OutOfBounds)
            return;
        const size_t fileLength = m_FileLength;
        if (position > fileLength || size > fileLength - position || position > m_RangeEnd ||
            size > m_RangeEnd - position || position < m_RangeStart)
            ReportOutOfBounds(position, size, fileLength);
    }
    // Bytes that may still be read from the cursor (range end and stream length both count).
    size_t GetRemaining() const;
    // The part of them in the cursor's block, which never reaches past either end.
    size_t GetBytesLeftInBlock() const { return m_BlockEnd > m_Cursor ? size_t(m_BlockEnd - m_Cursor) : 0; }

    bool IsOutOfBounds() const { return m_OutOfBounds; }
    CacheReaderBase* GetCacher() const { return m_Provider; }

    // The images of the file being read; the active image is cleared.
    void SetResourceImageGroup(const ResourceImageGroup& group);
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImages; }
    // Makes image index of the group active (it stays null when the file has no such image).
    void SetActiveResourceImage(int index);
    ResourceImage* GetActiveResourceImage() const { return m_ActiveResourceImage; }
    // size bytes at offset of the active image, which is then cleared. Without an active image, or when
    // the range leaves the image, logs "Resource image for '...' couldn't be loaded!" and answers null.
    const uint8_t* GetResourceImageData(uint32_t offset, uint32_t size);
    // Fills out with {offset, size, path of the active image} and clears it; false without an active image.
    bool GetStreamedResourceInfo(uint32_t offset, uint32_t size, StreamedResource& out);

    template<class T>
    void Read(T& value)
    {
        if (m_BlockEnd - m_Cursor >= static_cast<ptrdiff_t>(sizeof(T)))
        {
            std::memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            ReadAcrossBlocks(&value, sizeof(T));
    }
    void ReadInt32(int32_t& value) { Read(value); }
    // The next size bytes where the locked block holds them all, the cursor moved past them; null (the
    // cursor unmoved) when they cross into another block and must be read piece by piece.
    const uint8_t* ReadInPlace(size_t size)
    {
        if (m_BlockEnd - m_Cursor < 0 || size > size_t(m_BlockEnd - m_Cursor))
            return nullptr;
        const uint8_t* bytes = m_Cursor;
        m_Cursor += size;
        return bytes;
    }

private:
    void LockBlock(int block);
    void MoveToBlock(int block);
    void ReportOutOfBounds(size_t position, size_t size, size_t fileLength);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Provider = nullptr;
    int m_Block = -1;
    size_t m_BlockSize = 0;
    // The provider's stream length, asked once per InitRead: a stream does not change while it is read.
    size_t m_FileLength = 0;
    size_t m_RangeStart = 0;
    size_t m_RangeEnd = 0;
    bool m_OutOfBounds = false;
    ResourceImageGroup m_ResourceImages;
    ResourceImage* m_ActiveResourceImage = nullptr;
};

class StreamCacheWriter
{
public:
    StreamCacheWriter() = default;
    StreamCacheWriter(const StreamCacheWriter&) = delete;
    StreamCacheWriter& operator=(const StreamCacheWriter&) = delete;

    void InitWrite(CacheWriterBase& provider);
    bool CompleteWriting();

    void Write(const void* data, size_t size);
    void WriteAcrossBlocks(const void* data, size_t size);
    size_t GetPosition() const { return size_t(m_Cursor - m_BlockBegin) + size_t(m_Block) * m_BlockSize; }
    // Pads with zero bytes up to the next multiple of 4 bytes from the block's start.
    void Align()
    {
        const size_t pad = (4 - size_t(m_Cursor - m_BlockBegin) % 4) % 4;
        if (pad == 0)
            return;
        if (m_BlockEnd - m_Cursor > static_cast<ptrdiff_t>(pad))
        {
            std::memset(m_Cursor, 0, pad);
            m_Cursor += pad;
        }
        else
            AlignAcrossBlocks();
    }

    CacheWriterBase* GetCacheBase() const { return m_Provider; }

    template<class T>
    void Write(const T& value)
    {
        if (m_BlockEnd - m_Cursor > static_cast<ptrdiff_t>(sizeof(T)))
        {
            std::memcpy(m_Cursor, &value, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            WriteAcrossBlocks(&value, sizeof(T));
    }
    void Write16(uint16_t value) { Write(value); }

private:
    void AlignAcrossBlocks();

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockBegin = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int m_Block = -1;
    // The provider's block size, read once at the start of the write.
    size_t m_BlockSize = 0;
    CacheWriterBase* m_Provider = nullptr;
};
