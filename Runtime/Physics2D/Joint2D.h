#pragma once
// The base of the 2D joint components as the bodies see it: a rigidbody re-creates or destroys the world
// joints attached to its body (found through the body's joint list, user data the Joint2D) when the body
// moves or goes away.

#include "Runtime/BaseClasses/Behaviour.h"

class b2Body;

class Joint2D : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::Joint2D;
    explicit Joint2D(MemoryLabel label) : Behaviour(label) {}

    // Destroys the world joint and builds it again from the fields (none while disabled or inactive).
    virtual void ReCreate() = 0;
    // Destroys the world joint; keeping the reference angle lets a re-creation start from the same rest angle.
    virtual void Destroy(bool keepReferenceAngle) = 0;
};

// Every Joint2D with a world joint on the body, re-created or destroyed. The joints are collected first, as
// both change the body's joint list.
void ReCreateBodyJoints2D(b2Body& body);
void DestroyBodyJoints2D(b2Body& body);
