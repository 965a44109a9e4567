#pragma once
// Web archive header, directory and the stream base class that receives the archive data.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Threads/Mutex.h"
#include <string>
#include <utility>
#include <vector>

namespace Nerra
{
    // Uncompressed archive data lives in blocks of this size.
    constexpr uint32_t kWebArchiveBlockSize = 102400;

    struct WebArchiveHeader
    {
        uint32_t formatVersion = 0;
        std::string versionText1;
        std::string versionText2;
        uint32_t unusedValue = 0;
        uint32_t headerSize = 0;
        uint32_t completeFileSize = 0;
        uint32_t requiredLevelCount = 0;
        // Per level: end in the stored data, end in the uncompressed data.
        std::vector<std::pair<uint32_t, uint32_t>> levelEnds;
        bool complete = false;
        bool compressed = false;
    };

    enum WebArchiveParseResult
    {
        kWebArchiveParsed = 0,
        kWebArchiveNeedsMore = 1,
        kWebArchiveInvalid = 2
    };

    // 0 when the whole header was parsed, 1 when more bytes are needed, 2 when it is no web archive.
    int ParseWebArchiveHeader(WebArchiveHeader& header, const uint8_t* begin, const uint8_t* end);

    // Block storage of a memory stream. Grows as data arrives; the table changes only under the
    // stream's entries mutex, block contents below the processed size never change.
    struct WebArchiveBlocks
    {
        std::vector<uint8_t*> blocks;
        // Bytes in place from position 0; published after they are written.
        std::atomic<uint64_t> stored{0};
        ~WebArchiveBlocks();
        // Makes sure the blocks covering [0, size) exist; false when one cannot be allocated.
        bool Grow(uint64_t size);
        // Copies bytes into the uncompressed positions [position, position + length) and publishes them.
        void Write(uint64_t position, const uint8_t* data, size_t length);
        uint64_t GetStored() const { return stored.load(std::memory_order_acquire); }
    };

    struct DirectoryEntry
    {
        std::string name;
        uint32_t end = 0;
        const WebArchiveBlocks* blocks = nullptr;
        uint32_t begin = 0;
    };

    enum FileStreamKind
    {
        kCompressedMemory = 0,
        kCompressedDiskCache = 1,
        kUncompressedMemory = 2,
        kUncompressedDiskCache = 3
    };

    class FileStream
    {
    public:
        FileStream() = default;
        FileStream(const FileStream&) = delete;
        FileStream& operator=(const FileStream&) = delete;
        virtual ~FileStream() = default;

        virtual void AddEntry(const std::string& name, uint32_t begin, uint32_t end) = 0;
        virtual void Complete() = 0;
        virtual void Feed(const uint8_t* data, size_t length) = 0;
        virtual int GetKind() const = 0;
        virtual uint32_t GetTotalSize() const = 0;
        virtual uint32_t GetProcessedSize() const = 0;

        bool IsMemoryStream() const { return GetKind() == kCompressedMemory || GetKind() == kUncompressedMemory; }

        // Copy of the entries, taken under the entries mutex.
        std::vector<DirectoryEntry> GetEntries() const;

        std::vector<DirectoryEntry> entries;
        mutable Mutex entriesMutex;
        std::string errorText;
        uint32_t expectedCrc = 0;
    };

    // Reads the directory at the start of the uncompressed data and adds its entries.
    bool ReadWebArchiveDirectory(FileStream& stream, const uint8_t* data, size_t length, bool tentative = false);
    // Reads the directory from the first block of a memory stream.
    bool ReadDirectoryFromBlocks(FileStream& stream, const WebArchiveBlocks& blocks, bool tentative);
    // Compares the CRC-32 of the entries' contents with the expected value when one is set.
    void CheckWebArchiveCRC(FileStream& stream);
}
