/*
 * Holds the current table of kit entry points, which callers read through GetPhysicsKitFactory and
 * tests can swap as a whole.
 */
#include "Runtime/Physics/PhysicsKitFactory.h"

namespace
{
    const PhysicsKitFactory kKitFactory = { &NxCreatePhysicsSDK, &NxInitCooking, &NxCloseCooking,
        &NxCreateControllerManager, &NxReleaseControllerManager, &NxCookConvexMesh, &NxCookTriangleMesh,
        &NxCookClothMesh };
    PhysicsKitFactory gFactory = kKitFactory;
}

const PhysicsKitFactory& GetPhysicsKitFactory() { return gFactory; }

PhysicsKitFactory SetPhysicsKitFactory(const PhysicsKitFactory* factory)
{
    // Copied before the overwrite, so the caller can pass it back later to restore it.
    const PhysicsKitFactory previous = gFactory;
    gFactory = factory ? *factory : kKitFactory;
    return previous;
}
