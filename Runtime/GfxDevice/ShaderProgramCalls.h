#pragma once
// What the device does with the shader code's objects: the binding records of texture environments, which
// it fills itself (TextureBindings.cpp), and the parts of a sub-program it builds fog variants of and
// deletes, which it asks of the shader code above it through the calls that code installs with its first
// sub-program made (none can reach the device before).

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

    // Fills the binding record a draw binds for the environment: the default texture when none shows,
    // the matrix of the environment, of its matrix property or of the override property (-1 none).
    void PrepareTexEnvBinding(TexEnv& env, uint32_t callerWord, int matrixOverride, const PropertySheet* sheet,
                              Nerra::TextureBindingRecord& record);

    // The binding record of a fixed-function texture stage: the sheet's environment of the stage's
    // texture property, with the stage's matrix property.
    void PrepareTextureStageBinding(const Nerra::ShaderTextureStage& stage, const PropertySheet* sheet,
                                    Nerra::TextureBindingRecord& record);

    // A sub-program's GPU program (null when none), parameter block and vertex bindings, and its deletion.
    struct SubProgramCalls
    {
        Nerra::GpuProgram* (*gpuProgram)(const SubProgram& subProgram) = nullptr;
        Nerra::GpuProgramParameters& (*params)(SubProgram& subProgram, int block) = nullptr;
        Nerra::ChannelBindings& (*channels)(SubProgram& subProgram) = nullptr;
        void (*destroy)(SubProgram* subProgram) = nullptr;
    };
    // The table is copied.
    void SetSubProgramCalls(const SubProgramCalls& calls);
    const SubProgramCalls& GetSubProgramCalls();
}
