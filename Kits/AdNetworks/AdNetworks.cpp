/*
 * Simulates two ad networks' clients in memory: calls append lines to a record, and their results
 * are worked out in blocks queued on that client's AdWorker. A block reads the delegate, asks it
 * or notifies it, and moves the ad on, from cached to shown to ended for Chartboost and through
 * the state values of IMInterstitial for InMobi. One mutex per client guards its record and the
 * state shared between threads. Delegate calls are made with that mutex released, so a delegate
 * may call back into the client.
 */
#include "Kits/AdNetworks/AdNetworks.h"

#include <algorithm>
#include <future>

namespace Kit
{
    const char* const CBLocationHomeScreen = "Home Screen";

    AdWorker::AdWorker(const char* label) : m_Queue(DispatchQueue::CreateSerial(label)) {}

    void AdWorker::async(std::function<void()> block) { m_Queue->async(std::move(block)); }

    void AdWorker::WaitUntilIdle()
    {
        // One marker is not enough, because a block may queue another while it runs. If A queues B
        // after the marker went in, the order is A, marker, B; B still counts as pending, so a
        // second marker goes in behind it. Calling this from a block on the same worker would wait
        // for itself forever.
        do
        {
            std::promise<void> done;
            std::future<void> reached = done.get_future();
            m_Queue->async([&done] { done.set_value(); });
            reached.wait();
        } while (m_Queue->pending() > 0);
    }

    namespace
    {
        const char* YesNo(bool value) { return value ? "YES" : "NO"; }
    }

    Chartboost::Chartboost() : m_Worker("ad network 1") {}

    // Made once and never destroyed: its worker thread runs to the end of the process, as a network client's
    // does, instead of ending in static destruction after the engine's allocator has shut down (whose
    // ignored frees would leave the thread's own record unreachable).
    Chartboost& Chartboost::Get()
    {
        static Chartboost* client = new Chartboost();
        return *client;
    }

    // Takes m_Lock itself, and std::mutex is not recursive, so code already holding the lock must
    // append to m_Record directly.
    void Chartboost::Note(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Record.push_back(line);
    }

    std::vector<std::string> Chartboost::Record() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Record;
    }

    std::string Chartboost::AppId() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_AppId;
    }

    std::string Chartboost::AppSignature() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_AppSignature;
    }

    void Chartboost::startWithAppId(const std::string& appId, const std::string& appSignature, ChartboostDelegate* delegate)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_AppId = appId;
            m_AppSignature = appSignature;
            m_Delegate = delegate;
        }
        Note("start " + appId);
    }

    void Chartboost::cacheInterstitial(const std::string& location)
    {
        Note("cache " + location);
        // Copied on the caller's thread, so changing the script after this call leaves a request
        // already queued with its old outcome.
        const ChartboostScript script = m_Script;
        m_Worker.async([this, location, script] {
            ChartboostDelegate* delegate;
            bool first;
            {
                // The lock covers only the reads. The delegate questions and Note below run
                // without it, since Note locks it again.
                std::lock_guard<std::mutex> lock(m_Lock);
                delegate = m_Delegate;
                first = m_FirstSession;
            }
            if (delegate == nullptr)
                return;
            if (first)
            {
                // A no here ends the request before the per-location question is asked, with
                // neither a cached nor a failed notification.
                const bool inFirst = delegate->shouldRequestInterstitialsInFirstSession();
                Note(std::string("shouldRequestInterstitialsInFirstSession ") + YesNo(inFirst));
                if (!inFirst)
                    return;
            }
            const bool request = delegate->shouldRequestInterstitial(location);
            Note("shouldRequestInterstitial " + location + " " + YesNo(request));
            if (!request)
                return;
            // Points into the block's own copy of the location, so a delegate that wants to keep
            // the text must copy it before its callback returns.
            const char* reported = script.reportLocation ? location.c_str() : nullptr;
            if (script.loadSucceeds)
            {
                {
                    std::lock_guard<std::mutex> lock(m_Lock);
                    // A location is held at most once: caching "Home Screen" twice leaves one
                    // entry, which a single show uses up. The delegate is still notified both
                    // times.
                    if (std::find(m_Cached.begin(), m_Cached.end(), location) == m_Cached.end())
                        m_Cached.push_back(location);
                }
                // The entry is in place and the lock released by now, so a delegate calling
                // hasInterstitial from this callback gets true.
                delegate->didCacheInterstitial(reported);
            }
            else
                delegate->didFailToLoadInterstitial(reported);
        });
    }

    void Chartboost::showInterstitial(const std::string& location)
    {
        Note("show " + location);
        m_Worker.async([this, location] {
            ChartboostDelegate* delegate;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                delegate = m_Delegate;
            }
            if (delegate == nullptr)
                return;
            const bool display = delegate->shouldDisplayInterstitial(location);
            Note("shouldDisplayInterstitial " + location + " " + YesNo(display));
            // Locked only after the question and its Note, and then held to the end so that
            // finding, erasing and marking as shown are one step for other threads.
            std::lock_guard<std::mutex> lock(m_Lock);
            const auto cached = std::find(m_Cached.begin(), m_Cached.end(), location);
            // A show that is refused or has nothing cached changes no state and notifies nobody;
            // just the show line and the answer stay in the record.
            if (!display || cached == m_Cached.end())
                return;
            m_Cached.erase(cached);
            m_Shown = location;
            m_Showing = true;
            // The first interstitial actually shown ends the first session. Requests whose blocks
            // run later skip the first-session question until Reset sets the flag again.
            m_FirstSession = false;
            // Appended directly because m_Lock is held here and Note would deadlock on it.
            m_Record.push_back("shown " + location);
        });
    }

    bool Chartboost::hasInterstitial(const std::string& location) const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return std::find(m_Cached.begin(), m_Cached.end(), location) != m_Cached.end();
    }

    // Shared ending of a shown interstitial. A click reports clicked then dismissed, a close
    // reports dismissed then closed, so a clicked ad never reports closed.
    void Chartboost::EndShown(bool clicked)
    {
        const bool report = m_Script.reportLocation;
        m_Worker.async([this, report, clicked] {
            ChartboostDelegate* delegate;
            std::string location;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                if (!m_Showing || m_Delegate == nullptr)
                    return;
                // Cleared before the callbacks, so a second close or click queued behind this one
                // finds nothing showing and returns.
                m_Showing = false;
                delegate = m_Delegate;
                location = m_Shown;
            }
            const char* reported = report ? location.c_str() : nullptr;
            if (clicked)
                delegate->didClickInterstitial(reported);
            delegate->didDismissInterstitial(reported);
            if (!clicked)
                delegate->didCloseInterstitial(reported);
        });
    }

    void Chartboost::userCloses() { EndShown(false); }

    void Chartboost::userClicks() { EndShown(true); }

    bool Chartboost::ask(const std::string& question, const std::string& location)
    {
        std::promise<bool> answer;
        std::future<bool> answered = answer.get_future();
        // Capturing the promise by reference is sound because this frame stays blocked in get()
        // until the block has set the value. For the same reason ask must not be called on the
        // worker thread, where the block could never start.
        m_Worker.async([&, question, location] {
            ChartboostDelegate* delegate;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                delegate = m_Delegate;
            }
            // Stays false without a delegate or for an unknown question. Unlike the questions put
            // by caching and showing, the answer is not recorded.
            bool value = false;
            if (delegate != nullptr && question == "request")
                value = delegate->shouldRequestInterstitial(location);
            else if (delegate != nullptr && question == "display")
                value = delegate->shouldDisplayInterstitial(location);
            else if (delegate != nullptr && question == "firstSession")
                value = delegate->shouldRequestInterstitialsInFirstSession();
            answer.set_value(value);
        });
        return answered.get();
    }

    void Chartboost::Reset()
    {
        // Must come before the lock: queued blocks need m_Lock to finish, so waiting while holding
        // it would deadlock. Draining first also lets them finish with the old delegate and keeps
        // their lines out of the fresh record.
        m_Worker.WaitUntilIdle();
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Script = ChartboostScript();
        m_Delegate = nullptr;
        m_AppId.clear();
        m_AppSignature.clear();
        m_Record.clear();
        m_Cached.clear();
        m_Shown.clear();
        m_Showing = false;
        m_FirstSession = true;
    }

    InMobi::InMobi() : m_Worker("ad network 2") {}

    // Made once and never destroyed: its worker thread runs to the end of the process, as a network client's
    // does, instead of ending in static destruction after the engine's allocator has shut down (whose
    // ignored frees would leave the thread's own record unreachable).
    InMobi& InMobi::Get()
    {
        static InMobi* client = new InMobi();
        return *client;
    }

    void InMobi::initialize(const std::string& appId) { Note("initialize " + appId); }

    void InMobi::Note(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Record.push_back(line);
    }

    std::vector<std::string> InMobi::Record() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Record;
    }

    std::shared_ptr<IMInterstitial> InMobi::Current() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Current;
    }

    void InMobi::SetCurrent(std::shared_ptr<IMInterstitial> interstitial)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Current = std::move(interstitial);
    }

    void InMobi::Reset()
    {
        // Drained before locking, so that a load still queued reports its result before the record
        // is emptied.
        m_Worker.WaitUntilIdle();
        std::lock_guard<std::mutex> lock(m_Lock);
        loadOutcome = IMLoadOutcome::kReceive;
        m_Record.clear();
        m_Current.reset();
    }

    std::shared_ptr<IMInterstitial> IMInterstitial::initWithAppId(const std::string& appId)
    {
        // The constructor is private, which rules out std::make_shared. The object has to be owned
        // by a shared_ptr, because the other methods call shared_from_this.
        std::shared_ptr<IMInterstitial> interstitial(new IMInterstitial());
        InMobi::Get().Note("interstitial " + appId);
        // Replaces the previous interstitial as the current one; the old object lives on while a
        // caller or a queued block holds it.
        InMobi::Get().SetCurrent(interstitial);
        return interstitial;
    }

    void IMInterstitial::loadInterstitial()
    {
        InMobi& client = InMobi::Get();
        client.Note("load");
        // Set on the caller's thread before the block is queued, so state() reads loading at once
        // and cannot overwrite the result the worker stores.
        setState(kIMInterstitialStateLoading);
        const IMLoadOutcome outcome = client.loadOutcome;
        // A hanging load queues nothing: the state stays loading and the delegate hears neither
        // success nor failure.
        if (outcome == IMLoadOutcome::kHang)
            return;
        // The block holds this reference, so the interstitial survives until its callback is over
        // even if the caller drops it.
        std::shared_ptr<IMInterstitial> self = shared_from_this();
        client.Worker().async([self, outcome] {
            // Read when the block runs, so a delegate set after the load call can still be the one
            // notified. A single read also makes the null check and the call use the same pointer.
            IMInterstitialDelegate* target = self->delegate.load();
            if (outcome == IMLoadOutcome::kReceive)
            {
                // Stored before the notification, so a delegate that presents from this callback
                // finds the ad ready.
                self->setState(kIMInterstitialStateReady);
                if (target)
                    target->interstitialDidReceiveAd(*self);
            }
            else
            {
                self->setState(kIMInterstitialStateFailed);
                if (target)
                    target->interstitialDidFailToReceiveAdWithError(*self, IMError{ 1, "no fill" });
            }
        });
    }

    void IMInterstitial::presentInterstitialAnimated(bool animated)
    {
        InMobi::Get().Note(animated ? "present animated" : "present");
        std::shared_ptr<IMInterstitial> self = shared_from_this();
        InMobi::Get().Worker().async([self] {
            IMInterstitialDelegate* target = self->delegate.load();
            // Checked on the worker rather than at the call. Presenting right after a load that
            // receives works: the load block stores 3 (ready) first, then this block moves it to 4
            // (active). After a hanging load it sees 1 and reports error 2.
            if (self->state() != kIMInterstitialStateReady)
            {
                if (target)
                    target->interstitialDidFailToPresentScreenWithError(*self, IMError{ 2, "not ready" });
                return;
            }
            self->setState(kIMInterstitialStateActive);
        });
    }

    void IMInterstitial::userCloses()
    {
        std::shared_ptr<IMInterstitial> self = shared_from_this();
        InMobi::Get().Worker().async([self] {
            if (self->state() != kIMInterstitialStateActive)
                return;
            IMInterstitialDelegate* target = self->delegate.load();
            if (target)
                target->interstitialWillDismissScreen(*self);
            // Falls between the two callbacks: the first still sees the active state, the second
            // sees init. Were it stored after the second, it would wipe out the loading state of a
            // delegate that starts a new load there.
            self->setState(kIMInterstitialStateInit);
            if (target)
                target->interstitialDidDismissScreen(*self);
        });
    }

    void IMInterstitial::userLeaves()
    {
        std::shared_ptr<IMInterstitial> self = shared_from_this();
        InMobi::Get().Worker().async([self] {
            if (self->state() != kIMInterstitialStateActive)
                return;
            // Leaving keeps the state active, so the screen can still be closed afterwards.
            if (IMInterstitialDelegate* target = self->delegate.load())
                target->interstitialWillLeaveApplication(*self);
        });
    }
}
