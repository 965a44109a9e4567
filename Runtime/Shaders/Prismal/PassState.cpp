#include "Runtime/Shaders/Prismal/PassState.h"

#include "Runtime/Shaders/Prismal/Program.h"
#include "Runtime/Shaders/Prismal/PropertySheet.h"

#include <algorithm>

namespace Prismal
{
    namespace
    {
        void AppendOnce(dynamic_array<int>& list, int name)
        {
            if (std::find(list.begin(), list.end(), name) == list.end())
                list.push_back(name);
        }
    }

    PassState::~PassState() { ReleasePassPrograms(*this); }

    int AttachPassProgram(PassState& state, int stage, Program* program)
    {
        if (program == nullptr)
            return 0;
        if (!program->IsSupported())
        {
            state.programFailed = true;
            return 0;
        }
        program->AddRef();
        state.programs[stage] = program;
        return program->GetChannelMask();
    }

    void ReleasePassPrograms(PassState& state)
    {
        for (Program*& program : state.programs)
        {
            if (program)
                program->Release();
            program = nullptr;
        }
    }

    void CollectStateProperties(PassState& state, const PropertySheet* defaultSheet,
                                dynamic_array<int>& shaderProperties)
    {
        state.stateProperties.clear();
        state.needsPerDrawKey = false;
        const ParserValue* values[] = {&state.alphaTest,  &state.srcBlend,       &state.dstBlend,
                                       &state.srcBlendAlpha, &state.dstBlendAlpha, &state.colorMask,
                                       &state.alphaToMask, &state.blendOp,       &state.blendOpAlpha,
                                       &state.depthWrite, &state.depthTest,      &state.cull,
                                       &state.depthBiasUnits, &state.slopeDepthBias, &state.stencilReadMask,
                                       &state.stencilWriteMask};
        auto visit = [&](const ParserValue& value) {
            if (value.ref == -1 || IsBuiltinPropertyName(value.ref))
                return;
            AppendOnce(state.stateProperties, value.ref);
            if (defaultSheet == nullptr || defaultSheet->FindFloat(value.ref) == nullptr)
                state.needsPerDrawKey = true;
        };
        for (const ParserValue* value : values)
            visit(*value);
        for (const PassStencilFace& face : state.stencilFaces)
        {
            visit(face.comparison);
            visit(face.passOp);
            visit(face.failOp);
            visit(face.depthFailOp);
        }
        for (int name : state.stateProperties)
            AppendOnce(shaderProperties, name);
    }

    bool PassUsesShadowKeywords(const PassState& state)
    {
        for (Program* program : state.programs)
            if (program && program->UsesShadowKeywords())
                return true;
        return false;
    }

    bool IsPassBlendSupported(PassState& state) { return !state.programFailed; }
}
