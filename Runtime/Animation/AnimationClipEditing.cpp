// Run-time editing of legacy clips and the firing of their events between two clip times.

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEventDelivery.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    // The kind decides which record list a curve goes to, which component letters its name may end
    // in, and which message a refused partial removal gives.
    enum TransformCurveKind
    {
        kRotationCurve,
        kPositionCurve,
        kScaleCurve,
    };

    struct TransformPrefix
    {
        const char* prefix;
        TransformCurveKind kind;
    };

    // Tried in this order: the serialized field name before the script property name.
    const TransformPrefix kTransformPrefixes[] = {
        { "m_LocalRotation", kRotationCurve },
        { "localRotation", kRotationCurve },
        { "m_LocalPosition", kPositionCurve },
        { "localPosition", kPositionCurve },
        { "m_LocalScale", kScaleCurve },
        { "localScale", kScaleCurve },
    };

    // Compares only the start of the name, so "m_LocalPosition.x" and plain "m_LocalPosition" both
    // give the position entry; the component letter is checked later. The result points into the
    // static table, so nobody frees it. Null sends SetCurve on to the float curves.
    const TransformPrefix* FindTransformPrefix(const std::string& propertyName)
    {
        for (const TransformPrefix& entry : kTransformPrefixes)
        {
            if (BeginsWith(propertyName.c_str(), entry.prefix))
                return &entry;
        }
        return nullptr;
    }

    // The component named by the last character, or -1.
    int TransformComponent(const std::string& propertyName, TransformCurveKind kind)
    {
        // For example, "m_LocalRotation.w" gives 3, while "m_LocalPosition.w" gives -1 because
        // only rotations have a w.
        const char* components = kind == kRotationCurve ? "xyzw" : "xyz";
        const char last = propertyName.empty() ? '\0' : propertyName.back();
        // strchr also matches the terminating zero, so an empty name must not reach it: looking
        // for '\0' in "xyz" would give 3 instead of -1.
        const char* found = last != '\0' ? std::strchr(components, last) : nullptr;
        return found ? int(found - components) : -1;
    }

    // Each text is used as a format string with the property name as its one argument, so it must
    // keep exactly one %s.
    const char* RemovalError(TransformCurveKind kind)
    {
        switch (kind)
        {
        case kRotationCurve:
            return "Can't remove individual animation rotation curve %s you must remove the entire animation curve "
                   "with m_LocalRotation.";
        case kPositionCurve:
            return "Can't remove individual position animation curve %s you must remove the entire animation curve "
                   "with m_LocalPosition.";
        default:
            return "Can't remove individual scale animation curve %s you must remove the entire animation curve "
                   "with m_LocalScale.";
        }
    }

    // True only for an exact match with one of the two spellings of this kind; "localScale"
    // passes, "localScale.x" does not.
    bool IsWholeCurveName(const std::string& propertyName, TransformCurveKind kind)
    {
        for (const TransformPrefix& entry : kTransformPrefixes)
        {
            if (entry.kind == kind && propertyName == entry.prefix)
                return true;
        }
        return false;
    }

    // The first record with exactly this path, or end(). SetTransformCurve adds a record only
    // after this search fails, which keeps its additions to one record per path.
    template<class Record>
    typename std::vector<Record>::iterator FindByPath(std::vector<Record>& records, const std::string& path)
    {
        return std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.path == path; });
    }

    // Answers false when nothing changed (a removal of a record that is not there).
    template<class Record>
    bool SetTransformCurve(std::vector<Record>& records, const std::string& path, const std::string& propertyName,
        TransformCurveKind kind, const AnimationCurve* curve)
    {
        auto found = FindByPath(records, path);
        if (curve == nullptr)
        {
            if (found == records.end())
                return false;
            records.erase(found);
            return true;
        }
        if (found == records.end())
        {
            Record record;
            record.path = path;
            records.push_back(std::move(record));
            // push_back may move the whole vector, so the old iterator cannot be used and the new
            // record is looked up from the end.
            found = records.end() - 1;
        }
        const int component = TransformComponent(propertyName, kind);
        if (component < 0)
        {
            ErrorString("Can't assign curve because " + propertyName + " is not a valid Transform property.");
            return true;
        }
        // Merges one scalar curve into the record's combined curve, so the x, y and z of a path
        // arrive through three calls on the same record.
        CombineComponentCurve(*curve, component, found->curve);
        return true;
    }
}

void AnimationClip::SetCurve(const std::string& relativePath, int classID, int script, const std::string& propertyName,
    const AnimationCurve* curve)
{
    if (m_AnimationType != 1)
    {
        ErrorString("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips");
        return;
    }

    // The class counts as well as the name: a property called "localScale" on another component
    // class is stored as an ordinary float curve.
    const TransformPrefix* prefix = classID == ClassID::Transform ? FindTransformPrefix(propertyName) : nullptr;
    if (prefix != nullptr)
    {
        // A removal erases the record with all its components, so a name for a single component is
        // refused before anything is touched.
        if (curve == nullptr && !IsWholeCurveName(propertyName, prefix->kind))
        {
            ErrorString(FormatString(RemovalError(prefix->kind), propertyName.c_str()));
            return;
        }
        bool changed;
        // Rotation records are a different type from position and scale records, so they cannot
        // share the conditional expression below and need their own call.
        if (prefix->kind == kRotationCurve)
            changed = SetTransformCurve(m_RotationCurves, relativePath, propertyName, prefix->kind, curve);
        else
            changed = SetTransformCurve(prefix->kind == kPositionCurve ? m_PositionCurves : m_ScaleCurves,
                relativePath, propertyName, prefix->kind, curve);
        if (changed)
            ClipWasModified(true);
        return;
    }

    if (classID == -1)
    {
        ErrorString("Can't assign curve because the type does not inherit from Component.");
        return;
    }

    // A float curve is identified by class, path, attribute and script together; a difference in
    // any one of them makes it a separate curve.
    auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& r) {
        return r.classID == classID && r.path == relativePath && r.attribute == propertyName &&
            r.script.instanceID == script;
    });
    if (curve == nullptr)
    {
        // Removing a curve that is not there leaves the clip as it was, so no modification is
        // reported.
        if (found == m_FloatCurves.end())
            return;
        m_FloatCurves.erase(found);
    }
    else if (found == m_FloatCurves.end())
    {
        FloatCurve record;
        record.path = relativePath;
        record.attribute = propertyName;
        record.classID = classID;
        record.script.instanceID = script;
        record.curve = *curve;
        m_FloatCurves.push_back(std::move(record));
    }
    else
        found->curve = *curve;
    ClipWasModified(true);
}

void AnimationClip::ClearCurves()
{
    // Events stay in place, and the modification is reported even if the lists were already empty.
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    ClipWasModified(true);
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // Keeps m_Events sorted by time, which the search itself relies on. The new event goes before
    // those of equal time: adding one at 1 to events at 0, 1 and 2 puts it at index 1.
    auto at = std::lower_bound(m_Events.begin(), m_Events.end(), event.time,
        [](const AnimationEvent& e, float time) { return e.time < time; });
    // The sender is reset on the stored copy, so the caller's event is unchanged.
    AnimationEvent& added = *m_Events.insert(at, event);
    added.stateSender = nullptr;
    ClipWasModified(false);
}

void AnimationClip::FireAnimationEvents(float from, float to, Nerra::Component& target)
{
    if (from == to || m_Events.empty())
        return;
    // The events to fire are taken first: a handler may add events to this clip.
    Events fired;
    if (from < to)
    {
        // The loop below leaves out events exactly at from, since the step that ended there has
        // fired them. A step starting at 0 has no such predecessor, so the first event is taken
        // here if it sits at 0.
        if (from == 0.0f && m_Events.front().time == 0.0f)
            fired.push_back(m_Events.front());
        for (const AnimationEvent& event : m_Events)
        {
            if (event.time > from && event.time <= to)
                fired.push_back(event);
        }
    }
    else
    {
        // The time has wrapped: the tail of the clip is taken first, then its beginning. A step
        // from 0.9 to 0.1 fires an event at 0.95 before one at 0.05.
        for (const AnimationEvent& event : m_Events)
        {
            if (event.time > from)
                fired.push_back(event);
        }
        // Up to and including to, as the forward step does; an event at 0 when the step ends at 0 is
        // left to the next step, which starts at 0.
        for (const AnimationEvent& event : m_Events)
        {
            if (event.time <= to && !(to == 0.0f && event.time == 0.0f))
                fired.push_back(event);
        }
    }
    // Handlers receive the copies, so what they write into an event does not reach the clip. No
    // animation state is passed on this path.
    for (AnimationEvent& event : fired)
        FireAnimationEvent(event, nullptr, target);
}
