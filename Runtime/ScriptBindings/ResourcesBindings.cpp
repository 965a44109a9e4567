// NerraEngine.Resources: assets by path from the resource container, and every loaded object of a type.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ScriptQueries.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    char LowerASCII(char c)
    {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }

    // P matches P and "P/...", not "Px"; an empty P, or one ending in "/", matches everything below it.
    bool MatchesResourceFolder(const std::string& entryPath, const std::string& requested)
    {
        if (entryPath.size() < requested.size())
            return false;
        for (size_t i = 0; i < requested.size(); ++i)
        {
            if (LowerASCII(entryPath[i]) != LowerASCII(requested[i]))
                return false;
        }
        return entryPath.size() == requested.size() || entryPath[requested.size()] == '/' || requested.empty() ||
               requested.back() == '/';
    }

    // The wrapper of a container entry's object when it is of the class, else of a component of the
    // class on it when it is a game object; null otherwise. Loads the object and its dependencies.
    MonoObject* ResourceOfType(ResourceManager& resources, const PPtr<Object>& entry, MonoClass* klass,
        MonoObject* systemType)
    {
        Object* object = entry;
        if (object == nullptr)
            return nullptr;
        resources.PreloadDependencies(object->GetInstanceID());
        MonoObject* wrapper = GetOrCreateManagedWrapper(object);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(GetScriptingObjectClass(wrapper), klass))
            return wrapper;
        if (Nerra::GameObject* gameObject = dynamic_cast<Nerra::GameObject*>(object))
            return GetComponentOfType(*gameObject, systemType);
        return nullptr;
    }

    // The managed class of a required type argument; a null type raises "(null)".
    MonoClass* ResourceTypeOrRaise(MonoObject* systemType)
    {
        if (CheckNotNullOrRaise(systemType) == nullptr)
            return nullptr;
        return GetScriptingManager().GetScriptingTypeRegistry().GetTypeFromSystemType(systemType);
    }

    MonoObject* Resources_Load(MonoString* path, MonoObject* systemType)
    {
        MonoClass* klass = ResourceTypeOrRaise(systemType);
        ResourceManager* resources = GetResourceManager();
        if (klass == nullptr || resources == nullptr)
            return nullptr;
        const ResourceManager::Range range = resources->GetPathRange(ScriptingStringToCpp(path));
        for (auto entry = range.first; entry != range.second; ++entry)
        {
            if (MonoObject* found = ResourceOfType(*resources, entry->second, klass, systemType))
                return found;
        }
        return nullptr;
    }

    MonoArray* Resources_LoadAll(MonoString* path, MonoObject* systemType)
    {
        MonoClass* klass = ResourceTypeOrRaise(systemType);
        if (klass == nullptr)
            return nullptr;
        const std::string requested = ToLower(ScriptingStringToCpp(path));
        std::vector<MonoObject*> found;
        if (ResourceManager* resources = GetResourceManager())
        {
            const ResourceManager::Range all = resources->GetAll();
            for (auto entry = all.first; entry != all.second; ++entry)
            {
                if (!MatchesResourceFolder(entry->first, requested))
                    continue;
                if (MonoObject* wrapper = ResourceOfType(*resources, entry->second, klass, systemType))
                    found.push_back(wrapper);
            }
        }
        MonoArray* array = CreateScriptingArray(GetScriptingManager().ClassIDToScriptingClass(ClassID::Object),
            int(found.size()));
        for (size_t i = 0; i < found.size(); ++i)
            SetScriptingArrayElementObject(array, int(i), found[i]);
        return array;
    }

    MonoArray* Resources_FindObjectsOfTypeAll(MonoObject* systemType)
    {
        return FindAllObjectsOfType(systemType, 2);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Resources::Load", Resources_Load),
        NERRA_INTERNAL_CALL("NerraEngine.Resources::LoadAll", Resources_LoadAll),
        NERRA_INTERNAL_CALL("NerraEngine.Resources::FindObjectsOfTypeAll", Resources_FindObjectsOfTypeAll),
    };
}

NERRA_INTERNAL_CALL_TABLE(kResourcesBindings, kCalls);
