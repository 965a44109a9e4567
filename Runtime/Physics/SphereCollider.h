/*
 * Declares a collider whose whole own state is two serialized values in local space, with the
 * overrides that turn them into a kit shape, a pose, bounds and a CCD skeleton. The getters return
 * the stored values; only GetGlobalRadius takes the transform's scale into account.
 */
#pragma once
// A sphere collider: a radius and a local center; the largest axis of the lossy scale scales the radius.

#include "Runtime/Physics/Collider.h"
#include "Runtime/Math/Vector3.h"

class SphereCollider : public Collider
{
public:
    static constexpr int kClassID = ClassID::SphereCollider;

    // The same defaults as Reset sets; change them together.
    explicit SphereCollider(MemoryLabel label) : Collider(label), m_Radius(0.5f), m_Center(0, 0, 0) {}

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void ResetToContextDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    AABB GetBounds() override;
    void Create(const Rigidbody* ignore) override;
    // Dereferences the shape, so call it only after Create has made one.
    bool ScaleChanged() override;
    bool GetRelativePose(const Transform& colliderTransform, const Transform& bodyTransform, Matrix4x4f& out) override;
    void TransformChanged(uint32_t mask) override;
    void UpdateStaticPose() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

    float GetRadius() const { return m_Radius; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    void SetCenter(const Vector3f& center);
    // At least 1e-5.
    float GetGlobalRadius() const;

private:
    // Kept as given, even if zero or negative; GetGlobalRadius applies the absolute value and the
    // minimum.
    float m_Radius;
    Vector3f m_Center;
};

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_Center, "m_Center");
}
