#pragma once
// The code of a class (factory, object size, class callbacks) as the class list registers it, and the
// slot through which the script runtime's library gives the code of the script host's classes.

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
// The code given last (null and 0 before any).
const ClassCode* GetScriptHostClassCode(int& count);
