/*
 * Plays, fades, queues and culls the legacy animation states of one component and ties their
 * curves to its hierarchy. States are built from the clip list when first needed; calls by name
 * look a state up and pass it to the overload that takes a state, and Play ends in CrossFade or
 * the queue. State list, queue, active array and bound curves are linked by raw pointers, so
 * running binding writes are ended before a state is added or deleted, and dirty flags record
 * stale bindings or order. InitializeClass has to run first: without the manager no component can
 * join an update list.
 */
#include "Runtime/Animation/Legacy/Animation.h"

#include <algorithm>
#include <climits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipRange.h"
#include "Runtime/Animation/Legacy/AnimationBinder.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Animation, "Animation")

namespace
{
    // An ID that resolves to some other kind of object counts as no script, so a curve identity is
    // built with a MonoScript or with null.
    Object* ResolveScript(const ScriptReference& script)
    {
        Object* object = InstanceIDToObject(script.instanceID);
        return object != nullptr && object->GetClassID() == ClassID::MonoScript ? object : nullptr;
    }

    // Zero marks a hash that has not been computed yet. The result is written back into the clip's
    // own record through the reference, so later visits skip the hashing.
    uint32_t CachedHash(uint32_t& cached, const char* path, const char* attribute)
    {
        if (cached == 0)
            cached = CurveID::CalculateHash(path, attribute);
        return cached;
    }

    // Every curve of the clip with its identity, in binding order: rotations, positions, scales, floats.
    template<class Visit>
    void VisitClipCurves(AnimationClip& clip, Visit&& visit)
    {
        // A record without keys is still visited, but with a null curve pointer:
        // RebuildBoundCurves gives its identity a slot in the first pass and leaves the table
        // entry alone in the second.
        for (QuaternionCurve& record : clip.GetRotationCurves())
            visit(CurveID(record.path.c_str(), ClassID::Transform, "m_LocalRotation", nullptr,
                      CachedHash(record.m_BindingHash, record.path.c_str(), "m_LocalRotation")),
                static_cast<const void*>(record.curve.GetKeyCount() > 0 ? &record.curve : nullptr));
        for (Vector3Curve& record : clip.GetPositionCurves())
            visit(CurveID(record.path.c_str(), ClassID::Transform, "m_LocalPosition", nullptr,
                      CachedHash(record.m_BindingHash, record.path.c_str(), "m_LocalPosition")),
                static_cast<const void*>(record.curve.GetKeyCount() > 0 ? &record.curve : nullptr));
        for (Vector3Curve& record : clip.GetScaleCurves())
            visit(CurveID(record.path.c_str(), ClassID::Transform, "m_LocalScale", nullptr,
                      CachedHash(record.m_BindingHash, record.path.c_str(), "m_LocalScale")),
                static_cast<const void*>(record.curve.GetKeyCount() > 0 ? &record.curve : nullptr));
        for (FloatCurve& record : clip.GetFloatCurves())
            visit(CurveID(record.path.c_str(), record.classID, record.attribute.c_str(), ResolveScript(record.script),
                      CachedHash(record.m_BindingHash, record.path.c_str(), record.attribute.c_str())),
                static_cast<const void*>(record.curve.GetKeyCount() > 0 ? &record.curve : nullptr));
    }

    double CurrentTime()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetCurTime() : 0.0;
    }

    // A clone of "Walk" is named "Walk - Queued Clone", so GetState("Walk") does not pick it up.
    // Stop and IsPlaying by name reach it through its parent name instead.
    const char* const kQueuedCloneSuffix = " - Queued Clone";
}

Animation::Animation(MemoryLabel label) : Behaviour(label) {}

Animation::~Animation()
{
    // The renderers hold this component as the user data of their events, so the registrations
    // have to go before the memory does.
    ClearCullingRenderers();
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_Queue.clear();
    m_ActiveStateCount = 0;
    DropBoundCurves();
    m_UpdateNode.RemoveFromList();
}

void Animation::InitializeClass()
{
    AnimationClip::SetDidModifyClipCallback(&Animation::LegacyDidModifyClip);
    CreateLegacyAnimationManager();
    // Installed after the manager exists; CleanupClass goes the other way and clears the hook
    // before it destroys the manager.
    GetPlayerLoopHooks().legacyAnimationUpdate = &LegacyAnimationManager::UpdateHook;
    // Values saved under the first name are accepted for the second, which is the name Transfer
    // reads.
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    AnimationClip::SetDidModifyClipCallback(nullptr);
    // The hook is cleared only while it still points at our function, so one installed by somebody
    // else stays in place.
    if (GetPlayerLoopHooks().legacyAnimationUpdate == &LegacyAnimationManager::UpdateHook)
        GetPlayerLoopHooks().legacyAnimationUpdate = nullptr;
    DestroyLegacyAnimationManager();
}

// A non-null clip has changed and its states refresh from it; a null clip means the states lose
// theirs. The walk reads each node's successor after the call, so the nodes stay linked until it
// is over.
void Animation::LegacyDidModifyClip(AnimationClip* clip, ListElement& states)
{
    for (ListElement* node = states.GetNext(); node != &states; node = node->GetNext())
    {
        AnimationState* state = static_cast<AnimationClip::StateNode*>(node)->GetData();
        if (clip != nullptr)
            state->RefreshFromClip();
        else
            state->DetachFromClip();
    }
    // Takes the first node off until the head is alone, which leaves no state linked to a list
    // whose clip is gone.
    if (clip == nullptr)
        while (states.IsInList())
            states.GetNext()->RemoveFromList();
}

// ---- Life cycle and update-list membership

void Animation::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    ClearCullingRenderers();
    // Without states there is nothing to cull yet; BuildAnimationStates collects the renderers
    // once it has made some.
    if (m_CullingType == kCullingBasedOnRenderers && !m_States.empty())
        CollectCullingRenderers();
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    // The mask accepts bits 1, 4 and 8: an awakeMode of 4 gives 4 and may start playback, while 2
    // gives 0 and does not. The object must also be active and the world playing.
    if (m_PlayAutomatically && (awakeMode & 0xd) != 0 && gameObject != nullptr && gameObject->IsActive() &&
        IsWorldPlaying())
        PlayDefaultAnimation(kStopAll);
}

void Animation::Deactivate(Nerra::DeactivateReason reason)
{
    Behaviour::Deactivate(reason);
    // For this reason value playback, queue and bindings all stay as they are.
    if (int(reason) == 1)
        return;
    Stop();
    // The bindings hold raw pointers into the hierarchy, so they are not kept while inactive. The
    // flag stays raised until RebuildBoundCurves has run.
    if (!m_BoundCurves.empty())
    {
        DropBoundCurves();
        m_DirtyMask |= kRebindDirtyMask;
    }
}

// Decides membership afresh on each call, so it can be called again whenever visibility, states or
// settings change. In a playing world the component must be enabled, active, have states and be
// visible or always animating; otherwise an active object is enough and the normal list is used
// even with m_AnimatePhysics set.
void Animation::AddToManager()
{
    // Unlinking comes first so that each early return below leaves the component in neither list.
    m_UpdateNode.RemoveFromList();
    LegacyAnimationManager* manager = GetLegacyAnimationManagerPtr();
    if (manager == nullptr)
        return;
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    if (IsWorldPlaying())
    {
        if (!GetEnabled() || !(m_Visible || m_CullingType == kCullingAlwaysAnimate) || !active || m_States.empty())
            return;
        if (m_AnimatePhysics)
            manager->AddToPhysicsList(*this);
        else
            manager->AddToNormalList(*this);
    }
    else if (active)
        manager->AddToNormalList(*this);
}

void Animation::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    LegacyAnimationManager* manager = GetLegacyAnimationManagerPtr();
    // A component outside the lists only stores the setting; AddToManager reads it when the
    // component next joins in a playing world.
    if (manager == nullptr || !m_UpdateNode.IsInList())
        return;
    if (animatePhysics)
        manager->AddToPhysicsList(*this);
    else
        manager->AddToNormalList(*this);
}

// ---- Culling

void Animation::SetCullingType(int type)
{
    // Values 2 and 3 fold into the renderer-based mode, just as Transfer does when reading.
    if (type == 2 || type == 3)
        type = kCullingBasedOnRenderers;
    // Leaving the always-animate mode ends the unconditional membership. In the renderer-based
    // mode the collection below links the component again if a renderer is visible.
    if (m_CullingType == kCullingAlwaysAnimate && type != kCullingAlwaysAnimate)
        RemoveFromManager();
    if (m_CullingType == kCullingBasedOnRenderers && type != kCullingBasedOnRenderers)
        ClearCullingRenderers();
    // Stored before AddToManager runs, because that method reads the culling type to decide on
    // membership.
    m_CullingType = type;
    if (type == kCullingAlwaysAnimate && !m_UpdateNode.IsInList())
        AddToManager();
    if (type == kCullingBasedOnRenderers && !m_States.empty())
        CollectCullingRenderers();
}

void Animation::CollectCullingRenderers()
{
    // Old registrations go first; otherwise a second collection would list the same renderer twice
    // and register its event twice.
    ClearCullingRenderers();
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (root != nullptr)
        CollectCullingRenderers(*root);
    // Also runs when there is no root transform: the list is then empty and the component becomes
    // invisible.
    RecomputeVisibility();
}

// Walks the hierarchy depth first, parent before children. Each entry in m_CullingRenderers
// matches one AddEvent call, which ClearCullingRenderers undoes through the same list.
void Animation::CollectCullingRenderers(Transform& transform)
{
    if (Nerra::GameObject* gameObject = transform.GetGameObjectPtr())
    {
        if (Renderer* renderer = static_cast<Renderer*>(gameObject->GetComponentDerived(ClassID::Renderer)))
        {
            m_CullingRenderers.push_back(renderer);
            renderer->AddEvent(&Animation::OnRendererEvent, this);
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectCullingRenderers(*child);
}

void Animation::ClearCullingRenderers()
{
    // Every pointer here must still be alive, which is why event 2 in OnRendererEvent takes its
    // sender out of the list.
    for (Renderer* renderer : m_CullingRenderers)
        renderer->RemoveEvent(&Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

void Animation::RecomputeVisibility()
{
    // With no renderers the answer is false, so a renderer-based component whose hierarchy has
    // none drops out of the update list in a playing world.
    bool visible = false;
    for (Renderer* renderer : m_CullingRenderers)
        visible = visible || renderer->IsVisible();
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsWorldPlaying())
        return;
    // Has to be read before AddToManager, which unlinks the node and may link it again.
    const bool wasLinked = m_UpdateNode.IsInList();
    AddToManager();
    // A component that has just come into view is updated at once instead of showing its old pose
    // until the next pass over the list. One that was already linked gets no extra update.
    if (m_UpdateNode.IsInList() && !wasLinked)
        UpdateAnimation(CurrentTime());
}

void Animation::OnRendererEvent(void* userData, Object* sender, int eventType)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (eventType)
    {
        // One visible renderer is enough, so the others need not be asked.
        case 0:
            animation.SetVisible(true);
            break;
        // Another renderer may still be visible, so the whole list is checked before the component
        // is hidden.
        case 1:
            animation.RecomputeVisibility();
            break;
        // The sender leaves the list without a RemoveEvent call, and visibility is then worked out
        // from the renderers that remain.
        case 2:
        {
            std::vector<Renderer*>& renderers = animation.m_CullingRenderers;
            auto found = std::find(renderers.begin(), renderers.end(), static_cast<Renderer*>(sender));
            if (found != renderers.end())
            {
                *found = renderers.back();
                // The order of the renderers carries no meaning, so the last one fills the gap and
                // nothing is shifted.
                renderers.pop_back();
            }
            animation.RecomputeVisibility();
            break;
        }
        default:
            break;
    }
}

// ---- States

int Animation::StateWrapMode(AnimationClip& clip) const
{
    // A clip's own non-zero mode wins. With clip mode 0 and component mode 2 the state gets 2;
    // with clip mode 1 it gets 1.
    return clip.GetWrapMode() != 0 ? clip.GetWrapMode() : m_WrapMode;
}

bool Animation::CheckLegacyClip(AnimationClip& clip)
{
    if (clip.GetAnimationType() == 1)
        return true;
    ReportMessage(FormatString("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                      clip.GetName(), GetName())
                      .c_str(),
        0, "", __LINE__, kWarning, clip.GetInstanceID());
    return false;
}

void Animation::BuildAnimationStates()
{
    // Does nothing once states exist, which makes it cheap to call at the start of each lookup. If
    // all states have been deleted while clips remain, the next call builds them again.
    if (!m_States.empty() || m_Animations.empty())
        return;
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        // Empty references and clips that are not legacy are skipped, so the state list can be
        // shorter than the clip list and their indices need not match.
        if (clip == nullptr || !CheckLegacyClip(*clip))
            continue;
        AddState(clip->GetName(), clip, StateWrapMode(*clip));
    }
    if (m_CullingType == kCullingBasedOnRenderers)
        CollectCullingRenderers();
    m_DirtyMask |= kRebindDirtyMask;
    // An earlier AddToManager in a playing world turned the component away for having no states,
    // so membership is decided again now.
    AddToManager();
}

AnimationState* Animation::AddState(const std::string& name, AnimationClip* clip, int wrapMode)
{
    AnimationState* state = new AnimationState();
    state->Init(name, clip, CurrentTime(), wrapMode, false);
    // Sampling can run scripts, and those can call back into this component. A write in progress
    // is ended before push_back can move the array it is working on.
    EndBindingWrites(m_Writes);
    m_States.push_back(state);
    m_DirtyMask |= kRebindDirtyMask;
    return state;
}

bool Animation::OwnsState(const AnimationState* state) const
{
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end();
}

// Later states move down by one, so a caller looping by index must not advance after this call.
// The rebind flag is left to the callers.
void Animation::DeleteStateAt(size_t index)
{
    AnimationState* state = m_States[index];
    EndBindingWrites(m_Writes);
    m_States.erase(m_States.begin() + std::ptrdiff_t(index));
    // A queue entry never outlives its state.
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                      [state](const QueuedAnimation& entry) { return entry.state == state; }),
        m_Queue.end());
    // The active array may still hold the pointer deleted below; a count of zero makes it count as
    // empty until the active states are collected again.
    m_ActiveStateCount = 0;
    delete state;
}

// Builds the states first, so a lookup works before anything has played. With duplicate names the
// first in list order wins, and the component keeps ownership of the result.
AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return int(m_States.size());
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    return index >= 0 && index < int(m_States.size()) ? m_States[size_t(index)] : nullptr;
}

void Animation::ReportNotFound(const std::string& name)
{
    ReportMessage(FormatString("The animation state %s could not be played because it couldn't be found!\n"
                               "Please attach an animation clip with the name '%s' or call this function only for "
                               "existing animations.",
                      name.c_str(), name.c_str())
                      .c_str(),
        0, "", __LINE__, kError, GetInstanceID());
}

void Animation::ReportNotAttached(const AnimationState& state)
{
    ReportMessage(FormatString("The animation state %s could not be played because it is not attached to the "
                               "animation component!\nYou have to provide an animation state that is attached to the "
                               "same animation component.",
                      state.GetName().c_str())
                      .c_str(),
        0, "", __LINE__, kError, GetInstanceID());
}

// ---- Playing

bool Animation::Play(const std::string& name, int mode)
{
    // The mode is compared as a whole, not as a bit: 1 queues, while 5 goes to CrossFade, where 5
    // & 4 selects all layers.
    if (mode == kPlayQueued)
        QueueCrossFade(name, 0.0f, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(name, 0.0f, mode);
    // True even for an unknown name, which shows up only in the log.
    return true;
}

void Animation::Play(AnimationState& state, int mode)
{
    if (mode == kPlayQueued)
        QueueCrossFade(state, 0.0f, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(state, 0.0f, mode, true);
}

void Animation::CrossFade(const std::string& name, float fadeLength, int mode)
{
    if (AnimationState* state = GetState(name))
        CrossFade(*state, fadeLength, mode, true);
    else
        ReportNotFound(name);
}

// Raises the target and lowers every other state on its layer, or on all layers with kStopAll;
// states on unaffected layers are not touched. Membership is tested by address during the same
// pass, so a foreign target is reported only after the others have been faded or stopped.
void Animation::CrossFade(AnimationState& target, float fadeLength, int mode, bool clearQueue)
{
    const bool allLayers = (mode & kStopAll) != 0;
    // Lengths up to 0.001, including zero and negative ones, switch at once and never reach
    // SetWeightTarget.
    const bool fade = fadeLength > 0.001f;
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            if (fade)
                state->SetWeightTarget(1.0f, fadeLength, false);
            else
                state->SetWeightImmediate(1.0f, false);
            state->SetFadeOutLength(fadeLength);
            found = true;
        }
        else if (fade)
            state->SetWeightTarget(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeightImmediate(0.0f, false);
        }
    }
    // Starting a state cancels what was waiting on the affected layers, while entries on other
    // layers keep their turn.
    if (clearQueue)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* queued = m_Queue[i].state;
            if (allLayers || queued->GetLayer() == target.GetLayer())
            {
                queued->Stop();
                // Erasing the entry does not remove the clone from m_States, so the flags mark it
                // for destruction; otherwise it would stay in the list with nothing left to play
                // it.
                queued->SetFlags(uint16_t(queued->GetFlags() | AnimationState::kQueuedClone |
                                          AnimationState::kToBeDestroyed));
                m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            }
            else
                ++i;
        }
    }
    if (!found)
        ReportNotAttached(target);
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    if (AnimationState* state = GetState(name))
        Blend(*state, targetWeight, fadeLength);
    else
        ReportNotFound(name);
}

void Animation::Blend(AnimationState& state, float targetWeight, float fadeLength)
{
    // Checked before any change, so a foreign state is left as it was. Unlike CrossFade, the other
    // states keep their weights and the queue is kept.
    if (!OwnsState(&state))
    {
        ReportNotAttached(state);
        return;
    }
    state.SetEnabled(true);
    state.SetWeightTarget(targetWeight, fadeLength, false);
    state.SetFadeOutLength(fadeLength);
}

AnimationState* Animation::QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    if (AnimationState* state = GetState(name))
        return QueueCrossFade(*state, fadeLength, queueMode, playMode);
    ReportNotFound(name);
    return nullptr;
}

AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    // A clone is queued rather than the state itself, so the same animation can be playing and
    // waiting at once, each with its own time and weight.
    AnimationState* clone = CreateQueuedClone(state);
    if (clone == nullptr)
    {
        ReportNotAttached(state);
        return nullptr;
    }
    clone->SetQueuedClone(true);
    // Any mode other than kCompleteOthers starts the clone now. Only the waiting case reaches the
    // queue, which is why each entry stores queue mode 0.
    if (queueMode != kCompleteOthers)
        CrossFade(*clone, fadeLength, playMode, true);
    else
    {
        QueuedAnimation entry;
        entry.playMode = playMode;
        entry.queueMode = 0;
        entry.fadeLength = fadeLength;
        entry.state = clone;
        m_Queue.push_back(entry);
    }
    // The component owns the clone and may delete it later; the caller must not.
    return clone;
}

AnimationState* Animation::CreateQueuedClone(AnimationState& state)
{
    BuildAnimationStates();
    if (!OwnsState(&state))
        return nullptr;
    AnimationState* clone = new AnimationState();
    clone->Init(state.GetName() + kQueuedCloneSuffix, state.GetClip(), CurrentTime(), state.GetWrapMode(), true);
    // The parent is the direct source: cloning "Walk - Queued Clone" records that name as the
    // parent, not "Walk".
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    // The clone plays the same clip as its source, so it needs the same binding slots and can
    // share the curve table. That is why a resort is requested below and no rebind.
    clone->ShareCurvesOf(state);
    clone->ClearDirtyBits();
    EndBindingWrites(m_Writes);
    m_States.push_back(clone);
    m_DirtyMask |= kResortDirtyMask;
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    // Only the waiting entries go; their clones remain in m_States.
    m_Queue.clear();
}

void Animation::Stop(const std::string& name)
{
    for (AnimationState* state : m_States)
        if (state->GetName() == name || (state->IsClone() && state->GetParentName() == name))
            state->Stop();
    // Each queued state is a clone made by CreateQueuedClone, so its parent name is set and tells
    // which animation it was queued from.
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                      [&name](const QueuedAnimation& entry) { return entry.state->GetParentName() == name; }),
        m_Queue.end());
}

void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0.0);
}

void Animation::Rewind(const std::string& name)
{
    if (m_States.empty())
        return;
    // Only the first exact match is rewound. Clones carry the suffix and keep their time, unlike
    // in Stop by name.
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
        {
            state->SetTime(0.0);
            return;
        }
}

// An enabled state counts whatever its weight, so one that is fading out still reports as playing.
// States are not built here, since none can be playing before they exist.
bool Animation::IsPlaying()
{
    for (AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying(const std::string& name)
{
    for (AnimationState* state : m_States)
        if (state->GetEnabled() && (state->GetName() == name || (state->IsClone() && state->GetParentName() == name)))
            return true;
    return false;
}

AnimationClip* Animation::GetClip() const
{
    return m_Animation;
}

bool Animation::PlayDefaultAnimation(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    BuildAnimationStates();
    // Matched by clip pointer, not by name. The message below is reached when the default clip is
    // not in the clip list or was skipped for not being legacy.
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
        {
            Play(*state, mode);
            return true;
        }
    ReportMessage("Default clip could not be found in attached animations list.", 0, "", __LINE__, kLog,
        GetInstanceID());
    return false;
}

void Animation::SyncLayer(int layer)
{
    // Keeps the layers sorted and free of duplicates: with {1, 4}, adding 3 finds the place before
    // 4 and gives {1, 3, 4}, while adding 4 changes nothing.
    auto position = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
    if (position == m_SyncedLayers.end() || *position != layer)
        m_SyncedLayers.insert(position, layer);
}

void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    // Overrides existing states even where the clip has a mode of its own; that preference applies
    // only when a state is created.
    for (AnimationState* state : m_States)
        state->SetWrapMode(mode);
}

// ---- Clips

void Animation::AddClip(AnimationClip& clip)
{
    AddClip(clip, clip.GetName(), INT_MIN, INT_MAX, false);
}

void Animation::AddClip(AnimationClip& source, const std::string& name, int firstFrame, int lastFrame,
    bool addLoopFrame)
{
    if (!CheckLegacyClip(source))
        return;
    AnimationClip* clip = &source;
    // INT_MIN and INT_MAX together mean the whole clip. Unless a loop frame or another name is
    // asked for, the source itself is used and no copy is made.
    const bool fullRange = firstFrame == INT_MIN && lastFrame == INT_MAX && !addLoopFrame;
    if (!fullRange || name != source.GetName())
    {
        clip = static_cast<AnimationClip*>(ProduceObjectOfClass<AnimationClip>(kMemBaseObject, kCreateObjectDefault));
        clip->AssignNewInstanceID();
        clip->Reset();
        CopySerializedObject(source, *clip);
        clip->SetName(name.c_str());
        if (!fullRange)
        {
            // The serialized copy brought all curves along, so they are cleared before the chosen
            // range is put in.
            clip->ClearCurves();
            const float rate = source.GetSampleRate();
            // Frames become seconds through the source's sample rate: at 60, frames 30 to 90 give
            // 0.5 to 1.5.
            CopyClipRange(source, *clip, float(firstFrame) / rate, float(lastFrame) / rate, addLoopFrame);
        }
        // Comes last, when name and curves are final.
        clip->AwakeAfterLoad(4);
    }

    bool replaced = false;
    for (PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* existing = reference;
        // A clip of the same name is replaced in place, so the list keeps its order and gains no
        // second entry of that name.
        if (existing != nullptr && name == existing->GetName())
        {
            reference = clip;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(clip));

    // States not built yet will be made from the clip list, which already holds the new clip.
    if (m_States.empty())
        return;
    m_DirtyMask |= kRebindDirtyMask;
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i]->GetName() == name)
        {
            // The old state must go first, or GetState would keep finding it ahead of the new one
            // appended below.
            DeleteStateAt(i);
            break;
        }
    AddState(name, clip, StateWrapMode(*clip));
}

void Animation::RemoveClip(AnimationClip& clip)
{
    const size_t before = m_Animations.size();
    m_Animations.erase(std::remove_if(m_Animations.begin(), m_Animations.end(),
                           [&clip](const PPtr<AnimationClip>& reference) {
                               return static_cast<AnimationClip*>(reference) == &clip;
                           }),
        m_Animations.end());
    // A clip that was not in the list leaves states and bindings untouched.
    if (m_Animations.size() == before)
        return;
    for (size_t i = 0; i < m_States.size();)
    {
        // Clones share their source's clip pointer, so they are deleted along with it.
        if (m_States[i]->GetClip() == &clip)
            DeleteStateAt(i);
        else
            ++i;
    }
    m_DirtyMask |= kRebindDirtyMask;
}

void Animation::RemoveClip(const std::string& name)
{
    const size_t before = m_Animations.size();
    m_Animations.erase(std::remove_if(m_Animations.begin(), m_Animations.end(),
                           [&name](const PPtr<AnimationClip>& reference) {
                               AnimationClip* clip = reference;
                               return clip != nullptr && name == clip->GetName();
                           }),
        m_Animations.end());
    if (m_Animations.size() == before)
        return;
    for (size_t i = 0; i < m_States.size();)
    {
        // States are matched by their own name here, not by the clip they play.
        if (m_States[i]->GetName() == name)
            DeleteStateAt(i);
        else
            ++i;
    }
    m_DirtyMask |= kRebindDirtyMask;
}

// Leaves the dirty mask alone; callers that want the bindings back raise the rebind flag
// themselves. The active count goes too, because the state masks of the slots are numbered by
// active state.
void Animation::DropBoundCurves()
{
    EndBindingWrites(m_Writes);
    m_BoundCurves.clear();
    m_AffectedRoots.clear();
    m_TransformChangeMask = 0;
    m_ActiveStateCount = 0;
}

// Works in two passes: the first gives each distinct curve of all clips a slot number, the second
// fills each state's table so that the same index means the same property in every state.
void Animation::RebuildBoundCurves()
{
    EndBindingWrites(m_Writes);
    CurveIDLookup lookup(1024);
    // A dense hash map needs its empty key before the first insert and its deleted key before any
    // erase. The two must differ from each other and from real curves, hence class -1 and
    // different hashes.
    lookup.set_empty_key(CurveID("", -1, "", nullptr, 0));
    lookup.set_deleted_key(CurveID("", -1, "", nullptr, 1));

    Nerra::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? static_cast<Transform*>(gameObject->GetComponentDerived(ClassID::Transform)) : nullptr;
    AnimationBinder* binder = AnimationBinder::Get();
    if (root != nullptr && binder != nullptr)
    {
        for (AnimationState* state : m_States)
        {
            if (AnimationClip* clip = state->GetClip())
                VisitClipCurves(*clip, [&](const CurveID& curve, const void*) {
                    // The current size is the next free slot, and inserting a known curve changes
                    // nothing, so numbers stay dense. Clip A with X and Y gives 0 and 1; clip B
                    // with Y and Z reuses 1 and adds 2, three slots in all.
                    lookup.insert(std::make_pair(curve, int(lookup.size())));
                });
        }
        m_BoundCurves.resize_initialized(lookup.size(), BoundCurve());
        AnimationBinder::BindCurves(*binder, lookup, *root, *this);
        for (AnimationState* state : m_States)
        {
            state->AllocateCurves(int(lookup.size()));
            AnimationState::Curve* table = state->GetCurves();
            if (AnimationClip* clip = state->GetClip())
                VisitClipCurves(*clip, [&](const CurveID& curve, const void* pointer) {
                    auto found = lookup.find(curve);
                    // The table stores addresses inside the clip's own records, not copies, so it
                    // is valid only as long as those records stay where they are.
                    if (found != lookup.end() && pointer != nullptr)
                        table[found->second] = pointer;
                });
        }
    }
    else
        DropBoundCurves();
    m_ActiveStateCount = 0;
    // Cleared on both paths: without a transform or binder the bindings stay empty until something
    // raises the flag again.
    m_DirtyMask &= ~kRebindDirtyMask;
}

void Animation::ValidateBoundCurves()
{
    for (const BoundCurve& bound : m_BoundCurves)
    {
        // The remembered pointer is only compared, never followed, since its object may be gone.
        // One mismatch drops all bindings, because the slot numbers are shared by every state's
        // table.
        if (Object::FindLoadedObject(bound.targetInstanceID) != bound.targetObject)
        {
            DropBoundCurves();
            m_DirtyMask |= kRebindDirtyMask;
            return;
        }
    }
}
