#pragma once
// Full-screen movies over the game: the player is paused while one plays.

#include "Kits/MediaPlayer/MediaPlayer.h"
#include "Kits/UIKit/UIKit.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Nerra
{
    struct ColorRGBAf
    {
        float r, g, b, a;
    };
    struct ColorRGBA32
    {
        unsigned char r, g, b, a;
    };

    // The shell's movie view controller: the player resumes when its view disappears.
    class NerraVideoViewController : public Kit::MPMoviePlayerViewController
    {
    public:
        using Kit::MPMoviePlayerViewController::MPMoviePlayerViewController;
        static void Initialize() {}
        void viewDidDisappear() override;
    };

    class MoviePlayerContext;

    // Catches a touch anywhere and ends the movie.
    class CancelMovieView : public Kit::UIView
    {
    public:
        MoviePlayerContext* moviePlayerContext = nullptr;
        bool handlesTouches() const override { return true; }
        void touchesEnded() override;
    };

    class MoviePlayerContext
    {
    public:
        static bool isPlaying();
        static MoviePlayerContext* currentPlayingContext();

        void initAndPlay(const std::string& url, bool isFileURL, ColorRGBAf backgroundColor, int movieControlMode,
                         int scalingMode, bool cancelOnTouch);
        void actuallyStartTheMovie(const std::string& url, bool isFileURL);
        void moviePlayBackDidFinish();
        void audioRouteChanged();
        void moviePreloadDidFinish() {}
        void stop() { finish(); }
        void finish();
        ~MoviePlayerContext();

        Kit::MPMoviePlayerController* moviePlayer = nullptr;
        std::unique_ptr<NerraVideoViewController> movieController;
        std::unique_ptr<CancelMovieView> auxView;
        std::string url;           // the address the movie plays from
        bool isFileURL = false;    // a file of the bundle rather than a URL
        int movieControlMode = 0;
        ColorRGBAf backgroundColor{0, 0, 0, 1};
        int scalingMode = 0;
        bool cancelOnTouch = false;
    };

    // The address the movie plays from: a URL as it is, or a file in the bundle ("Data/Raw/" before a path
    // that does not begin with "/"). isURL tells which.
    std::string MovieAddressForPath(const std::string& path, bool& isURL);

    // Where a movie of movieW x movieH goes in a view of viewW x viewH in the scaling mode (0 none, centred
    // at its own size; 1 aspect fit; 2 aspect fill; 3 fill): x, y, width, height in pixels, origin bottom left.
    void MovieRectForScalingMode(int scalingMode, float viewW, float viewH, float movieW, float movieH, float rect[4]);
    // Draws the playing movie's picture of now over the whole of framebuffer (width x height), on the
    // background colour; false, drawing nothing, while no movie is presented. Render thread, with the
    // framebuffer's context current.
    bool DrawFullScreenMovie(uint32_t framebuffer, int width, int height);

    // Movies' sound goes to the engine's sound output, when it has one.
    void ConnectMovieSoundToEngine();

    // Script control modes 0 to 3; others are refused (answering false).
    bool PlayFullScreenMovie(const std::string& path, ColorRGBA32 color, int controlMode, int scalingMode);
    void StopCurrentMovie();
    // Stops the movie and frees every movie's player now (the application is ending), its sound first.
    void ReleaseMovies();
}
