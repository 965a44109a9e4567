#pragma once
// The download cache: one folder per cached web archive below "NerraCache/Shared", with expiry,
// space accounting and eviction of the oldest archives, and a scanner thread that takes stock at start.

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Nerra
{
    constexpr uint32_t kCacheExpirationDelay = 12960000; // 150 days
    constexpr int64_t kUnlimitedCacheBytes = INT64_MAX;

    struct CacheEntry
    {
        std::string path;
        uint64_t size = 0;
        uint32_t lastUsedTime = 0;
    };

    struct CacheEntryOlder
    {
        bool operator()(const CacheEntry& a, const CacheEntry& b) const { return a.lastUsedTime < b.lastUsedTime; }
    };

    class Cache
    {
    public:
        Cache();
        ~Cache();
        Cache(const Cache&) = delete;
        Cache& operator=(const Cache&) = delete;

        void Start(const std::string& cacheName);

        // maximumBytes - bytesUsed; negative when the maximum was lowered below what is in use.
        int64_t GetFreeSpace() const;
        bool IsScanFinished() const { return scanFinished.load(std::memory_order_acquire); }
        // Waits until the scanner thread has ended.
        void WaitForScan();
        std::vector<CacheEntry> GetEntries() const;
        int64_t GetBytesUsed() const;

        std::string name;
        uint32_t expirationTime = 2147483647u;
        std::atomic<int64_t> bytesUsed{0};
        std::atomic<int64_t> maximumBytes{0};
        uint32_t expirationDelay = kCacheExpirationDelay;
        Thread scanner;
        mutable Mutex lock;
        std::atomic<bool> scanFinished{false};
        std::multiset<CacheEntry, CacheEntryOlder> entries;

    private:
        static void* ScanEntry(void* self);
        void ScanCache();
    };

    class CachingManager
    {
    public:
        ~CachingManager();
        // Replaces the current cache by a newly opened one; its scanner starts at once.
        void OpenCache(const std::string& name, int64_t maximum);
        Cache& GetCurrentCache() { return *current; }

    private:
        friend CachingManager& GetCachingManager();
        void Init();
        Cache* current = nullptr;
    };

    // The process-wide manager; the first call opens the cache "Shared" and cleans the temporary area.
    CachingManager& GetCachingManager();

    // The library folder joined with "NerraCache"; empty when the platform gives no library folder.
    std::string GetCacheRoot();
    // The root (empty relative, no create) or the root joined with relative; with create the folders are made.
    // Empty when there is no root or a folder cannot be made.
    std::string GetCachePath(const std::string& relative, bool create);
    std::string CachePath(const Cache& cache, const std::string& name, bool create);
    std::string CacheFolderName(const Cache& cache, const std::string& url, int version);
    std::string CreateTemporaryCacheFolder();
    // Writes the archive info file; the bytes written, 0 on failure.
    size_t WriteCacheInfoFile(const std::string& folder, const std::vector<std::string>& names);
    void WriteCacheInfo(Cache& cache, bool refresh);
    void AddCachedEntry(Cache& cache, const std::string& folder, uint64_t size);
    // Evicts the oldest entries not in use until the free space is at least bytes.
    bool ReserveCacheSpace(Cache& cache, uint64_t bytes);
    // Removes temporary folders that no writer holds.
    void CleanTemporaryFolders();
    uint64_t GetDirectorySize(const std::string& path);
}
