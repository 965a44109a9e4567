using NerraEngine;

// Shows a normal, hover, pressed or disabled sprite on a sprite widget; enabled while the object's
// collider is.
public class UISpriteStateButton : MonoBehaviour
{
    // Taken from this object when empty.
    public UISpriteWidget sprite;
    public string spriteIdle;
    public string spriteHover;
    public string spritePressed;
    public string spriteDisabled;
    public bool pixelPerfect = true;

    public bool isEnabled
    {
        get
        {
            Collider solid = GetComponent<Collider>();
            return solid != null && solid.enabled;
        }
        set
        {
            Collider solid = GetComponent<Collider>();
            if (solid == null || solid.enabled == value)
                return;
            solid.enabled = value;
            UpdateImage();
        }
    }

    public void Awake()
    {
        if (sprite == null)
            sprite = GetComponent<UISpriteWidget>();
        if (sprite == null)
            return;
        string shown = sprite.spriteName;
        if (string.IsNullOrEmpty(spriteIdle))
            spriteIdle = shown;
        if (string.IsNullOrEmpty(spriteHover))
            spriteHover = shown;
        if (string.IsNullOrEmpty(spritePressed))
            spritePressed = shown;
        if (string.IsNullOrEmpty(spriteDisabled))
            spriteDisabled = shown;
    }

    public void OnEnable()
    {
        if (sprite == null)
            sprite = GetComponent<UISpriteWidget>();
        UpdateImage();
    }

    private void UpdateImage()
    {
        if (sprite == null)
            return;
        if (isEnabled)
            SetSprite(UICamera.IsHighlighted(gameObject) ? spriteHover : spriteIdle);
        else
            SetSprite(spriteDisabled);
    }

    public void NotifyHover(bool isOver)
    {
        if (isEnabled && sprite != null)
            SetSprite(isOver ? spriteHover : spriteIdle);
    }

    public void NotifyPress(bool pressed)
    {
        if (pressed)
            SetSprite(spritePressed);
        else
            UpdateImage();
    }

    // Only a name the atlas has is shown.
    private void SetSprite(string name)
    {
        if (sprite == null || sprite.atlas == null || sprite.atlas.GetSprite(name) == null)
            return;
        sprite.spriteName = name;
        if (pixelPerfect)
            sprite.FitToPixels();
    }
}
