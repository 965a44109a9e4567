using System;
using Vintar.Plugins.Chartboost;
using Vintar.Plugins.Inmobi;

// One advertising network's interstitials: starts its session, caches, shows and turns the network's
// callbacks into five events, each carrying the provider.
public abstract class ScreenAdProvider
{
    public event Action<ScreenAdProvider> Cached;
    public event Action<ScreenAdProvider> CacheFailed;
    public event Action<ScreenAdProvider> Closed;
    public event Action<ScreenAdProvider> Shown;
    public event Action<ScreenAdProvider> Clicked;

    public abstract void Show();
    // Starts the network session once.
    public abstract void Initialize();
    public abstract void Cache();
    public abstract string Name { get; }
    public abstract bool IsSupported();
    public abstract bool HasCachedAd();
    public abstract bool IsInitialized { get; }

    static void Raise(Action<ScreenAdProvider> handlers, ScreenAdProvider provider)
    {
        if (handlers != null)
            handlers(provider);
    }

    protected void RaiseCached() { Raise(Cached, this); }
    protected void RaiseCacheFailed() { Raise(CacheFailed, this); }
    protected void RaiseClosed() { Raise(Closed, this); }
    protected void RaiseShown() { Raise(Shown, this); }
    protected void RaiseClicked() { Raise(Clicked, this); }

    // The location text of the network's callbacks is not used.
    protected void OnCachedLocation(string location) { RaiseCached(); }
    protected void OnCacheFailedLocation(string location) { RaiseCacheFailed(); }
    protected void OnClosedLocation(string location) { RaiseClosed(); }
    protected void OnShownLocation(string location) { RaiseShown(); }
    protected void OnClickedLocation(string location) { RaiseClicked(); }
}

// Ad network 1. Its application id and signature are settings of the game (Configure) handed to its
// session when the manager first makes it current. The network never reports a shown interstitial.
public class ChartboostScreenAdProvider : ScreenAdProvider
{
    static ChartboostScreenAdProvider instance;
    bool initialized;
    string appId = "";
    string appSignature = "";

    public static ChartboostScreenAdProvider Instance
    {
        get { return instance ?? (instance = new ChartboostScreenAdProvider()); }
    }

    public void Configure(string appId, string appSignature)
    {
        this.appId = appId ?? "";
        this.appSignature = appSignature ?? "";
    }

    public string AppId
    {
        get { return appId; }
    }

    public override void Show()
    {
        ChartboostPlugin.ShowInterstitial();
    }

    public override void Initialize()
    {
        if (initialized)
            return;
        initialized = true;
        ChartboostPlugin.Init(appId, appSignature);
        ChartboostPlugin.DidCacheInterstitial += OnCachedLocation;
        ChartboostPlugin.DidFailToLoadInterstitial += OnCacheFailedLocation;
        ChartboostPlugin.DidDismissInterstitial += OnClosedLocation;
        ChartboostPlugin.DidClickInterstitial += OnClickedLocation;
    }

    public override void Cache()
    {
        ChartboostPlugin.CacheInterstitial();
    }

    public override string Name
    {
        get { return ScreenAdProviderNames.Chartboost; }
    }

    public override bool IsSupported()
    {
        return ChartboostPlugin.IsSupported;
    }

    public override bool HasCachedAd()
    {
        return ChartboostPlugin.HasCachedInterstitial();
    }

    public override bool IsInitialized
    {
        get { return initialized; }
    }
}

// Ad network 2. Its application id is a setting of the game (Configure). On iOS it never reports a shown
// interstitial either.
public class InmobiScreenAdProvider : ScreenAdProvider
{
    static InmobiScreenAdProvider instance;
    bool initialized;
    string appId = "";

    public static InmobiScreenAdProvider Instance
    {
        get { return instance ?? (instance = new InmobiScreenAdProvider()); }
    }

    public void Configure(string appId)
    {
        this.appId = appId ?? "";
    }

    public string AppId
    {
        get { return appId; }
    }

    public override void Show()
    {
        InmobiPlugin.ShowInterstitial();
    }

    public override void Initialize()
    {
        if (initialized)
            return;
        initialized = true;
        InmobiPlugin.Init(appId);
        InmobiPlugin.DidCacheInterstitial += OnCachedLocation;
        InmobiPlugin.DidFailToLoadInterstitial += OnCacheFailedLocation;
        InmobiPlugin.DidDismissInterstitial += OnClosedLocation;
        InmobiPlugin.UnsentInterstitialEvent += OnShownLocation;
        InmobiPlugin.WillLeaveApplication += OnClickedLocation;
    }

    public override void Cache()
    {
        InmobiPlugin.CacheInterstitial();
    }

    public override string Name
    {
        get { return ScreenAdProviderNames.Inmobi; }
    }

    public override bool IsSupported()
    {
        return InmobiPlugin.IsSupported;
    }

    public override bool HasCachedAd()
    {
        return InmobiPlugin.HasCachedInterstitial();
    }

    public override bool IsInitialized
    {
        get { return initialized; }
    }
}
