#pragma once
// The physics kit's entry points as the engine calls them: the kit's own by default; tests put a
// recording kit in their place.

#include "Kits/PhysicsKit/NxController.h"
#include "Kits/PhysicsKit/NxPhysics.h"

struct PhysicsKitFactory
{
    NxPhysicsSDK* (*createSDK)(NxU32 sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
        const NxPhysicsSDKDesc& desc, NxSDKCreateError* errorCode);
    bool (*initCooking)(NxUserAllocator* allocator, NxUserOutputStream* outputStream);
    void (*closeCooking)();
    // The character-controller library.
    NxControllerManager* (*createControllerManager)(NxUserAllocator* allocator);
    void (*releaseControllerManager)(NxControllerManager* manager);
    bool (*cookConvexMesh)(const NxConvexMeshDesc& desc, NxStream& stream);
    bool (*cookTriangleMesh)(const NxTriangleMeshDesc& desc, NxStream& stream);
    bool (*cookClothMesh)(const NxClothMeshDesc& desc, NxStream& stream);
};

const PhysicsKitFactory& GetPhysicsKitFactory();
// Replaces the entry points (null: the kit's own again); answers the previous ones.
PhysicsKitFactory SetPhysicsKitFactory(const PhysicsKitFactory* factory);
