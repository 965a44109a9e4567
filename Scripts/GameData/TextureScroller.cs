using NerraEngine;

// Moves a material's texture across its surface at a constant speed of scaled game time. The offset grows
// without wrapping; while the renderer is disabled it keeps growing but is not written.
public class TextureScroller : MonoBehaviour
{
    public string PropertyName = "_MainTex";
    // Must index the renderer's materials: a bad index fails every frame.
    public int MaterialIndex;
    public Vector2 Speed = new Vector2(1.0f, 0.0f);
    public Vector2 Offset;

    void Update()
    {
        Offset += Speed * GameSpeedManager.DeltaTime;
        Renderer shown = GetComponent<Renderer>();
        if (shown != null && shown.enabled)
            shown.materials[MaterialIndex].SetTextureOffset(PropertyName, Offset);
    }
}
