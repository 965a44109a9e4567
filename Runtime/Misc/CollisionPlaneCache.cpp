#include "Runtime/Misc/CollisionPlaneCache.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    const uint64_t kCellHashSeed = (uint64_t(0xDEADBEEFu) << 32) | 0x186726FEu;
}

int CollisionPlaneCache::CellCoordinate(float value)
{
    const float cell = std::floor(value);
    if (cell >= 2147483648.0f)
        return INT_MAX;
    if (cell < -2147483648.0f)
        return INT_MIN;
    if (cell != cell)
        return 0;
    return int(cell);
}

int CollisionPlaneCache::DirectionClass(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t CollisionPlaneCache::CellKey(int x, int y, int z, int directionClass)
{
    const int32_t cell[3] = { x, y, z };
    const uint64_t hash = MurmurHash64A(cell, sizeof(cell), kCellHashSeed);
    return hash ^ uint64_t(uint32_t(directionClass));
}

uint64_t CollisionPlaneCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize)
{
    return CellKey(CellCoordinate(position.x / voxelSize), CellCoordinate(position.y / (4.0f * voxelSize)),
        CellCoordinate(position.z / voxelSize), DirectionClass(direction));
}

CollisionPlaneCache::CollisionPlaneCache()
{
    m_Map.set_empty_key(ComputeKey(Vector3f(FLT_MAX, FLT_MAX / 4.0f, FLT_MAX), Vector3f(1, 0, 0), 1.0f));
    m_Map.set_deleted_key(CellKey(0, 0, 0, 0));
}

bool CollisionPlaneCache::Insert(const Vector3f& position, const Vector3f& direction, const Plane& plane, int value1,
    int value2, float voxelSize)
{
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    // The reserved keys cannot be stored; such cells are simply never found.
    if (key == m_Map.empty_key() || key == m_Map.deleted_key())
        return true;
    m_Map.resize(m_Map.size() + 1);
    Entry& entry = m_Map[key];
    entry.plane = plane;
    entry.value1 = value1;
    entry.value2 = value2;
    return true;
}

bool CollisionPlaneCache::Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int& value1,
    int& value2, float voxelSize) const
{
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    if (key == m_Map.empty_key() || key == m_Map.deleted_key())
        return false;
    Map::const_iterator it = m_Map.find(key);
    if (it == m_Map.end())
        return false;
    plane = it->second.plane;
    value1 = it->second.value1;
    value2 = it->second.value2;
    return true;
}
