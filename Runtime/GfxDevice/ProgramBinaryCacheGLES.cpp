/*
 * Keeps linked GPU programs on disk so that a later run can load them instead of building them
 * again. InitProgramBinaryCache turns the cache on by setting the one shared folder string, and an
 * empty string means off. The path built from that folder serves both loading and storing, and a
 * false load means the program still has to be built.
 */
#include "Runtime/GfxDevice/ProgramBinaryCacheGLES.h"

#include "Runtime/Files/DataPaths.h"
#include "Runtime/Files/File.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <cstring>
#include <vector>

namespace Nerra
{
    namespace
    {
        std::string s_ProgramBinaryCacheFolder;
    }

    const std::string& GetProgramBinaryCacheFolder() { return s_ProgramBinaryCacheFolder; }

    void ForgetProgramBinaryCache() { s_ProgramBinaryCacheFolder.clear(); }

    bool InitProgramBinaryCache(const GraphicsCaps& caps)
    {
        // Cleared first, so each early return below leaves the cache off even if an earlier
        // context had it on.
        s_ProgramBinaryCacheFolder.clear();
        if (caps.rendererString.find("Immersion") != std::string::npos ||
            caps.rendererString.find("GC1000") != std::string::npos)
            return false;
        if (gGLExt->GetProgramBinary == nullptr || gGLExt->ProgramBinary == nullptr)
            return false;
        GLint formats = 0;
        // A driver can expose the entry points and still offer no format.
        gGL.GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats);
        if (formats <= 0)
            return false;
        // Without a caches folder there is no place for the cache (never the file system's root).
        const std::string caches = GetTemporaryCachePath();
        if (caches.empty())
            return false;
        const std::string folder = caches + "/NerraShaderCache/";
        if (!IsDirectoryCreated(folder) && !CreateDirectory(folder))
            return false;
        s_ProgramBinaryCacheFolder = folder;
        return true;
    }

    std::string GetProgramBinaryCachePath(const std::string& vertex, const std::string& fragment, int variant)
    {
        if (s_ProgramBinaryCacheFolder.empty())
            return std::string();
        const GraphicsCaps& caps = GetGraphicsCaps();
        std::string key;
        // The zero byte after each part keeps the boundaries: "ab" with "c" and "a" with "bc" give
        // different keys. The driver strings make a changed driver miss old files.
        for (const std::string* part : {&caps.rendererString, &caps.fixedVersionString, &vertex, &fragment})
        {
            key += *part;
            key += '\0';
        }
        key += std::to_string(variant);
        unsigned char digest[16];
        ComputeMD5(key.data(), key.size(), digest);
        return s_ProgramBinaryCacheFolder + BytesToHexString(digest, sizeof(digest));
    }

    bool LoadProgramBinary(GLuint program, const std::string& path)
    {
        if (gGLExt->ProgramBinary == nullptr)
            return false;
        std::string bytes;
        // Four bytes of format word and at least one of binary.
        if (!ReadStringFromFile(&bytes, path) || bytes.size() < 5)
            return false;
        GLenum format = 0;
        std::memcpy(&format, bytes.data(), 4);
        gGLExt->ProgramBinary(program, format, bytes.data() + 4, GLint(bytes.size() - 4));
        GLint linked = 0;
        // GL may refuse a binary it once produced, so the link status decides.
        gGL.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked)
            return true;
        while (gGL.GetError() != GL_NO_ERROR)
        {
        }
        return false;
    }

    void StoreProgramBinary(GLuint program, const std::string& path)
    {
        if (gGLExt->GetProgramBinary == nullptr || path.empty())
            return;
        GLint length = 0;
        gGL.GetProgramiv(program, GL_PROGRAM_BINARY_LENGTH_OES, &length);
        if (length <= 0)
            return;
        // The format word goes in front of the binary, the layout LoadProgramBinary reads.
        std::vector<uint8_t> buffer(size_t(length) + 4);
        GLenum format = 0;
        GLsizei written = 0;
        gGLExt->GetProgramBinary(program, length, &written, &format, buffer.data() + 4);
        if (written <= 0)
            return;
        std::memcpy(buffer.data(), &format, 4);
        // Saves the count GL reported as written, which may be below the length asked for.
        WriteBytesToFile(buffer.data(), size_t(written) + 4, path);
    }
}
