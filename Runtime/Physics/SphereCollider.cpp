/*
 * Keeps a kit sphere shape in step with a local radius and center. The setters store the value
 * first and touch the shape only if there is one, so values set earlier take effect when Create
 * builds it. Size always goes through GetGlobalRadius, which creation, bounds, scale changes and
 * the CCD skeleton share.
 */
#include "Runtime/Physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(SphereCollider, "SphereCollider")

void SphereCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

void SphereCollider::ResetToContextDefaults()
{
    Collider::ResetToContextDefaults();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetGameObjectLocalBounds(GetGameObject(), bounds))
    {
        const Vector3f& e = bounds.m_Extent;
        // The largest half-size becomes the radius: extents (1, 2, 0.5) give 2.
        SetRadius(std::max(e.x, std::max(e.y, e.z)));
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5f);
        SetCenter(Vector3f(0, 0, 0));
    }
}

void SphereCollider::AwakeAfterLoad(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        // Loading may have changed the fields behind the shape's back, so both are pushed through
        // their setters again.
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Collider::AwakeAfterLoad(awakeMode);
}

// Scale (1, -3, 2) with radius 0.5 gives 1.5; a zero scale gives the 1e-5 minimum.
float SphereCollider::GetGlobalRadius() const
{
    const Vector3f s = GetTransform().GetLossyScale();
    const float largest = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    return std::max(1e-5f, std::fabs(m_Radius * largest));
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    if (NxSphereShape* sphere = m_Shape->isSphere())
        sphere->setRadius(GetGlobalRadius());
    // The mass distribution and the skeleton both depend on the radius.
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kOwnChange | kPositionChanged | kRotationChanged);
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const float r = GetGlobalRadius();
    // A sphere's box has the same extent on each axis, whatever the rotation.
    return AABB(GetTransform().TransformPoint(m_Center), Vector3f(r, r, r));
}

void SphereCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        DetachFromRigidbody();
    NxSphereShapeDesc desc;
    desc.radius = GetGlobalRadius();
    FinalizeCreate(desc, true, ignore);
}

// Needs an existing shape. Returns false when the scaled radius is unchanged, which skips the
// skeleton rebuild.
bool SphereCollider::ScaleChanged()
{
    const float radius = GetGlobalRadius();
    NxSphereShape* sphere = m_Shape->isSphere();
    if (sphere != nullptr && sphere->getRadius() == radius)
        return false;
    if (sphere != nullptr)
        sphere->setRadius(radius);
    UpdateCCDSkeleton();
    return true;
}

bool SphereCollider::GetRelativePose(const Transform& colliderTransform, const Transform& bodyTransform,
    Matrix4x4f& out)
{
    return GetRelativePoseWithCenter(colliderTransform, bodyTransform, m_Center, out);
}

void SphereCollider::TransformChanged(uint32_t mask)
{
    Collider::TransformChanged(mask);
    RefreshPose(mask);
}

void SphereCollider::UpdateStaticPose()
{
    UpdateStaticPoseWithCenter(m_Center);
}

NxCCDSkeleton* SphereCollider::CreateCCDSkeleton(float scale)
{
    const float a = scale * GetGlobalRadius();
    const Vector3f vertices[6] = { Vector3f(0, -a, 0), Vector3f(-a, 0, 0), Vector3f(0, 0, -a), Vector3f(a, 0, 0),
        Vector3f(0, 0, a), Vector3f(0, a, 0) };
    static const uint32_t kTriangles[8 * 3] = { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4 };
    return MakeSkeleton(vertices, 6, kTriangles, 8);
}
