using System.IO;
using NerraEngine;
using Vintar.HTTP;
using Vintar.Plugins;

// A check run of the server client's start-up: the device services chosen, the client headers built, the
// response cache's folder and the default time-out; then the player quits.
public class SampleServerClient : MonoBehaviour
{
    void Start()
    {
        Debug.Log("SampleServerClient: device " + DeviceUtility.GetPlatformName() + ", bundle " +
                  DeviceUtility.GetBundleVersion());
        Debug.Log("SampleServerClient: headers " + (ServerRequests.CommonHeaders != null ? ServerRequests.CommonHeaders.Count : -1) +
                  ", time-out " + CoroutineJobs.DefaultTimeout);
        Debug.Log("SampleServerClient: cache folder " + Directory.Exists(CoroutineJobs.CacheFolder));
        Application.Quit();
    }
}
