/*
 * Declares the shared message identifiers that senders and receivers refer to, so that a message
 * is recognised by one object and not by comparing names. The order of these declarations has no
 * effect; the definitions in the source file decide the registration order. kEngineMessageCount
 * must match the number of definitions there.
 */
#pragma once
// Every native message of the engine, defined in one place (Messages.cpp) in registration order.

#include "Runtime/BaseClasses/MessageIdentifier.h"

namespace Messages
{
    // These are constructed during static initialisation. A static initialiser in another source
    // file must not read them, since the order between source files is not fixed and the record
    // may still be blank.
    extern MessageIdentifier kOnTriggerEnter;
    extern MessageIdentifier kOnTriggerExit;
    extern MessageIdentifier kOnTriggerStay;
    extern MessageIdentifier kOnCollisionEnter;
    extern MessageIdentifier kOnCollisionExit;
    extern MessageIdentifier kOnCollisionStay;
    extern MessageIdentifier kOnCollisionEnter2D;
    extern MessageIdentifier kOnCollisionExit2D;
    extern MessageIdentifier kOnCollisionStay2D;
    extern MessageIdentifier kOnTriggerEnter2D;
    extern MessageIdentifier kOnTriggerExit2D;
    extern MessageIdentifier kOnTriggerStay2D;
    extern MessageIdentifier kOnJointBreak;
    // The identifiers are not const, because messageID starts at -1 and is filled in when the
    // messages are numbered.
    extern MessageIdentifier kOnTransformChanged;
    extern MessageIdentifier kOnParticleCollision;
    extern MessageIdentifier kOnDidModifyMeshValidity;
    extern MessageIdentifier kOnDidModifyMeshDelete;
    extern MessageIdentifier kOnDidModifyMeshBounds;
    extern MessageIdentifier kOnDidModifyMesh;
    extern MessageIdentifier kOnLayersChanged;
    extern MessageIdentifier kOnDestroyedComponent;
    extern MessageIdentifier kOnDidAddComponent;
    extern MessageIdentifier kOnBecameVisible;
    extern MessageIdentifier kOnBecameInvisible;
    extern MessageIdentifier kOnWillRenderObject;
    extern MessageIdentifier kOnPreCull;
    extern MessageIdentifier kOnPostRender;
    extern MessageIdentifier kOnPreRender;
    extern MessageIdentifier kOnControllerColliderHit;
    extern MessageIdentifier kOnAnimatorMove;
    extern MessageIdentifier kOnAnimatorMoveBuiltin;
    extern MessageIdentifier kOnAnimatorIK;
    extern MessageIdentifier kForceRecreateCollider;
    extern MessageIdentifier kRecreateRigidBodyDependencies2D;
    // The network messages from here to kOnMasterServerEvent carry an integer with a named script
    // type, except kOnConnectedToServer, which has no parameter.
    extern MessageIdentifier kOnServerInitialized;
    extern MessageIdentifier kOnPlayerConnected;
    extern MessageIdentifier kOnConnectedToServer;
    extern MessageIdentifier kOnPlayerDisconnected;
    extern MessageIdentifier kOnDisconnectedFromServer;
    extern MessageIdentifier kOnFailedToConnect;
    extern MessageIdentifier kOnFailedToConnectToMasterServer;
    extern MessageIdentifier kOnDisconnectedFromMasterServer;
    extern MessageIdentifier kOnMasterServerEvent;
    extern MessageIdentifier kOnLevelWasLoaded;
    extern MessageIdentifier kOnApplicationPause;
    extern MessageIdentifier kOnApplicationFocus;
    extern MessageIdentifier kOnApplicationQuit;
    extern MessageIdentifier kOnTerrainChanged;
    extern MessageIdentifier kSetLightmapIndex;
    extern MessageIdentifier kShiftLightmapIndex;
    extern MessageIdentifier kOnDidModifyAnimatorController;
    extern MessageIdentifier kOnDidModifyMotion;
    extern MessageIdentifier kOnDidVelocityChange;
    extern MessageIdentifier kOnDidModifyAvatar;
    // Both RectTransform messages go to scripts and carry no parameter.
    extern MessageIdentifier kOnRectTransformRemoved;
    extern MessageIdentifier kOnRectTransformDimensionsChange;
}

// The number of listed engine messages.
constexpr int kEngineMessageCount = 56;
