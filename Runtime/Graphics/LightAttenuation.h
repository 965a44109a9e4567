#pragma once
// The falloff of a point or spot light over the squared normalised distance x.

// 1 / (25x + 1), faded linearly to 0 from 0.64 (80 % of the range) up to 1; 0 beyond 1.
inline float LightAttenuationCurve(float x)
{
    if (x > 1.0f)
        return 0.0f;
    const float value = 1.0f / (25.0f * x + 1.0f);
    if (x < 0.64f)
        return value;
    return value * (1.0f - (x - 0.64f) / 0.36f);
}
