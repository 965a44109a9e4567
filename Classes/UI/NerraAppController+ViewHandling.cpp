/*
 * Builds the window's views in two stages: first the game view, root view and controller are wired
 * up behind a splash screen, then the splash is taken down, the root view goes into the window and
 * the first frame runs. initNerraView and the window must come before createViewHierarchy, and
 * showGameUI needs the hierarchy that it leaves. Orientation changes run through one path that
 * finishes rendering, sets the keyboard's views aside and rotates the root view.
 */
#include "Classes/NerraAppController.h"

#include "Classes/Nerra/DisplayManager.h"
#include "Classes/Nerra/ShellAssert.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/NerraView.h"
#include "Classes/UI/SplashScreen.h"

namespace Nerra
{
    void NerraAppController::createViewHierarchy()
    {
        ShellAssert(_nerraView != nullptr, "_nerraView should be inited at this point");
        ShellAssert(_window != nullptr, "_window should be inited at this point");
        createViewHierarchyImpl();
        ShellAssert(_rootView != nullptr, "createViewHierarchyImpl must assign _rootView");
        ShellAssert(_rootController != nullptr, "createViewHierarchyImpl must assign _rootController");

        UIScreen* screen = UIScreen::mainScreen();
        _rootView->setContentScaleFactor(screen ? screen->scale() : 1.f);
        _rootView->setAutoresizingMask(kUIViewAutoresizingFlexibleWidthHeight);
        _rootController->setWantsFullScreenLayout(true);
        _rootController->setView(_rootView);
        // A root controller of another type is allowed and is simply not given the game view.
        if (auto* base = dynamic_cast<NerraViewControllerBase*>(_rootController))
            base->assignNerraView(_nerraView);

        _window->makeKeyAndVisible();
        // Stays off until the end of showGameUI, so the change from splash to game is not
        // animated.
        SetViewAnimationsEnabled(false);
        CreateSplashScreen(_window);
        const int style = GetInfoPlist().loadingActivityIndicatorStyle.value_or(-1);
        ShowActivityIndicator(SplashScreen::Instance(), style);
    }

    void NerraAppController::createViewHierarchyImpl()
    {
        // The game view itself serves as the root view here. createViewHierarchy asserts that both
        // members are set.
        _rootView = _nerraView;
        _rootController = new NerraDefaultViewController();
    }

    void NerraAppController::releaseViewHierarchy()
    {
        HideActivityIndicator();
        DestroySplashScreen();
    }

    NerraView* NerraAppController::initNerraView()
    {
        _nerraView = initNerraViewImpl();
        UIScreen* screen = UIScreen::mainScreen();
        _nerraView->setContentScaleFactor(screen ? screen->scale() : 1.f);
        _nerraView->setAutoresizingMask(kUIViewAutoresizingFlexibleWidthHeight);
        return _nerraView;
    }

    NerraView* NerraAppController::initNerraViewImpl() { return NerraView::initFromMainScreen(); }

    void NerraAppController::showGameUI()
    {
        HideActivityIndicator();
        DestroySplashScreen();
        // Rotates before the surface is recreated, so the surface is made for the view's final
        // orientation. On the first start the started flag is still false, and orientNerra skips
        // finishing a frame.
        updateOrientationFromController(_rootController);
        if (_nerraView)
            _nerraView->recreateGLESSurface();
        if (_window)
        {
            _window->addSubview(_rootView);
            _window->setRootViewController(_rootController);
            _window->bringSubviewToFront(_rootView);
        }
        ShellFlags& flags = GetShellFlags();
        flags.started = true;
        flags.inFirstFrame = true;
        // The back buffer must be set before the player loop below draws the first frame.
        if (_mainDisplay)
            SetMainBackBuffer(&_mainDisplay->surface);
        ShellPlayerLoop();
        flags.inFirstFrame = false;
        repaint();
        SetViewAnimationsEnabled(true);
    }

    void NerraAppController::updateOrientationFromController(const UIViewController* controller)
    {
        const int orientation = ConvertToEngineOrientation(controller ? controller->interfaceOrientation() : 1);
        // The number travels in the pointer value itself, so a receiver casts it back and must not
        // dereference it.
        renderDelegateNotify(kSelOnOrientationChange, reinterpret_cast<const void*>(static_cast<intptr_t>(orientation)));
        orientNerra(orientation);
    }

    void NerraAppController::orientNerra(int orientation)
    {
        if (GetShellFlags().started)
            ShellFinishRendering();
        // Paired with FinishReorientation, which lays the keyboard out again from the new bounds
        // and so must follow the rotation.
        KeyboardDelegate::StartReorientation();
        onForcedOrientation(orientation);
        m_StatusBarOrientation = orientation;
        KeyboardDelegate::FinishReorientation();
    }

    void NerraAppController::onForcedOrientation(int orientation)
    {
        if (_nerraView)
            _nerraView->willRotateTo(orientation);
        RotateViewToOrientation(_rootView, _rootController, orientation);
        // Laid out between the rotation and didRotate, so the game view is told once the new
        // layout is in place.
        if (_rootView)
            _rootView->layoutSubviews();
        if (_nerraView)
            _nerraView->didRotate();
    }
}
