#pragma once
// One piece of animation: legacy curves per transform path and property, the events, and the runtime
// blob the animator plays, with the bindings of its curves.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Motion.h"
#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Meshes/CompressedAnimationCurve.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationState;
class BinaryReadTransfer;

namespace Nerra
{
    class Component;
}

// A reference to a script, stored as an instance id (the script class lives above this library).
struct ScriptReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtrInstanceID(instanceID); }
    friend bool operator==(const ScriptReference&, const ScriptReference&) = default;
};

struct Vector3Curve
{
    std::string path;
    AnimationCurveVector3 curve;
    uint32_t m_BindingHash = 0;

    static const char* GetTypeString() { return "Vector3Curve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

struct FloatCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    ScriptReference script;
    AnimationCurve curve;
    uint32_t m_BindingHash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

struct PPtrCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    ScriptReference script;
    dynamic_array<PPtrKeyframe> curve{kMemDynamicArray};

    static const char* GetTypeString() { return "PPtrCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
};


// Curves a binding occupies in a clip: 3 for a transform position or scale, 4 for a rotation, else 1.
int GenericBindingCurveCount(const GenericBinding& binding);

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemDynamicArray};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // The legacy state firing the event, only while its method runs.
    AnimationState* stateSender = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        else
        {
            transfer.Transfer(time, "time");
            transfer.Transfer(functionName, "functionName");
            transfer.Transfer(data, "data");
            transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
            transfer.Transfer(floatParameter, "floatParameter");
            transfer.Transfer(intParameter, "intParameter");
            transfer.Transfer(messageOptions, "messageOptions");
        }
    }
};

class AnimationClip : public Motion
{
public:
    static constexpr int kClassID = 74;
    static constexpr size_t kBlobBlockSize = 4096;

    typedef std::vector<QuaternionCurve> QuaternionCurves;
    typedef std::vector<Vector3Curve> Vector3Curves;
    typedef std::vector<FloatCurve> FloatCurves;
    typedef std::vector<PPtrCurve> PPtrCurves;
    typedef std::vector<AnimationEvent> Events;
    typedef ListNode<AnimationState> StateNode;
    // With a clip the states of the list refresh; with null (the clip is going) they detach and the
    // list empties.
    typedef void (*DidModifyClipCallback)(AnimationClip* clip, ListElement& states);

    explicit AnimationClip(MemoryLabel label);
    ~AnimationClip() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    virtual bool IsAnimatorMotion() const { return m_AnimationType == 2 || m_AnimationType == 3; }

    static void InitializeClass();
    static void SetDidModifyClipCallback(DidModifyClipCallback callback);

    std::pair<float, float> GetRange();
    float GetLength();
    std::pair<float, float> GetCachedRange() const { return m_CachedRange; }
    // The blob when there is one of a known size, else null.
    kintra::animation::ClipMuscleConstant* GetRuntimeClip() const;
    bool HasEvents() const { return !m_Events.empty(); }
    void ClipWasModified(bool cleanupRuntimeData);

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    Events& GetEvents() { return m_Events; }
    ListElement& GetAnimationStates() { return m_AnimationStates; }

    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    kintra::memory::ChainedAllocator& GetBlobAllocator() { return m_BlobAllocator; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    // Takes a blob built in the clip's own allocator, with its byte size.
    void SetRuntimeClip(kintra::animation::ClipMuscleConstant* blob, uint32_t size);

    // Run-time editing of legacy clips (AnimationClipEditing.cpp). classID is the animated engine class
    // (4 Transform, 114 a script, whose MonoScript instance id is script), -1 for a type that is not a
    // component; a null curve removes.
    void SetCurve(const std::string& relativePath, int classID, int script, const std::string& propertyName,
        const AnimationCurve* curve);
    // Every curve goes; the events stay.
    void ClearCurves();
    void EnsureQuaternionContinuity();
    // A copy, before the events of the same time.
    void AddEvent(const AnimationEvent& event);
    // The events passed going from clip time from to clip time to (wrapped around when from > to),
    // delivered to target's game object.
    void FireAnimationEvents(float from, float to, Nerra::Component& target);

    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed);
    // False (the rotation curves untouched) when a record holds more values or slopes than keys.
    bool DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void CleanupRuntimeData();
    void NotifyModified();
    // Makes the blob root when there is none: one block of the stored size first, when plausible.
    void PrepareBlob(size_t remainingBytes);
    // Drops a blob that the runtime could not sample safely, with an error naming the clip.
    void CheckBlob(BinaryReadTransfer* reader);

    kintra::memory::ChainedAllocator m_BlobAllocator;
    ListElement m_AnimationStates;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    int32_t m_AnimationType = 1;
    kintra::animation::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    AABB m_Bounds;
};
