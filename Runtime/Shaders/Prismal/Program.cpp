/*
 * Builds a stage's program from its parsed variants and later picks the variant that best fits the
 * enabled keywords. CreateProgram groups variants by keyword mask, has CreateSubProgram make each
 * one, and passes the chosen ones to AddSubProgram. FindSubProgram scores them and remembers the
 * answer per mask, so variants have to be added before the first lookup. A Program owns its
 * sub-programs and destroys them through the graphics device, which reaches them through a
 * function table installed by the first SubProgram made.
 */
#include "Runtime/Shaders/Prismal/Program.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"

#include <algorithm>
#include <bit>

namespace Prismal
{
    namespace
    {
        const uint64_t kEmptyKey = ~uint64_t(0);

        bool SetContainsShadowKeyword(ShaderKeywordSet set)
        {
            // The names are looked up once, on the first call, and the indices are reused from
            // then on.
            static const int kIndices[3] = {GetShaderKeywordIndex("SHADOWS_DEPTH"), GetShaderKeywordIndex("SHADOWS_CUBE"),
                                            GetShaderKeywordIndex("SHADOWS_SCREEN")};
            for (int index : kIndices)
                if (set.IsEnabled(index))
                    return true;
            return false;
        }
    }

    namespace
    {
        Nerra::GpuProgram* SubProgramGpuProgram(const SubProgram& subProgram) { return subProgram.GetGpuProgram(); }
        Nerra::GpuProgramParameters& SubProgramParams(SubProgram& subProgram, int block)
        {
            return subProgram.GetParams(block);
        }
        Nerra::ChannelBindings& SubProgramChannels(SubProgram& subProgram) { return subProgram.GetChannels(); }
        void DeleteSubProgram(SubProgram* subProgram) { delete subProgram; }

        // The device reaches sub-programs through these; it is handed none before the first is made.
        void InstallSubProgramCalls()
        {
            // A function-local static is initialized exactly once, even when first calls coincide,
            // so the SubProgram constructor can call this every time.
            static const bool installed = [] {
                SubProgramCalls calls;
                calls.gpuProgram = SubProgramGpuProgram;
                calls.params = SubProgramParams;
                calls.channels = SubProgramChannels;
                calls.destroy = DeleteSubProgram;
                SetSubProgramCalls(calls);
                return true;
            }();
            (void)installed;
        }
    }

    SubProgram::SubProgram(bool separateBlocks)
    {
        InstallSubProgramCalls();
        m_Params[0] = new Nerra::GpuProgramParameters();
        // Without separate blocks all four entries point to the same object, and a write through
        // one index is seen through the others.
        for (int i = 1; i < 4; ++i)
            m_Params[i] = separateBlocks ? new Nerra::GpuProgramParameters() : m_Params[0];
    }

    SubProgram::~SubProgram()
    {
        if (m_GpuProgram)
            Nerra::GetGfxDevice().DestroyGpuProgram(m_GpuProgram);
        // Entries that alias block 0 are skipped, since deleting them too would free the shared
        // block more than once.
        for (int i = 0; i < 4; ++i)
            if (i == 0 || m_Params[i] != m_Params[0])
                delete m_Params[i];
    }

    Program::Program(int slot, int gpuProgramID, size_t capacity) : m_GpuProgramID(gpuProgramID), m_Slot(slot)
    {
        m_SubPrograms.reserve(capacity);
        m_Keywords.reserve(capacity);
        // The cache needs its empty-bucket key before the first find or insert.
        m_Cache.set_empty_key(kEmptyKey);
    }

    Program::~Program()
    {
        for (SubProgram* subProgram : m_SubPrograms)
            Nerra::GetGfxDevice().DestroySubProgram(subProgram);
    }

    void Program::AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords)
    {
        m_HasSubPrograms = true;
        // Ownership passes to the program here. Both lists grow together because ScoreSubPrograms
        // pairs them by index. With renderer 4 an invalid sub-program is kept as well.
        if (subProgram->IsValid() || int(Nerra::GetGfxDevice().GetRenderer()) == 4)
        {
            m_SubPrograms.push_back(subProgram);
            m_Keywords.push_back(keywords);
            return;
        }
        // A rejected sub-program is destroyed at once, so the caller must not use its pointer
        // after this call.
        m_SomeSubProgramFailed = true;
        Nerra::GetGfxDevice().DestroySubProgram(subProgram);
    }

    SubProgram* Program::ScoreSubPrograms(uint64_t keywords) const
    {
        SubProgram* best = nullptr;
        int bestScore = 0;
        for (size_t i = 0; i < m_SubPrograms.size(); ++i)
        {
            const uint64_t variant = m_Keywords[i].GetMask();
            // Each requested keyword the variant has adds 1, each keyword it has that was not
            // requested costs 16, and a requested one it lacks costs nothing. For a request of
            // 0b011, a variant of 0b001 scores 1, one of 0b111 scores 2 - 16 = -14 and one without
            // keywords scores 0, so 0b001 wins.
            const int score = std::popcount(keywords & variant) - 16 * std::popcount(variant & ~keywords);
            // On a tie the earlier variant stays. The null test accepts the first one even with a
            // negative score, so a non-empty list always gives a result.
            if (best == nullptr || score > bestScore)
            {
                best = m_SubPrograms[i];
                bestScore = score;
            }
        }
        return best;
    }

    SubProgram* Program::FindSubProgram(ShaderKeywordSet keywords)
    {
        if (m_GpuProgramID == -1 && m_SubPrograms.empty())
            return nullptr;
        const uint64_t key = keywords.GetMask();
        // All 64 keywords is the cache's empty-bucket key: scored every time, never stored.
        if (key == kEmptyKey)
            return ScoreSubPrograms(key);
        Cache::const_iterator found = m_Cache.find(key);
        if (found != m_Cache.end())
            return found->second;
        SubProgram* result = ScoreSubPrograms(key);
        // A null result is stored too, so a program with no sub-programs is also scored just once
        // per mask.
        m_Cache.insert(std::make_pair(key, result));
        return result;
    }

    void Program::BindTextureChannels(Nerra::ChannelBindings& channels, const PropertySheet* sheet) const
    {
        for (const SubProgram* subProgram : m_SubPrograms)
        {
            // Texture parameters are read from block 0, the one CreateSubProgram fills.
            const std::vector<Nerra::GpuProgramParameters::TextureParameter>& textures =
                subProgram->GetParams(0).GetTextureParams();
            for (size_t i = 0; i < textures.size(); ++i)
            {
                // The target follows the texture's position in the list and not its parameter
                // index: the third texture, i = 2, gets target 7. A mode of 2 binds nothing unless
                // it reads normals.
                const int texGen = GetShaderTextureInfo(sheet, textures[i].name).second;
                if (Nerra::TexGenReadsNormals(texGen))
                    channels.Bind(Nerra::kShaderChannelNormal, 3);
                else if (texGen != 2)
                    channels.Bind(Nerra::kShaderChannelTexCoord0, 5 + int(i));
            }
        }
    }

    int Program::GetChannelMask()
    {
        // The flag is rebuilt from all keyword sets on each call, so it reflects the variants
        // present at the last call.
        m_UsesShadowKeywords = false;
        for (ShaderKeywordSet set : m_Keywords)
            m_UsesShadowKeywords |= SetContainsShadowKeyword(set);
        uint32_t mask = 0;
        // The union over all variants covers whichever one FindSubProgram later picks.
        for (const SubProgram* subProgram : m_SubPrograms)
            mask |= subProgram->GetChannels().GetSourceMask();
        return int(mask);
    }

    SubProgram* CreateSubProgram(const ParserSubProgram& parsed, ShaderErrors* errors,
                                 Nerra::GpuProgramParameterCollector* referenced)
    {
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        Nerra::GpuProgramCreateStatus status;
        status.defaultValues = referenced;
        Nerra::GpuProgram* gpuProgram = device.CreateGpuProgram(parsed.programText.c_str(), status);
        // The sub-program is made even if the device gave no GPU program; callers have to test
        // IsValid. The device's status decides whether the parameter blocks are separate.
        SubProgram* subProgram = new SubProgram(status.flag == 1);
        subProgram->SetGpuProgram(gpuProgram);
        if (const Nerra::GpuProgramParameters* params = status.GetParametersIfAny())
            subProgram->GetParams(0) = *params;
        if (const Nerra::ChannelBindings* channels = status.GetChannelsIfAny())
            subProgram->GetChannels() = *channels;
        if (errors != nullptr && status.GetErrorsIfAny() != nullptr)
            for (const ShaderErrors::ShaderError& error : status.GetErrorsIfAny()->GetErrors())
                errors->AddError(error);

        Nerra::ChannelBindings& channels = subProgram->GetChannels();
        // Bindings reported by the device take precedence. The parsed ones are used only when it
        // gave none, and the vertex channel is the last resort, so the source mask does not stay
        // empty.
        if (channels.GetSourceMask() == 0)
        {
            for (int target = 0; target < kParserBindingTargets; ++target)
                if (parsed.channels.source[target] != -1)
                    channels.Bind(parsed.channels.source[target], target);
            if (channels.GetSourceMask() == 0)
                channels.Bind(Nerra::kShaderChannelVertex, Nerra::ChannelBindings::GetDefaultTarget(Nerra::kShaderChannelVertex));
        }

        Nerra::GpuProgramParameters& params = subProgram->GetParams(0);
        // Parsed parameters are added to those copied from the device's status. The -1 places them
        // outside any constant buffer.
        for (const ParserVectorParam& param : parsed.vectorParams)
            params.AddVectorParam(param.index, param.baseType, param.dimension, param.name.c_str(), -1, referenced);
        for (const ParserMatrixParam& param : parsed.matrixParams)
            params.AddMatrixParam(param.index, param.name.c_str(), param.rows, 4, -1, referenced);
        params.ReserveConstantBuffers(params.GetConstantBuffers().size() + parsed.constantBuffers.size());
        for (const ParserConstantBuffer& buffer : parsed.constantBuffers)
        {
            const int name = InternPropertyName(buffer.name.c_str());
            // Rounded up to a multiple of 16, so 20 becomes 32, while a negative size counts as 0.
            const int size = (std::max(buffer.size, 0) + 15) & ~15;
            // Stays -1 when no binding carries the buffer's name; otherwise the first match wins.
            int bindPoint = -1;
            for (const ParserBufferParam& binding : parsed.constantBufferBindings)
                if (binding.name == buffer.name)
                {
                    bindPoint = binding.index;
                    break;
                }
            device.RegisterConstantBuffer(name, size);
            // Taken before the buffer is added, so it is the new buffer's own index, counting any
            // buffers the device already reported. The buffer's parameters refer to it.
            const int cbIndex = int(params.GetConstantBuffers().size());
            params.AddConstantBuffer(name, size, bindPoint);
            for (const ParserVectorParam& param : buffer.vectorParams)
                params.AddVectorParam(param.index, param.baseType, param.dimension, param.name.c_str(), cbIndex,
                                      referenced);
            for (const ParserMatrixParam& param : buffer.matrixParams)
                params.AddMatrixParam(param.index, param.name.c_str(), param.rows, 4, cbIndex, referenced);
        }
        for (const ParserTextureParam& param : parsed.textureParams)
            params.AddTextureParam(param.index, param.samplerIndex, param.name.c_str(), param.dimension, referenced);
        for (const ParserBufferParam& param : parsed.bufferParams)
            params.AddBufferParam(param.index, param.name.c_str(), referenced);

        // The check waits until all texture parameters are in, because both the device's and the
        // parsed ones count against the limit.
        if (gpuProgram != nullptr && int(params.GetTextureParams().size()) > Nerra::GetGraphicsCaps().maxTexUnits)
            gpuProgram->MarkNotSupported();
        return subProgram;
    }

    Program* CreateProgram(const ParserProgram& parsed, int slot, int gpuProgramID, ShaderErrors* errors,
                           Nerra::GpuProgramParameterCollector* referenced)
    {
        static const int kShadowsNative = GetShaderKeywordIndex("SHADOWS_NATIVE");
        struct Group
        {
            uint64_t keywords;
            std::vector<SubProgram*> valid, invalid;
        };
        std::vector<Group> groups;
        // Native shadow variants are kept if the device supports such maps, and with renderer 4
        // regardless of that.
        const bool anyShadowVariant = int(Nerra::GetGfxDevice().GetRenderer()) == 4 ||
                                      Nerra::GetGraphicsCaps().hasNativeShadowMap;
        for (const ParserSubProgram* variant : parsed.subPrograms)
        {
            std::vector<Group>::iterator group =
                std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.keywords == variant->keywords; });
            // Groups stand in order of first appearance, which carries over to the program's list
            // and so settles ties in scoring. The group is created before the skips below, so it
            // can end up empty and then adds nothing.
            if (group == groups.end())
                group = groups.insert(groups.end(), Group{variant->keywords, {}, {}});
            // The 64-bit mask is split into low and high words: 0x0000000500000003 becomes 3 and
            // 5.
            const ShaderKeywordSet set{uint32_t(variant->keywords), uint32_t(variant->keywords >> 32)};
            if (!anyShadowVariant && set.IsEnabled(kShadowsNative))
                continue;
            // A variant skipped here never reaches AddSubProgram, so it does not mark the program
            // as having a failed sub-program.
            if (!Nerra::CheckGpuProgramUsable(variant->programText.c_str()))
                continue;
            SubProgram* subProgram = CreateSubProgram(*variant, errors, referenced);
            (subProgram->IsValid() ? group->valid : group->invalid).push_back(subProgram);
        }

        size_t count = 0;
        // Counts what will be handed over: a group with two valid variants and one invalid adds 2,
        // and one with only three invalid adds 3.
        for (const Group& group : groups)
            count += group.valid.empty() ? group.invalid.size() : group.valid.size();
        Program* program = new Program(slot, gpuProgramID, count);
        for (Group& group : groups)
        {
            const ShaderKeywordSet set{uint32_t(group.keywords), uint32_t(group.keywords >> 32)};
            // A group's invalid variants go when it has valid ones.
            if (!group.valid.empty())
                for (SubProgram* dropped : group.invalid)
                    Nerra::GetGfxDevice().DestroySubProgram(dropped);
            // A group with nothing valid still passes its invalid variants on, since AddSubProgram
            // is what records the failure and disposes of them or, with renderer 4, keeps them.
            for (SubProgram* subProgram : group.valid.empty() ? group.invalid : group.valid)
                program->AddSubProgram(subProgram, set);
        }
        return program;
    }
}
