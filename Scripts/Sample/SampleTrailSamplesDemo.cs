using NerraEngine;
using Wrenloft.Effects.Trails;

// The trail samples' demo level, time moving 1/10 s a frame: a camera of half height 2 clearing black over
// layer 26; a spin mover there circles in the screen's plane (0.05 forward and 6 degrees a frame) with a red
// trail behind it; a heat gun whose smoke is a trail fires in frames 1 to 3 (1 heat a shot, threshold 1) and
// cools by the frame time. Frames 5 and 35 log whether the smoke emits and the heat; frame 30 is asked for as
// "trailsamples.png".
public class SampleTrailSamplesDemo : MonoBehaviour
{
    public const int Layer = 26;
    public const string ShotFile = "trailsamples.png";
    int frames;
    HeatGun gun;

    void Start()
    {
        Time.captureFramerate = 10;
        SampleDemoParts.MakeCamera("Trail view", 2, 1 << Layer, Color.black, 0);
        Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
        material.mainTexture = SampleDemoParts.Flat(Color.white);

        GameObject spinner = new GameObject("Spinner");
        spinner.layer = Layer;
        spinner.transform.position = Vector3.zero;
        // Its up axis towards the camera: it circles in the screen's plane.
        spinner.transform.rotation = Quaternion.Euler(-90, 0, 0);
        SpinMover mover = spinner.AddComponent<SpinMover>();
        mover.Speed = 0.05f;
        mover.TurnDegrees = 6.0f;
        Trail spinTrail = Trail("Spin trail", spinner.transform, material, new Color(1, 0, 0, 1));
        spinTrail.Emitting = true;

        GameObject gunObject = new GameObject("Gun");
        gunObject.layer = Layer;
        gunObject.SetActive(false);
        gun = gunObject.AddComponent<HeatGun>();
        gun.Muzzle = gunObject.transform;
        gun.EjectPoint = gunObject.transform;
        GameObject shot = new GameObject("Shot");
        shot.transform.position = new Vector3(0, -100, 0);
        Rigidbody body = shot.AddComponent<Rigidbody>();
        body.useGravity = false;
        gun.ProjectilePrefab = body;
        gun.Casing = new GameObject("Casing");
        gun.MuzzleFlash = new GameObject("Flash");
        gun.SmokeTrail = Trail("Smoke", gunObject.transform, material, new Color(0.5f, 0.5f, 0.5f, 1));
        gun.HeatPerShot = 1.0f;
        gun.SmokeThreshold = 1.0f;
        gun.MaxHeat = 5.0f;
        gunObject.SetActive(true);
    }

    static Trail Trail(string name, Transform parent, Material material, Color colour)
    {
        GameObject go = new GameObject(name);
        go.layer = Layer;
        go.transform.parent = parent;
        go.transform.localPosition = Vector3.zero;
        Trail trail = go.AddComponent<Trail>();
        trail.Reset();
        trail.minPointSpacing = 0.02f;
        trail.settings.material = material;
        trail.settings.lifeSpan = 2.0f;
        trail.settings.linearSize = true;
        trail.settings.linearColor = true;
        trail.settings.sizeAtBirth = 0.15f;
        trail.settings.sizeAtDeath = 0.15f;
        trail.settings.colorAtBirth = colour;
        trail.settings.colorAtDeath = colour;
        return trail;
    }

    void Update()
    {
        ++frames;
        if (frames <= 3)
            gun.Fire();
        if (frames == 5 || frames == 35)
            Debug.Log("SampleTrailSamplesDemo: frame " + frames + " smoke " + gun.SmokeTrail.Emitting + " heat " +
                      gun.Heat.ToString("0.0"));
        if (frames == 30)
            Application.CaptureScreenshot(ShotFile);
    }
}
