#include "Runtime/Physics2D/ContactFilter2D.h"

#include "box2d/b2_body.h"
#include "box2d/b2_fixture.h"

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const bool dynamic = fixtureA->GetBody()->GetType() == b2_dynamicBody ||
                         fixtureB->GetBody()->GetType() == b2_dynamicBody;
    if (!dynamic && !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    return true;
}
