#pragma once
// A raycast collider: a segment from its center down along the transform's -Y, a kit capsule with the swept-shape
// flag and almost no radius. It never adds to its body's mass and stays in its body when reparented.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

class RaycastCollider : public Collider
{
public:
    static constexpr int kClassID = ClassID::RaycastCollider;
    // The kit capsule's radius: a trigger gets a little room to overlap in.
    static constexpr float kRadius = 1e-5f;
    static constexpr float kTriggerRadius = 0.05f;

    explicit RaycastCollider(MemoryLabel label) : Collider(label), m_Center(0, 0, 0), m_Length(1) {}

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void ResetToContextDefaults() override;

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    void Create(const Rigidbody* ignore) override;
    bool ScaleChanged() override;
    bool GetRelativePose(const Transform& colliderTransform, const Transform& bodyTransform, Matrix4x4f& out) override;
    void TransformChanged(uint32_t mask) override;
    void UpdateStaticPose() override;

    const Vector3f& GetCenter() const { return m_Center; }
    float GetLength() const { return m_Length; }
    void SetLength(float length);
    void SetCenter(const Vector3f& center);
    // max(1e-5, |m_Length * lossy scale y|).
    float GetGlobalLength() const;
    // The shape's world matrix: half a length below the center, its axis along the transform's -Y.
    Matrix4x4f GetShapeMatrix() const;

private:
    void GetShapePose(Vector3f& origin, Quaternionf& orientation) const;

    Vector3f m_Center;
    float m_Length;
};

template<class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", 2048);
    transfer.Transfer(m_Length, "m_Length", 2048);
}
