#pragma once
// One parse of shader text into a parse tree, keeping the GPU sub-programs of one platform.

#include <cstddef>

class ShaderErrors;

namespace Prismal
{
    struct ParserShader;

    // The parse tree of the text (owned by the caller), or null when it does not parse; messages go
    // to the error list. platform is the device's renderer kind.
    ParserShader* ParseShaderText(const char* text, size_t length, int platform, ShaderErrors& errors);

    // Whether a sub-program for this platform string is skipped on the platform: never without a string
    // or for a kind without a platform name; otherwise when the string does not contain the name.
    bool SubProgramPlatformMismatch(int platform, const char* platformString);

    // Empties the current shader name, the state stack and the pending programs (shader-system shutdown).
    void CleanupShaderParser();
}
