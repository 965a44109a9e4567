#include "Classes/UI/NerraView.h"

#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/NotificationCenter.h"
#include "Classes/Nerra/ShellGlue.h"

namespace Nerra
{
    const char* const kNerraViewWillRotate = "kNerraViewWillRotate";
    const char* const kNerraViewDidRotate = "kNerraViewDidRotate";

    namespace
    {
        int EngineOrientation(int orientation) { return orientation >= 1 && orientation <= 4 ? orientation : 1; }

        void WantedSurface(CGSize surfaceSize, float scale, RenderingSurfaceParams& params, int& systemW, int& systemH)
        {
            int w = 0, h = 0;
            ShellGetRenderingSize(w, h);
            params.msaaSampleCount = ShellAntiAliasingSamples(0);
            params.renderW = w;
            params.renderH = h;
            params.use32bitColor = ShellUse32BitDisplayBuffer();
            params.use24bitDepth = ShellUse24BitDepthBuffer();
            params.useCVTextureCache = false;
            systemW = static_cast<int>(surfaceSize.width * scale);
            systemH = static_cast<int>(surfaceSize.height * scale);
        }
    }

    NerraView::NerraView(const CGRect& frame, float scale) : GLView(frame)
    {
        multipleTouchEnabled = true;
        exclusiveTouch = true;
        setContentScaleFactor(scale);
        isAccessibilityElement = true;
        onUpdateSurfaceSize(frame.size());
    }

    NerraView* NerraView::initFromMainScreen()
    {
        UIScreen* screen = UIScreen::mainScreen();
        return screen ? new NerraView(screen->bounds(), screen->scale()) : new NerraView(CGRect(), 1.0f);
    }

    void NerraView::onUpdateSurfaceSize(CGSize size)
    {
        _surfaceSize = size;
        const unsigned w = static_cast<unsigned>(size.width * contentScaleFactor());
        const unsigned h = static_cast<unsigned>(size.height * contentScaleFactor());
        ShellSetSystemSurfaceSize(static_cast<int>(w), static_cast<int>(h), EngineOrientation(contentOrientation()));
    }

    void NerraView::layoutSubviews()
    {
        const CGRect b = bounds();
        if (_surfaceSize.width != b.width || _surfaceSize.height != b.height)
            _recreateView = true;
        onUpdateSurfaceSize(b.size());
        GLView::layoutSubviews();
    }

    void NerraView::willRotateTo(int orientation)
    {
        _curOrientation = orientation;
        RenderDelegateNotifyWithArg(kSelOnOrientationChange,
                                    reinterpret_cast<const void*>(static_cast<intptr_t>(orientation)));
        NotificationCenter::defaultCenter().post(kNerraViewWillRotate, this);
    }

    void NerraView::didRotate()
    {
        if (_recreateView)
        {
            recreateGLESSurface();
            ShellPlayerLoop();
        }
        NotificationCenter::defaultCenter().post(kNerraViewDidRotate, this);
    }

    void NerraView::recreateGLESSurfaceIfNeeded()
    {
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        if (main == nullptr)
            return;
        RenderingSurfaceParams wanted;
        int systemW = 0, systemH = 0;
        WantedSurface(_surfaceSize, contentScaleFactor(), wanted, systemW, systemH);
        const NerraRenderingSurface& s = main->surface;
        const bool same = s.use32bitColor == wanted.use32bitColor && s.use24bitDepth == wanted.use24bitDepth &&
                          s.targetW == static_cast<uint32_t>(wanted.renderW) &&
                          s.targetH == static_cast<uint32_t>(wanted.renderH) &&
                          s.systemW == static_cast<uint32_t>(systemW) && s.systemH == static_cast<uint32_t>(systemH) &&
                          (!g_GLESMultisampleSupported || s.msaaSamples == wanted.msaaSampleCount) && !_recreateView;
        if (!same)
            recreateGLESSurface();
    }

    void NerraView::recreateGLESSurface()
    {
        ShellFlags& flags = GetShellFlags();
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        if (flags.gfxInited && main)
        {
            RenderingSurfaceParams params;
            int systemW = 0, systemH = 0;
            WantedSurface(_surfaceSize, contentScaleFactor(), params, systemW, systemH);
            RenderDelegateNotifyWithArg(kSelOnBeforeMainDisplaySurfaceRecreate, &params);
            main->recreateSurface(params);
            SetMainBackBuffer(&main->surface);
            ShellSetScreenSizeFromSurface(static_cast<int>(main->surface.targetW),
                                          static_cast<int>(main->surface.targetH));
            RenderDelegateNotify(kSelOnAfterMainDisplaySurfaceRecreate);
            if (flags.started)
            {
                flags.skipPresent = true;
                ShellPlayerLoop();
                ShellFinishRendering();
                flags.skipPresent = false;
            }
        }
        _recreateView = false;
    }
}
