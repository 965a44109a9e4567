/*
 * Plays one clip: advances its time, wraps that into the clip's range, fires the events passed on
 * the way and steps the weight's fade. UpdateAnimationState drives a step; FireEventsOfStep splits
 * it where playback loops or turns, and FireEvents walks the event cursor. m_Time runs on
 * unwrapped while m_WrappedTime is the position within the clip, and the two must change together.
 * Event handlers can call back into the setters in the middle of a step, so the cursor state, the
 * clip and the wrapped time are checked again after each event.
 */
#include "Runtime/Animation/Legacy/AnimationState.h"

#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimationEventDelivery.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kFinalSampleWeight = 0.0001001f;

    int Sign(float value) { return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0); }

    // floor of a quotient as the cursor code takes it: truncation, with negative quotients lowered first.
    // Quotients too large for an integer (or not a number) count as 0.
    int64_t FloorQuotient(float quotient)
    {
        // Truncation rounds towards zero, so negatives are lowered first: -0.25 becomes about
        // -1.25 and then -1.
        if (quotient < 0.0f)
            quotient -= 0.99999994f;
        // Written as a negation so that a quotient that is not a number is caught too.
        if (!(std::fabs(quotient) < 9.0e18f))
            return 0;
        return int64_t(quotient);
    }

    double CurrentTime()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetCurTime() : 0.0;
    }
}

float WrapTime(float t, const std::pair<float, float>& range, int wrapMode)
{
    const float start = range.first;
    const float stop = range.second;
    // The stop time itself is outside: at exactly the stop, looping returns the start and clamping
    // returns the stop.
    if (t >= start && t < stop)
        return t;
    if (wrapMode == AnimationState::kWrapOnce || wrapMode == AnimationState::kWrapClampForever)
        return t >= stop ? stop : start;
    const float length = stop - start;
    if (wrapMode != AnimationState::kWrapLoop && wrapMode != AnimationState::kWrapPingPong)
        return t;
    // An empty range has nothing to repeat.
    if (!(length > 0.0f))
        return start;
    const float a = t - start;
    // For the range 1 to 3 and t = 6, a is 5, two whole lengths are taken off and the result is 1
    // + 1 = 2.
    if (wrapMode == AnimationState::kWrapLoop)
        return start + (a - length * std::floor(a / length));
    // A full cycle is two lengths, the second one mirrored. For the range 0 to 2, t = 3 gives 2 -
    // |3 - 2| = 1, on the way back.
    return start + (length - std::fabs(a - 2.0f * length * std::floor(a / (2.0f * length)) - length));
}

AnimationState::AnimationState() : m_ClipNode(this) {}

AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    m_Name.clear();
    ReleaseCurves();
    // Leaves the clip's list of states, which would otherwise keep a node of a destroyed object.
    m_ClipNode.RemoveFromList();
    ReleaseScriptingObject();
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double currentTime, int wrapMode, bool isClone)
{
    m_Flags = uint16_t(m_Flags & ~(kIsClone | kHasEvents));
    if (isClone)
        m_Flags |= kIsClone;
    // The state may still be linked to an earlier clip, so it leaves that list before joining the
    // new one.
    m_ClipNode.RemoveFromList();
    m_Clip = clip;
    m_Name = name;
    if (clip != nullptr)
    {
        m_ClipRange = clip->GetRange();
        m_ClipNode.InsertBefore(clip->GetAnimationStates());
        if (clip->HasEvents())
            m_Flags |= kHasEvents;
    }
    m_Weight = 0.0f;
    m_WrappedTime = 0.0f;
    m_FadeOutLength = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastUpdateTime = currentTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_SyncedSpeed = 1.0f;
    m_Flags = uint16_t(m_Flags & ~(kFading | kEnabled | kStopWhenFaded | kQueuedClone | kAutoFadeOutStarted |
                                   kToBeDestroyed | kEventCursorMask));
    // Needs the range, speed and time set above, as it wraps the time and works out the stop time
    // from them.
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = Wrap(0.0f);
    SetEventCursor(kCursorMustSeek);
    m_DirtyBits = kDirtyRebind | kDirtyResort;
}

void AnimationState::SetEnabled(bool enabled)
{
    // Time spent disabled must not count: without the new stamp, the first update would jump by
    // the whole pause. Enabling an enabled state leaves the stamp alone.
    if (enabled && !GetEnabled())
        m_LastUpdateTime = CurrentTime();
    if (enabled)
        m_Flags |= kEnabled;
    else
        m_Flags = uint16_t(m_Flags & ~kEnabled);
}

void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = Wrap(float(time));
    // The next step looks for its event from the new position, so events jumped over do not fire.
    SetEventCursor(kCursorMustSeek);
}

void AnimationState::SetSpeed(float speed)
{
    // A held cursor points at an event that has fired and stopped the state. Moving one past it in
    // the new direction keeps it from firing again.
    if (GetEventCursor() == kCursorHeld && speed != 0.0f)
    {
        int direction = speed > 0.0f ? 1 : -1;
        if (m_WrapMode == kWrapPingPong)
        {
            const float length = m_ClipRange.second - m_ClipRange.first;
            // In odd half cycles a positive speed runs backwards through the clip. With the range
            // 0 to 2 and m_Time 3, the quotient 1.5 floors to 1, so the direction flips.
            if (length > 0.0f && (FloorQuotient(float((m_Time - m_ClipRange.first) / length)) & 1) != 0)
                direction = -direction;
        }
        SetEventCursor(kCursorValid);
        m_EventIndex += direction;
    }
    else if (Sign(speed) != Sign(m_Speed))
        SetEventCursor(kCursorMustSeek);
    // Assigned after the sign comparison, which needs the old speed, and before UpdateStopTime,
    // which reads the new one.
    m_Speed = speed;
    m_SyncedSpeed = speed;
    UpdateStopTime();
}

void AnimationState::UpdateStopTime()
{
    // These modes end at the side the speed is heading for; the others have no end, so their stop
    // time is infinite.
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = m_Speed >= 0.0f ? m_ClipRange.second : m_ClipRange.first;
    else
        m_StopTime = m_Speed >= 0.0f ? kInfinity : -kInfinity;
}

void AnimationState::SetWrapMode(int wrapMode)
{
    m_WrapMode = wrapMode;
    m_WrappedTime = Wrap(float(m_Time));
    UpdateStopTime();
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    // Weight per second: going from 1 to 0 over 0.5 gives -2. Very short fades avoid the division
    // and use a rate steep enough to be over almost at once.
    const float rate = double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A faster fade already heading for the same target is kept, so repeated requests cannot slow
    // it down.
    const bool keepRunning = IsFading() && std::fabs(m_FadeTarget - target) < 0.0001f &&
                             std::fabs(m_FadeSpeed) > std::fabs(rate);
    if (!keepRunning)
        m_FadeSpeed = rate;
    // With the weight already at its target the rate is 0 and the fade would never end; this speed
    // overshoots on the next step, which ends it.
    if (std::fabs(m_FadeSpeed) < 0.0001f)
        m_FadeSpeed = 100000.0f;
    m_FadeTarget = target;
    // Also clears the automatic fade-out mark, so UpdateFading has to set that after calling this.
    m_Flags = uint16_t((m_Flags | kFading) & ~(kStopWhenFaded | kAutoFadeOutStarted));
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
}

// Cancels any running fade and leaves the state's time and enabled flag alone.
void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    m_Flags = uint16_t(m_Flags & ~(kFading | kStopWhenFaded | kAutoFadeOutStarted));
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared below; a queued clone that was not running is not marked
    // for destruction.
    if (GetEnabled() && (m_Flags & kQueuedClone) != 0)
        m_Flags |= kToBeDestroyed;
    m_Time = 0.0;
    m_WrappedTime = Wrap(0.0f);
    m_Flags = uint16_t(m_Flags & ~(kFading | kEnabled | kStopWhenFaded));
    SetEventCursor(kCursorMustSeek);
}

void AnimationState::SetQueuedClone(bool queued)
{
    if (queued)
        m_Flags |= kQueuedClone;
    else
        m_Flags = uint16_t(m_Flags & ~kQueuedClone);
}

// Returns true when a fade ended in this call and stopped the state. StepFade has then saved the
// last position for BeginFinalSample.
bool AnimationState::UpdateAnimationState(double now, Animation& component)
{
    const float dt = float(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const float delta = dt * m_SyncedSpeed;
    if (delta != 0.0f)
    {
        const double oldTime = m_Time;
        m_Time += delta;
        // Builds on the wrapped time, so it leaves the clip's range only in a step that crosses an
        // end.
        const float unwrapped = m_WrappedTime + delta;
        const double start = m_ClipRange.first;
        const double stop = m_ClipRange.second;
        const double length = stop - start;
        float wrapped = m_WrappedTime;
        bool known = true;
        switch (m_WrapMode)
        {
            case kWrapDefault:
                wrapped = unwrapped;
                break;
            case kWrapOnce:
            case kWrapClampForever:
                wrapped = float(m_Time < start ? start : (m_Time > stop ? stop : m_Time));
                break;
            case kWrapLoop:
                if (unwrapped >= m_ClipRange.second || unwrapped < m_ClipRange.first)
                {
                    // Taken afresh from m_Time at each crossing. For the range 0 to 2, moving from
                    // 3.9 to 4.2 takes off two lengths and gives 0.2.
                    const double a = m_Time - start;
                    wrapped = length > 0.0 ? float(start + (a - length * std::floor(a / length))) : float(start);
                }
                else
                    wrapped = unwrapped;
                break;
            case kWrapPingPong:
                wrapped = WrapTime(float(m_Time), m_ClipRange, kWrapPingPong);
                break;
            default:
                ErrorString("Unknown wrapMode");
                // The wrapped time stays put and no events fire, though m_Time has already moved.
                known = false;
                break;
        }
        // FireEvents still needs the old wrapped time to seek from, so the new one is stored
        // afterwards, and only if no handler has moved it in the meantime.
        const float before = m_WrappedTime;
        if (known && (m_Flags & kHasEvents) != 0 && m_Clip != nullptr)
            FireEventsOfStep(component, oldTime, wrapped, unwrapped);
        if (m_WrappedTime == before)
            m_WrappedTime = wrapped;
    }
    // Fades run on elapsed time, not on time scaled by the speed.
    return UpdateFading(dt);
}

// w is the new wrapped time and u the same step before wrapping. Each call passes the m_Time at
// which its base point lies, so that FireEvents can turn an event's clip time back into m_Time if
// a handler halts playback there.
void AnimationState::FireEventsOfStep(Animation& component, double oldTime, float w, float u)
{
    const float S = m_ClipRange.first;
    const float E = m_ClipRange.second;
    const float L = E - S;
    const double T = m_Time;
    const bool fwd = m_SyncedSpeed >= 0.0f;
    const int last = int(m_Clip->GetEvents().size()) - 1;
    switch (m_WrapMode)
    {
        case kWrapDefault:
            FireEvents(u, fwd, component, S, S, false);
            break;
        case kWrapOnce:
        case kWrapClampForever:
            FireEvents(float(T), fwd, component, S, S, false);
            break;
        case kWrapLoop:
            if (u >= E)
            {
                // First the rest of the old pass, then the new one from its first event. For the
                // range 0 to 2, T = 4.2 and w = 0.2, the new pass began at 4.0 and the old one at
                // 2.0. The second stretch is dropped if a handler interfered in the first.
                if (FireEvents(E, fwd, component, S, T - (w - S) - L, false))
                {
                    m_EventIndex = 0;
                    SetEventCursor(kCursorValid);
                    FireEvents(w, fwd, component, S, T - (w - S), false);
                }
            }
            else if (u < S)
            {
                // The same in reverse: down to the start, then on from the last event. The pass
                // being left began at T + (E - w), and the one entered lies a length earlier.
                if (FireEvents(S, fwd, component, S, T + (E - w), false))
                {
                    m_EventIndex = last;
                    SetEventCursor(kCursorValid);
                    FireEvents(w, fwd, component, S, T + (E - w) - L, false);
                }
            }
            else
                FireEvents(u, fwd, component, S, T - (u - S), false);
            break;
        case kWrapPingPong:
        {
            // Without a length there are no half cycles to divide by.
            if (!(L > 0.0f))
                break;
            const int64_t oldHalf = FloorQuotient(float((oldTime - S) / L));
            const int64_t newHalf = FloorQuotient(float((T - S) / L));
            // The direction through the clip, which is the opposite of the speed's in odd half
            // cycles.
            const bool dir = fwd != ((newHalf & 1) != 0);
            // In the odd half cycles the clip plays mirrored: an event there lies at T + (w - e.time).
            const bool oddHalf = (newHalf & 1) != 0;
            if (oldHalf == newHalf)
                FireEvents(w, dir, component, S, oddHalf ? T + (w - S) : T - (w - S), oddHalf);
            else if (dir)
            {
                // Turned at the start.
                const double origin = fwd ? T - (w - S) : T + (w - S);
                if (FireEvents(S, false, component, S, origin, fwd))
                {
                    const std::vector<AnimationEvent>& events = m_Clip->GetEvents();
                    // An event exactly at the turning point fired in the first stretch, so the way
                    // back starts beyond it.
                    m_EventIndex = !events.empty() && events.front().time == S ? 1 : 0;
                    SetEventCursor(kCursorValid);
                    // Placed from the turning point, as before it.
                    FireEvents(w, true, component, S, origin, !fwd);
                }
            }
            else
            {
                // Turned at the end.
                const double origin = fwd ? T - (E - w) : T + (E - w);
                if (FireEvents(E, true, component, E, origin, !fwd))
                {
                    const std::vector<AnimationEvent>& events = m_Clip->GetEvents();
                    // If that was the only event, the index becomes -1 and the second call returns
                    // without firing.
                    m_EventIndex = !events.empty() && events.back().time == E ? last - 1 : last;
                    SetEventCursor(kCursorValid);
                    FireEvents(w, false, component, E, origin, fwd);
                }
            }
            break;
        }
        default:
            break;
    }
}

// Fires the events from the cursor up to and including "to". Returns false when a handler changed
// playback or removed the clip, which tells the caller to drop the rest of the step.
bool AnimationState::FireEvents(float to, bool forward, Animation& component, float base, double origin, bool mirrored)
{
    if (m_Clip == nullptr)
        return true;
    std::vector<AnimationEvent>& events = m_Clip->GetEvents();
    const float c = m_WrappedTime;
    const int count = int(events.size());
    // Takes the nearest event at or ahead of the old wrapped time, which needs the events sorted
    // by time. With events at 0.5 and 1.0 and the time at 0.7, forwards finds index 1 and
    // backwards index 0.
    if (GetEventCursor() == kCursorMustSeek)
    {
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if (events[size_t(i)].time >= c)
                    found = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= c)
                    found = i;
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            SetEventCursor(kCursorValid);
        }
        else
            SetEventCursor(kCursorNothingAhead);
    }
    // Nothing lies ahead of the time the cursor was sought from.
    if (GetEventCursor() == kCursorNothingAhead || m_EventIndex < 0)
        return true;
    const int startSign = Sign(m_SyncedSpeed);
    while (m_EventIndex < count)
    {
        // A copy: a handler may change the clip's events.
        AnimationEvent event = events[size_t(m_EventIndex)];
        // The cursor stays on this event, and the next step carries on from it.
        if (forward ? event.time > to : event.time < to)
            return true;
        FireAnimationEvent(event, this, component);
        // A handler can detach the clip, after which its event list must not be touched.
        if (m_Clip == nullptr)
            return false;
        if (GetEventCursor() != kCursorMustSeek)
        {
            m_EventIndex += forward ? 1 : -1;
            if (m_EventIndex < 0)
                return true;
            continue;
        }
        // A handler set the time or changed the sign of the speed.
        if (Sign(m_SyncedSpeed) == startSign || m_WrappedTime != c)
            return false;
        // Reversed or stopped in place: the state stays at the event.
        const double offset = double(event.time) - double(base);
        // In a mirrored half m_Time falls as clip time rises. With the range 0 to 2 and origin 4,
        // an event at 1.5 lies at 2.5.
        m_Time = mirrored ? origin - offset : origin + offset;
        m_WrappedTime = event.time;
        if (m_SyncedSpeed != 0.0f)
        {
            // The event has fired, so the cursor steps off it in the new direction. When stopped,
            // it is held there until SetSpeed moves it.
            m_EventIndex += forward ? -1 : 1;
            SetEventCursor(kCursorValid);
        }
        else
            SetEventCursor(kCursorHeld);
        return false;
    }
    return true;
}

bool AnimationState::UpdateFading(float dt)
{
    bool result = false;
    if ((m_Flags & kAutoFadeOutStarted) == 0 && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // How far playback is past the start of the fade-out. With the stop at 2, a fade-out of
        // 0.5 and m_Time 1.6, the fade should have begun at 1.5, so d is 0.1.
        const float d = m_Speed >= 0.0f ? float(m_Time - (double(m_StopTime) - double(m_FadeOutLength)))
                                        : float((double(m_StopTime) + double(m_FadeOutLength)) - m_Time);
        if (d > 0.0f)
        {
            SetWeightTarget(0.0f, m_FadeOutLength, true);
            // Keeps later updates from starting the fade-out again while it runs.
            m_Flags |= kAutoFadeOutStarted;
            // Without a fade-out length the fade ends here at once and the state stops.
            result = StepFade(d, m_FadeOutLength == 0.0f);
        }
    }
    if (IsFading())
        return StepFade(dt, false);
    return result;
}

bool AnimationState::StepFade(float dt, bool immediate)
{
    m_Weight += m_FadeSpeed * dt;
    // The comparisons are strict, so a weight that lands exactly on the target ends on the
    // following step.
    const bool ended = immediate || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) ||
                       (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!ended)
        return false;
    m_Weight = m_FadeTarget;
    m_Flags = uint16_t(m_Flags & ~(kFading | kAutoFadeOutStarted));
    if ((m_Flags & kStopWhenFaded) == 0)
        return false;
    // Stop resets the wrapped time, so the last position is kept first.
    m_SavedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

// Puts the state back at its last position, enabled and with a tiny weight. It must be paired with
// EndFinalSample, whose second swap undoes the first.
void AnimationState::BeginFinalSample()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = kFinalSampleWeight;
    m_Flags |= kEnabled;
}

void AnimationState::EndFinalSample()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_Weight = m_SavedWeight;
    // Disables the state whatever it was before BeginFinalSample.
    m_Flags = uint16_t(m_Flags & ~kEnabled);
}

void AnimationState::RefreshFromClip()
{
    if (m_Clip != nullptr)
    {
        m_ClipRange = m_Clip->GetRange();
        if (m_Clip->HasEvents())
            m_Flags |= kHasEvents;
        else
            m_Flags = uint16_t(m_Flags & ~kHasEvents);
    }
    // The clip's curves may have changed, so the existing bindings can no longer be relied on.
    m_DirtyBits |= kDirtyRebind;
}

void AnimationState::DetachFromClip()
{
    m_Clip = nullptr;
    m_Flags = uint16_t(m_Flags & ~kHasEvents);
    m_DirtyBits |= kDirtyRebind;
}

// Borrows the array: it stays the other state's to free, so that state must keep it for as long as
// this one uses it.
void AnimationState::ShareCurvesOf(const AnimationState& other)
{
    ReleaseCurves();
    m_Curves = other.m_Curves;
    m_Flags = uint16_t(m_Flags & ~kOwnsCurves);
}

void AnimationState::AllocateCurves(int count)
{
    ReleaseCurves();
    if (count <= 0)
        return;
    m_Curves = static_cast<Curve*>(AllocateMemory(sizeof(Curve) * size_t(count), kMemAnimation, 16, __FILE__, __LINE__));
    // The memory arrives uninitialised, so each entry is cleared.
    for (int i = 0; i < count; ++i)
        m_Curves[i] = nullptr;
    m_Flags |= kOwnsCurves;
}

// Frees an owned array and merely forgets a borrowed one. Calling it twice does nothing more.
void AnimationState::ReleaseCurves()
{
    if (OwnsCurves() && m_Curves != nullptr)
        FreeMemory(m_Curves, kMemAnimation);
    m_Curves = nullptr;
    m_Flags = uint16_t(m_Flags & ~kOwnsCurves);
}

void AnimationState::ReleaseScriptingObject()
{
    if (m_ScriptingObjectHandle == 0)
        return;
    // A handle is set only under a script host.
    const ScriptingHost* host = GetScriptingHost();
    // The managed object is reached through the handle, so its pointer to this state is cleared
    // before the handle is freed.
    if (MonoObject* object = host->handleTarget(m_ScriptingObjectHandle))
        host->setHandleObjectAddress(object, nullptr);
    host->freeHandle(m_ScriptingObjectHandle);
    m_ScriptingObjectHandle = 0;
}
