#pragma once
// A written level loaded alone as the player loads one, with every object the load made recorded, so that
// the test deletes exactly those afterwards: the game objects (their components with them), then the
// level's assets and managers, then the level's file.

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Common/TestSupport.h"

namespace PlayerTest
{
    // The first loaded game object of that name; null when there is none.
    inline Nerra::GameObject* FindGameObject(const std::string& name)
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjects(ClassID::GameObject, &ids, false);
        for (int id : ids)
        {
            Object* object = Object::FindLoadedObject(id);
            if (object != nullptr && name == object->GetName())
                return static_cast<Nerra::GameObject*>(object);
        }
        return nullptr;
    }

    class LoadedLevel
    {
    public:
        using Messages = std::vector<NerraTest::LogCapture::Message>;

        LoadedLevel() = default;
        LoadedLevel(const LoadedLevel&) = delete;
        LoadedLevel& operator=(const LoadedLevel&) = delete;
        LoadedLevel(LoadedLevel&&) = default;
        LoadedLevel& operator=(LoadedLevel&&) = default;

        // Loads the level file of that name; what loading logs goes to messages when given.
        bool Load(const std::string& name, Messages* messages = nullptr)
        {
            m_Name = name;
            std::vector<int> before;
            Object::FindAllDerivedObjects(ClassID::Object, &before, false);
            std::sort(before.begin(), before.end());
            bool loaded;
            {
                NerraTest::LogCapture log;
                loaded = LoadLevelFilesNow(name, "", 1, kLevelLoadSingle);
                if (messages != nullptr)
                    *messages = log.Messages();
            }
            std::vector<int> after;
            Object::FindAllDerivedObjects(ClassID::Object, &after, false);
            for (int id : after)
            {
                if (!std::binary_search(before.begin(), before.end(), id))
                    m_Made.push_back(id);
            }
            return loaded;
        }

        // The component of the class on the loaded game object of that name; null when there is none.
        template<class T>
        T* Component(const char* gameObjectName) const
        {
            for (int id : m_Made)
            {
                Object* object = Object::FindLoadedObject(id);
                if (object != nullptr && object->GetClassID() == ClassID::GameObject &&
                    std::string(object->GetName()) == gameObjectName)
                    return static_cast<T*>(static_cast<Nerra::GameObject*>(object)->GetComponentExact(T::kClassID));
            }
            return nullptr;
        }

        // Deletes what the load made (whatever the test destroyed already is passed over) and the file's
        // stream; nothing when the level was not loaded.
        void Unload()
        {
            if (m_Name.empty())
                return;
            for (int id : m_Made)
            {
                Object* object = Object::FindLoadedObject(id);
                if (object != nullptr && object->GetClassID() == ClassID::GameObject)
                    DestroyObjectChecked(object);
            }
            CullingSceneFrameEnd();
            for (int id : m_Made)
            {
                if (Object* object = Object::FindLoadedObject(id))
                    DeleteObject(object);
            }
            m_Made.clear();
            ResetLevelState(-1);
            GetPersistentManager().UnloadStream(m_Name);
            m_Name.clear();
        }

    private:
        std::string m_Name;
        std::vector<int> m_Made;
    };
}
