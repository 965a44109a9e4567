#pragma once
// Loads a level in the background: the shared assets' preload list, the shared assets and the level's
// objects on the loading thread, then the scene change on the main thread.

#include <atomic>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/BaseClasses/AwakeQueue.h"

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    enum LoadMode
    {
        kLoadLevel = 0,          // replaces the current scene
        kLoadLevelAdditive = 1,  // adds to the current scene
        kLoadMainData = 2,       // the start-up load of the first level
    };

    PreloadLevelOperation(const std::string& levelPath, const std::string& assetsPath, int levelIndex, int mode,
        bool mustCompleteNextFrame);

    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() override { return m_Progress.load(std::memory_order_relaxed); }
    int GetPriority() override { return m_Priority; }
    void SetPriority(int priority) override { m_Priority = priority; }
    bool GetActivationAllowed() override { return m_AllowActivation; }
    void SetActivationAllowed(bool allow) override { m_AllowActivation = allow; }

    void Perform() override;
    bool IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    int GetLevelIndex() const { return m_LevelIndex; }
    int GetLoadMode() const { return m_LoadMode; }
    const std::string& GetLevelPath() const { return m_LevelPath; }
    const std::string& GetAssetsPath() const { return m_AssetsPath; }
    // The assets the shared-assets file listed for preloading.
    const dynamic_array<int>& GetPreloadList() const { return m_PreloadList; }

protected:
    ~PreloadLevelOperation() override {}

private:
    // The objects of the level file to read: everything but global managers, and for an additive load
    // no level manager except the lightmap settings. Called with the persistent manager's lock held.
    void BuildLoadList(dynamic_array<int32_t>& localIdentifiers);

    int m_Priority;
    std::atomic<bool> m_Done;
    std::atomic<float> m_Progress;
    bool m_AllowActivation;
    dynamic_array<int> m_PreloadList;
    int m_LevelIndex;
    std::string m_LevelPath;
    std::string m_AssetsPath;
    int m_LoadMode;
    bool m_MustCompleteNextFrame;
    // Filled on the loading thread: not the per-thread temporary label.
    AwakeQueue m_AwakeQueue;
};

// Creates the operation and queues it on the preload manager; the caller owns the first reference.
PreloadLevelOperation* CreatePreloadLevelOperation(const std::string& levelPath, const std::string& assetsPath,
    int levelIndex, int mode, bool mustCompleteNextFrame);
