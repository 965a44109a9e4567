// The per-update work of the legacy Animation component: state times, finished states, the queue, and
// the blending of the sampled curves into the bound properties.

#include "Runtime/Animation/Legacy/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Legacy/AnimationBinder.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // A state counts as active only above this weight, and BlendAllStates uses the same bound to
    // skip states whose share of a blend is negligible.
    constexpr float kActiveWeight = 0.0001f;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The weight test is strict, so a state at exactly kActiveWeight isn't sampled. The clip is
    // tested because a state can outlive its clip.
    bool IsActiveState(const AnimationState& state)
    {
        return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kActiveWeight;
    }

    // Scratch memory of an update: on the stack up to 124 blocks of 16 bytes, else temporary heap memory.
    class UpdateScratch
    {
    public:
        // The size is rounded up to whole blocks: 100 pointers of 8 bytes are 800 bytes, or 50
        // blocks, and stay on the stack; 300 are 2400 bytes, or 150 blocks, and go to the heap.
        // The memory isn't initialised, so callers write an element before they read it.
        explicit UpdateScratch(size_t bytes)
        {
            const size_t blocks = (bytes + 15) / 16;
            if (blocks <= size_t(kStackBlocks))
                m_Memory = m_Stack;
            else
                m_Memory = m_Heap = AllocateMemory(blocks * 16, kMemTempAlloc, 16, __FILE__, __LINE__);
        }
        ~UpdateScratch()
        {
            // m_Heap stays null while the stack buffer is in use, so only memory that was really
            // allocated is freed.
            if (m_Heap != nullptr)
                FreeMemory(m_Heap, kMemTempAlloc);
        }
        // A copy would keep pointing into the other object's m_Stack, or free the same heap block
        // twice.
        UpdateScratch(const UpdateScratch&) = delete;
        UpdateScratch& operator=(const UpdateScratch&) = delete;

        // count elements of T at byte offset (a multiple of 16).
        template<class T>
        T* At(size_t offset) { return reinterpret_cast<T*>(static_cast<unsigned char*>(m_Memory) + offset); }

    private:
        static constexpr int kStackBlocks = 124;
        alignas(16) unsigned char m_Stack[kStackBlocks * 16];
        void* m_Heap = nullptr;
        void* m_Memory = nullptr;
    };

    size_t Round16(size_t bytes) { return (bytes + 15) & ~size_t(15); }

    // The weight arrays of one blend over count states.
    struct WeightArrays
    {
        // The three arrays share one block, each starting on a multiple of 16. For 5 states the 20
        // bytes of weights round to 32, so sums starts at 32 and included at 80, 96 bytes in all.
        // The extra 16 bytes leave sums room for one float more than the count.
        explicit WeightArrays(size_t count)
            : scratch(Round16(count * sizeof(float)) * 2 + Round16(sizeof(float)) + Round16(count)),
              weights(scratch.At<float>(0)),
              sums(scratch.At<float>(Round16(count * sizeof(float)))),
              included(scratch.At<uint8_t>(Round16(count * sizeof(float)) * 2 + Round16(sizeof(float))))
        {
        }
        // Must stay the first member: members are initialised in order of declaration, and the
        // pointers below are taken from it.
        UpdateScratch scratch;
        float* weights;
        float* sums;
        uint8_t* included;
    };

    // The table holds untyped pointers, so T has to match the kind of the bound slot and the entry
    // must not be null; the callers check the entry through a state mask or an included flag.
    template<class T>
    T Evaluate(const AnimationState& state, int curve)
    {
        return static_cast<const AnimationCurveTpl<T>*>(state.GetCurves()[curve])->EvaluateClamp(state.GetWrappedTime());
    }

    bool IsFieldKind(int kind)
    {
        return kind == AnimationBinder::kBindFloat || kind == AnimationBinder::kBindBool;
    }

    // Writes a blended value into its bound property.
    void WriteBound(const BoundLegacyCurve& bound, int kind, const Vector3f& vector, const Quaternionf& rotation,
        float value)
    {
        switch (kind)
        {
            case AnimationBinder::kUnbound:
                break;
            case AnimationBinder::kBindTransformPosition:
                *static_cast<Vector3f*>(bound.targetPtr) = vector;
                break;
            case AnimationBinder::kBindTransformScale:
                *static_cast<Vector3f*>(bound.targetPtr) = vector;
                // The value is written straight into the transform's memory, so the type it
                // derives from its scale has to be worked out again here.
                static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
                break;
            case AnimationBinder::kBindTransformRotation:
                *static_cast<Quaternionf*>(bound.targetPtr) = rotation;
                break;
            default:
                AnimationBinder::SetFloatValue(bound, value);
                break;
        }
    }

    // After scripts may have run: a script may have destroyed the component (nothing of it is touched
    // then) or an animated object, whose check drops the bindings and so ends the write.
    bool StillWriting(Animation& animation, const BindingWriteScope& write)
    {
        // Alive must be asked before the component is touched, since the component itself may be
        // gone. It is asked again below because validating can drop the bindings.
        if (!write.Alive())
            return false;
        animation.ValidateBoundCurves();
        return write.Alive();
    }

    // Writes a blended value through its record. A game object's active flag, and the end of a run of
    // fields told to their object, may run scripts: false when the write must stop there.
    bool WriteBlended(Animation& animation, const BindingWriteScope& write, BoundFieldRun& fieldRun,
        const BoundLegacyCurve& bound, int kind, const Vector3f& vector, const Quaternionf& rotation, float value)
    {
        // Successive fields of one object form a run, and the object is told once, when a field of
        // another object comes up. For fields A.x, A.y, B.x, object A is told before B.x is
        // written, and B by the caller after its loop. Transform writes in between don't end a
        // run.
        if (IsFieldKind(kind) && fieldRun.target != bound.targetObject)
        {
            if (Object* ended = fieldRun.End())
            {
                ended->AwakeAfterLoad(0);
                if (!StillWriting(animation, write))
                    return false;
            }
            fieldRun.target = bound.targetObject;
            fieldRun.targetID = bound.targetInstanceID;
        }
        WriteBound(bound, kind, vector, rotation, value);
        // Setting a game object's active flag is the one write here after which the bindings are
        // checked at once; the others continue without a check.
        return kind != AnimationBinder::kBindGameObjectActive || StillWriting(animation, write);
    }

    Quaternionf FinishRotation(const Quaternionf& sum)
    {
        // A weighted sum of unit quaternions is in general shorter than one, so it is scaled back
        // to unit length. A sum of nearly no length has no usable direction and gives the identity
        // instead of a division by almost zero.
        const float length = std::sqrt(Dot(sum, sum));
        if (length < 1e-5f)
            return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        return sum * (1.0f / length);
    }

    // The weighted blend of curve j over the states whose weight passes accept(k).
    template<class Accept>
    bool BlendCurve(AnimationState* const* states, int count, const float* weights, int j, int kind, Accept&& accept,
        Vector3f& vector, Quaternionf& rotation, float& value)
    {
        bool contributed = false;
        vector = Vector3f(0.0f, 0.0f, 0.0f);
        Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
        value = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            if (!accept(k))
                continue;
            contributed = true;
            const AnimationState& state = *states[k];
            const float w = weights[k];
            switch (kind)
            {
                case AnimationBinder::kUnbound:
                    break;
                case AnimationBinder::kBindTransformPosition:
                case AnimationBinder::kBindTransformScale:
                    vector += Evaluate<Vector3f>(state, j) * w;
                    break;
                case AnimationBinder::kBindTransformRotation:
                {
                    Quaternionf q = Evaluate<Quaternionf>(state, j);
                    // q and -q are the same rotation, but adding them with opposite signs would
                    // cancel them out. Each one is turned to the side of the sum so far; the first
                    // meets a zero sum, whose dot product is 0, and is kept as it is.
                    if (Dot(q, sum) < 0.0f)
                        q = q * -1.0f;
                    sum += q * w;
                    break;
                }
                default:
                    value += Evaluate<float>(state, j) * w;
                    break;
            }
        }
        if (kind == AnimationBinder::kBindTransformRotation)
            rotation = FinishRotation(sum);
        return contributed;
    }
}

// Turns the states' own weights into blend weights that add up to one, or are all zero. States
// must come sorted with the highest layer first, and groupSums needs room for up to count entries.
// Example, all included: weight 0.3 in layer 1, then 1 and 1 in layer 0. The sums are 0.3 and 2,
// the factors 1 and 0.7 / 2 = 0.35, and the weights 0.3, 0.35 and 0.35.
void CalculateStateWeights(AnimationState* const* states, int count, const uint8_t* included, float* weights,
    float* groupSums)
{
    // Without states there is no states[0] to read the first layer from.
    if (count <= 0)
        return;
    int group = 0;
    int previousLayer = states[0]->GetLayer();
    groupSums[0] = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        const int layer = states[k]->GetLayer();
        if (included[k])
        {
            if (layer != previousLayer)
                groupSums[++group] = 0.0f;
            groupSums[group] += states[k]->GetWeight();
            weights[k] = states[k]->GetWeight();
        }
        else
            weights[k] = 0.0f;
        previousLayer = layer;
    }
    // The sums become the factors of their groups, the highest layer first.
    float remaining = 1.0f;
    for (int g = 0; g <= group; ++g)
    {
        const float sum = groupSums[g];
        // A sum above one is scaled down to fill just what remains, while a sum below one is kept
        // and leaves the rest to lower layers. Once a sum reaches one, remaining is 0 and all
        // later groups get nothing.
        groupSums[g] = remaining / std::max(1.0f, sum);
        remaining = std::max(0.0f, remaining - remaining * sum);
    }
    // This pass has to advance group by the same test as the first one, or weights would be scaled
    // by another group's factor.
    group = 0;
    previousLayer = states[0]->GetLayer();
    float total = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        const int layer = states[k]->GetLayer();
        if (included[k])
        {
            if (layer != previousLayer)
                ++group;
            weights[k] *= groupSums[group];
            total += weights[k];
        }
        previousLayer = layer;
    }
    // Normalising makes a lone state at weight 0.5 drive its property fully, as 0.5 / 0.5 = 1. A
    // total near zero gives zero weights rather than a division by it.
    if (total > 0.0001f)
    {
        for (int k = 0; k < count; ++k)
            weights[k] /= total;
    }
    else
    {
        for (int k = 0; k < count; ++k)
            weights[k] = 0.0f;
    }
}

// Synced layers are aligned first, so that states advance with their shared speed; then states
// advance, the queue is looked at with the new times, and the result is sampled. Nothing of the
// component may be touched once SampleInternal returns false.
void Animation::UpdateAnimation(double now)
{
    for (size_t i = 0; i < m_SyncedLayers.size(); ++i)
        SyncLayerTime(m_SyncedLayers[i]);

    UpdateScratch stoppedMemory(std::max<size_t>(m_States.size(), 1) * sizeof(AnimationState*));
    AnimationState** stopped = stoppedMemory.At<AnimationState*>(0);
    // Fixed before the loop because event handlers may change m_States, while the array keeps the
    // size it was allocated with.
    const size_t stoppedRoom = m_States.size();
    size_t stoppedCount = 0;
    bool needsSampling = false;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->GetEnabled() && state->UpdateAnimationState(now, *this) && !state->IsToBeDestroyed() &&
            stoppedCount < stoppedRoom)
            stopped[stoppedCount++] = state;
        // An event handler may have removed states.
        if (i >= m_States.size() || m_States[i] != state)
            continue;
        if (IsActiveState(*state))
            needsSampling = true;
        // The state's bits go into the component's mask unchanged, so both sets of flags must use
        // the same values. They are taken before a state is deleted, and cleared so that one
        // change causes one rebuild.
        m_DirtyMask |= state->GetDirtyBits();
        state->ClearDirtyBits();
        if (state->IsToBeDestroyed())
        {
            DeleteStateAt(i);
            m_DirtyMask |= kResortDirtyMask;
            continue;
        }
        ++i;
    }

    if (UpdateQueuedAnimations())
        needsSampling = true;

    // Only states still owned get their final sample.
    size_t kept = 0;
    // Compares pointers only, since a stopped state may have been deleted by a later handler. The
    // list is compacted in place, which works because kept never passes i.
    for (size_t i = 0; i < stoppedCount; ++i)
        if (std::find(m_States.begin(), m_States.end(), stopped[i]) != m_States.end())
            stopped[kept++] = stopped[i];
    if (kept > 0)
    {
        // A state that has just stopped would otherwise drop out before the pose at its last time
        // was written. All of them are prepared first, so that a single sample covers them
        // together with the states still playing.
        for (size_t i = 0; i < kept; ++i)
            stopped[i]->BeginFinalSample();
        if (!SampleInternal())
            return;
        // A script run by the sample may have removed states.
        for (size_t i = 0; i < kept; ++i)
            if (std::find(m_States.begin(), m_States.end(), stopped[i]) != m_States.end())
                stopped[i]->EndFinalSample();
    }
    else if (needsSampling)
        SampleInternal();
}

void Animation::SyncLayerTime(int layer)
{
    float totalWeight = 0.0f;
    float speed = 0.0f;
    float time = 0.0f;
    for (AnimationState* state : m_States)
    {
        const float stop = state->GetClipRange().second;
        // A clip without length has no normalized time to share.
        if (!state->GetEnabled() || state->GetLayer() != layer || !(stop > 0.0f))
            continue;
        const float weight = std::max(0.0f, state->GetWeight());
        totalWeight += weight;
        // Reads the state's own speed, not the synced one, so that the result of one update
        // doesn't feed into the next.
        speed += weight * state->GetSpeed() / stop;
        time += weight * float(state->GetTime()) / stop;
    }
    // With practically no weight there is no average to take; times and synced speeds stay as they
    // were.
    if (!(totalWeight > 0.0001f))
        return;
    for (AnimationState* state : m_States)
    {
        const float stop = state->GetClipRange().second;
        if (!state->GetEnabled() || state->GetLayer() != layer || !(stop > 0.0f))
            continue;
        state->SetSyncedSpeed(speed / totalWeight * stop);
        state->SetTime(double(time / totalWeight * stop));
    }
}

// Starts a queued animation once the time left in what it waits for is no longer than its fade:
// with 0.25 left, a fade of 0.3 starts and one of 0.2 waits. With kStopAll it waits for every
// enabled state, otherwise for those of its own layer. Returns true when at least one was started.
bool Animation::UpdateQueuedAnimations()
{
    // A negative limit means not computed yet; computed limits are never below 0.
    float all = -1.0f;
    float layerLimit = -1.0f;
    int lastLayer = -1;
    bool started = false;
    auto limits = [this, &all, &layerLimit](int layer) {
        // Starting from 0 means that with nothing playing even a fade of length 0 starts at once,
        // and that a state past its stop counts as having no time left.
        all = 0.0f;
        layerLimit = 0.0f;
        for (AnimationState* state : m_States)
        {
            if (!state->GetEnabled())
                continue;
            const bool inLayer = state->GetLayer() == layer;
            const int wrap = state->GetWrapMode();
            if (wrap == AnimationState::kWrapDefault || wrap == AnimationState::kWrapOnce)
            {
                const float remaining = state->GetClipRange().second - float(state->GetTime());
                all = std::max(all, remaining);
                if (inLayer)
                    layerLimit = std::max(layerLimit, remaining);
            }
            else
            {
                // Looping and clamped states have no end to wait for, so entries with a finite
                // fade stay queued until such states are disabled.
                all = kInfinity;
                if (inLayer)
                    layerLimit = kInfinity;
            }
        }
    };
    for (size_t i = 0; i < m_Queue.size();)
    {
        // A copy, because the element is erased before CrossFade uses its values.
        const QueuedAnimation entry = m_Queue[i];
        const int layer = entry.state->GetLayer();
        float threshold;
        if ((entry.playMode & kStopAll) != 0)
        {
            if (all < 0.0f)
            {
                limits(layer);
                lastLayer = layer;
            }
            threshold = all;
        }
        else
        {
            if (layer != lastLayer || layerLimit < 0.0f)
            {
                limits(layer);
                lastLayer = layer;
            }
            threshold = layerLimit;
        }
        if (entry.fadeLength >= threshold)
        {
            m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            CrossFade(*entry.state, entry.fadeLength, entry.playMode, false);
            started = true;
            // CrossFade changes what is playing, so both limits are worked out again for the next
            // entry, which has moved into slot i.
            all = layerLimit = -1.0f;
        }
        else
            ++i;
    }
    return started;
}

void Animation::Sample()
{
    bool active = false;
    // The loop doesn't end at the first active state, because the dirty bits of all states have to
    // be gathered before sampling.
    for (AnimationState* state : m_States)
    {
        m_DirtyMask |= state->GetDirtyBits();
        state->ClearDirtyBits();
        active = active || IsActiveState(*state);
    }
    if (active)
        SampleInternal();
}

// Bindings are validated, then rebuilt, then states are sorted, and only then are active states
// collected, since the masks depend on both the bindings and the order. Returns false only when
// scripts destroyed the component during the blend.
bool Animation::SampleInternal()
{
    // A clip changed by an event handler after its state was looked at this update: its curves may
    // have moved, so the bindings are made again before anything is read through them.
    for (AnimationState* state : m_States)
    {
        m_DirtyMask |= state->GetDirtyBits();
        state->ClearDirtyBits();
    }
    ValidateBoundCurves();
    if ((m_DirtyMask & kRebindDirtyMask) != 0)
        RebuildBoundCurves();
    if ((m_DirtyMask & kResortDirtyMask) != 0)
        SortStates();
    if (m_BoundCurves.empty())
        return true;
    // A write cut short by scripts: this component may be gone, or its bindings and states changed.
    const int selfID = GetInstanceID();
    bool whole = true;
    if (!CollectActiveStates())
        whole = BlendAllStates();
    else if (m_ActiveStateCount != 0)
        whole = BlendActiveStates();
    if (!whole && Object::FindLoadedObject(selfID) != this)
        return false;
    // Also reached when a blend was cut short but the component lives, so that transforms already
    // written are still reported.
    SendTransformChanged();
    return true;
}

void Animation::SortStates()
{
    // CalculateStateWeights relies on the highest layer coming first. Within a layer, names run in
    // descending order, which keeps the order independent of when states were added.
    std::sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetName().compare(b->GetName()) > 0;
    });
    // Forces CollectActiveStates to rebuild the masks when there are active states, since their
    // bits stand for positions in this order.
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~kResortDirtyMask;
}

// Bit k of a curve's stateMask says that m_ActiveStates[k] has a curve for it: states 0 and 2 give
// mask 5. With one bit per state in 32 bits, kMaxActiveStates can't exceed 32. Returns false when
// the array is full with states still to look at, even if those are inactive, and the blend then
// runs over all states.
bool Animation::CollectActiveStates()
{
    AnimationState* taken[kMaxActiveStates];
    int count = 0;
    size_t i = 0;
    for (; i < m_States.size() && count < kMaxActiveStates; ++i)
        if (IsActiveState(*m_States[i]))
            taken[count++] = m_States[i];
    if (count == kMaxActiveStates && i < m_States.size())
    {
        m_ActiveStateCount = 0;
        return false;
    }
    // The same states in the same order keep the masks valid, so the pass over all curves is
    // skipped on most steady updates.
    if (count == m_ActiveStateCount && std::equal(taken, taken + count, m_ActiveStates))
        return true;
    std::copy(taken, taken + count, m_ActiveStates);
    m_ActiveStateCount = count;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        uint32_t mask = 0;
        for (int k = 0; k < count; ++k)
        {
            AnimationState::Curve* curves = taken[k]->GetCurves();
            if (curves != nullptr && curves[j] != nullptr)
                mask |= 1u << k;
        }
        m_BoundCurves[j].stateMask = mask;
    }
    return true;
}

bool Animation::BlendActiveStates()
{
    const int count = m_ActiveStateCount;
    float weights[kMaxActiveStates];
    float sums[kMaxActiveStates + 1];
    uint8_t included[kMaxActiveStates];
    uint32_t previousMask = 0;
    // Needed because 0 is itself a valid mask, so previousMask can't show that nothing was
    // computed yet.
    bool haveWeights = false;
    BindingWriteScope write(m_Writes);
    BoundFieldRun fieldRun;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        const BoundCurve& bound = m_BoundCurves[j];
        const uint32_t mask = bound.stateMask;
        // Weights depend only on which states drive the curve, so neighbouring curves with equal
        // masks share one calculation.
        if (!haveWeights || mask != previousMask)
        {
            for (int k = 0; k < count; ++k)
                included[k] = uint8_t((mask >> k) & 1u);
            CalculateStateWeights(m_ActiveStates, count, included, weights, sums);
            previousMask = mask;
            haveWeights = true;
        }
        // No active state animates this property, so it keeps its present value instead of being
        // set to zero.
        if (mask == 0)
            continue;
        const int kind = AnimationBinder::BaseKind(bound.kind);
        Vector3f vector;
        Quaternionf rotation;
        float value;
        BlendCurve(m_ActiveStates, count, weights, int(j), kind, [mask](int k) { return ((mask >> k) & 1u) != 0; },
            vector, rotation, value);
        if (!WriteBlended(*this, write, fieldRun, bound, kind, vector, rotation, value))
            return false;
    }
    // The last run has no following field to end it. Telling its object may run scripts too, hence
    // the final check of the write.
    if (Object* ended = fieldRun.End())
        ended->AwakeAfterLoad(0);
    return write.Alive();
}

// Does without masks, so it has no limit on the number of states, but tests every state and
// computes the weights anew for each curve.
bool Animation::BlendAllStates()
{
    const int count = int(m_States.size());
    WeightArrays arrays{size_t(count)};
    AnimationState* const* states = m_States.data();
    BindingWriteScope write(m_Writes);
    BoundFieldRun fieldRun;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        const BoundCurve& bound = m_BoundCurves[j];
        for (int k = 0; k < count; ++k)
        {
            AnimationState::Curve* curves = states[k]->GetCurves();
            arrays.included[k] = uint8_t(IsActiveState(*states[k]) && curves != nullptr && curves[j] != nullptr);
        }
        CalculateStateWeights(states, count, arrays.included, arrays.weights, arrays.sums);
        const float* weights = arrays.weights;
        const uint8_t* included = arrays.included;
        const int kind = AnimationBinder::BaseKind(bound.kind);
        Vector3f vector;
        Quaternionf rotation;
        float value;
        // When no state passes the weight bound, BlendCurve returns false and the property is left
        // alone.
        if (BlendCurve(states, count, weights, int(j), kind,
                [weights, included](int k) { return included[k] != 0 && weights[k] > kActiveWeight; }, vector,
                rotation, value) &&
            !WriteBlended(*this, write, fieldRun, bound, kind, vector, rotation, value))
            return false;
    }
    if (Object* ended = fieldRun.End())
        ended->AwakeAfterLoad(0);
    return write.Alive();
}

// The blended values were written straight into memory, so the hierarchy is told here, once per
// affected root after all curves, rather than once per write.
void Animation::SendTransformChanged()
{
    const uint32_t mask = uint32_t(m_TransformChangeMask) | (m_AnimatePhysics ? 0x10u : 0u);
    for (Transform* root : m_AffectedRoots)
        root->SendTransformChanged(mask);
}
