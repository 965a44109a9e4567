#pragma once
// One clip as a legacy Animation component plays it: its time, speed, wrap mode, weight and fade, its
// layer, the cursor into the clip's events and the table of the clip's curves bound to the component.

#include <cstdint>
#include <string>
#include <utility>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Utilities/LinkedList.h"

class Animation;

// The time at which a clip of range (start, stop) is sampled for time t under wrap mode w.
float WrapTime(float t, const std::pair<float, float>& range, int wrapMode);

class AnimationState
{
public:
    // A curve of the clip: a float, vector or quaternion curve, by the kind of its bound slot.
    typedef const void* Curve;

    enum Flags : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kQueuedClone = 0x8,
        kOwnsCurves = 0x10,
        kAutoFadeOutStarted = 0x20,
        kToBeDestroyed = 0x40,
        kHasEvents = 0x80,
        kIsClone = 0x100,
        kEventCursorMask = 0x600,
    };
    enum EventCursor : uint16_t
    {
        kCursorValid = 0,
        kCursorMustSeek = 0x200,
        kCursorNothingAhead = 0x400,
        kCursorHeld = 0x600,
    };
    enum WrapMode
    {
        kWrapDefault = 0,
        kWrapOnce = 1,
        kWrapLoop = 2,
        kWrapPingPong = 4,
        kWrapClampForever = 8,
    };
    enum DirtyBits
    {
        kDirtyRebind = 1,
        kDirtyResort = 2,
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double currentTime, int wrapMode, bool isClone);

    // Enabling a disabled state restarts its clock at the time manager's current time.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    void SetTime(double time);
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    void SetWrapMode(int wrapMode);
    int GetWrapMode() const { return m_WrapMode; }
    float GetStopTime() const { return m_StopTime; }
    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight, bool stopWhenFaded);
    float GetWeight() const { return m_Weight; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    void Stop();

    // Advances the time to now, fires the events passed over and steps the fade; true when the state
    // stopped during this update.
    bool UpdateAnimationState(double now, Animation& component);
    bool UpdateFading(float dt);
    bool StepFade(float dt, bool immediate);
    // Fires the clip's events from the cursor up to time to in one direction; false when a handler
    // moved the state or changed the sign of its speed.
    bool FireEvents(float to, bool forward, Animation& component, float base, double origin, bool mirrored);

    // The sample of a state that stopped in this update, taken at its last time and a weight just above
    // the activity threshold.
    void BeginFinalSample();
    void EndFinalSample();

    // Clip changes: the range and events are read again; a clip that goes leaves the state without one.
    void RefreshFromClip();
    void DetachFromClip();

    void ShareCurvesOf(const AnimationState& other);
    void AllocateCurves(int count);
    void ReleaseCurves();
    Curve* GetCurves() const { return m_Curves; }
    bool OwnsCurves() const { return (m_Flags & kOwnsCurves) != 0; }

    // The state's script object: a weak handle whose object's first field points at the state.
    void SetScriptingObjectHandle(int handle) { m_ScriptingObjectHandle = handle; }
    int GetScriptingObjectHandle() const { return m_ScriptingObjectHandle; }
    void ReleaseScriptingObject();

    uint16_t GetFlags() const { return m_Flags; }
    void SetFlags(uint16_t flags) { m_Flags = flags; }
    uint16_t GetEventCursor() const { return m_Flags & kEventCursorMask; }
    void SetEventCursor(uint16_t cursor) { m_Flags = uint16_t((m_Flags & ~kEventCursorMask) | cursor); }
    int GetEventIndex() const { return m_EventIndex; }
    void SetEventIndex(int index) { m_EventIndex = index; }
    bool IsClone() const { return (m_Flags & kIsClone) != 0; }
    void SetQueuedClone(bool queued);
    bool IsToBeDestroyed() const { return (m_Flags & kToBeDestroyed) != 0; }
    int GetDirtyBits() const { return m_DirtyBits; }
    void ClearDirtyBits() { m_DirtyBits = 0; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    double GetLastUpdateTime() const { return m_LastUpdateTime; }
    AnimationClip* GetClip() const { return m_Clip; }
    std::pair<float, float> GetClipRange() const { return m_ClipRange; }
    // The stop of the clip range, as scripts read the length.
    float GetLength() const { return m_ClipRange.second; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }

private:
    float Wrap(float t) const { return WrapTime(t, m_ClipRange, m_WrapMode); }
    void UpdateStopTime();
    // The firing of one step of the time, per wrap mode; oldTime is the unwrapped time before it.
    void FireEventsOfStep(Animation& component, double oldTime, float newWrapped, float unwrapped);

    int m_ScriptingObjectHandle = 0;
    Curve* m_Curves = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastUpdateTime = 0.0;
    int m_Layer = 0;
    float m_Speed = 1.0f;
    float m_SyncedSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_FadeTarget = 0.0f;
    uint16_t m_Flags = kCursorMustSeek;
    int m_EventIndex = -1;
    int m_DirtyBits = kDirtyRebind | kDirtyResort;
    int m_WrapMode = kWrapDefault;
    float m_FadeSpeed = 0.0f;
    float m_SavedWrappedTime = 0.0f;
    float m_SavedWeight = 0.0f;
    std::pair<float, float> m_ClipRange{0.0f, 0.0f};
    AnimationClip* m_Clip = nullptr;
    AnimationClip::StateNode m_ClipNode;
    std::string m_Name;
    std::string m_ParentName;
};
