#include "Runtime/GfxDevice/ProgramBinaryCacheGLES.h"

#include "Runtime/Files/DataPaths.h"
#include "Runtime/Files/File.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/Graphics/GraphicsCaps.h"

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
        s_ProgramBinaryCacheFolder.clear();
        if (caps.rendererString.find("Immersion") != std::string::npos ||
            caps.rendererString.find("GC1000") != std::string::npos)
            return false;
        if (gGLExt->GetProgramBinary == nullptr || gGLExt->ProgramBinary == nullptr)
            return false;
        GLint formats = 0;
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
}
