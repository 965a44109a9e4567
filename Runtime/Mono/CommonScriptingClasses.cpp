/*
 * Fills the table of managed classes and methods from the rows of CommonScriptingClasses.inc. Each
 * row becomes one assignment, and its look-up kind chooses where to search: a script registry, the
 * runtime or the mono manager. A required entry that is not found is logged and stays null, while
 * an optional one adds no message here, so code that reads the table must be ready for null. The
 * look-ups need the current scripting manager and its registries.
 */
#include "Runtime/Mono/CommonScriptingClasses.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // The first six values belong to class rows and the last two to method rows.
    enum Lookup
    {
        kRequiredType,
        kOptionalType,
        kEnumClass,
        kEngineClass,
        kAnyAssemblyClass,
        kFloatArrayClass,
        kRequiredMethod,
        kOptionalMethod,
    };

    MonoClass* LookUpClass(Lookup lookup, const char* assembly, const char* namespaceName, const char* name)
    {
        switch (lookup)
        {
        case kRequiredType:
            return GetRequiredType(assembly, namespaceName, name);
        case kOptionalType:
            return GetScriptingManager().GetScriptingTypeRegistry().GetType(assembly, namespaceName, name);
        case kEnumClass:
            // The names in the row play no part here.
            return mono_get_enum_class();
        case kEngineClass:
            return GetMonoManager().GetEngineClass(name, false);
        case kAnyAssemblyClass:
            return GetMonoManager().FindClass(assembly, namespaceName, name);
        case kFloatArrayClass:
            return mono_array_class_get(mono_get_single_class(), 1);
        // A method kind used in a class row ends here and leaves null.
        default:
            return nullptr;
        }
    }

    ScriptingMethod* LookUpMethod(Lookup lookup, const char* assembly, const char* namespaceName,
        const char* className, const char* methodName)
    {
        if (lookup == kRequiredMethod)
            return GetRequiredMethod(assembly, namespaceName, className, methodName);
        // Any kind other than kRequiredMethod lands here, and a miss adds no message.
        return GetScriptingManager().GetScriptingMethodRegistry().GetMethod(assembly, namespaceName, className,
            methodName, 0);
    }
}

MonoClass* GetRequiredType(const char* assembly, const char* namespaceName, const char* name)
{
    MonoClass* klass = GetScriptingManager().GetScriptingTypeRegistry().GetType(assembly, namespaceName, name);
    if (klass == nullptr)
        ErrorStringMsg("Unable to find type [%s]%s.%s", assembly, namespaceName, name);
    return klass;
}

ScriptingMethod* GetRequiredMethod(const char* assembly, const char* namespaceName, const char* className,
    const char* methodName)
{
    ScriptingMethod* method =
        GetScriptingManager().GetScriptingMethodRegistry().GetMethod(assembly, namespaceName, className, methodName, 0);
    if (method == nullptr)
        ErrorStringMsg("Unable to find method %s in [%s]%s.%s", methodName, assembly, namespaceName, className);
    return method;
}

void SetupCommonScriptingClasses(CommonScriptingClasses& common)
{
// The header declares the members from the same rows, so a row added to the list gets both its
// member and its look-up.
#define NERRA_COMMON_CLASS(member, lookup, assembly, namespaceName, className) \
    common.member = LookUpClass(lookup, assembly, namespaceName, className);
#define NERRA_COMMON_METHOD(member, lookup, assembly, namespaceName, className, methodName) \
    common.member = LookUpMethod(lookup, assembly, namespaceName, className, methodName);
#include "Runtime/Mono/CommonScriptingClasses.inc"
#undef NERRA_COMMON_CLASS
#undef NERRA_COMMON_METHOD
}

void ClearCommonScriptingClasses(CommonScriptingClasses& common)
{
    // A fresh table has null in every member.
    common = CommonScriptingClasses();
}
