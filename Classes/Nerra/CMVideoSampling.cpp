/*
 * Uploads BGRA video frames into a pair of GL textures and hands out the one filled last. Init
 * makes both names, a sampled frame fills glTex[1] and then swaps the pair, and release deletes
 * them. The GL calls act on whichever context is current, so it must be the same one throughout or
 * share its textures.
 */
#include "Classes/Nerra/CMVideoSampling.h"

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Utilities/Log.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <cstring>
#include <utility>
#include <vector>

namespace Nerra
{
    namespace
    {
        void CheckGL(int line)
        {
            const GLenum error = glGetError();
            if (error != GL_NO_ERROR)
                PrintConsole("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), "CMVideoSampling.cpp", line);
        }
#define CHECK_GL() CheckGL(__LINE__)

        bool HasBGRAUpload()
        {
            return HasGLExtension("GL_EXT_texture_format_BGRA8888");
        }
    }

    void CMVideoSamplingInit(CMVideoSampling* sampling)
    {
        std::memset(sampling, 0, sizeof(*sampling));
        // No video texture cache here: two plain textures.
        glGenTextures(2, sampling->glTex);
        CHECK_GL();
    }

    void CMVideoSamplingRelease(CMVideoSampling* sampling)
    {
        sampling->cvTextureCacheTexture = nullptr;
        sampling->cvTextureCache = nullptr;
        // One name stands for both, as they are generated and zeroed together; a second release
        // finds 0 and deletes nothing.
        if (sampling->glTex[0])
        {
            glDeleteTextures(2, sampling->glTex);
            CHECK_GL();
            sampling->glTex[0] = sampling->glTex[1] = 0;
        }
    }

    uint32_t CMVideoSamplingSampleFrame(CMVideoSampling* sampling, const void* bgraPixels, int width, int height)
    {
        glBindTexture(GL_TEXTURE_2D, sampling->glTex[1]);
        CHECK_GL();
        if (HasBGRAUpload())
        {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, bgraPixels);
        }
        else
        {
            // Swap red and blue where the device cannot take BGRA.
            static std::vector<uint8_t> rgba;
            // Rows are taken as tightly packed, four bytes a pixel. Widening the width first keeps
            // the product out of int arithmetic.
            const size_t bytes = size_t(width) * height * 4;
            rgba.resize(bytes);
            const uint8_t* in = static_cast<const uint8_t*>(bgraPixels);
            for (size_t i = 0; i < bytes; i += 4)
            {
                rgba[i] = in[i + 2];
                rgba[i + 1] = in[i + 1];
                rgba[i + 2] = in[i];
                rgba[i + 3] = in[i + 3];
            }
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        }
        CHECK_GL();
        // With names 5 and 6, the first frame fills 6 and the pair becomes 6, 5; the next frame
        // fills 5.
        std::swap(sampling->glTex[0], sampling->glTex[1]);
        const uint32_t texture = sampling->glTex[0];
        glBindTexture(GL_TEXTURE_2D, texture);
        CHECK_GL();
        // The default minifying filter needs mipmaps, and only level 0 is uploaded, so the texture
        // would be incomplete without these filters. ES 2 also needs the clamping for sizes that
        // are not powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        CHECK_GL();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        CHECK_GL();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        CHECK_GL();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        CHECK_GL();
        glBindTexture(GL_TEXTURE_2D, 0);
        CHECK_GL();
        return texture;
    }

    uint32_t CMVideoSamplingCurrentTexture(CMVideoSampling* sampling)
    {
        // Before the first frame this is a name without an image.
        return sampling->cvTextureCacheTexture ? 0 : sampling->glTex[0];
    }
}
