/*
 * Holds the process-wide capability record and answers questions about GL extensions.
 * HasGLExtension reads the context's string once, filters out the hidden names and leaves the
 * matching to HasGLExtensionIn. The override and the derived flag work on whatever record they are
 * given, so ComputeDerivedCaps reflects only the values present when it runs.
 */
#include "Runtime/Graphics/GraphicsCaps.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

namespace Nerra
{
    namespace
    {
        struct ExtensionCache
        {
            bool read = false;
            bool available = false;
            std::string extensions;
            std::vector<std::string> hidden;
        };

        ExtensionCache& GetExtensionCache()
        {
            static ExtensionCache cache;
            return cache;
        }

        GraphicsCapsOverride g_CapsOverride = nullptr;
    }

    GraphicsCaps& GetGraphicsCaps()
    {
        static GraphicsCaps caps;
        return caps;
    }

    bool HasGLExtensionIn(const char* extensions, const char* name)
    {
        // A name with a space could match across two neighbouring entries, and an empty one would
        // match anywhere, so both are refused.
        if (extensions == nullptr || name == nullptr || name[0] == 0 || std::strchr(name, ' ') != nullptr)
            return false;
        const size_t length = std::strlen(name);
        // Whole names only: one extension's name can begin another's.
        for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name))
        {
            // Looking for "GL_OES_depth" in "GL_OES_depth24 GL_OES_depth", the first hit is
            // followed by '2' and fails; the second ends the string and counts.
            const bool starts = at == extensions || at[-1] == ' ';
            const bool ends = at[length] == 0 || at[length] == ' ';
            if (starts && ends)
                return true;
        }
        return false;
    }

    bool HasGLExtension(const char* name)
    {
        ExtensionCache& cache = GetExtensionCache();
        if (!cache.read)
        {
            const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
            cache.available = extensions != nullptr;
            cache.extensions = extensions ? extensions : "";
            // Without a current context there is nothing to keep: ask again next time.
            cache.read = cache.available;
        }
        if (!cache.available)
            return false;
        // Checked on each call rather than when the string is read, so a new hidden list works at
        // once without a reset.
        if (name && std::find(cache.hidden.begin(), cache.hidden.end(), name) != cache.hidden.end())
            return false;
        return HasGLExtensionIn(cache.extensions.c_str(), name);
    }

    void ResetGLExtensionCache()
    {
        // The hidden names are left alone and carry over to the next context.
        ExtensionCache& cache = GetExtensionCache();
        cache.read = false;
        cache.available = false;
        cache.extensions.clear();
    }

    void SetHiddenGLExtensions(const std::vector<std::string>& names) { GetExtensionCache().hidden = names; }

    void SetGraphicsCapsOverride(GraphicsCapsOverride override) { g_CapsOverride = override; }

    void ApplyGraphicsCapsOverride(GraphicsCaps& caps)
    {
        if (g_CapsOverride)
            g_CapsOverride(caps);
    }

    void ComputeDerivedCaps(GraphicsCaps& caps, int physicalMemoryMB)
    {
        // Unknown memory (0) counts as enough; otherwise 449 MB fails and 450 MB passes.
        caps.hasFullFeatureSet = caps.shaderCaps >= 30 && caps.hasRenderToTexture && caps.hasRenderToCubemap &&
                                 caps.hasNativeDepthTexture && caps.hasAnisoFilter &&
                                 (physicalMemoryMB == 0 || physicalMemoryMB > 449);
    }

    std::string CheckGpuSupported(const GraphicsCaps&)
    {
        // Every GPU these devices run on is supported.
        return std::string();
    }
}
