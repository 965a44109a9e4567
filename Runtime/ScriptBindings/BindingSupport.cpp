#include "Runtime/ScriptBindings/BindingSupport.h"

#include <cstring>

#include "Runtime/Mono/MonoManager.h"

MonoArray* CreateByteArray(const void* bytes, size_t length)
{
    MonoArray* array = CreateScriptingArray(GetMonoManager().GetCommonClasses().systemByte, int(length));
    if (length != 0)
        std::memcpy(ScriptingArrayElementPtr(array, 1, 0), bytes, length);
    return array;
}

MonoArray* CreateStringArray(std::span<const std::string> strings)
{
    MonoArray* array = CreateScriptingArray(GetMonoManager().GetCommonClasses().systemString, int(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), reinterpret_cast<MonoObject*>(StdStringToScriptingString(strings[i])));
    return array;
}

MonoArray* CreateEngineObjectArray(std::span<Object* const> objects, int classID)
{
    ScriptingManager& manager = GetScriptingManager();
    if (classID < 0 || classID >= manager.ClassIDToScriptingClassCount())
        return nullptr;
    MonoClass* elementClass = manager.ClassIDToScriptingClass(classID);
    if (elementClass == nullptr)
        return nullptr;
    MonoArray* array = CreateScriptingArray(elementClass, int(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), GetOrCreateManagedWrapper(objects[i]));
    return array;
}
