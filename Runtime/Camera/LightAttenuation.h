#pragma once
// The falloff of a point or spot light over the squared normalised distance x.

#include <cmath>

// 1 / (25x + 1), faded linearly to 0 from just above 0.64 up to 1; 0 beyond 1.
inline float LightAttenuation(float x)
{
    static const float kFadeStart = std::nextafter(0.64f, 1.0f);
    if (x > 1.0f)
        return 0.0f;
    const float value = 1.0f / (25.0f * x + 1.0f);
    if (x < kFadeStart)
        return value;
    return value * (1.0f - (x - kFadeStart) / (1.0f - kFadeStart));
}
