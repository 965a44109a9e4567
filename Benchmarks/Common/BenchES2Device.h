#pragma once
// One ES 2 device over a small headless context for the device benchmarks, made on first use. The
// program binary cache goes to a folder of the run's own (the driver's own shader cache, which its
// program binaries need, goes there too).

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace NerraBench
{
    struct ES2Device
    {
        ES2Device()
        {
            char folder[] = "/tmp/nerra-bench-XXXXXX";
            if (mkdtemp(folder))
                setenv("XDG_CACHE_HOME", folder, 1);
            std::string error;
            if (Nerra::CreateHeadlessGLContext(context, 8, 8, false, error))
            {
                device.reset(static_cast<Nerra::GfxDeviceGLES20*>(Nerra::CreateGfxDeviceGLES20()));
                Nerra::SetGfxDevice(device.get());
            }
        }
        Nerra::HeadlessGLContext context;
        std::unique_ptr<Nerra::GfxDeviceGLES20> device;
    };

    inline ES2Device& GetES2Device()
    {
        static ES2Device fixture;
        return fixture;
    }
}
