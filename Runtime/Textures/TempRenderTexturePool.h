#pragma once
// The process-wide pool of short-lived render textures: borrowed with GetTemporary, given back with
// ReleaseTemporary, reused when every setting that matters is equal, and destroyed after staying free for
// longer than the player loop allows.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/MemoryPoolAllocator.h"

#include <set>

class MemoryPool;
class RenderTexture;

class TempRenderTexturePool
{
public:
    // GetTemporary flags.
    enum
    {
        kCubeMap = 1,
        kFromScript = 2,
        kExtraDepthFlag = 4,
    };
    // Read/write modes: 0 follows the active colour space, 1 linear, 2 sRGB.
    enum
    {
        kReadWriteDefault = 0,
        kReadWriteLinear = 1,
        kReadWriteSRGB = 2,
    };

    TempRenderTexturePool() = default;
    ~TempRenderTexturePool();
    TempRenderTexturePool(const TempRenderTexturePool&) = delete;
    TempRenderTexturePool& operator=(const TempRenderTexturePool&) = delete;

    // Null when the request cannot be met (no camera for a size of 0 or less, bad cube size or samples).
    RenderTexture* GetTemporary(int width, int height, int depthFormat, int colorFormat, int flags, int readWrite,
                                int antiAliasing);
    void ReleaseTemporary(RenderTexture* texture);
    // Advances the frame counter and destroys free textures older than maxUnusedFrames updates.
    void Update(int maxUnusedFrames);
    // Destroys every texture of the pool, taken or free.
    void ReleaseAll();

    size_t GetFreeCount() const;
    size_t GetTakenCount() const { return m_Taken.size(); }
    int GetCreatedCount() const { return m_CreatedCount; }
    int GetFrameCounter() const { return m_FrameCounter; }

private:
    // 16 bytes: one block of the entry pool.
    struct Entry
    {
        Entry* next;
        int frame;
        PPtr<RenderTexture> texture;
    };

    // Removes entry, whose predecessor is previous (null for the first), and returns its block.
    void RemoveEntry(Entry* previous, Entry* entry);
    void FreeEntries();

    Entry* m_First = nullptr;   // oldest release first
    Entry* m_Last = nullptr;
    std::set<int, std::less<int>, memory_pool_allocator<int>> m_Taken;
    int m_CreatedCount = 0;
    int m_FrameCounter = 0;
};

void CreateTempRenderTexturePool();
// Drops the pool's records without touching any texture.
void DestroyTempRenderTexturePool();
// Null before CreateTempRenderTexturePool and after DestroyTempRenderTexturePool.
TempRenderTexturePool* GetTempRenderTexturePool();

// The player loop's calls: 15 once per frame, 0 when a level load completes.
void UpdateTempRenderTextures(int maxUnusedFrames);
void ReleaseAllTempRenderTextures();
