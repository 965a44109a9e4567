#include "Runtime/WebArchive/WebArchiveDiskCache.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Cache/CachingManager.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>

namespace Nerra
{
    namespace
    {
        const char kCantWrite[] = "Couldn't write to cache file!";
        const char kNoSpace[] = "Not enough space in cache to write file.";
        const char kLockName[] = "__lock";
    }

    bool IsSafeCacheEntryName(const std::string& name)
    {
        if (name.empty() || name[0] == '/')
            return false;
        size_t start = 0;
        while (start <= name.size())
        {
            size_t stop = name.find('/', start);
            if (stop == std::string::npos)
                stop = name.size();
            if (name.compare(start, stop - start, "..") == 0)
                return false;
            start = stop + 1;
        }
        return true;
    }

    CacheFileWriter::CacheFileWriter(const std::string& requestUrl, int version)
        : url(requestUrl), cacheVersion(version)
    {
        GetCachingManager();
        tempFolder = CreateTemporaryCacheFolder();
        if (!tempFolder.empty())
            lockFile.Open(AppendPathName(tempFolder, kLockName), kWritePermission);
    }

    CacheFileWriter::~CacheFileWriter()
    {
        dataFile.Close();
        lockFile.Close();
        // Still in the temporary area: the archive failed or never completed.
        if (!tempFolder.empty() && IsDirectoryCreated(tempFolder))
            DeleteFileOrDirectory(tempFolder);
    }

    bool CacheFileWriter::ReserveSpace(FileStream& stream, uint64_t size)
    {
        Cache& cache = GetCachingManager().GetCurrentCache();
        if (cache.GetFreeSpace() < static_cast<int64_t>(size) && !ReserveCacheSpace(cache, size))
        {
            stream.errorText = kNoSpace;
            return false;
        }
        return true;
    }

    bool CacheFileWriter::OpenEntryFile(const std::string& name, bool exists)
    {
        // Names that would lead out of the temporary folder count as files that cannot be opened.
        if (tempFolder.empty() || !IsSafeCacheEntryName(name))
            return false;
        return dataFile.Open(AppendPathName(tempFolder, name), exists ? kReadWritePermission : kWritePermission);
    }

    void CacheFileWriter::WritePiece(FileStream& stream, uint64_t pos, const uint8_t* data, size_t length)
    {
        MutexAutoLock lock(stream.entriesMutex);
        const std::vector<DirectoryEntry>& entries = stream.entries;
        if (written.size() != entries.size())
        {
            written.assign(entries.size(), 0);
            created.assign(entries.size(), false);
            currentEntry = -1;
        }
        const uint64_t pieceEnd = pos + length;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const DirectoryEntry& entry = entries[i];
            const uint64_t size = entry.end - entry.begin;
            if (entry.begin > pieceEnd || entry.end <= pos || (created[i] && written[i] == size))
                continue;
            if (currentEntry != static_cast<int>(i))
            {
                // One file open at a time; a file left unfinished is reopened later without truncating it.
                if (currentEntry >= 0)
                    dataFile.Close();
                currentEntry = -1;
                currentFileName.clear();
                if (!OpenEntryFile(entry.name, created[i]))
                {
                    stream.errorText = kCantWrite;
                    continue;
                }
                created[i] = true;
                currentEntry = static_cast<int>(i);
                currentFileName = entry.name;
            }
            const uint64_t from = std::max<uint64_t>(pos, entry.begin);
            const uint64_t to = std::min<uint64_t>(pieceEnd, entry.end);
            const uint64_t offset = from - entry.begin;
            const size_t count = static_cast<size_t>(to - from);
            if (count > 0 && !dataFile.Write(static_cast<size_t>(offset), data + (from - pos), count))
            {
                stream.errorText = kCantWrite;
                continue;
            }
            bytesWritten += count;
            written[i] += count;
            if (offset + count == size)
            {
                dataFile.Close();
                currentEntry = -1;
                currentFileName.clear();
            }
        }
    }

    bool CacheFileWriter::MoveIntoCache(FileStream& stream)
    {
        Cache& cache = GetCachingManager().GetCurrentCache();
        CachePath(cache, "", true);
        std::vector<std::string> names;
        for (const DirectoryEntry& entry : stream.GetEntries())
            names.push_back(entry.name);
        const size_t infoBytes = tempFolder.empty() ? 0 : WriteCacheInfoFile(tempFolder, names);
        if (infoBytes == 0)
        {
            stream.errorText = "Couldn't write cache header file.";
            return false;
        }
        bytesWritten += infoBytes;

        const std::string finalFolder = CachePath(cache, CacheFolderName(cache, url, cacheVersion), false);
        if (!finalFolder.empty() && IsDirectoryCreated(finalFolder) && !DeleteFileOrDirectory(finalFolder))
        {
            stream.errorText = "Couldn't remove existing cached file.";
            return false;
        }
        dataFile.Close();
        lockFile.Close();
        DeleteFileOrDirectory(AppendPathName(tempFolder, kLockName));
        if (finalFolder.empty() || !MoveFileOrDirectory(tempFolder, finalFolder))
        {
            stream.errorText = "Couldn't move cache data into place.";
            return false;
        }
        for (const std::string& name : names)
            SetExcludedFromBackup(AppendPathName(finalFolder, name));
        PrintConsole("%s cached to %s\n", url.c_str(), finalFolder.c_str());
        AddCachedEntry(cache, finalFolder, bytesWritten);
        return true;
    }

    CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, int cacheVersion)
        : writer(url, cacheVersion)
    {
    }

    void CompressedFileStreamDiskCache::AddEntry(const std::string& name, uint32_t begin, uint32_t end)
    {
        MutexAutoLock lock(entriesMutex);
        entries.push_back(DirectoryEntry{name, end, nullptr, begin});
    }

    void CompressedFileStreamDiskCache::WriteDecompressed(size_t length)
    {
        const uint32_t position = processedSize.load(std::memory_order_relaxed);
        if (position == 0)
        {
            if (!writer.ReserveSpace(*this, totalSize))
                return;
            ReadWebArchiveDirectory(*this, decodeBuffer, length);
        }
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(length, totalSize - position));
        writer.WritePiece(*this, position, decodeBuffer, piece);
    }

    void CompressedFileStreamDiskCache::Complete()
    {
        if (!errorText.empty())
            return;
        if (writer.MoveIntoCache(*this))
            CompressedFileStream::Complete();
    }

    UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& url, int cacheVersion)
        : writer(url, cacheVersion)
    {
    }

    UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache()
    {
        FreeMemory(transferBuffer, kMemFile);
    }

    void UncompressedFileStreamDiskCache::AddEntry(const std::string& name, uint32_t begin, uint32_t end)
    {
        MutexAutoLock lock(entriesMutex);
        entries.push_back(DirectoryEntry{name, end, nullptr, begin});
    }

    void UncompressedFileStreamDiskCache::Feed(const uint8_t* data, size_t length)
    {
        if (transferBuffer == nullptr)
        {
            transferBuffer = static_cast<uint8_t*>(AllocateMemoryWithOptions(kDecodeBufferSize, 16, kMemFile,
                                                                              kAllocateOptionMayFail));
            if (transferBuffer == nullptr)
            {
                errorText = kCantWrite;
                return;
            }
        }
        if (length == 0 || receivedSize.load(std::memory_order_relaxed) > expectedSize)
            return;
        while (length > 0 && errorText.empty())
        {
            const size_t step = std::min(length, kDecodeBufferSize);
            std::memcpy(transferBuffer, data, step);
            const uint32_t position = receivedSize.load(std::memory_order_relaxed);
            HandlePiece(position, transferBuffer, step);
            const uint64_t received = static_cast<uint64_t>(position) + step;
            receivedSize.store(static_cast<uint32_t>(std::min<uint64_t>(received, UINT32_MAX)), std::memory_order_release);
            data += step;
            length -= step;
        }
    }

    void UncompressedFileStreamDiskCache::HandlePiece(uint64_t pos, const uint8_t* data, size_t length)
    {
        if (!started)
        {
            if (!ReadWebArchiveDirectory(*this, data, length))
                return;
            if (!writer.ReserveSpace(*this, expectedSize))
                return;
            started = true;
        }
        writer.WritePiece(*this, pos, data, length);
    }

    void UncompressedFileStreamDiskCache::Complete()
    {
        if (!errorText.empty())
            return;
        writer.MoveIntoCache(*this);
    }
}
