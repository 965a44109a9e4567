using System;
using NerraEngine;

// Ties the value bar on this object to the toolkit's persisted UI sound volume.
public class UIVolumeBinding : MonoBehaviour
{
    [NonSerialized]
    private UIProgressControl control;

    public void Start()
    {
        control = GetComponent<UIProgressControl>();
        if (control == null)
            return;
        control.value = UITools.uiSoundVolume;
        UIEventCallback.Add(control.onChange, OnVolumeChanged);
    }

    private void OnVolumeChanged()
    {
        UITools.uiSoundVolume = UIProgressControl.current.value;
    }
}
