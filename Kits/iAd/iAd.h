#pragma once
// Local stand-in for the advertising service: banner views and interstitial ads whose loads, failures and
// user actions a test drives. By default no ad ever loads.

#include "Kits/UIKit/UIKit.h"

#include <string>
#include <vector>

namespace Kit
{
    class ADBannerView;
    class ADInterstitialAd;

    class ADBannerViewDelegate
    {
    public:
        virtual ~ADBannerViewDelegate() = default;
        virtual void bannerViewDidLoadAd(ADBannerView* banner) = 0;
        virtual void bannerViewDidFailToReceiveAd(ADBannerView* banner, const std::string& error) = 0;
        virtual bool bannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) = 0;
        virtual void bannerViewActionDidFinish(ADBannerView* banner) = 0;
    };

    // Standard banners are 320 x 50 and fit themselves to the parent's width; medium rectangles (type 1)
    // are 300 x 250.
    class ADBannerView : public UIView
    {
    public:
        explicit ADBannerView(int adType = 0);
        ~ADBannerView() override;
        int adType() const { return m_AdType; }
        ADBannerViewDelegate* delegate = nullptr;
        float contentScaleFactor = 1;
        int autoresizingMask = 0;

        bool answersSizeThatFits() const override { return true; }
        CGSize sizeThatFits(CGSize parent) const override;

        // The service's side.
        void loadAd();
        void failToLoad(const std::string& error);
        bool beginAction(bool willLeaveApplication);
        void finishAction();

    private:
        int m_AdType;
    };

    class ADInterstitialAdDelegate
    {
    public:
        virtual ~ADInterstitialAdDelegate() = default;
        virtual void interstitialAdDidLoad(ADInterstitialAd* ad) = 0;
        virtual void interstitialAdDidFail(ADInterstitialAd* ad, const std::string& error) = 0;
        virtual void interstitialAdDidUnload(ADInterstitialAd* ad) = 0;
        virtual void interstitialAdActionDidFinish(ADInterstitialAd* ad) = 0;
    };

    class ADInterstitialAd
    {
    public:
        ADInterstitialAd();
        ~ADInterstitialAd();
        ADInterstitialAd(const ADInterstitialAd&) = delete;
        ADInterstitialAd& operator=(const ADInterstitialAd&) = delete;
        ADInterstitialAdDelegate* delegate = nullptr;
        void presentFromViewController(UIViewController* controller);
        int presentCount = 0;

        void loadAd();
        void failToLoad(const std::string& error);
        void unload();
        void finishAction();
    };

    // The live ads, oldest first.
    struct AdService
    {
        std::vector<ADBannerView*> banners;
        std::vector<ADInterstitialAd*> interstitials;
    };
    AdService& GetAdService();
}
