// Movie bytes as they arrive from a bundle or a server: the media kit's demuxing entry point reads the
// container's headers, then its video and sound decoders each decode a few frames of what it found.
#include "Kits/AVFoundation/MediaDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (Kit::MediaDecoder::Kind kind : {Kit::MediaDecoder::Kind::Video, Kit::MediaDecoder::Kind::Audio})
    {
        std::string error;
        std::unique_ptr<Kit::MediaDecoder> decoder = Kit::MediaDecoder::OpenMemory(data, size, error);
        if (!decoder)
            return 0;
        const Kit::MediaInfo& info = decoder->info();
        if (info.hasVideo && (info.width > Kit::kMaxMovieDimension || info.height > Kit::kMaxMovieDimension))
            __builtin_trap();
        if (!decoder->openDecoder(kind, error, 44100, 2))
            continue;
        Kit::DecodedFrame frame;
        std::vector<float> sound;
        for (int i = 0; i < 8; ++i)
        {
            if (kind == Kit::MediaDecoder::Kind::Video)
            {
                if (!decoder->decodeVideoFrame(frame))
                    break;
                if (frame.bgra.size() < size_t(frame.width) * frame.height * 4)
                    __builtin_trap();
            }
            else if (!decoder->decodeAudio(sound))
                break;
        }
        decoder->seek(0);
        decoder->decodeVideoFrame(frame);
    }
    return 0;
}
