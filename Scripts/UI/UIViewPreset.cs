using NerraEngine;

// View settings that scenes may carry (nothing reads them); the object is tagged as the UI's view.
public class UIViewPreset : MonoBehaviour
{
    // A tag the player defines without data.
    public const string ViewTag = "EditorOnly";

    public bool orthographic = true;
    public float nearPlane = -100;
    public float farPlane = 100;
    public int fieldOfView = 35;
    public float viewSize = 30;

    // Kept for scenes that store it; unread.
    public string note = "";

    void Awake()
    {
        if (!string.Equals(gameObject.tag, ViewTag, System.StringComparison.Ordinal))
            gameObject.tag = ViewTag;
    }
}
