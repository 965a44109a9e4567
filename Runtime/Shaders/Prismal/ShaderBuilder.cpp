/*
 * Turns a parse tree into a runtime shader. ParseAndBuildShader finishes the parse first, then
 * BuildRuntimeShader fills the default sheet, builds the shader's own subshaders, appends those of
 * the fallback, drops what the device cannot run and gathers channels and property names. While a
 * pass is copied, the ordinary properties its state reads are recorded both in the pass and in its
 * subshader. UsePass, fallback and dependency names go through FindShaderForDependency, which can
 * start the parse of another shader, so one build may run inside another; the list of running
 * builds and the saved shader name keep them apart.
 */
#include "Runtime/Shaders/Prismal/ShaderBuilder.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Prismal/Program.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Shaders/Prismal/ShaderParseDriver.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <algorithm>

namespace Prismal
{
    namespace
    {
        // Shaders whose build is running: a fallback or UsePass finding one reads a runtime shader that is
        // not there yet or already freed.
        std::vector<const Shader*>& ShadersBeingBuilt()
        {
            // Static because nested builds reach each other only through this list; it grows and
            // shrinks with the BuildScope objects.
            static std::vector<const Shader*> shaders;
            return shaders;
        }

        // Keeps a shader on the list for the lifetime of the scope, so every way out of the build
        // takes it off again. If A falls back to B and B to A, the build of A reaches B, B's own
        // search passes over A, and B is finished without it instead of the two calling each other
        // without end.
        class BuildScope
        {
        public:
            explicit BuildScope(const Shader* shader) : m_Shader(shader)
            {
                // A build may run without a Shader object; nothing is listed then, and the
                // destructor has to make the same test.
                if (m_Shader)
                    ShadersBeingBuilt().push_back(m_Shader);
            }
            ~BuildScope()
            {
                if (!m_Shader)
                    return;
                std::vector<const Shader*>& shaders = ShadersBeingBuilt();
                // The constructor added the entry and each scope removes just one, so find cannot
                // return end here, which erase must not be given.
                shaders.erase(std::find(shaders.begin(), shaders.end(), m_Shader));
            }
            BuildScope(const BuildScope&) = delete;
            BuildScope& operator=(const BuildScope&) = delete;

        private:
            // Not owned; it has to outlive the scope, though only its address is compared.
            const Shader* m_Shader;
        };

        // Copies parsed values into a pass, recording the properties they read.
        class PassStateCopier
        {
        public:
            PassStateCopier(Pass& pass, dynamic_array<int>& list) : m_Pass(pass), m_List(list) {}

            // A value is either a literal (ref is -1) or the name of a property read at draw time.
            // A literal is copied and leaves no record; a property keeps its name with 0 as
            // placeholder and is recorded with size bytes, 4 for a single float.
            void Value(ParserValue& out, const ParserValue& in, int size = 4)
            {
                if (in.ref == -1)
                    out = ParserValue(in.val, -1);
                else
                {
                    out = ParserValue(0.0f, in.ref);
                    Reference(in.ref, size);
                }
            }
            // A vector can come from one property or from four separate values. One vector
            // property records 16 bytes under a single name; a vector whose x is a float property
            // and whose other components are literals records just 4.
            void Vector(PassVector& out, const ParserVector& in)
            {
                out.ref = in.ref;
                if (in.ref != -1)
                {
                    // With the whole vector taken from a property, the components become plain
                    // zeros without a reference, so none of them is recorded a second time.
                    out.x = out.y = out.z = out.w = ParserValue(0.0f, -1);
                    Reference(in.ref, 16);
                    return;
                }
                Value(out.x, in.x);
                Value(out.y, in.y);
                Value(out.z, in.z);
                Value(out.w, in.w);
            }
            void Reference(int name, int size)
            {
                AddPropertyReference(m_List, m_Pass.m_ReferencedProperties, name, size);
            }

        private:
            Pass& m_Pass;
            dynamic_array<int>& m_List;
        };

        // Every value that may name a property has to go through the copier: a direct assignment
        // would carry the reference over but leave the property out of the pass's set and the
        // subshader's list. The plainly assigned fields are those copied without any such record.
        void CopyPassState(const ParserShaderState& in, Pass& pass, dynamic_array<int>& list)
        {
            PassState& out = pass.m_State;
            PassStateCopier copy(pass, list);
            copy.Value(out.alphaRef, in.alphaRef);
            copy.Value(out.shininess, in.shininess);
            copy.Vector(out.color, in.color);
            copy.Vector(out.matDiffuse, in.matDiffuse);
            copy.Vector(out.matAmbient, in.matAmbient);
            copy.Vector(out.matSpecular, in.matSpecular);
            copy.Vector(out.matEmission, in.matEmission);
            copy.Value(out.stencilRef, in.stencilRef);
            out.lighting = in.lighting;
            out.separateSpecular = in.separateSpecular;
            copy.Value(out.fogStart, in.fogStart);
            copy.Value(out.fogEnd, in.fogEnd);
            copy.Value(out.fogDensity, in.fogDensity);
            copy.Vector(out.fogColor, in.fogColor);
            out.fogMode = in.fogMode;
            out.colorMaterial = in.colorMaterial;

            copy.Value(out.srcBlend, in.srcBlend);
            copy.Value(out.dstBlend, in.destBlend);
            copy.Value(out.srcBlendAlpha, in.srcBlendAlpha);
            copy.Value(out.dstBlendAlpha, in.destBlendAlpha);
            copy.Value(out.blendOp, in.blendOp);
            copy.Value(out.blendOpAlpha, in.blendOpAlpha);
            copy.Value(out.colorMask, in.colorMask);
            copy.Value(out.alphaTest, in.alphaTest);
            copy.Value(out.alphaToMask, in.alphaToMask);
            copy.Value(out.depthWrite, in.zWrite);
            copy.Value(out.depthTest, in.zTest);
            copy.Value(out.cull, in.cull);
            // The two offsets are easy to swap: the units are the constant part of the depth bias,
            // the factor the part that grows with the polygon's slope.
            copy.Value(out.depthBiasUnits, in.offsetUnits);
            copy.Value(out.slopeDepthBias, in.offsetFactor);
            copy.Value(out.stencilReadMask, in.stencilReadMask);
            copy.Value(out.stencilWriteMask, in.stencilWriteMask);
            // The order is fixed by the index into stencilFaces: 0 takes the general operations, 1
            // those of front faces, 2 those of back faces.
            const ParserStencilOps* faces[3] = {&in.stencilOp, &in.stencilOpFront, &in.stencilOpBack};
            for (int i = 0; i < 3; ++i)
            {
                copy.Value(out.stencilFaces[i].comparison, faces[i]->comp);
                copy.Value(out.stencilFaces[i].passOp, faces[i]->pass);
                copy.Value(out.stencilFaces[i].failOp, faces[i]->fail);
                copy.Value(out.stencilFaces[i].depthFailOp, faces[i]->zFail);
            }
        }

        // The sheet filled here is the one later given to the support and channel checks, so it
        // must be complete before they run. Values are keyed by interned name, not by the text of
        // the declaration.
        void BuildDefaultProperties(const ParserShader& parsed, PropertySheet& sheet)
        {
            for (const ParserProperty& property : parsed.properties)
            {
                const int name = InternPropertyName(property.name.c_str());
                switch (property.type)
                {
                    case ParserProperty::kColor:
                        // The mark comes before the value, so SetVector already runs on a name
                        // known as a colour; a plain vector gets the same call without the mark.
                        sheet.MarkColorProperty(name);
                        sheet.SetVector(name, property.defaults);
                        break;
                    case ParserProperty::kVector: sheet.SetVector(name, property.defaults); break;
                    case ParserProperty::kFloat:
                    // A scalar uses only the first default, for a range as well as for a float.
                    case ParserProperty::kRange: sheet.SetFloat(name, property.defaults[0]); break;
                    case ParserProperty::kTexture:
                        sheet.AddTexEnv(name, CreateTexEnvFromDeclaration(property.texMatrixName.c_str(),
                                                                          property.texDefaultName.c_str(),
                                                                          property.texDimension, property.texGen));
                        break;
                    default: break;
                }
            }
        }

        // Takes over the fallback's finished list, which already ends with the subshaders of its
        // own fallback: if A falls back to B and B to C, A receives those of B and C in one step.
        // The passes are shared by reference, not rebuilt.
        void AppendFallback(RuntimeShader& runtime, ShaderList& shaders, bool listIsGiven)
        {
            if (runtime.m_FallbackName.empty())
                return;
            Shader* fallback = FindShaderForDependency(runtime.m_FallbackName, shaders, listIsGiven);
            if (fallback == nullptr)
            {
                // A missing fallback is only printed, not put on the error list; the shader goes
                // on with its own subshaders.
                PrintConsole("Shader '%s': fallback shader '%s' not found\n", GetCurrentShaderName().c_str(),
                             runtime.m_FallbackName.c_str());
                return;
            }
            const RuntimeShader& source = *fallback->GetRuntimeShader();
            for (const SubShader* subShader : source.m_SubShaders)
                runtime.m_SubShaders.push_back(CopySubShader(*subShader));
        }

        // Changes nothing in the runtime shader, but the search has side effects: it parses the
        // shader it finds and, when no list was given, adds it to the list.
        void CheckDependencies(const RuntimeShader& runtime, ShaderList& shaders, bool listIsGiven)
        {
            for (const auto& dependency : runtime.m_Dependencies)
                if (FindShaderForDependency(dependency.second, shaders, listIsGiven) == nullptr)
                    PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n",
                                 GetCurrentShaderName().c_str(), dependency.first.c_str(), dependency.second.c_str());
        }

        // Also judges the subshaders taken over from the fallback, this time with this shader's
        // default values.
        void RemoveUnsupportedSubShaders(RuntimeShader& runtime)
        {
            // Walking from the end means an erase moves only entries already checked. With three
            // subshaders the body sees 2, 1, 0, and the unsigned index is tested before it is
            // lowered, so the body never sees a wrapped value.
            for (size_t i = runtime.m_SubShaders.size(); i-- > 0;)
                if (!RemoveUnsupportedPasses(*runtime.m_SubShaders[i], runtime.m_DefaultProperties))
                {
                    delete runtime.m_SubShaders[i];
                    runtime.m_SubShaders.erase(runtime.m_SubShaders.begin() + i);
                }
        }
    }

    // Looks the name up in the given list or in the name map, makes sure the shader found is
    // parsed, and returns it only if it then has a runtime shader. Callers may therefore
    // dereference GetRuntimeShader() of a non-null result without a test.
    Shader* FindShaderForDependency(const std::string& name, ShaderList& shaders, bool listIsGiven)
    {
        const std::vector<const Shader*>& building = ShadersBeingBuilt();
        auto beingBuilt = [&building](const Shader* shader)
        { return std::find(building.begin(), building.end(), shader) != building.end(); };
        // Parsing a found shader overwrites the current name.
        const std::string savedName = GetCurrentShaderName();
        Shader* result = nullptr;
        if (listIsGiven)
        {
            const char* newName = GetNewShaderName(name);
            for (Shader* shader : shaders)
            {
                // Skipping must come before EnsureParsed, or a shader in the middle of its build
                // would be asked to parse again.
                if (shader == nullptr || beingBuilt(shader))
                    continue;
                // The name to compare is read after parsing, so the search may parse every shader
                // ahead of the match.
                shader->EnsureParsed();
                const std::string& shaderName = shader->GetShaderName();
                if (shaderName == name || (newName != nullptr && shaderName == newName))
                {
                    result = shader;
                    break;
                }
            }
        }
        else if (const ScriptMapper* mapper = GetScriptMapper())
        {
            result = mapper->FindShader(name);
            if (result != nullptr && beingBuilt(result))
                result = nullptr;
        }
        // Restored here for the paths that return null below, and once more after the next parse;
        // messages printed by the callers would otherwise carry another shader's name.
        GetCurrentShaderName() = savedName;
        if (result == nullptr)
            return nullptr;
        result->EnsureParsed();
        GetCurrentShaderName() = savedName;
        if (result->GetRuntimeShader() == nullptr)
            return nullptr;
        // A given list is the set to search and stays as it is; otherwise the list collects the
        // shaders this build came to use.
        if (!listIsGiven && std::find(shaders.begin(), shaders.end(), result) == shaders.end())
            shaders.push_back(result);
        return result;
    }

    void AddPropertyReference(dynamic_array<int>& list, Nerra::GpuProgramParameterCollector& set, int name, int size)
    {
        // Names of -1 stand for "no property", so callers can pass a reference without testing it
        // first.
        if (name == -1 || IsBuiltinPropertyName(name))
            return;
        // The set belongs to one pass and the list to the whole subshader, so they are tested
        // separately. When two passes read the same property, each set gets it and each total
        // grows, while the list holds it once.
        if (set.names.insert(name).second)
            set.valueBytes += size;
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(name);
    }

    Pass* BuildGrabPass(const ParserGrabPass& parsed)
    {
        Pass* pass = new Pass(Pass::kGrab);
        pass->m_Name = parsed.name;
        pass->m_Tags = parsed.tags;
        // Without a texture name the field keeps its -1.
        if (!parsed.textureName.empty())
            pass->m_GrabTextureName = InternPropertyName(parsed.textureName.c_str());
        return pass;
    }

    // The caller receives the pass with the one reference it was created with. State, channels,
    // programs and texture stages all feed the same property set of the pass, but programs get
    // only that set, not the subshader's list.
    Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors, dynamic_array<int>& subShaderProperties,
                    Shader* shader)
    {
        (void)shader;
        Pass* pass = new Pass(Pass::kNormal);
        CopyPassState(parsed.state, *pass, subShaderProperties);
        const ParserBindings& bindings = parsed.state.channels;
        // A source of -1 means the target was not bound in the text, and it stays out of the
        // channel bindings.
        for (int target = 0; target < kParserBindingTargets; ++target)
            if (bindings.source[target] != -1)
                pass->m_Channels.Bind(bindings.source[target], target);
        pass->m_Tags = parsed.state.tags;
        pass->m_Name = parsed.state.name;
        for (int slot = 0; slot < kParserProgramSlots; ++slot)
        {
            if (parsed.programs[slot] == nullptr)
                continue;
            Program* program = CreateProgram(*parsed.programs[slot], slot, parsed.state.gpuProgramID, &errors,
                                             &pass->m_ReferencedProperties);
            // A program that could not be created leaves its slot without one; the remaining slots
            // are still built.
            if (program == nullptr)
                continue;
            // The masks of all slots are merged, since the pass needs the inputs of every program:
            // masks 1 and 4 give 5.
            pass->m_ProgramChannelMask |= AttachPassProgram(pass->m_State, slot, program);
            // Gives up the reference held here, so it must follow the attach call, which still
            // uses the program.
            program->Release();
        }
        EnsurePassDeviceStates(pass->m_State, 0, GetGlobalProperties());

        PassStateCopier copy(*pass, subShaderProperties);
        pass->m_TextureStages.reserve(parsed.stages.size());
        for (const ParserTextureStage& stage : parsed.stages)
        {
            Nerra::ShaderTextureStage out;
            out.texture = stage.texture;
            out.matrix = stage.matrix;
            out.colorCombiner = stage.colorCombiner;
            out.alphaCombiner = stage.alphaCombiner;
            copy.Reference(stage.texture, 80);
            // 64 bytes are the sixteen floats of a 4x4 matrix. A stage without a matrix or texture
            // property passes -1, which is ignored.
            copy.Reference(stage.matrix, 64);
            if (stage.hasConstantColor)
            {
                const ParserVector& color = stage.constantColor;
                out.constantColor = PassVector{color.x, color.y, color.z, color.w, color.ref};
                if (color.ref != -1)
                    copy.Reference(color.ref, 16);
                else
                    for (const ParserValue* component : {&color.x, &color.y, &color.z, &color.w})
                        copy.Reference(component->ref, 4);
            }
            pass->m_TextureStages.push_back(out);
        }
        return pass;
    }

    // Passes keep the order of the text, with a UsePass replaced in place by every pass it finds.
    // One UsePass that finds nothing gives up the whole subshader, because it would otherwise draw
    // with a pass missing.
    SubShader* BuildSubShader(const ParserSubShader& parsed, ShaderList& shaders, bool listIsGiven,
                              ShaderErrors& errors, Shader* shader)
    {
        SubShader* subShader = new SubShader();
        subShader->m_Passes.reserve(parsed.passes.size());
        for (const ParserBasePass* base : parsed.passes)
        {
            if (base->GetKind() == ParserBasePass::kGrab)
            {
                subShader->m_Passes.push_back(BuildGrabPass(*static_cast<const ParserGrabPass*>(base)));
                // The count is kept by hand and has to rise with each push into m_Passes.
                ++subShader->m_PassCount;
                continue;
            }
            if (base->GetKind() == ParserBasePass::kNormal)
            {
                subShader->m_Passes.push_back(BuildPass(*static_cast<const ParserPass*>(base), errors,
                                                        subShader->m_ReferencedProperties, shader));
                ++subShader->m_PassCount;
                continue;
            }
            const std::string& text = static_cast<const ParserUsePass*>(base)->name;
            // Shader names may contain slashes, so the last one separates the pass:
            // "Fx/Water/BASE" is pass "BASE" of shader "Fx/Water". A slash at position 0 would
            // leave the shader name empty.
            const size_t slash = text.rfind('/');
            std::vector<Pass*> found;
            if (slash == std::string::npos || slash == 0)
                AddShaderError(errors, "UsePass: unable to separate shader/passname part in '" + text + "'", -1,
                               false);
            else if (Shader* other = FindShaderForDependency(text.substr(0, slash), shaders, listIsGiven))
            {
                const RuntimeShader& runtime = *other->GetRuntimeShader();
                // Only the first subshader of the other shader is searched, and that is the first
                // one left after its own unsupported subshaders were removed.
                if (!runtime.m_SubShaders.empty())
                    CollectPassesByName(*runtime.m_SubShaders[0], text.substr(slash + 1), found);
            }
            if (found.empty())
            {
                // Deleting drops one reference of each pass added so far: those built here are
                // destroyed, those borrowed from other shaders live on with their owners.
                delete subShader;
                return nullptr;
            }
            // CollectPassesByName has already taken a reference for each entry, so the pointers
            // move over without another Retain.
            for (Pass* pass : found)
                subShader->m_Passes.push_back(pass);
            subShader->m_PassCount += int(found.size());
        }
        subShader->m_Tags = parsed.tags;
        subShader->m_LOD = parsed.lod;
        return subShader;
    }

    // Never returns null, but the result may have no subshaders left; ParseAndBuildShader checks
    // for that. The flags of the subshaders and the choice of the active one are left to PostLoad.
    RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, ShaderList& shaders, bool listIsGiven,
                                      ShaderErrors& errors, Shader* shader)
    {
        // Has to stand before any name lookup, so that the shader cannot find itself through a
        // UsePass, fallback or dependency.
        BuildScope scope(shader);
        if (!listIsGiven)
            shaders.clear();
        RuntimeShader* runtime = new RuntimeShader();
        // The test for an empty name comes first because an unnamed shader without a fallback has
        // two equal, empty names. A real self-reference leaves m_FallbackName empty, so
        // AppendFallback does nothing and the build continues.
        if (parsed.fallbackName.empty() || parsed.fallbackName != parsed.name)
            runtime->m_FallbackName = parsed.fallbackName;
        else
            AddShaderError(errors, FormatString("can't fallback to the same shader name '%s'", parsed.name.c_str()), 0,
                           true);
        runtime->m_CustomEditorName = parsed.customEditorName;
        runtime->m_Dependencies = parsed.dependencies;

        runtime->m_DefaultProperties = new PropertySheet();
        BuildDefaultProperties(parsed, *runtime->m_DefaultProperties);

        for (const ParserSubShader* parsedSubShader : parsed.subShaders)
            if (SubShader* subShader = BuildSubShader(*parsedSubShader, shaders, listIsGiven, errors, shader))
                runtime->m_SubShaders.push_back(subShader);
        // Appended after the shader's own subshaders so that these keep the lower indexes, and
        // before the removal so that both kinds are checked.
        AppendFallback(*runtime, shaders, listIsGiven);

        CheckDependencies(*runtime, shaders, listIsGiven);
        RemoveUnsupportedSubShaders(*runtime);
        // Runs after the removal, so that dropped subshaders add no properties to the shader's
        // list.
        for (SubShader* subShader : runtime->m_SubShaders)
        {
            ComputeSubShaderChannels(*subShader, runtime->m_DefaultProperties);
            for (Pass* pass : subShader->m_Passes)
                CollectStateProperties(pass->m_State, runtime->m_DefaultProperties, runtime->m_ReferencedProperties);
        }
        return runtime;
    }

    // A null result can still come with a parse tree, after reported parse errors as well as after
    // a build without usable subshaders. Errors added during the build do not fail it by
    // themselves; what counts is whether a subshader is left.
    RuntimeShader* ParseAndBuildShader(const char* text, size_t length, ShaderList& shaders, bool listIsGiven,
                                       ParserShader*& parseTree, ShaderErrors& errors, int platform, Shader* shader)
    {
        errors.ClearForParse();
        parseTree = ParseShaderText(text, length, platform, errors);
        if (parseTree == nullptr || errors.HasErrors())
            return nullptr;
        RuntimeShader* runtime = BuildRuntimeShader(*parseTree, shaders, listIsGiven, errors, shader);
        if (!runtime->m_SubShaders.empty())
            return runtime;
        // A shader that switched its fallback off may end up empty without an error; the result is
        // null all the same.
        if (!parseTree->fallbackOff)
            AddShaderError(errors, "No subshaders can run on this graphics card", -1, true);
        delete runtime;
        return nullptr;
    }
}
