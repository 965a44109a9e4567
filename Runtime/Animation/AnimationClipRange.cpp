/*
 * Cuts a time range out of a clip's legacy curves and appends the pieces to another clip.
 * CopyClipRange orders the two bounds and runs CopyRecords once per curve list; that cuts each
 * record's curve, copies the fields that identify it and lets a callback add the loop key before
 * the record is stored. Curves that give no usable piece are skipped. The templates do the work
 * and the overloads forward to them, so float, vector and quaternion curves are cut by the same
 * rules.
 */
#include "Runtime/Animation/AnimationClipRange.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Math/AnimationCurveUtility.h"

namespace
{
    // Expects start to be no greater than stop, as CopyClipRange ensures. With keys at 0, 1, 2 and
    // 3, a cut from 0.4 to 2.3 interpolates both ends and keeps the keys at 1 and 2, giving times
    // 0, 0.6, 1.6 and 1.9.
    template<class T>
    bool CopyCurveRangeTpl(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start,
        float stop)
    {
        typedef KeyframeTpl<T> Key;
        const int n = source.GetKeyCount();
        if (n < 2)
            return false;
        const std::pair<float, float> range = source.GetRange();
        // Bounds outside the curve are pulled in to its own range, so no key is made beyond its
        // ends.
        const float b = std::clamp(start, range.first, range.second);
        const float e = std::clamp(stop, range.first, range.second);
        if (std::fabs(b - e) < 0.001f)
            return false;

        int i = FindNearestKey(source, b);
        int j = FindNearestKey(source, e);
        auto keyAt = [&](float t) {
            const int s = source.FindSegmentIndexFromHint(-1, t);
            return InterpolateKey(source.GetKey(s), source.GetKey(s + 1), t);
        };

        Key first;
        // A key within 0.001 of the bound is taken as it is, slopes included, instead of creating
        // a second key almost on top of it. Either way i ends at the first key to copy after the
        // start.
        if (std::fabs(b - source.GetKey(i).time) < 0.001f)
        {
            first = source.GetKey(i);
            ++i;
        }
        else
        {
            first = keyAt(b);
            if (b > source.GetKey(i).time)
                ++i;
        }
        Key last;
        if (std::fabs(e - source.GetKey(j).time) < 0.001f)
            last = source.GetKey(j);
        else
        {
            last = keyAt(e);
            // The loop below stops before j, so a key lying before the end must be stepped past to
            // be included.
            if (e > source.GetKey(j).time)
                ++j;
        }

        std::vector<Key> keys;
        keys.reserve(size_t(std::max(j - i + 3, 2)));
        keys.push_back(first);
        for (int k = i; k < j; ++k)
            keys.push_back(source.GetKey(k));
        keys.push_back(last);
        // The shift is by start, not by the clamped b, so curves of one clip stay aligned: a curve
        // beginning at 1, cut from 0.5, begins at 0.5 in the result.
        for (Key& key : keys)
            key.time -= start;
        destination.Assign(keys.data(), keys.data() + keys.size());
        return true;
    }

    template<class T>
    void AddLoopFrameTpl(AnimationCurveTpl<T>& curve, float time)
    {
        if (curve.GetKeyCount() < 2)
            return;
        // The closing key repeats the first key's value. The time must lie after the last key,
        // because the smoothing below takes the last index to be this key.
        KeyframeTpl<T> key = curve.GetKey(0);
        key.time = time;
        key.inSlope = key.outSlope;
        curve.AddKey(key);
        SmoothLoopTangents(curve, 0, 0.0f);
        SmoothLoopTangents(curve, curve.GetKeyCount() - 1, 0.0f);
    }

    // Each record of one kind whose curve has keys in the range, copied with its fields and binding hash;
    // closeLoop may add the closing key.
    template<class Record, class CopyFields, class CloseLoop>
    void CopyRecords(const std::vector<Record>& from, std::vector<Record>& to, float start, float stop,
        CopyFields copyFields, CloseLoop closeLoop)
    {
        // The two vectors must be different, since appending to the one being iterated would
        // invalidate the loop.
        for (const Record& source : from)
        {
            Record record;
            if (!CopyCurveRange(source.curve, record.curve, start, stop))
                continue;
            copyFields(source, record);
            record.m_BindingHash = source.m_BindingHash;
            record.curve.SetPreInfinity(kWrapModeOnce);
            record.curve.SetPostInfinity(kWrapModeOnce);
            closeLoop(record.curve);
            to.push_back(std::move(record));
        }
    }
}

bool CopyCurveRange(const AnimationCurve& source, AnimationCurve& destination, float start, float stop)
{
    return CopyCurveRangeTpl(source, destination, start, stop);
}

bool CopyCurveRange(const AnimationCurveVector3& source, AnimationCurveVector3& destination, float start, float stop)
{
    return CopyCurveRangeTpl(source, destination, start, stop);
}

bool CopyCurveRange(const AnimationCurveQuaternion& source, AnimationCurveQuaternion& destination, float start,
    float stop)
{
    return CopyCurveRangeTpl(source, destination, start, stop);
}

void AddLoopFrame(AnimationCurve& curve, float time)
{
    AddLoopFrameTpl(curve, time);
}

void AddLoopFrame(AnimationCurveVector3& curve, float time)
{
    AddLoopFrameTpl(curve, time);
}

void AddLoopFrame(AnimationCurveQuaternion& curve, float time)
{
    AddLoopFrameTpl(curve, time);
}

void CopyClipRange(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopFrame)
{
    const float start = std::min(a, b);
    const float stop = std::max(a, b);
    // The loop key comes one sample after the cut ends: a range from 0.5 to 2.5 at 60 samples per
    // second puts it at 2 + 1/60, about 2.017.
    const float loopTime = (stop - start) + 1.0f / source.GetSampleRate();
    auto copyPath = [](const auto& from, auto& to) { to.path = from.path; };
    auto close = [&](auto& curve) {
        if (addLoopFrame)
            AddLoopFrame(curve, loopTime);
    };
    CopyRecords(source.GetRotationCurves(), destination.GetRotationCurves(), start, stop, copyPath,
        [&](AnimationCurveQuaternion& curve) {
            if (!addLoopFrame)
                return;
            AddLoopFrame(curve, loopTime);
            // Only rotations take this extra pass, and it runs once the closing key is in place.
            EnsureLoopContinuity(curve);
        });
    CopyRecords(source.GetPositionCurves(), destination.GetPositionCurves(), start, stop, copyPath, close);
    CopyRecords(source.GetScaleCurves(), destination.GetScaleCurves(), start, stop, copyPath, close);
    CopyRecords(source.GetFloatCurves(), destination.GetFloatCurves(), start, stop,
        [](const FloatCurve& from, FloatCurve& to) {
            to.path = from.path;
            to.attribute = from.attribute;
            to.classID = from.classID;
            to.script = from.script;
        },
        close);
}
