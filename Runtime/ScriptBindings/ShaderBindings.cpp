// NerraEngine.Shader: finding shaders by name, whether one can run, property ids of names.

#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    // Supplies the conversion from a script object to Shader that get_isSupported uses.
    NERRA_BINDING_CONVERSIONS(Shader, Shader)

    MonoObject* Shader_Find(MonoString* name)
    {
        const ScriptMapper* mapper = GetScriptMapper();
        // A missing mapper or a null name gives the script null, not an exception. The test comes
        // before the string conversion, which therefore never sees a null name.
        if (mapper == nullptr || name == nullptr)
            return nullptr;
        return GetOrCreateManagedWrapper(mapper->FindShader(ScriptingStringToStdString(name)));
    }

    MonoBoolean Shader_get_isSupported(MonoObject* self)
    {
        // The conversion can return null after raising, so the pointer is tested before use and
        // the answer is then false.
        Shader* shader = ManagedWrapperToShaderOrRaise(self);
        return shader != nullptr && shader->IsSupported();
    }

    int Shader_PropertyToID(MonoString* name)
    {
        // The id comes from the shared string-to-id function, with no null test of the name here.
        return ShaderPropertyIDFromScriptingString(name);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Shader::Find", Shader_Find),
        NERRA_INTERNAL_CALL("NerraEngine.Shader::get_isSupported", Shader_get_isSupported),
        NERRA_INTERNAL_CALL("NerraEngine.Shader::PropertyToID", Shader_PropertyToID),
    };
}

NERRA_INTERNAL_CALL_TABLE(kShaderBindings, kCalls);
