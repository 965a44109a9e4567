#pragma once
// The generated list of every engine class of the player.

#include "Runtime/BaseClasses/ClassCode.h"

// Calls RegisterClassCallbacks for every class of the list; CallRegisterClassCallbacks then
// registers them (each after its base) and builds the derivation matrix.
void RegisterAllClassCallbacks();

// The registration of the object model that engine start-up and tests share: the class callbacks
// of every listed class, their registration and the derivation matrix.
void RegisterAllClasses();
