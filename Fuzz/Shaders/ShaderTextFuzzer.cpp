// Shader text as it arrives in shader assets: scanned, parsed into a tree and destroyed. The first
// byte's low bit picks the platform (ES2 keeps only its sub-programs, ES3 keeps them all).
#include "Runtime/Shaders/Prismal/ParserTree.h"
#include "Runtime/Shaders/Properties/ShaderErrors.h"
#include "Runtime/Shaders/Prismal/ShaderParseDriver.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int platform = size > 0 && (data[0] & 1) ? 11 : 8;
    ShaderErrors errors;
    delete Prismal::ParseShaderText(reinterpret_cast<const char*>(data), size, platform, errors);
    Prismal::CleanupShaderParser();
    return 0;
}
