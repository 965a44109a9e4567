#include "Classes/Services/FullScreenMovie.h"

#include "Classes/Nerra/ShellGlue.h"
#include "Classes/RunLoop.h"
#include "Classes/UI/Keyboard.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace Nerra
{
    namespace
    {
        bool g_IsPlaying = false;
        MoviePlayerContext* g_CurrentContext = nullptr;
        // The context of the last request: kept until its movie has finished or the next request replaces it.
        std::unique_ptr<MoviePlayerContext> g_LastContext;
        // Counts the requests, so that a release deferred for one context never takes a later one.
        unsigned g_ContextGeneration = 0;

        const int kControlStyle[4] = {2, 1, 0, 0};
        const bool kCancelOnTouch[4] = {false, false, true, false};
    }

    void NerraVideoViewController::viewDidDisappear() { ShellPause(false); }

    void CancelMovieView::touchesEnded()
    {
        MoviePlayerContext* context = moviePlayerContext;
        removeFromSuperview();
        if (context)
            context->stop();
    }

    bool MoviePlayerContext::isPlaying() { return g_IsPlaying; }
    MoviePlayerContext* MoviePlayerContext::currentPlayingContext() { return g_CurrentContext; }

    void MoviePlayerContext::initAndPlay(const std::string& address, bool fileURL, ColorRGBAf color, int controlMode,
                                         int scaling, bool cancel)
    {
        g_IsPlaying = true;
        g_CurrentContext = this;
        SetPlayerPause(2);
        url = address;
        isFileURL = fileURL;
        movieControlMode = controlMode;
        backgroundColor = color;
        scalingMode = scaling;
        cancelOnTouch = cancel;
        NSRunLoop::currentRunLoop().performAfterDelay([this, address, fileURL] { actuallyStartTheMovie(address, fileURL); });
    }

    void MoviePlayerContext::actuallyStartTheMovie(const std::string& url, bool)
    {
        if (g_CurrentContext != this)
            return;   // stopped before it started
        if (!Kit::GetMediaPlayerSettings().controllersCanBeCreated)
        {
            // No controller means no view that disappears later: end here so the player runs again.
            finish();
            ShellPause(false);
            return;
        }
        NerraVideoViewController::Initialize();
        movieController = std::make_unique<NerraVideoViewController>(url);
        moviePlayer = movieController->moviePlayer();
        Kit::GetMediaPlayerSettings().lastPlayer = moviePlayer;
        Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
        if (moviePlayer)
        {
            moviePlayer->backgroundColor[0] = backgroundColor.r;
            moviePlayer->backgroundColor[1] = backgroundColor.g;
            moviePlayer->backgroundColor[2] = backgroundColor.b;
            moviePlayer->backgroundColor[3] = backgroundColor.a;
            moviePlayer->controlStyle = movieControlMode;
            moviePlayer->scalingMode = scalingMode;
            moviePlayer->onPlaybackDidFinish = [this] { moviePlayBackDidFinish(); };
            moviePlayer->onDidExitFullscreen = [this] { moviePlayBackDidFinish(); };
            moviePlayer->onAudioRouteChange = [this] { audioRouteChanged(); };
            Kit::presentMoviePlayerViewControllerAnimated(app.rootViewController(), movieController.get());
        }
        // A movie that ended while it was being presented needs no touch catcher.
        if (cancelOnTouch && g_CurrentContext == this)
        {
            auxView = std::make_unique<CancelMovieView>();
            auxView->size = app.keyWindow().size;
            auxView->center = {auxView->size.width * 0.5f, auxView->size.height * 0.5f};
            auxView->clearBackground = true;
            auxView->moviePlayerContext = this;
            app.keyWindow().addSubview(auxView.get());
        }
    }

    void MoviePlayerContext::moviePlayBackDidFinish()
    {
        finish();
        Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
        app.statusBarHidden = app.infoStatusBarHidden;
    }

    void MoviePlayerContext::audioRouteChanged()
    {
        if (moviePlayer)
            moviePlayer->play();
    }

    void MoviePlayerContext::finish()
    {
        if (g_CurrentContext == this)
            g_CurrentContext = nullptr;
        if (auxView)
        {
            auxView->removeFromSuperview();
            auxView.reset();
        }
        if (moviePlayer)
        {
            moviePlayer->pause();
            moviePlayer->stop();
            moviePlayer->onPlaybackDidFinish = nullptr;
            moviePlayer->onDidExitFullscreen = nullptr;
            moviePlayer->onAudioRouteChange = nullptr;
        }
        if (movieController)
        {
            moviePlayer = nullptr;
            Kit::dismissMoviePlayerViewControllerAnimated(Kit::UIApplication::sharedApplication().rootViewController());
            // The controller is released on the next turn: this may be running inside its player's callback.
            NSRunLoop::currentRunLoop().performAfterDelay(
                [controller = std::shared_ptr<NerraVideoViewController>(movieController.release())] {});
        }
        g_IsPlaying = false;
        // A finished movie's context goes on the next turn, once the callback that finished it has returned.
        if (g_LastContext.get() == this)
            NSRunLoop::currentRunLoop().performAfterDelay([generation = g_ContextGeneration] {
                if (generation == g_ContextGeneration && !g_IsPlaying)
                    g_LastContext.reset();
            });
    }

    MoviePlayerContext::~MoviePlayerContext()
    {
        if (movieController)
            finish();
        if (g_CurrentContext == this)
            g_CurrentContext = nullptr;
    }

    std::string MovieAddressForPath(const std::string& path, bool& isURL)
    {
        isURL = path.find("://") != std::string::npos;
        if (isURL)
            return path;
        const std::string relative = path[0] == '/' ? path : "Data/Raw/" + path;
        return "file://" + AppendPathName(GetApplicationBundlePath(), relative);
    }

    bool PlayFullScreenMovie(const std::string& path, ColorRGBA32 color, int controlMode, int scalingMode)
    {
        if (MoviePlayerContext::isPlaying() || path.empty())
            return true;
        if (controlMode < 0 || controlMode > 3 || scalingMode < 0 || scalingMode > 3)
            return false;
        bool isURL = false;
        const std::string address = MovieAddressForPath(path, isURL);
        const ColorRGBAf colour{color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f};
        if (KeyboardIsActive())
            KeyboardHide();
        ++g_ContextGeneration;
        g_LastContext = std::make_unique<MoviePlayerContext>();
        g_LastContext->initAndPlay(address, !isURL, colour, kControlStyle[controlMode], scalingMode,
                                   kCancelOnTouch[controlMode]);
        return true;
    }

    void StopCurrentMovie()
    {
        if (MoviePlayerContext* context = MoviePlayerContext::currentPlayingContext())
            context->stop();
    }
}
