// NerraEngine.Physics, NerraEngine.Rigidbody, NerraEngine.Collider and NerraEngine.BoxCollider: the script ray
// casts over the main scene, the body setters, a collider's own ray test, and the collider and box settings.

#include <cstddef>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"

namespace
{
    // The engine's record is copied into the managed one field by field and must keep its layout.
    typedef PhysicsManager::RaycastHit NativeHit;
    typedef ScriptRecords::RaycastHit ManagedHit;
    // Field names differ between the two records in places, so these checks also record the
    // pairing: faceID goes with triangleIndex and uv with barycentric.
    static_assert(offsetof(NativeHit, point) == offsetof(ManagedHit, point));
    static_assert(offsetof(NativeHit, normal) == offsetof(ManagedHit, normal));
    static_assert(offsetof(NativeHit, faceID) == offsetof(ManagedHit, triangleIndex));
    static_assert(offsetof(NativeHit, distance) == offsetof(ManagedHit, distance));
    static_assert(offsetof(NativeHit, uv) == offsetof(ManagedHit, barycentric));
    static_assert(offsetof(NativeHit, collider) == offsetof(ManagedHit, collider));
    // The collider is a native pointer on one side and a managed reference on the other; both must
    // fill exactly one pointer for the layouts to agree.
    static_assert(sizeof(NativeHit::collider) == sizeof(void*) && sizeof(ManagedHit::collider) == sizeof(void*));
    static_assert(sizeof(NativeHit) == sizeof(ManagedHit));

    // A direction of this length or shorter is no direction.
    constexpr float kMinimumDirectionLength = 0.00001f;

    // These supply the OrRaise conversions for the three component types; the entries that take a
    // this start with one of them.
    NERRA_BINDING_CONVERSIONS(Rigidbody, Rigidbody)
    NERRA_BINDING_CONVERSIONS(Collider, Collider)
    NERRA_BINDING_CONVERSIONS(BoxCollider, BoxCollider)

    void StoreReference(MonoObject** field, MonoObject* value)
    {
        // A plain assignment would hide the new reference from a generational collector, which
        // could then free or move the object while the field still points at it. Managed
        // references written into hit and contact records go through here.
        mono_gc_wbarrier_generic_store(field, value);
    }

    // Copies the native record; its collider becomes the given managed object.
    void CopyHit(const NativeHit& from, MonoObject* collider, ManagedHit& to)
    {
        // The value fields can be assigned directly; only the reference at the end needs the write
        // barrier.
        to.point = from.point;
        to.normal = from.normal;
        to.triangleIndex = from.faceID;
        to.distance = from.distance;
        to.barycentric = from.uv;
        // The collider is taken from the parameter and not from the record, since from.collider is
        // a native pointer that must never reach a managed field.
        StoreReference(&to.collider, collider);
    }

    void Physics_INTERNAL_get_gravity(Vector3f* value)
    {
        // Without a physics manager the script reads zero gravity and no error is raised.
        PhysicsManager* manager = GetPhysicsManagerPtr();
        *value = manager != nullptr ? manager->GetGravity() : Vector3f(0, 0, 0);
    }

    MonoBoolean Physics_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
        ManagedHit* hit, float distance, int layerMask)
    {
        // Cleared before any early return, so a miss or a bad direction cannot leave the collider
        // of an earlier cast in the script's record. The other fields are written only on a hit.
        StoreReference(&hit->collider, nullptr);
        const float length = Magnitude(*direction);
        // Written as a negated greater-than so that a NaN length is rejected too: every comparison
        // with NaN is false. It also keeps the division below away from zero.
        if (!(length > kMinimumDirectionLength))
            return 0;
        // The direction is brought to unit length, so distance does not scale with the vector
        // passed in: (0, 0, 5) has length 5 and becomes (0, 0, 1).
        const Ray ray{ *origin, *direction / length };
        NativeHit found;
        // The engine fills a local record, and the script's one is touched again only after a hit.
        if (!PhysicsManager::Raycast(ray, distance, found, layerMask))
            return 0;
        CopyHit(found, GetOrCreateManagedWrapper(found.collider), *hit);
        return 1;
    }

    MonoArray* Physics_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance,
        int layerMask)
    {
        // Fetched before the direction test, because the empty result needs the element class as
        // well.
        MonoClass* hitClass = GetMonoManager().GetCommonClasses().raycastHit;
        const float length = Magnitude(*direction);
        // The same test as in the single cast, but the script gets an array of length 0 here, so
        // it can loop over the result without a null check.
        if (!(length > kMinimumDirectionLength))
            return CreateScriptingArray(hitClass, 0);
        const Ray ray{ *origin, *direction / length };
        // Only a reference to a list owned elsewhere, which a later cast may overwrite; it is read
        // just once, for the copy below.
        const std::vector<NativeHit>& hits = PhysicsManager::RaycastAll(ray, distance, layerMask);
        // Copied before any wrapper is made: making one runs no script, but the list is shared.
        const std::vector<NativeHit> copies(hits.begin(), hits.end());
        MonoArray* array = CreateScriptingArray(hitClass, int(copies.size()));
        // The array was created with exactly copies.size() elements, so hit i goes to element i
        // and the engine's order is kept.
        for (size_t i = 0; i < copies.size(); ++i)
            CopyHit(copies[i], GetOrCreateManagedWrapper(copies[i].collider),
                GetScriptingArrayElement<ManagedHit>(array, int(i)));
        return array;
    }

    void Rigidbody_INTERNAL_set_velocity(MonoObject* self, const Vector3f* value)
    {
        // The vector is read only after the conversion succeeded; with a failed one the error is
        // raised and the body is left alone. The other body setters work the same way.
        if (Rigidbody* body = ManagedWrapperToRigidbodyOrRaise(self))
            body->SetVelocity(*value);
    }

    void Rigidbody_INTERNAL_set_angularVelocity(MonoObject* self, const Vector3f* value)
    {
        if (Rigidbody* body = ManagedWrapperToRigidbodyOrRaise(self))
            body->SetAngularVelocity(*value);
    }

    void Rigidbody_set_useGravity(MonoObject* self, MonoBoolean value)
    {
        if (Rigidbody* body = ManagedWrapperToRigidbodyOrRaise(self))
            body->SetUseGravity(value != 0);
    }

    void Rigidbody_set_isKinematic(MonoObject* self, MonoBoolean value)
    {
        if (Rigidbody* body = ManagedWrapperToRigidbodyOrRaise(self))
            body->SetIsKinematic(value != 0);
    }

    MonoBoolean Collider_get_enabled(MonoObject* self)
    {
        Collider* collider = ManagedWrapperToColliderOrRaise(self);
        // A failed conversion gives 0, the same value as a disabled collider; the raised error is
        // what tells them apart.
        return collider && collider->GetEnabled() ? 1 : 0;
    }

    void Collider_set_enabled(MonoObject* self, MonoBoolean value)
    {
        if (Collider* collider = ManagedWrapperToColliderOrRaise(self))
            collider->SetEnabled(value != 0);
    }

    MonoObject* Collider_get_attachedRigidbody(MonoObject* self)
    {
        Collider* collider = ManagedWrapperToColliderOrRaise(self);
        // The null here covers only a this without a native collider; the body the collider
        // reports is handed directly to the wrapper lookup.
        return collider != nullptr ? GetOrCreateManagedWrapper(collider->GetAttachedRigidbody()) : nullptr;
    }

    void Collider_set_isTrigger(MonoObject* self, MonoBoolean value)
    {
        if (Collider* collider = ManagedWrapperToColliderOrRaise(self))
            collider->SetIsTrigger(value != 0);
    }

    MonoBoolean Collider_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const Ray* ray, ManagedHit* hit,
        float distance)
    {
        // Cleared even before this is converted, so the record holds no old collider after a
        // raised error either.
        StoreReference(&hit->collider, nullptr);
        Collider* collider = ManagedWrapperToColliderOrRaise(self);
        if (collider == nullptr)
            return 0;
        NativeHit found;
        // Only this one collider is tested. Unlike the scene casts, the ray is passed on as the
        // script gave it, with no length test or normalisation here.
        if (!collider->Raycast(*ray, distance, found))
            return 0;
        // The collider that was hit can only be this, so self is stored and no wrapper lookup is
        // needed.
        CopyHit(found, self, *hit);
        return 1;
    }

    void BoxCollider_INTERNAL_get_center(MonoObject* self, Vector3f* value)
    {
        // On a failed conversion the caller's vector is not written, so whatever it held before
        // stays in it.
        if (BoxCollider* box = ManagedWrapperToBoxColliderOrRaise(self))
            *value = box->GetCenter();
    }

    void BoxCollider_INTERNAL_set_center(MonoObject* self, const Vector3f* value)
    {
        if (BoxCollider* box = ManagedWrapperToBoxColliderOrRaise(self))
            box->SetCenter(*value);
    }

    void BoxCollider_INTERNAL_get_size(MonoObject* self, Vector3f* value)
    {
        if (BoxCollider* box = ManagedWrapperToBoxColliderOrRaise(self))
            *value = box->GetSize();
    }

    void BoxCollider_INTERNAL_set_size(MonoObject* self, const Vector3f* value)
    {
        if (BoxCollider* box = ManagedWrapperToBoxColliderOrRaise(self))
            box->SetSize(*value);
    }

    // The managed collision of one side of a record: the other side's body, collider and velocity less this
    // side's, and the contacts with this side's collider first and the normal pointing away from the other.
    MonoObject* CreateCollision(const CollisionRecord& record)
    {
        MonoClass* collisionClass = GetMonoManager().GetCommonClasses().collision;
        // Without the managed class there is nothing to build, and the caller must be ready for a
        // null collision.
        if (collisionClass == nullptr)
            return nullptr;
        // Index of the other side in bodies and colliders. Unflipped, the receiver is side 0 and
        // other is 1; flipped, the receiver is side 1 and other is 0.
        const int other = record.flipped ? 0 : 1;
        // mono_object_new allocates the object zeroed and runs no constructor, so a field not
        // stored below keeps its zero or null.
        MonoObject* collision = mono_object_new(mono_domain_get(), collisionClass);
        // The stored velocity suits the flipped side and is negated for the other one: (2, 0, 0)
        // stays as it is when flipped and becomes (-2, 0, 0) when not.
        const Vector3f relative = record.flipped ? record.relativeVelocity : -record.relativeVelocity;
        MonoArray* contacts = CreateScriptingArray(GetMonoManager().GetCommonClasses().contactPoint,
            int(record.contacts.size()));
        for (size_t i = 0; i < record.contacts.size(); ++i)
        {
            const ContactPointRecord& from = record.contacts[i];
            ScriptRecords::ContactPoint& to = GetScriptingArrayElement<ScriptRecords::ContactPoint>(contacts, int(i));
            to.point = from.point;
            // The normal changes sign in the opposite case to the velocity: it is kept for the
            // unflipped side and negated for the flipped one.
            to.normal = record.flipped ? -from.normal : from.normal;
            // The colliders are swapped together with the normal, so firstCollider belongs to the
            // receiver on either side. Taking them from each contact lets contacts of one record
            // name different colliders.
            StoreReference(&to.firstCollider, GetOrCreateManagedWrapper(record.flipped ? from.second : from.first));
            StoreReference(&to.secondCollider, GetOrCreateManagedWrapper(record.flipped ? from.first : from.second));
        }
        MonoObject* body = GetOrCreateManagedWrapper(record.bodies[other]);
        MonoObject* collider = GetOrCreateManagedWrapper(record.colliders[other]);
        // One list can serve both kinds of field because mono_field_set_value takes a void
        // pointer: the address of the data for a value type such as the velocity, the object
        // itself for a reference. Adding an entry with the wrong kind would compile and store
        // garbage.
        const struct
        {
            const char* name;
            void* value;
        } fields[] = { { "m_RelativeVelocity", const_cast<Vector3f*>(&relative) }, { "m_Rigidbody", body },
            { "m_Collider", collider }, { "m_Contacts", contacts } };
        // A name the managed class does not have is skipped, and the remaining fields are still
        // set.
        for (const auto& field : fields)
            if (MonoClassField* f = mono_class_get_field_from_name(collisionClass, field.name))
                mono_field_set_value(collision, f, field.value);
        return collision;
    }

    // The managed hit of one shape a character controller's move touched, its fields filled in their order.
    MonoObject* CreateControllerColliderHit(CharacterController& controller, const ControllerHit& hit)
    {
        MonoClass* hitClass = GetMonoManager().GetCommonClasses().controllerColliderHit;
        if (hitClass == nullptr)
            return nullptr;
        MonoObject* managed = mono_object_new(mono_domain_get(), hitClass);
        MonoObject* controllerObject = GetOrCreateManagedWrapper(&controller);
        MonoObject* colliderObject = GetOrCreateManagedWrapper(hit.collider);
        // A local zero whose address is listed below; its type must stay as wide as the managed
        // field, since the store copies that many bytes.
        int32_t reserved = 0;
        // Uses the same convention as in CreateCollision. The entries for point, normal, direction
        // and length point into hit, which only has to live until the loop ends because the values
        // are copied.
        const struct
        {
            const char* name;
            void* value;
        } fields[] = { { "m_Controller", controllerObject }, { "m_Collider", colliderObject },
            { "m_Point", const_cast<Vector3f*>(&hit.point) }, { "m_Normal", const_cast<Vector3f*>(&hit.normal) },
            { "m_MoveDirection", const_cast<Vector3f*>(&hit.moveDirection) },
            { "m_MoveLength", const_cast<float*>(&hit.moveLength) }, { "m_Reserved", &reserved } };
        for (const auto& field : fields)
            if (MonoClassField* f = mono_class_get_field_from_name(hitClass, field.name))
                mono_field_set_value(managed, f, field.value);
        return managed;
    }

    // Exists for its constructor alone, which runs during static initialisation and registers both
    // factories, so physics code can build managed objects without calling into these bindings by
    // name.
    struct CollisionFactoryInstaller
    {
        CollisionFactoryInstaller()
        {
            SetManagedCollisionFactory(&CreateCollision);
            SetManagedControllerHitFactory(&CreateControllerColliderHit);
        }
    };
    // Creating this object does the registration; it is not read anywhere, yet removing it would
    // leave both factories unset by this code.
    const CollisionFactoryInstaller s_CollisionFactoryInstaller;

    // Each name must equal the managed method's full name, and the function's parameters must
    // match the managed declaration in order and type, with vectors and hit records passed by
    // address.
    const InternalCallEntry kPhysicsCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Physics::INTERNAL_get_gravity", Physics_INTERNAL_get_gravity),
        NERRA_INTERNAL_CALL("NerraEngine.Physics::INTERNAL_CALL_Internal_Raycast", Physics_INTERNAL_CALL_Internal_Raycast),
        NERRA_INTERNAL_CALL("NerraEngine.Physics::INTERNAL_CALL_RaycastAll", Physics_INTERNAL_CALL_RaycastAll),
    };

    const InternalCallEntry kRigidbodyCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Rigidbody::INTERNAL_set_velocity", Rigidbody_INTERNAL_set_velocity),
        NERRA_INTERNAL_CALL("NerraEngine.Rigidbody::INTERNAL_set_angularVelocity", Rigidbody_INTERNAL_set_angularVelocity),
        NERRA_INTERNAL_CALL("NerraEngine.Rigidbody::set_useGravity", Rigidbody_set_useGravity),
        NERRA_INTERNAL_CALL("NerraEngine.Rigidbody::set_isKinematic", Rigidbody_set_isKinematic),
    };

    const InternalCallEntry kColliderCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Collider::get_enabled", Collider_get_enabled),
        NERRA_INTERNAL_CALL("NerraEngine.Collider::set_enabled", Collider_set_enabled),
        NERRA_INTERNAL_CALL("NerraEngine.Collider::get_attachedRigidbody", Collider_get_attachedRigidbody),
        NERRA_INTERNAL_CALL("NerraEngine.Collider::set_isTrigger", Collider_set_isTrigger),
        NERRA_INTERNAL_CALL("NerraEngine.Collider::INTERNAL_CALL_Internal_Raycast", Collider_INTERNAL_CALL_Internal_Raycast),
    };

    // Box entries are registered under BoxCollider, apart from the Collider table, because
    // internal calls are looked up by the class that declares them.
    const InternalCallEntry kBoxColliderCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.BoxCollider::INTERNAL_get_center", BoxCollider_INTERNAL_get_center),
        NERRA_INTERNAL_CALL("NerraEngine.BoxCollider::INTERNAL_set_center", BoxCollider_INTERNAL_set_center),
        NERRA_INTERNAL_CALL("NerraEngine.BoxCollider::INTERNAL_get_size", BoxCollider_INTERNAL_get_size),
        NERRA_INTERNAL_CALL("NerraEngine.BoxCollider::INTERNAL_set_size", BoxCollider_INTERNAL_set_size),
    };
}

// Each of the four tables is published separately; an entry added to a table above needs no change
// here, while a new table does.
NERRA_INTERNAL_CALL_TABLE(kPhysicsBindings, kPhysicsCalls);
NERRA_INTERNAL_CALL_TABLE(kRigidbodyBindings, kRigidbodyCalls);
NERRA_INTERNAL_CALL_TABLE(kColliderBindings, kColliderCalls);
NERRA_INTERNAL_CALL_TABLE(kBoxColliderBindings, kBoxColliderCalls);
