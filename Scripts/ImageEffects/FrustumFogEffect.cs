using NerraEngine;

// Distance and height fog from the depth texture: one full-screen quad whose corners carry, in z, the row of
// the far-plane corner ray the shader interpolates to rebuild each pixel's position.
public class FrustumFogEffect : ImageEffectBase
{
    public Shader mainShader;
    public Material mainMaterial;
    public int fogPass;
    public float cachedNearClip;
    public float cachedFarClip;
    public float cachedFieldOfView;
    public float cachedAspect;
    public float fogStartDistance;
    public float fogDensity;
    public float fogHeightScale;
    public float fogHeight;
    public Color fogColour;

    const int kQuads = 7;
    const float kDegreesToRadians = 0.01745329f;
    const float kMinRayLength = 1e-05f;

    public FrustumFogEffect()
    {
        mainShader = null;
        mainMaterial = null;
        fogPass = 0;
        cachedNearClip = 0.5f;
        cachedFarClip = 50.0f;
        cachedFieldOfView = 60.0f;
        cachedAspect = 1.333333f;
        fogStartDistance = 200.0f;
        fogDensity = 1.0f;
        fogHeightScale = 100.0f;
        fogHeight = 0.0f;
        fogColour = new Color(0.5f, 0.5f, 0.5f, 1.0f);
    }

    public override bool ValidateResources()
    {
        VerifySupport(true);
        mainMaterial = PrepareMaterial(mainShader, mainMaterial);
        if (!effectSupported)
            LogAutoDisabled();
        return effectSupported;
    }

    // The four far-plane corner rays (top left, top right, bottom right, bottom left) as rows 0 to 3, each
    // as long as the ray to the far plane's corner; cornerScale gets that length.
    public static Matrix4x4 FrustumCorners(float near, float far, float fieldOfView, float aspect, Vector3 right,
                                           Vector3 up, Vector3 forward, out float cornerScale)
    {
        float t = Mathf.Tan(fieldOfView * 0.5f * kDegreesToRadians);
        Vector3 r = right * (near * t * aspect);
        Vector3 u = up * (near * t);
        Vector3 f = forward * near;
        Vector3[] corners = { f - r + u, f + r + u, f + r - u, f - r - u };
        cornerScale = corners[0].magnitude * far / near;
        Matrix4x4 matrix = Matrix4x4.identity;
        for (int row = 0; row < 4; ++row)
        {
            Vector3 c = corners[row];
            float length = c.magnitude;
            c = length > kMinRayLength ? c / length * cornerScale : Vector3.zero;
            matrix[row, 0] = c.x;
            matrix[row, 1] = c.y;
            matrix[row, 2] = c.z;
            matrix[row, 3] = 0.0f;
        }
        return matrix;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!ValidateResources())
        {
            Graphics.Blit(source, destination);
            return;
        }
        Camera view = camera;
        cachedNearClip = view.nearClipPlane;
        cachedFarClip = view.farClipPlane;
        cachedFieldOfView = view.fieldOfView;
        cachedAspect = view.aspect;
        Transform pose = view.transform;
        float scale;
        Matrix4x4 corners = FrustumCorners(cachedNearClip, cachedFarClip, cachedFieldOfView, cachedAspect,
                                           pose.right, pose.up, pose.forward, out scale);
        Vector3 position = pose.position;
        mainMaterial.SetMatrix(EffectProperties.FrustumCorners, corners);
        mainMaterial.SetVector(EffectProperties.CameraPosition, new Vector4(position.x, position.y, position.z, 0.0f));
        mainMaterial.SetVector(EffectProperties.FogDistance,
                               new Vector4(1.0f / fogStartDistance, scale - fogStartDistance, 0.0f, 0.0f));
        mainMaterial.SetVector(EffectProperties.FogHeight, new Vector4(fogHeight, 1.0f / fogHeightScale, 0.0f, 0.0f));
        mainMaterial.SetFloat(EffectProperties.FogDensity, fogDensity * 0.01f);
        mainMaterial.SetColor(EffectProperties.FogColour, fogColour);
        DrawFrustumQuad(source, destination, mainMaterial, fogPass);
    }

    public static void DrawFrustumQuad(RenderTexture source, RenderTexture destination, Material material, int pass)
    {
        RenderTexture.active = destination;
        material.SetTexture(EffectProperties.Source, source);
        GL.PushMatrix();
        GL.LoadOrtho();
        material.SetPass(pass);
        GL.Begin(kQuads);
        GL.MultiTexCoord2(0, 0.0f, 0.0f);
        GL.Vertex3(0.0f, 0.0f, 3.0f);
        GL.MultiTexCoord2(0, 1.0f, 0.0f);
        GL.Vertex3(1.0f, 0.0f, 2.0f);
        GL.MultiTexCoord2(0, 1.0f, 1.0f);
        GL.Vertex3(1.0f, 1.0f, 1.0f);
        GL.MultiTexCoord2(0, 0.0f, 1.0f);
        GL.Vertex3(0.0f, 1.0f, 0.0f);
        GL.End();
        GL.PopMatrix();
    }
}
