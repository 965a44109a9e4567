#pragma once
// What the device asks of the shader code above it: the parts of a sub-program it builds fog variants of
// and deletes, the values of a property sheet its parameter writes and fixed-function set-up read, and the
// bindings of texture environments. Link-time functions with one implementation each (Program.cpp,
// PropertySheet.cpp, PassState.cpp and TexEnv.cpp in Runtime/Shaders/Prismal/); no virtual call.

#include "Runtime/Math/Vector4.h"

#include <cstdint>

namespace Nerra
{
    class ChannelBindings;
    class GpuProgram;
    class GpuProgramParameters;
    struct ShaderTextureStage;
    struct TextureBindingRecord;
}

namespace Prismal
{
    class PropertySheet;
    class SubProgram;
    class TexEnv;
    struct ParserValue;
    struct PassVector;

    // Where a resolved value came from.
    enum PropertySource
    {
        kPropertySourceSheet = 0,
        kPropertySourceGlobal = 1,
        kPropertySourceBuiltin = 2,
        kPropertySourceNoName = 3,
        kPropertySourceNotFound = 4,
    };

    // Whether an id carries a device table tag.
    bool IsBuiltinPropertyName(int name);

    // Resolution of program parameters; each reports where the value came from when source is given.
    float GetShaderPropertyValue(const PropertySheet* sheet, int name, int* source = nullptr);
    const Vector4f& GetShaderVectorValue(const PropertySheet* sheet, int name, int* source = nullptr);
    // The floats of a matrix value and, in delivered, how many of the requested floats they are.
    const float* GetShaderMatrixValue(const PropertySheet* sheet, int name, int requested, int& delivered,
                                      int* source = nullptr);
    TexEnv& GetShaderTextureEnv(const PropertySheet* sheet, int name, int dimension, int* source = nullptr);
    int GetShaderBufferValue(const PropertySheet* sheet, int name, int* source = nullptr);
    // The global sheet's float or buffer id of that name, or null.
    const float* FindGlobalFloat(int name);
    const int* FindGlobalBuffer(int name);

    // A value's own number when it names no property (-1), else the property's float from the sheet.
    float ResolvePassValue(const ParserValue& value, const PropertySheet* sheet);
    // The whole-vector property's value from the sheet, else the four values resolved one by one.
    Vector4f ResolvePassVector(const PassVector& vector, const PropertySheet* sheet);

    // Fills the binding record a draw binds for the environment: the default texture when none shows,
    // the matrix of the environment, of its matrix property or of the override property (-1 none).
    void PrepareTexEnvBinding(TexEnv& env, uint32_t callerWord, int matrixOverride, const PropertySheet* sheet,
                              Nerra::TextureBindingRecord& record);

    // The sub-program's GPU program (null when none), parameter block and vertex bindings.
    Nerra::GpuProgram* GetSubProgramGpuProgram(const SubProgram& subProgram);
    Nerra::GpuProgramParameters& GetSubProgramParams(SubProgram& subProgram, int block);
    Nerra::ChannelBindings& GetSubProgramChannels(SubProgram& subProgram);
    // Deletes a sub-program (null: nothing).
    void DeleteSubProgram(SubProgram* subProgram);

    // The binding record of a fixed-function texture stage: the sheet's environment of the stage's
    // texture property, with the stage's matrix property.
    void PrepareTextureStageBinding(const Nerra::ShaderTextureStage& stage, const PropertySheet* sheet,
                                    Nerra::TextureBindingRecord& record);
}
