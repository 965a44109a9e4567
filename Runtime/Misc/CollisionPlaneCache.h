#pragma once
// Remembers, per cell of space and main direction of travel, the plane a ray last hit there.

#include <cstdint>
#include <functional>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

class CollisionPlaneCache
{
public:
    CollisionPlaneCache();

    bool Insert(const Vector3f& position, const Vector3f& direction, const Plane& plane, int value1, int value2,
        float voxelSize);
    bool Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int& value1, int& value2,
        float voxelSize) const;
    size_t Size() const { return m_Map.size(); }

    // The key of a position and direction: the cell's hash with the direction class in its low bits.
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize);
    static uint64_t CellKey(int x, int y, int z, int directionClass);
    static int DirectionClass(const Vector3f& direction);
    // floor(value) as an int, saturated.
    static int CellCoordinate(float value);

private:
    struct Entry
    {
        Plane plane;
        int value1;
        int value2;
    };
    struct KeyHash
    {
        size_t operator()(uint64_t key) const { return size_t(key >> 32); }
    };
    typedef google::dense_hash_map<uint64_t, Entry, KeyHash, std::equal_to<uint64_t>,
        STLAllocator<std::pair<const uint64_t, Entry>, kMemSTLId>> Map;

    Map m_Map;
};
