using NerraEngine;
using Vintar.Common;

// A check run of the services the sample services start from their settings file: once the remote settings
// are installed, logs the "greeting" setting as the common library reads it, then registers a value through
// the registration's addresses and quits once that is done.
public class SampleRemoteSettings : MonoBehaviour
{
    bool registering;

    void Update()
    {
        if (!RemoteSettings.IsUpdated)
            return;
        if (!registering)
        {
            Debug.Log("SampleRemoteSettings: greeting " + SettingsHolder.Get("greeting", "none", null));
            registering = true;
            ServerRegistration.SetEnabledAndSync(true, "sample-token");
            return;
        }
        if (ServerRegistration.IsBusy)
            return;
        Debug.Log("SampleRemoteSettings: registered " + !ServerRegistration.NeedsSync);
        Application.Quit();
    }
}
