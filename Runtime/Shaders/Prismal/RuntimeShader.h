#pragma once
// The runtime form of a shader: subshaders in text order (then those taken over from the fallback), each a
// list of passes. It answers which subshader serves each render path and the level of detail, the render
// queue, tags, shadow passes, whether a pass runs on this device, and applies a pass before a draw.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Prismal/ParserTree.h"
#include "Runtime/Shaders/Prismal/PassState.h"
#include "Runtime/Shaders/Prismal/ShaderTag.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Shader;

namespace Nerra
{
    struct TextureCombinersHandle;
}

namespace Prismal
{
    class PropertySheet;

    // The value of a pass's "LIGHTMODE" tag.
    enum LightMode
    {
        kLightModeAlways = 0,
        kLightModeVertex,
        kLightModeVertexLM,
        kLightModeVertexLMRGBM,
        kLightModeForwardBase,
        kLightModeForwardAdd,
        kLightModePrePassBase,
        kLightModePrePassFinal,
        kLightModeShadowCaster,
        kLightModeShadowCollector,
        kLightModeCount
    };
    // "ALWAYS" ... "SHADOWCOLLECTOR".
    const char* GetLightModeName(int mode);

    enum
    {
        kRenderPathVertex = 0,
        kRenderPathVertexLM,
        kRenderPathForward,
        kRenderPathPrePass,
        kRenderPathCount
    };

    typedef std::map<ShaderTag, ShaderTag> TagMap;

    // A queue text ("Geometry", "transparent-100", "Overlay +5") to its queue; false when it names none.
    bool ParseRenderQueue(const char* text, int& queue);

    class Pass
    {
    public:
        enum Kind
        {
            kNormal = 0,
            kUse = 1,   // never built; unsupported and applying it does nothing
            kGrab = 2,
        };

        explicit Pass(int kind);
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        void Retain() { ++m_RefCount; }
        // Destroys the pass when the last reference goes.
        void Release();
        int GetRefCount() const { return m_RefCount; }

        bool IsSupported(const PropertySheet* sheet);
        // The light mode from the "LIGHTMODE" tag (fixed-function lighting without one); stores it with the
        // soft-vegetation flag.
        int ComputeLightMode();
        int ComputeChannels(const PropertySheet* sheet);
        uint32_t ComputeProgramParamsHash(ShaderKeywordSet keywords, const PropertySheet* sheet);
        // Sets the pass up for a draw with the state key's device states and the sheet's values; the
        // bindings to draw with, or null. shader is the one drawn, queued for unloading when its programs
        // fail for the current keywords.
        const Nerra::ChannelBindings* Apply(uint32_t stateKey, const PropertySheet* sheet,
                                            const Shader* shader = nullptr);
        // Drops the device objects (state objects, texture combiners); the pass stays usable.
        void UnloadGpuResources();

        int GetKind() const { return m_Kind; }
        const std::string& GetName() const { return m_Name; }
        const TagMap& GetTags() const { return m_Tags; }
        // -1 when absent.
        ShaderTag GetTag(ShaderTag tag) const;
        int GetLightMode() const { return m_LightModeAndOptions >> 16; }
        bool HasSoftVegetation() const { return (m_LightModeAndOptions & 1) != 0; }

        PassState m_State;
        Nerra::ChannelBindings m_Channels;
        int m_ProgramChannelMask = 0;
        std::string m_Name;
        int m_Kind;
        std::vector<Nerra::ShaderTextureStage> m_TextureStages;
        Nerra::TextureCombinersHandle* m_TextureCombiners = nullptr;
        int m_RefCount = 1;
        int m_LightModeAndOptions = 0;
        TagMap m_Tags;
        int m_GrabTextureName = -1;
        // The properties the state and the programs read, with the bytes of their values.
        Nerra::GpuProgramParameterCollector m_ReferencedProperties;

    private:
        ~Pass();
    };

    class SubShader
    {
    public:
        SubShader() = default;
        SubShader(const SubShader&) = delete;
        SubShader& operator=(const SubShader&) = delete;
        // Drops one reference of every pass.
        ~SubShader();

        int GetPassCount() const { return m_PassCount; }
        Pass* GetPass(int index) const { return m_Passes[index]; }

        dynamic_array<Pass*> m_Passes{kMemDynamicArray};
        int m_PassCount = 0;
        TagMap m_Tags;
        int m_ChannelMask = 0;
        dynamic_array<int> m_ReferencedProperties{kMemDynamicArray};
        int m_LOD = 0;
        int m_RenderPathFlags = 0;
        bool m_HasForwardAddPass = false;
        bool m_ForwardAddShadows = false;
        bool m_OnlyShadowPassesLeft = false;
        bool m_CastsShadows = true;
        int m_ShadowCasterPass = -1;
        int m_ShadowCollectorPass = -1;
        int m_Queue = -1;
    };

    // Subshader operations.
    // A subshader that shares the source's passes (one more reference each); flags are left for post-load.
    SubShader* CopySubShader(const SubShader& source);
    void AddSubShaderPass(SubShader& subShader, Pass* pass);
    void UnloadSubShaderResources(SubShader& subShader);
    // Appends every pass of that exact name with one more reference.
    void CollectPassesByName(const SubShader& subShader, const std::string& name, std::vector<Pass*>& out);
    void ComputeSubShaderChannels(SubShader& subShader, const PropertySheet* sheet);
    // Whether the subshader can run; drops or sets aside the passes the device cannot run.
    bool RemoveUnsupportedPasses(SubShader& subShader, const PropertySheet* sheet);
    void ComputeSubShaderFlags(SubShader& subShader);
    int FindPassByLightMode(const SubShader& subShader, int lightMode);
    bool IsShadowPass(const Pass& pass);

    class RuntimeShader
    {
    public:
        RuntimeShader();
        RuntimeShader(const RuntimeShader&) = delete;
        RuntimeShader& operator=(const RuntimeShader&) = delete;
        ~RuntimeShader() { Destroy(); }
        void Destroy();

        // Flags of every subshader, then the path subshaders, the active subshader, queue, ignore-projector.
        void PostLoad();
        // -1 when absent; with activeOnly only the active subshader is searched.
        ShaderTag GetTag(ShaderTag tag, bool activeOnly) const;
        // The shader name recorded for the dependency, or null.
        const std::string* GetDependency(const std::string& name) const;
        int GetSubShaderQueue(int index) const;
        // A new sheet copied from the defaults (the caller holds the reference).
        PropertySheet* CreatePropertySheet() const;
        void UnloadGpuResources();
        void PrepareStates(uint32_t stateKey, const PropertySheet* sheet);

        int GetSubShaderCount() const { return int(m_SubShaders.size()); }
        SubShader& GetSubShader(int index) const { return *m_SubShaders[index]; }
        SubShader& GetActiveSubShader() const { return *m_SubShaders[m_ActiveSubShader]; }

        std::vector<SubShader*> m_SubShaders;
        int m_PathSubShaders[kRenderPathCount] = {-1, -1, -1, -1};
        int m_ActiveSubShader = -1;
        int m_Queue = 2000;
        int m_MaximumLOD = -1;
        bool m_IgnoreProjector = false;
        dynamic_array<int> m_ReferencedProperties{kMemDynamicArray};
        PropertySheet* m_DefaultProperties = nullptr;
        std::string m_CustomEditorName;
        std::string m_FallbackName;
        std::vector<std::pair<std::string, std::string>> m_Dependencies;
    };
}
