using NerraEngine;

// Writes the localised string of its key into its object whenever the object starts or is enabled
// again: a label's text, the default text of the input field that owns the label, or a sprite's name.
public class UILocalizer : MonoBehaviour
{
    // Taken from the label's text when empty.
    public string key;

    public bool started;

    public void Start()
    {
        started = true;
        Localize();
    }

    public void OnEnable()
    {
        if (started)
            Localize();
    }

    public void Localize()
    {
        if (string.IsNullOrEmpty(key))
        {
            UITextWidget text = GetComponent<UITextWidget>();
            if (text != null)
                key = text.text;
        }
        if (!string.IsNullOrEmpty(key))
            SetLocalizedValue(LocalizationTable.Lookup(key));
    }

    public void SetLocalizedValue(string value)
    {
        if (string.IsNullOrEmpty(value))
            return;
        UIWidget widget = GetComponent<UIWidget>();
        UITextWidget text = widget as UITextWidget;
        if (text != null)
        {
            UITextInput input = UITools.FindUpwards<UITextInput>(text.gameObject);
            if (input != null && input.label == text)
                input.SetDefaultText(value);
            else
                text.SetText(value);
            return;
        }
        UISpriteWidget sprite = widget as UISpriteWidget;
        if (sprite != null)
        {
            UIPushButton button = UITools.FindUpwards<UIPushButton>(sprite.gameObject);
            if (button != null && (button.tintTarget != null ? button.tintTarget : button.gameObject) == sprite.gameObject)
                button.spriteIdle = value;
            sprite.spriteName = value;
            sprite.FitToPixels();
        }
    }
}
