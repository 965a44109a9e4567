#include "Tests/ScriptHost/HostCalls.h"

#include <cstdint>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/reflection.h>

#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/UIKit/UIKit.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Shaders/Prismal/PassState.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/SendMessageQueue.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/WebArchive/WebArchiveLoader.h"
#include "Tools/WebArchiveWriter/WebArchiveWriter.h"
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Classes/Nerra/ShellViews.h"
#include "Classes/UI/NerraView.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Files/File.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/BuildPaths/BuildPaths.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    double s_HostClock = 0.0;
    std::string s_ScratchFolder;
    std::unique_ptr<NerraTest::LogCapture> s_LogCapture;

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
            // A turn of the main run loop: what other threads posted to it, then the frame.
            Kit::PumpMainDispatchQueue();
            PlayerLoop();
        }
        TimeManager* time = GetTimeManagerPtr();
        return time ? time->GetFrameCount() : -1;
    }

    // One GUI event through the GUI manager's pass of the OnGUI behaviours: the event is made current
    // as the frame makes it; answers its type afterwards (12 when a control used it).
    int Host_GUIEvent(int type, float x, float y, int keyCode)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.keyCode = uint16_t(keyCode);
        GetGUIManager().DoGUIEvent(event, type != kGUIRepaint);
        return GetGUIState().event->type;
    }

    // A key event with modifier bits (1 shift, 2 control, 4 alt, 8 command) through the same pass.
    int Host_GUIKeyEvent(int type, int keyCode, int modifiers)
    {
        InputEvent event;
        event.type = type;
        event.keyCode = uint16_t(keyCode);
        event.modifiers = modifiers;
        GetGUIManager().DoGUIEvent(event, true);
        return GetGUIState().event->type;
    }

    // The GUI manager as the player loop reads it: whether the last pass used the mouse; the layer pool's
    // refills and the room of the collected-behaviour list.
    MonoBoolean Host_GUIMouseUsed()
    {
        return GetGUIManager().GetMouseUsed() ? 1 : 0;
    }

    int Host_GUILayerPoolRefills()
    {
        return int(GUIManager::GetLayerEntryPool().GetBubbleCount());
    }

    int Host_GUICollectedCapacity()
    {
        return int(GetGUIManager().GetCollectedCapacity());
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

    // A quad mesh ("WrittenQuad": four vertices, two triangles) written by the serialized-file writer at the
    // compression level and loaded back from the file, as the player loads one.
    MonoObject* Host_LoadWrittenMesh(MonoString* filePath, int compression)
    {
        std::string path = ScriptingStringToCpp(filePath);
        if (path.empty() || path[0] != '/')
            path = s_ScratchFolder + "/" + path;
        PersistentManager& manager = GetPersistentManager();
        std::string error;
        {
            SampleData::FileBuilder file(manager, path);
            Mesh* mesh = static_cast<Mesh*>(file.Make(ClassID::Mesh));
            mesh->SetName("WrittenQuad");
            const Vector3f positions[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 2}, {-1, 1, 2}};
            mesh->SetVertices(positions, 4);
            const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
            mesh->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, 0);
            mesh->RecalculateBounds();
            mesh->SetMeshCompression(uint8_t(compression));
            if (!file.Write(path, error))
            {
                RaiseNerraException("%s", error.c_str());
                return nullptr;
            }
        }
        return InstanceIDToManagedWrapper(manager.GetInstanceIDFromPathAndFileID(path, 1));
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

    // A shader made from text, as a loaded shader is.
    MonoObject* Host_CreateShader(MonoString* text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetScriptText(ScriptingStringToCpp(text));
        return GetOrCreateManagedWrapper(shader);
    }

    // A shader made from a text of the source tree, found by `Shader.Find` under the given name (whatever the
    // name in its text); null when the file cannot be read or there is no script mapper.
    MonoObject* Host_NameShaderFromSource(MonoString* relativePath, MonoString* name)
    {
        std::string text;
        ScriptMapper* mapper = GetScriptMapper();
        if (mapper == nullptr || !ReadStringFromFile(&text, NerraBuild::SourcePath(ScriptingStringToCpp(relativePath))))
            return nullptr;
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        shader->SetScriptText(text);
        mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), ScriptingStringToCpp(name));
        mapper->GetShaders().RebuildNameIndex();
        return GetOrCreateManagedWrapper(shader);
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

    // Screens plugged in by tests; the first call also gives the host its main screen.
    std::vector<std::unique_ptr<Nerra::UIScreen>>& HostScreens()
    {
        static std::vector<std::unique_ptr<Nerra::UIScreen>> screens;
        return screens;
    }

    int64_t Host_MainScreen()
    {
        if (Nerra::UIScreen::mainScreen() == nullptr)
        {
            // 320 x 480 points over 640 x 960 pixels, as the host's touch view has it.
            HostScreens().push_back(std::make_unique<Nerra::UIScreen>(320.f, 480.f, 2.f));
            Nerra::UIScreen::setMainScreen(HostScreens().back().get());
        }
        // The main display's view and GL surface, made when a display call first needs them.
        static bool s_HasEGLDisplay = false;
        if (!s_HasEGLDisplay)
        {
            std::string error;
            s_HasEGLDisplay = Nerra::AcquireEGLDisplay(false, error);
        }
        Nerra::DisplayManager::Instance()->setMainViewFactory([] { return Nerra::NerraView::initFromMainScreen(); });
        return int64_t(reinterpret_cast<intptr_t>(Nerra::UIScreen::mainScreen()));
    }

    MonoArray* Host_MainDisplaySurfaces()
    {
        Nerra::DisplayConnection* main = Nerra::DisplayManager::Instance()->mainDisplay();
        MonoArray* array = CreateScriptingArray(mono_get_int64_class(), 2);
        GetScriptingArrayElement<int64_t>(array, 0) = main ? int64_t(reinterpret_cast<intptr_t>(main->surface.nerraColorBuffer)) : 0;
        GetScriptingArrayElement<int64_t>(array, 1) = main ? int64_t(reinterpret_cast<intptr_t>(main->surface.nerraDepthBuffer)) : 0;
        return array;
    }

    int64_t Host_ConnectScreen(int width, int height)
    {
        Host_MainScreen();
        HostScreens().push_back(std::make_unique<Nerra::UIScreen>(float(width), float(height), 1.f));
        Nerra::UIScreen::connect(HostScreens().back().get());
        return int64_t(reinterpret_cast<intptr_t>(HostScreens().back().get()));
    }

    void Host_DisconnectScreen(int64_t address)
    {
        Nerra::UIScreen::disconnect(reinterpret_cast<Nerra::UIScreen*>(intptr_t(address)));
    }

    // The host's main view: 320 x 480 points over a surface of 640 x 960 pixels.
    class HostTouchView : public TouchView
    {
    public:
        Vector2f GetTouchBoundsSize() const override { return Vector2f(320, 480); }
    };

    // One finger as the OS reports it; the same object follows the finger from began to its end.
    class HostTouch : public OSTouch
    {
    public:
        const TouchView* GetView() const override { return &s_View; }
        int GetPhase() const override { return phase; }
        int GetTapCount() const override { return tapCount; }
        double GetTimestamp() const override { return timestamp; }
        Vector2f GetLocationInView(const TouchView&) const override { return location; }
        Vector2f GetPreviousLocationInView(const TouchView&) const override { return previous; }

        static HostTouchView s_View;
        int phase = kTouchBegan;
        int tapCount = 1;
        double timestamp = 0.0;
        Vector2f location;
        Vector2f previous;
    };
    HostTouchView HostTouch::s_View;
    // As many fingers as the shell has touch slots.
    constexpr int kHostFingers = 16;
    HostTouch s_HostTouches[kHostFingers];
    bool s_HostTouchDown[kHostFingers];

    // The shell's touch handling for one event of one of sixteen fingers (view points, origin top left),
    // then the slots aged as before a frame. Answers the fields of the slot the scripts now read
    // first, in record order, as floats; empty when no touch counts.
    MonoArray* Host_ShellTouchEvent(int finger, int phase, float x, float y, double timestamp, int tapCount)
    {
        if (finger < 0 || finger >= kHostFingers)
        {
            RaiseArgumentException("finger %d: the host has fingers 0 to %d", finger, kHostFingers - 1);
            return nullptr;
        }
        // The host has no GL view to report its surface: the size the shell would report for the view.
        if (Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr(); screen && screen->GetWidth() == 0)
            Nerra::ScreenManagerIPhone::SetScreenSizeFromSurface(640, 960);
        HostTouch& touch = s_HostTouches[finger];
        touch.previous = phase == kTouchBegan ? Vector2f(x, y) : touch.location;
        touch.location = Vector2f(x, y);
        touch.phase = phase;
        touch.timestamp = timestamp;
        touch.tapCount = tapCount;
        s_HostTouchDown[finger] = phase != kTouchEnded && phase != kTouchCanceled;
        // The event knows every finger still down, and the one that changed.
        const OSTouch* changed[] = { &touch };
        const OSTouch* all[kHostFingers];
        size_t allCount = 0;
        for (int i = 0; i < kHostFingers; ++i)
            if (i == finger || s_HostTouchDown[i])
                all[allCount++] = &s_HostTouches[i];
        ProcessTouchEvents(changed, 1, all, allCount, &HostTouch::s_View);
        UpdateTouchSlots();
        TouchRecord record = {};
        if (!GetTouch(0, record))
            return CreateScriptingArray(mono_get_single_class(), 0);
        const float fields[] = { float(record.fingerId), record.position.x, record.position.y, record.rawPosition.x,
            record.rawPosition.y, record.positionDelta.x, record.positionDelta.y, record.timeDelta,
            float(record.tapCount), float(record.phase) };
        MonoArray* array = CreateScriptingArray(mono_get_single_class(), int(std::size(fields)));
        for (size_t i = 0; i < std::size(fields); ++i)
            GetScriptingArrayElement<float>(array, int(i)) = fields[i];
        return array;
    }

    // The hierarchy, as the transform calls will show it to scripts.
    Transform* TransformOf(MonoObject* gameObject)
    {
        Nerra::GameObject* native = ManagedWrapperToOrRaise<Nerra::GameObject>(gameObject);
        return native ? native->GetTransformPtr() : nullptr;
    }

    void Host_SetParent(MonoObject* child, MonoObject* parent)
    {
        Transform* childTransform = TransformOf(child);
        if (childTransform == nullptr)
            return;
        Transform* parentTransform = parent ? TransformOf(parent) : nullptr;
        if (parent == nullptr || parentTransform != nullptr)
            childTransform->SetParent(parentTransform);
    }

    MonoObject* Host_ParentOf(MonoObject* gameObject)
    {
        Transform* transform = TransformOf(gameObject);
        Transform* parent = transform ? transform->GetParent() : nullptr;
        return parent ? GetOrCreateManagedWrapper(parent->GetGameObjectPtr()) : nullptr;
    }

    MonoObject* Host_ChildOf(MonoObject* gameObject, int index)
    {
        Transform* transform = TransformOf(gameObject);
        if (transform == nullptr || index < 0 || index >= transform->GetChildrenCount())
            return nullptr;
        return GetOrCreateManagedWrapper(transform->GetChild(index)->GetGameObjectPtr());
    }

    Vector3f Host_PositionOf(MonoObject* gameObject)
    {
        Transform* transform = TransformOf(gameObject);
        return transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    }

    Quaternionf Host_RotationOf(MonoObject* gameObject)
    {
        Transform* transform = TransformOf(gameObject);
        return transform ? transform->GetRotation() : Quaternionf(0, 0, 0, 1);
    }

    // A frame of the shell without touch events: the slots aged; answers the touches counted.
    int Host_ShellTouchFrame()
    {
        UpdateTouchSlots();
        return GetActiveTouchCount();
    }

    // A new active game object with a transform and one behaviour of the script class (a class of any
    // loaded assembly), attached as a component added at run time is; answers the game object.
    MonoObject* Host_AddScriptObject(MonoString* name, MonoReflectionType* scriptType)
    {
        MonoClass* klass = scriptType ? mono_class_from_mono_type(mono_reflection_type_get_type(scriptType)) : nullptr;
        MonoScript* script = CreateMonoScriptForClass(klass);
        if (script == nullptr)
        {
            RaiseArgumentException("no script class");
            return nullptr;
        }
        Nerra::GameObject* gameObject = CreateGameObjectForScript(ScriptingStringToCpp(name).c_str());
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetScript(PPtr<MonoScript>(script));
        gameObject->AttachComponent(*behaviour);
        return GetOrCreateManagedWrapper(gameObject);
    }

    // The messages reported between the two calls, as log listeners see them.
    void Host_BeginLogCapture()
    {
        s_LogCapture.reset();
        s_LogCapture = std::make_unique<NerraTest::LogCapture>(true);
    }

    MonoArray* Host_EndLogCapture()
    {
        std::vector<std::string> texts;
        if (s_LogCapture)
        {
            for (const NerraTest::LogCapture::Message& message : s_LogCapture->Messages())
                texts.push_back(message.text);
        }
        s_LogCapture.reset();
        return CreateStringArray(texts);
    }

    // Points the preferences store at a file; the values in memory are dropped and the file is read on
    // the next use, so setting the same path again reloads the store.
    void Host_UsePlayerPrefsFile(MonoString* path)
    {
        PlayerPrefs::SetFilePath(ScriptingStringToCpp(path));
    }

    // Play mode as the editor would switch it; the host runs in play mode.
    void Host_SetWorldPlaying(MonoBoolean playing)
    {
        SetIsWorldPlaying(playing != 0);
    }

    // The hide flags of an engine object, which scripts can only set; -1 for a missing object.
    int Host_HideFlagsOf(MonoObject* object)
    {
        Object* native = ManagedWrapperTo<Object>(object);
        return native ? int(native->GetHideFlags()) : -1;
    }

    // The coroutines in a script behaviour's list, running or waiting.
    int Host_ActiveCoroutineCount(MonoObject* behaviour)
    {
        MonoBehaviour* native = ManagedWrapperToOrRaise<MonoBehaviour>(behaviour);
        if (native == nullptr)
            return 0;
        int count = 0;
        native->GetActiveCoroutines().ForEach([&count](Coroutine&) { ++count; });
        return count;
    }

    // Input fed as the shell feeds it between frames.

    void TestInput_SetKey(int code, MonoBoolean down)
    {
        GetInputManager().SetKeyState(code, down != 0);
    }

    // The value of the nth axis (from 0) that carries the name; false when there is none.
    MonoBoolean TestInput_SetAxisValue(MonoString* name, int nth, float value)
    {
        const std::string axisName = ScriptingStringToCpp(name);
        for (InputAxis& axis : GetInputManager().GetAxes())
        {
            if (axis.m_Name == axisName && nth-- == 0)
            {
                axis.value = value;
                return 1;
            }
        }
        return 0;
    }

    void TestInput_SetMousePosition(float x, float y)
    {
        GetInputManager().SetMousePosition(Vector2f(x, y));
    }

    void TestInput_SetInputString(MonoString* text)
    {
        GetInputManager().SetInputString(ScriptingStringToCpp(text));
    }

    void TestInput_SetCompositionString(MonoString* text)
    {
        GetInputManager().SetCompositionString(ScriptingStringToCpp(text));
    }

    Vector2f TestInput_GetCompositionCursorPos()
    {
        return GetInputManager().GetCompositionCursorPos();
    }

    int TestInput_GetIMECompositionMode()
    {
        return GetInputManager().GetIMECompositionMode();
    }

    // Every key up, every axis at rest, no text.
    void TestInput_Reset()
    {
        InputManager& input = GetInputManager();
        input.ResetInput();
        input.SetInputString(std::string());
        input.SetCompositionString(std::string());
        input.SetMousePosition(Vector2f(0.0f, 0.0f));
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

    // The application calls' surroundings: the quit request, native operations, a streamed level,
    // screenshots, the URL opener and messages logged from other threads.

    MonoBoolean Host_QuitRequested()
    {
        InputManager* input = GetInputManagerPtr();
        return input && input->GetShouldQuit() ? 1 : 0;
    }

    void Host_CancelQuit()
    {
        if (InputManager* input = GetInputManagerPtr())
            input->SetShouldQuit(false);
    }

    // -1 for no native operation.
    int Host_AsyncOperationState(MonoObject* operation)
    {
        AsyncOperation* native = static_cast<AsyncOperation*>(GetHandleObjectAddress(operation));
        return native == nullptr ? -1 : native->IsDone() ? 1 : 0;
    }

    int Host_AsyncOperationReferences(MonoObject* operation)
    {
        AsyncOperation* native = static_cast<AsyncOperation*>(GetHandleObjectAddress(operation));
        return native ? native->GetRefCount() : 0;
    }

    bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return bool(in) || in.eof();
    }

    // A downloaded web archive kept in memory, holding the streamed level "BuildPlayer-<name>" (one
    // root game object) and its shared assets; its files are opened from memory as a downloaded
    // level's are. The archive stays for the run.
    MonoBoolean Host_OpenStreamedLevelArchive(MonoString* levelName, MonoString* rootName)
    {
        const std::string name = ScriptingStringToCpp(levelName);
        const std::string levelFile = "BuildPlayer-" + name;
        const std::string assetsFile = levelFile + ".sharedAssets";
        PersistentManager& manager = GetPersistentManager();
        std::vector<NerraTools::WebArchiveFile> files(2);
        std::string error;
        {
            SampleData::FileBuilder level(manager, levelFile);
            level.MakeGameObject(ScriptingStringToCpp(rootName).c_str(), nullptr);
            SampleData::FileBuilder assets(manager, assetsFile);
            const std::string levelPath = s_ScratchFolder + "/" + levelFile;
            const std::string assetsPath = s_ScratchFolder + "/" + assetsFile;
            if (!level.Write(levelPath, error) || !assets.Write(assetsPath, error) ||
                !ReadWholeFile(levelPath, files[0].data) || !ReadWholeFile(assetsPath, files[1].data))
            {
                RaiseNerraException("cannot write the streamed level: %s", error.c_str());
                return 0;
            }
        }
        files[0].name = levelFile;
        files[1].name = assetsFile;
        NerraTools::WebArchiveOptions options;
        options.compressed = false;
        const NerraTools::WebArchive archive = NerraTools::WriteWebArchive(files, options);

        Nerra::WebArchiveLoader* loader = new Nerra::WebArchiveLoader(nullptr, 0, 0);
        loader->Retain();
        loader->FeedData(archive.bytes.data(), archive.bytes.size(), true);
        loader->BlockUntilLoaded();
        if (loader->HasFailed() || loader->GetStream() == nullptr || !loader->GetStream()->IsMemoryStream())
            return 0;
        for (const Nerra::DirectoryEntry& entry : loader->GetStream()->GetEntries())
        {
            if (entry.blocks == nullptr)
                return 0;
            uint8_t** blocks = const_cast<uint8_t**>(entry.blocks->blocks.data());
            // The length is that of the whole block table; the file starts at its offset.
            if (!manager.LoadExternalStream(entry.name, blocks, entry.begin, entry.end))
                return 0;
        }
        return 1;
    }

    int s_ScreenshotReads = 0;

    bool HostReadFrame(int, int, int width, int height, uint8_t* rgba)
    {
        for (size_t i = 0; i < size_t(width) * size_t(height) * 4; ++i)
            rgba[i] = uint8_t(i * 7 + s_ScreenshotReads);
        ++s_ScreenshotReads;
        return true;
    }

    // The screenshot step of a presented frame over a window of the size, with a frame read-back of our
    // own; waits for the file and answers how many read-backs it took (0 when nothing was queued).
    int Host_CaptureQueuedScreenshot(int width, int height)
    {
        s_ScreenshotReads = 0;
        const ScreenshotCalls before = GetScreenshotCalls();
        ScreenshotCalls calls = before;
        calls.readFrame = &HostReadFrame;
        SetScreenshotCalls(calls);
        const Rectf window = GetCameraRegistry().GetWindowRect();
        GetCameraRegistry().SetWindowRect(Rectf(0, 0, float(width), float(height)));
        CaptureScreenshotIfQueued();
        WaitForScreenshotWriter();
        GetCameraRegistry().SetWindowRect(window);
        SetScreenshotCalls(before);
        return s_ScreenshotReads;
    }

    // The window the cameras draw into, as the shell sets it from its view; answers the size it had.
    Vector2f Host_SetCameraWindowSize(int width, int height)
    {
        const Rectf window = GetCameraRegistry().GetWindowRect();
        GetCameraRegistry().SetWindowRect(Rectf(0, 0, float(width), float(height)));
        return Vector2f(window.width, window.height);
    }

    void Host_UseURLOpener(MonoString* program)
    {
        Kit::UIApplication& application = Kit::UIApplication::sharedApplication();
        application.urlOpener = ScriptingStringToCpp(program);
        application.openedURLs.clear();
    }

    MonoArray* Host_OpenedURLs()
    {
        return CreateStringArray(Kit::UIApplication::sharedApplication().openedURLs);
    }

    // Logs the message from a new thread, attached to the script runtime for the message or not, and
    // waits for it.
    void Host_LogFromThread(MonoString* message, MonoBoolean attach)
    {
        const std::string text = ScriptingStringToCpp(message);
        const bool attached = attach != 0;
        std::thread worker([&text, attached] {
            if (attached)
            {
                ScopedThreadAttach scope;
                LogString(text);
            }
            else
            {
                LogString(text);
            }
        });
        worker.join();
    }

    // A warning of the engine's own, as native code reports one.
    void Host_LogNativeWarning(MonoString* message)
    {
        WarningString(ScriptingStringToCpp(message));
    }

    // A message for a script object by name, queued as a native plug-in answers.
    void Host_QueueSendMessage(MonoString* objectName, MonoString* methodName, MonoString* message)
    {
        QueueSendMessage(ScriptingStringToCpp(objectName).c_str(), ScriptingStringToCpp(methodName).c_str(),
            ScriptingStringToCpp(message).c_str());
    }

    // This process's executable, to start a child run of the same host.
    MonoString* Host_HostExecutable()
    {
        std::error_code error;
        return StdStringToScriptingString(std::filesystem::read_symlink("/proc/self/exe", error).string());
    }

    // The shell's pause as the system's notifications set it, and the player's pause state.
    void Host_ShellPause(MonoBoolean paused)
    {
        Nerra::ShellPause(paused != 0);
    }

    // Whether the player loop's mouse step runs, as the build settings say; the value before.
    MonoBoolean Host_UseOnMouseEvents(MonoBoolean uses)
    {
        BuildSettings* settings = GetBuildSettings();
        if (settings == nullptr)
            return 0;
        const bool before = settings->usesOnMouseEvents;
        settings->usesOnMouseEvents = uses != 0;
        return before;
    }

    int Host_PlayerPause()
    {
        return Nerra::GetPlayerPause();
    }

    // Level render settings of the host's own in the manager slot, with the fog mode stored and fog off.
    void Host_UseRenderSettings(int fogMode)
    {
        GameManager* slot = GetManagerFromContext(ManagerContext::kRenderSettings);
        RenderSettings* settings = dynamic_cast<RenderSettings*>(slot);
        if (settings == nullptr)
        {
            Object* made = ProduceObjectOfClass<RenderSettings>(kMemManager, kCreateObjectDefault);
            settings = static_cast<RenderSettings*>(made);
            SetManagerInContext(ManagerContext::kRenderSettings, settings);
        }
        settings->SetFogMode(fogMode);
        settings->SetFog(false);
    }

    void Host_DropRenderSettings()
    {
        GameManager* slot = GetManagerFromContext(ManagerContext::kRenderSettings);
        if (RenderSettings* settings = dynamic_cast<RenderSettings*>(slot))
        {
            SetManagerInContext(ManagerContext::kRenderSettings, nullptr);
            DeleteObject(settings);
        }
    }

    // The fog mode passes without their own draw with.
    int Host_GlobalFogMode() { return Prismal::GetGlobalFogMode(); }

    const InternalCallEntry kHostCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::UseRenderSettings", Host_UseRenderSettings),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::DropRenderSettings", Host_DropRenderSettings),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::GlobalFogMode", Host_GlobalFogMode),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::ShellPause", Host_ShellPause),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::UseOnMouseEvents", Host_UseOnMouseEvents),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::HideFlagsOf", Host_HideFlagsOf),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::SetWorldPlaying", Host_SetWorldPlaying),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::PlayerPause", Host_PlayerPause),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::QuitRequested", Host_QuitRequested),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::CancelQuit", Host_CancelQuit),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::AsyncOperationState", Host_AsyncOperationState),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::AsyncOperationReferences", Host_AsyncOperationReferences),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::OpenStreamedLevelArchive", Host_OpenStreamedLevelArchive),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::CaptureQueuedScreenshot", Host_CaptureQueuedScreenshot),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::UseURLOpener", Host_UseURLOpener),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::OpenedURLs", Host_OpenedURLs),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::LogFromThread", Host_LogFromThread),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::LogNativeWarning", Host_LogNativeWarning),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::HostExecutable", Host_HostExecutable),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::QueueSendMessage", Host_QueueSendMessage),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::DrivenFrameLoop", Host_DrivenFrameLoop),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::GUIEvent", Host_GUIEvent),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::GUIKeyEvent", Host_GUIKeyEvent),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::GUIMouseUsed", Host_GUIMouseUsed),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::GUILayerPoolRefills", Host_GUILayerPoolRefills),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::GUICollectedCapacity", Host_GUICollectedCapacity),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::WriteTextAssetFile", Host_WriteTextAssetFile),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::CreateShader", Host_CreateShader),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::NameShaderFromSource", Host_NameShaderFromSource),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::CreateTextAsset", Host_CreateTextAsset),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::LoadWrittenMesh", Host_LoadWrittenMesh),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::LoadedObjectsOfClass", Host_LoadedObjectsOfClass),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::MainScreen", Host_MainScreen),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::MainDisplaySurfaces", Host_MainDisplaySurfaces),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::ConnectScreen", Host_ConnectScreen),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::DisconnectScreen", Host_DisconnectScreen),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::ShellTouchEvent", Host_ShellTouchEvent),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::ShellTouchFrame", Host_ShellTouchFrame),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::SetCameraWindowSize", Host_SetCameraWindowSize),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::SetParent", Host_SetParent),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::ParentOf", Host_ParentOf),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::ChildOf", Host_ChildOf),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::PositionOf", Host_PositionOf),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::RotationOf", Host_RotationOf),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::AddScriptObject", Host_AddScriptObject),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::BeginLogCapture", Host_BeginLogCapture),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::EndLogCapture", Host_EndLogCapture),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::UsePlayerPrefsFile", Host_UsePlayerPrefsFile),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::ActiveCoroutineCount", Host_ActiveCoroutineCount),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::InternalCallNames", Host_InternalCallNames),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestHost::InternalCallFunctions", Host_InternalCallFunctions),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestInput::SetKey", TestInput_SetKey),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestInput::SetAxisValue", TestInput_SetAxisValue),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestInput::SetMousePosition", TestInput_SetMousePosition),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestInput::SetInputString", TestInput_SetInputString),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestInput::SetCompositionString", TestInput_SetCompositionString),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestInput::GetCompositionCursorPos", TestInput_GetCompositionCursorPos),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestInput::GetIMECompositionMode", TestInput_GetIMECompositionMode),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestInput::Reset", TestInput_Reset),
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
    RegisterRecordLayoutCalls();
    RegisterWebHostCalls();
    RegisterShellHostCalls();
    RegisterGameCenterHostCalls();
    RegisterStoreHostCalls();
    RegisterSocialHostCalls();
    RegisterAdsHostCalls();
    RegisterGraphicsHostCalls();
    RegisterAnimationHostCalls();
    RegisterDebugDrawHostCalls();

    RegisterRenderingHostCalls();

    RegisterSkinningHostCalls();
    RegisterImmediateHostCalls();
    RegisterTextHostCalls();
    RegisterGUIStyleHostCalls();
    RegisterPhysicsHostCalls();
    RegisterPhysics2DHostCalls();
    RegisterAudioHostCalls();
}
