#include "Runtime/Misc/PreloadLevelOperation.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/TextureManagerCalls.h"
#include "Runtime/Serialize/PersistentManager.h"

PreloadLevelOperation::PreloadLevelOperation(const std::string& levelPath, const std::string& assetsPath,
    int levelIndex, int mode, bool mustCompleteNextFrame)
    : m_Priority(0)
    , m_Done(false)
    , m_Progress(0.0f)
    , m_AllowActivation(true)
    , m_PreloadList(kMemSerialization)
    , m_LevelIndex(levelIndex)
    , m_LevelPath(levelPath)
    , m_AssetsPath(assetsPath)
    , m_LoadMode(mode)
    , m_MustCompleteNextFrame(mustCompleteNextFrame)
    , m_AwakeQueue(kMemSerialization)
{
}

void PreloadLevelOperation::BuildLoadList(dynamic_array<int32_t>& localIdentifiers)
{
    PersistentManager& persistent = GetPersistentManager();
    const int fileIndex = persistent.InsertPathName(m_LevelPath, true);
    if (fileIndex == -1)
        return;
    AssetFileReader* reader = persistent.GetSerializedFile(fileIndex).stream;
    if (reader == nullptr)
        return;
    for (const auto& [local, info] : reader->GetObjectTable())
    {
        const int classID = int(info.classID);
        if (info.isDestroyed || Object::FindClassRecord(classID) == nullptr)
            continue;
        if (IsDerivedFrom(classID, ClassID::GlobalGameManager))
            continue;
        if (IsDerivedFrom(classID, ClassID::LevelGameManager) && m_LoadMode == kLoadLevelAdditive &&
            classID != ClassID::LightmapSettings)
            continue;
        localIdentifiers.push_back(local);
    }
}

void PreloadLevelOperation::Perform()
{
    PersistentManager& persistent = GetPersistentManager();
    const TextureManagerCalls& textures = GetTextureManagerCalls();
    const bool proceduralBatch =
        textures.beginProceduralTextureBatch != nullptr && textures.beginProceduralTextureBatch();

    if (!m_AssetsPath.empty())
    {
        const int preloadID = persistent.GetInstanceIDFromPathAndFileID(m_AssetsPath, 1);
        Object* object = InstanceIDToObjectThreadSafe(preloadID);
        if (object == nullptr)
            object = persistent.ReadObjectThreaded(preloadID);
        if (object != nullptr && object->IsDerivedFromClassID(ClassID::PreloadData))
        {
            const PreloadData& data = *static_cast<PreloadData*>(object);
            m_PreloadList.reserve(data.m_Assets.size());
            for (const PPtr<Object>& asset : data.m_Assets)
                m_PreloadList.push_back(asset.GetInstanceID());
        }
    }

    dynamic_array<int32_t> loadList(kMemSerialization);
    if (!m_LevelPath.empty())
    {
        persistent.Lock();
        BuildLoadList(loadList);
        persistent.Unlock();
    }

    LoadProgress progress;
    progress.output = &m_Progress;
    progress.weight = 0.9f;
    progress.total = float(m_PreloadList.size() + loadList.size());
    persistent.LoadObjectsThreaded(m_PreloadList.data(), int(m_PreloadList.size()), &progress);

    if (!m_LevelPath.empty())
    {
        if (!m_AssetsPath.empty())
            persistent.LoadFileCompletelyThreaded(m_AssetsPath, nullptr, nullptr, -1, false, &progress);
        persistent.WaitForIntegration();

        persistent.Lock();
        dynamic_array<int> instanceIDs(kMemSerialization);
        instanceIDs.resize_initialized(loadList.size());
        if (!loadList.empty())
            persistent.LoadFileCompletelyThreaded(m_LevelPath, loadList.data(), instanceIDs.data(),
                int(loadList.size()), true, &progress);
        persistent.ExtractAwakeQueue(m_AwakeQueue);
        persistent.Unlock();
        if (proceduralBatch && textures.waitForProceduralTextureBatch != nullptr)
            textures.waitForProceduralTextureBatch(&progress);

        m_Progress.store(0.9f, std::memory_order_relaxed);
    }
    else
    {
        persistent.WaitForIntegration();
        m_Progress.store(1.0f, std::memory_order_relaxed);
        m_Done.store(true, std::memory_order_seq_cst);
    }
}

bool PreloadLevelOperation::IntegrateMainThread()
{
    CompleteLevelLoadByMode(m_LoadMode, m_LevelPath, m_LevelIndex, m_AwakeQueue);
    dynamic_array<int>(kMemSerialization).swap(m_PreloadList);
    m_AwakeQueue.ClearAll();
    m_Progress.store(1.0f, std::memory_order_relaxed);
    m_Done.store(true, std::memory_order_seq_cst);
    return true;
}

PreloadLevelOperation* CreatePreloadLevelOperation(const std::string& levelPath, const std::string& assetsPath,
    int levelIndex, int mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation =
        new PreloadLevelOperation(levelPath, assetsPath, levelIndex, mode, mustCompleteNextFrame);
    GetPreloadManager().AddOperation(operation);
    return operation;
}
