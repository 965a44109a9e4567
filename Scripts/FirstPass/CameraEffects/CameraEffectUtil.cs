using NerraEngine;

// What the camera effects share: the distortion blit, the plain copies, their hidden materials and the
// reduced sizes of their temporaries.
public static class CameraEffectUtil
{
    public static void BlitDistortion(Material material, RenderTexture source, RenderTexture destination, float angle,
                                      Vector2 center, Vector2 radius)
    {
        // An image stored upside down turns the other way about the mirrored centre.
        if (source.texelSize.y < 0.0f)
        {
            center.y = 1.0f - center.y;
            angle = -angle;
        }
        Matrix4x4 rotation = Matrix4x4.TRS(Vector3.zero, Quaternion.Euler(0, 0, angle), Vector3.one);
        material.SetMatrix(CameraEffectProperties.Rotation, rotation);
        material.SetVector(CameraEffectProperties.CenterRadius, new Vector4(center.x, center.y, radius.x, radius.y));
        material.SetFloat(CameraEffectProperties.Angle, angle * 0.0174532924f);
        Graphics.Blit(source, destination, material);
    }

    public static void Copy(RenderTexture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination);
    }

    public static void Copy(RenderTexture source, RenderTexture destination, Material material)
    {
        Graphics.Blit(source, destination, material);
    }

    // Hidden and not saved; none without a shader.
    public static Material MakeMaterial(Shader shader)
    {
        if (!shader)
            return null;
        Material made = new Material(shader);
        made.hideFlags = HideFlags.HideAndDontSave;
        return made;
    }

    // A side divided for a temporary, at least one texel (a side of 0 would ask the pool for the viewport's).
    public static int Reduced(int side, int divisor)
    {
        return Mathf.Max(1, side / divisor);
    }

    // The four taps at (-o, -o), (-o, +o), (+o, +o), (+o, -o) source texels.
    public static void FourTap(RenderTexture source, RenderTexture destination, Material material, float offset)
    {
        Graphics.BlitMultiTap(source, destination, material, new Vector2(-offset, -offset), new Vector2(-offset, offset),
            new Vector2(offset, offset), new Vector2(offset, -offset));
    }
}
