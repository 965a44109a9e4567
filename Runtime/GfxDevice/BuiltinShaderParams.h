#pragma once
// The built-in shader parameters as the device uses them: the per-object entries of a program's table,
// the device's writes of built-in values, and the light and fog values the devices compute for them. Their
// names, tagged ids and the store of their values are declared with the property names
// (Runtime/Shaders/Properties/BuiltinPropertyNames.h).

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Properties/BuiltinPropertyNames.h"

#include <cstdint>

namespace Nerra
{
    // Sets the current device's built-in vector or matrix of that name; nothing without a device or such a
    // name.
    void SetBuiltinVector(const char* name, const Vector4f& value);
    void SetBuiltinMatrix(const char* name, const Matrix4x4f& value);

    // One entry of a program's per-object table.
    struct BuiltinShaderParamIndex
    {
        int32_t gpuIndex = -1;   // location, -1 when the program does not use the name
        uint16_t rows = 0;
        uint16_t cols = 0;
        int32_t cbID = -1;
        // Bytes between a block member matrix's columns, as GL reports them; 0 outside blocks.
        int32_t matrixStride = 0;

        bool IsPresent() const { return gpuIndex >= 0; }
    };

    struct BuiltinShaderParamIndices
    {
        BuiltinShaderParamIndex entries[kShaderInstanceParamCount];
    };

    // The four vectors of one fixed-function light under view matrix V: colour, position, spot
    // direction, attenuation.
    struct LightVectors
    {
        Vector4f color, position, spotDirection, atten;
    };
    LightVectors ComputeLightVectors(const GfxVertexLight& light, const Matrix4x4f& view);
    // Writes light i's vectors into the values.
    void SetupVertexLightParams(BuiltinShaderParamValues& values, int index, const GfxVertexLight& light);

    // The fog colour and parameters that a draw with fog mode >= 1 uploads.
    void ComputeFogParams(const GfxFogParams& fog, Vector4f& color, Vector4f& params);
}
