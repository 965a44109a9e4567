using NerraEngine;

// The blit demo level: a camera of half height 2 clearing to (0.2, 0.4, 0.8) over a red 1 x 1 quad at the
// centre, its image through the blit effect with the inverting shader. Frame 5 is asked for as "blitdemo.png":
// the background shows (0.8, 0.6, 0.2) and the quad cyan.
public class SampleBlitEffectDemo : MonoBehaviour
{
    public const string ShotFile = "blitdemo.png";
    public const string InvertShader = "Hidden/InvertColour";
    int frames;

    void Start()
    {
        Camera view = SampleDemoParts.MakeCamera("Blit view", 2, 1, new Color(0.2f, 0.4f, 0.8f, 1), 0);
        GameObject quad = SampleDemoParts.Quad("Red quad", 0, 1, 1, Vector3.zero);
        quad.renderer.sharedMaterial = SampleDemoParts.FlatMaterial(SampleDemoParts.Flat(Color.red));
        // Inactive while set up, so that the effect wakes with its shader.
        GameObject holder = view.gameObject;
        holder.SetActive(false);
        ShaderBlitEffect effect = holder.AddComponent<ShaderBlitEffect>();
        effect.Shader = Shader.Find(InvertShader);
        holder.SetActive(true);
        Debug.Log("SampleBlitEffectDemo: material " + (effect.Material != null ? "made" : "missing"));
    }

    void Update()
    {
        ++frames;
        if (frames == 5)
            Application.CaptureScreenshot(ShotFile);
    }
}
