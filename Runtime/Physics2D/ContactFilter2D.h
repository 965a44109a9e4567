#pragma once
// Decides which new fixture pairs of the 2D world may touch.

#include "box2d/b2_world_callbacks.h"

class ContactFilter2D : public b2ContactFilter
{
public:
    ~ContactFilter2D() override {}
    // False when neither body is dynamic and neither fixture is a sensor, when either collider is disabled,
    // or when the 2D settings make the two game objects' layers ignore each other.
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
