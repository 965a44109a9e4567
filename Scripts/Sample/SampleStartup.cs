using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins;

// The sample start-up of the game's services on the first scene; the game's own is AppBootstrap. It leaves the
// game flow in state 0 and the level in place. Its object becomes the root object, kept across level loads, with
// the main-thread queue's drain, the game speed, the projected shadows and the stage holder on it; the animation
// table is built; the device services, the server client's headers, its cache cleaned of old entries and its
// default time-out; the registration's and the remote settings' addresses; the main camera rig, on which
// SampleCameraRig plays one move; the title's music loop. A copy made by loading the scene again leaves the
// first root in place and goes.
public class SampleStartup : MonoBehaviour
{
    void Awake()
    {
        if (AppBootstrap.RootObject != null && AppBootstrap.RootObject != gameObject)
        {
            Destroy(gameObject);
            return;
        }
        AppBootstrap.RootObject = gameObject;
        DontDestroyOnLoad(gameObject);
        ThreadPooling.Initialize();
        GameSpeedManager.Install();
        RTShadows.Setup(gameObject);
        // The keeper of the stage in use, until a game start-up puts it on the root object.
        if (GetComponent<StageHolder>() == null)
            gameObject.AddComponent<StageHolder>();
        // The fighters' animation table is built here rather than at the first fight.
        Animations.Init();
        DeviceUtility.Initialize();
        DataParser.InitializeServerClient();
        // The addresses of the service settings, as the game's start-up takes them.
        Dictionary<string, string> settings = ServiceSettings.Load();
        AppBootstrap.ConfigureRegistration(settings);
        AppBootstrap.StartRemoteSettings(settings);
        // The main camera rig, until a game start-up makes it; the sample plays one move on it.
        if (MainCameraRig.Instance == null)
            SampleCameraRig.CreateRig(gameObject);
    }

    // The title's music, until the game flow plays it; on the first frame, after the scene's own start-up, as
    // it reads the saved volumes.
    void Start()
    {
        SoundsManager.PlayLoopById(13, SoundsManager.LoopSoundChannel.MusicLoop, 1.0f, 0.0f);
    }
}
