using NerraEngine;

// A small tab hanging from the top edge of the menu view above its object, 80 units lower once the player
// has got past the first progress levels.
public class TopEdgeMarker : MonoBehaviour
{
    public const string MarkerSpriteName = "top_edge_marker";
    const int HalfWidth = 7;
    const int Height = 18;
    const int LoweredOffset = 80;
    const int LastRaisedLevel = 2;

    public UISpriteWidget marker;

    // How far below the top edge the marker's top hangs.
    public int offset;

    public bool followProgress = true;

    void Start()
    {
        CreateMarker();
    }

    void Update()
    {
        UpdateOffset();
    }

    public void CreateMarker()
    {
        if (marker != null)
            return;
        UISpriteWidget own = GetComponent<UISpriteWidget>();
        marker = UITools.AddSprite(gameObject, own.atlas, MarkerSpriteName);
        Transform view = ServiceObjectStartup.ScreenManager.cameraC.transform;
        marker.anchorLeft.Set(transform, 0.5f, -HalfWidth);
        marker.anchorRight.Set(transform, 0.5f, HalfWidth);
        marker.anchorBottom.Set(view, 1.0f, -(offset + Height));
        marker.anchorTop.Set(view, 1.0f, -offset);
        marker.ResolveAnchors();
    }

    public void UpdateOffset()
    {
        if (!followProgress)
            return;
        UserInformation user = UserManager.CurrentUser;
        offset = user != null && user.progressLevel <= LastRaisedLevel ? 0 : LoweredOffset;
        marker.anchorBottom.pixelOffset = -(offset + Height);
        marker.anchorTop.pixelOffset = -offset;
    }
}
