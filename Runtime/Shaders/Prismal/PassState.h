#pragma once
// The render state of one pass: values that are constants or shader properties, the device state
// objects made from them per state key, the pass's GPU programs, and how all of it is applied before a
// draw.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderProgramCalls.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Prismal/ParserTree.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"

#include <cstdint>

class Shader;

namespace Nerra
{
    class ChannelBindings;
    class GfxDevice;
}

namespace Prismal
{
    class Program;
    class PropertySheet;
    class SubProgram;

    enum
    {
        kPassProgramSlots = 6,   // 1 vertex, 2 fragment, ...; slot 0 unused
        kPassVertexSlot = 1,
        kPassFragmentSlot = 2,
    };

    // ResolvePassValue and ResolvePassVector are declared with the property sheets
    // (Runtime/Shaders/Properties/PropertySheet.h).

    struct PassStencilFace
    {
        ParserValue comparison{float(Nerra::kFuncAlways)};
        ParserValue passOp, failOp, depthFailOp;

        // The constant 8 and three constant 0 operations.
        bool IsDefault() const;
    };

    // Device state objects for one state key.
    struct PassDeviceStates
    {
        uint32_t key;
        const Nerra::DeviceBlendState* blend;
        const Nerra::DeviceDepthState* depth;
        const Nerra::DeviceRasterState* raster;
        const Nerra::DeviceStencilState* stencil;
    };

    // The four descriptions a state key's objects are made from.
    struct PassStateDescriptions
    {
        Nerra::GfxBlendState blend;
        Nerra::GfxDepthState depth;
        Nerra::GfxRasterState raster;
        Nerra::GfxStencilState stencil;
    };

    class PassState
    {
    public:
        enum { kStencilBothFaces = 0, kStencilFront = 1, kStencilBack = 2 };

        PassState() = default;
        ~PassState();
        PassState(const PassState&) = delete;
        PassState& operator=(const PassState&) = delete;

        dynamic_array<PassDeviceStates> deviceStates{kMemDynamicArray};
        ParserValue alphaRef;
        ParserValue shininess;
        PassVector color;
        PassVector matDiffuse, matAmbient, matSpecular, matEmission;
        ParserValue stencilRef;
        bool lighting = false;
        bool separateSpecular = false;
        ParserValue fogStart{0}, fogEnd{1}, fogDensity{1};
        PassVector fogColor;
        int fogMode = -1;
        int colorMaterial = 0;
        Program* programs[kPassProgramSlots] = {};
        bool programFailed = false;
        dynamic_array<int> stateProperties{kMemDynamicArray};
        bool needsPerDrawKey = false;

        ParserValue srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
        ParserValue blendOp, blendOpAlpha;
        ParserValue colorMask;
        ParserValue alphaTest;
        ParserValue alphaToMask;
        ParserValue depthWrite, depthTest;
        ParserValue cull, depthBiasUnits, slopeDepthBias;
        ParserValue stencilReadMask{255}, stencilWriteMask{255};
        PassStencilFace stencilFaces[3];
    };

    // Takes a reference to the program for the stage and answers its channel mask; an unsupported
    // program marks the state failed and gives 0, as does none.
    int AttachPassProgram(PassState& state, int stage, Program* program);
    void ReleasePassPrograms(PassState& state);
    bool PassUsesShadowKeywords(const PassState& state);

    // Lists the shader properties the device-state values read, marking the state as needing a key per
    // draw when one of them is not among the default sheet's floats, and adds them to the shader's list.
    void CollectStateProperties(PassState& state, const PropertySheet* defaultSheet,
                                dynamic_array<int>& shaderProperties);
    // The descriptions of the state for a sheet's values, clamped to their ranges.
    void MakePassStateDescriptions(const PassState& state, const PropertySheet* sheet,
                                   PassStateDescriptions& descriptions);
    // Makes the device state objects of a key once (later calls with the key make nothing) and answers
    // the key's entry.
    const PassDeviceStates& EnsurePassDeviceStates(PassState& state, uint32_t key, const PropertySheet* sheet);
    // Whether the device can blend as the state's first entry asks (and its programs are supported).
    bool IsPassBlendSupported(PassState& state);

    // The sub-program of each stage for the global keywords, or the error shader's when a stage fails
    // (the shader then goes on the pending-unload list).
    void SelectPassVariants(const PassState& state, const Shader* shader, SubProgram* subPrograms[kPassProgramSlots]);
    // Binds the sub-programs and their parameter values for the sheet.
    void BindPassPrograms(Nerra::GfxDevice& device, SubProgram* const subPrograms[kPassProgramSlots],
                          const PropertySheet* sheet);
    // Fog, programs, fixed-function values and device states; answers the vertex stage's channel
    // bindings, or null.
    const Nerra::ChannelBindings* ApplyPassState(PassState& state, uint32_t key, const PropertySheet* sheet,
                                                 const Shader* shader);

    // The hash of the listed properties' first float values (0 for none).
    uint32_t ComputeStatePropertiesHash(const dynamic_array<int>& properties, const PropertySheet* sheet);

    // The render loop's permission to set stencil state (set unless a loop turns it off).
    bool IsStencilAllowed();
    void SetStencilAllowed(bool allowed);
    // The fog mode of passes that do not give their own; off until render settings set it.
    int GetGlobalFogMode();
    void SetGlobalFogMode(int mode);
}
