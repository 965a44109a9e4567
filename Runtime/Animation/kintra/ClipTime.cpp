/*
 * Maps normalized time to clip time by clamping or wrapping, then optionally reversing.
 */
#include "Runtime/Animation/kintra/ClipTime.h"

#include <cmath>

namespace kintra
{
namespace animation
{
    float ComputeClipTime(float normalizedTime, float start, float stop, float offset, bool loop, bool reverse,
        float& normalizedOut, float& cycleOut)
    {
        float cycle;
        // A sum of exactly 1 has fraction 0, so a looping clip at its end reads its start.
        const float fraction = std::modf(normalizedTime + offset, &cycle);
        cycleOut = cycle;
        float x = std::fmin(1.0f, std::fmax(0.0f, normalizedTime));
        if (loop)
            x = fraction;
        if (reverse)
            x = 1.0f - x;
        normalizedOut = x;
        return start + (stop - start) * x;
    }
}
}
