/*
 * Decides which passes and subshaders of a shader the device can run, which subshader serves which
 * render path, and how a pass is set up for a draw. RemoveUnsupportedPasses asks
 * Pass::IsSupported, which also makes the texture combiners that Apply later hands to the device.
 * PostLoad has to run before the queue and path choices are read: it first has
 * ComputeSubShaderFlags turn light mode tags into path bits, then picks subshaders by those bits
 * and by LOD. Passes are reference counted because several subshaders can share one, and each list
 * entry holds a reference. Tag lookups give -1 for a missing tag throughout.
 */
#include "Runtime/Shaders/Prismal/RuntimeShader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Prismal/GrabPasses.h"
#include "Runtime/Shaders/Prismal/Program.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Prismal
{
    namespace
    {
        // Indexed by light mode value, both to parse a tag (ComputeLightMode stores the matching
        // index as the mode) and to name a mode. The order must therefore follow the kLightMode
        // constants; a swapped row would silently give passes another mode.
        const char* const kLightModeNames[kLightModeCount] = {
            "ALWAYS",      "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
            "FORWARDADD",  "PREPASSBASE",  "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR",
        };

        const uint32_t kHashSeed = 0x9747B28C;
        // 1984 bytes. A hash input of exactly that size still stays on the stack; one byte more
        // goes to temporary memory.
        const size_t kStackHashBytes = 124 * 16;

        // Returns -1 when the tag is absent, so callers can test for presence and fetch the value
        // with a single lookup.
        ShaderTag FindTag(const TagMap& tags, ShaderTag tag)
        {
            TagMap::const_iterator found = tags.find(tag);
            return found == tags.end() ? -1 : found->second;
        }

        // Unsupported-pass lines: the prefix is a print of its own.
        template <typename... Args>
        void PrintShaderWarning(const char* format, Args... args)
        {
            PrintConsole("WARNING: Shader ");
            PrintConsole(format, args...);
        }

        // Hashes bytes held on the stack when they fit, else in temporary memory.
        class HashBuffer
        {
        public:
            explicit HashBuffer(size_t size)
                : m_Data(size <= kStackHashBytes ? m_Stack
                                                 : static_cast<uint8_t*>(GetMemoryManager().Allocate(size, 16, kMemTempAlloc)))
            {
            }
            // Comparing the pointer with the stack array tells which of the two storages was
            // chosen, so no separate flag is kept. Allocation and release must name the same
            // memory label.
            ~HashBuffer()
            {
                if (m_Data != m_Stack)
                    GetMemoryManager().Deallocate(m_Data, kMemTempAlloc);
            }
            uint8_t* Data() { return m_Data; }

        private:
            alignas(16) uint8_t m_Stack[kStackHashBytes];
            uint8_t* m_Data;
        };
    }

    // An out-of-range mode gives an empty string rather than null, so the result can go straight
    // into a string comparison.
    const char* GetLightModeName(int mode)
    {
        return mode >= 0 && mode < kLightModeCount ? kLightModeNames[mode] : "";
    }

    // Accepts a queue name in either case, alone or followed by an offset: "Geometry" gives 2000,
    // "Geometry+10" gives 2010 and "Transparent-1" gives 2999. Null text is treated as empty and
    // fails. On failure the queue argument is left untouched, which callers rely on to keep their
    // default.
    bool ParseRenderQueue(const char* text, int& queue)
    {
        static const struct
        {
            const char* name;
            int queue;
        } kQueues[] = {{"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000},
                       {"OVERLAY", 4000}};
        const std::string upper = ToUpper(text ? text : "");
        for (const auto& row : kQueues)
        {
            const size_t length = strlen(row.name);
            if (upper.compare(0, length, row.name) != 0)
                continue;
            if (upper.size() == length)
            {
                queue = row.queue;
                return true;
            }
            // Blanks, then an optional sign directly followed by digits.
            const char* p = upper.c_str() + length;
            while (*p == ' ' || *p == '\t')
                ++p;
            // A sign has to touch its digits, so "GEOMETRY + 5" is refused while "GEOMETRY +5"
            // gives 2005. A longer word such as "GEOMETRYX" also fails here, because the character
            // after the name is neither a sign nor a digit. Text behind the digits is ignored.
            const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
            if (*digits < '0' || *digits > '9')
                continue;
            // The conversion starts at the sign, not at the digits, so that a minus lowers the
            // queue.
            queue = row.queue + int(strtol(p, nullptr, 10));
            return true;
        }
        return false;
    }

    // ---- Pass

    Pass::Pass(int kind) : m_Kind(kind) {}

    Pass::~Pass()
    {
        if (m_TextureCombiners)
            Nerra::GetGfxDevice().DeleteTextureCombiners(m_TextureCombiners);
    }

    // The postfix decrement yields the count before the drop, so the holder that takes it from 1
    // to 0 deletes the pass. The pointer must not be used after giving up one's own reference.
    void Pass::Release()
    {
        if (m_RefCount-- == 1)
            delete this;
    }

    ShaderTag Pass::GetTag(ShaderTag tag) const { return FindTag(m_Tags, tag); }

    // Not a pure query: for a normal pass it creates the texture combiners and keeps them, and a
    // failed creation makes the pass unsupported. A later call with combiners in place skips the
    // creation but repeats the capability checks before it.
    bool Pass::IsSupported(const PropertySheet* sheet)
    {
        (void)sheet;
        const Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();
        if (m_Kind == kUse)
            return false;
        if (m_Kind == kGrab)
            return RenderTexture::IsEnabled() && caps.hasRenderToTexture && caps.hasGrabPass;
        const char* shaderName = GetCurrentShaderName().c_str();
        // One missing program is enough to fail here: without fixed-function hardware nothing can
        // stand in for either the vertex or the fragment stage.
        if ((m_State.programs[kPassVertexSlot] == nullptr || m_State.programs[kPassFragmentSlot] == nullptr) &&
            !caps.hasFixedFunction)
        {
            PrintShaderWarning("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n",
                               shaderName, m_Name.c_str());
            return false;
        }
        if (!IsPassBlendSupported(m_State))
        {
            PrintShaderWarning("Unsupported: '%s' - Pass '%s' shader state not supported\n", shaderName, m_Name.c_str());
            return false;
        }
        if (m_TextureCombiners)
            return true;
        m_TextureCombiners =
            Nerra::GetGfxDevice().CreateTextureCombiners(int(m_TextureStages.size()), m_TextureStages.data());
        if (m_TextureCombiners == nullptr)
        {
            PrintShaderWarning("Unsupported: '%s' - Invalid texture combiner\n", shaderName);
            return false;
        }
        return true;
    }

    // Without a LIGHTMODE tag the mode follows the lighting state: vertex when lit, always when
    // unlit. A tag replaces that choice altogether, so an unknown name reports an error and gives
    // always even for a lit pass. Besides returning the mode, it stores the mode and options in
    // the pass.
    int Pass::ComputeLightMode()
    {
        int mode = m_State.lighting ? kLightModeVertex : kLightModeAlways;
        const ShaderTag value = GetTag(GetShaderTag("LIGHTMODE"));
        if (value != -1)
        {
            const char* text = GetShaderTagName(value);
            mode = kLightModeAlways;
            int i = 0;
            while (i < kLightModeCount && StrICmp(text, kLightModeNames[i]) != 0)
                ++i;
            if (i < kLightModeCount)
                mode = i;
            else
                ErrorString(std::string("Invalid lightMode: ") + text);
        }
        int options = 0;
        const ShaderTag required = GetTag(GetShaderTag("REQUIREOPTIONS"));
        if (required != -1)
        {
            if (ToUpper(GetShaderTagName(required)).find("SOFTVEGETATION") != std::string::npos)
                options = 1;
        }
        // The mode sits above bit 16 and the options below it. FORWARDADD is entry 5 of the name
        // table, so such a pass with the soft vegetation option stores 0x50001.
        m_LightModeAndOptions = mode << 16 | options;
        return mode;
    }

    // Settles which vertex sources feed which targets and returns the sources needed, joined with
    // those the programs read. Bind takes the source first and the target second.
    // ComputeSubShaderChannels merges the results of all passes into one mask.
    int Pass::ComputeChannels(const PropertySheet* sheet)
    {
        Program* vertex = m_State.programs[kPassVertexSlot];
        Program* fragment = m_State.programs[kPassFragmentSlot];
        // Modes 1, 4 and 5 share a single binding whatever the stage, mode 2 needs no vertex
        // source, and the others give each stage its own target: stage 2 binds source 3 to target
        // 7.
        auto bindByTexGen = [this](int mode, int stage) {
            if (mode == 1 || mode == 4 || mode == 5)
                m_Channels.Bind(1, 3);
            else if (mode != 2)
                m_Channels.Bind(3, 5 + stage);
        };
        // With no target bound yet, the bindings are derived from the lighting state and the
        // texture stages. This adds at least one target, so a further call on the same pass takes
        // one of the branches below.
        if (m_Channels.GetTargetMask() == 0)
        {
            m_Channels.Bind(0, 1);
            if (m_State.lighting)
                m_Channels.Bind(1, 3);
            if (m_State.colorMaterial != 0)
                m_Channels.Bind(2, 2);
            for (size_t i = 0; i < m_TextureStages.size(); ++i)
                bindByTexGen(GetShaderTextureInfo(sheet, m_TextureStages[i].texture).second, int(i));
            if (fragment && !vertex)
                fragment->BindTextureChannels(m_Channels, sheet);
        }
        else if (vertex)
            m_Channels.Unbind(4);
        else
        {
            // Target 4 acts as a placeholder for all texture stages. Its source is read before the
            // unbind and copied to target 5 + i for each stage whose texture has an environment
            // with generation mode 0; 255 means that nothing was bound to it.
            const uint8_t source = m_Channels.GetSource(4);
            if (source != 255)
            {
                for (size_t i = 0; i < m_TextureStages.size(); ++i)
                {
                    const TexEnv* env = sheet ? sheet->FindTextureEnv(m_TextureStages[i].texture) : nullptr;
                    if (env && env->m_TexGen == 0)
                        m_Channels.Bind(source, 5 + int(i));
                }
                m_Channels.Unbind(4);
            }
            m_Channels.Bind(0, 1);
        }
        return int(m_Channels.GetSourceMask()) | m_ProgramChannelMask;
    }

    // Works in two rounds: the first picks the variants and adds up their value sizes, the second
    // writes the values behind the pass pointer and keyword mask. Both must use the same variants,
    // hence the found array, or the buffer could be too small. Since the pass address is part of
    // the input, the hash has meaning only within one run and is not fit for storing.
    uint32_t Pass::ComputeProgramParamsHash(ShaderKeywordSet keywords, const PropertySheet* sheet)
    {
        SubProgram* found[kParserProgramSlots] = {};
        size_t size = sizeof(Pass*) + sizeof(uint64_t);
        for (int slot = 0; slot < kParserProgramSlots; ++slot)
            if (m_State.programs[slot])
            {
                found[slot] = m_State.programs[slot]->FindSubProgram(keywords);
                // Only the first parameter block of a variant is counted, matching the GetParams
                // call in the writing loop. A slot without a program or a fitting variant adds
                // nothing.
                if (found[slot])
                    size += size_t(found[slot]->GetParams().GetValuesSize());
            }
        HashBuffer buffer(size);
        uint8_t* start = buffer.Data();
        const Pass* self = this;
        memcpy(start, &self, sizeof(self));
        const uint64_t mask = keywords.GetMask();
        memcpy(start + sizeof(self), &mask, sizeof(mask));
        uint8_t* end = start + sizeof(self) + sizeof(mask);
        for (SubProgram* subProgram : found)
            if (subProgram)
                end = subProgram->GetParams().PrepareValues(sheet, end, start, nullptr, nullptr);
        // The length comes from the end pointer that PrepareValues moved along, so only bytes
        // actually written are hashed, not the whole buffer.
        return GetStringHash(start, size_t(end - start), kHashSeed);
    }

    // Returns the vertex bindings to draw with, or null when there is nothing to draw. Bindings
    // supplied by ApplyPassState take precedence over the pass's own channels.
    const Nerra::ChannelBindings* Pass::Apply(uint32_t stateKey, const PropertySheet* sheet, const Shader* shader)
    {
        // Grab passes copy the screen and draw nothing; kind 1 never applies.
        if (m_Kind == kGrab)
        {
            ApplyGrabPass(m_GrabTextureName);
            return nullptr;
        }
        if (m_Kind != kNormal)
            return nullptr;
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        const Nerra::ChannelBindings* bindings = ApplyPassState(m_State, stateKey, sheet, shader);
        // Asked after the pass state is applied, so the answer concerns this pass's programs and
        // not those of the previous one. Combiners are set only when no fragment shader is active.
        if (!device.IsShaderActive(Nerra::kShaderFragment))
            device.SetTextureCombiners(m_TextureCombiners, sheet);
        return bindings ? bindings : &m_Channels;
    }

    void Pass::UnloadGpuResources()
    {
        // Device state objects are made again for the next key that asks.
        m_State.deviceStates.clear();
        if (m_TextureCombiners)
            Nerra::GetGfxDevice().DeleteTextureCombiners(m_TextureCombiners);
    }

    // ---- Subshader operations

    SubShader::~SubShader()
    {
        for (Pass* pass : m_Passes)
            pass->Release();
    }

    // The copy shares the passes instead of duplicating them, so a change to a pass shows in both
    // subshaders. Path flags, queue and forward-add fields are not carried over; they are filled
    // when ComputeSubShaderFlags runs on the copy.
    SubShader* CopySubShader(const SubShader& source)
    {
        SubShader* copy = new SubShader();
        copy->m_Passes = source.m_Passes;
        for (Pass* pass : copy->m_Passes)
            pass->Retain();
        // Counts the whole list rather than taking the source's count, which
        // RemoveUnsupportedPasses may have lowered for shadow passes that stay in the list.
        copy->m_PassCount = int(source.m_Passes.size());
        copy->m_Tags = source.m_Tags;
        copy->m_ChannelMask = source.m_ChannelMask;
        copy->m_LOD = source.m_LOD;
        copy->m_CastsShadows = source.m_CastsShadows;
        copy->m_ShadowCasterPass = source.m_ShadowCasterPass;
        copy->m_ShadowCollectorPass = source.m_ShadowCollectorPass;
        return copy;
    }

    // The list takes a reference of its own; the caller keeps its reference and still has to
    // release it.
    void AddSubShaderPass(SubShader& subShader, Pass* pass)
    {
        pass->Retain();
        subShader.m_Passes.push_back(pass);
        ++subShader.m_PassCount;
    }

    void UnloadSubShaderResources(SubShader& subShader)
    {
        for (Pass* pass : subShader.m_Passes)
            pass->UnloadGpuResources();
    }

    // Appends to the output without clearing it. Every entry added carries a reference that the
    // receiver must release. Names are compared exactly, including case.
    void CollectPassesByName(const SubShader& subShader, const std::string& name, std::vector<Pass*>& out)
    {
        for (Pass* pass : subShader.m_Passes)
            if (pass->GetName() == name)
            {
                pass->Retain();
                out.push_back(pass);
            }
    }

    void ComputeSubShaderChannels(SubShader& subShader, const PropertySheet* sheet)
    {
        int mask = 0;
        for (Pass* pass : subShader.m_Passes)
            mask |= pass->ComputeChannels(sheet);
        subShader.m_ChannelMask = mask;
    }

    bool IsShadowPass(const Pass& pass)
    {
        const ShaderTag value = pass.GetTag(GetShaderTag("LIGHTMODE"));
        return value != -1 && (value == GetShaderTag("SHADOWCASTER") || value == GetShaderTag("SHADOWCOLLECTOR"));
    }

    // Returns whether the subshader remains usable. With fixed-function hardware, one unsupported
    // pass fails it at once, except shadow passes and VertexLMRGBM passes. Without it, unsupported
    // passes are removed with a warning, and the subshader then survives only if nothing but
    // shadow passes is left. For example, losing a forward pass while a shadow caster remains
    // returns true and sets m_OnlyShadowPassesLeft. A false return can leave the list partly
    // processed.
    bool RemoveUnsupportedPasses(SubShader& subShader, const PropertySheet* sheet)
    {
        dynamic_array<Pass*>& passes = subShader.m_Passes;
        if (passes.empty())
            return true;
        const bool fixedFunction = Nerra::GetGraphicsCaps().hasFixedFunction;
        const ShaderTag lightMode = GetShaderTag("LIGHTMODE");
        const ShaderTag rgbm = GetShaderTag("VertexLMRGBM");
        bool removedWithWarning = false;
        size_t i = 0;
        while (i < passes.size())
        {
            Pass* pass = passes[i];
            if (pass->IsSupported(sheet))
            {
                ++i;
                continue;
            }
            // A shadow pass that cannot run does not fail the subshader. It stays in the list and
            // only the count drops, so later pass indices do not shift.
            if (IsShadowPass(*pass))
            {
                --subShader.m_PassCount;
                ++i;
                continue;
            }
            if (fixedFunction)
            {
                if (pass->GetTag(lightMode) != rgbm)
                    return false;
            }
            else
            {
                PrintShaderWarning("Unsupported: '%s' - Pass '%s' removed.\n", GetCurrentShaderName().c_str(),
                                   pass->GetName().c_str());
                removedWithWarning = true;
            }
            // Released only after the warning has read its name, since this may delete the pass.
            // The index is not advanced, because the erase moves the next pass into this position.
            pass->Release();
            passes.erase(passes.begin() + i);
            --subShader.m_PassCount;
        }
        if (!removedWithWarning)
            return true;
        if (passes.empty())
        {
            PrintShaderWarning("Unsupported: '%s' - All passes removed\n", GetCurrentShaderName().c_str());
            return false;
        }
        for (Pass* pass : passes)
            if (!IsShadowPass(*pass))
            {
                PrintShaderWarning("Unsupported: '%s' - Has unsupported passes\n", GetCurrentShaderName().c_str());
                return false;
            }
        subShader.m_OnlyShadowPassesLeft = true;
        return true;
    }

    // Gives the index of the first match, or -1. Only an explicit tag counts: an untagged pass is
    // not found even when ComputeLightMode gives it the vertex or always mode.
    int FindPassByLightMode(const SubShader& subShader, int lightMode)
    {
        const ShaderTag tag = GetShaderTag("LIGHTMODE");
        for (int i = 0; i < subShader.m_PassCount && i < int(subShader.m_Passes.size()); ++i)
        {
            const ShaderTag value = subShader.m_Passes[i]->GetTag(tag);
            if (value != -1 && StrICmp(GetShaderTagName(value), GetLightModeName(lightMode)) == 0)
                return i;
        }
        return -1;
    }

    // Sums up the passes as one bit per render path, then looks up the shadow passes and the
    // queue. ComputeLightMode runs here for each pass, so this is also what fills the stored light
    // mode of the passes.
    void ComputeSubShaderFlags(SubShader& subShader)
    {
        int flags = 0;
        bool always = false;
        subShader.m_ForwardAddShadows = false;
        const ShaderTag shadowSupport = GetShaderTag("SHADOWSUPPORT");
        for (Pass* pass : subShader.m_Passes)
        {
            switch (pass->ComputeLightMode())
            {
                case kLightModeVertex: flags |= 1 << kRenderPathVertex; break;
                case kLightModeVertexLM:
                case kLightModeVertexLMRGBM: flags |= 1 << kRenderPathVertexLM; break;
                case kLightModeForwardBase: flags |= 1 << kRenderPathForward; break;
                case kLightModePrePassBase:
                case kLightModePrePassFinal: flags |= 1 << kRenderPathPrePass; break;
                case kLightModeAlways: always = true; break;
                case kLightModeForwardAdd:
                    subShader.m_HasForwardAddPass = true;
                    if (PassUsesShadowKeywords(pass->m_State) || pass->GetTag(shadowSupport) != -1)
                        subShader.m_ForwardAddShadows = true;
                    break;
                default: break;
            }
        }
        // An always pass counts only when no pass names a path. A lone untagged unlit pass serves
        // both the vertex and forward paths, but next to a FORWARDBASE pass it adds nothing and
        // only the forward bit is set.
        if (flags == 0 && always)
            flags = 1 << kRenderPathVertex | 1 << kRenderPathForward;
        subShader.m_RenderPathFlags = flags;
        subShader.m_ShadowCasterPass = FindPassByLightMode(subShader, kLightModeShadowCaster);
        subShader.m_ShadowCollectorPass = FindPassByLightMode(subShader, kLightModeShadowCollector);
        if (FindTag(subShader.m_Tags, GetShaderTag("ForceNoShadowCasting")) == GetShaderTag("true"))
            subShader.m_CastsShadows = false;
        // -1 means no queue of its own, and GetSubShaderQueue then falls back to the shader's. A
        // tag that does not parse also leaves -1, after reporting the error.
        subShader.m_Queue = -1;
        const ShaderTag queue = FindTag(subShader.m_Tags, GetShaderTag("QUEUE"));
        if (queue != -1 && !ParseRenderQueue(GetShaderTagName(queue), subShader.m_Queue))
            ReportMessage((std::string("Undefined Queue: '") + GetShaderTagName(queue) + "'").c_str(), 0, "", 263,
                          kError, 0, 0);
    }

    // ---- Runtime shader

    RuntimeShader::RuntimeShader() = default;

    // Deleting a subshader drops its pass references, so passes shared with another subshader live
    // on. Pointers and lists are reset as well, which makes a second call harmless.
    void RuntimeShader::Destroy()
    {
        if (m_DefaultProperties)
            m_DefaultProperties->Release();
        m_DefaultProperties = nullptr;
        for (SubShader* subShader : m_SubShaders)
            delete subShader;
        m_SubShaders.clear();
        m_Dependencies.clear();
        m_ReferencedProperties.clear();
    }

    // For each path, takes the first subshader within the LOD limit that has the path's bit, or
    // -1. The flags must be computed beforehand because this search reads them. A shader limit of
    // -1 means the global limit applies.
    void RuntimeShader::PostLoad()
    {
        for (SubShader* subShader : m_SubShaders)
            ComputeSubShaderFlags(*subShader);
        const int limit = m_MaximumLOD == -1 ? GetGlobalMaximumLOD() : m_MaximumLOD;
        const int count = int(m_SubShaders.size());
        m_ActiveSubShader = -1;
        for (int path = 0; path < kRenderPathCount; ++path)
        {
            m_PathSubShaders[path] = -1;
            for (int i = 0; i < count; ++i)
            {
                if (m_SubShaders[i]->m_LOD > limit)
                    continue;
                // Set during the first path's scan to the first subshader within the limit,
                // whether or not it serves that path; later scans leave it alone.
                if (m_ActiveSubShader == -1)
                    m_ActiveSubShader = i;
                if (m_SubShaders[i]->m_RenderPathFlags & (1 << path))
                {
                    m_PathSubShaders[path] = i;
                    break;
                }
            }
            // A path gives way to an earlier path served by an earlier subshader; the lightmapped path never.
            if (path == kRenderPathVertexLM || m_PathSubShaders[path] == -1)
                continue;
            // Subshader order outranks path order: if an earlier path uses subshader 0 and this
            // one found subshader 1, this path is cleared to -1. If both use the same subshader,
            // or this path's comes first, it stays.
            for (int earlier = 0; earlier < path; ++earlier)
                if (m_PathSubShaders[earlier] != -1 && m_PathSubShaders[earlier] < m_PathSubShaders[path])
                {
                    m_PathSubShaders[path] = -1;
                    break;
                }
        }
        // When every subshader exceeds the limit, the first one is used anyway. With no subshaders
        // at all, index 0 is out of range, so the check below returns with the default queue of
        // 2000.
        if (m_ActiveSubShader == -1)
            m_ActiveSubShader = 0;
        m_Queue = 2000;
        m_IgnoreProjector = false;
        if (m_ActiveSubShader >= count)
            return;
        const TagMap& tags = m_SubShaders[m_ActiveSubShader]->m_Tags;
        const ShaderTag queue = FindTag(tags, GetShaderTag("QUEUE"));
        if (queue != -1)
        {
            int parsed = 2000;
            if (ParseRenderQueue(GetShaderTagName(queue), parsed))
                m_Queue = parsed;
            else
                ErrorString(std::string("Undefined Queue: '") + GetShaderTagName(queue) + "'");
        }
        m_IgnoreProjector = FindTag(tags, GetShaderTag("IGNOREPROJECTOR")) == GetShaderTag("true");
    }

    // With activeOnly, only the active subshader is asked. Otherwise the first subshader that has
    // the tag answers, whatever its LOD.
    ShaderTag RuntimeShader::GetTag(ShaderTag tag, bool activeOnly) const
    {
        if (activeOnly)
        {
            if (m_ActiveSubShader < 0 || m_ActiveSubShader >= int(m_SubShaders.size()))
                return -1;
            return FindTag(m_SubShaders[m_ActiveSubShader]->m_Tags, tag);
        }
        for (const SubShader* subShader : m_SubShaders)
        {
            const ShaderTag value = FindTag(subShader->m_Tags, tag);
            if (value != -1)
                return value;
        }
        return -1;
    }

    // The pointer refers into the dependency list, so it is invalid once that list changes or
    // Destroy clears it. Null means no such name.
    const std::string* RuntimeShader::GetDependency(const std::string& name) const
    {
        for (const auto& dependency : m_Dependencies)
            if (dependency.first == name)
                return &dependency.second;
        return nullptr;
    }

    // The index is not checked and must name an existing subshader. The fallback is the queue
    // PostLoad took from the active subshader, not from the one asked about.
    int RuntimeShader::GetSubShaderQueue(int index) const
    {
        const int queue = m_SubShaders[index]->m_Queue;
        return queue == -1 ? m_Queue : queue;
    }

    // Each call makes a new sheet that the caller owns: a copy of the defaults, or an empty one
    // when the shader has none.
    PropertySheet* RuntimeShader::CreatePropertySheet() const
    {
        return m_DefaultProperties ? new PropertySheet(*m_DefaultProperties) : new PropertySheet();
    }

    void RuntimeShader::UnloadGpuResources()
    {
        for (SubShader* subShader : m_SubShaders)
            UnloadSubShaderResources(*subShader);
    }

    // Covers the passes of all subshaders, not just the active one, for one state key. States
    // dropped by UnloadGpuResources have to be made again, here or at the next use.
    void RuntimeShader::PrepareStates(uint32_t stateKey, const PropertySheet* sheet)
    {
        for (SubShader* subShader : m_SubShaders)
            for (Pass* pass : subShader->m_Passes)
                EnsurePassDeviceStates(pass->m_State, stateKey, sheet);
    }
}
