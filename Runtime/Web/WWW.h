#pragma once
// A web request: one GET or POST of one URL, started at creation, observed by polling and shared by
// reference counting. The only implementation runs over the platform's URL connection (iPhoneWWW).

#include "Runtime/Platform/WebRequests.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class Object;

namespace Nerra
{
    class WebArchiveLoader;

    extern const char* const kWWWVersionHeader;   // "X-Nerra-Version"
    extern const char* const kNerraVersion;       // "4.5.5z1"

    class WWW
    {
    public:
        WWW(const WWW&) = delete;
        WWW& operator=(const WWW&) = delete;

        // A new request of the platform's (CreatePlatformWWW) with one reference, owned by the caller; the
        // transfer starts at once.
        // postLength -1 (or 0) with no data makes a GET.
        static WWW* Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                           bool cached, int cacheVersion, uint32_t crc);

        virtual const uint8_t* GetData() = 0;
        virtual const uint8_t* GetPartialData() = 0;
        virtual size_t GetSize() = 0;
        virtual size_t GetPartialSize() = 0;
        virtual double GetETA() = 0;
        virtual void LockPartialData() = 0;
        virtual void UnlockPartialData() = 0;
        virtual void Cancel() = 0;
        virtual float GetProgress() = 0;
        virtual float GetUploadProgress() = 0;
        // Null when there is no error.
        virtual const char* GetError();
        virtual void SetError(const std::string& error);
        virtual const char* GetUrl() = 0;
        virtual std::string GetResponseHeaders();
        virtual bool IsDone() = 0;
        virtual void BlockUntilWebArchiveLoaded() = 0;
        virtual bool IsContentReadable() { return true; }
        virtual int GetType() = 0;
        virtual WebArchiveLoader* GetWebArchiveLoader() { return webArchiveLoader; }
        virtual bool IsCached();
        virtual void SetThreadPriority(int priority);
        virtual ~WWW();
        virtual bool IsDownloadFinished() = 0;

        void Retain();
        // Deletes the request when the last reference goes.
        void Release();
        // Release from any thread: off the main thread the last reference is handed to the main run loop,
        // so that the deletion (which closes the connection) never runs beside the connection pump.
        void ReleaseFromAnyThread();
        int GetReferenceCount() const { return referenceCount.load(); }

        // With a web archive the loader's completion, else the download's.
        bool IsDoneLoading();

        typedef void CoroutineContinuation(Object* behaviour, void* userData);
        typedef void CoroutineCleanup(void* userData);
        // Runs continuation once, in the first delayed-call pass after IsDoneLoading becomes true.
        void CallWhenDone(CoroutineContinuation* continuation, Object* behaviour, void* userData,
                          CoroutineCleanup* cleanup);
        // The repeating delayed call of CallWhenDone, by which a behaviour cancels its waits.
        static CoroutineContinuation* GetCallWhenDoneCheck();

        // Hands the downloaded bytes to the web-archive loader once they are recognised as an archive.
        void FeedWebArchive(bool final);

        uint32_t GetCRC() const { return crc; }
        int GetCacheVersion() const { return cacheVersion; }
        int GetThreadPriority() const { return threadPriority; }

    protected:
        WWW(bool cached, int cacheVersion, uint32_t crc);

        WebArchiveLoader* webArchiveLoader = nullptr;
        bool webArchiveHeaderChecked = false;
        int webArchiveBytesFed = 0;

    public:
        void* streamingAudioClip = nullptr;   // set and cleared by the audio code; never read here

    protected:
        std::string errorText;
        bool cached;
        int cacheVersion;
        uint32_t crc;
        int threadPriority = 2;
        std::string responseHeaders;
        std::atomic<int> referenceCount{1};
    };

    // Seconds left at the rate so far; the elapsed time counts as at least 0.1 s.
    double EstimateSecondsRemaining(size_t bytesReceived, size_t bytesExpected, double startTime);
    double EstimateSecondsRemaining(size_t bytesReceived, size_t bytesExpected, double startTime, double now);
}
