#pragma once
// The kit's user-file callbacks over a running download: the kit opens the download request (passed as the
// file name), reads what has arrived so far and seeks within it. They run on the kit's stream thread (a
// streamed download) or on the thread that makes the sound (a download decoded whole), each inside the
// request's partial-data lock.

#include <cstdint>

#include "Kits/SoundKit/SoundKit.h"

namespace Nerra
{
    class WWW;
}

// What one opened download sound has read.
struct DownloadReadState
{
    Nerra::WWW* stream;
    uint32_t position;
    uint32_t estimatedSize;
};

// The size a download will have: the bytes received divided by the progress, saturating at 2^32 - 1; false
// while nothing was received or the progress is not above 0 (the size cannot be told yet).
bool EstimateDownloadSize(size_t received, float progress, uint32_t& size);

// Invalid parameter (37) without a request; not ready (54) until it has bytes and a progress.
FMOD::Result DownloadOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
FMOD::Result DownloadClose(void* handle, void* userData);
// Not ready (54) while the read position is beyond the bytes received; end of file (22) when fewer bytes than
// asked were there.
FMOD::Result DownloadRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData);
// Could not seek (20) beyond the bytes received or the estimated size.
FMOD::Result DownloadSeek(void* handle, unsigned int position, void* userData);
