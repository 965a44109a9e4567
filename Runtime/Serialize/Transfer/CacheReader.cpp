/*
 * Moves bytes between callers and a block provider, with each cursor keeping one block locked at a
 * time. A reader attached with InitRead serves requests from the locked block while they fit;
 * otherwise it checks bounds and changes blocks, until End releases the last one. A range
 * violation is logged and sets a flag that lasts until the next InitRead, and the slow read paths
 * then deliver zeros. The writer runs in the same way from InitWrite to CompleteWriting. The
 * reader also hands out data from resource images, one active image per request.
 */
#include "Runtime/Serialize/Transfer/CacheReader.h"

#include <algorithm>

#include "Runtime/Serialize/Transfer/SerializeLog.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // memcpy that accepts empty ranges with null pointers.
    inline void CopyBytes(void* to, const void* from, size_t size)
    {
        if (size != 0)
            std::memcpy(to, from, size);
    }
}

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void ReadFileCache(CacheReaderBase& provider, void* buffer, size_t position, size_t size)
{
    // Needed before last is computed: with position 0 and size 0 the subtraction of 1 would wrap.
    if (size == 0)
        return;
    const size_t blockSize = provider.GetCacheSize();
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const size_t first = position / blockSize;
    // The last byte decides, so a range ending on a block border leaves the next block alone. With
    // 16-byte blocks, position 10 and size 22 give blocks 0 and 1, which supply 6 and 16 bytes.
    const size_t last = (position + size - 1) / blockSize;
    for (size_t i = first; i <= last; ++i)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        provider.LockCacheBlock(int(i), &begin, &end);
        const size_t blockStart = i * blockSize;
        const size_t from = std::max(position, blockStart);
        // A block may hold fewer valid bytes than the block size; buffer bytes beyond its end are
        // left unwritten.
        const size_t to = std::min(position + size, blockStart + size_t(end - begin));
        if (to > from)
            std::memcpy(out + (from - position), begin + (from - blockStart), to - from);
        provider.UnlockCacheBlock(int(i));
    }
}

// Reader

void StreamCacheReader::InitRead(CacheReaderBase& provider, size_t position, size_t size)
{
    m_Provider = &provider;
    m_BlockSize = provider.GetCacheSize();
    m_FileLength = provider.GetFileLength();
    m_Block = int(position / m_BlockSize);
    // The range must be set before LockBlock, which clamps the block's end to it.
    m_RangeStart = position;
    m_RangeEnd = position + size;
    m_OutOfBounds = false;
    LockBlock(m_Block);
    // Gives the cursor a valid place even if SetPosition refuses the position and returns early.
    m_Cursor = m_BlockBegin;
    SetPosition(position);
}

void StreamCacheReader::LockBlock(int block)
{
    m_Provider->LockCacheBlock(block, &m_BlockBegin, &m_BlockEnd);
    // Every block's end is clamped to the range end, so the fast paths never read past it.
    const size_t blockStart = size_t(block) * m_BlockSize;
    // With 16-byte blocks and a range end of 20, block 1 keeps 4 bytes. A block starting after the
    // range end becomes empty.
    if (m_RangeEnd >= blockStart && m_RangeEnd - blockStart < size_t(m_BlockEnd - m_BlockBegin))
        m_BlockEnd = m_BlockBegin + (m_RangeEnd - blockStart);
    else if (m_RangeEnd < blockStart)
        m_BlockEnd = m_BlockBegin;
}

size_t StreamCacheReader::End()
{
    const size_t position = GetPosition();
    CheckBounds(position, 0);
    if (m_Block != -1)
        m_Provider->UnlockCacheBlock(m_Block);
    // Marks that no block is held; InitRead must run again before further reading.
    m_Block = -1;
    return position;
}

void StreamCacheReader::ReportOutOfBounds(size_t position, size_t size, size_t fileLength)
{
    // end = position + size, compared without forming a sum that could wrap.
    const bool pastFile = position > fileLength || size > fileLength - position;
    const bool pastRange = position > m_RangeEnd || size > m_RangeEnd - position;
    // Saturates at SIZE_MAX; used for the log messages alone.
    const size_t end = position + std::min(size, SIZE_MAX - position);
    const std::string path = m_Provider->GetPathName();
    if (pastFile)
    {
        LogCorruptedFile(path, end, ">", fileLength);
        m_OutOfBounds = true;
    }
    if (pastRange)
    {
        LogCorruptedFile(path, end, ">", m_RangeEnd);
        m_OutOfBounds = true;
    }
    if (position < m_RangeStart)
    {
        LogCorruptedFile(path, position, "<", m_RangeStart);
        m_OutOfBounds = true;
    }
}

size_t StreamCacheReader::GetRemaining() const
{
    const size_t position = GetPosition();
    // Either end may come first, and a cursor at or past it yields 0 instead of a wrapped
    // difference.
    const size_t limit = std::min(m_RangeEnd, m_FileLength);
    return position < limit ? limit - position : 0;
}

void StreamCacheReader::MoveToBlock(int block)
{
    // Unlocks before locking, so the reader never pins two blocks at once.
    m_Provider->UnlockCacheBlock(m_Block);
    m_Block = block;
    LockBlock(m_Block);
}

void StreamCacheReader::ReadAcrossBlocks(void* buffer, size_t size)
{
    const size_t position = GetPosition();
    CheckBounds(position, size);
    if (m_OutOfBounds)
    {
        std::memset(buffer, 0, size);
        return;
    }
    // After a direct read the cursor can lie outside the locked block; this locks the block that
    // really holds the position.
    SetPosition(position);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const size_t inBlock = m_BlockEnd > m_Cursor ? std::min(size, size_t(m_BlockEnd - m_Cursor)) : 0;
    CopyBytes(out, m_Cursor, inBlock);
    if (inBlock < size)
    {
        // Locks the following block and already leaves the cursor at its final place. With 16-byte
        // blocks, 4 bytes at position 14 take 2 from block 0, then the cursor stands at offset 2
        // of block 1 and the other 2 are copied from its start. Callers must keep size within one
        // block.
        SetPosition(position + size);
        const size_t rest = size - inBlock;
        // The bounds check above guarantees the next block holds the rest; stay safe if a provider lies.
        const size_t available = std::min(rest, size_t(m_BlockEnd - m_BlockBegin));
        CopyBytes(out + inBlock, m_BlockBegin, available);
        if (rest > available)
            std::memset(out + inBlock + available, 0, rest - available);
    }
    else
        m_Cursor += size;
}

void StreamCacheReader::Read(void* buffer, size_t size)
{
    if (size == 0)
        return;
    // The sign test comes first because a cursor past the block end would turn into a huge
    // unsigned count.
    if (m_BlockEnd - m_Cursor >= 0 && size <= size_t(m_BlockEnd - m_Cursor))
    {
        CopyBytes(buffer, m_Cursor, size);
        m_Cursor += size;
        return;
    }
    size_t position = GetPosition();
    CheckBounds(position, size);
    if (m_OutOfBounds)
    {
        std::memset(buffer, 0, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t remaining = size;
    // Reads up to the next block border so that whole blocks can bypass the cache. With 16-byte
    // blocks, 50 bytes at position 10 split into a head of 6, a direct read of 32 and a tail of
    // 12.
    if (position % m_BlockSize != 0)
    {
        const size_t head = std::min(m_BlockSize - position % m_BlockSize, remaining);
        ReadAcrossBlocks(out, head);
        out += head;
        position += head;
        remaining -= head;
    }
    const size_t end = std::min(m_FileLength, position + remaining);
    const size_t count = end > position ? (end - position) / m_BlockSize : 0;
    if (count >= 1)
    {
        const size_t bytes = count * m_BlockSize;
        m_Provider->DirectRead(out, position, bytes);
        // The locked block stays the same, so the cursor may now point beyond it. GetPosition
        // still computes the right position, and the fast paths fail their size test until the
        // proper block is locked.
        m_Cursor += bytes;
        out += bytes;
        remaining -= bytes;
    }
    while (remaining > 0)
    {
        const size_t chunk = std::min(remaining, m_BlockSize);
        ReadAcrossBlocks(out, chunk);
        out += chunk;
        remaining -= chunk;
    }
}

void StreamCacheReader::Skip(size_t count)
{
    if (m_BlockEnd - m_Cursor >= 0 && count <= size_t(m_BlockEnd - m_Cursor))
    {
        m_Cursor += count;
        return;
    }
    const size_t position = GetPosition();
    CheckBounds(position, count);
    // A refused skip leaves the cursor where it was.
    if (m_OutOfBounds)
        return;
    SetPosition(position + count);
}

void StreamCacheReader::Align()
{
    const size_t offset = size_t(m_Cursor - m_BlockBegin);
    // The outer modulo turns a padding of 4 into 0: offset 13 gives 3, offset 16 gives 0.
    const size_t padding = (4 - offset % 4) % 4;
    if (padding != 0)
        Skip(padding);
}

// Writer

void StreamCacheWriter::InitWrite(CacheWriterBase& provider)
{
    m_Provider = &provider;
    m_Block = 0;
    m_BlockSize = provider.GetCacheSize();
    provider.LockCacheBlock(0, &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin;
}

bool StreamCacheWriter::CompleteWriting()
{
    // Taken before the pointers are cleared, since it is the final length given to the provider.
    const size_t position = GetPosition();
    m_Provider->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_BlockBegin = m_BlockEnd = m_Cursor = nullptr;
    return m_Provider->CompleteWriting(position);
}

void StreamCacheWriter::Write(const void* data, size_t size)
{
    if (size == 0)
        return;
    // Strictly less: a write that fills the block exactly takes the slow path, which moves on to
    // the next block.
    if (m_BlockEnd - m_Cursor > 0 && size < size_t(m_BlockEnd - m_Cursor))
    {
        CopyBytes(m_Cursor, data, size);
        m_Cursor += size;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const size_t blockSize = m_BlockSize;
    while (size > 0)
    {
        // At most one block per step, so each WriteAcrossBlocks call crosses at most one border.
        const size_t chunk = std::min(blockSize, size);
        WriteAcrossBlocks(in, chunk);
        in += chunk;
        size -= chunk;
    }
}

void StreamCacheWriter::WriteAcrossBlocks(const void* data, size_t size)
{
    const size_t blockSize = m_BlockSize;
    const size_t position = GetPosition();
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const size_t inBlock = std::min(size, size_t(m_BlockEnd - m_Cursor));
    CopyBytes(m_Cursor, in, inBlock);
    // With 16-byte blocks, 4 bytes at position 12 all fit in block 0, yet 16 / 16 selects block 1,
    // and the cursor starts there with nothing left to copy.
    const int block = int((position + size) / blockSize);
    if (block != m_Block)
    {
        m_Provider->UnlockCacheBlock(m_Block);
        m_Block = block;
        m_Provider->LockCacheBlock(m_Block, &m_BlockBegin, &m_BlockEnd);
    }
    m_Cursor = m_BlockBegin + (position + size - size_t(m_Block) * blockSize);
    CopyBytes(m_BlockBegin, in + inBlock, size - inBlock);
}

void StreamCacheWriter::AlignAcrossBlocks()
{
    // The offset is taken anew after each byte, because a write can move the cursor into the next
    // block.
    while ((m_Cursor - m_BlockBegin) % 4 != 0)
        Write(uint8_t(0));
}

// Resource images

void StreamCacheReader::SetResourceImageGroup(const ResourceImageGroup& group)
{
    m_ResourceImages = group;
    // The old pointer came from the previous group.
    m_ActiveResourceImage = nullptr;
}

void StreamCacheReader::SetActiveResourceImage(int index)
{
    // An index outside the group, such as -1, deactivates the current image.
    m_ActiveResourceImage = index >= 0 && index < kResourceImageCount ? m_ResourceImages.images[index] : nullptr;
}

const uint8_t* StreamCacheReader::GetResourceImageData(uint32_t offset, uint32_t size)
{
    ResourceImage* image = m_ActiveResourceImage;
    // Cleared before the checks, so a failed request uses up the activation too.
    m_ActiveResourceImage = nullptr;
    // A range beyond the image is refused like a missing image.
    if (image == nullptr || image->GetData() == nullptr || offset > image->GetSize() ||
        size > image->GetSize() - offset)
    {
        const std::string path = m_Provider ? m_Provider->GetPathName() : std::string();
        ErrorString("Resource image for '" + path + "' couldn't be loaded!");
        return nullptr;
    }
    // Points into the image itself, not a copy, so it must not outlive the image's data.
    return image->GetData() + offset;
}

bool StreamCacheReader::GetStreamedResourceInfo(uint32_t offset, uint32_t size, StreamedResource& out)
{
    ResourceImage* image = m_ActiveResourceImage;
    m_ActiveResourceImage = nullptr;
    if (image == nullptr)
        return false;
    // Just records where the data lies; no image bytes are read.
    out.offset = offset;
    out.size = size;
    out.path = image->GetStreamedPath();
    return true;
}
