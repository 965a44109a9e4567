#pragma once
// The device benchmarks' OpenGL ES devices, one of each version, each over a small headless context of
// its own and made on first use. Fetching one makes its context current and its device the process's
// again (capabilities and state caches included), so that benchmarks of both devices run in one binary
// in any order. The program binary cache goes to a folder of the run's own (the driver's own shader
// cache, which its program binaries need, goes there too).

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GfxDeviceGLES30.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace NerraBench
{
    template<class Device, int kMajor>
    struct GLESDevice
    {
        GLESDevice()
        {
            static const bool cacheFolder = [] {
                char folder[] = "/tmp/nerra-bench-XXXXXX";
                return mkdtemp(folder) && setenv("XDG_CACHE_HOME", folder, 1) == 0;
            }();
            (void)cacheFolder;
            std::string error;
            const int size = kMajor == 3 ? 64 : 8;
            if (Nerra::CreateHeadlessGLContext(context, size, size, kMajor == 3, error) && context.majorVersion == kMajor)
            {
                device.reset(static_cast<Device*>(kMajor == 3 ? Nerra::CreateGfxDeviceGLES30()
                                                              : Nerra::CreateGfxDeviceGLES20()));
                Nerra::SetGfxDevice(device.get());
            }
        }

        // Back to this device after another one ran.
        void Activate()
        {
            if (!device || (Nerra::GetCurrentEGLContext() == context.context && &Nerra::GetGfxDevice() == device.get()))
                return;
            Nerra::MakeEGLCurrent(context.surface, context.context);
            Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();
            if (kMajor == 3)
                Nerra::InitGLES30Capabilities(caps);
            else
                Nerra::InitGLES20Capabilities(caps);
            Nerra::ApplyGraphicsCapsOverride(caps);
            Nerra::SetGfxDevice(device.get());
            device->InvalidateState();
        }

        Nerra::HeadlessGLContext context;
        std::unique_ptr<Device> device;
    };

    using ES2Device = GLESDevice<Nerra::GfxDeviceGLES20, 2>;
    using ES3Device = GLESDevice<Nerra::GfxDeviceGLES30, 3>;

    inline ES2Device& GetES2Device()
    {
        static ES2Device fixture;
        fixture.Activate();
        return fixture;
    }

    // Without an OpenGL ES 3 context its device is null.
    inline ES3Device& GetES3Device()
    {
        static ES3Device fixture;
        fixture.Activate();
        return fixture;
    }

    // A program drawing attribute 0 ("p") as clip-space positions in white, on the current context.
    inline GLuint MakePositionProgram()
    {
        using Nerra::gGL;
        const char* vs = "attribute vec4 p; void main() { gl_Position = p; }";
        const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
        GLuint program = gGL.CreateProgram();
        for (auto [type, text] : {std::pair{GLenum(GL_VERTEX_SHADER), vs}, std::pair{GLenum(GL_FRAGMENT_SHADER), fs}})
        {
            GLuint shader = gGL.CreateShader(type);
            gGL.ShaderSource(shader, 1, &text, nullptr);
            gGL.CompileShader(shader);
            gGL.AttachShader(program, shader);
            gGL.DeleteShader(shader);
        }
        gGL.BindAttribLocation(program, 0, "p");
        gGL.LinkProgram(program);
        return program;
    }
}
