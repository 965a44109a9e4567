/*
 * Answers height and normal queries from 16-bit samples, locates patches in flat per-level arrays,
 * and mirrors the samples in a physics height field. Interpolation and normals read through
 * GetHeight, so its clamping and its flat fallback hold for them too. CheckData belongs right
 * after loading, as its flags decide whether samples and height field may be used. After the
 * samples change, UpdatePhysics refreshes the height field and then the colliders, which hang in a
 * ring around m_Colliders.
 */
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/HeightFieldDescription.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    constexpr NxU32 kTessellationFlag = 1u << 23;
    constexpr float kConvexEdgeThreshold = 4.0f;
}

Heightmap::Heightmap(TerrainData* owner)
    : m_Owner(owner), m_Heights(kMemTerrain), m_PrecomputedError(kMemTerrain), m_MinMaxPatchHeights(kMemTerrain),
      m_Width(0), m_Height(0), m_Levels(0), m_Scale(1, 1, 1), m_HeightField(nullptr)
{
    // The list is a ring closed by this sentinel; pointing at itself means empty, and linking or
    // unlinking needs no null tests.
    m_Colliders.next = m_Colliders.previous = &m_Colliders;
}

Heightmap::~Heightmap()
{
    ReleaseHeightField();
    // The colliders see themselves unlinked; none is called.
    for (HeightmapListenerNode* node = m_Colliders.previous; node != &m_Colliders;)
    {
        HeightmapListenerNode* previous = node->previous;
        node->next = node->previous = nullptr;
        node = previous;
    }
    m_Colliders.next = m_Colliders.previous = &m_Colliders;
}

bool Heightmap::HasSamples() const
{
    // The product is taken in size_t, as two large int sides could overflow.
    return !m_Damaged && m_Width > 0 && m_Height > 0 && m_Heights.size() == size_t(m_Width) * size_t(m_Height);
}

void Heightmap::CheckData(int contextInstanceID)
{
    const bool levelsFit = m_Levels >= 0 && m_Levels <= kMaxLevels;
    m_Damaged = m_Width < 2 || m_Height < 2 || !levelsFit ||
                m_Heights.size() != size_t(m_Width) * size_t(m_Height);
    if (m_Damaged)
        ErrorStringObject("Terrain heightmap data is damaged: heights read as 0 and no physics height field is made.",
            contextInstanceID);
    // With m_Levels 3 the map needs 16 << 3 = 128 cells, so 129 samples a side, 64 + 16 + 4 + 1 =
    // 85 errors and 170 height bounds. Testing the damage flag first keeps an out-of-range level
    // count away from the shifts.
    m_PatchesValid = !m_Damaged && m_Width - 1 == (16 << m_Levels) && m_Height == m_Width &&
                     m_PrecomputedError.size() == size_t(GetPatchCount()) &&
                     m_MinMaxPatchHeights.size() == 2 * size_t(GetPatchCount());
}

float Heightmap::GetHeight(int x, int z) const
{
    // Data that does not fill the map reads as flat ground.
    if (!HasSamples())
        return 0;
    x = std::clamp(x, 0, m_Width - 1);
    z = std::clamp(z, 0, m_Height - 1);
    return float(m_Heights[size_t(x) * size_t(m_Height) + size_t(z)]) * (m_Scale.y / kMaxHeightValue);
}

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    // At u = 1 the cell starts on the last sample with a fraction of 0, and GetHeight clamps the
    // sample beyond it.
    const float fx = u * float(m_Width - 1), fz = v * float(m_Height - 1);
    const int ix = int(fx), iz = int(fz);
    const float tx = fx - float(ix), tz = fz - float(iz);
    const float h00 = GetHeight(ix, iz);
    if (tx > tz)
    {
        const float h10 = GetHeight(ix + 1, iz), h11 = GetHeight(ix + 1, iz + 1);
        // Walks the cell's edges from its near corner, first along x and then along z: corner
        // heights of 10, 14 and 16 at (0.75, 0.25) give 10 + 3 + 0.5 = 13.5.
        return h00 + tx * (h10 - h00) + tz * (h11 - h10);
    }
    const float h01 = GetHeight(ix, iz + 1), h11 = GetHeight(ix + 1, iz + 1);
    return h00 + tz * (h01 - h00) + tx * (h11 - h01);
}

Vector3f Heightmap::ComputeNormal(int x, int z) const
{
    auto h = [&](int a, int b) { return GetHeight(a, b); };
    // The weights 1, 2, 1 add up to 4 across two cells, so each difference is 8 times the slope,
    // and 8 is the matching y part: a slope of 1 along x gives (-8, 8, 0) before normalizing. At
    // the map's border the clamped samples span one cell only.
    const float dX = ((h(x + 1, z - 1) + 2 * h(x + 1, z) + h(x + 1, z + 1)) -
                         (h(x - 1, z - 1) + 2 * h(x - 1, z) + h(x - 1, z + 1))) /
                     m_Scale.x;
    const float dZ = ((h(x - 1, z + 1) + 2 * h(x, z + 1) + h(x + 1, z + 1)) -
                         (h(x - 1, z - 1) + 2 * h(x, z - 1) + h(x + 1, z - 1))) /
                     m_Scale.z;
    const float length = std::sqrt(dX * dX + dZ * dZ + 64);
    return Vector3f(-dX / length, 8 / length, -dZ / length);
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const float fx = u * float(m_Width - 1), fz = v * float(m_Height - 1);
    const int ix = int(fx), iz = int(fz);
    const float tx = fx - float(ix), tz = fz - float(iz);
    const Vector3f n00 = ComputeNormal(ix, iz), n10 = ComputeNormal(ix + 1, iz);
    const Vector3f n01 = ComputeNormal(ix, iz + 1), n11 = ComputeNormal(ix + 1, iz + 1);
    const Vector3f n = (n00 * (1 - tx) + n10 * tx) * (1 - tz) + (n01 * (1 - tx) + n11 * tx) * tz;
    const float length = Magnitude(n);
    return length > 0 ? n / length : n;
}

Vector3f Heightmap::GetSize() const
{
    return Vector3f(float(m_Width - 1) * m_Scale.x, m_Scale.y, float(m_Height - 1) * m_Scale.z);
}

int Heightmap::GetPatchIndex(int x, int z, int level) const
{
    int index = x + z * (1 << (m_Levels - level));
    // Skips the finer levels stored before this one: with m_Levels 3, patch (2, 1) of level 1 is 2
    // + 1 x 4 + 64 = 70.
    for (int i = 0; i < level; ++i)
        index += 1 << (2 * (m_Levels - i));
    return index;
}

int Heightmap::GetPatchCount() const
{
    int count = 0;
    for (int level = 0; level <= m_Levels; ++level)
        count += 1 << (2 * (m_Levels - level));
    return count;
}

float Heightmap::GetPatchError(int x, int z, int level) const
{
    // There is no range check here: HasPatchData must hold and the patch must exist at that level.
    return m_PrecomputedError[size_t(GetPatchIndex(x, z, level))];
}

AABB Heightmap::GetPatchBounds(int x, int z, int level) const
{
    const size_t i = size_t(GetPatchIndex(x, z, level));
    // The stored bounds are fractions of the y scale, unlike the samples, which are divided by
    // kMaxHeightValue.
    const float lo = m_MinMaxPatchHeights[2 * i] * m_Scale.y, hi = m_MinMaxPatchHeights[2 * i + 1] * m_Scale.y;
    const float span = float(16 * (1 << level));
    const float x0 = m_Scale.x * float(x) * span, x1 = m_Scale.x * float(x + 1) * span;
    const float z0 = m_Scale.z * float(z) * span, z1 = m_Scale.z * float(z + 1) * span;
    return AABB(Vector3f((x0 + x1) / 2, (lo + hi) / 2, (z0 + z1) / 2),
        Vector3f((x1 - x0) / 2, (hi - lo) / 2, (z1 - z0) / 2));
}

int Heightmap::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_DefaultPhysicMaterial;
    return material != nullptr ? material->GetMaterialIndex() : 0;
}

void Heightmap::BuildHeightFieldDesc(HeightFieldDescription& desc) const
{
    desc.nbRows = NxU32(m_Width);
    desc.nbColumns = NxU32(m_Height);
    desc.sampleStride = 4;
    desc.convexEdgeThreshold = kConvexEdgeThreshold;
    const size_t count = HasSamples() ? m_Heights.size() : 0;
    NxU32* samples = count != 0 ? static_cast<NxU32*>(AllocateMemory(count * 4, kMemTerrain, 16, __FILE__, __LINE__))
                                : nullptr;
    const NxU32 m = NxU32(GetMaterialIndex()) & 0x7F;
    // The cast to 16 bits stops a negative sample from spreading its sign over the upper bits.
    // Sample 5 with material 3 becomes 0x03830005, the index standing in both bit groups around
    // the flag.
    for (size_t i = 0; i < count; ++i)
        samples[i] = NxU32(uint16_t(m_Heights[i])) | (m << 16) | kTessellationFlag | (m << 24);
    desc.samples = samples;
}

void Heightmap::FreeHeightFieldSamples(HeightFieldDescription& desc)
{
    if (desc.samples != nullptr)
        FreeMemory(const_cast<void*>(desc.samples), kMemTerrain);
    desc.samples = nullptr;
}

void* Heightmap::GetHeightField()
{
    if (m_HeightField == nullptr)
        CreateOrReloadHeightField();
    return m_HeightField;
}

void Heightmap::CreateOrReloadHeightField()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_Damaged)
        return;
    if (m_HeightField != nullptr)
    {
        // An existing field is refilled under the same handle instead of being made again.
        ReloadHeightField();
        return;
    }
    HeightFieldDescription desc;
    desc.format = NX_HF_S16_TM;
    BuildHeightFieldDesc(desc);
    m_HeightField = physics->CreateHeightField(desc);
    FreeHeightFieldSamples(desc);
}

void Heightmap::ReloadHeightField()
{
    if (m_HeightField == nullptr)
        return;
    HeightFieldDescription desc;
    desc.format = NX_HF_S16_TM;
    BuildHeightFieldDesc(desc);
    static_cast<NxHeightField*>(m_HeightField)->loadFromDesc(desc);
    FreeHeightFieldSamples(desc);
}

void Heightmap::ReleaseHeightField()
{
    if (m_HeightField == nullptr)
        return;
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseHeightField(m_HeightField);
    m_HeightField = nullptr;
}

void Heightmap::UpdatePhysics()
{
    CreateOrReloadHeightField();
    // Newest first; a collider relinks itself while it is rebuilt, so the next link is read before.
    for (HeightmapListenerNode* node = m_Colliders.previous; node != &m_Colliders;)
    {
        // A rebuilt collider joins again at the newest end, which this backward walk has already
        // passed, so none is met twice.
        HeightmapListenerNode* previous = node->previous;
        if (node->owner != nullptr)
            node->owner->Create(nullptr);
        node = previous;
    }
}

void Heightmap::AddCollider(HeightmapListenerNode& node)
{
    // Adding a linked node moves it to the newest end instead of breaking the ring.
    RemoveCollider(node);
    node.previous = m_Colliders.previous;
    node.next = &m_Colliders;
    m_Colliders.previous->next = &node;
    m_Colliders.previous = &node;
}

void Heightmap::RemoveCollider(HeightmapListenerNode& node)
{
    // Also covers nodes that the heightmap's destructor has already unlinked.
    if (!node.IsLinked())
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.next = node.previous = nullptr;
}
