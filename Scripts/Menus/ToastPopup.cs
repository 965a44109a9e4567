using NerraEngine;

// A short-lived label at a point of the screen: icon and text centred side by side over a background that
// fits them, hidden by a tap or after showTime seconds of game time.
public class ToastPopup : ShowHideBehaviour
{
    public UIWidget icon;
    public UIWidget background;
    public UITextWidget label;
    public GameObject tapTarget;
    public int padding;
    public int gap;
    public float showTime = 1.0f;

    public override void Initialize()
    {
        UIInputHooks.FindOrAdd(tapTarget).onSignal2 += HideOnTap;
        Hide();
    }

    void HideOnTap(GameObject tapped)
    {
        Hide();
    }

    public void Show(string text, Vector3 worldPosition)
    {
        // A pending self-hide is a coroutine of this toast: a new show restarts the wait.
        if (gameObject.activeInHierarchy)
            StopAllCoroutines();
        transform.position = worldPosition;
        base.Show();
        label.SetText(text);
        int total = icon.width + label.width + gap;
        int half = total / 2;
        Vector3 i = icon.transform.localPosition;
        icon.transform.localPosition = new Vector3(-half, i.y, i.z);
        Vector3 l = label.transform.localPosition;
        label.transform.localPosition = new Vector3(half, l.y, l.z);
        background.SetWidth(total + 2 * padding);
        GameUtils.InvokeAfterDelay(this, showTime, Hide);
    }
}
