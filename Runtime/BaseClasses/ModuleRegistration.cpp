/*
 * Collects module entries in a fixed array and runs their initialise functions in the order they
 * were added. The seven built-in modules register an entry whose two functions do nothing.
 */
#include "Runtime/BaseClasses/ModuleRegistration.h"

namespace
{
    ModuleRegistrationEntry s_Modules[kMaxModuleRegistrations];
    int s_ModuleCount = 0;

    // Every class is registered by the generated class list, and the modules need no initialisation.
    void EmptyModuleFunction() {}

    void RegisterEmptyModule()
    {
        RegisterModuleInitCallback({ &EmptyModuleFunction, &EmptyModuleFunction });
    }
}

void RegisterModuleInitCallback(const ModuleRegistrationEntry& entry)
{
    // A full list drops the entry without a report, so its initialise function never runs.
    if (s_ModuleCount >= kMaxModuleRegistrations)
        return;
    s_Modules[s_ModuleCount++] = entry;
}

void RegisterModule_Navigation() { RegisterEmptyModule(); }
void RegisterModule_Animation() { RegisterEmptyModule(); }
void RegisterModule_Physics() { RegisterEmptyModule(); }
void RegisterModule_Terrain() { RegisterEmptyModule(); }
void RegisterModule_Physics2D() { RegisterEmptyModule(); }
void RegisterModule_Audio() { RegisterEmptyModule(); }
void RegisterModule_UI() { RegisterEmptyModule(); }

void RunModuleInitCallbacks()
{
    // One entry added beforehand is enough to keep the built-in modules out. A second call adds
    // nothing but runs every initialise function again.
    if (s_ModuleCount == 0)
    {
        RegisterModule_Navigation();
        RegisterModule_Animation();
        RegisterModule_Physics();
        RegisterModule_Terrain();
        RegisterModule_Physics2D();
        RegisterModule_Audio();
        RegisterModule_UI();
    }
    for (int i = 0; i < s_ModuleCount; ++i)
    {
        if (s_Modules[i].initialize)
            s_Modules[i].initialize();
    }
}

int GetModuleRegistrationCount()
{
    return s_ModuleCount;
}

const ModuleRegistrationEntry& GetModuleRegistration(int index)
{
    // The index is not checked; it must lie from 0 to GetModuleRegistrationCount() - 1.
    return s_Modules[index];
}
