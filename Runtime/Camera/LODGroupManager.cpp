/*
 * Keeps one record per enabled, registered LOD group and turns the records into a byte of visible
 * levels per group for a camera. Records are packed in an array whose place 0 belongs to no group,
 * so removal moves the last record and tells its group the new index. UpdateLODGroup converts
 * screen heights into distances ahead of time, and ComputeLODMasks scales the camera distance by
 * field of view and bias to compare with them.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Misc/LODQuality.h"

namespace
{
    LODGroupManager* g_LODGroupManager = nullptr;

    const float kMinTransitionHeight = 1e-5f;
    const float kDegreesToRadians = 3.14159265358979f / 180.0f;
}

LODGroupManager::LODGroupManager() : m_Records(kMemRenderer)
{
    // Occupies index 0, which groups and scene nodes use for "no record"; real groups start at 1.
    m_Records.emplace_back();
}

void LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = int(m_Records.size());
    m_Records.emplace_back();
    // The index is stored in the group first, so group and record agree from here on.
    group.SetLODGroupIndex(index);
    UpdateLODGroup(index, group, worldReferencePoint, worldSize);
}

void LODGroupManager::UpdateLODGroup(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    if (index <= 0 || index >= int(m_Records.size()))
        return;
    LODGroupRecord& record = m_Records[size_t(index)];
    // Starts from defaults, so distances and fade from a longer, earlier set of levels do not
    // linger.
    record = LODGroupRecord();
    record.worldReferencePoint = worldReferencePoint;
    record.group = &group;
    record.levelCount = std::min(group.GetLODCount(), LODGroupRecord::kMaxLevels);
    float largest = 0.0f;
    for (int i = 0; i < record.levelCount; ++i)
    {
        // A world size of 2 with heights 0.5 and 0.1 gives distances 4 and 20, and a squared cull
        // distance of 400. The largest is searched for, as nothing here requires heights to fall.
        record.distances[i] = worldSize / group.GetLOD(i).screenRelativeHeight;
        largest = std::max(largest, record.distances[i]);
    }
    record.cullDistanceSqr = largest * largest;
    const float transition = group.GetScreenRelativeTransitionHeight();
    if (transition > kMinTransitionHeight && record.levelCount > 0)
    {
        const float first = group.GetLOD(0).screenRelativeHeight;
        // The fade width comes from level 0 and serves the other levels too. With size 2, first
        // height 0.5 and transition 0.1 it is 2 / 0.4 - 2 / 0.5 = 1.
        record.fadeDistance = worldSize / (first - transition) - worldSize / first;
    }
}

void LODGroupManager::UpdateLODGroupPosition(int index, const Vector3f& worldReferencePoint)
{
    if (index > 0 && index < int(m_Records.size()))
        m_Records[size_t(index)].worldReferencePoint = worldReferencePoint;
}

void LODGroupManager::RemoveLODGroup(LODGroup& group)
{
    const int index = group.GetLODGroupIndex();
    // A stale index could name another group's record, so the record must point back at this
    // group.
    if (index <= 0 || index >= int(m_Records.size()) || m_Records[size_t(index)].group != &group)
        return;
    const size_t last = m_Records.size() - 1;
    if (size_t(index) != last)
    {
        // With records 0 to 3, removing 1 copies record 3 into place 1 and its group's index goes
        // from 3 to 1, nodes included.
        m_Records[size_t(index)] = m_Records[last];
        m_Records[size_t(index)].group->SetLODGroupIndex(index);
    }
    m_Records.pop_back();
    group.SetLODGroupIndex(-1);
}

LODGroupManager* GetLODGroupManager()
{
    return g_LODGroupManager;
}

namespace
{
    void ApplyQualityToManager(float bias, int maximumLevel)
    {
        // The call stays installed after DestroyLODGroupManager, so it can arrive with no manager.
        if (g_LODGroupManager == nullptr)
            return;
        g_LODGroupManager->SetLODBias(bias);
        g_LODGroupManager->SetMaximumLODLevel(maximumLevel);
    }
}

void CreateLODGroupManager()
{
    if (g_LODGroupManager != nullptr)
        return;
    g_LODGroupManager = new LODGroupManager();
    SetLODQualityCall(&ApplyQualityToManager);
}

void DestroyLODGroupManager()
{
    delete g_LODGroupManager;
    g_LODGroupManager = nullptr;
}

// The caller's array needs a byte per record and at least one, since masks[0] is written
// regardless.
void ComputeLODMasks(const LODGroupManager& manager, const SceneCullingParameters& parameters, uint8_t* masks)
{
    const float extent = parameters.isOrthographic ? parameters.orthographicSize
                                                   : std::tan(parameters.fieldOfView * 0.5f * kDegreesToRadians);
    const float bias = manager.GetLODBias();
    const int finest = manager.GetMaximumLODLevel();
    const int count = manager.GetLODGroupCount();
    masks[0] = 0;
    // A bias of 0 (or below, or not a number) makes k endless: every group lies beyond its last level.
    if (!(bias > 0.0f))
    {
        // The max keeps the range empty, not reversed, should the count be 0.
        std::fill(masks + 1, masks + std::max(count, 1), uint8_t(0));
        return;
    }
    // With a 90 degree field of view the extent is 1, so bias 1 gives k = 2. A camera 3 units away
    // then counts as 6, past a level 0 distance of 4; bias 2 halves that to 3, which selects level
    // 0.
    const float k = 2.0f * extent / bias;
    for (int r = 1; r < count; ++r)
    {
        const LODGroupRecord& record = manager.GetRecord(r);
        uint8_t mask = 0;
        // The bit of level a in a byte: levels 8 and above have none.
        uint8_t bit = finest >= 0 && finest < 8 ? uint8_t(1u << finest) : uint8_t(0);
        // An orthographic view has no distance falloff, so k alone is compared and the camera
        // position is not used.
        float distance = k;
        bool inRange = true;
        if (!parameters.isOrthographic)
        {
            const float squared = k * k * SqrMagnitude(parameters.cameraPosition - record.worldReferencePoint);
            inRange = squared <= record.cullDistanceSqr;
            distance = std::sqrt(squared);
        }
        if (inRange)
        {
            // Starting at the finest allowed level skips the more detailed ones; a group with no
            // level from there on gets mask 0.
            for (int a = std::max(finest, 0); a < record.levelCount; ++a, bit = uint8_t(bit << 1))
            {
                if (!(distance < record.distances[a]))
                    continue;
                if (record.fadeDistance != 0.0f && record.fadeDistance > record.distances[a] - distance)
                    mask = uint8_t(bit | (bit << 1));
                else
                    mask = bit;
                break;
            }
        }
        masks[r] = mask;
    }
}
