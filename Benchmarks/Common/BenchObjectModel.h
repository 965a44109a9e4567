#pragma once
// The engine's object model with game objects and native messages, set up once per benchmark process.

#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"

inline void EnsureBenchGameObjectModel()
{
    static const bool done = [] {
        InitializeObjectModelRuntime();
        RegisterAllClasses();
        InitializeMessageRegistry();
        CallInitClassCallbacks();
        CallPostInitClassCallbacks();
        BuildMessageTables();
        return true;
    }();
    (void)done;
}
