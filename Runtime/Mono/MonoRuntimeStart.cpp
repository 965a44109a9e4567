#include "Runtime/Mono/MonoRuntimeStart.h"

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-config.h>

namespace Nerra
{
    MonoDomain* StartMonoRuntime()
    {
        mono_config_parse(nullptr);
        // Asking for the 2.0 runtime is answered with the nearest installed profile.
        return mono_jit_init_version(kRootDomainName, kScriptingRuntimeVersion);
    }

    std::string GetMonoRuntimeVersion(MonoDomain* domain)
    {
        if (domain == nullptr)
            return std::string();
        MonoImage* corlib = mono_get_corlib();
        MonoAssembly* assembly = corlib ? mono_image_get_assembly(corlib) : nullptr;
        MonoAssemblyName* name = assembly ? mono_assembly_get_name(assembly) : nullptr;
        if (name == nullptr)
            return std::string();
        uint16_t minor = 0, build = 0, revision = 0;
        uint16_t major = mono_assembly_name_get_version(name, &minor, &build, &revision);
        return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
               std::to_string(revision);
    }

    void StopMonoRuntime(MonoDomain* domain)
    {
        if (domain != nullptr)
            mono_jit_cleanup(domain);
    }
}
