/*
 * Answers Box2D's question whether a new pair of fixtures may touch, testing body types and
 * sensors first, then the colliders' enabled flags, then the layers.
 */
#include "Runtime/Physics2D/ContactFilter2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "box2d/b2_body.h"
#include "box2d/b2_fixture.h"

namespace
{
    const Collider2D* ColliderOf(b2Fixture* fixture)
    {
        return reinterpret_cast<const Collider2D*>(fixture->GetUserData().pointer);
    }
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const bool dynamic = fixtureA->GetBody()->GetType() == b2_dynamicBody ||
                         fixtureB->GetBody()->GetType() == b2_dynamicBody;
    // A sensor lets a pair without a dynamic body through to the tests below, such as a kinematic
    // trigger over a static floor.
    if (!dynamic && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    const Collider2D* colliderA = ColliderOf(fixtureA);
    const Collider2D* colliderB = ColliderOf(fixtureB);
    if ((colliderA != nullptr && !colliderA->GetEnabled()) || (colliderB != nullptr && !colliderB->GetEnabled()))
        return false;
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Layers can be compared only with settings and a collider on both sides; otherwise the pair
    // is allowed.
    if (settings == nullptr || colliderA == nullptr || colliderB == nullptr)
        return true;
    const Nerra::GameObject* objectA = colliderA->GetGameObjectPtr();
    const Nerra::GameObject* objectB = colliderB->GetGameObjectPtr();
    if (objectA == nullptr || objectB == nullptr)
        return true;
    return !settings->GetIgnoreLayerCollision(int(objectA->GetLayer()), int(objectB->GetLayer()));
}
