/*
 * Packs a rotation curve into three bit vectors, for times, rotations and slopes, and unpacks it
 * again. Both directions have to agree on the time unit, on the x, y, z, w order and on the slope
 * layout, in which all in slopes come first and the out slopes follow only if they differ. No flag
 * records that last choice: unpacking infers it from the number of slope items.
 */
#include "Runtime/Meshes/CompressedAnimationCurve.h"

#include <algorithm>
#include <vector>

namespace
{
    const int kSlopeBits = 6;

    void Components(const Quaternionf& q, float* out)
    {
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
    }
}

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuaternion::KeyframeContainer& keys = source.curve.GetKeys();
    const int count = int(keys.size());
    m_Path = source.path;
    m_PreInfinity = source.curve.GetPreInfinityInternal();
    m_PostInfinity = source.curve.GetPostInfinityInternal();

    // Starts at 0, so only negative times shift the curve: keys at -0.5, 0 and 1 give deltas of 0,
    // 50 and 100, while a curve starting at 2 keeps its lead of 200.
    float origin = 0.0f;
    for (const auto& key : keys)
        origin = std::min(origin, key.time);
    std::vector<uint32_t> times(static_cast<size_t>(count));
    int previous = 0;
    for (int i = 0; i < count; ++i)
    {
        const int hundredths = int((keys[i].time - origin) * 100.0f);
        // Deltas are taken between truncated absolute times, so rounding does not add up: 0.256
        // and 0.512 become 25 and 51, stored as 25 and 26.
        times[size_t(i)] = uint32_t(hundredths - previous);
        previous = hundredths;
    }
    m_Times.PackInts(times.data(), count);

    std::vector<Quaternionf> values(static_cast<size_t>(count));
    bool sameSlopes = true;
    for (int i = 0; i < count; ++i)
    {
        values[size_t(i)] = keys[i].value;
        const Quaternionf& in = keys[i].inSlope;
        const Quaternionf& out = keys[i].outSlope;
        sameSlopes = sameSlopes && in.x == out.x && in.y == out.y && in.z == out.z && in.w == out.w;
    }
    m_Values.PackQuats(values.data(), count);

    // Two keys take 8 floats with shared slopes and 16 without; in the second case key 1's out
    // slope starts at (2 + 1) * 4 = 12.
    std::vector<float> slopes(size_t(count) * (sameSlopes ? 4 : 8));
    for (int i = 0; i < count; ++i)
    {
        Components(keys[i].inSlope, &slopes[size_t(i) * 4]);
        if (!sameSlopes)
            Components(keys[i].outSlope, &slopes[size_t(count + i) * 4]);
    }
    m_Slopes.PackFloats(slopes.data(), 4, 16, int(slopes.size() / 4), kSlopeBits, false);
}

void CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& destination) const
{
    destination.path = m_Path;
    const uint32_t count = m_Times.IsIntact() ? m_Times.GetNumItems() : 0;
    std::vector<uint32_t> times(count);
    m_Times.UnpackInts(times.data());
    // Every key needs its rotation; damaged vectors give fewer keys, never reads past them.
    const uint32_t valueCount = m_Values.IsIntact() ? m_Values.GetNumItems() : 0;
    std::vector<Quaternionf> values(valueCount);
    m_Values.UnpackQuats(values.data());
    const uint32_t keyCount = std::min(count, valueCount);

    const uint32_t slopeItems = m_Slopes.IsIntact() ? m_Slopes.GetNumItems() : 0;
    std::vector<float> slopes(slopeItems);
    if (slopeItems != 0)
        m_Slopes.UnpackFloats(slopes.data(), 1, 4);
    // Multiplied in 64 bits so that a large key count cannot wrap and match by accident. With
    // fewer than four items per key all slopes are zero.
    const bool separateOut = slopeItems == uint64_t(keyCount) * 8;
    const bool hasSlopes = separateOut || slopeItems >= uint64_t(keyCount) * 4;

    AnimationCurveQuaternion::KeyframeContainer& keys = destination.curve.GetKeys();
    keys.clear();
    keys.resize_initialized(keyCount);
    uint32_t hundredths = 0;
    for (uint32_t i = 0; i < keyCount; ++i)
    {
        hundredths += times[i];
        auto& key = keys[i];
        key.time = float(double(hundredths) * 0.01);
        key.value = values[i];
        key.inSlope = Quaternionf(0, 0, 0, 0);
        if (hasSlopes)
        {
            const float* in = &slopes[size_t(i) * 4];
            key.inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        }
        key.outSlope = key.inSlope;
        if (separateOut)
        {
            const float* out = &slopes[size_t(keyCount + i) * 4];
            key.outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
        }
    }
    destination.curve.SetPreInfinityInternal(m_PreInfinity);
    destination.curve.SetPostInfinityInternal(m_PostInfinity);
}
