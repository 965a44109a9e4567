/*
 * Presents a component either to the crowd as a moving cylinder or to the carving registry as a
 * shape to cut out. Separate handles record membership of the manager's list, the crowd and the
 * registry, each -1 when not a member. Transform messages are written to the crowd at once, while
 * for carving they only collect in m_ChangeFlags. NeedsCarveUpdate then weighs the change against
 * the last snapshot, and SnapshotCarveState takes a new one and clears the flags.
 */
#include "Runtime/Navigation/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Navigation/CarvingRegistry.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Lower bound that keeps radius and height above zero.
    constexpr float kMinimumSize = 0.00001f;

    // Stricter than asking for the crowd alone: it also requires a navigation query.
    CrowdManager* CrowdWithQuery()
    {
        NavMeshManager* manager = GetNavMeshManagerPtr();
        if (manager == nullptr || manager->GetNavMeshQuery() == nullptr)
            return nullptr;
        return manager->GetCrowdSystem();
    }
}

NavMeshObstacle::NavMeshObstacle(MemoryLabel label)
    : Behaviour(label)
    , m_ManagerHandle(-1)
    , m_ObstacleHandle(-1)
    , m_Velocity(0, 0, 0)
    , m_CarvePosition(0, 0, 0)
    , m_CarveScale(0, 0, 0)
    , m_CarveExtent(0)
    , m_ChangeFlags(kCarveNow)
    , m_CarvingHandle(-1)
{
    // Sets the editable settings only; the handles and carve state come from the initialiser list,
    // and a later Reset leaves them alone.
    Reset();
}

NavMeshObstacle::~NavMeshObstacle()
{
    // Deleted without being disabled first: out of the crowd, the list and the registry still.
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
    {
        if (m_ManagerHandle != -1)
            manager->UnregisterObstacle(m_ManagerHandle);
        if (m_CarvingHandle != -1 && manager->GetCarvingRegistry() != nullptr)
            manager->GetCarvingRegistry()->RemoveObstacle(m_CarvingHandle);
    }
}

void NavMeshObstacle::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
        &MemberMessageHandler<NavMeshObstacle, &NavMeshObstacle::OnTransformChanged>, MessageIdentifier::kIntParameter);
    RegisterMessageHandler(kClassID, Messages::kOnDidVelocityChange,
        &MemberMessageHandler<NavMeshObstacle, &NavMeshObstacle::OnDidVelocityChange>,
        Messages::kOnDidVelocityChange.parameterClassID);
}

void NavMeshObstacle::Reset()
{
    Behaviour::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_MoveThreshold = 0.0f;
    m_Carve = false;
}

void NavMeshObstacle::ResetToContextDefaults()
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    AABB bounds;
    if (gameObject != nullptr && GetGameObjectLocalBounds(*gameObject, bounds))
    {
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        // Measured from the object's origin, not from the centre of the bounds: a centre x of 0.5
        // with an extent of 1 gives 1.5. The setters also raise a flat or negative result to the
        // minimum.
        SetRadius(std::fmax(c.x + e.x, c.z + e.z));
        SetHeight((c.y + e.y) * 2.0f);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
    }
}

void NavMeshObstacle::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_Radius = std::max(m_Radius, kMinimumSize);
    m_Height = std::max(m_Height, kMinimumSize);
    m_MoveThreshold = std::max(m_MoveThreshold, 0.0f);
}

// The crowd shape is round, so the larger horizontal scale decides the radius, and absolute values
// keep mirrored objects positive. Radius 0.5 and height 2 under scale (2, 3, -4) give 2 and 6.
// Without a transform the scale counts as 1.
void NavMeshObstacle::GetScaledShape(float& radius, float& height) const
{
    Vector3f scale(1, 1, 1);
    if (Nerra::GameObject* gameObject = GetGameObjectPtr(); gameObject != nullptr && gameObject->GetTransformPtr())
        scale = gameObject->GetTransformPtr()->GetLossyScale();
    radius = m_Radius * std::fmax(std::fabs(scale.x), std::fabs(scale.z));
    height = m_Height * std::fabs(scale.y);
}

void NavMeshObstacle::WriteCrowdShape()
{
    CrowdManager* crowd = GetNavMeshManagerPtr() ? GetNavMeshManagerPtr()->GetCrowdSystem() : nullptr;
    // Outside the crowd there is nothing to write; AddToCrowd sends the shape when the obstacle
    // joins.
    if (m_ObstacleHandle == -1 || crowd == nullptr)
        return;
    float radius, height;
    GetScaledShape(radius, height);
    crowd->SetObstacleShape(m_ObstacleHandle, radius, height);
}

void NavMeshObstacle::WriteCrowdPosition()
{
    CrowdManager* crowd = GetNavMeshManagerPtr() ? GetNavMeshManagerPtr()->GetCrowdSystem() : nullptr;
    if (m_ObstacleHandle == -1 || crowd == nullptr)
        return;
    // Uses the transform unchecked: an obstacle gets its crowd handle only after AddToCrowd has
    // found one.
    const Vector3f position = GetGameObject().GetTransformPtr()->GetPosition();
    crowd->SetObstaclePosition(m_ObstacleHandle, &position.x);
}

void NavMeshObstacle::SetRadius(float radius)
{
    m_Radius = std::max(radius, kMinimumSize);
    WriteCrowdShape();
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Height = std::max(height, kMinimumSize);
    WriteCrowdShape();
}

void NavMeshObstacle::SetCarving(bool carve)
{
    m_Carve = carve;
    // While unregistered only the setting is stored; AddToManager acts on it later.
    if (m_ManagerHandle != -1)
        UpdateCarveRegistration();
}

void NavMeshObstacle::AddToCrowd()
{
    if (!IsWorldPlaying() || m_ObstacleHandle != -1)
        return;
    CrowdManager* crowd = CrowdWithQuery();
    if (crowd == nullptr || GetGameObjectPtr() == nullptr || GetGameObject().GetTransformPtr() == nullptr)
        return;
    // Fills in the handle, which both writers below need; without it they would return at once and
    // the obstacle would keep no position or shape.
    if (!crowd->AddObstacle(m_ObstacleHandle))
        return;
    WriteCrowdPosition();
    WriteCrowdShape();
}

void NavMeshObstacle::RemoveFromCrowd()
{
    if (m_ObstacleHandle == -1)
        return;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager != nullptr && manager->GetCrowdSystem() != nullptr)
        manager->GetCrowdSystem()->RemoveObstacle(m_ObstacleHandle);
    // Cleared even when the crowd is already gone, so that the obstacle can join a later one.
    m_ObstacleHandle = -1;
}

void NavMeshObstacle::UpdateCarveRegistration()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    CarvingRegistry* registry = manager != nullptr ? manager->GetCarvingRegistry() : nullptr;
    if (registry == nullptr)
        return;
    // Acts only when the setting and the registration disagree, so repeated calls neither add nor
    // remove twice.
    if (m_Carve && m_CarvingHandle == -1)
    {
        registry->AddObstacle(*this, m_CarvingHandle);
        RemoveFromCrowd();
    }
    else if (!m_Carve && m_CarvingHandle != -1)
    {
        registry->RemoveObstacle(m_CarvingHandle);
        // Does nothing outside play mode or without a query, so the obstacle may end up in neither
        // system.
        AddToCrowd();
    }
    // Set even when nothing was switched, so the next check asks for a carve whatever the
    // threshold.
    m_ChangeFlags |= kCarveNow;
}

void NavMeshObstacle::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->RegisterObstacle(*this, m_ManagerHandle);
    // A carving obstacle is not also a crowd obstacle.
    if (!m_Carve)
        AddToCrowd();
    UpdateCarveRegistration();
}

void NavMeshObstacle::RemoveFromManager()
{
    RemoveFromCrowd();
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    manager->UnregisterObstacle(m_ManagerHandle);
    if (m_CarvingHandle != -1 && manager->GetCarvingRegistry() != nullptr)
        manager->GetCarvingRegistry()->RemoveObstacle(m_CarvingHandle);
}

void NavMeshObstacle::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    // Loading may have changed m_Carve, so a registered obstacle is matched to it again.
    if (m_ManagerHandle != -1)
        UpdateCarveRegistration();
    if (m_ObstacleHandle != -1)
    {
        WriteCrowdPosition();
        WriteCrowdShape();
    }
}

void NavMeshObstacle::OnTransformChanged(MessageData& data)
{
    const uint32_t mask = uint32_t(data.data);
    // Recorded for obstacles outside the crowd too, since carving ones depend on these flags.
    if (mask & kTransformChangePosition)
        m_ChangeFlags |= kMoved;
    if (mask & kTransformChangeRotation)
        m_ChangeFlags |= kRotated;
    if (mask & kTransformChangeScale)
        m_ChangeFlags |= kScaled;
    if (m_ObstacleHandle == -1)
        return;
    if (mask & kTransformChangePosition)
        WriteCrowdPosition();
    // Rotation has no crowd write: the shape sent there is only a radius and a height.
    if (mask & kTransformChangeScale)
        WriteCrowdShape();
}

void NavMeshObstacle::OnDidVelocityChange(MessageData& data)
{
    // The message carries a pointer to a Vector3f, copied here. It is kept even while the obstacle
    // is outside the crowd.
    m_Velocity = *reinterpret_cast<const Vector3f*>(data.data);
    CrowdManager* crowd = GetNavMeshManagerPtr() ? GetNavMeshManagerPtr()->GetCrowdSystem() : nullptr;
    if (m_ObstacleHandle != -1 && crowd != nullptr)
        crowd->SetObstacleVelocity(m_ObstacleHandle, &m_Velocity.x);
}

void NavMeshObstacle::GetCarveShape(Matrix4x4f& shape, Vector3f& extents) const
{
    const Transform& transform = *GetGameObject().GetTransformPtr();
    transform.GetLocalToWorldMatrix(shape);
    AABB bounds;
    // The extents stay in local space, as the matrix carries them to the world. The component's
    // own size is used only when the object has no bounds.
    if (GetGameObjectLocalBounds(GetGameObject(), bounds))
        extents = bounds.m_Extent;
    else
        extents = Vector3f(m_Radius, m_Height, m_Radius);
}

void NavMeshObstacle::SnapshotCarveState(CarveRecord& record)
{
    GetCarveShape(record.shape, record.extents);
    const Transform& transform = *GetGameObject().GetTransformPtr();
    m_CarvePosition = transform.GetPosition();
    m_CarveRotation = transform.GetRotation();
    m_CarveScale = transform.GetLossyScale();
    // Squared length, to match the squared comparisons in NeedsCarveUpdate: extents (1, 2, 2)
    // store 9.
    m_CarveExtent = SqrMagnitude(record.extents);
    m_ChangeFlags = 0;
}

// Compares squared distances with the squared threshold and needs to exceed it. At a threshold of
// 0.5 the limit is 0.25, so a move of 0.4, squared 0.16, is not enough. At 0 any real change
// counts, but a message without a net change does not.
bool NavMeshObstacle::NeedsCarveUpdate() const
{
    if (m_ChangeFlags == 0)
        return false;
    if (m_ChangeFlags & kCarveNow)
        return true;
    const Transform& transform = *GetGameObject().GetTransformPtr();
    const float t2 = m_MoveThreshold * m_MoveThreshold;
    if ((m_ChangeFlags & kMoved) && SqrMagnitude(transform.GetPosition() - m_CarvePosition) > t2)
        return true;
    if (m_ChangeFlags & kRotated)
    {
        // The absolute value treats a quaternion and its negative as the same rotation, and the
        // cap at 1 keeps rounding from pushing acos into NaN.
        const float angle = 2.0f * std::acos(std::fmin(std::fabs(Dot(transform.GetRotation(), m_CarveRotation)), 1.0f));
        // Angle times size estimates how far the outer parts swing: an angle of 0.1, stored extent
        // 9 and scale (1, 1, 1) give 0.01 * 9 * 3 = 0.27, which passes a limit of 0.25.
        if (angle * angle * m_CarveExtent * SqrMagnitude(m_CarveScale) > t2)
            return true;
    }
    // Weighted by size as well: stored extent 9 and a scale change of 0.1 on one axis give 0.09.
    if ((m_ChangeFlags & kScaled) && m_CarveExtent * SqrMagnitude(transform.GetLossyScale() - m_CarveScale) > t2)
        return true;
    // The flags stay set and the snapshot stays old, so small changes add up until one check
    // passes the threshold.
    return false;
}

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // A pass that only remaps object references skips these plain values.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
        transfer.Transfer(m_Carve, "m_Carve");
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(NavMeshObstacle, "NavMeshObstacle")
