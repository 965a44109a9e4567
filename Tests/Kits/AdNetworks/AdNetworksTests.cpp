/*
 * Runs two ad network clients through loading, showing and closing an interstitial and compares
 * the exact sequence of delegate calls. One Delegate serves both interfaces and notes each call as
 * text, marking those made on the test's own thread. The clients are shared objects that work on
 * their own worker, so each test resets its client at both ends and waits for the worker to be
 * idle before it looks at the state after a load. Outcomes are chosen by setting fields on the
 * client before the request.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Kits/AdNetworks/AdNetworks.h"

namespace
{
    // Notes each call with whether it ran off the calling test's thread.
    class Delegate : public Kit::ChartboostDelegate, public Kit::IMInterstitialDelegate
    {
    public:
        // Taken at construction, so the delegate must be created on the thread that runs the test.
        std::thread::id testThread = std::this_thread::get_id();
        // Guards calls, since Note can be entered from the worker's thread.
        std::mutex lock;
        std::vector<std::string> calls;
        bool answer = true;

        void Note(const std::string& call)
        {
            std::lock_guard<std::mutex> guard(lock);
            // The expected lists contain no such suffix, so a callback made on the test's thread
            // fails the final comparison.
            calls.push_back(call + (std::this_thread::get_id() == testThread ? " (caller's thread)" : ""));
        }
        bool shouldRequestInterstitial(const std::string&) override { Note("request?"); return answer; }
        bool shouldDisplayInterstitial(const std::string&) override { Note("display?"); return answer; }
        // Does not depend on answer, so refusing a display leaves this question unaffected.
        bool shouldRequestInterstitialsInFirstSession() override { Note("first?"); return true; }
        // The location may be null, and appending a null pointer to a string is undefined, hence
        // the placeholder.
        void didCacheInterstitial(const char* l) override { Note(std::string("cached ") + (l ? l : "(none)")); }
        void didFailToLoadInterstitial(const char* l) override { Note(std::string("failed ") + (l ? l : "(none)")); }
        void didDismissInterstitial(const char* l) override { Note(std::string("dismissed ") + (l ? l : "(none)")); }
        void didCloseInterstitial(const char* l) override { Note(std::string("closed ") + (l ? l : "(none)")); }
        void didClickInterstitial(const char* l) override { Note(std::string("clicked ") + (l ? l : "(none)")); }

        void interstitialDidReceiveAd(Kit::IMInterstitial&) override { Note("received"); }
        void interstitialDidFailToReceiveAdWithError(Kit::IMInterstitial&, const Kit::IMError&) override { Note("not received"); }
        void interstitialDidFailToPresentScreenWithError(Kit::IMInterstitial&, const Kit::IMError&) override { Note("not presented"); }
        void interstitialWillDismissScreen(Kit::IMInterstitial&) override { Note("will dismiss"); }
        void interstitialDidDismissScreen(Kit::IMInterstitial&) override { Note("dismissed"); }
        void interstitialWillLeaveApplication(Kit::IMInterstitial&) override { Note("leaves"); }
    };

    TEST(AdNetworks, TheFirstNetworkAsksBeforeItLoadsAndShowsAndCallsBackOnItsOwnThread)
    {
        Kit::Chartboost& client = Kit::Chartboost::Get();
        client.Reset();
        Delegate delegate;
        client.startWithAppId("app", "sig", &delegate);
        client.cacheInterstitial(Kit::CBLocationHomeScreen);
        // The load and its callbacks happen on the worker; without the wait the check below could
        // run before the ad is cached.
        client.Worker().WaitUntilIdle();
        EXPECT_TRUE(client.hasInterstitial(Kit::CBLocationHomeScreen));
        delegate.answer = false;
        client.showInterstitial(Kit::CBLocationHomeScreen);
        client.Worker().WaitUntilIdle();
        EXPECT_TRUE(client.hasInterstitial(Kit::CBLocationHomeScreen)) << "a refused display keeps it";
        // Nothing is on screen after the refusal, so this adds no entry: the expected list has two
        // "display?" in a row.
        client.userCloses();
        delegate.answer = true;
        client.showInterstitial(Kit::CBLocationHomeScreen);
        // A click both reports itself and dismisses the ad, which gives two entries.
        client.userClicks();
        // A shown interstitial ends the first session: no first-session question any more.
        client.Script().reportLocation = false;
        client.Script().loadSucceeds = false;
        client.cacheInterstitial("Level End");
        client.Worker().WaitUntilIdle();
        // "first?" occurs once although there are two cache requests, because the second comes
        // after an ad was shown. The last entry reads "(none)" because reporting the location was
        // switched off.
        EXPECT_EQ((std::vector<std::string>{ "first?", "request?", "cached Home Screen", "display?", "display?",
                      "clicked Home Screen", "dismissed Home Screen", "request?", "failed (none)" }),
            delegate.calls);
        client.Reset();
    }

    TEST(AdNetworks, TheSecondNetworksInterstitialIsReadyOnlyAfterAReceivedLoad)
    {
        Kit::InMobi& client = Kit::InMobi::Get();
        client.Reset();
        Delegate delegate;
        std::shared_ptr<Kit::IMInterstitial> ad = Kit::IMInterstitial::initWithAppId("id");
        ad->delegate.store(&delegate);
        // Nothing is loaded yet, so this yields "not presented", the first entry of the list.
        ad->presentInterstitialAnimated(true);
        // A hanging load makes no callback and stays in the loading state, yet it does not prevent
        // the next load from starting.
        client.loadOutcome = Kit::IMLoadOutcome::kHang;
        ad->loadInterstitial();
        client.Worker().WaitUntilIdle();
        EXPECT_EQ(Kit::kIMInterstitialStateLoading, ad->state());
        client.loadOutcome = Kit::IMLoadOutcome::kFail;
        ad->loadInterstitial();
        client.Worker().WaitUntilIdle();
        EXPECT_EQ(Kit::kIMInterstitialStateFailed, ad->state());
        client.loadOutcome = Kit::IMLoadOutcome::kReceive;
        ad->loadInterstitial();
        client.Worker().WaitUntilIdle();
        EXPECT_EQ(Kit::kIMInterstitialStateReady, ad->state());
        ad->presentInterstitialAnimated(true);
        // Leaving the application only reports itself; the ad stays up until the close below,
        // which makes the two dismissal calls and returns the state to its initial value.
        ad->userLeaves();
        ad->userCloses();
        client.Worker().WaitUntilIdle();
        EXPECT_EQ(Kit::kIMInterstitialStateInit, ad->state());
        EXPECT_EQ((std::vector<std::string>{ "not presented", "not received", "received", "leaves", "will dismiss", "dismissed" }),
            delegate.calls);
        // The ad was given the plain address of a local object, so it is detached while that
        // object still exists.
        ad->delegate.store(nullptr);
        client.Reset();
    }
}
