/*
 * Keeps a kit capsule in step with a radius, total height, axis and center. GetGlobalExtents turns
 * the scaled sizes into what the kit wants, and GetShapePose supplies the world pose, including
 * the turn onto the chosen axis; creation, bounds, relative pose and static pose build on these
 * two. Setters store their field before recomputing, so without a shape the value simply waits for
 * Create.
 */
#include "Runtime/Physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(CapsuleCollider, "CapsuleCollider")

void CapsuleCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Height = 1;
    m_Direction = 1;
    m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::ResetToContextDefaults()
{
    Collider::ResetToContextDefaults();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetGameObjectLocalBounds(GetGameObject(), bounds))
    {
        const Vector3f& e = bounds.m_Extent;
        // The radius covers the wider of X and Z, so extents of (0.5, 1, 0.3) give radius 0.5 and
        // height 2. It is set before the height because SetHeight subtracts the end caps using the
        // stored radius.
        SetRadius(std::max(e.x, e.z));
        SetHeight(e.y * 2);
        SetCenter(bounds.m_Center);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1);
        SetCenter(Vector3f(0, 0, 0));
    }
}

void CapsuleCollider::AwakeAfterLoad(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        // Radius before height: the kit height is worked out from both fields, and SetHeight
        // should push the value that belongs to the loaded radius.
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        TransformChanged(kOwnChange);
    }
    Collider::AwakeAfterLoad(awakeMode);
}

void CapsuleCollider::GetGlobalExtents(float& radius, float& height) const
{
    const Vector3f s = GetTransform().GetLossyScale();
    const float q = std::max(std::fabs(s.x), std::fabs(s.z));
    radius = std::max(1e-5f, m_Radius * q);
    // The kit measures between the sphere centres, so both caps come off the total. With scale (2,
    // 3, 1), radius 0.5 and height 2, the radius is 1 and the height 6 - 2 = 4. A capsule shorter
    // than its two caps ends at 1e-5, nearly a sphere, rather than at a negative height.
    height = std::max(1e-5f, std::max(1e-5f, std::fabs(m_Height * s.y)) - 2 * m_Radius * q);
}

Quaternionf CapsuleCollider::DirectionTurn(int direction)
{
    // Quaternions are x, y, z, w. Case 0 is a quarter turn about Z, taking +Y to -X; case 2 is one
    // about X, taking +Y to +Z. The default is a half turn about X, not the identity, and serves
    // every other value. A capsule looks the same from both ends, so the flipped sign does not
    // matter.
    switch (direction)
    {
        case 0: return Quaternionf(0, 0, 0.70710677f, 0.70710677f);
        case 2: return Quaternionf(0.70710677f, 0, 0, 0.70710677f);
        default: return Quaternionf(1, 0, 0, -4.371139e-08f);
    }
}

void CapsuleCollider::GetShapePose(Vector3f& origin, Quaternionf& orientation) const
{
    const Transform& transform = GetTransform();
    origin = transform.TransformPoint(m_Center);
    // The axis turn stands on the right so that it happens first, in the collider's own space,
    // before the transform's rotation.
    orientation = transform.GetRotation() * DirectionTurn(m_Direction);
}

Matrix4x4f CapsuleCollider::GetShapeMatrix() const
{
    Vector3f origin;
    Quaternionf orientation;
    GetShapePose(origin, orientation);
    Matrix4x4f matrix;
    // The matrix carries no scale, because the radius and height already include it.
    matrix.SetTR(origin, orientation);
    return matrix;
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    float r, h;
    GetGlobalExtents(r, h);
    if (NxCapsuleShape* capsule = m_Shape->isCapsule())
        capsule->setRadius(r);
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    float r, h;
    GetGlobalExtents(r, h);
    if (NxCapsuleShape* capsule = m_Shape->isCapsule())
        capsule->setHeight(h);
    UpdateRigidbodyMass();
    UpdateCCDSkeleton();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kOwnChange | kPositionChanged | kRotationChanged);
}

AABB CapsuleCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    float r, h;
    GetGlobalExtents(r, h);
    const Matrix4x4f m = GetShapeMatrix();
    // Only the two sphere centres are transformed; growing their box by the radius then encloses
    // the capsule exactly. Lying along X with r = 0.5 and h = 2, it gets extents (1.5, 0.5, 0.5).
    const Vector3f a = m.MultiplyPoint3(Vector3f(0, h / 2, 0)), b = m.MultiplyPoint3(Vector3f(0, -h / 2, 0));
    const Vector3f lo(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::min(a.z, b.z) - r);
    const Vector3f hi(std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, std::max(a.z, b.z) + r);
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

void CapsuleCollider::Create(const Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        DetachFromRigidbody();
    NxCapsuleShapeDesc desc;
    GetGlobalExtents(desc.radius, desc.height);
    desc.flags = 0;
    FinalizeCreate(desc, true, ignore);
}

bool CapsuleCollider::ScaleChanged()
{
    float r, h;
    GetGlobalExtents(r, h);
    NxCapsuleShape* capsule = m_Shape->isCapsule();
    // Exact comparison works here because the same fields and scale yield the same floats again. A
    // live shape is required.
    if (capsule != nullptr && capsule->getRadius() == r && capsule->getHeight() == h)
        return false;
    if (capsule != nullptr)
    {
        capsule->setRadius(r);
        capsule->setHeight(h);
    }
    UpdateCCDSkeleton();
    return true;
}

bool CapsuleCollider::GetRelativePose(const Transform&, const Transform& bodyTransform, Matrix4x4f& out)
{
    Matrix4x4f bodyWorldToLocal;
    // The body's scale is left out, as the shape's dimensions are already in world units.
    bodyTransform.GetWorldToLocalMatrixNoScale(bodyWorldToLocal);
    out = bodyWorldToLocal * GetShapeMatrix();
    // On failure out still holds the bad pose, so callers must go by the return value.
    if (IsFinitePose(out))
        return true;
    ErrorString("Invalid parameter because it was infinity or nan.");
    return false;
}

void CapsuleCollider::TransformChanged(uint32_t mask)
{
    Collider::TransformChanged(mask);
    RefreshPose(mask);
}

void CapsuleCollider::UpdateStaticPose()
{
    // The static actor moves, not its shape.
    Vector3f origin;
    Quaternionf orientation;
    GetShapePose(origin, orientation);
    NxActor& actor = m_Shape->getActor();
    actor.setGlobalPosition(NxVec3(origin.x, origin.y, origin.z));
    actor.setGlobalOrientationQuat(NxQuat(orientation.x, orientation.y, orientation.z, orientation.w));
}

NxCCDSkeleton* CapsuleCollider::CreateCCDSkeleton(float scale)
{
    float r, h;
    GetGlobalExtents(r, h);
    const float a = scale * r, c = scale * h;
    // Vertex 0 is the lower pole, 1 to 4 the lower ring, 5 to 8 the upper ring and 9 the upper
    // pole; ring vertex i sits below i + 4. The triangles follow as 4 around the lower pole, 8
    // along the side and 4 around the upper pole. The points lie along local Y, with no axis turn.
    const Vector3f vertices[10] = { Vector3f(0, -(a + c), 0), Vector3f(-a, -c, 0), Vector3f(0, -c, -a), Vector3f(a, -c, 0),
        Vector3f(0, -c, a), Vector3f(-a, c, 0), Vector3f(0, c, -a), Vector3f(a, c, 0), Vector3f(0, c, a),
        Vector3f(0, a + c, 0) };
    static const uint32_t kTriangles[16 * 3] = { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
        3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8 };
    return MakeSkeleton(vertices, 10, kTriangles, 16);
}
