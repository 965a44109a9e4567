/*
 * Records vertex-channel bindings and tags, routes parameters to their constant buffer and frees
 * the parse tree. Merged bindings pass through AddChannelBinding too, so the target mask stays in
 * step with the source table. The two merges settle conflicts in opposite ways: a merged binding
 * replaces the destination's, while a merged tag gives way to the one already there.
 */
#include "Runtime/Shaders/Prismal/ParserTree.h"

#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace Prismal
{
    int GetChannelSourceIndex(const char* word)
    {
        // The order has to match the kParserSource values, since the position is returned as the
        // source: "texcoord1" gives 4.
        static const char* const kSources[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
        for (int i = 0; i < int(sizeof(kSources) / sizeof(kSources[0])); ++i)
            if (StrICmp(word, kSources[i]) == 0)
                return i;
        return -1;
    }

    namespace
    {
        // Target 0 and targets 13 to 28 take any source. The two sides are numbered differently:
        // normal is source 1 but target 3, while colour is 2 on both.
        bool IsValidBinding(int source, int target)
        {
            if (target == 0 || (target >= 13 && target <= 28))
                return true;
            switch (source)
            {
            case kParserSourceVertex: return target == 1;
            case kParserSourceNormal: return target == 3;
            case kParserSourceColor: return target == 2;
            case kParserSourceTexCoord:
            case kParserSourceTexCoord1:
            case kParserSourceTangent: return target >= 4 && target <= 12;
            default: return false;
            }
        }
    }

    void AddChannelBinding(ParserBindings& bindings, int source, int target, bool check, ShaderErrors* errors)
    {
        if (target < 0 || target >= kParserBindingTargets)
            return;
        if (check && !IsValidBinding(source, target))
        {
            if (errors != nullptr)
                AddShaderError(*errors, FormatString("Invalid channel binding (%d to %d)", source, target), 0, false);
            return;
        }
        // Target 0 gets no entry in the table; such a binding only marks its source as used.
        if (target != 0)
        {
            bindings.source[target] = source;
            bindings.targetMask |= 1u << target;
        }
        // Shifting a 32-bit value by a negative count or by 32 and more is undefined, hence the
        // range test.
        if (source >= 0 && source < 32)
            bindings.sourceMask |= 1u << source;
    }

    void MergeChannelBindings(ParserBindings& destination, const ParserBindings& source)
    {
        // Pairs are taken over as they were recorded, without a second check, so no error list is
        // needed.
        for (int target = 0; target < kParserBindingTargets; ++target)
            if (source.source[target] != -1)
                AddChannelBinding(destination, source.source[target], target, false, nullptr);
    }

    void MergeTags(ParserTagMap& destination, const ParserTagMap& source)
    {
        for (const auto& entry : source)
            destination.insert(entry);
    }

    void ParserSubProgram::AddVectorParam(const ParserVectorParam& param)
    {
        (constantBuffers.empty() ? vectorParams : constantBuffers.back().vectorParams).push_back(param);
    }

    void ParserSubProgram::AddMatrixParam(const ParserMatrixParam& param)
    {
        (constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams).push_back(param);
    }

    ParserProgram::~ParserProgram()
    {
        for (ParserSubProgram* sub : subPrograms)
            delete sub;
    }

    ParserPass::~ParserPass()
    {
        // Slots that were not filled are null, and deleting null does nothing.
        for (ParserProgram* program : programs)
            delete program;
    }

    ParserSubShader::~ParserSubShader()
    {
        for (ParserBasePass* pass : passes)
            delete pass;
    }

    ParserShader::~ParserShader()
    {
        for (ParserSubShader* sub : subShaders)
            delete sub;
    }
}
