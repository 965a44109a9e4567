/*
 * Keeps a kit box shape in step with a size and center given in the transform's scaled space. The
 * fields are the source of truth: setters store the value first and then push it to the shape if
 * there is one, and Create reads the same fields when it builds a new shape. All dimensions pass
 * through GetGlobalExtents, so creation, scale changes and the CCD skeleton agree on the half
 * extents, while the center travels separately through the pose methods.
 */
#include "Runtime/Physics/BoxCollider.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(BoxCollider, "BoxCollider")

void BoxCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Size = Vector3f(1, 1, 1);
}

void BoxCollider::ResetToContextDefaults()
{
    Collider::ResetToContextDefaults();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetGameObjectLocalBounds(GetGameObject(), bounds))
    {
        // The bounds hold half sizes, the collider full edges: an extent of (0.5, 1, 0.5) becomes
        // a size of (1, 2, 1).
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetSize(Vector3f(1, 1, 1));
        SetCenter(Vector3f(0, 0, 0));
    }
}

void BoxCollider::AwakeAfterLoad(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        // Loading writes the fields directly, so an existing shape still has the old values;
        // passing each field to its own setter brings it up to date.
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Collider::AwakeAfterLoad(awakeMode);
}

Vector3f BoxCollider::GetGlobalExtents() const
{
    const Vector3f s = GetTransform().GetLossyScale();
    // A mirrored transform has a negative scale, which a box dimension cannot carry: scale -2 with
    // size 1 gives 1.
    return Vector3f(std::fabs(s.x * m_Size.x * 0.5f), std::fabs(s.y * m_Size.y * 0.5f), std::fabs(s.z * m_Size.z * 0.5f));
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    const Vector3f e = GetGlobalExtents();
    if (NxBoxShape* box = m_Shape->isBox())
        box->setDimensions(NxVec3(e.x, e.y, e.z));
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kOwnChange | kPositionChanged | kRotationChanged);
}

void BoxCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        DetachFromRigidbody();
    NxBoxShapeDesc desc;
    const Vector3f e = GetGlobalExtents();
    desc.dimensions = NxVec3(e.x, e.y, e.z);
    FinalizeCreate(desc, true, ignore);
}

bool BoxCollider::ScaleChanged()
{
    // A scale that leaves the box's size as it is changes nothing.
    const Vector3f e = GetGlobalExtents();
    // Needs a live shape. False tells the caller that the box already had these half extents.
    const NxVec3 halfExtents(e.x, e.y, e.z);
    NxBoxShape* box = m_Shape->isBox();
    if (box != nullptr && box->getDimensions() == halfExtents)
        return false;
    if (box != nullptr)
        box->setDimensions(halfExtents);
    UpdateCCDSkeleton();
    return true;
}

bool BoxCollider::GetRelativePose(const Transform& colliderTransform, const Transform& bodyTransform, Matrix4x4f& out)
{
    return GetRelativePoseWithCenter(colliderTransform, bodyTransform, m_Center, out);
}

void BoxCollider::TransformChanged(uint32_t mask)
{
    Collider::TransformChanged(mask);
    RefreshPose(mask);
}

void BoxCollider::UpdateStaticPose()
{
    UpdateStaticPoseWithCenter(m_Center);
}

NxCCDSkeleton* BoxCollider::CreateCCDSkeleton(float scale)
{
    const Vector3f h = GetGlobalExtents() * scale;
    // The index encodes the corner: bit 0 set means +z, bit 1 +y and bit 2 -x, so corner 5 is (-x,
    // -y, +z). The triangle table relies on this order, two triangles to a face.
    const Vector3f vertices[8] = { Vector3f(h.x, -h.y, -h.z), Vector3f(h.x, -h.y, h.z), Vector3f(h.x, h.y, -h.z),
        Vector3f(h.x, h.y, h.z), Vector3f(-h.x, -h.y, -h.z), Vector3f(-h.x, -h.y, h.z), Vector3f(-h.x, h.y, -h.z),
        Vector3f(-h.x, h.y, h.z) };
    static const uint32_t kTriangles[12 * 3] = { 0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3, 4, 6, 7, 4, 7, 5,
        1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6 };
    return MakeSkeleton(vertices, 8, kTriangles, 12);
}
