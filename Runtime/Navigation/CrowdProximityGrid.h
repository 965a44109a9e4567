#pragma once
// A hashed uniform grid over x and z holding 16-bit ids, rebuilt by the crowd every update; every cell an
// item's bounds touch holds one entry for it.

#include <cstdint>

class CrowdProximityGrid
{
public:
    static CrowdProximityGrid* Create();
    static void Destroy(CrowdProximityGrid* grid);

    CrowdProximityGrid();
    ~CrowdProximityGrid();
    CrowdProximityGrid(const CrowdProximityGrid&) = delete;
    CrowdProximityGrid& operator=(const CrowdProximityGrid&) = delete;

    // A pool of min(itemCapacity, 65535) entries; false (capacity 0) when the memory is not there.
    bool Init(int itemCapacity);
    // Empties the grid for the cell sizes of this rebuild.
    void Clear(float cellSizeX, float cellSizeZ);
    // Enters the id in every cell of the bounds, z rows then x; a full pool leaves the rest out.
    void AddItem(uint16_t id, float minX, float minZ, float maxX, float maxZ);
    // The ids in the cells of the bounds (clamped to what was inserted), at most maxIds, each once; one cell's
    // chain is reported as it stands. Direction bit 0 visits x from high to low, bit 1 z from high to low.
    // The work grows with the cells of the clamped box: the crowd's boxes span at most two cells per axis.
    int QueryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int maxIds,
                   int directionFlags) const;

    int GetPoolCapacity() const { return m_PoolSize; }
    int GetPoolUsed() const { return m_PoolHead; }
    const int* GetBounds() const { return m_Bounds; }

private:
    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t x;
        int16_t z;
    };

    void Free();
    int Bucket(int x, int z) const;
    void ClearBounds();

    float m_InvCellSizeX;
    float m_InvCellSizeZ;
    Item* m_Pool;
    int m_PoolHead;
    int m_PoolSize;
    uint16_t* m_Buckets;
    int m_BucketsSize;
    int m_Bounds[4];
};
