#pragma once
// The engine of the player tests: started once per process the way the player starts it (without data),
// with a recording component that receives the player's messages.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "Classes/Services/GameCenterBindings.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/ScriptRuntimeStart.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace PlayerTest
{
    // A fresh time manager, reset and awake, in the context's slot; a level load of an earlier test may have
    // left one there, which goes first. The caller deletes it.
    inline TimeManager* ReplaceTimeManager()
    {
        if (GameManager* left = GetManagerFromContext(ManagerContext::kTimeManager))
        {
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DeleteObject(left);
        }
        TimeManager* time =
            static_cast<TimeManager*>(Object::Produce(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->AwakeAfterLoad(0);
        SetManagerInContext(ManagerContext::kTimeManager, time);
        time->ResetTime();
        return time;
    }

    struct Received
    {
        int instanceID;
        std::string message;
        int value;
    };

    inline std::vector<Received>& ReceivedMessages()
    {
        static std::vector<Received> received;
        return received;
    }

    // Set: the recorder answers "OnApplicationQuit" by cancelling the quit, as a script may.
    inline bool& CancelQuitOnNotice()
    {
        static bool cancel = false;
        return cancel;
    }

    // Set: recorders record "OnTransformChanged" too (with the change mask).
    inline bool& RecordTransformChanges()
    {
        static bool record = false;
        return record;
    }

    // Called with the recorder each time its game object takes "OnPostRender" (set: a camera there has
    // just drawn).
    inline void (*&PostRenderWatch())(class Recorder&)
    {
        static void (*watch)(Recorder&) = nullptr;
        return watch;
    }

    // Stands in for a script behaviour: records the messages the player sends to game objects.
    class Recorder : public Nerra::Component
    {
    public:
        static constexpr int kClassID = 227;
        explicit Recorder(MemoryLabel label) : Nerra::Component(label) {}
        int GetClassID() const override { return kClassID; }

        static void OnMessage(Object* receiver, int messageID, MessageData& data)
        {
            Recorder& self = *static_cast<Recorder*>(receiver);
            if (messageID == Messages::kOnTransformChanged.messageID && !RecordTransformChanges())
                return;
            ReceivedMessages().push_back(
                { self.GetGameObject().GetInstanceID(), GetMessageHandler().MessageIDToName(messageID), int(data.data) });
            InputManager* input = GetInputManagerPtr();
            if (CancelQuitOnNotice() && messageID == Messages::kOnApplicationQuit.messageID && input)
                input->SetShouldQuit(false);
            if (messageID == Messages::kOnPostRender.messageID && PostRenderWatch() != nullptr)
                PostRenderWatch()(self);
        }
    };

    inline void EnsureEngine()
    {
        static const bool started = [] {
            PlayerStaticInitialize();
            // The shell's script calls, installed as the player's start-up installs them.
            Nerra::InstallGameCenterBindings();
            InitPathNamePersistentManager();
            InitializeEngine();
            // A test class without a factory, derived from Component.
            Object::RegisterClass(Recorder::kClassID, ClassID::Component, "Recorder", int(sizeof(Recorder)), nullptr,
                false);
            CallRegisterClassCallbacks();
            RegisterMessageHandler(Recorder::kClassID, Messages::kOnApplicationPause, &Recorder::OnMessage,
                MessageIdentifier::kBoolParameter);
            RegisterMessageHandler(Recorder::kClassID, Messages::kOnApplicationQuit, &Recorder::OnMessage, 0);
            RegisterMessageHandler(Recorder::kClassID, Messages::kOnLevelWasLoaded, &Recorder::OnMessage,
                MessageIdentifier::kIntParameter);
            RegisterMessageHandler(Recorder::kClassID, Messages::kOnPostRender, &Recorder::OnMessage, 0);
            RegisterMessageHandler(Recorder::kClassID, Messages::kOnTransformChanged, &Recorder::OnMessage,
                MessageIdentifier::kIntParameter);
            NerraTest::LogCapture capture;
            InitializeEngineGraphics();
            const std::string managed = NerraTest::ManagedDirectory();
            return InitializeScriptRuntime({ managed }, managed);
        }();
        (void)started;
    }

    // An active game object with a Transform and a recorder, made as code makes one.
    inline Nerra::GameObject* NewRecordedGameObject(const char* name)
    {
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(
            Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        gameObject->SetName(name);
        AddComponentUnchecked(*gameObject, ClassID::Transform, nullptr, nullptr);
        Recorder* recorder = static_cast<Recorder*>(ProduceObjectOfClass<Recorder>(kMemBaseObject, 0));
        recorder->AssignNewInstanceID();
        gameObject->AttachComponent(*recorder);
        gameObject->AwakeAfterLoad(4);
        gameObject->Activate();
        return gameObject;
    }

    // A recorder on an existing game object (a loaded camera's, say).
    inline Recorder& AddRecorder(Nerra::GameObject& gameObject)
    {
        Recorder* recorder = static_cast<Recorder*>(ProduceObjectOfClass<Recorder>(kMemBaseObject, 0));
        recorder->AssignNewInstanceID();
        gameObject.AttachComponent(*recorder);
        return *recorder;
    }

    inline std::vector<Received> MessagesNamed(const std::string& name)
    {
        std::vector<Received> found;
        for (const Received& received : ReceivedMessages())
        {
            if (received.message == name)
                found.push_back(received);
        }
        return found;
    }

    struct ProcessResult
    {
        int status = -1;
        std::string output;
    };

    // Standard error joins the output when asked, else goes to the file errors.
    inline ProcessResult RunProcessOnce(const std::string& command, bool withErrors, const std::string& errors)
    {
        ProcessResult result;
        FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>'" + errors + "'")).c_str(), "r");
        if (pipe == nullptr)
            return result;
        char buffer[512];
        size_t count;
        while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            result.output.append(buffer, count);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Runs a command (a player, a tool) and answers its status and output, standard error joining it when asked.
    // LeakSanitizer's tracer can crash as a sanitized process exits, before it has checked anything (the fault
    // cmake/RunGoogleTest.sh describes): such a run is made once more with dynamic thread-local blocks not
    // tracked, as the test runner does for test binaries.
    inline ProcessResult RunProcess(const std::string& command, bool withErrors = false)
    {
        NerraTest::TemporaryFolder scratch;
        const std::string errors = scratch.Join("errors");
        ProcessResult result = RunProcessOnce(command, withErrors, errors);
        if (result.status == 0)
            return result;
        std::ifstream file(errors);
        const std::string text = withErrors ? result.output : std::string(std::istreambuf_iterator<char>(file), {});
        if (text.find("Tracer caught signal") == std::string::npos ||
            text.find("LeakSanitizer has encountered a fatal error") == std::string::npos)
            return result;
        const char* options = std::getenv("LSAN_OPTIONS");
        NerraTest::ScopedEnvironment lsan("LSAN_OPTIONS",
            std::string(options != nullptr && *options != 0 ? std::string(options) + ":" : "") + "intercept_tls_get_addr=0");
        return RunProcessOnce(command, withErrors, errors);
    }

    // Writes the sample data folder with the tool, as a user writes it (writing it in the test's process would
    // prepare the classes a second time); false with the tool's output in `output` when it fails. `sampleStartup`
    // gives level 0 the sample scene's own objects (--sample-startup) instead of the game's start-up alone.
    inline bool WriteSampleDataWithTool(const std::string& data, std::string& output, bool sampleStartup = false)
    {
        const std::string command = NerraBuild::Path("sampledata") + " --out '" + data + "' --managed '" +
                                    NerraTest::ManagedDirectory() + "'" + (sampleStartup ? " --sample-startup" : "") +
                                    " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return false;
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
            output += buffer;
        const int status = pclose(pipe);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
}
