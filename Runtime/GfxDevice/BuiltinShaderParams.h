#pragma once
// The built-in shader parameters: their name tables (the look-ups property names use are declared in
// BuiltinPropertyNames.h), the tagged ids that name them, the values the device keeps for them, and the
// light and fog values the devices compute for them.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Properties/BuiltinPropertyNames.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <cstdint>

namespace Nerra
{
    enum BuiltinShaderVectorParam
    {
        kShaderVecLightColor0 = 0,
        kShaderVecLightPosition0 = 8,
        kShaderVecSpotDirection0 = 16,
        kShaderVecLightAtten0 = 24,
        kShaderVecLightModelAmbient = 32,
        kShaderVecWorldSpaceCameraPos = 35,
        kShaderVecProjectionParams = 36,
        kShaderVecFFColor = 101,
        kShaderVecFFTextureEnvColor0 = 102,
        kShaderVecFFMatEmission = 110,
        kShaderVecFFMatAmbient,
        kShaderVecFFMatDiffuse,
        kShaderVecFFMatSpecular,
        kShaderVecFFMatShininess,
        kShaderVecFFAlphaTestRef = 115,
        kShaderVecFFFogColor,
        kShaderVecFFFogParams,
        kShaderVecCount = 118
    };

    enum BuiltinShaderMatrixParam
    {
        kShaderMatView = 0,
        kShaderMatProj,
        kShaderMatViewProj,
        kShaderMatCount = 15
    };

    enum
    {
        kShaderTexEnvCount = 14,
        kShaderInstanceMatCount = 15,
        kShaderInstanceVecCount = 1,
        kShaderInstanceParamCount = kShaderInstanceMatCount + kShaderInstanceVecCount,
        kMaxSupportedVertexLights = 4,
    };

    // The per-object names: matrices 0-14 and the vector (index 0, entry 15 of a program's table).
    bool GetShaderInstanceMatrixParamIndex(const char* name, int& index);
    bool GetShaderInstanceVectorParamIndex(const char* name, int& index);
    // Sets the current device's built-in vector or matrix of that name; nothing without a device or such a
    // name.
    void SetBuiltinVector(const char* name, const Vector4f& value);
    void SetBuiltinMatrix(const char* name, const Matrix4x4f& value);

    // Canonical names by index (null when out of range).
    const char* GetBuiltinVectorParamName(int index);
    const char* GetBuiltinMatrixParamName(int index);
    const char* GetBuiltinTexEnvParamName(int index);
    const char* GetShaderInstanceMatrixParamName(int index);
    const char* GetShaderInstanceVectorParamName(int index);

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

    // The values the device keeps for the built-in parameters, indexed as the name tables.
    class BuiltinShaderParamValues
    {
    public:
        BuiltinShaderParamValues();

        Vector4f& GetWritableVectorParam(int index) { return m_Vectors[index]; }
        const Vector4f& GetVectorParam(int index) const { return m_Vectors[index]; }
        void SetVectorParam(int index, const Vector4f& value) { m_Vectors[index] = value; }
        Matrix4x4f& GetWritableMatrixParam(int index) { return m_Matrices[index]; }
        const Matrix4x4f& GetMatrixParam(int index) const { return m_Matrices[index]; }
        Prismal::TexEnv& GetWritableTexEnvParam(int index) { return m_TexEnvs[index]; }
        const Prismal::TexEnv& GetTexEnvParam(int index) const { return m_TexEnvs[index]; }
        const Vector4f& GetInstanceVectorParam() const { return m_InstanceVector; }
        void SetInstanceVectorParam(const Vector4f& value) { m_InstanceVector = value; }

    private:
        Vector4f m_Vectors[kShaderVecCount];
        Matrix4x4f m_Matrices[kShaderMatCount];
        Prismal::TexEnv m_TexEnvs[kShaderTexEnvCount];
        Vector4f m_InstanceVector;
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
