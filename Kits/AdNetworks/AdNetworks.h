#pragma once
// Local stand-ins for the two advertising networks' clients. Nothing leaves the process: what an ad request
// brings and what the user does with a shown ad are scripted through each client's Script(). Every delegate
// call (the questions and the notifications) runs on the network's own worker thread, as the networks'
// clients call their delegates.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Kits/Foundation/DispatchQueue.h"

namespace Kit
{
    // The worker every delegate call of one network runs on.
    class AdWorker
    {
    public:
        explicit AdWorker(const char* label);
        void async(std::function<void()> block);
        // Waits until the calls queued so far, and those they queued, have run.
        void WaitUntilIdle();

    private:
        DispatchQueueRef m_Queue;
    };

    // Network 1 (the interstitial network with locations).
    extern const char* const CBLocationHomeScreen;   // "Home Screen"

    class ChartboostDelegate
    {
    public:
        virtual ~ChartboostDelegate() = default;
        virtual bool shouldRequestInterstitial(const std::string& location) = 0;
        virtual bool shouldDisplayInterstitial(const std::string& location) = 0;
        virtual bool shouldRequestInterstitialsInFirstSession() = 0;
        // A null location: the client reported none.
        virtual void didCacheInterstitial(const char* location) = 0;
        virtual void didFailToLoadInterstitial(const char* location) = 0;
        virtual void didDismissInterstitial(const char* location) = 0;
        virtual void didCloseInterstitial(const char* location) = 0;
        virtual void didClickInterstitial(const char* location) = 0;
    };

    struct ChartboostScript
    {
        bool loadSucceeds = true;
        bool reportLocation = true;   // false: callbacks carry no location
    };

    class Chartboost
    {
    public:
        static Chartboost& Get();
        // The client starts on each call, with the last ids and delegate given (the delegate must outlive it).
        void startWithAppId(const std::string& appId, const std::string& appSignature, ChartboostDelegate* delegate);
        // Asks the request questions (the first-session one while in the first session), then caches or fails.
        void cacheInterstitial(const std::string& location);
        // Asks the display question; shows the cached interstitial when the answer is yes.
        void showInterstitial(const std::string& location);
        bool hasInterstitial(const std::string& location) const;

        // The user closes the shown interstitial (dismissed, then closed), or clicks it (clicked, then
        // dismissed); nothing when none is shown.
        void userCloses();
        void userClicks();
        // Asks the delegate's question ("request", "display", "firstSession") on the worker; answers it.
        bool ask(const std::string& question, const std::string& location);

        ChartboostScript& Script() { return m_Script; }
        AdWorker& Worker() { return m_Worker; }
        // What the client was given and asked: "start <appId>", "cache <location>", "show <location>",
        // "shouldRequestInterstitial <location> YES" and so on, in order.
        std::vector<std::string> Record() const;
        std::string AppId() const;
        std::string AppSignature() const;
        void Reset();

    private:
        Chartboost();
        void Note(const std::string& line);
        void EndShown(bool clicked);

        AdWorker m_Worker;
        ChartboostScript m_Script;
        mutable std::mutex m_Lock;
        ChartboostDelegate* m_Delegate = nullptr;
        std::string m_AppId, m_AppSignature;
        std::vector<std::string> m_Record;
        std::vector<std::string> m_Cached;   // locations with an interstitial
        std::string m_Shown;                  // the location shown; empty: none
        bool m_Showing = false;
        bool m_FirstSession = true;
    };

    // Network 2 (one interstitial object).
    enum IMInterstitialState
    {
        kIMInterstitialStateInit = 0,
        kIMInterstitialStateLoading = 1,
        kIMInterstitialStateFailed = 2,
        kIMInterstitialStateReady = 3,
        kIMInterstitialStateActive = 4,
    };

    struct IMError
    {
        int code = 0;
        std::string localizedDescription;
    };

    class IMInterstitial;
    class IMInterstitialDelegate
    {
    public:
        virtual ~IMInterstitialDelegate() = default;
        virtual void interstitialDidReceiveAd(IMInterstitial& ad) = 0;
        virtual void interstitialDidFailToReceiveAdWithError(IMInterstitial& ad, const IMError& error) = 0;
        virtual void interstitialDidFailToPresentScreenWithError(IMInterstitial& ad, const IMError& error) = 0;
        virtual void interstitialWillDismissScreen(IMInterstitial& ad) = 0;
        virtual void interstitialDidDismissScreen(IMInterstitial& ad) = 0;
        virtual void interstitialWillLeaveApplication(IMInterstitial& ad) = 0;
    };

    // How a load ends: received, failed, or never (it stays loading).
    enum class IMLoadOutcome
    {
        kReceive,
        kFail,
        kHang,
    };

    class InMobi
    {
    public:
        static InMobi& Get();
        void initialize(const std::string& appId);
        IMLoadOutcome loadOutcome = IMLoadOutcome::kReceive;
        AdWorker& Worker() { return m_Worker; }
        // "initialize <appId>", "interstitial <appId>", "load", "present animated" and the notifications, in order.
        std::vector<std::string> Record() const;
        void Note(const std::string& line);
        // The interstitial made last (null: none); the user's doings with its shown screen.
        std::shared_ptr<IMInterstitial> Current() const;
        void SetCurrent(std::shared_ptr<IMInterstitial> interstitial);
        void Reset();

    private:
        InMobi();
        AdWorker m_Worker;
        mutable std::mutex m_Lock;
        std::vector<std::string> m_Record;
        std::shared_ptr<IMInterstitial> m_Current;
    };

    class IMInterstitial : public std::enable_shared_from_this<IMInterstitial>
    {
    public:
        static std::shared_ptr<IMInterstitial> initWithAppId(const std::string& appId);
        // The delegate must outlive the interstitial's calls.
        std::atomic<IMInterstitialDelegate*> delegate{ nullptr };
        void loadInterstitial();
        // Fails to present (a delegate call) unless the state is ready.
        void presentInterstitialAnimated(bool animated);
        int state() const { return m_State.load(); }
        void setState(int state) { m_State.store(state); }
        // The user closes the shown screen (will dismiss, dismissed) or leaves the application through it.
        void userCloses();
        void userLeaves();

    private:
        IMInterstitial() = default;
        std::atomic<int> m_State{ kIMInterstitialStateInit };
    };
}
