using System;
using NerraEngine;
using Vintar.Common;
using Vintar.HTTP;

// Sends one request through the game's HTTP client to each of the two addresses its environment names, logs
// each outcome, then waits for the remote settings (at most a minute of real time), logs their "greeting"
// and asks the player to quit.
public class HttpsProbe : MonoBehaviour
{
    public const string TrustedVariable = "NERRA_PROBE_TRUSTED_URL";
    public const string SelfSignedVariable = "NERRA_PROBE_SELF_SIGNED_URL";

    int pending = -1;

    void Update()
    {
        if (pending < 0)
        {
            pending = 2;
            Probe("trusted", Environment.GetEnvironmentVariable(TrustedVariable));
            Probe("self-signed", Environment.GetEnvironmentVariable(SelfSignedVariable));
            return;
        }
        if (pending > 0 || !(RemoteSettings.IsUpdated || Time.realtimeSinceStartup > 60))
            return;
        Debug.Log("HttpsProbe: greeting " + SettingsHolder.Get("greeting", "none", null));
        Application.Quit();
    }

    void Probe(string name, string url)
    {
        IRequest request = RequestFactory.Get(new Uri(url));
        CoroutineJobs.Run(request, (done, cached) =>
        {
            Debug.Log("HttpsProbe: " + name + " " +
                      (done.IsSuccess ? done.Response.StatusCode + " " + done.Response : done.ErrorText));
            --pending;
        }, false, false);
    }
}
