/*
 * Implements the joint interfaces with one template that answers queries from a stored copy of the
 * descriptor, so the same code serves revolute, distance and D6 joints. FakeJointState holds what
 * does not depend on the joint type, while FakeJointOf adds the typed descriptor and the interface
 * itself. The concrete classes add the cast query for their own type, and the D6 one also takes
 * the drive setters.
 */
#pragma once
// The recording kit's joints: each keeps the last descriptor it took, so that read-backs answer it, and tests
// read its values or set its state. Calls are recorded as "scene<id>.joint<n>.<call>".

#include <string>

#include "Kits/PhysicsKit/NxPhysics.h"

namespace NerraTest
{
    class FakeScene;

    // This base is not an NxJoint, so code that holds a joint through it reaches the joint with
    // Interface() and the type-independent descriptor values with Common().
    class FakeJointState
    {
    public:
        FakeJointState(FakeScene& scene, int id) : scene(scene), id(id) {}
        virtual ~FakeJointState() = default;
        virtual NxJoint& Interface() = 0;
        virtual const NxJointDesc& Common() const = 0;
        void Record(const std::string& call) const;

        FakeScene& scene;
        int id;  // the order of creation in its scene, from 1
        NxJointState state = NX_JS_SIMULATING;
        int loads = 0;  // loadFromDesc calls taken
    };

    template<class Interface, class Desc>
    class FakeJointOf : public Interface, public FakeJointState
    {
    public:
        // Only a reference to the scene is kept, so the scene must outlive the joint.
        FakeJointOf(FakeScene& scene, int id, const Desc& d) : FakeJointState(scene, id), desc(d)
        {
            // These live in the interface as well as in desc, so copying desc alone would leave
            // them unset. The base depends on a template parameter, hence the explicit this.
            this->userData = d.userData;
            this->name = d.name;
        }
        ~FakeJointOf() override = default;
        NxJoint& Interface() override { return *this; }
        const NxJointDesc& Common() const override { return desc; }
        NxScene& getScene() const override;
        NxJointType getType() const override { return desc.type; }
        NxJointState getState() const override
        {
            // Asking for the state leaves an entry in the call log, unlike getType, getActors and
            // getBreakable.
            Record("getState");
            return state;
        }
        void getActors(NxActor** actor0, NxActor** actor1) const override
        {
            // Either pointer may be null when the caller wants just one of the actors.
            if (actor0)
                *actor0 = desc.actor[0];
            if (actor1)
                *actor1 = desc.actor[1];
        }
        void setBreakable(NxReal maxForce, NxReal maxTorque) override;
        void getBreakable(NxReal& maxForce, NxReal& maxTorque) const override
        {
            maxForce = desc.maxForce;
            maxTorque = desc.maxTorque;
        }
        void loadFromDesc(const Desc& d) override;
        void saveToDesc(Desc& d) const override;

        // Read-backs come straight from here, so a test that edits a value changes the next
        // answer.
        Desc desc;
    };

    class FakeRevoluteJoint final : public FakeJointOf<NxRevoluteJoint, NxRevoluteJointDesc>
    {
    public:
        using FakeJointOf::FakeJointOf;
        NxRevoluteJoint* isRevoluteJoint() override { return this; }
    };

    class FakeDistanceJoint final : public FakeJointOf<NxDistanceJoint, NxDistanceJointDesc>
    {
    public:
        using FakeJointOf::FakeJointOf;
        NxDistanceJoint* isDistanceJoint() override { return this; }
    };

    class FakeD6Joint final : public FakeJointOf<NxD6Joint, NxD6JointDesc>
    {
    public:
        using FakeJointOf::FakeJointOf;
        NxD6Joint* isD6Joint() override { return this; }
        void setDrivePosition(const NxVec3& position) override;
        void setDriveOrientation(const NxQuat& orientation) override;
        void setDriveLinearVelocity(const NxVec3& velocity) override;
        void setDriveAngularVelocity(const NxVec3& velocity) override;
    };

    // The descriptor's common values as recorded: "type=... actors=... anchor0=... ".
    std::string DescribeJoint(const NxJointDesc& desc);
}
