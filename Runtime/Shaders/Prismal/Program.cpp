#include "Runtime/Shaders/Prismal/Program.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <bit>

namespace Prismal
{
    namespace
    {
        const uint64_t kEmptyKey = ~uint64_t(0);

        bool SetContainsShadowKeyword(ShaderKeywordSet set)
        {
            static const int kIndices[3] = {GetShaderKeywordIndex("SHADOWS_DEPTH"), GetShaderKeywordIndex("SHADOWS_CUBE"),
                                            GetShaderKeywordIndex("SHADOWS_SCREEN")};
            for (int index : kIndices)
                if (set.IsEnabled(index))
                    return true;
            return false;
        }
    }

    SubProgram::SubProgram(bool separateBlocks)
    {
        m_Params[0] = new Nerra::GpuProgramParameters();
        for (int i = 1; i < 4; ++i)
            m_Params[i] = separateBlocks ? new Nerra::GpuProgramParameters() : m_Params[0];
    }

    SubProgram::~SubProgram()
    {
        if (m_GpuProgram)
            Nerra::GetGfxDevice().DestroyGpuProgram(m_GpuProgram);
        for (int i = 0; i < 4; ++i)
            if (i == 0 || m_Params[i] != m_Params[0])
                delete m_Params[i];
    }

    Program::Program(int slot, int gpuProgramID, size_t capacity) : m_GpuProgramID(gpuProgramID), m_Slot(slot)
    {
        m_SubPrograms.reserve(capacity);
        m_Keywords.reserve(capacity);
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
        if (subProgram->IsValid() || int(Nerra::GetGfxDevice().GetRenderer()) == 4)
        {
            m_SubPrograms.push_back(subProgram);
            m_Keywords.push_back(keywords);
            return;
        }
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
            const int score = std::popcount(keywords & variant) - 16 * std::popcount(variant & ~keywords);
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
        m_Cache.insert(std::make_pair(key, result));
        return result;
    }

    int Program::GetChannelMask()
    {
        m_UsesShadowKeywords = false;
        for (ShaderKeywordSet set : m_Keywords)
            m_UsesShadowKeywords |= SetContainsShadowKeyword(set);
        uint32_t mask = 0;
        for (const SubProgram* subProgram : m_SubPrograms)
            mask |= subProgram->GetChannels().GetSourceMask();
        return int(mask);
    }
}
