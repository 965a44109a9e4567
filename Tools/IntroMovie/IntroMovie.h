#pragma once
// The game's intro movie, made at build time: a flat colour for each second (kIntroMovieColours, in order)
// with a sine tone under it, written into the bundle as Data/Raw/<kIntroMovieFile>.

#include <cstdint>
#include <string>

namespace IntroMovie
{
    constexpr const char* kIntroMovieFile = "intro.mp4";
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    constexpr int kFramesPerSecond = 30;
    constexpr int kSeconds = 4;
    constexpr double kToneHz = 660.0;
    constexpr float kToneAmplitude = 0.5f;
    constexpr int kAudioRate = 48000;
    // Red, green, blue and yellow: one a second.
    constexpr uint8_t kIntroMovieColours[kSeconds][3] = {{200, 40, 40}, {40, 180, 60}, {50, 60, 200}, {220, 200, 40}};

    bool WriteIntroMovie(const std::string& path, std::string& error);
}
