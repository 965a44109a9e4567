#pragma once
// Runtime blobs of animator clips built from ordinary curves: keyed float curves become streamed cubic
// segments, regularly sampled curves dense frames, and fixed values constant curves, numbered in that
// order; each curve comes with the binding that names it.

#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Math/AnimationCurve.h"

namespace SampleClips
{
    struct DenseCurves
    {
        float sampleRate = 30.0f;
        float beginTime = 0.0f;
        // Frame-major: frame f, curve c at f * curveCount + c.
        std::vector<float> samples;
        uint32_t curveCount = 0;
    };

    struct ClipCurves
    {
        std::vector<AnimationCurve> streamed;
        DenseCurves dense;
        std::vector<float> constants;
        // One per curve, or per 3 or 4 curves of a transform binding, in curve order.
        std::vector<GenericBinding> bindings;
    };

    // Replaces the clip's blob and bindings by ones built from the curves, in the clip's own allocator,
    // and makes the clip an animator clip (type 2). Its time range runs over every key and dense frame
    // ((0, 1) when there are none); its time loops when the clip's wrap mode is 2 (loop). False, with the clip without blob, when the bindings claim more
    // curves than there are or the allocator has no memory.
    bool BuildClipBlob(AnimationClip& clip, const ClipCurves& curves);
}
