#pragma once
// One compact record per registered LOD group (where it is, how far away each level stops being used,
// how wide its cross-fade band is), and the per-camera choice of levels: one byte per group with the bit
// of the level to draw, or the bits of two neighbouring levels while they cross-fade. Record 0 is
// reserved: it stands for no group and for disabled groups, and its mask is always 0.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

class LODGroup;
struct SceneCullingParameters;

struct LODGroupRecord
{
    static constexpr int kMaxLevels = 8;

    Vector3f worldReferencePoint;
    float cullDistanceSqr = 0.0f;
    float distances[kMaxLevels] = {};
    int levelCount = 0;
    // 0: no cross-fade.
    float fadeDistance = 0.0f;
    LODGroup* group = nullptr;
};

class LODGroupManager
{
public:
    LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // Appends a record for the group, gives the group its index and fills the record.
    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroup(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroupPosition(int index, const Vector3f& worldReferencePoint);
    // The last record takes the removed one's place and its group is told its new index.
    void RemoveLODGroup(LODGroup& group);

    int GetLODGroupCount() const { return int(m_Records.size()); }
    const LODGroupRecord& GetRecord(int index) const { return m_Records[size_t(index)]; }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

private:
    dynamic_array<LODGroupRecord> m_Records;
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
};

// The manager, made and freed by the class callbacks of LODGroup; null before.
LODGroupManager* GetLODGroupManager();
void CreateLODGroupManager();
void DestroyLODGroupManager();

// One selected-LOD mask per record for the camera the parameters describe (its position, field of view or
// orthographic size).
void ComputeLODMasks(const LODGroupManager& manager, const SceneCullingParameters& parameters, uint8_t* masks);
