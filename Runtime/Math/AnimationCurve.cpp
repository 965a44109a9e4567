#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
    const float kInfinity = std::numeric_limits<float>::infinity();

    template<class T> T Zero();
    template<> float Zero<float>() { return 0.0f; }
    template<> Vector3f Zero<Vector3f>() { return Vector3f(0.0f, 0.0f, 0.0f); }
    template<> Quaternionf Zero<Quaternionf>() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }

    bool IsStepped(float outSlope, float inSlope) { return outSlope == kInfinity || inSlope == kInfinity; }

    void HandleSteppedValue(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& value)
    {
        SteppedValue(lhs, rhs, value);
    }
    void HandleSteppedValue(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f& value)
    {
        SteppedValueVector3(lhs, rhs, value);
    }
    void HandleSteppedValue(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, Quaternionf& value)
    {
        SteppedValueQuaternion(lhs, rhs, value);
    }
    void HandleSteppedCoefficients(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float coeff[4])
    {
        SteppedCoefficients(lhs, rhs, coeff);
    }
    void HandleSteppedCoefficients(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f coeff[4])
    {
        SteppedCoefficientsVector3(lhs, rhs, coeff);
    }
    void HandleSteppedCoefficients(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, Quaternionf coeff[4])
    {
        SteppedCoefficientsQuaternion(lhs, rhs, coeff);
    }
}

int WrapModeToInternal(int scriptWrapMode)
{
    switch (scriptWrapMode)
    {
    case kWrapModeLoop:
        return kInternalRepeat;
    case kWrapModePingPong:
        return kInternalPingPong;
    default:
        return kInternalClamp;
    }
}

int InternalToWrapMode(int internalWrapMode)
{
    switch (internalWrapMode)
    {
    case kInternalRepeat:
        return kWrapModeLoop;
    case kInternalPingPong:
        return kWrapModePingPong;
    default:
        return kWrapModeClampForever;
    }
}

template<class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(Zero<T>()), outSlope(Zero<T>())
{
}

template<class T>
void CurveCacheTpl<T>::Invalidate()
{
    index = 0;
    time = kInfinity;
    timeEnd = 0.0f;
    for (T& c : coeff)
        c = Zero<T>();
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.size() == 0)
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve[0].time, m_Curve[m_Curve.size() - 1].time);
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const KeyframeType& newKey)
{
    InvalidateCache();
    // A copy: the key may live in this curve's own storage.
    const KeyframeType key = newKey;
    const KeyframeType* position = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
        [](const KeyframeType& k, float time) { return k.time < time; });
    if (position != m_Curve.end() && position->time == key.time)
        return -1;
    int index = (int)(position - m_Curve.begin());
    m_Curve.insert(position, &key, &key + 1);
    return index;
}

template<class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    int count = GetKeyCount();
    first = std::clamp(first, 0, count);
    last = std::clamp(last, first, count);
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    InvalidateCache();
}

template<class T>
int AnimationCurveTpl<T>::AddKeySmoothed(float time, const T& value)
{
    const int index = AddKey(KeyframeType(time, value));
    if (index == -1)
        return -1;
    if (index > 0)
        SmoothTangents(index - 1, 0.0f);
    SmoothTangents(index, 0.0f);
    if (index + 1 < GetKeyCount())
        SmoothTangents(index + 1, 0.0f);
    return index;
}

template<class T>
int AnimationCurveTpl<T>::MoveKey(int index, const KeyframeType& newKey)
{
    const KeyframeType removed = m_Curve[index];
    KeyframeType key = newKey;
    RemoveKeys(index, index + 1);

    const int segment = FindSegmentIndex(key.time);
    if (segment >= 0)
    {
        const int n = GetKeyCount();
        auto near = [&](int k) { return std::fabs(key.time - m_Curve[k].time) <= 1e-5f; };
        bool collides = (segment > 0 && near(segment - 1)) || near(segment);
        collides = collides || (segment + 1 < n ? near(segment + 1) : near(n - 1));
        if (collides)
            key.time = removed.time;
    }
    const int moved = AddKey(key);
    // A refused move leaves the curve as it was.
    if (moved == -1)
        AddKey(removed);
    return moved;
}

template<class T>
void AnimationCurveTpl<T>::SmoothTangents(int index, float weight)
{
    const int n = GetKeyCount();
    if (n < 2 || index < 0 || index >= n)
        return;
    KeyframeType& key = m_Curve[index];
    T slope;
    if (index == 0)
        slope = (m_Curve[1].value - m_Curve[0].value) / (m_Curve[1].time - m_Curve[0].time);
    else if (index == n - 1)
        slope = (m_Curve[n - 1].value - m_Curve[n - 2].value) / (m_Curve[n - 1].time - m_Curve[n - 2].time);
    else
    {
        const KeyframeType& previous = m_Curve[index - 1];
        const KeyframeType& next = m_Curve[index + 1];
        const float dp = key.time - previous.time;
        const float dn = next.time - key.time;
        const T p = std::fabs(dp) > 1e-5f ? (key.value - previous.value) / dp : Zero<T>();
        const T q = std::fabs(dn) > 1e-5f ? (next.value - key.value) / dn : Zero<T>();
        slope = ((1.0f + weight) * 0.5f) * p + ((1.0f - weight) * 0.5f) * q;
    }
    key.inSlope = slope;
    key.outSlope = slope;
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::Assign(const KeyframeType* first, const KeyframeType* last)
{
    m_Curve.assign(first, last);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int scriptWrapMode)
{
    m_PreInfinity = WrapModeToInternal(scriptWrapMode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int scriptWrapMode)
{
    m_PostInfinity = WrapModeToInternal(scriptWrapMode);
    InvalidateCache();
}

template<class T>
int AnimationCurveTpl<T>::UpperBound(float t) const
{
    const KeyframeType* position = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
        [](float time, const KeyframeType& k) { return time < k.time; });
    return (int)(position - m_Curve.begin());
}

template<class T>
std::pair<int, int> AnimationCurveTpl<T>::FindIndex(const Cache& cache, float t) const
{
    const int n = GetKeyCount();
    const int hint = cache.index;
    // A hint left over from keys changed without invalidation is ignored when it is out of range.
    if (hint != -1 && hint >= 0 && hint < n)
    {
        if (m_Curve[hint].time < t)
        {
            for (int k = 0; k < 3; ++k)
            {
                if (hint + k + 1 < n && m_Curve[hint + k + 1].time > t)
                    return std::make_pair(hint + k, std::min(hint + k + 1, n - 1));
            }
        }
        else
        {
            for (int k = 0; k < 3; ++k)
            {
                if (hint - k >= 0 && m_Curve[hint - k].time <= t)
                    return std::make_pair(hint - k, std::min(hint - k + 1, n - 1));
            }
        }
    }
    int p = UpperBound(t);
    return std::make_pair(std::max(p - 1, 0), std::min(p, n - 1));
}

template<class T>
int AnimationCurveTpl<T>::FindSegmentIndex(float t) const
{
    const int n = GetKeyCount();
    if (n < 2 || !(m_Curve[0].time < t && t < m_Curve[n - 1].time))
        return -1;
    return std::clamp(UpperBound(t) - 1, 0, n - 2);
}

template<class T>
int AnimationCurveTpl<T>::FindSegmentIndexFromHint(int hint, float t) const
{
    const int n = GetKeyCount();
    if (n < 2)
        return -1;
    if (hint >= 0 && hint < n)
    {
        if (m_Curve[hint].time < t)
        {
            if (hint + 3 < n)
            {
                for (int k = 1; k <= 3; ++k)
                {
                    if (m_Curve[hint + k].time > t)
                        return hint + k - 1;
                }
            }
        }
        else if (hint - 3 >= 0)
        {
            for (int k = 1; k <= 3; ++k)
            {
                if (m_Curve[hint - k].time < t)
                    return hint - k;
            }
        }
    }
    return std::clamp(UpperBound(t) - 1, 0, n - 2);
}

template<class T>
void AnimationCurveTpl<T>::CalculateSegmentCoefficients(const KeyframeType& lhs, const KeyframeType& rhs, T coeff[4])
{
    float dx = std::max(rhs.time - lhs.time, 0.0001f);
    T dy = rhs.value - lhs.value;
    T m1 = lhs.outSlope * dx;
    T m2 = rhs.inSlope * dx;
    float inverseDxSquared = 1.0f / (dx * dx);
    coeff[0] = (inverseDxSquared * (m1 + m2 - dy - dy)) / dx;
    coeff[1] = (3.0f * dy - 2.0f * m1 - m2) * inverseDxSquared;
    coeff[2] = lhs.outSlope;
    coeff[3] = lhs.value;
    HandleSteppedCoefficients(lhs, rhs, coeff);
}

template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhsIndex, int rhsIndex, float timeOffset) const
{
    const KeyframeType& lhs = m_Curve[lhsIndex];
    const KeyframeType& rhs = m_Curve[rhsIndex];
    cache.index = lhsIndex;
    cache.time = lhs.time + timeOffset;
    cache.timeEnd = rhs.time + timeOffset;
    CalculateSegmentCoefficients(lhs, rhs, cache.coeff);
}

template<class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, int index, float time, float timeEnd) const
{
    cache.index = index;
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = Zero<T>();
    cache.coeff[3] = m_Curve[index].value;
}

template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return t;
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (t < first)
    {
        if (m_PreInfinity == kInternalClamp)
            return first;
    }
    else if (t > last)
    {
        if (m_PostInfinity == kInternalClamp)
            return last;
    }
    else
        return t;

    const float range = last - first;
    // All keys at one time: every wrapped time is that time.
    if (range == 0.0f)
        return first;
    const float local = t - first;
    int mode = t < first ? m_PreInfinity : m_PostInfinity;
    if (mode == kInternalRepeat)
        return first + local - range * std::floor(local / range);
    return first + range - std::fabs(local - 2.0f * range * std::floor(local / (2.0f * range)) - range);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t, const Cache& hint) const
{
    float wrapped = WrapTime(t);
    std::pair<int, int> keys = FindIndex(hint, wrapped);
    const KeyframeType& lhs = m_Curve[keys.first];
    const KeyframeType& rhs = m_Curve[keys.second];

    float dx = rhs.time - lhs.time;
    T m1, m2;
    float u;
    if (dx != 0.0f)
    {
        u = (wrapped - lhs.time) / dx;
        m1 = lhs.outSlope * dx;
        m2 = rhs.inSlope * dx;
    }
    else
    {
        u = 0.0f;
        m1 = Zero<T>();
        m2 = Zero<T>();
    }
    float u2 = u * u;
    float u3 = u2 * u;
    float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    float h10 = u3 - 2.0f * u2 + u;
    float h01 = 3.0f * u2 - 2.0f * u3;
    float h11 = u3 - u2;
    T value = h00 * lhs.value + h10 * m1 + h11 * m2 + h01 * rhs.value;
    HandleSteppedValue(lhs, rhs, value);
    return value;
}

template<class T>
T AnimationCurveTpl<T>::EvaluateUncachedSegment(float t, Cache& cache) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return Zero<T>();
    if (n == 1)
        return m_Curve[0].value;

    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (t >= first && t < last)
    {
        std::pair<int, int> keys = FindIndex(cache, t);
        CalculateCacheData(cache, keys.first, keys.second, 0.0f);
        return cache.EvaluatePolynomial(t);
    }

    const int mode = t < first ? m_PreInfinity : m_PostInfinity;
    if (mode == kInternalClamp)
    {
        // The constant is answered directly so that an infinite t gives the key value, not NaN.
        int index = t < first ? 0 : n - 1;
        if (t < first)
            SetConstantCache(cache, index, t - 1000.0f, first);
        else
            SetConstantCache(cache, index, last, kInfinity);
        return m_Curve[index].value;
    }
    if (mode == kInternalRepeat)
    {
        const float range = last - first;
        if (range == 0.0f)
            return EvaluateWithoutCache(t, cache);
        float wrapped = first + (t - first) - range * std::floor((t - first) / range);
        std::pair<int, int> keys = FindIndex(cache, wrapped);
        CalculateCacheData(cache, keys.first, keys.second, t - wrapped);
        return cache.EvaluatePolynomial(t);
    }
    return EvaluateWithoutCache(t, cache);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateClampUncachedSegment(float t) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return Zero<T>();
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (t > last)
    {
        SetConstantCache(m_ClampCache, n - 1, last, kInfinity);
        return m_Curve[n - 1].value;
    }
    if (t < first)
    {
        SetConstantCache(m_ClampCache, 0, t - 1000.0f, first);
        return m_Curve[0].value;
    }
    std::pair<int, int> keys = FindIndex(m_ClampCache, t);
    CalculateCacheData(m_ClampCache, keys.first, keys.second, 0.0f);
    return m_ClampCache.EvaluatePolynomial(t);
}

void SteppedValue(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& value)
{
    if (IsStepped(lhs.outSlope, rhs.inSlope))
        value = lhs.value;
}

void SteppedSlope(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& slope)
{
    if (IsStepped(lhs.outSlope, rhs.inSlope))
        slope = kInfinity;
}

void SteppedCoefficients(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float coeff[4])
{
    if (IsStepped(lhs.outSlope, rhs.inSlope))
    {
        coeff[0] = coeff[1] = coeff[2] = 0.0f;
        coeff[3] = lhs.value;
    }
}

void SteppedValueVector3(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f& value)
{
    for (int i = 0; i < 3; ++i)
    {
        if (IsStepped(lhs.outSlope[i], rhs.inSlope[i]))
            value[i] = lhs.value[i];
    }
}

void SteppedSlopeVector3(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f& slope)
{
    for (int i = 0; i < 3; ++i)
    {
        if (IsStepped(lhs.outSlope[i], rhs.inSlope[i]))
            slope[i] = kInfinity;
    }
}

void SteppedCoefficientsVector3(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f coeff[4])
{
    for (int i = 0; i < 3; ++i)
    {
        if (IsStepped(lhs.outSlope[i], rhs.inSlope[i]))
        {
            coeff[0][i] = coeff[1][i] = coeff[2][i] = 0.0f;
            coeff[3][i] = lhs.value[i];
        }
    }
}

namespace
{
    bool IsAnyStepped(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs)
    {
        for (int i = 0; i < 4; ++i)
        {
            if (IsStepped(lhs.outSlope[i], rhs.inSlope[i]))
                return true;
        }
        return false;
    }
}

void SteppedValueQuaternion(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, Quaternionf& value)
{
    if (IsAnyStepped(lhs, rhs))
        value = lhs.value;
}

void SteppedSlopeQuaternion(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, Quaternionf& slope)
{
    for (int i = 0; i < 4; ++i)
    {
        if (IsStepped(lhs.outSlope[i], rhs.inSlope[i]))
            slope[i] = kInfinity;
    }
}

void SteppedCoefficientsQuaternion(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, Quaternionf coeff[4])
{
    if (IsAnyStepped(lhs, rhs))
    {
        coeff[0] = coeff[1] = coeff[2] = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
        coeff[3] = lhs.value;
    }
}

void ScaleCurveTime(AnimationCurve& curve, float factor)
{
    for (Keyframe& key : curve.GetKeys())
    {
        key.time *= factor;
        key.inSlope /= factor;
        key.outSlope /= factor;
    }
    curve.InvalidateCache();
}

template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template struct CurveCacheTpl<float>;
template struct CurveCacheTpl<Vector3f>;
template struct CurveCacheTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
