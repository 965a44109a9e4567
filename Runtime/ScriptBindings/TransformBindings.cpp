// NerraEngine.Transform: local and world pose, matrices, point and direction conversions, rotation
// about axes, looking at a point, the parent and children, sibling order and path search.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    NERRA_BINDING_CONVERSIONS(Transform, Transform)

    // Local values: the stored fields, copied as they are.

    void Transform_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            *value = transform->GetLocalPosition();
    }

    void Transform_INTERNAL_set_localPosition(MonoObject* self, const Vector3f* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->SetLocalPosition(*value);
    }

    void Transform_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            *value = transform->GetLocalEulerAngles();
    }

    void Transform_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->SetLocalEulerAngles(*value);
    }

    void Transform_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            *value = transform->GetLocalRotation();
    }

    void Transform_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->SetLocalRotation(*value);
    }

    void Transform_INTERNAL_get_localScale(MonoObject* self, Vector3f* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            *value = transform->GetLocalScale();
    }

    void Transform_INTERNAL_set_localScale(MonoObject* self, const Vector3f* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->SetLocalScale(*value);
    }

    // World values.

    void Transform_INTERNAL_get_position(MonoObject* self, Vector3f* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            *value = transform->GetPosition();
    }

    void Transform_INTERNAL_set_position(MonoObject* self, const Vector3f* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->SetPosition(*value);
    }

    void Transform_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            *value = transform->GetRotation();
    }

    void Transform_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->SetRotation(*value);
    }

    void Transform_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            *value = transform->GetLossyScale();
    }

    void Transform_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->GetWorldToLocalMatrix(*value);
    }

    void Transform_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->GetLocalToWorldMatrix(*value);
    }

    // Conversions between the spaces.

    void Transform_INTERNAL_CALL_TransformDirection(MonoObject* self, Vector3f* result, const Vector3f* direction)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        *result = transform ? transform->TransformDirection(*direction) : Vector3f::zero();
    }

    void Transform_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, Vector3f* result, const Vector3f* direction)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        *result = transform ? transform->InverseTransformDirection(*direction) : Vector3f::zero();
    }

    void Transform_INTERNAL_CALL_TransformPoint(MonoObject* self, Vector3f* result, const Vector3f* point)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        *result = transform ? transform->TransformPoint(*point) : Vector3f::zero();
    }

    void Transform_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, Vector3f* result, const Vector3f* point)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        *result = transform ? transform->InverseTransformPoint(*point) : Vector3f::zero();
    }

    // Rotation about an axis; angles in radians.

    void Transform_INTERNAL_CALL_RotateAroundInternal(MonoObject* self, const Vector3f* axis, float angle)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->RotateAround(*axis, angle);
    }

    void Transform_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f* axis, float angle)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->RotateAround(*axis, angle);
    }

    void Transform_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f* axis, float angle)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->RotateAroundLocal(*axis, angle);
    }

    // The look rotation when forward and up make a frame; otherwise the turn of the z axis onto forward,
    // unless forward has no length.
    void Transform_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* target, const Vector3f* up)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        if (transform == nullptr)
            return;
        Quaternionf rotation;
        if (LookRotationOrTurnToQuaternion(*target - transform->GetPosition(), *up, &rotation))
            transform->SetRotation(rotation);
    }

    // The hierarchy.

    MonoObject* Transform_get_parent(MonoObject* self)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        return transform ? GetOrCreateManagedWrapper(transform->GetParent()) : nullptr;
    }

    // A missing parent makes the transform a root; a refused change is not reported to the script.
    void Transform_set_parent(MonoObject* self, MonoObject* parent)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->SetParent(ManagedWrapperToTransform(parent), Transform::kKeepWorldPose);
    }

    MonoObject* Transform_get_root(MonoObject* self)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        return transform ? GetOrCreateManagedWrapper(transform->GetRoot()) : nullptr;
    }

    int Transform_get_childCount(MonoObject* self)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        return transform ? transform->GetChildrenCount() : 0;
    }

    int Transform_GetChildCount(MonoObject* self)
    {
        return Transform_get_childCount(self);
    }

    // Each detach shortens the list; a refused one (or a dangling first link) would not, so the walk
    // stops there rather than try the same child again.
    void Transform_DetachChildren(MonoObject* self)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        if (transform == nullptr)
            return;
        while (transform->GetChildrenCount() > 0)
        {
            const int count = transform->GetChildrenCount();
            Transform* child = transform->GetChild(0);
            if (child == nullptr || !child->SetParent(nullptr, Transform::kKeepWorldPose) ||
                transform->GetChildrenCount() >= count)
                return;
        }
    }

    void Transform_SetAsFirstSibling(MonoObject* self)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->SetAsFirstSibling();
    }

    void Transform_SetAsLastSibling(MonoObject* self)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->SetAsLastSibling();
    }

    void Transform_SetSiblingIndex(MonoObject* self, int index)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->SetSiblingIndex(index);
    }

    int Transform_GetSiblingIndex(MonoObject* self)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        return transform ? transform->GetSiblingIndex() : 0;
    }

    MonoObject* Transform_Find(MonoObject* self, MonoString* name)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        if (transform == nullptr)
            return nullptr;
        return GetOrCreateManagedWrapper(transform->Find(ScriptingStringToCpp(name).c_str()));
    }

    MonoBoolean Transform_IsChildOf(MonoObject* self, MonoObject* parent)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        if (transform == nullptr)
            return 0;
        Transform* other = ManagedWrapperToTransformOrRaise(parent);
        return other && transform->IsChildOf(*other) ? 1 : 0;
    }

    MonoBoolean Transform_get_hasChanged(MonoObject* self)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        return transform && transform->GetHasChanged() ? 1 : 0;
    }

    void Transform_set_hasChanged(MonoObject* self, MonoBoolean value)
    {
        if (Transform* transform = ManagedWrapperToTransformOrRaise(self))
            transform->SetHasChanged(value != 0);
    }

    MonoObject* Transform_GetChild(MonoObject* self, int index)
    {
        Transform* transform = ManagedWrapperToTransformOrRaise(self);
        if (transform == nullptr)
            return nullptr;
        if (index < 0 || index >= transform->GetChildrenCount())
        {
            RaiseNerraException("Transform child out of bounds");
            return nullptr;
        }
        return GetOrCreateManagedWrapper(transform->GetChild(index));
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_get_position", Transform_INTERNAL_get_position),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_set_position", Transform_INTERNAL_set_position),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_get_localPosition", Transform_INTERNAL_get_localPosition),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_set_localPosition", Transform_INTERNAL_set_localPosition),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_get_localEulerAngles",
            Transform_INTERNAL_get_localEulerAngles),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_set_localEulerAngles",
            Transform_INTERNAL_set_localEulerAngles),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_get_rotation", Transform_INTERNAL_get_rotation),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_set_rotation", Transform_INTERNAL_set_rotation),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_get_localRotation", Transform_INTERNAL_get_localRotation),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_set_localRotation", Transform_INTERNAL_set_localRotation),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_get_localScale", Transform_INTERNAL_get_localScale),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_set_localScale", Transform_INTERNAL_set_localScale),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::get_parent", Transform_get_parent),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::set_parent", Transform_set_parent),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_get_worldToLocalMatrix",
            Transform_INTERNAL_get_worldToLocalMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_get_localToWorldMatrix",
            Transform_INTERNAL_get_localToWorldMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
            Transform_INTERNAL_CALL_RotateAroundInternal),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_CALL_LookAt", Transform_INTERNAL_CALL_LookAt),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_CALL_TransformDirection",
            Transform_INTERNAL_CALL_TransformDirection),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
            Transform_INTERNAL_CALL_InverseTransformDirection),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_CALL_TransformPoint", Transform_INTERNAL_CALL_TransformPoint),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
            Transform_INTERNAL_CALL_InverseTransformPoint),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::get_root", Transform_get_root),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::get_childCount", Transform_get_childCount),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::DetachChildren", Transform_DetachChildren),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::SetAsFirstSibling", Transform_SetAsFirstSibling),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::SetAsLastSibling", Transform_SetAsLastSibling),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::SetSiblingIndex", Transform_SetSiblingIndex),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::GetSiblingIndex", Transform_GetSiblingIndex),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::Find", Transform_Find),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_get_lossyScale", Transform_INTERNAL_get_lossyScale),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::IsChildOf", Transform_IsChildOf),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::get_hasChanged", Transform_get_hasChanged),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::set_hasChanged", Transform_set_hasChanged),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_CALL_RotateAround", Transform_INTERNAL_CALL_RotateAround),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
            Transform_INTERNAL_CALL_RotateAroundLocal),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::GetChild", Transform_GetChild),
        NERRA_INTERNAL_CALL("NerraEngine.Transform::GetChildCount", Transform_GetChildCount),
    };
}

NERRA_INTERNAL_CALL_TABLE(kTransformBindings, kCalls);
