#pragma once
// A state's normalized time (0 the start of the clip, 1 its end) as a time in the clip's own seconds.

namespace kintra
{
namespace animation
{
    // x is the normalized time clamped to 0 .. 1 (the offset takes no part), or for a looping clip the
    // fraction of time + offset with that sum's sign; reversed, 1 - x. Writes x and the whole cycles of
    // time + offset (with its sign, looping or not) and returns start + (stop - start) x.
    float ComputeClipTime(float normalizedTime, float start, float stop, float offset, bool loop, bool reverse,
        float& normalizedOut, float& cycleOut);
}
}
