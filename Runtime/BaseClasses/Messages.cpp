/*
 * Defines the engine's native messages as static objects whose constructors append them to the
 * global identifier list before main runs. Each row gives the name, the option bits, the parameter
 * class id and, for some, the script parameter type. Definitions in one source file are
 * constructed from top to bottom, so moving a row changes its place in the list. The list holds
 * pointers to these objects, which therefore need static lifetime. A new message also needs its
 * extern declaration and a higher kEngineMessageCount in the header.
 */
#include "Runtime/BaseClasses/Messages.h"

// The order of these definitions is the registration order.
namespace Messages
{
    // Option 1 is kSendToScripts. A parameter id below 100000, such as 56 here, names an engine
    // class, so the payload is an object of that class.
    MessageIdentifier kOnTriggerEnter("OnTriggerEnter", 1, 56);
    MessageIdentifier kOnTriggerExit("OnTriggerExit", 1, 56);
    MessageIdentifier kOnTriggerStay("OnTriggerStay", 1, 56);
    // 100004 is kCollisionParameter: the payload is a collision record rather than an engine
    // object.
    MessageIdentifier kOnCollisionEnter("OnCollisionEnter", 1, 100004);
    MessageIdentifier kOnCollisionExit("OnCollisionExit", 1, 100004);
    MessageIdentifier kOnCollisionStay("OnCollisionStay", 1, 100004);
    // The 2D messages use 100007, kCollision2DParameter, so that a dispatcher can tell the two
    // kinds of record apart.
    MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", 1, 100007);
    MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", 1, 100007);
    MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", 1, 100007);
    MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", 1, 53);
    MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", 1, 53);
    MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", 1, 53);
    MessageIdentifier kOnJointBreak("OnJointBreak", 1, 100002);
    // Options 0 keeps the message among native receivers; the integer parameter is still passed to
    // them.
    MessageIdentifier kOnTransformChanged("OnTransformChanged", 0, 100000);
    MessageIdentifier kOnParticleCollision("OnParticleCollision", 1, 1);
    MessageIdentifier kOnDidModifyMeshValidity("OnDidModifyMeshValidity", 0, 0);
    MessageIdentifier kOnDidModifyMeshDelete("OnDidModifyMeshDelete", 0, 43);
    MessageIdentifier kOnDidModifyMeshBounds("OnDidModifyMeshBounds", 0, 0);
    MessageIdentifier kOnDidModifyMesh("OnDidModifyMesh", 0, 0);
    MessageIdentifier kOnLayersChanged("OnLayersChanged", 0, 0);
    // Option 2 is kNoNumbering, which no other row here sets.
    MessageIdentifier kOnDestroyedComponent("OnDestroyedComponent", 2, 0);
    MessageIdentifier kOnDidAddComponent("OnDidAddComponent", 0, 2);
    MessageIdentifier kOnBecameVisible("OnBecameVisible", 1, 0);
    MessageIdentifier kOnBecameInvisible("OnBecameInvisible", 1, 0);
    // 5 is 1 + 4: sent to scripts, but not to disabled ones.
    MessageIdentifier kOnWillRenderObject("OnWillRenderObject", 5, 0);
    MessageIdentifier kOnPreCull("OnPreCull", 5, 0);
    MessageIdentifier kOnPostRender("OnPostRender", 5, 0);
    MessageIdentifier kOnPreRender("OnPreRender", 5, 0);
    MessageIdentifier kOnControllerColliderHit("OnControllerColliderHit", 1, 100003);
    MessageIdentifier kOnAnimatorMove("OnAnimatorMove", 5, 0);
    // The native counterpart carries a kNativeDataParameter2 payload and stays away from scripts,
    // unlike kOnAnimatorMove above.
    MessageIdentifier kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, 100006);
    MessageIdentifier kOnAnimatorIK("OnAnimatorIK", 5, 100000);
    MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, 0);
    MessageIdentifier kRecreateRigidBodyDependencies2D("RecreateRigidBodyDependencies2D", 0, 50);
    // The payload is an integer, while the type name states which parameter type a script method
    // must declare to receive it.
    MessageIdentifier kOnServerInitialized("OnServerInitialized", 1, 100000, "NetworkPlayer");
    MessageIdentifier kOnPlayerConnected("OnPlayerConnected", 1, 100000, "NetworkPlayer");
    MessageIdentifier kOnConnectedToServer("OnConnectedToServer", 1, 0);
    MessageIdentifier kOnPlayerDisconnected("OnPlayerDisconnected", 1, 100000, "NetworkPlayer");
    MessageIdentifier kOnDisconnectedFromServer("OnDisconnectedFromServer", 1, 100000, "NetworkDisconnection");
    MessageIdentifier kOnFailedToConnect("OnFailedToConnect", 1, 100000, "NetworkConnectionError");
    MessageIdentifier kOnFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", 1, 100000, "NetworkConnectionError");
    MessageIdentifier kOnDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 1, 100000, "NetworkDisconnection");
    MessageIdentifier kOnMasterServerEvent("OnMasterServerEvent", 1, 100000, "MasterServerEvent");
    MessageIdentifier kOnLevelWasLoaded("OnLevelWasLoaded", 1, 100000);
    MessageIdentifier kOnApplicationPause("OnApplicationPause", 1, 100001);
    MessageIdentifier kOnApplicationFocus("OnApplicationFocus", 1, 100001);
    MessageIdentifier kOnApplicationQuit("OnApplicationQuit", 1, 0);
    MessageIdentifier kOnTerrainChanged("OnTerrainChanged", 1, 100000, "TerrainChangedFlags");
    MessageIdentifier kSetLightmapIndex("SetLightmapIndex", 1, 100000);
    MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", 1, 100000);
    MessageIdentifier kOnDidModifyAnimatorController("OnDidModifyAnimatorController", 0, 0);
    MessageIdentifier kOnDidModifyMotion("OnDidModifyMotion", 0, 0);
    // 4 without 1: kSendToScripts is not set, so this one is native only.
    MessageIdentifier kOnDidVelocityChange("OnDidVelocityChange", 4, 100005);
    MessageIdentifier kOnDidModifyAvatar("OnDidModifyAvatar", 0, 0);
    MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", 1, 0);
    MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", 1, 0);
}
