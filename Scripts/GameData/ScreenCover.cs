using NerraEngine;

// Covers the whole screen with opaque black for a number of frames, then removes its object. Made with n
// frames it draws through n + 1 updates, stops drawing at update n + 2, and the next GUI pass destroys it.
public class ScreenCover : MonoBehaviour
{
    public const string CoversLog = "ScreenCover: covers the screen";
    public const string RemovedLog = "ScreenCover: removed";

    public Texture2D Texture;
    public bool Drawing = true;
    public int FramesLeft = 1;
    bool removed;

    public static void Create(int frames)
    {
        GameObject holder = new GameObject();
        ScreenCover cover = holder.AddComponent<ScreenCover>();
        cover.FramesLeft = frames;
    }

    // Runs before the first GUI pass, so OnGUI always has the texture.
    void Start()
    {
        Texture = new Texture2D(1, 1, TextureFormat.ARGB32, false);
        Texture.SetPixel(0, 0, new Color(0.0f, 0.0f, 0.0f, 1.0f));
        Texture.Apply();
        Debug.Log(CoversLog);
    }

    void Update()
    {
        if (FramesLeft < 0)
            Drawing = false;
        FramesLeft -= 1;
    }

    void OnGUI()
    {
        if (Drawing)
            GUI.DrawTexture(new Rect(0.0f, 0.0f, Screen.width, Screen.height), Texture);
        else
        {
            // The GUI pass can run again before the object goes at the frame's end.
            if (!removed)
                Debug.Log(RemovedLog);
            removed = true;
            Destroy(gameObject);
        }
    }
}
