/*
 * Encodes the movie frame by frame, writing each picture and then the slice of tone that plays
 * under it. Any writer failure ends the work with false and leaves the message in error.
 */
#include "Tools/IntroMovie/IntroMovie.h"

#include "Kits/AVFoundation/MediaDecoder.h"

#include <cmath>
#include <vector>

namespace IntroMovie
{
    bool WriteIntroMovie(const std::string& path, std::string& error)
    {
        Kit::MovieWriter writer;
        if (!writer.open(path, kWidth, kHeight, kFramesPerSecond, kAudioRate, 1, error))
            return false;
        std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4);
        // 48000 / 30 gives exactly 1600 samples, so sound and picture end together.
        const int samplesPerFrame = kAudioRate / kFramesPerSecond;
        std::vector<float> tone(samplesPerFrame);
        // Counts on across frames, so the sine continues without a jump at frame borders.
        int64_t sample = 0;
        for (int frame = 0; frame < kSeconds * kFramesPerSecond; ++frame)
        {
            // Frames 0 to 29 take colour 0, frame 30 starts colour 1.
            const uint8_t* colour = kIntroMovieColours[frame / kFramesPerSecond];
            for (size_t i = 0; i < picture.size(); i += 4)
            {
                picture[i] = colour[0];
                picture[i + 1] = colour[1];
                picture[i + 2] = colour[2];
                picture[i + 3] = 255;
            }
            if (!writer.writeVideoFrame(picture.data(), error))
                return false;
            for (float& value : tone)
                value = kToneAmplitude * float(std::sin(2.0 * M_PI * kToneHz * double(sample++) / kAudioRate));
            if (!writer.writeAudio(tone.data(), tone.size(), error))
                return false;
        }
        return writer.finish(error);
    }
}
