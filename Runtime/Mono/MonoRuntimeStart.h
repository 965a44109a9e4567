#pragma once
// Starting and stopping the embedded Mono runtime.

#include <string>

typedef struct _MonoDomain MonoDomain;

namespace Nerra
{
    // Runtime version the player asks for; Mono 6.8 falls back to its 4.x profile.
    inline constexpr const char* kScriptingRuntimeVersion = "v2.0.50727";
    inline constexpr const char* kRootDomainName = "Nerra Root Domain";

    // Parses the runtime configuration and creates the root domain. Returns null on failure.
    // The runtime can be started only once per process.
    MonoDomain* StartMonoRuntime();

    // The version string of the runtime the root domain actually runs.
    std::string GetMonoRuntimeVersion(MonoDomain* domain);

    // Shuts the runtime down; it cannot be started again in this process.
    void StopMonoRuntime(MonoDomain* domain);
}
