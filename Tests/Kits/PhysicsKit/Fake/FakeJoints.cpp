/*
 * Stands in for the kit's joints by writing calls into the scene's record and keeping the values
 * in a stored descriptor, without computing any motion. DescribeJoint turns a descriptor into one
 * line of text, which loadFromDesc puts in the record. The setters record their arguments first
 * and then update the descriptor, so a later saveToDesc returns what was last set. The template's
 * members are defined here, and the instantiations at the end provide them for the three joint
 * types.
 */
#include "Tests/Kits/PhysicsKit/Fake/FakeJoints.h"

#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"

namespace NerraTest
{
    // The part common to all joints comes first, then a tail chosen by d.type. The downcasts are
    // unchecked, so the type must match the descriptor's real class.
    std::string DescribeJoint(const NxJointDesc& d)
    {
        // Pointers are reduced to words because addresses differ between runs and would make the
        // text impossible to compare. A null actor stands for the world.
        auto actor = [](const NxActor* a) { return std::string(a ? "set" : "world"); };
        std::string text = "type=" + std::to_string(int(d.type)) + " actors=" + actor(d.actor[0]) + "," +
                           actor(d.actor[1]) + " anchor0=" + FormatVec(d.localAnchor[0]) + " axis0=" +
                           FormatVec(d.localAxis[0]) + " normal0=" + FormatVec(d.localNormal[0]) + " anchor1=" +
                           FormatVec(d.localAnchor[1]) + " axis1=" + FormatVec(d.localAxis[1]) + " normal1=" +
                           FormatVec(d.localNormal[1]) + " maxForce=" + FormatReal(d.maxForce) + " maxTorque=" +
                           FormatReal(d.maxTorque) + " jointFlags=" + std::to_string(d.jointFlags) +
                           " userData=" + (d.userData ? "set" : "null");
        if (d.type == NX_JOINT_REVOLUTE)
        {
            const auto& r = static_cast<const NxRevoluteJointDesc&>(d);
            text += " flags=" + std::to_string(r.flags) + " limit=(" + FormatReal(r.limit.low.value) + "," +
                    FormatReal(r.limit.high.value) + ") motor=(" + FormatReal(r.motor.velTarget) + "," +
                    FormatReal(r.motor.maxForce) + "," + std::to_string(r.motor.freeSpin) + ") spring=(" +
                    FormatReal(r.spring.spring) + "," + FormatReal(r.spring.damper) + "," +
                    FormatReal(r.spring.targetValue) + ")";
        }
        else if (d.type == NX_JOINT_DISTANCE)
        {
            const auto& s = static_cast<const NxDistanceJointDesc&>(d);
            text += " flags=" + std::to_string(s.flags) + " min=" + FormatReal(s.minDistance) + " max=" +
                    FormatReal(s.maxDistance) + " spring=(" + FormatReal(s.spring.spring) + "," +
                    FormatReal(s.spring.damper) + "," + FormatReal(s.spring.targetValue) + ")";
        }
        else
        {
            // Whatever is neither revolute nor distance is read as a D6 descriptor, so a further
            // joint type needs its own branch before this one.
            const auto& m = static_cast<const NxD6JointDesc&>(d);
            // The six motions are printed as adjacent digits and read by position: 0, 0, 0, 2, 2,
            // 2 becomes 000222.
            text += " motions=" + std::to_string(m.xMotion) + std::to_string(m.yMotion) + std::to_string(m.zMotion) +
                    std::to_string(m.swing1Motion) + std::to_string(m.swing2Motion) + std::to_string(m.twistMotion) +
                    " flags=" + std::to_string(m.flags);
        }
        return text;
    }

    // The id in the prefix keeps the joints of one scene apart, as in "joint3.saveToDesc".
    void FakeJointState::Record(const std::string& call) const { scene.Record("joint" + std::to_string(id) + "." + call); }

    template<class Interface, class Desc>
    NxScene& FakeJointOf<Interface, Desc>::getScene() const
    {
        return scene;
    }

    template<class Interface, class Desc>
    void FakeJointOf<Interface, Desc>::setBreakable(NxReal maxForce, NxReal maxTorque)
    {
        Record("setBreakable " + FormatReal(maxForce) + " " + FormatReal(maxTorque));
        desc.maxForce = maxForce;
        desc.maxTorque = maxTorque;
    }

    template<class Interface, class Desc>
    void FakeJointOf<Interface, Desc>::loadFromDesc(const Desc& d)
    {
        // Like the kit: a joint that no longer simulates, other actors or an invalid descriptor are refused.
        const bool refused = state != NX_JS_SIMULATING || d.actor[0] != desc.actor[0] || d.actor[1] != desc.actor[1] ||
                             !d.isValid();
        // Recorded before the early return, so a refused load also appears, marked by its suffix,
        // while the descriptor and the load count stay as they were.
        Record("loadFromDesc " + DescribeJoint(d) + (refused ? " -> refused" : ""));
        if (refused)
            return;
        desc = d;
        ++loads;
    }

    template<class Interface, class Desc>
    void FakeJointOf<Interface, Desc>::saveToDesc(Desc& d) const
    {
        Record("saveToDesc");
        d = desc;
        // The name and user data are public members that callers can change on the joint directly,
        // so they are taken from there and override the stored copies. The explicit this-> is
        // required because they come from a base that depends on a template parameter.
        d.userData = this->userData;
        d.name = this->name;
    }

    void FakeD6Joint::setDrivePosition(const NxVec3& p)
    {
        Record("setDrivePosition " + FormatVec(p));
        desc.drivePosition = p;
    }

    void FakeD6Joint::setDriveOrientation(const NxQuat& q)
    {
        // The components are written in the order x, y, z, w, with the scalar last.
        Record("setDriveOrientation (" + FormatReal(q.x) + "," + FormatReal(q.y) + "," + FormatReal(q.z) + "," +
               FormatReal(q.w) + ")");
        desc.driveOrientation = q;
    }

    void FakeD6Joint::setDriveLinearVelocity(const NxVec3& v)
    {
        Record("setDriveLinearVelocity " + FormatVec(v));
        desc.driveLinearVelocity = v;
    }

    void FakeD6Joint::setDriveAngularVelocity(const NxVec3& v)
    {
        Record("setDriveAngularVelocity " + FormatVec(v));
        desc.driveAngularVelocity = v;
    }

    // Without these explicit instantiations, other source files that use the three joints would
    // fail to link, since the member bodies are visible only here.
    template class FakeJointOf<NxRevoluteJoint, NxRevoluteJointDesc>;
    template class FakeJointOf<NxDistanceJoint, NxDistanceJointDesc>;
    template class FakeJointOf<NxD6Joint, NxD6JointDesc>;
}
