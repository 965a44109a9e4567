using System.IO;
using NerraEngine;

// The test fight level: a launcher for the first two characters on the first fight stage. Half a second into
// the fight the main camera's frame is read back with the fighters shown and hidden; both are written as PNGs
// to the data path and the pixels that differ in each half are logged.
public class SampleTestFight : SampleGameStart
{
    public const int Width = 320;
    public const int Height = 240;
    public const int FramesIntoFight = 10;

    int fightFrames = -1;

    void Awake()
    {
        Begin();
        DontDestroyOnLoad(gameObject);
        GameObject holder = new GameObject("TestFightLauncher");
        TestFightLauncher launcher = holder.AddComponent<TestFightLauncher>();
        launcher.LeftType = CharacterType.Fighter1;
        launcher.RightType = CharacterType.Fighter2;
        launcher.FightScene = FightSceneName.StageDojo;
        BattleReplay.FightStarted += delegate { fightFrames = 0; };
    }

    void Update()
    {
        if (fightFrames < 0 || ++fightFrames != FramesIntoFight)
            return;
        if (BattleReplay.LeftFighter == null || BattleReplay.RightFighter == null || MainCameraRig.Instance == null)
        {
            Debug.LogError(LogPrefix + "no fighters to show half a second into the fight");
            return;
        }
        Camera view = MainCameraRig.Instance.MainCamera;
        Texture2D both = Shoot(view);
        // Hidden by their renderers: their animations and the fight go on.
        Show(false);
        Texture2D none = Shoot(view);
        Show(true);
        Color[] a = both.GetPixels(0, 0, Width, Height, 0), b = none.GetPixels(0, 0, Width, Height, 0);
        int left = 0, right = 0;
        for (int i = 0; i < a.Length; ++i)
        {
            Color32 x = a[i], y = b[i];
            if (x.r == y.r && x.g == y.g && x.b == y.b)
                continue;
            if (i % Width < Width / 2)
                ++left;
            else
                ++right;
        }
        string folder = Application.persistentDataPath;
        File.WriteAllBytes(Path.Combine(folder, "TestFight-fighters.png"), both.EncodeToPNG());
        File.WriteAllBytes(Path.Combine(folder, "TestFight-stage.png"), none.EncodeToPNG());
        Debug.Log(LogPrefix + "with the fighters hidden " + left + " pixels of the left half and " + right +
            " of the right half differ; the frames are in " + folder);
        Destroy(both);
        Destroy(none);
    }

    static void Show(bool shown)
    {
        foreach (Character fighter in new[] { BattleReplay.LeftFighter, BattleReplay.RightFighter })
        {
            foreach (Renderer renderer in fighter.GetComponentsInChildren<Renderer>())
                renderer.enabled = shown;
        }
    }

    static Texture2D Shoot(Camera camera)
    {
        RenderTexture target = new RenderTexture(Width, Height, 16);
        RenderTexture before = camera.targetTexture;
        camera.targetTexture = target;
        camera.Render();
        camera.targetTexture = before;
        RenderTexture.active = target;
        Texture2D copy = new Texture2D(Width, Height);
        copy.ReadPixels(new Rect(0, 0, Width, Height), 0, 0);
        copy.Apply();
        RenderTexture.active = null;
        Destroy(target);
        return copy;
    }
}
