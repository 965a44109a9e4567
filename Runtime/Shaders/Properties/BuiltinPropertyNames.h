#pragma once
// The built-in shader parameters by name: the five sorted name tables (vectors, matrices, texture
// environments, and the per-object matrices and vector of a program's table), the tagged ids that property
// names resolve them to, and the store of their values that the device keeps and property sheets resolve
// tagged ids into. None of it takes a device: the device hands over its store when it becomes current.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <cstdint>

namespace Nerra
{
    // Tags in the top two bits of a property id; the low 30 bits are the index in the tagged table.
    enum : uint32_t
    {
        kShaderPropBuiltinVectorTag = 0x40000000u,
        kShaderPropBuiltinMatrixTag = 0x80000000u,
        kShaderPropBuiltinTexEnvTag = 0xC0000000u,
        kShaderPropBuiltinIndexMask = 0x3FFFFFFFu,
    };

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

    // Lookups in the sorted name tables (built on the first call); false when the name is not there.
    bool GetBuiltinVectorParamIndex(const char* name, int& index);
    bool GetBuiltinMatrixParamIndex(const char* name, int& index);
    bool GetBuiltinTexEnvParamIndex(const char* name, int& index);
    // The per-object names: matrices 0-14 and the vector (index 0, entry 15 of a program's table).
    bool GetShaderInstanceMatrixParamIndex(const char* name, int& index);
    bool GetShaderInstanceVectorParamIndex(const char* name, int& index);
    // Frees the tables; a later lookup builds them again.
    void CleanupBuiltinShaderParamNames();
    // The name of a tagged id, or null when the id carries no tag; "<noninit>" for -1.
    const char* GetBuiltinParamNameForID(int id);

    // Canonical names by index (null when out of range).
    const char* GetBuiltinVectorParamName(int index);
    const char* GetBuiltinMatrixParamName(int index);
    const char* GetBuiltinTexEnvParamName(int index);
    const char* GetShaderInstanceMatrixParamName(int index);
    const char* GetShaderInstanceVectorParamName(int index);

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

    // The store of the current device (null without one): the device sets it when it becomes current and
    // clears it when it goes.
    BuiltinShaderParamValues* GetCurrentBuiltinParamValues();
    void SetCurrentBuiltinParamValues(BuiltinShaderParamValues* values);
}
