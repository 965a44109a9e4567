/*
 * Turns a pass's parsed values, each a constant or a shader property, into device state objects
 * and bound GPU programs. At setup, programs are attached and CollectStateProperties decides
 * whether the state objects depend on values known only at draw time. At draw time ApplyPassState
 * drives the rest: fog, then variant selection and program binding, then fixed-function values,
 * then a state entry found or built by key. Entries gather in the PassState and are reused by
 * later draws with the same key. The stencil permission and the global fog mode are shared by all
 * passes.
 */
#include "Runtime/Shaders/Prismal/PassState.h"

#include "Runtime/GfxDevice/DirectDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Prismal/Program.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Prismal
{
    namespace
    {
        // Read by ApplyPassState; while it is false, a pass leaves the device's stencil state as
        // it finds it.
        bool s_StencilAllowed = true;
        int s_GlobalFogMode = Nerra::kFogDisabled;

        const uint32_t kStateHashSeed = 0x9747B28Cu;
        // Value buffers of all stages up to this size are laid out on the stack.
        const size_t kStackValueBytes = 4096;

        // Gives a defined result for every float, since a plain cast of NaN or of a value outside
        // the int range is undefined behaviour. For example 2.9 gives 2, -2.9 gives -2, 3e9 gives
        // INT32_MAX and NaN gives 0.
        int Truncate(float value)
        {
            // The negated comparison also catches NaN, which compares false with everything; value
            // != value then tells it apart from a number that is too low.
            if (!(value > -2147483648.0f))
                return value != value ? 0 : INT32_MIN;
            // INT32_MAX has no exact float form, so the bound is the next power of two and has to
            // be exclusive.
            if (!(value < 2147483648.0f))
                return INT32_MAX;
            return int(value);
        }

        // Truncated toward zero, then clamped; a float outside the int range clamps too.
        int ResolveInt(const ParserValue& value, const PropertySheet* sheet, int low, int high)
        {
            return std::clamp(Truncate(ResolvePassValue(value, sheet)), low, high);
        }

        // A ref of -1 marks a constant. Built-in names are left out as well, so they neither enter
        // the property lists nor force a key per draw.
        bool IsOrdinaryProperty(int name) { return name != -1 && !IsBuiltinPropertyName(name); }

        // Keeps the order in which names are first seen, which matters because the state hash runs
        // over the values in list order.
        void AddOnce(dynamic_array<int>& list, int name)
        {
            if (std::find(list.begin(), list.end(), name) == list.end())
                list.push_back(name);
        }

        // The stencil face block in the order the device description lists its values.
        void FillStencilFace(const PassStencilFace& face, const PropertySheet* sheet, int32_t& comparison,
                             int32_t& passOp, int32_t& failOp, int32_t& depthFailOp)
        {
            // Comparisons run to 8 and operations to 7; a property value of 12 is pulled to the
            // nearest end before it reaches the device.
            comparison = ResolveInt(face.comparison, sheet, 0, 8);
            passOp = ResolveInt(face.passOp, sheet, 0, 7);
            failOp = ResolveInt(face.failOp, sheet, 0, 7);
            depthFailOp = ResolveInt(face.depthFailOp, sheet, 0, 7);
        }

        // The pointer aims into the array, so it is good only until another entry is added.
        const PassDeviceStates* FindEntry(const PassState& state, uint32_t key)
        {
            for (const PassDeviceStates& entry : state.deviceStates)
                if (entry.key == key)
                    return &entry;
            return nullptr;
        }

        bool IsSubtract(int op) { return op == Nerra::kBlendOpSub || op == Nerra::kBlendOpRevSub; }
        bool IsMinMax(int op) { return op == Nerra::kBlendOpMin || op == Nerra::kBlendOpMax; }
    }

    bool PassStencilFace::IsDefault() const
    {
        const ParserValue* values[4] = {&comparison, &passOp, &failOp, &depthFailOp};
        // A value tied to a property never counts as default, even if the property now holds the
        // default number, because another sheet may give a different one.
        for (int i = 0; i < 4; ++i)
            if (values[i]->ref != -1 || values[i]->val != (i == 0 ? float(Nerra::kFuncAlways) : 0.0f))
                return false;
        return true;
    }

    PassState::~PassState() { ReleasePassPrograms(*this); }

    int AttachPassProgram(PassState& state, int stage, Program* program)
    {
        if (program == nullptr || stage < 0 || stage >= kPassProgramSlots)
            return 0;
        if (!program->IsSupported())
        {
            // The slot keeps the program it had, and from here on IsPassBlendSupported answers
            // false for the state.
            state.programFailed = true;
            return 0;
        }
        // The new reference is taken before the old one is dropped, so attaching the program that
        // already sits in the slot cannot let its count reach zero in between.
        program->AddRef();
        ThreadSharedObject::Release(state.programs[stage]);
        state.programs[stage] = program;
        // Besides giving the mask, this call recomputes the program's shadow-keyword flag from its
        // variants.
        return program->GetChannelMask();
    }

    void ReleasePassPrograms(PassState& state)
    {
        for (Program*& program : state.programs)
        {
            ThreadSharedObject::Release(program);
            // Clearing the slot lets this function run again, as the destructor does after an
            // explicit call, without dropping a reference twice.
            program = nullptr;
        }
    }

    bool PassUsesShadowKeywords(const PassState& state)
    {
        for (const Program* program : state.programs)
            if (program != nullptr && program->UsesShadowKeywords())
                return true;
        return false;
    }

    void CollectStateProperties(PassState& state, const PropertySheet* defaultSheet,
                                dynamic_array<int>& shaderProperties)
    {
        // Both results start afresh, so the function can be run again with another default sheet;
        // shaderProperties is only added to.
        state.stateProperties.clear();
        state.needsPerDrawKey = false;
        const PassStencilFace* faces = state.stencilFaces;
        // These are the values MakePassStateDescriptions reads, and the two must stay in step: a
        // property missing here would not change the per-draw key, and an entry made for other
        // values would be reused. alphaRef and stencilRef are absent because ApplyPassState hands
        // them to the device separately at each draw.
        const ParserValue* values[] = {
            &state.alphaTest, &state.srcBlend, &state.dstBlend, &state.srcBlendAlpha, &state.dstBlendAlpha,
            &state.colorMask, &state.alphaToMask, &state.blendOp, &state.blendOpAlpha, &state.depthWrite,
            &state.depthTest, &state.cull, &state.depthBiasUnits, &state.slopeDepthBias, &state.stencilReadMask,
            &state.stencilWriteMask,
            &faces[0].comparison, &faces[0].passOp, &faces[0].failOp, &faces[0].depthFailOp,
            &faces[1].comparison, &faces[1].passOp, &faces[1].failOp, &faces[1].depthFailOp,
            &faces[2].comparison, &faces[2].passOp, &faces[2].failOp, &faces[2].depthFailOp,
        };
        static_assert(sizeof(values) / sizeof(values[0]) == 28, "28 device-state values");
        for (const ParserValue* value : values)
        {
            if (!IsOrdinaryProperty(value->ref))
                continue;
            AddOnce(state.stateProperties, value->ref);
            // One property without a default float is enough to require a key per draw. With a
            // null default sheet, each ordinary property counts as missing.
            if (defaultSheet == nullptr || defaultSheet->FindFloat(value->ref) == nullptr)
                state.needsPerDrawKey = true;
        }
        for (int name : state.stateProperties)
            AddOnce(shaderProperties, name);
    }

    void MakePassStateDescriptions(const PassState& state, const PropertySheet* sheet,
                                   PassStateDescriptions& descriptions)
    {
        Nerra::GfxBlendState& blend = descriptions.blend;
        blend.srcBlend = ResolveInt(state.srcBlend, sheet, 0, 10);
        blend.dstBlend = ResolveInt(state.dstBlend, sheet, 0, 10);
        blend.srcBlendAlpha = ResolveInt(state.srcBlendAlpha, sheet, 0, 10);
        blend.dstBlendAlpha = ResolveInt(state.dstBlendAlpha, sheet, 0, 10);
        blend.blendOp = ResolveInt(state.blendOp, sheet, 0, 20);
        blend.blendOpAlpha = ResolveInt(state.blendOpAlpha, sheet, 0, 20);
        blend.renderTargetWriteMask = uint32_t(ResolveInt(state.colorMask, sheet, 0, 15));
        blend.alphaTest = ResolveInt(state.alphaTest, sheet, 0, 8);
        // Switches are on for any non-zero value, so 0.5 enables this one, where ResolveInt would
        // have cut it to 0.
        blend.alphaToMask = ResolvePassValue(state.alphaToMask, sheet) != 0.0f;

        descriptions.depth.depthWrite = ResolvePassValue(state.depthWrite, sheet) != 0.0f;
        descriptions.depth.depthFunc = ResolveInt(state.depthTest, sheet, 0, 8);

        Nerra::GfxRasterState& raster = descriptions.raster;
        raster.cullMode = ResolveInt(state.cull, sheet, 0, 2);
        // Unlike the enumerated values, the bias has no range of its own and is bounded only by
        // the int limits.
        raster.depthBias = Truncate(ResolvePassValue(state.depthBiasUnits, sheet));
        raster.slopeScaledDepthBias = ResolvePassValue(state.slopeDepthBias, sheet);

        Nerra::GfxStencilState& stencil = descriptions.stencil;
        // The caller's descriptions may hold values from earlier use. After this reset, a face
        // skipped below keeps the constructor's values.
        stencil = Nerra::GfxStencilState();
        stencil.stencilEnable = false;
        // Only the low eight bits survive: 255 stays 255, 256 becomes 0 and -1 becomes 255.
        stencil.readMask = uint8_t(uint32_t(Truncate(ResolvePassValue(state.stencilReadMask, sheet))) & 0xFFu);
        stencil.writeMask = uint8_t(uint32_t(Truncate(ResolvePassValue(state.stencilWriteMask, sheet))) & 0xFFu);
        const PassStencilFace* front = &state.stencilFaces[PassState::kStencilFront];
        const PassStencilFace* back = &state.stencilFaces[PassState::kStencilBack];
        const PassStencilFace& both = state.stencilFaces[PassState::kStencilBothFaces];
        // The shared settings replace those of a face only if that face can be drawn. Culling
        // front faces leaves the back ones, so only back takes them; with culling off both do. The
        // choice uses the resolved cull mode, so the raster values have to be filled in first.
        if (!both.IsDefault())
        {
            if (raster.cullMode == Nerra::kCullFront || raster.cullMode == Nerra::kCullOff)
                back = &both;
            if (raster.cullMode == Nerra::kCullBack || raster.cullMode == Nerra::kCullOff)
                front = &both;
        }
        // One face that differs from the default is enough to enable stencil; the other face then
        // keeps its default block.
        if (!front->IsDefault())
        {
            stencil.stencilEnable = true;
            FillStencilFace(*front, sheet, stencil.stencilFuncFront, stencil.stencilPassOpFront,
                            stencil.stencilFailOpFront, stencil.stencilZFailOpFront);
        }
        if (!back->IsDefault())
        {
            stencil.stencilEnable = true;
            FillStencilFace(*back, sheet, stencil.stencilFuncBack, stencil.stencilPassOpBack,
                            stencil.stencilFailOpBack, stencil.stencilZFailOpBack);
        }
    }

    const PassDeviceStates& EnsurePassDeviceStates(PassState& state, uint32_t key, const PropertySheet* sheet)
    {
        // On a hit the sheet is ignored, so the key has to stand for the property values that went
        // into the entry. The returned reference points into the array and may dangle once another
        // entry is added.
        if (const PassDeviceStates* found = FindEntry(state, key))
            return *found;
        PassStateDescriptions descriptions;
        MakePassStateDescriptions(state, sheet, descriptions);
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        PassDeviceStates entry;
        entry.key = key;
        entry.blend = device.CreateBlendState(descriptions.blend);
        entry.depth = device.CreateDepthState(descriptions.depth);
        entry.raster = device.CreateRasterState(descriptions.raster);
        entry.stencil = device.CreateStencilState(descriptions.stencil);
        state.deviceStates.push_back(entry);
        return state.deviceStates.back();
    }

    bool IsPassBlendSupported(PassState& state)
    {
        if (state.programFailed)
            return false;
        // This check can itself create the state's first entry, under key 0 and with the global
        // properties. ComputeStatePropertiesHash gives the same key for an empty property list.
        if (state.deviceStates.empty())
            EnsurePassDeviceStates(state, 0, GetGlobalProperties());
        const Nerra::GfxBlendState& blend = *state.deviceStates[0].blend;
        const Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();
        // Squaring means a colour multiplied by itself: the source weighted by source colour, or
        // the destination weighted by destination colour.
        const bool squared = blend.srcBlend == Nerra::kBlendSrcColor || blend.srcBlend == Nerra::kBlendOneMinusSrcColor ||
                             blend.dstBlend == Nerra::kBlendDstColor || blend.dstBlend == Nerra::kBlendOneMinusDstColor;
        if (squared && !caps.hasBlendSquare)
            return false;
        // Without separate alpha blending, alpha must use the same factors and operation as
        // colour; a differing alpha source factor alone is enough to fail.
        if (!caps.hasSeparateAlphaBlend &&
            !(blend.srcBlendAlpha == blend.srcBlend && blend.dstBlendAlpha == blend.dstBlend &&
              blend.blendOp == blend.blendOpAlpha))
            return false;
        if ((IsSubtract(blend.blendOp) || IsSubtract(blend.blendOpAlpha)) && !caps.hasBlendSub)
            return false;
        if ((IsMinMax(blend.blendOp) || IsMinMax(blend.blendOpAlpha)) && !caps.hasBlendMinMax)
            return false;
        // Operations numbered from kBlendOpCount upward are the logic ones, which the clamp in
        // MakePassStateDescriptions limits to 20.
        if (blend.blendOp >= Nerra::kBlendOpCount && !caps.hasBlendLogicOps)
            return false;
        return true;
    }

    void SelectPassVariants(const PassState& state, const Shader* shader, SubProgram* subPrograms[kPassProgramSlots])
    {
        bool failed = false;
        for (int stage = 0; stage < kPassProgramSlots; ++stage)
        {
            Program* program = state.programs[stage];
            subPrograms[stage] = program ? program->FindSubProgram(g_ShaderKeywords) : nullptr;
            // An empty stage is no failure; only a program that yields no sub-program is.
            failed |= program != nullptr && subPrograms[stage] == nullptr;
        }
        const SubProgram* fragment = subPrograms[kPassFragmentSlot];
        // A GLSL fragment program with no vertex sub-program beside it is handled like a failed
        // stage.
        const bool glslWithoutVertex = subPrograms[kPassVertexSlot] == nullptr && fragment != nullptr &&
                                       fragment->GetGpuProgram() != nullptr &&
                                       fragment->GetGpuProgram()->GetImplType() == Nerra::kGpuProgramGLSL;
        if (!failed && !glslWithoutVertex)
            return;

        const Shader* errorShader = Shader::GetErrorShader();
        const PassState* errorState = errorShader ? errorShader->GetFirstPassState() : nullptr;
        // All stages are replaced, not just the failed one, so programs of two shaders are not
        // mixed. The first sub-program is taken without matching keywords. A stage the error
        // shader lacks becomes null, as do all of them when there is no error shader.
        for (int stage = 0; stage < kPassProgramSlots; ++stage)
        {
            const Program* program = errorState ? errorState->programs[stage] : nullptr;
            subPrograms[stage] = program && program->GetSubProgramCount() ? program->GetSubProgram(0) : nullptr;
        }
        if (shader != nullptr)
            Shader::QueueForUnload(*shader);
    }

    void BindPassPrograms(Nerra::GfxDevice& device, SubProgram* const subPrograms[kPassProgramSlots],
                          const PropertySheet* sheet)
    {
        if (!device.IsThreadable())
        {
            SubProgram* programs[kPassProgramSlots];
            // The incoming array is const, so the device gets a local copy, and changes to that
            // copy do not reach the caller.
            std::copy(subPrograms, subPrograms + kPassProgramSlots, programs);
            device.SetShadersMainThread(programs, sheet);
            return;
        }
        Nerra::GfxThreadableDevice& threadable = static_cast<Nerra::GfxThreadableDevice&>(device);
        const int renderer = int(device.GetRenderer());
        int variant = 0;
        // The device's fog mode picks one of four parameter blocks, so fog has to be set before
        // this runs. Other renderers stay on block 0.
        if (renderer == 0 || renderer == 8 || renderer == 10 || renderer == 11)
            variant = std::clamp(int(device.GetFogParams().mode), 0, 3);

        Nerra::GpuProgram* gpuPrograms[kPassProgramSlots] = {};
        Nerra::GpuProgramParameters* params[kPassProgramSlots] = {};
        const uint8_t* values[kPassProgramSlots] = {};
        size_t offsets[kPassProgramSlots] = {};
        size_t total = 0;
        for (int stage = 0; stage < kPassProgramSlots; ++stage)
        {
            SubProgram* subProgram = subPrograms[stage];
            if (subProgram == nullptr)
                continue;
            Nerra::GpuProgram* gpuProgram = subProgram->GetGpuProgram();
            // One shared block serves only the fog-less variant; the device answers the variant it could
            // build (0 when the fog variant fails).
            int index = subProgram->HasSharedParams() ? 0 : variant;
            // A block that is not ready is built at its first use. The index the device answers
            // replaces the requested one, and the clamp keeps it within the four blocks.
            if (gpuProgram != nullptr &&
                subProgram->GetParams(index).GetStatus() != Nerra::GpuProgramParameters::kStatusReady)
                index = std::clamp(threadable.CreateShaderParameters(subProgram, index), 0, 3);
            gpuPrograms[stage] = gpuProgram;
            params[stage] = &subProgram->GetParams(index);
            offsets[stage] = total;
            // Sizes are rounded up to a multiple of 16 so that the next stage starts aligned:
            // sizes 20 and 40 give offsets 0 and 32 and a total of 80. The max keeps a negative
            // size from becoming a huge size_t.
            total += (size_t(std::max(params[stage]->GetValuesSize(), 0)) + 15) & ~size_t(15);
        }

        alignas(16) uint8_t local[kStackValueBytes];
        // Larger totals go to the heap with the same alignment, and the delete below has to use
        // the matching aligned form.
        uint8_t* buffer = total <= sizeof(local) ? local : static_cast<uint8_t*>(::operator new(total, std::align_val_t(16)));
        for (int stage = 0; stage < kPassProgramSlots; ++stage)
        {
            // A stage without values keeps a null pointer in the values array, though its
            // parameters are still passed on.
            if (params[stage] == nullptr || params[stage]->GetValuesSize() <= 0)
                continue;
            uint8_t* out = buffer + offsets[stage];
            params[stage]->PrepareValues(sheet, out, out, nullptr, nullptr);
            values[stage] = out;
        }
        // The value buffer ends with this function, so the device must not need these pointers
        // after the call returns.
        threadable.SetShadersThreadable(gpuPrograms, params, values);
        if (buffer != local)
            ::operator delete(buffer, std::align_val_t(16));
    }

    const Nerra::ChannelBindings* ApplyPassState(PassState& state, uint32_t key, const PropertySheet* sheet,
                                                 const Shader* shader)
    {
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();

        // A pass mode of -1 defers to the global mode. Fog comes first because BindPassPrograms
        // reads the device's fog mode to choose parameter blocks.
        const int fogMode = state.fogMode == -1 ? s_GlobalFogMode : state.fogMode;
        if (fogMode == Nerra::kFogDisabled)
            device.DisableFog();
        else
            Nerra::ApplyFogWithProperties(device, fogMode, state.fogStart, state.fogEnd, state.fogDensity,
                                          state.fogColor, sheet);

        SubProgram* subPrograms[kPassProgramSlots];
        SelectPassVariants(state, shader, subPrograms);
        BindPassPrograms(device, subPrograms, sheet);

        device.SetFFLighting(state.lighting, state.separateSpecular, state.colorMaterial);
        if (state.lighting || state.programs[kPassVertexSlot] != nullptr)
            Nerra::ApplyMaterialWithProperties(device, state.matAmbient, state.matDiffuse, state.matSpecular,
                                               state.matEmission, state.shininess, sheet);
        Nerra::ApplyColorWithProperties(device, state.color, sheet);

        const PassDeviceStates* entry;
        // The hash of this draw's property values takes the place of the caller's key, so a new
        // combination of values adds an entry and a repeated one finds it again.
        if (state.needsPerDrawKey)
            entry = &EnsurePassDeviceStates(state, ComputeStatePropertiesHash(state.stateProperties, sheet), sheet);
        else
        {
            if (state.deviceStates.empty())
                EnsurePassDeviceStates(state, key, sheet);
            // An unknown key falls back to the first entry and builds nothing; on this path the
            // sheet shapes an entry only while the list is empty.
            entry = FindEntry(state, key);
            if (entry == nullptr)
                entry = &state.deviceStates[0];
        }
        Nerra::ApplyBlendStateWithProperties(device, entry->blend, state.alphaRef, sheet);
        device.SetDepthState(entry->depth);
        device.SetRasterState(entry->raster);
        // The reference value is passed beside the state object, so a property can change it from
        // draw to draw without a new entry.
        if (s_StencilAllowed)
            device.SetStencilState(entry->stencil, Truncate(ResolvePassValue(state.stencilRef, sheet)));

        // Read from the selected sub-programs and not from the state's own programs, so after a
        // fallback the bindings are those of the error shader's vertex stage.
        const SubProgram* vertex = subPrograms[kPassVertexSlot];
        return vertex ? &vertex->GetChannels() : nullptr;
    }

    uint32_t ComputeStatePropertiesHash(const dynamic_array<int>& properties, const PropertySheet* sheet)
    {
        if (properties.empty())
            return 0;
        const size_t kLocalCount = 64;
        float local[kLocalCount];
        dynamic_array<float> heap(kMemDynamicArray);
        float* values = local;
        // Up to 64 properties need no allocation. The heap array may start uninitialized because
        // the loop below writes every element.
        if (properties.size() > kLocalCount)
        {
            heap.resize_uninitialized(properties.size());
            values = heap.data();
        }
        for (size_t i = 0; i < properties.size(); ++i)
            values[i] = GetShaderPropertyValue(sheet, properties[i]);
        // The raw bytes are hashed in list order, so the same values in another order are
        // different input, and so are 0.0 and -0.0.
        return GetStringHash(values, properties.size() * sizeof(float), kStateHashSeed);
    }

    bool IsStencilAllowed() { return s_StencilAllowed; }
    void SetStencilAllowed(bool allowed) { s_StencilAllowed = allowed; }
    int GetGlobalFogMode() { return s_GlobalFogMode; }
    void SetGlobalFogMode(int mode) { s_GlobalFogMode = mode; }
}
