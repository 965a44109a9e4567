#pragma once
// The generated list of every engine class of the player.

#include "Runtime/BaseClasses/ClassRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"

// The code of a listed class: factory, object size and class callbacks.
struct ClassCode
{
    int classID;
    ObjectFactoryFunction factory;
    int size;
    ClassCallback initialize;
    ClassCallback postInitialize;
    ClassCallback cleanup;
};

// The code of the script host's classes (the script behaviour, the script and their manager), which the
// script runtime's library gives before the classes register; without it they register without a factory.
// The array must outlive the registration.
void SetScriptHostClassCode(const ClassCode* code, int count);

// Calls RegisterClassCallbacks for every class of the list; CallRegisterClassCallbacks then
// registers them (each after its base) and builds the derivation matrix.
void RegisterAllClassCallbacks();

// The registration of the object model that engine start-up and tests share: the class callbacks
// of every listed class, their registration and the derivation matrix.
void RegisterAllClasses();
