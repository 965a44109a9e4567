/*
 * Keeps one process-wide set of rename registries, built by the start callback or by the first
 * access, whichever comes earlier, and deleted by the cleanup callback.
 */
#include "Runtime/Serialize/SerializationRenames.h"

#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

namespace
{
    // Constant initialization makes this null before any static constructor can register a rename.
    SerializationRenames* s_Renames = nullptr;

    void CreateSerializationRenames()
    {
        if (s_Renames == nullptr)
            s_Renames = new SerializationRenames();
    }

    void DestroySerializationRenames()
    {
        delete s_Renames;
        // Null lets a later access build fresh registries.
        s_Renames = nullptr;
    }

    const RuntimeInitCleanupRegistration s_RenamesRegistration =
        AddRuntimeInitCleanupCallback({0}, CreateSerializationRenames, DestroySerializationRenames, 0);
}

SerializationRenames& GetSerializationRenames()
{
    // Registrations made before the runtime callbacks ran still find the registries.
    CreateSerializationRenames();
    return *s_Renames;
}

void RegisterAllowTypeNameConversion(const char* oldTypeName, const char* newTypeName)
{
    GetSerializationRenames().typeNames.emplace(oldTypeName, newTypeName);
}

void RegisterAllowNameConversion(const char* typeName, const char* oldFieldName, const char* newFieldName)
{
    // Keyed by the new name; a repeated old name adds nothing, whereas typeNames keeps duplicates.
    GetSerializationRenames().fieldNames[std::make_pair(typeName, newFieldName)].insert(oldFieldName);
}

void ClearAllowNameConversions()
{
    GetSerializationRenames().typeNames.clear();
    GetSerializationRenames().fieldNames.clear();
}
