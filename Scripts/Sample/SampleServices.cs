using System;
using System.Collections.Generic;
using System.IO;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Flurry;

// The sample's start-up of the outside services: the game's own (OutsideServices), then, beside them, an analytics
// event of the sample, the sign-in of the player an earlier run stored once the game data has been answered (the
// player's answer is read against its tables) and, with a social-network application id, a log-in through it.
public class SampleServices : MonoBehaviour
{
    void Start()
    {
        Dictionary<string, string> settings = ServiceSettings.Load();
        if (!OutsideServices.Configure(settings, result => Debug.Log("SampleServices: game data " + result)))
            return;
        FlurryPlugin.LogEvent("SampleStarted", "level", "0");
        // With a game server the game data is asked for; once it has been answered the player stored by an
        // earlier run signs in again (a new player has no id yet: making an account is not part of the sample).
        if (ServiceSettings.Value(settings, OutsideServices.GameServerKey).Length > 0)
            DataParser.AfterGameData(SignInStoredPlayer);
        // With a social-network application id the sample logs in through it and tells how many friends play.
        if (ServiceSettings.Value(settings, FacebookSocialManager.AppIdSetting).Length > 0)
            AbstractSocialManager.Instance.LogIn((status, message) =>
            {
                Debug.Log("SampleServices: social log-in " + status + (string.IsNullOrEmpty(message) ? "" : " " + message));
                AbstractSocialManager.Instance.GetFriends((state, list) =>
                    Debug.Log("SampleServices: social friends " + list.Count + " (" + state + ")"));
            });
    }

    static void SignInStoredPlayer()
    {
        string stored = UserManager.StoredUserId;
        if (stored.Length == 0)
        {
            Debug.Log("SampleServices: no stored player to sign in");
            return;
        }
        UserManager.LogIn(stored, (result, challenges, user) =>
        {
            Debug.Log("SampleServices: signed in " + result);
            // The player's data is here: a social-network token kept from an earlier run logs in again.
            if (result == DownloadResult.Success)
                ((FacebookSocialManager)AbstractSocialManager.Instance).AfterSignIn();
        });
    }
}
