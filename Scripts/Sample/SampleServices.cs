using System;
using System.Collections.Generic;
using System.IO;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Flurry;

// The start-up of the game's outside services: the ids and keys come from the service settings file of the
// data folder, never from code; a service whose value is empty stays off (its facade ignores every call).
public class SampleServices : MonoBehaviour
{
    private static bool started;

    void Start()
    {
        if (started)
            return;
        started = true;
        Dictionary<string, string> settings = ServiceSettings.Load();
        string apiKey = Setting(settings, "FlurryApiKey");
        if (apiKey.Length > 0)
            FlurryPlugin.Init(apiKey, false, Setting(settings, "FlurryAppVersion"));
        // The ad networks' ids go to their providers, whose sessions start when the ad manager first makes them
        // current; the manager starts caching once a network has its ids.
        string appId = Setting(settings, "ChartboostAppId"), signature = Setting(settings, "ChartboostAppSignature");
        bool chartboost = appId.Length > 0 && signature.Length > 0;
        if (chartboost)
            ChartboostScreenAdProvider.Instance.Configure(appId, signature);
        string inmobiId = Setting(settings, "InmobiAppId");
        if (inmobiId.Length > 0)
            InmobiScreenAdProvider.Instance.Configure(inmobiId);
        if (chartboost || inmobiId.Length > 0)
            ScreenAdManager.Instance.Enable();
        FlurryPlugin.LogEvent("SampleStarted", "level", "0");
        // The game server: with an address, the player stored by an earlier run signs in again (a new
        // player has no id yet: making an account is not part of the sample).
        string server = Setting(settings, "GameServerAddress");
        if (server.Length > 0)
        {
            DataParser.ServerUrl = server;
            DataParser.RequestGameData(result => Debug.Log("SampleServices: game data " + result));
            string stored = UserManager.StoredUserId;
            if (stored.Length > 0)
                UserManager.LogIn(stored, (result, challenges, user) =>
                {
                    Debug.Log("SampleServices: signed in " + result);
                    // The player's data is here: a social-network token kept from an earlier run logs in again.
                    if (result == DownloadResult.Success)
                        ((FacebookSocialManager)AbstractSocialManager.Instance).AfterSignIn();
                });
            else
                Debug.Log("SampleServices: no stored player to sign in");
        }
        // With a social-network application id the sample logs in through it and tells how many friends play.
        if (Setting(settings, FacebookSocialManager.AppIdSetting).Length > 0)
            AbstractSocialManager.Instance.LogIn((status, message) =>
            {
                Debug.Log("SampleServices: social log-in " + status + (string.IsNullOrEmpty(message) ? "" : " " + message));
                AbstractSocialManager.Instance.GetFriends((state, list) =>
                    Debug.Log("SampleServices: social friends " + list.Count + " (" + state + ")"));
            });
    }

    private static string Setting(Dictionary<string, string> settings, string key)
    {
        return ServiceSettings.Value(settings, key);
    }
}
