/*
 * Checks the starting contents of BuiltinShaderParamValues, then the vectors that
 * ComputeLightVectors and ComputeFogParams derive from light and fog settings. Both functions take
 * plain structs, so the tests need no device. The light cases share one view matrix, whose
 * rotation and translation give different results, which shows whether a vector was transformed as
 * a point or as a direction.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Nerra;

namespace
{
    void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
    {
        EXPECT_NEAR(v.x, x, 1e-5f);
        EXPECT_NEAR(v.y, y, 1e-5f);
        EXPECT_NEAR(v.z, z, 1e-5f);
        EXPECT_NEAR(v.w, w, 1e-5f);
    }

    // A view turned a quarter about y (x goes to -z, z to x) and moved back 5 units.
    Matrix4x4f RotatedView()
    {
        Matrix4x4f v;
        // Only the non-zero entries are written below, so the rest must be cleared first. Get
        // takes row then column: the point (1, 2, 3) becomes (3, 2, -1 - 5) = (3, 2, -6).
        v.SetZero();
        v.Get(2, 0) = -1.0f;
        v.Get(1, 1) = 1.0f;
        v.Get(0, 2) = 1.0f;
        v.Get(2, 3) = -5.0f;
        v.Get(3, 3) = 1.0f;
        return v;
    }
}

TEST(BuiltinShaderParams, InitialValuesAreZeroButLightPositionsX)
{
    BuiltinShaderParamValues values;
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        const bool lightPosition = i >= kShaderVecLightPosition0 && i < kShaderVecLightPosition0 + 8;
        ExpectVector(values.GetVectorParam(i), lightPosition ? 1.0f : 0.0f, 0, 0, 0);
    }
    for (int i = 0; i < kShaderMatCount; ++i)
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(values.GetMatrixParam(i)[e], 0.0f);
    for (int i = 0; i < kShaderTexEnvCount; ++i)
    {
        const Prismal::TexEnv& env = values.GetTexEnvParam(i);
        EXPECT_FALSE(env.GetTextureID().IsValid());
        EXPECT_EQ(env.GetPropertyDimension(), kTexDimAny);
        EXPECT_TRUE(env.IsIdentity());
        EXPECT_EQ(env.GetMatrix()[0], 1.0f);
        EXPECT_EQ(env.GetMatrix()[12], 0.0f);
    }
    ExpectVector(values.GetInstanceVectorParam(), 0, 0, 0, 0);
}

TEST(BuiltinShaderParams, LightVectorsUnderARotatedView)
{
    const Matrix4x4f view = RotatedView();

    GfxVertexLight directional;
    directional.type = kLightDirectional;
    directional.position[2] = 1.0f;
    directional.color = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    LightVectors v = ComputeLightVectors(directional, view);
    ExpectVector(v.color, 0.5f, 0.25f, 1.0f, 1.0f);
    // The direction (0, 0, 1) rotates to (1, 0, 0) and is then negated. The view's -5 must not
    // appear, as w is 0.
    ExpectVector(v.position, -1, 0, 0, 0);
    ExpectVector(v.spotDirection, 0, 0, 1, 0);
    ExpectVector(v.atten, -1, 1, 0, 0);

    GfxVertexLight point;
    point.type = kLightPoint;
    point.position[0] = 1.0f;
    point.position[1] = 2.0f;
    point.position[2] = 3.0f;
    point.position[3] = 1.0f;
    point.range = 10.0f;
    point.quadAtten = 25.0f / 100.0f;
    v = ComputeLightVectors(point, view);
    ExpectVector(v.position, 3, 2, -6, 1);
    // The last component is the range squared, 10 * 10 = 100, and the third is quadAtten
    // unchanged.
    ExpectVector(v.atten, -1, 1, 0.25f, 100);

    GfxVertexLight spot = point;
    spot.type = kLightSpot;
    spot.spotAngle = 90.0f;
    spot.spotDirection[0] = 1.0f;
    v = ComputeLightVectors(spot, view);
    ExpectVector(v.position, 3, 2, -6, 1);
    ExpectVector(v.spotDirection, 0, 0, 1, 0);
    // The cone uses the cosines of half and a quarter of the spot angle. For 90 degrees these are
    // about 0.7071 and 0.9239, so atten.y is 1 / 0.2168, about 4.613. Dividing by so small a
    // difference magnifies rounding, hence the wider tolerance.
    const float c1 = std::cos(3.14159274f / 4), c2 = std::cos(3.14159274f / 8);
    EXPECT_NEAR(v.atten.x, c1, 1e-6f);
    EXPECT_NEAR(v.atten.y, 1.0f / (c2 - c1), 1e-4f);
    EXPECT_NEAR(v.atten.w, 100.0f, 1e-4f);

    // A spot angle so small that both cosines round to 1 does not divide by zero.
    spot.spotAngle = 1e-4f;
    EXPECT_EQ(ComputeLightVectors(spot, view).atten.y, 1.0f);
}

TEST(BuiltinShaderParams, FogParams)
{
    struct Case
    {
        int mode;
        float start, end, z, w;
    };
    // Linear fog gives z = -1 / (end - start) and w = end / (end - start), so z * distance + w
    // falls from 1 at distance 10 to 0 at 30. An empty or nearly empty range gives zeros instead
    // of a huge quotient, and so does a mode other than linear. The two density terms are filled
    // in for both modes.
    const Case cases[] = {
        {kFogLinear, 10.0f, 30.0f, -1.0f / 20.0f, 30.0f / 20.0f},
        {kFogLinear, 5.0f, 5.0f, 0.0f, 0.0f},
        {kFogLinear, 5.0f, 5.00001f, 0.0f, 0.0f},
        {kFogExp2, 10.0f, 30.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        GfxFogParams fog;
        fog.mode = c.mode;
        fog.start = c.start;
        fog.end = c.end;
        fog.density = 2.0f;
        fog.color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        Vector4f color, params;
        ComputeFogParams(fog, color, params);
        ExpectVector(color, 0.1f, 0.2f, 0.3f, 0.4f);
        ExpectVector(params, 2.0f * 1.2011224f, 2.0f * 1.4426950f, c.z, c.w);
    }
}
