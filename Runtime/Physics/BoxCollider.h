#pragma once
// A box collider: full edge lengths and a local center in the transform's scaled space; the lossy scale
// goes into the kit box's half extents.

#include "Runtime/Physics/Collider.h"
#include "Runtime/Math/Vector3.h"

class BoxCollider : public Collider
{
public:
    static constexpr int kClassID = ClassID::BoxCollider;

    explicit BoxCollider(MemoryLabel label) : Collider(label), m_Center(0, 0, 0), m_Size(0, 0, 0) {}

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void ResetToContextDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    void Create(const Rigidbody* ignore) override;
    bool ScaleChanged() override;
    bool GetRelativePose(const Transform& colliderTransform, const Transform& bodyTransform, Matrix4x4f& out) override;
    void TransformChanged(uint32_t mask) override;
    void UpdateStaticPose() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    void SetSize(const Vector3f& size);
    // The kit box's half extents: |scale * size / 2| per axis.
    Vector3f GetGlobalExtents() const;

private:
    Vector3f m_Center;
    Vector3f m_Size;
};

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size", 2048);
    transfer.Transfer(m_Center, "m_Center");
}
