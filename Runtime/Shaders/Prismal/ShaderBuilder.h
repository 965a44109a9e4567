#pragma once
// Building a runtime shader from shader text: the parse tree's properties become the default sheet, its
// passes runtime passes (UsePass references resolved, grab passes made), the fallback's subshaders are
// appended and subshaders the device cannot run are dropped. Every message goes to the error list.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Shaders/Prismal/ParserTree.h"

#include <string>
#include <vector>

class Shader;
class ShaderErrors;

namespace Nerra
{
    struct GpuProgramParameterCollector;
}

namespace Prismal
{
    class Pass;
    class RuntimeShader;
    class SubShader;

    typedef std::vector<Shader*> ShaderList;

    // The parsed shader behind a fallback, UsePass or dependency name, or null. With listIsGiven only the
    // given shaders are searched (an old built-in name also matches its current name); otherwise the name map
    // is asked and the shader found is appended to the list once. A shader without a runtime shader, or one
    // whose build is still running (the one being built among them), counts as not found.
    Shader* FindShaderForDependency(const std::string& name, ShaderList& shaders, bool listIsGiven);

    // The runtime shader, or null; the parse tree (null when the text did not parse) goes to parseTree and
    // the caller deletes it. platform is the device's renderer kind.
    RuntimeShader* ParseAndBuildShader(const char* text, size_t length, ShaderList& shaders, bool listIsGiven,
                                       ParserShader*& parseTree, ShaderErrors& errors, int platform, Shader* shader);
    RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, ShaderList& shaders, bool listIsGiven,
                                      ShaderErrors& errors, Shader* shader);
    // Null when a UsePass of it finds no pass.
    SubShader* BuildSubShader(const ParserSubShader& parsed, ShaderList& shaders, bool listIsGiven,
                              ShaderErrors& errors, Shader* shader);
    Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors, dynamic_array<int>& subShaderProperties,
                    Shader* shader);
    Pass* BuildGrabPass(const ParserGrabPass& parsed);

    // Records a property a pass reads: once in the pass's sorted set (adding its size to the set's total) and
    // once in the subshader's list. Only ordinary names count.
    void AddPropertyReference(dynamic_array<int>& list, Nerra::GpuProgramParameterCollector& set, int name, int size);
}
