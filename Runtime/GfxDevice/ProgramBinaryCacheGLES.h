#pragma once
// The folder of compiled program binaries, kept between runs.

#include "Runtime/GfxDevice/GLESFunctions.h"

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

    // The cache file of a program variant: the folder and 32 hexadecimal digits of the MD5 of the
    // renderer and version strings, both compiled texts and the variant index. Empty while the cache is
    // off.
    std::string GetProgramBinaryCachePath(const std::string& vertex, const std::string& fragment, int variant);
    // The binary of the file into the program; true when the program then links. A file too short to
    // hold a binary is not handed to GL, and the error of a refused binary is cleared.
    bool LoadProgramBinary(GLuint program, const std::string& path);
    // Writes the format word and the binary of a linked program; a file that cannot be made is skipped.
    void StoreProgramBinary(GLuint program, const std::string& path);
}
