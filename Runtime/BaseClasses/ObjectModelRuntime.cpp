#include "Runtime/BaseClasses/ObjectModelRuntime.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/BaseClasses/Cursor.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

void InitializeObjectModelRuntime()
{
    CreateClassMaps();
    CreateInstanceIDToObjectMap();
    CreateEventManager();
    CreateConstantStringTable();
}

void CleanupObjectModelRuntime()
{
    DestroyConstantStringTable();
    DestroyEventManager();
    DestroyInstanceIDToObjectMap();
    DestroyClassMaps();
    ReleaseCursorRecord();
}

namespace
{
    const RuntimeInitCleanupRegistration s_ObjectModelRuntime =
        AddRuntimeInitCleanupCallback(RuntimeInitCleanupRegistration(), &InitializeObjectModelRuntime,
            &CleanupObjectModelRuntime, 0);
}
