// NerraEngine.Shader: property ids of names.

#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    int Shader_PropertyToID(MonoString* name)
    {
        return ShaderPropertyIDFromScriptingString(name);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Shader::PropertyToID", Shader_PropertyToID),
    };
}

NERRA_INTERNAL_CALL_TABLE(kShaderBindings, kCalls);
