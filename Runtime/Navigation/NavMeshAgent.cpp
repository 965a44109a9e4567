/*
 * Ties a game object to an agent in the navigation crowd: settings and destinations go in,
 * positions and velocities come back out to the transform. Enabling registers the component with
 * the manager and tries to place an agent; m_AgentHandle stays -1 while there is none, and the
 * methods that talk to the crowd check it. Parameter setters store their value and pass through
 * one routine that repairs the settings and sends them to the crowd. After the crowd has moved,
 * PostCrowdUpdate decides on stopping and replanning, and UpdateTransform writes the result to the
 * object. Changes made to the transform by others come in through OnTransformChanged and are sent
 * to the crowd.
 */
#include "Runtime/Navigation/NavMeshAgent.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    constexpr float kPi = 3.14159265358979323846f;
    // Lower limit for radius and height, before and after scaling, so neither reaches zero.
    constexpr float kMinimumSize = 1e-5f;
    // Marks that no target is held. It differs from 0, which a nearest polygon search gives when
    // it finds nothing; HasTarget rejects both.
    constexpr dtPolyRef kNoPolygon = dtPolyRef(-1);

    bool HasTarget(dtPolyRef polygon) { return polygon != 0 && polygon != kNoPolygon; }
}

NavMeshAgent::NavMeshAgent(MemoryLabel label)
    : Behaviour(label)
    , m_RequestedDestination(INFINITY, INFINITY, INFINITY)
    , m_AgentHandle(-1)
    , m_ManagerHandle(-1)
    , m_TargetPolygon(kNoPolygon)
{
    // Fills in the settings and state flags that the initializer list leaves out.
    Reset();
}

NavMeshAgent::~NavMeshAgent()
{
    // A component deleted without being disabled first still leaves the crowd and the list.
    RemoveAgent();
    // RemoveFromManager sets the handle to -1, so a component that was disabled first is not
    // unregistered a second time.
    if (m_ManagerHandle != -1)
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->UnregisterAgent(m_ManagerHandle);
}

// Restores the default settings and clears the destination and stopping flags. The handles and the
// target polygon are left alone, and nothing is sent to the crowd.
void NavMeshAgent::Reset()
{
    Behaviour::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    // Infinity means the yaw is unknown; UpdateRotation then reads it from the transform before
    // turning.
    m_CachedYaw = INFINITY;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_StateFlags = kUpdatePosition | kUpdateRotation;
}

void NavMeshAgent::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    // The message carries an integer, which OnTransformChanged reads as a mask of what changed.
    RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
        &MemberMessageHandler<NavMeshAgent, &NavMeshAgent::OnTransformChanged>, MessageIdentifier::kIntParameter);
}

CrowdManager* NavMeshAgent::GetCrowd()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetCrowdSystem() : nullptr;
}

void NavMeshAgent::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    UpdateActiveAgentParameters();
}

// Brings the settings into range after loading and before they are handed to the crowd. The tests
// are written as negated comparisons because every comparison with NaN is false, so NaN falls into
// the repair branch too.
void NavMeshAgent::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_AvoidancePriority = m_AvoidancePriority < 0 ? 0 : (m_AvoidancePriority > 99 ? 99 : m_AvoidancePriority);
    // Below 0, or not a number (a damaged file), becomes 0.
    if (!(m_Speed >= 0.0f))
        m_Speed = 0.0f;
    else if (m_Speed > 1e15f)
        m_Speed = 1e15f;
    // Not above 0 (NaN included) becomes 0.
    if (!(m_StoppingDistance > 0.0f))
        m_StoppingDistance = 0.0f;
    if (!(m_Acceleration > 0.0f))
        m_Acceleration = 0.0f;
    if (!(m_AngularSpeed > 0.0f))
        m_AngularSpeed = 0.0f;
    if (!(m_Height > kMinimumSize))
        m_Height = kMinimumSize;
    if (!(m_Radius > kMinimumSize))
        m_Radius = kMinimumSize;
}

void NavMeshAgent::GetScaleFactors(float& horizontal, float& vertical) const
{
    horizontal = 1.0f;
    vertical = 1.0f;
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f scale = transform->GetLossyScale();
    // The agent is a cylinder, so the larger horizontal scale counts, and mirrored axes count by
    // size: a scale of (2, 1, -3) gives 3 horizontally and 1 vertically.
    horizontal = std::fmax(std::fabs(scale.x), std::fabs(scale.z));
    vertical = std::fabs(scale.y);
}

// Translates the component's settings into the crowd's terms, with radius and height in world
// size. Dereferences no object itself, and without a transform the scale is 1.
void NavMeshAgent::FillAgentParams(CrowdAgentParams& params) const
{
    float h, v;
    GetScaleFactors(h, v);
    params.radius = std::fmax(m_Radius * h, kMinimumSize);
    params.height = std::fmax(m_Height * v, kMinimumSize);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // The crowd's scale runs the other way: an avoidance priority of 0 becomes 99, and the default
    // 50 becomes 49.
    params.priority = 99 - m_AvoidancePriority;
    params.updateFlags = (m_ObstacleAvoidanceType != 0 ? kCrowdObstacleAvoidance : 0) |
                         (m_AutoTraverseOffMeshLink ? kCrowdAutoTraverseOffMeshLink : 0) |
                         (m_AutoBraking ? kCrowdAutoBraking : 0);
    params.avoidanceQuality = static_cast<unsigned char>(m_ObstacleAvoidanceType);
    params.layerMask = m_WalkableMask;
}

// The world position of the point m_BaseOffset below the object's origin, in local space, so the
// object's scale and rotation apply to the offset. The crowd works with this point, not with the
// origin. Needs a game object with a transform.
Vector3f NavMeshAgent::GetFeetPosition() const
{
    const Transform& transform = *GetGameObject().GetTransformPtr();
    return transform.TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

// The common end of the parameter setters. The settings are repaired even when there is no agent,
// so they are already valid when CreateAgent sends them later.
void NavMeshAgent::UpdateActiveAgentParameters()
{
    CheckConsistency();
    CrowdManager* crowd = GetCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
        return;
    CrowdAgentParams params;
    FillAgentParams(params);
    crowd->UpdateAgentParameters(m_AgentHandle, params);
}

void NavMeshAgent::FitToBounds()
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    AABB bounds;
    if (gameObject != nullptr && GetGameObjectLocalBounds(*gameObject, bounds))
    {
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        SetRadius(std::fmax(c.x + e.x, c.z + e.z));
        // Twice the top, as the bounds are taken from the feet.
        SetHeight(2.0f * (c.y + e.y));
        SetBaseOffset(c.y + e.y);
    }
    else
    {
        // Without bounds the size falls back to the same values as Reset.
        SetRadius(0.5f);
        SetHeight(2.0f);
        SetBaseOffset(0.0f);
    }
}

// Places an agent at the object's feet. Each failure leaves the component without a crowd agent,
// with a warning when the mesh is absent or too far away.
void NavMeshAgent::CreateAgent()
{
    if (!IsWorldPlaying())
        return;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    CrowdManager* crowd = GetCrowd();
    if (manager == nullptr || crowd == nullptr || manager->GetNavMeshQuery() == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return;
    }
    if (GetGameObjectPtr() == nullptr || GetGameObject().GetTransformPtr() == nullptr)
        return;
    CrowdAgentParams params;
    FillAgentParams(params);
    const Vector3f feet = GetFeetPosition();
    // AddAgent is given the handle member itself, which the lines below use to reach the new
    // agent.
    if (!crowd->AddAgent(m_AgentHandle, &feet.x, params))
    {
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    const CrowdAgent* agent = crowd->GetAgent(m_AgentHandle);
    // Target and destination start at the agent's own place on the mesh, replacing any destination
    // from an earlier placement.
    m_TargetPolygon = agent->corridor.GetFirstPoly();
    const float* position = agent->corridor.GetPos();
    m_RequestedDestination = Vector3f(position[0], position[1], position[2]);
    m_CachedYaw = INFINITY;

    float costs[NavMeshLayers::kLayerCount];
    if (const NavMeshLayers* layers = GetNavMeshLayers())
    {
        // The agent gets its own copy of the project's layer costs, taken at this moment.
        for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
            costs[i] = layers->GetLayerCost(i);
        crowd->SetAgentLayerCosts(m_AgentHandle, costs, NavMeshLayers::kLayerCount);
    }
}

// Can be called repeatedly. The handle and target are cleared even when the crowd itself is
// already gone, so no stale handle is left behind.
void NavMeshAgent::RemoveAgent()
{
    if (m_AgentHandle == -1)
        return;
    if (CrowdManager* crowd = GetCrowd())
        crowd->RemoveAgent(m_AgentHandle);
    m_AgentHandle = -1;
    m_TargetPolygon = kNoPolygon;
}

void NavMeshAgent::ResyncWithCrowd()
{
    CrowdManager* crowd = GetCrowd();
    // The old target reference is dropped first, so a SetDestination below asks for a new path
    // instead of adjusting the old one.
    m_TargetPolygon = kNoPolygon;
    if (crowd == nullptr || !crowd->ResyncAgent(m_AgentHandle))
    {
        RemoveAgent();
        return;
    }
    // The stored destination is a position, not a polygon, so it can be looked up again on the
    // mesh now in use.
    if (m_AutoRepath && (m_StateFlags & kDestinationRequested))
        SetDestination(m_RequestedDestination);
}

void NavMeshAgent::AttachToCrowd()
{
    if (m_AgentHandle == -1)
        CreateAgent();
    else
        ResyncWithCrowd();
}

void NavMeshAgent::AddToManager()
{
    // Registration does not depend on placement: when CreateAgent fails, the component still holds
    // its manager handle, and AttachToCrowd can try again.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->RegisterAgent(*this, m_ManagerHandle);
    CreateAgent();
}

void NavMeshAgent::RemoveFromManager()
{
    // Leaves the crowd first, then the manager's list, the reverse of AddToManager.
    RemoveAgent();
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UnregisterAgent(m_ManagerHandle);
    m_ManagerHandle = -1;
}

// Finds the mesh polygon nearest to the target and gives it to the crowd. True means that the
// request was accepted, not that a path has been found.
bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    CrowdManager* crowd = GetCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
    {
        ErrorStringObject("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.",
                          GetInstanceID());
        return false;
    }
    // Stored before the lookup, so even a request that fails below is remembered and can be
    // retried by RepathIfNeeded when automatic repathing is on.
    m_RequestedDestination = target;
    m_StateFlags |= kDestinationRequested;

    dtNavMeshQuery* query = crowd->GetNavMeshQuery();
    dtPolyRef polygon = 0;
    float nearest[3];
    // The search uses the agent's own filter, so a polygon it may not walk on is never chosen. A
    // successful search can still find nothing, hence the separate test for 0.
    if (query == nullptr ||
        dtStatusFailed(query->findNearestPoly(&target.x, crowd->GetQueryExtents(), crowd->GetAgentFilter(m_AgentHandle),
                                              &polygon, nearest)) ||
        polygon == 0)
        return false;

    bool accepted;
    // A new path is requested only when the target polygon changes or the present path is stale. A
    // target moving within one polygon just shifts the end point, which keeps the corridor.
    if (!HasTarget(m_TargetPolygon) || polygon != m_TargetPolygon || IsPathStale())
        accepted = crowd->RequestMoveTarget(m_AgentHandle, polygon, nearest);
    else
        accepted = crowd->AdjustMoveTarget(m_AgentHandle, m_TargetPolygon, nearest);
    if (!accepted)
        return false;
    // Recorded only on acceptance; after a refusal the member still names the previous target.
    m_TargetPolygon = polygon;
    return true;
}

float NavMeshAgent::GetRemainingDistance() const
{
    const CrowdManager* crowd = GetCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
    {
        ErrorStringObject(
            "\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.",
            GetInstanceID());
        // Infinity fails any stopping distance test, so a caller does not mistake a missing agent
        // for one that has arrived.
        return INFINITY;
    }
    return crowd->GetRemainingDistance(m_AgentHandle);
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = offset;
    CrowdManager* crowd = GetCrowd();
    // The object is moved only while the crowd drives its position; otherwise the new offset is
    // just stored.
    if (m_AgentHandle == -1 || crowd == nullptr || !(m_StateFlags & kUpdatePosition))
        return;
    // The crowd agent stays where it is and the object shifts, so that its feet point under the
    // new offset meets the agent.
    const float* position = crowd->GetAgent(m_AgentHandle)->position;
    GetGameObject().GetTransformPtr()->MovePointOnto(Vector3f(position[0], position[1], position[2]),
                                                     Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

void NavMeshAgent::SetUpdatePosition(bool update)
{
    const bool wasOn = (m_StateFlags & kUpdatePosition) != 0;
    m_StateFlags = update ? (m_StateFlags | kUpdatePosition) : (m_StateFlags & ~kUpdatePosition);
    CrowdManager* crowd = GetCrowd();
    // While updates were off, object and agent may have drifted apart. The agent is brought to the
    // object here; otherwise the next UpdateTransform would pull the object to the agent. Turning
    // it on when already on does nothing.
    if (update && !wasOn && m_AgentHandle != -1 && crowd != nullptr)
    {
        const Vector3f feet = GetFeetPosition();
        crowd->SetAgentPosition(m_AgentHandle, &feet.x);
    }
}

void NavMeshAgent::SetUpdateRotation(bool update)
{
    m_StateFlags = update ? (m_StateFlags | kUpdateRotation) : (m_StateFlags & ~kUpdateRotation);
}

void NavMeshAgent::SetRadius(float radius)
{
    // Out-of-range values are accepted and repaired by the call below: a radius of -1 ends up as
    // 1e-5.
    m_Radius = radius;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetHeight(float height)
{
    m_Height = height;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetSpeed(float speed)
{
    m_Speed = speed;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAcceleration(float acceleration)
{
    m_Acceleration = acceleration;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAvoidancePriority(int priority)
{
    // Clamped to 0 to 99 by the call below, so 150 is stored as 99.
    m_AvoidancePriority = priority;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetObstacleAvoidanceType(int type)
{
    m_ObstacleAvoidanceType = type;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetWalkableMask(uint32_t mask)
{
    m_WalkableMask = mask;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoTraverseOffMeshLink(bool on)
{
    m_AutoTraverseOffMeshLink = on;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoBraking(bool on)
{
    m_AutoBraking = on;
    UpdateActiveAgentParameters();
}

// Takes over transform changes made from outside. UpdateTransform mutes this handler while it
// announces the agent's own move.
void NavMeshAgent::OnTransformChanged(MessageData& data)
{
    CrowdManager* crowd = GetCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
        return;
    const uint32_t mask = uint32_t(data.data);
    if (mask & kTransformChangePosition)
    {
        const Vector3f feet = GetFeetPosition();
        crowd->SetAgentPosition(m_AgentHandle, &feet.x);
    }
    // Forgets the cached yaw, so the next turn starts from the rotation just set instead of
    // overwriting it with the old one.
    if (mask & kTransformChangeRotation)
        m_CachedYaw = INFINITY;
    // World radius and height depend on the scale, so they are worked out again.
    if (mask & kTransformChangeScale)
        UpdateActiveAgentParameters();
}

dtPolyRef NavMeshAgent::GetTraversalLinkRef() const
{
    const CrowdManager* crowd = GetCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
        return 0;
    // Also 0 without an agent, so 0 covers both cases for the caller.
    return crowd->GetAgentTraversal(m_AgentHandle)->linkRef;
}

void NavMeshAgent::SetTraversalLinkRef(dtPolyRef linkRef)
{
    if (CrowdManager* crowd = GetCrowd(); m_AgentHandle != -1 && crowd != nullptr)
        crowd->SetTraversalLinkRef(m_AgentHandle, linkRef);
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    const CrowdManager* crowd = GetCrowd();
    return m_AgentHandle != -1 && crowd != nullptr && crowd->GetAgent(m_AgentHandle)->state == kCrowdAgentOffMesh;
}

bool NavMeshAgent::IsPathValid() const
{
    const CrowdManager* crowd = GetCrowd();
    return m_AgentHandle != -1 && crowd != nullptr && crowd->GetAgent(m_AgentHandle)->corridor.IsValid();
}

bool NavMeshAgent::IsPathPartial() const
{
    const CrowdManager* crowd = GetCrowd();
    return m_AgentHandle != -1 && crowd != nullptr && crowd->GetAgent(m_AgentHandle)->corridor.IsPartial();
}

bool NavMeshAgent::IsPathStale() const
{
    const CrowdManager* crowd = GetCrowd();
    return m_AgentHandle != -1 && crowd != nullptr && crowd->GetAgent(m_AgentHandle)->corridor.IsStale();
}

bool NavMeshAgent::HasPath() const
{
    const CrowdManager* crowd = GetCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr || !HasTarget(m_TargetPolygon))
        return false;
    const CrowdAgent& agent = *crowd->GetAgent(m_AgentHandle);
    // On a link or waiting for one the agent counts as having a path whatever its corner count; in
    // the moving state it needs at least one corner.
    if (agent.state == kCrowdAgentOffMesh || agent.state == kCrowdAgentWaitingForOffMesh)
        return true;
    return agent.state == kCrowdAgentMoving && agent.cornerCount > 0;
}

// The frame steps.

void NavMeshAgent::PostCrowdUpdate()
{
    if (m_AgentHandle == -1)
        return;
    // Measured once, so the stopping and replanning steps judge the same distance.
    const float remaining = GetRemainingDistance();
    UpdateStopping(remaining);
    if (m_AutoRepath && (m_StateFlags & kDestinationRequested))
        RepathIfNeeded(remaining);
}

void NavMeshAgent::UpdateStopping(float remainingDistance)
{
    CrowdManager* crowd = GetCrowd();
    // The comparison is strict, so a stopping distance of 0 never halts the agent on a remaining
    // distance of 0 or more. With 2.0, it halts at 1.9 and resumes once the distance is 2.0 again.
    if (remainingDistance < m_StoppingDistance && HasPath())
    {
        m_StateFlags |= kWithinStoppingDistance;
        crowd->StopAgent(m_AgentHandle);
    }
    else
    {
        m_StateFlags &= ~kWithinStoppingDistance;
        crowd->ResumeAgent(m_AgentHandle);
    }
}

void NavMeshAgent::RepathIfNeeded(float remainingDistance)
{
    const CrowdAgent& agent = *GetCrowd()->GetAgent(m_AgentHandle);
    // Replans at once when the corridor is invalid. A partial path that has gone stale is first
    // walked to its end: with a radius of 0.5 it is replanned at 0.4 remaining but kept at 3.
    // Agents on a link are not disturbed for the second reason.
    const bool replan = !IsPathValid() ||
                        (!IsOnOffMeshLink() && IsPathPartial() && IsPathStale() && remainingDistance <= agent.radius);
    if (!replan)
        return;
    // Without a held target, SetDestination must request a new path rather than adjust the
    // existing one.
    m_TargetPolygon = kNoPolygon;
    SetDestination(m_RequestedDestination);
}

void NavMeshAgent::UpdateTransform(float deltaTime)
{
    CrowdManager* crowd = GetCrowd();
    if (m_AgentHandle == -1 || crowd == nullptr)
        return;
    Transform& transform = *GetGameObject().GetTransformPtr();
    uint32_t mask = 0;
    if (m_StateFlags & kUpdatePosition)
    {
        const float* position = crowd->GetAgent(m_AgentHandle)->position;
        // Set silently, so that position and rotation are announced together by one message below.
        // The object is placed so that its feet point, not its origin, lands on the agent.
        transform.SetPositionSilently(transform.GetPositionForPointOnto(Vector3f(position[0], position[1], position[2]),
                                                                        Vector3f(0.0f, -m_BaseOffset, 0.0f)));
        mask |= kTransformChangePosition;
    }
    if (m_StateFlags & kUpdateRotation)
    {
        UpdateRotation(transform, deltaTime);
        mask |= kTransformChangeRotation;
    }
    if (mask == 0)
        return;
    // The other components see the move; this agent does not react to its own.
    MessageHandlerTable& table = GetMessageHandler();
    const int messageID = Messages::kOnTransformChanged.messageID;
    // The switch belongs to the class, not to this instance, so its former value is kept and must
    // be put back after sending. Left on, the handler would feed the position back to the crowd
    // and discard the cached yaw after each turn.
    const bool supported = table.HasMessageCallback(kClassID, messageID);
    table.SetMessageSupported(kClassID, messageID, false);
    transform.SendTransformChanged(mask);
    table.SetMessageSupported(kClassID, messageID, supported);
}

// Turns the object toward its horizontal velocity, slowing down as it nears the heading. Angles
// are in radians, with 0 along +Z.
void NavMeshAgent::UpdateRotation(Transform& transform, float deltaTime)
{
    if (std::isinf(m_CachedYaw))
        m_CachedYaw = QuaternionToEuler(transform.GetRotation()).y;
    const float* v = GetCrowd()->GetAgent(m_AgentHandle)->velocity;
    const float s2 = v[0] * v[0] + v[2] * v[2];
    // Below a speed of about 0.03 the direction is not meaningful, so the heading is held.
    if (s2 > 0.001f)
    {
        const float twoPi = 2.0f * kPi;
        const float target = std::atan2(v[0], v[2]);
        float delta = target - m_CachedYaw;
        // Wraps the difference to the shorter way round. From yaw 3.0 to target -3.0 it is -6.0,
        // which becomes 0.283, a small positive turn instead of nearly a full circle back.
        delta = delta - std::floor(delta / twoPi) * twoPi;
        if (delta > kPi)
            delta -= twoPi;
        const float magnitude = std::fabs(delta);
        // The rate grows with the angle left and with speed, up to m_AngularSpeed, converted from
        // degrees. With 0.283 left at speed 3.5 it is about 1.27 per second, under the limit of
        // 2.09 for 120 degrees.
        const float rate = std::fmin(magnitude * (std::sqrt(s2) + 1.0f), m_AngularSpeed / 360.0f * twoPi);
        // Limited to the angle left, so a long frame cannot overshoot the heading.
        const float step = std::fmin(rate * deltaTime, magnitude);
        m_CachedYaw += delta < 0.0f ? -step : step;
    }
    // A rotation about the Y axis alone, so any pitch or roll on the object is replaced. This runs
    // even when the agent stands still.
    transform.SetRotationSilently(Quaternionf(0.0f, std::sin(m_CachedYaw * 0.5f), 0.0f, std::cos(m_CachedYaw * 0.5f)));
}

template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // A remap pass deals only with object references, and none of these fields is one.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Acceleration, "m_Acceleration");
        transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
        transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
        transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
        transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
        transfer.Transfer(m_AutoBraking, "m_AutoBraking");
        transfer.Transfer(m_AutoRepath, "m_AutoRepath");
        // The three bools above end off a word boundary, so the stream is realigned before the
        // floats. Handles, state flags and the destination are not transferred: they exist only at
        // run time.
        transfer.Align();
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_BaseOffset, "m_BaseOffset");
        transfer.Transfer(m_WalkableMask, "m_WalkableMask");
        transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(NavMeshAgent, "NavMeshAgent")
