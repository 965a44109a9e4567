/*
 * Presents a running web download to the sound kit as a file that can be opened, read and sought.
 * DownloadOpen estimates the final size and allocates the read state that DownloadRead and
 * DownloadSeek move along; DownloadClose frees it. The request itself is borrowed, never deleted
 * here, and must outlive the opened sound.
 */
#include "Runtime/Audio/AudioDownload.h"

#include <cmath>
#include <cstring>

#include "Runtime/Web/WWW.h"

namespace
{
    // The request's partial data, locked for the scope.
    class PartialData
    {
    public:
        explicit PartialData(Nerra::WWW& stream) : m_Stream(stream) { m_Stream.LockPartialData(); }
        ~PartialData() { m_Stream.UnlockPartialData(); }
        PartialData(const PartialData&) = delete;
        PartialData& operator=(const PartialData&) = delete;

        const uint8_t* Data() { return m_Stream.GetPartialData(); }
        size_t Size() { return m_Stream.GetPartialSize(); }
        float Progress() { return m_Stream.GetProgress(); }

    private:
        Nerra::WWW& m_Stream;
    };
}

// The negated comparison also refuses a NaN progress. The size is written only on success.
bool EstimateDownloadSize(size_t received, float progress, uint32_t& size)
{
    // A progress of 0 (or none) would make the estimate infinite.
    if (received == 0 || !(progress > 0.0f))
        return false;
    // 1000 bytes at a progress of 0.25 give 4000. Progress above 1 counts as 1, so the estimate
    // does not fall below the bytes received.
    const double estimate = std::floor(double(received) / double(std::min(progress, 1.0f)));
    // Compared as a double first, since casting a value that does not fit in 32 bits is undefined.
    size = estimate >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(estimate);
    return true;
}

FMOD::Result DownloadOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    // The name is not text: the pointer itself is the request, and its characters are never read.
    Nerra::WWW* stream = reinterpret_cast<Nerra::WWW*>(const_cast<char*>(name));
    if (stream == nullptr)
        return FMOD::kErrInvalidParam;
    uint32_t estimate = 0;
    {
        PartialData data(*stream);
        // Refused before the state is allocated, so a failed open leaves nothing to free.
        if (!EstimateDownloadSize(data.Size(), data.Progress(), estimate))
            return FMOD::kErrNotReady;
    }
    if (fileSize != nullptr)
        *fileSize = estimate;
    if (handle != nullptr)
        *handle = stream;
    if (userData != nullptr)
        *userData = new DownloadReadState{ stream, 0, estimate };
    return FMOD::kOk;
}

FMOD::Result DownloadClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return FMOD::kErrInvalidParam;
    delete static_cast<DownloadReadState*>(userData);
    return FMOD::kOk;
}

FMOD::Result DownloadRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData)
{
    DownloadReadState* state = static_cast<DownloadReadState*>(userData);
    if (handle == nullptr || state == nullptr)
        return FMOD::kErrInvalidParam;
    if (bytesRead != nullptr)
        *bytesRead = 0;
    PartialData data(*state->stream);
    const size_t received = data.Size();
    // Tested before the subtraction, which is unsigned and would wrap to a huge count.
    if (received < state->position)
        return FMOD::kErrNotReady;
    const size_t available = received - state->position;
    const unsigned int n = available < size ? unsigned(available) : size;
    if (n != 0 && buffer != nullptr)
        std::memcpy(buffer, data.Data() + state->position, n);
    state->position += n;
    if (bytesRead != nullptr)
        *bytesRead = n;
    // With 1000 bytes received, position 900 and size 256, n is 100, the position becomes 1000 and
    // the result is end of file, with 100 in bytesRead.
    return n < size ? FMOD::kErrEndOfFile : FMOD::kOk;
}

FMOD::Result DownloadSeek(void* handle, unsigned int position, void* userData)
{
    DownloadReadState* state = static_cast<DownloadReadState*>(userData);
    if (handle == nullptr || state == nullptr)
        return FMOD::kErrInvalidParam;
    PartialData data(*state->stream);
    // A position equal to the bytes received is accepted; a read there finds 0 bytes until more
    // arrive.
    if (position > data.Size() || position > state->estimatedSize)
        return FMOD::kErrCouldNotSeek;
    state->position = position;
    return FMOD::kOk;
}
