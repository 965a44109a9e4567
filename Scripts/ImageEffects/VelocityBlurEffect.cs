using NerraEngine;

// What the velocity blur takes its motion from and how it gathers.
public enum VelocityBlurMode
{
    CameraMotion = 0,
    Direct = 1,
    Reconstruction = 2,
    HighEndReconstruction = 3,
    ReconstructionVariant = 4,
}

// Motion blur from the camera's turn and move between frames (CameraMotion) or from a per-pixel velocity
// buffer rebuilt from the depth texture and the previous frame's view-projection, reduced to tile and
// neighbourhood maxima before the gather.
public class VelocityBlurEffect : ImageEffectBase
{
    public GameObject auxCameraObject;
    public Shader mainShader;
    public Shader highEndShader;
    public Shader exclusionShader;
    public Material mainMaterial;
    public Material highEndMaterial;
    public Texture2D ditherTexture;
    public VelocityBlurMode blurMode;
    public bool previewOn;
    public Vector3 previewMotion;
    public float translationWeight;
    public float turnWeight;
    public float velocityCap;
    public float velocityFloor;
    public float velocityGain;
    public float depthSoftness;
    public int velocityDivisor;
    public int excludedLayers;
    public float noiseAmount;
    public bool debugVelocity;
    public float debugVelocityGain;
    public Matrix4x4 currentViewProjection;
    public Matrix4x4 previousViewProjection;
    public int lastFrameCount;
    public bool wasActive;
    public Vector3 previousForward;
    public Vector3 previousRight;
    public Vector3 previousUp;
    public Vector3 previousPosition;

    public static int TileRadiusLimit;

    const int kVelocityFormat = 13;
    const float kTiny = 1.1754944e-38f;
    const string kAuxPrefix = "Velocity blur auxiliary camera for ";
    const string kAuxSuffix = " (hidden)";

    // The shader's property names.
    const string kInverseViewProjection = "_InverseViewProj";
    const string kPreviousViewProjection = "_PreviousViewProj";
    const string kCurrentToPrevious = "_CurrentToPrevious";
    const string kTileSizeA = "_TileSizeA";
    const string kTileSizeB = "_TileSizeB";
    const string kVelocityFloor = "_VelocityFloor";
    const string kVelocityGain = "_VelocityGain";
    const string kNoiseAmount = "_NoiseAmount";
    const string kVelocityBuffer = "_VelocityTex";
    const string kNeighbourMax = "_NeighbourMaxTex";
    const string kTileMax = "_TileMaxTex";
    const string kBlurVector = "_BlurVector";
    const string kDebugGain = "_DebugGain";
    const string kDepthSoftness = "_DepthSoftness";

    static VelocityBlurEffect()
    {
        TileRadiusLimit = 10;
    }

    public VelocityBlurEffect()
    {
        auxCameraObject = null;
        mainShader = null;
        highEndShader = null;
        exclusionShader = null;
        mainMaterial = null;
        highEndMaterial = null;
        ditherTexture = null;
        blurMode = VelocityBlurMode.Reconstruction;
        previewOn = false;
        previewMotion = new Vector3(1, 1, 1);
        translationWeight = 0.0f;
        turnWeight = 1.0f;
        velocityCap = 8.0f;
        velocityFloor = 0.1f;
        velocityGain = 0.375f;
        depthSoftness = 0.005f;
        velocityDivisor = 1;
        excludedLayers = 0;
        noiseAmount = 0.05f;
        debugVelocity = false;
        debugVelocityGain = 1.0f;
        currentViewProjection = new Matrix4x4();
        previousViewProjection = new Matrix4x4();
        lastFrameCount = 0;
        wasActive = false;
        previousForward = new Vector3(0, 0, 1);
        previousRight = new Vector3(1, 0, 0);
        previousUp = new Vector3(0, 1, 0);
        previousPosition = new Vector3(0, 0, 0);
    }

    protected override void Start()
    {
        ValidateResources();
        wasActive = gameObject.activeInHierarchy;
        UpdateViewProjection();
        StoreCameraFrame();
        wasActive = false;
    }

    // Replaces the base's: effectSupported is not reset here.
    protected override void OnEnable()
    {
        Camera view = camera;
        view.depthTextureMode = view.depthTextureMode | DepthTextureMode.Depth;
    }

    void OnDisable()
    {
        if (mainMaterial)
            DestroyImmediate(mainMaterial);
        mainMaterial = null;
        if (highEndMaterial)
            DestroyImmediate(highEndMaterial);
        highEndMaterial = null;
        if (auxCameraObject)
            DestroyImmediate(auxCameraObject);
        auxCameraObject = null;
    }

    public override bool ValidateResources()
    {
        VerifySupport(true, true);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
        if (computeSupported && blurMode == VelocityBlurMode.HighEndReconstruction)
            highEndMaterial = PrepareMaterial(highEndShader, highEndMaterial);
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    void UpdateViewProjection()
    {
        Camera view = camera;
        currentViewProjection = GL.GetGPUProjectionMatrix(view.projectionMatrix, true) * view.worldToCameraMatrix;
    }

    public virtual int DivideRoundUp(int x, int d)
    {
        return (x + d - 1) / d;
    }

    public virtual void EaseCameraPosition()
    {
        previousPosition = Vector3.Slerp(previousPosition, transform.position, 0.75f);
    }

    public virtual Camera GetAuxCamera()
    {
        Camera view = camera;
        if (auxCameraObject == null)
        {
            string name = kAuxPrefix + view.name + kAuxSuffix;
            auxCameraObject = GameObject.Find(name);
            if (auxCameraObject == null)
                auxCameraObject = new GameObject(name, typeof(Camera));
        }
        auxCameraObject.hideFlags = HideFlags.DontSave;
        Transform pose = auxCameraObject.transform;
        pose.position = view.transform.position;
        pose.rotation = view.transform.rotation;
        pose.localScale = view.transform.localScale;
        Camera aux = auxCameraObject.camera;
        aux.CopyFrom(view);
        aux.enabled = false;
        aux.depthTextureMode = DepthTextureMode.None;
        aux.clearFlags = CameraClearFlags.Nothing;
        return aux;
    }

    public virtual void StoreCameraFrame()
    {
        previousViewProjection = currentViewProjection;
        Transform pose = transform;
        previousForward = pose.TransformDirection(new Vector3(0, 0, 1));
        previousRight = pose.TransformDirection(new Vector3(1, 0, 0));
        previousUp = pose.TransformDirection(new Vector3(0, 1, 0));
        previousPosition = pose.position;
    }

    // The single blur vector of CameraMotion: turn in pixels across the image, then the weighted move.
    public Vector4 CameraBlurVector(int width)
    {
        Transform pose = transform;
        Vector3 up = pose.up, forward = pose.forward, right = pose.right;
        float fov = camera.fieldOfView;
        float u = Vector3.Dot(up, new Vector3(0, 1, 0));
        Vector3 d = previousPosition - pose.position;
        float turnScale = width * 0.75f;
        float forwardAngle = Vector3.Angle(forward, previousForward);
        Vector4 blur = new Vector4(0, 0, 0, 0);
        blur.x = turnWeight * Vector3.Angle(up, previousUp) / fov * turnScale;
        blur.y = turnWeight * u * forwardAngle / fov * turnScale;
        blur.z = turnWeight * (1.0f - u) * forwardAngle / fov * turnScale;
        if (d.magnitude > kTiny && translationWeight > kTiny)
        {
            float moveScale = width * 0.5f;
            blur.w = translationWeight * Vector3.Dot(forward, d) * moveScale;
            blur.x += translationWeight * Vector3.Dot(up, d) * moveScale;
            blur.y += translationWeight * Vector3.Dot(right, d) * moveScale;
        }
        return blur;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        if (blurMode == VelocityBlurMode.CameraMotion)
            EaseCameraPosition();
        RenderTextureFormat format = SystemInfo.SupportsRenderTextureFormat(kVelocityFormat)
            ? (RenderTextureFormat)kVelocityFormat : (RenderTextureFormat)kHDRFormat;
        // A divisor below 1 would divide by zero or turn the size negative: the buffer is then full size.
        int divisor = velocityDivisor > 0 ? velocityDivisor : 1;
        RenderTexture velocity = RenderTexture.GetTemporary(DivideRoundUp(source.width, divisor),
                                                            DivideRoundUp(source.height, divisor), 0, format);
        velocityCap = Mathf.Max(2.0f, velocityCap);
        bool fallback = blurMode == VelocityBlurMode.HighEndReconstruction && highEndMaterial == null;
        if (blurMode == VelocityBlurMode.Reconstruction || blurMode == VelocityBlurMode.ReconstructionVariant || fallback)
            velocityCap = Mathf.Min(velocityCap, TileRadiusLimit);
        int cap = (int)velocityCap;
        int columns = DivideRoundUp(velocity.width, cap);
        int rows = DivideRoundUp(velocity.height, cap);
        float tileSize = velocity.width / columns;
        RenderTexture tileMax = RenderTexture.GetTemporary(columns, rows, 0, format);
        RenderTexture neighbourMax = RenderTexture.GetTemporary(columns, rows, 0, format);
        velocity.filterMode = FilterMode.Point;
        tileMax.filterMode = FilterMode.Point;
        neighbourMax.filterMode = FilterMode.Point;
        if (ditherTexture)
            ditherTexture.filterMode = FilterMode.Point;
        source.wrapMode = TextureWrapMode.Clamp;
        velocity.wrapMode = TextureWrapMode.Clamp;
        tileMax.wrapMode = TextureWrapMode.Clamp;
        neighbourMax.wrapMode = TextureWrapMode.Clamp;

        UpdateViewProjection();
        bool active = gameObject.activeInHierarchy;
        if (active && !wasActive)
            StoreCameraFrame();
        wasActive = active;

        Matrix4x4 inverse = currentViewProjection.inverse;
        mainMaterial.SetMatrix(kInverseViewProjection, inverse);
        mainMaterial.SetMatrix(kPreviousViewProjection, previousViewProjection);
        mainMaterial.SetMatrix(kCurrentToPrevious, previousViewProjection * inverse);
        mainMaterial.SetFloat(kTileSizeA, tileSize);
        mainMaterial.SetFloat(kTileSizeB, tileSize);
        mainMaterial.SetFloat(kVelocityFloor, velocityFloor);
        mainMaterial.SetFloat(kVelocityGain, velocityGain);
        mainMaterial.SetFloat(kNoiseAmount, noiseAmount);
        mainMaterial.SetTexture(EffectProperties.Noise, ditherTexture);
        mainMaterial.SetTexture(kVelocityBuffer, velocity);
        mainMaterial.SetTexture(kNeighbourMax, neighbourMax);
        mainMaterial.SetTexture(kTileMax, tileMax);

        Camera view = camera;
        if (previewOn)
        {
            Matrix4x4 motion = Matrix4x4.TRS(previewMotion * 0.3333f, Quaternion.identity, new Vector3(1, 1, 1));
            previousViewProjection = GL.GetGPUProjectionMatrix(view.projectionMatrix, true) * motion *
                                     view.worldToCameraMatrix;
            mainMaterial.SetMatrix(kPreviousViewProjection, previousViewProjection);
            mainMaterial.SetMatrix(kCurrentToPrevious, previousViewProjection * inverse);
        }

        if (blurMode == VelocityBlurMode.CameraMotion)
        {
            Vector4 blur = previewOn
                ? new Vector4(previewMotion.y, previewMotion.x, 0.0f, previewMotion.z) * 0.5f * view.fieldOfView
                : CameraBlurVector(source.width);
            mainMaterial.SetVector(kBlurVector, blur);
        }
        else
        {
            Graphics.Blit(source, velocity, mainMaterial, 0);
            if (excludedLayers != 0)
            {
                Camera aux = GetAuxCamera();
                if (aux && excludedLayers != 0 && exclusionShader && exclusionShader.isSupported)
                {
                    aux.targetTexture = velocity;
                    aux.cullingMask = excludedLayers;
                    aux.RenderWithShader(exclusionShader, "");
                }
            }
        }

        if (!previewOn && Time.frameCount != lastFrameCount)
        {
            lastFrameCount = Time.frameCount;
            StoreCameraFrame();
        }

        source.filterMode = FilterMode.Bilinear;

        if (debugVelocity)
        {
            mainMaterial.SetFloat(kDebugGain, debugVelocityGain);
            Graphics.Blit(velocity, destination, mainMaterial, 1);
        }
        else if (blurMode == VelocityBlurMode.HighEndReconstruction && !fallback)
        {
            highEndMaterial.SetFloat(kVelocityFloor, velocityFloor);
            highEndMaterial.SetFloat(kVelocityGain, velocityGain);
            highEndMaterial.SetFloat(kNoiseAmount, noiseAmount);
            highEndMaterial.SetTexture(EffectProperties.Noise, ditherTexture);
            highEndMaterial.SetTexture(kVelocityBuffer, velocity);
            highEndMaterial.SetTexture(kNeighbourMax, neighbourMax);
            highEndMaterial.SetFloat(kDepthSoftness, Mathf.Max(0.00025f, depthSoftness));
            highEndMaterial.SetFloat(kTileSizeB, tileSize);
            Graphics.Blit(velocity, tileMax, highEndMaterial, 0);
            Graphics.Blit(tileMax, neighbourMax, highEndMaterial, 1);
            Graphics.Blit(source, destination, highEndMaterial, 2);
        }
        else if (blurMode == VelocityBlurMode.Reconstruction || fallback ||
                 blurMode == VelocityBlurMode.ReconstructionVariant)
        {
            mainMaterial.SetFloat(kDepthSoftness, Mathf.Max(0.00025f, depthSoftness));
            Graphics.Blit(velocity, tileMax, mainMaterial, 2);
            Graphics.Blit(tileMax, neighbourMax, mainMaterial, 3);
            Graphics.Blit(source, destination, mainMaterial, blurMode == VelocityBlurMode.ReconstructionVariant ? 7 : 4);
        }
        else if (blurMode == VelocityBlurMode.CameraMotion)
        {
            Graphics.Blit(source, destination, mainMaterial, 6);
        }
        else
        {
            Graphics.Blit(source, destination, mainMaterial, 5);
        }

        RenderTexture.ReleaseTemporary(velocity);
        RenderTexture.ReleaseTemporary(tileMax);
        RenderTexture.ReleaseTemporary(neighbourMax);
    }
}
