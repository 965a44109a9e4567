#pragma once
// The legacy animation component: the states of its clips and the properties their curves are bound to.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Allocator/dynamic_array.h"

class AnimationClip;
class AnimationState;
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

class Animation : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::Animation;
    typedef BoundLegacyCurve BoundCurve;
    typedef std::vector<AnimationState*> AnimationStates;
    typedef dynamic_array<BoundCurve> BoundCurves;
    typedef dynamic_array<Transform*> AffectedRoots;

    enum DirtyMask
    {
        kRebindDirtyMask = 1,
        kResortDirtyMask = 2,
    };

    explicit Animation(MemoryLabel label);
    ~Animation() override;

    int GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // The clip-changed callback of the legacy states, installed while the class lives.
    static void InitializeClass();
    static void CleanupClass();
    static void LegacyDidModifyClip(AnimationClip* clip, ListElement& states);

    // The component owns its states: they are deleted with it.
    AnimationStates& GetStates() { return m_States; }
    // A new state over the clip, initialised at the time manager's current time, appended to the states.
    AnimationState* AddState(const char* name, AnimationClip* clip, int wrapMode);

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

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    AnimationStates m_States;
    BoundCurves m_BoundCurves{kMemAnimation};
    AffectedRoots m_AffectedRoots{kMemAnimation};
    int m_TransformChangeMask = 0;
    int m_DirtyMask = 0;
    int m_ActiveStateCount = 0;
};
