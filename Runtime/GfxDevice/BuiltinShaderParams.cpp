/*
 * Turns light and fog settings into the vectors that shaders read, and writes built-in values into
 * the device's store by name. SetupVertexLightParams takes the view matrix from the same store it
 * writes to, so that matrix must be set before the lights are. The two compute functions depend
 * only on their arguments.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>

namespace Nerra
{
    LightVectors ComputeLightVectors(const GfxVertexLight& light, const Matrix4x4f& view)
    {
        LightVectors out;
        out.color = Vector4f(light.color.r, light.color.g, light.color.b, light.color.a);
        const Vector3f p(light.position[0], light.position[1], light.position[2]);
        if (light.type == kLightDirectional)
        {
            // A directional light keeps its direction in the position field. It is turned as a
            // vector and negated, and w = 0 marks it as a direction, where other lights get a
            // view-space point with w = 1.
            const Vector3f d = view.MultiplyVector3(p);
            out.position = Vector4f(-d.x, -d.y, -d.z, 0.0f);
        }
        else
        {
            const Vector3f v = view.MultiplyPoint3(p);
            out.position = Vector4f(v.x, v.y, v.z, 1.0f);
        }
        const float r2 = light.range * light.range;
        if (light.spotAngle <= 0.0f)
        {
            out.spotDirection = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
            // In a cone ramp of the form (d - x) * y these values give d + 1, which is at least 1
            // for every d from 0 up, so the cone has no effect once clamped.
            out.atten = Vector4f(-1.0f, 1.0f, light.quadAtten, r2);
        }
        else
        {
            const Vector3f s =
                view.MultiplyVector3(Vector3f(light.spotDirection[0], light.spotDirection[1], light.spotDirection[2]));
            out.spotDirection = Vector4f(-s.x, -s.y, -s.z, 0.0f);
            const float kPi = 3.14159274f;
            const float angle = light.spotAngle * kPi / 180.0f;
            const float c1 = std::cos(angle * 0.5f);
            const float c2 = std::cos(angle * 0.25f);
            // The ramp runs from the cosine of the half angle to that of the quarter angle. A 60
            // degree spot gives c1 = 0.866 and c2 = 0.966, so y is about 10. For a tiny angle both
            // cosines round to 1, and the test below avoids dividing by zero.
            const float range = c2 - c1;
            out.atten = Vector4f(c1, range != 0.0f ? 1.0f / range : 1.0f, light.quadAtten, r2);
        }
        return out;
    }

    void SetupVertexLightParams(BuiltinShaderParamValues& values, int index, const GfxVertexLight& light)
    {
        const LightVectors v = ComputeLightVectors(light, values.GetMatrixParam(kShaderMatView));
        // The index is added to the first id of each kind, so the ids of one kind must be
        // consecutive and index must stay below the number of lights that have ids.
        values.SetVectorParam(kShaderVecLightColor0 + index, v.color);
        values.SetVectorParam(kShaderVecLightPosition0 + index, v.position);
        values.SetVectorParam(kShaderVecSpotDirection0 + index, v.spotDirection);
        values.SetVectorParam(kShaderVecLightAtten0 + index, v.atten);
    }

    void ComputeFogParams(const GfxFogParams& fog, Vector4f& color, Vector4f& params)
    {
        color = Vector4f(fog.color.r, fog.color.g, fog.color.b, fog.color.a);
        // 1 / sqrt(ln 2) and 1 / ln 2.
        params.x = fog.density * 1.2011224f;
        // The factors move the exponentials to base 2: 2^-(y * d) equals e^-(density * d), and
        // 2^-((x * d)^2) equals e^-((density * d)^2).
        params.y = fog.density * 1.4426950f;
        params.z = 0.0f;
        params.w = 0.0f;
        if (fog.mode == kFogLinear)
        {
            const float diff = fog.end - fog.start;
            // The linear factor is z * d + w. With start 10 and end 50, k is 0.025, z is -0.025
            // and w is 1.25, giving 1 at distance 10 and 0 at 50. When start and end nearly
            // coincide, k = 0 makes both terms zero.
            const float k = std::fabs(diff) > 0.0001f ? 1.0f / diff : 0.0f;
            params.z = -k;
            params.w = fog.end * k;
        }
    }

    void SetBuiltinVector(const char* name, const Vector4f& value)
    {
        int index = 0;
        if (IsGfxDevice() && GetBuiltinVectorParamIndex(name, index))
            GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, value);
    }

    void SetBuiltinMatrix(const char* name, const Matrix4x4f& value)
    {
        int index = 0;
        if (IsGfxDevice() && GetBuiltinMatrixParamIndex(name, index))
            GetGfxDevice().GetBuiltinParamValues().GetWritableMatrixParam(index) = value;
    }
}
