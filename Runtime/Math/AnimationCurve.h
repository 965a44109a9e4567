#pragma once
// Keyframed curves evaluated as cubic Hermite splines between neighbouring keys, for float, vector
// and quaternion values. Each curve keeps the polynomial of the segment it evaluated last.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <limits>
#include <type_traits>
#include <utility>

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue);

    static const char* GetTypeString() { return "Keyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Vector and quaternion members are marked as such in the type tree.
        const uint32_t memberFlags = std::is_same_v<T, float> ? 0u : 0x200000u;
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value", memberFlags);
        transfer.Transfer(inSlope, "inSlope", memberFlags);
        transfer.Transfer(outSlope, "outSlope", memberFlags);
    }
};

typedef KeyframeTpl<float> Keyframe;

// Wrap modes as the curve stores them.
enum
{
    kInternalPingPong = 0,
    kInternalRepeat = 1,
    kInternalClamp = 2
};

// Wrap modes as scripts see them.
enum
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8
};

int WrapModeToInternal(int scriptWrapMode);
int InternalToWrapMode(int internalWrapMode);

template<class T>
struct CurveCacheTpl
{
    int index;
    float time;
    float timeEnd;
    // Cubic coefficients a, b, c, d: value = ((a x + b) x + c) x + d with x = t - time.
    T coeff[4];

    CurveCacheTpl() { Invalidate(); }
    void Invalidate();

    bool Contains(float t) const { return t >= time && t < timeEnd; }
    T EvaluatePolynomial(float t) const
    {
        float x = t - time;
        return ((coeff[0] * x + coeff[1]) * x + coeff[2]) * x + coeff[3];
    }
};

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> KeyframeType;
    typedef CurveCacheTpl<T> Cache;
    typedef dynamic_array<KeyframeType> KeyframeContainer;

    explicit AnimationCurveTpl(MemoryLabel label = kMemAnimation)
        : m_Curve(label), m_PreInfinity(kInternalClamp), m_PostInfinity(kInternalClamp)
    {
    }

    // With the wrap modes.
    T Evaluate(float t) const
    {
        if (m_Cache.Contains(t))
            return m_Cache.EvaluatePolynomial(t);
        return EvaluateUncachedSegment(t);
    }
    // With the wrap modes, keeping the segment in the caller's cache: the curve itself is only read, so
    // another thread may evaluate it while its owner does.
    T Evaluate(float t, Cache& cache) const
    {
        if (cache.Contains(t))
            return cache.EvaluatePolynomial(t);
        return EvaluateUncachedSegment(t, cache);
    }
    // Clamps outside the key range whatever the wrap modes; needs at least one key.
    T EvaluateClamp(float t) const
    {
        if (m_ClampCache.Contains(t))
            return m_ClampCache.EvaluatePolynomial(t);
        return EvaluateClampUncachedSegment(t);
    }

    // (first key time, last key time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    // Index of the inserted key, or -1 when a key with exactly that time exists.
    int AddKey(const KeyframeType& key);
    // Removes the keys [first, last).
    void RemoveKeys(int first, int last);

    // Editing. A key with zero slopes, then the slopes of it and its neighbours smoothed; -1 (nothing
    // changed) when a key with exactly that time exists.
    int AddKeySmoothed(float time, const T& value);
    // The key at index replaced by key in time order. A time within 1e-5 of a neighbour of its new
    // place (or of the last key) keeps the old time. Answers the new index, or -1 with the curve
    // unchanged when a key with that time still exists.
    int MoveKey(int index, const KeyframeType& key);
    // Both slopes of the key from its neighbours: weight 1 takes only the slope from the previous key,
    // -1 only the slope to the next one.
    void SmoothTangents(int index, float weight);

    void SetPreInfinity(int scriptWrapMode);
    void SetPostInfinity(int scriptWrapMode);
    int GetPreInfinity() const { return InternalToWrapMode(m_PreInfinity); }
    int GetPostInfinity() const { return InternalToWrapMode(m_PostInfinity); }
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }
    void SetPreInfinityInternal(int mode) { m_PreInfinity = mode; InvalidateCache(); }
    void SetPostInfinityInternal(int mode) { m_PostInfinity = mode; InvalidateCache(); }

    void InvalidateCache()
    {
        m_Cache.Invalidate();
        m_ClampCache.Invalidate();
    }

    // The keys around t, using the cache's segment as a hint.
    std::pair<int, int> FindIndex(const Cache& cache, float t) const;
    // The key starting the segment that contains t, or -1 unless first < t < last.
    int FindSegmentIndex(float t) const;
    int FindSegmentIndexFromHint(int hint, float t) const;

    // Keys changed in place must be followed by InvalidateCache.
    KeyframeContainer& GetKeys() { return m_Curve; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    int GetKeyCount() const { return (int)m_Curve.size(); }
    const KeyframeType& GetKey(int index) const { return m_Curve[index]; }
    void Assign(const KeyframeType* first, const KeyframeType* last);

    const Cache& GetCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    // The cubic (a, b, c, d) of the segment from lhs to rhs in the time since lhs: Hermite of the two
    // values, lhs's out-slope and rhs's in-slope over a length of at least 0.0001; a stepped segment
    // is the constant lhs value.
    static void CalculateSegmentCoefficients(const KeyframeType& lhs, const KeyframeType& rhs, T coeff[4]);

    // Time with the wrap modes applied; inside the key range unchanged.
    float WrapTime(float t) const;

    // Binary transfers move the keys as one run of bytes after their count.
    static const char* GetTypeString() { return "AnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static_assert(sizeof(KeyframeType) == sizeof(float) + 3 * sizeof(T), "keys are stored without padding");
        transfer.SetVersion(2);
        if constexpr (TransferFunction::IsReading())
        {
            const size_t count = transfer.ReadCount(sizeof(KeyframeType));
            m_Curve.resize_uninitialized(count);
            if (count != 0)
                transfer.ReadBytes(m_Curve.data(), count * sizeof(KeyframeType));
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            int32_t count = int32_t(m_Curve.size());
            transfer.Transfer(count, "size");
            if (count != 0)
                transfer.WriteBytes(m_Curve.data(), size_t(count) * sizeof(KeyframeType));
        }
        else
            transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        if constexpr (TransferFunction::IsReading())
            InvalidateCache();
    }

private:
    T EvaluateUncachedSegment(float t) const { return EvaluateUncachedSegment(t, m_Cache); }
    T EvaluateUncachedSegment(float t, Cache& cache) const;
    T EvaluateClampUncachedSegment(float t) const;
    T EvaluateWithoutCache(float t, const Cache& hint) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    void SetConstantCache(Cache& cache, int index, float time, float timeEnd) const;
    int UpperBound(float t) const;

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVector3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuaternion;

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template struct CurveCacheTpl<float>;
extern template struct CurveCacheTpl<Vector3f>;
extern template struct CurveCacheTpl<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

// Stepped keys: a component is stepped when lhs's out-slope or rhs's in-slope is +infinity.
void SteppedValue(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& value);
void SteppedSlope(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& slope);
void SteppedCoefficients(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float coeff[4]);
void SteppedValueVector3(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f& value);
void SteppedSlopeVector3(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f& slope);
void SteppedCoefficientsVector3(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f coeff[4]);
// Any stepped component holds the whole quaternion.
void SteppedValueQuaternion(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, Quaternionf& value);
void SteppedSlopeQuaternion(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, Quaternionf& slope);
void SteppedCoefficientsQuaternion(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, Quaternionf coeff[4]);

// Multiplies every key time by factor and divides the slopes by it.
void ScaleCurveTime(AnimationCurve& curve, float factor);
