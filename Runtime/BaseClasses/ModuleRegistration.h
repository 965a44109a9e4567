#pragma once
// The list of the engine's optional modules and their initialisation.

struct ModuleRegistrationEntry
{
    void (*registerClasses)();
    void (*initialize)();
};

constexpr int kMaxModuleRegistrations = 10;

// Appends an entry; callers stay within kMaxModuleRegistrations.
void RegisterModuleInitCallback(const ModuleRegistrationEntry& entry);
// Fills the list with the optional modules when it is empty, then runs each entry's initialise function.
void RunModuleInitCallbacks();
int GetModuleRegistrationCount();
const ModuleRegistrationEntry& GetModuleRegistration(int index);

// The optional modules' registration functions, in the order the list is filled.
void RegisterModule_Navigation();
void RegisterModule_Animation();
void RegisterModule_Physics();
void RegisterModule_Terrain();
void RegisterModule_Physics2D();
void RegisterModule_Audio();
void RegisterModule_UI();
