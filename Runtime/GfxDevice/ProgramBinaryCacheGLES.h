#pragma once
// The folder of compiled program binaries, kept between runs.

#include <string>

namespace Nerra
{
    struct GraphicsCaps;

    // The cache folder ("<caches>/NerraShaderCache/"), empty while the cache is off.
    const std::string& GetProgramBinaryCacheFolder();
    // Whether programs may be cached on this context: the driver must have the binary entry points and
    // at least one binary format, and a cache folder must exist or be made. Sets the folder.
    bool InitProgramBinaryCache(const GraphicsCaps& caps);
    // The cache is off on this context: the folder of an earlier one is forgotten.
    void ForgetProgramBinaryCache();
}
