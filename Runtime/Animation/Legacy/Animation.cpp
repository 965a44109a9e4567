#include "Runtime/Animation/Legacy/Animation.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationBinder.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Animation, "Animation")

namespace
{
    MonoScript* ResolveScript(const ScriptReference& script)
    {
        Object* object = InstanceIDToObject(script.instanceID);
        return object != nullptr && object->GetClassID() == ClassID::MonoScript ? static_cast<MonoScript*>(object)
                                                                                : nullptr;
    }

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
        for (QuaternionCurve& record : clip.GetRotationCurves())
            visit(CurveID(record.path.c_str(), ClassID::Transform, "m_LocalRotation", nullptr,
                      CachedHash(record.m_BindingHash, record.path.c_str(), "m_LocalRotation")),
                static_cast<const void*>(&record.curve));
        for (Vector3Curve& record : clip.GetPositionCurves())
            visit(CurveID(record.path.c_str(), ClassID::Transform, "m_LocalPosition", nullptr,
                      CachedHash(record.m_BindingHash, record.path.c_str(), "m_LocalPosition")),
                static_cast<const void*>(&record.curve));
        for (Vector3Curve& record : clip.GetScaleCurves())
            visit(CurveID(record.path.c_str(), ClassID::Transform, "m_LocalScale", nullptr,
                      CachedHash(record.m_BindingHash, record.path.c_str(), "m_LocalScale")),
                static_cast<const void*>(&record.curve));
        for (FloatCurve& record : clip.GetFloatCurves())
            visit(CurveID(record.path.c_str(), record.classID, record.attribute.c_str(), ResolveScript(record.script),
                      CachedHash(record.m_BindingHash, record.path.c_str(), record.attribute.c_str())),
                static_cast<const void*>(&record.curve));
    }
}

Animation::Animation(MemoryLabel label) : Behaviour(label) {}

Animation::~Animation()
{
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    DropBoundCurves();
}

void Animation::InitializeClass()
{
    AnimationClip::SetDidModifyClipCallback(&Animation::LegacyDidModifyClip);
}

void Animation::CleanupClass()
{
    AnimationClip::SetDidModifyClipCallback(nullptr);
}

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
    if (clip == nullptr)
        while (states.IsInList())
            states.GetNext()->RemoveFromList();
}

AnimationState* Animation::AddState(const char* name, AnimationClip* clip, int wrapMode)
{
    AnimationState* state = new AnimationState();
    const TimeManager* time = GetTimeManagerPtr();
    state->Init(name, clip, time != nullptr ? time->GetCurTime() : 0.0, wrapMode, false);
    m_States.push_back(state);
    m_DirtyMask |= kRebindDirtyMask;
    return state;
}

void Animation::DropBoundCurves()
{
    m_BoundCurves.clear();
    m_AffectedRoots.clear();
    m_TransformChangeMask = 0;
    m_ActiveStateCount = 0;
}

void Animation::RebuildBoundCurves()
{
    CurveIDLookup lookup(1024);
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
                    if (found != lookup.end())
                        table[found->second] = pointer;
                });
        }
    }
    else
        DropBoundCurves();
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~kRebindDirtyMask;
}

void Animation::ValidateBoundCurves()
{
    for (const BoundCurve& bound : m_BoundCurves)
    {
        if (Object::FindLoadedObject(bound.targetInstanceID) != bound.targetObject)
        {
            DropBoundCurves();
            m_DirtyMask |= kRebindDirtyMask;
            return;
        }
    }
}
