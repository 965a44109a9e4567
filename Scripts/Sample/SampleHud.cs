using NerraEngine;

// On the sample camera: draws a framed panel over each finished frame, in screen pixels from the top left.
// The panel's 24-texel frame keeps its size; its middle stretches.
public class SampleHud : MonoBehaviour
{
    public static readonly Rect PanelRect = new Rect(40, 40, 200, 120);
    public const int PanelSize = 64;
    public const int PanelBorder = 24;
    public static readonly Color32 FrameColor = new Color32(32, 224, 96, 255);
    public static readonly Color32 MiddleColor = new Color32(240, 240, 48, 255);

    private Texture2D panel;

    void Awake()
    {
        panel = new Texture2D(PanelSize, PanelSize, TextureFormat.RGBA32, false);
        panel.filterMode = FilterMode.Point;
        panel.wrapMode = TextureWrapMode.Clamp;
        Color frame = FrameColor;
        Color middle = MiddleColor;
        for (int y = 0; y < PanelSize; ++y)
        {
            for (int x = 0; x < PanelSize; ++x)
            {
                bool inside = x >= PanelBorder && x < PanelSize - PanelBorder && y >= PanelBorder &&
                              y < PanelSize - PanelBorder;
                panel.SetPixel(x, y, inside ? middle : frame);
            }
        }
        panel.Apply();
    }

    void OnPostRender()
    {
        if (panel == null)
            return;
        GL.PushMatrix();
        // Pixels with y growing downwards: x 0..width and y 0..height onto clip space -1..1 and 1..-1.
        Matrix4x4 pixels = Matrix4x4.identity;
        pixels[0, 0] = 2.0f / Screen.width;
        pixels[1, 1] = -2.0f / Screen.height;
        pixels[2, 2] = -1.0f;
        pixels[0, 3] = -1.0f;
        pixels[1, 3] = 1.0f;
        GL.LoadProjectionMatrix(pixels);
        GL.LoadIdentity();
        InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
        arguments.screenRect = PanelRect;
        arguments.texture = panel;
        arguments.sourceRect = new Rect(0, 0, 1, 1);
        arguments.leftBorder = PanelBorder;
        arguments.rightBorder = PanelBorder;
        arguments.topBorder = PanelBorder;
        arguments.bottomBorder = PanelBorder;
        arguments.color = new Color32(255, 255, 255, 255);
        arguments.mat = null;
        Graphics.DrawTexture(ref arguments);
        GL.PopMatrix();
    }
}
