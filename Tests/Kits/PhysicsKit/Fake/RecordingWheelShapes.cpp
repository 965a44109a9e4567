// The recording kit's wheel shapes: they keep what they are given and record each setter.
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"

namespace NerraTest
{
    namespace
    {
        std::string Describe(const NxTireFunctionDesc& f)
        {
            return FormatReal(f.extremumSlip) + "," + FormatReal(f.extremumValue) + "," + FormatReal(f.asymptoteSlip) +
                   "," + FormatReal(f.asymptoteValue) + "," + FormatReal(f.stiffnessFactor);
        }

        std::string Describe(const NxSpringDesc& s)
        {
            return FormatReal(s.spring) + "," + FormatReal(s.damper) + "," + FormatReal(s.targetValue);
        }

        class FakeWheelShape final : public FakeShapeOf<NxWheelShape>
        {
        public:
            FakeWheelShape(FakeActor& actor, const NxWheelShapeDesc& d)
                : FakeShapeOf<NxWheelShape>(actor, d), suspension(d.suspension), longitudinal(d.longitudalTireForceFunction),
                  lateral(d.lateralTireForceFunction), inverseWheelMass(d.inverseWheelMass), wheelFlags(d.wheelFlags),
                  motorTorque(d.motorTorque), brakeTorque(d.brakeTorque), steerAngle(d.steerAngle)
            {
            }
            NxWheelShape* isWheel() override { return this; }
            void setSuspensionTravel(NxReal travel) override
            {
                Record("shape.setSuspensionTravel " + FormatReal(travel));
                dims.y = travel;
            }
            NxReal getSuspensionTravel() const override { return dims.y; }
            void setSuspension(const NxSpringDesc& spring) override
            {
                Record("shape.setSuspension " + Describe(spring));
                suspension = spring;
            }
            NxSpringDesc getSuspension() const override { return suspension; }
            void setLongitudalTireForceFunction(const NxTireFunctionDesc& f) override
            {
                Record("shape.setLongitudalTireForceFunction " + Describe(f));
                longitudinal = f;
            }
            NxTireFunctionDesc getLongitudalTireForceFunction() const override { return longitudinal; }
            void setLateralTireForceFunction(const NxTireFunctionDesc& f) override
            {
                Record("shape.setLateralTireForceFunction " + Describe(f));
                lateral = f;
            }
            NxTireFunctionDesc getLateralTireForceFunction() const override { return lateral; }
            void setInverseWheelMass(NxReal inverseMass) override
            {
                Record("shape.setInverseWheelMass " + FormatReal(inverseMass));
                inverseWheelMass = inverseMass;
            }
            NxReal getInverseWheelMass() const override { return inverseWheelMass; }
            void setWheelFlags(NxU32 flags) override
            {
                Record("shape.setWheelFlags " + std::to_string(flags));
                wheelFlags = flags;
            }
            NxU32 getWheelFlags() const override { return wheelFlags; }
            void setMotorTorque(NxReal torque) override
            {
                Record("shape.setMotorTorque " + FormatReal(torque));
                motorTorque = torque;
            }
            NxReal getMotorTorque() const override { return motorTorque; }
            void setBrakeTorque(NxReal torque) override
            {
                Record("shape.setBrakeTorque " + FormatReal(torque));
                brakeTorque = torque;
            }
            NxReal getBrakeTorque() const override { return brakeTorque; }
            void setSteerAngle(NxReal angle) override
            {
                Record("shape.setSteerAngle " + FormatReal(angle));
                steerAngle = angle;
            }
            NxReal getSteerAngle() const override { return steerAngle; }
            void setAxleSpeed(NxReal speed) override
            {
                Record("shape.setAxleSpeed " + FormatReal(speed));
                axleSpeed = speed;
            }
            NxReal getAxleSpeed() const override { return axleSpeed; }
            bool getContact(NxWheelContactData&) const override { return false; }

        private:
            void Record(const std::string& call) const { actor.scene.Record(call); }

            NxSpringDesc suspension;
            NxTireFunctionDesc longitudinal, lateral;
            NxReal inverseWheelMass;
            NxU32 wheelFlags;
            NxReal motorTorque, brakeTorque, steerAngle, axleSpeed = 0;
        };
    }

    std::string DescribeWheelShape(const NxShapeDesc& d)
    {
        auto* wheel = dynamic_cast<const NxWheelShapeDesc*>(&d);
        if (wheel == nullptr)
            return "";
        return " radius=" + FormatReal(wheel->radius) + " suspensionTravel=" + FormatReal(wheel->suspensionTravel) +
               " suspension=" + Describe(wheel->suspension) + " longitudal=" +
               Describe(wheel->longitudalTireForceFunction) + " lateral=" + Describe(wheel->lateralTireForceFunction) +
               " inverseWheelMass=" + FormatReal(wheel->inverseWheelMass) + " wheelFlags=" +
               std::to_string(wheel->wheelFlags) + " motorTorque=" + FormatReal(wheel->motorTorque) +
               " brakeTorque=" + FormatReal(wheel->brakeTorque) + " steerAngle=" + FormatReal(wheel->steerAngle);
    }

    std::unique_ptr<FakeShapeState> MakeFakeWheelShape(FakeActor& actor, const NxShapeDesc& d)
    {
        if (auto* wheel = dynamic_cast<const NxWheelShapeDesc*>(&d))
            return std::make_unique<FakeWheelShape>(actor, *wheel);
        return nullptr;
    }
}
