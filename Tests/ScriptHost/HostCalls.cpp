#include "Tests/ScriptHost/HostCalls.h"

#include <cstdint>
#include <string>
#include <vector>

#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Log.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    double s_HostClock = 0.0;
    std::string s_ScratchFolder;

    double HostClock()
    {
        return s_HostClock;
    }

    // Runs the player loop once per frame, the clock advancing by the step before each; answers the
    // time manager's frame count afterwards.
    int Host_DrivenFrameLoop(int frames, float deltaTime)
    {
        for (int i = 0; i < frames; ++i)
        {
            s_HostClock += double(deltaTime);
            PlayerLoop();
        }
        TimeManager* time = GetTimeManagerPtr();
        return time ? time->GetFrameCount() : -1;
    }

    // Writes a serialized file holding one text asset and answers the asset's instance id; the asset
    // is not in memory afterwards. A relative path is taken below the host's scratch folder.
    int Host_WriteTextAssetFile(MonoString* filePath, MonoString* text)
    {
        std::string path = ScriptingStringToCpp(filePath);
        if (path.empty() || path[0] != '/')
            path = s_ScratchFolder + "/" + path;
        PersistentManager& manager = GetPersistentManager();
        std::string error;
        {
            SampleData::FileBuilder file(manager, path);
            TextAsset* asset = static_cast<TextAsset*>(file.Make(ClassID::TextAsset));
            asset->SetName("Generated");
            asset->SetScript(ScriptingStringToCpp(text));
            if (!file.Write(path, error))
            {
                RaiseNerraException("%s", error.c_str());
                return 0;
            }
        }
        return manager.GetInstanceIDFromPathAndFileID(path, 1);
    }

    MonoObject* Host_CreateTextAsset(MonoString* text)
    {
        TextAsset* asset =
            static_cast<TextAsset*>(Object::Produce(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
        asset->Reset();
        asset->SetScript(ScriptingStringToCpp(text));
        asset->AwakeAfterLoad(4);
        return GetOrCreateManagedWrapper(asset);
    }

    // The loaded objects of an engine class, in ascending order of instance id.
    MonoArray* Host_LoadedObjectsOfClass(MonoString* className)
    {
        const int classID = Object::FindClassIDByName(ScriptingStringToCpp(className).c_str());
        if (classID < 0)
        {
            RaiseArgumentException("%s is not an engine class", ScriptingStringToCpp(className).c_str());
            return nullptr;
        }
        std::vector<int> ids;
        Object::FindAllDerivedObjects(classID, &ids, true);
        std::vector<Object*> objects;
        for (int id : ids)
        {
            if (Object* object = Object::FindLoadedObject(id))
                objects.push_back(object);
        }
        return CreateEngineObjectArray(objects, classID);
    }

    // The log while a capture runs: "Type: text" per message.
    std::vector<std::string> s_CapturedLog;

    void CaptureLogMessage(LogType type, const char* format, va_list args)
    {
        static const char* const kTypeNames[] = { "Error", "Assert", "Warning", "Log", "Exception" };
        const char* name = type >= LogType_Error && type <= LogType_Exception ? kTypeNames[type] : "Unknown";
        std::string text = FormatStringV(format, args);
        // Listeners see the message with its two closing newlines.
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        s_CapturedLog.push_back(std::string(name) + ": " + text);
    }

    void Host_BeginLogCapture()
    {
        s_CapturedLog.clear();
        RemoveLogListener(&CaptureLogMessage);
        AddLogListener(&CaptureLogMessage);
    }

    MonoArray* Host_EndLogCapture()
    {
        RemoveLogListener(&CaptureLogMessage);
        MonoArray* messages = CreateStringArray(s_CapturedLog);
        s_CapturedLog.clear();
        return messages;
    }

    MonoArray* Host_InternalCallNames()
    {
        std::vector<std::string> names;
        for (const InternalCallTable* table : GetInternalCallTables())
        {
            for (const InternalCallEntry& entry : table->Entries())
                names.push_back(entry.name);
        }
        return CreateStringArray(names);
    }

    MonoArray* Host_InternalCallFunctions()
    {
        std::vector<int64_t> functions;
        for (const InternalCallTable* table : GetInternalCallTables())
        {
            for (const InternalCallEntry& entry : table->Entries())
                functions.push_back(int64_t(reinterpret_cast<intptr_t>(entry.function)));
        }
        MonoArray* array = CreateScriptingArray(mono_get_int64_class(), int(functions.size()));
        for (size_t i = 0; i < functions.size(); ++i)
            GetScriptingArrayElement<int64_t>(array, int(i)) = functions[i];
        return array;
    }

    // The probes: how records, arrays, strings, booleans, handles and raised exceptions cross.

    Vector3f Probe_ScaleVector3(const Vector3f* value, float factor)
    {
        return Vector3f(value->x * factor, value->y * factor, value->z * factor);
    }

    TouchRecord Probe_ShiftTouch(const TouchRecord* touch, int offset)
    {
        TouchRecord shifted = *touch;
        shifted.fingerId += offset;
        shifted.position.x += float(offset);
        shifted.position.y -= float(offset);
        shifted.rawPosition.x += float(offset);
        shifted.rawPosition.y -= float(offset);
        shifted.positionDelta.x += float(offset);
        shifted.positionDelta.y -= float(offset);
        shifted.timeDelta += float(offset);
        shifted.tapCount += offset;
        shifted.phase += offset;
        return shifted;
    }

    int Probe_SumRequired(MonoArray* values)
    {
        if (CheckNotNullOrRaise(values) == nullptr)
            return 0;
        int sum = 0;
        for (int i = 0; i < GetScriptingArrayLength(values); ++i)
            sum += GetScriptingArrayElement<int32_t>(values, i);
        return sum;
    }

    // Raises one of the six exceptions with the text as the message while C++ objects are alive in
    // this frame; they are destroyed as the function returns.
    void Probe_RaiseHoldingObjects(int kind, MonoString* text)
    {
        const std::string message = ScriptingStringToCpp(text);
        std::vector<std::string> held(4, message + " held");
        switch (kind)
        {
        case 0: RaiseNullExceptionForObject(); return;
        case 1: RaiseNullException("%s", message.c_str()); return;
        case 2: RaiseArgumentException("%s", message.c_str()); return;
        case 3: RaiseIndexOutOfRangeException("%s", message.c_str()); return;
        case 4: RaiseSecurityException("%s", message.c_str()); return;
        case 5: RaiseNerraException("%s", message.c_str()); return;
        default: return;
        }
    }

    MonoBoolean Probe_Negate(MonoBoolean value)
    {
        return value != 0 ? 0 : 1;
    }

    MonoString* Probe_EchoString(MonoString* value)
    {
        return StdStringToScriptingString(ScriptingStringToCpp(value));
    }

    MonoString* Probe_InvalidUTF8()
    {
        return CStringToScriptingString("bad \xff\xfe text");
    }

    struct ProbeRecord
    {
        int value;
    };

    void ProbeHandle_Create(MonoObject* self, int value)
    {
        if (self != nullptr)
            SetHandleObjectAddress(self, new ProbeRecord{ value });
    }

    int ProbeHandle_get_value(MonoObject* self)
    {
        ProbeRecord* record = HandleObjectToNativeOrRaise<ProbeRecord>(self);
        return record ? record->value : 0;
    }

    void ProbeHandle_Release(MonoObject* self)
    {
        ReleaseHandleObjectRecord<ProbeRecord>(self);
    }

    // A handle made by native code: no managed constructor runs.
    MonoObject* ProbeHandle_Make(int value)
    {
        MonoAssemblyName* name = mono_assembly_name_new("NerraScriptTestHost");
        MonoAssembly* assembly = mono_assembly_loaded(name);
        mono_assembly_name_free(name);
        MonoClass* klass =
            assembly ? mono_class_from_name(mono_assembly_get_image(assembly), "Nerra.Tests.Host", "ProbeHandle") : nullptr;
        MonoObject* handle = InstantiateScriptingObject(klass);
        if (handle != nullptr)
            SetHandleObjectAddress(handle, new ProbeRecord{ value });
        return handle;
    }

    const InternalCallEntry kHostCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::DrivenFrameLoop", Host_DrivenFrameLoop),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::WriteTextAssetFile", Host_WriteTextAssetFile),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::CreateTextAsset", Host_CreateTextAsset),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::LoadedObjectsOfClass", Host_LoadedObjectsOfClass),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::BeginLogCapture", Host_BeginLogCapture),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::EndLogCapture", Host_EndLogCapture),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::InternalCallNames", Host_InternalCallNames),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::InternalCallFunctions", Host_InternalCallFunctions),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.Probe::ScaleVector3", Probe_ScaleVector3),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.Probe::ShiftTouch", Probe_ShiftTouch),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.Probe::SumRequired", Probe_SumRequired),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.Probe::RaiseHoldingObjects", Probe_RaiseHoldingObjects),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.Probe::Negate", Probe_Negate),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.Probe::EchoString", Probe_EchoString),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.Probe::InvalidUTF8", Probe_InvalidUTF8),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.ProbeHandle::Create", ProbeHandle_Create),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.ProbeHandle::get_value", ProbeHandle_get_value),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.ProbeHandle::Release", ProbeHandle_Release),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.ProbeHandle::Make", ProbeHandle_Make),
    };
    NERRA_INTERNAL_CALL_TABLE(kHostTable, kHostCalls);
}

void InstallHostClock()
{
    TimeManager::SetRealTimeFunction(&HostClock);
}

void RegisterHostInternalCalls(const std::string& scratchFolder)
{
    s_ScratchFolder = scratchFolder;
    RegisterInternalCallTable(kHostTable);
}
