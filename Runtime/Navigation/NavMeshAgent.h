/*
 * Declares the settings, the state and the frame steps of one crowd agent. It keeps two separate
 * handles, one for the manager's list and one for the crowd, so an agent can stay registered while
 * there is no crowd to walk in. The manager drives it from outside: it attaches agents after a
 * mesh load or a carve, removes them on unload, and after a crowd step runs PostCrowdUpdate over
 * its whole list and then UpdateTransform over the whole list.
 */
#pragma once
// The component that walks its game object over the navigation mesh as one agent of the crowd, and writes
// the crowd's position and a smoothed heading back to its transform each frame.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Navigation/CrowdManager.h"

struct MessageData;
class Transform;

class NavMeshAgent : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::NavMeshAgent;

    // Values are single bits, to be combined and tested with masks: position and rotation updates
    // with a requested destination give 1 + 2 + 32 = 35.
    enum StateFlags
    {
        kUpdatePosition = 1 << 0,
        kUpdateRotation = 1 << 1,
        kWithinStoppingDistance = 1 << 2,
        kDestinationRequested = 1 << 5,
    };

    explicit NavMeshAgent(MemoryLabel label);
    ~NavMeshAgent() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetToContextDefaults() override { FitToBounds(); }
    void AddToManager() override;
    void RemoveFromManager() override;

    bool SetDestination(const Vector3f& target);
    float GetRemainingDistance() const;
    void SetBaseOffset(float offset);
    void SetUpdatePosition(bool update);
    void SetUpdateRotation(bool update);
    void UpdateActiveAgentParameters();
    // The manager calls this after a mesh load and again after a carve that changed something, so
    // it is also reached by agents that are already in the crowd.
    void AttachToCrowd();
    void FitToBounds();

    // The frame steps after the crowd update.
    void PostCrowdUpdate();
    // The manager leaves this out on a frame whose delta time is exactly zero.
    void UpdateTransform(float deltaTime);

    // The manager reads 0 as "on no link" and then keeps no record of the agent for that frame.
    dtPolyRef GetTraversalLinkRef() const;
    // Given a freshly looked-up reference after carving and link updates, because the one read
    // before them may no longer name the same connection.
    void SetTraversalLinkRef(dtPolyRef linkRef);

    bool IsOnOffMeshLink() const;
    bool IsPathValid() const;
    bool IsPathPartial() const;
    bool IsPathStale() const;
    bool HasPath() const;

    // Setters that send the changed block to the crowd.
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetSpeed(float speed);
    void SetAcceleration(float acceleration);
    // The value is stored before the check runs, so CheckConsistency sees the new value.
    void SetAngularSpeed(float angularSpeed) { m_AngularSpeed = angularSpeed; CheckConsistency(); }
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; CheckConsistency(); }
    void SetAvoidancePriority(int priority);
    void SetObstacleAvoidanceType(int type);
    void SetWalkableMask(uint32_t mask);
    void SetAutoTraverseOffMeshLink(bool on);
    void SetAutoBraking(bool on);
    void SetAutoRepath(bool on) { m_AutoRepath = on; }

    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetBaseOffset() const { return m_BaseOffset; }
    float GetSpeed() const { return m_Speed; }
    float GetAcceleration() const { return m_Acceleration; }
    float GetAngularSpeed() const { return m_AngularSpeed; }
    float GetStoppingDistance() const { return m_StoppingDistance; }
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    bool GetAutoRepath() const { return m_AutoRepath; }
    // Returns the raw bits; test them with a mask such as kWithinStoppingDistance.
    uint8_t GetStateFlags() const { return m_StateFlags; }
    const Vector3f& GetRequestedDestination() const { return m_RequestedDestination; }
    float GetCachedYaw() const { return m_CachedYaw; }
    int GetCrowdHandle() const { return m_AgentHandle; }
    int GetManagerHandle() const { return m_ManagerHandle; }
    dtPolyRef GetTargetPolygon() const { return m_TargetPolygon; }
    void FillAgentParams(CrowdAgentParams& params) const;
    // Kept by the manager's list.
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    // Leaves the crowd; stays registered.
    void RemoveAgent();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // Class callbacks: the transform-changed handler.
    static void InitializeClass();
    static void CleanupClass() {}

private:
    void CreateAgent();
    void ResyncWithCrowd();
    void UpdateStopping(float remainingDistance);
    void RepathIfNeeded(float remainingDistance);
    void UpdateRotation(Transform& transform, float deltaTime);
    void OnTransformChanged(MessageData& data);
    Vector3f GetFeetPosition() const;
    void GetScaleFactors(float& horizontal, float& vertical) const;
    static CrowdManager* GetCrowd();

    Vector3f m_RequestedDestination;
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_CachedYaw;
    float m_Acceleration;
    float m_StoppingDistance;
    int m_AgentHandle;
    // Index of this agent in the manager's list, -1 while unregistered. It can change while the
    // agent stays registered: when another agent leaves, the last one is moved into the gap and
    // told its new index, so do not keep copies of it.
    int m_ManagerHandle;
    dtPolyRef m_TargetPolygon;
    int m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    // Eight bits wide, so a new StateFlags value has to stay below 1 << 8.
    uint8_t m_StateFlags;
};
