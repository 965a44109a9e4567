/*
 * Lets test scripts drive 2D physics below the managed API: each call turns a managed wrapper into
 * its native component, or fetches the world or the settings, and acts on that directly. Velocity
 * and waking go to the Box2D body itself, while the kinematic, collider and sleep-query calls go
 * through the component. A missing body, world or settings object makes a setter do nothing and a
 * getter answer a fixed value. The calls keep no state of their own, and scripts can reach them
 * once the table at the end is registered.
 */
#include "Tests/ScriptHost/HostCalls.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "box2d/b2_body.h"
#include "box2d/b2_world.h"

// What scripts cannot yet reach of a 2D body and the 2D settings.
namespace
{
    // Supplies the ManagedWrapperTo...OrRaise converters used below.
    NERRA_BINDING_CONVERSIONS(Rigidbody2D, Rigidbody2D)
    NERRA_BINDING_CONVERSIONS(Collider2D, Collider2D)

    // The managed collider has no enabled flag yet.
    void Physics2D_SetColliderEnabled(MonoObject* collider, MonoBoolean enabled)
    {
        if (Collider2D* native = ManagedWrapperToCollider2DOrRaise(collider))
            native->SetEnabled(enabled != 0);
    }

    // Null both when the wrapper has no native component and when the component has no body, so
    // callers need one check.
    b2Body* BodyOf(MonoObject* rigidbody)
    {
        Rigidbody2D* native = ManagedWrapperToRigidbody2DOrRaise(rigidbody);
        return native != nullptr ? native->GetBody() : nullptr;
    }

    void Physics2D_SetVelocity(MonoObject* rigidbody, const Vector2f* velocity)
    {
        // Box2D ignores this for a static body and wakes a sleeping one if the velocity is not
        // zero.
        if (b2Body* body = BodyOf(rigidbody))
            body->SetLinearVelocity(b2Vec2(velocity->x, velocity->y));
    }

    void Physics2D_GetVelocity(MonoObject* rigidbody, Vector2f* velocity)
    {
        // The result is written either way; (0, 0) can mean a body at rest or no body.
        b2Body* body = BodyOf(rigidbody);
        *velocity = body != nullptr ? Vector2f(body->GetLinearVelocity().x, body->GetLinearVelocity().y) : Vector2f(0, 0);
    }

    void Physics2D_SetKinematic(MonoObject* rigidbody, MonoBoolean kinematic)
    {
        // Set on the component rather than the b2Body, so the call is made even when no body
        // exists.
        if (Rigidbody2D* native = ManagedWrapperToRigidbody2DOrRaise(rigidbody))
            native->SetIsKinematic(kinematic != 0);
    }

    void Physics2D_SetAwake(MonoObject* rigidbody, MonoBoolean awake)
    {
        // Putting a body to sleep also zeroes its velocity and forces in Box2D, so set a velocity
        // after this call, not before.
        if (b2Body* body = BodyOf(rigidbody))
            body->SetAwake(awake != 0);
    }

    MonoBoolean Physics2D_IsSleeping(MonoObject* rigidbody)
    {
        Rigidbody2D* native = ManagedWrapperToRigidbody2DOrRaise(rigidbody);
        return native != nullptr && native->IsSleeping() ? 1 : 0;
    }

    void Physics2D_SetGravity(const Vector2f* gravity)
    {
        // Changing gravity does not wake sleeping bodies.
        if (b2World* world = GetPhysics2DWorld())
            world->SetGravity(b2Vec2(gravity->x, gravity->y));
    }

    // Answers the old value.
    MonoBoolean Physics2D_SetDeleteStopsCallbacks(MonoBoolean stops)
    {
        Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        if (settings == nullptr)
            return 0;
        const bool old = settings->m_DeleteStopsCallbacks;
        settings->m_DeleteStopsCallbacks = stops != 0;
        return old ? 1 : 0;
    }

    // The layer's word of the collision matrix (bit n: collides with layer n); -1 when there are no settings.
    int Physics2D_SetLayerCollisionWord(int layer, int word)
    {
        // Also -1 for a layer outside 0 to 31. A word with every bit set reads as -1 too, since
        // 0xFFFFFFFF becomes a signed int.
        Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        if (settings == nullptr || layer < 0 || layer >= 32)
            return -1;
        // Missing words are added with all bits set, so those layers collide with everything;
        // words already there are kept.
        if (settings->m_LayerCollisionMatrix.size() < 32)
            settings->m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
        const int old = int(settings->m_LayerCollisionMatrix[size_t(layer)]);
        // Only this layer's word changes: clearing bit 9 for layer 8 leaves bit 8 of layer 9 as it
        // was.
        settings->m_LayerCollisionMatrix[size_t(layer)] = uint32_t(word);
        return old;
    }

    // The INTERNAL_ entries are the ones that take vectors, passed by pointer.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics2D::INTERNAL_SetVelocity", Physics2D_SetVelocity),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics2D::INTERNAL_GetVelocity", Physics2D_GetVelocity),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics2D::SetKinematic", Physics2D_SetKinematic),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics2D::SetColliderEnabled", Physics2D_SetColliderEnabled),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics2D::SetAwake", Physics2D_SetAwake),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics2D::IsSleeping", Physics2D_IsSleeping),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics2D::INTERNAL_SetGravity", Physics2D_SetGravity),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics2D::SetDeleteStopsCallbacks", Physics2D_SetDeleteStopsCallbacks),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics2D::SetLayerCollisionWord", Physics2D_SetLayerCollisionWord),
    };
}

NERRA_INTERNAL_CALL_TABLE(kPhysics2DHostCalls, kCalls);

void RegisterPhysics2DHostCalls()
{
    RegisterInternalCallTable(kPhysics2DHostCalls);
}
