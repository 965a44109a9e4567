#pragma once
// The managed classes and methods the engine uses by name.

typedef struct _MonoClass MonoClass;
struct ScriptingMethod;
class ScriptingManager;

struct CommonScriptingClasses
{
#define NERRA_COMMON_CLASS(member, lookup, assembly, namespaceName, className) MonoClass* member = nullptr;
#define NERRA_COMMON_METHOD(member, lookup, assembly, namespaceName, className, methodName) \
    ScriptingMethod* member = nullptr;
#include "Runtime/Mono/CommonScriptingClasses.inc"
#undef NERRA_COMMON_CLASS
#undef NERRA_COMMON_METHOD
};

// Fills every member by its look-up; a missing required one is logged and left null.
void SetupCommonScriptingClasses(CommonScriptingClasses& common);
void ClearCommonScriptingClasses(CommonScriptingClasses& common);

// Look-ups through the current ScriptingManager's registries; a miss is logged.
MonoClass* GetRequiredType(const char* assembly, const char* namespaceName, const char* name);
ScriptingMethod* GetRequiredMethod(const char* assembly, const char* namespaceName, const char* className,
    const char* methodName);
