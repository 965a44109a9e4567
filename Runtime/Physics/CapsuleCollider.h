#pragma once
// A capsule collider: radius, total height, axis (0 X, 1 Y, 2 Z) and a local center. The kit capsule lies
// along its local Y axis and is turned onto the chosen axis; its radius takes the X and Z scale, its
// height the Y scale, whatever the axis.

#include "Runtime/Physics/Collider.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class CapsuleCollider : public Collider
{
public:
    static constexpr int kClassID = ClassID::CapsuleCollider;

    explicit CapsuleCollider(MemoryLabel label)
        : Collider(label), m_Radius(0.5f), m_Height(1), m_Direction(1), m_Center(0, 0, 0) {}

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void ResetToContextDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    AABB GetBounds() override;
    void Create(const Rigidbody* ignore) override;
    bool ScaleChanged() override;
    bool GetRelativePose(const Transform& colliderTransform, const Transform& bodyTransform, Matrix4x4f& out) override;
    void TransformChanged(uint32_t mask) override;
    void UpdateStaticPose() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    int GetDirection() const { return m_Direction; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetCenter(const Vector3f& center);
    // The kit capsule's radius and height (between the end spheres' centres), each at least 1e-5.
    void GetGlobalExtents(float& radius, float& height) const;
    // The world matrix of the kit capsule: origin at the center, the capsule's axis turned onto m_Direction.
    Matrix4x4f GetShapeMatrix() const;
    // The turn from the kit capsule's Y axis onto an axis.
    static Quaternionf DirectionTurn(int direction);

private:
    void GetShapePose(Vector3f& origin, Quaternionf& orientation) const;

    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_Height, "m_Height", 2048);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}
