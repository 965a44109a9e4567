/*
 * Files 16-bit ids under every x/z cell their bounds cover, so a box query walks a few hash chains
 * instead of all items. Init allocates a fixed entry pool and a power-of-two bucket table; each
 * rebuild then calls Clear with its cell sizes, adds the items and queries them. Chains link
 * entries by pool index, and entries are never removed singly: Clear resets the bucket heads and
 * the pool counter. The inserted cell range is kept in m_Bounds, against which queries are
 * clamped.
 */
#include "Runtime/Navigation/CrowdProximityGrid.h"

#include <cmath>
#include <new>

#include "Runtime/Navigation/Detour/DetourNavMesh.h"

namespace
{
    // Marks the end of a chain. It can't collide with an entry, since Init caps the pool at 65535
    // entries and the highest index is 65534.
    const uint16_t kEnd = 0xffff;

    // Clamped to the 16 bits an item stores, so that no float converts out of range and far cells do not
    // alias near ones (NaN counts as 0).
    int Cell(float coordinate, float inverseSize)
    {
        const float c = std::floor(coordinate * inverseSize);
        if (!(c == c))
            return 0;
        return c < -32768.0f ? -32768 : (c > 32767.0f ? 32767 : int(c));
    }
}

CrowdProximityGrid* CrowdProximityGrid::Create()
{
    // Raw dtAlloc memory plus placement new, which is why Destroy runs the destructor by hand
    // before dtFree instead of using delete.
    void* memory = dtAlloc(sizeof(CrowdProximityGrid));
    return memory ? new (memory) CrowdProximityGrid() : nullptr;
}

void CrowdProximityGrid::Destroy(CrowdProximityGrid* grid)
{
    if (grid == nullptr)
        return;
    grid->~CrowdProximityGrid();
    dtFree(grid);
}

CrowdProximityGrid::CrowdProximityGrid()
    : m_InvCellSizeX(1.0f), m_InvCellSizeZ(1.0f), m_Pool(nullptr), m_PoolHead(0), m_PoolSize(0),
      m_Buckets(nullptr), m_BucketsSize(0), m_Bounds{}
{
    ClearBounds();
}

CrowdProximityGrid::~CrowdProximityGrid()
{
    Free();
}

void CrowdProximityGrid::Free()
{
    dtFree(m_Pool);
    dtFree(m_Buckets);
    m_Pool = nullptr;
    m_Buckets = nullptr;
    m_PoolSize = 0;
    m_BucketsSize = 0;
    m_PoolHead = 0;
}

void CrowdProximityGrid::ClearBounds()
{
    // An inverted range outside what Cell can return, so the first item replaces all four values.
    // On an empty grid a query's clamped box has x0 = 65535 above x1 = -65535 and returns 0 at
    // once.
    m_Bounds[0] = 65535;
    m_Bounds[1] = 65535;
    m_Bounds[2] = -65535;
    m_Bounds[3] = -65535;
}

bool CrowdProximityGrid::Init(int itemCapacity)
{
    Free();
    const int capacity = itemCapacity < 0 ? 0 : (itemCapacity > 65535 ? 65535 : itemCapacity);
    // Rounds up to a power of two because Bucket masks with the size minus one: 100 entries give
    // 128 buckets. A capacity of 0 still gets one bucket.
    int buckets = 1;
    while (buckets < capacity)
        buckets <<= 1;
    m_Buckets = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * size_t(buckets)));
    m_Pool = capacity > 0 ? static_cast<Item*>(dtAlloc(sizeof(Item) * size_t(capacity))) : nullptr;
    if (m_Buckets == nullptr || (capacity > 0 && m_Pool == nullptr))
    {
        // Leaves m_BucketsSize at 0, which AddItem and QueryItems test before touching the arrays.
        Free();
        return false;
    }
    m_PoolSize = capacity;
    m_BucketsSize = buckets;
    for (int i = 0; i < m_BucketsSize; ++i)
        m_Buckets[i] = kEnd;
    m_PoolHead = 0;
    m_InvCellSizeX = 1.0f;
    m_InvCellSizeZ = 1.0f;
    ClearBounds();
    return true;
}

void CrowdProximityGrid::Clear(float cellSizeX, float cellSizeZ)
{
    // Resetting the heads is enough: old pool entries become unreachable and are overwritten as
    // m_PoolHead counts up from 0 again.
    for (int i = 0; i < m_BucketsSize; ++i)
        m_Buckets[i] = kEnd;
    m_PoolHead = 0;
    ClearBounds();
    // Both sizes must be above zero, as their inverses scale every coordinate until the next
    // Clear.
    m_InvCellSizeX = 1.0f / cellSizeX;
    m_InvCellSizeZ = 1.0f / cellSizeZ;
}

int CrowdProximityGrid::Bucket(int x, int z) const
{
    // The casts make negative cells wrap as unsigned values, so the products are well defined for
    // any cell.
    const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 19349663u);
    return int(h & uint32_t(m_BucketsSize - 1));
}

void CrowdProximityGrid::AddItem(uint16_t id, float minX, float minZ, float maxX, float maxZ)
{
    if (m_BucketsSize == 0)
        return;
    const int x0 = Cell(minX, m_InvCellSizeX), z0 = Cell(minZ, m_InvCellSizeZ);
    const int x1 = Cell(maxX, m_InvCellSizeX), z1 = Cell(maxZ, m_InvCellSizeZ);
    // The range grows before the entries go in, so it still covers whatever fits when the pool
    // runs out halfway.
    m_Bounds[0] = x0 < m_Bounds[0] ? x0 : m_Bounds[0];
    m_Bounds[1] = z0 < m_Bounds[1] ? z0 : m_Bounds[1];
    m_Bounds[2] = x1 > m_Bounds[2] ? x1 : m_Bounds[2];
    m_Bounds[3] = z1 > m_Bounds[3] ? z1 : m_Bounds[3];
    for (int z = z0; z <= z1; ++z)
    {
        for (int x = x0; x <= x1; ++x)
        {
            if (m_PoolHead >= m_PoolSize)
                return;
            const int index = m_PoolHead++;
            Item& item = m_Pool[index];
            item.id = id;
            item.x = int16_t(x);
            item.z = int16_t(z);
            const int bucket = Bucket(x, z);
            // New entries go to the front, so a chain lists the latest item first.
            item.next = m_Buckets[bucket];
            m_Buckets[bucket] = uint16_t(index);
        }
    }
}

int CrowdProximityGrid::QueryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int maxIds,
                                   int directionFlags) const
{
    if (ids == nullptr || maxIds <= 0 || m_BucketsSize == 0)
        return 0;
    int x0 = Cell(minX, m_InvCellSizeX), z0 = Cell(minZ, m_InvCellSizeZ);
    int x1 = Cell(maxX, m_InvCellSizeX), z1 = Cell(maxZ, m_InvCellSizeZ);
    // Clamping bounds the walk: a box over cells 0 to 1000 visits only 3 to 5 if nothing lies
    // outside those.
    x0 = x0 > m_Bounds[0] ? x0 : m_Bounds[0];
    z0 = z0 > m_Bounds[1] ? z0 : m_Bounds[1];
    x1 = x1 < m_Bounds[2] ? x1 : m_Bounds[2];
    z1 = z1 < m_Bounds[3] ? z1 : m_Bounds[3];
    if (x0 > x1 || z0 > z1)
        return 0;
    int n = 0;
    if (x0 == x1 && z0 == z1)
    {
        // Different cells can share a bucket, hence the coordinate test. No search for duplicates
        // is needed here, because one AddItem call enters an id at most once per cell.
        for (uint16_t i = m_Buckets[Bucket(x0, z0)]; i != kEnd && n < maxIds; i = m_Pool[i].next)
            if (m_Pool[i].x == int16_t(x0) && m_Pool[i].z == int16_t(z0))
                ids[n++] = m_Pool[i].id;
        return n;
    }
    const bool zDown = (directionFlags & 2) != 0, xDown = (directionFlags & 1) != 0;
    // The direction matters when maxIds cuts the result short: the cells visited first supply the
    // ids.
    for (int zi = 0; zi <= z1 - z0; ++zi)
    {
        const int z = zDown ? z1 - zi : z0 + zi;
        for (int xi = 0; xi <= x1 - x0; ++xi)
        {
            const int x = xDown ? x1 - xi : x0 + xi;
            for (uint16_t i = m_Buckets[Bucket(x, z)]; i != kEnd; i = m_Pool[i].next)
            {
                const Item& item = m_Pool[i];
                if (item.x != int16_t(x) || item.z != int16_t(z))
                    continue;
                bool seen = false;
                // An item spanning several cells turns up once in each; the ids found so far serve
                // as the list of those already reported.
                for (int k = 0; k < n && !seen; ++k)
                    seen = ids[k] == item.id;
                if (seen)
                    continue;
                ids[n++] = item.id;
                if (n >= maxIds)
                    return n;
            }
        }
    }
    return n;
}
