using System.Collections;
using NerraEngine;
using Vintar.Common;

// Starts the game's services by itself a frame after its start, asks the game server for the start-up data
// and, on success, plays a practice fight of its settings at ten times speed for fastForwardSeconds of game
// time; a failed request opens the error screen. With createExtraObject it only makes its extra object.
public class QuickStartBehaviour : MonoBehaviour
{
    public const string ExtraObjectName = "QuickStartExtra";
    public const float FastForwardScale = 10.0f;

    public int fastForwardSeconds = 25;
    public bool createExtraObject = false;
    public bool soundOn = true;
    public int setupValue1 = 4;
    public int setupValue2 = 2;
    public int setupValue3 = 6;
    public int setupValue4 = 3;
    public bool setupFlag = true;
    // Set in the level; not read here.
    public GameObject sceneObject;

    void Start()
    {
        CoroutineHost.Start(Run());
    }

    // False once the game flow has started.
    public bool CanStart()
    {
        return !GameFlow.Started;
    }

    public IEnumerator Run()
    {
        yield return null;
        if (!CanStart())
        {
            Destroy(gameObject);
            yield break;
        }
        if (createExtraObject)
        {
            new GameObject(ExtraObjectName).AddComponent<CoroutineHostBehaviour>();
            yield break;
        }
        AudioListener.volume = soundOn ? 1.0f : 0.0f;
        ThreadPooling.Initialize();
        GameSpeed.Initialize();
        Animations.Init();
        PoolRegistry.Init();
        ServiceObjectStartup.Initialize();
        // As at the start-up: the practice fight's stage holds no camera of its own.
        if (MainCameraRig.Instance == null)
            MainCameraRig.Create();
        DataParser.RequestGameData(OnGameData);
    }

    public IEnumerator FastForward()
    {
        Time.timeScale = FastForwardScale;
        yield return new WaitForSeconds(fastForwardSeconds);
        Time.timeScale = 1.0f;
    }

    void OnGameData(DownloadResult result)
    {
        if (result == DownloadResult.Success)
        {
            CoroutineHost.Start(FastForward());
            GameFlow.StartPracticeFight(setupValue1, setupValue2, setupValue3, setupValue4, setupFlag);
        }
        else
            GameFlow.ShowServerError(result);
    }
}
