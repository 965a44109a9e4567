using System;
using System.Collections.Generic;
using Vintar.Common;

// One provider's terms within a country group: among providers of the lowest priority value, the weight is
// its share.
public class ScreenAdProviderEntry
{
    readonly string name;
    readonly int weight;
    readonly int priority;

    public ScreenAdProviderEntry(string name, int priority, int weight)
    {
        this.name = name;
        this.priority = priority;
        this.weight = weight;
    }

    public string Name
    {
        get { return name; }
    }

    public int Weight
    {
        get { return weight; }
    }

    public int Priority
    {
        get { return priority; }
    }
}

// Which providers may serve which countries (lower-case country codes).
public struct Group
{
    public string Name;
    public List<string> Countries;
    public List<ScreenAdProviderEntry> Providers;

    public Group(string name, List<string> countries, List<ScreenAdProviderEntry> providers)
    {
        Name = name;
        Countries = countries;
        Providers = providers;
    }
}

public static class ScreenAdProviderNames
{
    public const string Inmobi = "InMobi";
    public const string Chartboost = "Chartboost";

    public static readonly string[] All = { Inmobi, Chartboost };
}

// The country groups: the remote ones (from the remote settings) or the built-in default group.
public static class ScreenAdGroups
{
    public const string DefaultGroupName = "default";
    public const string GroupListKey = "ad_groups";
    public const string CountriesSuffix = "countries";
    public const string PrioritySuffix = "priority";
    public const string WeightSuffix = "weight";
    // Joins a key's parts: "ad_groups.<group>.countries", "ad_groups.<group>.<provider>.priority".
    public const string ThreePartFormat = "{0}.{1}.{2}";
    public const string FourPartFormat = "{0}.{1}.{2}.{3}";

    static List<Group> current = new List<Group>();

    static readonly List<Group> defaults = new List<Group>
    {
        new Group(DefaultGroupName, new List<string>(), new List<ScreenAdProviderEntry>
        {
            new ScreenAdProviderEntry(ScreenAdProviderNames.Chartboost, 1, 100),
            new ScreenAdProviderEntry(ScreenAdProviderNames.Inmobi, 2, 100),
        }),
    };

    // The groups of the last load; empty before the first.
    public static List<Group> Current
    {
        get { return current; }
    }

    public static List<Group> Defaults
    {
        get { return defaults; }
    }

    // "en-US" and "de_DE" give "us" and "de"; a language alone, or more than two parts, gives "".
    public static string CountryOf(string locale)
    {
        if (string.IsNullOrEmpty(locale))
            return "";
        string text = locale.Trim().ToLowerInvariant().Replace('-', '_');
        if (text.IndexOf('_') < 0)
            return "";
        string[] parts = text.Split('_');
        return parts.Length == 2 ? parts[1] : "";
    }

    // The providers that may serve the locale's country: those of the first group listing it, else those
    // of the default group (none when no group has the default name). The group's own list.
    public static List<ScreenAdProviderEntry> GetEntries(string locale, bool reload)
    {
        string country = CountryOf(locale);
        if (reload || current.Count == 0)
        {
            current.Clear();
            current = LoadGroups();
        }
        List<ScreenAdProviderEntry> result = new List<ScreenAdProviderEntry>();
        if (country.Length > 0)
        {
            foreach (Group group in current)
            {
                if (group.Countries != null && group.Countries.Exists(c => string.Equals(c, country, StringComparison.Ordinal)))
                {
                    result = group.Providers;
                    break;
                }
            }
        }
        if (result.Count == 0)
        {
            foreach (Group group in current)
            {
                if (string.Equals(group.Name, DefaultGroupName, StringComparison.Ordinal))
                {
                    result = group.Providers;
                    break;
                }
            }
        }
        return result;
    }

    // A group of the remote list takes what the remote settings say of it, else what the built-in group of
    // its name says; every group carries an entry for every known provider.
    public static List<Group> LoadGroups()
    {
        string text = RemoteSettings.Has(GroupListKey) ? RemoteSettings.Get(GroupListKey, "") : "";
        if (string.IsNullOrEmpty(text))
            return new List<Group>(defaults);
        List<Group> groups = new List<Group>();
        foreach (string part in text.Split(';'))
        {
            string name = part.Trim();
            Group? builtIn = null;
            foreach (Group candidate in defaults)
            {
                if (string.Equals(candidate.Name, name, StringComparison.Ordinal))
                {
                    builtIn = candidate;
                    break;
                }
            }
            List<string> countries = new List<string>();
            string countriesKey = string.Format(ThreePartFormat, GroupListKey, name, CountriesSuffix);
            string countryText = RemoteSettings.Has(countriesKey) ? RemoteSettings.Get(countriesKey, "") : "";
            IEnumerable<string> listed = !string.IsNullOrEmpty(countryText) ? countryText.Split(';')
                : builtIn.HasValue ? (IEnumerable<string>)builtIn.Value.Countries : new string[0];
            foreach (string country in listed)
                countries.Add(country.Trim().ToLowerInvariant());
            List<ScreenAdProviderEntry> providers = new List<ScreenAdProviderEntry>();
            foreach (string provider in ScreenAdProviderNames.All)
            {
                int priority = int.MaxValue, weight = 0;
                if (builtIn.HasValue)
                {
                    ScreenAdProviderEntry known = builtIn.Value.Providers.Find(e => e.Name == provider);
                    if (known != null)
                    {
                        priority = known.Priority;
                        weight = known.Weight;
                    }
                }
                priority = RemoteSettings.Get(string.Format(FourPartFormat, GroupListKey, name, provider, PrioritySuffix),
                    priority);
                weight = RemoteSettings.Get(string.Format(FourPartFormat, GroupListKey, name, provider, WeightSuffix), weight);
                providers.Add(new ScreenAdProviderEntry(provider, priority, weight));
            }
            groups.Add(new Group(name, countries, providers));
        }
        return groups;
    }
}

// The moments of the game at which an advertisement may be shown. None: no placement is active.
public enum ScreenAdPlacementKind
{
    None = 0,
    Interstitial = 1,
    Reserved2 = 2,
    Reserved3 = 3,
}

public struct ScreenAdPlacement
{
    public ScreenAdPlacementKind Kind;
    // Local time; DateTime.MinValue until an advertisement was shown for it.
    public DateTime LastShown;
    public int DefaultInterval;
    public bool DefaultEnabled;

    public ScreenAdPlacement(ScreenAdPlacementKind kind, DateTime lastShown, int defaultInterval, bool defaultEnabled)
    {
        Kind = kind;
        LastShown = lastShown;
        DefaultInterval = defaultInterval;
        DefaultEnabled = defaultEnabled;
    }
}

// One entry per placement kind; kinds without terms of their own are empty (kind 0, never enabled).
public static class ScreenAdPlacements
{
    static readonly ScreenAdPlacement[] table = NewTable();

    static ScreenAdPlacement[] NewTable()
    {
        int largest = 0;
        foreach (int kind in Enum.GetValues(typeof(ScreenAdPlacementKind)))
            largest = Math.Max(largest, kind);
        ScreenAdPlacement[] entries = new ScreenAdPlacement[largest + 1];
        entries[0] = new ScreenAdPlacement(ScreenAdPlacementKind.None, DateTime.MinValue, 0, false);
        entries[1] = new ScreenAdPlacement(ScreenAdPlacementKind.Interstitial, DateTime.MinValue, 0, true);
        return entries;
    }

    public static int Count
    {
        get { return table.Length; }
    }

    // A copy of the kind's entry; a kind outside the table gives an empty entry.
    public static ScreenAdPlacement Get(ScreenAdPlacementKind kind)
    {
        int index = (int)kind;
        return index >= 0 && index < table.Length ? table[index] : new ScreenAdPlacement();
    }

    // Stores the time as the last showing of the placement's kind; a copy of the updated entry.
    public static ScreenAdPlacement SetLastShown(ScreenAdPlacement placement, DateTime time)
    {
        int index = (int)placement.Kind;
        if (index < 0 || index >= table.Length)
            return new ScreenAdPlacement();
        table[index].LastShown = time;
        return table[index];
    }
}
