/*
 * Resolves level names to files and finishes a load once the level's objects sit in an AwakeQueue.
 * CompleteLevelLoadByMode chooses a single, additive or first load; each registers the queue's
 * objects, detaches them from the level file, closes its stream and only then awakens them. A
 * single load first destroys the previous level, sparing what the don't-destroy list reaches, and
 * afterwards frees unused assets. LevelState carries that list, the current level and a pending
 * streamed name between calls. The UTF-8 to UTF-16 conversion at the end is independent of
 * loading.
 */
#include "Runtime/Misc/LevelLoading.h"

#include <set>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/EngineModuleCalls.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    LevelState* s_LevelState = nullptr;

    void CloseLevelStream(const std::string& path)
    {
        PersistentManager* manager = GetPersistentManagerPtr();
        if (manager == nullptr || path.empty())
            return;
        manager->Lock();
        // Memory streams stay open: CanStreamedLevelBeLoaded recognises a streamed level by its
        // stream, so closing it would prevent a second load.
        if (!manager->IsMemoryStream(path))
            manager->UnloadStream(path);
        manager->Unlock();
    }

    // The objects read from the level file belong to the level from now on, not to the file: they become
    // unpersistent (the file keeps them), so that game objects count as active and a later load of the
    // same level makes new objects. Global managers stay with their file.
    void ReleaseLevelObjectsFromFile(AwakeQueue& queue, const std::string& levelPath)
    {
        PersistentManager* manager = GetPersistentManagerPtr();
        if (manager == nullptr || levelPath.empty())
            return;
        manager->Lock();
        // The file index separates the level's own objects from queued objects of other files,
        // which stay persistent. Ids are gathered first and changed after the walk over the
        // queues.
        const int fileIndex = manager->InsertPathName(levelPath, false);
        std::vector<int> released;
        for (int q = 0; q < AwakeQueue::kQueueCount; ++q)
        {
            for (const AwakeQueue::Item& item : queue.GetQueue(q))
            {
                SerializedObjectIdentifier identifier;
                if (item.object == nullptr || item.object->IsDerivedFromClassID(ClassID::GlobalGameManager))
                    continue;
                if (manager->InstanceIDToSerializedObjectIdentifier(item.instanceID, identifier) &&
                    identifier.fileIndex == fileIndex)
                    released.push_back(item.instanceID);
            }
        }
        for (int id : released)
            manager->MakeObjectUnpersistent(id, PersistentManager::kDontDestroyFromFile);
        manager->Unlock();
    }

    void RunPhysicsAwakeAndDelayedCalls()
    {
        if (GameManager* physics = GetManagerFromContext(ManagerContext::kPhysicsManager))
            physics->AwakeAfterLoad(0);
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->Update(DelayedCallManager::kAfterLoadingCompleted);
        if (QualitySettings* quality = GetQualitySettings())
            quality->ApplySettings(-1, false);
    }

    // After a single load the assets nothing references are unloaded and the script runtime collects its
    // garbage.
    void PostLoadReset()
    {
        UnloadUnusedAssets();
        const EngineModuleCalls& graphics = GetEngineModuleCalls();
        if (graphics.releaseRenderStateAfterLoad != nullptr)
            graphics.releaseRenderStateAfterLoad();
        if (const ScriptingHost* host = GetScriptingHost())
            host->collectGarbage();
        if (graphics.updateRenderersAfterLoad != nullptr)
            graphics.updateRenderersAfterLoad();
        // Comes last, so the delayed calls run after both the unused assets and the script garbage
        // are gone.
        RunPhysicsAwakeAndDelayedCalls();
    }

    const std::string kMainDataPath = "mainData";
}

LevelState& GetLevelState()
{
    if (s_LevelState == nullptr)
        s_LevelState = new LevelState();
    return *s_LevelState;
}

// The don't-destroy list is emptied too, so objects listed earlier lose their protection at the
// next single load.
void ResetLevelState(int index)
{
    LevelState& state = GetLevelState();
    state.dontDestroyList.clear();
    state.loadedLevelIndex = index;
    state.streamed = false;
    state.loadedLevelName.clear();
    state.pendingStreamedName.clear();
}

int GetLoadedLevelIndex()
{
    return GetLevelState().loadedLevelIndex;
}

// Ids are stored, not pointers, so an object destroyed meanwhile drops off the list at the next
// single load. Listing one twice does no harm, as the kept objects are gathered in a set.
void DontDestroyOnLoad(Object* object)
{
    GetLevelState().dontDestroyList.push_back(object ? object->GetInstanceID() : 0);
}

bool CanStreamedLevelBeLoaded(const std::string& levelName)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsMemoryStream(FormatString("BuildPlayer-%s", levelName.c_str()));
}

std::string GetLoadedLevelName()
{
    const LevelState& state = GetLevelState();
    // An index of 0 or above names a level of the build settings; a streamed level has a negative
    // one.
    if (state.loadedLevelIndex >= 0)
    {
        BuildSettings* settings = GetBuildSettings();
        return settings ? settings->GetLevelName(state.loadedLevelIndex) : std::string();
    }
    return state.streamed ? state.loadedLevelName : std::string();
}

// Without an index, a streamed level wins over a build-settings level of the same name. It leaves
// outIndex at -1, and that negative index later tells CompleteLevelLoad that the level is
// streamed. On failure both paths are empty and outIndex is -1.
bool GetLevelPathName(const std::string& levelName, int levelIndex, std::string& levelPath, std::string& assetsPath,
    int& outIndex)
{
    levelPath.clear();
    assetsPath.clear();
    outIndex = -1;
    if (levelIndex == -1 && CanStreamedLevelBeLoaded(levelName))
    {
        levelPath = FormatString("BuildPlayer-%s", levelName.c_str());
        assetsPath = FormatString("BuildPlayer-%s.sharedAssets", levelName.c_str());
        // Parked here because CompleteLevelLoad receives only the path and index, not the plain
        // name.
        GetLevelState().pendingStreamedName = levelName;
        return true;
    }
    BuildSettings* settings = GetBuildSettings();
    int index = levelIndex;
    if (index == -1 && settings != nullptr)
        index = settings->GetLevelIndexByName(levelName);
    const std::string path = settings ? settings->GetLevelPathName(index) : std::string();
    // Also catches a level that is listed but whose file is absent; both cases give the same
    // message.
    if (path.empty() || !IsFileCreated(path))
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

// Only a single load uses levelIndex; the other modes leave the level state alone. With an unknown
// mode the queue is not awakened.
void CompleteLevelLoadByMode(int mode, const std::string& levelPath, int levelIndex, AwakeQueue& queue)
{
    switch (mode)
    {
        case kLevelLoadSingle:
            CompleteLevelLoad(GetLevelState(), levelPath, levelIndex, queue);
            break;
        case kLevelLoadAdditive:
        case kLevelLoadAdditiveAsync:
            CompleteAdditiveLevelLoad(levelPath, queue);
            break;
        case kLevelLoadFirst:
            CompleteFirstLevelLoad(queue);
            break;
        default:
            break;
    }
}

// Relies on keep marks set beforehand by CompleteLevelLoad; without them, objects on the
// don't-destroy list would go too.
void UnloadPreviousLevel()
{
    const double start = GetTimeSinceStartup();
    if (GetEngineModuleCalls().flushTextMeshes != nullptr)
        GetEngineModuleCalls().flushTextMeshes();
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID::GameObject, &ids, false);
    std::vector<int> doomed;
    for (int id : ids)
    {
        Object* object = Object::FindLoadedObject(id);
        if (object != nullptr && !HasKeepMark(*object) && !object->IsPersistent())
            doomed.push_back(id);
    }
    // Each id is looked up again before use, because destroying one object can take others with
    // it.
    for (int id : doomed)
    {
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(Object::FindLoadedObject(id));
        Transform* transform = gameObject ? gameObject->GetTransformPtr() : nullptr;
        // Hierarchies go from the top: for A with child B, this pass destroys A only. A game
        // object without a transform counts as a root.
        if (gameObject != nullptr && (transform == nullptr || transform->GetParent() == nullptr))
            DestroyObjectChecked(gameObject);
    }
    for (int id : doomed)
    {
        // Picks up what the first pass left, such as a game object whose parent is kept.
        if (Object* object = Object::FindLoadedObject(id))
            DestroyObjectChecked(object);
    }
    DestroyLevelManagers();
    GetGlobalCallbacks().didUnloadLevel.Invoke();
    PrintConsole("UnloadTime: %f ms\n", (GetTimeSinceStartup() - start) * 1000.0);
}

void CompleteLevelLoad(LevelState& state, const std::string& levelPath, int levelIndex, AwakeQueue& queue)
{
    if (GetEngineModuleCalls().hideOnScreenKeyboard != nullptr)
        GetEngineModuleCalls().hideOnScreenKeyboard();
    std::set<int32_t> kept;
    for (size_t i = 0; i < state.dontDestroyList.size();)
    {
        Object* object = InstanceIDToObject(state.dontDestroyList[i]);
        if (object == nullptr)
        {
            // The last id fills the gap and i does not advance: [7, 9, 12] without 7 becomes [12,
            // 9], and 12 is tried next.
            state.dontDestroyList[i] = state.dontDestroyList.back();
            state.dontDestroyList.pop_back();
            continue;
        }
        // What a listed object refers to is kept along with it, so it does not survive with parts
        // missing.
        CollectStrongReferences(*object, kept);
        ++i;
    }
    std::vector<int> marked;
    for (int32_t id : kept)
    {
        Object* object = Object::FindLoadedObject(id);
        // Only marks set here are recorded, so an object that already had one still has it after
        // the load.
        if (object != nullptr && !HasKeepMark(*object))
        {
            SetKeepMark(*object, true);
            marked.push_back(id);
        }
    }

    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    UnloadPreviousLevel();

    // The marks serve this one unload; the next load works them out again from the list.
    for (int id : marked)
    {
        if (Object* object = Object::FindLoadedObject(id))
            SetKeepMark(*object, false);
    }

    // The state changes before AwakeAll, so code run by waking objects already reads the new
    // level's index and name.
    state.loadedLevelIndex = levelIndex;
    state.streamed = false;
    if (levelIndex < 0)
    {
        state.streamed = true;
        state.loadedLevelName = state.pendingStreamedName;
        state.pendingStreamedName.clear();
    }

    queue.RegisterInIDMap();
    queue.CheckConsistencyAll();
    ReleaseLevelObjectsFromFile(queue, levelPath);
    // The queue's managers take their places before AwakeAll, so that waking objects find them
    // rather than the destroyed ones.
    RebuildManagerContextAfterLoad(queue);
    CloseLevelStream(levelPath);
    queue.AwakeAll(3);
    PostLoadReset();

    // Handlers run after unused assets are freed and get a negative number for a streamed level.
    // The time manager is told last, once handlers and callbacks are done.
    SendMessageToAllActiveGameObjects(Messages::kOnLevelWasLoaded, MessageIdentifier::kIntParameter, levelIndex);
    GetGlobalCallbacks().didLoadLevel.Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}

// Nothing is destroyed here, the level state and manager context stay as they are, and neither the
// unused-asset pass nor the kOnLevelWasLoaded message follows.
void CompleteAdditiveLevelLoad(const std::string& levelPath, AwakeQueue& queue)
{
    queue.RegisterInIDMap();
    queue.CheckConsistencyAll();
    ReleaseLevelObjectsFromFile(queue, levelPath);
    CloseLevelStream(levelPath);
    queue.AwakeAll(3);
    // The lightmaps of an additively loaded level join those of the level already there.
    if (GetEngineModuleCalls().appendLoadedLightmaps != nullptr)
        GetEngineModuleCalls().appendLoadedLightmaps(queue);
}

// Replaces the level managers but destroys no game objects and leaves the level state alone. The
// old managers go before the queue is registered, so the two sets do not mix.
void CompleteFirstLevelLoad(AwakeQueue& queue)
{
    DestroyLevelManagers();
    queue.RegisterInIDMap();
    queue.CheckConsistencyAll();
    ReleaseLevelObjectsFromFile(queue, kMainDataPath);
    RebuildManagerContextAfterLoad(queue);
    CloseLevelStream(kMainDataPath);
    queue.AwakeAll(3);
    RunPhysicsAwakeAndDelayedCalls();
}

namespace
{
    // Indexed by a sequence's lead byte; the conversion reads from it how many more bytes belong
    // to the sequence.
    const uint8_t kTrailingBytes[256] = {
        0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
        0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
        0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
        0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
        0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
        0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
        1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1, 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
        2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2, 3,3,3,3,3,3,3,3,4,4,4,4,5,5,5,5,
    };
    // The marker bits of lead and trail bytes, summed for each count of trail bytes so that one
    // subtraction removes them. For one trail byte: (0xC0 << 6) + 0x80 = 0x3080.
    const uint32_t kOffsets[6] = { 0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u };

    // Lead and trail bytes of one sequence of length bytes; overlong forms and surrogates are refused.
    bool IsLegalUTF8(const uint8_t* source, int length)
    {
        // Starts past the end and steps back, so the cases fall through from the last byte to the
        // lead. Lengths 5 and 6 reach the default and are refused.
        const uint8_t* at = source + length;
        uint8_t a;
        switch (length)
        {
            default:
                return false;
            case 4:
                if ((a = *--at) < 0x80 || a > 0xBF)
                    return false;
                [[fallthrough]];
            case 3:
                if ((a = *--at) < 0x80 || a > 0xBF)
                    return false;
                [[fallthrough]];
            case 2:
                if ((a = *--at) > 0xBF)
                    return false;
                switch (*source)
                {
                    // After 0xE0, a second byte below 0xA0 would encode a value under 0x800, which
                    // fits in two bytes.
                    case 0xE0: if (a < 0xA0) return false; break;
                    case 0xED: if (a > 0x9F) return false; break;
                    case 0xF0: if (a < 0x90) return false; break;
                    case 0xF4: if (a > 0x8F) return false; break;
                    default: if (a < 0x80) return false;
                }
                [[fallthrough]];
            case 1:
                // 0xC0 and 0xC1 could only begin overlong forms, such as C1 81 for 0x41.
                if (*source >= 0x80 && *source < 0xC2)
                    return false;
        }
        return *source <= 0xF4;
    }
}

// An illegal sequence fails the whole text with length 0, though target may already hold units. A
// sequence cut off at the end, or a full target, stops with true and the length so far, so true
// does not mean all text was converted. Lengths of target count 16-bit units.
bool ConvertUTF8toUTF16(const char* text, size_t length, uint16_t* target, size_t targetCapacity,
    size_t& convertedLength)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = source + length;
    size_t written = 0;
    convertedLength = 0;
    while (source < end)
    {
        // A byte that can never lead a sequence is illegal even where the text ends.
        if ((*source >= 0x80 && *source < 0xC2) || *source > 0xF4)
        {
            convertedLength = 0;
            return false;
        }
        const int extra = kTrailingBytes[*source];
        // Keeps the reads inside the text: a lead byte with extra 2 and only 2 bytes left, itself
        // included, stops here.
        if (extra >= end - source)
            break;
        if (!IsLegalUTF8(source, extra + 1))
        {
            convertedLength = 0;
            return false;
        }
        uint32_t ch = 0;
        for (int i = 0; i <= extra; ++i)
        {
            // Whole bytes are summed, markers included: C3 A9 gives (0xC3 << 6) + 0xA9 = 0x3169,
            // and less 0x3080 that is 0xE9.
            ch += *source++;
            if (i < extra)
                ch <<= 6;
        }
        ch -= kOffsets[extra];
        if (written >= targetCapacity)
            break;
        if (ch <= 0xFFFF)
            target[written++] = (ch >= 0xD800 && ch <= 0xDFFF) ? uint16_t(0xFFFD) : uint16_t(ch);
        else if (ch > 0x10FFFF)
            target[written++] = 0xFFFD;
        else
        {
            // A pair needs two free units; with one left the conversion stops instead of writing
            // half a pair.
            if (written + 1 >= targetCapacity)
                break;
            // 0x1F600 becomes 0xF600; its upper bits 0x3D give 0xD83D and its lower ten bits 0x200
            // give 0xDE00.
            ch -= 0x10000;
            target[written++] = uint16_t((ch >> 10) + 0xD800);
            target[written++] = uint16_t((ch & 0x3FF) + 0xDC00);
        }
    }
    convertedLength = written;
    return true;
}

void ConvertUTF8StringToUTF16Array(const std::string& text, dynamic_array<uint16_t>& out)
{
    // One unit per byte is enough room: sequences of one to three bytes give one unit and four
    // bytes give two. The second resize cuts the rest, and illegal text leaves out empty.
    out.resize_uninitialized(text.size());
    size_t converted = 0;
    ConvertUTF8toUTF16(text.data(), text.size(), out.data(), out.size(), converted);
    out.resize_uninitialized(converted);
}
