/*
 * Keeps a register of the living ads and turns each simulated ad event into a call on that ad's
 * delegate. Ads enter the register when constructed and leave it when destroyed, so whoever drives
 * the events can find them there. The register holds plain pointers and owns no ad.
 */
#include "Kits/iAd/iAd.h"

#include <algorithm>

namespace Kit
{
    AdService& GetAdService()
    {
        // Built on first use, so it is ready for an ad constructed during static initialisation
        // and is destroyed after that ad.
        static AdService service;
        return service;
    }

    template <typename T>
    static void Forget(std::vector<T*>& list, T* item)
    {
        // Keeps the remaining items in order, which the oldest-first lists rely on.
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }

    ADBannerView::ADBannerView(int adType) : m_AdType(adType)
    {
        size = adType == 1 ? CGSize{300, 250} : CGSize{320, 50};
        GetAdService().banners.push_back(this);
    }

    ADBannerView::~ADBannerView() { Forget(GetAdService().banners, this); }

    CGSize ADBannerView::sizeThatFits(CGSize parent) const
    {
        if (m_AdType == 1)
            return {300, 250};
        // Takes the parent's full width at a fixed height: a parent 480 wide gives 480 x 50.
        return {parent.width, 50};
    }

    void ADBannerView::loadAd()
    {
        if (delegate)
            delegate->bannerViewDidLoadAd(this);
    }

    void ADBannerView::failToLoad(const std::string& error)
    {
        if (delegate)
            delegate->bannerViewDidFailToReceiveAd(this, error);
    }

    bool ADBannerView::beginAction(bool willLeaveApplication)
    {
        // Without a delegate nobody can agree to the action, so the answer is no.
        return delegate ? delegate->bannerViewActionShouldBegin(this, willLeaveApplication) : false;
    }

    void ADBannerView::finishAction()
    {
        if (delegate)
            delegate->bannerViewActionDidFinish(this);
    }

    ADInterstitialAd::ADInterstitialAd() { GetAdService().interstitials.push_back(this); }
    ADInterstitialAd::~ADInterstitialAd() { Forget(GetAdService().interstitials, this); }

    // Only counted; the controller is not used and nothing is added to its presented list.
    void ADInterstitialAd::presentFromViewController(UIViewController*) { ++presentCount; }

    void ADInterstitialAd::loadAd()
    {
        if (delegate)
            delegate->interstitialAdDidLoad(this);
    }

    void ADInterstitialAd::failToLoad(const std::string& error)
    {
        if (delegate)
            delegate->interstitialAdDidFail(this, error);
    }

    void ADInterstitialAd::unload()
    {
        if (delegate)
            delegate->interstitialAdDidUnload(this);
    }

    void ADInterstitialAd::finishAction()
    {
        if (delegate)
            delegate->interstitialAdActionDidFinish(this);
    }
}
