#include "Runtime/Web/WWW.h"

#include "Kits/Foundation/DispatchQueue.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Platform/PlayerClock.h"
#include "Runtime/Platform/WebRequests.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/WebArchive/WebArchiveLoader.h"

#include <algorithm>

#include "Runtime/Misc/DelayedCallManager.h"

namespace Nerra
{
    const char* const kWWWVersionHeader = "X-Nerra-Version";
    const char* const kNerraVersion = "4.5.5z1";

    WWW::WWW(bool cached_, int cacheVersion_, uint32_t crc_) : cached(cached_), cacheVersion(cacheVersion_), crc(crc_) {}

    WWW* WWW::Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
                     int cacheVersion, uint32_t crc)
    {
        return CreatePlatformWWW(url, postData, postLength, headers, cached, cacheVersion, crc);
    }

    WWW::~WWW()
    {
        if (webArchiveLoader)
            webArchiveLoader->Release();
    }

    const char* WWW::GetError()
    {
        if (!errorText.empty())
            return errorText.c_str();
        WebArchiveLoader* loader = GetWebArchiveLoader();
        if (loader && loader->HasFailed())
        {
            errorText = loader->GetError() + " URL: " + GetUrl();
            return errorText.c_str();
        }
        return nullptr;
    }

    void WWW::SetError(const std::string& error) { errorText = error; }

    std::string WWW::GetResponseHeaders() { return responseHeaders; }

    bool WWW::IsCached()
    {
        if (webArchiveLoader)
            return webArchiveLoader->IsCached();
        return cached;
    }

    void WWW::SetThreadPriority(int priority)
    {
        threadPriority = priority;
        if (webArchiveLoader)
            webArchiveLoader->GetThread().SetPriority(priority);
    }

    void WWW::Retain() { referenceCount.fetch_add(1, std::memory_order_seq_cst); }

    void WWW::Release()
    {
        if (referenceCount.fetch_sub(1, std::memory_order_seq_cst) - 1 == 0)
            delete this;
    }

    void WWW::ReleaseFromAnyThread()
    {
        if (Thread::CurrentThreadIsMainThread())
        {
            Release();
            return;
        }
        // A reference that is not the last one goes here; the last one goes on the main thread.
        int count = referenceCount.load();
        while (count > 1)
        {
            if (referenceCount.compare_exchange_weak(count, count - 1))
                return;
        }
        Kit::DispatchQueue::Main()->async([this] { Release(); });
    }

    bool WWW::IsDoneLoading()
    {
        if (webArchiveLoader)
            return webArchiveLoader->IsDone();
        return IsDownloadFinished();
    }

    void WWW::FeedWebArchive(bool final)
    {
        if (!webArchiveHeaderChecked)
        {
            LockPartialData();
            WebArchiveHeader header;
            const uint8_t* data = GetPartialData();
            const int result = ParseWebArchiveHeader(header, data, data + GetPartialSize());
            UnlockPartialData();
            if (result == kWebArchiveInvalid)
                webArchiveHeaderChecked = true;
            else if (result == kWebArchiveParsed)
            {
                webArchiveLoader = cached ? new WebArchiveLoader(GetUrl(), cacheVersion, crc)
                                          : new WebArchiveLoader(nullptr, 0, crc);
                webArchiveLoader->GetThread().SetPriority(threadPriority);
                webArchiveLoader->Retain();
                webArchiveHeaderChecked = true;
            }
        }
        if (webArchiveLoader)
        {
            LockPartialData();
            const size_t size = GetPartialSize();
            const size_t fed = static_cast<size_t>(webArchiveBytesFed);
            webArchiveLoader->FeedData(GetPartialData() + fed, size - std::min(fed, size), final);
            webArchiveBytesFed = static_cast<int>(size);
            UnlockPartialData();
        }
    }

    double EstimateSecondsRemaining(size_t bytesReceived, size_t bytesExpected, double startTime, double now)
    {
        const double elapsed = std::max(now - startTime, 0.1);
        const double rate = static_cast<double>(bytesReceived) / elapsed;
        const double remaining = bytesExpected > bytesReceived ? static_cast<double>(bytesExpected - bytesReceived) : 0.0;
        return remaining / rate;
    }

    double EstimateSecondsRemaining(size_t bytesReceived, size_t bytesExpected, double startTime)
    {
        return EstimateSecondsRemaining(bytesReceived, bytesExpected, startTime, Nerra::GetPlayerClockSeconds());
    }

    namespace
    {
        struct WWWWait
        {
            WWW* request;
            WWW::CoroutineContinuation* continuation;
            void* userData;
            WWW::CoroutineCleanup* cleanup;
        };

        bool IsSameWait(void* callUserData, void* cancelUserData) { return callUserData == cancelUserData; }

        void CleanupWait(void* userData)
        {
            WWWWait* wait = static_cast<WWWWait*>(userData);
            if (wait->request)
                wait->request->Release();
            if (wait->cleanup)
                wait->cleanup(wait->userData);
            delete wait;
        }

        void CheckWait(Object* object, void* userData)
        {
            WWWWait* wait = static_cast<WWWWait*>(userData);
            if (wait->request && !wait->request->IsDoneLoading())
                return;
            wait->continuation(object, wait->userData);
            GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(object), &CheckWait, &IsSameWait, wait);
        }
    }

    WWW::CoroutineContinuation* WWW::GetCallWhenDoneCheck()
    {
        return &CheckWait;
    }

    void WWW::CallWhenDone(CoroutineContinuation* continuation, Object* behaviour, void* userData,
                           CoroutineCleanup* cleanup)
    {
        WWWWait* wait = new WWWWait{this, continuation, userData, cleanup};
        Retain();
        GetDelayedCallManager().CallDelayed(&CheckWait, PPtr<Object>(behaviour), 0.0f, wait, -1.0f, &CleanupWait,
                                            DelayedCallManager::kRunDynamicFrameRate |
                                                DelayedCallManager::kWaitForNextFrame);
    }
}
