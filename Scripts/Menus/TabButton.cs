using System;
using NerraEngine;

// One tab of a tabbed screen, filled in by the screen that owns it: the background switches between its normal
// and selected sprites, the label between two styles, a selected tab takes no touches, and a press shows the
// selected look until the finger lifts. The owner decides which tab is selected.
[Serializable]
public class TabButton
{
    // The child of the background's object holding the tab's indicator.
    public const string IndicatorChildName = "Indicator";

    public UISpriteWidget background;
    public string normalSprite = string.Empty;
    public string selectedSprite = string.Empty;
    public UITextWidget label;
    public GameObject buttonObject;
    [NonSerialized]
    public IndicatorBehaviour indicator;
    public int normalLabelStyle;
    public int selectedLabelStyle;

    public GameObject GetButtonObject()
    {
        return buttonObject;
    }

    public UITextWidget GetLabel()
    {
        return label;
    }

    public void SetSelected(bool selected)
    {
        Collider collider = buttonObject != null ? buttonObject.collider : null;
        if (collider != null)
            collider.enabled = !selected;
        ApplyLook(buttonObject, selected);
    }

    // Also a press handler: the selected look while the finger is down.
    public void ApplyLook(GameObject pressedObject, bool state)
    {
        if (background != null)
            background.spriteName = state ? selectedSprite : normalSprite;
        if (label != null)
            label.SetStyleId(state ? selectedLabelStyle : normalLabelStyle);
    }

    public void AddClickHandler(UIInputHooks.VoidHandler handler)
    {
        if (handler == null || buttonObject == null)
            return;
        UIInputHooks hooks = UIInputHooks.FindOrAdd(buttonObject);
        hooks.onSignal2 += handler;
        hooks.onPressed += PlayPressSound;
        hooks.onPressed += ApplyLook;
        hooks.onPressed += HideIndicatorOnPress;
    }

    public void PlayPressSound(GameObject pressedObject, bool pressed)
    {
        if (pressed && VolumeSettings.SoundVolume > 0.0f)
            UISounds.PlayButtonSound();
    }

    public void HideIndicatorOnPress(GameObject pressedObject, bool pressed)
    {
        if (indicator != null)
            indicator.Hide();
    }

    // The indicator's marker is shown unless the background shows the selected sprite.
    public void RefreshIndicator()
    {
        if (indicator == null && background != null)
            indicator = GameUtils.FindInChild<IndicatorBehaviour>(IndicatorChildName, background.gameObject);
        if (indicator == null)
            return;
        if (background.spriteName == selectedSprite)
            indicator.HideMarker();
        else
            indicator.Show();
    }
}
