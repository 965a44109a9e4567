/*
 * Feeds the time since the level load, narrowed to float, to the three-argument overload.
 */
#include "Runtime/Misc/Wind.h"

#include "Runtime/Misc/TimeManager.h"

Vector4f ComputeWindForceSum(const WindSourceList& list, const AABB& box)
{
    return ComputeWindForceSum(list, box, float(GetTimeManager().GetTimeSinceLevelLoad()));
}
