/*
 * Records what the kit reports while a step's results are fetched, and later delivers those
 * records to components as messages. The callbacks only append to the record vectors in the
 * PhysicsReports object, so no message is sent from inside the kit. ProcessPhysicsReports then
 * takes each vector in turn: triggers, collisions, broken joints. Trigger and collision records
 * hold raw component pointers, while a joint record holds an instance id that is looked up at
 * delivery.
 */
#include "Runtime/Physics/PhysicsReports.h"

#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
    ManagedCollisionFactory s_CollisionFactory = nullptr;

    Vector3f FromKit(const NxVec3& v) { return Vector3f(v.x, v.y, v.z); }

    Collider* ColliderOf(NxShape* shape) { return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr; }

    // A missing or static actor counts as standing still, so a difference of two such velocities
    // needs no special case.
    Vector3f DynamicVelocity(const NxActor* actor)
    {
        return actor != nullptr && actor->isDynamic() ? FromKit(actor->getLinearVelocity()) : Vector3f(0, 0, 0);
    }

    // The body of a collider, else the collider itself.
    Nerra::Component& BodyOrSelf(Collider& collider)
    {
        // Contacts and triggers belong to the body that owns the shape, which may sit on a parent
        // object of the collider.
        Rigidbody* body = collider.GetAttachedRigidbody();
        return body != nullptr ? static_cast<Nerra::Component&>(*body) : collider;
    }

    // For triggers and collisions the parameter is a pointer in integer form, so what it points to
    // must stay alive until SendMessage returns.
    void Send(Nerra::Component& target, const MessageIdentifier& message, intptr_t parameter)
    {
        MessageData data(message.parameterClassID, parameter);
        target.SendMessage(message, data);
    }

    // The status is compared as a whole, not bit by bit; whatever is neither enter nor leave is
    // delivered as stay.
    const MessageIdentifier& TriggerMessageFor(int status)
    {
        if (status == NX_TRIGGER_ON_ENTER)
            return Messages::kOnTriggerEnter;
        if (status == NX_TRIGGER_ON_LEAVE)
            return Messages::kOnTriggerExit;
        return Messages::kOnTriggerStay;
    }
}

void SetManagedCollisionFactory(ManagedCollisionFactory factory) { s_CollisionFactory = factory; }
ManagedCollisionFactory GetManagedCollisionFactory() { return s_CollisionFactory; }

void TriggerMessage::onTrigger(NxShape& triggerShape, NxShape& otherShape, NxShapeFlag status)
{
    // Either collider may be null here; such a record is skipped at delivery.
    records.push_back(TriggerRecord{ int(status), ColliderOf(&triggerShape), ColliderOf(&otherShape) });
}

void ContactMessage::onContactNotify(NxContactPair& pair, NxU32 events)
{
    CollisionRecord record;
    record.events = int(events);
    for (int side = 0; side < 2; ++side)
    {
        // A deleted actor is not touched at all; its side keeps the record's null body and
        // collider and gets no message.
        NxActor* actor = pair.isDeletedActor[side] ? nullptr : pair.actors[side];
        if (actor == nullptr)
            continue;
        // Rigidbody::Create stores the component as the actor's user data. Where it is null,
        // delivery falls back to the collider.
        record.bodies[side] = static_cast<Rigidbody*>(actor->userData);
        // The first shape stands for the whole actor. In a body with several shapes the colliders
        // that really touched are in the contact points.
        if (actor->getNbShapes() > 0)
            record.colliders[side] = ColliderOf(actor->getShapes()[0]);
    }
    record.normalForce = FromKit(pair.sumNormalForce);
    record.frictionForce = FromKit(pair.sumFrictionForce);
    // Side 0 minus side 1: bodies moving at (2,0,0) and (-1,0,0) give (3,0,0), and (0,-5,0)
    // against a static floor gives (0,-5,0).
    record.relativeVelocity = DynamicVelocity(pair.isDeletedActor[0] ? nullptr : pair.actors[0]) -
                              DynamicVelocity(pair.isDeletedActor[1] ? nullptr : pair.actors[1]);
    if (pair.stream != nullptr)
    {
        // The stream is nested as pairs, patches and points, and must be walked in that order. The
        // shapes are read once per pair and the normal once per patch, so all points of a patch
        // share it.
        NxContactStreamIterator it(pair.stream);
        while (it.goNextPair())
        {
            Collider* first = ColliderOf(it.getShape(0));
            Collider* second = ColliderOf(it.getShape(1));
            while (it.goNextPatch())
            {
                const Vector3f normal = FromKit(it.getPatchNormal());
                while (it.goNextPoint())
                    record.contacts.push_back(ContactPointRecord{ first, second, FromKit(it.getPoint()), normal });
            }
        }
    }
    records.push_back(std::move(record));
}

bool BrokenJointMessage::onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint)
{
    // The joint's user data is its component; the kit releases the joint once this answers true.
    Object* component = static_cast<Object*>(brokenJoint.userData);
    // Cleared so that the kit joint no longer leads back to the component.
    brokenJoint.userData = nullptr;
    // The component forgets the kit joint at once: the kit releases it.
    if (auto* joint = dynamic_cast<Nerra::Joint*>(component))
        joint->ForgetKitJoint();
    // An id is kept instead of a pointer because the component may be destroyed before delivery; 0
    // stands for no component.
    records.push_back(BrokenJointRecord{ breakingImpulse, component != nullptr ? component->GetInstanceID() : 0 });
    return true;
}

void ProcessPhysicsReports()
{
    PhysicsReports* reports = GetPhysicsReports();
    if (reports == nullptr)
        return;
    const bool wasDisallowed = GetDisallowImmediateDestroy();
    // The records hold raw collider and body pointers, so handlers must not destroy objects at
    // once while they are being delivered. The earlier setting is put back at the end.
    SetDisallowImmediateDestroy(true);

    // Scripts may make the kit report again (a zero-time step from a script): take the records first.
    std::vector<TriggerRecord> triggers;
    // The swap leaves the report's vector empty, so reports arriving during delivery wait for the
    // next call.
    triggers.swap(reports->trigger.records);
    for (const TriggerRecord& record : triggers)
    {
        if (record.trigger == nullptr || record.other == nullptr)
            continue;
        Collider& trigger = *record.trigger;
        Collider& other = *record.other;
        const MessageIdentifier& message = TriggerMessageFor(record.status);
        Nerra::Component& triggerBody = BodyOrSelf(trigger);
        Nerra::Component& otherBody = BodyOrSelf(other);
        // Up to four receivers. With a trigger T under body B and a plain collider O under body C,
        // the message goes to T, C and B; O gets it as well only if it is a trigger itself.
        Send(trigger, message, reinterpret_cast<intptr_t>(&other));
        Send(otherBody, message, reinterpret_cast<intptr_t>(&trigger));
        // The object comparison keeps one game object from hearing the same event twice.
        if (otherBody.GetGameObjectPtr() != other.GetGameObjectPtr() && other.GetIsTrigger())
            Send(other, message, reinterpret_cast<intptr_t>(&trigger));
        if (triggerBody.GetGameObjectPtr() != trigger.GetGameObjectPtr())
            Send(triggerBody, message, reinterpret_cast<intptr_t>(&other));
    }

    std::vector<CollisionRecord> collisions;
    collisions.swap(reports->contact.records);
    const struct
    {
        int bit;
        const MessageIdentifier* message;
    } kinds[] = { { NX_NOTIFY_ON_START_TOUCH, &Messages::kOnCollisionEnter },
        { NX_NOTIFY_ON_END_TOUCH, &Messages::kOnCollisionExit }, { NX_NOTIFY_ON_TOUCH, &Messages::kOnCollisionStay } };
    // A record with several event bits is delivered once per bit, in the table's order: enter,
    // exit, stay.
    for (CollisionRecord& record : collisions)
        for (const auto& kind : kinds)
        {
            if ((record.events & kind.bit) == 0)
                continue;
            for (int side = 0; side < 2; ++side)
            {
                // Both sides get the same record, so the flag must be set before each send to tell
                // the receiver which side it is.
                record.flipped = side == 1;
                Nerra::Component* target = record.bodies[side] != nullptr
                    ? static_cast<Nerra::Component*>(record.bodies[side])
                    : record.colliders[side];
                if (target != nullptr)
                    Send(*target, *kind.message, reinterpret_cast<intptr_t>(&record));
            }
        }

    std::vector<BrokenJointRecord> joints;
    joints.swap(reports->brokenJoint.records);
    for (const BrokenJointRecord& record : joints)
    {
        auto* joint = dynamic_cast<Nerra::Component*>(Object::FindLoadedObject(record.jointInstanceID));
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActive())
        {
            // The float's bit pattern travels in the integer parameter: 1.0f goes as 0x3F800000. A
            // plain cast would turn 2.5 into 2.
            uint32_t bits;
            std::memcpy(&bits, &record.impulse, sizeof(bits));
            MessageData data(Messages::kOnJointBreak.parameterClassID, intptr_t(bits));
            joint->GetGameObject().SendMessage(Messages::kOnJointBreak, data);
        }
        // Looked up again because a handler of the message above may have destroyed the joint.
        joint = dynamic_cast<Nerra::Component*>(Object::FindLoadedObject(record.jointInstanceID));
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // The ban is lifted for this one destroy only and is back before the next joint's
            // message.
            SetDisallowImmediateDestroy(false);
            DestroyObjectChecked(joint);
            SetDisallowImmediateDestroy(true);
        }
    }
    SetDisallowImmediateDestroy(wasDisallowed);
}
