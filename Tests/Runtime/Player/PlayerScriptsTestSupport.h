#pragma once
// C# scripts in player-loop frames: the test assemblies copied into a data folder as a player's holds
// them, a script manager of the test's own in the manager slot (and a time manager when none is there),
// and script behaviours added to the objects of a level being written.

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace PlayerTest
{
    inline constexpr const char* kScriptAssembly = "PlayerTestScripts.dll";

    class ScopedTestScripts
    {
    public:
        // dataFolder is the base folder the levels load from.
        explicit ScopedTestScripts(const std::string& dataFolder)
        {
            const std::string managed = dataFolder + "/Managed";
            std::filesystem::create_directories(managed);
            for (const char* assembly : { "NerraEngine.dll", kScriptAssembly })
                std::filesystem::copy_file(NerraTest::ManagedDirectory() + "/" + assembly, managed + "/" + assembly,
                    std::filesystem::copy_options::overwrite_existing);
            // These scripts stand in for whatever an earlier test left.
            m_Saved = GetManagerFromContext(ManagerContext::kMonoManager);
            m_Scripts = static_cast<MonoManager*>(
                Object::Produce(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault));
            m_Scripts->GetAssemblyNames() = { "NerraEngine.dll", "NerraEditor.dll", kScriptAssembly };
            SetManagerInContext(ManagerContext::kMonoManager, m_Scripts);
            {
                NerraTest::LogCapture quiet;
                m_Scripts->AwakeAfterLoad(0);
            }
            if (GetManagerFromContext(ManagerContext::kTimeManager) == nullptr)
            {
                m_Time = static_cast<TimeManager*>(
                    Object::Produce(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
                m_Time->Reset();
                m_Time->AwakeAfterLoad(0);
                SetManagerInContext(ManagerContext::kTimeManager, m_Time);
            }
        }
        // After the level's objects are gone.
        ~ScopedTestScripts()
        {
            if (m_Time != nullptr)
            {
                SetManagerInContext(ManagerContext::kTimeManager, nullptr);
                DeleteObject(m_Time);
            }
            DeleteObject(m_Scripts);
            // The slot may hold a manager an earlier test deleted: only a live one goes back.
            GameManager* restored = nullptr;
            std::vector<int> ids;
            Object::FindAllDerivedObjects(ClassID::MonoManager, &ids, false);
            for (int id : ids)
            {
                if (Object::FindLoadedObject(id) == m_Saved)
                    restored = m_Saved;
            }
            SetManagerInContext(ManagerContext::kMonoManager, restored);
        }
        ScopedTestScripts(const ScopedTestScripts&) = delete;
        ScopedTestScripts& operator=(const ScopedTestScripts&) = delete;

        // A behaviour of the test assembly's class on the game object; it resolves when the level loads.
        static void AddScript(SampleData::FileBuilder& level, Nerra::GameObject& gameObject, const char* className)
        {
            MonoScript* script = static_cast<MonoScript*>(level.Make(ClassID::MonoScript));
            script->SetName(className);
            script->Init(std::string(), className, std::string(), kScriptAssembly, false);
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(level.Make(ClassID::MonoBehaviour));
            behaviour->SetScript(PPtr<MonoScript>(script));
            gameObject.AttachComponentSilently(*behaviour);
        }

    private:
        MonoManager* m_Scripts = nullptr;
        GameManager* m_Saved = nullptr;
        TimeManager* m_Time = nullptr;
    };
}
