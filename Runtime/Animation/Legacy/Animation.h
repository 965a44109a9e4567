#pragma once
// The legacy animation component: plays its clips by name with fades, blends, queues and layers, binds
// their curves to the properties of its hierarchy and blends the sampled values into them.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/BindingWriteGuard.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Allocator/dynamic_array.h"

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;
struct BoundLegacyCurve;

// One property of the hierarchy animated by the component's clips (see AnimationBinder).
struct BoundLegacyCurve
{
    int targetInstanceID = 0;
    // The animated value; for material properties the material index.
    void* targetPtr = nullptr;
    int kind = 0;
    // Bit k: active state k has a curve for this slot.
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;
};

// The weights by which states in list order (highest layer first) combine into one value: a layer takes
// its summed weight, the layers below share what is left, and the result adds up to 1 (0 when nothing is
// included). weights receives one entry per state; groupSums needs room for count + 1 entries.
void CalculateStateWeights(AnimationState* const* states, int count, const uint8_t* included, float* weights,
    float* groupSums);

class Animation : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::Animation;
    typedef BoundLegacyCurve BoundCurve;
    typedef std::vector<AnimationState*> AnimationStates;
    typedef dynamic_array<BoundCurve> BoundCurves;
    typedef dynamic_array<Transform*> AffectedRoots;
    typedef ListNode<Animation> UpdateNode;

    static constexpr int kMaxActiveStates = 32;

    enum DirtyMask
    {
        kRebindDirtyMask = 1,
        kResortDirtyMask = 2,
    };
    // Play modes: bit 4 stops or fades the states of every layer, not only the target's.
    enum PlayMode
    {
        kStopSameLayer = 0,
        kPlayQueued = 1,
        kStopAll = 4,
    };
    // Queue modes: 0 waits for the others to complete, anything else plays at once.
    enum QueueMode
    {
        kCompleteOthers = 0,
        kPlayNow = 2,
    };
    enum CullingType
    {
        kCullingAlwaysAnimate = 0,
        kCullingBasedOnRenderers = 1,
    };

    struct QueuedAnimation
    {
        int playMode = 0;
        int queueMode = 0;
        float fadeLength = 0.0f;
        AnimationState* state = nullptr;
    };
    typedef std::vector<QueuedAnimation> Queue;

    explicit Animation(MemoryLabel label);
    ~Animation() override;

    void AwakeAfterLoad(int awakeMode) override;
    int GetClassID() const override { return kClassID; }
    void Deactivate(Nerra::DeactivateReason reason) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Class callbacks: the clip-changed callback, the update lists and their player-loop hook, the field
    // renames of old files.
    static void InitializeClass();
    static void CleanupClass();
    static void LegacyDidModifyClip(AnimationClip* clip, ListElement& states);

    // Playing by name; a name without a state logs the not-found error.
    bool Play(const std::string& name, int mode);
    void Play(AnimationState& state, int mode);
    void CrossFade(const std::string& name, float fadeLength, int mode);
    void CrossFade(AnimationState& state, float fadeLength, int mode, bool clearQueue);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    void Blend(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    AnimationState* CreateQueuedClone(AnimationState& state);
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    bool IsPlaying();
    bool IsPlaying(const std::string& name);
    AnimationState* GetState(const std::string& name);
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    bool PlayDefaultAnimation(int mode);
    void SyncLayer(int layer);

    // Clips.
    void AddClip(AnimationClip& clip, const std::string& name, int firstFrame, int lastFrame, bool addLoopFrame);
    void AddClip(AnimationClip& clip);
    void RemoveClip(AnimationClip& clip);
    void RemoveClip(const std::string& name);
    int GetClipCount() const { return int(m_Animations.size()); }
    const std::vector<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    void SetClips(const std::vector<PPtr<AnimationClip>>& clips) { m_Animations = clips; }
    AnimationClip* GetClip() const;
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    bool CheckLegacyClip(AnimationClip& clip);

    // Settings.
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    bool IsVisible() const { return m_Visible; }
    void SetVisible(bool visible);
    const std::vector<Renderer*>& GetCullingRenderers() const { return m_CullingRenderers; }

    // The update (see AnimationUpdate.cpp).
    void UpdateAnimation(double now);
    void Sample();
    // False when a script run by the write (a game object's active flag) destroyed this component.
    bool SampleInternal();
    void SyncLayerTime(int layer);
    bool UpdateQueuedAnimations();
    void SortStates();
    bool CollectActiveStates();
    // False when the write was cut short: the bindings or the states changed under it (see
    // BindingWriteGuard.h).
    bool BlendActiveStates();
    bool BlendAllStates();
    void SendTransformChanged();

    // The states, built from the clip list the first time they are needed; the component owns them.
    void BuildAnimationStates();
    AnimationStates& GetStates() { return m_States; }
    const Queue& GetQueue() const { return m_Queue; }
    const std::vector<int>& GetSyncedLayers() const { return m_SyncedLayers; }
    // A new state over the clip, initialised at the time manager's current time, appended to the states.
    AnimationState* AddState(const std::string& name, AnimationClip* clip, int wrapMode);

    void RebuildBoundCurves();
    void ValidateBoundCurves();
    void DropBoundCurves();

    BoundCurves& GetBoundCurves() { return m_BoundCurves; }
    AffectedRoots& GetAffectedRoots() { return m_AffectedRoots; }
    int GetTransformChangeMask() const { return m_TransformChangeMask; }
    void SetTransformChangeMask(int mask) { m_TransformChangeMask = mask; }
    int GetDirtyMask() const { return m_DirtyMask; }
    void SetDirtyMask(int mask) { m_DirtyMask = mask; }
    int GetActiveStateCount() const { return m_ActiveStateCount; }
    AnimationState* const* GetActiveStates() const { return m_ActiveStates; }

    UpdateNode& GetUpdateNode() { return m_UpdateNode; }
    bool IsInUpdateList() const { return m_UpdateNode.IsInList(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void ReportNotFound(const std::string& name);
    void ReportNotAttached(const AnimationState& state);
    bool OwnsState(const AnimationState* state) const;
    void DeleteStateAt(size_t index);
    int StateWrapMode(AnimationClip& clip) const;

    void CollectCullingRenderers();
    void CollectCullingRenderers(Transform& transform);
    void ClearCullingRenderers();
    void RecomputeVisibility();
    static void OnRendererEvent(void* userData, Object* sender, int eventType);

    // Serialized.
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int m_CullingType = kCullingAlwaysAnimate;

    // Run time.
    AnimationStates m_States;
    Queue m_Queue;
    std::vector<int> m_SyncedLayers;
    bool m_Visible = false;
    std::vector<Renderer*> m_CullingRenderers;
    BoundCurves m_BoundCurves{kMemAnimation};
    AffectedRoots m_AffectedRoots{kMemAnimation};
    int m_TransformChangeMask = 0;
    int m_DirtyMask = 0;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int m_ActiveStateCount = 0;
    UpdateNode m_UpdateNode{this};
    BindingWriteGuard* m_Writes = nullptr;
};

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", 0x800);
    transfer.Transfer(m_Animations, "m_Animations", 0x800);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", 0x800);
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
        transfer.Align();
        transfer.Transfer(m_CullingType, "m_CullingType");
        if constexpr (TransferFunction::IsReading())
        {
            if (m_CullingType == 2 || m_CullingType == 3)
                m_CullingType = kCullingBasedOnRenderers;
        }
    }
}
