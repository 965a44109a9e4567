#pragma once
// Wheel shapes of the physics kit: a suspension ray with a tire at its end, in a dynamic actor. A wheel never
// collides as a solid and ray casts never hit it.
//
// Geometry. The shape's pose is the top of the suspension; the wheel's centre hangs below it along the shape's
// local -y, suspensionTravel down at full extension. Its axle is the local x axis turned about local y by the
// steer angle (radians); the wheel rolls towards local z turned likewise.
//
// Each simulation step, for an awake dynamic actor, every wheel shape casts a ray from its origin along its
// local -y, suspensionTravel + radius long, against the scene: not its own actor, not triggers, swept segments or
// other wheels, only groups its group collides with. With a hit at distance d:
// - compression x = suspensionTravel + radius - d (0 at full extension; beyond suspensionTravel the spring keeps
//   pushing, there is no hard stop);
// - the suspension pushes the actor at the contact, along the contact normal, with
//   spring * (x - targetValue * suspensionTravel) + damper * dx/dt, never pulling; dx/dt is the speed at the contact
//   into the ground relative to what was hit. The step is backward Euler for the springs and dampers of all the
//   actor's touching wheels together (the speeds are those at the end of the step), so any spring and damper are
//   stable and a body at rest carries exactly spring * compression on each wheel. A wheel whose suspension still
//   moves keeps its actor awake. What was hit, when dynamic, takes the reaction.
// - the tire forces act at the contact in the ground plane: longitudinally along the rolling direction, laterally
//   along the axle.
// Without a hit the wheel hangs at full extension and only its spin changes.
//
// Slip. With NX_WF_INPUT_LNG_SLIPVELOCITY the longitudinal slip is the slip velocity (m/s): the rim's speed
// (axle speed * radius) less the ground speed along the rolling direction. Without it, the slip ratio: that
// difference divided by max(|ground speed along the rolling direction|, 0.1). With NX_WF_INPUT_LAT_SLIPVELOCITY the
// lateral slip is the sideways speed (m/s) of the contact along the axle; without it, the slip angle in radians,
// atan2(|sideways speed|, max(|ground speed along the rolling direction|, 0.1)). The wheel flags value 6 (both
// bits) takes both slips as velocities. Other bits are ignored.
//
// Curve to force. A tire-force function maps the magnitude of a slip s to a force in newtons,
// stiffnessFactor * f(s), with f rising from (0, 0) to (extremumSlip, extremumValue) as
// extremumValue * t * (2 - t), t = s / extremumSlip (flat at the extremum), then moving to
// (asymptoteSlip, asymptoteValue) along a smooth step (3u^2 - 2u^3 of the way, u the fraction between the two
// slips), and staying at asymptoteValue beyond. The force opposes the slip: laterally against the sideways speed,
// longitudinally against the difference between rim and ground. It is not scaled by the load. In one step it never
// exceeds the impulse that would bring its slip velocity to zero, so that the tire grips without overshooting.
//
// Spin. The wheel is a disc of mass 1 / inverseWheelMass: its spin inertia is radius^2 / (2 * inverseWheelMass).
// The motor torque drives its axle speed, the brake torque slows it towards 0 (never past it), and the
// longitudinal tire force turns it back.

struct NxWheelContactData;

// Wheel flags.
enum NxWheelShapeFlags
{
    NX_WF_INPUT_LAT_SLIPVELOCITY = 2,  // the lateral slip is the sideways speed, not the slip angle
    NX_WF_INPUT_LNG_SLIPVELOCITY = 4,  // the longitudinal slip is the slip velocity, not the slip ratio
};

// A tire-force function: see the law above.
struct NxTireFunctionDesc
{
    NxReal extremumSlip = 1;
    NxReal extremumValue = 0.02f;
    NxReal asymptoteSlip = 2;
    NxReal asymptoteValue = 0.01f;
    NxReal stiffnessFactor = 1000000;

    // Finite values, 0 < extremumSlip < asymptoteSlip, extremumValue and asymptoteValue above 0, a stiffness
    // factor not below 0.
    bool isValid() const;
    // The force for a slip of this magnitude (the sign of the slip is ignored).
    NxReal hermiteEval(NxReal slip) const;
};

struct NxWheelShapeDesc : NxShapeDesc
{
    NxReal radius = 1;
    NxReal suspensionTravel = 1;
    NxSpringDesc suspension;  // targetValue: the spring's rest point as a fraction of the travel, 0 fully extended
    NxTireFunctionDesc longitudalTireForceFunction;
    NxTireFunctionDesc lateralTireForceFunction;
    NxReal inverseWheelMass = 1;
    NxU32 wheelFlags = 0;
    NxReal motorTorque = 0;
    NxReal brakeTorque = 0;
    NxReal steerAngle = 0;

    NxWheelShapeDesc() : NxShapeDesc(NX_SHAPE_WHEEL) {}
    // The shape's check, radius above 0, travel not below 0, a suspension with spring and damper not below 0,
    // two valid tire functions, an inverse wheel mass above 0, a brake torque not below 0, finite torques and steer.
    bool isValid() const override;
};

// What a wheel touched in the last step.
struct NxWheelContactData
{
    NxVec3 contactPoint;
    NxVec3 contactNormal;
    NxVec3 longitudalDirection;
    NxVec3 lateralDirection;
    NxReal contactForce = 0;  // the suspension's push, newtons
    NxReal longitudalSlip = 0, lateralSlip = 0;
    NxReal longitudalImpulse = 0, lateralImpulse = 0;  // the tire's, along the two directions
    NxReal contactPosition = 0;  // the distance from the shape's origin to the contact along the ray
};

class NxWheelShape : public NxShape
{
public:
    virtual void setRadius(NxReal radius) = 0;
    virtual NxReal getRadius() const = 0;
    virtual void setSuspensionTravel(NxReal travel) = 0;
    virtual NxReal getSuspensionTravel() const = 0;
    virtual void setSuspension(const NxSpringDesc& spring) = 0;
    virtual NxSpringDesc getSuspension() const = 0;
    virtual void setLongitudalTireForceFunction(const NxTireFunctionDesc& function) = 0;
    virtual NxTireFunctionDesc getLongitudalTireForceFunction() const = 0;
    virtual void setLateralTireForceFunction(const NxTireFunctionDesc& function) = 0;
    virtual NxTireFunctionDesc getLateralTireForceFunction() const = 0;
    virtual void setInverseWheelMass(NxReal inverseMass) = 0;
    virtual NxReal getInverseWheelMass() const = 0;
    virtual void setWheelFlags(NxU32 flags) = 0;
    virtual NxU32 getWheelFlags() const = 0;
    virtual void setMotorTorque(NxReal torque) = 0;
    virtual NxReal getMotorTorque() const = 0;
    virtual void setBrakeTorque(NxReal torque) = 0;
    virtual NxReal getBrakeTorque() const = 0;
    virtual void setSteerAngle(NxReal angle) = 0;
    virtual NxReal getSteerAngle() const = 0;
    virtual void setAxleSpeed(NxReal speed) = 0;
    virtual NxReal getAxleSpeed() const = 0;
    // The ground contact of the last step; false (and the data untouched) while the wheel hangs free.
    virtual bool getContact(NxWheelContactData& data) const = 0;
};
