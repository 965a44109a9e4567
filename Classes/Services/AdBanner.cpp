/*
 * Places an ad banner inside a parent view, presents full-screen interstitials, and tells scripts
 * about both. The ad callbacks only raise flags; DeliverDeferredAdEvents later turns them into
 * script calls through the registered invoker. The banner's position is computed again from its
 * layout code after each change, and a banner that is not showing is parked below the parent's
 * bottom edge. The shell is paused while an ad action covers it and resumed when the action ends.
 */
#include "Classes/Services/AdBanner.h"

#include "Classes/Nerra/NotificationCenter.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/NerraAppController.h"
#include "Classes/UI/NerraView.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Utilities/Log.h"

namespace Nerra
{
    namespace
    {
        InvokeStaticScriptMethod g_Invoke = nullptr;
        // Each event is one flag, not a queue: two loads before the next delivery reach the script
        // as a single call. The flags have no lock, so raising and delivering belong on the same
        // thread.
        bool g_BannerClicked = false;
        bool g_BannerLoaded = false;
        bool g_InterstitialLoaded = false;

        // After an ad's full-screen action the views take the orientation of the root controller again.
        void UpdateOrientationFromRootController()
        {
            if (NerraAppController* controller = NerraAppController::GetAppController())
                controller->updateOrientationFromController(controller->rootViewController());
        }

        // The flag is cleared even when no invoker is set, so an event delivered before
        // SetDeferredEventInvoker is dropped and not replayed later.
        void Deliver(bool& flag, const char* className, const char* method)
        {
            if (flag && g_Invoke)
                g_Invoke(className, method);
            flag = false;
        }
    }

    void SetDeferredEventInvoker(InvokeStaticScriptMethod invoke) { g_Invoke = invoke; }
    void RaiseBannerWasClicked() { g_BannerClicked = true; }
    void RaiseBannerWasLoaded() { g_BannerLoaded = true; }
    void RaiseInterstitialWasLoaded() { g_InterstitialLoaded = true; }

    // The order of calls is fixed here and does not depend on the order in which the events were
    // raised.
    void DeliverDeferredAdEvents()
    {
        Deliver(g_BannerClicked, "ADBannerView", "FireBannerWasClicked");
        Deliver(g_BannerLoaded, "ADBannerView", "FireBannerWasLoaded");
        Deliver(g_InterstitialLoaded, "ADInterstitialAd", "FireInterstitialWasLoaded");
    }

    NerraADBanner::NerraADBanner(Kit::UIView* parent, int layout, int type)
        : m_View(std::make_unique<Kit::ADBannerView>(type)), m_BannerLayout(layout)
    {
        m_View->contentScaleFactor = 1;
        m_View->size = parent->size;
        m_View->autoresizingMask = 18;
        m_View->delegate = this;
        // Must come before the first layout, because layoutBannerImpl does nothing while the view
        // has no superview.
        parent->addSubview(m_View.get());
        orientBannerImpl(0);
        layoutBannerImpl();
        NotificationCenter& center = NotificationCenter::defaultCenter();
        center.addObserver(kNerraViewWillRotate, [this](const Notification&) { orientationWillChange(); }, this);
        center.addObserver(kNerraViewDidRotate, [this](const Notification& n) {
            // The main view's content orientation is numerically the interface orientation.
            const NerraView* view = static_cast<const NerraView*>(n.object);
            // A notification without an object falls back to orientation 1. Any object it does
            // carry must be a NerraView, as the cast is unchecked.
            orientationDidChange(view ? view->contentOrientation() : 1);
        }, this);
        SetViewTouchMode(m_View.get(), 1);
    }

    // The observers and the ad view both hold a raw pointer to this object, so both links are cut
    // here. The view itself is still alive throughout, since members are destroyed after the body.
    NerraADBanner::~NerraADBanner()
    {
        NotificationCenter::defaultCenter().removeObserversOwnedBy(this);
        ForgetViewTouchMode(m_View.get());
        m_View->delegate = nullptr;
        m_View->removeFromSuperview();
    }

    void NerraADBanner::layoutBanner(int layout)
    {
        m_BannerLayout = layout;
        layoutBannerImpl();
    }

    // The point counts only for layout -1 or a medium rectangle whose axis bits are 3. Other
    // banner types use just its y, and stay centred horizontally.
    void NerraADBanner::positionForUserLayout(Kit::CGPoint center)
    {
        m_UserLayoutCenter = center;
        layoutBannerImpl();
    }

    void NerraADBanner::showBanner(bool show)
    {
        // Cleared even when show is false: taking a banner away is done by position, in
        // layoutYImpl, while the hidden flag serves rotation.
        m_View->hidden = false;
        m_ShowingBanner = show;
        layoutBannerImpl();
    }

    void NerraADBanner::orientationWillChange() { m_View->hidden = true; }

    void NerraADBanner::orientationDidChange(int interfaceOrientation)
    {
        // A banner that is not showing stays hidden after a rotation until showBanner clears the
        // flag.
        if (m_ShowingBanner)
            m_View->hidden = false;
        orientBannerImpl(interfaceOrientation);
        layoutBannerImpl();
    }

    // Returns the centre, not the left edge. For a medium rectangle bits 2 and 3 of the layout
    // choose the column and bits 0 and 1 the row: layout 6 (binary 0110) has column 1 and row 2,
    // so a 300-wide banner in a 768 by 1024 parent is centred at x = 768 - 150 = 618, y = 512.
    float NerraADBanner::layoutXImpl(float parentW, float bannerW) const
    {
        if (!isMediumRect())
            return parentW / 2;
        if (m_BannerLayout == -1)
            return m_UserLayoutCenter.x;
        switch ((m_BannerLayout >> 2) & 3)
        {
            case 0: return bannerW / 2;
            case 1: return parentW - bannerW / 2;
            case 2: return parentW / 2;
            default: return m_UserLayoutCenter.x;
        }
    }

    float NerraADBanner::layoutYImpl(float parentH, float bannerH) const
    {
        // Puts the whole banner out of sight: with a parent 480 high and a banner 50 high the
        // centre is at 530 and the top edge at 505.
        if (!m_ShowingBanner)
            return parentH + bannerH;
        // Has to be tested before the bits are masked: for a banner that is not a medium
        // rectangle, -1 & 1 is 1 and would put it at the bottom.
        if (m_BannerLayout == -1)
            return m_UserLayoutCenter.y;
        // Other banner types look at the lowest bit alone, so layout 2 means the top for them but
        // the middle for a medium rectangle.
        switch (m_BannerLayout & (isMediumRect() ? 3 : 1))
        {
            case 0: return bannerH / 2;
            case 1: return parentH - bannerH / 2;
            case 2: return parentH / 2;
            default: return m_UserLayoutCenter.y;
        }
    }

    void NerraADBanner::layoutBannerImpl()
    {
        Kit::UIView* parent = m_View->superview();
        if (!parent)
            return;
        Kit::CGSize size = m_View->size;
        if (m_View->answersSizeThatFits())
            size = m_View->sizeThatFits(parent->size);
        m_View->size = size;
        m_View->center = {layoutXImpl(parent->size.width, size.width), layoutYImpl(parent->size.height, size.height)};
        parent->layoutSubviews();
    }

    void NerraADBanner::bannerViewDidLoadAd(Kit::ADBannerView*) { RaiseBannerWasLoaded(); }

    void NerraADBanner::bannerViewDidFailToReceiveAd(Kit::ADBannerView*, const std::string& error)
    {
        PrintConsole("ADBannerView error: %s\n", error.c_str());
        // The failed banner moves off screen and stays there until showBanner(true); a later load
        // only raises the event.
        m_ShowingBanner = false;
        layoutBannerImpl();
    }

    bool NerraADBanner::bannerViewActionShouldBegin(Kit::ADBannerView*, bool willLeaveApplication)
    {
        // An action that leaves the application does not pause the shell here. Returning true lets
        // the action go ahead in both cases.
        if (!willLeaveApplication)
            ShellPause(true);
        return true;
    }

    void NerraADBanner::bannerViewActionDidFinish(Kit::ADBannerView*)
    {
        UpdateOrientationFromRootController();
        ShellPause(false);
        // The click is reported once the action has finished, not when it begins.
        RaiseBannerWasClicked();
    }

    NerraInterstitialAd::NerraInterstitialAd(Kit::UIViewController* controller, bool autoReload)
        : m_View(std::make_unique<Kit::ADInterstitialAd>()), m_PresentController(controller), m_AutoReload(autoReload)
    {
        m_View->delegate = this;
    }

    NerraInterstitialAd::~NerraInterstitialAd()
    {
        if (m_View)
            m_View->delegate = nullptr;
    }

    void NerraInterstitialAd::show()
    {
        // The pause lasts until actionEnded lifts it.
        ShellPause(true);
        if (m_View)
            m_View->presentFromViewController(m_PresentController);
    }

    void NerraInterstitialAd::unloadAD()
    {
        if (m_View)
        {
            m_View->delegate = nullptr;
            // The ad may still be running the callback that led here, so it is kept in m_Retired
            // instead of being destroyed under its own call. The next unload replaces it. With no
            // current ad, nothing changes and the retired one stays.
            m_Retired = std::move(m_View);
        }
    }

    void NerraInterstitialAd::reloadAD()
    {
        unloadAD();
        m_View = std::make_unique<Kit::ADInterstitialAd>();
        m_View->delegate = this;
    }

    void NerraInterstitialAd::interstitialAdDidLoad(Kit::ADInterstitialAd*) { RaiseInterstitialWasLoaded(); }

    void NerraInterstitialAd::interstitialAdDidFail(Kit::ADInterstitialAd*, const std::string& error)
    {
        PrintConsole("ADInterstitialAd error: %s\n", error.c_str());
        // A failed ad is replaced whatever m_AutoReload says; that setting matters only in
        // actionEnded.
        reloadAD();
    }

    // Both endings of an ad lead here. Without auto-reload m_View is left null, and show has
    // nothing to present until reloadAD makes a new ad.
    void NerraInterstitialAd::actionEnded()
    {
        UpdateOrientationFromRootController();
        ShellPause(false);
        if (m_AutoReload)
            reloadAD();
        else
            unloadAD();
    }

    void NerraInterstitialAd::interstitialAdDidUnload(Kit::ADInterstitialAd*) { actionEnded(); }
    void NerraInterstitialAd::interstitialAdActionDidFinish(Kit::ADInterstitialAd*) { actionEnded(); }
}
