using NerraEngine;
using Vintar.Common;

// A check run of the remote settings the sample services start: once a download has installed them, logs the
// "greeting" setting as the common library reads it and quits.
public class SampleRemoteSettings : MonoBehaviour
{
    void Update()
    {
        if (!RemoteSettings.IsUpdated)
            return;
        Debug.Log("SampleRemoteSettings: greeting " + SettingsHolder.Get("greeting", "none", null));
        Application.Quit();
    }
}
