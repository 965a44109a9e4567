using NerraEngine;

// The immediate-mode drawing routines of the image effects: a quad over the camera's view at a distance, a
// one-texel frame and a quad over a rectangle of a render texture, each drawn with every pass of a material,
// one quad batch per pass. As a component it only says that it is not an effect.
public class ImageEffectDrawing : MonoBehaviour
{
    // The texture property under which the routines hand the source to the material.
    public const string kSourceProperty = EffectProperties.Source;

    const int kQuads = 7;
    const float kScreenDepth = 0.1f;

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        Debug.Log("ImageEffectDrawing only holds drawing routines for image effects; it is not an image effect.");
    }

    public static void DrawCameraPlane(float distance, RenderTexture source, RenderTexture destination,
                                       Material material, Camera camera)
    {
        RenderTexture.active = destination;
        material.SetTexture(kSourceProperty, source);
        GL.PushMatrix();
        GL.LoadIdentity();
        GL.LoadProjectionMatrix(camera.projectionMatrix);
        float half = camera.fieldOfView * 0.5f * 0.017453292f;
        float c = Mathf.Cos(half) / Mathf.Sin(half);
        float a = camera.aspect;
        float x1 = a / -c * distance;
        float x2 = a / c * distance;
        float y1 = 1.0f / -c * distance;
        float y2 = 1.0f / c * distance;
        for (int pass = 0; pass < material.passCount; ++pass)
        {
            material.SetPass(pass);
            GL.Begin(kQuads);
            Quad(x1, x2, y1, y2, -distance);
            GL.End();
        }
        GL.PopMatrix();
    }

    public static void DrawBorderQuads(RenderTexture destination, Material material)
    {
        RenderTexture.active = destination;
        GL.PushMatrix();
        GL.LoadOrtho();
        float texelX = 1.0f / destination.width;
        float texelY = 1.0f / destination.height;
        for (int pass = 0; pass < material.passCount; ++pass)
        {
            material.SetPass(pass);
            GL.Begin(kQuads);
            Quad(0.0f, texelX, 0.0f, 1.0f, kScreenDepth);
            Quad(1.0f - texelX, 1.0f, 0.0f, 1.0f, kScreenDepth);
            Quad(0.0f, 1.0f, 0.0f, texelY, kScreenDepth);
            Quad(0.0f, 1.0f, 1.0f - texelY, 1.0f, kScreenDepth);
            GL.End();
        }
        GL.PopMatrix();
    }

    public static void DrawScreenQuad(float x1, float x2, float y1, float y2, RenderTexture source,
                                      RenderTexture destination, Material material)
    {
        RenderTexture.active = destination;
        material.SetTexture(kSourceProperty, source);
        GL.PushMatrix();
        GL.LoadOrtho();
        for (int pass = 0; pass < material.passCount; ++pass)
        {
            material.SetPass(pass);
            GL.Begin(kQuads);
            Quad(x1, x2, y1, y2, kScreenDepth);
            GL.End();
        }
        GL.PopMatrix();
    }

    // Corners (x1,y1), (x2,y1), (x2,y2), (x1,y2), the vertical texture coordinate flipped.
    static void Quad(float x1, float x2, float y1, float y2, float z)
    {
        GL.TexCoord2(0.0f, 1.0f);
        GL.Vertex3(x1, y1, z);
        GL.TexCoord2(1.0f, 1.0f);
        GL.Vertex3(x2, y1, z);
        GL.TexCoord2(1.0f, 0.0f);
        GL.Vertex3(x2, y2, z);
        GL.TexCoord2(0.0f, 0.0f);
        GL.Vertex3(x1, y2, z);
    }
}
