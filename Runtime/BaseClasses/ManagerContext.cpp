/*
 * Fills and hands out a static table that maps each manager slot to one object.
 * InitializeManagerContextClassIDs has to come first, since the loading, validating and rebuilding
 * functions find managers through the class id of each slot. Preloading and player loading look up
 * managers among the objects of a data file, while ValidateManagerContext and
 * RebuildManagerContext ignore files and refill the table from the managers in memory. Player
 * loading ends with such a validation, so what stays in the slots afterwards is the validation's
 * result.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Zero-initialised before any code runs.
    ManagerContext s_ManagerContext;
    bool s_IsWorldPlaying = true;

    // The order has to follow ManagerContext::Slot, because a slot number indexes this array
    // directly. The fixed size rejects a surplus name at compile time, but a forgotten one would
    // only leave a null pointer at the end.
    const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
        "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
        "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
        "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface", "NavMeshLayers",
        "Physics2DSettings", "SceneSettings", "RenderSettings", "HaloManager", "LightmapSettings",
        "NavMeshSettings",
    };
}

ManagerContext& GetManagerContext()
{
    return s_ManagerContext;
}

// Until this has run the static ids are zero, whereas the other functions recognise an
// unregistered class only by -1.
void InitializeManagerContextClassIDs()
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        s_ManagerContext.classIDs[slot] = -1;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        s_ManagerContext.classIDs[slot] = Object::FindClassIDByName(kSlotClassNames[slot]);
}

const char* GetManagerContextSlotClassName(int slot)
{
    // There is no range check here or in the two accessors below, so the slot must lie between 0
    // and kManagerCount - 1.
    return kSlotClassNames[slot];
}

GameManager* GetManagerFromContext(int slot)
{
    return s_ManagerContext.managers[slot];
}

// Stores the pointer without checking its class against the slot. A later ValidateManagerContext
// or RebuildManagerContext replaces it with what is found in memory.
void SetManagerInContext(int slot, GameManager* manager)
{
    s_ManagerContext.managers[slot] = manager;
}

namespace
{
    const int kNetworkManagerSlots[] = { ManagerContext::kNetworkManager, ManagerContext::kMasterServerInterface };
}

void UpdateNetworkManagers()
{
    for (int slot : kNetworkManagerSlots)
        if (GameManager* manager = GetManagerFromContext(slot))
            manager->NetworkUpdateHook();
}

void ShutdownNetworkManagers()
{
    for (int slot : kNetworkManagerSlots)
        if (GameManager* manager = GetManagerFromContext(slot))
            manager->NetworkShutdownHook();
}

bool IsWorldPlaying()
{
    return s_IsWorldPlaying;
}

void SetIsWorldPlaying(bool playing)
{
    s_IsWorldPlaying = playing;
}

namespace
{
    typedef std::vector<std::pair<int, int>> GlobalManagerList; // {class id, instance id}, by class id

    // Returns the global managers listed for the file, and an empty list when there is no
    // persistence object or the file's objects can't be obtained. Level managers in the same file
    // are filtered out by class.
    GlobalManagerList CollectGlobalManagersOfFile(const char* path)
    {
        GlobalManagerList list;
        ObjectPersistence* persistent = GetObjectPersistence();
        if (persistent == nullptr)
            return list;
        persistent->Lock();
        std::vector<ObjectPersistence::FileObject> objects;
        if (persistent->GetFileObjects(path ? path : "", objects))
        {
            for (const ObjectPersistence::FileObject& object : objects)
            {
                if (IsDerivedFrom(object.classID, ClassID::GlobalGameManager))
                    list.push_back({ object.classID, object.instanceID });
            }
            // Pairs sort by class id and then by instance id, the order that the binary search in
            // FindManagerInList depends on.
            std::sort(list.begin(), list.end());
        }
        persistent->Unlock();
        return list;
    }

    GameManager* FindManagerInList(const GlobalManagerList& list, int classID)
    {
        // INT_MIN sorts before every other instance id, so the search lands on the first entry of
        // the class. With {5,10}, {5,12}, {9,3} and class 5 it finds {5,10}; with class 7 it stops
        // at {9,3}, and the class test below turns that into null.
        GlobalManagerList::const_iterator it = std::lower_bound(list.begin(), list.end(),
            std::pair<int, int>(classID, INT_MIN));
        if (it == list.end() || it->first != classID)
            return nullptr;
        // The listed class id comes from the file, so the object itself is tested before the
        // downcast.
        Object* object = InstanceIDToObject(it->second);
        return object && object->IsDerivedFromClassID(ClassID::GameManager) ? static_cast<GameManager*>(object) : nullptr;
    }

    // A listed class whose code is not in this player has no factory: its slot stays empty.
    bool CanProduceClass(int classID)
    {
        const ClassRecord* record = Object::FindClassRecord(classID);
        return record != nullptr && record->factory != nullptr;
    }

    // Builds a manager with default values for a class that has no usable object; null when
    // Produce yields nothing. The object is reset before it is awoken, and named after its class.
    GameManager* CreateManagerFromCode(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemManager, kCreateObjectDefault);
        if (object == nullptr)
            return nullptr;
        object->Reset();
        object->AwakeAfterLoad(0);
        object->SetName(Object::ClassIDToName(classID));
        return static_cast<GameManager*>(object);
    }

    // The position in this array is the i of the preload error text, next to the slot number: a
    // missing BuildSettings reports slot 10 and i=2.
    const int kPreloadSlots[5] = {
        ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kBuildSettings,
        ManagerContext::kGraphicsSettings, ManagerContext::kQualitySettings,
    };
}

// Stops at the first failure, so the slots before it are filled and the ones after it keep their
// former content. Nothing is created from code here, and a slot with class id -1 also ends in the
// error, as no listed object matches it.
std::string PreloadSettingsManagers(const char* path)
{
    const GlobalManagerList list = CollectGlobalManagersOfFile(path);
    for (int i = 0; i < 5; ++i)
    {
        const int slot = kPreloadSlots[i];
        const int classID = s_ManagerContext.classIDs[slot];
        GameManager* manager = FindManagerInList(list, classID);
        s_ManagerContext.managers[slot] = manager;
        if (manager == nullptr || !manager->IsDerivedFromClassID(classID))
            return FormatString("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return std::string();
}

std::string PlayerLoadGlobalManagers(const char* path)
{
    const GlobalManagerList list = CollectGlobalManagersOfFile(path);
    for (int slot = 0; slot <= ManagerContext::kLastGlobalManagerSlot; ++slot)
    {
        const int classID = s_ManagerContext.classIDs[slot];
        // An unregistered class is skipped without an error, unlike in PreloadSettingsManagers.
        if (classID == -1)
        {
            s_ManagerContext.managers[slot] = nullptr;
            continue;
        }
        GameManager* manager = FindManagerInList(list, classID);
        // The message is printed whether or not the creation succeeded; a null result is stored,
        // and validation decides whether that counts as a problem.
        if (manager == nullptr)
        {
            manager = CreateManagerFromCode(classID);
            PrintConsole("Loading manager failed, creating from code %d\n", classID);
        }
        s_ManagerContext.managers[slot] = manager;
    }

    // This recomputes the slots, including those just assigned, and also catches a second instance
    // that the loop above can't notice.
    const std::string problems = ValidateManagerContext();
    if (!problems.empty())
        return FormatString("PlayerLoadGlobalManagers: %s\n", problems.c_str());

    // Reached only when validation reported nothing; on an error the id counters stay where they
    // were.
    if (ObjectPersistence* persistent = GetObjectPersistence())
        persistent->ReserveLoadedInstanceIDRange();
    Object::ReserveInstanceIDRange();
    return std::string();
}

// Clears each slot and fills it only when exactly one object of the slot's class or a derived
// class exists. Two TimeManager objects leave slot 7 null and add " Too many instances of
// TimeManager". An empty result means no problem was found.
std::string ValidateManagerContext()
{
    std::vector<Object*> managers;
    Object::FindAllDerivedObjectPointers(ClassID::GameManager, &managers, false);
    std::string problems;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        s_ManagerContext.managers[slot] = nullptr;
        const int classID = s_ManagerContext.classIDs[slot];
        if (classID == -1)
            continue;
        GameManager* found = nullptr;
        int count = 0;
        for (Object* object : managers)
        {
            if (IsDerivedFrom(object->GetCachedClassID(), classID))
            {
                found = static_cast<GameManager*>(object);
                ++count;
            }
        }
        // Level slots may be empty or ambiguous without a report. A missing global manager is
        // reported only if its class has a factory.
        const bool global = slot <= ManagerContext::kLastGlobalManagerSlot;
        if (count == 1)
            s_ManagerContext.managers[slot] = found;
        else if (count > 1 && global)
            problems += std::string(" Too many instances of ") + kSlotClassNames[slot];
        else if (count == 0 && global && CanProduceClass(classID))
            problems += std::string(" Missing ") + kSlotClassNames[slot];
    }
    return problems;
}

// Differs from ValidateManagerContext in three ways: it matches exact class ids, it creates a
// missing manager for level slots too, and it keeps one of several duplicates instead of leaving
// the slot null.
void RebuildManagerContext()
{
    std::vector<Object*> managers;
    Object::FindAllDerivedObjectPointers(ClassID::GameManager, &managers, false);
    std::map<int, std::set<int>> byClass; // exact class id -> instance ids
    for (Object* object : managers)
        byClass[object->GetCachedClassID()].insert(object->GetInstanceID());

    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        s_ManagerContext.managers[slot] = nullptr;
        const int classID = s_ManagerContext.classIDs[slot];
        if (classID == -1)
            continue;
        std::map<int, std::set<int>>::const_iterator group = byClass.find(classID);
        if (group == byClass.end() || group->second.empty())
        {
            s_ManagerContext.managers[slot] = CreateManagerFromCode(classID);
            continue;
        }
        if (group->second.size() > 1)
            ErrorString(std::string("Multiple managers are loaded of type: ") + kSlotClassNames[slot]);
        // The set is ordered, so the smallest instance id wins: of -20 and 8, the object with -20
        // is kept.
        s_ManagerContext.managers[slot] = static_cast<GameManager*>(Object::FindLoadedObject(*group->second.begin()));
    }
}

// Appends to the array without clearing it. The manager's class decides, not its slot number.
void CollectLevelManagerIDs(dynamic_array<int>& instanceIDs)
{
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        GameManager* manager = s_ManagerContext.managers[slot];
        if (manager != nullptr && manager->IsDerivedFromClassID(ClassID::LevelGameManager))
            instanceIDs.push_back(manager->GetInstanceID());
    }
}

void DestroyLevelManagers()
{
    // Ids are gathered before anything is destroyed and looked up again one by one, so a manager
    // that disappeared along with an earlier one is skipped rather than reached through a stale
    // pointer.
    dynamic_array<int> instanceIDs(kMemDynamicArray);
    CollectLevelManagerIDs(instanceIDs);
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        if (Object* object = Object::FindLoadedObject(instanceIDs[i]))
            DestroyObjectChecked(object);
    }
}
