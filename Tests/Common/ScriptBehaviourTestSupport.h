#pragma once
// Script behaviours for tests: the runtime with the message tables, scripts for test classes, behaviours
// added to game objects, and the journal the test scripts write through "Nerra.Tests.Journal::Note"
// (link nerra_runtime_mono and nerra_runtime_baseclasses_classlist).

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <mono/metadata/loader.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ScriptingTestSupport.h"

namespace NerraTest
{
    // Every note as "name:message", name being the behaviour's name (its game object's).
    struct ScriptJournal
    {
        std::vector<std::string> entries;
        // Runs after the note with that exact text is recorded.
        std::map<std::string, std::function<void(MonoBehaviour&)>> actions;

        void Clear()
        {
            entries.clear();
            actions.clear();
        }
        std::string Joined() const
        {
            std::string text;
            for (const std::string& entry : entries)
                text += entry + "\n";
            return text;
        }
    };

    // Journal text of these entries, one per line, as ScriptJournal::Joined gives it.
    inline std::string Lines(std::initializer_list<const char*> lines)
    {
        std::string text;
        for (const char* line : lines)
            text += std::string(line) + "\n";
        return text;
    }

    inline ScriptJournal& Journal()
    {
        static ScriptJournal journal;
        return journal;
    }

    inline void JournalNote(MonoObject* self, MonoString* message)
    {
        Object* object = Object::FindLoadedObject(ManagedWrapperGetInstanceID(self));
        const std::string name = object ? object->GetName() : "?";
        const std::string entry = name + ":" + ScriptingStringToStdString(message);
        Journal().entries.push_back(entry);
        auto action = Journal().actions.find(entry);
        if (action != Journal().actions.end() && object != nullptr)
        {
            const std::function<void(MonoBehaviour&)> run = action->second;
            run(*static_cast<MonoBehaviour*>(object));
        }
    }

    // The runtime, the message tables and the journal's internal call, once per process.
    inline ScriptingRuntime& StartScriptBehaviours()
    {
        EnsureGameObjectModel();
        ScriptingRuntime& runtime = StartScriptingRuntime();
        static bool registered = [] {
            mono_add_internal_call("Nerra.Tests.Journal::Note", reinterpret_cast<const void*>(&JournalNote));
            return true;
        }();
        (void)registered;
        return runtime;
    }

    // The script of a test class, made once per class.
    inline MonoScript* TestScript(const char* className)
    {
        static std::map<std::string, int> made;
        auto found = made.find(className);
        if (found != made.end())
        {
            if (Object* script = Object::FindLoadedObject(found->second))
                return static_cast<MonoScript*>(script);
        }
        MonoScript* script = CreateMonoScriptForClass(TestScriptClass(className));
        made[className] = script ? script->GetInstanceID() : 0;
        return script;
    }

    // A behaviour of the script's class attached the way a component added at run time is.
    inline MonoBehaviour* AddScript(Nerra::GameObject& gameObject, const char* className)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetScript(PPtr<MonoScript>(TestScript(className)));
        gameObject.AttachComponent(*behaviour);
        return behaviour;
    }

    // Immediate destruction through the checked path scripts use.
    inline void DestroyComponentNow(Nerra::Component& component) { DestroyObjectChecked(&component); }
    inline void DestroyGameObjectNow(Nerra::GameObject& gameObject) { DestroyObjectChecked(&gameObject); }
}
