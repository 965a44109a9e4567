#pragma once
// One camera's drawing of a terrain's details: per render mode (0 billboard grass, 1 vertex-lit meshes,
// 2 waving grass meshes) a cache of baked patch meshes, the patches near the camera and inside its frustum
// queued as intermediate draws with one block of camera and waving values per mode.

#include <cstdint>
#include <functional>
#include <map>
#include <new>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/MemoryPool.h"

class Camera;
class Mesh;
class TerrainData;
namespace Nerra
{
    class Material;
}

struct DetailPatchMeshEntry
{
    Mesh* mesh = nullptr;  // owned; null when the patch has nothing of this mode
    bool visible = false;
    bool empty = false;
    bool built = false;
    int lastUsedFrame = 0;
    int x = 0;
    int z = 0;
};

// The pool of the patch caches' nodes: "mempoolalloc", 32768-byte bubbles of one node size, made once on first
// use (also when threads get there at once) and freed with the other static pools.
MemoryPool* MakeDetailPatchNodePool(int blockSize);
template<int BlockSize>
MemoryPool& GetDetailPatchNodePool()
{
    static MemoryPool* const pool = MakeDetailPatchNodePool(BlockSize);
    return *pool;
}

template<class T>
class DetailPatchNodeAllocator
{
public:
    typedef T value_type;
    DetailPatchNodeAllocator() noexcept = default;
    template<class U>
    DetailPatchNodeAllocator(const DetailPatchNodeAllocator<U>&) noexcept {}
    T* allocate(size_t count);
    void deallocate(T* pointer, size_t count) noexcept;
    template<class U>
    bool operator==(const DetailPatchNodeAllocator<U>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const DetailPatchNodeAllocator<U>&) const noexcept { return false; }
};

class DetailRenderSet
{
public:
    static constexpr int kRenderModeCount = 3;
    typedef std::map<int, DetailPatchMeshEntry, std::less<int>,
        DetailPatchNodeAllocator<std::pair<const int, DetailPatchMeshEntry>>> PatchCache;

    DetailRenderSet(PPtr<TerrainData> terrainData, const Vector3f& terrainPosition, int lightmapIndex);
    ~DetailRenderSet();
    DetailRenderSet(const DetailRenderSet&) = delete;
    DetailRenderSet& operator=(const DetailRenderSet&) = delete;

    // Queues the visible patches for the camera; with collect, patches not used by this render go.
    void Render(Camera& camera, float viewDistance, int layer, float density, bool collect);
    // The cache entry of the patch, built when new.
    DetailPatchMeshEntry& GetPatchMesh(int x, int z, int lightmapIndex, int renderMode, float density);
    // Every entry goes with its mesh: the next render builds anew.
    void ClearPatchCaches();
    // Deletes the materials and every cached mesh; the entries stay, unbuilt.
    void ReleaseResources();

    void SetLightmapIndex(int index) { m_LightmapIndex = uint8_t(index); }
    Nerra::Material* GetMaterial(int renderMode) const { return m_Materials[renderMode]; }
    const PatchCache& GetCache(int renderMode) const { return m_PatchCaches[renderMode]; }
    float GetWaveTime() const { return m_WaveTime; }
    int GetFrameCounter() const { return m_FrameCounter; }

private:
    Nerra::Material* m_Materials[kRenderModeCount] = {};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize;
    uint8_t m_LightmapIndex;
    PatchCache m_PatchCaches[kRenderModeCount];
    Vector3f m_TerrainPosition;
    int m_FrameCounter = 0;
    float m_WaveTime = 0;
};

template<class T>
T* DetailPatchNodeAllocator<T>::allocate(size_t count)
{
    void* memory = count == 1 ? GetDetailPatchNodePool<int(sizeof(T))>().Allocate(sizeof(T)) : nullptr;
    if (memory == nullptr)
        throw std::bad_alloc();
    return static_cast<T*>(memory);
}

template<class T>
void DetailPatchNodeAllocator<T>::deallocate(T* pointer, size_t) noexcept
{
    GetDetailPatchNodePool<int(sizeof(T))>().Deallocate(pointer);
}
