// The wheel shape's descriptor check and the tire-force law, shared by every backend of the interface.
#include "Kits/PhysicsKit/NxPhysics.h"

#include <cmath>

namespace
{
    // Rejects NaN and infinity alike; the range checks below would let an infinite slip, value or
    // factor through.
    bool Finite(NxReal v) { return std::isfinite(v); }
}

bool NxTireFunctionDesc::isValid() const
{
    if (!Finite(extremumSlip) || !Finite(extremumValue) || !Finite(asymptoteSlip) || !Finite(asymptoteValue) ||
        !Finite(stiffnessFactor))
        return false;
    // The strict slip order keeps both divisors in hermiteEval above zero.
    return extremumSlip > 0 && extremumSlip < asymptoteSlip && extremumValue > 0 && asymptoteValue > 0 &&
           stiffnessFactor >= 0;
}

NxReal NxTireFunctionDesc::hermiteEval(NxReal slip) const
{
    // With the default values, slip 0.5 gives 0.02 * 0.5 * 1.5 = 0.015, times the stiffness 15000;
    // slip 1.5 is halfway down the step and gives 15000 too; slip 3 gives 10000.
    const NxReal s = std::fabs(slip);
    NxReal value;
    if (s <= extremumSlip)
    {
        const NxReal t = s / extremumSlip;
        value = extremumValue * t * (2 - t);
    }
    else if (s < asymptoteSlip)
    {
        const NxReal u = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * u * u * (3 - 2 * u);
    }
    else
        value = asymptoteValue;
    return stiffnessFactor * value;
}

bool NxWheelShapeDesc::isValid() const
{
    if (!Finite(radius) || radius <= 0 || !Finite(suspensionTravel) || suspensionTravel < 0)
        return false;
    if (!suspension.isValid() || !longitudalTireForceFunction.isValid() || !lateralTireForceFunction.isValid())
        return false;
    // Strictly above zero because the spin inertia divides by it.
    if (!Finite(inverseWheelMass) || inverseWheelMass <= 0)
        return false;
    if (!Finite(motorTorque) || !Finite(brakeTorque) || brakeTorque < 0 || !Finite(steerAngle))
        return false;
    return NxShapeDesc::isValid();
}
