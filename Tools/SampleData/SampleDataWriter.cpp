#include "Tools/SampleData/SampleDataWriter.h"

#include <filesystem>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

namespace SampleData
{
    namespace
    {
        // Every global manager whose class can be made, in slot order.
        void AddGlobalManagers(FileBuilder& file)
        {
            for (int slot = 0; slot <= ManagerContext::kLastGlobalManagerSlot; ++slot)
            {
                const int classID = GetManagerContext().classIDs[slot];
                if (classID == -1)
                    continue;
                const ClassRecord* record = Object::FindClassRecord(classID);
                if (record == nullptr || record->factory == nullptr || record->isAbstract)
                    continue;
                Object* manager = file.Make(classID);
                if (manager == nullptr)
                    continue;
                manager->SetName(Object::ClassIDToName(classID));
                if (classID == ClassID::BuildSettings)
                    static_cast<BuildSettings*>(manager)->levels = { "Assets/Sample.nerra" };
                if (classID == ClassID::MonoManager)
                {
                    std::vector<std::string>& names = static_cast<MonoManager*>(manager)->GetAssemblyNames();
                    names = { "NerraEngine.dll", "", "Assembly-CSharp.dll" };
                }
            }
        }

        int DropConsolePrint(int, const char*, va_list)
        {
            return 0;
        }

        void AddLevelObjects(FileBuilder& file)
        {
            Nerra::GameObject* root = file.MakeGameObject("Main", nullptr);
            file.MakeGameObject("Fighter", root->GetTransformPtr());
            file.MakeGameObject("Stage", nullptr);

            // The sample script on the root object.
            MonoScript* script = static_cast<MonoScript*>(file.Make(ClassID::MonoScript));
            script->SetName(kSampleScriptClass);
            script->Init(std::string(), kSampleScriptClass, std::string(), "Assembly-CSharp.dll", false);
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(file.Make(ClassID::MonoBehaviour));
            // Without a script runtime here the behaviour cannot find its class and would warn; the player
            // finds it.
            SetConsolePrintHook(&DropConsolePrint);
            behaviour->SetScript(PPtr<MonoScript>(script));
            SetConsolePrintHook(nullptr);
            root->AttachComponentSilently(*behaviour);
        }
    }

    FileBuilder::FileBuilder(PersistentManager& manager, const std::string& name) : m_Manager(manager), m_Name(name) {}

    FileBuilder::~FileBuilder()
    {
        std::vector<int> gameObjects;
        for (Object* object : m_Objects)
        {
            if (dynamic_cast<Nerra::GameObject*>(object) != nullptr)
                gameObjects.push_back(object->GetInstanceID());
        }
        for (int id : gameObjects)
            DestroyObjectChecked(Object::FindLoadedObject(id));
        for (int local : m_Locals)
        {
            if (Object* object = Object::FindLoadedObject(m_Manager.GetInstanceIDFromPathAndFileID(m_Name, local)))
                DeleteObject(object);
        }
    }

    Object* FileBuilder::Make(int classID)
    {
        const int local = int(m_Objects.size()) + 1;
        const int id = m_Manager.GetInstanceIDFromPathAndFileID(m_Name, local);
        Object* object = Object::Produce(classID, id, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return nullptr;
        object->Reset();
        m_Objects.push_back(object);
        m_Locals.push_back(local);
        return object;
    }

    Nerra::GameObject* FileBuilder::MakeGameObject(const char* name, Transform* parent)
    {
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(Make(ClassID::GameObject));
        Transform* transform = static_cast<Transform*>(Make(ClassID::Transform));
        gameObject->SetName(name);
        gameObject->AttachComponentSilently(*transform);
        if (parent)
            transform->SetParent(parent);
        gameObject->Activate();
        return gameObject;
    }

    bool FileBuilder::Write(const std::string& path, std::string& error)
    {
        SerializedFileWriter writer;
        writer.BeginReferences(m_Manager, m_Name);
        for (size_t i = 0; i < m_Objects.size(); ++i)
            writer.AddObject(m_Locals[i], *m_Objects[i]);
        writer.EndReferences();
        if (!writer.WriteToFile(path))
        {
            error = "cannot write " + path;
            return false;
        }
        return true;
    }

    void PrepareObjectModel()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        // Links the object model's run-time tables, which register their own init callback.
        static void (*volatile linkObjectModel)() = &InitializeObjectModelRuntime;
        (void)linkObjectModel;
        RunRuntimeInitCallbacks();
        RegisterAllClasses();
        InitializeMessageRegistry();
        InitializeManagerContextClassIDs();
        CallInitClassCallbacks();
        CallPostInitClassCallbacks();
        BuildMessageTables();
    }

    bool WriteSampleDataFolder(const Options& options, std::string& error)
    {
        namespace fs = std::filesystem;
        std::error_code code;
        const fs::path data(options.dataFolder);
        fs::create_directories(data / "Managed", code);
        if (code)
        {
            error = "cannot create " + (data / "Managed").string() + ": " + code.message();
            return false;
        }
        for (const char* assembly : kSampleAssemblies)
        {
            const fs::path from = fs::path(options.managedSource) / assembly;
            fs::copy_file(from, data / "Managed" / assembly, fs::copy_options::overwrite_existing, code);
            if (code)
            {
                error = "cannot copy " + from.string() + ": " + code.message();
                return false;
            }
        }
        if (!options.writeMainData)
            return true;

        PrepareObjectModel();
        PersistentManager* previous = GetPersistentManagerPtr();
        PathNamePersistentManager* manager = new PathNamePersistentManager(2);
        bool written;
        {
            FileBuilder shared(*manager, "sharedassets0.assets");
            FileBuilder main(*manager, "mainData");
            AddGlobalManagers(main);
            AddLevelObjects(main);
            written = shared.Write((data / "sharedassets0.assets").string(), error) &&
                main.Write((data / "mainData").string(), error);
        }
        delete manager;
        SetPersistentManager(previous);
        return written;
    }
}
