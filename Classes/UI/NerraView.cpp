/*
 * Sizes the game's rendering surface and turns the window's mouse and finger input into touches
 * for the game. A layout whose size differs only marks the surface as stale; the rebuild itself
 * happens in didRotate or recreateGLESSurfaceIfNeeded. Input enters through DispatchSDLTouchEvent
 * or SendViewTouch and meets in SendTouch, which offers a touch first to the alerts, then to the
 * window's service views and last to the game. Two function-static maps remember, between events,
 * who holds which touch id, and they are shared by every view.
 */
#include "Classes/UI/NerraView.h"

#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/MotionSensors.h"
#include "Classes/Nerra/NotificationCenter.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/UI/AlertLayer.h"

#include <SDL2/SDL.h>

#include <map>
#include <memory>

namespace Nerra
{
    const char* const kNerraViewWillRotate = "kNerraViewWillRotate";
    const char* const kNerraViewDidRotate = "kNerraViewDidRotate";

    namespace
    {
        // Values outside 1 to 4 fall back to 1, so 0 or 7 reaches the shell as 1.
        int EngineOrientation(int orientation) { return orientation >= 1 && orientation <= 4 ? orientation : 1; }

        // Collects the settings a main surface should have now. recreateGLESSurfaceIfNeeded
        // compares against them and recreateGLESSurface builds from them, so both must take them
        // from here or the check would disagree with what was built.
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
            // Two sizes are kept apart: the render size comes from the shell, while the system
            // size is the view's points times its scale, cut to whole pixels.
            systemW = static_cast<int>(surfaceSize.width * scale);
            systemH = static_cast<int>(surfaceSize.height * scale);
        }
    }

    NerraView::NerraView(const CGRect& frame, float scale) : GLView(frame)
    {
        multipleTouchEnabled = true;
        exclusiveTouch = true;
        // The scale has to be set before onUpdateSurfaceSize below, which multiplies the size by
        // contentScaleFactor().
        setContentScaleFactor(scale);
        isAccessibilityElement = true;
        onUpdateSurfaceSize(frame.size());
    }

    NerraView* NerraView::initFromMainScreen()
    {
        UIScreen* screen = UIScreen::mainScreen();
        // Without a screen the view still exists, with an empty frame and a scale of 1. Either way
        // the caller receives a pointer made with new.
        return screen ? new NerraView(screen->bounds(), screen->scale()) : new NerraView(CGRect(), 1.0f);
    }

    void NerraView::onUpdateSurfaceSize(CGSize size)
    {
        // Kept in points; the shell is told pixels. A width of 187.5 points at scale 3 gives
        // 562.5, which is cut to 562.
        _surfaceSize = size;
        const unsigned w = static_cast<unsigned>(size.width * contentScaleFactor());
        const unsigned h = static_cast<unsigned>(size.height * contentScaleFactor());
        ShellSetSystemSurfaceSize(static_cast<int>(w), static_cast<int>(h), EngineOrientation(contentOrientation()));
    }

    void NerraView::layoutSubviews()
    {
        // The comparison must come before onUpdateSurfaceSize, which overwrites _surfaceSize with
        // the new bounds; in the other order a change would never be noticed. The flag is only
        // raised here, never lowered, so an earlier request survives a layout with an unchanged
        // size.
        const CGRect b = bounds();
        if (_surfaceSize.width != b.width || _surfaceSize.height != b.height)
            _recreateView = true;
        onUpdateSurfaceSize(b.size());
        GLView::layoutSubviews();
    }

    void NerraView::willRotateTo(int orientation)
    {
        // Stored as given; onUpdateSurfaceSize brings it into range when it next reports to the
        // shell.
        _curOrientation = orientation;
        SetSensorContentOrientation(orientation);
        // The orientation number itself travels in the pointer argument. A receiver converts it
        // back to an integer and must not dereference it.
        RenderDelegateNotifyWithArg(kSelOnOrientationChange,
                                    reinterpret_cast<const void*>(static_cast<intptr_t>(orientation)));
        NotificationCenter::defaultCenter().post(kNerraViewWillRotate, this);
    }

    void NerraView::didRotate()
    {
        // Relies on a layout having run since the bounds changed, since that is what sets the
        // flag. After the rebuild one player loop runs, before observers hear that the rotation is
        // over.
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
        // With no main display there is nothing to compare, and _recreateView stays as it is.
        if (main == nullptr)
            return;
        RenderingSurfaceParams wanted;
        int systemW = 0, systemH = 0;
        WantedSurface(_surfaceSize, contentScaleFactor(), wanted, systemW, systemH);
        const NerraRenderingSurface& s = main->surface;
        // Any single difference forces a rebuild, and so does a pending _recreateView even when
        // all the values match. The sample count is left out where multisampling is not supported,
        // because a requested count could otherwise differ from the surface's on each call.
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
        // Rebuilds without comparing anything; callers decide whether it is needed. The delegate
        // is notified on both sides of the rebuild.
        ShellFlags& flags = GetShellFlags();
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        if (flags.gfxInited && main)
        {
            RenderingSurfaceParams params;
            int systemW = 0, systemH = 0;
            WantedSurface(_surfaceSize, contentScaleFactor(), params, systemW, systemH);
            // The delegate gets the address of the same params that recreateSurface then uses, so
            // whatever it changes there takes effect.
            RenderDelegateNotifyWithArg(kSelOnBeforeMainDisplaySurfaceRecreate, &params);
            main->recreateSurface(params);
            // The back buffer and screen size are updated from the rebuilt surface before the
            // second notification, so its receivers already find the new state. The size is read
            // back from the surface, not from params.
            SetMainBackBuffer(&main->surface);
            ShellSetScreenSizeFromSurface(static_cast<int>(main->surface.targetW),
                                          static_cast<int>(main->surface.targetH));
            RenderDelegateNotify(kSelOnAfterMainDisplaySurfaceRecreate);
            if (flags.started)
            {
                // Once the player has started, a frame is run into the new surface with
                // skipPresent raised. The flag stays up until ShellFinishRendering returns and
                // must be lowered again, or later frames would run with it too.
                flags.skipPresent = true;
                ShellPlayerLoop();
                ShellFinishRendering();
                flags.skipPresent = false;
            }
        }
        // Cleared on both paths, also when graphics are not up and nothing was rebuilt.
        _recreateView = false;
    }
}

namespace Nerra
{
    namespace
    {
        void Forward(NerraView* view, const std::vector<const OSTouch*>& touches, const std::vector<const OSTouch*>& all)
        {
            ShellProcessTouchEvents(view, touches.data(), touches.size(), all.data(), all.size());
        }

        // The touches of the window now down: the mouse's under id -1, fingers under their SDL ids.
        std::map<int64_t, std::unique_ptr<UITouch>>& ActiveTouches()
        {
            static std::map<int64_t, std::unique_ptr<UITouch>> touches;
            return touches;
        }
        const int64_t kMouseTouch = -1;

        // Touches that began on one of the window's service views (the movie's touch catcher, a button),
        // by id: they go to that view, not to the game.
        std::map<int64_t, Kit::UIView*>& CapturedTouches()
        {
            static std::map<int64_t, Kit::UIView*> touches;
            return touches;
        }

        // Answers true when a service view holds the touch, which stops SendTouch from passing it
        // to the game. Ownership is decided once, when the touch begins: later phases look only at
        // the captured id, so a finger that slides off a button still belongs to it.
        bool SendToServiceView(NerraView* view, int64_t id, int phase, Vector2f location)
        {
            UIWindow* window = view->window();
            if (window == nullptr)
                return false;
            Kit::UIView& services = window->serviceViews();
            std::map<int64_t, Kit::UIView*>& captured = CapturedTouches();
            if (phase == kTouchBegan)
            {
                // Hidden service views take no new touches. A touch captured before they were
                // hidden stays captured until it ends.
                Kit::UIView* target = services.hidden ? nullptr : services.touchTarget({location.x, location.y});
                if (target == nullptr)
                    return false;
                captured[id] = target;
                return true;
            }
            auto found = captured.find(id);
            if (found == captured.end())
                return false;
            Kit::UIView* target = found->second;
            if (phase == kTouchEnded || phase == kTouchCanceled)
            {
                // The id is released on end and on cancel alike, but only a real end reaches the
                // view. The target is looked up among the services' descendants before it is used,
                // because the map holds a plain pointer that does not keep the view alive.
                captured.erase(found);
                // The view may have gone while the finger was down.
                if (phase == kTouchEnded && services.hasDescendant(target))
                    target->touchesEnded();
            }
            return true;
        }

        // The single path for one touch change. The order of the checks is the priority: alerts,
        // service views, game.
        void SendTouch(NerraView* view, int64_t id, int phase, Vector2f location, double timestamp, int taps)
        {
            // The last argument tells the alert layer whether the game already holds this id, so
            // it can tell a running touch from a new one.
            std::map<int64_t, std::unique_ptr<UITouch>>& active = ActiveTouches();
            // An alert shows over everything: it takes new touches while it is up.
            if (SendTouchToAlerts(id, phase, location.x, location.y, view->bounds().size(), active.count(id) != 0))
                return;
            if (SendToServiceView(view, id, phase, location))
                return;
            auto found = active.find(id);
            if (found == active.end())
            {
                // A move or an end whose beginning the game never received is dropped here, for
                // example when that beginning went to an alert.
                if (phase != kTouchBegan)
                    return;
                // One UITouch serves an id from begin to end, so its address stays the same for
                // the game throughout the touch. A second begin for an id still held reuses the
                // object.
                found = active.emplace(id, std::make_unique<UITouch>(view)).first;
            }
            UITouch* touch = found->second.get();
            touch->update(phase, location, timestamp, taps);
            // Built after the update and before the erase, so the full list still contains a touch
            // that is just ending. With two fingers down and one lifting, changed has one entry
            // and all has two.
            std::vector<const OSTouch*> all;
            for (const auto& entry : active)
                all.push_back(entry.second.get());
            const std::vector<const OSTouch*> changed = { touch };
            if (phase == kTouchBegan)
                view->touchesBegan(changed, all);
            else if (phase == kTouchMoved)
                view->touchesMoved(changed, all);
            else
                view->touchesEnded(changed, all);
            // The OS object lives until its end was processed.
            if (phase == kTouchEnded || phase == kTouchCanceled)
                active.erase(found);
        }
    }

    void NerraView::touchesBegan(const std::vector<const OSTouch*>& touches, const std::vector<const OSTouch*>& all)
    {
        // The touches are passed as raw pointers and array sizes that are valid only during this
        // call, since SendTouch builds both lists locally.
        Forward(this, touches, all);
    }

    void NerraView::touchesMoved(const std::vector<const OSTouch*>& touches, const std::vector<const OSTouch*>& all)
    {
        Forward(this, touches, all);
    }

    void NerraView::touchesEnded(const std::vector<const OSTouch*>& touches, const std::vector<const OSTouch*>& all)
    {
        Forward(this, touches, all);
    }

    void NerraView::touchesCancelled(const std::vector<const OSTouch*>& touches,
        const std::vector<const OSTouch*>& all)
    {
        Forward(this, touches, all);
    }

    void SendViewTouch(NerraView* view, int64_t id, int phase, Vector2f location, double timestamp, int taps)
    {
        if (view != nullptr)
            SendTouch(view, id, phase, location, timestamp, taps);
    }

    bool DispatchSDLTouchEvent(const void* sdlEvent, NerraView* view)
    {
        // Answering true means the event was handled as a mouse or finger event, even if no touch
        // came of it; false leaves it to the caller.
        const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
        if (view == nullptr)
            return false;
        const CGRect bounds = view->bounds();
        switch (event.type)
        {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        {
            // Touch screens report their fingers separately.
            if (event.button.which == SDL_TOUCH_MOUSEID)
                return false;
            // Button and motion events have the which field at the same place in SDL's event
            // union, so the check above holds for both. The window id is read from the member that
            // matches the type.
            SDL_Window* window = SDL_GetWindowFromID(event.type == SDL_MOUSEMOTION ? event.motion.windowID
                                                                                    : event.button.windowID);
            int w = 0, h = 0;
            if (window)
                SDL_GetWindowSize(window, &w, &h);
            // SDL gives mouse positions in window units, the view expects points. In a window 800
            // wide with bounds 400 wide, sx is 0.5 and x = 200 becomes 100. A missing window or
            // zero size leaves the position unscaled.
            const float sx = w > 0 ? bounds.width / float(w) : 1.0f;
            const float sy = h > 0 ? bounds.height / float(h) : 1.0f;
            if (event.type == SDL_MOUSEMOTION)
            {
                // Motion without the left button is hovering: consumed, but not a touch.
                if ((event.motion.state & SDL_BUTTON_LMASK) == 0)
                    return true;
                // SDL counts milliseconds, touches carry seconds: 1500 becomes 1.5.
                SendTouch(view, kMouseTouch, kTouchMoved, Vector2f(float(event.motion.x) * sx, float(event.motion.y) * sy),
                    event.motion.timestamp / 1000.0, 1);
                return true;
            }
            if (event.button.button != SDL_BUTTON_LEFT)
                return true;
            const int phase = event.type == SDL_MOUSEBUTTONDOWN ? kTouchBegan : kTouchEnded;
            SendTouch(view, kMouseTouch, phase, Vector2f(float(event.button.x) * sx, float(event.button.y) * sy),
                event.button.timestamp / 1000.0, event.button.clicks);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        {
            const int phase = event.type == SDL_FINGERDOWN ? kTouchBegan
                                                           : event.type == SDL_FINGERUP ? kTouchEnded : kTouchMoved;
            // Finger positions arrive normalized from 0 to 1, so they are multiplied by the bounds
            // and need no window size: 0.25 in a view 400 wide is 100.
            SendTouch(view, int64_t(event.tfinger.fingerId), phase,
                Vector2f(event.tfinger.x * bounds.width, event.tfinger.y * bounds.height),
                event.tfinger.timestamp / 1000.0, 1);
            return true;
        }
        default:
            return false;
        }
    }
}
