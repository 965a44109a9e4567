#pragma once
// A moving cylinder that crowd agents avoid, kept in step with its transform and its rigid body's velocity;
// with carving on it registers with the mesh's carving registry instead.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct CarveRecord;
struct MessageData;
class Matrix4x4f;

class NavMeshObstacle : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::NavMeshObstacle;

    enum ChangeFlags
    {
        kMoved = 1 << 0,
        kRotated = 1 << 1,
        kScaled = 1 << 2,
        kCarveNow = 1 << 3,
    };

    explicit NavMeshObstacle(MemoryLabel label);
    ~NavMeshObstacle() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetToContextDefaults() override;
    uint32_t GetSupportedMessages() override { return Nerra::kHasDidVelocityChange; }
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetRadius(float radius);
    void SetHeight(float height);
    void SetMoveThreshold(float threshold) { m_MoveThreshold = threshold; CheckConsistency(); }
    // Switches carving and updates the registration at once.
    void SetCarving(bool carve);

    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetMoveThreshold() const { return m_MoveThreshold; }
    bool GetCarving() const { return m_Carve; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetCrowdHandle() const { return m_ObstacleHandle; }
    int GetManagerHandle() const { return m_ManagerHandle; }
    int GetCarvingHandle() const { return m_CarvingHandle; }
    int GetChangeFlags() const { return m_ChangeFlags; }
    // Kept by the manager's list and the carving registry.
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    void SetCarvingHandle(int handle) { m_CarvingHandle = handle; }

    // The radius and height the crowd takes: scaled by the transform's world scale.
    void GetScaledShape(float& radius, float& height) const;
    // Takes a crowd obstacle (only while playing with a crowd query) and writes its position and shape.
    void AddToCrowd();
    void RemoveFromCrowd();
    void SetDirty() { m_ChangeFlags |= kCarveNow; }

    // For the carving registry.
    void GetCarveShape(Matrix4x4f& shape, Vector3f& extents) const;
    void SnapshotCarveState(CarveRecord& record);
    bool NeedsCarveUpdate() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // Class callbacks: the transform-changed and velocity handlers.
    static void InitializeClass();
    static void CleanupClass() {}

private:
    void UpdateCarveRegistration();
    void WriteCrowdShape();
    void WriteCrowdPosition();
    void OnTransformChanged(MessageData& data);
    void OnDidVelocityChange(MessageData& data);

    int m_ManagerHandle;
    int m_ObstacleHandle;
    float m_Radius;
    float m_Height;
    Vector3f m_Velocity;
    float m_MoveThreshold;
    Vector3f m_CarvePosition;
    Quaternionf m_CarveRotation;
    Vector3f m_CarveScale;
    float m_CarveExtent;
    int m_ChangeFlags;
    int m_CarvingHandle;
    bool m_Carve;
};
