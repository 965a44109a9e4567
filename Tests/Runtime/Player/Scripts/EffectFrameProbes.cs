using System;
using System.Reflection;
using NerraEngine;

// A camera over one quad seen through an image effect of the game's scripts (found by name: this assembly does
// not reference the game's), the level's own cameras stepping aside. The quad is bright (204, 153, 77) in frames
// 1-4, dark (102, 77, 38) in frames 5-7 and bright again in frames 8-10; after every camera rendered, a last
// camera logs the back buffer's centre pixel as "<class>: frame <n> <r> <g> <b>". Quits after frame 10.
public abstract class EffectFrameProbe : MonoBehaviour
{
    public static readonly Color Bright = new Color(204 / 255.0f, 153 / 255.0f, 77 / 255.0f, 1);
    public static readonly Color Dark = new Color(102 / 255.0f, 77 / 255.0f, 38 / 255.0f, 1);

    // The effect's class in the game's scripts, and its shader fields with the shipped shaders' names.
    protected abstract string EffectClass { get; }
    protected abstract string[] ShaderFields { get; }

    protected Camera view;
    Texture2D colour;
    int frame;

    void Start()
    {
        foreach (NerraEngine.Object other in NerraEngine.Object.FindObjectsOfType(typeof(Camera)))
            ((Camera)other).enabled = false;
        QualitySettings.SetQualityLevel(0, false);
        RenderSettings.fog = false;

        GameObject holder = new GameObject("Effect view");
        view = (Camera)holder.AddComponent(typeof(Camera));
        view.transform.position = new Vector3(0, 0, -10);
        view.orthographic = true;
        view.orthographicSize = 2;
        view.clearFlags = CameraClearFlags.SolidColor;
        view.backgroundColor = new Color(0, 0, 0, 1);
        view.cullingMask = 1 << 12;
        view.nearClipPlane = 1;
        view.farClipPlane = 21;
        Type type = Type.GetType(EffectClass + ", Assembly-CSharp");
        Component effect = holder.AddComponent(type);
        string[] fields = ShaderFields;
        for (int i = 0; i < fields.Length; i += 2)
            type.GetField(fields[i]).SetValue(effect, Shader.Find(fields[i + 1]));
        Configure(type, effect);

        // A quad of side 2 at z 0 showing a texture of one texel (the copy shader draws its texture as it is).
        GameObject shown = new GameObject("Quad");
        shown.layer = 12;
        Mesh mesh = new Mesh();
        mesh.vertices = new[] { new Vector3(-1, -1, 0), new Vector3(1, -1, 0), new Vector3(1, 1, 0), new Vector3(-1, 1, 0) };
        mesh.uv = new[] { new Vector2(0.5f, 0.5f), new Vector2(0.5f, 0.5f), new Vector2(0.5f, 0.5f), new Vector2(0.5f, 0.5f) };
        mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
        ((MeshFilter)shown.AddComponent(typeof(MeshFilter))).mesh = mesh;
        colour = new Texture2D(1, 1);
        Paint(Bright);
        Material material = new Material(Shader.Find("Hidden/BlitCopy"));
        material.mainTexture = colour;
        ((Renderer)shown.AddComponent("MeshRenderer")).sharedMaterial = material;

        GameObject reader = new GameObject("Reader");
        Camera last = (Camera)reader.AddComponent(typeof(Camera));
        last.depth = 100;
        last.clearFlags = CameraClearFlags.Nothing;
        last.cullingMask = 0;
        EffectFrameReader read = (EffectFrameReader)reader.AddComponent(typeof(EffectFrameReader));
        read.probe = this;
    }

    protected virtual void Configure(Type type, Component effect)
    {
    }

    void Paint(Color shown)
    {
        colour.SetPixel(0, 0, shown);
        colour.Apply(false);
    }

    void Update()
    {
        ++frame;
        Paint(frame >= 5 && frame <= 7 ? Dark : Bright);
    }

    public void Report(Color32 pixel)
    {
        Debug.Log(GetType().Name + ": frame " + frame + " " + pixel.r + " " + pixel.g + " " + pixel.b);
        if (frame >= 10)
            Application.Quit();
    }
}

// Reads the centre pixel of the back buffer once everything else rendered.
public class EffectFrameReader : MonoBehaviour
{
    public EffectFrameProbe probe;
    Texture2D pixel;

    void OnPostRender()
    {
        if (pixel == null)
            pixel = new Texture2D(1, 1);
        pixel.ReadPixels(new Rect(Screen.width / 2, Screen.height / 2, 1, 1), 0, 0, false);
        probe.Report(pixel.GetPixel(0, 0));
    }
}

// The simpler glow with its shipped shaders at its defaults.
public class BasicGlowFrameProbe : EffectFrameProbe
{
    protected override string EffectClass { get { return "GlowFlareBasicEffect"; } }
    protected override string[] ShaderFields
    {
        get
        {
            return new[] { "blendShader", "Hidden/GlowBlend", "flareShader", "Hidden/GlowFlare", "vignetteShader",
                           "Hidden/GlowVignette", "blurShader", "Hidden/GlowSeparableBlur", "addShader", "Hidden/GlowAdd",
                           "streakShader", "Hidden/GlowBlur", "brightShader", "Hidden/GlowBrightMasked" };
        }
    }
}

// The glow and flare effect with its shipped shaders at its defaults (full quality, no flares).
public class GlowFlareFrameProbe : EffectFrameProbe
{
    protected override string EffectClass { get { return "GlowFlareEffect"; } }
    protected override string[] ShaderFields
    {
        get
        {
            return new[] { "brightShader", "Hidden/GlowBright", "blurShader", "Hidden/GlowBlur", "flareShader",
                           "Hidden/GlowFlare", "blendShader", "Hidden/GlowBlend" };
        }
    }
}

// The overlay effect at its defaults (screen, intensity 1) over a texture of one texel (51, 102, 26).
public class OverlayFrameProbe : EffectFrameProbe
{
    protected override string EffectClass { get { return "TextureOverlayEffect"; } }
    protected override string[] ShaderFields { get { return new[] { "mainShader", "Hidden/TextureOverlay" }; } }

    protected override void Configure(Type type, Component effect)
    {
        Texture2D overlay = new Texture2D(1, 1);
        overlay.SetPixel(0, 0, new Color(51 / 255.0f, 102 / 255.0f, 26 / 255.0f, 1));
        overlay.Apply(false);
        type.GetField("overlayTexture").SetValue(effect, overlay);
    }
}

// The frustum fog seen through a perspective view (60 degrees): fog from 5 on at density 10 (0.1 a unit) in its
// grey, no height falloff at the camera's height. The quad writes no depth, so the fog reaches to the far plane
// behind it.
public class FrustumFogFrameProbe : EffectFrameProbe
{
    protected override string EffectClass { get { return "FrustumFogEffect"; } }
    protected override string[] ShaderFields { get { return new[] { "mainShader", "Hidden/FrustumFog" }; } }

    protected override void Configure(Type type, Component effect)
    {
        view.orthographic = false;
        view.fieldOfView = 60;
        type.GetField("fogStartDistance").SetValue(effect, 5.0f);
        type.GetField("fogDensity").SetValue(effect, 10.0f);
    }
}
