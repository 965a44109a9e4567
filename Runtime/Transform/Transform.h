#pragma once
// The place of a game object in the scene tree: local position, rotation and scale relative to the
// parent, the ordered children, world values and the lazily cached local-to-world matrix.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace Nerra
{
    class GameObject;
}

// Bits of the change mask passed with every transform notification.
enum TransformChangeMask : uint32_t
{
    kTransformChangePosition = 0x01,
    kTransformChangeRotation = 0x02,
    kTransformChangeScale = 0x08,
    kTransformChangeHierarchy = 0x20,
    kTransformChangeRectangle = 0x40,
};

class Transform : public Nerra::Component
{
public:
    static constexpr int kClassID = ClassID::Transform;

    enum SetParentOption
    {
        kKeepWorldPose = 1,
        kSkipNotification = 8,
    };

    typedef dynamic_array<LazyPPtr<Transform>> TransformComList;

    explicit Transform(MemoryLabel label);
    ~Transform() override;

    static void RegisterClass();
    // Hands the object model its view of the hierarchy (Runtime/BaseClasses/TransformHierarchy.h); the first
    // transform made does it.
    static void InstallHierarchyCalls();

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    // After a load: when the parent chain of loaded transforms loops back here, logs it and makes this
    // transform a root. Answers whether it did. A loaded batch runs it on all its transforms before any
    // other repair, since those walk up the parents.
    bool BreakParentCycle();
    uint32_t GetSupportedMessages() override;
    void SupportedMessagesChanged(uint32_t mask) override;

    // Hierarchy.
    Transform* GetParent() const { return m_Father.Get(); }
    bool SetParent(Transform* newParent, int options = kKeepWorldPose);
    Transform* GetRoot();
    bool IsChildOf(const Transform& other) const;
    int GetParentDepth() const;
    int GetChildrenCount() const { return int(m_Children.size()); }
    Transform* GetChild(int index) const { return m_Children[size_t(index)].Get(); }
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int index);
    int GetSiblingIndex() const;
    void RemoveFromParentList();
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);
    // The raw links, for load repair and tests.
    TransformComList& GetChildrenInternal() { return m_Children; }
    LazyPPtr<Transform>& GetParentPtrInternal() { return m_Father; }

    // Local values.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;
    void SetLocalScale(const Vector3f& scale);
    // The local value alone, without any notification or matrix-cache change: the animation write-back,
    // which may run on a worker thread for transforms nothing else touches meanwhile. The caller
    // normalises rotations and follows a scale with RecalculateTransformType.
    void SetLocalPositionSilently(const Vector3f& position) { m_LocalPosition = position; }
    void SetLocalRotationSilently(const Quaternionf& rotation) { m_LocalRotation = rotation; }
    void SetLocalScaleSilently(const Vector3f& scale) { m_LocalScale = scale; }

    // World values.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    Vector3f GetLossyScale() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationUnnormalized(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionSilently(const Vector3f& position);
    void SetRotationSilently(const Quaternionf& rotation);
    void SetWorldRotationAndScale(const Matrix3x3f& m);
    static Vector3f TransformPoint(const Transform* transform, const Vector3f& point);
    Vector3f TransformPoint(const Vector3f& point) const { return TransformPoint(this, point); }
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    void MovePointOnto(const Vector3f& target, const Vector3f& localPoint);
    Vector3f GetPositionForPointOnto(const Vector3f& target, const Vector3f& localPoint) const;
    void RotateAround(const Vector3f& worldAxis, float angle);
    void RotateAroundLocal(const Vector3f& localAxis, float angle);

    // Change notification and matrices.
    void SendTransformChanged(uint32_t mask);
    void MarkHierarchyChanged();
    bool GetHasChanged() const { return m_HasChanged; }
    void SetHasChanged(bool changed) { m_HasChanged = changed; }
    bool HasChangeListeners() const { return m_HasChangeListeners != 0; }
    bool IsCachedMatrixValid() const { return m_CachedMatrixValid; }
    TransformType GetTransformType() const { return TransformType(m_TransformType); }
    void RecalculateTransformType();

    TransformType GetLocalToWorldMatrixAndType(Matrix4x4f& out) const;
    void GetLocalToWorldMatrix(Matrix4x4f& out) const { GetLocalToWorldMatrixAndType(out); }
    TransformType GetLocalMatrix(Matrix4x4f& out) const;
    void GetWorldToLocalMatrix(Matrix4x4f& out) const;
    void GetLocalToWorldMatrixNoScale(Matrix4x4f& out) const;
    void GetWorldToLocalMatrixNoScale(Matrix4x4f& out) const;
    TransformType GetLocalToWorldMatrixNoNonUniformScale(Matrix4x4f& matrix, Matrix4x4f& scale, float& uniformScale) const;
    TransformType GetWorldScaleMatrix(Matrix4x4f& out) const;
    TransformType GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const;

    // Path lookup.
    Transform* Find(const char* path);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void NotifyAfterSet(uint32_t mask) { SendTransformChanged(mask); }
    void SetLocalPositionWithoutNotification(const Vector3f& position);
    void SetLocalRotationFromWorld(const Quaternionf& rotation, bool normalize);
    // The unlimited walk for a base beyond the stack: caches only this transform; returns the raw type.
    uint32_t ComputeAndCacheByWalk() const;

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    mutable Matrix4x4f m_CachedLocalToWorld;
    mutable uint8_t m_CachedTransformType;
    mutable bool m_CachedMatrixValid;
    bool m_HasChanged;
    uint8_t m_TransformType;
    uint8_t m_HasChangeListeners;
    TransformComList m_Children;
    LazyPPtr<Transform> m_Father;
};

// The transform of an active game object matching the path (a leading "/" makes the search absolute), or null.
Transform* FindGameObjectByPath(const char* path);
// One game object's part of FindGameObjectByPath.
Transform* FindInRootGameObject(const char* path, Nerra::GameObject& gameObject, bool isAbsolute);

// Hooks of the UI rectangle transform (class 224) around a reparenting that keeps the world pose; the UI
// module installs them. The state is four floats.
struct RectTransformReparentHooks
{
    void (*recordState)(Nerra::Component& rectTransform, Vector3f& worldPosition, float state[4]) = nullptr;
    void (*restoreState)(Nerra::Component& rectTransform, const Vector3f& worldPosition, const float state[4]) = nullptr;
};
void SetRectTransformReparentHooks(const RectTransformReparentHooks& hooks);

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Nerra::Component::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800);
    if constexpr (TransferFunction::IsReading())
        RecalculateTransformType();
    if (!transfer.IsInMemoryCopy())
    {
        transfer.Transfer(m_Children, "m_Children", 0x10041);
        transfer.Transfer(m_Father, "m_Father", 0x10001);
    }
}
