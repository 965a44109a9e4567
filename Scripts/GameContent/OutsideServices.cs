using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Flurry;

// The start-up of the game's outside services from the service settings file of the data folder (ids, keys and
// addresses never come from code): the analytics session, the ad networks and the game server, whose game data
// it asks for. A service whose value is empty stays off (its facade ignores every call). It runs once a process.
public class OutsideServices : MonoBehaviour
{
    public const string GameServerKey = "GameServerAddress";
    public const string GameDataLog = "OutsideServices: game data ";

    static bool started;

    void Start()
    {
        Configure(ServiceSettings.Load(), result => Debug.Log(GameDataLog + result));
    }

    // False when the services were started already; gameDataDone hears the game data's answer (only with a
    // game server address).
    public static bool Configure(Dictionary<string, string> settings, Action<DownloadResult> gameDataDone)
    {
        if (started)
            return false;
        started = true;
        string apiKey = ServiceSettings.Value(settings, "FlurryApiKey");
        if (apiKey.Length > 0)
            FlurryPlugin.Init(apiKey, false, ServiceSettings.Value(settings, "FlurryAppVersion"));
        // The ad networks' ids go to their providers, whose sessions start when the ad manager first makes them
        // current; the manager starts caching once a network has its ids.
        string appId = ServiceSettings.Value(settings, "ChartboostAppId");
        string signature = ServiceSettings.Value(settings, "ChartboostAppSignature");
        bool chartboost = appId.Length > 0 && signature.Length > 0;
        if (chartboost)
            ChartboostScreenAdProvider.Instance.Configure(appId, signature);
        string inmobiId = ServiceSettings.Value(settings, "InmobiAppId");
        if (inmobiId.Length > 0)
            InmobiScreenAdProvider.Instance.Configure(inmobiId);
        if (chartboost || inmobiId.Length > 0)
            ScreenAdManager.Instance.Enable();
        string server = ServiceSettings.Value(settings, GameServerKey);
        if (server.Length > 0)
        {
            DataParser.ServerUrl = server;
            DataParser.RequestGameData(gameDataDone);
        }
        return true;
    }
}
