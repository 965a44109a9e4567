/*
 * Keeps a kit capsule in step with a stored center and length and with the transform's pose and
 * scale. The height comes from GetGlobalLength, and the pose from GetShapePose, which serves both
 * a shape inside a body and a static actor. The setters store their value first and touch the kit
 * only when a shape exists, so they also work before Create.
 */
#include "Runtime/Physics/RaycastCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(RaycastCollider, "RaycastCollider")

namespace
{
    // A half turn about X: the capsule's axis, its local Y, along the transform's -Y.
    const Quaternionf kDownTurn(1, 0, 0, -4.371139e-08f);
}

void RaycastCollider::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
        &MemberMessageHandler<Collider, &Collider::OnTransformChangedMessage>, MessageIdentifier::kIntParameter);
}

void RaycastCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Length = 1;
}

void RaycastCollider::ResetToContextDefaults()
{
    Collider::ResetToContextDefaults();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetGameObjectLocalBounds(GetGameObject(), bounds))
    {
        // The extent is half the box height, so a segment of that length from the box center ends
        // at its bottom: center y 1 and extent 1 reach from 1 down to 0.
        SetLength(bounds.m_Extent.y);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetLength(1);
        SetCenter(Vector3f(0, 0, 0));
    }
}

void RaycastCollider::AwakeAfterLoad(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        // Loading writes the fields directly, so an existing shape must be given them again. The
        // length goes first because the pose that SetCenter refreshes depends on m_Length.
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Collider::AwakeAfterLoad(awakeMode);
}

float RaycastCollider::GetGlobalLength() const
{
    // The absolute value covers mirrored scales and the floor keeps the height above zero: length
    // 2 at scale -0.5 gives 1, at scale 0 it gives 1e-5.
    return std::max(1e-5f, std::fabs(m_Length * GetTransform().GetLossyScale().y));
}

void RaycastCollider::GetShapePose(Vector3f& origin, Quaternionf& orientation) const
{
    const Transform& transform = GetTransform();
    // A capsule is placed by its middle, so the point lies half a length below the center: center
    // (0,0,0) and length 2 give local (0,-1,0). TransformPoint then applies the scale.
    origin = transform.TransformPoint(Vector3f(m_Center.x, m_Center.y - 0.5f * m_Length, m_Center.z));
    orientation = transform.GetRotation() * kDownTurn;
}

Matrix4x4f RaycastCollider::GetShapeMatrix() const
{
    Vector3f origin;
    Quaternionf orientation;
    GetShapePose(origin, orientation);
    Matrix4x4f matrix;
    matrix.SetTR(origin, orientation);
    return matrix;
}

void RaycastCollider::SetLength(float length)
{
    m_Length = length;
    if (m_Shape == nullptr)
        return;
    if (NxCapsuleShape* capsule = m_Shape->isCapsule())
        capsule->setHeight(GetGlobalLength());
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kPositionChanged | kRotationChanged);
}

void RaycastCollider::Create(const Rigidbody* ignore)
{
    // An old shape must go first, or the collider would lose track of it when the new one is made.
    if (m_Shape != nullptr)
        DetachFromRigidbody();
    NxCapsuleShapeDesc desc;
    desc.radius = m_IsTrigger ? kTriggerRadius : kRadius;
    desc.height = GetGlobalLength();
    desc.flags = NX_SWEPT_SHAPE;
    FinalizeCreate(desc, true, ignore);
}

bool RaycastCollider::ScaleChanged()
{
    // Needs an existing shape; there is no null check here.
    NxCapsuleShape* capsule = m_Shape->isCapsule();
    const float length = GetGlobalLength();
    // True is returned only if the height really changed, so a scale change that leaves the global
    // length alone reports nothing.
    if (capsule == nullptr || capsule->getHeight() == length)
        return false;
    capsule->setHeight(length);
    return true;
}

bool RaycastCollider::GetRelativePose(const Transform&, const Transform& bodyTransform, Matrix4x4f& out)
{
    Matrix4x4f bodyWorldToLocal;
    // The body's scale is left out because the capsule is already in world units. With an
    // unrotated body at y 5 and the shape at y 3, the offset is -2 whatever the body's scale.
    bodyTransform.GetWorldToLocalMatrixNoScale(bodyWorldToLocal);
    out = bodyWorldToLocal * GetShapeMatrix();
    // Refuses a pose with infinity or NaN; out has been written by then, so callers must heed the
    // result.
    if (IsFinitePose(out))
        return true;
    ErrorString("Invalid parameter because it was infinity or nan.");
    return false;
}

void RaycastCollider::TransformChanged(uint32_t mask)
{
    // No base step: a new parent never moves the segment to another body, and the body's mass is never touched.
    RefreshPose(mask, false);
}

void RaycastCollider::UpdateStaticPose()
{
    Vector3f origin;
    Quaternionf orientation;
    GetShapePose(origin, orientation);
    NxActor& actor = m_Shape->getActor();
    actor.setGlobalPosition(NxVec3(origin.x, origin.y, origin.z));
    actor.setGlobalOrientationQuat(NxQuat(orientation.x, orientation.y, orientation.z, orientation.w));
}
