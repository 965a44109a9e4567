#pragma once
// Banner and interstitial advertisements over the game, and the deferred script events they raise.

#include "Kits/iAd/iAd.h"

#include <memory>

namespace Nerra
{
    // How the deferred events reach scripts: a static method, without arguments, of a script class.
    typedef void (*InvokeStaticScriptMethod)(const char* className, const char* methodName);
    void SetDeferredEventInvoker(InvokeStaticScriptMethod invoke);

    void RaiseBannerWasClicked();
    void RaiseBannerWasLoaded();
    void RaiseInterstitialWasLoaded();
    // Once a frame from the player loop: each raised event once, in the order banner clicked, banner
    // loaded, interstitial loaded; all flags are cleared.
    void DeliverDeferredAdEvents();

    class NerraADBanner : public Kit::ADBannerViewDelegate
    {
    public:
        NerraADBanner(Kit::UIView* parent, int layout, int type = 0);
        ~NerraADBanner() override;
        NerraADBanner(const NerraADBanner&) = delete;
        NerraADBanner& operator=(const NerraADBanner&) = delete;

        Kit::ADBannerView* view() const { return m_View.get(); }
        bool adVisible() const { return m_ShowingBanner; }
        void layoutBanner(int layout);
        void positionForUserLayout(Kit::CGPoint center);
        void showBanner(bool show);
        void orientBannerImpl(int) {}
        void orientationWillChange();
        void orientationDidChange(int interfaceOrientation);

        void bannerViewDidLoadAd(Kit::ADBannerView*) override;
        void bannerViewDidFailToReceiveAd(Kit::ADBannerView*, const std::string& error) override;
        bool bannerViewActionShouldBegin(Kit::ADBannerView*, bool willLeaveApplication) override;
        void bannerViewActionDidFinish(Kit::ADBannerView*) override;

    private:
        void layoutBannerImpl();
        float layoutXImpl(float parentW, float bannerW) const;
        float layoutYImpl(float parentH, float bannerH) const;
        bool isMediumRect() const { return m_View->adType() == 1; }

        std::unique_ptr<Kit::ADBannerView> m_View;
        Kit::CGPoint m_UserLayoutCenter;
        int m_BannerLayout;
        bool m_ShowingBanner = false;
    };

    class NerraInterstitialAd : public Kit::ADInterstitialAdDelegate
    {
    public:
        NerraInterstitialAd(Kit::UIViewController* controller, bool autoReload);
        ~NerraInterstitialAd() override;
        NerraInterstitialAd(const NerraInterstitialAd&) = delete;
        NerraInterstitialAd& operator=(const NerraInterstitialAd&) = delete;

        Kit::ADInterstitialAd* view() const { return m_View.get(); }
        void show();
        void reloadAD();
        void unloadAD();

        void interstitialAdDidLoad(Kit::ADInterstitialAd*) override;
        void interstitialAdDidFail(Kit::ADInterstitialAd*, const std::string& error) override;
        void interstitialAdDidUnload(Kit::ADInterstitialAd*) override;
        void interstitialAdActionDidFinish(Kit::ADInterstitialAd*) override;

    private:
        void actionEnded();

        std::unique_ptr<Kit::ADInterstitialAd> m_View;
        // Ads replaced inside their own callbacks are released on the next reload or with this object.
        std::unique_ptr<Kit::ADInterstitialAd> m_Retired;
        Kit::UIViewController* m_PresentController;
        bool m_AutoReload;
    };
}
