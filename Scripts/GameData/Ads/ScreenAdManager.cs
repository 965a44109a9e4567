using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins;
using Vintar.Plugins.Flurry;

// Decides when an interstitial advertisement shows and through which network: picks a provider among those
// configured for the device's country, keeps an advertisement cached, shows it while a placement is active
// and the frequency limits allow, and replaces providers that fail or have served too long. Its counters and
// times live in the game settings and two preferences, so they survive restarts. Main thread only.
public class ScreenAdManager
{
    public const string GlobalIntervalKey = "ad_global_interval";
    public const string DailyCapKey = "ad_daily_cap";
    public const string HourlyCapKey = "ad_hourly_cap";
    public const string ResetMarkerKey = "ad_reset_marker";
    public const string RotationPeriodKey = "ad_rotation_period";
    public const string FailureLimitKey = "ad_failure_limit";
    public const string PlacementKeyPrefix = "ad_placement";
    public const string PlacementIntervalSuffix = "interval";
    public const string PlacementEnabledSuffix = "enabled";
    public const string ShownBeforeKey = "ScreenAdShownBefore";
    public const string FirstAllowedTimeKey = "ScreenAdFirstAllowedTime";
    public const string CachedParameter = "cached";
    public const string CacheFailedParameter = "cache_failed";
    public const string CacheTimedOutParameter = "cache_timeout";
    public const string ClickParameter = "placement";
    public const string ClickParameterValue = "interstitial";
    public const string SaveFailedText = "ScreenAdManager: the ad counters could not be saved: ";

    public const uint DefaultGlobalInterval = 10;
    public const uint DefaultDailyCap = 20;
    public const uint DefaultHourlyCap = 5;
    public const uint DefaultRotationPeriod = 72000;
    public const uint DefaultFailureLimit = 1;
    public const double FirstShowDelaySeconds = 72000.0;
    public const double CacheTimeoutSeconds = 30.0;

    // Why a refresh chooses: failures, a normal refresh, the rotation period, the remote reset marker.
    public const int ReasonFailures = 0;
    public const int ReasonNormal = 1;
    public const int ReasonRotation = 2;
    public const int ReasonResetMarker = 3;

    static ScreenAdManager instance;

    ScreenAdProvider provider;
    readonly List<ScreenAdProviderEntry> candidates = new List<ScreenAdProviderEntry>();
    Action adOpened;
    Action adClosed;
    int loadFailures;
    bool cachePending;
    DateTime cacheDeadline;
    bool enabled;
    ScreenAdPlacement placement = ScreenAdPlacements.Get(ScreenAdPlacementKind.None);

    public static ScreenAdManager Instance
    {
        get { return instance ?? (instance = new ScreenAdManager()); }
    }

    public event Action AdOpened
    {
        add { adOpened += value; }
        remove { adOpened -= value; }
    }

    public event Action AdClosed
    {
        add { adClosed += value; }
        remove { adClosed -= value; }
    }

    public ScreenAdProvider Provider
    {
        get { return provider; }
    }

    // The entries a provider may still be chosen from (a copy).
    public List<ScreenAdProviderEntry> Candidates
    {
        get { return new List<ScreenAdProviderEntry>(candidates); }
    }

    public bool Enabled
    {
        get { return enabled; }
    }

    public bool CachePending
    {
        get { return cachePending; }
    }

    public int LoadFailures
    {
        get { return loadFailures; }
    }

    public ScreenAdPlacement Placement
    {
        get { return placement; }
    }

    public void Enable()
    {
        enabled = true;
        Refresh(true, ReasonNormal);
    }

    public void SetEnabled(bool value)
    {
        enabled = value;
        if (value)
            Refresh(false, ReasonNormal);
    }

    // New remote settings may move the reset marker or the rotation: an enabled manager checks them again.
    public void OnRemoteSettingsChanged()
    {
        if (enabled)
            Refresh(false, ReasonNormal);
    }

    // Entering makes an enabled placement active and shows an advertisement when one may; leaving ends only
    // the active placement of that kind.
    public void SetPlacement(ScreenAdPlacement entered, bool entering)
    {
        if (entering)
        {
            if (!PlacementEnabled(entered))
                return;
            placement = entered;
            Refresh(false, ReasonNormal);
            TryShow();
        }
        else if (placement.Kind == entered.Kind)
        {
            placement = ScreenAdPlacements.Get(ScreenAdPlacementKind.None);
        }
    }

    public void Refresh(bool choose, int reason)
    {
        if (IsAdReady())
            return;
        if (ResetMarkerChanged())
            reason = ReasonResetMarker;
        else if (RotationDue())
            reason = ReasonRotation;
        choose = choose || reason == ReasonRotation || reason == ReasonResetMarker || provider == null;
        if (!choose)
        {
            if (!cachePending)
            {
                RequestCache();
                return;
            }
            if (!CacheTimedOut())
                return;
            LogStatus(CacheTimedOutParameter);
            cachePending = false;
        }
        Reselect(reason);
        RequestCache();
    }

    public void Reselect(int reason)
    {
        SetProvider(null);
        if (reason == ReasonNormal && candidates.Count == 0)
            RebuildCandidates(false);
        else if (reason == ReasonRotation)
            RebuildCandidates(false);
        else if (reason == ReasonResetMarker)
            RebuildCandidates(true);
        ChooseProvider();
    }

    // The device country's entries whose network works here and which have a share.
    public void RebuildCandidates(bool reload)
    {
        candidates.Clear();
        foreach (ScreenAdProviderEntry entry in ScreenAdGroups.GetEntries(DeviceUtility.GetLocale(), reload))
        {
            ScreenAdProvider candidate = ProviderFor(entry);
            if (candidate != null && candidate.IsSupported() && entry.Weight > 0)
                candidates.Add(entry);
        }
    }

    // The lowest priority value wins; among equals, one draw of the engine's generator over their weights.
    public void ChooseProvider()
    {
        if (candidates.Count == 0)
        {
            SetProvider(null);
            return;
        }
        ScreenAdProviderEntry best = candidates[0];
        List<ScreenAdProviderEntry> ties = new List<ScreenAdProviderEntry> { best };
        for (int i = 1; i < candidates.Count; ++i)
        {
            ScreenAdProviderEntry candidate = candidates[i];
            if (candidate.Priority < best.Priority)
            {
                best = candidate;
                ties.Clear();
                ties.Add(candidate);
            }
            else if (candidate.Priority == best.Priority)
            {
                ties.Add(candidate);
            }
        }
        if (ties.Count > 1)
        {
            long total = 0;
            foreach (ScreenAdProviderEntry tie in ties)
                total += tie.Weight;
            int r = NerraEngine.Random.Range(0, (int)Math.Min(total, int.MaxValue));
            long sum = 0;
            foreach (ScreenAdProviderEntry tie in ties)
            {
                if (sum <= r && r < sum + tie.Weight)
                {
                    best = tie;
                    break;
                }
                sum += tie.Weight;
            }
        }
        SetProvider(ProviderFor(best));
    }

    public static ScreenAdProvider ProviderFor(ScreenAdProviderEntry entry)
    {
        if (entry == null)
            return null;
        if (entry.Name == ScreenAdProviderNames.Inmobi)
            return InmobiScreenAdProvider.Instance;
        if (entry.Name == ScreenAdProviderNames.Chartboost)
            return ChartboostScreenAdProvider.Instance;
        return null;
    }

    public void SetProvider(ScreenAdProvider next)
    {
        if (next == provider)
            return;
        if (provider != null)
        {
            provider.Cached -= OnCached;
            provider.CacheFailed -= OnCacheFailed;
            provider.Clicked -= OnClicked;
            provider.Shown -= OnShown;
            provider.Closed -= OnClosed;
            cachePending = false;
            int index = candidates.FindIndex(entry => entry.Name == provider.Name);
            if (index >= 0)
                candidates.RemoveAt(index);
            loadFailures = 0;
            provider = null;
        }
        if (next == null)
            return;
        provider = next;
        provider.Cached += OnCached;
        provider.CacheFailed += OnCacheFailed;
        provider.Clicked += OnClicked;
        provider.Shown += OnShown;
        provider.Closed += OnClosed;
        GameSettings.Instance.Set(Data.SecondTime, DateTime.Now);
        if (!provider.IsInitialized)
            provider.Initialize();
    }

    public void RequestCache()
    {
        if (!enabled || provider == null || cachePending)
            return;
        provider.Cache();
        cacheDeadline = DateTime.UtcNow.AddSeconds(CacheTimeoutSeconds);
        cachePending = true;
    }

    public bool CacheTimedOut()
    {
        return cachePending && (cacheDeadline - DateTime.UtcNow).TotalSeconds <= 0.0;
    }

    public bool IsAdReady()
    {
        return provider != null && provider.HasCachedAd();
    }

    public void TryShow()
    {
        if (!IsAdReady() || placement.Kind == ScreenAdPlacementKind.None)
            return;
        // One reading of the clock: a first allowed time that is no number counts as this very now.
        DateTime now = DateTime.Now;
        if (now >= NextAllowedTime(now) && CapsAllow(DateTime.UtcNow))
            Show();
    }

    public DateTime NextAllowedTime()
    {
        return NextAllowedTime(DateTime.Now);
    }

    // Never while no placement is active; the first advertisement of all comes 20 hours after the manager
    // first looked; later ones wait the global and the placement's own interval.
    public DateTime NextAllowedTime(DateTime now)
    {
        if (placement.Kind == ScreenAdPlacementKind.None)
            return DateTime.MaxValue;
        if (!PlayerPrefs.HasKey(ShownBeforeKey))
        {
            if (PlayerPrefs.HasKey(FirstAllowedTimeKey))
            {
                long ticks;
                // Text that is no tick count of a representable time counts as now.
                if (long.TryParse(PlayerPrefs.GetString(FirstAllowedTimeKey), NumberStyles.AllowLeadingSign,
                        CultureInfo.InvariantCulture, out ticks) && ticks >= DateTime.MinValue.Ticks &&
                    ticks <= DateTime.MaxValue.Ticks)
                    return new DateTime(ticks);
                return now;
            }
            DateTime first = AddSeconds(now, FirstShowDelaySeconds);
            PlayerPrefs.SetString(FirstAllowedTimeKey, first.Ticks.ToString(CultureInfo.InvariantCulture));
            PlayerPrefs.Save();
            return first;
        }
        DateTime afterLast = AddSeconds(GameSettings.Instance.Get<DateTime>(Data.FirstTime),
            RemoteSettings.Get(GlobalIntervalKey, DefaultGlobalInterval));
        DateTime afterPlacement = AddSeconds(placement.LastShown, PlacementInterval(placement));
        return afterLast > afterPlacement ? afterLast : afterPlacement;
    }

    // Starts new windows when the daily one has ended; resets the hourly one when it has.
    public bool CapsAllow(DateTime utcNow)
    {
        double untilDaily = (GameSettings.Instance.Get<DateTime>(Data.DailyTime) - utcNow).TotalSeconds;
        if (untilDaily < 0.0)
        {
            GameSettings.Instance.Set(Data.DailyTime, utcNow.AddHours(24.0));
            GameSettings.Instance.Set(Data.HourlyTime, utcNow.AddHours(1.0));
            GameSettings.Instance.Set(Data.FirstCount, 0);
            GameSettings.Instance.Set(Data.SecondCount, 0);
            return true;
        }
        if (untilDaily == 0.0)
            return false;
        long daily = GameSettings.Instance.Get<int>(Data.SecondCount);
        if (daily >= (long)RemoteSettings.Get(DailyCapKey, DefaultDailyCap))
            return false;
        if ((GameSettings.Instance.Get<DateTime>(Data.HourlyTime) - utcNow).TotalSeconds <= 0.0)
        {
            GameSettings.Instance.Set(Data.FirstCount, 0);
            GameSettings.Instance.Set(Data.HourlyTime, utcNow.AddHours(1.0));
            return true;
        }
        long hourly = GameSettings.Instance.Get<int>(Data.FirstCount);
        return hourly < (long)RemoteSettings.Get(HourlyCapKey, DefaultHourlyCap);
    }

    public void Show()
    {
        if (provider == null)
            return;
        if (!PlayerPrefs.HasKey(ShownBeforeKey))
        {
            PlayerPrefs.SetInt(ShownBeforeKey, 1);
            PlayerPrefs.Save();
        }
        provider.Show();
        DateTime now = DateTime.Now;
        placement = ScreenAdPlacements.SetLastShown(placement, now);
        GameSettings.Instance.Set(Data.FirstTime, now);
        GameSettings.Instance.Set(Data.FirstCount, GameSettings.Instance.Get<int>(Data.FirstCount) + 1);
        GameSettings.Instance.Set(Data.SecondCount, GameSettings.Instance.Get<int>(Data.SecondCount) + 1);
        try
        {
            GameSettings.Save();
        }
        catch (Exception e)
        {
            Debug.LogError(SaveFailedText + e.Message);
        }
    }

    public bool ResetMarkerChanged()
    {
        int marker = RemoteSettings.Get(ResetMarkerKey, 0);
        if (marker == GameSettings.Instance.Get<int>(Data.ThirdCount))
            return false;
        GameSettings.Instance.Set(Data.ThirdCount, marker);
        return true;
    }

    public bool RotationDue()
    {
        return DateTime.Now > AddSeconds(GameSettings.Instance.Get<DateTime>(Data.SecondTime),
            RemoteSettings.Get(RotationPeriodKey, DefaultRotationPeriod));
    }

    public static string PlacementKey(ScreenAdPlacement placement, string suffix)
    {
        return string.Format(ScreenAdGroups.ThreePartFormat, PlacementKeyPrefix, placement.Kind, suffix);
    }

    public static bool PlacementEnabled(ScreenAdPlacement placement)
    {
        return RemoteSettings.Get(PlacementKey(placement, PlacementEnabledSuffix), placement.DefaultEnabled);
    }

    public static uint PlacementInterval(ScreenAdPlacement placement)
    {
        return RemoteSettings.Get(PlacementKey(placement, PlacementIntervalSuffix), (uint)Math.Max(0, placement.DefaultInterval));
    }

    // The time plus the seconds, held at the latest representable time.
    static DateTime AddSeconds(DateTime time, double seconds)
    {
        return seconds >= (DateTime.MaxValue - time).TotalSeconds ? DateTime.MaxValue : time.AddSeconds(seconds);
    }

    void OnCached(ScreenAdProvider source)
    {
        if (provider == null)
            return;
        LogStatus(CachedParameter);
        cachePending = false;
        TryShow();
    }

    void OnCacheFailed(ScreenAdProvider source)
    {
        if (provider == null)
            return;
        ++loadFailures;
        LogStatus(CacheFailedParameter);
        cachePending = false;
        if (loadFailures >= (long)RemoteSettings.Get(FailureLimitKey, DefaultFailureLimit))
            Refresh(true, ReasonFailures);
    }

    void OnClicked(ScreenAdProvider source)
    {
        if (provider == null)
            return;
        FlurryPlugin.LogEvent(AnalyticsEvents.AdClicked,
            new Dictionary<string, string> { { ClickParameter, ClickParameterValue } });
    }

    void OnShown(ScreenAdProvider source)
    {
        if (adOpened != null)
            adOpened();
    }

    void OnClosed(ScreenAdProvider source)
    {
        if (adClosed != null)
            adClosed();
    }

    void LogStatus(string parameter)
    {
        FlurryPlugin.LogEvent(AnalyticsEvents.AdStatus,
            new Dictionary<string, string> { { parameter, provider != null ? provider.Name : "" } });
    }
}
