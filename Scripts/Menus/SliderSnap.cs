using System;
using NerraEngine;
using Vintar.Common;

// Makes the slider of its object a two-position switch: the thumb drags freely, and on its release the
// slider jumps to the nearer end (a value of exactly 0.5 goes to 0) and the position is announced, even
// when it did not change. Values set from code announce nothing.
public class SliderSnap : MonoBehaviour
{
    public enum Switch
    {
        Off = 0,
        On = 1,
    }

    [NonSerialized]
    public UIProgressControl slider;
    public event Action<Switch> snapped;
    public Switch initialPosition;

    UIInputHooks thumbHooks;

    // Start runs before the first input pass that could reach the thumb.
    void Start()
    {
        slider = GetComponent<UIProgressControl>();
        if (slider == null)
        {
            Debug.LogError("SliderSnap: no slider on " + name);
            return;
        }
        if (slider.thumb != null)
        {
            thumbHooks = UIInputHooks.FindOrAdd(slider.thumb.gameObject);
            thumbHooks.onPressed += OnThumbPressed;
        }
        slider.value = (float)initialPosition;
    }

    void OnThumbPressed(GameObject thumb, bool pressed)
    {
        if (pressed)
            return;
        int position = Mathf.RoundToInt(slider.value);
        slider.value = position;
        if (snapped != null)
            snapped((Switch)position);
    }

    void OnDestroy()
    {
        // While quitting, the thumb's hooks may already be gone.
        if (ApplicationEvents.IsQuitting)
            return;
        if (thumbHooks != null)
            thumbHooks.onPressed -= OnThumbPressed;
    }
}
