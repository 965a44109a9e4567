using NerraEngine;

// The game's main service object: made once from its prefab, kept across level loads; at its start-up it
// makes the menu screen manager, whose UI rig rides under this object's transform, and starts it.
public class ServiceObjectStartup : MonoBehaviour
{
    public const string PrefabName = "ServiceObject";

    public static ServiceObjectStartup Instance;
    public static MenuScreenManager ScreenManager;

    // A second call while the object made by the first is alive changes nothing.
    public static void Initialize()
    {
        if (Instance != null)
            return;
        GameObject made = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab(PrefabName, 0));
        NerraEngine.Object.DontDestroyOnLoad(made);
    }

    void Awake()
    {
        Instance = this;
        if (GetComponent<MatchValueService>() == null)
            gameObject.AddComponent(typeof(MatchValueService));
        ScreenManager = new MenuScreenManager(gameObject);
        ScreenManager.Start();
    }
}
