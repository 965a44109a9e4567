/*
 * Takes the player from static start-up to its final clean-up and hands these stages to the shell
 * as a table of function pointers. The expected order is static initialisation, engine without
 * graphics, engine graphics, first level, then clean-up and static destruction. The initialisation
 * stages that can fail answer false after printing the reason. File-level flags keep static and
 * graphics initialisation from running twice, and clean-up resets them.
 */
#include "Runtime/Player/Player.h"

#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Files/File.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/ScriptRuntimeStart.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Platform/Displays.h"
#include "Runtime/ShellCalls/ShellEngineCalls.h"
#include "Runtime/Platform/ShellServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModuleCalls.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Prismal/GrabPasses.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Runtime/Web/HardwareStatistics.h"

using namespace Nerra;

namespace
{
    // True between PlayerStaticInitialize and PlayerStaticDestroy; both test it, so a repeated
    // call of either does nothing.
    bool s_StaticInitialized = false;
    bool s_EngineGraphicsInitialized = false;
    // Kept here because it can be set before a time manager exists; PlayerLoadFirstLevel applies
    // it, and 0 means none.
    int s_CaptureFramerate = 0;
    // The hardware report's request, kept until clean-up.
    WWW* s_HardwareReport = nullptr;

    InputManager* GetInputManagerFromContext()
    {
        return static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
    }

    // The scripts' display list: one native pointer per available screen.
    void RecreateScriptDisplayList(void* const* screens, int count)
    {
        if (!IsMonoManagerAvailable())
            return;
        ScriptingMethod* method = GetMonoManager().GetCommonClasses().displayRecreateDisplayList;
        if (method == nullptr)
            return;
        MonoArray* array = CreateScriptingArray(mono_get_intptr_class(), count);
        // The elements are pointer-sized, so each native screen pointer is stored as it is,
        // without a wrapper object.
        for (int i = 0; i < count; ++i)
            GetScriptingArrayElement<void*>(array, i) = screens[i];
        ScriptingInvocation invocation(method);
        invocation.AddArray(array);
        invocation.Invoke();
    }

    // Destroys the loaded game objects that are not persistent. With honourKeepMark set, marked
    // ones survive; DestroyWorld runs it both ways, so the marked ones go last.
    void DestroyGameObjects(bool honourKeepMark)
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjects(ClassID::GameObject, &ids, false);
        for (int id : ids)
        {
            // The ids are gathered first and looked up again here, because destroying one object
            // may already have removed a later one from the list.
            Object* object = Object::FindLoadedObject(id);
            if (object == nullptr || object->IsPersistent())
                continue;
            if (honourKeepMark && HasKeepMark(*object))
                continue;
            DestroyObjectChecked(object);
        }
    }

    // Deletes every live object that the filter selects.
    template<class Filter>
    void DeleteObjects(Filter filter)
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjects(ClassID::Object, &ids, false);
        for (int id : ids)
        {
            // Looked up by id for the same reason as above: a deletion earlier in the loop may
            // have taken this object along.
            Object* object = Object::FindLoadedObject(id);
            if (object != nullptr && filter(*object))
                DeleteObject(object);
        }
    }

    bool ShellInitMono(const std::string& managedFolder)
    {
        // Parameterless message methods are called through their compiled entries.
        SetScriptingDirectCallsEnabled(true);
        return InitializeScriptRuntime({ managedFolder }, managedFolder);
    }

    // Answers false while there is no input manager, so the shell can ask before the engine is up.
    bool QuitRequested()
    {
        InputManager* input = GetInputManagerFromContext();
        return input != nullptr && input->GetShouldQuit();
    }

    void SyncPreferences()
    {
        PlayerPrefs::Save();
    }
}

void PlayerStaticInitialize()
{
    if (s_StaticInitialized)
        return;
    Thread::RecordMainThread();
    // Set before the callbacks run, so a nested call returns at once instead of running them
    // again.
    s_StaticInitialized = true;
    GetMemoryManager().ThreadInitialize();
    // Links the object model's run-time tables, which register their own init callback.
    static void (*volatile linkObjectModel)() = &InitializeObjectModelRuntime;
    (void)linkObjectModel;
    RunRuntimeInitCallbacks();
    // Covers a process exit without an explicit shutdown; if PlayerStaticDestroy has already run,
    // the flag turns this call into a no-op.
    std::atexit(&PlayerStaticDestroy);
}

bool IsPlayerStaticInitialized()
{
    return s_StaticInitialized;
}

void PlayerStaticDestroy()
{
    if (!s_StaticInitialized)
        return;
    s_StaticInitialized = false;
    // The callbacks run while the memory manager still serves this thread; its thread clean-up
    // comes last.
    RunRuntimeCleanupCallbacks();
    ClearBaseFolder();
    GetMemoryManager().EndOfFrame(true);
    GetMemoryManager().ThreadCleanup();
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath)
{
    // Tested before anything is set up, so a wrong data folder fails without leaving changed
    // engine state behind.
    if (!IsFileCreated(AppendPathName(dataFolder, kPlayerDataFileName)))
    {
        PrintConsole("No mainData file was found, quitting player!\n");
        return false;
    }
    if (GetPersistentManagerPtr() == nullptr)
        InitPathNamePersistentManager();
    // The settings load below passes only the bare data file name, so the base folder has to be in
    // place first.
    SetBaseFolder(dataFolder);
    InitializeResourceFilePaths(bundlePath);
    if (!InitializeEngine())
    {
        PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // Answers an error text, and an empty one means success; PlayerLoadGlobalManagers reports the
    // same way.
    const std::string error = PreloadSettingsManagers(kPlayerDataFileName);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

void InitializeResourceFilePaths(const std::string& bundlePath)
{
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap("library/nerra default resources", AppendPathName(bundlePath, "Data/nerra default resources"));
    const std::string extra = "Resources/nerra_builtin_extra";
    // The remap key is the lower-case form, "resources/nerra_builtin_extra", while the target
    // keeps its capital R, which matters on a case-sensitive file system.
    std::string lowered = extra;
    for (char& c : lowered)
    {
        // Only ASCII letters change, so the key does not depend on the locale.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    manager.SetPathRemap(lowered, extra);
}

// Sets up the parts that need no graphics device: classes, audio module, messages, managers and
// GUI. Classes are registered before their init callbacks run, and InitializeEngineGraphics later
// runs the matching post-init callbacks.
bool InitializeEngine()
{
    Thread::RecordMainThread();
    RegisterAllClasses();
    InitializeAudioModule();
    InstallEngineModuleCalls();
    InitializeMessageRegistry();
    InitializeManagerContextClassIDs();
    if (GetScreenManagerPtr() == nullptr)
        CreateScreenManager();
    InitGUIManager();
    {
        // A super-size screenshot repaints the GUI between its tiles.
        ScreenshotCalls calls = GetScreenshotCalls();
        // Only this entry of the fetched table changes, so the other screenshot calls survive the
        // write-back. The GUI manager is looked up at each repaint, so none is needed when it is
        // missing.
        calls.repaintGUI = [] {
            if (GUIManager* gui = GetGUIManagerPtr())
                gui->Repaint();
        };
        SetScreenshotCalls(calls);
    }
    CallInitClassCallbacks();
    CreateTempRenderTexturePool();
    return true;
}

bool PlayerInitEngineGraphics()
{
    // An empty text means the GPU is supported; otherwise it holds the reason that is printed.
    const std::string unsupported = Nerra::CheckGpuSupported(Nerra::GetGraphicsCaps());
    if (!unsupported.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    if (!InitializeEngineGraphics())
    {
        PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // The request is held in the file-level pointer until PlayerCleanup releases it.
    ReportHardwareStatistics(s_HardwareReport);
    const std::string error = PlayerLoadGlobalManagers(kPlayerDataFileName);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    GUIStyle::SetDefaultFont(nullptr);
    return true;
}

bool InitializeEngineGraphics()
{
    // A repeated call succeeds without doing the work again, until CleanupEngine clears the flag.
    if (s_EngineGraphicsInitialized)
        return true;
    PrintConsole("Initialize engine version: %s\n", kEngineVersionLine);
    CreateJobScheduler();
    CallPostInitClassCallbacks();
    BuildMessageTables();
    RegisterBuiltinResources(GetBuiltinResources());
    Prismal::InitializeGlobals();
    Shader::InitializeShaders();
    // Set before the listeners are told, so one that calls back into this function gets true
    // instead of a second initialisation.
    s_EngineGraphicsInitialized = true;
    GetGlobalCallbacks().initializedEngineGraphics.Invoke();
    return true;
}

bool LoadLevelFilesNow(const std::string& levelPath, const std::string& sharedAssetsPath, int levelIndex, int mode)
{
    PersistentManager& manager = GetPersistentManager();
    // A missing level file fails before anything is loaded, whereas a missing shared-assets file
    // is just skipped.
    if (!IsFileCreated(levelPath))
        return false;
    if (!sharedAssetsPath.empty() && IsFileCreated(sharedAssetsPath))
        manager.LoadFileCompletelyThreaded(sharedAssetsPath, nullptr, nullptr, -1, false, nullptr);
    // Loaded after the shared assets, so those are already present when the level is read.
    manager.LoadFileCompletelyThreaded(levelPath, nullptr, nullptr, -1, false, nullptr);
    // Collects the loaded objects that still have to be awakened; the completion step takes them
    // together with the load mode and level index.
    AwakeQueue queue(kMemTempAlloc);
    manager.ExtractAwakeQueue(queue);
    CompleteLevelLoadByMode(mode, levelPath, levelIndex, queue);
    return true;
}

void PlayerLoadFirstLevel()
{
    ResetLevelState(0);
    {
        // Nothing has been loaded at this point, so the manager context is rebuilt with an empty
        // queue before the level load is started.
        AwakeQueue empty(kMemTempAlloc);
        RebuildManagerContextAfterLoad(empty);
    }
    PreloadLevelOperation* operation =
        CreatePreloadLevelOperation(kPlayerDataFileName, kFirstLevelSharedAssetsName, 0, kLevelLoadFirst, true);
    // Blocks until the queued operations are finished; the reference to this one is held across
    // the wait and released only afterwards.
    GetPreloadManager().WaitForAllOperations();
    if (operation)
        operation->Release();
    if (TimeManager* time = GetTimeManagerPtr())
    {
        // Reset after the blocking load, and before the capture rate is applied, so the rate is
        // set on the fresh time state.
        time->ResetTime();
        if (s_CaptureFramerate > 0)
            time->SetCaptureFramerate(s_CaptureFramerate);
    }
}

void SetPlayerCaptureFramerate(int rate)
{
    // Negative rates become 0, so -5 and 0 both mean no capture rate. The value is only stored
    // here; PlayerLoadFirstLevel hands it to the time manager.
    s_CaptureFramerate = rate > 0 ? rate : 0;
}

bool NotifyPlayerQuit(bool forced)
{
    // Without player settings there is nothing to ask or shut down here, so the quit is accepted
    // at once.
    if (GetManagerFromContext(ManagerContext::kPlayerSettings) == nullptr)
        return true;
    InputManager* input = GetInputManagerFromContext();
    // Set before the message goes out, so that a handler can refuse the quit by clearing it again.
    if (input)
        input->SetShouldQuit(true);
    SendMessageToAllActiveGameObjects(Messages::kOnApplicationQuit, 0, 0);
    // If a handler cleared the flag and forced is false, the answer is false and nothing below is
    // shut down. A forced quit still sends the message but ignores the refusal.
    if (!forced && input && !input->GetShouldQuit())
        return false;
    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    ShutdownNetworkManagers();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->ApplyPointerLock(true);
        screen->SetWantsPointerLock(false);
        screen->SetShowPointerImmediate(false);
        screen->SetShowPointer(false);
    }
    StopPreloadManager();
    return true;
}

bool PlayerCleanup(bool cleanupRuntime, bool forced)
{
    // The pause state is 2 while the scripts are asked; a refused quit puts it back to 0 and
    // leaves everything else running.
    SetPlayerPause(2);
    if (!NotifyPlayerQuit(forced))
    {
        SetPlayerPause(0);
        return false;
    }
    ReleasePreloadManager();
    PlayerPrefs::Save();
    ShutdownTouchInput();
    if (cleanupRuntime)
    {
        // The engine goes before the script runtime, so objects are deleted while that runtime
        // still exists.
        CleanupEngine();
        CleanupMonoRuntime();
    }
    // Comes after CleanupEngine because DestroyWorld still uses the persistent manager to detach
    // the managers.
    CleanupPersistentManager();
    ReleaseHardwareStatisticsRequest(s_HardwareReport);
    return true;
}

void CleanupEngine()
{
    // Waits for outstanding rendering before the resources it may use are released; without a
    // device there is nothing to wait for.
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    // A screenshot still being written needs the engine's allocators.
    WaitForScreenshotWriter();
    // The textures are handed back first, since the pool that owns them is destroyed two steps
    // later.
    ReleaseAllTempRenderTextures();
    Prismal::ForgetGrabTextures();
    DestroyTempRenderTexturePool();
    // The cached text meshes go before the world deletes every object.
    TextMeshGenerator::Flush();
    // Deletes the objects before the class clean-up callbacks below take down what their classes
    // set up.
    DestroyWorld();
    CleanupGUIManager();
    CleanupMessageRegistry();
    Nerra::Material::ReleaseAllProperties();
    CallClassCleanupCallbacks();
    // Frees the shared error runtime shader, then the shader system's globals.
    Shader::CleanupErrorShader();
    CleanupBuiltinTextures();
    DestroyJobScheduler();
    if (GetScreenManagerPtr() != nullptr)
        ReleaseScreenManager();
    ClearLogListeners();
    // Lets a later InitializeEngineGraphics do its full work again.
    s_EngineGraphicsInitialized = false;
}

// Empties the world in stages: game objects, other objects, the managers in their slots, then
// whatever remains. Managers go late, so objects being destroyed can still reach them.
void DestroyWorld()
{
    DestroyGameObjects(true);
    DestroyGameObjects(false);
    // Held across all the deletions below, and released only when the last pass is done.
    LockObjectMutex();
    const auto isManager = [](Object& object) { return object.IsDerivedFromClassID(ClassID::GameManager); };
    // Unmarked objects go first and marked ones in the next pass; both passes spare the managers.
    DeleteObjects([&](Object& object) { return !isManager(object) && !HasKeepMark(object); });
    DeleteObjects([&](Object& object) { return !isManager(object); });
    // Runs from the highest slot down to 1: a table of four slots would be visited as 3, 2, 1.
    // Slot 0 is left out, so an object there falls to the final pass.
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        GameManager* manager = GetManagerFromContext(slot);
        if (manager == nullptr)
            continue;
        // The manager's tie to its file is cut before deletion; the persistent manager is looked
        // up each time because it may be absent.
        if (PersistentManager* persistent = GetPersistentManagerPtr())
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), PersistentManager::kDontDestroyFromFile);
        DeleteObject(manager);
        // Cleared at once, so a later lookup of this slot finds null and not a deleted manager.
        SetManagerInContext(slot, nullptr);
    }
    // Takes what the earlier passes spared, such as managers that sit in no slot.
    DeleteObjects([](Object&) { return true; });
    UnlockObjectMutex();
}

void ShellDeliverDeferredScriptEvents()
{
    // The take stands first in the condition and clears the event even when no script manager is
    // there to receive it.
    if (ShellTakeDisplaysUpdated() && IsMonoManagerAvailable())
    {
        if (ScriptingMethod* method = GetMonoManager().GetCommonClasses().displayFireDisplaysUpdated)
        {
            ScriptingInvocation invocation(method);
            invocation.Invoke();
        }
    }
    // Tested separately from the display event, so advertisement events are delivered whether or
    // not the display list changed.
    if (const auto deliver = GetShellServiceCalls().deliverDeferredAdEvents)
        deliver();
}

// Calls a static engine script method by name. A missing script manager or method is passed over
// silently, so callers get no sign that nothing ran.
void InvokeEngineStaticMethod(const char* className, const char* methodName)
{
    if (!IsMonoManagerAvailable())
        return;
    MonoMethod* method = FindEngineStaticMethod(className, methodName);
    if (method == nullptr)
        return;
    // The lookup yields the runtime's own method handle, while an invocation needs the registry's
    // scripting method for it.
    ScriptingMethod* scripting = GetScriptingManager().GetScriptingMethodRegistry().GetMethod(method);
    ScriptingInvocation invocation(scripting);
    invocation.Invoke();
}

void InstallPlayerShellCalls()
{
    // Filled locally and installed by one call at the end, so the shell is never handed a
    // half-filled table.
    ShellEngineCalls calls;
    calls.initMonoRuntime = &ShellInitMono;
    calls.initEngineNoGraphics = &PlayerInitEngineNoGraphics;
    calls.initEngineGraphics = &PlayerInitEngineGraphics;
    calls.loadFirstLevel = &PlayerLoadFirstLevel;
    calls.playerLoop = &PlayerLoop;
    calls.setPause = &SetPlayerPauseState;
    calls.setFocus = &SendApplicationFocus;
    calls.cleanup = &PlayerCleanup;
    calls.staticDestroy = &PlayerStaticDestroy;
    calls.quitRequested = &QuitRequested;
    calls.syncPreferences = &SyncPreferences;
    calls.recreateDisplayList = &RecreateScriptDisplayList;
    SetShellEngineCalls(calls);
}
