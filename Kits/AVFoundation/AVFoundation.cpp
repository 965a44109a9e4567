#include "Kits/AVFoundation/AVFoundation.h"

namespace Kit
{
    MediaLibrary& GetMediaLibrary()
    {
        static MediaLibrary library;
        return library;
    }
}
