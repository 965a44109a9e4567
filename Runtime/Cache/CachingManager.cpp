/*
 * Manages a download cache on disk: a root folder holds named caches, each with a folder per
 * archive and small text info files. Opening a cache reads its stored expiry, then a thread walks
 * the archive folders, deletes those unused for too long and adds up the rest. Reserving space
 * evicts archives by time of last use until the request fits. The entry set and the byte count
 * change together under the cache's lock; the count is atomic so that it can also be read without
 * it.
 */
#include "Runtime/Cache/CachingManager.h"

#include "Runtime/Files/File.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <ctime>

namespace Nerra
{
    namespace
    {
        const char kCacheInfoName[] = "__info";

        uint32_t Now()
        {
            return static_cast<uint32_t>(std::time(nullptr));
        }

        bool WriteInfoText(const std::string& folder, const std::string& text)
        {
            File file;
            if (!file.Open(AppendPathName(folder, kCacheInfoName), kWritePermission, kSilentReturnOnOpenFail | kRetryOnOpenFail))
                return false;
            const bool ok = file.Write(0, text.data(), text.size());
            file.Close();
            return ok;
        }

        std::vector<std::string> ReadInfoLines(const std::string& folder, bool& opened)
        {
            std::string text;
            // opened tells an unreadable file from one without lines, as both give an empty
            // vector.
            opened = ReadStringFromFile(&text, AppendPathName(folder, kCacheInfoName));
            if (!opened)
                return {};
            return SplitNonEmpty(text.data(), text.size(), '\n');
        }
    }

    Cache::Cache() = default;

    Cache::~Cache()
    {
        // The scan loop tests this flag between folders, so setting it cuts the walk short. The
        // thread must have ended before the members it uses are destroyed.
        scanFinished.store(true, std::memory_order_release);
        scanner.WaitForExit(true);
    }

    int64_t Cache::GetFreeSpace() const
    {
        // The two loads are separate, so ReserveCacheSpace holds the lock while it decides on the
        // result.
        return maximumBytes.load(std::memory_order_acquire) - bytesUsed.load(std::memory_order_acquire);
    }

    void Cache::WaitForScan()
    {
        scanner.WaitForExit(false);
    }

    std::vector<CacheEntry> Cache::GetEntries() const
    {
        // The copy comes out oldest first, the order of the set.
        MutexAutoLock guard(lock);
        return std::vector<CacheEntry>(entries.begin(), entries.end());
    }

    int64_t Cache::GetBytesUsed() const
    {
        return bytesUsed.load(std::memory_order_acquire);
    }

    void Cache::Start(const std::string& cacheName)
    {
        name = cacheName;
        const std::string folder = CachePath(*this, "", false);
        // Default for a cache without an info file; a stored first line replaces it below.
        expirationTime = Now() + expirationDelay;
        bool opened = false;
        const std::vector<std::string> lines = ReadInfoLines(folder, opened);
        if (!lines.empty())
            expirationTime = static_cast<uint32_t>(StringToInt(lines[0]));
        // Cleared before the thread starts, as a flag left true by an earlier scan would end the
        // loop at its first folder.
        scanFinished.store(false, std::memory_order_release);
        {
            MutexAutoLock guard(lock);
            bytesUsed.store(0, std::memory_order_release);
            entries.clear();
        }
        scanner.SetName("NerraCacheScanner");
        scanner.Run(&Cache::ScanEntry, this);
    }

    void* Cache::ScanEntry(void* self)
    {
        static_cast<Cache*>(self)->ScanCache();
        return nullptr;
    }

    void Cache::ScanCache()
    {
        std::set<std::string> paths;
        GetFolderContentsAtPath(CachePath(*this, "", false), paths);
        for (const std::string& path : paths)
        {
            // A stop request takes effect between folders; the folder being measured is finished
            // first.
            if (scanFinished.load(std::memory_order_acquire) || scanner.IsQuitSignaled())
                break;
            if (IsDirectoryCreated(path))
                AddCachedEntry(*this, path, GetDirectorySize(path));
        }
        // WriteCacheInfo takes this lock again on the same thread, so Mutex has to allow nested
        // locking by its owner.
        MutexAutoLock guard(lock);
        WriteCacheInfo(*this, false);
        // Set after the info file is written, and also when the walk was cut short.
        scanFinished.store(true, std::memory_order_release);
    }

    CachingManager::~CachingManager()
    {
        delete current;
    }

    void CachingManager::Init()
    {
        OpenCache("Shared", kUnlimitedCacheBytes);
        CleanTemporaryFolders();
    }

    void CachingManager::OpenCache(const std::string& cacheName, int64_t maximum)
    {
        // The destructor waits for the old scanner, so two scanners of this manager do not
        // overlap. References from GetCurrentCache end here.
        delete current;
        current = new Cache();
        // An existing cache gets its expiry moved forward before Start reads it back. The name is
        // set first because the folder path is built from it. No entries are known yet, so the
        // oldest time is written as 0 until the scan ends.
        if (IsDirectoryCreated(GetCachePath(cacheName, false)))
        {
            current->name = cacheName;
            WriteCacheInfo(*current, true);
        }
        current->maximumBytes.store(maximum, std::memory_order_release);
        current->Start(cacheName);
    }

    CachingManager& GetCachingManager()
    {
        // The static local is initialised once even when several threads call first. The manager
        // is held by pointer and not deleted here, so process exit does not wait for a scanner.
        static CachingManager* manager = [] {
            CachingManager* made = new CachingManager();
            made->Init();
            return made;
        }();
        return *manager;
    }

    std::string GetCacheRoot()
    {
        const std::string library = GetLibraryPath();
        if (library.empty())
            return std::string();
        return AppendPathName(library, "NerraCache");
    }

    std::string GetCachePath(const std::string& relative, bool create)
    {
        const std::string root = GetCacheRoot();
        // Without a root nothing may be written, least of all relative to the working folder.
        if (root.empty())
            return std::string();
        if (relative.empty() && !create)
            return root;
        const std::string path = AppendPathName(root, relative);
        if (create && !CreateDirectoryRecursive(path))
            return std::string();
        return path;
    }

    std::string CachePath(const Cache& cache, const std::string& name, bool create)
    {
        return GetCachePath(AppendPathName(cache.name, name), create);
    }

    std::string CacheFolderName(const Cache&, const std::string& url, int version)
    {
        // A last component "level.bundle?x=1" with version 3 becomes "level.bundle@3", and its
        // SHA-1 in hex is the folder name. Version 0 adds no suffix.
        std::string name = GetLastPathNameComponent(url);
        const size_t query = name.find('?');
        if (query != std::string::npos)
            name.erase(query);
        if (version != 0)
            name += FormatString("@%d", version);
        return ComputeSHA1Hex(name.data(), name.size());
    }

    std::string CreateTemporaryCacheFolder()
    {
        NerraGUID guid;
        CreateGUID(guid);
        return GetCachePath(AppendPathName("Temp", GUIDToString(guid)), true);
    }

    size_t WriteCacheInfoFile(const std::string& folder, const std::vector<std::string>& names)
    {
        // AddCachedEntry accepts the time on the second line only when the first is negative,
        // hence the -1. Two names written at time 1000 give the lines -1, 1000, 2 and then the
        // names.
        std::string text = IntToString(-1) + "\n" + IntToString(static_cast<int>(Now())) + "\n" +
            IntToString(static_cast<int>(names.size())) + "\n";
        for (const std::string& name : names)
            text += name + "\n";
        return WriteInfoText(folder, text) ? text.size() : 0;
    }

    void WriteCacheInfo(Cache& cache, bool refresh)
    {
        const std::string folder = CachePath(cache, "", false);
        if (folder.empty() || !IsDirectoryCreated(folder))
            return;
        MutexAutoLock guard(cache.lock);
        if (refresh)
            cache.expirationTime = Now() + cache.expirationDelay;
        const int32_t oldest = cache.entries.empty() ? 0 : static_cast<int32_t>(cache.entries.begin()->lastUsedTime);
        // The lines are the expiry, a constant 1 and the oldest time of use; Start reads back only
        // the first.
        WriteInfoText(folder, FormatString("%llu\n%d\n%llu\n",
                                           static_cast<unsigned long long>(static_cast<int64_t>(static_cast<int32_t>(cache.expirationTime))),
                                           1, static_cast<unsigned long long>(static_cast<int64_t>(oldest))));
    }

    void AddCachedEntry(Cache& cache, const std::string& folder, uint64_t size)
    {
        bool opened = false;
        const std::vector<std::string> lines = ReadInfoLines(folder, opened);
        // An archive without a readable time keeps 0, which exempts it from expiry below but puts
        // it first in line for eviction.
        uint32_t lastUsedTime = 0;
        if (!lines.empty() && StringToInt(lines[0]) < 0 && lines.size() > 1)
            lastUsedTime = static_cast<uint32_t>(StringToInt(lines[1]));
        const int64_t now = Now();
        // With now at 20000000 and a delay of 12960000 the limit is 7040000: an archive last used
        // at 7000000 is deleted, one used at 7040000 stays.
        if (lastUsedTime >= 1 && static_cast<int64_t>(lastUsedTime) < now - cache.expirationDelay)
        {
            DeleteFileOrDirectory(folder);
            return;
        }
        MutexAutoLock guard(cache.lock);
        cache.bytesUsed.fetch_add(static_cast<int64_t>(size), std::memory_order_acq_rel);
        cache.entries.insert(CacheEntry{folder, size, lastUsedTime});
    }

    bool ReserveCacheSpace(Cache& cache, uint64_t bytes)
    {
        // Free space is signed, so a huge request is clamped; as a negative number it would seem
        // to fit at once.
        const int64_t wanted = bytes > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
        MutexAutoLock guard(cache.lock);
        if (cache.GetFreeSpace() >= wanted)
            return true;
        for (auto it = cache.entries.begin(); it != cache.entries.end();)
        {
            // Fetched first, because erasing the entry invalidates its iterator.
            auto following = std::next(it);
            // An entry whose folder has already gone is dropped too; one in use or not deletable
            // is passed over. With 10 bytes free and 30 wanted, evicting entries of 15 and 20
            // gives 25, then 45, and the walk stops.
            if (!IsDirectoryCreated(it->path) || (!IsFileOrDirectoryInUse(it->path) && DeleteFileOrDirectory(it->path)))
            {
                cache.bytesUsed.fetch_sub(static_cast<int64_t>(it->size), std::memory_order_acq_rel);
                cache.entries.erase(it);
            }
            if (cache.GetFreeSpace() >= wanted)
                break;
            it = following;
        }
        // On false, the evictions already made stand.
        return cache.GetFreeSpace() >= wanted;
    }

    void CleanTemporaryFolders()
    {
        const std::string temp = GetCachePath("Temp", false);
        if (temp.empty() || !IsDirectoryCreated(temp))
            return;
        std::set<std::string> paths;
        GetFolderContentsAtPath(temp, paths);
        // A folder without a "__lock" file counts as abandoned; one with the file is kept only
        // while it is in use.
        for (const std::string& path : paths)
            if (!IsFileCreated(AppendPathName(path, "__lock")) || !IsFileOrDirectoryInUse(path))
                DeleteFileOrDirectory(path);
    }

    uint64_t GetDirectorySize(const std::string& path)
    {
        if (!IsDirectoryCreated(path))
            return 0;
        std::set<std::string> paths;
        GetFolderContentsAtPath(path, paths);
        // Subfolders add their totals by recursion. The sum is of file lengths, not of the space
        // taken on disk.
        uint64_t total = 0;
        for (const std::string& entry : paths)
            total += IsDirectoryCreated(entry) ? GetDirectorySize(entry) : GetFileLength(entry);
        return total;
    }
}
