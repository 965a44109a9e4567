using System.Collections.Generic;
using NerraEngine;
using ShowcasePool = Nerra.Toolkit.EffectPool;

// The start-up of the effect demo level: a 12 x 12 ground (a cube under the origin) carrying the effect
// showcase, seen from above by the main camera, with one effect prefab ("Sparkle": a spinning cube whose
// light fades in after 0.1 s, released once its particles are gone) and a pool of 3 of its copies. The
// showcase repeats its spawn every frame along its sweep and the demo takes a pooled copy every 5 frames.
// At frame ReportFrame it logs the sweep's x positions in spawn order and how many pooled copies are out,
// and asks for the frame as "effectdemo.png" in the documents folder.
public class SampleEffectDemo : MonoBehaviour
{
    public const int ReportFrame = 20;
    public const string ShotFile = "effectdemo.png";
    int frames;
    EffectShowcase showcase;
    GameObject sparkle;
    readonly List<GameObject> seen = new List<GameObject>();
    readonly List<float> sweep = new List<float>();

    void Start()
    {
        GameObject eye = new GameObject("Effect view");
        eye.tag = "MainCamera";
        eye.transform.position = new Vector3(0, 10, 0);
        eye.transform.rotation = Quaternion.Euler(90, 0, 0);
        Camera view = eye.AddComponent<Camera>();
        view.orthographic = true;
        view.orthographicSize = 10;
        view.nearClipPlane = 1;
        view.farClipPlane = 20;
        view.clearFlags = CameraClearFlags.SolidColor;
        view.backgroundColor = new Color(0, 0, 1, 1);

        sparkle = GameObject.CreatePrimitive(PrimitiveType.Cube);
        sparkle.name = "Sparkle";
        sparkle.transform.position = new Vector3(0, 0.5f, 0);
        sparkle.AddComponent<ConstantSpin>();
        // Particles that outlive the demo, so that no copy is released while it runs.
        ParticleSystem particles = sparkle.AddComponent<ParticleSystem>();
        particles.startLifetime = 1000;
        sparkle.AddComponent<ParticleAutoRelease>();
        GameObject glow = new GameObject("Glow");
        glow.transform.parent = sparkle.transform;
        glow.transform.localPosition = new Vector3(0, 1, 0);
        glow.AddComponent<Light>().intensity = 2;
        LightFade fade = glow.AddComponent<LightFade>();
        fade.delay = 0.1f;
        fade.duration = 0.5f;
        fade.destroyAtEnd = true;
        glow.SetActive(false);
        sparkle.SetActive(false);

        GameObject ground = GameObject.CreatePrimitive(PrimitiveType.Cube);
        ground.name = "Ground";
        ground.transform.localScale = new Vector3(12, 1, 12);
        ground.transform.position = new Vector3(0, -0.5f, 0);
        Material plain = new Material(Shader.Find("Diffuse"));
        plain.color = new Color(0.5f, 0.5f, 0.5f, 1);
        ground.renderer.sharedMaterial = plain;
        showcase = ground.AddComponent<EffectShowcase>();
        showcase.prefabs = new[] { sparkle };
        showcase.groundMaterial = plain;
        showcase.waterGroundMaterial = plain;
        // No wait: one spawn a frame, however long the frames take.
        showcase.interval = "0";
        showcase.SetRepeat(true);

        GameObject poolHolder = new GameObject("Effect pool");
        poolHolder.SetActive(false);
        ShowcasePool pool = poolHolder.AddComponent<ShowcasePool>();
        pool.prefabs = new[] { sparkle };
        pool.counts = new[] { 3 };
        pool.hideInHierarchy = true;
        poolHolder.SetActive(true);
    }

    List<GameObject> Clones()
    {
        List<GameObject> clones = new List<GameObject>();
        foreach (Transform t in UITools.FindAllOfType<Transform>())
        {
            if (t.parent == null && t.name == sparkle.name + "(Clone)")
                clones.Add(t.gameObject);
        }
        return clones;
    }

    void Update()
    {
        ++frames;
        if (frames % 5 == 0 && ShowcasePool.isReady)
        {
            GameObject copy = ShowcasePool.Spawn(sparkle, true);
            if (copy != null)
                copy.transform.position = new Vector3(frames * 0.1f, 0.5f, 3);
        }
        foreach (GameObject go in Clones())
        {
            if (go.transform.position.z == 0 && !seen.Contains(go))
            {
                seen.Add(go);
                sweep.Add(go.transform.position.x);
            }
        }
        if (frames != ReportFrame)
            return;
        showcase.SetRepeat(false);
        int pooledOut = 0;
        foreach (GameObject go in Clones())
        {
            if (go.transform.position.z == 3 && go.activeSelf)
                ++pooledOut;
        }
        string[] xs = new string[Mathf.Min(sweep.Count, 4)];
        for (int i = 0; i < xs.Length; ++i)
            xs[i] = sweep[i].ToString(System.Globalization.CultureInfo.InvariantCulture);
        Debug.Log("SampleEffectDemo: sweep " + string.Join(",", xs) + " pooled out " + pooledOut);
        Application.CaptureScreenshot(ShotFile);
    }
}
