#pragma once
// The meeting point between procedural materials on the main thread and a generator that links
// packages and renders their outputs elsewhere. Materials leave linking requests, generation requests
// and input changes here; a generator leaves finished images; the main thread integrates them.
// This player creates no system: GetSubstanceSystem answers null and callers skip.

#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <list>
#include <map>
#include <string>
#include <vector>

struct SubstanceContext;
struct LoadProgress;

// One material's pending work: input changes to apply before generating and the images generated.
struct SubstanceRequest
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> inputChanges;
    std::map<ProceduralTexture*, SubstanceImage> results;

    // Frees every result's pixels.
    void FreeImages();
};

class SubstanceSystem
{
public:
    static constexpr int kMaxIntegratedPerCall = 41;

    explicit SubstanceSystem(SubstanceContext* context);
    ~SubstanceSystem();

    SubstanceContext* GetContext() const { return m_Context; }
    int GetBatchNumber() const { return m_BatchNumber.load(std::memory_order_relaxed); }
    void IncrementBatchNumber() { m_BatchNumber.fetch_add(1, std::memory_order_relaxed); }

    void Integrate(bool force);
    bool IsIdle() const;
    bool IsBatchDone();
    // Integrates (on the main thread only) until the current batch is done; progress grows by the
    // materials to link and reports each one linked.
    void WaitForBatch(LoadProgress* progress);
    void QueueInputChange(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value);
    void QueueGeneration(ProceduralMaterial* material);
    void QueueForLinking(ProceduralMaterial* material);
    void AddAnimated(ProceduralMaterial* material);
    void RemoveMaterial(ProceduralMaterial* material);
    void RemoveTextureMaterial(ProceduralTexture* texture);

    // The generator's side: the queues and their mutexes, taken as the locking rules say.
    Mutex m_ParkedMutex;
    Mutex m_RequestMutex;
    Mutex m_ResultMutex;
    Mutex m_LinkingMutex;
    Mutex m_ProgressMutex;
    Mutex m_SecondMaterialMutex;
    Mutex m_AnimationMutex;
    Mutex m_RemovalMutex;
    std::list<SubstanceRequest*> m_Parked;
    std::list<SubstanceRequest*> m_Requests;
    std::list<SubstanceRequest*> m_Results;
    std::vector<ProceduralMaterial*> m_ToLink;
    SubstanceRequest* m_InProgress = nullptr;
    ProceduralMaterial* m_SecondMaterial = nullptr;
    std::vector<ProceduralMaterial*> m_Animated;
    std::atomic<int> m_WakeUpFlag{0};
    Semaphore m_WakeUp;

private:
    void WakeGenerator();

    SubstanceContext* m_Context;
    std::atomic<int> m_BatchNumber{0};
    std::atomic<bool> m_Waiting{false};
};

SubstanceSystem* GetSubstanceSystem();
// Installs the process-wide system (null removes it); the caller owns it.
void SetSubstanceSystem(SubstanceSystem* system);
