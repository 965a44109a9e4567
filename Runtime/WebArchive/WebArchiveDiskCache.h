#pragma once
// Streams that write each file of a web archive into a temporary folder of the download cache and move
// the folder into place once the archive is complete.

#include "Runtime/Files/File.h"
#include "Runtime/WebArchive/WebArchiveStreams.h"

#include <string>
#include <vector>

namespace Nerra
{
    // Writes pieces of the uncompressed data into one file per directory entry.
    class CacheFileWriter
    {
    public:
        CacheFileWriter(const std::string& url, int cacheVersion);
        ~CacheFileWriter();

        // Writes the bytes at uncompressed position pos into the files of the entries they fall into.
        void WritePiece(FileStream& stream, uint64_t pos, const uint8_t* data, size_t length);
        // False (with the stream's error text set) when the cache cannot hold size bytes.
        bool ReserveSpace(FileStream& stream, uint64_t size);
        // Moves the folder into the cache; true on success, else the stream's error text says why.
        bool MoveIntoCache(FileStream& stream);
        const std::string& GetTemporaryFolder() const { return tempFolder; }
        uint64_t GetBytesWritten() const { return bytesWritten; }

        File dataFile;
        File lockFile;
        std::string currentFileName;
        std::string tempFolder;
        std::string url;
        int cacheVersion = 0;
        uint64_t bytesWritten = 0;

    private:
        bool OpenEntryFile(const std::string& name, bool created);
        // Per directory entry: bytes written so far and whether its file exists.
        std::vector<uint64_t> written;
        std::vector<bool> created;
        int currentEntry = -1;
    };

    class CompressedFileStreamDiskCache : public CompressedFileStream
    {
    public:
        CompressedFileStreamDiskCache(const std::string& url, int cacheVersion);

        void AddEntry(const std::string& name, uint32_t begin, uint32_t end) override;
        void Complete() override;
        int GetKind() const override { return kCompressedDiskCache; }
        void WriteDecompressed(size_t length) override;

        const CacheFileWriter& GetWriter() const { return writer; }

    private:
        CacheFileWriter writer;
    };

    class UncompressedFileStreamDiskCache : public UncompressedFileStream
    {
    public:
        UncompressedFileStreamDiskCache(const std::string& url, int cacheVersion);
        ~UncompressedFileStreamDiskCache() override;

        void AddEntry(const std::string& name, uint32_t begin, uint32_t end) override;
        void Complete() override;
        void Feed(const uint8_t* data, size_t length) override;
        int GetKind() const override { return kUncompressedDiskCache; }

        const CacheFileWriter& GetWriter() const { return writer; }

    private:
        void HandlePiece(uint64_t pos, const uint8_t* data, size_t length);

        CacheFileWriter writer;
        uint8_t* transferBuffer = nullptr;
        bool started = false;
    };

    // An entry name that stays inside its folder: not empty, not absolute, no ".." component.
    bool IsSafeCacheEntryName(const std::string& name);
}
