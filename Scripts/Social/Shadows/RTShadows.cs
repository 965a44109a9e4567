using System;
using System.Collections.Generic;
using NerraEngine;

// Soft character shadows without the engine's shadow maps: an orthographic camera far above the scene
// renders the casters' shadow shapes (on the shadow layer) into a render texture, fitted each frame around
// the casters' shadows along the light; ground receivers sample it. One per process, made by Setup on a
// root object kept across level loads. Main thread only; the statics are not locked.
public class RTShadows : MonoBehaviour
{
    public enum State
    {
        None = 0,
        Unsupported = 1,
        Ready = 2,
    }

    public const string RootName = "RTShadows";
    public const string CameraName = "RTShadowsCamera";
    public const string LayerName = "Shadows";
    public const string ReceiverShaderName = "Shadows/BlobReceiver";
    public const string ShadowTextureProperty = "_ShadowTex";
    public const string ShadowRectProperty = "_ShadowRect";
    public const string HeightSpanProperty = "_HeightSpan";
    public const string MinHeightProperty = "_MinHeight";
    public const string ShadowColorProperty = "_ShadowColor";

    RenderTexture shadowTexture;
    GameObject cameraObject;
    Transform cameraTransform;
    Camera shadowCamera;
    Transform root;
    Transform lightTransform;
    readonly List<Renderer> receivers = new List<Renderer>();
    int textureHeight = 1;
    float casterStrength = 0.6f;
    float minHeight;
    float heightSpan;
    float borderScaleX;
    float borderScaleY;
    float innerAspect;
    // (right x, far z, width, depth) of the world rectangle the texture covers.
    Vector4 shadowRect;

    // Looked up once: a frame sets them on every receiver.
    static readonly int shadowRectId = Shader.PropertyToID(ShadowRectProperty);
    static readonly int heightSpanId = Shader.PropertyToID(HeightSpanProperty);
    static readonly int minHeightId = Shader.PropertyToID(MinHeightProperty);

    static State currentState = State.None;
    static RTShadows instance;
    static ShadowSettings lastSettings;
    static readonly List<ShadowCasterRecord> casters;

    public static event Action<State> StateChanged;

    static RTShadows()
    {
        casters = new List<ShadowCasterRecord>();
    }

    public static State CurrentState
    {
        get { return currentState; }
    }

    public static RTShadows Instance
    {
        get { return instance; }
    }

    public static List<ShadowCasterRecord> Casters
    {
        get { return casters; }
    }

    public RenderTexture ShadowTexture { get { return shadowTexture; } }
    public Camera ShadowCamera { get { return shadowCamera; } }
    public int TextureHeight { get { return textureHeight; } }
    public float CasterStrength { get { return casterStrength; } }
    public float MinHeight { get { return minHeight; } }
    public float HeightSpan { get { return heightSpan; } }
    public float BorderScaleX { get { return borderScaleX; } }
    public float BorderScaleY { get { return borderScaleY; } }
    public float InnerAspect { get { return innerAspect; } }
    public Vector4 ShadowRect { get { return shadowRect; } }

    public static void AddStateChanged(Action<State> handler) { StateChanged += handler; }
    public static void RemoveStateChanged(Action<State> handler) { StateChanged -= handler; }

    public static void Setup(GameObject parent)
    {
        Setup(parent != null ? parent.transform : null);
    }

    // The two iPad generations of the "iPad4," identifiers get no shadows, on every call.
    public static void Setup(Transform parent)
    {
        int generation = iPhone.generation;
        if (generation == 19 || generation == 20)
        {
            SetState(State.Unsupported);
            return;
        }
        if (currentState != State.None)
            return;
        if (!SystemInfo.supportsRenderTextures || !SystemInfo.SupportsRenderTextureFormat((int)RenderTextureFormat.ARGB32))
        {
            SetState(State.Unsupported);
            return;
        }
        GameObject holder = new GameObject(RootName);
        DontDestroyOnLoad(holder);
        RTShadows shadows = holder.AddComponent<RTShadows>();
        instance = shadows;
        shadows.root = holder.transform;
        shadows.root.parent = parent;
        shadows.root.localPosition = Vector3.zero;
        shadows.root.localRotation = Quaternion.identity;

        shadows.cameraObject = new GameObject(CameraName);
        shadows.cameraTransform = shadows.cameraObject.transform;
        shadows.cameraTransform.parent = shadows.root;
        shadows.shadowCamera = shadows.cameraObject.AddComponent<Camera>();
        // Until it has its texture it would draw over the screen.
        shadows.shadowCamera.enabled = false;
        shadows.shadowCamera.cullingMask = 1 << (LayerMask.NameToLayer(LayerName) & 31);
        SetState(State.Ready);
    }

    public static void SetState(State state)
    {
        if (state == currentState)
            return;
        currentState = state;
        Action<State> handlers = StateChanged;
        if (handlers != null)
            handlers(state);
    }

    public static void Configure(ShadowSettings settings)
    {
        lastSettings = settings;
        if (instance != null)
            instance.ApplySettings(settings);
    }

    // The settings of the last Configure again, and the shadow colour on every receiver; nothing without
    // the component.
    public static void Refresh()
    {
        if (instance == null)
            return;
        if (lastSettings != null)
            instance.ApplySettings(lastSettings);
        for (int i = 0; i < instance.receivers.Count; ++i)
        {
            if (instance.receivers[i] != null)
                instance.receivers[i].sharedMaterial.SetColor(ShadowColorProperty, ShadowColor.Value);
        }
    }

    // An area of no width or depth has no texture shape: such settings are refused as a whole.
    public void ApplySettings(ShadowSettings settings)
    {
        if (currentState != State.Ready || settings == null)
            return;
        Vector3 area = settings.areaScale;
        if (!HasExtent(area.x) || !HasExtent(area.z))
        {
            Debug.LogError("RTShadows: the shadow area scale " + area + " needs a width and a depth; settings ignored");
            return;
        }
        root.localScale = area;
        textureHeight = settings.textureHeight;
        lightTransform = settings.shadowLight != null ? settings.shadowLight.transform : null;
        Vector3 scale = root.localScale;
        root.localScale = new Vector3(Math.Abs(scale.x), scale.y, Math.Abs(scale.z));
        UpdateTexture();
        ApplyTextureToAll(receivers);
        for (int i = 0; i < casters.Count; ++i)
        {
            casters[i].SetStrength(instance.casterStrength);
            casters[i].Show();
        }
    }

    static bool HasExtent(float value)
    {
        return value != 0.0f && !float.IsNaN(value) && !float.IsInfinity(value);
    }

    public static void AddCaster(BlobShadowCaster caster)
    {
        ShadowCasterRecord record = ShadowCasterRecord.Create(caster);
        if (record == null)
            return;
        if (currentState == State.Ready && instance != null && instance.enabled)
        {
            record.SetStrength(instance.casterStrength);
            record.Show();
        }
        casters.Add(record);
    }

    public static void RemoveCaster(BlobShadowCaster caster)
    {
        if (caster == null)
            return;
        int id = caster.GetInstanceID();
        for (int i = casters.Count - 1; i >= 0; --i)
            if (casters[i].OwnerId == id)
                casters.RemoveAt(i);
    }

    public bool AddReceiver(Renderer receiver)
    {
        if (receivers.Contains(receiver))
            return false;
        Material material = receiver.sharedMaterial;
        if (material == null || material.shader == null || material.shader.name != ReceiverShaderName)
            return false;
        ApplyTexture(receiver);
        receivers.Add(receiver);
        return true;
    }

    public bool IsReceiver(Renderer receiver)
    {
        return receivers.Contains(receiver);
    }

    public void RemoveReceiver(Renderer receiver)
    {
        receivers.Remove(receiver);
    }

    public void ApplyTexture(Renderer receiver)
    {
        receiver.sharedMaterial.SetTexture(ShadowTextureProperty, shadowTexture);
    }

    public void ApplyTextureToAll(List<Renderer> list)
    {
        for (int i = 0; i < list.Count; ++i)
            ApplyTexture(list[i]);
    }

    public void UpdateTexture()
    {
        Vector3 scale = root.localScale;
        float ratio = scale.x / scale.z;
        int h = textureHeight;
        int w = (int)(h * ratio);
        if (ratio > 0.0f || float.IsNaN(ratio))
        {
            if (h < 3)
            {
                h = 3;
                textureHeight = h;
                w = (int)(3 * ratio);
            }
        }
        else if (w < 3)
        {
            w = 3;
            h = (int)(3 / ratio);
            textureHeight = h;
        }
        innerAspect = (float)(w - 2) / (h - 2);
        borderScaleX = (float)w / (w - 2);
        borderScaleY = (float)h / (h - 2);
        if (shadowTexture == null || shadowTexture.width != w || shadowTexture.height != h)
        {
            RenderTexture previous = shadowTexture;
            RenderTexture texture = new RenderTexture(w, h, 0, RenderTextureFormat.ARGB32);
            texture.antiAliasing = 8;
            texture.wrapMode = TextureWrapMode.Clamp;
            texture.filterMode = FilterMode.Trilinear;
            texture.isPowerOfTwo = false;
            shadowTexture = texture;
            if (previous != null)
            {
                if (shadowCamera.targetTexture == previous)
                    shadowCamera.targetTexture = null;
                Destroy(previous);
            }
        }
        cameraTransform.position = root.position + new Vector3(0.0f, minHeight + 990.0f, 0.0f);
        cameraTransform.localEulerAngles = new Vector3(90.0f, 0.0f, 0.0f);
        shadowCamera.orthographic = true;
        shadowCamera.nearClipPlane = 0.3f;
        shadowCamera.farClipPlane = 1000.0f;
        shadowCamera.clearFlags = CameraClearFlags.SolidColor;
        shadowCamera.backgroundColor = new Color(0.0f, 0.0f, 0.0f, 1.0f);
        shadowCamera.transparencySortMode = TransparencySortMode.Orthographic;
        shadowCamera.hdr = false;
        shadowCamera.aspect = innerAspect;
        shadowCamera.targetTexture = shadowTexture;
        shadowCamera.enabled = true;
    }

    // After the casters moved for the frame.
    void LateUpdate()
    {
        UpdateProjection();
    }

    public void UpdateProjection()
    {
        int count = casters.Count;
        if (count == 0 || lightTransform == null)
            return;
        Vector2 range = casters[0].GetHeightRange();
        for (int i = 1; i < count; ++i)
        {
            Vector2 next = casters[i].GetHeightRange();
            range.x = Math.Min(range.x, next.x);
            range.y = Math.Max(range.y, next.y);
        }
        minHeight = range.x;
        heightSpan = range.y - range.x;

        Vector3 light = lightTransform.forward;
        Vector4 b = casters[0].GetProjectedBounds(light, minHeight);
        for (int i = 1; i < count; ++i)
        {
            Vector4 r = casters[i].GetProjectedBounds(light, minHeight);
            b.x = Math.Min(b.x, r.x);
            b.y = Math.Max(b.y, r.y);
            b.z = Math.Max(b.z, r.z);
            b.w = Math.Min(b.w, r.w);
        }
        float y = cameraTransform.position.y;
        cameraTransform.position = new Vector3(b.x + (b.z - b.x) / 2.0f, y, b.y - (b.y - b.w) / 2.0f);

        float width = b.z - b.x;
        float depth = b.y - b.w;
        if (width / depth > innerAspect)
        {
            float fitted = width / innerAspect;
            shadowRect = new Vector4(b.z, b.y + (fitted - depth) / 2.0f, width, fitted);
        }
        else
        {
            float fitted = depth * innerAspect;
            shadowRect = new Vector4(b.z + (fitted - width) / 2.0f, b.y, fitted, depth);
        }
        cameraTransform.position = new Vector3(shadowRect.x - shadowRect.z / 2.0f, y, shadowRect.y - shadowRect.w / 2.0f);
        shadowCamera.orthographicSize = shadowRect.w / 2.0f;

        float w2 = borderScaleX * shadowRect.z;
        float d2 = borderScaleY * shadowRect.w;
        shadowRect = new Vector4(shadowRect.x + (w2 - shadowRect.z) / 2.0f, shadowRect.y + (d2 - shadowRect.w) / 2.0f,
                                 w2, d2);

        for (int i = 0; i < receivers.Count; ++i)
        {
            Material material = receivers[i].sharedMaterial;
            material.SetVector(shadowRectId, shadowRect);
            material.SetFloat(heightSpanId, heightSpan);
            material.SetFloat(minHeightId, minHeight);
        }
        for (int i = 0; i < count; ++i)
            casters[i].UpdateMaterial(heightSpan, minHeight);
    }

    // Only the next ApplySettings shows them all again.
    void OnDisable()
    {
        for (int i = 0; i < casters.Count; ++i)
            casters[i].Hide();
    }

    void OnDrawGizmos()
    {
        DrawShadowRect(shadowRect, Color.red);
    }

    public static void DrawShadowRect(Vector4 rect, Color color)
    {
        Gizmos.color = color;
        float x = rect.x;
        float z = rect.y;
        float w = rect.z;
        float d = rect.w;
        Gizmos.DrawLine(new Vector3(x - w, 0.0f, z), new Vector3(x, 0.0f, z));
        Gizmos.DrawLine(new Vector3(x, 0.0f, z), new Vector3(x, 0.0f, z - d));
        Gizmos.DrawLine(new Vector3(x, 0.0f, z - d), new Vector3(x - w, 0.0f, z - d));
        Gizmos.DrawLine(new Vector3(x - w, 0.0f, z - d), new Vector3(x - w, 0.0f, z));
    }
}
