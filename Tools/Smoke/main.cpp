// Proves the toolchain end to end: starts the embedded runtime, loads the engine assembly,
// clears a headless GL frame and writes it as a PNG.

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/ScriptRuntimeStart.h"

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "Tools/BuildPaths/BuildPaths.h"

int main(int argc, char** argv)
{
    std::string out = "smoke.png";
    std::string managed = NerraBuild::Path("managed");
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::strcmp(argv[i], "--out") == 0)
            out = argv[++i];
        else if (std::strcmp(argv[i], "--managed") == 0)
            managed = argv[++i];
    }

    if (!InitializeScriptRuntime({ managed }, managed))
    {
        std::fprintf(stderr, "mono intialization failed\n");
        return 1;
    }
    const std::string engine = managed + "/NerraEngine.dll";
    if (mono_domain_assembly_open(mono_get_root_domain(), engine.c_str()) == nullptr)
    {
        std::fprintf(stderr, "cannot load %s\n", engine.c_str());
        return 1;
    }
    std::printf("Scripting runtime %s started, %s loaded\n", GetMonoRuntimeVersion().c_str(),
                engine.c_str());

    Nerra::HeadlessGLContext context;
    std::string error;
    if (!Nerra::CreateHeadlessGLContext(context, 320, 240, true, error))
    {
        std::fprintf(stderr, "gfx device intialization failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("OpenGL ES %d: %s\n", context.majorVersion, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    glClearColor(0.1f, 0.2f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixels(320 * 240 * 4);
    glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Nerra::DestroyHeadlessGLContext(context);
    if (!WritePNGFile(ImageReference(320, 240, 320 * 4, kTexFormatRGBA32, pixels.data()), out))
    {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("Frame written to %s\n", out.c_str());
    CleanupMonoRuntime();
    return 0;
}
