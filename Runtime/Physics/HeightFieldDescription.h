#pragma once
// What the physics module's CreateHeightField takes: the kit's height-field descriptor (rows, columns, the
// sample format and stride, the samples), filled by the caller, who keeps the samples until the call returns.

#include "Kits/PhysicsKit/NxPhysics.h"

struct HeightFieldDescription : NxHeightFieldDesc
{
};
