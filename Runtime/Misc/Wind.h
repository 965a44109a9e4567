#pragma once
// The wind of the process-wide sources at the time since the current level was loaded.

#include "Runtime/Transform/WindSources.h"

// The sum over the list in list order at the time manager's time since the level load.
Vector4f ComputeWindForceSum(const WindSourceList& list, const AABB& box);
