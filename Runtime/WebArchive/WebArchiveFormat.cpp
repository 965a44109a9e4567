/*
 * Parses the header and directory of a web archive, stores its uncompressed data in fixed-size
 * blocks and checksums the entries. The header is parsed straight from the first downloaded bytes,
 * while the directory sits at the start of the uncompressed data and is read once some of that
 * data is stored. Numbers are big-endian and strings end with a zero byte; a bounds-checked cursor
 * reads both. Directory reads and the checksum hold the stream's entries mutex, and failures of
 * either are left as text in the stream.
 */
#include "Runtime/WebArchive/WebArchiveFormat.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Utilities/Log.h"

#include <cstring>
#include <zlib.h>

namespace Nerra
{
    namespace
    {
        const char kSignatureCompressed[] = "NerraWeb";
        const char kSignatureRaw[] = "NerraRaw";
        const char kCantReadDirectory[] = "Invalid Nerra Web File (Can't read Directory).";

        // Reading position over borrowed bytes. A failed read leaves the position and the output
        // value unchanged.
        struct Cursor
        {
            const uint8_t* at;
            const uint8_t* end;

            size_t Left() const { return static_cast<size_t>(end - at); }

            bool ReadU32(uint32_t& value)
            {
                if (Left() < 4)
                    return false;
                // The most significant byte comes first: 00 00 01 02 gives 258 on any host.
                value = (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
                at += 4;
                return true;
            }

            bool ReadString(std::string& value)
            {
                // The search stops at the end of the range, so an unterminated string fails
                // instead of being read past the buffer.
                const void* nul = std::memchr(at, 0, Left());
                if (nul == nullptr)
                    return false;
                const uint8_t* stop = static_cast<const uint8_t*>(nul);
                value.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(stop - at));
                at = stop + 1;
                return true;
            }
        };
    }

    // Parsing starts from the first byte on each call and keeps no position between calls. On a
    // result other than parsed, the header may be partly filled, so its fields count only once
    // complete is set.
    int ParseWebArchiveHeader(WebArchiveHeader& header, const uint8_t* begin, const uint8_t* end)
    {
        if (begin == nullptr || end < begin)
            return kWebArchiveNeedsMore;
        Cursor cursor{begin, end};
        std::string signature;
        if (!cursor.ReadString(signature))
            return kWebArchiveNeedsMore;
        if (signature != kSignatureCompressed && signature != kSignatureRaw)
            return kWebArchiveInvalid;
        header.compressed = signature == kSignatureCompressed;

        if (!cursor.ReadU32(header.formatVersion) || !cursor.ReadString(header.versionText1) ||
            !cursor.ReadString(header.versionText2))
            return kWebArchiveNeedsMore;

        if (!cursor.ReadU32(header.unusedValue) || !cursor.ReadU32(header.headerSize))
            return kWebArchiveNeedsMore;
        // The size counts from the first byte of the archive. A parsed header therefore lies
        // within the given range, which lets the loader subtract headerSize from its length
        // without underflow.
        if (header.headerSize > static_cast<size_t>(end - begin))
            return kWebArchiveNeedsMore;

        uint32_t levelCount = 0;
        if (!cursor.ReadU32(header.requiredLevelCount) || !cursor.ReadU32(levelCount))
            return kWebArchiveNeedsMore;
        // Required levels are a leading part of the table, so there cannot be more of them than
        // levels.
        if (header.requiredLevelCount > levelCount)
            return kWebArchiveInvalid;

        // 8 x N in 64 bits: a huge level count must not wrap into a small table.
        if (static_cast<uint64_t>(cursor.Left()) < 8ull * levelCount)
            return kWebArchiveNeedsMore;
        header.levelEnds.resize(levelCount);
        for (auto& level : header.levelEnds)
        {
            // The results need no check because the test above proved that eight bytes per level
            // are left.
            cursor.ReadU32(level.first);
            cursor.ReadU32(level.second);
        }

        if (header.formatVersion < 2)
            header.completeFileSize = 0;
        else
        {
            if (!cursor.ReadU32(header.completeFileSize))
                return kWebArchiveNeedsMore;
            if (header.formatVersion >= 3)
            {
                // The value is read only to make sure that its four bytes have arrived.
                uint32_t skipped;
                if (!cursor.ReadU32(skipped))
                    return kWebArchiveNeedsMore;
            }
        }
        header.complete = true;
        return kWebArchiveParsed;
    }

    WebArchiveBlocks::~WebArchiveBlocks()
    {
        for (uint8_t* block : blocks)
            FreeMemory(block, kMemFile);
    }

    bool WebArchiveBlocks::Grow(uint64_t size)
    {
        // Rounds up to whole blocks: 102400 bytes need one block, 102401 need two and 0 needs
        // none.
        const uint64_t needed = (size + kWebArchiveBlockSize - 1) / kWebArchiveBlockSize;
        while (blocks.size() < needed)
        {
            // Blocks are allocated one by one, so growing the table never moves bytes already
            // stored. If one allocation fails, the earlier blocks stay and a later call continues
            // from there.
            uint8_t* block = static_cast<uint8_t*>(AllocateMemoryWithOptions(kWebArchiveBlockSize, 16, kMemFile, kAllocateOptionMayFail));
            if (block == nullptr)
                return false;
            blocks.push_back(block);
        }
        return true;
    }

    // Grow must already have covered the range, as block indexes are not checked here. A write can
    // span blocks: 300 bytes at position 102300 put 100 bytes at the end of block 0 and 200 at the
    // start of block 1.
    void WebArchiveBlocks::Write(uint64_t position, const uint8_t* data, size_t length)
    {
        const uint64_t end = position + length;
        while (length > 0)
        {
            const size_t index = static_cast<size_t>(position / kWebArchiveBlockSize);
            const size_t offset = static_cast<size_t>(position % kWebArchiveBlockSize);
            const size_t piece = std::min<size_t>(length, kWebArchiveBlockSize - offset);
            std::memcpy(blocks[index] + offset, data, piece);
            data += piece;
            position += piece;
            length -= piece;
        }
        // The size never goes back when earlier positions are written again. The comparison and
        // the store are separate steps, so this relies on a single writing thread; the release
        // store pairs with the acquire in GetStored, making the bytes visible before the size.
        if (end > stored.load(std::memory_order_relaxed))
            stored.store(end, std::memory_order_release);
    }

    std::vector<DirectoryEntry> FileStream::GetEntries() const
    {
        // The copied entries still point to the stream's blocks and must not be used after the
        // stream is gone.
        MutexAutoLock lock(entriesMutex);
        return entries;
    }

    bool ReadWebArchiveDirectory(FileStream& stream, const uint8_t* data, size_t length, bool tentative)
    {
        // ReadDirectoryFromBlocks already holds this mutex when it calls here, so the mutex has to
        // allow nested locking by one thread.
        MutexAutoLock lock(stream.entriesMutex);
        // Clearing first lets the directory be read repeatedly as data arrives without duplicating
        // entries.
        stream.entries.clear();

        Cursor cursor{data, data + length};
        uint32_t count = 0;
        bool ok = data != nullptr && cursor.ReadU32(count);
        // A count larger than the data ends at the first failed read. Entries added before that
        // stay in the stream.
        for (uint32_t i = 0; ok && i < count; ++i)
        {
            std::string name;
            uint32_t offset = 0, size = 0;
            ok = cursor.ReadString(name) && cursor.ReadU32(offset) && cursor.ReadU32(size);
            // offset + size in 64 bits: an entry must not wrap around the 32-bit data range.
            if (ok && static_cast<uint64_t>(offset) + size > UINT32_MAX)
                ok = false;
            if (ok)
                stream.AddEntry(name, offset, offset + size);
        }
        // A tentative read may simply have come too early, so it reports failure only through the
        // result and leaves the stream usable.
        if (!ok && !tentative)
            stream.errorText = kCantReadDirectory;
        return ok;
    }

    bool ReadDirectoryFromBlocks(FileStream& stream, const WebArchiveBlocks& blocks, bool tentative)
    {
        MutexAutoLock lock(stream.entriesMutex);
        // With no blocks yet this succeeds and leaves the entries as they are.
        if (blocks.blocks.empty())
            return true;
        // Only the first block is offered, so the whole directory has to fit into its 102400
        // bytes.
        const size_t length = static_cast<size_t>(std::min<uint64_t>(blocks.GetStored(), kWebArchiveBlockSize));
        return ReadWebArchiveDirectory(stream, blocks.blocks[0], length, tentative);
    }

    void CheckWebArchiveCRC(FileStream& stream)
    {
        // Zero means that no checksum was requested.
        if (stream.expectedCrc == 0)
            return;
        MutexAutoLock lock(stream.entriesMutex);
        // One checksum runs on across the entries in list order, so that order affects the result.
        // Gaps between entries and the directory itself are not included.
        uLong crc = crc32(0L, Z_NULL, 0);
        for (const DirectoryEntry& entry : stream.entries)
        {
            if (entry.blocks == nullptr || entry.begin >= entry.end)
                continue;
            uint64_t position = entry.begin;
            while (position < entry.end)
            {
                const size_t index = static_cast<size_t>(position / kWebArchiveBlockSize);
                const size_t offset = static_cast<size_t>(position % kWebArchiveBlockSize);
                // Each piece stops at a block border: an entry from 102000 to 102700 is summed as
                // 400 bytes, then 300.
                const size_t piece = std::min<uint64_t>(entry.end - position, kWebArchiveBlockSize - offset);
                crc = crc32(crc, entry.blocks->blocks[index] + offset, static_cast<uInt>(piece));
                position += piece;
            }
        }
        const uint32_t computed = static_cast<uint32_t>(crc);
        if (computed != stream.expectedCrc)
            stream.errorText = FormatString(
                "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                stream.expectedCrc, computed);
    }
}
