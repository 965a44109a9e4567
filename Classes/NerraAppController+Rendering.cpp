/*
 * Drives frames from a display link and handles the engine's graphics callbacks. Each tick settles
 * orientation and surfaces, points the engine at the main display's back buffer, runs input and
 * the player loop, and then presents the other displays. The main display presents separately,
 * through callbackPresent or after a movie frame. createMainContext supplies the GL context that
 * callbackGfxInited later queries and sets up.
 */
#include "Classes/NerraAppController.h"

#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/ShellAssert.h"
#include "Classes/RunLoop.h"
#include "Classes/Services/FullScreenMovie.h"
#include "Classes/UI/AlertLayer.h"
#include "Classes/UI/NerraView.h"
#include "Runtime/Graphics/ScreenManager.h"

#include <GLES2/gl2.h>

namespace Nerra
{
    void NerraAppController::createDisplayLink()
    {
        // The interval counts 60 Hz refreshes, rounded down: 30 gives 2, and 25 gives 2 as well. A
        // target above 60 would give 0, which breaks the assert's condition.
        const int interval = static_cast<int>(60.0 / static_cast<double>(ShellTargetFrameRate()));
        ShellAssert(interval >= 1, "animationFrameInterval >= 1");
        _displayLink = new CADisplayLink([this]() { repaintDisplayLink(); });
        _displayLink->setFrameInterval(interval);
        NSRunLoop::currentRunLoop().addDisplayLink(_displayLink);
    }

    void NerraAppController::repaintDisplayLink()
    {
        if (GetShellFlags().resigned)
            return;
        repaint();
        DisplayManager::Instance()->presentAllButMain();
        // Selects the main surface again once the other displays have had their turn.
        if (_mainDisplay)
            SetMainBackBuffer(&_mainDisplay->surface);
    }

    void NerraAppController::repaint()
    {
        EAGLContextScope scope(_mainDisplay ? _mainDisplay->surface.context : nullptr);
        const int requested = ShellGetRequestedOrientation();
        // Turning comes before the surface check, so buffers that need a new size are remade
        // within this same frame.
        if (_nerraView && requested != kAutoRotation && requested != _nerraView->contentOrientation())
            orientNerra(requested);
        if (_nerraView)
            _nerraView->recreateGLESSurfaceIfNeeded();
        // After the surface's buffers were made again for a new orientation or size: the frame draws into them.
        if (_mainDisplay)
            SetMainBackBuffer(&_mainDisplay->surface);
        ShellUpdateInput();
        ShellPlayerLoop();
        // While a full-screen movie plays the player is paused: the movie fills the back buffer instead.
        if (_mainDisplay && _mainDisplay->surface.context && !GetShellFlags().inFirstFrame)
        {
            const NerraRenderingSurface& s = _mainDisplay->surface;
            // The first nonzero framebuffer is used: with msaaFB 0 and targetFB 5, the movie is
            // drawn into 5.
            const uint32_t framebuffer = s.msaaFB ? s.msaaFB : (s.targetFB ? s.targetFB : s.systemFB);
            if (DrawFullScreenMovie(framebuffer, int(s.targetW), int(s.targetH)))
                _mainDisplay->present();
        }
    }

    void NerraAppController::callbackGfxInited()
    {
        ShellFlags& flags = GetShellFlags();
        flags.gfxInited = true;
        if (_mainDisplay && _mainDisplay->surface.context)
            QueryGLFeatureSupport(_mainDisplay->surface.context->API());
        shouldAttachRenderDelegate();
        // The system's alerts show over every frame of the main display.
        SetMainSurfaceOverlay([this](uint32_t framebuffer, int width, int height) {
            if (_nerraView)
                DrawAlerts(framebuffer, width, height, _nerraView->bounds().size());
        });
        if (_mainDisplay)
            renderDelegateNotify(kSelMainDisplayInited, &_mainDisplay->surface);
        if (_nerraView)
            _nerraView->recreateGLESSurface();
        if (_mainDisplay)
        {
            _mainDisplay->surface.allowScreenshot = true;
            SetMainBackBuffer(&_mainDisplay->surface);
            // Reads the target size only after the surface was recreated above, since that may
            // change it.
            glViewport(0, 0, static_cast<GLsizei>(_mainDisplay->surface.targetW),
                       static_cast<GLsizei>(_mainDisplay->surface.targetH));
        }
    }

    void NerraAppController::callbackPresent(const NerraFrameStats*)
    {
        const ShellFlags& flags = GetShellFlags();
        if (flags.inFirstFrame || flags.resigned || flags.skipPresent || _mainDisplay == nullptr)
            return;
        _mainDisplay->present();
    }

    void NerraAppController::callbackFramerateChange(int rate)
    {
        // Rates below 1 avoid the division, and rates above 60 truncate to 0 and are raised to 1:
        // 30 gives 2, 120 gives 1, and 0 gives 1.
        int interval = rate < 1 ? 1 : static_cast<int>(60.0 / static_cast<double>(rate));
        if (interval == 0)
            interval = 1;
        if (_displayLink)
            _displayLink->setFrameInterval(interval);
    }

    // Returns the context's API version, or 0 on failure. Without a main display width and height
    // stay untouched; if only the context fails, they have already been passed on for filling.
    int NerraAppController::createMainContext(int& width, int& height)
    {
        if (_mainDisplay == nullptr)
            return 0;
        // The initial rendering size is the one the player settings' target resolution asks for.
        GetTargetResolutionSize(width, height);
        ShellRequestResolution(static_cast<unsigned>(width), static_cast<unsigned>(height));
        _mainDisplay->createContext(nullptr);
        EAGLContext* context = _mainDisplay->surface.context;
        if (context == nullptr)
            return 0;
        EAGLContext::setCurrentContext(context);
        return context->API();
    }
}
