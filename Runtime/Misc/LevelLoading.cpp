#include "Runtime/Misc/LevelLoading.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    int s_LoadedLevelIndex = -1;

    // The ids of every game object in memory that is not stored in a file, ascending.
    std::vector<int> CollectSceneGameObjects()
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(ClassID::GameObject, &objects, false);
        std::vector<int> ids;
        ids.reserve(objects.size());
        for (Object* object : objects)
            if (!object->IsPersistent())
                ids.push_back(object->GetInstanceID());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Destroys the game objects of the current scene with their components.
    void DestroySceneGameObjects()
    {
        for (int id : CollectSceneGameObjects())
        {
            Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(Object::FindLoadedObject(id));
            if (gameObject == nullptr)
                continue;
            gameObject->BeginDestroy();
            for (int i = gameObject->GetComponentCount() - 1; i >= 0; --i)
            {
                Nerra::Component* component = gameObject->GetComponentPtrAtIndex(i);
                gameObject->DetachComponentAt(i);
                DeleteObject(component);
            }
            DeleteObject(gameObject);
        }
    }

    void SendLevelWasLoaded(int levelIndex)
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(ClassID::GameObject, &objects, false);
        std::vector<int> ids;
        for (Object* object : objects)
            if (static_cast<Nerra::GameObject*>(object)->IsActive())
                ids.push_back(object->GetInstanceID());
        std::sort(ids.begin(), ids.end());
        for (int id : ids)
        {
            Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(Object::FindLoadedObject(id));
            if (gameObject == nullptr || !gameObject->IsActive())
                continue;
            MessageData data(MessageIdentifier::kIntParameter, levelIndex);
            gameObject->SendMessage(Messages::kOnLevelWasLoaded, data);
        }
    }

    void ApplyQualityLevel()
    {
        if (QualitySettings* quality = GetQualitySettings())
            quality->ApplySettings(-1, false);
    }

    void AwakeLoadedObjects(AwakeQueue& awakeQueue, bool rebuildManagers)
    {
        awakeQueue.RegisterInIDMap();
        if (rebuildManagers)
            RebuildManagerContextAfterLoad(awakeQueue);
        awakeQueue.AwakeAllByExecutionOrder(3);
    }
}

bool GetLevelPathName(const std::string& levelName, int levelIndex, std::string& levelPath, std::string& assetsPath,
    int& outIndex)
{
    levelPath.clear();
    assetsPath.clear();
    outIndex = -1;
    BuildSettings* settings = GetBuildSettings();
    int index = levelIndex;
    if (index == -1 && settings != nullptr)
        index = settings->GetLevelIndexByName(levelName);
    const std::string path = settings ? settings->GetLevelPathName(index) : std::string();
    if (path.empty())
    {
        ErrorStringMsg("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\n"
                       "To add a level to the build settings use the menu File->Build Settings...",
            levelName.c_str(), levelIndex);
        return false;
    }
    levelPath = path;
    assetsPath = FormatString("sharedassets%d.assets", index);
    outIndex = index;
    return true;
}

void CompleteLevelLoadByMode(int mode, const std::string& levelPath, int levelIndex, AwakeQueue& awakeQueue)
{
    switch (mode)
    {
        case 0:
            DestroySceneGameObjects();
            DestroyLevelManagers();
            s_LoadedLevelIndex = levelIndex;
            AwakeLoadedObjects(awakeQueue, true);
            UnloadUnusedAssets();
            if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
                delayed->Update(DelayedCallManager::kAfterLoadingCompleted);
            ApplyQualityLevel();
            SendLevelWasLoaded(levelIndex);
            if (GameManager* time = GetManagerFromContext(ManagerContext::kTimeManager))
                static_cast<TimeManager*>(time)->DidFinishLoadingLevel();
            break;
        case 1:
            if (PersistentManager* persistent = GetPersistentManagerPtr())
                persistent->InsertPathName(levelPath, true);
            AwakeLoadedObjects(awakeQueue, false);
            break;
        case 2:
            AwakeLoadedObjects(awakeQueue, true);
            if (GameManager* physics = GetManagerFromContext(ManagerContext::kPhysicsManager))
                physics->AwakeAfterLoad(0);
            ApplyQualityLevel();
            break;
        default:
            break;
    }
}

int GetLoadedLevelIndex()
{
    return s_LoadedLevelIndex;
}
