#pragma once
// The compiled variants of one program slot of a pass, one per keyword set, and the choice of the variant
// that best fits the keywords enabled for a draw.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderProgramCalls.h"
#include "Runtime/Shaders/Prismal/ParserTree.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/Properties/ThreadSharedObject.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <vector>

class ShaderErrors;

namespace Nerra
{
    class GpuProgramParameters;
    struct GpuProgramParameterCollector;
}

namespace Prismal
{
    class PropertySheet;

    // One variant: its parameter blocks (four, or one shared by all four), vertex bindings and GPU program.
    class SubProgram
    {
    public:
        SubProgram(bool separateBlocks);
        ~SubProgram();
        SubProgram(const SubProgram&) = delete;
        SubProgram& operator=(const SubProgram&) = delete;

        Nerra::GpuProgramParameters& GetParams(int block = 0) { return *m_Params[block]; }
        const Nerra::GpuProgramParameters& GetParams(int block = 0) const { return *m_Params[block]; }
        bool HasSharedParams() const { return m_Params[0] == m_Params[1]; }
        Nerra::ChannelBindings& GetChannels() { return m_Channels; }
        const Nerra::ChannelBindings& GetChannels() const { return m_Channels; }
        Nerra::GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
        void SetGpuProgram(Nerra::GpuProgram* program) { m_GpuProgram = program; }
        // Whether it has a GPU program that the device can run.
        bool IsValid() const { return m_GpuProgram != nullptr && m_GpuProgram->IsSupported(); }

    private:
        Nerra::GpuProgramParameters* m_Params[4];
        Nerra::ChannelBindings m_Channels;
        Nerra::GpuProgram* m_GpuProgram = nullptr;
    };

    class Program : public ThreadSharedObject
    {
    public:
        Program(int slot, int gpuProgramID, size_t capacity = 0);
        ~Program() override;

        // Keeps the variant when it is valid (or on renderer kind 4); otherwise marks the program failed and
        // destroys it.
        void AddSubProgram(SubProgram* subProgram, ShaderKeywordSet keywords);
        // The variant that best fits the keywords, or null.
        SubProgram* FindSubProgram(ShaderKeywordSet keywords);
        bool IsSupported() const { return (m_HasSubPrograms || m_GpuProgramID != -1) && !m_SomeSubProgramFailed; }
        // The union of the variants' source channels; refreshes the uses-shadow-keywords flag.
        int GetChannelMask();
        bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }

        int GetSlot() const { return m_Slot; }
        int GetGpuProgramID() const { return m_GpuProgramID; }
        size_t GetSubProgramCount() const { return m_SubPrograms.size(); }
        SubProgram* GetSubProgram(size_t i) const { return m_SubPrograms[i]; }
        ShaderKeywordSet GetKeywords(size_t i) const { return m_Keywords[i]; }

        // The best variant by score, without the cache.
        SubProgram* ScoreSubPrograms(uint64_t keywords) const;

        // Fixed-function texture coordinates: each texture parameter of every variant's first block
        // binds the normal or its own texture coordinate, as its property's coordinate generation asks.
        void BindTextureChannels(Nerra::ChannelBindings& channels, const PropertySheet* sheet) const;

    private:
        struct KeyHash
        {
            size_t operator()(uint64_t key) const { return size_t(key ^ (key >> 29) * 0x9E3779B97F4A7C15ull); }
        };
        typedef google::dense_hash_map<uint64_t, SubProgram*, KeyHash> Cache;

        std::vector<SubProgram*> m_SubPrograms;
        std::vector<ShaderKeywordSet> m_Keywords;
        Cache m_Cache;
        int m_GpuProgramID;
        int m_Slot;
        bool m_HasSubPrograms = false;
        bool m_SomeSubProgramFailed = false;
        bool m_UsesShadowKeywords = false;
    };

    // The device's program for one parsed variant, its parameters and vertex bindings; compile errors go
    // to the error list and the names its parameters read to the referenced set.
    SubProgram* CreateSubProgram(const ParserSubProgram& parsed, ShaderErrors* errors,
                                 Nerra::GpuProgramParameterCollector* referenced);
    // The variants of one program slot that the device can make, one group per keyword set in order of
    // first appearance: a group's valid variants, or its invalid ones when it has none.
    Program* CreateProgram(const ParserProgram& parsed, int slot, int gpuProgramID, ShaderErrors* errors,
                           Nerra::GpuProgramParameterCollector* referenced);
}
