/*
 * Plays one movie at a time over the paused game and draws its current picture into a framebuffer.
 * PlayFullScreenMovie checks the request, replaces g_LastContext and starts it; the context
 * presents a player controller on a later run loop turn, and finish() takes everything down again,
 * whether the movie ended, was touched away or was stopped. DrawFullScreenMovie finds the player
 * through g_CurrentContext. Because finish() may run inside callbacks of the objects it ends,
 * controllers and contexts are parked and freed a turn later.
 */
#include "Classes/Services/FullScreenMovie.h"

#include "Classes/Nerra/CMVideoSampling.h"
#include "Classes/Nerra/GlesHelper.h"
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/RunLoop.h"
#include "Classes/UI/Keyboard.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace Nerra
{
    namespace
    {
        // True from the request until finish(), so it also covers the time before the player
        // exists; another request in that time is dropped.
        bool g_IsPlaying = false;
        // Not owned. It is set when a movie is requested and cleared by finish(), so a context can
        // tell from it whether it is still wanted.
        MoviePlayerContext* g_CurrentContext = nullptr;
        // The context of the last request: kept until its movie has finished or the next request replaces it.
        std::unique_ptr<MoviePlayerContext> g_LastContext;
        // Counts the requests, so that a release deferred for one context never takes a later one.
        unsigned g_ContextGeneration = 0;
        // Controllers of finished movies, released on the next turn.
        std::vector<std::unique_ptr<NerraVideoViewController>> g_Retired;

        // Indexed by the script control mode: mode 0 gives player style 2, mode 1 gives 1, and
        // modes 2 and 3 both give 0.
        const int kControlStyle[4] = {2, 1, 0, 0};

        // The movie's drawing: a textured quad of its own program, made in the context that draws.
        struct MovieDrawing
        {
            // The GL context in which the program and textures below were made; their names mean
            // nothing in another one.
            void* context = nullptr;
            CMVideoSampling sampling{};
            GLuint program = 0;
            GLint position = -1, uv = -1, picture = -1;
            bool es3 = false;   // client arrays need the default vertex array there
            // Together with uploadedTime this identifies the picture uploaded last. It is only
            // compared, never dereferenced, so it may outlive the player.
            const Kit::MPMoviePlayerController* uploadedBy = nullptr;
            Kit::CMTime uploadedTime;
        };
        MovieDrawing g_Drawing;

        GLuint CompileMovieProgram()
        {
            const GLuint program = LinkScreenQuadProgram(
                "precision mediump float;\nvarying vec2 v_uv;\nuniform sampler2D u_picture;\n"
                "void main() { gl_FragColor = texture2D(u_picture, v_uv); }\n");
            CheckGLError(__FILE__, __LINE__);
            return program;
        }
        // Modes 2 and 3 share a control style and differ here: only mode 2 gets the view that ends
        // the movie on a touch.
        const bool kCancelOnTouch[4] = {false, false, true, false};
    }

    // Resuming is tied to the view going away: finish() only dismisses the controller, and the
    // pause made in initAndPlay is lifted here.
    void NerraVideoViewController::viewDidDisappear() { ShellPause(false); }

    void CancelMovieView::touchesEnded()
    {
        // stop() reaches finish(), which resets auxView and so destroys this view. The context is
        // read beforehand, and no member may be used after the call.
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
        // The playing flag, the current context and the pause take effect at once, while the
        // controller is made on a later turn. Until then moviePlayer is null and
        // DrawFullScreenMovie draws nothing.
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
        ConnectMovieSoundToEngine();
        movieController = std::make_unique<NerraVideoViewController>(url);
        // Borrowed from the controller, so it must be nulled before movieController is given away,
        // as finish() does.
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
            // The end of playback and leaving full screen share one handler. finish() clears these
            // callbacks, so whichever of the two comes second finds none. They are set before
            // presenting, because a movie can already end during that call.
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
            // The view spans the whole window: in one of 320 x 480 its centre is at 160, 240.
            auxView->center = {auxView->size.width * 0.5f, auxView->size.height * 0.5f};
            auxView->clearBackground = true;
            auxView->moviePlayerContext = this;
            app.keyWindow().addSubview(auxView.get());
        }
    }

    void MoviePlayerContext::moviePlayBackDidFinish()
    {
        // The error has to be read before finish(), which lets go of the player.
        if (moviePlayer && !moviePlayer->playbackError().empty())
            PrintConsole("[%s]Error: %s\n", "moviePlayBackDidFinish", moviePlayer->playbackError().c_str());
        finish();
        Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
        app.statusBarHidden = app.infoStatusBarHidden;
    }

    // On iOS, playback can pause when the output route goes away, for example with unplugged
    // headphones; playing again lets the movie carry on.
    void MoviePlayerContext::audioRouteChanged()
    {
        if (moviePlayer)
            moviePlayer->play();
    }

    // Each part checks what exists, so this works for a movie that never got its controller and
    // also when it is called again. The destructor relies on it for a context that still holds a
    // controller.
    void MoviePlayerContext::finish()
    {
        // A later player may be allocated at the same address; without this its first picture
        // could pass for one already uploaded.
        g_Drawing.uploadedBy = nullptr;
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
            // The controller, and the player with it, stays in g_Retired for a turn. Without its
            // callbacks the player can no longer reach this context, which may be gone by then.
            moviePlayer->onPlaybackDidFinish = nullptr;
            moviePlayer->onDidExitFullscreen = nullptr;
            moviePlayer->onAudioRouteChange = nullptr;
        }
        if (movieController)
        {
            moviePlayer = nullptr;
            Kit::dismissMoviePlayerViewControllerAnimated(Kit::UIApplication::sharedApplication().rootViewController());
            // The controller is released on the next turn: this may be running inside its player's callback.
            g_Retired.push_back(std::move(movieController));
            NSRunLoop::currentRunLoop().performAfterDelay([] { g_Retired.clear(); });
        }
        g_IsPlaying = false;
        // A finished movie's context goes on the next turn, once the callback that finished it has returned.
        if (g_LastContext.get() == this)
            NSRunLoop::currentRunLoop().performAfterDelay([generation = g_ContextGeneration] {
                // Suppose movie 1 ends at generation 1 and movie 2 is requested before this turn
                // comes. The counter is then 2, the numbers differ, and the context of movie 2 is
                // kept.
                if (generation == g_ContextGeneration && !g_IsPlaying)
                    g_LastContext.reset();
            });
    }

    MoviePlayerContext::~MoviePlayerContext()
    {
        // A context whose movie has finished has no controller left, so only one destroyed in the
        // middle of a movie is taken down here.
        if (movieController)
            finish();
        if (g_CurrentContext == this)
            g_CurrentContext = nullptr;
    }

    void ConnectMovieSoundToEngine()
    {
        // Without an audio manager or a sound system the movie output is left as it was.
        if (AudioManager* audio = GetAudioManagerPtr(); audio && audio->GetSystem())
            Kit::SetMovieAudioOutput(audio->GetSystem());
    }

    void MovieRectForScalingMode(int scalingMode, float viewW, float viewH, float movieW, float movieH, float rect[4])
    {
        // Mode 3, and a movie whose size is not known yet, keep the whole view. The size check
        // also keeps the ratios below from dividing by zero.
        float w = viewW, h = viewH;
        if (movieW > 0 && movieH > 0)
        {
            // A 640 x 480 movie in a 960 x 640 view has the ratios 1.5 and 1.333. Mode 1 takes the
            // smaller: 853.3 x 640 at x 53.3, with bars at the sides. Mode 2 takes the larger: 960
            // x 720 at y -40, so 40 pixels are cut off at the top and at the bottom.
            const float fit = std::min(viewW / movieW, viewH / movieH);
            const float fill = std::max(viewW / movieW, viewH / movieH);
            switch (scalingMode)
            {
            case 0: w = movieW; h = movieH; break;
            case 1: w = movieW * fit; h = movieH * fit; break;
            case 2: w = movieW * fill; h = movieH * fill; break;
            default: break;
            }
        }
        rect[0] = (viewW - w) * 0.5f;
        rect[1] = (viewH - h) * 0.5f;
        rect[2] = w;
        rect[3] = h;
    }

    bool DrawFullScreenMovie(uint32_t framebuffer, int width, int height)
    {
        MoviePlayerContext* context = MoviePlayerContext::currentPlayingContext();
        Kit::MPMoviePlayerController* player = context ? context->moviePlayer : nullptr;
        if (!player || width <= 0 || height <= 0)
            return false;
        MovieDrawing& d = g_Drawing;
        // Textures and programs belong to the context that made them: a new context starts afresh.
        if (d.context != GetCurrentEGLContext())
        {
            // The old names are dropped rather than deleted, since GL delete calls would act on
            // the context that is current now.
            d = MovieDrawing();
            d.context = GetCurrentEGLContext();
        }
        // Built once for a context. While the program is 0 each draw tries again and shows only
        // the background.
        if (!d.program)
        {
            d.program = CompileMovieProgram();
            d.position = glGetAttribLocation(d.program, "a_position");
            d.uv = glGetAttribLocation(d.program, "a_uv");
            d.picture = glGetUniformLocation(d.program, "u_picture");
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            // Compares the first 11 characters, so any 3.x version matches; a null version string
            // counts as not ES 3.
            d.es3 = version && std::strncmp(version, "OpenGL ES 3", 11) == 0;
            CMVideoSamplingInit(&d.sampling);
        }
        // The code below changes GL state without going through the engine's device, so it is
        // bracketed by this call and AfterExternalRendering.
        if (IsGfxDevice())
            GetGfxDevice().BeforeExternalRendering();
        GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
        GLESCHK(glViewport(0, 0, width, height));
        GLESCHK(glDisable(GL_DEPTH_TEST));
        GLESCHK(glDisable(GL_BLEND));
        // The scissor test and the colour mask limit glClear as well as the quad; left as the game
        // had them, parts of the old picture could remain.
        GLESCHK(glDisable(GL_SCISSOR_TEST));
        GLESCHK(glDisable(GL_CULL_FACE));
        GLESCHK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
        const float* background = player->backgroundColor;
        GLESCHK(glClearColor(background[0], background[1], background[2], background[3]));
        GLESCHK(glClear(GL_COLOR_BUFFER_BIT));
        // With no picture yet, the cleared background is the whole result, and the function still
        // returns true because the framebuffer was drawn.
        const Kit::VideoFrame* frame = player->currentFrame();
        if (frame && d.program)
        {
            // A picture is uploaded once, into the texture not shown last.
            if (player != d.uploadedBy || !(frame->presentationTime == d.uploadedTime))
            {
                CMVideoSamplingSampleFrame(&d.sampling, frame->bgra.data(), frame->width, frame->height);
                d.uploadedBy = player;
                d.uploadedTime = frame->presentationTime;
            }
            float rect[4];
            MovieRectForScalingMode(player->scalingMode, float(width), float(height), float(frame->width),
                                    float(frame->height), rect);
            // Turns pixels into clip space from -1 to 1: in a view 960 wide, the edges 53.3 and
            // 906.7 become -0.889 and 0.889.
            const float x0 = rect[0] / width * 2 - 1, y0 = rect[1] / height * 2 - 1;
            const float x1 = (rect[0] + rect[2]) / width * 2 - 1, y1 = (rect[1] + rect[3]) / height * 2 - 1;
            // The picture's first row is its top.
            const float positions[] = {x0, y0, x1, y0, x0, y1, x1, y1};
            // GL places the first uploaded row at v = 0, so the two bottom corners take v = 1 and
            // the two top corners v = 0.
            const float uvs[] = {0, 1, 1, 1, 0, 0, 1, 0};
            GLESCHK(glUseProgram(d.program));
            if (d.es3)
                GLESCHK(glBindVertexArray(0));
            // With a buffer bound, the array pointers given below would be read as offsets into
            // it.
            GLESCHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
            GLESCHK(glActiveTexture(GL_TEXTURE0));
            GLESCHK(glBindTexture(GL_TEXTURE_2D, CMVideoSamplingCurrentTexture(&d.sampling)));
            GLESCHK(glUniform1i(d.picture, 0));
            GLESCHK(glEnableVertexAttribArray(GLuint(d.position)));
            GLESCHK(glEnableVertexAttribArray(GLuint(d.uv)));
            GLESCHK(glVertexAttribPointer(GLuint(d.position), 2, GL_FLOAT, GL_FALSE, 0, positions));
            GLESCHK(glVertexAttribPointer(GLuint(d.uv), 2, GL_FLOAT, GL_FALSE, 0, uvs));
            GLESCHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
            // The arrays must not stay enabled: their pointers refer to locals that end with this
            // block.
            GLESCHK(glDisableVertexAttribArray(GLuint(d.position)));
            GLESCHK(glDisableVertexAttribArray(GLuint(d.uv)));
            GLESCHK(glBindTexture(GL_TEXTURE_2D, 0));
            GLESCHK(glUseProgram(0));
        }
        if (IsGfxDevice())
            GetGfxDevice().AfterExternalRendering();
        return true;
    }

    std::string MovieAddressForPath(const std::string& path, bool& isURL)
    {
        isURL = path.find("://") != std::string::npos;
        if (isURL)
            return path;
        // A path such as "intro.mp4" becomes "Data/Raw/intro.mp4", while "/Extra/intro.mp4" stays
        // as it is; both are then joined to the bundle path.
        const std::string relative = path[0] == '/' ? path : "Data/Raw/" + path;
        return "file://" + AppendPathName(GetApplicationBundlePath(), relative);
    }

    bool PlayFullScreenMovie(const std::string& path, ColorRGBA32 color, int controlMode, int scalingMode)
    {
        // A request during another movie and an empty path are dropped but answered with true;
        // false is kept for modes out of range. That check also guards the table lookups below.
        if (MoviePlayerContext::isPlaying() || path.empty())
            return true;
        if (controlMode < 0 || controlMode > 3 || scalingMode < 0 || scalingMode > 3)
            return false;
        bool isURL = false;
        const std::string address = MovieAddressForPath(path, isURL);
        const ColorRGBAf colour{color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f};
        if (KeyboardIsActive())
            KeyboardHide();
        // Raised before the old context is replaced, so that a release still queued for it no
        // longer matches and cannot take the new one.
        ++g_ContextGeneration;
        g_LastContext = std::make_unique<MoviePlayerContext>();
        g_LastContext->initAndPlay(address, !isURL, colour, kControlStyle[controlMode], scalingMode,
                                   kCancelOnTouch[controlMode]);
        return true;
    }

    void ReleaseMovies()
    {
        // Stopping comes first because it moves the controller into g_Retired, which is then
        // emptied at once instead of on the next turn. The sound output is detached when no player
        // is left to use it.
        StopCurrentMovie();
        g_Retired.clear();
        g_LastContext.reset();
        Kit::SetMovieAudioOutput(nullptr);
    }

    void StopCurrentMovie()
    {
        if (MoviePlayerContext* context = MoviePlayerContext::currentPlayingContext())
            context->stop();
    }
}
