// NerraEngine.Physics2D, NerraEngine.Collider2D and NerraEngine.BoxCollider2D: the 2D ray and point queries
// and the colliders' enabled and trigger flags, attached rigidbody and box shape; the managed Collision2D of the 2D
// collision messages.

#include <cstddef>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"

namespace
{
    // The engine's hits are copied into the script's array as they are; only the collider is replaced.
    static_assert(sizeof(RaycastHit2D) == sizeof(ScriptRecords::RaycastHit2D));
    // Offsets are checked as well as the size, since two swapped fields of equal size would leave
    // the total unchanged and still mix up the values a script reads.
    static_assert(offsetof(RaycastHit2D, centroid) == offsetof(ScriptRecords::RaycastHit2D, centroid));
    static_assert(offsetof(RaycastHit2D, point) == offsetof(ScriptRecords::RaycastHit2D, point));
    static_assert(offsetof(RaycastHit2D, normal) == offsetof(ScriptRecords::RaycastHit2D, normal));
    static_assert(offsetof(RaycastHit2D, distance) == offsetof(ScriptRecords::RaycastHit2D, distance));
    static_assert(offsetof(RaycastHit2D, fraction) == offsetof(ScriptRecords::RaycastHit2D, fraction));
    // The native pointer and the managed reference share this slot, which is what lets the ray
    // query replace one by the other in place.
    static_assert(offsetof(RaycastHit2D, collider) == offsetof(ScriptRecords::RaycastHit2D, collider));

    // These supply the two OrRaise conversions used below, one for each native type. Box calls
    // must use the box version, since they go on to call members of BoxCollider2D.
    NERRA_BINDING_CONVERSIONS(Collider2D, Collider2D)
    NERRA_BINDING_CONVERSIONS(BoxCollider2D, BoxCollider2D)

    int Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc(const Ray* ray, MonoArray* results, float distance,
        int layerMask)
    {
        Physics2DManager* manager = GetPhysics2DManagerPtr();
        // The length is needed for the test below: with no elements there is no element 0 whose
        // address could be taken.
        const int length = GetScriptingArrayLengthChecked(results);
        if (manager == nullptr || ray == nullptr || length == 0)
            return 0;
        // The engine writes its hits directly into the script's array, so no temporary buffer is
        // allocated. This is why the layout checks above must hold.
        RaycastHit2D* hits =
            static_cast<RaycastHit2D*>(ScriptingArrayElementPtr(results, int(sizeof(RaycastHit2D)), 0));
        // The array length is the capacity given to the query. The loop below indexes the array by
        // the returned count, so that count must not exceed it.
        const int count =
            manager->GetRayIntersectionNonAlloc(ray->origin, ray->direction, distance, layerMask, hits, length);
        for (int i = 0; i < count; ++i)
        {
            // The same memory as hits[i], now seen through the managed record type.
            ScriptRecords::RaycastHit2D& hit = GetScriptingArrayElement<ScriptRecords::RaycastHit2D>(results, i);
            // Until this line the slot holds the engine's raw Collider2D pointer, hence the cast.
            // Afterwards it holds the managed wrapper, so each element must be converted exactly
            // once; a second pass would treat a wrapper as a native collider.
            hit.collider = GetOrCreateManagedWrapper(reinterpret_cast<Collider2D*>(hit.collider));
        }
        // With an array of 16 and three hits the result is 3: elements 0 to 2 have been converted,
        // and this loop leaves the rest alone.
        return count;
    }

    MonoObject* Physics2D_INTERNAL_CALL_OverlapPoint(const Vector2f* point, int layerMask, float minimumDepth,
        float maximumDepth)
    {
        Physics2DManager* manager = GetPhysics2DManagerPtr();
        // A null result therefore does not tell the script whether nothing was found or the query
        // could not run.
        if (manager == nullptr || point == nullptr)
            return nullptr;
        return GetOrCreateManagedWrapper(manager->OverlapPoint(*point, layerMask, minimumDepth, maximumDepth));
    }

    MonoArray* Physics2D_INTERNAL_CALL_OverlapPointAll(const Vector2f* point, int layerMask, float minimumDepth,
        float maximumDepth)
    {
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        // If the manager or the point is missing, the query is skipped and the list stays empty;
        // the code still goes on to build its result from that empty list instead of returning
        // null.
        if (Physics2DManager* manager = GetPhysics2DManagerPtr(); manager != nullptr && point != nullptr)
            manager->OverlapPointAll(*point, layerMask, minimumDepth, maximumDepth, colliders);
        // A list of Collider2D pointers cannot be viewed as a span of Object pointers, so the
        // pointers are copied and each is converted to its base type on the way.
        dynamic_array<Object*> objects(kMemTempAlloc);
        objects.assign(colliders.begin(), colliders.end());
        return CreateEngineObjectArray(std::span<Object* const>(objects.data(), objects.size()), ClassID::Collider2D);
    }

    void Collider2D_set_isTrigger(MonoObject* self, MonoBoolean value)
    {
        if (Collider2D* collider = ManagedWrapperToCollider2DOrRaise(self))
            collider->SetIsTrigger(value != 0);
    }

    MonoBoolean Collider2D_get_enabled(MonoObject* self)
    {
        Collider2D* collider = ManagedWrapperToCollider2DOrRaise(self);
        // The && binds tighter than the ?:, so this reads as (collider exists and is enabled) ? 1
        // : 0, and a failed conversion gives 0.
        return collider != nullptr && collider->GetEnabled() ? 1 : 0;
    }

    void Collider2D_set_enabled(MonoObject* self, MonoBoolean value)
    {
        if (Collider2D* collider = ManagedWrapperToCollider2DOrRaise(self))
            collider->SetEnabled(value != 0);
    }

    MonoObject* Collider2D_get_attachedRigidbody(MonoObject* self)
    {
        Collider2D* collider = ManagedWrapperToCollider2DOrRaise(self);
        // Null is returned beside the raised error when this has no collider; otherwise the body
        // goes straight to the wrapper lookup.
        return collider ? GetOrCreateManagedWrapper(collider->GetAttachedRigidbody()) : nullptr;
    }

    void BoxCollider2D_INTERNAL_get_center(MonoObject* self, Vector2f* value)
    {
        // Conversion runs first, so a bad this raises its error even when value is null. If either
        // is missing, the caller's vector is left unwritten.
        if (BoxCollider2D* box = ManagedWrapperToBoxCollider2DOrRaise(self); box != nullptr && value != nullptr)
            *value = box->GetCenter();
    }

    void BoxCollider2D_INTERNAL_get_size(MonoObject* self, Vector2f* value)
    {
        if (BoxCollider2D* box = ManagedWrapperToBoxCollider2DOrRaise(self); box != nullptr && value != nullptr)
            *value = box->GetSize();
    }

    void BoxCollider2D_INTERNAL_set_center(MonoObject* self, const Vector2f* value)
    {
        // A null value is ignored without an error from this line, and the box keeps its centre.
        if (BoxCollider2D* box = ManagedWrapperToBoxCollider2DOrRaise(self); box != nullptr && value != nullptr)
            box->SetCenter(*value);
    }

    void BoxCollider2D_INTERNAL_set_size(MonoObject* self, const Vector2f* value)
    {
        if (BoxCollider2D* box = ManagedWrapperToBoxCollider2DOrRaise(self); box != nullptr && value != nullptr)
            box->SetSize(*value);
    }

    // The fields of the managed Collision2D, looked up once per class.
    struct Collision2DLayout
    {
        // Also the key of the cache: the fields below belong to this class and are looked up again
        // when the class pointer changes.
        MonoClass* klass = nullptr;
        // For this and the three fields after it, null means the managed class has no field of
        // that name, and CreateCollision2D then skips the store.
        MonoClassField* rigidbody = nullptr;
        MonoClassField* collider = nullptr;
        MonoClassField* contacts = nullptr;
        MonoClassField* relativeVelocity = nullptr;
    };

    // The receiver sees the other side: on side A (flip set) B's rigidbody and collider, the normal and the
    // relative velocity turned round; on side B A's, as stored.
    MonoObject* CreateCollision2D(const void* data)
    {
        // The factory signature carries an untyped pointer, so the caller must pass a
        // CollisionRecord2D; nothing here can check it.
        const CollisionRecord2D& record = *static_cast<const CollisionRecord2D*>(data);
        const CommonScriptingClasses& classes = GetMonoManager().GetCommonClasses();
        // Kept between calls so that the lookups by name are not repeated for each collision. It
        // starts with a null class, so the first call that gets past the test below fills it.
        static Collision2DLayout layout;
        if (classes.collision2D == nullptr || classes.contactPoint2D == nullptr)
            return nullptr;
        // Field handles are valid only for the class they came from, so a different class object
        // makes all four be fetched anew.
        if (layout.klass != classes.collision2D)
        {
            layout.klass = classes.collision2D;
            layout.rigidbody = mono_class_get_field_from_name(layout.klass, "m_Rigidbody");
            layout.collider = mono_class_get_field_from_name(layout.klass, "m_Collider");
            layout.contacts = mono_class_get_field_from_name(layout.klass, "m_Contacts");
            layout.relativeVelocity = mono_class_get_field_from_name(layout.klass, "m_RelativeVelocity");
        }
        // Picks which half of the record is the other side. With flip set, rigidbody and collider
        // come from B and other from A; with flip zero it is the reverse.
        const bool sideA = record.flip != 0;
        Rigidbody2D* rigidbody = sideA ? record.rigidbodyB : record.rigidbodyA;
        Collider2D* collider = sideA ? record.colliderB : record.colliderA;
        Collider2D* other = sideA ? record.colliderA : record.colliderB;
        // Both vectors are stored once for the pair and turned round for side A. A stored normal
        // of (0, 1) and velocity of (3, -2) reach side A as (0, -1) and (-3, 2), and side B
        // unchanged.
        const float sign = sideA ? -1.0f : 1.0f;
        const Vector2f normal(sign * record.normal.x, sign * record.normal.y);
        Vector2f relativeVelocity(sign * record.relativeVelocity.x, sign * record.relativeVelocity.y);

        // The two wrappers are fetched once and shared by all contacts; the first also fills the
        // collision's own collider field.
        MonoObject* managedCollider = GetOrCreateManagedWrapper(collider);
        MonoObject* managedOther = GetOrCreateManagedWrapper(other);
        // Limits the count to 0 to 2, so that the loop reads no more than points[0] and points[1]:
        // a count of 5 becomes 2, and -1 becomes 0.
        const int count = record.pointCount < 0 ? 0 : (record.pointCount > 2 ? 2 : record.pointCount);
        MonoArray* contacts = CreateScriptingArray(classes.contactPoint2D, count);
        for (int i = 0; i < count; ++i)
        {
            ScriptRecords::ContactPoint2D& contact = GetScriptingArrayElement<ScriptRecords::ContactPoint2D>(contacts, i);
            contact.point = record.points[i];
            // All contacts of the record get the same normal, already turned for the receiver.
            contact.normal = normal;
            // Here collider is the other side's and otherCollider the receiver's own, in line with
            // the collision's collider field.
            contact.collider = managedCollider;
            contact.otherCollider = managedOther;
        }
        MonoObject* collision = InstantiateScriptingObject(layout.klass);
        if (collision == nullptr)
            return nullptr;
        if (layout.rigidbody != nullptr)
            mono_field_set_value(collision, layout.rigidbody, GetOrCreateManagedWrapper(rigidbody));
        if (layout.collider != nullptr)
            mono_field_set_value(collision, layout.collider, managedCollider);
        if (layout.contacts != nullptr)
            mono_field_set_value(collision, layout.contacts, contacts);
        // For a value type mono_field_set_value takes the address of the value and copies it, so a
        // local is enough. For the three reference fields above it takes the object itself.
        if (layout.relativeVelocity != nullptr)
            mono_field_set_value(collision, layout.relativeVelocity, &relativeVelocity);
        return collision;
    }

    // The script host finds the factory from the program's start.
    [[maybe_unused]] const bool s_Collision2DFactoryInstalled = (SetCollision2DFactory(&CreateCollision2D), true);

    // The three tables are separate, one for each managed class. In each entry the string must
    // equal the managed method's full name, and the function's parameters must match its
    // declaration.
    const InternalCallEntry kPhysics2DCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc",
            Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc),
        NERRA_INTERNAL_CALL("NerraEngine.Physics2D::INTERNAL_CALL_OverlapPoint", Physics2D_INTERNAL_CALL_OverlapPoint),
        NERRA_INTERNAL_CALL("NerraEngine.Physics2D::INTERNAL_CALL_OverlapPointAll",
            Physics2D_INTERNAL_CALL_OverlapPointAll),
    };
    const InternalCallEntry kCollider2DCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Collider2D::get_enabled", Collider2D_get_enabled),
        NERRA_INTERNAL_CALL("NerraEngine.Collider2D::set_enabled", Collider2D_set_enabled),
        NERRA_INTERNAL_CALL("NerraEngine.Collider2D::set_isTrigger", Collider2D_set_isTrigger),
        NERRA_INTERNAL_CALL("NerraEngine.Collider2D::get_attachedRigidbody", Collider2D_get_attachedRigidbody),
    };
    const InternalCallEntry kBoxCollider2DCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.BoxCollider2D::INTERNAL_get_center", BoxCollider2D_INTERNAL_get_center),
        NERRA_INTERNAL_CALL("NerraEngine.BoxCollider2D::INTERNAL_get_size", BoxCollider2D_INTERNAL_get_size),
        NERRA_INTERNAL_CALL("NerraEngine.BoxCollider2D::INTERNAL_set_center", BoxCollider2D_INTERNAL_set_center),
        NERRA_INTERNAL_CALL("NerraEngine.BoxCollider2D::INTERNAL_set_size", BoxCollider2D_INTERNAL_set_size),
    };
}

// Each line publishes one table under its own name, so a new managed class needs both a table
// above and a line here.
NERRA_INTERNAL_CALL_TABLE(kPhysics2DBindings, kPhysics2DCalls);
NERRA_INTERNAL_CALL_TABLE(kCollider2DBindings, kCollider2DCalls);
NERRA_INTERNAL_CALL_TABLE(kBoxCollider2DBindings, kBoxCollider2DCalls);
